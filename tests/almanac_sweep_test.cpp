// The almanac's lunar date over the whole range: it reads the lunar months
// from its own layout of the calendar's month tables, which must agree with
// the calendar on every month's first days and middle, 1901-2050. Slow: the
// almanac of every month.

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

}  // namespace
