#include "query/clock_changes.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {
namespace {

constexpr const char* kZone = "Asia/Shanghai";
constexpr std::time_t kFrom = -2208988800;  // 1900-01-01 00:00 UTC
constexpr std::time_t kTo = 2556144000;     // 2051-01-01 00:00 UTC
constexpr std::time_t kDay = 86400;

long OffsetAt(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

// The zone's transitions between kFrom and kTo: the first second of each new
// offset, found day by day and then to the second.
std::vector<std::pair<std::time_t, long>> Transitions() {
  std::vector<std::pair<std::time_t, long>> found;
  long before = OffsetAt(kFrom);
  for (std::time_t day = kFrom + kDay; day <= kTo; day += kDay) {
    const long after = OffsetAt(day);
    if (after == before) continue;
    std::time_t low = day - kDay, high = day;  // offset(low) == before, offset(high) == after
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
std::string ReadPeriods() {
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
  std::string periods;
  std::time_t start = 0;
  bool saving = false;
  for (const auto& [when, offset] : transitions) {
    if (offset > kStandard && !saving) {
      start = when;
      saving = true;
    } else if (offset <= kStandard && saving) {
      if (!periods.empty()) periods += ';';
      periods += std::to_string(start / 60) + ',' + std::to_string(when / 60);
      saving = false;
    }
  }
  return periods;
}

}  // namespace

const std::string& DaylightSavingPeriods() {
  static std::once_flag once;
  static std::string periods;
  std::call_once(once, [] { periods = ReadPeriods(); });
  return periods;
}

}  // namespace velmora
