#include "query/query_action.h"

#include <cstdio>
#include <cstdlib>

#include "query/clock_changes.h"
#include "query/query_template.h"
#include "query/template_program.h"
#include "query/text_codec.h"

namespace velmora {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

bool NeedsUnicodeEscape(char16_t unit) {
  return unit < 0x20 || unit == 0x7F || unit == 0x2028 || unit == 0x2029 ||
         (unit >= 0xD800 && unit <= 0xDFFF);
}

void AppendAssignment(std::string& script, char name, std::u16string_view value) {
  script += name;
  script += '=';
  script += QuoteScriptString(value);
  script += ';';
  script += kLineBreak;
}

}  // namespace

std::string QuoteScriptString(std::u16string_view value) {
  std::u16string escaped;
  escaped.reserve(value.size() + 2);
  escaped += u'"';
  for (char16_t unit : value) {
    switch (unit) {
      case u'\\': escaped += u"\\\\"; break;
      case u'"': escaped += u"\\\""; break;
      case u'\r': escaped += u"\\r"; break;
      case u'\n': escaped += u"\\n"; break;
      default:
        if (NeedsUnicodeEscape(unit)) {
          char hex[7];
          std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(unit));
          escaped.append(hex, hex + 6);
        } else {
          escaped += unit;
        }
    }
  }
  escaped += u'"';
  // Every surrogate is escaped above, so the rest converts to UTF-8 losslessly.
  return Utf16ToUtf8(escaped);
}

std::string BuildAssignments(const QueryInput& input, const QueryOptions& options) {
  std::string lines;
  lines.reserve(64 + 3 * input.year.size());
  AppendAssignment(lines, 'y', input.year);
  AppendAssignment(lines, 'm', input.month);
  AppendAssignment(lines, 'd', input.day);
  AppendAssignment(lines, 'h', input.hour);
  if (options.calendar == InputCalendar::kLunar) lines.append("rl=1;").append(kLineBreak);
  if (options.leap_month) lines.append("rn=1;").append(kLineBreak);
  if (options.convention == PillarConvention::kSolarTerms) lines.append("pz=1;").append(kLineBreak);
  if (!options.minute.empty()) lines.append("mi=").append(QuoteScriptString(options.minute)).append(";").append(kLineBreak);
  if (!options.longitude.empty()) {
    lines.append("lo=").append(QuoteScriptString(options.longitude)).append(";").append(kLineBreak);
    if (!options.place.empty()) lines.append("pl=").append(QuoteScriptString(options.place)).append(";").append(kLineBreak);
    if (options.xinjiang_clock) lines.append("ck=1;").append(kLineBreak);
    // The clock changes near the year typed, or all of them for a year that
    // is not a plain number (which the script then rejects anyway).
    const std::string year = Utf16ToUtf8(input.year);
    const std::size_t digits = year.find_first_not_of(" \t");
    const int typed = digits == std::string::npos ? 0 : std::atoi(year.c_str() + digits);
    lines.append("dp=")
        .append(typed >= 1900 && typed <= 2051 ? DaylightSavingPeriodsNear(typed) : DaylightSavingPeriods())
        .append(";")
        .append(kLineBreak);
  }
  return lines;
}

std::string BuildQueryScript(const QueryInput& input) {
  std::string script(QueryTemplate());
  script += kLineBreak;
  script += BuildAssignments(input);
  return script;
}

namespace {

// Runs the template, the stages the options use (each loaded only when
// used, so that every option pays for its own alone) and the assignments,
// then evaluates `expression`.
ScriptResult RunWithOptions(const QueryInput& input, const QueryOptions& options, bool facts) {
  std::string_view preludes[7];
  std::size_t count = 0;
  preludes[count++] = QueryTemplateBytecode();
  preludes[count++] = StagesBytecode();
  if (options.calendar == InputCalendar::kLunar) preludes[count++] = LunarInputBytecode();
  if (options.convention == PillarConvention::kSolarTerms) {
    preludes[count++] = SolarTermPillarsBytecode();
    preludes[count++] = SolarTermsBytecode();
  }
  if (!options.longitude.empty()) preludes[count++] = TrueSolarTimeBytecode();
  if (facts) preludes[count++] = FactsBytecode();
  return RunScript(std::span<const std::string_view>(preludes, count), BuildAssignments(input, options),
                   facts ? "facts()" : "inqx()");
}

}  // namespace

ScriptResult RunQuery(const QueryInput& input, const QueryOptions& options) {
  // The default query is exactly the template, the four inputs and inq().
  if (options == QueryOptions{}) return RunScript(QueryTemplateBytecode(), BuildAssignments(input), "inq()");
  return RunWithOptions(input, options, false);
}

ScriptResult RunQueryFacts(const QueryInput& input, const QueryOptions& options) {
  return RunWithOptions(input, options, true);
}

std::vector<std::u16string> ResultLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  if (text.empty()) return lines;
  for (std::size_t pos = 0;;) {
    const std::size_t end = text.find(u"\r\n", pos);
    lines.emplace_back(text.substr(pos, end == std::u16string_view::npos ? std::u16string_view::npos : end - pos));
    if (end == std::u16string_view::npos) return lines;
    pos = end + 2;
  }
}

}  // namespace velmora
