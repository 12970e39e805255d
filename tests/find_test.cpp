// The reverse lookup (八字反查): the intervals it gives hold the pillars asked
// and no more (a forward query at each start, and just before it, says
// so), under every clock and 子 convention; the births the forward query
// reads are found again; impossible pillars are refused with the rule.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/query_test_support.h"

namespace velmora {
namespace {

// a / b rounded down, for times before 1970 too.
long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Minutes since 1970 of a civil date and time, and back (a clock read as
// if it were UTC, as the calendar's scripts count).
long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

struct Civil {
  int year, month, day, hour, minute;
};

Civil CivilOf(long long minutes) {
  long long days = FloorDiv(minutes, 1440);
  const int in_day = static_cast<int>(minutes - days * 1440);
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d, in_day / 60, in_day % 60};
}

// "YYYY-MM-DD HH:MM:SS" as seconds since 1970.
long long SecondsOf(const std::string& text) {
  int y, mo, d, h, mi, s;
  EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << text;
  return (DaysFromCivil(y, mo, d) * 1440 + h * 60 + mi) * 60 + s;
}

// The four pillars a forward query by the solar terms gives at clock minute
// `minutes`, "乙丑 戊寅 癸巳 庚申"; empty when it gives none (a clock time
// that did not exist, a time outside the range).
std::string PillarsAt(long long minutes, QueryOptions options) {
  const Civil c = CivilOf(minutes);
  options.convention = PillarConvention::kSolarTerms;
  options.minute = c.minute;
  const QueryAnswer answer = Ask(
      testing::Input(std::to_string(c.year), std::to_string(c.month), std::to_string(c.day), std::to_string(c.hour)),
      options, true);
  if (!answer.HasResult()) return "";
  const Value& p = answer.facts["pillars"];
  std::string text;
  for (const char* which : {"year", "month", "day", "hour"}) {
    if (!text.empty()) text += ' ';
    text += p[which]["stem"].Text() + p[which]["branch"].Text();
  }
  return text;
}

// The first three pillars of four.
std::string ThreeOf(const std::string& four) { return four.substr(0, four.rfind(' ')); }

struct Clocked {
  const char* what;
  QueryOptions options;
};

std::vector<Clocked> EveryWayToRead() {
  std::vector<Clocked> ways;
  QueryOptions o;
  ways.push_back({"Beijing time", o});
  o.zi = ZiConvention::kSplit;
  ways.push_back({"Beijing time, 早晚子时", o});
  o = {};
  o.clock = Clock::kUtc8;
  ways.push_back({"UTC+8", o});
  o.clock = Clock::kXinjiang;
  o.birthplace = testing::PlaceAt(u"87.6", u"乌鲁木齐");
  ways.push_back({"Xinjiang time at Ürümqi", o});
  o = {};
  o.birthplace = testing::PlaceAt(u"126.63");
  o.zi = ZiConvention::kSplit;
  ways.push_back({"Beijing time at 126.63° E, 早晚子时", o});
  o = {};
  o.clock = Clock::kSolar;
  o.birthplace = testing::PlaceAt(u"-0.12");
  ways.push_back({"true solar time at 0.12° W", o});
  o.clock = Clock::kLocal;
  o.birthplace = testing::PlaceAt(u"104.07");
  ways.push_back({"local mean time at 104.07° E", o});
  return ways;
}

// Births across the range, by the minute, the same on every run.
std::vector<long long> Births(int count) {
  std::mt19937 random(20261215);
  const long long first = DaysFromCivil(1901, 1, 2) * 1440, last = DaysFromCivil(2050, 12, 30) * 1440;
  std::uniform_int_distribution<long long> minute(first, last);
  std::vector<long long> births;
  for (int i = 0; i < count; ++i) births.push_back(minute(random));
  // Near a 节, where an hour is cut: 1985-03-05 惊蛰 at 23:16:22, 1928-12-07 大雪 before UTC+8.
  births.push_back(DaysFromCivil(1985, 3, 5) * 1440 + 23 * 60 + 5);
  births.push_back(DaysFromCivil(1985, 3, 5) * 1440 + 23 * 60 + 20);
  births.push_back(DaysFromCivil(1985, 2, 4) * 1440 + 5 * 60 + 10);
  births.push_back(DaysFromCivil(2050, 12, 31) * 1440 + 23 * 60 + 59);
  births.push_back(DaysFromCivil(1901, 1, 1) * 1440);
  return births;
}

// Checks the intervals of `pillars` against the forward query: each holds
// the pillars from its start, and has others just before it (but at the
// range's start); one holds the birth at minute `birth`.
void CheckIntervals(const std::string& pillars, const QueryOptions& options, bool four, long long birth,
                    const char* what) {
  // The births are drawn from 1901-2050 (on clocks that can read them in
  // the years either side): the lookup searches those years.
  QueryOptions years = options;
  years.find_from = 1900;
  years.find_to = 2051;
  const FindAnswer found = FindBirths(Utf8ToUtf16(pillars), years);
  ASSERT_TRUE(found.HasResult()) << what << ' ' << pillars << ": " << found.refused << found.message << found.error;
  bool holds_birth = false;
  long long previous_end = std::numeric_limits<long long>::min();
  for (const Value& interval : found.facts["intervals"].Items()) {
    const long long from = SecondsOf(interval["from"].Text()), to = SecondsOf(interval["to"].Text());
    ASSERT_LT(from, to) << what << ' ' << pillars;
    EXPECT_LE(previous_end, from) << what << ' ' << pillars << ": intervals in time order, apart";
    previous_end = to;
    holds_birth = holds_birth || (from <= birth * 60 && birth * 60 < to);
    // The first whole minute of the interval, and the one before its start.
    // The forward query compares a 节 with its first whole minute of China
    // civil time (the solar-term table's minute), which on another clock
    // falls up to a minute after the 节 itself: there the first minute
    // probed is the next one.
    const bool table_minute =
        interval["from_reason"].Text() == "节" && options.clock.value_or(Clock::kBeijing) != Clock::kBeijing;
    const long long start = FloorDiv(from + 59, 60) + (table_minute ? 1 : 0);
    auto forward = [&](long long minute) {
      const std::string p = PillarsAt(minute, options);
      return four ? p : p.empty() ? p : ThreeOf(p);
    };
    if (start * 60 < to) {
      const std::string at = forward(start);
      if (!at.empty()) {
        EXPECT_EQ(at, pillars) << what << ": from " << interval["from"].Text();
      }
    }
    if (interval["from_reason"].Text() != "范围开始") {
      const std::string before = forward(FloorDiv(from + 59, 60) - 1);
      if (!before.empty()) {
        EXPECT_NE(before, pillars) << what << ": before " << interval["from"].Text();
      }
    }
    const long long last = FloorDiv(to + 59, 60) - 1;  // the last whole minute before the end
    if (last * 60 >= from) {
      const std::string at = forward(last);
      if (!at.empty()) {
        EXPECT_EQ(at, pillars) << what << ": to " << interval["to"].Text();
      }
    }
  }
  EXPECT_TRUE(holds_birth) << what << ' ' << pillars << " not found at minute " << birth;
}

TEST(ReverseLookup, FindsEveryForwardBirthAndOnlyItsPillars) {
  for (const Clocked& way : EveryWayToRead()) {
    for (const long long birth : Births(100)) {
      const std::string pillars = PillarsAt(birth, way.options);
      if (pillars.empty()) continue;
      CheckIntervals(pillars, way.options, true, birth, way.what);
      CheckIntervals(ThreeOf(pillars), way.options, false, birth, way.what);
    }
  }
}

// The cases people ask about, each with the interval it must give.
TEST(ReverseLookup, GivesEachBoundaryItsReason) {
  struct Case {
    const char* what;
    const char* pillars;
    ZiConvention zi;
    const char* from;
    const char* to;
    const char* from_reason;
    const char* to_reason;
    const char* from_term;
    const char* to_term;
  };
  const Case cases[] = {
      {"a whole 时辰", "乙丑 戊寅 癸巳 庚申", ZiConvention::kAt23, "1985-02-23 15:00:00", "1985-02-23 17:00:00", "时辰",
       "时辰", nullptr, nullptr},
      {"one string", "乙丑戊寅癸巳庚申", ZiConvention::kAt23, "1985-02-23 15:00:00", "1985-02-23 17:00:00", "时辰",
       "时辰", nullptr, nullptr},
      {"an hour cut by 惊蛰, before it", "乙丑 戊寅 甲辰 甲子", ZiConvention::kAt23, "1985-03-05 23:00:00",
       "1985-03-05 23:16:22", "子时换日", "节", nullptr, "惊蛰"},
      {"an hour cut by 惊蛰, after it", "乙丑 己卯 甲辰 甲子", ZiConvention::kAt23, "1985-03-05 23:16:22",
       "1985-03-06 01:00:00", "节", "时辰", "惊蛰", nullptr},
      {"three pillars: the day from 23:00", "乙丑 戊寅 癸巳", ZiConvention::kAt23, "1985-02-22 23:00:00",
       "1985-02-23 23:00:00", "子时换日", "子时换日", nullptr, nullptr},
      {"three pillars under 早晚子时: the day from midnight", "乙丑 戊寅 癸巳", ZiConvention::kSplit,
       "1985-02-23 00:00:00", "1985-02-24 00:00:00", "子时换日", "子时换日", nullptr, nullptr},
      {"早晚子时: 23:00–24:00 under the day it keeps", "乙丑 戊寅 癸巳 甲子", ZiConvention::kSplit,
       "1985-02-23 23:00:00", "1985-02-24 00:00:00", "时辰", "子时换日", nullptr, nullptr},
      {"早晚子时: the early 子 hour", "乙丑 戊寅 癸巳 壬子", ZiConvention::kSplit, "1985-02-23 00:00:00",
       "1985-02-23 01:00:00", "子时换日", "时辰", nullptr, nullptr},
      {"立春 turns the year inside an hour, after it", "乙丑 戊寅 甲戌 丁卯", ZiConvention::kAt23,
       "1985-02-04 05:11:48", "1985-02-04 07:00:00", "节", "时辰", "立春", nullptr},
      {"立春 turns the year inside an hour, before it", "甲子 丁丑 甲戌 丁卯", ZiConvention::kAt23,
       "1985-02-04 05:00:00", "1985-02-04 05:11:48", "时辰", "节", nullptr, "立春"},
      {"the range's start", "甲申 丁丑 乙酉 丙子", ZiConvention::kAt23, "1645-01-28 00:00:00", "1645-01-28 01:00:00",
       "范围开始", "时辰", nullptr, nullptr},
      {"the range's end", "庚子 戊子 壬辰 庚子", ZiConvention::kAt23, "2200-12-31 23:00:00", "2201-01-01 00:00:00",
       "子时换日", "范围结束", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    QueryOptions options;
    options.zi = c.zi;
    const FindAnswer found = FindBirths(Utf8ToUtf16(c.pillars), options);
    ASSERT_TRUE(found.HasResult()) << c.what << ": " << found.refused;
    bool seen = false;
    for (const Value& interval : found.facts["intervals"].Items()) {
      if (interval["from"].Text() != c.from) continue;
      seen = true;
      EXPECT_EQ(interval["to"].Text(), c.to) << c.what;
      EXPECT_EQ(interval["from_reason"].Text(), c.from_reason) << c.what;
      EXPECT_EQ(interval["to_reason"].Text(), c.to_reason) << c.what;
      EXPECT_EQ(interval["from_term"].IsNull(), c.from_term == nullptr) << c.what;
      if (c.from_term) {
        EXPECT_EQ(interval["from_term"].Text(), c.from_term) << c.what;
      }
      EXPECT_EQ(interval["to_term"].IsNull(), c.to_term == nullptr) << c.what;
      if (c.to_term) {
        EXPECT_EQ(interval["to_term"].Text(), c.to_term) << c.what;
      }
      EXPECT_EQ(interval["seconds"].Number(), double(SecondsOf(c.to) - SecondsOf(c.from))) << c.what;
    }
    EXPECT_TRUE(seen) << c.what << ": no interval from " << c.from;
  }
}

// On Beijing time an interval across a change of the clocks keeps its real
// length, and its line says the clock moved: 1988's daylight saving began
// on 17 April at 2:00 and ended on 11 September at 2:00 (back to 1:00).
TEST(ReverseLookup, SaysWhenTheClockMovedInsideAnInterval) {
  const struct {
    const char* pillars;
    const char* from;
    const char* to;
    const char* line_says;
  } cases[] = {
      {"戊辰 丙辰 壬寅 辛丑", "1988-04-17 01:00:00", "1988-04-17 04:00:00", "共2小时（其间夏令时开始，时钟拨快1小时）"},
      {"戊辰 辛酉 己巳 甲子", "1988-09-11 00:00:00", "1988-09-11 01:00:00", "共2小时（其间夏令时结束，时钟拨回1小时）"},
  };
  for (const auto& c : cases) {
    QueryOptions years;
    years.find_from = 1901;
    years.find_to = 2050;
    const FindAnswer found = FindBirths(Utf8ToUtf16(c.pillars), years);
    ASSERT_TRUE(found.HasResult()) << c.pillars;
    const Value& interval = found.facts["intervals"][1];
    EXPECT_EQ(interval["from"].Text(), c.from) << c.pillars;
    EXPECT_EQ(interval["to"].Text(), c.to) << c.pillars;
    EXPECT_EQ(interval["seconds"].Number(), 7200) << c.pillars;
    ASSERT_EQ(found.lines.size(), 4u) << c.pillars;
    EXPECT_NE(found.lines[2].find(c.line_says), std::string::npos) << found.lines[2];
  }
}

TEST(ReverseLookup, RefusesWhatNoBirthCanHaveWithTheRule) {
  struct Case {
    const char* pillars;
    ZiConvention zi;
    const char* says;
  };
  const Case cases[] = {
      {"辛巳 壬午 甲子 甲子", ZiConvention::kAt23, "五虎遁（丙辛之岁寻庚上）：辛年的午月是甲午，不会是壬午"},
      {"乙丑 戊寅 癸巳 甲申", ZiConvention::kAt23, "五鼠遁（戊癸何方发，壬子是真途）：癸日的申时是庚申"},
      {"乙丑 戊寅 癸巳 甲子", ZiConvention::kAt23, "若按早晚子时，当日的晚子时才是甲子"},
      {"乙丑 戊寅 癸巳 丙子", ZiConvention::kSplit, "晚子时按早晚子时天干随次日，是甲子"},
      {"甲丑 丙寅 甲子", ZiConvention::kAt23, "阳干只配阳支"},
      {"乙丑 戊寅", ZiConvention::kAt23, "不是三柱或四柱干支"},
      {"乙丑 戊寅 癸巳 庚x", ZiConvention::kAt23, "“x”不是地支"},
  };
  for (const Case& c : cases) {
    QueryOptions options;
    options.zi = c.zi;
    const FindAnswer found = FindBirths(Utf8ToUtf16(c.pillars), options);
    EXPECT_FALSE(found.HasResult()) << c.pillars;
    EXPECT_NE(found.refused.find(c.says), std::string::npos) << c.pillars << ": " << found.refused;
    EXPECT_EQ(found.facts["refused"].Text(), found.refused) << c.pillars;
    EXPECT_TRUE(found.facts["intervals"].Items().empty()) << c.pillars;
  }
  // A long text is echoed by its start.
  const FindAnswer long_text = FindBirths(std::u16string(5000, u'乙'));
  EXPECT_TRUE(long_text.refused.starts_with("“乙乙乙")) << long_text.refused;
  EXPECT_NE(long_text.refused.find("乙…”不是三柱或四柱干支"), std::string::npos) << long_text.refused;
}

TEST(ReverseLookup, NamesTheNearestYearsOutsideWhenNothingMatches) {
  // 甲午年丙寅月 is February 1954 and 2014; no 戊寅 day falls in either.
  QueryOptions years;
  years.find_from = 1901;
  years.find_to = 2050;
  const FindAnswer found = FindBirths(u"甲午 丙寅 戊寅", years);
  ASSERT_TRUE(found.HasResult()) << found.refused;
  EXPECT_TRUE(found.facts["intervals"].Items().empty());
  EXPECT_EQ(found.facts["nearest_outside"]["before"].Number(), 1894);
  EXPECT_EQ(found.facts["nearest_outside"]["after"].Number(), 2074);
  EXPECT_NE(found.lines.back().find("1894年与2074年"), std::string::npos) << found.lines.back();
}

TEST(ReverseLookup, RefusesAClockWithoutTheBirthplaceItNeeds) {
  QueryOptions options;
  options.clock = Clock::kSolar;
  const FindAnswer found = FindBirths(u"乙丑 戊寅 癸巳 庚申", options);
  EXPECT_TRUE(found.facts.IsNull());
  EXPECT_NE(found.message.find("需要出生地"), std::string::npos) << found.message;
}

}  // namespace
}  // namespace velmora
