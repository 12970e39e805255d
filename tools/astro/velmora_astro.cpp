// velmora_astro: the calendar's tables derived from the sky and proven
// against it, with Swiss Ephemeris.
//   velmora_astro terms YEAR…        the 24 solar terms of each Gregorian year
//   velmora_astro months [FROM [TO]] the lunar months as derived
//   velmora_astro check              derived months against the template's codes
//   velmora_astro table              the solar-term table for the script
//   velmora_astro moon-table         the Moon's phases table for the script
//   velmora_astro near-midnight      new moons and terms within 10 minutes of midnight
//   velmora_astro wide-table         the solar-term table of the wide range's other years
//   velmora_astro lunar-table TSV    the lunar months 1645-2200 (the Qing months from TSV)
//   velmora_astro moon-wide-table    the Moon's phases table of the wide range's other years
//   velmora_astro open-events [FROM [TO]]  phases and terms ΔT leaves on either side of midnight
//   velmora_astro phases FROM [TO]   the Moon's phases to the second

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/astro/sky_calendar.h"
#include "tools/astro/wide_tables.h"
#include "tools/script_data/script_data.h"

namespace {

using namespace velmora::astro;

constexpr int kExitOk = 0;
constexpr int kExitDifferences = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage =
    "usage: velmora_astro terms YEAR...          (YEAR 1644-2201)\n"
    "       velmora_astro months [FROM [TO]]     (lunar years 1645-2200, from the sky)\n"
    "       velmora_astro check\n"
    "       velmora_astro table\n"
    "       velmora_astro moon-table\n"
    "       velmora_astro near-midnight\n"
    "       velmora_astro wide-table\n"
    "       velmora_astro lunar-table data/qing-months.tsv\n"
    "       velmora_astro check-wide data/qing-months.tsv\n"
    "       velmora_astro moon-wide-table\n"
    "       velmora_astro open-events [FROM [TO]]    (years 1645-2200)\n"
    "       velmora_astro phases FROM [TO]           (years 1645-2200)\n";

// The calendar script's names of the months and the terms.
std::string MonthNameOf(int number) {
  static const std::vector<std::string> names = velmora::script_data::MonthNames();
  return names.at(number - 1) + "月";
}
const std::string& TermName(int index) {
  static const std::vector<std::string> names = velmora::script_data::TermNames();
  return names.at(index);
}

int UsageError(const std::string& problem) {
  std::cerr << "velmora_astro: " << problem << "\n" << kUsage;
  return kExitUsage;
}

// A whole number in [first, last], or an error text.
bool ParseYear(std::string_view text, int first, int last, int& year) {
  if (text.empty() || text.size() > 4) return false;
  year = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    year = year * 10 + (c - '0');
  }
  return year >= first && year <= last;
}

void PrintTime(const CivilTime& t, const char* name) {
  std::printf("%04d-%02d-%02d %02d:%02d:%02d %s\n", t.year, t.month, t.day, t.hour, t.minute, t.second, name);
}

int Terms(const Ephemeris& sky, const std::vector<std::string_view>& years) {
  std::vector<int> chosen;
  for (std::string_view text : years) {
    int year;
    if (!ParseYear(text, kFirstWideTermYear, kLastWideTermYear, year)) {
      return UsageError("year \"" + std::string(text) + "\" is outside 1644-2201 or not a year");
    }
    chosen.push_back(year);
  }
  if (chosen.empty()) return UsageError("terms needs at least one YEAR");
  for (int year : chosen) {
    for (const SolarTerm& term : TermsOfYear(sky, year))
      PrintTime(ToChinaTime(term.jd_ut), TermName(term.index).c_str());
  }
  return kExitOk;
}

std::string MonthName(const LunarMonth& month) {
  return std::string(month.leap ? "闰" : "") + MonthNameOf(month.number);
}

int Months(const Ephemeris& sky, const std::vector<std::string_view>& args) {
  int from = kFirstLunarYear, to = kLastLunarYear;
  if (args.size() > 2) return UsageError("months takes at most FROM and TO");
  if (!args.empty() && !ParseYear(args[0], 1645, kLastSkyYear, from)) {
    return UsageError("FROM \"" + std::string(args[0]) + "\" is outside 1645-2200 or not a year");
  }
  to = from;
  if (args.empty()) to = kLastLunarYear;
  if (args.size() == 2 && !ParseYear(args[1], from, kLastSkyYear, to)) {
    return UsageError("TO \"" + std::string(args[1]) + "\" is outside FROM-2200 or not a year");
  }
  int year = 0;
  for (const LunarMonth& month : DeriveMonths(sky, from, to)) {
    if (month.lunar_year != year) {
      year = month.lunar_year;
      std::printf("%s农历%d年", year == from ? "" : "\n", year);
    }
    std::printf(" %s %s %d", MonthName(month).c_str(), FormatDate(month.first_day).c_str(), month.length);
  }
  std::printf("\n");
  return kExitOk;
}

// The script's code of a lunar month of `length` days followed by a leap
// month of `leap_length` (0: none), or -1 if no code says that.
int MonthCode(const std::vector<velmora::script_data::MonthCode>& codes, int length, int leap_length) {
  for (std::size_t code = 0; code < codes.size(); ++code) {
    if (codes[code].month_days == length && codes[code].leap_days == leap_length) return int(code);
  }
  return -1;
}

std::string DescribeCode(const std::vector<velmora::script_data::MonthCode>& codes, int code) {
  if (code < 0 || code >= int(codes.size())) return std::to_string(code) + "（?）";
  const auto& meaning = codes[std::size_t(code)];
  return std::to_string(code) + "（" + std::to_string(meaning.month_days) + "天" +
         (meaning.leap_days ? "，闰月" + std::to_string(meaning.leap_days) + "天" : "") + "）";
}

// The day the script counts from.
velmora::astro::DayNumber ScriptEpoch() {
  const velmora::script_data::Date epoch = velmora::script_data::Epoch();
  return DayNumberOf(epoch.year, epoch.month, epoch.day);
}

// "m3": the template's name of decade table `table`.
std::string TableName(int table) {
  std::string name = "m";
  return name.append(std::to_string(table));
}

// The months of lunar 1901-2050 in `months` compared with the template's
// codes; the differences are printed and counted.
int CompareWithTemplate(const std::vector<LunarMonth>& all_months) {
  std::vector<LunarMonth> months;
  for (const LunarMonth& m : all_months) {
    if (m.lunar_year >= kFirstLunarYear && m.lunar_year <= kLastLunarYear) months.push_back(m);
  }
  const std::vector<std::vector<int>> tables = velmora::script_data::MonthTables();
  const std::vector<velmora::script_data::MonthCode> meanings = velmora::script_data::MonthCodes();
  int differences = 0;
  const auto differ = [&differences](const std::string& what) {
    std::cout << what << "\n";
    ++differences;
  };

  // Codes per lunar year and month number, and each decade's closing count.
  std::map<int, std::vector<int>> codes;
  std::map<int, velmora::astro::DayNumber> new_year;
  for (std::size_t i = 0; i < months.size(); ++i) {
    const LunarMonth& month = months[i];
    if (month.leap) continue;
    std::vector<int>& year_codes = codes[month.lunar_year];
    year_codes.resize(12, -1);
    const int leap_length = i + 1 < months.size() && months[i + 1].leap ? months[i + 1].length : 0;
    year_codes[month.number - 1] = MonthCode(meanings, month.length, leap_length);
    if (month.number == 1) new_year[month.lunar_year] = month.first_day;
  }
  const velmora::astro::DayNumber anchor = ScriptEpoch();
  if (new_year[kFirstLunarYear] != anchor) {
    differ("农历1901年正月初一：模板为 " + FormatDate(anchor) + "，天象为 " + FormatDate(new_year[kFirstLunarYear]));
  }
  const velmora::astro::DayNumber end = months.back().first_day + months.back().length;
  for (int table = 0; table < 15; ++table) {
    if (tables[table].size() != 121) {
      differ(TableName(table) + "：读不出 121 个数");
      continue;
    }
    for (int entry = 0; entry < 120; ++entry) {
      const int year = kFirstLunarYear + table * 10 + entry / 12;
      const int number = entry % 12 + 1;
      const int derived = codes[year][number - 1];
      if (tables[table][entry] != derived) {
        differ("农历" + std::to_string(year) + "年" + MonthNameOf(number) + "（" + TableName(table) + "[" +
               std::to_string(entry) + "]）：表中代码 " + DescribeCode(meanings, tables[table][entry]) + "，天象 " +
               DescribeCode(meanings, derived));
      }
    }
    const int last_year = kFirstLunarYear + table * 10 + 9;
    const auto closing_day = last_year == kLastLunarYear ? end : new_year[last_year + 1];
    if (tables[table][120] != closing_day - anchor) {
      differ(TableName(table) + " 的末项（农历" + std::to_string(last_year) + "年末）：表中 " +
             std::to_string(tables[table][120]) + " 天，天象 " + std::to_string(closing_day - anchor) + " 天");
    }
  }
  return differences;
}

int Check(const Ephemeris& sky) {
  const auto started = std::chrono::steady_clock::now();
  const std::vector<LunarMonth> months = DeriveMonths(sky, kFirstLunarYear, kLastLunarYear);
  std::map<int, int> years;
  for (const LunarMonth& m : months) years[m.lunar_year]++;
  const int differences = CompareWithTemplate(months);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "checked " << years.size() << " lunar years (" << months.size() << " months) against the sky with "
            << sky.Source() << ", " << MonthExceptions().size() << " listed exceptions, in " << seconds
            << " s: " << (differences ? std::to_string(differences) + " differences" : "no difference") << "\n";
  return differences ? kExitDifferences : kExitOk;
}

// The wide range's months (the Qing months as issued to 1911, the sky's from
// 1912) against the template's codes over 1901-2050: they must be the same.
int CheckWide(const Ephemeris& sky, const std::string& qing_tsv) {
  const std::vector<LunarMonth> months = WideMonths(sky, qing_tsv);
  const int differences = CompareWithTemplate(months);
  std::cout << "checked the wide range's months of 1901-2050 (" << qing_tsv << " to 1911, the sky from 1912) against "
            << "the template: " << (differences ? std::to_string(differences) + " differences" : "no difference")
            << "\n";
  return differences ? kExitDifferences : kExitOk;
}

// `value` in `digits` base-36 digits.
std::string Base36(long value, int digits) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text(std::size_t(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value /= 36) text[std::size_t(i)] = kDigits[value % 36];
  return text;
}

int Table(const Ephemeris& sky) {
  std::printf(
      "// The 24 solar terms of each Gregorian year from %d to %d, to the minute in\n"
      "// China civil time (UTC+8 from 1929, Beijing mean time UTC+7:45:40 before).\n"
      "// Made by `velmora_astro table` from Swiss Ephemeris; do not edit by hand.\n"
      "// minutes[year-first] holds 24 groups of four base-36 digits, 小寒 first:\n"
      "// the minutes from 00:00 on 1 January of that year to the first whole minute\n"
      "// at or after the term. seconds[year-first] holds 24 groups of two: the\n"
      "// seconds by which the term, to the second, came before that minute.\n"
      "define(\"solar_term_table\",[],function(){\"use strict\";return {first:%d,\n",
      kFirstTermYear, kLastTermYear, kFirstTermYear);
  std::string minutes = "minutes:[\n", seconds = "seconds:[\n";
  for (int year = kFirstTermYear; year <= kLastTermYear; ++year) {
    std::string minute_groups, second_groups;
    const DayNumber january_first = DayNumberOf(year, 1, 1);
    for (const SolarTerm& term : TermsOfYear(sky, year)) {
      const CivilTime minute = ToChinaMinute(term.jd_ut);
      const CivilTime second = ToChinaTime(term.jd_ut);
      const long at_minute = (minute.day_number - january_first) * 1440 + minute.hour * 60 + minute.minute;
      const long at_second =
          ((second.day_number - january_first) * 1440 + second.hour * 60 + second.minute) * 60 + second.second;
      minute_groups += Base36(at_minute, 4);
      second_groups += Base36(at_minute * 60 - at_second, 2);
    }
    const bool last = year == kLastTermYear;
    minutes += "\"" + minute_groups + "\"" + (last ? "],\n" : ",\n");
    seconds += "\"" + second_groups + "\"" + (last ? "]};});\n" : ",\n");
  }
  std::fputs(minutes.c_str(), stdout);
  std::fputs(seconds.c_str(), stdout);
  return kExitOk;
}

// The Moon's four phases (朔, 上弦, 望, 下弦) of each Gregorian year of the
// solar-term table, to the nearest minute in China civil time: per year the
// phase of its first event (0 朔 … 3 下弦; the others follow in turn) and
// each event as the minutes from 00:00 on 1 January, four base-36 digits.
int MoonTable(const Ephemeris& sky) {
  constexpr double kQuarter = 29.530588861 / 4;
  std::printf(
      "// The Moon's phases of each Gregorian year from %d to %d, to the nearest\n"
      "// minute in China civil time (UTC+8 from 1929, Beijing mean time UTC+7:45:40\n"
      "// before). Made by `velmora_astro moon-table` from Swiss Ephemeris; do not\n"
      "// edit by hand. years[year-first] is the phase of the year's first event\n"
      "// (0 朔, 1 上弦, 2 望, 3 下弦; each next event is the next phase) and then\n"
      "// every event of the year in turn, as four base-36 digits: the minutes from\n"
      "// 00:00 on 1 January to the event's nearest whole minute.\n"
      "define(\"moon_phase_table\",[],function(){\"use strict\";return {first:%d,\nyears:[\n",
      kFirstTermYear, kLastTermYear, kFirstTermYear);
  // The new moon before the first year, and every quarter from it in turn.
  double jd = sky.NewMoonNear(ChinaNewYear(kFirstTermYear) - 20);
  int phase = 0;
  const auto minute_of = [](double at) {
    const long long seconds = std::llround((at - 2440587.5) * 86400.0) + ChinaOffsetSeconds(at);
    return (seconds + 30) / 60 - (seconds + 30 < 0 && (seconds + 30) % 60 ? 1 : 0);
  };
  for (int year = kFirstTermYear; year <= kLastTermYear; ++year) {
    const long long january_first = DayNumberOf(year, 1, 1) * 1440LL;
    const long long next_january_first = DayNumberOf(year + 1, 1, 1) * 1440LL;
    while (minute_of(jd) < january_first) {
      jd = sky.MoonPhaseNear(90.0 * ((phase + 1) % 4), jd + kQuarter);
      phase = (phase + 1) % 4;
    }
    std::string line = std::to_string(phase);
    while (minute_of(jd) < next_january_first) {
      line += Base36(long(minute_of(jd) - january_first), 4);
      jd = sky.MoonPhaseNear(90.0 * ((phase + 1) % 4), jd + kQuarter);
      phase = (phase + 1) % 4;
    }
    std::printf("\"%s\"%s\n", line.c_str(), year == kLastTermYear ? "]};});" : ",");
  }
  return kExitOk;
}

// Every new moon and solar term of 1901-2050 within 10 minutes of a China
// civil midnight: where a day's choice is closest, and tables most often differ.
int NearMidnight(const Ephemeris& sky) {
  constexpr int kMargin = 10 * 60;
  const auto near = [](const CivilTime& t) {
    const int second = t.hour * 3600 + t.minute * 60 + t.second;
    return second < kMargin || second >= 86400 - kMargin;
  };
  std::printf("| China civil time | event |\n|---|---|\n");
  double moon = sky.NewMoonNear(ChinaNewYear(kFirstLunarYear));
  if (ToChinaTime(moon).year < kFirstLunarYear) moon = sky.NewMoonNear(moon + 29.530588861);
  for (int year = kFirstLunarYear; year <= kLastLunarYear; ++year) {
    std::vector<std::pair<double, std::string>> events;
    for (const SolarTerm& term : TermsOfYear(sky, year)) events.emplace_back(term.jd_ut, TermName(term.index));
    for (; ToChinaTime(moon).year == year; moon = sky.NewMoonNear(moon + 29.530588861))
      events.emplace_back(moon, "朔（新月）");
    std::sort(events.begin(), events.end());
    for (const auto& [when, name] : events) {
      const CivilTime t = ToChinaTime(when);
      if (near(t)) {
        std::printf("| %04d-%02d-%02d %02d:%02d:%02d | %s |\n", t.year, t.month, t.day, t.hour, t.minute, t.second,
                    name.c_str());
      }
    }
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return UsageError("no command");
  const std::string_view command = argv[1];
  const std::vector<std::string_view> args(argv + 2, argv + argc);
  try {
    Ephemeris sky;
    if (command == "terms") return Terms(sky, args);
    if (command == "months") return Months(sky, args);
    if (command == "check" && args.empty()) return Check(sky);
    if (command == "table" && args.empty()) return Table(sky);
    if (command == "moon-table" && args.empty()) return MoonTable(sky);
    if (command == "near-midnight" && args.empty()) return NearMidnight(sky);
    if (command == "check-wide" && args.size() == 1) return CheckWide(sky, std::string(args[0]));
    if (command == "wide-table" && args.empty()) return std::fputs(WideTermTable(sky).c_str(), stdout) < 0;
    if (command == "moon-wide-table" && args.empty()) return std::fputs(WideMoonTable(sky).c_str(), stdout) < 0;
    const bool phases = command == "phases" && !args.empty() && args.size() <= 2;
    if ((command == "open-events" && args.size() <= 2) || phases) {
      int from = 1645, to = kLastSkyYear;
      if (!args.empty() && !ParseYear(args[0], 1645, kLastSkyYear, from))
        return UsageError("FROM \"" + std::string(args[0]) + "\" is outside 1645-2200 or not a year");
      if (phases && args.size() == 1) to = from;
      if (args.size() == 2 && !ParseYear(args[1], from, kLastSkyYear, to))
        return UsageError("TO \"" + std::string(args[1]) + "\" is outside FROM-2200 or not a year");
      return std::fputs((phases ? MoonPhases(sky, from, to) : OpenEvents(sky, from, to)).c_str(), stdout) < 0;
    }
    if (command == "lunar-table" && args.size() == 1)
      return std::fputs(LunarMonthTable(sky, std::string(args[0])).c_str(), stdout) < 0;
  } catch (const std::exception& error) {
    std::cerr << "velmora_astro: " << error.what() << "\n";
    return kExitUsage;
  }
  return UsageError("unknown command or extra arguments");
}
