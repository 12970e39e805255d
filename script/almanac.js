// The almanac (黄历) of a Gregorian day: its duty (建除), gods, mansion,
// stars, taboos, directions, 候, Moon, seasons, festivals and the 宜忌 of a
// named set, each by the rule docs/calendar.md gives. A day is counted as
// days since 1970-01-01, China civil dates. The month of the almanac is the
// month by the 节: it begins on the day of its 节 (whole days), and the year
// of its year pillar and stars on the day of 立春.
// The days run from 1645-01-28 to 2200-12-31. Those of 1901–2050 read the
// base tables alone; the others the wide range's as almanac_wide.js gives
// them, which the host loads only for them, with what the uncertainty of ΔT
// leaves open. No day of 1901–2050 is open: no lunar date, and no Moon phase
// or solar term within its uncertainty of midnight (velmora_astro open-events).
define("almanac", ["calendar", "stems_branches", "conventions", "almanac_names", "almanac_sets", "solar_term_table",
  "moon_phase_table", "time_formats"], ["almanac_text", "almanac_wide"], function (calendar, stemsBranches, conventions,
  names, sets, termTable, moonTable, formats) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz, sx = calendar.sx;
  // The range's first and last days.
  var firstDay = Date.UTC(1645, 0, 28) / 86400000, lastDay = Date.UTC(2200, 11, 31) / 86400000;
  var termNames = ["小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑",
    "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"];

  function mod(a, n) { return (a % n + n) % n; }

  // The lunar months of the calendar's tables, laid out once when the
  // module loads: months[i] is ((its first day, days since 1970) + 40000) *
  // 8192 + (its lunar year - 1900) * 32 + its number * 2 + (1 if leap), in
  // one array of the exact length; a last entry marks the end of the last
  // month. A day's lunar date is then a binary search away, where
  // calendar.cal() walks the month codes of its decade.
  var months;
  (function () {
    var day0 = calendar.e0 / 86400000, day = 0, count = 3, i, j, at = 0;
    for (i = 0; i < calendar.ms.length; i++) {
      for (j = 0; j < 120; j++) count += calendar.mc[calendar.ms[i][j]][1] > 0 ? 2 : 1;
    }
    months = new Array(count);
    var put = function (first, year, month, leap) {
      months[at++] = (first + 40000) * 8192 + (year - 1900) * 32 + month * 2 + leap;
    };
    put(day0 + calendar.e1[0], 1900, 11, 0);
    put(day0 + calendar.e1[1], 1900, 12, 0);
    for (i = 0; i < calendar.ms.length; i++) {
      for (j = 0; j < 120; j++) {
        var code = calendar.mc[calendar.ms[i][j]], year = 1901 + 10 * i + (j - j % 12) / 12, month = j % 12 + 1;
        put(day0 + day, year, month, 0);
        day += code[0];
        if (code[1] > 0) {
          put(day0 + day, year, month, 1);
          day += code[1];
        }
      }
    }
    put(day0 + day, 1900, 0, 0);
  })();

  function monthStart(i) { return (months[i] >> 13) - 40000; }

  // The index in `months` of the month that holds day n.
  function monthIndex(n) {
    var lo = 0, hi = months.length - 2;
    while (lo < hi) {
      var mid = (lo + hi + 1) >> 1;
      if (monthStart(mid) <= n) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  // The lunar date of day n, as calendar.cal() gives it, and whether it is
  // the last day of the lunar year (除夕); outside the base years from the
  // wide range's lunar months.
  function lunarOf(n, wide) {
    if (wide) return need("almanac_wide").lunarOf(n);
    var k = monthIndex(n), x = months[k] & 8191, year = (x >> 5) + 1900, month = (x >> 1) & 15, ri = n - monthStart(k);
    var next = months[k + 1] & 31;
    return {year_name: tg[(year - 1901 + 67) % 10] + dz[(year - 1901 + 61) % 12], month: month,
      month_name: calendar.yn[month - 1][0] + "月", leap: (x & 1) == 1, day: ri + 1,
      day_name: ri < 10 ? "初" + calendar.sz[ri] : calendar.sz[ri], yearEnd: n + 1 == monthStart(k + 1) && next == 2};
  }

  function dayOfMs(ms) { return Math.floor(ms / 86400000); }

  // The number in base 36 of the n digits of text s from i on.
  function b36(s, i, n) {
    var v = 0;
    for (var e = i + n; i < e; i++) {
      var c = s.charCodeAt(i);
      v = v * 36 + c - (c > 57 ? 87 : 48);
    }
    return v;
  }

  // Term k (0 小寒 … 23 冬至) of Gregorian year yr from the solar-term table:
  // its China civil minute since 1970 (the first whole minute at or after
  // it, as the terms are shown), and its day (that of the instant itself).
  // Each is read once in a query, when first asked for. The years outside
  // the base table come from the wide range's, to the second.
  var termCache = {};
  function termMinute(yr, k) {
    var row = termTable.minutes[yr - termTable.first];
    if (!row) return Math.ceil(need("almanac_wide").termSecond(yr, k) / 60);
    return Date.UTC(yr, 0, 1) / 60000 + b36(row, 4 * k, 4);
  }
  function termDay(yr, k) {
    var key = 24 * yr + k, d = termCache[key];
    if (d != null) return d;
    var row = termTable.seconds[yr - termTable.first];
    if (!row) return termCache[key] = Math.floor(need("almanac_wide").termSecond(yr, k) / 86400);
    return termCache[key] = Math.floor((termMinute(yr, k) - b36(row, 2 * k, 2) / 60) / 1440);
  }
  // Its China civil second since 1970, for what the uncertainty leaves open.
  function termSecond(yr, k) {
    var row = termTable.seconds[yr - termTable.first];
    if (!row) return need("almanac_wide").termSecond(yr, k);
    return termMinute(yr, k) * 60 - b36(row, 2 * k, 2);
  }
  var termsRead = {second: termSecond, names: termNames};

  // The last term at or before day n: {year, k, day}. The terms fall about
  // 15.2 days apart from about 5 January, so the search starts near it.
  function termBefore(n) {
    var yr = new Date(n * 86400000).getUTCFullYear(), doy = n - Date.UTC(yr, 0, 1) / 86400000;
    var k = Math.min(23, Math.floor(doy / 15.22));
    while (k >= 0 && termDay(yr, k) > n) k--;
    if (k < 0) return {year: yr - 1, k: 23, day: termDay(yr - 1, 23)};
    while (k < 23 && termDay(yr, k + 1) <= n) k++;
    return {year: yr, k: k, day: termDay(yr, k)};
  }

  // The 甲子 day nearest to day n (the earlier of two as near).
  function nearestJiazi(n) {
    var before = n - mod(n + 17, 60);
    return n - before > 30 ? before + 60 : before;
  }

  // 日家九星: from the 甲子 nearest 冬至 the days count up from 一白, from the
  // 甲子 nearest 夏至 down from 九紫, each run until the next such 甲子.
  function dayStar(n, yr) {
    var start = -Infinity, up = true;
    for (var y = yr - 1; y <= yr; y++) {
      var summer = nearestJiazi(termDay(y, 11)), winter = nearestJiazi(termDay(y, 23));
      if (summer <= n && summer > start) { start = summer; up = false; }
      if (winter <= n && winter > start) { start = winter; up = true; }
    }
    var k = mod(n - start, 9);
    return up ? k : 8 - k;
  }

  // The clash of branch b: the animal and pillar it clashes with (the stem
  // that overcomes stem s, 天克地冲) and the direction of its 煞.
  function clashOf(s, b) {
    var o = (b + 6) % 12;
    return {animal: sx[o], pillar: tg[(s + 4) % 10] + dz[o], sha: ["南", "东", "北", "西"][b % 4]};
  }

  // The god of branch b when 青龙 stands by the rule of branch `by` (the
  // month's for a day, the day's for an hour): 青龙 is at 子 in 寅 and 申, at
  // 寅 in 卯 and 酉, …, at 戌 in 丑 and 未.
  function godOf(by, b) {
    var g = names.gods[mod(b - mod(by - 2, 6) * 2, 12)];
    return {name: g[0], kind: g[1] ? "黄道" : "黑道"};
  }

  // The Moon on day n: the events (朔, 上弦, 望, 下弦) on it to the minute,
  // and its phase.
  function moonOf(n) {
    var yr = new Date(n * 86400000).getUTCFullYear(), jan1 = Date.UTC(yr, 0, 1) / 60000;
    var row = moonTable.years[yr - moonTable.first], events = [];
    if (!row) return need("almanac_wide").moonOf(n, yr);
    // The events come about 7.38 days apart and never stray two days from
    // that pace: the search starts two events before the day's place. The
    // event before the year's first is the phase before it.
    var i = Math.max(0, Math.floor((n - jan1 / 1440) / 7.3826) - 2), kind = (Number(row.charAt(0)) + i) % 4;
    var lastKind = (Number(row.charAt(0)) + 3) % 4;
    for (var at = 1 + 4 * i; at < row.length; at += 4, kind = (kind + 1) % 4) {
      var m = jan1 + b36(row, at, 4), d = Math.floor(m / 1440);
      if (d < n) lastKind = kind;
      else if (d == n) events.push({name: names.moonEvents[kind], time: formats.isoText(m)});
      else break;
    }
    var phase = events.length ? names.moonOnEvent[names.moonEvents.indexOf(events[events.length - 1].name)] :
      names.moonAfterEvent[lastKind];
    return {phase: phase, events: events};
  }

  // 数九 from 冬至's day, 三伏 by the 庚 days from 夏至 and 立秋, 梅雨 from the
  // first 丙 day from 芒种 to the first 未 day from 小暑 (that day not in it).
  // A term's own day counts as "after" it: 初伏 is the third 庚 day counted
  // from 夏至's day, 末伏 the first from 立秋's, as the almanacs keep them.
  function seasonOf(n, yr) {
    var s = {nine: null, dog: null, plum: null};
    var winter = termDay(yr, 23) <= n ? termDay(yr, 23) : termDay(yr - 1, 23), k = n - winter;
    if (k < 81) s.nine = names.numbers[Math.floor(k / 9)] + "九第" + (k % 9 + 1) + "天";
    // The summer's seasons lie between 芒种 and 立秋's tenth day after.
    var month = new Date(n * 86400000).getUTCMonth();
    if (month < 5 || month > 8) return s;
    // The first day from day a on whose stem is st (or whose branch is br).
    var stemAfter = function (a, st) { return a + mod(st - (a + 17), 10); };
    var branchAfter = function (a, br) { return a + mod(br - (a + 17), 12); };
    var first = stemAfter(termDay(yr, 11), 6) + 20, middle = first + 10, lastDog = stemAfter(termDay(yr, 14), 6);
    if (n >= first && n < first + 10) s.dog = "初伏第" + (n - first + 1) + "天";
    else if (n >= middle && n < lastDog) s.dog = "中伏第" + (n - middle + 1) + "天";
    else if (n >= lastDog && n < lastDog + 10) s.dog = "末伏第" + (n - lastDog + 1) + "天";
    var plumIn = stemAfter(termDay(yr, 10), 2), plumOut = branchAfter(termDay(yr, 12), 7);
    if (n >= plumIn && n < plumOut) s.plum = "梅雨第" + (n - plumIn + 1) + "天";
    return s;
  }

  // The festivals of day n: lunar (none in a leap month), Gregorian (from
  // the year each was first kept), and the solar term with its instant.
  function festivalsOf(n, g, lunar, term) {
    var list = [], name;
    if (!lunar.leap) {
      name = names.lunarFestivals[lunar.month * 100 + lunar.day];
      if (name) list.push({name: name, kind: "农历"});
      if (lunar.yearEnd) list.push({name: "除夕", kind: "农历"});
    }
    var solar = names.solarFestivals[g.month * 100 + g.day];
    if (solar && g.year >= solar[1]) list.push({name: solar[0], kind: "公历"});
    if (term.day == n) list.push({name: termNames[term.k], kind: "节气", time: formats.isoText(termMinute(term.year, term.k))});
    return list;
  }

  // The almanac of day n under the choices c ({fortune, wealth}) and set.
  function dayOf(n, c, set) {
    var date = new Date(n * 86400000);
    var wd = date.getUTCDay();
    var g = {year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate(),
      weekday: "星期" + (wd == 0 ? "日" : calendar.sz[wd - 1])};
    // Outside the base years: from the wide range's tables, with what is open.
    var wide = g.year < 1901 || g.year > 2050, l = lunarOf(n, wide);
    var open = wide ? need("almanac_wide").openOf(n, termsRead) : null;
    var dp = mod(n + 17, 60), ds = dp % 10, db = dp % 12;
    // The month by its 节 (the even terms) and the year by 立春, in whole days.
    var term = termBefore(n), jie = term.k % 2 ? {year: term.year, k: term.k - 1} : term;
    var sui = jie.year - (jie.k < 2 ? 1 : 0), ys = mod(sui - 4, 10), yb = mod(sui - 4, 12);
    var mb = (jie.k / 2 + 1) % 12, ms = stemsBranches.monthStem(ys, mb);
    var pentad = Math.min(2, Math.floor((n - term.day) / 5));
    var mansion = names.mansions[mod(n + 7, 28)];
    var monthStar = mod([7, 4, 1][yb % 3] - mod(mb - 2, 12), 9);
    var day = sets.cell(set.day, 60, mb, dp), gods = sets.cell(set.gods, 60, mb, dp);
    var hours = [];
    for (var hb = 0; hb < 12; hb++) {
      var hs = stemsBranches.hourStem(ds, hb), h = sets.cell(set.hour, 12, dp, hb);
      hours.push({branch: dz[hb], pillar: tg[hs] + dz[hb], god: godOf(db, hb), clash: clashOf(hs, hb), good: h.good,
        bad: h.bad});
    }
    var a = {
      duty: names.duties[mod(db - mb, 12)],
      day_god: godOf(mb, db),
      hours: hours,
      mansion: {name: mansion[0], seven: mansion[1], animal: mansion[2], luck: mansion[3] ? "吉" : "凶"},
      nine_star: {year: names.stars[mod(2 + 2024 - sui, 9)], month: names.stars[monthStar], day: names.stars[dayStar(n, g.year)]},
      pengzu: [names.pengzuStems[ds], names.pengzuBranches[db]],
      clash: clashOf(ds, db),
      fetus: names.fetus[dp],
      directions: {joy: names.joy[ds % 5], fortune: c.fortune.byStem[ds], wealth: c.wealth.byStem[ds],
        yang_noble: names.branchDirections[names.yangNoble[ds]], yin_noble: names.branchDirections[names.yinNoble[ds]]},
      phenology: {name: names.pentads[3 * term.k + pentad], term: termNames[term.k], pentad: names.pentadNames[pentad]},
      moon: moonOf(n),
      season: seasonOf(n, g.year),
      festivals: festivalsOf(n, g, l, term),
      good: day.good,
      bad: day.bad,
      gods: {good: gods.good, bad: gods.bad},
      set: set.name,
      uncertain: open != null && open.length > 0,
      uncertain_reason: open != null && open.length ? open.join("；") : null
    };
    return {gregorian: g,
      lunar: {year_name: l.year_name, month: l.month, month_name: l.month_name, leap: l.leap, day: l.day, day_name: l.day_name},
      pillars: {year: tg[ys] + dz[yb], month: tg[ms] + dz[mb], day: tg[ds] + dz[db]},
      almanac: a,
      basis: {set: set.name, fortune: c.fortune.name, wealth: c.wealth.name}};
  }

  // The days asked: request q {year, month, day (none: the whole month),
  // set, fortune, wealth, lines, facts, json}. {lines, days: [facts…],
  // json: [each day's facts as JSON text]} as asked, or {rejected: why}.
  function answer(q) {
    var y = Number(q.year), m = Number(q.month), whole = q.day == null;
    var outside = {rejected: "日期应在1645年1月28日至2200年12月31日之间。"};
    if (!(y >= 1645 && y <= 2200 && Math.floor(y) == y)) return outside;
    if (!(m >= 1 && m <= 12 && Math.floor(m) == m)) return {rejected: "月应在1与12之间。"};
    var length = new Date(Date.UTC(y, m, 0)).getUTCDate(), d = whole ? 1 : Number(q.day);
    if (!(d >= 1 && d <= length && Math.floor(d) == d)) return {rejected: y + "年" + m + "月只有" + length + "天。"};
    var c = conventions.chooseAlmanac(q);
    if (c.rejected != null) return c;
    var set = sets.setNamed(q.set);
    if (set.rejected != null) return set;
    // A month the range's first day falls in is given from that day.
    var n0 = dayOfMs(Date.UTC(y, m - 1, d)), n1 = n0 + (whole ? length : 1), days = [];
    if (whole) n0 = Math.max(n0, firstDay);
    if (n0 < firstDay || n0 > lastDay) return outside;
    for (var n = n0; n < n1; n++) days.push(dayOf(n, c, set));
    var r = {};
    if (q.facts) r.days = days;
    // Each day's facts as JSON text, for a caller that writes JSON.
    if (q.json) r.json = days.map(function (v) { return JSON.stringify(v); });
    if (q.lines) r.lines = whole ? need("almanac_text").monthLines(days) : need("almanac_text").dayLines(days[0]);
    return r;
  }

  return {dayOf: dayOf, answer: answer};
});
