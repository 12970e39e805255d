// The calendar of the wide range, Gregorian 1645-01-28 to 2200-12-31, for the
// option queries: within 1901–2050 the query script's own calendar
// (calendar.cal), outside it the same facts from the lunar-month table
// (lunar_months.js: the Qing months as issued before 1912, the sky's after);
// and for every day whether its lunar date is certain.
define("wide_calendar", ["calendar", "lunar_month_table"], function (calendar, table) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz, sz = calendar.sz, yn = calendar.yn;
  var DAY = 86400000;

  // The range's ends: its first and last days, as day numbers (days since
  // 1970) and as the messages name them.
  var firstDay = Date.UTC(1645, 0, 28) / DAY, lastDay = Date.UTC(2200, 11, 31) / DAY;
  var rangeText = "1645年1月28日至2200年12月31日", outOfRange = "日期应在" + rangeText + "之间。重新输入！";

  function mod(a, n) { return (a % n + n) % n; }

  // Lunar year Y's row: the day number of its 正月初一 and its months, each
  // {number, leap, first (day number), days}.
  function yearOf(Y) {
    var s = table.years.substr(5 * (Y - table.first), 5);
    var code = parseInt(s.substr(1), 36), bits = code % 8192, L = Math.floor(code / 8192);
    var day = Date.UTC(Y, 0, 21) / DAY + parseInt(s.charAt(0), 36), months = [];
    for (var i = 0; i < (L ? 13 : 12); i++) {
      var n = L == 0 || i < L ? i + 1 : i == L ? L : i, len = bits & (1 << i) ? 30 : 29;
      months.push({number: n, leap: L != 0 && i == L, first: day, days: len});
      day += len;
    }
    return {year: Y, first: months[0].first, months: months};
  }

  // The lunar date of day number D (within the table): {year, month (of
  // yearOf), day (1 …)}.
  function lunarOf(D) {
    // The table's last lunar year runs into January of the next Gregorian year.
    var Y = Math.min(new Date(D * DAY).getUTCFullYear(), table.first + table.years.length / 5 - 1), r = yearOf(Y);
    if (D < r.first) r = yearOf(Y - 1);
    for (var i = 0; i < r.months.length; i++) {
      var m = r.months[i];
      if (D < m.first + m.days) return {year: r.year, month: m, day: D - m.first + 1};
    }
    return null;
  }

  // The first days of the spans below, read from the table once when the
  // module loads (a query then searches numbers, without a call per step).
  var spanFirst = [];
  for (var i = 0; i < table.uncertain.length / 7; i++) {
    spanFirst.push(firstDay + parseInt(table.uncertain.substr(7 * i, 4), 36));
  }

  // The span of days whose lunar date the uncertainty of ΔT leaves open
  // that holds day number D, as [first day number, days, why], or null: a
  // binary search of the table's spans, which are in order.
  function spanOf(D) {
    var u = table.uncertain, first = spanFirst, lo = 0, hi = first.length - 1, found = -1;
    while (lo <= hi) {
      var mid = (lo + hi) >> 1;
      if (first[mid] <= D) { found = mid; lo = mid + 1; } else { hi = mid - 1; }
    }
    if (found < 0) return null;
    var days = parseInt(u.substr(7 * found + 4, 2), 36);
    return D < first[found] + days ? [first[found], days, u.charAt(7 * found + 6)] : null;
  }

  function dateText(D) {
    var g = new Date(D * DAY);
    return g.getUTCFullYear() + "年" + (g.getUTCMonth() + 1) + "月" + g.getUTCDate() + "日";
  }

  // Why the lunar date of day number D could be another, or null.
  function uncertainReason(D) {
    var s = spanOf(D);
    if (s == null) return null;
    if (s[2] == "n") {
      return "朔（新月）距子夜不及其时刻的不确定度（ΔT），这个月的初一可能是" + dateText(s[0]) + "或" + dateText(s[0] + 1) +
        "，日序随之而变";
    }
    return "一个中气距子夜不及其时刻的不确定度（ΔT），闰月或月序可能不同";
  }

  // Sets the lunar date's certainty into facts v, read at day number D.
  function mark(v, D) {
    var why = uncertainReason(D);
    v.lunar.uncertain = why != null;
    v.lunar.uncertain_reason = why;
    return v;
  }

  // The calendar's facts of Gregorian year y, month m, day d at hour h
  // (texts as typed), as calendar.cal gives them, over the wide range; with
  // lunar.uncertain and lunar.uncertain_reason. Or {rejected: why}.
  function cal(y, m, d, h) {
    var re = "重新输入！", yt = String(y).trim();
    // A year of the range written otherwise than in digits (+1985) is told so.
    var yv = Number(yt), digits = /^[0-9]+$/.test(yt);
    if (!digits && yv % 1 == 0 && yv >= 1645 && yv <= 2200) return {rejected: "年应只写数字，如1985。" + re};
    if (!digits || y < 1645 || y > 2200) return {rejected: outOfRange};
    // The lunar day turns at 23:00: hour 23 counts with the next day.
    var D = Math.floor((Date.UTC(Number(yt), m - 1, d, h) + 3600000) / DAY);
    if (y >= 1901 && y <= 2050) {
      var v = calendar.cal(y, m, d, h);
      return v.rejected != undefined ? v : mark(v, D);
    }
    if (m > 12 || m < 1) return {rejected: "月应在1与12之间。" + re};
    if (d > 31 || d < 1) return {rejected: "日应在1与31之间。" + re};
    if ((m == 4 || m == 6 || m == 9 || m == 11) && d > 30) return {rejected: m + "月只有30天。" + re};
    var leapYear = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (!leapYear && m == 2 && d > 28) return {rejected: y + "年是平年，2月只有28天。" + re};
    if (m == 2 && d > 29) return {rejected: y + "年是闰年，2月只有29天。" + re};
    if (h > 23 || h < 0) return {rejected: "时应在0与23之间。" + re};
    var day = Date.UTC(Number(yt), m - 1, d) / DAY;
    if (day < firstDay || day > lastDay) return {rejected: outOfRange};
    // The day count of calendar.dayHour() (day 0 is 19 February 1901), which
    // gives the same pillars for any count of the same remainder by sixty.
    var dh = calendar.dayHour(mod(D - calendar.e0 / DAY, 60), h), wd = new Date(day * DAY).getUTCDay();
    var L = lunarOf(D), mn = L.month.number - 1, ri = L.day - 1;
    // p counts the months from 正月 1901 (1), as calendar.cal does.
    var p = 12 * (L.year - 1901) + L.month.number;
    var tgn = mod(L.year - 4, 10), dzn = mod(L.year - 4, 12);
    // The Spring Festival of Gregorian year y: 正月初一 of the lunar year y.
    var sf = new Date(yearOf(Number(yt)).first * DAY);
    var v = calendar.pillars({
      gregorian: {year: Number(y), month: Number(m), day: Number(d), weekday: "星期" + (wd == 0 ? "日" : sz[wd - 1]),
        hour: Number(h)},
      lunar: {year_name: tg[tgn] + dz[dzn], month: mn + 1, month_name: yn[mn][0] + "月", leap: L.month.leap, day: ri + 1,
        day_name: ri < 10 ? "初" + sz[ri] : sz[ri], hour_branch: dz[dh[3]]},
      spring_festival: {month: sf.getUTCMonth() + 1, day: sf.getUTCDate(), year_before: tg[mod(y - 5, 10)] + dz[mod(y - 5, 12)],
        year_after: tg[mod(y - 4, 10)] + dz[mod(y - 4, 12)]},
      pillars: null, absent_elements: null, zodiac: null, convention: "lunar_months", solar_term: null,
      true_solar_time: null,
      _: {shown: {year: y, month: m, day: d, hour: h}, t: [tgn, mod(p + 5, 10), dh[0], dh[2]],
        z: [dzn, mod(p + 1, 12), dh[1], dh[3]]}
    });
    return mark(v, D);
  }

  // The Gregorian day (number) of lunar year Y, month n (leap when `leap`),
  // day k; or {rejected: why}; Y within the table (1645 … 2200).
  function fromLunar(Y, n, leap, k) {
    var r = yearOf(Y), name = (leap ? "闰" : "") + yn[n - 1][0] + "月";
    for (var i = 0; i < r.months.length; i++) {
      var mo = r.months[i];
      if (mo.number != n || mo.leap != leap) continue;
      if (k > mo.days) return {rejected: Y + "年" + name + "只有" + mo.days + "天。"};
      return {day: mo.first + k - 1};
    }
    return {rejected: Y + "年没有" + name + "。"};
  }

  // The lunar date of the range's last day, as "十一月廿六" (for messages).
  function lunarEndText() {
    var L = lunarOf(lastDay), ri = L.day - 1;
    return (L.month.leap ? "闰" : "") + yn[L.month.number - 1][0] + "月" + (ri < 10 ? "初" + sz[ri] : sz[ri]);
  }

  return {firstDay: firstDay, lastDay: lastDay, rangeText: rangeText, cal: cal, fromLunar: fromLunar,
    lunarOf: lunarOf, lunarEndText: lunarEndText, uncertainReason: uncertainReason};
});
