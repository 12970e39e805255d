#pragma once
// The query action. The default query turns the four inputs into the query
// script (the template followed by one assignment line per input), runs it
// in a fresh engine and evaluates inq(). A query with options, or one that
// wants the facts, calls the script's ask() with the inputs and options as
// one request object and reads back its answer.

#include <string>
#include <string_view>
#include <vector>

#include "query/script_host.h"

namespace velmora {

// What the front ends say when a query ends without a result and without a
// message from the script (a year that is not a number, an engine failure).
inline constexpr std::u16string_view kNoResultMessage = u"查询没有结果，请检查输入。";

// The inputs as the user gave them: the year as typed, month "1"…"12",
// day "1"…"31", hour "0"…"23". They reach the script as texts, never as code.
struct QueryInput {
  std::u16string year;
  std::u16string month;
  std::u16string day;
  std::u16string hour;
};

enum class InputCalendar { kGregorian, kLunar };
enum class PillarConvention { kLunarMonths, kSolarTerms };

// How a query is asked and answered beyond its four inputs. The default is
// the nine lines from a Gregorian date, with the pillars by the lunar months.
struct QueryOptions {
  // kLunar: year, month and day are a lunar date, turned into the Gregorian
  // date it falls on, which is then queried.
  InputCalendar calendar = InputCalendar::kGregorian;
  bool leap_month = false;  // with kLunar: the month is that year's leap month
  // kSolarTerms: the year pillar turns at 立春 and the month pillar at each
  // 节, to the minute, and a tenth line names the 节.
  PillarConvention convention = PillarConvention::kLunarMonths;
  // The minute of birth, "0"…"59", or empty: not given, the hour's start.
  std::u16string minute;
  // The clock the time was given in, by the script's name for it
  // (ClockChoices(): "beijing", "utc8", "xinjiang", "local", "solar"); empty
  // when not given, which is beijing for a query whose other options read
  // the clock, and the hour as given for the default query.
  std::u16string clock;
  // True solar time at the birthplace: its longitude as typed (degrees, east
  // positive; empty: off), and its name when picked from the list.
  std::u16string longitude;
  std::u16string place;
  // 早晚子时: 23:00-24:00 keeps its day's day pillar, its hour pillar 子
  // with the next day's stem. Off: the day turns at 23:00.
  bool zi_split = false;
  // How sure the birth time is, in minutes either way (1-180; 0: not given):
  // the result lists the changes of the pillars within it.
  int uncertainty_minutes = 0;
  // The chart (命盘), and the person's sex for its luck pillars: "male",
  // "female", or empty (no luck).
  bool chart = false;
  std::u16string sex;

  bool operator==(const QueryOptions&) const = default;
};

// A query's answer.
struct QueryAnswer {
  // The result lines, as a text box shows them (a line break typed into the
  // year shows as one more line); none when there is no result.
  std::vector<std::u16string> lines;
  // With the chart, and without the facts (which hold it): its lines, to
  // follow the result lines.
  std::vector<std::u16string> chart_lines;
  // When asked for: the facts as one JSON object (UTF-8); empty without a result.
  std::string facts_json;
  // Why the script rejected the input; empty if it did not.
  std::u16string message;
  // When the script or the engine failed: the engine's error and stack.
  std::string error;
};

// `value` as a double-quoted string literal of the script language.
// Backslash, double quote, CR and LF get their backslash escapes; every other
// character the engine would not take literally (control characters,
// U+2028, U+2029, surrogates) is written as \uXXXX. The result is UTF-8.
std::string QuoteScriptString(std::u16string_view value);

// The four assignment lines: `y="…";` CR LF `m="…";` CR LF `d="…";` CR LF
// `h="…";` CR LF.
std::string BuildAssignments(const QueryInput& input);

// The query script: the template, CR LF, then the four assignment lines.
std::string BuildQueryScript(const QueryInput& input);

// The lines of a result text, which separates them by CR LF; none for the
// empty text.
std::vector<std::u16string> ResultLines(std::u16string_view text);

// The default query: the query script run and inq() evaluated in a fresh
// engine; the nine-line result text (lines joined by CR LF) or the empty
// text, and the script's rejection message. The template part runs from its
// build-time compiled form, so that only the assignment lines are compiled
// per query.
ScriptResult RunQuery(const QueryInput& input);

// A query as the front ends ask it: the default query when the options are
// the default and no facts are wanted, else one call of the script's ask()
// with the inputs and options, in a fresh engine that loads only the stages
// the options use. With `facts`, the answer holds them as JSON too.
QueryAnswer Ask(const QueryInput& input, const QueryOptions& options = {}, bool facts = false);

}  // namespace velmora
