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

// Builds the reference the library's index is checked against: the query is asked with facts, and
// the year, month, day and hour pillars are read from those facts, each as stem then branch. The
// worked example gives "乙丑 戊寅 癸巳 庚申".
std::string PillarsOfFacts(const QueryInput& input, const QueryOptions& options) {
  const QueryAnswer answer = Ask(input, options, true);
  std::string text;
  for (const char* position : {"year", "month", "day", "hour"}) {
    const Value& pillar = answer.facts["pillars"][position];
    // A space goes only between pillars, so the text has no leading or trailing space and can be
    // compared with PillarsText directly.
    text += (text.empty() ? "" : " ") + pillar["stem"].Text() + pillar["branch"].Text();
  }
  return text;
}

// One round-trip case. `what` labels the failure through SCOPED_TRACE, and input and options are
// what the birth must keep and give back.
struct QueryCase {
  const char* what;
  QueryInput input;
  QueryOptions options;
};

// Each case sets a different group of options, so the round trip through BirthEntry has to carry
// every kind of choice, not just the date.
std::vector<QueryCase> QueryCases() {
  std::vector<QueryCase> cases;
  cases.push_back({"plain", {u"1985", u"2", u"23", u"15"}, {}});
  QueryOptions terms;
  terms.convention = PillarConvention::kSolarTerms;
  terms.minute = 30;
  terms.zi = ZiConvention::kSplit;
  terms.uncertainty_minutes = 20;
  // 1985-02-04 05:30 is used with the solar-terms convention, the split zi and a 20-minute
  // uncertainty, all in one case.
  cases.push_back({"solar terms, minute, split zi, uncertainty", {u"1985", u"2", u"4", u"5"}, terms});
  QueryOptions lunar;
  lunar.calendar = InputCalendar::kLunar;
  lunar.leap_month = true;
  lunar.clock = Clock::kUtc8;
  cases.push_back({"lunar leap month, utc8", {u"2020", u"4", u"1", u"12"}, lunar});
  QueryOptions place;
  // The dereference means the case depends on the built-in place list containing this name.
  place.birthplace = BirthplaceOf(*FindPlace("乌鲁木齐"));
  place.clock = Clock::kXinjiang;
  place.chart = true;
  cases.push_back({"a built-in place, the chart", {u"1985", u"2", u"23", u"13"}, place});
  QueryOptions longitude;
  // A hand-typed longitude has no name, so the birthplace's second field is empty.
  longitude.birthplace = Birthplace{*ReadLongitude(u"-74.5"), std::nullopt};
  longitude.clock = Clock::kSolar;
  cases.push_back({"a longitude typed by hand", {u"1990", u"7", u"1", u"0"}, longitude});
  return cases;
}

TEST(LibraryGlue, AQueryKeptAsABirthIsAskedTheSameAndIndexedByItsFacts) {
  for (const QueryCase& each : QueryCases()) {
    SCOPED_TRACE(each.what);
    // Each case goes through both directions: options to a stored birth, then the stored birth
    // back to a query.
    const Result<BirthEntry> birth = BirthEntryOf(each.input, each.options);
    ASSERT_TRUE(birth.ok()) << birth.error().message;
    const Result<SavedQuery> back = QueryOf(*birth);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back->input.year, each.input.year);
    // The whole options struct is compared, so a field dropped anywhere in the round trip fails
    // here.
    EXPECT_EQ(back->options, each.options);
    // The rebuilt query must print the same lines as the original when both are asked.
    EXPECT_EQ(Ask(back->input, back->options).lines, Ask(each.input, each.options).lines);
    const std::optional<FourPillars> pillars = QueryPillars(*birth);
    ASSERT_TRUE(pillars.has_value());
    // The index pillars must be the ones the query itself computes, not a separate calculation.
    EXPECT_EQ(PillarsText(pillars), PillarsOfFacts(each.input, each.options));
  }
}

TEST(LibraryGlue, TheSexReachesTheQueryOnlyWithTheChart) {
  BirthEntry birth;
  birth.year = 1985, birth.month = 2, birth.day = 23, birth.hour = 15;
  // Without the chart flag the sex given to QueryOf is dropped, and the query's sex stays unset.
  EXPECT_EQ(QueryOf(birth, Sex::kFemale)->options.sex, std::nullopt);
  birth.chart = true;
  EXPECT_EQ(QueryOf(birth, Sex::kFemale)->options.sex, Sex::kFemale);
}

TEST(LibraryGlue, KnownFactsOfTheWorkedExampleAndALunarDate) {
  BirthEntry birth;
  birth.year = 1985, birth.month = 2, birth.day = 23, birth.hour = 15;
  // The worked example gives its known pillars, its Gregorian date unchanged, and its display text
  // with the hour as "15时".
  EXPECT_EQ(PillarsText(QueryPillars(birth)), "乙丑 戊寅 癸巳 庚申");
  EXPECT_EQ(QuerySolarDate(birth), (Date{1985, 2, 23}));
  EXPECT_EQ(BirthText(birth), "1985-02-23 15时");

  // Lunar 2020 leap 4/1 is 2020-05-23.
  BirthEntry lunar;
  lunar.calendar = InputCalendar::kLunar;
  lunar.year = 2020, lunar.month = 4, lunar.day = 1, lunar.hour = 12, lunar.minute = 5;
  lunar.leap_month = true;
  EXPECT_EQ(QuerySolarDate(lunar), (Date{2020, 5, 23}));
  // A lunar birth is shown with the 农历 prefix, the leap month marked 闰, and the minute appended as
  // HH:MM.
  EXPECT_EQ(BirthText(lunar), "农历 2020-闰04-01 12:05");
}

TEST(LibraryGlue, APillarIsACyclePairOfTheCalendarsLists) {
  // These are valid stem-branch pairs of the sixty-pair cycle.
  for (const char* pillar : {"甲子", "乙丑", "癸亥", "癸巳", "庚申"}) EXPECT_TRUE(IsPillar(pillar)) << pillar;
  // Refused inputs: empty, a lone stem, pairs whose stem and branch never meet in the cycle, the
  // reversed order, an extra character, ASCII, and a trailing space.
  for (const char* text : {"", "乙", "甲丑", "乙子", "子甲", "乙丑乙", "ab", "乙丑 "})
    EXPECT_FALSE(IsPillar(text)) << text;
}

TEST(LibraryGlue, WhatCannotBeKeptOrAskedIsRefusedWithAReason) {
  // A year written in Chinese numerals is refused, and the message says an integer is wanted.
  EXPECT_NE(BirthEntryOf({u"一九八五", u"2", u"23", u"15"}, {}).error().message.find("整数"), std::string::npos);
  // The hour field takes only a whole hour; minutes go in their own option.
  EXPECT_FALSE(BirthEntryOf({u"1985", u"2", u"23", u"15:30"}, {}).ok());

  BirthEntry birth;
  birth.year = 1985, birth.month = 2, birth.day = 23, birth.hour = 15;
  BirthEntry clock = birth;
  clock.clock = "mars";
  // An unknown clock name is refused as kInvalid rather than falling back to a default.
  EXPECT_EQ(QueryOf(clock).error().kind, StoreError::Kind::kInvalid);
  BirthEntry place = birth;
  place.place = "无名之地";
  // A place that is neither built in nor given with a longitude cannot be asked.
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
  // 1644 is before the calendar's first year, so no pillars can be given.
  early.year = 1644;
  EXPECT_EQ(QueryPillars(early), std::nullopt);
  // Inside the wide range, read as the option queries read it.
  BirthEntry qing = birth;
  qing.year = 1850;
  // 1850 is inside the range the option queries use, so it gets pillars.
  EXPECT_NE(QueryPillars(qing), std::nullopt);
  BirthEntry no_leap = birth;
  no_leap.calendar = InputCalendar::kLunar;
  no_leap.leap_month = true;
  // A leap month in a year that has none has no solar date, so it gets no pillars.
  EXPECT_EQ(QueryPillars(no_leap), std::nullopt);
}

// The index is the pillars and date the saved query itself shows, by its own
// choices: every kind of choice a chart keeps, births in daylight-saving
// periods among them (where a chart or an uncertainty makes the query read
// Beijing time and take the hour off, while a plain query reads the clock).
TEST(LibraryGlue, TheIndexIsWhatTheSavedQueryShowsForEveryKindOfChoice) {
  struct Case {
    const char* what;
    BirthEntry birth;
  };
  // `minute` defaults to unset, so births without a minute keep it empty, as a hand-made
  // BirthEntry would.
  auto born = [](int year, int month, int day, int hour, std::optional<int> minute = std::nullopt) {
    BirthEntry birth;
    birth.year = year, birth.month = month, birth.day = day, birth.hour = hour, birth.minute = minute;
    return birth;
  };
  std::vector<Case> cases;
  cases.push_back({"plain, in daylight saving", born(1988, 7, 1, 13, 30)});
  // Each named clock is saved by its text name, the same words the clock option uses.
  for (const char* clock : {"beijing", "utc8", "xinjiang"}) {
    BirthEntry birth = born(1988, 7, 1, 13, 30);
    birth.clock = clock;
    cases.push_back({clock, birth});
  }
  BirthEntry chart = born(1988, 7, 1, 13, 30);
  chart.chart = true;
  cases.push_back({"the chart, in daylight saving", chart});
  BirthEntry late = born(1990, 5, 17, 23, 30);
  late.chart = true;
  cases.push_back({"the chart, late at night in daylight saving", late});
  BirthEntry uncertainty = born(1990, 5, 17, 23, 30);
  uncertainty.uncertainty_minutes = 30;
  cases.push_back({"an uncertainty, in daylight saving", uncertainty});
  BirthEntry readings = born(1988, 7, 1, 13, 30);
  readings.relations = true;
  readings.shensha = "常用";
  readings.flow_year = 2026;
  readings.flow_month = 3;
  cases.push_back({"the readings", readings});
  BirthEntry terms = born(1985, 2, 4, 5, 30);
  terms.pillars = PillarConvention::kSolarTerms;
  cases.push_back({"solar terms", terms});
  BirthEntry split = born(1990, 5, 17, 23, 10);
  split.zi = ZiConvention::kSplit;
  cases.push_back({"早晚子时 in daylight saving", split});
  BirthEntry lunar = born(2020, 4, 1, 12);
  lunar.calendar = InputCalendar::kLunar;
  lunar.leap_month = true;
  cases.push_back({"lunar leap month", lunar});
  BirthEntry lunar_summer = born(1988, 5, 18, 13, 30);
  lunar_summer.calendar = InputCalendar::kLunar;
  lunar_summer.chart = true;
  cases.push_back({"lunar, the chart, in daylight saving", lunar_summer});
  BirthEntry place = born(1985, 2, 23, 13);
  place.place = "乌鲁木齐";
  place.longitude = 87.6;
  place.clock = "xinjiang";
  cases.push_back({"a built-in place", place});
  BirthEntry longitude = born(1990, 7, 1, 0);
  longitude.longitude = -74.5;
  longitude.clock = "solar";
  cases.push_back({"a longitude", longitude});
  BirthEntry local = born(1901, 1, 1, 1);
  local.place = "哈尔滨";
  local.longitude = 126.65;
  local.clock = "local";
  cases.push_back({"local mean time", local});
  // Before 1899 and after 2052 the solar terms come from the wide range's own table.
  BirthEntry qing_terms = born(1711, 9, 25, 0);
  qing_terms.pillars = PillarConvention::kSolarTerms;
  cases.push_back({"solar terms in 1711", qing_terms});
  BirthEntry late_chart = born(2150, 6, 1, 12);
  late_chart.chart = true;
  cases.push_back({"the chart in 2150", late_chart});

  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // A male sex is given to every case; it reaches the query only for the charts, so charts and
    // plain births are both covered.
    const Result<SavedQuery> query = QueryOf(each.birth, Sex::kMale);
    ASSERT_TRUE(query.ok()) << query.error().message;
    const QueryAnswer shown = Ask(query->input, query->options, true);
    // A query that answers with an error has no facts to compare with, so the case stops here.
    ASSERT_TRUE(shown.HasResult()) << shown.message;
    const ChartIndex index = QueryIndex(each.birth);
    EXPECT_EQ(PillarsText(index.pillars), PillarsOfFacts(query->input, query->options));
    const Value& date = shown.facts["gregorian"];
    // The index's solar date must be the Gregorian date in the query's facts, even when the clock
    // moves the hour over midnight.
    EXPECT_EQ(index.solar_date, (Date{date["year"].Int(), date["month"].Int(), date["day"].Int()}));
  }
}

// A birth the query cannot read says which field and value it cannot.
TEST(LibraryGlue, AnIndexRefusalNamesTheFieldAndItsValue) {
  BirthEntry birth;
  birth.year = 1985, birth.month = 2, birth.day = 23, birth.hour = 15;
  struct Case {
    const char* what;
    // A plain function pointer is enough because each change is a lambda with no captures.
    void (*change)(BirthEntry&);
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {"an unknown clock", [](BirthEntry& b) { b.clock = "mars"; }, {"clock", "mars"}},
      {"an unknown place", [](BirthEntry& b) { b.place = "Atlantis"; }, {"place", "Atlantis", "longitude"}},
      {"the local clock without a place", [](BirthEntry& b) { b.clock = "local"; }, {"clock", "local", "longitude"}},
      {"the solar clock without a place", [](BirthEntry& b) { b.clock = "solar"; }, {"clock", "solar", "longitude"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    BirthEntry changed = birth;
    each.change(changed);
    const ChartIndex index = QueryIndex(changed);
    EXPECT_EQ(index.pillars, std::nullopt);
    // The refusal must name the field and its value, and, where a longitude would make the birth
    // readable, mention the longitude as well.
    for (const std::string& word : each.named) EXPECT_NE(index.refused.find(word), std::string::npos) << index.refused;
  }
}

}  // namespace
}  // namespace velmora
