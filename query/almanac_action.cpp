// The almanac behind velmora::Almanac(): the request as a value, the
// script's almanac.answer() called with it, its answer read back. Only the
// almanac's modules (and its set's tables) are loaded; and for a year
// outside 1901-2050 the wide range's tables of lunar months, solar terms and
// Moon phases with the uncertainty of ΔT, which the other years never read.

#include "query/program_sets.h"
#include "query/script_host.h"
#include "query/script_modules.h"
#include "query/text_codec.h"
#include "velmora/almanac.h"

namespace velmora {
namespace {

// A choice's name (UTF-8) as the engine's text: malformed bytes become
// U+FFFD, so that a name reaches the scripts only as a text (some bytes
// would make it one of the engine's Symbols there) and an unknown one is
// refused by name.
Value ChoiceName(std::string_view name) { return Utf16ToEngine(Utf8ToUtf16(name)); }

}  // namespace

const std::vector<std::string_view>& AlmanacPrograms(bool wide) {
  static const std::vector<std::string_view> base =
      ModulePrograms({ModuleId::kAlmanac, ModuleId::kAlmanacText, ModuleId::kAlmanacSetXieji});
  static const std::vector<std::string_view> with_wide =
      ModulePrograms({ModuleId::kAlmanac, ModuleId::kAlmanacText, ModuleId::kAlmanacSetXieji, ModuleId::kAlmanacWide});
  static_assert(MayNeed(ModuleId::kAlmanac, ModuleId::kAlmanacWide));
  return wide ? with_wide : base;
}

AlmanacAnswer Almanac(const AlmanacRequest& request, AlmanacParts parts) {
  const std::vector<std::string_view>& programs = AlmanacPrograms(request.year < 1901 || request.year > 2050);
  Value q;
  q.Add("year", request.year);
  q.Add("month", request.month);
  if (request.day) q.Add("day", *request.day);
  if (request.set) q.Add("set", ChoiceName(*request.set));
  if (request.fortune) q.Add("fortune", ChoiceName(*request.fortune));
  if (request.wealth) q.Add("wealth", ChoiceName(*request.wealth));
  q.Add("lines", parts.lines);
  q.Add("facts", parts.facts);
  q.Add("json", parts.json);
  ScriptCall call = CallScript(programs, "almanac.answer", q);
  AlmanacAnswer answer;
  answer.error = std::move(call.error);
  if (const Value& rejected = call.answer["rejected"]; rejected.IsText()) {
    answer.message = rejected.Text();
    return answer;
  }
  for (const Value& line : call.answer["lines"].Items()) answer.lines.push_back(line.Text());
  for (const Value& text : call.answer["json"].Items()) answer.json.push_back(text.Text());
  answer.days = call.answer.Take("days");
  return answer;
}

}  // namespace velmora
