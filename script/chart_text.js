// The chart drawn for a terminal: lines whose columns align by display width.
define("chart_text", ["stems_branches"], function (stemsBranches) {
  "use strict";

  // Text padded to n columns in a terminal, where a CJK character takes two
  // and an ASCII one one: CJK text (cjk, n even) with ideographic spaces,
  // ASCII text with them and one plain space for an odd column (the luck's
  // lines pad theirs in place, as part of the line).
  var pad = ["", "　", "　　", "　　　", "　　　　", "　　　　　", "　　　　　　"];
  function cjk(t, n) { return t + pad[(n >> 1) - t.length]; }

  // The line said when the chart has no luck.
  var noLuck = "大运：未给性别，不排大运（需指定乾造或坤造）";

  // What the lines take from the sixty, looked up by a pillar's name: its
  // index, its stem and its branch (made once when the module loads; a
  // name's characters read and looked up would cost four calls a name).
  var indexOfName = {}, stemOfName = {}, branchOfName = {}, run = stemsBranches.run, i;
  for (i = 0; i < 60; i++) {
    var name = stemsBranches.sixty[i];
    indexOfName[name] = i;
    stemOfName[name] = name.charAt(0);
    branchOfName[name] = name.charAt(1);
  }
  var pillarLabels = ["年柱", "月柱", "日柱", "时柱"], decadesHead = cjk("大运", 8) + cjk("年份", 12) + "虚岁";

  // A row of the pillar table: a label column and one column per pillar,
  // each padded whole so that every row has the same width. Each cell is CJK
  // text: padded by its length, with no call per cell. The pieces are joined
  // at once ("".concat) rather than a new text for each piece added.
  function row(label, a, b, c, d) {
    var p = pad;
    return "".concat(label, p[3 - label.length], a, p[4 - a.length], b, p[4 - b.length], c, p[4 - c.length], d,
      p[4 - d.length]);
  }

  // Hidden stem j of pillar q with its ten god, or "".
  function hide(q, j) { var s = q.hidden[j]; return s ? s.stem + s.ten_god : ""; }

  // The chart c (of chart.chartOf, with the marks of the changes near the
  // birth) as lines of text; with `ruling`, a line of its 人元司令 too.
  function chartLines(c, ruling) {
    var L = c.luck, P = c.pillars, out = [], n = 0, i, j, k;
    var p0 = P[0], p1 = P[1], p2 = P[2], p3 = P[3], n0 = p0.pillar, n1 = p1.pillar, n2 = p2.pillar, n3 = p3.pillar;
    var stem = stemOfName, branch = branchOfName, names = pillarLabels;
    out[n++] = "命盘（按节气排）" + (L ? (L.gender == "male" ? "　乾造" : "　坤造") : "");
    out[n++] = row("", names[0], names[1], names[2], names[3]);
    out[n++] = row("十神", p0.ten_god, p1.ten_god, p2.ten_god, p3.ten_god);
    out[n++] = row("天干", stem[n0], stem[n1], stem[n2], stem[n3]);
    out[n++] = row("地支", branch[n0], branch[n1], branch[n2], branch[n3]);
    var most = p0.hidden.length;
    for (i = 1; i < 4; i++) most = Math.max(most, P[i].hidden.length);
    for (j = 0; j < most; j++) out[n++] = row(j == 0 ? "藏干" : "", hide(p0, j), hide(p1, j), hide(p2, j), hide(p3, j));
    out[n++] = row("纳音", p0.nayin, p1.nayin, p2.nayin, p3.nayin);
    out[n++] = row("星运", p0.growth, p1.growth, p2.growth, p3.growth);
    out[n++] = row("自坐", p0.self_growth, p1.self_growth, p2.self_growth, p3.self_growth);
    out[n++] = row("空亡", p0["void"], p1["void"], p2["void"], p3["void"]);
    out[n++] = "".concat("胎元：", c.fetal_origin, "　胎息：", c.fetal_breath, "　命宫：", c.life_palace, "　身宫：",
      c.body_palace);
    if (ruling && c.ruling_stem) out[n++] = rulingLine(c.ruling_stem);
    // Near a boundary the chart says so, and which pillars the birth time's
    // uncertainty can change.
    var near = c.near || [], open = [];
    for (i = 0; i < near.length; i++) out[n++] = nearLine(near[i]);
    for (i = 0; c.uncertain && i < 4; i++) {
      if (c.uncertain[i]) open.push(names[i]);
    }
    if (open.length) out[n++] = "按出生时间的误差，可能不同的柱：" + open.join("、");
    if (!L) {
      out[n++] = noLuck;
      return out;
    }
    out[n++] = "".concat("起运：", spanText(L.span), "（大运", L.forward ? "顺排" : "逆排", "）");
    out[n++] = "".concat("交运：", dateText(L.start), "（中国民用时）");
    // The decades, one a line; decade 0 (before the start) only when it has years.
    // Each line is joined at once, its cells padded in place: the pillar's
    // name as CJK text to 8 columns, the years as ASCII text to 12.
    var D = L.decades, ranges = new Array(D.length), d, r, w, p = pad;
    out[n++] = decadesHead;
    for (k = 0; k < D.length; k++) {
      d = D[k];
      ranges[k] = r = "".concat(d.start_year, "-", d.end_year);
      if (k == 0 && d.years.length == 0) continue;
      var label = k == 0 ? "起运前" : d.pillar;
      w = 12 - r.length;
      out[n++] = "".concat(label, p[4 - label.length], r, p[w >> 1], w & 1 ? " " : "", d.start_age, "-", d.end_age, "岁",
        d.range_end ? "（历表止于" + d.range_end + "年）" : "");
    }
    // Each decade's years: a line of 流年 and one of 小运 beneath it. Both
    // run along the sixty from the decade's first year, the 流年 forward and
    // the 小运 the luck's way.
    out[n++] = "流年、小运：";
    var at = indexOfName, forward = L.forward, indent = pad[5] + "小运　";
    for (k = 0; k < D.length; k++) {
      var Y = D[k].years, y0 = Y[0];
      if (Y.length == 0) continue;
      r = ranges[k];
      w = 10 - r.length;
      out[n++] = "".concat(r, p[w >> 1], w & 1 ? " " : "", "流年　", run(at[y0.pillar], Y.length, true));
      out[n++] = indent + run(at[y0.minor], Y.length, forward);
    }
    return out;
  }

  // The time from the birth to the luck's start: "出生后6年5个月19天0小时".
  function spanText(S) {
    return "".concat("出生后", S.years, "年", S.months, "个月", S.days, "天", S.hours, "小时");
  }

  // The line of the stem that rules the month (人元司令).
  function rulingLine(r) { return "人元司令：" + r.stem + r.element + "（交节起第" + r.day + "天）"; }

  // "YYYY-MM-DD HH:MM" as the other lines write a date and time:
  // "Y年M月D日H:MM".
  var isoPattern = /^(\d+)-(\d+)-(\d+) (\d+):(\d+)$/;
  function dateText(iso) {
    var m = isoPattern.exec(iso);
    return m ? "".concat(Number(m[1]), "年", Number(m[2]), "月", Number(m[3]), "日", Number(m[4]), ":", m[5]) : iso;
  }

  // The line for a change of the pillars within 15 minutes of the birth.
  function nearLine(change) {
    return "出生时刻前后15分钟内有交界：" + change.time + "前八字为" + change.before.join("　") + "，起为" +
      change.pillars.join("　") + (change.reason ? "（" + change.reason + "）" : "");
  }

  return {chartLines: chartLines, noLuck: noLuck, nearLine: nearLine, spanText: spanText, rulingLine: rulingLine};
});
