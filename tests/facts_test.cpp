// The facts (JSON) answer and the nine lines come from one calendar: across
// the range, every fact must say what the lines say.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "tests/query_test_support.h"

namespace velmora {
namespace {

using nlohmann::json;

// Joins a pillar's stem and branch, as the 八字 line prints them.
std::string Pillar(const json& pillar) {
  return pillar["stem"].get<std::string>() + pillar["branch"].get<std::string>();
}
// Joins stem and branch elements, as the 五行 line prints them.
std::string Elements(const json& pillar) {
  return pillar["stem_element"].get<std::string>() + pillar["branch_element"].get<std::string>();
}
// Joins stem and branch directions, as the 方位 line prints them.
std::string Directions(const json& pillar) {
  return pillar["stem_direction"].get<std::string>() + pillar["branch_direction"].get<std::string>();
}

// Steps through 1901–2050 every 13 days, with the hour cycling 0 to 23 on each query. About 4,200
// dates are checked, and each is rebuilt line by line from the facts alone.
TEST(Facts, SayWhatTheNineLinesSay) {
  const char* kMonthNames[] = {"正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};
  // The lines separate pillars with an ideographic (full-width) space.
  const std::string sp = "　";
  using namespace std::chrono;
  int checked = 0;
  for (sys_days day = sys_days{1901y / 1 / 1}; day <= sys_days{2050y / 12 / 31}; day += days{13}) {
    const year_month_day date{day};
    const int hour = checked++ % 24;
    const QueryInput input = testing::Input(std::to_string(int(date.year())), std::to_string(unsigned(date.month())),
                                            std::to_string(unsigned(date.day())), std::to_string(hour));
    const std::vector<std::string> lines = testing::ResultLinesUtf8(RunQuery(input));
    const json facts = testing::Facts(input);
    ASSERT_EQ(lines.size(), 9u);
    const json& lunar = facts["lunar"];
    const json& pillars = facts["pillars"];
    const json& festival = facts["spring_festival"];
    // Checks that month_name agrees with the numeric month, for example month 11 becomes 十一月,
    // before the name is used to rebuild the 农历 line.
    EXPECT_EQ(lunar["month_name"], std::string(kMonthNames[lunar["month"].get<int>() - 1]) + "月");
    std::string absent;
    // No absent elements yields the fixed text 什么都不缺.
    for (const json& element : facts["absent_elements"]) absent += element.get<std::string>();
    const std::vector<std::string> from_facts = {
        "查询结果：",
        "公历：" + std::to_string(facts["gregorian"]["year"].get<int>()) + "年" +
            std::to_string(facts["gregorian"]["month"].get<int>()) + "月" +
            std::to_string(facts["gregorian"]["day"].get<int>()) + "日（" +
            facts["gregorian"]["weekday"].get<std::string>() + "）" +
            std::to_string(facts["gregorian"]["hour"].get<int>()) + "点",
        "农历：" + lunar["year_name"].get<std::string>() + "年" + (lunar["leap"].get<bool>() ? "闰" : "") +
            lunar["month_name"].get<std::string>() + lunar["day_name"].get<std::string>() + "日" +
            lunar["hour_branch"].get<std::string>() + "时",
        "五行缺：" + (absent.empty() ? std::string("什么都不缺") : absent),
        "春节：" + std::to_string(festival["month"].get<int>()) + "月" + std::to_string(festival["day"].get<int>()) +
            "日 节前：" + festival["year_before"].get<std::string>() + "年 节后：" +
            festival["year_after"].get<std::string>() + "年",
        "八字：" + Pillar(pillars["year"]) + sp + Pillar(pillars["month"]) + sp + Pillar(pillars["day"]) + sp +
            Pillar(pillars["hour"]),
        "五行：" + Elements(pillars["year"]) + sp + Elements(pillars["month"]) + sp + Elements(pillars["day"]) + sp +
            Elements(pillars["hour"]),
        "方位：" + Directions(pillars["year"]) + sp + Directions(pillars["month"]) + sp + Directions(pillars["day"]) +
            sp + Directions(pillars["hour"]),
        "生肖：" + facts["zodiac"].get<std::string>()};
    // Compares all nine lines at once, reporting the 公历 line of the date that failed.
    ASSERT_EQ(from_facts, lines) << lines[1];
    // The day's number and its name agree: 初一…初十, 十一…三十.
    const int number = lunar["day"].get<int>();
    ASSERT_TRUE(number >= 1 && number <= 30);
    // Only days 1–10 are named with 初 (初一…初十); from 十一 on they are not.
    EXPECT_EQ(lunar["day_name"].get<std::string>().starts_with("初"), number <= 10);
  }
}

// 2001 is not a leap year, so 29 February is refused: no lines, null facts, and the refusal text
// in message.
TEST(Facts, RejectionGivesNoFactsAndTheMessage) {
  const QueryAnswer answer = Ask(testing::Input("2001", "2", "29", "0"), {}, true);
  EXPECT_TRUE(answer.lines.empty());
  EXPECT_TRUE(answer.facts.IsNull());
  EXPECT_EQ(answer.message, "2001年是平年，2月只有28天。重新输入！");
}

}  // namespace
}  // namespace velmora
