// True solar time at the birthplace: the hour pillar (and at 23:00 and
// midnight the day) from the clock time less daylight saving, moved by the
// longitude and the equation of time; the clock changes of the past.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "query/clock_changes.h"
#include "query/places.h"
#include "tests/query_test_support.h"

namespace velmora {
namespace {

using testing::Input;

QueryOptions At(const char16_t* longitude, const char16_t* place = nullptr, bool xinjiang = false,
                std::optional<int> minute = {}) {
  QueryOptions options;
  options.birthplace = testing::PlaceAt(longitude, place);
  if (xinjiang) options.clock = Clock::kXinjiang;
  options.minute = minute;
  return options;
}

TEST(TrueSolarTime, LinesByCase) {
  const struct {
    const char* what;
    QueryInput input;
    QueryOptions options;
    std::vector<std::pair<int, std::string>> lines;  // 1-based line, expected text
  } cases[] = {
      // One clock time, two ends of the country: 午时 in Ürümqi, 申时 in Harbin.
      {"Ürümqi",
       Input("1985", "2", "23", "15"),
       At(u"87.60", u"乌鲁木齐"),
       {{2, "公历：1985年2月23日（星期六）15点"},
        {3, "农历：乙丑年正月初四日午时"},
        {6, "八字：乙丑　戊寅　癸巳　戊午"},
        {10, "真太阳时：1985年2月23日12:36（乌鲁木齐 东经87.60°，北京时间15:00）"}}},
      {"Harbin",
       Input("1985", "2", "23", "15"),
       At(u"126.65", u"哈尔滨"),
       {{6, "八字：乙丑　戊寅　癸巳　庚申"},
        {10, "真太阳时：1985年2月23日15:13（哈尔滨 东经126.65°，北京时间15:00）"}}},
      // Xinjiang time (UTC+6) two hours behind gives the same true solar time.
      {"Xinjiang time",
       Input("1985", "2", "23", "13"),
       At(u"87.60", u"乌鲁木齐", true),
       {{2, "公历：1985年2月23日（星期六）13点"},
        {6, "八字：乙丑　戊寅　癸巳　戊午"},
        {10, "真太阳时：1985年2月23日12:36（乌鲁木齐 东经87.60°，新疆时间13:00）"}}},
      // Summer 1988: the clock was an hour ahead; winter: it was not.
      {"summer 1988",
       Input("1988", "7", "1", "16"),
       At(u"120"),
       {{6, "八字：戊辰　戊午　丁巳　丁未"},
        {10, "真太阳时：1988年7月1日14:56（东经120°，北京时间16:00，夏令时，已减1小时）"}}},
      {"winter 1988",
       Input("1988", "1", "1", "16"),
       At(u"120"),
       {{6, "八字：丁卯　壬子　乙卯　甲申"}, {10, "真太阳时：1988年1月1日15:56（东经120°，北京时间16:00）"}}},
      // The day the clocks went back: the repeated hour is taken as standard time.
      {"repeated hour",
       Input("1988", "9", "11", "1"),
       At(u"120", nullptr, false, 30),
       {{10, "真太阳时：1988年9月11日1:33（东经120°，北京时间1:30，夏令时结束时重复的一小时，按标准时间）"}}},
      {"the hour after the change",
       Input("1988", "4", "17", "3"),
       At(u"120", nullptr, false, 30),
       {{10, "真太阳时：1988年4月17日2:30（东经120°，北京时间3:30，夏令时，已减1小时）"}}},
      // Across 23:00 the day pillar turns to the next day; across midnight back.
      {"across 23:00",
       Input("1985", "2", "23", "22"),
       At(u"126.65", u"哈尔滨", false, 50),
       {{3, "农历：乙丑年正月初五日子时"},
        {6, "八字：乙丑　戊寅　甲午　甲子"},
        {10, "真太阳时：1985年2月23日23:03（哈尔滨 东经126.65°，北京时间22:50）"}}},
      {"across midnight",
       Input("1985", "2", "24", "1"),
       At(u"75.99", u"喀什"),
       {{2, "公历：1985年2月24日（星期日）1点"},
        {3, "农历：乙丑年正月初四日亥时"},
        {6, "八字：乙丑　戊寅　癸巳　癸亥"},
        {10, "真太阳时：1985年2月23日21:50（喀什 东经75.99°，北京时间1:00）"}}},
      {"west longitude",
       Input("1985", "2", "23", "15"),
       At(u"-74.0"),
       {{10, "真太阳时：1985年2月23日1:50（西经74.0°，北京时间15:00）"}}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = testing::AskLines(c.input, c.options);
    ASSERT_EQ(lines.size(), 10u) << c.what;
    for (const auto& [line, text] : c.lines) EXPECT_EQ(lines[line - 1], text) << c.what << ", line " << line;
  }
}

// From the system's zone database: 1919, 1940-1949 and 1986-1991.
TEST(TrueSolarTime, DaylightSavingPeriodsComeFromTheZoneDatabase) {
  ASSERT_TRUE(DaylightSavingPeriods().has_value());
  const std::vector<double>& periods = *DaylightSavingPeriods();
  EXPECT_EQ(periods.size(), 28u);
  // 1988-04-16 18:00 UTC (17 April 2:00 Beijing) to 1988-09-10 17:00 UTC.
  const auto start = std::find(periods.begin(), periods.end(), 9620280.0);
  ASSERT_NE(start, periods.end());
  EXPECT_EQ(start + 1 == periods.end() ? 0.0 : start[1], 9831900.0);
}

TEST(TrueSolarTime, PlacesByChinesePinyinAndOtherSpellings) {
  EXPECT_GE(Places().size(), 35u);
  for (const char* name : {"乌鲁木齐", "wulumuqi", "Urumqi", "WU LU MU QI"}) {
    const Place* place = FindPlace(name);
    ASSERT_NE(place, nullptr) << name;
    EXPECT_EQ(place->longitude, 87.60);
    // As a query's birthplace: the longitude written with two decimals, and the name.
    EXPECT_EQ(BirthplaceOf(*place), (Birthplace{Longitude{87.60, u"87.60"}, u"乌鲁木齐"})) << name;
  }
  EXPECT_EQ(FindPlace("urmqi"), nullptr);
  const Place* harbin = FindPlace("harbin");
  ASSERT_NE(harbin, nullptr);
  EXPECT_EQ(BirthplaceOf(*harbin), (Birthplace{Longitude{126.65, u"126.65"}, u"哈尔滨"}));
}

// An unknown name is answered with the places that share it: a name begun
// but not finished first (xian is nearer to xiang in spelling, but
// xianggang begins with it), then misspellings by their distance; none for
// a name like no place's.
TEST(TrueSolarTime, SuggestionsShareTheTypedText) {
  const struct {
    const char* typed;
    const char* suggested;
  } cases[] = {
      {"乌鲁", "乌鲁木齐"},
      {"huhe", "呼和浩特"},
      {"xiang", "香港 西安"},
      {"Hong", "香港 重庆"},
      {"urmqi", "乌鲁木齐"},
      {"哈尔冰", "哈尔滨"},
      {"shijiazuang", "石家庄"},
      {"北京市", "北京"},
      {"纽约", ""},
      {"paris", ""},
      {"a", ""},
      // Many names end alike: a slip keeps the first character.
      {"苏州", ""},
      {"广洲", "广州"},
      {"乌鲁木其", "乌鲁木齐"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindPlace(c.typed), nullptr) << c.typed;
    std::string suggested;
    for (const Place* place : NearestPlaces(c.typed)) {
      if (!suggested.empty()) suggested += ' ';
      suggested += Utf16ToUtf8(place->name);
    }
    EXPECT_EQ(suggested, c.suggested) << c.typed;
  }
}

// Spaces typed in a Chinese name are not part of it.
TEST(TrueSolarTime, ChineseNamesIgnoreSpaces) {
  for (const char* name : {"北京 ", " 北京", "北 京", "北\t京", "北　京"}) {
    const Place* place = FindPlace(name);
    ASSERT_NE(place, nullptr) << name;
    EXPECT_EQ(Utf16ToUtf8(place->name), "北京") << name;
  }
}

TEST(TrueSolarTime, RejectionsSayWhy) {
  const struct {
    QueryInput input;
    QueryOptions options;
    std::string message;
  } cases[] = {
      {Input("1988", "4", "17", "2"), At(u"120", nullptr, false, 30),
       "1988年4月17日2:30这一北京时间不存在：那天2:00时钟拨快一小时到3:00（夏令时开始）。"},
      {Input("2001", "2", "29", "15"), At(u"100"), "2001年是平年，2月只有28天。重新输入！"},
      {Input("1985.5", "2", "23", "15"), At(u"100"), "日期应在1645年1月28日至2200年12月31日之间。重新输入！"},
  };
  for (const auto& c : cases) {
    const QueryAnswer answer = Ask(c.input, c.options);
    EXPECT_TRUE(answer.lines.empty()) << c.message;
    EXPECT_EQ(answer.message, c.message);
  }
}

// A longitude as typed: a decimal number of degrees from -180 to 180, kept
// as written; anything else is none, and kBadLongitude says why.
TEST(TrueSolarTime, LongitudesAsTyped) {
  EXPECT_EQ(Utf16ToUtf8(kBadLongitude), "经度应为-180到180之间的数，东经为正，西经为负。");
  const struct {
    const char16_t* typed;
    std::optional<double> degrees;
  } cases[] = {
      {u"87.60", 87.6},        {u"120", 120},   {u"-74.0", -74}, {u"+116.4", 116.4},
      {u"180", 180},           {u"-180", -180}, {u"0", 0},       {u"180.5", {}},
      {u"-180.01", {}},        {u"abc", {}},    {u"1e2", {}},    {u"", {}},
      {u"1000", {}},           {u".5", {}},     {u"5.", {}},     {u" 100", {}},
      {u"100 ", {}},           {u"１００", {}}, {u"1,5", {}},    {u"--1", {}},
      {u"\";alert(1);//", {}},
  };
  for (const auto& c : cases) {
    const std::optional<Longitude> longitude = ReadLongitude(c.typed);
    ASSERT_EQ(longitude.has_value(), c.degrees.has_value()) << Utf16ToUtf8(c.typed);
    if (!longitude) continue;
    EXPECT_EQ(longitude->degrees, *c.degrees) << Utf16ToUtf8(c.typed);
    EXPECT_EQ(longitude->written, c.typed);
  }
}

}  // namespace
}  // namespace velmora
