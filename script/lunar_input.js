// A lunar date as input: the Gregorian date it falls on, by the month codes
// (lunar 1901–2050) or by the wide range's lunar-month table (1645–2200).
define("lunar_input", ["calendar", "wide_calendar"], function (calendar, wide) {
  "use strict";
  var ms = calendar.ms, ly = calendar.ly, mc = calendar.mc, e0 = calendar.e0;

  // The lunar date at.year, at.month (the leap month when `leap`), at.day at
  // hour at.hour, under the 子 hour convention zi: `at` with the Gregorian
  // date it falls on as texts, or {rejected: why}.
  function fromLunar(at, leap, zi) {
    var y = at.year, m = at.month, d = at.day;
    // A year of the range written otherwise than in digits (+1985) is told so.
    var yt = String(y).trim(), yv = Number(yt);
    if (!/^[0-9]+$/.test(yt) && yv % 1 == 0 && yv >= 1645 && yv <= 2200) return {rejected: "农历年应只写数字，如1985。重新输入！"};
    if (!/^[0-9]+$/.test(yt) || y < 1645 || y > 2200) return {rejected: "农历年应在1645—2200之间。重新输入！"};
    if (!/^[0-9]{1,2}$/.test(m) || m < 1 || m > 12) return {rejected: "农历月应在1与12之间。重新输入！"};
    if (!/^[0-9]{1,2}$/.test(d) || d < 1 || d > 30) return {rejected: "农历日应在1与30之间。重新输入！"};
    var ny = Number(y), nm = Number(m), nd = Number(d);
    var name = (leap ? "闰" : "") + calendar.yn[nm - 1][0] + "月";
    var off = 0, len = 0;
    if (ny < 1901 || ny > 2050) {
      var w = wide.fromLunar(ny, nm, leap, nd);
      if (w.rejected != undefined) return w;
      off = w.day - (nd - 1) - calendar.e0 / 86400000;
      len = nd;
    } else {
      var dec = Math.floor((ny - 1901) / 10), first = 12 * ((ny - 1901) % 10);
      if (dec != 0) off = ms[dec - 1][120];
      for (var j = 0; j < first + nm - 1; j++) off += ly[ms[dec][j]];
      var c = mc[ms[dec][first + nm - 1]];
      len = c[0];
      if (leap) {
        if (c[1] == 0) return {rejected: ny + "年没有" + name + "。"};
        off += len;
        len = c[1];
      }
    }
    if (nd > len) return {rejected: ny + "年" + name + "只有" + len + "天。"};
    // From 23:00 the calendar counts the next lunar day, so hour 23 of a
    // lunar day is 23:00 on the Gregorian day before it, unless the day
    // turns at midnight.
    var g = e0 + (off + nd - 1 - (at.hour == 23 && !zi.dayTurnsAtMidnight ? 1 : 0)) * 86400000;
    if (g < wide.firstDay * 86400000 || g > wide.lastDay * 86400000) {
      return {rejected: "农历日期应落在公历" + wide.rangeText + "之间，即农历1645年正月初一至2200年" + wide.lunarEndText() + "。"};
    }
    g = new Date(g);
    return {year: String(g.getUTCFullYear()), month: String(g.getUTCMonth() + 1), day: String(g.getUTCDate()),
      hour: at.hour, minute: at.minute};
  }

  return {fromLunar: fromLunar};
});
