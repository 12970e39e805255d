// The chart drawn for a terminal: lines whose columns align by display width.
define("chart_text", ["stems_branches"], function (stemsBranches) {
  "use strict";

  // Text padded to n columns in a terminal, where a CJK character takes two
  // and an ASCII one one: CJK text (cjk, n even) with ideographic spaces,
  // ASCII text (ascii) with them and one plain space for an odd column.
  var pad = ["", "　", "　　", "　　　", "　　　　", "　　　　　", "　　　　　　"];
  function cjk(t, n) { return t + pad[(n >> 1) - t.length]; }
  function ascii(t, n) { var k = n - t.length; return t + pad[k >> 1] + (k & 1 ? " " : ""); }

  // The line said when the chart has no luck.
  var noLuck = "大运：未给性别，不排大运（需指定乾造或坤造）";

  // The chart c (of chart.chartOf, with the marks of the changes near the
  // birth) as lines of text; with `ruling`, a line of its 人元司令 too.
  function chartLines(c, ruling) {
    var L = c.luck, P = c.pillars, out = [], i, j, k;
    out.push("命盘（按节气排）" + (L ? (L.gender == "male" ? "　乾造" : "　坤造") : ""));
    // The pillar table: a label column and one column per pillar, each
    // padded whole so that every row has the same width. Each cell is CJK
    // text: padded by its length, with no call per cell.
    var row = function (label, a, b, c, d) {
      return label + pad[3 - label.length] + a + pad[4 - a.length] + b + pad[4 - b.length] + c + pad[4 - c.length] + d +
        pad[4 - d.length];
    };
    var names = ["年柱", "月柱", "日柱", "时柱"], g = [], h = [];
    for (i = 0; i < 4; i++) {
      g.push(P[i].pillar.charAt(0));
      h.push(P[i].pillar.charAt(1));
    }
    out.push(row("", names[0], names[1], names[2], names[3]));
    out.push(row("十神", P[0].ten_god, P[1].ten_god, P[2].ten_god, P[3].ten_god));
    out.push(row("天干", g[0], g[1], g[2], g[3]));
    out.push(row("地支", h[0], h[1], h[2], h[3]));
    var most = 0, hide = function (q, j) { var s = q.hidden[j]; return s ? s.stem + s.ten_god : ""; };
    for (i = 0; i < 4; i++) most = Math.max(most, P[i].hidden.length);
    for (j = 0; j < most; j++) out.push(row(j == 0 ? "藏干" : "", hide(P[0], j), hide(P[1], j), hide(P[2], j), hide(P[3], j)));
    out.push(row("纳音", P[0].nayin, P[1].nayin, P[2].nayin, P[3].nayin));
    out.push(row("星运", P[0].growth, P[1].growth, P[2].growth, P[3].growth));
    out.push(row("自坐", P[0].self_growth, P[1].self_growth, P[2].self_growth, P[3].self_growth));
    out.push(row("空亡", P[0]["void"], P[1]["void"], P[2]["void"], P[3]["void"]));
    out.push("胎元：" + c.fetal_origin + "　胎息：" + c.fetal_breath + "　命宫：" + c.life_palace + "　身宫：" + c.body_palace);
    if (ruling && c.ruling_stem) out.push(rulingLine(c.ruling_stem));
    // Near a boundary the chart says so, and which pillars the birth time's
    // uncertainty can change.
    var near = c.near || [], open = [];
    for (i = 0; i < near.length; i++) out.push(nearLine(near[i]));
    for (i = 0; c.uncertain && i < 4; i++) {
      if (c.uncertain[i]) open.push(names[i]);
    }
    if (open.length) out.push("按出生时间的误差，可能不同的柱：" + open.join("、"));
    if (!L) {
      out.push(noLuck);
      return out;
    }
    out.push("起运：" + spanText(L.span) + "（大运" + (L.forward ? "顺排" : "逆排") + "）");
    out.push("交运：" + dateText(L.start) + "（中国民用时）");
    // The decades, one a line; decade 0 (before the start) only when it has years.
    var D = L.decades, range = function (d) { return d.start_year + "-" + d.end_year; };
    out.push(cjk("大运", 8) + cjk("年份", 12) + "虚岁");
    for (k = 0; k < D.length; k++) {
      if (k == 0 && D[k].years.length == 0) continue;
      out.push(cjk(k == 0 ? "起运前" : D[k].pillar, 8) + ascii(range(D[k]), 12) + D[k].start_age + "-" + D[k].end_age + "岁" +
        (D[k].range_end ? "（历表止于" + D[k].range_end + "年）" : ""));
    }
    // Each decade's years: a line of 流年 and one of 小运 beneath it. Both
    // run along the sixty from the decade's first year, the 流年 forward and
    // the 小运 the luck's way.
    out.push("流年、小运：");
    var at = stemsBranches.pillarIndexOf;
    for (k = 0; k < D.length; k++) {
      var Y = D[k].years;
      if (Y.length == 0) continue;
      out.push(ascii(range(D[k]), 10) + "流年　" + stemsBranches.run(at(Y[0].pillar), Y.length, true));
      out.push(pad[5] + "小运　" + stemsBranches.run(at(Y[0].minor), Y.length, L.forward));
    }
    return out;
  }

  // The time from the birth to the luck's start: "出生后6年5个月19天0小时".
  function spanText(S) {
    return "出生后" + S.years + "年" + S.months + "个月" + S.days + "天" + S.hours + "小时";
  }

  // The line of the stem that rules the month (人元司令).
  function rulingLine(r) { return "人元司令：" + r.stem + r.element + "（交节起第" + r.day + "天）"; }

  // "YYYY-MM-DD HH:MM" as the other lines write a date and time:
  // "Y年M月D日H:MM".
  function dateText(iso) {
    var m = /^(\d+)-(\d+)-(\d+) (\d+):(\d+)$/.exec(iso);
    return m ? Number(m[1]) + "年" + Number(m[2]) + "月" + Number(m[3]) + "日" + Number(m[4]) + ":" + m[5] : iso;
  }

  // The line for a change of the pillars within 15 minutes of the birth.
  function nearLine(change) {
    return "出生时刻前后15分钟内有交界：" + change.time + "前八字为" + change.before.join("　") + "，起为" +
      change.pillars.join("　") + (change.reason ? "（" + change.reason + "）" : "");
  }

  return {chartLines: chartLines, noLuck: noLuck, nearLine: nearLine, spanText: spanText, rulingLine: rulingLine};
});
