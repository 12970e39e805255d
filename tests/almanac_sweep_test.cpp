// The almanac's lunar date over the whole range: it reads the lunar months
// from its own layout of the calendar's month tables, which must agree with
// the calendar on every month's first days and middle, 1901-2050; and
// outside those years, where it reads the wide range's months, with the
// wide range's query on the 1st and 15th of every month, a date the query
// marks uncertain marked by the almanac too. Slow: the almanac of every
// month.

#include <gtest/gtest.h>

#include <string>

#include "velmora/almanac.h"
#include "velmora/query.h"

namespace {

std::u16string Digits(int number) {
  const std::string text = std::to_string(number);
  return {text.begin(), text.end()};
}

TEST(Almanac, LunarDateAgreesWithTheCalendar) {
  for (int year = 1901; year <= 2050; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const velmora::AlmanacAnswer answer = velmora::Almanac({year, month}, {.lines = false, .facts = true});
      ASSERT_TRUE(answer.HasResult()) << year << "-" << month;
      for (int day : {1, 2, 15, 28}) {
        const velmora::QueryAnswer calendar = velmora::Ask({Digits(year), Digits(month), Digits(day), u"12"}, {}, true);
        const velmora::Value& lunar = calendar.facts["lunar"];
        const velmora::Value& ours = answer.days[day - 1]["lunar"];
        ASSERT_EQ(ours["day_name"].Text(), lunar["day_name"].Text()) << year << "-" << month << "-" << day;
        ASSERT_EQ(ours["month_name"].Text(), lunar["month_name"].Text()) << year << "-" << month << "-" << day;
        ASSERT_EQ(ours["leap"].Bool(), lunar["leap"].Bool()) << year << "-" << month << "-" << day;
        ASSERT_EQ(ours["year_name"].Text(), lunar["year_name"].Text()) << year << "-" << month << "-" << day;
      }
    }
  }
}

TEST(Almanac, WideRangeLunarDateAgreesWithTheCalendar) {
  velmora::QueryOptions wide;
  wide.wide_range = true;
  for (int year = 1645; year <= 2200; ++year) {
    if (year == 1901) year = 2051;
    for (int month = 1; month <= 12; ++month) {
      // January 1645 from the range's first day.
      const bool first = year == 1645 && month == 1;
      for (int day : {first ? 28 : 1, first ? 31 : 15}) {
        const velmora::AlmanacAnswer answer = velmora::Almanac({year, month, day}, {.lines = false, .facts = true});
        ASSERT_TRUE(answer.HasResult()) << year << "-" << month << "-" << day << answer.message << answer.error;
        const velmora::QueryAnswer calendar =
            velmora::Ask({Digits(year), Digits(month), Digits(day), u"12"}, wide, true);
        const velmora::Value& lunar = calendar.facts["lunar"];
        const velmora::Value& ours = answer.days[0]["lunar"];
        ASSERT_EQ(ours["day_name"].Text(), lunar["day_name"].Text()) << year << "-" << month << "-" << day;
        ASSERT_EQ(ours["month_name"].Text(), lunar["month_name"].Text()) << year << "-" << month << "-" << day;
        ASSERT_EQ(ours["leap"].Bool(), lunar["leap"].Bool()) << year << "-" << month << "-" << day;
        ASSERT_EQ(ours["year_name"].Text(), lunar["year_name"].Text()) << year << "-" << month << "-" << day;
        if (lunar["uncertain"].Bool()) {
          const velmora::Value& almanac = answer.days[0]["almanac"];
          ASSERT_TRUE(almanac["uncertain"].Bool()) << year << "-" << month << "-" << day;
          ASSERT_NE(almanac["uncertain_reason"].Text().find(lunar["uncertain_reason"].Text()), std::string::npos);
        }
      }
    }
  }
}

}  // namespace
