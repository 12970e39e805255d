// The births at the edges where a clock other than China's, a 节 inside a
// minute, the 1929 clock change or the turn of the year once gave the wrong
// pillars or the wrong luck: the 节 compared with the birth to the second,
// 起运 counted from the 节's second on one clock, the luck's ages from the
// year of the date entered, and 交运 told in China's civil time.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/query_test_support.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::Input;

struct Birth {
  Clock clock = Clock::kBeijing;
  const char16_t* longitude = nullptr;  // none: no birthplace
  int minute = 0;
  std::optional<Sex> sex = std::nullopt;
};

QueryOptions OptionsFor(const Birth& b) {
  QueryOptions options;
  options.convention = PillarConvention::kSolarTerms;
  options.clock = b.clock;
  if (b.longitude) options.birthplace = testing::PlaceAt(b.longitude);
  options.minute = b.minute;
  options.chart = b.sex.has_value();
  options.sex = b.sex;
  return options;
}

std::string Pillar(const json& facts, const char* which) {
  const json& p = facts["pillars"][which];
  return p["stem"].get<std::string>() + p["branch"].get<std::string>();
}

// The year and month pillars of births just after a 节, on clocks whose
// minute does not fall on the table's.
TEST(Edges, BirthAfterTheJieToTheSecond) {
  const struct Case {
    const char* what;
    QueryInput input;
    Birth birth;
    const char *year, *month;
  } cases[] = {
      // 小暑 at 04:53:14 Beijing mean time; 5:08 UTC+8 is 04:53:40 there.
      {"utc8 before 1929, 小暑", Input("1901", "7", "8", "5"), {.clock = Clock::kUtc8, .minute = 8}, "辛丑", "乙未"},
      // 立春 12 seconds before the birth's instant, on the local sun's clock.
      {"true solar time, 立春",
       Input("1980", "2", "4", "22"),
       {.clock = Clock::kSolar, .longitude = u"104.07", .minute = 52},
       "庚申",
       "戊寅"},
      // 立冬 at 16:17:45 UTC+8.
      {"utc8 before 1929, 立冬", Input("1902", "11", "8", "16"), {.clock = Clock::kUtc8, .minute = 18}, "壬寅", "辛亥"},
      // 小寒 at 16:14:00 UTC+8: at the birth's own second, so passed.
      {"utc8 before 1929, 小寒 at the second",
       Input("1923", "1", "6", "16"),
       {.clock = Clock::kUtc8, .minute = 14},
       "壬戌",
       "癸丑"},
      // The minute before it keeps the month before.
      {"utc8 before 1929, the minute before 小寒",
       Input("1923", "1", "6", "16"),
       {.clock = Clock::kUtc8, .minute = 13},
       "壬戌",
       "壬子"},
  };
  for (const Case& c : cases) {
    const json facts = testing::Facts(c.input, OptionsFor(c.birth));
    ASSERT_TRUE(facts.is_object()) << c.what;
    EXPECT_EQ(Pillar(facts, "year"), c.year) << c.what;
    EXPECT_EQ(Pillar(facts, "month"), c.month) << c.what;
  }
}

// 起运 and 交运 across the 1929 clock change, from the 节's second, and
// the ages from the year entered.
TEST(Edges, LuckOnOneClockFromTheJiesSecond) {
  const struct Case {
    const char* what;
    QueryInput input;
    Birth birth;
    const char* span;  // years months days hours
    const char* start;
    int first_year, first_age;  // the luck's first year and its age
  } cases[] = {
      // 大雪 1928 in Beijing mean time, the birth after it: no 14 minutes
      // more from the clock change.
      {"male, 大雪 1928 to 1929",
       Input("1928", "12", "19", "9"),
       {.minute = 7, .sex = Sex::kMale},
       "5 11 0 1",
       "1934-11-19 10:43",
       1928,
       1},
      // A woman of a yang year born after the clock change, back to 大雪 1928
      // (16:02:57 Beijing mean time): 26 days 17:42:43, not 14 minutes more.
      {"female, 1929 back to 大雪 1928",
       Input("1929", "1", "3", "10"),
       {.minute = 0, .sex = Sex::kFemale},
       "8 10 28 13",
       "1937-12-01 23:26",
       1929,
       1},
      // 交运 in 1931 on China's clock of then, UTC+8 (Beijing mean time 12:34).
      {"male, born 1928, 交运 after 1929",
       Input("1928", "6", "28", "16"),
       {.minute = 44, .sex = Sex::kMale},
       "3 0 3 19",
       "1931-07-02 12:48",
       1928,
       1},
      // 清明 2022 at 03:20:15 (14.5 seconds): 2 minutes 15 seconds past 13
      // days, so 4 hours 30 minutes.
      {"male, the 节's seconds",
       Input("2022", "3", "18", "18"),
       {.minute = 42, .sex = Sex::kMale},
       "5 9 13 4",
       "2027-12-31 23:12",
       2022,
       1},
      // 0:30 on 1 January 2001 in Beijing: the ages still count from 2000.
      {"xinjiang, the last day of 2000",
       Input("2000", "12", "31", "22"),
       {.clock = Clock::kXinjiang, .minute = 30, .sex = Sex::kMale},
       "1 6 11 14",
       "2002-07-12 15:00",
       2000,
       1},
      // 23:43 on 31 December 2000 in Beijing: the ages count from 2001.
      {"local time, the first day of 2001",
       Input("2001", "1", "1", "0"),
       {.clock = Clock::kLocal, .longitude = u"126.6", .minute = 10, .sex = Sex::kMale},
       "1 6 15 11",
       "2002-07-16 11:01",
       2001,
       1},
  };
  for (const Case& c : cases) {
    const json facts = testing::Facts(c.input, OptionsFor(c.birth));
    ASSERT_TRUE(facts.is_object()) << c.what;
    const json& luck = facts["chart"]["luck"];
    const json& span = luck["span"];
    EXPECT_EQ(std::to_string(span["years"].get<int>()) + " " + std::to_string(span["months"].get<int>()) + " " +
                  std::to_string(span["days"].get<int>()) + " " + std::to_string(span["hours"].get<int>()),
              c.span)
        << c.what;
    EXPECT_EQ(luck["start"], c.start) << c.what;
    const json& first =
        luck["decades"][0]["years"].empty() ? luck["decades"][1]["years"][0] : luck["decades"][0]["years"][0];
    EXPECT_EQ(first["year"], c.first_year) << c.what;
    EXPECT_EQ(first["age"], c.first_age) << c.what;
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Every birth on the range's first and last days, every 10 minutes, on
// every clock (the local sun's east and west of China's meridian), gets its
// chart with its luck, or the calendar's refusal when the birthplace's sun
// puts it outside the range; never no answer.
TEST(Edges, ChartWithLuckAtTheRangesEnds) {
  const struct {
    Clock clock;
    const char16_t* longitude;
  } clocks[] = {{Clock::kBeijing, nullptr}, {Clock::kUtc8, nullptr},   {Clock::kXinjiang, nullptr},
                {Clock::kLocal, u"73.5"},   {Clock::kLocal, u"135.0"}, {Clock::kSolar, u"73.5"},
                {Clock::kSolar, u"135.0"},  {Clock::kLocal, u"-74.5"}, {Clock::kSolar, u"151.2"}};
  const char* const days[][3] = {{"1901", "1", "1"}, {"2050", "12", "31"}};
  for (const auto& day : days) {
    for (const auto& c : clocks) {
      for (int minutes = 0; minutes < 1440; minutes += 10) {
        for (Sex sex : {Sex::kMale, Sex::kFemale}) {
          QueryOptions options;
          options.clock = c.clock;
          if (c.longitude) options.birthplace = testing::PlaceAt(c.longitude);
          options.minute = minutes % 60;
          options.chart = true;
          options.sex = sex;
          const QueryAnswer answer = Ask(testing::Input(day[0], day[1], day[2], std::to_string(minutes / 60)), options);
          const std::string what = std::string(day[0]) + "-" + day[1] + "-" + day[2] + " " +
                                   std::to_string(minutes / 60) + ":" + std::to_string(minutes % 60) + " clock " +
                                   std::to_string(int(c.clock));
          if (!answer.HasResult()) {
            EXPECT_NE(answer.message.find("已在1901—2050年之外"), std::string::npos) << what << ": " << answer.message;
            EXPECT_TRUE(c.longitude) << what;
            continue;
          }
          bool luck = false;
          for (const std::string& line : answer.chart_lines) luck = luck || line.rfind("交运：", 0) == 0;
          EXPECT_TRUE(luck) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmora
