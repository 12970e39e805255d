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

  // "00" … "59": two digits of a month, day, hour, minute or second, as
  // two() writes them.
  var twoDigits = [];
  for (var i = 0; i < 60; i++) twoDigits.push(two(i));

  // The proleptic Gregorian date of day z (days since 1970, from 1 March of
  // year 0 on) as one number, year * 10000 + month (1 to 12) * 100 + day,
  // as Date reckons dates: worked out from the 400-year cycles counted from
  // that 1 March (719,468 days before 1970), so that every quotient is of
  // numbers not negative and exact. A Date and its getters cost far more
  // in this engine.
  function dateOfDay(z) {
    z += 719468;
    var era = (z - z % 146097) / 146097, doe = z - era * 146097;
    var a = doe - (doe - doe % 1460) / 1460 + (doe - doe % 36524) / 36524 - (doe - doe % 146096) / 146096;
    var yoe = (a - a % 365) / 365, doy = doe - 365 * yoe - (yoe - yoe % 4) / 4 + (yoe - yoe % 100) / 100;
    var b = 5 * doy + 2, mp = (b - b % 153) / 153, c = 153 * mp + 2, m = mp < 10 ? mp + 3 : mp - 9;
    return (yoe + era * 400 + (m <= 2 ? 1 : 0)) * 10000 + m * 100 + doy - (c - c % 5) / 5 + 1;
  }

  // Whole seconds s since 1970 as "YYYY-MM-DD HH:MM", with `seconds`
  // ":SS" too, as Date reads them in UTC, by dateOfDay(). Times before
  // year 0 go through a Date.
  function isoOfSeconds(s, seconds) {
    var t = s + 62162035200;
    if (!(t >= 0 && t < 1e15)) {
      var g = new Date(s * 1000);
      return g.getUTCFullYear() + "-" + two(g.getUTCMonth() + 1) + "-" + two(g.getUTCDate()) + " " +
        two(g.getUTCHours()) + ":" + two(g.getUTCMinutes()) + (seconds ? ":" + two(g.getUTCSeconds()) : "");
    }
    var sod = t % 86400, ymd = dateOfDay((t - sod) / 86400 - 719468), md = ymd % 10000, d = md % 100, D = twoDigits;
    var hh = (sod - sod % 3600) / 3600, r = sod - hh * 3600, mm = (r - r % 60) / 60;
    return "".concat((ymd - md) / 10000, "-", D[(md - d) / 100], "-", D[d], " ", D[hh], ":", D[mm],
      seconds ? ":" + D[r % 60] : "");
  }

  // "YYYY-MM-DD HH:MM", with `seconds` ":SS" too.
  function isoText(x, seconds) { return isoOfSeconds(Math.round(x * 60), seconds); }

  // Milliseconds since 1970 as "YYYY-MM-DD HH:MM" (a fraction of a
  // millisecond dropped, as Date drops it).
  function isoTextOfMs(ms) { return isoOfSeconds(Math.floor((ms - ms % 1) / 1000), false); }

  // A UTC offset in minutes as "+8", "+7:45:40", "-4:56".
  function offsetText(m) {
    var s = Math.round(Math.abs(m) * 60), h = Math.floor(s / 3600), mm = Math.floor(s % 3600 / 60), ss = s % 60;
    return (m < 0 ? "-" : "+") + h + (mm || ss ? ":" + (mm < 10 ? "0" : "") + mm : "") + (ss ? ":" + (ss < 10 ? "0" : "") + ss : "");
  }

  return {clockText: clockText, dayText: dayText, dateText: dateText, isoText: isoText, isoTextOfMs: isoTextOfMs, dateOfDay: dateOfDay,
    offsetText: offsetText};
});
