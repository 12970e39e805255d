#pragma once
// The Chinese calendar derived from the sky: the 24 solar terms of each
// Gregorian year and the lunar months, by the standard rules:
// - a month begins on the China civil day that holds a new moon;
// - the month that holds the winter solstice (冬至) is the 11th;
// - when 13 months run from one 11th month to the next, the first of them
//   that holds no principal term (中气, the Sun at a multiple of 30°) is the
//   leap month, and takes the number of the month before it.
// Where the historical calendar departs from the sky, it stands: those months
// are the listed exceptions.

#include <string>
#include <vector>

#include "tools/astro/china_time.h"
#include "tools/astro/ephemeris.h"

namespace velmora::astro {

// The years the table and the derivation cover: the table a year more at
// each end than the derivation needs, as a birth in 1901's first hours or
// 2050's last (on a clock west of China's) reaches the year before or after.
inline constexpr int kFirstTermYear = 1899;
inline constexpr int kLastTermYear = 2052;
inline constexpr int kFirstLunarYear = 1901;
inline constexpr int kLastLunarYear = 2050;
// The wide range: solar terms from 1644 to 2201 (a year more at each end than
// the Gregorian days 1645-01-28 to 2200-12-31 need), lunar months from the
// sky from 1912 (before it, the Qing calendar's months as issued) to 2200.
inline constexpr int kFirstWideTermYear = 1644;
inline constexpr int kLastWideTermYear = 2201;
inline constexpr int kFirstSkyYear = 1912;
inline constexpr int kLastSkyYear = 2200;

// The 24 terms in a Gregorian year's order, 小寒 first (their names are the
// calendar script's): term k is the Sun at (285 + 15 k) mod 360 degrees.
// Even k are 节, odd k 中气.
double TermLongitude(int k);

struct SolarTerm {
  int index;  // 0 (小寒) … 23 (冬至)
  double jd_ut;
};

// The 24 terms of Gregorian `year`, in time order.
std::vector<SolarTerm> TermsOfYear(const Ephemeris& sky, int year);

struct LunarMonth {
  int lunar_year;  // the Gregorian year in which its 正月 begins
  int number;      // 1 … 12
  bool leap;
  DayNumber first_day;
  int length;  // 29 or 30
};

// A month where the historical calendar stands against the sky: the month
// that the sky begins on `sky_first_day` began on `calendar_first_day`.
struct MonthException {
  const char* sky_first_day;       // YYYY-MM-DD
  const char* calendar_first_day;  // YYYY-MM-DD
  const char* reason;
};
const std::vector<MonthException>& MonthExceptions();

// The months of lunar years `from` … `to` (1645 … 2200), with the exceptions applied.
std::vector<LunarMonth> DeriveMonths(const Ephemeris& sky, int from, int to);

// What the months are derived from: the civil days of the new moons and of
// the principal terms (冬至 among them), with their instants (UT).
struct SkyEvents {
  std::vector<double> moon_times;
  std::vector<DayNumber> moons;
  std::vector<double> principal_times;
  std::vector<int> principal_indices;  // 1, 3, … 23 (冬至)
  std::vector<DayNumber> principal_days;
};
SkyEvents EventsFor(const Ephemeris& sky, int from, int to);

// The months of lunar years `from` … `to` from those events: DeriveMonths()
// is this of EventsFor(). With a day of an event moved, it shows what the
// calendar would be if that event fell on the other side of midnight.
std::vector<LunarMonth> AssembleMonths(const SkyEvents& events, int from, int to);

}  // namespace velmora::astro
