#include "query/clock_changes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace velmora {
namespace {

constexpr const char* kZone = "Asia/Shanghai";

// The largest zone file read. Asia/Shanghai is under 1 KiB and the largest
// zone of the database under 4 KiB; anything far beyond is not a zone file.
constexpr std::size_t kMaxFileSize = 64 * 1024;

// China's standard time and its daylight saving time, as offsets from UTC:
// the script takes every period as the clock one hour ahead of UTC+8.
constexpr std::int64_t kStandardOffset = 8 * 3600;
constexpr std::int64_t kSavingOffset = 9 * 3600;

struct Period {
  std::int64_t start, end;  // UTC seconds since 1970
};

// A big-endian unsigned number of `size` (at most 8) bytes at `at`, which
// the caller has checked lie inside `bytes`.
std::uint64_t Unsigned(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The same bytes as a two's complement signed number.
std::int64_t Signed(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = Unsigned(bytes, at, size);
  if (size < 8 && (value >> (size * 8 - 1))) value -= std::uint64_t(1) << (size * 8);
  return static_cast<std::int64_t>(value);
}

// A header's counts, in the file's order. They are unsigned 32-bit numbers;
// all arithmetic on them is done in 64 bits, where no sum of them can wrap.
struct Counts {
  std::uint64_t ut_indicators, standard_indicators, leap_seconds, transitions, types, designation_chars;
};

constexpr std::size_t kHeaderSize = 44;

// The header at `at`, or none when the bytes end before it or it does not
// begin with the magic "TZif".
std::optional<Counts> HeaderAt(std::string_view bytes, std::size_t at) {
  if (bytes.size() < kHeaderSize || at > bytes.size() - kHeaderSize || bytes.substr(at, 4) != "TZif") {
    return std::nullopt;
  }
  const auto count = [&](int i) { return Unsigned(bytes, at + 20 + 4 * std::size_t(i), 4); };
  return Counts{count(0), count(1), count(2), count(3), count(4), count(5)};
}

// The size of the data block after a header, with times of `time_size` bytes.
std::uint64_t BlockSize(const Counts& n, std::uint64_t time_size) {
  return n.transitions * time_size + n.transitions + n.types * 6 + n.designation_chars +
         n.leap_seconds * (time_size + 4) + n.standard_indicators + n.ut_indicators;
}

// Whether a POSIX TZ string (the footer of a version 2+ file) names standard
// time only: a name (letters, or anything in <>) and an offset, with no
// daylight saving name or rule after them. A rule would mean periods after
// the file's last transition, which the list of periods cannot hold.
bool IsStandardTimeOnly(std::string_view tz) {
  std::size_t i = 0;
  if (i < tz.size() && tz[i] == '<') {
    const std::size_t close = tz.find('>');
    if (close == std::string_view::npos) return false;
    i = close + 1;
  } else {
    while (i < tz.size() && ((tz[i] >= 'A' && tz[i] <= 'Z') || (tz[i] >= 'a' && tz[i] <= 'z'))) ++i;
    if (i < 3) return false;
  }
  if (i < tz.size() && (tz[i] == '+' || tz[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < tz.size() && ((tz[i] >= '0' && tz[i] <= '9') || tz[i] == ':')) ++i;
  return i > digits && i == tz.size();
}

// The daylight saving periods in the bytes of a compiled zone file (TZif,
// RFC 8536): from its 64-bit part when it has one (version 2 on), its 32-bit
// part else. None unless every count fits the bytes and the data is
// consistent: transitions in strictly increasing order, every index and
// flag in range, every period one hour ahead of UTC+8 and followed by
// UTC+8, and no period still running at the file's end (standard time in the
// footer). A file that fails any check is not trusted for any period: a
// partly read zone would give wrong pillars without a word.
std::optional<std::vector<Period>> ParsePeriods(std::string_view bytes) {
  std::optional<Counts> n = HeaderAt(bytes, 0);
  if (!n) return std::nullopt;
  const char version = bytes[4];
  if (version != '\0' && version < '2') return std::nullopt;
  std::uint64_t at = 0, time_size = 4;
  if (version >= '2') {
    // Skip the 32-bit part to the 64-bit one.
    at = kHeaderSize + BlockSize(*n, 4);
    time_size = 8;
    if (at > bytes.size()) return std::nullopt;
    n = HeaderAt(bytes, std::size_t(at));
    if (!n) return std::nullopt;
  }
  const Counts& c = *n;
  // RFC 8536: at least one type and one designation character, and either
  // no indicators or one per type.
  if (c.types == 0 || c.designation_chars == 0) return std::nullopt;
  if ((c.ut_indicators != 0 && c.ut_indicators != c.types) ||
      (c.standard_indicators != 0 && c.standard_indicators != c.types)) {
    return std::nullopt;
  }
  const std::uint64_t times = at + kHeaderSize;
  const std::uint64_t end = times + BlockSize(c, time_size);
  if (end > bytes.size()) return std::nullopt;
  const std::uint64_t types = times + c.transitions * time_size, infos = types + c.transitions,
                      indicators = infos + c.types * 6 + c.designation_chars + c.leap_seconds * (time_size + 4);

  struct Type {
    std::int64_t offset;
    bool dst;
  };
  std::vector<Type> type_of(std::size_t(c.types));
  for (std::uint64_t t = 0; t < c.types; ++t) {
    const std::size_t info = std::size_t(infos + t * 6);
    const std::int64_t offset = Signed(bytes, info, 4);
    const auto dst = static_cast<unsigned char>(bytes[info + 4]);
    const auto designation = static_cast<unsigned char>(bytes[info + 5]);
    if (offset == std::numeric_limits<std::int32_t>::min() || dst > 1 || designation >= c.designation_chars) {
      return std::nullopt;
    }
    type_of[std::size_t(t)] = {offset, dst == 1};
    if (type_of[std::size_t(t)].dst && offset != kSavingOffset) return std::nullopt;
  }
  for (std::uint64_t i = 0; i < c.standard_indicators + c.ut_indicators; ++i) {
    if (static_cast<unsigned char>(bytes[std::size_t(indicators + i)]) > 1) return std::nullopt;
  }
  // Before the first transition the first type holds; it cannot be daylight
  // saving, which would have no start.
  if (type_of[0].dst) return std::nullopt;

  std::vector<Period> periods;
  bool saving = false;
  for (std::uint64_t i = 0; i < c.transitions; ++i) {
    const std::int64_t when = Signed(bytes, std::size_t(times + i * time_size), std::size_t(time_size));
    if (i > 0 && when <= Signed(bytes, std::size_t(times + (i - 1) * time_size), std::size_t(time_size))) {
      return std::nullopt;
    }
    const auto index = static_cast<unsigned char>(bytes[std::size_t(types + i)]);
    if (index >= c.types) return std::nullopt;
    const Type& type = type_of[index];
    if (type.dst && !saving) periods.push_back({when, 0});
    if (!type.dst && saving) {
      if (type.offset != kStandardOffset) return std::nullopt;
      periods.back().end = when;
    }
    saving = type.dst;
  }
  if (saving) return std::nullopt;

  if (version >= '2') {
    // The footer: a newline, a TZ string, a newline, and nothing after.
    const std::string_view footer = bytes.substr(std::size_t(end));
    if (footer.size() < 2 || footer.front() != '\n' || footer.back() != '\n') return std::nullopt;
    const std::string_view tz = footer.substr(1, footer.size() - 2);
    if (tz.find('\n') != std::string_view::npos || (!tz.empty() && !IsStandardTimeOnly(tz))) return std::nullopt;
  } else if (end != bytes.size()) {
    return std::nullopt;
  }
  return periods;
}

// The bytes of the file at `path`, if it is a regular file of at most
// kMaxFileSize bytes. Opened without blocking, so that a FIFO cannot hang
// the query; its type is checked on the opened file, so that a directory,
// a device (a link to /dev/zero) or a FIFO is refused whatever links lead
// to it. Links themselves are followed: zoneinfo is full of them.
std::optional<std::string> ReadZoneFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      std::uint64_t(info.st_size) <= kMaxFileSize) {
    std::string read_so_far(kMaxFileSize + 1, '\0');
    std::size_t size = 0;
    bool failed = false;
    // Up to one byte more than allowed, so that a file grown since fstat is
    // noticed rather than cut.
    while (size < read_so_far.size()) {
      const ssize_t got = ::read(fd, read_so_far.data() + size, read_so_far.size() - size);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed = true;
      if (got <= 0) break;
      size += std::size_t(got);
    }
    if (!failed && size <= kMaxFileSize) {
      read_so_far.resize(size);
      bytes = std::move(read_so_far);
    }
  }
  ::close(fd);
  return bytes;
}

// The periods in whole minutes, start and end in turn, of those that
// overlap [from, to) (UTC seconds).
std::vector<double> InMinutes(const std::vector<Period>& periods, std::int64_t from, std::int64_t to) {
  std::vector<double> ends;
  for (const Period& period : periods) {
    if (period.end <= from || period.start >= to) continue;
    ends.push_back(double(period.start / 60));
    ends.push_back(double(period.end / 60));
  }
  return ends;
}

std::optional<std::vector<Period>> PeriodsOfFile(const std::string& path) {
  try {
    const std::optional<std::string> bytes = ReadZoneFile(path);
    if (!bytes) return std::nullopt;
    return ParsePeriods(*bytes);
  } catch (...) {
    // Only running out of memory can throw here; the zone is then unread.
    return std::nullopt;
  }
}

const std::optional<std::vector<Period>>& Periods() {
  static const std::optional<std::vector<Period>> periods = [] {
    const char* tzdir = std::getenv("TZDIR");
    return PeriodsOfFile(std::string(tzdir && *tzdir ? tzdir : "/usr/share/zoneinfo") + "/" + kZone);
  }();
  return periods;
}

constexpr std::int64_t kEver = std::numeric_limits<std::int64_t>::max();

std::int64_t SecondsOfYear(int year) {
  std::tm start{};
  start.tm_year = year - 1900;
  start.tm_mday = 1;
  return timegm(&start);
}

}  // namespace

const std::optional<std::vector<double>>& DaylightSavingPeriods() {
  static const std::optional<std::vector<double>> all =
      Periods() ? std::optional(InMinutes(*Periods(), -kEver, kEver)) : std::nullopt;
  return all;
}

std::optional<std::vector<double>> DaylightSavingPeriodsNear(int year) {
  if (!Periods()) return std::nullopt;
  return InMinutes(*Periods(), SecondsOfYear(year - 1), SecondsOfYear(year + 2));
}

std::optional<std::vector<double>> DaylightSavingPeriodsFromBytes(std::string_view bytes) {
  try {
    const std::optional<std::vector<Period>> periods = ParsePeriods(bytes);
    if (!periods) return std::nullopt;
    return InMinutes(*periods, -kEver, kEver);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::vector<double>> DaylightSavingPeriodsFromFile(const std::string& path) {
  const std::optional<std::vector<Period>> periods = PeriodsOfFile(path);
  if (!periods) return std::nullopt;
  return InMinutes(*periods, -kEver, kEver);
}

}  // namespace velmora
