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
#include "tools/script_data/script_data.h"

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

// A Moon phase: 0 朔, 1 上弦, 2 望, 3 下弦, at `jd_ut`.
struct MoonEvent {
  int phase;
  double jd_ut;
};

// Every Moon phase whose China civil day lies in Gregorian `from` … `to`, in
// order: from the new moon before the first year, each next quarter found
// from the one before, as the base table (velmora_astro moon-table) does.
std::vector<MoonEvent> MoonEventsOf(const Ephemeris& sky, int from, int to) {
  constexpr double kQuarter = 29.530588861 / 4;
  const DayNumber first = DayNumberOf(from, 1, 1), end = DayNumberOf(to + 1, 1, 1);
  std::vector<MoonEvent> events;
  MoonEvent event{0, sky.NewMoonNear(ChinaNewYear(from) - 20)};
  for (;;) {
    const DayNumber day = ToChinaTime(event.jd_ut).day_number;
    if (day >= end) return events;
    if (day >= first) events.push_back(event);
    event.phase = (event.phase + 1) % 4;
    event.jd_ut = sky.MoonPhaseNear(90.0 * event.phase, event.jd_ut + kQuarter);
  }
}

// China civil seconds since 1970 of `jd_ut`, rounded, as the tables give it.
long long CivilSeconds(double jd_ut) {
  const CivilTime t = ToChinaTime(jd_ut);
  return ((t.day_number * 24LL + t.hour) * 60 + t.minute) * 60 + t.second;
}

// The digits of the Moon table's steps: 64 characters, none a quote or a
// backslash, so that the step from one phase to the next fits in three.
constexpr char kStepDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ$_";
// The least step between two phases, in seconds (5.6 days; the steps run
// from about 5.9 to 8.5 days), below the 64^3 seconds (3.03 days) above it.
constexpr long kLeastStep = 5 * 86400 + 14 * 3600;

std::string Step(long seconds) {
  long value = seconds - kLeastStep;
  if (value < 0 || value >= 64L * 64 * 64) throw std::out_of_range("a Moon phase step outside the table's digits");
  std::string text(3, '0');
  for (int i = 2; i >= 0; --i, value /= 64) text[std::size_t(i)] = kStepDigits[value % 64];
  return text;
}

// One year of the Moon table: the phase of its first event, that event as
// five base-36 digits (seconds from 00:00 on 1 January), then each next
// event as its step from the one before.
std::string MoonYear(const std::vector<MoonEvent>& events, int year) {
  const long long january_first = DayNumberOf(year, 1, 1) * 86400LL;
  std::string row;
  long long before = 0;
  for (const MoonEvent& event : events) {
    const long long at = CivilSeconds(event.jd_ut);
    if (at < january_first || at >= DayNumberOf(year + 1, 1, 1) * 86400LL) continue;
    if (row.empty()) {
      // Appended in two steps: GCC 12 warns (-Wrestrict, wrongly) on the sum of two temporaries.
      row = Base36(event.phase, 1);
      row += Base36(long(at - january_first), 5);
    } else {
      row += Step(long(at - before));
    }
    before = at;
  }
  return row;
}

}  // namespace

std::string WideMoonTable(const Ephemeris& sky) {
  std::string out =
      "// The Moon's phases (朔, 上弦, 望, 下弦) of each Gregorian year from 1645 to\n"
      "// 1898 (early) and from 2053 to 2201 (late), the years of the wide range\n"
      "// outside the base table (moon_phase_table.js) and the year after it, whose\n"
      "// first phase may touch the range's last day, to the second in China civil\n"
      "// time (Beijing mean time UTC+7:45:40 before 1929, UTC+8 after). Made by\n"
      "// `velmora_astro moon-wide-table` from Swiss Ephemeris; do not edit by hand.\n"
      "// years[i] is a year's row: the phase of its first event (0 朔, 1 上弦, 2 望,\n"
      "// 3 下弦; each next event is the next phase), that event as five base-36\n"
      "// digits (the seconds from 00:00 on 1 January), then each next event as\n"
      "// three digits of `digits`, base 64: the seconds since the event before,\n"
      "// less `least`.\n"
      "define(\"moon_phase_table_wide\",[],function(){\"use strict\";return {early:1645,late:2053,least:";
  out += std::to_string(kLeastStep) + ",digits:\"" + kStepDigits + "\",years:[\n";
  const auto rows = [&sky, &out](int from, int to, bool last) {
    const std::vector<MoonEvent> events = MoonEventsOf(sky, from, to);
    for (int year = from; year <= to; ++year) {
      out += '"';
      out += MoonYear(events, year);
      out += year == to && last ? "\"" : "\",\n";
    }
  };
  rows(kFirstTableYear, kFirstTermYear - 1, false);
  rows(kLastTermYear + 1, kLastWideTermYear, true);
  return out + "]};});\n";
}

std::string MoonPhases(const Ephemeris& sky, int from, int to) {
  static const char* const kPhases[] = {"朔", "上弦", "望", "下弦"};
  std::string out;
  for (const MoonEvent& event : MoonEventsOf(sky, from, to)) {
    const CivilTime t = ToChinaTime(event.jd_ut);
    char line[64];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d %s\n", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, kPhases[event.phase]);
    out += line;
  }
  return out;
}

std::string OpenEvents(const Ephemeris& sky, int from, int to) {
  static const char* const kPhases[] = {"朔", "上弦", "望", "下弦"};
  static const std::vector<std::string> terms = script_data::TermNames();
  std::vector<std::pair<double, std::string>> events;
  for (const MoonEvent& event : MoonEventsOf(sky, from, to)) events.emplace_back(event.jd_ut, kPhases[event.phase]);
  for (int year = from; year <= to; ++year) {
    for (const SolarTerm& term : TermsOfYear(sky, year))
      events.emplace_back(term.jd_ut, terms.at(std::size_t(term.index)));
  }
  std::sort(events.begin(), events.end());
  std::string out;
  for (const auto& [jd, name] : events) {
    // As the script decides it: the event's second as tabled against the
    // uncertainty of its (fractional) year.
    const long long at = CivilSeconds(jd), of_day = at - (at / 86400 - (at % 86400 < 0)) * 86400;
    const double sigma = DeltaTUncertaintySeconds(1970.0 + double(at) / (86400.0 * 365.2425));
    if (double(of_day) >= sigma && double(86400 - of_day) > sigma) continue;
    const CivilTime t = ToChinaTime(jd);
    char line[96];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d %s %.0f\n", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, name.c_str(), sigma);
    out += line;
  }
  return out;
}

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
