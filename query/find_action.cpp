// The reverse lookup behind velmora::FindBirths(): the request as a value,
// the script's reverse_lookup.answer() called with it, its answer read back.

#include <optional>
#include <string>
#include <vector>

#include "query/clock_changes.h"
#include "query/program_sets.h"
#include "query/script_host.h"
#include "query/script_modules.h"
#include "query/text_codec.h"
#include "velmora/query.h"

namespace velmora {
namespace {

// The request reverse_lookup.find() takes (script/reverse_lookup.js).
Value FindRequest(std::u16string_view pillars, const QueryOptions& options) {
  Value q;
  q.Add("pillars", Utf16ToEngine(pillars));
  q.Add("zi", std::string(NameOf(options.zi)));
  const Clock clock = options.clock.value_or(Clock::kBeijing);
  q.Add("clock", std::string(NameOf(clock)));
  if (const auto& place = options.birthplace) {
    q.Add("longitude", place->longitude.degrees);
    q.Add("longitude_written", Utf16ToEngine(place->longitude.written));
    if (place->name) q.Add("place", Utf16ToEngine(*place->name));
  }
  // Every daylight saving period: the intervals may fall in any year.
  if (clock == Clock::kBeijing) {
    if (const std::optional<std::vector<double>>& changes = DaylightSavingPeriods()) {
      Value& periods = q.Add("dst", Value::List());
      for (const double minute : *changes) periods.Append(minute);
    }
  }
  if (options.find_from) q.Add("from", *options.find_from);
  if (options.find_to) q.Add("to", *options.find_to);
  q.Add("lines", true);
  return q;
}

}  // namespace

const std::vector<std::string_view>& FindPrograms() {
  // The whole range's solar terms: the intervals may fall in any year.
  static const std::vector<std::string_view> programs =
      ProgramsFor({"reverse_lookup", "find_text", "solar_term_table_wide"});
  return programs;
}

FindAnswer FindBirths(std::u16string_view pillars, const QueryOptions& options) {
  ScriptCall call = CallScript(FindPrograms(), "reverse_lookup.answer", FindRequest(pillars, options));
  FindAnswer answer;
  answer.error = std::move(call.error);
  if (const Value& rejected = call.answer["rejected"]; rejected.IsText()) {
    answer.message = rejected.Text();
    return answer;
  }
  for (const Value& line : call.answer["lines"].Items()) answer.lines.push_back(line.Text());
  answer.facts = call.answer.Take("facts");
  if (const Value& refused = answer.facts["refused"]; refused.IsText()) answer.refused = refused.Text();
  return answer;
}

FindAnswer FindBirths(std::string_view pillars, const QueryOptions& options) {
  return FindBirths(Utf8ToUtf16(pillars), options);
}

}  // namespace velmora
