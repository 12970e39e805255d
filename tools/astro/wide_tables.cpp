#include "tools/astro/wide_tables.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tools/astro/delta_t.h"
#include "tools/astro/sky_calendar.h"

namespace velmora::astro {
namespace {

constexpr double kUnixEpochJd = 2440587.5;
constexpr int kFirstTableYear = 1645;  // the Qing calendar's first year

std::string Base36(long value, int digits) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (value < 0) throw std::out_of_range("negative value in a base-36 group");
  std::string text(std::size_t(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value /= 36) text[std::size_t(i)] = kDigits[value % 36];
  if (value != 0) throw std::out_of_range("value too large for its base-36 group");
  return text;
}

// The terms of `year` as 24 groups of five base-36 digits: the seconds from
// 00:00 China civil time on 1 January to each term, rounded to the second.
std::string TermGroups(const Ephemeris& sky, int year) {
  std::string groups;
  const DayNumber january_first = DayNumberOf(year, 1, 1);
  for (const SolarTerm& term : TermsOfYear(sky, year)) {
    const CivilTime t = ToChinaTime(term.jd_ut);
    groups += Base36(((t.day_number - january_first) * 1440 + t.hour * 60 + t.minute) * 60L + t.second, 5);
  }
  return groups;
}

// The Qing months of the table: [lunar year, number, leap, first day], and
// the first day of lunar 1912 that closes them.
struct Month {
  int year, number;
  bool leap;
  DayNumber first;
};

std::vector<Month> ReadQingMonths(const std::string& path, DayNumber& closing) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Month> months;
  std::string line;
  closing = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string year, number, date;
    if (!std::getline(fields, year, '\t') || !std::getline(fields, number, '\t') || !std::getline(fields, date))
      throw std::runtime_error("unreadable line: " + line);
    const bool leap = number.rfind("闰", 0) == 0;
    int y, m, d;
    if (std::sscanf(date.c_str(), "%d-%d-%d", &y, &m, &d) != 3) throw std::runtime_error("bad date: " + line);
    const Month month{std::stoi(year), std::stoi(leap ? number.substr(3) : number), leap, DayNumberOf(y, m, d)};
    if (month.year == kFirstSkyYear) {
      closing = month.first;
      break;
    }
    months.push_back(month);
  }
  if (months.empty() || closing == 0) throw std::runtime_error(path + " does not run to the first month of 1912");
  return months;
}

// The lunar date of each day from `first` on, as one number (year, month,
// leap, day), from months in order.
std::vector<long> DayLabels(const std::vector<LunarMonth>& months, DayNumber first, DayNumber last) {
  std::vector<long> labels(std::size_t(last - first + 1), -1);
  for (const LunarMonth& m : months) {
    for (int d = 0; d < m.length; ++d) {
      const DayNumber day = m.first_day + d;
      if (day >= first && day <= last)
        labels[std::size_t(day - first)] = ((long(m.lunar_year) * 13 + m.number) * 2 + m.leap) * 32 + d;
    }
  }
  return labels;
}

// The seconds after China civil midnight at which `jd_ut` falls, and its
// (fractional) Gregorian year.
double SecondsOfDay(double jd_ut) {
  const double local = (jd_ut - kUnixEpochJd) * 86400.0 + ChinaOffsetSeconds(jd_ut);
  return local - std::floor(local / 86400.0) * 86400.0;
}
double YearAt(double jd_ut) { return 2000.0 + (jd_ut - 2451544.5) / 365.2425; }

// The other civil day an event at `jd_ut` on `day` may fall on within the
// uncertainty of ΔT, or `day` itself when none.
DayNumber OtherDay(double jd_ut, DayNumber day) {
  const double sigma = DeltaTUncertaintySeconds(YearAt(jd_ut)), s = SecondsOfDay(jd_ut);
  if (s < sigma) return day - 1;
  if (86400.0 - s <= sigma) return day + 1;
  return day;
}

struct Span {
  DayNumber first;
  int days;
  char reason;  // n: a new moon near midnight; z: a principal term near midnight
};

// The days of lunar years 1912-2200 whose lunar date changes when one new
// moon or principal term within its uncertainty of midnight falls on the
// other day.
std::vector<Span> UncertainSpans(const SkyEvents& events) {
  const std::vector<LunarMonth> base = AssembleMonths(events, kFirstSkyYear, kLastSkyYear);
  const DayNumber first = base.front().first_day, last = base.back().first_day + base.back().length - 1;
  const std::vector<long> labels = DayLabels(base, first, last);
  std::vector<Span> runs;
  const auto compare = [&](const SkyEvents& changed, char reason) {
    const std::vector<long> other = DayLabels(AssembleMonths(changed, kFirstSkyYear, kLastSkyYear), first, last);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (other[i] == labels[i]) continue;
      const DayNumber day = first + DayNumber(i);
      if (!runs.empty() && runs.back().first + runs.back().days == day && runs.back().reason == reason)
        ++runs.back().days;
      else
        runs.push_back({day, 1, reason});
    }
  };
  for (std::size_t i = 0; i < events.moon_times.size(); ++i) {
    const DayNumber other = OtherDay(events.moon_times[i], events.moons[i]);
    if (other == events.moons[i]) continue;
    SkyEvents changed = events;
    changed.moons[i] = other;
    compare(changed, 'n');
  }
  for (std::size_t i = 0; i < events.principal_times.size(); ++i) {
    const DayNumber other = OtherDay(events.principal_times[i], events.principal_days[i]);
    if (other == events.principal_days[i]) continue;
    SkyEvents changed = events;
    changed.principal_days[i] = other;
    compare(changed, 'z');
  }
  // In order; a run that overlaps the one before joins it.
  std::sort(runs.begin(), runs.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
  std::vector<Span> spans;
  for (const Span& run : runs) {
    if (!spans.empty() && run.first < spans.back().first + spans.back().days) {
      spans.back().days =
          int(std::max<DayNumber>(spans.back().first + spans.back().days, run.first + run.days) - spans.back().first);
    } else {
      spans.push_back(run);
    }
  }
  return spans;
}

}  // namespace

std::string WideTermTable(const Ephemeris& sky) {
  std::string out =
      "// The 24 solar terms of each Gregorian year from 1644 to 1898 (early) and\n"
      "// from 2053 to 2201 (late), the years of the wide range outside the base\n"
      "// table (solar_terms.js), to the second in China civil time (Beijing mean\n"
      "// time UTC+7:45:40 before 1929, UTC+8 after). Made by `velmora_astro\n"
      "// wide-table` from Swiss Ephemeris; do not edit by hand. years holds 120\n"
      "// digits a year, the early years then the late: 24 groups of five base-36\n"
      "// digits, 小寒 first, the seconds from 00:00 on 1 January of that year to\n"
      "// the term. One string, which the engine takes in at once.\n"
      "define(\"solar_term_table_wide\",[],function(){\"use strict\";return {early:1644,late:2053,years:\n\"";
  for (int year = kFirstWideTermYear; year <= kLastWideTermYear; ++year) {
    if (year >= kFirstTermYear && year <= kLastTermYear) continue;
    out += TermGroups(sky, year);
  }
  return out + "\"};});\n";
}

std::vector<LunarMonth> WideMonths(const Ephemeris& sky, const std::string& qing_tsv) {
  DayNumber closing = 0;
  std::vector<LunarMonth> months;
  const std::vector<Month> qing = ReadQingMonths(qing_tsv, closing);
  for (std::size_t i = 0; i < qing.size(); ++i) {
    const DayNumber next = i + 1 < qing.size() ? qing[i + 1].first : closing;
    months.push_back({qing[i].year, qing[i].number, qing[i].leap, qing[i].first, int(next - qing[i].first)});
  }
  for (const LunarMonth& m : DeriveMonths(sky, kFirstSkyYear, kLastSkyYear)) months.push_back(m);
  return months;
}

std::string LunarMonthTable(const Ephemeris& sky, const std::string& qing_tsv) {
  DayNumber closing = 0;
  const std::vector<Month> qing = ReadQingMonths(qing_tsv, closing);
  const SkyEvents events = EventsFor(sky, kFirstSkyYear, kLastSkyYear);
  std::vector<Month> months = qing;
  for (const LunarMonth& m : AssembleMonths(events, kFirstSkyYear, kLastSkyYear))
    months.push_back({m.lunar_year, m.number, m.leap, m.first_day});
  const std::vector<LunarMonth> sky_months = AssembleMonths(events, kFirstSkyYear, kLastSkyYear);
  if (sky_months.front().first_day != closing || sky_months.front().number != 1)
    throw std::runtime_error("the Qing months do not end where the sky's 1912 begins");
  const DayNumber end = sky_months.back().first_day + sky_months.back().length;
  // Per lunar year: one digit for the day of 正月初一 (0 is 21 January), and
  // four for the months' lengths (bit i set: the year's i-th month, leap
  // month included, has 30 days) plus 8192 times the number of the month the
  // leap month follows (0: none).
  std::string years;
  for (std::size_t i = 0; i < months.size();) {
    const int year = months[i].year;
    if (months[i].number != 1 || months[i].leap) throw std::runtime_error("a lunar year not begun by 正月");
    const long day = months[i].first - DayNumberOf(year, 1, 1) - 20;
    long bits = 0, leap = 0;
    int k = 0;
    for (; i < months.size() && months[i].year == year; ++i, ++k) {
      const DayNumber next = i + 1 < months.size() ? months[i + 1].first : end;
      const long length = next - months[i].first;
      if (length != 29 && length != 30)
        throw std::runtime_error("a month of " + std::to_string(length) + " days in lunar " + std::to_string(year));
      if (length == 30) bits |= 1L << k;
      if (months[i].leap) leap = months[i].number;
    }
    if (k != 12 + (leap != 0))
      throw std::runtime_error("lunar " + std::to_string(year) + " has " + std::to_string(k) + " months");
    // Appended in two steps: GCC 12 warns (-Wrestrict, wrongly) on the sum of two temporaries.
    years += Base36(day, 1);
    years += Base36(bits + 8192 * leap, 4);
  }
  const DayNumber origin = DayNumberOf(kFirstTableYear, 1, 28);
  std::string spans;
  for (const Span& span : UncertainSpans(events))
    spans += Base36(span.first - origin, 4) + Base36(span.days, 2) + span.reason;
  std::string out =
      "// The lunar months from 正月 of 1645 to the end of lunar 2200. Before 1912\n"
      "// the Qing calendar's months as issued (data/qing-months.tsv: the Imperial\n"
      "// Astronomical Bureau's 时宪历, sources in its header); from 1912 derived\n"
      "// from the sky by today's rules (GB/T 33661-2017) with Swiss Ephemeris.\n"
      "// Made by `velmora_astro lunar-table data/qing-months.tsv`; do not edit by hand.\n"
      "// years: five base-36 digits per lunar year from 1645: the day of 正月初一\n"
      "// (0 is 21 January), then the months' lengths (bit i set: the year's i-th\n"
      "// month, the leap month counted in its place, has 30 days) plus 8192 times\n"
      "// the number of the month that the leap month follows (0: none).\n"
      "// uncertain: seven digits per span of days whose lunar date could change\n"
      "// within the uncertainty of ΔT (sky_uncertainty.js): its first day (days\n"
      "// from 1645-01-28, four digits), its length (two) and why (n: a new moon,\n"
      "// z: a principal term deciding the leap month or the 11th month).\n"
      "define(\"lunar_month_table\",[],function(){\"use strict\";return {first:1645,\nyears:\"";
  return out + years + "\",\nuncertain:\"" + spans + "\"};});\n";
}

}  // namespace velmora::astro
