#pragma once
// Velmora's one call: a birth date and hour (Gregorian 1901–2050 for a query
// with no option; with any option, or wide_range, 1645-01-28 to 2200-12-31;
// or the lunar dates of that span) to the facts of the traditional Chinese calendar
// and, on request, the chart (命盘). Plain C++; thread-safe: each call runs
// the calendar in an engine of its own.
//
//   velmora::QueryOptions options;
//   options.convention = velmora::PillarConvention::kSolarTerms;
//   const velmora::QueryAnswer answer = velmora::Ask({u"1985", u"2", u"23", u"15"}, options, true);
//   if (answer.HasResult()) std::puts(answer.facts["pillars"]["year"]["stem"].Text().c_str());

#include <string>
#include <string_view>
#include <vector>

#include "velmora/request.h"
#include "velmora/value.h"

namespace velmora {

struct QueryAnswer {
  // The result lines (UTF-8): the nine of the calendar, then one for each
  // option's facts. None when there is no result.
  std::vector<std::string> lines;
  // With the chart and without the facts, which hold it: its lines.
  std::vector<std::string> chart_lines;
  // When asked for: the facts as one value (docs/json.md); null without a result.
  Value facts;
  // Why the calendar rejected the input, in Chinese; empty if it did not.
  std::string message;
  // When the calendar's script or its engine failed: the engine's error and
  // the script's stack.
  std::string error;

  bool HasResult() const { return !lines.empty(); }
};

// What the front ends say when a query ends without a result and without a
// message from the calendar (a year that is not a number, an engine failure).
inline constexpr std::string_view kNoResultMessage = "查询没有结果，请检查输入。";

// Answers a query. With the default options and no facts this is the plain
// query: the calendar's script with the four inputs assigned, its inq()
// evaluated. Otherwise the calendar's ask() answers with the options; with
// `facts`, the answer holds the facts value too.
QueryAnswer Ask(const QueryInput& input, const QueryOptions& options = {}, bool facts = false);

// What a reverse lookup (八字反查) answered.
struct FindAnswer {
  // The lines (UTF-8): what was asked, one per interval, and a last line
  // that sums up or says that nothing in the range searched has these pillars. None
  // when the options were refused or the engine failed.
  std::vector<std::string> lines;
  // The facts (docs/json.md, "Reverse lookup"): pillars, options, intervals,
  // refused, nearest_outside; null when the options were refused.
  Value facts;
  // Why the pillars can never be a birth's (not pillars, 五虎遁, 五鼠遁),
  // in Chinese; empty if they can.
  std::string refused;
  // Why the options were refused (a clock that needs a birthplace), in
  // Chinese; empty if they were not.
  std::string message;
  // As QueryAnswer::error.
  std::string error;

  bool HasResult() const { return facts.IsObject() && refused.empty(); }
  bool Found() const { return HasResult() && facts["intervals"].size() > 0; }
};

// Every interval of 1645-01-28 to 2200-12-31 (or of the years
// options.find_from to options.find_to) whose four pillars (three: year, month, day)
// by the solar terms are those of `pillars` ("乙丑 戊寅 癸巳 庚申",
// "乙丑戊寅癸巳庚申"), each from its start (included) to its end (excluded)
// to the second, with why each boundary is one (a 节, a 时辰, the day's
// change, the range's end). The options a forward query reads its time by
// apply: zi, clock (Beijing time when none) and birthplace; the intervals
// are on the clock given. The other options are not read.
FindAnswer FindBirths(std::u16string_view pillars, const QueryOptions& options = {});

}  // namespace velmora
