#pragma once
// The chart window's texts that the calendar's text modules draw
// (script/window_text.js), so that each text has one writer: the luck
// line, the changes near the birth and the relations, as the window words
// them. The window draws only what no result line holds.

#include <string>
#include <vector>

#include "velmora/value.h"

namespace velmora {

struct ChartWindowTexts {
  std::string luck;                    // the luck line, or the line that says there is no luck
  std::vector<std::string> near;       // one line for each change of the pillars near the birth
  std::vector<std::string> relations;  // with the relations: one a line; none without them
};
// The texts of a query's facts (QueryAnswer::facts) with a chart.
ChartWindowTexts DrawChartWindowTexts(const Value& facts);

struct FlowWindowTexts {
  std::vector<std::string> relations;        // the 流年's (with its decade and chosen 流月) with the chart
  std::vector<std::string> month_relations;  // the chosen 流月's alone
};
// The texts of a query's facts with a 流年 and a chosen 流月.
FlowWindowTexts DrawFlowWindowTexts(const Value& facts);

}  // namespace velmora
