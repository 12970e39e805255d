#include "tools/astro/sky_calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace velmora::astro {
namespace {

constexpr double kSynodicMonth = 29.530588861;
constexpr int kWinterSolstice = 23;  // index of 冬至 in a Gregorian year

// The civil day on which each new moon of `times` (UT, in order) falls, with
// the exceptions applied.
std::vector<DayNumber> NewMoonDays(const std::vector<double>& times) {
  std::map<DayNumber, DayNumber> moved;
  for (const MonthException& exception : MonthExceptions()) {
    int y, m, d, cy, cm, cd;
    std::sscanf(exception.sky_first_day, "%d-%d-%d", &y, &m, &d);
    std::sscanf(exception.calendar_first_day, "%d-%d-%d", &cy, &cm, &cd);
    moved[DayNumberOf(y, m, d)] = DayNumberOf(cy, cm, cd);
  }
  std::vector<DayNumber> days;
  for (const double moon : times) {
    const DayNumber day = ToChinaTime(moon).day_number;
    const auto exception = moved.find(day);
    days.push_back(exception == moved.end() ? day : exception->second);
  }
  return days;
}

}  // namespace

double TermLongitude(int k) { return std::fmod(285.0 + 15.0 * k, 360.0); }

std::vector<SolarTerm> TermsOfYear(const Ephemeris& sky, int year) {
  // 小寒 falls on 5 or 6 January; each term is searched from the one before.
  std::vector<SolarTerm> terms;
  double from = ChinaNewYear(year);
  for (int k = 0; k < 24; ++k) {
    from = sky.SunReaches(TermLongitude(k), from);
    terms.push_back({k, from});
    from += 10.0;
  }
  return terms;
}

const std::vector<MonthException>& MonthExceptions() {
  static const std::vector<MonthException> exceptions = {
      // Modern ephemerides put this new moon at 23:52 Beijing mean time on
      // 23 April; the Qing court's almanac, reckoned with its older lunar
      // theory, put it after midnight, and its 四月 began on 24 April
      // (三月 of 30 days, 四月 of 29, 闰四月 of 30).
      {"1906-04-23", "1906-04-24",
       "Qing almanac: new moon 8 minutes before midnight by modern theory, after it by the court's"},
  };
  return exceptions;
}

SkyEvents EventsFor(const Ephemeris& sky, int from, int to) {
  if (from < 1645 || to > kLastSkyYear || from > to) throw std::out_of_range("lunar year");
  // The suis (winter solstice to winter solstice) from the one holding 正月
  // of `from` to the one holding 正月 of `to + 1`.
  SkyEvents events;
  for (int year = from - 1; year <= to + 1; ++year) {
    for (const SolarTerm& term : TermsOfYear(sky, year)) {
      if (term.index % 2 == 0) continue;
      events.principal_times.push_back(term.jd_ut);
      events.principal_indices.push_back(term.index);
      events.principal_days.push_back(ToChinaTime(term.jd_ut).day_number);
    }
  }
  const double first = ChinaNewYear(from - 1) + 320.0;  // late November
  const double last = ChinaNewYear(to + 2) + 40.0;      // after the following 11th month
  for (double moon = sky.NewMoonNear(first); moon <= last; moon = sky.NewMoonNear(moon + kSynodicMonth))
    events.moon_times.push_back(moon);
  events.moons = NewMoonDays(events.moon_times);
  return events;
}

std::vector<LunarMonth> DeriveMonths(const Ephemeris& sky, int from, int to) {
  return AssembleMonths(EventsFor(sky, from, to), from, to);
}

std::vector<LunarMonth> AssembleMonths(const SkyEvents& events, int from, int to) {
  std::vector<DayNumber> solstices;
  for (std::size_t i = 0; i < events.principal_days.size(); ++i) {
    if (events.principal_indices[i] == kWinterSolstice) solstices.push_back(events.principal_days[i]);
  }
  std::vector<DayNumber> principal_days = events.principal_days;
  std::sort(principal_days.begin(), principal_days.end());
  const std::vector<DayNumber>& moons = events.moons;

  // The index of the month holding `day`.
  const auto month_of = [&moons](DayNumber day) {
    const auto next = std::upper_bound(moons.begin(), moons.end(), day);
    if (next == moons.begin() || next == moons.end()) throw std::logic_error("day outside the new moons");
    return static_cast<std::size_t>(next - moons.begin() - 1);
  };
  const auto holds_principal_term = [&](std::size_t month) {
    const auto term = std::lower_bound(principal_days.begin(), principal_days.end(), moons[month]);
    return term != principal_days.end() && *term < moons[month + 1];
  };

  std::vector<LunarMonth> months;
  for (std::size_t sui = 0; sui + 1 < solstices.size(); ++sui) {
    const std::size_t eleventh = month_of(solstices[sui]);
    const std::size_t next_eleventh = month_of(solstices[sui + 1]);
    const bool leap_sui = next_eleventh - eleventh == 13;
    bool leap_found = false;
    int number = 11;
    for (std::size_t month = eleventh; month < next_eleventh; ++month) {
      bool leap = false;
      if (month != eleventh) {
        if (leap_sui && !leap_found && !holds_principal_term(month)) {
          leap = leap_found = true;
        } else {
          number = number % 12 + 1;
        }
      }
      months.push_back({0, number, leap, moons[month], int(moons[month + 1] - moons[month])});
    }
  }
  // Each month belongs to the lunar year of the 正月 at or before it, named
  // by the Gregorian year in which that 正月 begins.
  int year = 0;
  for (LunarMonth& month : months) {
    if (month.number == 1 && !month.leap) year = YearOf(month.first_day);
    month.lunar_year = year;
  }
  std::erase_if(months,
                [from, to](const LunarMonth& month) { return month.lunar_year < from || month.lunar_year > to; });
  return months;
}

}  // namespace velmora::astro
