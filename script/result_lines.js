// The result lines of an option query: the nine lines of the calendar, then
// one for each option's facts that the value holds.
define("result_lines", ["calendar", "time_formats"], function (calendar, formats) {
  "use strict";

  // The lines of facts value v.
  function resultLines(v) {
    var lines = calendar.draw(v), t = v._.time;
    // A lunar date that the sky's uncertainty leaves open says so, and why.
    if (v.lunar.uncertain) lines.push("农历日期存疑：" + v.lunar.uncertain_reason);
    if (v.solar_term != null) lines.push(termLine(v));
    if (v.true_solar_time != null) lines.push(solarTimeLine(v));
    else if (t != undefined && (t.offset != 480 || t.dst > 0 || t.repeated || v._.minuteGiven)) lines.push(clockLine(v));
    if (v._.lateZi) lines.push(lateZiLine());
    if (v.uncertainty != null) lines = lines.concat(uncertaintyLines(v.uncertainty));
    return lines;
  }

  // The line that names the 节 that began the month, or the one inside the
  // hour with the pillars on either side.
  function termLine(v) {
    var s = v.solar_term, x = v._.jie;
    if (!s.ambiguous) return "节令：" + s.term + " " + formats.dateText(x) + "起 " + v.pillars.month.branch + "月（按节气排）";
    return "节令：" + s.term + " " + formats.dateText(x) + "起，在出生的这一小时之内而未给分钟：上列按" + v._.asked + "排；" +
      formats.clockText(x) + "前为" + s.before + "，" + formats.clockText(x) + "起为" + s.after + "（按节气排）";
  }

  // The line that gives the true solar time and the clock time it came from.
  function solarTimeLine(v) {
    var s = v.true_solar_time, t = v._.time;
    var note = t.dst > 0 ? "，夏令时，已减1小时" : t.repeated ? "，夏令时结束时重复的一小时，按标准时间" : "";
    return "真太阳时：" + formats.dateText(t.reading) + "（" + (s.place == "" ? "" : s.place + " ") + v._.degrees + "，" +
      t.era + s.clock_time + note + "）";
  }

  // The line that says which clock was read and the time entered on it, when
  // it is not plain UTC+8 standard time or a minute was given (which the
  // nine lines do not show).
  function clockLine(v) {
    var t = v._.time;
    var note = t.dst > 0 ? "，夏令时，已减1小时，按" + formats.clockText(t.reading) + "排" :
      t.repeated ? "，夏令时结束时重复的一小时，按标准时间排" : "";
    return "时钟：" + t.era + "（UTC" + formats.offsetText(t.offset) + "）" + formats.clockText(t.entered) + note;
  }

  // The line that says 早晚子时 changed the pillars of the hour 23:00-24:00.
  function lateZiLine() {
    return "子时：按早晚子时，23点后仍用当天的日柱，时柱为子时、天干随次日";
  }

  // The lines of the changes within an uncertain birth time: one a change,
  // or one that says there is none.
  function uncertaintyLines(u) {
    if (u.changes.length == 0) return ["出生时间前后" + u.minutes + "分钟内，八字不变"];
    var lines = [];
    for (var i = 0; i < u.changes.length; i++) {
      var c = u.changes[i];
      lines.push("出生时间前后" + u.minutes + "分钟内：" + c.time + "起八字为" + c.pillars.join("　"));
    }
    return lines;
  }

  return {resultLines: resultLines};
});
