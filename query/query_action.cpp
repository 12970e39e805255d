#include "query/query_action.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "query/clock_changes.h"
#include "query/query_template.h"
#include "query/script_modules.h"
#include "query/text_codec.h"
#include "velmora/facts.h"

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

// A text of the request as the script is to see it: every UTF-16 unit as
// it is (CESU-8, which the host passes through), so that a year typed with
// an unpaired surrogate reaches the calendar unchanged.
Value ScriptText(std::u16string_view text) { return Utf16ToEngine(text); }

// A set's name (UTF-8) as the engine's text: malformed bytes become U+FFFD,
// so that no name reaches the scripts as anything but a text (a first byte
// of 0x80-0x82 or 0xFF would make it one of the engine's Symbols there) and
// an unknown one is refused by name.
Value SetName(std::string_view name) { return ScriptText(Utf8ToUtf16(name)); }

// Whether a query asks for any of the readings of its pillars.
bool AsksReadings(const QueryOptions& o) { return o.relations || o.shensha_set || o.flow_year; }

// The Gregorian year now in China (UTC+8): the running year of a chart's
// relations when no year is asked for.
int ChinaYearNow() {
  using namespace std::chrono;
  const sys_days today = floor<days>(system_clock::now() + hours(8));
  return int(year_month_day(today).year());
}

// Which modules an option query loads, by what it asks; each brings the
// modules it needs. "ask" is the entry; the others are the optional needs
// the scripts declare (define()'s second list), used only by some requests.
// The 节 serve the pillars by the solar terms, the chart, the changes near
// the birth, and the facts' basis of a query that reads a clock.
struct LoadingRow {
  ModuleId module;
  bool (*used)(const QueryOptions& options, bool facts);
};
constexpr LoadingRow kLoadingTable[] = {
    {ModuleId::kAsk, [](const QueryOptions&, bool) { return true; }},
    {ModuleId::kLunarInput, [](const QueryOptions& o, bool) { return o.calendar == InputCalendar::kLunar; }},
    {ModuleId::kTerms,
     [](const QueryOptions& o, bool facts) {
       return o.convention == PillarConvention::kSolarTerms || o.chart || o.uncertainty_minutes ||
              (facts && ClockRead(o));
     }},
    {ModuleId::kChart, [](const QueryOptions& o, bool) { return o.chart; }},
    {ModuleId::kChartText, [](const QueryOptions& o, bool facts) { return o.chart && !facts; }},
    {ModuleId::kUncertainty, [](const QueryOptions& o, bool) { return o.chart || o.uncertainty_minutes.has_value(); }},
    // The readings (chart_readings.js): each module only for what asks for it.
    {ModuleId::kChartReadings, [](const QueryOptions& o, bool) { return AsksReadings(o); }},
    {ModuleId::kRelations, [](const QueryOptions& o, bool) { return o.relations || o.flow_year.has_value(); }},
    {ModuleId::kShensha, [](const QueryOptions& o, bool) { return o.shensha_set.has_value(); }},
    {ModuleId::kFlow, [](const QueryOptions& o, bool) { return o.flow_year.has_value(); }},
    {ModuleId::kReadingText, [](const QueryOptions& o, bool facts) { return AsksReadings(o) && !facts; }},
};
constexpr std::size_t kLoadingRows = std::size(kLoadingTable);
static_assert(kLoadingRows < 16, "the programs of each set of rows are kept by the rows used, as bits");
// The solar terms of the wide range's other years (solar_terms_wide.js,
// ModuleId::kSolarTermTableWide) are loaded only for the queries that reach
// them: one more bit.

constexpr bool HasRow(ModuleId module) {
  for (const LoadingRow& row : kLoadingTable) {
    if (row.module == module) return true;
  }
  return false;
}
// The table holds the entry and exactly the optional needs its modules
// declare: a module some row's module may need has a row (but the wide
// range's solar terms, which have their own bit), and every row but the
// entry's is such a need.
constexpr bool RowsAreTheDeclaredNeeds() {
  for (const auto& [module, need] : kOptionalNeeds) {
    if (HasRow(module) && !HasRow(need) && need != ModuleId::kSolarTermTableWide) return false;
  }
  for (const LoadingRow& row : kLoadingTable) {
    bool declared = row.module == ModuleId::kAsk;
    for (const LoadingRow& other : kLoadingTable) declared = declared || MayNeed(other.module, row.module);
    if (!declared) return false;
  }
  return true;
}
static_assert(RowsAreTheDeclaredNeeds(),
              "the loading table's modules are not the optional needs that ask() and its modules declare");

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
  // The assignment lines and inq(), without compiling them.
  const GlobalText globals[] = {{"y", input.year}, {"m", input.month}, {"d", input.day}, {"h", input.hour}};
  const std::string_view programs[] = {QueryTemplateBytecode()};
  if (std::optional<ScriptResult> result = CallWithGlobals(programs, globals, "inq")) return std::move(*result);
  return RunScript(programs, BuildAssignments(input), "inq()");
}

Value RequestValue(const QueryInput& input, const QueryOptions& options, bool facts) {
  Value q;
  q.Add("year", ScriptText(input.year));
  q.Add("month", ScriptText(input.month));
  q.Add("day", ScriptText(input.day));
  q.Add("hour", ScriptText(input.hour));
  if (options.minute) q.Add("minute", *options.minute);
  q.Add("calendar", options.calendar == InputCalendar::kLunar ? "lunar" : "gregorian");
  q.Add("leap", options.leap_month);
  q.Add("pillars", std::string(NameOf(options.convention)));
  q.Add("zi", std::string(NameOf(options.zi)));
  const std::optional<Clock> clock = ClockRead(options);
  if (clock) q.Add("clock", std::string(NameOf(*clock)));
  if (const auto& place = options.birthplace) {
    q.Add("longitude", place->longitude.degrees);
    q.Add("longitude_written", ScriptText(place->longitude.written));
    if (place->name) q.Add("place", ScriptText(*place->name));
  }
  // China's clock changes, read only for the clock that takes daylight
  // saving off; without them that clock refuses to guess.
  if (clock == Clock::kBeijing) {
    if (const std::optional<std::vector<double>> changes = ClockChangesFor(input.year)) {
      Value& periods = q.Add("dst", Value::List());
      for (const double minute : *changes) periods.Append(minute);
    }
  }
  if (options.uncertainty_minutes) q.Add("uncertainty", *options.uncertainty_minutes);
  q.Add("chart", options.chart);
  if (options.sex) q.Add("sex", std::string(NameOf(*options.sex)));
  q.Add("luck", std::string(NameOf(options.luck)));
  // The school choices beyond the usual ones, only when made.
  if (options.luck_month_end != LuckMonthEnd::kClamp)
    q.Add("luck_month_end", std::string(NameOf(options.luck_month_end)));
  if (options.decades) q.Add("decades", *options.decades);
  if (options.ruling_stem_line) q.Add("ruling_stem", true);
  q.Add("facts", facts);
  if (options.relations) q.Add("relations", true);
  if (options.relation_set) q.Add("relation_set", SetName(*options.relation_set));
  if (options.wuwei != WuweiElement::kEarth) q.Add("wuwei", std::string(NameOf(options.wuwei)));
  if (options.shensha_set) q.Add("shensha", SetName(*options.shensha_set));
  if (options.flow_year) q.Add("flow_year", *options.flow_year);
  if (options.flow_month) q.Add("flow_month", *options.flow_month);
  if (options.flow_day) q.Add("flow_day", *options.flow_day);
  if (options.relations && options.chart) q.Add("running_year", options.flow_year.value_or(ChinaYearNow()));
  return q;
}

bool ReachesWideYears(const QueryInput& input, const QueryOptions& options) {
  if (options.flow_year && (*options.flow_year < 1901 || *options.flow_year > 2050)) return true;
  const std::string year = Utf16ToUtf8(input.year);
  const std::size_t digits = year.find_first_of("0123456789");
  if (digits == std::string::npos) return false;
  const int typed = std::atoi(year.c_str() + digits);
  return typed < 1901 || typed > 2050;
}

const std::vector<std::string_view>& ProgramsOfQuery(const QueryOptions& options, bool facts, bool wide) {
  unsigned rows = wide ? 1u << kLoadingRows : 0;
  for (std::size_t i = 0; i < kLoadingRows; ++i) {
    if (kLoadingTable[i].used(options, facts)) rows |= 1u << i;
  }
  // Worked out once per set of rows used, in each thread.
  thread_local std::array<std::vector<std::string_view>, 2u << kLoadingRows> programs;
  std::vector<std::string_view>& kept = programs[rows];
  if (kept.empty()) {
    std::vector<ModuleId> wanted;
    for (std::size_t i = 0; i < kLoadingRows; ++i) {
      if (rows & (1u << i)) wanted.push_back(kLoadingTable[i].module);
    }
    if (wide) wanted.push_back(ModuleId::kSolarTermTableWide);
    kept = ModulePrograms(wanted);
  }
  return kept;
}

namespace {

// Calls the calendar's entry with a request, keeping the engine's error and
// message in `answer`. Its reply, or null when the calendar refused the
// request, whose reason is then the answer's message.
// With `facts_json`, the reply's facts are written there as JSON instead.
template <class Answer>
Value AskCalendar(const std::vector<std::string_view>& programs, Value request, Answer& answer,
                  std::string* facts_json = nullptr) {
  ScriptCall call = CallScript(programs, "ask.ask", std::move(request), facts_json ? "facts" : "");
  answer.error = std::move(call.error);
  answer.message = Utf16ToUtf8(call.message);
  if (const Value& rejected = call.answer["rejected"]; rejected.IsText()) {
    answer.message = rejected.Text();
    return Value();
  }
  if (facts_json) {
    // An answer the reader could not split is read whole.
    *facts_json =
        call.json.empty() && call.answer["facts"].IsObject() ? ToJson(call.answer.Take("facts")) : std::move(call.json);
  }
  return std::move(call.answer);
}

}  // namespace

namespace {

// Ask(), with the facts written as JSON into `facts_json` when it is given.
QueryAnswer AskWith(const QueryInput& input, const QueryOptions& options, bool facts, std::string* facts_json) {
  QueryAnswer answer;
  if (options == QueryOptions{} && !facts) {
    ScriptResult result = RunQuery(input);
    for (const std::u16string& line : ResultLines(result.text)) answer.lines.push_back(Utf16ToUtf8(line));
    answer.message = Utf16ToUtf8(result.message);
    answer.error = std::move(result.error);
    return answer;
  }
  if (options.uncertainty_minutes && (*options.uncertainty_minutes < 1 || *options.uncertainty_minutes > 180)) {
    answer.message = "出生时间的误差应在1到180分钟之间。";
    return answer;
  }
  Value reply = AskCalendar(ProgramsOfQuery(options, facts, ReachesWideYears(input, options)),
                            RequestValue(input, options, facts), answer, facts_json);
  // A line break typed into the year shows as one more line.
  for (const Value& line : reply["lines"].Items()) {
    const std::string& text = line.Text();
    for (std::size_t pos = 0; !text.empty();) {
      const std::size_t end = text.find("\r\n", pos);
      answer.lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
      if (end == std::string::npos) break;
      pos = end + 2;
    }
  }
  for (const Value& line : reply["chart_lines"].Items()) answer.chart_lines.push_back(line.Text());
  if (!answer.lines.empty() && facts && !facts_json) answer.facts = reply.Take("facts");
  if (answer.lines.empty() && facts_json) facts_json->clear();
  return answer;
}

}  // namespace

QueryAnswer Ask(const QueryInput& input, const QueryOptions& options, bool facts) {
  return AskWith(input, options, facts, nullptr);
}

QueryAnswer AskFactsAsJson(const QueryInput& input, const QueryOptions& options, std::string& facts_json) {
  facts_json.clear();
  return AskWith(input, options, true, &facts_json);
}

IndexAnswer AskIndex(const QueryInput& input, const QueryOptions& options) {
  IndexAnswer answer;
  Value request = RequestValue(input, options, false);
  request.Add("index", true);
  const Value reply =
      AskCalendar(ProgramsOfQuery(options, false, ReachesWideYears(input, options)), std::move(request), answer);
  // A refused request or an engine that failed answered nothing; an answer
  // without its index is a fault of the calendar's, told as the engine's
  // error (the index is computed on the library's threads, which must not
  // throw).
  if (reply.IsNull()) return answer;
  try {
    const IndexFacts index = ReadIndexFacts(reply);
    if (std::find(index.pillars.begin(), index.pillars.end(), "") == index.pillars.end())
      answer.pillars.assign(index.pillars.begin(), index.pillars.end());
    answer.year = index.year;
    answer.month = index.month;
    answer.day = index.day;
  } catch (const FactsError& error) {
    answer.error += error.what();
  }
  return answer;
}

QueryAnswer Ask(const QueryInputUtf8& input, const QueryOptions& options, bool facts) {
  return Ask(
      QueryInput{Utf8ToUtf16(input.year), Utf8ToUtf16(input.month), Utf8ToUtf16(input.day), Utf8ToUtf16(input.hour)},
      options, facts);
}

}  // namespace velmora
