#pragma once
// The query action: turns the four inputs into the query script (the template
// followed by one assignment line per input), runs it in a fresh engine and
// evaluates inq().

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
  // True solar time at the birthplace: its longitude as typed (degrees, east
  // positive; empty: off), its name when picked from the list, and whether
  // the time was given in Xinjiang time (UTC+6) instead of Beijing time.
  std::u16string longitude;
  std::u16string place;
  bool xinjiang_clock = false;

  bool operator==(const QueryOptions&) const = default;
};

// `value` as a double-quoted string literal of the script language.
// Backslash, double quote, CR and LF get their backslash escapes; every other
// character the engine would not take literally (control characters,
// U+2028, U+2029, surrogates) is written as \uXXXX. The result is UTF-8.
std::string QuoteScriptString(std::u16string_view value);

// The query script: the template, CR LF, then `y="…";`, `m="…";`, `d="…";`,
// `h="…";`, each followed by CR LF.
std::string BuildQueryScript(const QueryInput& input);

// The four assignment lines alone: `y="…";` CR LF … `h="…";` CR LF; then
// one line for each option that is not the default (`rl=1;`, `rn=1;`,
// `pz=1;`, `mi="…";`, and for a birthplace `lo="…";`, `pl="…";`, `ck=1;` and
// `dp="…";`, the clock's daylight saving periods).
std::string BuildAssignments(const QueryInput& input, const QueryOptions& options = {});

// The lines of a result text, which separates them by CR LF; none for the
// empty text.
std::vector<std::u16string> ResultLines(std::u16string_view text);

// Runs the query script and evaluates inq() in a fresh engine: the nine-line
// result text (lines joined by CR LF) or the empty text, and the script's
// rejection message. The template part runs from its build-time compiled
// form, so that only the assignment lines are compiled per query.
// With options other than the default it evaluates inqx(), the query's
// optional stages around inq(), and loads the solar-term table if needed.
ScriptResult RunQuery(const QueryInput& input, const QueryOptions& options = {});

// The same query answered as facts: the text is a JSON object (the Gregorian
// date, the lunar date, the Spring Festival, the pillars with their elements
// and directions, the absent elements, the zodiac) instead of the nine lines,
// computed by the same script; empty with the same message on rejection.
ScriptResult RunQueryFacts(const QueryInput& input, const QueryOptions& options = {});

}  // namespace velmora
