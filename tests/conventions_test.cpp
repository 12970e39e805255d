// The query's options: pillars by the solar terms, the minute of birth, and
// a lunar date as input; the default is untouched by them.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "query/clock_changes.h"
#include "tests/query_test_support.h"

namespace velmora {
namespace {

using testing::Input;
using MinuteTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::minutes>;

QueryOptions SolarTerms(std::optional<int> minute = {}) {
  QueryOptions options;
  options.convention = PillarConvention::kSolarTerms;
  options.minute = minute;
  return options;
}

QueryOptions Lunar(bool leap = false, PillarConvention convention = PillarConvention::kLunarMonths) {
  QueryOptions options;
  options.calendar = InputCalendar::kLunar;
  options.leap_month = leap;
  options.convention = convention;
  return options;
}

using testing::AskLines;

struct Case {
  const char* what;
  QueryInput input;
  QueryOptions options;
  std::vector<std::pair<int, std::string>> lines;  // 1-based line, expected text
};

TEST(Conventions, LinesByCase) {
  const std::string lichun = "节令：立春 1985年2月4日5:12起 寅月（按节气排）";
  const Case cases[] = {
      // 立春 1985 at 5:11:48 China time: the same day on either side of it.
      {"before 立春",
       Input("1985", "2", "4", "4"),
       SolarTerms(),
       {{6, "八字：甲子　丁丑　甲戌　丙寅"}, {9, "生肖：鼠"}, {10, "节令：小寒 1985年1月5日17:36起 丑月（按节气排）"}}},
      {"after 立春",
       Input("1985", "2", "4", "6"),
       SolarTerms(),
       {{3, "农历：甲子年十二月十五日卯时"}, {6, "八字：乙丑　戊寅　甲戌　丁卯"}, {9, "生肖：牛"}, {10, lichun}}},
      // In its hour: with a minute on either side, and without one.
      // 立春 at 5:11:48: a birth at 5:11 (5:11:00) is before it, one at 5:12 after.
      // The minute given shows on the clock's line, as line 2 gives the hour.
      {"5:11",
       Input("1985", "2", "4", "5"),
       SolarTerms(11),
       {{6, "八字：甲子　丁丑　甲戌　丁卯"}, {11, "时钟：北京时间（UTC+8）5:11"}}},
      {"5:12",
       Input("1985", "2", "4", "5"),
       SolarTerms(12),
       {{6, "八字：乙丑　戊寅　甲戌　丁卯"}, {10, lichun}, {11, "时钟：北京时间（UTC+8）5:12"}}},
      {"5 without a minute",
       Input("1985", "2", "4", "5"),
       SolarTerms(),
       {{4, "五行缺：金"},
        {6, "八字：甲子　丁丑　甲戌　丁卯"},
        {10,
         "节令：立春 "
         "1985年2月4日5:12起，在出生的这一小时之内而未给分钟：上列按5:00排；5:12前为甲子年丁丑月，5:"
         "12起为乙丑年戊寅月（按节气排）"}}},
      // A 节 other than 立春 inside the hour names the month pillars alone.
      {"惊蛰 in the hour",
       Input("1985", "3", "5", "23"),
       SolarTerms(),
       {{10,
         "节令：惊蛰 "
         "1985年3月5日23:17起，在出生的这一小时之内而未给分钟：上列按23:00排；23:17前为戊寅月，23:"
         "17起为己卯月（按节气排）"}}},
      // Early January: the month of last year's 大雪, the year before 立春.
      {"2 January",
       Input("2000", "1", "2", "12"),
       SolarTerms(),
       {{6, "八字：己卯　丙子　己未　庚午"}, {10, "节令：大雪 1999年12月7日21:48起 子月（按节气排）"}}},
      // Hour 23, each convention: the day and hour pillars turn to the next day.
      {"23h by the lunar months",
       Input("2024", "2", "4", "23"),
       {},
       {{3, "农历：癸卯年十二月廿六日子时"}, {6, "八字：癸卯　乙丑　己亥　甲子"}}},
      {"23h by the solar terms",
       Input("2024", "2", "4", "23"),
       SolarTerms(),
       {{6, "八字：甲辰　丙寅　己亥　甲子"}, {10, "节令：立春 2024年2月4日16:28起 寅月（按节气排）"}}},
      // A lunar date as input: line 2 shows the Gregorian date it falls on.
      {"闰四月初一 2020",
       Input("2020", "4", "1", "12"),
       Lunar(true),
       {{2, "公历：2020年5月23日（星期六）12点"}, {3, "农历：庚子年闰四月初一日午时"}}},
      {"四月三十 2020", Input("2020", "4", "30", "12"), Lunar(), {{2, "公历：2020年5月22日（星期五）12点"}}},
      // Before 1929 China's clock kept Beijing mean time, and a line says so.
      {"正月初一 1901",
       Input("1901", "1", "1", "0"),
       Lunar(),
       {{2, "公历：1901年2月19日（星期二）0点"}, {10, "时钟：北京地方平时（UTC+7:45:40）0:00"}}},
      {"before the tables",
       Input("1900", "11", "11", "0"),
       Lunar(),
       {{2, "公历：1901年1月1日（星期二）0点"}, {10, "时钟：北京地方平时（UTC+7:45:40）0:00"}}},
      {"十二月 1900",
       Input("1900", "12", "30", "0"),
       Lunar(),
       {{2, "公历：1901年2月18日（星期一）0点"}, {10, "时钟：北京地方平时（UTC+7:45:40）0:00"}}},
      {"last day", Input("2050", "11", "18", "0"), Lunar(), {{2, "公历：2050年12月31日（星期六）0点"}}},
      // Hour 23 of a lunar day is 23:00 of the Gregorian day before it.
      {"23h of 正月初一",
       Input("2002", "1", "1", "23"),
       Lunar(),
       {{2, "公历：2002年2月11日（星期一）23点"}, {3, "农历：壬午年正月初一日子时"}}},
      {"lunar and solar terms",
       Input("1984", "12", "15", "6"),
       Lunar(false, PillarConvention::kSolarTerms),
       {{2, "公历：1985年2月4日（星期一）6点"}, {6, "八字：乙丑　戊寅　甲戌　丁卯"}, {10, lichun}}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = AskLines(c.input, c.options);
    ASSERT_GE(lines.size(), 9u) << c.what;
    // A line more by the solar terms; the clock's line, when one is expected, last.
    std::size_t expected_count = c.options.convention == PillarConvention::kSolarTerms ? 10 : 9;
    for (const auto& [line, text] : c.lines) expected_count = std::max(expected_count, std::size_t(line));
    EXPECT_EQ(lines.size(), expected_count) << c.what;
    for (const auto& [line, text] : c.lines) {
      ASSERT_LE(line, int(lines.size())) << c.what;
      EXPECT_EQ(lines[line - 1], text) << c.what << ", line " << line;
    }
  }
}

TEST(Conventions, RejectionsSayWhyAndShowNothing) {
  const std::string range =
      "农历日期应落在公历1645年1月28日至2200年12月31日之间，即农历1645年正月初一至2200年十一月廿五。";
  const struct {
    QueryInput input;
    QueryOptions options;
    std::string message;
  } cases[] = {
      {Input("2021", "4", "1", "0"), Lunar(true), "2021年没有闰四月。"},
      {Input("2021", "4", "30", "0"), Lunar(), "2021年四月只有29天。"},
      {Input("2020", "4", "30", "0"), Lunar(true), "2020年闰四月只有29天。"},
      {Input("2200", "11", "26", "0"), Lunar(), range},
      {Input("2200", "12", "1", "0"), Lunar(), range},
      {Input("1645", "6", "30", "0"), Lunar(true), "1645年闰六月只有29天。"},
      {Input("1644", "12", "1", "0"), Lunar(), "农历年应在1645—2200之间。重新输入！"},
      {Input("2201", "1", "1", "0"), Lunar(), "农历年应在1645—2200之间。重新输入！"},
      {Input("1985.5", "1", "1", "0"), Lunar(), "农历年应在1645—2200之间。重新输入！"},
      {Input("1985", "13", "1", "0"), Lunar(), "农历月应在1与12之间。重新输入！"},
      {Input("1985", "1", "31", "0"), Lunar(), "农历日应在1与30之间。重新输入！"},
      {Input("1985", "1", "1", "24"), Lunar(), "时应在0与23之间。重新输入！"},
      {Input("1985", "2", "4", "5"), SolarTerms(60), "分应在0与59之间。重新输入！"},
      {Input("1985", "2", "4", "5"), SolarTerms(-1), "分应在0与59之间。重新输入！"},
      {Input("2001", "2", "29", "0"), SolarTerms(), "2001年是平年，2月只有28天。重新输入！"},
  };
  for (const auto& c : cases) {
    const QueryAnswer answer = Ask(c.input, c.options);
    EXPECT_TRUE(answer.lines.empty()) << c.message;
    EXPECT_EQ(answer.message, c.message);
  }
  // A minute the typed options cannot hold, given to the calendar as such.
  const QueryInput input = Input("1985", "2", "4", "5");
  for (const Value& minute : {Value(5.5), Value("\";alert(1);//")}) {
    EXPECT_EQ(testing::ScriptRejection(SolarTerms(), testing::RequestWith(input, SolarTerms(), "minute", minute)),
              "分应在0与59之间。重新输入！")
        << ToJson(minute);
  }
}

// Options that do not apply leave the nine lines as the default gives them.
TEST(Conventions, DefaultConventionIgnoresTheMinute) {
  const QueryInput input = Input("1985", "2", "4", "5");
  QueryOptions minute_only;
  minute_only.minute = 30;
  EXPECT_EQ(Ask(input, minute_only).lines, Ask(input).lines);
}

// Whether China's clock ran an hour ahead at civil minute `civil` (China
// civil time, Beijing mean time before 1929, as minutes since 1970).
bool ClockAhead(long civil) {
  constexpr long kStandardTimeFrom = -21564000;  // 1929-01-01 00:00
  const double instant = civil - (civil < kStandardTimeFrom ? 465 + 40 / 60.0 : 480);
  const std::vector<double>& periods = *DaylightSavingPeriods();
  for (std::size_t i = 0; i + 1 < periods.size(); i += 2) {
    if (instant >= periods[i] && instant < periods[i + 1]) return true;
  }
  return false;
}

// Around every 节 of 1901-2050, from the table itself: the minute before it
// keeps the month before, the minute it falls in begins the new month. The
// clock read an hour more where it ran ahead for daylight saving.
TEST(Conventions, MonthTurnsAtEveryJieToTheMinute) {
  using namespace std::chrono;
  const char* const kBranches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
  ASSERT_TRUE(DaylightSavingPeriods().has_value());
  const std::string table = testing::Evaluate({"solar_term_table"}, "JSON.stringify(need('solar_term_table'))");
  ASSERT_FALSE(table.empty());
  const nlohmann::json terms = nlohmann::json::parse(table);
  const int first = terms["first"].get<int>();
  ASSERT_LE(first, 1901);
  for (int year = 1901; year <= 2050; ++year) {
    const std::string row = terms["minutes"].at(year - first).get<std::string>();
    ASSERT_EQ(row.size(), 96u);
    for (int k = 0; k < 24; k += 2) {
      const long minutes = std::stol(row.substr(4 * k, 4), nullptr, 36);
      const MinuteTime at = sys_days{std::chrono::year{year} / 1 / 1} + std::chrono::minutes{minutes};
      for (const MinuteTime civil : {at - std::chrono::minutes{1}, at}) {
        const MinuteTime when = civil + std::chrono::minutes{ClockAhead(civil.time_since_epoch().count()) ? 60 : 0};
        const year_month_day date{floor<days>(when)};
        const hh_mm_ss clock{when - floor<days>(when)};
        const QueryInput input = Input(std::to_string(int(date.year())), std::to_string(unsigned(date.month())),
                                       std::to_string(unsigned(date.day())), std::to_string(clock.hours().count()));
        const std::vector<std::string> lines = AskLines(input, SolarTerms(int(clock.minutes().count())));
        ASSERT_GE(lines.size(), 10u) << year << " term " << k;
        const int branch = (k / 2 + (civil == at ? 1 : 0)) % 12;
        // 八字：YY　MM…: the month branch is the fourth character after the colon.
        const std::string month_pillar = lines[5].substr(std::string("八字：").size() + 6 + 3, 6);
        EXPECT_EQ(month_pillar.substr(3), kBranches[branch])
            << lines[1] << " " << clock.minutes().count() << " " << lines[9];
      }
    }
  }
}

// Every lunar date that the default query shows comes back to its Gregorian
// date as input.
TEST(Conventions, LunarInputReturnsTheDateThatShowsIt) {
  using namespace std::chrono;
  for (sys_days day = sys_days{1901y / 1 / 1}; day <= sys_days{2050y / 12 / 31}; day += days{7}) {
    const year_month_day date{day};
    const std::string gregorian = std::to_string(int(date.year())) + "年" + std::to_string(unsigned(date.month())) +
                                  "月" + std::to_string(unsigned(date.day())) + "日";
    const auto facts = testing::Facts(Input(std::to_string(int(date.year())), std::to_string(unsigned(date.month())),
                                            std::to_string(unsigned(date.day())), "12"));
    const auto& lunar = facts["lunar"];
    // The lunar year of the date: the Gregorian year of its 正月, one less
    // for the months before the Spring Festival.
    const int festival_month = facts["spring_festival"]["month"], festival_day = facts["spring_festival"]["day"];
    const bool before_festival =
        unsigned(date.month()) < unsigned(festival_month) ||
        (unsigned(date.month()) == unsigned(festival_month) && unsigned(date.day()) < unsigned(festival_day));
    const int lunar_year = int(date.year()) - (before_festival ? 1 : 0);
    const std::vector<std::string> lines =
        AskLines(Input(std::to_string(lunar_year), std::to_string(lunar["month"].get<int>()),
                       std::to_string(lunar["day"].get<int>()), "12"),
                 Lunar(lunar["leap"].get<bool>()));
    ASSERT_GE(lines.size(), 9u) << gregorian;
    EXPECT_TRUE(lines[1].starts_with("公历：" + gregorian)) << lines[1] << " for " << gregorian;
  }
}

}  // namespace
}  // namespace velmora
