// The readings of a chart (chart_readings) drawn as lines of text, in the
// style of the result's option lines: the relations, the 神煞, the 流年
// with its 流月, and a 流月's days.
define("reading_text", [], function () {
  "use strict";

  var pillarLabels = {year: "年", month: "月", day: "日", hour: "时", decade: "大运", annual: "流年", monthly: "流月",
    daily: "流日"};
  var branchNames = "子丑寅卯辰巳午未申酉戌亥";

  // Relations rs as texts, with the pillars' texts by name in `texts`: each
  // its stems or branches, its kind with the element of a 合, then where they
  // stand, after `between` and joined by `joiner`: "乙庚五合（金）：年干、时干"
  // in the lines of a result, "乙庚五合（金）　年干·时干" in the chart window.
  function relationTexts(rs, texts, between, joiner) {
    var out = [];
    for (var i = 0; i < rs.length; i++) {
      var r = rs[i], chars = "", where = [], whole = r.members.length == 4 && r.members[0].pillar == r.members[1].pillar;
      for (var j = 0; j < r.members.length; j++) {
        var m = r.members[j], stem = m.part == "stem", label = pillarLabels[m.pillar];
        chars += texts[m.pillar].charAt(stem ? 0 : 1);
        if (!whole) where.push(label + (stem ? "干" : "支"));
        else if (stem) where.push(label + (label.length > 1 ? "" : "柱"));
      }
      out.push(chars + r.type + (r.element == null ? "" : "（" + r.element + "）") + between + where.join(joiner));
    }
    return out;
  }

  // Relations rs as the text of a result line; "无" for none.
  function relationsText(rs, texts) {
    return rs.length == 0 ? "无" : relationTexts(rs, texts, "：", "、").join("；");
  }

  // The four pillars' texts of v, by name.
  function textsOf(v) {
    var t = {};
    if (v.chart) {
      var names = ["year", "month", "day", "hour"];
      for (var i = 0; i < 4; i++) t[names[i]] = v.chart.pillars[i].pillar;
    } else {
      var P = v.pillars;
      t = {year: P.year.stem + P.year.branch, month: P.month.stem + P.month.branch, day: P.day.stem + P.day.branch,
        hour: P.hour.stem + P.hour.branch};
    }
    return t;
  }

  function isWithin(r) {
    for (var i = 0; i < r.members.length; i++) {
      if (pillarLabels[r.members[i].pillar].length > 1) return false;
    }
    return true;
  }

  // The lines of v's readings.
  function readingLines(v) {
    var out = [], texts = textsOf(v), i, C = v.chart;
    var rs = C ? C.relations : v.relations;
    if (rs) {
      var within = [], running = [];
      for (i = 0; i < rs.length; i++) (isWithin(rs[i]) ? within : running).push(rs[i]);
      var named = v._ && v._.relationSet ? v._.relationSet + "，" : "";
      out.push("刑冲合会（" + named + "四柱）：" + relationsText(within, texts));
      if (C && C.running) {
        texts.decade = C.running.decade;
        texts.annual = C.running.annual;
        out.push("刑冲合会（" + named + C.running.year + "年" + (C.running.decade ? "　大运" + C.running.decade : "") + "　流年" +
          C.running.annual + "）：" + relationsText(running, texts));
      }
    }
    var S = C && C.shensha_set ? C.shensha_set : v.shensha ? v.shensha.set : null;
    if (S != null) {
      var parts = [], labels = ["年柱", "月柱", "日柱", "时柱"];
      for (i = 0; i < 4; i++) {
        var found = C ? C.pillars[i].shensha : v.shensha.pillars[i];
        parts.push(labels[i] + " " + (found.length ? found.join("、") : "无"));
      }
      out.push("神煞（" + S + "）：" + parts.join("；"));
    }
    if (v.flow) out = out.concat(flowLines(v.flow, textsOf(v)));
    return out;
  }

  // The lines of a 流年 (chart_readings' flow) against the pillars' texts.
  function flowLines(F, texts) {
    var out = [], i;
    texts.decade = F.decade;
    texts.annual = F.pillar;
    out.push("流年：" + F.year + "年 " + F.pillar + (F.decade ? "（大运" + F.decade + "）" : ""));
    for (i = 0; i < F.months.length; i++) {
      var m = F.months[i];
      texts.monthly = m.pillar;
      out.push("流月" + (i < 9 ? " " : "") + m.month + "　" + branchNames.charAt((m.month + 1) % 12) + "月 " + m.pillar + "　" +
        m.from + " 至 " + m.to + "　与命盘：" + relationsText(m.relations, texts));
    }
    if (F.month != null) texts.monthly = F.months[F.month - 1].pillar;
    if (F.day != null) texts.daily = F.daily;
    out.push("流年与命盘" + (F.month != null ? "（连同流月" + texts.monthly + (F.day != null ? "、流日" + F.daily : "") + "）" : "") +
      "：" + relationsText(F.relations, texts));
    if (F.days) {
      var D = F.days;
      out.push("流日（" + branchNames.charAt((F.month + 1) % 12) + "月 " + texts.monthly + "，" + D[0].date + " 至 " +
        D[D.length - 1].date + "，自交节之日至下一节的前一日）：");
      for (i = 0; i < D.length; i += 7) {
        var row = [];
        for (var j = i; j < i + 7 && j < D.length; j++) row.push(D[j].date.substr(5) + " " + D[j].pillar);
        out.push(row.join("　"));
      }
    }
    if (F.hours) {
      var H = F.hours, hs = [];
      out.push("流日：第" + F.day + "天 " + F.date + " " + F.daily);
      for (i = 0; i < H.length; i++) hs.push(H[i].branch + "时 " + H[i].pillar + "（" + H[i].from + "—" + H[i].to + "）");
      out.push("流时：" + hs.slice(0, 6).join("　"));
      out.push("　　　" + hs.slice(6).join("　"));
    }
    return out;
  }

  return {readingLines: readingLines, relationsText: relationsText, relationTexts: relationTexts, textsOf: textsOf,
    isWithin: isWithin};
});
