#pragma once
// The facts of a query as typed structs, read from the facts value (Value,
// docs/json.md) by ReadFacts: the one piece of code that knows the value's
// keys. A front end reads a member here, never a key, so that a key renamed
// in the calendar fails loudly in the reader instead of showing as a blank.
//
//   const velmora::QueryAnswer answer = velmora::Ask(birth, {}, true);
//   const velmora::Facts facts = velmora::ReadFacts(answer.facts);
//   std::puts(facts.pillars[0].Text().c_str());  // 乙丑
//
// Every text is UTF-8. A member the facts hold only for some queries is a
// std::optional, empty when the facts lack it or hold null there.

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "velmora/error.h"
#include "velmora/request.h"
#include "velmora/value.h"

namespace velmora {

// The facts value lacks a key the reader needs, or holds another kind of
// value there. key() names it by its path: "chart.pillars[2].nayin".
class FactsError : public std::runtime_error {
 public:
  explicit FactsError(std::string key, const std::string& what);
  const std::string& key() const { return key_; }
  ErrorCode code() const { return ErrorCode::kFactsMalformed; }

 private:
  std::string key_;
};

// The four pillars in the facts' order, and the other pillars the readings
// set against them, as the relations name them.
enum class PillarRole { kYear, kMonth, kDay, kHour, kDecade, kAnnual, kMonthly, kDaily };
inline constexpr int kFourPillars = 4;

// gregorian: the date and hour asked.
struct GregorianFacts {
  int year = 0, month = 0, day = 0;
  std::string weekday;  // 星期六
  int hour = 0;
};

// lunar: the lunar date.
struct LunarFacts {
  std::string year_name;  // 乙丑
  int month = 0;
  std::string month_name;  // 正月, without 闰
  bool leap = false;
  int day = 0;
  std::string day_name;     // 初四
  std::string hour_branch;  // 申
};

struct SpringFestivalFacts {
  int month = 0, day = 0;
  std::string year_before, year_after;
};

// One of the four pillars of the result lines.
struct Pillar {
  std::string stem, branch;
  std::string stem_element, branch_element;
  std::string stem_direction, branch_direction;

  std::string Text() const { return stem + branch; }  // 乙丑
};

// solar_term: the 节 that began the month, by the solar terms.
struct SolarTermFacts {
  std::string term;
  std::string time;  // YYYY-MM-DD HH:MM
  bool ambiguous = false;
  // When ambiguous: the pillars that change on either side of the 节.
  std::optional<std::string> before, after;
};

// true_solar_time: the birthplace and the time the calendar was read at.
struct TrueSolarTimeFacts {
  std::string place;  // "" for a longitude alone
  double longitude = 0;
  Clock clock = Clock::kBeijing;
  std::string clock_time;  // H:MM as given
  bool daylight_saving = false;
  bool repeated_hour = false;
  std::string time;  // YYYY-MM-DD HH:MM
};

// A relation (刑冲合会) among pillars.
enum class PillarPart { kStem, kBranch };
struct RelationMember {
  PillarRole pillar = PillarRole::kYear;
  PillarPart part = PillarPart::kStem;
};
struct Relation {
  std::string type;                    // 五合, 相冲, …
  std::optional<std::string> element;  // what a 合 would become
  std::vector<RelationMember> members;
};

struct HiddenStem {
  std::string stem;
  std::string ten_god;
};

// One of the chart's four pillars.
struct ChartPillar {
  std::string pillar;   // 乙丑
  std::string ten_god;  // 日主 for the day pillar
  std::vector<HiddenStem> hidden;
  std::string nayin, growth, self_growth;
  std::string void_branches;  // the key "void": 戌亥
  // With the 神煞: those on this pillar, in the set's order.
  std::optional<std::vector<std::string>> shensha;
};

struct LuckYear {
  int year = 0, age = 0;
  std::string pillar;  // 流年
  std::string minor;   // 小运
};

struct Decade {
  std::string pillar;  // "" for the years before the start
  int start_year = 0, end_year = 0;
  int start_age = 0, end_age = 0;
  std::vector<LuckYear> years;

  bool HasYears() const { return !years.empty(); }
};

struct LuckSpan {
  int years = 0, months = 0, days = 0, hours = 0;
};

struct Luck {
  Sex gender = Sex::kMale;
  bool forward = false;
  LuckSpan span;
  std::string start;  // 交运, YYYY-MM-DD HH:MM, China civil time
  std::vector<Decade> decades;
};

// A change of the pillars near the birth: the four before it, those after.
struct PillarChange {
  std::string time;
  std::vector<std::string> before;
  std::vector<std::string> pillars;
};

// 人元司令: the stem that rules the month on the birth day.
struct RulingStem {
  std::string stem;     // 甲
  std::string element;  // 木
  int day = 0;          // the birth day counted from the 节's date, which is day 1
};

// The year a chart's relations are set against.
struct RunningYear {
  int year = 0;
  std::optional<std::string> decade;
  std::string annual;
};

struct Chart {
  PillarConvention convention = PillarConvention::kSolarTerms;
  std::array<ChartPillar, kFourPillars> pillars;
  std::string fetal_origin, fetal_breath, life_palace, body_palace;
  std::optional<Luck> luck;  // none without a sex
  RulingStem ruling_stem;
  std::array<bool, kFourPillars> uncertain{};
  std::vector<PillarChange> near;
  // With the relations.
  std::optional<RunningYear> running;
  std::optional<std::vector<Relation>> relations;
  // With the 神煞.
  std::optional<std::string> shensha_set;
};

// A change of the pillars within the uncertainty of the birth time.
struct UncertainChange {
  std::string time;
  std::vector<std::string> pillars;
};
struct UncertaintyFacts {
  int minutes = 0;
  std::vector<UncertainChange> changes;
};

struct JieFacts {
  std::string term;
  std::string time;  // YYYY-MM-DD HH:MM:SS
};

// The school choices an answer was made under (basis.conventions).
struct ConventionsFacts {
  InputCalendar calendar = InputCalendar::kGregorian;
  PillarConvention pillars = PillarConvention::kLunarMonths;
  ZiConvention zi = ZiConvention::kAt23;
  Clock clock = Clock::kBeijing;
  LuckReckoning luck = LuckReckoning::kMinutes;
  std::optional<std::string> shensha;
  LuckMonthEnd luck_month_end = LuckMonthEnd::kClamp;
  int luck_decades = 10;
  // With a relation set other than the usual one, or 午未's element given.
  std::optional<std::string> relations;
  std::optional<WuweiElement> wuwei;
};

// basis: what an option query's answer rests on.
struct BasisFacts {
  Clock clock = Clock::kBeijing;
  std::string clock_name;  // 北京时间
  std::string utc_offset;  // UTC+8
  int utc_offset_seconds = 0;
  bool daylight_saving_removed = false;
  int daylight_saving_minutes = 0;
  std::optional<double> true_solar_correction;
  JieFacts jie_before, jie_after;
  ConventionsFacts conventions;
};

// shensha, without the chart.
struct ShenshaFacts {
  std::string set;
  std::array<std::vector<std::string>, kFourPillars> pillars;
};

struct FlowMonthFacts {
  int month = 0;  // 1 for the 寅 month … 12
  std::string pillar;
  std::string from, to;  // YYYY-MM-DD HH:MM
  std::vector<Relation> relations;
};

struct FlowDay {
  std::string date;  // YYYY-MM-DD
  std::string pillar;
};

// One of a 流日's twelve hours (流时), 子 first.
struct FlowHour {
  std::string branch;    // 子
  std::string pillar;    // 戊子
  std::string from, to;  // HH:MM
};

// The 流日 chosen (--day): its place in the 流月, its pillar and hours.
struct FlowChosenDay {
  int day = 0;       // 1 the day of the 流月's 节
  std::string date;  // YYYY-MM-DD
  std::string daily;
  std::vector<FlowHour> hours;
};

// flow: a 流年 with its 流月.
struct FlowFacts {
  int year = 0;
  std::string pillar;
  std::optional<std::string> decade;
  std::optional<int> month;
  std::vector<FlowMonthFacts> months;
  std::optional<std::vector<FlowDay>> days;
  // With a 流日 chosen; the relations then include those with it (daily).
  std::optional<FlowChosenDay> day;
  std::vector<Relation> relations;
};

// The facts of one answer with a result.
struct Facts {
  GregorianFacts gregorian;
  LunarFacts lunar;
  SpringFestivalFacts spring_festival;
  std::array<Pillar, kFourPillars> pillars;  // year, month, day, hour
  std::vector<std::string> absent_elements;
  std::string zodiac;
  PillarConvention convention = PillarConvention::kLunarMonths;
  std::optional<SolarTermFacts> solar_term;
  std::optional<TrueSolarTimeFacts> true_solar_time;
  std::optional<Chart> chart;
  std::optional<UncertaintyFacts> uncertainty;
  std::optional<BasisFacts> basis;  // in an option query
  std::optional<std::vector<Relation>> relations;
  std::optional<ShenshaFacts> shensha;
  std::optional<FlowFacts> flow;
};

// Reads the facts of an answer (QueryAnswer::facts). Throws FactsError for
// a key missing or of another kind, and for a name it does not know where
// the facts name a choice (a clock, a convention).
Facts ReadFacts(const Value& facts);

// One interval of a reverse lookup.
struct FoundInterval {
  std::string from, to;  // YYYY-MM-DD HH:MM:SS on the lookup's clock
  std::string from_reason, to_reason;
  std::optional<std::string> from_term, to_term;
  double seconds = 0;
};

// The facts of a reverse lookup (FindAnswer::facts).
struct FindFacts {
  std::vector<FoundInterval> intervals;
  std::optional<std::string> refused;
};

FindFacts ReadFindFacts(const Value& facts);

// ---- The almanac (AlmanacAnswer::days, docs/json.md "Almanac"): every key
// is always there; a season's item is empty outside it.

struct AlmanacGod {
  std::string name;  // 朱雀
  std::string kind;  // 黄道 or 黑道
};

// 冲煞: the animal and the pillar clashed, the 煞's direction.
struct AlmanacClash {
  std::string animal, pillar, sha;
};

struct AlmanacHour {
  std::string branch, pillar;
  AlmanacGod god;
  AlmanacClash clash;
  std::vector<std::string> good, bad;
};

struct AlmanacMansion {
  std::string name, seven, animal, luck;
};

struct AlmanacNineStar {
  std::string year, month, day;
};

struct AlmanacDirections {
  std::string joy, fortune, wealth, yang_noble, yin_noble;
};

struct AlmanacPhenology {
  std::string name, term, pentad;
};

struct AlmanacMoonEvent {
  std::string name;
  std::string time;  // YYYY-MM-DD HH:MM
};
struct AlmanacMoon {
  std::string phase;
  std::vector<AlmanacMoonEvent> events;
};

struct AlmanacSeason {
  std::optional<std::string> nine, dog, plum;
};

struct AlmanacFestival {
  std::string name;
  std::string kind;                 // 农历, 公历 or 节气
  std::optional<std::string> time;  // a term's: YYYY-MM-DD HH:MM
};

// almanac: the day's items.
struct AlmanacItems {
  std::string duty;
  AlmanacGod day_god;
  std::vector<AlmanacHour> hours;  // 子 to 亥
  AlmanacMansion mansion;
  AlmanacNineStar nine_star;
  std::vector<std::string> pengzu;
  AlmanacClash clash;
  std::string fetus;
  AlmanacDirections directions;
  AlmanacPhenology phenology;
  AlmanacMoon moon;
  AlmanacSeason season;
  std::vector<AlmanacFestival> festivals;
  std::vector<std::string> good, bad;
  std::vector<std::string> good_gods, bad_gods;  // gods.good, gods.bad
  std::string set;
  // Whether the uncertainty of ΔT leaves an item of the day open, and why.
  bool uncertain = false;
  std::optional<std::string> uncertain_reason;
};

// lunar, as the query's without the hour.
struct AlmanacLunar {
  std::string year_name;
  int month = 0;
  std::string month_name;  // without 闰
  bool leap = false;
  int day = 0;
  std::string day_name;
};

// One day of the almanac.
struct AlmanacDay {
  int year = 0, month = 0, day = 0;  // gregorian
  std::string weekday;
  AlmanacLunar lunar;
  std::string year_pillar, month_pillar, day_pillar;  // pillars
  AlmanacItems almanac;
  std::string set, fortune, wealth;  // basis
};

// The days of an almanac answer (AlmanacAnswer::days), in date order; none
// for an answer without a result (null).
std::vector<AlmanacDay> ReadAlmanacDays(const Value& days);

// ---- The sets of 神煞 rules (ShenshaSets(), docs/json.md).

struct ShenshaRule {
  std::string name, key, source;
};
struct ShenshaSetListing {
  std::string name;
  std::vector<ShenshaRule> rows;  // in the set's order
};
struct ShenshaVariant {
  std::string name, about;
  std::vector<std::string> rows;  // the rules it changes
};
struct ShenshaSetsFacts {
  std::vector<ShenshaSetListing> sets;
  std::vector<ShenshaVariant> variants;
};

ShenshaSetsFacts ReadShenshaSets(const Value& listing);

// ---- What the chart library indexes a birth by: the answer of an index
// query ({index: {pillars, gregorian}}).
struct IndexFacts {
  std::array<std::string, kFourPillars> pillars;  // year to hour
  int year = 0, month = 0, day = 0;               // the Gregorian date
};

IndexFacts ReadIndexFacts(const Value& reply);

}  // namespace velmora
