// The solar terms: the 节 of a year from the solar-term table, the 节 around
// an instant, and the year and month pillars by the solar terms (the year
// turning at 立春, the month at each 节).
define("terms", ["calendar", "stems_branches", "clocks", "time_formats", "solar_term_table"],
  ["solar_term_table_wide"], function (calendar, stemsBranches, clocks, formats, table) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz, first = table.first;

  // The names of the 24 solar terms in a Gregorian year's order, 小寒 first.
  var names = ["小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑",
    "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"];

  // The minutes from 00:00 on 1 January of year yr to its solar term k
  // (0 小寒 … 23 冬至), China civil time, from the solar-term table: the
  // first whole minute at or after the term. termSeconds gives the seconds
  // by which the term came before that minute.
  // Years outside the base table (1899–2052) come from the wide range's
  // table (solar_terms_wide.js), which the host loads for the queries that
  // reach them: each term there is its second, of which the minute and the
  // seconds before it follow.
  var last = first + table.minutes.length - 1;
  function wideSecond(yr, k) {
    var w = need("solar_term_table_wide"), i = yr < first ? yr - w.early : first - w.early + yr - w.late;
    if (i < 0 || 120 * i >= w.years.length) throw new Error("no solar terms for " + yr);
    return parseInt(w.years.substr(120 * i + 5 * k, 5), 36);
  }
  function termMinute(yr, k) {
    if (yr < first || yr > last) return Math.ceil(wideSecond(yr, k) / 60);
    return parseInt(table.minutes[yr - first].substr(4 * k, 4), 36);
  }
  function termSeconds(yr, k) {
    if (yr < first || yr > last) { var s = wideSecond(yr, k); return Math.ceil(s / 60) * 60 - s; }
    return parseInt(table.seconds[yr - first].substr(2 * k, 2), 36);
  }

  // Instant x (minutes since 1970) to the second, as whole seconds over 60:
  // two instants of the same second are then the same number, so that a
  // birth and a 节 compare exactly, whichever clock gave the birth.
  function sec(x) { return Math.round(x * 60) / 60; }

  // The twelve 节 (the even terms, 小寒 立春 … 大雪) of year yr as
  // {civil: China civil minutes since 1970, the first whole minute at or
  // after each (how a time shown to the minute gives it), at: their
  // instants to the second}, each read from the table once in a query.
  var read = {};
  function jieOf(yr) {
    var c = read[yr];
    if (c != undefined) return c;
    var jan1 = Date.UTC(yr, 0, 1) / 60000, civil = new Array(12), at = new Array(12), j, m;
    if (yr >= first && yr <= last) {
      // The base table's rows read here, not through a call a term.
      var minutes = table.minutes[yr - first], seconds = table.seconds[yr - first], civilInstant = clocks.civilInstant;
      for (j = 0; j < 12; j++) {
        civil[j] = m = jan1 + parseInt(minutes.substr(8 * j, 4), 36);
        at[j] = Math.round(civilInstant(m - parseInt(seconds.substr(4 * j, 2), 36) / 60) * 60) / 60;
      }
    } else {
      for (j = 0; j < 12; j++) {
        civil[j] = jan1 + termMinute(yr, 2 * j);
        at[j] = sec(clocks.civilInstant(civil[j] - termSeconds(yr, 2 * j) / 60));
      }
    }
    return read[yr] = {civil: civil, at: at};
  }

  // The year pillar of year `sui` (from 立春) and the month pillar of the
  // month begun by 节 k, set into r with sui: {sui, ys, yb, ms, mb} as stem
  // and branch indices.
  function pillarsOf(sui, k, r) {
    var ys = (sui - 4) % 10, mb = (k / 2 + 1) % 12;
    r.sui = sui;
    r.ys = ys;
    r.yb = (sui - 4) % 12;
    r.ms = stemsBranches.monthStem(ys, mb);
    r.mb = mb;
    return r;
  }

  // The 节 that began the month at instant x and the next one, each
  // {year, k (its term index), civil, at}; with the year and month pillars
  // as stem and branch indices: {ys, yb, ms, mb, sui (the year from 立春),
  // now, next}. A 节 at the birth's own second has passed.
  // The callers of a query ask for the same instant several times (the
  // pillars, the chart, its luck, the marks near the birth, the basis): the
  // last answer is kept. Nothing changes an answer.
  var lastX = NaN, lastPillars = null;
  function termPillars(x) {
    x = sec(x);
    if (x === lastX) return lastPillars;
    var yr = new Date(clocks.civilAt(x) * 60000).getUTCFullYear(), c = jieOf(yr).at, j = 0;
    var now, next;
    if (x < c[0]) {
      now = jieIn(yr - 1, 11);
      next = jieIn(yr, 0);
    } else {
      while (j < 11 && c[j + 1] <= x) j++;
      now = jieIn(yr, j);
      next = j < 11 ? jieIn(yr, j + 1) : jieIn(yr + 1, 0);
    }
    var r = pillarsOf(x >= c[1] ? yr : yr - 1, now.k, {});
    r.now = now;
    r.next = next;
    lastX = x;
    return lastPillars = r;
  }

  // 节 j (0 小寒 … 11 大雪) of year y: {year, k (its term index), civil, at}.
  function jieIn(y, j) {
    var d = jieOf(y);
    return {year: y, k: 2 * j, civil: d.civil[j], at: d.at[j]};
  }

  // The stage: the year and month pillars of v taken by the solar terms at
  // instant x, compared to the minute (that of the birth, or the hour's
  // start when no minute was `given`). When the next 节 falls inside the
  // hour and no minute was given, the facts say so and name the pillars on
  // either side.
  function bySolarTerms(v, x, given) {
    var now = termPillars(x), next = now.next;
    v._.t[0] = now.ys;
    v._.z[0] = now.yb;
    v._.t[1] = now.ms;
    v._.z[1] = now.mb;
    calendar.pillars(v);
    v.convention = "solar_terms";
    // Without a minute, the hour's births are its whole minutes: the last
    // one is 59 minutes after its start.
    if (given || next.at > sec(x + 59)) {
      v.solar_term = {term: names[now.now.k], time: formats.isoText(now.now.civil), ambiguous: false};
      v._.jie = now.now.civil;
      return v;
    }
    // The next 节 falls inside the given hour: the pillars above are for its start.
    var after = pillarsOf(next.k == 2 ? next.year : now.sui, next.k, {});
    var side = function (p) { return (next.k == 2 ? tg[p.ys] + dz[p.yb] + "年" : "") + tg[p.ms] + dz[p.mb] + "月"; };
    v.solar_term = {term: names[next.k], time: formats.isoText(next.civil), ambiguous: true, before: side(now),
      after: side(after)};
    v._.jie = next.civil;
    v._.asked = formats.clockText(Math.floor(clocks.civilAt(x) + 1e-6));
    return v;
  }

  // The 节 before (or at) and after instant x, to the second in China civil
  // time.
  function jieBasis(x) {
    var r = termPillars(x);
    var one = function (j) { return {term: names[j.k], time: formats.isoText(clocks.civilAt(j.at), true)}; };
    return {before: one(r.now), after: one(r.next)};
  }

  // The instants of the 节 from instant x0 (excluded) to x1 (included).
  function jieBetween(x0, x1) {
    x0 = sec(x0);
    x1 = sec(x1);
    var list = [], y0 = new Date(clocks.civilAt(x0) * 60000).getUTCFullYear();
    var y1 = new Date(clocks.civilAt(x1) * 60000).getUTCFullYear();
    for (var y = y0; y <= y1; y++) {
      var c = jieOf(y);
      for (var j = 0; j < 12; j++) {
        if (c.at[j] > x0 && c.at[j] <= x1) list.push(c.at[j]);
      }
    }
    return list;
  }

  // The four pillars of v as indices of the sixty: the year and month by the
  // solar terms at instant x, the day and hour as v has them.
  function chartPillars(v, x) {
    var tp = termPillars(x), six = stemsBranches.pillarIndex;
    return [six(tp.ys, tp.yb), six(tp.ms, tp.mb), six(v._.t[2], v._.z[2]), six(v._.t[3], v._.z[3])];
  }

  return {names: Object.freeze(names), sec: sec, termMinute: termMinute, termSeconds: termSeconds, jieOf: jieOf, termPillars: termPillars, pillarsOf: pillarsOf,
    bySolarTerms: bySolarTerms, jieBasis: jieBasis, jieBetween: jieBetween, chartPillars: chartPillars};
});
