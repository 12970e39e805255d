// The almanac's facts of the wide range's days outside 1901–2050: the lunar
// date from the wide range's lunar months (wide_calendar.js), the solar
// terms of the years outside the base table (solar_terms_wide.js), the
// Moon's phases from theirs (moon_phases_wide.js), and what the uncertainty
// of ΔT (sky_uncertainty.js) leaves open on a day. The host loads this module
// and its tables only for those days, so that the days of 1901–2050 carry
// none of them.
define("almanac_wide", ["calendar", "almanac_names", "time_formats", "wide_calendar", "solar_term_table",
  "solar_term_table_wide", "moon_phase_table", "moon_phase_table_wide", "sky_uncertainty"], function (calendar, names,
  formats, wide, termTable, wideTerms, moonTable, wideMoon, uncertainty) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz, sz = calendar.sz;

  function mod(a, n) { return (a % n + n) % n; }

  // The number in base 36 of the n digits of text s from i on.
  function b36(s, i, n) {
    var v = 0;
    for (var e = i + n; i < e; i++) {
      var c = s.charCodeAt(i);
      v = v * 36 + c - (c > 57 ? 87 : 48);
    }
    return v;
  }

  // The lunar date of day n (days since 1970), as the almanac's lunarOf().
  function lunarOf(n) {
    var L = wide.lunarOf(n), year = L.year, month = L.month.number, ri = L.day - 1;
    return {year_name: tg[mod(year - 4, 10)] + dz[mod(year - 4, 12)], month: month, month_name: calendar.yn[month - 1][0] + "月",
      leap: L.month.leap, day: L.day, day_name: ri < 10 ? "初" + sz[ri] : sz[ri],
      yearEnd: L.day == L.month.days && wide.lunarOf(n + 1).year != year};
  }

  // Term k (0 小寒 … 23 冬至) of year yr outside the base table: its China
  // civil second since 1970.
  function termSecond(yr, k) {
    var i = yr < termTable.first ? yr - wideTerms.early : termTable.first - wideTerms.early + yr - wideTerms.late;
    return Date.UTC(yr, 0, 1) / 1000 + b36(wideTerms.years, 120 * i + 5 * k, 5);
  }

  // The Moon's events (朔, 上弦, 望, 下弦) of year yr outside the base table,
  // each {kind (0 朔 … 3 下弦), second (China civil seconds since 1970)};
  // read once in a query.
  var moonCache = {}, digit = [];
  for (var i = 0; i < 64; i++) digit[wideMoon.digits.charCodeAt(i)] = i;
  function moonYear(yr) {
    var events = moonCache[yr];
    if (events != null) return events;
    var w = wideMoon, row = w.years[yr < moonTable.first ? yr - w.early : yr - w.late + moonTable.first - w.early];
    var kind = Number(row.charAt(0)), at = Date.UTC(yr, 0, 1) / 1000 + b36(row, 1, 5);
    events = [{kind: kind, second: at}];
    for (var i = 6; i < row.length; i += 3) {
      at += w.least + (digit[row.charCodeAt(i)] * 64 + digit[row.charCodeAt(i + 1)]) * 64 + digit[row.charCodeAt(i + 2)];
      kind = (kind + 1) % 4;
      events.push({kind: kind, second: at});
    }
    return moonCache[yr] = events;
  }

  // The Moon on day n of year yr (outside the base table), as the
  // almanac's moonOf(): each event shown, and placed on its day, by its
  // nearest whole minute, as the base table has it.
  function moonOf(n, yr) {
    var events = moonYear(yr), list = [], lastKind = (events[0].kind + 3) % 4;
    for (var i = 0; i < events.length; i++) {
      var m = Math.floor((events[i].second + 30) / 60), d = Math.floor(m / 1440);
      if (d < n) lastKind = events[i].kind;
      else if (d == n) list.push({name: names.moonEvents[events[i].kind], time: formats.isoText(m)});
      else break;
    }
    var phase = list.length ? names.moonOnEvent[names.moonEvents.indexOf(list[list.length - 1].name)] :
      names.moonAfterEvent[lastKind];
    return {phase: phase, events: list};
  }

  // The day of second s, as "2150年3月4日".
  function dateText(s) {
    var g = new Date(s * 1000);
    return g.getUTCFullYear() + "年" + (g.getUTCMonth() + 1) + "月" + g.getUTCDate() + "日";
  }

  // The (fractional) year of second s, for the uncertainty of ΔT.
  function yearOf(s) { return 1970 + s / (86400 * 365.2425); }

  // Why items of day n could be another day's: the reasons in order, or
  // none. The lunar date by wide_calendar's marks. A Moon phase or a solar
  // term whose second lies within the uncertainty of ΔT of a midnight may
  // fall on either day beside it, and is said on both: a 节 carries with it
  // the month by the 节 (its duty, gods, 宜忌 and stars), every term its 候
  // and the seasons counted from it. terms gives the almanac's terms of any
  // year: {second(yr, k), names}. The reason gives the instant to the second.
  function openOf(n, terms) {
    var reasons = [], lunar = wide.uncertainReason(n);
    if (lunar != null) reasons.push("农历日期：" + lunar);
    // The two days an instant at second s may fall on, when n is one of them.
    var near = function (s) {
      var sigma = uncertainty.seconds(yearOf(s)), d = Math.floor(s / 86400), of = s - d * 86400;
      if (of < sigma) return (n == d || n == d - 1) && [d - 1, d];
      if (86400 - of <= sigma) return (n == d || n == d + 1) && [d, d + 1];
      return false;
    };
    var why = function (what, s, days, then) {
      return [what, "在", formats.isoText(s / 60, true), "，距子夜不及其时刻的不确定度（ΔT，", uncertainty.text(yearOf(s)), "），可能在",
        dateText(days[0] * 86400), "或", dateText(days[1] * 86400), then].join("");
    };
    var years = [new Date((n - 1) * 86400000).getUTCFullYear(), new Date((n + 1) * 86400000).getUTCFullYear()];
    if (years[1] == years[0]) years.pop();
    for (var y = 0; y < years.length; y++) {
      var yr = years[y], k, days, events = [];
      // The base table's years (1899–2052) have no phase so near midnight.
      if (yr < moonTable.first || yr >= moonTable.first + moonTable.years.length) events = moonYear(yr);
      for (k = 0; k < events.length; k++) {
        var e = events[k];
        if (Math.abs(e.second / 86400 - n) < 2 && (days = near(e.second)))
          reasons.push(why("月相：" + names.moonEvents[e.kind], e.second, days, ""));
      }
      // The terms fall about 15.2 days apart from about 5 January: those
      // beside day n are the one at its place in the year and the two around.
      var at = Math.floor((n - Date.UTC(yr, 0, 1) / 86400000) / 15.22);
      for (k = Math.max(0, at - 1); k <= Math.min(23, at + 1); k++) {
        var s = terms.second(yr, k);
        if ((days = near(s))) {
          reasons.push(why("节气：" + terms.names[k], s, days, k % 2 ? "，物候与时令随之而变" :
            "，按节而定的月份及其建除、神煞、宜忌、九星与物候、时令随之而变"));
        }
      }
    }
    return reasons;
  }

  return {lunarOf: lunarOf, termSecond: termSecond, moonOf: moonOf, openOf: openOf};
});
