// The typed facts (velmora/facts.h): the reader fills them from the
// calendar's answer, and a key the calendar renamed or dropped, or a value
// of another kind, is an error that names the key.

#include <gtest/gtest.h>

#include <functional>

#include "query/script_lists.h"
#include "velmora/almanac.h"
#include "velmora/facts.h"
#include "velmora/query.h"

namespace velmora {
namespace {

// Sets every option whose part the reader parses: a chart for a male birth, so that luck is
// reckoned, plus relations, the default shensha set, a flowing year and month, and a 30-minute
// uncertainty. The tests below check against these exact values, for example flow->month 3 and
// uncertainty->minutes 30.
QueryOptions AllReadings() {
  QueryOptions options;
  options.chart = true;
  options.sex = Sex::kMale;
  options.relations = true;
  options.shensha_set = std::string(kDefaultShenshaSet);
  options.flow_year = 2026;
  options.flow_month = 3;
  options.uncertainty_minutes = 30;
  return options;
}

// The third argument to Ask is true here and in every test that reads answer.facts. ReadFacts
// throws FactsError on any malformed key, so reaching the expectations means every part parsed.
TEST(FactsReader, ReadsEveryPartOfAnAnswer) {
  const QueryAnswer answer = Ask({u"1985", u"2", u"23", u"15"}, AllReadings(), true);
  ASSERT_TRUE(answer.HasResult()) << answer.message << answer.error;
  const Facts facts = ReadFacts(answer.facts);
  EXPECT_EQ(facts.gregorian.year, 1985);
  EXPECT_EQ(facts.gregorian.weekday, "星期六");
  EXPECT_EQ(facts.lunar.day_name, "初四");
  // The pillars run in year, month, day, hour order. So index 2 is the day pillar, which is why
  // its ten_god is 日主 rather than a ten-god name.
  EXPECT_EQ(facts.pillars[0].Text() + facts.pillars[1].Text() + facts.pillars[2].Text() + facts.pillars[3].Text(),
            "乙丑戊寅癸巳庚申");
  ASSERT_TRUE(facts.chart);
  const Chart& chart = *facts.chart;
  EXPECT_EQ(chart.convention, PillarConvention::kSolarTerms);
  EXPECT_EQ(chart.pillars[2].ten_god, "日主");
  EXPECT_EQ(chart.pillars[0].void_branches, "戌亥");
  EXPECT_EQ(chart.pillars[3].hidden.size(), 3u);
  ASSERT_TRUE(chart.pillars[3].shensha);
  EXPECT_EQ(chart.pillars[3].shensha->front(), "天乙贵人");
  ASSERT_TRUE(chart.luck);
  EXPECT_EQ(chart.luck->gender, Sex::kMale);
  // This birth is male in an 乙 year, and the test expects the luck to run backward from the month
  // pillar 戊寅.
  EXPECT_FALSE(chart.luck->forward);
  EXPECT_EQ(chart.luck->span.years, 6);
  // The test expects 11 entries although the default is 10 decades. decades[1] holds the first
  // pillar stepped back from 戊寅 (丁丑), so entry 0 comes before the luck proper.
  EXPECT_EQ(chart.luck->decades.size(), 11u);
  EXPECT_EQ(chart.luck->decades[1].pillar, "丁丑");
  // The birth is at 15:00, at the start of the 申 hour. With 30 minutes either side the time
  // reaches 14:30, which falls in the 未 hour, so only the hour pillar (index 3) is marked
  // uncertain.
  EXPECT_EQ((std::array<bool, 4>{false, false, false, true}), chart.uncertain);
  ASSERT_TRUE(chart.running && chart.relations);
  // 丙午 is the pillar of flow_year 2026.
  EXPECT_EQ(chart.running->annual, "丙午");
  const Relation& first = chart.relations->front();
  // The first relation expected is 乙 in the year stem with 庚 in the hour stem, combining to 金.
  // members[1] is therefore the hour stem.
  EXPECT_EQ(first.type, "五合");
  EXPECT_EQ(first.element, "金");
  ASSERT_EQ(first.members.size(), 2u);
  EXPECT_EQ(first.members[1].pillar, PillarRole::kHour);
  EXPECT_EQ(first.members[1].part, PillarPart::kStem);
  EXPECT_EQ(chart.shensha_set, "常用");
  // 1985-02-23 is day 20 of the 寅 month, 甲's.
  EXPECT_EQ(chart.ruling_stem.stem, "甲");
  EXPECT_EQ(chart.ruling_stem.element, "木");
  EXPECT_EQ(chart.ruling_stem.day, 20);
  // These three parts appear only because AllReadings asks for a clock basis, an uncertainty and a
  // flow. The Beijing clock with no birthplace gives no true-solar correction.
  ASSERT_TRUE(facts.basis && facts.uncertainty && facts.flow);
  EXPECT_EQ(facts.basis->clock, Clock::kBeijing);
  EXPECT_EQ(facts.basis->jie_after.term, "惊蛰");
  EXPECT_EQ(facts.basis->conventions.shensha, "常用");
  EXPECT_FALSE(facts.basis->true_solar_correction);
  EXPECT_EQ(facts.uncertainty->minutes, 30);
  EXPECT_EQ(facts.flow->months.size(), 12u);
  EXPECT_EQ(facts.flow->month, 3);
  ASSERT_TRUE(facts.flow->days);
  // Flow month 3 is expected to open on 2026-04-05. ReadsAChosenDayAndTheSchools builds on this:
  // day 3 of it is 2026-04-07.
  EXPECT_EQ(facts.flow->days->front().date, "2026-04-05");
  // Without the chart, the readings stand beside the facts.
  QueryOptions alone = AllReadings();
  alone.chart = false;
  // With chart off, relations and shensha are read from the top level of the facts instead of from
  // chart.
  const Facts plain = ReadFacts(Ask({u"1985", u"2", u"23", u"15"}, alone, true).facts);
  EXPECT_FALSE(plain.chart);
  ASSERT_TRUE(plain.relations && plain.shensha);
  EXPECT_EQ(plain.shensha->set, "常用");
}

// A 流日 chosen, and the school choices the answer names: every reckoning's
// name is one the reader knows.
TEST(FactsReader, ReadsAChosenDayAndTheSchools) {
  // Each option here moves away from its default, so that every convention the answer names must
  // be one the reader maps to an enum or value.
  QueryOptions options = AllReadings();
  options.flow_day = 3;
  options.luck = LuckReckoning::kShichen;
  options.luck_month_end = LuckMonthEnd::kRoll;
  options.decades = 8;
  options.relation_set = "全";
  options.wuwei = WuweiElement::kFire;
  const Facts facts = ReadFacts(Ask({u"1985", u"2", u"23", u"15"}, options, true).facts);
  ASSERT_TRUE(facts.flow && facts.flow->day);
  const FlowChosenDay& day = *facts.flow->day;
  EXPECT_EQ(day.day, 3);
  EXPECT_EQ(day.date, "2026-04-07");
  EXPECT_EQ(day.daily, "辛亥");
  ASSERT_EQ(day.hours.size(), 12u);
  EXPECT_EQ(day.hours[0].branch, "子");
  // The hours start at the 子 hour, beginning at 23:00 the evening before. For a 辛亥 day the 子 hour
  // pillar is 戊子, and the twelfth hour is 己亥.
  EXPECT_EQ(day.hours[0].pillar, "戊子");
  EXPECT_EQ(day.hours[0].from, "23:00");
  EXPECT_EQ(day.hours[11].pillar, "己亥");
  ASSERT_TRUE(facts.basis);
  const ConventionsFacts& c = facts.basis->conventions;
  EXPECT_EQ(c.luck, LuckReckoning::kShichen);
  EXPECT_EQ(c.luck_month_end, LuckMonthEnd::kRoll);
  EXPECT_EQ(c.luck_decades, 8);
  EXPECT_EQ(c.relations, "全");
  EXPECT_EQ(c.wuwei, WuweiElement::kFire);
  // Without a day chosen, none; with the usual choices, no relation set named.
  const Facts plain = ReadFacts(Ask({u"1985", u"2", u"23", u"15"}, AllReadings(), true).facts);
  EXPECT_FALSE(plain.flow->day);
  // relations and wuwei are optional and stay empty when not chosen. luck_decades is always
  // present, with 10 as its default.
  EXPECT_FALSE(plain.basis->conventions.relations || plain.basis->conventions.wuwei);
  EXPECT_EQ(plain.basis->conventions.luck_decades, 10);
}

// Empty options fall back to the lunar-month convention, and every optional part is left out.
TEST(FactsReader, PlainQueryHasNoOptionFacts) {
  const Facts facts = ReadFacts(Ask({u"1985", u"2", u"23", u"15"}, {}, true).facts);
  EXPECT_EQ(facts.convention, PillarConvention::kLunarMonths);
  EXPECT_FALSE(facts.solar_term || facts.true_solar_time || facts.chart || facts.basis || facts.uncertainty);
}

// The facts with the value at `path` changed by `change`.
Value Changed(Value value, std::vector<std::string> path, const std::function<void(Value&)>& change) {
  // The path is used up, so the change is applied to this copy and returned.
  if (path.empty()) {
    change(value);
    return value;
  }
  // Rebuilds a container of the same kind, copying every element except the one on the path.
  Value out = value.IsList() ? Value(Value::List()) : Value(Value::Members());
  if (value.IsList()) {
    // List positions are matched as decimal strings, so "2" in a path selects value[2].
    for (std::size_t i = 0; i < value.size(); ++i)
      out.Append(std::to_string(i) == path.front() ? Changed(value[i], {path.begin() + 1, path.end()}, change)
                                                   : value[i]);
    return out;
  }
  // When the key matches, it is the last step of the path and change is an empty std::function,
  // the member is left out. That is how drop removes a key.
  for (const auto& [key, member] : value.Fields()) {
    if (key != path.front()) {
      out.Add(key, member);
    } else if (path.size() > 1 || change) {
      out.Add(key, Changed(member, {path.begin() + 1, path.end()}, change));
    }
  }
  return out;
}

TEST(FactsReader, NamesTheKeyMissingOrOfAnotherKind) {
  const Value facts = Ask({u"1985", u"2", u"23", u"15"}, AllReadings(), true).facts;
  // A default-constructed std::function is empty, which Changed reads as "remove the key" rather
  // than "change it".
  const std::function<void(Value&)> drop;  // no change: the key is left out
  const auto to_text = [](Value& v) { v = Value("x"); };
  const auto to_null = [](Value& v) { v = Value(); };
  const struct {
    std::vector<std::string> path;
    std::function<void(Value&)> change;
    std::string key;
  } cases[] = {
      {{"gregorian"}, drop, "gregorian"},
      {{"gregorian", "year"}, to_text, "gregorian.year"},
      {{"pillars", "hour", "branch"}, drop, "pillars.hour.branch"},
      {{"chart", "pillars", "2", "nayin"}, drop, "chart.pillars[2].nayin"},
      {{"chart", "luck", "decades", "3", "years", "0", "minor"}, drop, "chart.luck.decades[3].years[0].minor"},
      {{"chart", "luck", "gender"}, to_text, "chart.luck.gender"},
      {{"chart", "relations", "0", "members", "1", "pillar"}, to_text, "chart.relations[0].members[1].pillar"},
      {{"chart", "uncertain"}, to_null, "chart.uncertain"},
      {{"basis", "conventions", "zi"}, drop, "basis.conventions.zi"},
      {{"flow", "months", "11", "to"}, drop, "flow.months[11].to"},
      {{"chart", "ruling_stem", "day"}, drop, "chart.ruling_stem.day"},
      {{"chart", "ruling_stem"}, to_null, "chart.ruling_stem"},
      {{"basis", "conventions", "luck"}, to_text, "basis.conventions.luck"},
  };
  // Each case must throw FactsError naming the key as a dotted path, with list positions in
  // brackets. For example, {"chart","pillars","2","nayin"} becomes "chart.pillars[2].nayin". Any
  // other exception escapes and fails the test.
  for (const auto& c : cases) {
    try {
      ReadFacts(Changed(facts, c.path, c.change));
      ADD_FAILURE() << c.key << " was not missed";
    } catch (const FactsError& error) {
      EXPECT_EQ(error.key(), c.key);
      EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos) << error.what();
      EXPECT_EQ(error.code(), ErrorCode::kFactsMalformed);
    }
  }
  // A chosen 流日's hours.
  QueryOptions with_day = AllReadings();
  with_day.flow_day = 3;
  const Value day_facts = Ask({u"1985", u"2", u"23", u"15"}, with_day, true).facts;
  try {
    // The chosen day's hours sit under flow.hours in the raw facts, though the reader stores them
    // as flow->day->hours.
    ReadFacts(Changed(day_facts, {"flow", "hours", "11", "pillar"}, drop));
    ADD_FAILURE() << "flow.hours[11].pillar was not missed";
  } catch (const FactsError& error) {
    EXPECT_EQ(error.key(), "flow.hours[11].pillar");
  }
}

TEST(FactsReader, ReadsAReverseLookup) {
  QueryOptions years;  // the years around the birth, as the pillars recur every 60 years
  years.find_from = 1901;
  years.find_to = 2050;
  // The four pillars recur, so the search is bounded to 1901–2050 and the reader gets every
  // matching interval.
  const FindAnswer found = FindBirths(u"乙丑 戊寅 甲辰 甲子", years);
  const FindFacts facts = ReadFindFacts(found.facts);
  ASSERT_EQ(facts.intervals.size(), 2u);
  // The first interval starts at an hour boundary (no from_term) and ends at 惊蛰. The second lasts
  // 7200 seconds, one full two-hour 时辰.
  EXPECT_EQ(facts.intervals[0].from, "1985-03-05 23:00:00");
  EXPECT_EQ(facts.intervals[0].to_term, "惊蛰");
  EXPECT_FALSE(facts.intervals[0].from_term);
  EXPECT_EQ(facts.intervals[1].seconds, 7200);
  EXPECT_FALSE(facts.refused);
}

// The error FactsError for `read`, as the key it names; "" when it read.
template <typename Read>
std::string MissedKey(const Read& read) {
  // Only FactsError is caught, so any other exception fails the calling test. Each caught error
  // must also repeat its key in what().
  try {
    read();
  } catch (const FactsError& error) {
    EXPECT_NE(std::string(error.what()).find(error.key()), std::string::npos) << error.what();
    return error.key();
  }
  return "";
}

TEST(FactsReader, ReadsTheAlmanacAndNamesTheKeyItMisses) {
  AlmanacRequest day_request;
  day_request.year = 1989;
  day_request.month = 4;
  day_request.day = 10;
  // Asks for facts only, no lines, for a single day.
  const AlmanacAnswer answer = Almanac(day_request, {.lines = false, .facts = true});
  const std::vector<AlmanacDay> days = ReadAlmanacDays(answer.days);
  ASSERT_EQ(days.size(), 1u);
  const AlmanacDay& day = days[0];
  EXPECT_EQ(day.weekday, "星期一");
  EXPECT_EQ(day.lunar.day_name, "初五");
  EXPECT_EQ(day.day_pillar, "庚子");
  const AlmanacItems& items = day.almanac;
  EXPECT_EQ(items.duty, "成");
  EXPECT_EQ(items.day_god.kind, "黑道");
  ASSERT_EQ(items.hours.size(), 12u);
  EXPECT_EQ(items.hours[0].branch, "子");
  EXPECT_EQ(items.mansion.name, "毕");
  EXPECT_EQ(items.clash.pillar, "甲午");
  EXPECT_EQ(items.directions.wealth, "正东");
  EXPECT_FALSE(items.season.nine);
  EXPECT_TRUE(items.good.empty());
  EXPECT_EQ(items.bad, std::vector<std::string>{"诸事不宜"});
  EXPECT_EQ(items.bad_gods, (std::vector<std::string>{"归忌", "天牢"}));
  EXPECT_EQ(day.fortune, "tongshu");
  EXPECT_FALSE(items.uncertain);
  EXPECT_FALSE(items.uncertain_reason);
  // A day the uncertainty of ΔT leaves open.
  AlmanacRequest open_request;
  open_request.year = 2072;
  open_request.month = 8;
  open_request.day = 29;
  const std::vector<AlmanacDay> open = ReadAlmanacDays(Almanac(open_request, {.lines = false, .facts = true}).days);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0].almanac.uncertain);
  // The full moon falls 4 seconds after midnight, close enough that the day's phase is marked
  // uncertain.
  EXPECT_EQ(open[0].almanac.uncertain_reason.value_or("").rfind("月相：望在2072-08-29 00:00:04", 0), 0u);
  // A month, day by day; none without a result.
  AlmanacRequest month_request = day_request;
  // With no day, the request covers the whole month, and April gives 30 days.
  month_request.day.reset();
  EXPECT_EQ(ReadAlmanacDays(Almanac(month_request, {.lines = false, .facts = true}).days).size(), 30u);
  EXPECT_TRUE(ReadAlmanacDays(Value()).empty());

  const std::function<void(Value&)> drop;
  // answer.days is a list, so almanac keys start with a bracketed position and no name.
  EXPECT_EQ(MissedKey([&] {
              ReadAlmanacDays(Changed(answer.days, {"0", "almanac", "hours", "11", "clash", "sha"}, drop));
            }),
            "[0].almanac.hours[11].clash.sha");
  EXPECT_EQ(MissedKey([&] {
              // leap becomes the number 1, a value of another kind, and the key is named just as a
              // missing one would be.
              ReadAlmanacDays(Changed(answer.days, {"0", "lunar", "leap"}, [](Value& v) { v = 1; }));
            }),
            "[0].lunar.leap");
}

TEST(FactsReader, ReadsTheShenshaSetsAndTheIndex) {
  const ShenshaSetsFacts listing = ReadShenshaSets(ShenshaSets());
  ASSERT_FALSE(listing.sets.empty());
  // The first listed set is 常用, the same name the default set shows in chart.shensha_set.
  EXPECT_EQ(listing.sets[0].name, "常用");
  EXPECT_EQ(listing.sets[0].rows[0].name, "天乙贵人");
  EXPECT_EQ(listing.sets[0].rows[0].key, "year.stem day.stem");
  ASSERT_FALSE(listing.variants.empty());
  EXPECT_FALSE(listing.variants[0].about.empty());
  EXPECT_EQ(MissedKey([] {
              // {} converts to an empty std::function, so source is dropped from row 2 of set 1.
              ReadShenshaSets(Changed(ShenshaSets(), {"sets", "1", "rows", "2", "source"}, {}));
            }),
            "sets[1].rows[2].source");

  // Builds index facts by hand: four pillar strings and gregorian as a year, month, day list, so
  // facts.day is read from its third element, 23.
  Value index(Value::Members{});
  Value inner(Value::Members{});
  inner.Add("pillars", Value::List{"乙丑", "戊寅", "癸巳", "庚申"});
  inner.Add("gregorian", Value::List{1985, 2, 23});
  index.Add("index", inner);
  const IndexFacts facts = ReadIndexFacts(index);
  EXPECT_EQ(facts.pillars[2], "癸巳");
  EXPECT_EQ(facts.day, 23);
  EXPECT_EQ(MissedKey([&] { ReadIndexFacts(Changed(index, {"index", "gregorian"}, {})); }), "index.gregorian");
  EXPECT_EQ(MissedKey([&] {
              // Replaces the fourth pillar's text with a number.
              ReadIndexFacts(Changed(index, {"index", "pillars", "3"}, [](Value& v) { v = 1; }));
            }),
            "index.pillars[3]");
}

}  // namespace
}  // namespace velmora
