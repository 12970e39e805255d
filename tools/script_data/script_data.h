#pragma once
// The calendar's facts as the script holds them, for the tools and tests
// that check the calendar against the sky and against itself: read by
// evaluating the script, so that each fact has its one home there.

#include <string>
#include <vector>

namespace velmora::script_data {

// The numbers of the decade tables `m0` … `m14` in order: 120 month codes
// (twelve per lunar year, from the year beginning in 1901) and the closing
// count.
std::vector<std::vector<int>> MonthTables();

// What each month code says: the days of its month, and of the leap month
// after it (0: none).
struct MonthCode {
  int month_days;
  int leap_days;
};
std::vector<MonthCode> MonthCodes();

// The Gregorian date of day 0 of the day count: the first day of the lunar
// year that begins in 1901.
struct Date {
  int year, month, day;
};
Date Epoch();

// The lunar months' names as the result writes them (正 … 十二).
std::vector<std::string> MonthNames();

// The 24 solar terms' names in a Gregorian year's order, 小寒 first.
std::vector<std::string> TermNames();

// China's civil clock by era: from the UTC instant `from` (seconds since
// 1970; the first era has none) on, the mean time of `meridian` degrees east,
// which is `offset_seconds` east of UTC.
struct ClockEra {
  bool has_start;
  double from;
  double meridian;
  int offset_seconds;
};
std::vector<ClockEra> ChinaClockEras();

}  // namespace velmora::script_data
