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
  std::string ruling;                  // 人元司令：甲木（交节起第20天）
};
// The texts of a query's facts (QueryAnswer::facts) with a chart.
ChartWindowTexts DrawChartWindowTexts(const Value& facts);

struct FlowWindowTexts {
  std::vector<std::string> relations;        // the 流年's (with its decade and chosen 流月) with the chart
  std::vector<std::string> month_relations;  // the chosen 流月's alone
};
// The texts of a query's facts with a 流年 and a chosen 流月.
FlowWindowTexts DrawFlowWindowTexts(const Value& facts);

struct DayWindowTexts {
  std::string caption;                 // 第3天 2026-04-07 辛亥 的流时
  std::vector<std::string> hours;      // each hour's head, 子 first: "子时\n23:00—01:00"
  std::vector<std::string> relations;  // the chart's, the decade's, the 流年's and 流月's with the day; "无" for none
};
// The texts of a query's facts with a chosen 流日 (flow.day).
DayWindowTexts DrawDayWindowTexts(const Value& facts);

}  // namespace velmora
