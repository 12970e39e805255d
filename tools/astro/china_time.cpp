/*
 * Converts UT Julian days to China civil time and converts between Gregorian dates and day numbers
 * counted from 1970-01-01. The civil clock's offset comes from an era table taken once from
 * script_data. LocalSeconds shifts an instant to local seconds since the Unix epoch, and
 * FromSeconds splits those seconds into date, clock time and day number. The public functions are
 * built from these two steps.
 */
#include "tools/astro/china_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "tools/script_data/script_data.h"

namespace velmora::astro {
namespace {

constexpr double kUnixEpochJd = 2440587.5;  // 1970-01-01 00:00 UT

// China's civil clock by era, as the calendar script reckons it.
const std::vector<script_data::ClockEra>& Eras() {
  static const std::vector<script_data::ClockEra> eras = script_data::ChinaClockEras();
  return eras;
}

CivilTime FromSeconds(long long local_seconds) {
  // This is floor division, so times before the epoch fall on the right day: -1 s gives day -1 and
  // second 86399.
  const long long day = local_seconds >= 0 ? local_seconds / 86400 : -((-local_seconds + 86399) / 86400);
  const long long second_of_day = local_seconds - day * 86400;
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
  return {int(date.year()),
          int(unsigned(date.month())),
          int(unsigned(date.day())),
          int(second_of_day / 3600),
          int(second_of_day / 60 % 60),
          int(second_of_day % 60),
          DayNumber(day)};
}

long long LocalSeconds(double jd_ut) {
  return std::llround((jd_ut - kUnixEpochJd) * 86400.0) + ChinaOffsetSeconds(jd_ut);
}

}  // namespace

int ChinaOffsetSeconds(double jd_ut) {
  const double seconds = (jd_ut - kUnixEpochJd) * 86400.0;
  const auto& eras = Eras();
  // The scan runs from the last era backward and stops at the latest era that has a start at or
  // before the instant. Era 0 is taken without any start check.
  std::size_t era = eras.size() - 1;
  while (era > 0 && (!eras[era].has_start || seconds < eras[era].from)) --era;
  return eras[era].offset_seconds;
}

CivilTime ToChinaTime(double jd_ut) { return FromSeconds(LocalSeconds(jd_ut)); }

CivilTime ToChinaMinute(double jd_ut) {
  const long long seconds = LocalSeconds(jd_ut);
  // This rounds up to a whole minute on both sides of zero: 125 s becomes 180 s, and -125 s
  // becomes -120 s.
  const long long minutes = seconds >= 0 ? (seconds + 59) / 60 : -(-seconds / 60);
  return FromSeconds(minutes * 60);
}

double ChinaNewYear(int year) {
  const double midnight = kUnixEpochJd + DayNumberOf(year, 1, 1);
  // The era is looked up at UT midnight minus 8 hours, near China's midnight. With an offset of
  // 28800 s the result is midnight minus one third of a day.
  return midnight - ChinaOffsetSeconds(midnight - 8.0 / 24.0) / 86400.0;
}

DayNumber DayNumberOf(int year, int month, int day) {
  const std::chrono::sys_days days{std::chrono::year{year} / month / day};
  return days.time_since_epoch().count();
}

int YearOf(DayNumber day) { return FromSeconds(static_cast<long long>(day) * 86400).year; }

std::string FormatDate(DayNumber day) {
  const CivilTime time = FromSeconds(static_cast<long long>(day) * 86400);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
  return text;
}

}  // namespace velmora::astro
