#pragma once
// Reads one query's facts, as the query answers them in JSON, into what the
// calendar checks compare; and draws the nine result lines from them by the
// result's own layout, to prove that the text and the facts agree.

#include <array>
#include <string>
#include <vector>

namespace velmora::verify {

struct Facts {
  std::string error;                                         // what did not read; empty when all did
  int year = 0, month_number = 0, day_number = 0, hour = 0;  // the Gregorian date and hour
  std::u16string weekday;                                    // 日 一 … 六
  std::u16string year_pillar;                                // the lunar year's name
  bool leap = false;
  int month = 0;                        // the lunar month, 1…12
  int day = 0;                          // the lunar day, 1…30
  std::u16string month_name, day_name;  // 正月, 初四
  std::u16string hour_branch;
  std::u16string absent;  // the absent elements, or 什么都不缺
  int festival_month = 0;
  int festival_day = 0;
  std::u16string before, after;
  std::array<std::u16string, 4> pillars;
  std::u16string elements, directions;  // the pairs of the four pillars, separated by U+3000
  std::u16string animal;
};

// The facts in `json` (one query's facts object), with `error` set when a
// key is missing, has the wrong kind of value, or a name disagrees with its
// number.
Facts ReadFacts(const std::string& json);

// The nine result lines that the facts say, as the result lays them out.
std::vector<std::u16string> DrawLines(const Facts& facts);

}  // namespace velmora::verify
