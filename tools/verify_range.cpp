// velmora_verify: runs every date and hour of a range of Gregorian years
// through the real query action (a fresh engine each, on every core) and
// checks invariants of the calendar that catch faults in the tables and the
// arithmetic. The expectations are derived independently of the script: the
// weekday from the C++ calendar, the pillars from the cycle rules, the leap
// months from the month codes.
//
//   velmora_verify [--from YEAR] [--to YEAR] [--hours H,H,...] [--threads N]
//
// Prints how many queries it checked, how many failed (the first few), and
// the time taken. Exit 0 when nothing failed.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "query/query_action.h"
#include "query/month_tables.h"
#include "query/text_codec.h"

namespace {

using namespace std::chrono;
using velmora::Utf16ToUtf8;
using velmora::Utf8ToUtf16;

const std::u16string kStems = u"甲乙丙丁戊己庚辛壬癸";
const std::u16string kBranches = u"子丑寅卯辰巳午未申酉戌亥";
const std::u16string kAnimals = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";
const std::u16string kElements = u"木火土金水";
const std::u16string kDirections = u"东南中西北";
const std::u16string kAbsentOrder = u"金木水火土";
const std::u16string kWeekdays = u"日一二三四五六";
// Element index (into kElements) of each stem and each branch.
const int kStemElement[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
const int kBranchElement[12] = {4, 2, 0, 0, 2, 1, 1, 2, 3, 3, 2, 4};
const char16_t kSpace = u'\u3000';

const std::u16string kNumerals[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十",
                                    u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八",
                                    u"十九", u"二十", u"廿一", u"廿二", u"廿三", u"廿四", u"廿五", u"廿六",
                                    u"廿七", u"廿八", u"廿九", u"三十"};

int MonthNumber(const std::u16string& name) {  // 1…12, 0 if not a month name
  if (name == u"正") return 1;
  for (int i = 1; i < 12; ++i) {
    if (name == kNumerals[i]) return i + 1;
  }
  return 0;
}

int DayNumber(const std::u16string& name) {  // 1…30, 0 if not a day name
  for (int i = 0; i < 30; ++i) {
    if (name == (i < 10 ? u"初" + kNumerals[i] : kNumerals[i])) return i + 1;
  }
  return 0;
}

// A pillar as its place in the sixty-cycle (0 = 甲子), or -1.
int CycleIndex(std::u16string_view pillar) {
  if (pillar.size() != 2) return -1;
  const auto stem = kStems.find(pillar[0]);
  const auto branch = kBranches.find(pillar[1]);
  if (stem == std::u16string::npos || branch == std::u16string::npos || stem % 2 != branch % 2) return -1;
  for (int i = 0; i < 60; ++i) {
    if (i % 10 == static_cast<int>(stem) && i % 12 == static_cast<int>(branch)) return i;
  }
  return -1;
}


// The leap month of each lunar year (0 = none), read from the month codes.
std::map<int, int> LeapMonthsFromTables() {
  std::map<int, int> leaps;
  const std::vector<std::vector<int>> tables = velmora::ReadMonthTables();
  for (int table = 0; table < static_cast<int>(tables.size()); ++table) {
    if (tables[table].size() != 121) continue;
    for (int year = 0; year < 10; ++year) {
      int& leap = leaps[1901 + table * 10 + year];
      for (int month = 0; month < 12; ++month) {
        if (tables[table][year * 12 + month] > 1) leap = month + 1;
      }
    }
  }
  return leaps;
}

struct Options {
  int from = 1901;
  int to = 2050;
  std::vector<int> hours;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
};

// What one result says, taken apart.
struct Facts {
  std::string error;  // what did not read; empty when all did
  std::u16string weekday;
  std::u16string year_pillar;  // line 3
  bool leap = false;
  int month = 0;
  int day = 0;
  std::u16string hour_branch;
  std::u16string absent;
  int festival_month = 0;
  int festival_day = 0;
  std::u16string before, after;
  std::array<std::u16string, 4> pillars;
  std::u16string elements, directions, animal;
};

// Takes a result apart; `error` says what does not read. Runs on the
// worker threads, beside the queries.
Facts ParseResult(sys_days date, int hour, const std::u16string& text) {
  Facts facts;
  const std::vector<std::u16string> lines = velmora::ResultLines(text);
  if (lines.size() != 9) {
    facts.error = std::to_string(lines.size()) + " lines";
    return facts;
  }
  const auto fail = [&facts](std::string what) {
    facts.error = std::move(what);
    return facts;
  };
  const year_month_day ymd(date);
  const std::u16string civil = u"公历：" + Utf8ToUtf16(std::to_string(static_cast<int>(ymd.year()))) + u"年" +
                               Utf8ToUtf16(std::to_string(static_cast<unsigned>(ymd.month()))) + u"月" +
                               Utf8ToUtf16(std::to_string(static_cast<unsigned>(ymd.day()))) + u"日（星期";
  const std::u16string civil_end = u"）" + Utf8ToUtf16(std::to_string(hour)) + u"点";
  if (lines[0] != u"查询结果：" || !lines[1].starts_with(civil) || !lines[1].ends_with(civil_end) ||
      lines[1].size() != civil.size() + 1 + civil_end.size()) {
    return fail("lines 1–2: " + Utf16ToUtf8(lines[0] + u" / " + lines[1]));
  }
  facts.weekday = lines[1].substr(civil.size(), 1);

  static const std::wregex lunar(L"农历：(..)年(闰?)(.+)月(.+)日(.)时");
  static const std::wregex festival(L"春节：([12])月([0-9]+)日 节前：(..)年 节后：(..)年");
  static const std::wregex pillars(L"八字：(..)\u3000(..)\u3000(..)\u3000(..)");
  const auto wide = [](const std::u16string& line) { return std::wstring(line.begin(), line.end()); };
  const auto narrow = [](const std::wstring& part) { return std::u16string(part.begin(), part.end()); };
  std::wsmatch m;
  const std::wstring line3 = wide(lines[2]), line5 = wide(lines[4]), line6 = wide(lines[5]);
  if (!std::regex_match(line3, m, lunar)) return fail("line 3: " + Utf16ToUtf8(lines[2]));
  facts.year_pillar = narrow(m[1]);
  facts.leap = m[2].length() > 0;
  facts.month = MonthNumber(narrow(m[3]));
  facts.day = DayNumber(narrow(m[4]));
  facts.hour_branch = narrow(m[5]);
  if (!facts.month || !facts.day) return fail("line 3: " + Utf16ToUtf8(lines[2]));
  if (!lines[3].starts_with(u"五行缺：")) return fail("line 4: " + Utf16ToUtf8(lines[3]));
  facts.absent = lines[3].substr(4);
  if (!std::regex_match(line5, m, festival)) return fail("line 5: " + Utf16ToUtf8(lines[4]));
  facts.festival_month = std::stoi(m[1]);
  facts.festival_day = std::stoi(m[2]);
  facts.before = narrow(m[3]);
  facts.after = narrow(m[4]);
  if (!std::regex_match(line6, m, pillars)) return fail("line 6: " + Utf16ToUtf8(lines[5]));
  for (int i = 0; i < 4; ++i) facts.pillars[i] = narrow(m[i + 1]);
  if (!lines[6].starts_with(u"五行：") || !lines[7].starts_with(u"方位：") || !lines[8].starts_with(u"生肖：")) {
    return fail("lines 7–9");
  }
  facts.elements = lines[6].substr(3);
  facts.directions = lines[7].substr(3);
  facts.animal = lines[8].substr(3);
  return facts;
}

class Checker {
 public:
  explicit Checker(const Options& options)
      : options_(options), leap_months_(LeapMonthsFromTables()), first_day_hour_(options.hours.front()) {}

  void CheckBlock(sys_days first, const std::vector<Facts>& results, std::size_t day_count) {
    const std::size_t hours = options_.hours.size();
    for (std::size_t i = 0; i < day_count; ++i) {
      const sys_days date = first + days(static_cast<int>(i));
      for (std::size_t k = 0; k < hours; ++k) CheckOne(date, options_.hours[k], results[i * hours + k]);
    }
  }

  long checked() const { return checked_; }
  long failed() const { return failed_; }
  const std::vector<std::string>& failures() const { return failures_; }

  void Finish() {
    // Every lunar year seen whole must have shown its leap month, if it has one.
    for (const auto& [year, seen] : leaps_seen_) {
      if (!whole_years_.count(year)) continue;
      const int expected = leap_months_.count(year) ? leap_months_.at(year) : 0;
      if (seen != expected) {
        Fail("lunar year " + std::to_string(year), "leap month " + std::to_string(seen) + ", codes say " +
                                                         std::to_string(expected));
      }
    }
  }

 private:
  void Fail(const std::string& where, const std::string& what) {
    ++failed_;
    if (failures_.size() < 20) failures_.push_back(where + ": " + what);
  }

  static std::string Where(sys_days date, int hour) {
    const year_month_day ymd(date);
    std::ostringstream out;
    out << static_cast<int>(ymd.year()) << "-" << static_cast<unsigned>(ymd.month()) << "-"
        << static_cast<unsigned>(ymd.day()) << " " << hour << "h";
    return out.str();
  }

  // Checks that need this result alone.
  void CheckAlone(sys_days date, int hour, const Facts& f) {
    const std::string where = Where(date, hour);
    if (f.weekday != kWeekdays.substr(weekday(date).c_encoding(), 1)) Fail(where, "weekday " + Utf16ToUtf8(f.weekday));

    // Hours 23 and 0 are 子, 1 and 2 丑, … 21 and 22 亥.
    const std::u16string branch = kBranches.substr(((hour + 1) / 2) % 12, 1);
    if (f.hour_branch != branch || f.pillars[3].substr(1) != branch) Fail(where, "hour branch");

    int cycle[4];
    for (int i = 0; i < 4; ++i) {
      cycle[i] = CycleIndex(f.pillars[i]);
      if (cycle[i] < 0) return Fail(where, "pillar " + Utf16ToUtf8(f.pillars[i]));
    }
    if (f.pillars[0] != f.year_pillar) Fail(where, "year pillar differs between lines 3 and 6");
    // The month pillar: the first month is a 寅 month whose stem follows
    // from the year stem; a leap month keeps its month's pillar.
    const int year_stem = cycle[0] % 10;
    if (cycle[1] % 12 != (f.month + 1) % 12 || cycle[1] % 10 != (year_stem % 5 * 2 + 2 + f.month - 1) % 10) {
      Fail(where, "month pillar " + Utf16ToUtf8(f.pillars[1]));
    }
    // The hour stem follows from the day stem.
    if (cycle[3] % 10 != (cycle[2] % 10 % 5 * 2 + cycle[3] % 12) % 10) Fail(where, "hour pillar");

    std::u16string elements, directions, present;
    for (int i = 0; i < 4; ++i) {
      if (i) elements += kSpace, directions += kSpace;
      const int stem = kStemElement[cycle[i] % 10], branch_element = kBranchElement[cycle[i] % 12];
      elements += {kElements[stem], kElements[branch_element]};
      directions += {kDirections[stem], kDirections[branch_element]};
    }
    if (f.elements != elements) Fail(where, "elements " + Utf16ToUtf8(f.elements));
    if (f.directions != directions) Fail(where, "directions " + Utf16ToUtf8(f.directions));
    std::u16string absent;
    for (char16_t element : kAbsentOrder) {
      if (elements.find(element) == std::u16string::npos) absent += element;
    }
    if (absent.empty()) absent = u"什么都不缺";
    if (f.absent != absent || (absent.size() > 4 && absent != u"什么都不缺")) Fail(where, "absent " + Utf16ToUtf8(f.absent));
    if (f.animal != kAnimals.substr(cycle[0] % 12, 1)) Fail(where, "animal " + Utf16ToUtf8(f.animal));
    if (CycleIndex(f.after) != (CycleIndex(f.before) + 1) % 60 || CycleIndex(f.before) < 0) {
      Fail(where, "festival year names");
    }
  }

  // The lunar date of a day, as the hours 0–22 see it.
  struct LunarDay {
    std::u16string year;
    bool leap;
    int month, day;
    bool operator==(const LunarDay&) const = default;
  };

  // Whether `next` is the lunar day after `day`: the day count goes on, or a
  // new month begins after 廿九 or 三十, the leap month right after its own.
  bool Follows(const LunarDay& day, const LunarDay& next, std::string& why) {
    if (next.year == day.year && next.leap == day.leap && next.month == day.month) {
      if (next.day == day.day + 1) return true;
      why = "day count jumps";
      return false;
    }
    if (next.day != 1 || day.day < 29) {
      why = "month changes on day " + std::to_string(day.day) + " to day " + std::to_string(next.day);
      return false;
    }
    if (next.leap) {
      if (day.leap || next.month != day.month || next.year != day.year) {
        why = "leap month does not follow its own month";
        return false;
      }
      return true;
    }
    if (day.month == 12) {
      if (next.month == 1 && CycleIndex(next.year) == (CycleIndex(day.year) + 1) % 60) return true;
      why = "new lunar year does not begin with the first month of the next year";
      return false;
    }
    if (next.month == day.month + 1 && next.year == day.year) return true;
    why = "month does not advance by one";
    return false;
  }

  void CheckOne(sys_days date, int hour, const Facts& f) {
    ++checked_;
    const std::string where = Where(date, hour);
    if (!f.error.empty()) return Fail(where, f.error);
    CheckAlone(date, hour, f);
    const LunarDay lunar{f.year_pillar, f.leap, f.month, f.day};
    const int day_cycle = CycleIndex(f.pillars[2]);
    const year_month_day ymd(date);
    const int year = static_cast<int>(ymd.year());

    // The festival line is the same all through a Gregorian year, and the
    // lunar year changes on that date (at 23:00 the evening before).
    const sys_days festival = sys_days(ymd.year() / f.festival_month / f.festival_day);
    if (festival_year_ != year) {
      festival_year_ = year;
      festival_line_ = {f.festival_month, f.festival_day, f.before, f.after};
    } else if (festival_line_ != std::tuple(f.festival_month, f.festival_day, f.before, f.after)) {
      Fail(where, "festival line changes within the year");
    }
    const sys_days lunar_date = hour == 23 ? date + days(1) : date;
    const std::u16string expected_year = lunar_date < festival ? f.before : f.after;
    if (year_month_day(lunar_date).year() == ymd.year() && f.year_pillar != expected_year) {
      Fail(where, "year " + Utf16ToUtf8(f.year_pillar) + " but the festival line says " + Utf16ToUtf8(expected_year));
    }
    if (lunar_date == festival && !(lunar == LunarDay{f.after, false, 1, 1})) Fail(where, "festival is not 正月初一");

    if (hour == 23) {
      // Hour 23 already belongs to the next day: same lunar date and day
      // pillar as the next day's earlier hours, checked when it comes.
      pending_23_ = {date + days(1), lunar, day_cycle};
      return;
    }
    if (hour != first_day_hour_) {
      if (date == day_date_ && (lunar != day_lunar_ || day_cycle != day_cycle_)) Fail(where, "date changes within the day");
      return;
    }
    // The first of this day's hours 0–22: the day moves on by one.
    if (day_date_ + days(1) == date) {
      std::string why;
      if (!Follows(day_lunar_, lunar, why)) {
        Fail(where, why + ": " + Utf16ToUtf8(day_lunar_.year) + " " + std::to_string(day_lunar_.month) + "/" +
                        std::to_string(day_lunar_.day) + " then " + std::to_string(lunar.month) + "/" +
                        std::to_string(lunar.day));
      }
      if (day_cycle != (day_cycle_ + 1) % 60) Fail(where, "day pillar does not advance by one");
      if (kWeekdays.find(f.weekday[0]) != (kWeekdays.find(day_weekday_) + 1) % 7) {
        Fail(where, "weekday does not advance by one");
      }
      if (lunar.year != day_lunar_.year) {
        // A lunar year is seen whole once both its first and last day were.
        if (lunar_year_started_here_) whole_years_.insert(lunar_year_);
        ++lunar_year_;
        lunar_year_started_here_ = true;
      }
    } else {
      lunar_year_ = LunarYearOf(date, lunar);
      lunar_year_started_here_ = false;
    }
    if (std::get<0>(pending_23_) == date &&
        (std::get<1>(pending_23_) != lunar || std::get<2>(pending_23_) != day_cycle)) {
      Fail(Where(date - days(1), 23), "hour 23 does not match the next day");
    }
    if (lunar.leap) {
      int& seen = leaps_seen_[lunar_year_];
      if (seen && seen != lunar.month) Fail(where, "two leap months in one lunar year");
      seen = lunar.month;
    } else {
      leaps_seen_.try_emplace(lunar_year_, 0);
    }
    day_date_ = date;
    day_weekday_ = f.weekday[0];
    day_lunar_ = lunar;
    day_cycle_ = day_cycle;
  }

  // The Gregorian year in which the lunar year of `lunar` began.
  static int LunarYearOf(sys_days date, const LunarDay& lunar) {
    const int year = static_cast<int>(year_month_day(date).year());
    // The year pillar of Gregorian year Y's lunar year is (Y - 4) mod 60.
    return (((year - 4) % 60 + 60) % 60 == CycleIndex(lunar.year)) ? year : year - 1;
  }

  const Options& options_;
  const std::map<int, int> leap_months_;
  const int first_day_hour_;  // the hour whose result stands for its day
  long checked_ = 0, failed_ = 0;
  std::vector<std::string> failures_;
  int festival_year_ = 0;
  std::tuple<int, int, std::u16string, std::u16string> festival_line_;
  sys_days day_date_{};
  char16_t day_weekday_ = 0;
  LunarDay day_lunar_{};
  int day_cycle_ = -1;
  std::tuple<sys_days, LunarDay, int> pending_23_{};
  int lunar_year_ = 0;  // Gregorian year in which the current lunar year began
  bool lunar_year_started_here_ = false;
  std::map<int, int> leaps_seen_;
  std::set<int> whole_years_;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  // Options come in pairs: a name and its value.
  for (int i = 1; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: velmora_verify [--from YEAR] [--to YEAR] [--hours H,H,...] [--threads N]\n");
      std::exit(2);
    }
    const char* value = argv[i + 1];
    if (arg == "--from") {
      options.from = std::atoi(value);
    } else if (arg == "--to") {
      options.to = std::atoi(value);
    } else if (arg == "--threads") {
      options.threads = std::max(1, std::atoi(value));
    } else if (arg == "--hours") {
      std::stringstream list(value);
      for (std::string hour; std::getline(list, hour, ',');) options.hours.push_back(std::atoi(hour.c_str()));
    } else {
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      std::exit(2);
    }
  }
  if (options.hours.empty()) {
    for (int hour = 0; hour < 24; ++hour) options.hours.push_back(hour);
  }
  std::sort(options.hours.begin(), options.hours.end());
  options.hours.erase(std::unique(options.hours.begin(), options.hours.end()), options.hours.end());
  if (options.from < 1901 || options.to > 2050 || options.from > options.to || options.hours.front() < 0 ||
      options.hours.back() > 23 || options.hours.front() > 22) {
    std::fprintf(stderr, "years must lie in 1901–2050 and the hours in 0–23, one of them below 23\n");
    std::exit(2);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  Checker checker(options);

  const sys_days first = sys_days(year(options.from) / January / 1);
  const sys_days last = sys_days(year(options.to) / December / 31);
  const long total_days = (last - first).count() + 1;
  const std::size_t hours = options.hours.size();
  constexpr long kBlockDays = 256;
  std::vector<Facts> results(kBlockDays * hours);

  const auto start = steady_clock::now();
  for (long block = 0; block < total_days; block += kBlockDays) {
    const long days_here = std::min(kBlockDays, total_days - block);
    const std::size_t count = static_cast<std::size_t>(days_here) * hours;
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < options.threads; ++t) {
      workers.emplace_back([&] {
        for (std::size_t i; (i = next++) < count;) {
          const year_month_day ymd(first + days(static_cast<int>(block + static_cast<long>(i / hours))));
          const velmora::QueryInput input{Utf8ToUtf16(std::to_string(static_cast<int>(ymd.year()))),
                                          Utf8ToUtf16(std::to_string(static_cast<unsigned>(ymd.month()))),
                                          Utf8ToUtf16(std::to_string(static_cast<unsigned>(ymd.day()))),
                                          Utf8ToUtf16(std::to_string(options.hours[i % hours]))};
          results[i] = ParseResult(ymd, options.hours[i % hours], velmora::RunQuery(input).text);
        }
      });
    }
    workers.clear();
    checker.CheckBlock(first + days(static_cast<int>(block)), results, static_cast<std::size_t>(days_here));
    const year_month_day at(first + days(static_cast<int>(block + days_here - 1)));
    std::fprintf(stderr, "\rchecked through %d-%02u-%02u: %ld queries, %ld failed ", static_cast<int>(at.year()),
                 static_cast<unsigned>(at.month()), static_cast<unsigned>(at.day()), checker.checked(),
                 checker.failed());
  }
  checker.Finish();
  const double seconds = duration<double>(steady_clock::now() - start).count();
  std::fprintf(stderr, "\n");
  std::printf("%ld queries checked (%d-01-01 to %d-12-31, %zu hours a day, %u threads), %ld failed, %.1f s\n",
              checker.checked(), options.from, options.to, hours, options.threads, checker.failed(), seconds);
  for (const std::string& failure : checker.failures()) std::printf("  %s\n", failure.c_str());
  return checker.failed() == 0 ? 0 : 1;
}
