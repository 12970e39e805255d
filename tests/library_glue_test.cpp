// The glue between the chart library and the query: a query kept as a saved
// birth and read back the same, and the library's index read off the facts
// of the query's own call.

#include "velmora/library_glue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/places.h"
#include "velmora/query.h"

namespace velmora {
namespace {

std::string PillarsOfFacts(const QueryInput& input, const QueryOptions& options) {
  const QueryAnswer answer = Ask(input, options, true);
  std::string text;
  for (const char* position : {"year", "month", "day", "hour"}) {
    const Value& pillar = answer.facts["pillars"][position];
    text += (text.empty() ? "" : " ") + pillar["stem"].Text() + pillar["branch"].Text();
  }
  return text;
}

struct QueryCase {
  const char* what;
  QueryInput input;
  QueryOptions options;
};

std::vector<QueryCase> QueryCases() {
  std::vector<QueryCase> cases;
  cases.push_back({"plain", {u"1985", u"2", u"23", u"15"}, {}});
  QueryOptions terms;
  terms.convention = PillarConvention::kSolarTerms;
  terms.minute = 30;
  terms.zi = ZiConvention::kSplit;
  terms.uncertainty_minutes = 20;
  cases.push_back({"solar terms, minute, split zi, uncertainty", {u"1985", u"2", u"4", u"5"}, terms});
  QueryOptions lunar;
  lunar.calendar = InputCalendar::kLunar;
  lunar.leap_month = true;
  lunar.clock = Clock::kUtc8;
  cases.push_back({"lunar leap month, utc8", {u"2020", u"4", u"1", u"12"}, lunar});
  QueryOptions place;
  place.birthplace = BirthplaceOf(*FindPlace("乌鲁木齐"));
  place.clock = Clock::kXinjiang;
  place.chart = true;
  cases.push_back({"a built-in place, the chart", {u"1985", u"2", u"23", u"13"}, place});
  QueryOptions longitude;
  longitude.birthplace = Birthplace{*ReadLongitude(u"-74.5"), std::nullopt};
  longitude.clock = Clock::kSolar;
  cases.push_back({"a longitude typed by hand", {u"1990", u"7", u"1", u"0"}, longitude});
  return cases;
}

TEST(LibraryGlue, AQueryKeptAsABirthIsAskedTheSameAndIndexedByItsFacts) {
  for (const QueryCase& each : QueryCases()) {
    SCOPED_TRACE(each.what);
    const Result<BirthEntry> birth = BirthEntryOf(each.input, each.options);
    ASSERT_TRUE(birth.ok()) << birth.error().message;
    const Result<SavedQuery> back = QueryOf(*birth);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back->input.year, each.input.year);
    EXPECT_EQ(back->options, each.options);
    EXPECT_EQ(Ask(back->input, back->options).lines, Ask(each.input, each.options).lines);
    const std::optional<FourPillars> pillars = QueryPillars(*birth);
    ASSERT_TRUE(pillars.has_value());
    EXPECT_EQ(PillarsText(pillars), PillarsOfFacts(each.input, each.options));
  }
}

TEST(LibraryGlue, TheSexReachesTheQueryOnlyWithTheChart) {
  BirthEntry birth;
  birth.year = 1985, birth.month = 2, birth.day = 23, birth.hour = 15;
  EXPECT_EQ(QueryOf(birth, Sex::kFemale)->options.sex, std::nullopt);
  birth.chart = true;
  EXPECT_EQ(QueryOf(birth, Sex::kFemale)->options.sex, Sex::kFemale);
}

TEST(LibraryGlue, KnownFactsOfTheWorkedExampleAndALunarDate) {
  BirthEntry birth;
  birth.year = 1985, birth.month = 2, birth.day = 23, birth.hour = 15;
  EXPECT_EQ(PillarsText(QueryPillars(birth)), "乙丑 戊寅 癸巳 庚申");
  EXPECT_EQ(QuerySolarDate(birth), (Date{1985, 2, 23}));
  EXPECT_EQ(BirthText(birth), "1985-02-23 15时");

  // Lunar 2020 leap 4/1 is 2020-05-23.
  BirthEntry lunar;
  lunar.calendar = InputCalendar::kLunar;
  lunar.year = 2020, lunar.month = 4, lunar.day = 1, lunar.hour = 12, lunar.minute = 5;
  lunar.leap_month = true;
  EXPECT_EQ(QuerySolarDate(lunar), (Date{2020, 5, 23}));
  EXPECT_EQ(BirthText(lunar), "农历 2020-闰04-01 12:05");
}

TEST(LibraryGlue, APillarIsACyclePairOfTheCalendarsLists) {
  for (const char* pillar : {"甲子", "乙丑", "癸亥", "癸巳", "庚申"}) EXPECT_TRUE(IsPillar(pillar)) << pillar;
  for (const char* text : {"", "乙", "甲丑", "乙子", "子甲", "乙丑乙", "ab", "乙丑 "})
    EXPECT_FALSE(IsPillar(text)) << text;
}

TEST(LibraryGlue, WhatCannotBeKeptOrAskedIsRefusedWithAReason) {
  EXPECT_NE(BirthEntryOf({u"一九八五", u"2", u"23", u"15"}, {}).error().message.find("整数"), std::string::npos);
  EXPECT_FALSE(BirthEntryOf({u"1985", u"2", u"23", u"15:30"}, {}).ok());

  BirthEntry birth;
  birth.year = 1985, birth.month = 2, birth.day = 23, birth.hour = 15;
  BirthEntry clock = birth;
  clock.clock = "mars";
  EXPECT_EQ(QueryOf(clock).error().kind, StoreError::Kind::kInvalid);
  BirthEntry place = birth;
  place.place = "无名之地";
  EXPECT_EQ(QueryOf(place).error().kind, StoreError::Kind::kInvalid);
  // An unknown name with its longitude is asked at that longitude, by that name.
  place.longitude = 100.25;
  const Result<SavedQuery> named = QueryOf(place);
  ASSERT_TRUE(named.ok());
  EXPECT_EQ(named->options.birthplace->longitude.degrees, 100.25);
  EXPECT_EQ(named->options.birthplace->name, u"无名之地");

  // Outside the calendar's range, and a leap month the year does not have:
  // no pillars, so the library refuses the birth.
  BirthEntry early = birth;
  early.year = 1644;
  EXPECT_EQ(QueryPillars(early), std::nullopt);
  // Inside the wide range, read as the option queries read it.
  BirthEntry qing = birth;
  qing.year = 1850;
  EXPECT_NE(QueryPillars(qing), std::nullopt);
  BirthEntry no_leap = birth;
  no_leap.calendar = InputCalendar::kLunar;
  no_leap.leap_month = true;
  EXPECT_EQ(QueryPillars(no_leap), std::nullopt);
}

}  // namespace
}  // namespace velmora
