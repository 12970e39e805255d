// The almanac (黄历): a table of days per item, with the two worked examples
// (2026-12-15, 1989-04-10) checked by hand item by item, a leap month, a
// 三伏 and a 数九 day; the named choices; the lines. (almanac_sweep_test.cpp
// holds the lunar date against the calendar's own over the whole range.)
// The wide range's days (1645-01-28 … 2200-12-31) against values derived
// apart from the almanac: the Qing months of data/qing-months.tsv, the
// sky's months, terms and Moon phases as `velmora_astro months / terms /
// phases` print them, the day pillars counted from 2026-12-15 (癸亥); and
// every phase and term ΔT leaves on either side of a midnight
// (tests/fixtures/open_events.txt, `velmora_astro open-events`) marked on
// both its days.

#include "velmora/almanac.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

json DayFacts(int year, int month, int day, const velmora::AlmanacRequest& choices = {}) {
  velmora::AlmanacRequest request = choices;
  request.year = year;
  request.month = month;
  request.day = day;
  const velmora::AlmanacAnswer answer = velmora::Almanac(request, {.lines = false, .facts = true});
  EXPECT_TRUE(answer.HasResult()) << answer.message << answer.error;
  std::string text;
  velmora::AppendJson(answer.days, text);
  return json::parse(text).at(0);
}

struct Item {
  int year, month, day;
  const char* path;      // a JSON pointer into the day's facts
  const char* expected;  // JSON
};

// Each item's facts on the days that show its rule. The two examples give
// every item they name; the others add a leap month, a 三伏 and a 数九 day,
// the Moon's events to the minute, the festivals and the seasons' edges.
const Item kItems[] = {
    // 2026-12-15, 庚子月 癸亥日.
    {2026, 12, 15, "/pillars", R"({"year":"丙午","month":"庚子","day":"癸亥"})"},
    {2026, 12, 15, "/almanac/duty", R"("闭")"},
    {2026, 12, 15, "/almanac/day_god", R"({"name":"朱雀","kind":"黑道"})"},
    {2026, 12, 15, "/almanac/mansion", R"({"name":"尾","seven":"火","animal":"虎","luck":"吉"})"},
    {2026, 12, 15, "/almanac/nine_star", R"({"year":"一白水","month":"七赤金","day":"一白水"})"},
    {2026, 12, 15, "/almanac/pengzu", R"(["癸不词讼理弱敌强","亥不嫁娶不利新郎"])"},
    {2026, 12, 15, "/almanac/clash", R"({"animal":"蛇","pillar":"丁巳","sha":"西"})"},
    {2026, 12, 15, "/almanac/fetus", R"("占房床外东南")"},
    {2026, 12, 15, "/almanac/directions/joy", R"("东南")"},
    {2026, 12, 15, "/almanac/phenology", R"({"name":"虎始交","term":"大雪","pentad":"二候"})"},
    {2026, 12, 15, "/almanac/good",
     R"(["沐浴","冠笄","补垣","塞穴","裁衣","修造","作梁","开柱眼","安碓磑","筑堤","开厕","断蚁"])"},
    {2026, 12, 15, "/almanac/bad", R"(["移徙","入宅","嫁娶","祈福","开光","掘井"])"},
    {2026, 12, 15, "/almanac/gods", R"({"good":["王日"],"bad":["游祸","血支","四穷","六蛇","复日","重日","朱雀"]})"},
    {2026, 12, 15, "/almanac/set", R"("协纪辨方")"},
    {2026, 12, 15, "/almanac/season", R"({"nine":null,"dog":null,"plum":null})"},
    {2026, 12, 15, "/almanac/festivals", R"([])"},
    {2026, 12, 15, "/almanac/hours/0",
     R"({"branch":"子","pillar":"壬子","god":{"name":"白虎","kind":"黑道"},"clash":{"animal":"马","pillar":"丙午","sha":"南"},
         "good":["求财","见贵","订婚","嫁娶","入宅","开市","安葬","求嗣"],"bad":["祭祀","祈福","斋醮","开光","赴任","出行"]})"},
    {2026, 12, 15, "/almanac/hours/5/good", R"([])"},
    {2026, 12, 15, "/almanac/hours/5/bad", R"(["诸事不宜"])"},
    // 1989-04-10, 戊辰月 庚子日.
    {1989, 4, 10, "/pillars", R"({"year":"己巳","month":"戊辰","day":"庚子"})"},
    {1989, 4, 10, "/almanac/duty", R"("成")"},
    {1989, 4, 10, "/almanac/day_god", R"({"name":"天牢","kind":"黑道"})"},
    {1989, 4, 10, "/almanac/mansion/name", R"("毕")"},
    {1989, 4, 10, "/almanac/nine_star", R"({"year":"二黑土","month":"九紫火","day":"七赤金"})"},
    {1989, 4, 10, "/almanac/clash", R"({"animal":"马","pillar":"甲午","sha":"南"})"},
    {1989, 4, 10, "/almanac/fetus", R"("占碓磨房内南")"},
    {1989, 4, 10, "/almanac/directions/joy", R"("西北")"},
    {1989, 4, 10, "/almanac/phenology/name", R"("田鼠化为鴽")"},
    {1989, 4, 10, "/almanac/good", R"([])"},
    {1989, 4, 10, "/almanac/bad", R"(["诸事不宜"])"},
    // 贵人 of 癸 (巳, 卯) and of 庚 (丑, 未); 福神 and 财神 by the standard choices.
    {2026, 12, 15, "/almanac/directions",
     R"({"joy":"东南","fortune":"正西","wealth":"正南","yang_noble":"东南","yin_noble":"正东"})"},
    {1989, 4, 10, "/almanac/directions",
     R"({"joy":"西北","fortune":"西南","wealth":"正东","yang_noble":"东北","yin_noble":"西南"})"},
    // A leap month: 闰四月初一 of 庚子年, a new moon's day; no festival in it.
    {2020, 5, 23, "/lunar",
     R"({"year_name":"庚子","month":4,"month_name":"四月","leap":true,"day":1,"day_name":"初一"})"},
    {2020, 5, 23, "/almanac/moon", R"({"phase":"新月","events":[{"name":"朔","time":"2020-05-23 01:39"}]})"},
    {2020, 6, 25, "/almanac/festivals", R"([{"name":"端午节","kind":"农历"}])"},
    {2020, 5, 27, "/almanac/festivals", R"([])"},  // 闰四月初五: no 端午
    // 三伏: 夏至 2021 (6-21) is a 庚 day and counts, 初伏 on the third (7-11);
    // 立秋 2014 (8-7) is a 庚 day and begins 末伏; 中伏 lasts to 末伏.
    {2021, 7, 11, "/almanac/season/dog", R"("初伏第1天")"},
    {2021, 7, 10, "/almanac/season/dog", R"(null)"},
    {2024, 7, 25, "/almanac/season/dog", R"("中伏第1天")"},
    {2024, 8, 13, "/almanac/season/dog", R"("中伏第20天")"},
    {2024, 8, 14, "/almanac/season/dog", R"("末伏第1天")"},
    {2014, 8, 7, "/almanac/season/dog", R"("末伏第1天")"},
    {2014, 8, 17, "/almanac/season/dog", R"(null)"},
    // 数九 from 冬至's day (2026-12-22) for 81 days.
    {2026, 12, 22, "/almanac/season/nine", R"("一九第1天")"},
    {2027, 1, 5, "/almanac/season/nine", R"("二九第6天")"},
    {2027, 3, 12, "/almanac/season/nine", R"("九九第9天")"},
    {2027, 3, 13, "/almanac/season/nine", R"(null)"},
    // 梅雨: from the first 丙 day from 芒种 (2026-06-05, 庚戌: 丙辰 06-11) to
    // the first 未 day from 小暑 (2026-07-07, 壬午: 癸未 07-08), that day not in it.
    {2026, 6, 10, "/almanac/season/plum", R"(null)"},
    {2026, 6, 11, "/almanac/season/plum", R"("梅雨第1天")"},
    {2026, 7, 7, "/almanac/season/plum", R"("梅雨第27天")"},
    {2026, 7, 8, "/almanac/season/plum", R"(null)"},
    // Festivals: 除夕 and 春节 (lunar), 国庆节 from 1950 on (solar), a term with its minute.
    {2026, 2, 16, "/almanac/festivals", R"([{"name":"除夕","kind":"农历"}])"},
    {2026, 2, 17, "/almanac/festivals", R"([{"name":"春节","kind":"农历"}])"},
    {1989, 10, 1, "/almanac/festivals", R"([{"name":"国庆节","kind":"公历"}])"},
    {1949, 10, 1, "/almanac/festivals", R"([])"},
    {2026, 12, 22, "/almanac/festivals", R"([{"name":"冬至","kind":"节气","time":"2026-12-22 04:51"}])"},
    // The Moon's events to the minute and the phases between them.
    {2024, 1, 11, "/almanac/moon", R"({"phase":"新月","events":[{"name":"朔","time":"2024-01-11 19:57"}]})"},
    {2024, 1, 26, "/almanac/moon", R"({"phase":"满月","events":[{"name":"望","time":"2024-01-26 01:54"}]})"},
    {2024, 1, 12, "/almanac/moon/phase", R"("蛾眉月")"},
    {2024, 1, 20, "/almanac/moon/phase", R"("盈凸月")"},
    {2024, 1, 1, "/almanac/moon/phase", R"("亏凸月")"},
    {2024, 1, 5, "/almanac/moon/phase", R"("残月")"},
    // The month begins on its 节's day: 大雪 2026-12-07 begins 庚子; the day
    // before is still 己亥, and 建除 repeats on the 节's day.
    {2026, 12, 7, "/pillars/month", R"("庚子")"},
    {2026, 12, 6, "/pillars/month", R"("己亥")"},
    {2026, 12, 7, "/almanac/duty", R"("平")"},
    {2026, 12, 6, "/almanac/duty", R"("平")"},
    // The year by 立春's day (2026-02-04): the stars and pillars turn with it.
    {2026, 2, 3, "/pillars/year", R"("乙巳")"},
    {2026, 2, 4, "/pillars/year", R"("丙午")"},
    {2026, 2, 3, "/almanac/nine_star/year", R"("二黑土")"},
    // 日家九星 turns at the 甲子 nearest 夏至: 2026-06-19 begins 九紫 downward;
    // the day before ends the run upward from the 甲子 nearest 冬至 2025
    // (2025-12-21), its 180th day: 九紫 too.
    {2026, 6, 19, "/almanac/nine_star/day", R"("九紫火")"},
    {2026, 6, 20, "/almanac/nine_star/day", R"("八白土")"},
    {2026, 6, 18, "/almanac/nine_star/day", R"("九紫火")"},
    {2026, 6, 17, "/almanac/nine_star/day", R"("八白土")"},
    // The range's ends.
    {1901, 1, 1, "/lunar/month_name", R"("十一月")"},
    {2050, 12, 31, "/pillars/day", R"("乙酉")"},
};

TEST(Almanac, EachItemOnTheDaysOfItsRule) {
  for (const Item& item : kItems) {
    const json facts = DayFacts(item.year, item.month, item.day);
    EXPECT_EQ(facts.at(json::json_pointer(item.path)), json::parse(item.expected))
        << item.year << "-" << item.month << "-" << item.day << " " << item.path;
  }
}

// Days of the wide range, item by item.
const Item kWideItems[] = {
    // The first day: 正月初一 of the Qing calendar's first year (its first
    // line, 1645-01-28), before 立春 (1645-02-03) and in 小寒's month; the
    // new moon at 03:02:12; 冬至 1644-12-21, 38 days before.
    {1645, 1, 28, "/pillars", R"({"year":"甲申","month":"丁丑","day":"乙酉"})"},
    {1645, 1, 28, "/lunar",
     R"({"year_name":"乙酉","month":1,"month_name":"正月","leap":false,"day":1,"day_name":"初一"})"},
    {1645, 1, 28, "/almanac/festivals", R"([{"name":"春节","kind":"农历"}])"},
    {1645, 1, 28, "/almanac/moon", R"({"phase":"新月","events":[{"name":"朔","time":"1645-01-28 03:02"}]})"},
    {1645, 1, 28, "/almanac/season/nine", R"("五九第3天")"},
    {1645, 1, 28, "/almanac/uncertain", "false"},
    // A Qing leap month as issued: 闰六月 from 1645-07-23; 小暑 1645-07-07 gives 未.
    {1645, 8, 1, "/lunar",
     R"({"year_name":"乙酉","month":6,"month_name":"六月","leap":true,"day":10,"day_name":"初十"})"},
    {1645, 8, 1, "/pillars", R"({"year":"乙酉","month":"癸未","day":"庚寅"})"},
    // 1750: 冬至 1749-12-21, 夏至 1750-06-21 and 立秋 1750-08-08; the 庚 days
    // from 夏至's day are 06-22, 07-02, 07-12 …, from 立秋's 08-11.
    {1750, 1, 10, "/almanac/season/nine", R"("三九第3天")"},
    {1750, 1, 10, "/pillars/day", R"("丁丑")"},
    {1750, 7, 11, "/almanac/season/dog", "null"},
    {1750, 7, 12, "/almanac/season/dog", R"("初伏第1天")"},
    {1750, 7, 25, "/almanac/season/dog", R"("中伏第4天")"},
    {1750, 8, 10, "/almanac/season/dog", R"("中伏第20天")"},
    {1750, 8, 11, "/almanac/season/dog", R"("末伏第1天")"},
    {1750, 7, 19, "/almanac/moon", R"({"phase":"满月","events":[{"name":"望","time":"1750-07-19 15:18"}]})"},
    // 2150: the sky's months (二月 from 02-27, 闰六月 from 07-24); 春分 at
    // 00:04:17, within its ±346 s of midnight; 惊蛰 03-05 gives 卯.
    {2150, 3, 21, "/pillars", R"({"year":"庚戌","month":"己卯","day":"甲申"})"},
    {2150, 3, 21, "/lunar/day_name", R"("廿三")"},
    {2150, 3, 21, "/almanac/festivals", R"([{"name":"春分","kind":"节气","time":"2150-03-21 00:05"}])"},
    {2150, 3, 21, "/almanac/phenology", R"({"name":"玄鸟至","term":"春分","pentad":"初候"})"},
    {2150, 3, 21, "/almanac/moon", R"({"phase":"下弦月","events":[{"name":"下弦","time":"2150-03-21 16:54"}]})"},
    {2150, 3, 21, "/almanac/uncertain", "true"},
    {2150, 3, 20, "/almanac/uncertain", "true"},
    {2150, 3, 22, "/almanac/uncertain", "false"},
    {2150, 8, 1, "/lunar",
     R"({"year_name":"庚戌","month":6,"month_name":"六月","leap":true,"day":9,"day_name":"初九"})"},
    {2150, 8, 1, "/pillars/day", R"("丁酉")"},
    // The last day: 十一月廿五 (十一月 from 2200-12-07), 冬至 2200-12-22, the
    // last phase 下弦 on 12-29.
    {2200, 12, 31, "/pillars", R"({"year":"庚子","month":"戊子","day":"辛卯"})"},
    {2200, 12, 31, "/lunar",
     R"({"year_name":"庚子","month":11,"month_name":"十一月","leap":false,"day":25,"day_name":"廿五"})"},
    {2200, 12, 31, "/almanac/season/nine", R"("二九第1天")"},
    {2200, 12, 31, "/almanac/moon", R"({"phase":"残月","events":[]})"},
    // A lunar date the uncertainty of ΔT leaves open (the new moon of
    // 2057-09-29 00:00:36 within its ±61 s): both candidate first days.
    {2057, 9, 28, "/almanac/uncertain", "true"},
    {2057, 9, 29, "/lunar/day_name", R"("初一")"},
};

TEST(Almanac, TheWideRangesDaysItemByItem) {
  for (const Item& item : kWideItems) {
    const json facts = DayFacts(item.year, item.month, item.day);
    EXPECT_EQ(facts.at(json::json_pointer(item.path)), json::parse(item.expected))
        << item.year << "-" << item.month << "-" << item.day << " " << item.path;
  }
  const std::string reason = DayFacts(2057, 9, 28)["almanac"]["uncertain_reason"];
  EXPECT_EQ(
      reason.rfind(
          "农历日期：朔（新月）距子夜不及其时刻的不确定度（ΔT），这个月的初一可能是2057年9月28日或2057年9月29日", 0),
      0u)
      << reason;
  EXPECT_NE(reason.find("；月相：朔在2057-09-29 "
                        "00:00:36，距子夜不及其时刻的不确定度（ΔT，±61秒），可能在2057年9月28日或2057年9月29日"),
            std::string::npos)
      << reason;
}

// Every phase and term the ephemeris finds within its uncertainty of a
// midnight (none in 1901-2050) is said on the day of its second and on the
// day beside that midnight, and the days two away are not marked for it.
TEST(Almanac, EveryOpenPhaseAndTermIsSaidOnBothItsDays) {
  std::ifstream in(VELMORA_SOURCE_DIR "/tests/fixtures/open_events.txt");
  ASSERT_TRUE(in) << "no tests/fixtures/open_events.txt";
  std::string line;
  int events = 0;
  while (std::getline(in, line)) {
    int y, m, d, hh, mm, ss;
    char name[32];
    ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d %d:%d:%d %31s", &y, &m, &d, &hh, &mm, &ss, name), 7) << line;
    ++events;
    EXPECT_TRUE(y < 1901 || y > 2050) << line;
    char second[24];
    std::snprintf(second, sizeof second, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mm, ss);
    const std::string said = std::string(name) + "在" + second + "，距子夜不及其时刻的不确定度";
    const std::chrono::sys_days day{std::chrono::year{y} / m / d};
    const std::chrono::sys_days other = day + std::chrono::days{hh < 12 ? -1 : 1};
    for (const std::chrono::sys_days on : {day, other}) {
      const std::chrono::year_month_day date{on};
      const json almanac =
          DayFacts(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())))["almanac"];
      EXPECT_EQ(almanac["uncertain"], true) << line;
      EXPECT_NE(almanac["uncertain_reason"].get<std::string>().find(said), std::string::npos)
          << line << " on " << int(date.year()) << "-" << unsigned(date.month()) << "-" << unsigned(date.day()) << ": "
          << almanac["uncertain_reason"];
    }
    const std::chrono::year_month_day away{day + std::chrono::days{hh < 12 ? 1 : -1}};
    if (away >= std::chrono::year{1645} / 1 / 28 && away <= std::chrono::year{2200} / 12 / 31) {
      const json almanac =
          DayFacts(int(away.year()), int(unsigned(away.month())), int(unsigned(away.day())))["almanac"];
      const std::string reason =
          almanac["uncertain_reason"].is_string() ? almanac["uncertain_reason"].get<std::string>() : "";
      EXPECT_EQ(reason.find(said), std::string::npos) << line << " said two days away";
    }
  }
  EXPECT_GT(events, 50);
}

TEST(Almanac, TheHoursFromZiToHaiAreTheExamplesGods) {
  const json hours = DayFacts(2026, 12, 15)["almanac"]["hours"];
  std::string kinds;
  for (const json& hour : hours) kinds += hour["god"]["kind"] == "黄道" ? "黄" : "黑";
  EXPECT_EQ(kinds, "黑黄黑黑黄黑黄黄黑黑黄黄");
  ASSERT_EQ(hours.size(), 12u);
  EXPECT_EQ(hours[11]["pillar"], "癸亥");
}

TEST(Almanac, NamedChoicesAndRefusals) {
  // 福神 by the pairs of stems: 癸 with 戊, 东北.
  EXPECT_EQ(DayFacts(2026, 12, 15, {.fortune = "wuhe"})["almanac"]["directions"]["fortune"], "东北");
  EXPECT_EQ(DayFacts(2026, 12, 15, {.fortune = "wuhe"})["basis"],
            json::parse(R"({"set":"协纪辨方","fortune":"wuhe","wealth":"rhyme"})"));
  const auto refused = [](velmora::AlmanacRequest request) { return velmora::Almanac(request).message; };
  EXPECT_EQ(refused({2026, 12, 15, "通书"}), "不认识的宜忌规则集“通书”。");
  EXPECT_EQ(refused({2026, 12, 15, std::nullopt, "x"}), "不认识的福神方位“x”。");
  // A name that is not UTF-8 is refused by name like any unknown one, its bad bytes shown as U+FFFD.
  EXPECT_EQ(refused({2026, 12, 15, "\x80"}), "不认识的宜忌规则集“\uFFFD”。");
  EXPECT_EQ(refused({2026, 12, 15, std::nullopt, std::nullopt, "\xFF\xFE"}), "不认识的财神方位“\uFFFD\uFFFD”。");
  // The range's ends name both its first and last days.
  for (const velmora::AlmanacRequest& outside :
       {velmora::AlmanacRequest{1645, 1, 27}, {2201, 1, 1}, {1644, 12}, {2201, 1}, {1600, 5, 5}}) {
    EXPECT_EQ(refused(outside), "日期应在1645年1月28日至2200年12月31日之间。") << outside.year;
  }
  // A month the range begins in is given from its first day.
  const velmora::AlmanacAnswer january = velmora::Almanac({1645, 1});
  ASSERT_EQ(january.lines.size(), 4u);
  EXPECT_EQ(january.lines[0].substr(0, january.lines[0].find("　宜")),
            "1月28日　正月初一　乙酉日　成　勾陈（黑道）　春节");
  EXPECT_EQ(velmora::Almanac({2200, 12}).lines.size(), 31u);
  EXPECT_EQ(refused({2026, 2, 29}), "2026年2月只有28天。");
  EXPECT_EQ(refused({2026, 13}), "月应在1与12之间。");
}

TEST(Almanac, LinesOfADayAndOfAMonth) {
  const velmora::AlmanacAnswer day = velmora::Almanac({2026, 12, 15});
  ASSERT_EQ(day.lines.size(), 31u);
  EXPECT_EQ(day.lines[0], "黄历：2026年12月15日（星期二）");
  EXPECT_EQ(day.lines[3], "建除：闭日　值神：朱雀（黑道）");
  EXPECT_EQ(day.lines[12], "时令：无");
  EXPECT_EQ(
      day.lines[18],
      "子时 壬子　白虎（黑道）　冲马（丙午）煞南　宜：求财、见贵、订婚、嫁娶、入宅、开市、安葬、求嗣　忌：祭祀、祈福、"
      "斋醮、开光、赴任、出行");
  EXPECT_EQ(day.lines.back(), "宜忌依据：协纪辨方");
  const velmora::AlmanacAnswer month = velmora::Almanac({1989, 4});
  ASSERT_EQ(month.lines.size(), 30u);
  EXPECT_EQ(month.lines[9], "4月10日　三月初五　庚子日　成　天牢（黑道）　宜：无　忌：诸事不宜");
  // A day ΔT leaves open says why under its lunar date, and its month's line ends 存疑.
  const velmora::AlmanacAnswer open = velmora::Almanac({2072, 8, 29});
  ASSERT_EQ(open.lines.size(), 32u);
  EXPECT_EQ(open.lines[2],
            "存疑：月相：望在2072-08-29 "
            "00:00:04，距子夜不及其时刻的不确定度（ΔT，±96秒），可能在2072年8月28日或2072年8月29日");
  EXPECT_EQ(open.lines[12], "月相：满月　望 2072-08-29 00:00");
  const velmora::AlmanacAnswer august = velmora::Almanac({2072, 8});
  EXPECT_TRUE(august.lines[27].ends_with("　存疑")) << august.lines[27];
  EXPECT_TRUE(august.lines[28].ends_with("　存疑")) << august.lines[28];
  EXPECT_FALSE(august.lines[29].ends_with("　存疑")) << august.lines[29];
}

}  // namespace
