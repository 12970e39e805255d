// The lines of a reverse lookup (八字反查), drawn from its facts
// (reverse_lookup.js): what was asked and how, one line per interval with
// why it starts and ends where it does, and a last line that sums up.
define("find_text", [], function () {
  "use strict";

  // A date "YYYY-MM-DD" as "Y年M月D日".
  function dateText(iso) {
    var m = /^(\d+)-(\d+)-(\d+)$/.exec(iso);
    return Number(m[1]) + "年" + Number(m[2]) + "月" + Number(m[3]) + "日";
  }

  // A boundary's reason as a line says it, the range's ends by range r.
  function why(reason, term, r) {
    if (reason == "节") return "交" + term;
    if (reason == "时辰") return "换时辰";
    if (reason == "子时换日") return "子时换日";
    if (reason == "范围开始") return dateText(r.from);
    return dateText(r.to);
  }

  // A span of seconds as "2小时", "14分36秒", "3天1小时".
  function span(s) {
    var d = Math.floor(s / 86400), h = Math.floor(s % 86400 / 3600), m = Math.floor(s % 3600 / 60), x = s % 60;
    return (d ? d + "天" : "") + (h ? h + "小时" : "") + (m ? m + "分" : "") + (x ? x + "秒" : "");
  }

  // The lines of facts v.
  function findLines(v) {
    var p = v.pillars, o = v.options, _ = v._;
    if (v.refused != null) return ["反查：" + v.refused];
    var asked = p.year + "年 " + p.month + "月 " + p.day + "日" + (p.hour == null ? "" : " " + p.hour + "时");
    var how = "按节气排，" + (_.midnight ? "早晚子时（0点换日）" : "23点换日") + "，时间为" + _.clockName;
    if (o.longitude != null) how += "，日柱、时柱按" + (o.place ? o.place + " " : "") + _.degrees + "的真太阳时";
    var lines = ["反查：" + asked + "（" + how + "）"];
    for (var i = 0; i < v.intervals.length; i++) {
      var t = v.intervals[i];
      var moved = _.clockMoved[i];
      lines.push(t.from + " 至 " + t.to + "　" + why(t.from_reason, t.from_term, v.range) + "起，" +
        why(t.to_reason, t.to_term, v.range) +
        "止，共" + span(t.seconds) + (moved > 0 ? "（其间夏令时开始，时钟拨快" + span(moved * 60) + "）" :
        moved < 0 ? "（其间夏令时结束，时钟拨回" + span(-moved * 60) + "）" : ""));
    }
    var range = dateText(v.range.from) + "至" + dateText(v.range.to);
    if (v.intervals.length) {
      lines.push("共" + v.intervals.length + "段（" + range + "；起时在内，止时不在内）");
    } else {
      lines.push(range + "间没有这样的时刻。" + p.year + "年" + p.month + "月在此范围外最近的是" + v.nearest_outside.before +
        "年与" + v.nearest_outside.after + "年（年柱、月柱每60年一遇）。");
    }
    return lines;
  }

  return {findLines: findLines};
});
