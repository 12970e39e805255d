// The almanac (黄历) of a Gregorian day: its duty (建除), gods, mansion,
// stars, taboos, directions, 候, Moon, seasons, festivals and the 宜忌 of a
// named set, each by the rule docs/calendar.md gives. A day is counted as
// days since 1970-01-01, China civil dates. The month of the almanac is the
// month by the 节: it begins on the day of its 节 (whole days), and the year
// of its year pillar and stars on the day of 立春.
define("almanac", ["calendar", "stems_branches", "conventions", "almanac_names", "almanac_sets", "solar_term_table",
  "moon_phase_table", "time_formats"], function (calendar, stemsBranches, conventions, names, sets, termTable,
  moonTable, formats) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz, sx = calendar.sx;
  var first = 1901, last = 2050;
  var termNames = ["小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑",
    "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"];

  function mod(a, n) { return (a % n + n) % n; }
  function dayOfMs(ms) { return Math.floor(ms / 86400000); }

  // The 24 terms of Gregorian year yr from the solar-term table: each term's
  // China civil minute since 1970 (the first whole minute at or after it, as
  // the terms are shown) and its day (that of the instant itself).
  var termCache = {};
  function termsOf(yr) {
    var c = termCache[yr];
    if (c != undefined) return c;
    var row = termTable.minutes[yr - termTable.first], secs = termTable.seconds[yr - termTable.first];
    var jan1 = Date.UTC(yr, 0, 1) / 60000, minute = [], day = [];
    for (var k = 0; k < 24; k++) {
      var m = jan1 + parseInt(row.substr(4 * k, 4), 36);
      minute.push(m);
      day.push(Math.floor((m - parseInt(secs.substr(2 * k, 2), 36) / 60) / 1440));
    }
    return termCache[yr] = {minute: minute, day: day};
  }

  // The last term at or before day n: {year, k, day}.
  function termBefore(n) {
    var yr = new Date(n * 86400000).getUTCFullYear(), t = termsOf(yr), k = 23;
    if (n < t.day[0]) return {year: yr - 1, k: 23, day: termsOf(yr - 1).day[23]};
    while (t.day[k] > n) k--;
    return {year: yr, k: k, day: t.day[k]};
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
      var t = termsOf(y), summer = nearestJiazi(t.day[11]), winter = nearestJiazi(t.day[23]);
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
    var yr = new Date(n * 86400000).getUTCFullYear(), events = [], lastKind = -1;
    for (var y = yr - 1; y <= yr; y++) {
      var row = moonTable.years[y - moonTable.first], kind = Number(row.charAt(0)), jan1 = Date.UTC(y, 0, 1) / 60000;
      for (var i = 1; i < row.length; i += 4, kind = (kind + 1) % 4) {
        var m = jan1 + parseInt(row.substr(i, 4), 36), d = Math.floor(m / 1440);
        if (d < n) lastKind = kind;
        else if (d == n) events.push({name: names.moonEvents[kind], time: formats.isoText(m)});
        else break;
      }
    }
    var phase = events.length ? names.moonOnEvent[names.moonEvents.indexOf(events[events.length - 1].name)] :
      names.moonAfterEvent[lastKind];
    return {phase: phase, events: events};
  }

  // 数九 from 冬至's day, 三伏 by the 庚 days after 夏至 and 立秋, 梅雨 from the
  // first 丙 day after 芒种 to the first 未 day after 小暑 (that day not in it).
  function seasonOf(n, yr) {
    var t = termsOf(yr), s = {nine: null, dog: null, plum: null};
    var winter = n >= t.day[23] ? t.day[23] : termsOf(yr - 1).day[23], k = n - winter;
    if (k < 81) s.nine = names.numbers[Math.floor(k / 9)] + "九第" + (k % 9 + 1) + "天";
    // The first day after day a whose stem is s (or whose branch is b).
    var stemAfter = function (a, st) { return a + 1 + mod(st - (a + 1 + 17), 10); };
    var branchAfter = function (a, br) { return a + 1 + mod(br - (a + 1 + 17), 12); };
    var first = stemAfter(t.day[11], 6) + 20, middle = first + 10, lastDog = stemAfter(t.day[14], 6);
    if (n >= first && n < first + 10) s.dog = "初伏第" + (n - first + 1) + "天";
    else if (n >= middle && n < lastDog) s.dog = "中伏第" + (n - middle + 1) + "天";
    else if (n >= lastDog && n < lastDog + 10) s.dog = "末伏第" + (n - lastDog + 1) + "天";
    var plumIn = stemAfter(t.day[10], 2), plumOut = branchAfter(t.day[12], 7);
    if (n >= plumIn && n < plumOut) s.plum = "梅雨第" + (n - plumIn + 1) + "天";
    return s;
  }

  // The festivals of day n: lunar (none in a leap month), Gregorian (from
  // the year each was first kept), and the solar term with its instant.
  function festivalsOf(n, g, lunar) {
    var list = [], name;
    if (!lunar.leap) {
      name = names.lunarFestivals[lunar.month * 100 + lunar.day];
      if (name) list.push({name: name, kind: "农历"});
      if (lunar.month == 12 && lunar.day >= 29) {
        var next = new Date((n + 1) * 86400000);
        var after = calendar.cal(next.getUTCFullYear(), next.getUTCMonth() + 1, next.getUTCDate(), 12);
        if (after.rejected == undefined && after.lunar.month == 1 && after.lunar.day == 1 && !after.lunar.leap) {
          list.push({name: "除夕", kind: "农历"});
        }
      }
    }
    var solar = names.solarFestivals[g.month * 100 + g.day];
    if (solar && g.year >= solar[1]) list.push({name: solar[0], kind: "公历"});
    var t = termsOf(g.year);
    for (var k = 0; k < 24; k++) {
      if (t.day[k] == n) list.push({name: termNames[k], kind: "节气", time: formats.isoText(t.minute[k])});
    }
    return list;
  }

  // The almanac of day n under the choices c ({fortune, wealth}) and set.
  function dayOf(n, c, set) {
    var date = new Date(n * 86400000);
    var g = {year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate()};
    var v = calendar.cal(g.year, g.month, g.day, 12);
    var dp = mod(n + 17, 60), ds = dp % 10, db = dp % 12;
    // The month by its 节 (the even terms) and the year by 立春, in whole days.
    var jie = termBefore(n);
    if (jie.k % 2) jie = {year: jie.year, k: jie.k - 1};
    var sui = jie.year - (jie.k < 2 ? 1 : 0), ys = mod(sui - 4, 10), yb = mod(sui - 4, 12);
    var mb = (jie.k / 2 + 1) % 12, ms = stemsBranches.monthStem(ys, mb), mp = stemsBranches.pillarIndex(ms, mb);
    var term = termBefore(n), pentad = Math.min(2, Math.floor((n - term.day) / 5));
    var mansion = names.mansions[mod(n + 7, 28)];
    var monthStar = mod([7, 4, 1][yb % 3] - mod(mb - 2, 12), 9);
    var day = sets.cell(set.day, mp, dp), gods = sets.cell(set.gods, mb, dp);
    var hours = [];
    for (var hb = 0; hb < 12; hb++) {
      var hs = stemsBranches.hourStem(ds, hb), h = sets.cell(set.hour, dp, hb);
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
      festivals: festivalsOf(n, g, v.lunar),
      good: day.good,
      bad: day.bad,
      gods: {good: gods.good, bad: gods.bad},
      set: set.name
    };
    g.weekday = v.gregorian.weekday;
    var l = v.lunar;
    return {gregorian: g,
      lunar: {year_name: l.year_name, month: l.month, month_name: l.month_name, leap: l.leap, day: l.day, day_name: l.day_name},
      pillars: {year: tg[ys] + dz[yb], month: tg[ms] + dz[mb], day: tg[ds] + dz[db]},
      almanac: a,
      basis: {set: set.name, fortune: c.fortune.name, wealth: c.wealth.name}};
  }

  // The days asked: request q {year, month, day (none: the whole month),
  // set, fortune, wealth, lines}. {days: [facts…], lines} or {rejected: why}.
  function answer(q) {
    var y = Number(q.year), m = Number(q.month), whole = q.day == null;
    if (!(y >= first && y <= last && Math.floor(y) == y)) return {rejected: "年应在" + first + "—" + last + "之间。"};
    if (!(m >= 1 && m <= 12 && Math.floor(m) == m)) return {rejected: "月应在1与12之间。"};
    var length = new Date(Date.UTC(y, m, 0)).getUTCDate(), d = whole ? 1 : Number(q.day);
    if (!(d >= 1 && d <= length && Math.floor(d) == d)) return {rejected: y + "年" + m + "月只有" + length + "天。"};
    var c = conventions.chooseAlmanac(q);
    if (c.rejected != undefined) return c;
    var set = sets.setNamed(q.set);
    if (set.rejected != undefined) return set;
    var n0 = dayOfMs(Date.UTC(y, m - 1, d)), days = [];
    for (var n = n0; n < n0 + (whole ? length : 1); n++) days.push(dayOf(n, c, set));
    var r = {days: days};
    if (q.lines) r.lines = whole ? need("almanac_text").monthLines(days) : need("almanac_text").dayLines(days[0]);
    return r;
  }

  return {dayOf: dayOf, answer: answer};
});
