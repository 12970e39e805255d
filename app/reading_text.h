#pragma once
// The chart window's texts of the readings (script/chart_readings.js): the
// 神煞 of a pillar and the relations (刑冲合会) of the chart, within it and
// against the running decade and year.

#include <QString>
#include <QStringList>

#include "velmora/value.h"

namespace velmora::chart {

// A pillar's 神煞 (chart.pillars[].shensha), one a line; empty for none.
QString ShenshaText(const Value& names);

// The chart's relations (chart.relations), one a line, each as its stems
// or branches, its kind with the element of a 合, and where they stand:
// 乙庚五合（金）　年干·时干. Those against the running decade and year
// follow under a line that names them (2026年　大运甲戌　流年丙午).
QStringList RelationLines(const Value& chart);

// The relations of a 流年 (facts' flow) with the chart, as RelationLines
// writes them, and those of its chosen 流月 alone.
QStringList FlowRelationLines(const Value& chart, const Value& flow);
QStringList MonthRelationLines(const Value& chart, const Value& month);

}  // namespace velmora::chart
