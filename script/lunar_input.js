// A lunar date as input: the Gregorian date it falls on, by the month codes.
define("lunar_input", ["calendar"], function (calendar) {
  "use strict";
  var ms = calendar.ms, ly = calendar.ly, mc = calendar.mc, e0 = calendar.e0, e1 = calendar.e1;

  // The lunar date at.year, at.month (the leap month when `leap`), at.day at
  // hour at.hour, under the 子 hour convention zi: `at` with the Gregorian
  // date it falls on as texts, or {rejected: why}.
  function fromLunar(at, leap, zi) {
    var y = at.year, m = at.month, d = at.day;
    if (!/^[0-9]+$/.test(String(y).trim()) || y < 1900 || y > 2050) return {rejected: "农历年应在1900—2050之间。重新输入！"};
    if (!/^[0-9]{1,2}$/.test(m) || m < 1 || m > 12) return {rejected: "农历月应在1与12之间。重新输入！"};
    if (!/^[0-9]{1,2}$/.test(d) || d < 1 || d > 30) return {rejected: "农历日应在1与30之间。重新输入！"};
    var ny = Number(y), nm = Number(m), nd = Number(d);
    var name = (leap ? "闰" : "") + calendar.yn[nm - 1][0] + "月";
    var range = "农历日期应落在公历1901年1月1日至2050年12月31日之间，即农历1900年十一月十一至2050年十一月十八。";
    var off = 0, len = 0;
    if (ny == 1900) {
      // Before the tables: the year's 十一月 and 十二月, from days e1[0] and e1[1].
      if (leap || nm < 11) return {rejected: range};
      off = e1[nm - 11];
      len = (nm == 11 ? e1[1] : 0) - off;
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
    if (g < Date.UTC(1901, 0, 1) || g > Date.UTC(2050, 11, 31)) return {rejected: range};
    g = new Date(g);
    return {year: String(g.getUTCFullYear()), month: String(g.getUTCMonth() + 1), day: String(g.getUTCDate()),
      hour: at.hour, minute: at.minute};
  }

  return {fromLunar: fromLunar};
});
