/*
 * Draws the chart, flow and day window texts by calling a function of the window-text script
 * module with a query's facts, then unpacking the answer's fields into the matching struct. Each
 * Draw function goes through Drawn, and Lines turns a list value into strings.
 */
#include "query/window_texts.h"

#include "query/script_host.h"
#include "query/script_modules.h"

namespace velmora {
namespace {

std::vector<std::string> Lines(const Value& lines) {
  std::vector<std::string> out;
  for (const Value& line : lines.Items()) out.push_back(line.Text());
  return out;
}

Value Drawn(const char* function, const Value& facts) {
  // thread_local: the module's programs are loaded once per thread and reused by every later call
  // on that thread.
  thread_local const std::vector<std::string_view> programs = ModulePrograms({ModuleId::kWindowText});
  return CallScript(programs, function, facts).answer;
}

}  // namespace

ChartWindowTexts DrawChartWindowTexts(const Value& facts) {
  const Value texts = Drawn("window_text.chartTexts", facts);
  // The braces fill the fields in declaration order, so each key's position must match its field.
  return {texts["luck"].Text(), Lines(texts["near"]), Lines(texts["relations"]), texts["ruling"].Text()};
}

FlowWindowTexts DrawFlowWindowTexts(const Value& facts) {
  const Value texts = Drawn("window_text.flowTexts", facts);
  return {Lines(texts["flow"]), Lines(texts["month"])};
}

DayWindowTexts DrawDayWindowTexts(const Value& facts) {
  const Value texts = Drawn("window_text.dayTexts", facts);
  return {texts["caption"].Text(), Lines(texts["hours"]), Lines(texts["relations"])};
}

}  // namespace velmora
