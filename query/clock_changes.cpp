#include "query/clock_changes.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace velmora {
namespace {

constexpr const char* kZone = "Asia/Shanghai";

// A big-endian signed number of `size` bytes at `at`.
std::int64_t Number(const std::string& bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  if (size < 8 && (value >> (size * 8 - 1))) value -= std::uint64_t(1) << (size * 8);
  return static_cast<std::int64_t>(value);
}

struct Period {
  std::int64_t start, end;  // UTC seconds since 1970
};

// The zone file's transitions into and out of daylight saving, from its
// 64-bit part when it has one (version 2 on) and its 32-bit part else; no
// value when the file is missing or does not read as a zone file.
std::optional<std::vector<Period>> ReadPeriods() {
  const char* tzdir = std::getenv("TZDIR");
  std::ifstream in(std::string(tzdir && *tzdir ? tzdir : "/usr/share/zoneinfo") + "/" + kZone, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t kHeader = 44;
  // The counts: UT/local and standard/wall indicators, leap seconds,
  // transitions, local time types, designation characters.
  const auto counts = [&bytes](std::size_t at, std::int64_t(&n)[6]) {
    if (bytes.size() < at + kHeader || bytes.compare(at, 4, "TZif") != 0) return false;
    for (int i = 0; i < 6; ++i) n[i] = Number(bytes, at + 20 + 4 * std::size_t(i), 4);
    return true;
  };
  std::int64_t n[6];
  if (!counts(0, n)) return std::nullopt;
  std::size_t at = 0, time_size = 4;
  if (bytes[4] >= '2') {
    // Skip the 32-bit part to the 64-bit one.
    at = kHeader + std::size_t(n[3] * 4 + n[3] + n[4] * 6 + n[5] + n[2] * 8 + n[1] + n[0]);
    time_size = 8;
    if (!counts(at, n)) return std::nullopt;
  }
  const std::size_t times = at + kHeader, types = times + std::size_t(n[3]) * time_size,
                    infos = types + std::size_t(n[3]);
  if (bytes.size() < infos + std::size_t(n[4]) * 6) return std::nullopt;
  std::vector<Period> periods;
  bool saving = false;
  for (std::int64_t i = 0; i < n[3]; ++i) {
    const std::int64_t when = Number(bytes, times + std::size_t(i) * time_size, time_size);
    const auto type = static_cast<unsigned char>(bytes[types + std::size_t(i)]);
    if (type >= n[4]) return std::nullopt;
    const bool dst = bytes[infos + type * 6u + 4] != 0;
    if (dst && !saving) periods.push_back({when, 0});
    if (!dst && saving) periods.back().end = when;
    saving = dst;
  }
  if (saving) periods.pop_back();
  return periods;
}

const std::optional<std::vector<Period>>& Periods() {
  static const std::optional<std::vector<Period>> periods = ReadPeriods();
  return periods;
}

// The periods that overlap [from, to) (UTC seconds), in whole minutes, start
// and end in turn.
std::optional<std::vector<double>> Overlapping(std::int64_t from, std::int64_t to) {
  if (!Periods()) return std::nullopt;
  std::vector<double> ends;
  for (const Period& period : *Periods()) {
    if (period.end <= from || period.start >= to) continue;
    ends.push_back(double(period.start / 60));
    ends.push_back(double(period.end / 60));
  }
  return ends;
}

std::int64_t SecondsOfYear(int year) {
  std::tm start{};
  start.tm_year = year - 1900;
  start.tm_mday = 1;
  return timegm(&start);
}

}  // namespace

const std::optional<std::vector<double>>& DaylightSavingPeriods() {
  static const std::optional<std::vector<double>> all =
      Overlapping(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
  return all;
}

std::optional<std::vector<double>> DaylightSavingPeriodsNear(int year) {
  return Overlapping(SecondsOfYear(year - 1), SecondsOfYear(year + 2));
}

}  // namespace velmora
