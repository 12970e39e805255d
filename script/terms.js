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
  // instants to the second}, each read from the table once in a query, and
  // only when asked for: the pillars of an instant need three or four of
  // them, and reading one costs several calls.
  var read = {}, jan1 = {};
  function rowOf(yr) {
    var row = read[yr];
    if (row === undefined) {
      read[yr] = row = {civil: new Array(12), at: new Array(12)};
      jan1[yr] = Date.UTC(yr, 0, 1) / 60000;
    }
    return row;
  }
  // The instant of 节 j of year yr, read into its row.
  function jieAt(yr, j) {
    var row = rowOf(yr), at = row.at[j];
    if (at !== undefined) return at;
    var civil;
    if (yr >= first && yr <= last) {
      // The base table's rows read here, not through a call a term.
      civil = jan1[yr] + parseInt(table.minutes[yr - first].substr(8 * j, 4), 36);
      at = Math.round(clocks.civilInstant(civil - parseInt(table.seconds[yr - first].substr(4 * j, 2), 36) / 60) * 60) / 60;
    } else {
      civil = jan1[yr] + termMinute(yr, 2 * j);
      at = sec(clocks.civilInstant(civil - termSeconds(yr, 2 * j) / 60));
    }
    row.civil[j] = civil;
    return row.at[j] = at;
  }
  function jieOf(yr) {
    for (var j = 0; j < 12; j++) jieAt(yr, j);
    return read[yr];
  }

  // The 节 that began the month at instant x (to the second; a 节 at its
  // own second has passed), as year * 12 + j. The search starts from 节 j of
  // the civil month j (小寒 falls in January, … 大雪 in December).
  function jieBefore(x) {
    var g = new Date(clocks.civilAt(x) * 60000), yr = g.getUTCFullYear(), j = g.getUTCMonth();
    while (j > 0 && x < jieAt(yr, j)) j--;
    if (j == 0 && x < jieAt(yr, 0)) return yr * 12 - 1;
    while (j < 11 && jieAt(yr, j + 1) <= x) j++;
    return yr * 12 + j;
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
    var n = jieBefore(x), j = n % 12, yr = (n - j) / 12;
    // The year turns at 立春 (节 1).
    var r = pillarsOf(j >= 1 ? yr : yr - 1, 2 * j, {});
    r.now = jieIn(yr, j);
    r.next = j < 11 ? jieIn(yr, j + 1) : jieIn(yr + 1, 0);
    lastX = x;
    return lastPillars = r;
  }

  // 节 j (0 小寒 … 11 大雪) of year y: {year, k (its term index), civil, at}.
  function jieIn(y, j) {
    var at = jieAt(y, j);
    return {year: y, k: 2 * j, civil: read[y].civil[j], at: at};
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
    return {before: jieNamed(r.now), after: jieNamed(r.next)};
  }
  function jieNamed(j) { return {term: names[j.k], time: formats.isoText(clocks.civilAt(j.at), true)}; }

  // The instants of the 节 from instant x0 (excluded) to x1 (included).
  function jieBetween(x0, x1) {
    x0 = sec(x0);
    x1 = sec(x1);
    var list = [], n = jieBefore(x0) + 1, j, at;
    while ((at = jieAt((n - (j = n % 12)) / 12, j)) <= x1) {
      list.push(at);
      n++;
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
