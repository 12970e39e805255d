// The luck of a chart (大运): when it starts (起运, 交运), which way its
// decades run, and the decades with their years (流年) and 小运.
define("luck", ["stems_branches", "terms", "clocks", "time_formats"], function (stemsBranches, terms, clocks, formats) {
  "use strict";
  // The sixty pillars' names as a plain array: an exported array is frozen,
  // and this engine reads a frozen array's items as named properties, far
  // slower.
  var sixty = stemsBranches.sixty.slice();

  // The last year the calendar covers: a decade's years stop there, and a
  // decade that passes it says so (range_end).
  var lastYear = 2200;

  // Days in month mo (0 January) of year yr (Gregorian); a month outside
  // 0-11 counts on from the year, as Date.UTC counts it.
  var monthDays = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  function daysIn(yr, mo) {
    if (mo < 0 || mo > 11) {
      var carry = Math.floor(mo / 12);
      yr += carry;
      mo -= 12 * carry;
    }
    return mo == 1 && yr % 4 == 0 && (yr % 100 != 0 || yr % 400 == 0) ? 29 : monthDays[mo];
  }

  // The span from the birth to the 节 as a span of life by reckoning r (of
  // conventions.luck): {years, months, days, hours, minutes}, and `rest`,
  // the milliseconds of life the start adds after the days. `seconds` is the
  // real time between them; `birth` and `jie` their China civil times in
  // seconds since 1970 (for a reckoning by the calendar).
  function spanOf(r, seconds, birth, jie) {
    if (r.byShichen) {
      // Between the earlier and the later: their dates' difference, and
      // their 时辰's (23:00-24:00 counted as 亥's so that the date stays).
      // The time of day is taken from the day's start also before 1970.
      var early = Math.min(birth, jie), late = Math.max(birth, jie);
      var shichen = function (t) {
        return Math.min(11, Math.floor((Math.floor((t % 86400 + 86400) % 86400 / 3600) + 1) / 2));
      };
      var dates = Math.floor(late / 86400) - Math.floor(early / 86400), hours = shichen(late) - shichen(early);
      if (hours < 0) {
        hours += 12;
        dates -= 1;
      }
      var ds = hours * r.daysPerShichen, ms = dates * r.monthsPerDay + Math.floor(ds / 30);
      return {years: Math.floor(ms / 12), months: ms % 12, days: ds % 30, hours: 0, minutes: 0, rest: 0};
    }
    var units = Math.floor(seconds / r.unit), year = r.year, month = r.month, day = r.day;
    var yrs = Math.floor(units / year), mos = Math.floor(units % year / month), dys = Math.floor(units % month / day);
    var life = units % day * r.restMinutes, hrs = Math.floor(life / 60);
    return {years: yrs, months: mos, days: dys, hours: hrs, minutes: life - hrs * 60, rest: life * 60000};
  }

  // The luck for pillars p ([year, month, day, hour], indices of the sixty,
  // by the solar terms), the birth at `at`, China civil time in minutes since
  // 1970 (to the second), born in the year `year` as the date was entered
  // (the civil date's year when not given), and sex "male" or "female",
  // reckoned by the convention `reckoning`, its start past a month's end by
  // `monthEnd` (conventions.monthEnd; clamp when not given), with `decades`
  // decades (10 when not given); null for no sex. `around` is
  // terms.termPillars of the birth's instant when the caller has it.
  function luckOf(p, at, sex, reckoning, year, monthEnd, decades, around) {
    if (sex != "male" && sex != "female") return null;
    // Forward for a yang year's man or a yin year's woman.
    var fwd = (p[0] % 10 % 2 == 0) == (sex == "male"), dir = fwd ? 1 : -1;
    // The span to the next 节 (forward) or from the last (backward), both
    // instants to the second, so on one clock whatever China's clock was
    // called at either; a 节 at the birth's own second has passed.
    var x = terms.sec(clocks.civilInstant(at));
    if (!around) around = terms.termPillars(x);
    var jie = fwd ? around.next.at : around.now.at;
    var span = Math.round((fwd ? jie - x : x - jie) * 60);
    var civil = Math.round(clocks.civilAt(x) * 60);
    var S = spanOf(reckoning, span, civil, reckoning.byShichen ? Math.round(clocks.civilAt(jie) * 60) : 0);
    var yrs = S.years, mos = S.months, dys = S.days, reading;
    // The birth's China civil date and time (gy, gm from 0, gd; gh:gi:gs),
    // by arithmetic rather than a Date's getters.
    var sod = (civil % 86400 + 86400) % 86400, ymd = formats.dateOfDay((civil - sod) / 86400), md = ymd % 10000;
    var gd = md % 100, gm = (md - gd) / 100 - 1, gy = (ymd - md) / 10000, gs = sod % 60, gi = (sod % 3600 - gs) / 60;
    var gh = (sod - sod % 3600) / 3600;
    // The start on the birth's China civil clock: the years, then the months
    // (a day past the month's end becomes its last day, or with `roll` runs
    // on into the next month), then the days and the rest of the span.
    var by = year == undefined ? gy : Number(year);
    if (monthEnd && monthEnd.roll) {
      reading = Date.UTC(gy + yrs, gm + mos, gd, gh, gi, gs) + dys * 86400000 + S.rest;
    } else {
      var sy = gy + yrs, sm = gm, last = daysIn(sy, sm), sd = gd < last ? gd : last;
      sm += mos;
      sy += Math.floor(sm / 12);
      sm %= 12;
      last = daysIn(sy, sm);
      if (sd > last) sd = last;
      reading = Date.UTC(sy, sm, sd, gh, gi, gs) + dys * 86400000 + S.rest;
    }
    // Told in China's civil time at the start, which differs from the
    // birth's when the clock changed between (Beijing mean time until 1929).
    var start = Math.round(clocks.civilAt(reading / 60000 - (civil / 60 - x)) * 60000);
    var startMs = (start % 86400000 + 86400000) % 86400000, startYmd = formats.dateOfDay((start - startMs) / 86400000);
    var jy = (startYmd - startYmd % 10000) / 10000;
    // Decade 0 covers the years before the start's year, if any. Each
    // decade's years from a to b with their ages (虚岁), their own pillars and
    // their 小运, in one loop of locals into a list made at its length: in
    // this engine a call, a read of an enclosing function's variable and a
    // call of push cost far more.
    var n = decades == undefined ? 10 : decades, list = new Array(n + 1), h = p[3], month = p[1], names = sixty;
    for (var k = 0; k <= n; k++) {
      var a = k == 0 ? by : jy + 10 * k - 10, b = k == 0 ? jy - 1 : a + 9 > lastYear ? lastYear : a + 9;
      var years = new Array(b < a ? 0 : b - a + 1), i = 0, age = a - by + 1, own = (a + 56) % 60;
      for (var yr = a, minor = ((h + dir * age) % 60 + 60) % 60; yr <= b; yr++) {
        years[i++] = {year: yr, age: age++, pillar: names[own], minor: names[minor]};
        own = own == 59 ? 0 : own + 1;
        minor = (minor + dir + 60) % 60;
      }
      if (k == 0) {
        list[0] = {pillar: "", start_year: by, end_year: jy - 1, start_age: 1, end_age: jy - by, years: years};
        continue;
      }
      list[k] = {pillar: names[((month + dir * k) % 60 + 60) % 60], start_year: a, end_year: a + 9, start_age: a - by + 1,
        end_age: a - by + 10, years: years};
      if (a + 9 > lastYear) list[k].range_end = lastYear;
    }
    return {gender: sex, forward: fwd, span: {years: yrs, months: mos, days: dys, hours: S.hours, minutes: S.minutes},
      start: formats.isoTextOfMs(start), decades: list};
  }

  return {luckOf: luckOf, spanOf: spanOf};
});
