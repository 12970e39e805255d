// How times are written, in the facts and in the lines alike. Times are
// minutes since 1970 (a clock read as if it were UTC).
define("time_formats", [], function () {
  "use strict";

  function two(n) { return (n < 10 ? "0" : "") + n; }

  // "H:MM".
  function clockText(x) {
    var mm = x - Math.floor(x / 1440) * 1440, hh = Math.floor(mm / 60);
    mm -= hh * 60;
    return hh + ":" + (mm < 10 ? "0" : "") + mm;
  }

  // "Y年M月D日".
  function dayText(x) {
    var g = new Date(x * 60000);
    return g.getUTCFullYear() + "年" + (g.getUTCMonth() + 1) + "月" + g.getUTCDate() + "日";
  }

  // "Y年M月D日H:MM".
  function dateText(x) { return dayText(x) + clockText(x); }

  // "YYYY-MM-DD HH:MM", with `seconds` ":SS" too.
  function isoText(x, seconds) {
    var g = new Date(Math.round(x * 60) * 1000);
    return g.getUTCFullYear() + "-" + two(g.getUTCMonth() + 1) + "-" + two(g.getUTCDate()) + " " + two(g.getUTCHours()) +
      ":" + two(g.getUTCMinutes()) + (seconds ? ":" + two(g.getUTCSeconds()) : "");
  }

  // Milliseconds since 1970 as "YYYY-MM-DD HH:MM".
  function isoTextOfMs(ms) {
    var g = new Date(ms);
    return g.getUTCFullYear() + "-" + two(g.getUTCMonth() + 1) + "-" + two(g.getUTCDate()) + " " + two(g.getUTCHours()) +
      ":" + two(g.getUTCMinutes());
  }

  // A UTC offset in minutes as "+8", "+7:45:40", "-4:56".
  function offsetText(m) {
    var s = Math.round(Math.abs(m) * 60), h = Math.floor(s / 3600), mm = Math.floor(s % 3600 / 60), ss = s % 60;
    return (m < 0 ? "-" : "+") + h + (mm || ss ? ":" + (mm < 10 ? "0" : "") + mm : "") + (ss ? ":" + (ss < 10 ? "0" : "") + ss : "");
  }

  return {clockText: clockText, dayText: dayText, dateText: dateText, isoText: isoText, isoTextOfMs: isoTextOfMs,
    offsetText: offsetText};
});
