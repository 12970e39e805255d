#include "tools/verify/calendar_checks.h"

#include <sstream>

#include "query/text_codec.h"

namespace velmora::verify {
namespace {

using namespace std::chrono;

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

}  // namespace

Checker::Checker(int first_day_hour, std::map<int, int> leap_months)
    : leap_months_(std::move(leap_months)), first_day_hour_(first_day_hour) {}

void Checker::Finish() {
  // Every lunar year seen whole must have shown its leap month, if it has one.
  for (const auto& [year, seen] : leaps_seen_) {
    if (!whole_years_.count(year)) continue;
    const int expected = leap_months_.count(year) ? leap_months_.at(year) : 0;
    if (seen != expected) {
      Fail("lunar year " + std::to_string(year),
           "leap month " + std::to_string(seen) + ", codes say " + std::to_string(expected));
    }
  }
}

void Checker::Fail(const std::string& where, const std::string& what) {
  ++failed_;
  if (failures_.size() < 20) failures_.push_back(where + ": " + what);
}

std::string Checker::Where(sys_days date, int hour) {
  const year_month_day ymd(date);
  std::ostringstream out;
  out << static_cast<int>(ymd.year()) << "-" << static_cast<unsigned>(ymd.month()) << "-"
      << static_cast<unsigned>(ymd.day()) << " " << hour << "h";
  return out.str();
}

// Checks that need this result alone.
void Checker::CheckAlone(sys_days date, int hour, const Facts& f) {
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
  if (f.absent != absent || (absent.size() > 4 && absent != u"什么都不缺"))
    Fail(where, "absent " + Utf16ToUtf8(f.absent));
  if (f.animal != kAnimals.substr(cycle[0] % 12, 1)) Fail(where, "animal " + Utf16ToUtf8(f.animal));
  if (CycleIndex(f.after) != (CycleIndex(f.before) + 1) % 60 || CycleIndex(f.before) < 0) {
    Fail(where, "festival year names");
  }
}

// Whether `next` is the lunar day after `day`: the day count goes on, or a
// new month begins after 廿九 or 三十, the leap month right after its own.
bool Checker::Follows(const LunarDay& day, const LunarDay& next, std::string& why) {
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

void Checker::CheckOne(sys_days date, int hour, const Facts& f) {
  ++checked_;
  const std::string where = Where(date, hour);
  if (!f.error.empty()) return Fail(where, f.error);
  const year_month_day asked(date);
  if (f.year != int(asked.year()) || f.month_number != int(unsigned(asked.month())) ||
      f.day_number != int(unsigned(asked.day())) || f.hour != hour) {
    return Fail(where, "the facts are for another date or hour");
  }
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
    if (date == day_date_ && (lunar != day_lunar_ || day_cycle != day_cycle_))
      Fail(where, "date changes within the day");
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
int Checker::LunarYearOf(sys_days date, const LunarDay& lunar) {
  const int year = static_cast<int>(year_month_day(date).year());
  // The year pillar of Gregorian year Y's lunar year is (Y - 4) mod 60.
  return (((year - 4) % 60 + 60) % 60 == CycleIndex(lunar.year)) ? year : year - 1;
}

}  // namespace velmora::verify
