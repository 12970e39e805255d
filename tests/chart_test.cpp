// The chart (命盘), the module "chart" (script/chart.js): every field of
// chartOf() for a known birth, the ten gods, growth stages, 纳音 and 旬空 with
// each stem as day stem, the palaces where their counts wrap, the luck in both
// directions and at its edges, and the lines that chart_text's chartLines()
// draws.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "query/query_action.h"
#include "query/script_host.h"
#include "query/text_codec.h"
#include "tests/query_test_support.h"

namespace velmora {
namespace {

using nlohmann::ordered_json;

const std::string kStems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const std::string kBranches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};

// The index in the sixty (0 甲子) of a pillar's text.
int Sixty(const std::string& pillar) {
  for (int i = 0; i < 60; ++i) {
    if (kStems[i % 10] + kBranches[i % 12] == pillar) return i;
  }
  ADD_FAILURE() << "not a pillar: " << pillar;
  return 0;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Adds a word to a list of words joined by `separator`.
void Append(std::string& joined, const std::string& word, char separator = ' ') {
  if (!joined.empty()) joined += separator;
  joined += word;
}

// Minutes since 1970 of a civil date and time on the solar-term table's clock.
long long Minutes(int year, unsigned month, unsigned day, int hour, int minute) {
  using namespace std::chrono;
  const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  return duration_cast<std::chrono::minutes>(date.time_since_epoch()).count() + hour * 60 + minute;
}

std::string Evaluate(const std::string& expression) {
  return testing::Evaluate({"chart", "chart_text", "conventions"}, expression);
}

// The chart's call from pillars written as "乙丑 戊寅 癸巳 庚申", the birth
// at `minutes` and `seconds` on the solar-term table's clock, the luck
// reckoned as queries reckon it by default.
std::string ChartCall(const std::string& pillars, long long minutes, const std::string& sex, int seconds = 0) {
  std::string list;
  for (const std::string& pillar : Words(pillars)) Append(list, std::to_string(Sixty(pillar)), ',');
  return "need('chart').chartOf([" + list + "]," + std::to_string(minutes) + "+" + std::to_string(seconds) + "/60,'" +
         sex + "',need('conventions').luck.minutes)";
}

ordered_json Chart(const std::string& pillars, long long minutes, const std::string& sex, int seconds = 0) {
  const std::string text = Evaluate("JSON.stringify(" + ChartCall(pillars, minutes, sex, seconds) + ")");
  EXPECT_FALSE(text.empty()) << pillars;
  return text.empty() ? ordered_json() : ordered_json::parse(text);
}

std::vector<std::string> Lines(const std::string& pillars, long long minutes, const std::string& sex) {
  const std::string text =
      Evaluate("JSON.stringify(need('chart_text').chartLines(" + ChartCall(pillars, minutes, sex) + "))");
  EXPECT_FALSE(text.empty()) << pillars;
  return text.empty() ? std::vector<std::string>{} : ordered_json::parse(text).get<std::vector<std::string>>();
}

std::vector<std::string> Keys(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

std::string Text(const ordered_json& value) { return value.get<std::string>(); }

// A field of each pillar, joined by spaces in year-to-hour order.
std::string Across(const ordered_json& chart, const char* field) {
  std::string joined;
  for (const ordered_json& pillar : chart["pillars"]) Append(joined, Text(pillar[field]));
  return joined;
}

std::string Hidden(const ordered_json& pillar) {
  std::string joined;
  for (const ordered_json& stem : pillar["hidden"]) {
    EXPECT_EQ(Keys(stem), (std::vector<std::string>{"stem", "ten_god"}));
    Append(joined, Text(stem["stem"]) + Text(stem["ten_god"]));
  }
  return joined;
}

// Columns a terminal gives a UTF-8 text: two for CJK and full-width
// characters (from U+2E80), one for the rest.
size_t DisplayWidth(const std::string& text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    width += code >= 0x2E80 ? 2 : 1;
    i += length;
  }
  return width;
}

// The display column at which `part` begins in `line`.
size_t ColumnOf(const std::string& line, const std::string& part) {
  const size_t at = line.find(part);
  EXPECT_NE(at, std::string::npos) << part << " in " << line;
  return at == std::string::npos ? 0 : DisplayWidth(line.substr(0, at));
}

struct Year {
  int year, age;
  const char *pillar, *minor;
};

void ExpectYear(const ordered_json& entry, const Year& expected) {
  EXPECT_EQ(Keys(entry), (std::vector<std::string>{"year", "age", "pillar", "minor"}));
  EXPECT_EQ(entry["year"], expected.year);
  EXPECT_EQ(entry["age"], expected.age);
  EXPECT_EQ(Text(entry["pillar"]), expected.pillar) << expected.year;
  EXPECT_EQ(Text(entry["minor"]), expected.minor) << expected.year;
}

struct Decade {
  int index;
  const char* pillar;
  int start_year, end_year, start_age, end_age;
};

void ExpectDecade(const ordered_json& decades, const Decade& expected) {
  const ordered_json& decade = decades[expected.index];
  EXPECT_EQ(Keys(decade),
            (std::vector<std::string>{"pillar", "start_year", "end_year", "start_age", "end_age", "years"}));
  EXPECT_EQ(Text(decade["pillar"]), expected.pillar) << "decade " << expected.index;
  EXPECT_EQ(decade["start_year"], expected.start_year) << "decade " << expected.index;
  EXPECT_EQ(decade["end_year"], expected.end_year) << "decade " << expected.index;
  EXPECT_EQ(decade["start_age"], expected.start_age) << "decade " << expected.index;
  EXPECT_EQ(decade["end_age"], expected.end_age) << "decade " << expected.index;
  EXPECT_EQ(decade["years"].size(), size_t(expected.end_year - expected.start_year + 1)) << "decade " << expected.index;
}

// 1985-02-23 15:00, 乾造: the previous 节 is 立春 at 1985-02-04 05:11:48.
const std::string kExample = "乙丑 戊寅 癸巳 庚申";
const long long kExampleBirth = Minutes(1985, 2, 23, 15, 0);

TEST(Chart, WorkedExampleWhole) {
  const ordered_json c = Chart(kExample, kExampleBirth, "male");
  ASSERT_TRUE(c.is_object());
  EXPECT_EQ(Keys(c), (std::vector<std::string>{"convention", "pillars", "fetal_origin", "fetal_breath", "life_palace",
                                               "body_palace", "luck", "ruling_stem"}));
  EXPECT_EQ(Text(c["convention"]), "solar_terms");

  struct Pillar {
    const char *pillar, *ten_god, *hidden, *nayin, *growth, *self_growth, *void_branches;
  };
  const Pillar pillars[] = {
      {"乙丑", "食神", "己七杀 癸比肩 辛偏印", "海中金", "冠带", "衰", "戌亥"},
      {"戊寅", "正官", "甲伤官 丙正财 戊正官", "城头土", "沐浴", "长生", "申酉"},
      {"癸巳", "日主", "丙正财 庚正印 戊正官", "长流水", "胎", "胎", "午未"},
      {"庚申", "正印", "庚正印 壬劫财 戊正官", "石榴木", "死", "临官", "子丑"},
  };
  ASSERT_EQ(c["pillars"].size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const ordered_json& p = c["pillars"][i];
    const Pillar& want = pillars[i];
    EXPECT_EQ(Keys(p),
              (std::vector<std::string>{"pillar", "ten_god", "hidden", "nayin", "growth", "self_growth", "void"}));
    EXPECT_EQ(Text(p["pillar"]), want.pillar);
    EXPECT_EQ(Text(p["ten_god"]), want.ten_god) << want.pillar;
    EXPECT_EQ(Hidden(p), want.hidden) << want.pillar;
    EXPECT_EQ(Text(p["nayin"]), want.nayin) << want.pillar;
    EXPECT_EQ(Text(p["growth"]), want.growth) << want.pillar;
    EXPECT_EQ(Text(p["self_growth"]), want.self_growth) << want.pillar;
    EXPECT_EQ(Text(p["void"]), want.void_branches) << want.pillar;
  }
  EXPECT_EQ(Text(c["fetal_origin"]), "己巳");
  EXPECT_EQ(Text(c["fetal_breath"]), "戊申");
  EXPECT_EQ(Text(c["life_palace"]), "癸未");
  EXPECT_EQ(Text(c["body_palace"]), "丁亥");

  const ordered_json& luck = c["luck"];
  EXPECT_EQ(Keys(luck), (std::vector<std::string>{"gender", "forward", "span", "start", "decades"}));
  EXPECT_EQ(Text(luck["gender"]), "male");
  EXPECT_EQ(luck["forward"], false);
  EXPECT_EQ(Keys(luck["span"]), (std::vector<std::string>{"years", "months", "days", "hours", "minutes"}));
  EXPECT_EQ(luck["span"], (ordered_json{{"years", 6}, {"months", 5}, {"days", 19}, {"hours", 0}, {"minutes", 24}}));
  EXPECT_EQ(Text(luck["start"]), "1991-08-11 15:24");

  const ordered_json& decades = luck["decades"];
  ASSERT_EQ(decades.size(), 11u);
  ExpectDecade(decades, {0, "", 1985, 1990, 1, 6});
  ExpectDecade(decades, {1, "丁丑", 1991, 2000, 7, 16});
  ExpectDecade(decades, {2, "丙子", 2001, 2010, 17, 26});
  ExpectDecade(decades, {10, "戊辰", 2081, 2090, 97, 106});
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(decades[k]["years"].size(), 10u) << "decade " << k;
  ExpectYear(decades[0]["years"][0], {1985, 1, "乙丑", "己未"});
  ExpectYear(decades[0]["years"][1], {1986, 2, "丙寅", "戊午"});
  ExpectYear(decades[1]["years"][0], {1991, 7, "辛未", "癸丑"});
}

// With each stem as day stem: the ten gods of the other three stems, the
// day stem's growth stage at each branch, each pillar's own stage, 纳音 and
// 旬空. Every void pair appears; the hour pillars follow their day stems.
TEST(Chart, PillarFactsForEachDayStem) {
  struct Case {
    const char *pillars, *ten_gods, *growth, *self_growth, *nayin, *void_branches;
  };
  const Case cases[] = {
      {"丙寅 丁卯 甲子 庚午", "食神 伤官 日主 七杀", "临官 帝旺 沐浴 死", "长生 病 沐浴 沐浴",
       "炉中火 炉中火 海中金 路旁土", "戌亥 戌亥 戌亥 戌亥"},
      {"戊辰 己巳 乙亥 辛巳", "正财 偏财 日主 七杀", "冠带 沐浴 死 沐浴", "冠带 帝旺 死 死",
       "大林木 大林木 山头火 白蜡金", "戌亥 戌亥 申酉 申酉"},
      {"壬申 癸丑 丙午 甲午", "七杀 正官 日主 偏印", "病 养 帝旺 帝旺", "长生 冠带 帝旺 死",
       "剑锋金 桑柘木 天河水 沙中金", "戌亥 寅卯 寅卯 辰巳"},
      {"乙酉 丙戌 丁未 戊申", "偏印 劫财 日主 伤官", "长生 养 冠带 沐浴", "绝 墓 冠带 病",
       "泉中水 屋上土 天河水 大驿土", "午未 午未 寅卯 寅卯"},
      {"癸亥 甲子 戊戌 丁巳", "正财 七杀 日主 正印", "绝 胎 墓 临官", "帝旺 沐浴 墓 帝旺",
       "大海水 海中金 平地木 沙中土", "子丑 戌亥 辰巳 子丑"},
      {"庚辰 辛卯 己卯 壬申", "伤官 食神 日主 正财", "衰 病 病 沐浴", "养 绝 病 长生", "白蜡金 松柏木 城头土 剑锋金",
       "申酉 午未 申酉 戌亥"},
      {"己未 戊午 庚寅 辛巳", "正印 偏印 日主 劫财", "冠带 沐浴 绝 长生", "冠带 帝旺 绝 死",
       "天上火 天上火 松柏木 白蜡金", "子丑 子丑 午未 申酉"},
      {"丙子 庚子 辛丑 丁酉", "正官 劫财 日主 七杀", "长生 长生 养 临官", "胎 死 养 长生",
       "涧下水 壁上土 壁上土 山下火", "申酉 辰巳 辰巳 辰巳"},
      {"甲辰 丙寅 壬戌 癸卯", "食神 偏财 日主 劫财", "墓 病 冠带 死", "衰 长生 冠带 长生",
       "覆灯火 炉中火 大海水 金箔金", "寅卯 戌亥 子丑 辰巳"},
      {"辛亥 壬子 癸酉 己未", "偏印 劫财 日主 七杀", "帝旺 临官 病 墓", "沐浴 帝旺 病 冠带",
       "钗钏金 桑柘木 剑锋金 天上火", "寅卯 寅卯 戌亥 子丑"},
  };
  for (const Case& want : cases) {
    const ordered_json c = Chart(want.pillars, kExampleBirth, "");
    if (!c.is_object()) continue;
    EXPECT_EQ(Across(c, "pillar"), want.pillars);
    EXPECT_EQ(Across(c, "ten_god"), want.ten_gods) << want.pillars;
    EXPECT_EQ(Across(c, "growth"), want.growth) << want.pillars;
    EXPECT_EQ(Across(c, "self_growth"), want.self_growth) << want.pillars;
    EXPECT_EQ(Across(c, "nayin"), want.nayin) << want.pillars;
    EXPECT_EQ(Across(c, "void"), want.void_branches) << want.pillars;
  }
  // The day branch's hidden stems get ordinary ten gods, the day stem's own
  // among them being 比肩; a branch with two hidden stems keeps both.
  const ordered_json c = Chart("癸亥 甲子 戊戌 丁巳", kExampleBirth, "");
  ASSERT_TRUE(c.is_object());
  EXPECT_EQ(Hidden(c["pillars"][2]), "戊比肩 辛伤官 丁正印");
  EXPECT_EQ(Hidden(c["pillars"][0]), "壬偏财 甲七杀");
  EXPECT_EQ(Hidden(c["pillars"][1]), "癸正财");
}

// 命宫 at sums 2, 13, 14 and 24 of the month and hour numbers; 身宫 at sums
// of 3, 4, 12 (kept), 13 and 14 (less twelve); 胎元 and 胎息 across the ends
// of the stems and branches; one year stem of each 五虎遁 pair.
TEST(Chart, PalacesWhereTheirCountsWrap) {
  struct Case {
    const char *pillars, *fetal_origin, *fetal_breath, *life_palace, *body_palace;
  };
  const Case cases[] = {
      // 卯 month (2) and 子 hour (11): 命宫 at 13 is 寅; 身宫 2+1 is 辰.
      {"甲子 丁卯 戊子 壬子", "戊午", "癸丑", "丙寅", "戊辰"},
      // 辰 month (3) and 子 hour (11): 命宫 at 14 is 丑; 身宫 3+1 is 巳.
      {"甲子 戊辰 己亥 甲子", "己未", "甲寅", "丁丑", "己巳"},
      // 丑 month and 丑 hour (12 each): 命宫 at 24 is 卯; 身宫 12+2 is 卯.
      {"乙丑 己丑 庚戌 丁丑", "庚辰", "乙卯", "己卯", "己卯"},
      // 亥 month (10) and 寅 hour (1): 命宫 at 11 is 辰; 身宫 10+3 is 寅.
      {"癸卯 癸亥 丁巳 壬寅", "甲寅", "壬申", "丙辰", "甲寅"},
      // 子 month (11) and 子 hour: 命宫 at 22 is 巳; 身宫 11+1 stays 丑.
      {"丙午 庚子 辛酉 戊子", "辛卯", "丙辰", "癸巳", "辛丑"},
      // 寅 month and 寅 hour: 命宫 at 2 is 丑; 身宫 1+3 is 巳.
      {"壬申 壬寅 乙卯 戊寅", "癸巳", "庚戌", "癸丑", "乙巳"},
  };
  for (const Case& want : cases) {
    const ordered_json c = Chart(want.pillars, kExampleBirth, "");
    if (!c.is_object()) continue;
    EXPECT_EQ(Text(c["fetal_origin"]), want.fetal_origin) << want.pillars;
    EXPECT_EQ(Text(c["fetal_breath"]), want.fetal_breath) << want.pillars;
    EXPECT_EQ(Text(c["life_palace"]), want.life_palace) << want.pillars;
    EXPECT_EQ(Text(c["body_palace"]), want.body_palace) << want.pillars;
  }
}

// The luck's direction, span and start: the span from the second that
// holds the 节 (the table's), each second of it two minutes of life.
TEST(Chart, LuckSpanAndStart) {
  struct Case {
    const char* what;
    const char* pillars;
    long long birth;
    int second;
    const char* sex;
    bool forward;
    int years, months, days, hours, minutes;
    const char* start;
  };
  const Case cases[] = {
      // 19 days 588 minutes 12 seconds: the 12 seconds are 24 minutes.
      {"yin year, 乾造: back to 立春 1985-02-04 05:11:48", "乙丑 戊寅 癸巳 庚申", kExampleBirth, 0, "male", false, 6, 5,
       19, 0, 24, "1991-08-11 15:24"},
      // Born at 立春's own second: it has passed, so backward the span is nil
      // and forward it runs to 惊蛰 1985-03-05 23:16:22.
      {"at the 节's second, backward", "乙丑 戊寅 甲戌 丁卯", Minutes(1985, 2, 4, 5, 11), 48, "male", false, 0, 0, 0, 0,
       0, "1985-02-04 05:11"},
      {"at the 节's second, forward", "乙丑 戊寅 甲戌 丁卯", Minutes(1985, 2, 4, 5, 11), 48, "female", true, 9, 11, 0,
       9, 8, "1995-01-04 14:19"},
      // The minute after it: 12 seconds past, so 24 minutes of life.
      {"in the 节's minute, backward", "乙丑 戊寅 甲戌 丁卯", Minutes(1985, 2, 4, 5, 12), 0, "male", false, 0, 0, 0, 0,
       24, "1985-02-04 05:36"},
      {"in the 节's minute, forward", "乙丑 戊寅 甲戌 丁卯", Minutes(1985, 2, 4, 5, 12), 0, "female", true, 9, 11, 0, 8,
       44, "1995-01-04 13:56"},
      // Early January: back to last year's 大雪, 1999-12-07 21:47:28.
      {"back across the new year", "己卯 丙子 己未 庚午", Minutes(2000, 1, 2, 12, 0), 0, "male", false, 8, 6, 11, 1, 4,
       "2008-07-13 13:04"},
      // Late December: on to next year's 小寒, 1986-01-05 23:28:02; 1987-12-30
      // plus one month is 30 January, then 29 days and 22 hours on.
      {"forward across the new year", "乙丑 戊子 癸卯 戊午", Minutes(1985, 12, 30, 11, 29), 0, "female", true, 2, 1, 29,
       22, 4, "1988-02-29 09:33"},
      // On to 惊蛰 1990-03-06 04:19:17: under a year.
      {"yang year, 乾造: under a year", "庚午 戊寅 己巳 己巳", Minutes(1990, 3, 5, 10, 0), 0, "male", true, 0, 3, 1, 14,
       34, "1990-06-07 00:34"},
      // On to 立冬 1993-11-07 17:45:33; 1995-10-31 plus four months is 31
      // February 1996, so 29 February, then an hour and 6 minutes.
      {"yin year, 坤造: into a leap February", "癸酉 壬戌 乙酉 乙酉", Minutes(1993, 10, 31, 17, 45), 0, "female", true,
       2, 4, 0, 1, 6, "1996-02-29 18:51"},
      // Back to 立春 1990-02-04 10:14:00.
      {"yang year, 坤造: backward", "庚午 戊寅 己巳 己巳", Minutes(1990, 3, 5, 10, 0), 0, "female", false, 9, 7, 28, 20,
       0, "1999-11-03 06:00"},
  };
  for (const Case& want : cases) {
    const ordered_json c = Chart(want.pillars, want.birth, want.sex, want.second);
    if (!c.is_object()) continue;
    const ordered_json& luck = c["luck"];
    EXPECT_EQ(Text(luck["gender"]), want.sex) << want.what;
    EXPECT_EQ(luck["forward"], want.forward) << want.what;
    EXPECT_EQ(luck["span"], (ordered_json{{"years", want.years},
                                          {"months", want.months},
                                          {"days", want.days},
                                          {"hours", want.hours},
                                          {"minutes", want.minutes}}))
        << want.what;
    EXPECT_EQ(Text(luck["start"]), want.start) << want.what;
  }
}

// 交运 in the birth year: decade 0 is empty and decade 1 begins at age 1.
TEST(Chart, LuckUnderAYearLeavesDecadeZeroEmpty) {
  const ordered_json c = Chart("庚午 戊寅 己巳 己巳", Minutes(1990, 3, 5, 10, 0), "male");
  ASSERT_TRUE(c.is_object());
  const ordered_json& decades = c["luck"]["decades"];
  ASSERT_EQ(decades.size(), 11u);
  ExpectDecade(decades, {0, "", 1990, 1989, 1, 0});
  EXPECT_TRUE(decades[0]["years"].is_array());
  ExpectDecade(decades, {1, "己卯", 1990, 1999, 1, 10});
  ExpectDecade(decades, {10, "戊子", 2080, 2089, 91, 100});
  ExpectYear(decades[1]["years"][0], {1990, 1, "庚午", "庚午"});
  ExpectYear(decades[1]["years"][9], {1999, 10, "己卯", "己卯"});
}

// Forward from 壬戌: the decades pass 癸亥 to 甲子, the 小运 run on from the
// hour pillar 乙酉.
TEST(Chart, LuckForwardAcrossTheSixty) {
  const ordered_json c = Chart("癸酉 壬戌 乙酉 乙酉", Minutes(1993, 10, 31, 17, 45), "female");
  ASSERT_TRUE(c.is_object());
  const ordered_json& decades = c["luck"]["decades"];
  ASSERT_EQ(decades.size(), 11u);
  ExpectDecade(decades, {0, "", 1993, 1995, 1, 3});
  ExpectDecade(decades, {1, "癸亥", 1996, 2005, 4, 13});
  ExpectDecade(decades, {2, "甲子", 2006, 2015, 14, 23});
  ExpectDecade(decades, {10, "壬申", 2086, 2095, 94, 103});
  ExpectYear(decades[0]["years"][0], {1993, 1, "癸酉", "丙戌"});
  ExpectYear(decades[0]["years"][2], {1995, 3, "乙亥", "戊子"});
  ExpectYear(decades[2]["years"][0], {2006, 14, "丙戌", "己亥"});
}

TEST(Chart, WithoutSexNoLuck) {
  const ordered_json c = Chart(kExample, kExampleBirth, "");
  ASSERT_TRUE(c.is_object());
  EXPECT_TRUE(c.contains("luck"));
  EXPECT_TRUE(c["luck"].is_null());
  EXPECT_EQ(Text(c["life_palace"]), "癸未");
  const std::vector<std::string> lines = Lines(kExample, kExampleBirth, "");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().find("乾造"), std::string::npos);
  EXPECT_EQ(lines.front().find("坤造"), std::string::npos);
  EXPECT_EQ(lines.back(), "大运：未给性别，不排大运（需指定乾造或坤造）");
}

// The worked example drawn: the pillar table's rows all have one display
// width and each pillar's cells begin at its column's heading.
TEST(Chart, LinesAlignThePillarTable) {
  const std::vector<std::string> lines = Lines(kExample, kExampleBirth, "male");
  ASSERT_GT(lines.size(), 20u);
  EXPECT_NE(lines[0].find("节气"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("乾造"), std::string::npos) << lines[0];
  EXPECT_NE(Lines(kExample, kExampleBirth, "female").at(0).find("坤造"), std::string::npos);

  size_t heading = 0;
  while (heading < lines.size() && lines[heading].find("年柱") == std::string::npos) ++heading;
  size_t last = heading;
  while (last < lines.size() && lines[last].rfind("空亡", 0) != 0) ++last;
  ASSERT_LT(last, lines.size());
  const std::vector<std::string> labels = {"十神", "天干", "地支", "藏干", "", "", "纳音", "星运", "自坐", "空亡"};
  ASSERT_EQ(last - heading, labels.size());
  for (size_t row = heading; row <= last; ++row) {
    EXPECT_EQ(DisplayWidth(lines[row]), DisplayWidth(lines[heading])) << lines[row];
    if (row > heading && !labels[row - heading - 1].empty()) {
      EXPECT_EQ(lines[row].rfind(labels[row - heading - 1], 0), 0u) << lines[row];
    }
  }
  const std::string& top = lines[heading];
  const char* headings[] = {"年柱", "月柱", "日柱", "时柱"};
  const char* stems[] = {"乙", "戊", "癸", "庚"};
  const char* nayin[] = {"海中金", "城头土", "长流水", "石榴木"};
  const char* hidden[] = {"己七杀", "甲伤官", "丙正财", "庚正印"};
  for (int i = 0; i < 4; ++i) {
    const size_t column = ColumnOf(top, headings[i]);
    EXPECT_EQ(ColumnOf(lines[heading + 2], stems[i]), column) << headings[i];
    EXPECT_EQ(ColumnOf(lines[heading + 4], hidden[i]), column) << headings[i];
    EXPECT_EQ(ColumnOf(lines[heading + 7], nayin[i]), column) << headings[i];
  }
  EXPECT_EQ(lines[last + 1], "胎元：己巳　胎息：戊申　命宫：癸未　身宫：丁亥");
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  for (const char* part :
       {"6年5个月19天0小时", "交运：1991年8月11日15:24（中国民用时）", "丁丑", "1991-2000", "7-16岁", "流年", "小运"}) {
    EXPECT_NE(all.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

QueryOptions ChartOptions(std::optional<Sex> sex, PillarConvention convention = PillarConvention::kLunarMonths) {
  QueryOptions options;
  options.chart = true;
  options.sex = sex;
  options.convention = convention;
  return options;
}

// The chart in a query: its lines after the result's, its facts in the
// JSON, and its pillars always by the solar terms.
TEST(ChartQuery, FollowsTheResultAndKeepsItsOwnPillars) {
  const QueryInput worked{u"1985", u"2", u"23", u"15"};
  const QueryAnswer drawn = Ask(worked, ChartOptions(Sex::kMale));
  ASSERT_EQ(drawn.lines.size(), 9u);
  ASSERT_FALSE(drawn.chart_lines.empty());
  EXPECT_EQ(drawn.chart_lines.front(), "命盘（按节气排）　乾造");
  // With the facts asked for, they hold the chart in its lines' stead.
  const QueryAnswer answer = Ask(worked, ChartOptions(Sex::kMale), true);
  EXPECT_TRUE(answer.chart_lines.empty());
  const auto facts = testing::FactsJson(answer);
  const auto& chart = facts["chart"];
  EXPECT_EQ(chart["pillars"][2]["ten_god"], "日主");
  EXPECT_EQ(chart["luck"]["start"], "1991-08-11 15:24");
  EXPECT_EQ(chart["luck"]["decades"][1]["pillar"], "丁丑");
  // Born at 15:00 sharp, the first minute of the 申 hour: the chart says so.
  ASSERT_EQ(chart["near"].size(), 1u);
  EXPECT_EQ(chart["near"][0]["before"][3], "己未");
  EXPECT_EQ(chart["uncertain"], nlohmann::json::parse("[false,false,false,false]"));

  // 6:00 on 4 February 1985, after 立春 (5:12): by the lunar months the
  // result keeps 甲子 丁丑; the chart is 乙丑 戊寅.
  const QueryAnswer after_lichun = Ask({u"1985", u"2", u"4", u"6"}, ChartOptions(std::nullopt), true);
  const auto lichun = testing::FactsJson(after_lichun);
  EXPECT_EQ(lichun["pillars"]["year"]["stem"], "甲");
  EXPECT_EQ(lichun["chart"]["pillars"][0]["pillar"], "乙丑");
  EXPECT_EQ(lichun["chart"]["pillars"][1]["pillar"], "戊寅");
  EXPECT_TRUE(lichun["chart"]["luck"].is_null());
  EXPECT_EQ(Ask({u"1985", u"2", u"4", u"6"}, ChartOptions(std::nullopt)).chart_lines.back(),
            "大运：未给性别，不排大运（需指定乾造或坤造）");

  // With an uncertainty the chart marks the pillars it can change: an hour
  // either side of 5:00 reaches back into 立春's hour and the 寅 hour.
  QueryOptions uncertain = ChartOptions(Sex::kFemale);
  uncertain.uncertainty_minutes = 60;
  const auto marked = testing::Facts({u"1985", u"2", u"4", u"5"}, uncertain);
  EXPECT_EQ(marked["chart"]["uncertain"], nlohmann::json::parse("[true,true,false,true]"));
}

}  // namespace
}  // namespace velmora
