// The school choices a practitioner compares: the 起运 reckonings at the
// edges of their units, 交运 at a month's end under both rules, the stem that
// rules the month (人元司令), the hours of a 流日 and the relations with it,
// each row of the 神煞 set 全 and its variants, and the relation set 全 with
// 午未's element.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "query/query_action.h"
#include "tests/query_test_support.h"

namespace velmora {
namespace {

using nlohmann::json;

std::string Evaluate(const std::string& expression) {
  return testing::Evaluate({"chart", "conventions", "shensha", "relations", "flow"}, expression);
}

// --- 起运 reckonings ---------------------------------------------------------

// The span by reckoning `name` as "Y年M月D日H时N分": `seconds` of real time,
// and for shichen the birth and the 节 as civil "YYYY-MM-DD HH:MM".
std::string Span(const std::string& name, long long seconds, const std::string& birth = "",
                 const std::string& jie = "") {
  const auto civil = [](const std::string& t) {
    return t.empty() ? std::string("0")
                     : "Date.UTC(" + t.substr(0, 4) + "," + t.substr(5, 2) + "-1," + t.substr(8, 2) + "," +
                           t.substr(11, 2) + "," + t.substr(14, 2) + ")/1000";
  };
  return Evaluate("(function(){var s=need('luck').spanOf(need('conventions').luck['" + name + "']," +
                  std::to_string(seconds) + "," + civil(birth) + "," + civil(jie) +
                  ");return s.years+'年'+s.months+'月'+s.days+'日'+s.hours+'时'+s.minutes+'分'})()");
}

TEST(LuckReckoning, MinutesCountsSecondsAtThreeDaysAYear) {
  const struct {
    long long seconds;
    const char* span;
  } cases[] = {
      {29, "0年0月0日0时58分"},        {30, "0年0月0日1时0分"},       {719, "0年0月0日23时58分"},
      {720, "0年0月1日0时0分"},        {21599, "0年0月29日23时58分"}, {21600, "0年1月0日0时0分"},
      {259199, "0年11月29日23时58分"}, {259200, "1年0月0日0时0分"},   {1676892, "6年5月19日0时24分"},
  };
  for (const auto& c : cases) EXPECT_EQ(Span("minutes", c.seconds), c.span) << c.seconds;
}

TEST(LuckReckoning, WholeMinutesDropTheSeconds) {
  const struct {
    long long seconds;
    const char* whole;
    const char* china95;
  } cases[] = {
      {59, "0年0月0日0时0分", "0年0月0日0时0分"},          {60, "0年0月0日2时0分", "0年0月0日0时0分"},
      {719, "0年0月0日22时0分", "0年0月0日0时0分"},        {720, "0年0月1日0时0分", "0年0月1日0时0分"},
      {21599, "0年0月29日22时0分", "0年0月29日0时0分"},    {21600, "0年1月0日0时0分", "0年1月0日0时0分"},
      {259199, "0年11月29日22时0分", "0年11月29日0时0分"}, {259200, "1年0月0日0时0分", "1年0月0日0时0分"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Span("whole-minutes", c.seconds), c.whole) << c.seconds;
    EXPECT_EQ(Span("china95", c.seconds), c.china95) << c.seconds;
  }
}

TEST(LuckReckoning, ShichenCountsDatesAndHours) {
  const struct {
    const char* birth;
    const char* jie;
    const char* span;
  } cases[] = {
      // 巳 (10:00) to 未 (13:00) three dates on: 12 months and 20 days.
      {"2000-01-01 10:00", "2000-01-04 13:00", "1年0月20日0时0分"},
      // Either way round.
      {"2000-01-04 13:00", "2000-01-01 10:00", "1年0月20日0时0分"},
      // Across midnight: 23:30 counts as 亥 (11) of its own date, 00:30 is 子
      // (0) of the next: 0 - 11 + 12 = 1 时辰 and one date less, 10 days.
      {"2000-01-01 23:30", "2000-01-02 00:30", "0年0月10日0时0分"},
      // 亥 (21:00) to 丑 (01:00) two dates on: one date and two 时辰.
      {"2000-01-01 21:00", "2000-01-03 01:00", "0年4月20日0时0分"},
      // The same 时辰: nothing.
      {"2000-01-01 05:00", "2000-01-01 06:59", "0年0月0日0时0分"},
      // Eleven 时辰 (110 days) and eight dates (32 months): 2 years 11 months 20 days.
      {"2000-01-01 00:10", "2000-01-09 22:10", "2年11月20日0时0分"},
      // Before 1970 the same (the times are then below zero).
      {"1960-01-01 10:00", "1960-01-04 13:00", "1年0月20日0时0分"},
      {"1960-01-01 23:30", "1960-01-02 00:30", "0年0月10日0时0分"},
      {"1889-01-05 00:00", "1889-02-04 10:00", "10年1月20日0时0分"},
  };
  for (const auto& c : cases) EXPECT_EQ(Span("shichen", 0, c.birth, c.jie), c.span) << c.birth << " " << c.jie;
}

// A chart's luck as JSON, asked with these options.
json Luck(const std::string& year, const std::string& month, const std::string& day, const std::string& hour,
          QueryOptions options) {
  options.chart = true;
  if (!options.sex) options.sex = Sex::kMale;
  return testing::Facts(testing::Input(year, month, day, hour), options)["chart"]["luck"];
}

TEST(LuckReckoning, StartPastAMonthsEndClampsOrRolls) {
  // 1985-08-31 12:00, a woman (乙丑, yin: forward): 2 years 6 months 4 days
  // 10 hours 4 minutes. 1987-08-31 plus 6 months is "1988-02-31": clamp
  // keeps 02-29, then 4 days and the rest: 03-04 22:04; roll runs on to
  // 03-02, then 03-06 22:04.
  QueryOptions options;
  options.sex = Sex::kFemale;
  json luck = Luck("1985", "8", "31", "12", options);
  EXPECT_EQ(luck["span"], json::parse(R"({"years":2,"months":6,"days":4,"hours":10,"minutes":4})"));
  EXPECT_EQ(luck["start"], "1988-03-04 22:04");
  options.luck_month_end = LuckMonthEnd::kRoll;
  EXPECT_EQ(Luck("1985", "8", "31", "12", options)["start"], "1988-03-06 22:04");
}

TEST(LuckReckoning, EachReckoningThroughTheQuery) {
  // 1985-02-23 15:00, a man (乙丑: backward) from 立春 1985-02-04 05:11:48:
  // 1,676,892 s, 27,948 whole minutes; by the calendar 19 dates and 卯 to 申.
  const struct {
    LuckReckoning reckoning;
    const char* span;
    const char* start;
  } cases[] = {
      {LuckReckoning::kMinutes, R"({"years":6,"months":5,"days":19,"hours":0,"minutes":24})", "1991-08-11 15:24"},
      {LuckReckoning::kWholeMinutes, R"({"years":6,"months":5,"days":19,"hours":0,"minutes":0})", "1991-08-11 15:00"},
      {LuckReckoning::kChina95, R"({"years":6,"months":5,"days":19,"hours":0,"minutes":0})", "1991-08-11 15:00"},
      {LuckReckoning::kShichen, R"({"years":6,"months":5,"days":20,"hours":0,"minutes":0})", "1991-08-12 15:00"},
  };
  for (const auto& c : cases) {
    QueryOptions options;
    options.luck = c.reckoning;
    const json facts = testing::Facts(testing::Input("1985", "2", "23", "15"), [&] {
      QueryOptions o = options;
      o.chart = true;
      o.sex = Sex::kMale;
      return o;
    }());
    EXPECT_EQ(facts["chart"]["luck"]["span"], json::parse(c.span)) << NameOf(c.reckoning);
    EXPECT_EQ(facts["chart"]["luck"]["start"], c.start) << NameOf(c.reckoning);
    EXPECT_EQ(facts["basis"]["conventions"]["luck"], NameOf(c.reckoning));
  }
}

TEST(LuckReckoning, DecadesFromEightToTwelve) {
  for (int decades : {8, 10, 12}) {
    QueryOptions options;
    options.decades = decades;
    const json luck = Luck("1985", "2", "23", "15", options);
    ASSERT_EQ(luck["decades"].size(), std::size_t(decades + 1)) << decades;
    EXPECT_EQ(luck["decades"].back()["end_year"], 1991 + 10 * decades - 1);
  }
  QueryOptions options;
  options.chart = true;
  options.decades = 13;
  EXPECT_NE(testing::ScriptRejection(options, RequestValue(testing::Input("1985", "2", "23", "15"), options, false)),
            "");
}

// --- 人元司令 ---------------------------------------------------------------

TEST(RulingStem, TheTableByTheDayFromTheJie) {
  // Month branch, the day counted from the 节's date (1), the stem.
  const struct {
    int branch;
    int day;
    const char* stem;
  } cases[] = {
      {2, 1, "戊"},   {2, 7, "戊"},  {2, 8, "丙"},   {2, 14, "丙"},  {2, 15, "甲"}, {2, 30, "甲"}, {3, 10, "甲"},
      {3, 11, "乙"},  {4, 9, "乙"},  {4, 10, "癸"},  {4, 12, "癸"},  {4, 13, "戊"}, {5, 5, "戊"},  {5, 6, "庚"},
      {5, 14, "庚"},  {5, 15, "丙"}, {6, 10, "丙"},  {6, 11, "己"},  {6, 19, "己"}, {6, 20, "丁"}, {7, 9, "丁"},
      {7, 10, "乙"},  {7, 13, "己"}, {8, 10, "戊"},  {8, 11, "壬"},  {8, 13, "壬"}, {8, 14, "庚"}, {9, 10, "庚"},
      {9, 11, "辛"},  {10, 9, "辛"}, {10, 10, "丁"}, {10, 13, "戊"}, {11, 7, "戊"}, {11, 8, "甲"}, {11, 12, "甲"},
      {11, 13, "壬"}, {0, 10, "壬"}, {0, 11, "癸"},  {1, 9, "癸"},   {1, 10, "辛"}, {1, 12, "辛"}, {1, 13, "己"},
  };
  for (const auto& c : cases) {
    // The 节 at 2000-01-01 05:00 civil time, the birth at noon `day` - 1 days on.
    const std::string at = std::to_string(10957LL * 1440 + (c.day - 1) * 1440 + 720);
    const std::string code = "(function(){var C=need('clocks'),r=need('chart').rulingStemOf(" +
                             std::to_string(c.branch) + "," + at +
                             ",need('conventions').rulingStems.common,{now:{at:C.civilInstant(" +
                             std::to_string(10957LL * 1440 + 300) + ")}});return r.stem+r.day})()";
    EXPECT_EQ(Evaluate(code), std::string(c.stem) + std::to_string(c.day)) << c.branch << " " << c.day;
  }
}

TEST(RulingStem, InTheChartAndItsLine) {
  // 1985-02-23: 立春 was 02-04, so day 20 of 寅: 戊 7, 丙 7, then 甲.
  QueryOptions options;
  options.chart = true;
  const json facts = testing::Facts(testing::Input("1985", "2", "23", "15"), options);
  EXPECT_EQ(facts["chart"]["ruling_stem"], json::parse(R"({"stem":"甲","element":"木","day":20})"));
  EXPECT_EQ(facts["basis"]["conventions"]["ruling_stem"], "common");
  // The line only when asked for.
  const auto has = [](const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      if (line == "人元司令：甲木（交节起第20天）") return true;
    return false;
  };
  EXPECT_FALSE(has(Ask(testing::Input("1985", "2", "23", "15"), options).chart_lines));
  options.ruling_stem_line = true;
  EXPECT_TRUE(has(Ask(testing::Input("1985", "2", "23", "15"), options).chart_lines));
}

// --- 流日 and 流时 ----------------------------------------------------------

TEST(FlowDay, TheHoursOfADayByItsStem) {
  // 甲 and 己 days begin at 甲子, 乙 and 庚 at 丙子, … 戊 and 癸 at 壬子.
  EXPECT_EQ(Evaluate("need('flow').hoursOf(0).map(function(h){return h.branch+h.pillar+h.from+h.to}).join(' ')"),
            "子0"
            "23:0001:00 丑1"
            "01:0003:00 寅2"
            "03:0005:00 卯3"
            "05:0007:00 辰4"
            "07:0009:00 巳5"
            "09:0011:00 "
            "午6"
            "11:0013:00 未7"
            "13:0015:00 申8"
            "15:0017:00 酉9"
            "17:0019:00 戌10"
            "19:0021:00 亥11"
            "21:0023:00");
  const struct {
    int day;
    const char* first;
  } cases[] = {{1, "丙子"}, {5, "甲子"}, {6, "丙子"}, {9, "壬子"}, {47, "戊子"}};
  for (const auto& c : cases) {
    EXPECT_EQ(
        Evaluate("need('stems_branches').pillarName(need('flow').hoursOf(" + std::to_string(c.day) + ")[0].pillar)"),
        c.first)
        << c.day;
  }
}

TEST(FlowDay, ADayWithItsHoursAndItsRelations) {
  QueryOptions options;
  options.chart = true;
  options.sex = Sex::kMale;
  options.flow_year = 2026;
  options.flow_month = 3;
  options.flow_day = 3;
  const json flow = testing::Facts(testing::Input("1985", "2", "23", "15"), options)["flow"];
  EXPECT_EQ(flow["day"], 3);
  EXPECT_EQ(flow["date"], "2026-04-07");
  EXPECT_EQ(flow["daily"], "辛亥");
  ASSERT_EQ(flow["hours"].size(), 12u);
  EXPECT_EQ(flow["hours"][0]["pillar"], "戊子");  // 辛 day: 戊子 first
  EXPECT_EQ(flow["hours"][11]["pillar"], "己亥");
  // 辛亥 against 乙丑 戊寅 癸巳 庚申: 乙辛 相冲, 寅亥 六合 and 六破, 巳亥 六冲, 申亥 六害.
  std::vector<std::string> daily;
  for (const json& r : flow["relations"]) {
    for (const json& m : r["members"]) {
      if (m["pillar"] == "daily") daily.push_back(r["type"].get<std::string>() + m["part"].get<std::string>());
    }
  }
  EXPECT_EQ(daily, (std::vector<std::string>{"相冲stem", "六合branch", "六冲branch", "六害branch", "六破branch"}));
  // A day past the month's end is refused; without a day, no day keys.
  options.flow_day = 31;
  EXPECT_NE(testing::ScriptRejection(options, RequestValue(testing::Input("1985", "2", "23", "15"), options, false)),
            "");
  options.flow_day.reset();
  EXPECT_FALSE(testing::Facts(testing::Input("1985", "2", "23", "15"), options)["flow"].contains("hours"));
}

// --- 神煞: the set 全 and the variants --------------------------------------

// The 神煞 of set `set` on each pillar of "年 月 日 时", joined: "a b|c||d".
// `forward`: "true", "false" or "null" (no sex).
std::vector<std::vector<std::string>> Shensha(const std::string& pillars, const std::string& set,
                                              const std::string& forward = "null") {
  const std::string text = Evaluate(
      "(function(){var S=need('stems_branches'),H=need('shensha'),set=H.setNamed('" + set +
      "');if(set.rejected)return set.rejected;var p='" + pillars +
      "'.split(' ').map(function(x){return (S.pillarIndexOf(x)%60+60)%60});return JSON.stringify(H.shenshaOf(p,set," +
      forward + "))})()");
  return json::parse(text).get<std::vector<std::vector<std::string>>>();
}

bool On(const std::vector<std::vector<std::string>>& found, int pillar, const std::string& name) {
  for (const std::string& each : found[std::size_t(pillar)])
    if (each == name) return true;
  return false;
}

TEST(Shensha, EachRowTheFullSetAdds) {
  // Each row, a chart where it is found on one pillar and not on another.
  const struct {
    const char* name;
    const char* pillars;
    int on;
    int off;
  } cases[] = {
      {"天厨贵人", "庚午 戊寅 甲子 己巳", 3, 1},  // 甲 → 巳
      {"天官贵人", "庚午 戊寅 甲子 辛未", 3, 1},  // 甲 → 未
      {"福星贵人", "壬辰 戊申 甲子 丙寅", 3, 1},  // 甲 → 寅子
      {"学堂", "庚午 戊寅 甲子 乙亥", 3, 1},      // 甲 → 亥
      {"词馆", "庚午 戊寅 甲子 乙亥", 1, 3},      // 甲 → 寅
      {"流霞", "庚午 戊寅 甲子 癸酉", 3, 1},      // 甲 → 酉
      {"飞刃", "庚午 戊寅 甲子 癸酉", 3, 1},      // 甲 → 酉
      {"红鸾", "甲子 丁卯 甲子 甲子", 1, 2},      // 子 → 卯
      {"天喜", "甲子 癸酉 甲子 甲子", 1, 2},      // 子 → 酉
      {"丧门", "甲子 丙寅 甲子 甲子", 1, 2},      // 子 → 寅
      {"吊客", "甲子 甲戌 甲子 甲子", 1, 2},      // 子 → 戌
      {"勾煞", "甲子 丁卯 甲子 甲子", 1, 2},      // 子 → 卯
      {"绞煞", "甲子 癸酉 甲子 甲子", 1, 2},      // 子 → 酉
      {"天罗", "甲戌 乙亥 甲子 甲子", 1, 2},      // 戌 → 亥
      {"地网", "甲辰 己巳 甲子 甲子", 1, 2},      // 辰 → 巳
      {"隔角", "甲子 乙丑 甲寅 甲子", 1, 0},      // day 寅 → 丑
      {"天德合", "壬子 丙寅 甲子 甲子", 0, 2},    // 寅月 → 壬
      {"月德合", "辛未 庚寅 甲子 甲子", 0, 2},    // 寅月 → 辛
      {"德秀贵人", "甲子 丙寅 甲子 甲子", 1, 0},  // 寅月 → 丙丁戊癸
      {"血刃", "乙丑 戊寅 甲子 甲子", 0, 2},      // 寅月 → 丑
      {"童子煞", "甲子 丙寅 甲子 丙寅", 3, 1},    // 春 → 寅子, on the day and hour only
      {"天赦", "戊寅 甲寅 戊寅 壬子", 2, 0},      // 春, the day 戊寅 (not the year)
      {"四废", "甲子 丙寅 庚申 甲子", 2, 0},      // 春, the day 庚申
      {"三奇贵人", "甲子 戊辰 庚午 甲子", 0, 1},  // 甲戊庚 from the year
      {"三奇贵人", "甲子 乙丑 丙寅 丁卯", 1, 0},  // 乙丙丁 from the month
      {"金神", "甲子 丙寅 乙丑 甲子", 2, 0},     {"金神", "甲子 丙寅 甲子 癸酉", 3, 0},
      {"孤鸾", "甲子 丙寅 乙巳 甲子", 2, 0},     {"九丑", "甲子 丙寅 丁酉 甲子", 2, 0},
      {"八专", "甲子 丙寅 甲寅 甲子", 2, 0},     {"日德", "甲子 丙寅 壬戌 甲子", 2, 0},
      {"十灵日", "甲子 丙寅 甲辰 甲子", 2, 0},   {"六秀日", "甲子 丙寅 丙午 甲子", 2, 0},
  };
  for (const auto& c : cases) {
    const auto found = Shensha(c.pillars, "全");
    EXPECT_TRUE(On(found, c.on, c.name)) << c.name << " " << c.pillars;
    EXPECT_FALSE(On(found, c.off, c.name)) << c.name << " " << c.pillars;
    // None of them is in 常用.
    EXPECT_FALSE(On(Shensha(c.pillars, "常用"), c.on, c.name)) << c.name;
  }
  // 童子煞's month branch 寅 is not on its own month pillar.
  EXPECT_FALSE(On(Shensha("甲子 丙寅 甲子 丙寅", "全"), 1, "童子煞"));
}

TEST(Shensha, YuanchenByTheWayTheLuckRuns) {
  // 子 year: forward 未, backward 巳; without a sex, neither.
  EXPECT_TRUE(On(Shensha("甲子 辛未 甲子 己巳", "全", "true"), 1, "元辰"));
  EXPECT_FALSE(On(Shensha("甲子 辛未 甲子 己巳", "全", "true"), 3, "元辰"));
  EXPECT_TRUE(On(Shensha("甲子 辛未 甲子 己巳", "全", "false"), 3, "元辰"));
  EXPECT_FALSE(On(Shensha("甲子 辛未 甲子 己巳", "全", "false"), 1, "元辰"));
  const auto none = Shensha("甲子 辛未 甲子 己巳", "全");
  EXPECT_FALSE(On(none, 1, "元辰") || On(none, 3, "元辰"));
}

TEST(Shensha, TheFullSetHasEveryNameAskedFor) {
  const json listing = json::parse(Evaluate("JSON.stringify(need('shensha').listing())"));
  std::vector<std::string> names;
  json full;
  for (const json& set : listing["sets"])
    if (set["name"] == "全") full = set;
  ASSERT_FALSE(full.is_null());
  for (const json& row : full["rows"]) {
    names.push_back(row["name"]);
    EXPECT_FALSE(row["key"].get<std::string>().empty()) << row["name"];
    EXPECT_FALSE(row["source"].get<std::string>().empty()) << row["name"];
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  EXPECT_GE(names.size(), 50u);
  for (const char* name :
       {"天厨贵人", "天德合", "月德合",   "吊客", "丧门", "元辰",     "金神",     "学堂",     "词馆", "天喜",
        "红鸾",     "九丑",   "孤鸾",     "八专", "天赦", "福星贵人", "德秀贵人", "天罗",     "地网", "勾煞",
        "绞煞",     "隔角",   "天官贵人", "流霞", "飞刃", "血刃",     "童子煞",   "三奇贵人", "四废"}) {
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), std::string(name))) << name;
  }
}

TEST(Shensha, TheFullSetOfTwoChartsCheckedByHand) {
  // 乙丑 戊寅 癸巳 庚申, a man (backward): 常用's rows, then 福星 (乙癸 → 丑),
  // 血刃 (寅月 → 丑), 流霞 (癸 → 寅), 红鸾 (丑 → 寅), 德秀 (寅月: 丙丁戊癸),
  // 天喜 (丑 → 申).
  EXPECT_EQ(Shensha("乙丑 戊寅 癸巳 庚申", "全", "false"),
            (std::vector<std::vector<std::string>>{{"华盖", "天医", "福星贵人", "血刃"},
                                                   {"金舆", "劫煞", "孤辰", "流霞", "红鸾", "德秀贵人"},
                                                   {"天乙贵人", "太极贵人", "阴阳差错", "德秀贵人"},
                                                   {"天乙贵人", "国印贵人", "太极贵人", "红艳", "亡神", "天喜"}}));
  // 甲子 丙寅 甲寅 甲子, a man (forward). Year 子 and day 寅; stems 甲.
  // 常用: 驿马 (申子辰 → 寅; 寅午戌 → 申) on 寅; 禄神 (甲 → 寅); 天德 (寅月 →
  // 丁) none; 月德 (寅月 → 丙) on the month; 天医 (寅月 → 丑) none; 将星 (子
  // → 子; 寅午戌 → 午) on 子; 桃花 (子 → 酉; 寅 → 卯) none; 孤辰 (子 → 寅);
  // 寡宿 (子 → 戌) none; 天乙 (甲 → 丑未), 文昌 (甲 → 巳), 国印 (甲 → 戌)
  // none; 太极 (甲 → 子午) on 子; 红艳 (甲 → 午) none; 羊刃 (甲 → 卯) none;
  // 金舆 (甲 → 辰) none; 劫煞 (子 → 巳; 寅 → 亥), 亡神 (子 → 亥; 寅 → 巳),
  // 灾煞 (子 → 午; 寅 → 子) on 子; 华盖 (子 → 辰; 寅 → 戌) none.
  // 全: 福星 (甲 → 寅子) on all; 词馆 (甲 → 寅); 丧门 (子 → 寅); 德秀 (丙);
  // 童子 (春: 寅子) on the day and hour; 孤鸾, 八专 and 日德 (甲寅) on the day;
  // 红鸾 (子 → 卯), 天喜 (子 → 酉), 吊客 (子 → 戌), 勾煞 (子 → 卯), 绞煞
  // (子 → 酉), 元辰 (forward: 子 → 未), 隔角 (寅 → 丑), 血刃 (寅月 → 丑),
  // 天德合 (寅月 → 壬), 月德合 (辛), 天厨 (巳), 天官 (未), 学堂 (亥), 流霞
  // (酉), 飞刃 (酉): none.
  EXPECT_EQ(Shensha("甲子 丙寅 甲寅 甲子", "全", "true"),
            (std::vector<std::vector<std::string>>{
                {"太极贵人", "将星", "灾煞", "福星贵人"},
                {"禄神", "驿马", "孤辰", "月德贵人", "福星贵人", "词馆", "丧门", "德秀贵人"},
                {"禄神", "驿马", "孤辰", "福星贵人", "词馆", "丧门", "童子煞", "孤鸾", "八专", "日德"},
                {"太极贵人", "将星", "灾煞", "福星贵人", "童子煞"}}));
}

TEST(Shensha, VariantsChangeTheirRowsOnly) {
  const struct {
    const char* variant;
    const char* name;
    const char* pillars;
    int pillar;
    bool usual;  // found without the variant
  } cases[] = {
      {"贵人日干", "天乙贵人", "甲子 丙寅 乙丑 甲申", 2, true},  // year 甲 → 丑: not by the day stem alone
      {"贵人日干", "天乙贵人", "甲子 丙寅 乙丑 甲申", 3, true},  // day 乙 → 申 stays
      {"阴刃前", "羊刃", "甲子 丙寅 乙丑 庚辰", 3, false},       // 乙 → 辰
      {"阴刃后", "羊刃", "甲子 丙寅 乙丑 庚辰", 1, false},       // 乙 → 寅
      {"阴刃前", "飞刃", "甲子 丙寅 乙丑 丙戌", 3, false},       // 乙 → 戌
      {"红艳乙午", "红艳", "甲子 庚午 乙丑 甲申", 1, false},     // 乙 → 午
      {"红艳乙午", "红艳", "甲子 庚午 乙丑 甲申", 3, true},      // 乙 → 申 no more
      {"灾煞年支", "灾煞", "甲子 丁卯 乙巳 甲子", 1, true},      // day 巳 → 卯 no more
      {"不自见", "禄神", "甲子 丙寅 甲寅 甲子", 2, true},        // 甲 → 寅 not on the day itself
      {"不自见", "禄神", "甲子 丙寅 甲寅 甲子", 1, true},        // but on the month
  };
  const bool with[] = {false, true, true, true, true, true, false, false, false, true};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(On(Shensha(c.pillars, "常用"), c.pillar, c.name), c.usual && std::string(c.name) != "飞刃") << c.variant;
    EXPECT_EQ(On(Shensha(c.pillars, std::string("全+") + c.variant), c.pillar, c.name), with[i])
        << c.variant << " " << c.name << " " << c.pillars;
  }
  // Variants go together; an unknown one, or one twice, is refused by name.
  EXPECT_FALSE(On(Shensha("甲子 丙寅 乙丑 甲申", "常用+贵人日干+不自见"), 2, "天乙贵人"));
  EXPECT_NE(Evaluate("need('shensha').setNamed('全+阴刃').rejected").find("阴刃"), std::string::npos);
  EXPECT_NE(Evaluate("need('shensha').setNamed('全+不自见+不自见').rejected"), "undefined");
}

// --- Relations: the set 全 and 午未's element ----------------------------------

// The relations among members "干支 干支 …" (year, month, day, hour, then
// decade, annual, …) by set `set` and 午未 element `wuwei`, each
// "type element:positions".
std::string Relations(const std::string& pillars, const std::string& set, const std::string& wuwei = "土") {
  return Evaluate(
      "(function(){var "
      "R=need('relations'),S=need('stems_branches'),names=['year','month','day','hour','decade','annual'],"
      "m='" +
      pillars +
      "'.split(' ').map(function(x,i){var k=(S.pillarIndexOf(x)%60+60)%60;return {pillar:names[i],s:k%10,b:k%12}});"
      "var set=R.setNamed('" +
      set + "','" + wuwei +
      "');if(set.rejected)return set.rejected;return R.relationsOf(m,4,false,set).map(function(r){return "
      "r.type+(r.element||'')+':'+r.members.map(function(x){return names.indexOf(x.pillar)+(x.part=='stem'?'s':'b')})"
      ".join('')}).join(' ')})()");
}

TEST(Relations, TheFullSetAddsItsKinds) {
  // Two pillars each (so nothing else joins them), then four.
  const struct {
    const char* pillars;
    const char* usual;
    const char* full;
  } cases[] = {
      // 暗合: 寅丑 (甲己 土), 午亥 (丁壬 木), 卯申 (乙庚 金).
      {"甲寅 丁丑", "", "暗合土:0b1b"},
      {"甲午 乙亥", "", "暗合木:0b1b"},
      {"丁卯 戊申", "", "暗合金:0b1b"},
      // 天干相克: a stem over its own polarity's; 庚 over 甲 is 相冲 too.
      {"甲子 戊子", "", "天干相克:0s1s"},
      {"甲子 庚子", "相冲:0s1s", "相冲:0s1s 天干相克:0s1s"},
      {"甲子 乙丑", "六合土:0b1b", "六合土:0b1b"},
      // 伏吟: two pillars alike.
      {"甲子 甲子", "", "伏吟:0s0b1s1b"},
      // 反吟: 相冲 and 六冲; so 双冲 (天克地冲) too.
      {"甲子 庚午", "相冲:0s1s 六冲:0b1b", "相冲:0s1s 六冲:0b1b 天干相克:0s1s 反吟:0s0b1s1b 双冲:0s0b1s1b"},
      // 双冲 without 反吟: 甲 over 戊, 子午 六冲.
      {"甲子 戊午", "六冲:0b1b", "六冲:0b1b 天干相克:0s1s 双冲:0s0b1s1b"},
      // 双合: 五合 and 六合 between the same two pillars.
      {"甲子 己丑", "五合土:0s1s 六合土:0b1b", "五合土:0s1s 六合土:0b1b 双合:0s0b1s1b"},
      // Four: 甲子 and 甲子 伏吟; 庚午 反吟 and 双冲 against both; 丙 over 庚;
      // 寅午 半合.
      {"甲子 丙寅 庚午 甲子", "相冲:0s2s 相冲:2s3s 半合火:1b2b 六冲:0b2b 六冲:2b3b",
       "相冲:0s2s 相冲:2s3s 半合火:1b2b 六冲:0b2b 六冲:2b3b 天干相克:0s2s 天干相克:1s2s 天干相克:2s3s "
       "伏吟:0s0b3s3b 反吟:0s0b2s2b 反吟:2s2b3s3b 双冲:0s0b2s2b 双冲:2s2b3s3b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Relations(c.pillars, "常用"), c.usual) << c.pillars;
    EXPECT_EQ(Relations(c.pillars, "全"), c.full) << c.pillars;
  }
}

TEST(Relations, WuweiElementIsAChoice) {
  EXPECT_EQ(Relations("甲午 辛未", "常用"), "六合土:0b1b");
  EXPECT_EQ(Relations("甲午 辛未", "常用", "火"), "六合火:0b1b");
  EXPECT_EQ(Relations("甲午 辛未", "全", "火"), "六合火:0b1b");
  // Only 午未: 子丑 stays 土.
  EXPECT_EQ(Relations("甲子 乙丑", "常用", "火"), "六合土:0b1b");
  EXPECT_NE(Relations("甲午 辛未", "常用", "水").find("午未"), std::string::npos);
  EXPECT_NE(Relations("甲午 辛未", "多").find("多"), std::string::npos);
}

TEST(Relations, TheFullSetOfAChartCheckedByHand) {
  // 乙丑 戊寅 癸巳 庚申: 常用's, then 丑寅 暗合 (土); no stem overcomes one of
  // its polarity (乙戊, 乙癸, 戊庚 …), no two pillars alike or opposed.
  EXPECT_EQ(Relations("乙丑 戊寅 癸巳 庚申", "全"),
            "五合金:0s3s 五合火:1s2s 六合水:2b3b 拱合金:0b2b 六冲:1b3b 三刑:1b2b3b 六害:1b2b 六破:2b3b 暗合土:0b1b");
  EXPECT_EQ(Relations("乙丑 戊寅 癸巳 庚申", "常用"),
            "五合金:0s3s 五合火:1s2s 六合水:2b3b 拱合金:0b2b 六冲:1b3b 三刑:1b2b3b 六害:1b2b 六破:2b3b");
}

}  // namespace
}  // namespace velmora
