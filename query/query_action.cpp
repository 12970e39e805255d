#include "query/query_action.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "query/clock_changes.h"
#include "query/query_template.h"
#include "query/template_program.h"
#include "query/text_codec.h"

namespace velmora {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

bool NeedsUnicodeEscape(char16_t unit) {
  return unit < 0x20 || unit == 0x7F || unit == 0x2028 || unit == 0x2029 || (unit >= 0xD800 && unit <= 0xDFFF);
}

void AppendAssignment(std::string& script, char name, std::u16string_view value) {
  script += name;
  script += '=';
  script += QuoteScriptString(value);
  script += ';';
  script += kLineBreak;
}

// The daylight saving periods a query can need: those near the year typed,
// or all of them for a year that is not a plain number (which the script
// then rejects anyway); none when the zone cannot be read.
std::optional<std::vector<double>> ClockChangesFor(const std::u16string& year_typed) {
  const std::string year = Utf16ToUtf8(year_typed);
  const std::size_t digits = year.find_first_not_of(" \t");
  const int typed = digits == std::string::npos ? 0 : std::atoi(year.c_str() + digits);
  return typed >= 1900 && typed <= 2051 ? DaylightSavingPeriodsNear(typed) : DaylightSavingPeriods();
}

ScriptRequest RequestOf(const QueryInput& input, const QueryOptions& options, bool facts) {
  ScriptRequest request = {
      {"year", input.year},
      {"month", input.month},
      {"day", input.day},
      {"hour", input.hour},
      {"minute", options.minute},
      {"calendar", std::u16string(options.calendar == InputCalendar::kLunar ? u"lunar" : u"gregorian")},
      {"leap", options.leap_month},
      {"convention",
       std::u16string(options.convention == PillarConvention::kSolarTerms ? u"solar_terms" : u"lunar_months")},
      {"clock", options.clock},
      {"longitude", options.longitude},
      {"place", options.place},
      {"zi", std::u16string(options.zi_split ? u"split" : u"23:00")},
      {"uncertainty", double(options.uncertainty_minutes)},
      {"chart", options.chart},
      {"sex", options.sex},
      {"json", facts},
  };
  // China's clock changes, for the clock that takes daylight saving off.
  const std::optional<std::vector<double>> changes = ClockChangesFor(input.year);
  request.emplace_back("zone", changes.has_value());
  request.emplace_back("dst", changes.value_or(std::vector<double>()));
  return request;
}

}  // namespace

std::string QuoteScriptString(std::u16string_view value) {
  std::u16string escaped;
  escaped.reserve(value.size() + 2);
  escaped += u'"';
  for (char16_t unit : value) {
    switch (unit) {
      case u'\\':
        escaped += u"\\\\";
        break;
      case u'"':
        escaped += u"\\\"";
        break;
      case u'\r':
        escaped += u"\\r";
        break;
      case u'\n':
        escaped += u"\\n";
        break;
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

std::string BuildAssignments(const QueryInput& input) {
  std::string lines;
  lines.reserve(64 + 3 * input.year.size());
  AppendAssignment(lines, 'y', input.year);
  AppendAssignment(lines, 'm', input.month);
  AppendAssignment(lines, 'd', input.day);
  AppendAssignment(lines, 'h', input.hour);
  return lines;
}

std::string BuildQueryScript(const QueryInput& input) {
  std::string script(QueryTemplate());
  script += kLineBreak;
  script += BuildAssignments(input);
  return script;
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

ScriptResult RunQuery(const QueryInput& input) {
  return RunScript({QueryTemplateBytecode()}, BuildAssignments(input), "inq()");
}

QueryAnswer Ask(const QueryInput& input, const QueryOptions& options, bool facts) {
  QueryAnswer answer;
  if (options == QueryOptions{} && !facts) {
    ScriptResult result = RunQuery(input);
    answer.lines = ResultLines(result.text);
    answer.message = std::move(result.message);
    answer.error = std::move(result.error);
    return answer;
  }
  // Each option's stages are loaded only when used, so that every option
  // pays for its own alone. The 节 serve the pillars by the solar terms, the
  // chart, the changes near the birth and the facts' basis.
  std::string_view preludes[8];
  std::size_t count = 0;
  preludes[count++] = QueryTemplateBytecode();
  preludes[count++] = StagesBytecode();
  preludes[count++] = ClocksBytecode();
  if (options.calendar == InputCalendar::kLunar) preludes[count++] = LunarInputBytecode();
  if (options.convention == PillarConvention::kSolarTerms || options.chart || options.uncertainty_minutes > 0 ||
      facts) {
    preludes[count++] = SolarTermPillarsBytecode();
    preludes[count++] = SolarTermsBytecode();
  }
  if (options.chart) preludes[count++] = ChartBytecode();
  if (options.chart || options.uncertainty_minutes > 0) preludes[count++] = UncertaintyBytecode();
  const ScriptRecord record =
      CallScript(std::span<const std::string_view>(preludes, count), "", "ask", RequestOf(input, options, facts));
  answer.error = record.error;
  answer.message = record.message;
  if (const auto* rejected = record.Find("rejected"); rejected && !rejected->empty()) {
    answer.message = rejected->front();
  } else if (const auto* lines = record.Find("lines")) {
    // A line break typed into the year shows as one more line.
    for (const std::u16string& line : *lines) {
      for (std::u16string& part : ResultLines(line)) answer.lines.push_back(std::move(part));
    }
    if (const auto* chart = record.Find("chart")) answer.chart_lines = *chart;
    if (const auto* json = record.Find("json"); json && !json->empty()) answer.facts_json = Utf16ToUtf8(json->front());
  }
  return answer;
}

}  // namespace velmora
