// One rule for time in every option query: the clock time entered becomes an
// instant (the clock's offset in its era, less daylight saving), the 节 are
// compared with the instant, and the calendar is read at the clock's
// standard time, or at the true solar time of a birthplace. Also the 子 hour
// choice and the changes near an uncertain birth time.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/query_test_support.h"

namespace velmora {
namespace {

using testing::Input;

struct Options {
  Clock clock = Clock::kBeijing;
  const char16_t* longitude = nullptr;  // none: no birthplace
  const char16_t* place = nullptr;
  std::optional<int> minute = std::nullopt;
  bool split = false;
  std::optional<int> uncertainty = std::nullopt;
};

QueryOptions BySolarTerms(const Options& o) {
  QueryOptions options;
  options.convention = PillarConvention::kSolarTerms;
  options.clock = o.clock;
  if (o.longitude) options.birthplace = testing::PlaceAt(o.longitude, o.place);
  options.minute = o.minute;
  options.zi = o.split ? ZiConvention::kSplit : ZiConvention::kAt23;
  options.uncertainty_minutes = o.uncertainty;
  return options;
}

// The number of lines, and lines as expected by their number (1-based), whole.
struct Case {
  const char* what;
  QueryInput input;
  QueryOptions options;
  std::size_t count;
  std::vector<std::pair<int, std::string>> lines;
};

TEST(ClockRule, LinesByCase) {
  const Case cases[] = {
      // A 节 is one instant everywhere: 6:00 Beijing time is after 立春 (5:12)
      // in Ürümqi too, though the local sun reads 3:36.
      {"Ürümqi after 立春",
       Input("1985", "2", "4", "6"),
       BySolarTerms({.longitude = u"87.60", .place = u"乌鲁木齐"}),
       11,
       {{3, "农历：甲子年十二月十五日寅时"},
        {6, "八字：乙丑　戊寅　甲戌　丙寅"},
        {10, "节令：立春 1985年2月4日5:12起 寅月（按节气排）"},
        {11, "真太阳时：1985年2月4日3:36（乌鲁木齐 东经87.60°，北京时间6:00）"}}},
      // Daylight saving is taken off without a birthplace too: 23:30 on the
      // summer clock of 1988 was 22:30, the 亥 hour of 5 June.
      {"summer 1988",
       Input("1988", "6", "5", "23"),
       BySolarTerms({.minute = 30}),
       11,
       {{3, "农历：戊辰年四月廿一日亥时"},
        {6, "八字：戊辰　戊午　辛卯　己亥"},
        {11, "时钟：北京时间（UTC+8）23:30，夏令时，已减1小时，按22:30排"}}},
      {"summer 1947",
       Input("1947", "6", "15", "1"),
       BySolarTerms({.minute = 30}),
       11,
       {{6, "八字：丁亥　丙午　乙丑　丙子"}, {11, "时钟：北京时间（UTC+8）1:30，夏令时，已减1小时，按0:30排"}}},
      // utc8 reads the clock as it is: no hour taken off.
      {"summer 1988 on coast time",
       Input("1988", "6", "5", "23"),
       BySolarTerms({.clock = Clock::kUtc8, .minute = 30}),
       11,
       {{6, "八字：戊辰　戊午　壬辰　庚子"}, {11, "时钟：东八区时间（UTC+8）23:30"}}},
      // 立春 1920 was 10:13 Beijing mean time (02:27:20 UTC). 10:20 read on
      // each clock is another instant: on coast time (UTC+8), before it.
      {"1920 Beijing mean time",
       Input("1920", "2", "5", "10"),
       BySolarTerms({.minute = 20}),
       11,
       {{6, "八字：庚申　戊寅　癸巳　丁巳"}, {11, "时钟：北京地方平时（UTC+7:45:40）10:20"}}},
      {"1920 coast time",
       Input("1920", "2", "5", "10"),
       BySolarTerms({.clock = Clock::kUtc8, .minute = 20}),
       11,
       {{6, "八字：己未　丁丑　癸巳　丁巳"}, {11, "时钟：东八区时间（UTC+8）10:20"}}},
      {"1920 Xinjiang time",
       Input("1920", "2", "5", "10"),
       BySolarTerms({.clock = Clock::kXinjiang, .minute = 20}),
       11,
       {{6, "八字：庚申　戊寅　癸巳　丁巳"}, {11, "时钟：新疆时间（UTC+6）10:20"}}},
      {"1920 local mean time",
       Input("1920", "2", "5", "10"),
       BySolarTerms({.clock = Clock::kLocal, .longitude = u"116.40", .place = u"北京", .minute = 20}),
       11,
       {{6, "八字：庚申　戊寅　癸巳　丁巳"},
        {11, "真太阳时：1920年2月5日10:05（北京 东经116.40°，当地平太阳时10:20）"}}},
      {"1920 apparent solar time",
       Input("1920", "2", "5", "10"),
       BySolarTerms({.clock = Clock::kSolar, .longitude = u"116.40", .place = u"北京", .minute = 20}),
       11,
       {{6, "八字：庚申　戊寅　癸巳　丁巳"},
        {11, "真太阳时：1920年2月5日10:20（北京 东经116.40°，当地真太阳时10:20）"}}},
      // True solar time reckons from the clock's own meridian: 116°25′ E for
      // Beijing mean time, so at Beijing it is the mean time and the equation
      // of time.
      {"1920 at Beijing",
       Input("1920", "2", "5", "10"),
       BySolarTerms({.longitude = u"116.40", .place = u"北京", .minute = 20}),
       11,
       {{11, "真太阳时：1920年2月5日10:05（北京 东经116.40°，北京地方平时10:20）"}}},
      // 早晚子时: 23:30 keeps its day, 癸巳, and its lunar date; the hour is
      // 子 with the next day's stem, 甲子. By default the day has turned.
      {"23:30, the day turning at 23:00",
       Input("1985", "2", "23", "23"),
       BySolarTerms({.minute = 30}),
       11,
       {{3, "农历：乙丑年正月初五日子时"}, {6, "八字：乙丑　戊寅　甲午　甲子"}, {11, "时钟：北京时间（UTC+8）23:30"}}},
      // 早晚子时 leaves a line that says so where it changed the pillars.
      {"23:30, 早晚子时",
       Input("1985", "2", "23", "23"),
       BySolarTerms({.minute = 30, .split = true}),
       12,
       {{2, "公历：1985年2月23日（星期六）23点"},
        {3, "农历：乙丑年正月初四日子时"},
        {6, "八字：乙丑　戊寅　癸巳　甲子"},
        {11, "时钟：北京时间（UTC+8）23:30"},
        {12, "子时：按早晚子时，23点后仍用当天的日柱，时柱为子时、天干随次日"}}},
      {"22:00, 早晚子时: nothing changed, nothing said",
       Input("1985", "2", "23", "22"),
       BySolarTerms({.minute = 0, .split = true}),
       10,
       {{6, "八字：乙丑　戊寅　癸巳　癸亥"}}},
      // Half an hour either side of 5:00 on 4 February 1985: the 卯 hour
      // begins at 5:00 and 立春 at 5:12.
      {"uncertainty",
       Input("1985", "2", "4", "5"),
       BySolarTerms({.minute = 0, .uncertainty = 30}),
       12,
       {{6, "八字：甲子　丁丑　甲戌　丁卯"},
        {11, "出生时间前后30分钟内：1985-02-04 05:00起八字为甲子　丁丑　甲戌　丁卯"},
        {12, "出生时间前后30分钟内：1985-02-04 05:12起八字为乙丑　戊寅　甲戌　丁卯"}}},
      {"nothing changes",
       Input("1985", "2", "23", "16"),
       BySolarTerms({.uncertainty = 30}),
       11,
       {{11, "出生时间前后30分钟内，八字不变"}}},
      // The window's end falls in the hour the clocks skipped (2:00-3:00 on
      // 17 April 1988): the 丑 hour from 1:00 is still found.
      {"window ending in a skipped hour",
       Input("1988", "4", "17", "1"),
       BySolarTerms({.minute = 30, .uncertainty = 45}),
       12,
       {{11, "时钟：北京时间（UTC+8）1:30"},
        {12, "出生时间前后45分钟内：1988-04-17 01:00起八字为戊辰　丙辰　壬寅　辛丑"}}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = testing::AskLines(c.input, c.options);
    ASSERT_EQ(lines.size(), c.count) << c.what << (lines.empty() ? "" : ": " + lines.back());
    for (const auto& [line, text] : c.lines) EXPECT_EQ(lines[line - 1], text) << c.what << ", line " << line;
  }
}

// 早晚子时 keeps hour 23 on its lunar day for a lunar date entered too: 23:00
// on 闰四月初一 2020 is 23:00 on 23 May, not on the evening before.
TEST(ClockRule, LunarDateAtTheLateZiHour) {
  QueryOptions options;
  options.calendar = InputCalendar::kLunar;
  options.leap_month = true;
  options.zi = ZiConvention::kSplit;
  const std::vector<std::string> lines = testing::AskLines(Input("2020", "4", "1", "23"), options);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[1], "公历：2020年5月23日（星期六）23点");
  EXPECT_EQ(lines[2], "农历：庚子年闰四月初一日子时");
  options.zi = ZiConvention::kAt23;
  EXPECT_EQ(testing::AskLines(Input("2020", "4", "1", "23"), options)[1], "公历：2020年5月22日（星期五）23点");
}

TEST(ClockRule, RejectionsSayWhy) {
  const struct {
    QueryInput input;
    QueryOptions options;
    std::string message;
  } cases[] = {
      // The clocks went forward at 2:00 on 17 April 1988: 2:30 never was.
      {Input("1988", "4", "17", "2"), BySolarTerms({.minute = 30}),
       "1988年4月17日2:30这一北京时间不存在：那天2:00时钟拨快一小时到3:00（夏令时开始）。"},
      {Input("1985", "2", "23", "15"), BySolarTerms({.clock = Clock::kLocal}),
       "当地平太阳时需要出生地：请给出经度或地名。"},
      // The sun at 100° E moves midnight of the range's first day back out of it.
      {Input("1645", "1", "28", "0"), BySolarTerms({.longitude = u"100"}),
       "按出生地的真太阳时，出生时刻为1645年1月27日22:40，已在1645年1月28日至2200年12月31日之外。"},
  };
  for (const auto& c : cases) {
    const QueryAnswer answer = Ask(c.input, c.options);
    EXPECT_TRUE(answer.lines.empty()) << c.message;
    EXPECT_EQ(answer.message, c.message);
  }
  // A clock without a name in C++ is none there; the calendar, asked with
  // it, says it does not know it.
  EXPECT_EQ(ClockNamed("tibet"), std::nullopt);
  const QueryOptions options = BySolarTerms({});
  EXPECT_EQ(testing::ScriptRejection(options,
                                     testing::RequestWith(Input("1985", "2", "23", "15"), options, "clock", "tibet")),
            "不认识的时钟“tibet”。");
}

// The facts say what the answer rests on, and the changes near the birth.
TEST(ClockRule, FactsGiveTheBasisAndTheChanges) {
  const auto facts = testing::Facts(Input("1988", "6", "5", "23"), BySolarTerms({.minute = 30, .uncertainty = 40}));
  EXPECT_EQ(facts["basis"], nlohmann::json::parse(R"({"clock":"beijing","clock_name":"北京时间","utc_offset":"UTC+8",
      "utc_offset_seconds":28800,"daylight_saving_removed":true,"daylight_saving_minutes":60,"true_solar_correction":null,
      "jie":{"before":{"term":"芒种","time":"1988-06-05 19:14:53"},"after":{"term":"小暑","time":"1988-07-07 05:32:54"}},
      "conventions":{"calendar":"gregorian","pillars":"solar_terms","zi":"23:00","clock":"beijing","luck":"minutes",
      "luck_month_end":"clamp","luck_decades":10,"ruling_stem":"common"}})"));
  // 22:30 standard time is 23:30 on the clock: the day turns at 23:00
  // standard time, 24:00 on the clock, which the change gives.
  EXPECT_EQ(facts["uncertainty"], nlohmann::json::parse(R"({"minutes":40,"changes":[
      {"time":"1988-06-06 00:00","pillars":["戊辰","戊午","壬辰","庚子"]}]})"));
  EXPECT_TRUE(testing::Facts(Input("1985", "2", "23", "15"), BySolarTerms({}))["uncertainty"].is_null());
}

}  // namespace
}  // namespace velmora
