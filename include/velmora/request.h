#pragma once
// What a query asks: the birth as the user gave it and the options, each a
// named choice. "Not given" is an empty std::optional, never an empty text.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The birth date and hour as the user gave them, as texts (UTF-16, as a
// window's text boxes hold them): the year as typed (any text: the calendar
// checks it and shows it as typed), month "1"…"12", day "1"…"31" (1…30 for a
// lunar date), hour "0"…"23". They reach the calendar as texts, never as code.
struct QueryInput {
  std::u16string year;
  std::u16string month;
  std::u16string day;
  std::u16string hour;

  bool operator==(const QueryInput&) const = default;
};

// The calendar of the date given.
enum class InputCalendar { kGregorian, kLunar };
// What the year and month pillars follow: the lunar months (the year at the
// Spring Festival) or the solar terms (the year at 立春, the month at each 节).
enum class PillarConvention { kLunarMonths, kSolarTerms };
// When the day turns: at 23:00, or at midnight (早晚子时: 23:00–24:00 keeps
// its day's day pillar, its hour pillar 子 with the next day's stem).
enum class ZiConvention { kAt23, kSplit };
// The clock the time was read on (README: "One rule for time").
enum class Clock {
  kBeijing,   // China civil time: Beijing mean time before 1929, UTC+8 from then; daylight saving taken off
  kUtc8,      // UTC+8 every year, daylight saving not taken off
  kXinjiang,  // UTC+6
  kLocal,     // local mean time at the birthplace
  kSolar,     // local apparent (true) solar time at the birthplace
};
enum class Sex { kMale, kFemale };
// How the time from the birth to the 节 that starts the luck becomes years of
// life (起运): kMinutes, three days a year to the second (a minute is two
// hours); kWholeMinutes, the same in whole minutes; kChina95, whole minutes
// without the hours; kShichen, by the dates and the 时辰 (a day four months,
// a 时辰 ten days). script/conventions.js holds the rules.
enum class LuckReckoning { kMinutes, kWholeMinutes, kChina95, kShichen };
// When 交运 falls past a month's end: keep the month's last day, or roll
// the days over into the next month.
enum class LuckMonthEnd { kClamp, kRoll };
// The element of 午未六合: 土 (most books) or 火.
enum class WuweiElement { kEarth, kFire };

// The names these choices have in the facts (basis.conventions), on the
// command line and in the calendar's scripts.
std::string_view NameOf(PillarConvention convention);  // "lunar_months", "solar_terms"
std::string_view NameOf(ZiConvention convention);      // "23:00", "split"
std::string_view NameOf(Clock clock);                  // "beijing", "utc8", "xinjiang", "local", "solar"
std::string_view NameOf(Sex sex);                      // "male", "female"
std::string_view NameOf(LuckReckoning reckoning);      // "minutes", "whole-minutes", "china95", "shichen"
std::string_view NameOf(LuckMonthEnd rule);            // "clamp", "roll"
std::string_view NameOf(WuweiElement element);         // "土", "火"
std::optional<LuckReckoning> LuckReckoningNamed(std::string_view name);
std::optional<LuckMonthEnd> LuckMonthEndNamed(std::string_view name);
std::optional<WuweiElement> WuweiElementNamed(std::string_view name);
// The clock of a name, or none.
std::optional<Clock> ClockNamed(std::string_view name);

// A longitude in degrees, east positive, and as the user wrote it (results
// show it as written).
struct Longitude {
  double degrees = 0;
  std::u16string written;

  bool operator==(const Longitude&) const = default;
};
// The longitude `text` gives: a decimal number of degrees from -180 to 180,
// up to three digits before the point, east positive, an optional sign; else
// none, and kBadLongitude says why.
std::optional<Longitude> ReadLongitude(std::u16string_view text);
inline constexpr std::u16string_view kBadLongitude = u"经度应为-180到180之间的数，东经为正，西经为负。";

// A birthplace: its longitude, and its name when it was picked from a list.
struct Birthplace {
  Longitude longitude;
  std::optional<std::u16string> name;

  bool operator==(const Birthplace&) const = default;
};

// How a query is asked beyond its four inputs. The defaults give the plain
// query: the nine lines from a Gregorian date, the hour as given, the pillars
// by the lunar months.
struct QueryOptions {
  InputCalendar calendar = InputCalendar::kGregorian;
  bool leap_month = false;  // with kLunar: the month is that year's leap month
  PillarConvention convention = PillarConvention::kLunarMonths;
  std::optional<int> minute;  // 0-59; none: the hour's start
  // The clock the time was read on. None: the hour as given for a query with
  // no other option, Beijing time for any other (ClockRead).
  std::optional<Clock> clock;
  // True solar time at the birthplace: the day and hour by the sun there.
  std::optional<Birthplace> birthplace;
  ZiConvention zi = ZiConvention::kAt23;
  // How sure the birth time is, in minutes either way (1-180): the result
  // lists the changes of the pillars within it.
  std::optional<int> uncertainty_minutes;
  // The chart (命盘), and the person's sex for its luck.
  bool chart = false;
  std::optional<Sex> sex;
  LuckReckoning luck = LuckReckoning::kMinutes;
  LuckMonthEnd luck_month_end = LuckMonthEnd::kClamp;
  std::optional<int> decades;     // 8-12; none: 10
  bool ruling_stem_line = false;  // the text chart shows its 人元司令
  // The readings of the pillars (script/chart_readings.js): the relations
  // (刑冲合会) within them, and with the chart against the running decade and
  // year; the 神煞 by a named set of rules (UTF-8, checked by the calendar:
  // kDefaultShenshaSet); the 流年 of a Gregorian year (1645-2200) with its
  // twelve 流月, and with flow_month (1-12, counted from the 寅 month) that
  // month's days.
  bool relations = false;
  std::optional<std::string> relation_set;  // none: kDefaultRelationSet
  WuweiElement wuwei = WuweiElement::kEarth;
  std::optional<std::string> shensha_set;
  std::optional<int> flow_year;
  std::optional<int> flow_month;
  std::optional<int> flow_day;  // with flow_month: that 流月's day, 1 the day of its 节
  // The Gregorian years FindBirths() searches (1645-2200, from <= to); none:
  // from the range's first day, to its last.
  std::optional<int> find_from;
  std::optional<int> find_to;
  // The years of the wide range (1645-01-28 to 2200-12-31) for a query with
  // no other option, which then reads the calendar as the option queries do;
  // every option query has them anyway.
  bool wide_range = false;

  bool operator==(const QueryOptions&) const = default;
};

// The set of 神煞 rules that --shensha names when it names none, and the
// set of relations that --relations lists when it names none.
inline constexpr std::string_view kDefaultShenshaSet = "常用";
inline constexpr std::string_view kDefaultRelationSet = "常用";

// The clock a query with `options` reads its time on: the one named; else
// Beijing time when any option reads the calendar at an instant (a lunar
// date, the solar terms, a birthplace, 早晚子时, an uncertainty, the chart);
// else none: the hour as given, as the plain query takes it (also with a
// minute alone, or the facts alone).
std::optional<Clock> ClockRead(const QueryOptions& options);

}  // namespace velmora
