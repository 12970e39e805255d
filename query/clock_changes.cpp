#include "query/clock_changes.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {
namespace {

constexpr const char* kZone = "Asia/Shanghai";
constexpr std::time_t kFrom = -2208988800;  // 1900-01-01 00:00 UTC
constexpr std::time_t kTo = 2556144000;     // 2051-01-01 00:00 UTC
// The zone is sampled a week apart, then each change found to the second: no
// offset in China's record lasted less than four weeks.
constexpr std::time_t kStep = 7 * 86400;

long OffsetAt(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

// The zone's transitions between kFrom and kTo: the first second of each new
// offset.
std::vector<std::pair<std::time_t, long>> Transitions() {
  std::vector<std::pair<std::time_t, long>> found;
  long before = OffsetAt(kFrom);
  for (std::time_t sample = kFrom + kStep; sample <= kTo + kStep; sample += kStep) {
    const long after = OffsetAt(sample);
    if (after == before) continue;
    std::time_t low = sample - kStep, high = sample;  // offset(low) == before, offset(high) == after
    while (high - low > 1) {
      const std::time_t middle = low + (high - low) / 2;
      (OffsetAt(middle) == before ? low : high) = middle;
    }
    found.emplace_back(high, after);
    before = after;
  }
  return found;
}

// Reads the zone with TZ set to it, then puts the process's TZ back as it was.
struct Period {
  long start, end;  // UTC minutes since 1970
};

std::vector<Period> ReadPeriods() {
  const char* tzdir = std::getenv("TZDIR");
  const std::filesystem::path file = std::filesystem::path(tzdir ? tzdir : "/usr/share/zoneinfo") / kZone;
  if (!std::filesystem::exists(file)) return {};
  const char* old = std::getenv("TZ");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("TZ", kZone, 1);
  tzset();
  const auto transitions = Transitions();
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();

  // Standard time is UTC+8; an offset above it is daylight saving.
  constexpr long kStandard = 8 * 3600;
  std::vector<Period> periods;
  std::time_t start = 0;
  bool saving = false;
  for (const auto& [when, offset] : transitions) {
    if (offset > kStandard && !saving) {
      start = when;
      saving = true;
    } else if (offset <= kStandard && saving) {
      periods.push_back({long(start / 60), long(when / 60)});
      saving = false;
    }
  }
  return periods;
}

const std::vector<Period>& Periods() {
  static std::once_flag once;
  static std::vector<Period> periods;
  std::call_once(once, [] { periods = ReadPeriods(); });
  return periods;
}

// The periods that overlap [from, to) (UTC minutes), start and end in turn.
std::vector<double> Overlapping(long from, long to) {
  std::vector<double> ends;
  for (const Period& period : Periods()) {
    if (period.end <= from || period.start >= to) continue;
    ends.push_back(double(period.start));
    ends.push_back(double(period.end));
  }
  return ends;
}

long MinutesOfYear(int year) {
  std::tm start{};
  start.tm_year = year - 1900;
  start.tm_mday = 1;
  return long(timegm(&start) / 60);
}

}  // namespace

const std::vector<double>& DaylightSavingPeriods() {
  static const std::vector<double> all =
      Overlapping(std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
  return all;
}

std::vector<double> DaylightSavingPeriodsNear(int year) {
  return Overlapping(MinutesOfYear(year - 1), MinutesOfYear(year + 2));
}

}  // namespace velmora
