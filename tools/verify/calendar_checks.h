#pragma once
// Invariants of the calendar that catch faults in its tables and its
// arithmetic, checked on the facts of every queried date and hour in turn.
// The expectations are derived independently of the script: the weekday from
// the C++ calendar, the pillars from the cycle rules, the leap months from
// the month codes.

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/verify/facts_reader.h"

namespace velmora::verify {

class Checker {
 public:
  // `first_day_hour`: the first hour queried each day (below 23), whose
  // facts stand for the day; `leap_months`: the leap month of each lunar year
  // (0: none), as the month codes say.
  Checker(int first_day_hour, std::map<int, int> leap_months);

  // The facts of `date` at `hour`, given in order of date, then hour.
  void CheckOne(std::chrono::sys_days date, int hour, const Facts& f);
  // Records a failure found outside these checks.
  void Fail(const std::string& where, const std::string& what);
  // The checks that need the whole range seen.
  void Finish();

  long checked() const { return checked_; }
  long failed() const { return failed_; }
  const std::vector<std::string>& failures() const { return failures_; }

  static std::string Where(std::chrono::sys_days date, int hour);

 private:
  // The lunar date of a day, as the hours 0–22 see it.
  struct LunarDay {
    std::u16string year;
    bool leap;
    int month, day;
    bool operator==(const LunarDay&) const = default;
  };

  void CheckAlone(std::chrono::sys_days date, int hour, const Facts& f);
  bool Follows(const LunarDay& day, const LunarDay& next, std::string& why);
  static int LunarYearOf(std::chrono::sys_days date, const LunarDay& lunar);

  const std::map<int, int> leap_months_;
  const int first_day_hour_;  // the hour whose result stands for its day
  long checked_ = 0, failed_ = 0;
  std::vector<std::string> failures_;
  int festival_year_ = 0;
  std::tuple<int, int, std::u16string, std::u16string> festival_line_;
  std::chrono::sys_days day_date_{};
  char16_t day_weekday_ = 0;
  LunarDay day_lunar_{};
  int day_cycle_ = -1;
  std::tuple<std::chrono::sys_days, LunarDay, int> pending_23_{};
  int lunar_year_ = 0;  // Gregorian year in which the current lunar year began
  bool lunar_year_started_here_ = false;
  std::map<int, int> leaps_seen_;
  std::set<int> whole_years_;
};

}  // namespace velmora::verify
