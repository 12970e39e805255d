// The chart window's texts of a query's facts, drawn with the pieces of the
// text modules that draw the result's lines (chart_text, reading_text): the
// luck line, the changes near the birth, the relations of the chart and of
// a 流年, the 人元司令, and a chosen 流日's hours and relations, as the
// window words them.
define("window_text", ["chart_text", "reading_text"], function (chartText, readingText) {
  "use strict";

  // The luck line: "乾造（男）　逆排　起运：出生后…　交运：…", or the line
  // said when the chart has no luck. The start is in China's civil time, as
  // the solar-term table reckons it.
  function luckLine(L) {
    if (!L) return chartText.noLuck;
    return (L.gender == "male" ? "乾造（男）" : "坤造（女）") + "　" + (L.forward ? "顺排" : "逆排") + "　起运：" +
      chartText.spanText(L.span) + "　交运：" + L.start + "（中国民用时）";
  }

  // Relations rs one a line: "乙庚五合（金）　年干·时干"; "无" for none.
  function relationLines(rs, texts) {
    return rs.length ? readingText.relationTexts(rs, texts, "　", "·") : ["无"];
  }

  // The relations of the chart of the facts v: those within the four
  // pillars, then under a line that names the running year
  // ("2026年　大运甲戌　流年丙午：") those against it.
  function chartRelationLines(v) {
    var C = v.chart, texts = readingText.textsOf(v), R = C.running, within = [], against = [];
    if (R) {
      texts.decade = R.decade || "";
      texts.annual = R.annual;
    }
    for (var i = 0; i < C.relations.length; i++) {
      (readingText.isWithin(C.relations[i]) ? within : against).push(C.relations[i]);
    }
    var lines = within.length ? relationLines(within, texts) : ["四柱之间无"];
    if (R) {
      lines.push(R.year + "年" + (R.decade ? "　大运" + R.decade : "") + "　流年" + R.annual + "：");
      lines = lines.concat(relationLines(against, texts));
    }
    return lines;
  }

  // What the window shows of the facts v with a chart.
  function chartTexts(v) {
    var C = v.chart, near = [];
    for (var i = 0; i < C.near.length; i++) near.push(chartText.nearLine(C.near[i]));
    return {luck: luckLine(C.luck), near: near, relations: C.relations ? chartRelationLines(v) : null,
      ruling: chartText.rulingLine(C.ruling_stem)};
  }

  // What the window shows of the facts v with a 流年 and a chosen 流月: the
  // relations of the year (with its decade and chosen month) with the chart,
  // and those of the chosen month alone.
  function flowTexts(v) {
    var F = v.flow, texts = readingText.textsOf(v), month = F.months[F.month - 1];
    texts.decade = F.decade || "";
    texts.annual = F.pillar;
    texts.monthly = month.pillar;
    var monthTexts = readingText.textsOf(v);
    monthTexts.monthly = month.pillar;
    return {flow: relationLines(F.relations, texts), month: relationLines(month.relations, monthTexts)};
  }

  // What the window shows of the facts v with a chosen 流日: its caption
  // ("第3天 2026-04-07 辛亥 的流时"), each hour's head ("子时" and its
  // span, a line each), and the relations with that day alone, which the
  // year's list holds among the others (the members named daily).
  function dayTexts(v) {
    var F = v.flow, texts = readingText.textsOf(v), heads = [], withDay = [];
    texts.decade = F.decade || "";
    texts.annual = F.pillar;
    texts.monthly = F.months[F.month - 1].pillar;
    texts.daily = F.daily;
    for (var i = 0; i < F.hours.length; i++) {
      heads.push(F.hours[i].branch + "时\n" + F.hours[i].from + "—" + F.hours[i].to);
    }
    for (i = 0; i < F.relations.length; i++) {
      var ms = F.relations[i].members;
      for (var j = 0; j < ms.length; j++) {
        if (ms[j].pillar == "daily") {
          withDay.push(F.relations[i]);
          break;
        }
      }
    }
    return {caption: "第" + F.day + "天 " + F.date + " " + F.daily + " 的流时", hours: heads,
      relations: relationLines(withDay, texts)};
  }

  return {chartTexts: chartTexts, flowTexts: flowTexts, dayTexts: dayTexts};
});
