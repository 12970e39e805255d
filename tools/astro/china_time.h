#pragma once
// China's civil time for an instant, in the eras of the calendar's
// reckoning as the calendar script states them (script/clocks.js): UTC+8
// from 1929 on; Beijing local mean time (UTC+7:45:40, meridian 116°25′ E)
// from 1912 to 1928, and for the Qing court's almanac before 1912, which
// reckoned at Beijing as well.

#include <string>

namespace velmora::astro {

// A civil day: days since 1970-01-01 in the proleptic Gregorian calendar.
using DayNumber = long;

struct CivilTime {
  int year, month, day, hour, minute, second;
  DayNumber day_number;
};

// Seconds east of UTC of China's civil time at the instant `jd_ut`.
int ChinaOffsetSeconds(double jd_ut);

// The instant `jd_ut` in China's civil time, to the second (rounded).
CivilTime ToChinaTime(double jd_ut);

// The first whole minute at or after the instant: 05:11:48 is 05:12, 05:11:00
// stays 05:11. A birth given to the minute (its second taken as 0) is at or
// after the instant exactly when it is at or after this minute.
CivilTime ToChinaMinute(double jd_ut);

// The Julian day (UT) of 00:00 China civil time on Gregorian `year`-01-01.
double ChinaNewYear(int year);

DayNumber DayNumberOf(int year, int month, int day);
std::string FormatDate(DayNumber day);  // YYYY-MM-DD
int YearOf(DayNumber day);

}  // namespace velmora::astro
