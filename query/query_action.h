#pragma once
// The query action behind velmora::Ask(). The default query turns the four
// inputs into the query script (the template followed by one assignment
// line per input), runs it in a fresh engine and evaluates inq(). A query
// with options, or one that wants the facts, calls the script's ask() with
// the inputs and options as one request value and reads back its answer as
// a value.

#include <string>
#include <string_view>
#include <vector>

#include "query/script_host.h"
#include "velmora/query.h"

namespace velmora {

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

// Ask() with the facts, written as JSON into `facts_json` (the object as
// AppendJson writes the facts value) instead of read into the answer's
// value, which stays null: for a front end that only prints them. Empty
// without a result.
QueryAnswer AskFactsAsJson(const QueryInput& input, const QueryOptions& options, std::string& facts_json);

// The request value ask() takes (script/ask.js), from the typed request.
Value RequestValue(const QueryInput& input, const QueryOptions& options, bool facts);

// What the chart library indexes a birth by, read by ask() without drawing
// a line: the four pillars ("乙丑" …, year to hour) and the Gregorian date;
// or, when there are none, the calendar's reason (or the engine's error).
struct IndexAnswer {
  std::vector<std::string> pillars;  // four, or none
  int year = 0, month = 0, day = 0;
  std::string message;
  std::string error;
};
IndexAnswer AskIndex(const QueryInput& input, const QueryOptions& options);

// The programs an option query loads: the modules its options use (the
// loading table in query_action.cpp), with all they need; with `wide`, also
// the solar terms of the years outside 1899-2052.
const std::vector<std::string_view>& ProgramsOfQuery(const QueryOptions& options, bool facts, bool wide = false);

// Whether a query reaches the solar terms of years outside 1899-2052: a
// year typed (or a 流年) outside 1901-2050.
bool ReachesWideYears(const QueryInput& input, const QueryOptions& options);

}  // namespace velmora
