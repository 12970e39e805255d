// The chart window's texts of a query's facts, drawn by the text modules
// that draw the result's lines: the luck line, the changes near the birth,
// the relations of the chart and of a 流年.
define("window_text", ["chart_text", "reading_text"], function (chartText, readingText) {
  "use strict";

  // What the window shows of the facts v with a chart.
  function chartTexts(v) {
    var C = v.chart, near = [];
    for (var i = 0; i < C.near.length; i++) near.push(chartText.nearLine(C.near[i]));
    return {luck: chartText.windowLuckLine(C.luck), near: near,
      relations: C.relations ? readingText.chartWindowLines(v) : null};
  }

  // What the window shows of the facts v with a 流年 and a chosen 流月.
  function flowTexts(v) { return readingText.flowWindowLines(v); }

  return {chartTexts: chartTexts, flowTexts: flowTexts};
});
