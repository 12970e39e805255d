// The luck of a chart (大运): when it starts (起运, 交运), which way its
// decades run, and the decades with their years (流年) and 小运.
define("luck", ["stems_branches", "terms", "clocks", "time_formats"], function (stemsBranches, terms, clocks, formats) {
  "use strict";
  var sixty = stemsBranches.sixty;

  // The last year the calendar covers: a decade's years stop there, and a
  // decade that passes it says so (range_end).
  var lastYear = 2200;

  // Days in month mo (0 January) of year yr.
  function daysIn(yr, mo) { return new Date(Date.UTC(yr, mo + 1, 0)).getUTCDate(); }

  // The luck for pillars p ([year, month, day, hour], indices of the sixty,
  // by the solar terms), the birth at `at`, China civil time in minutes since
  // 1970 (to the second), born in the year `year` as the date was entered
  // (the civil date's year when not given), and sex "male" or "female",
  // reckoned by the convention `reckoning`; null for no sex.
  function luckOf(p, at, sex, reckoning, year) {
    if (sex != "male" && sex != "female") return null;
    // Forward for a yang year's man or a yin year's woman.
    var fwd = (p[0] % 10 % 2 == 0) == (sex == "male"), dir = fwd ? 1 : -1;
    // The span to the next 节 (forward) or from the last (backward), both
    // instants to the second, so on one clock whatever China's clock was
    // called at either; a 节 at the birth's own second has passed.
    var x = terms.sec(clocks.civilInstant(at)), around = terms.termPillars(x);
    var span = Math.round((fwd ? around.next.at - x : x - around.now.at) * 60);
    // The span as years, months, days and hours of life: its seconds scaled
    // to minutes of the reckoning's.
    var r = reckoning, year_ = r.minutesPerYear * 60, month_ = r.minutesPerMonth * 60, day_ = r.minutesPerDay * 60;
    var yrs = Math.floor(span / year_), mos = Math.floor(span % year_ / month_), dys = Math.floor(span % month_ / day_);
    var rest = span % day_, hrs = Math.floor(rest / 60 * r.hoursPerMinute);
    // The start on the birth's China civil clock: the years, then the months
    // (a day past the month's end becomes its last day), then the days and
    // the rest of the span.
    var civil = Math.round(clocks.civilAt(x) * 60), g = new Date(civil * 1000);
    var by = year == undefined ? g.getUTCFullYear() : Number(year);
    var sy = g.getUTCFullYear() + yrs, sm = g.getUTCMonth(), sd = Math.min(g.getUTCDate(), daysIn(sy, sm));
    sm += mos;
    sy += Math.floor(sm / 12);
    sm %= 12;
    sd = Math.min(sd, daysIn(sy, sm));
    var reading = Date.UTC(sy, sm, sd, g.getUTCHours(), g.getUTCMinutes(), g.getUTCSeconds()) + dys * 86400000 +
      rest * r.hoursPerMinute * 60000;
    // Told in China's civil time at the start, which differs from the
    // birth's when the clock changed between (Beijing mean time until 1929).
    var start = Math.round(clocks.civilAt(reading / 60000 - (civil / 60 - x)) * 60000);
    var jy = new Date(start).getUTCFullYear();
    // Each year from a to b with its age (虚岁), its own pillar and its 小运.
    var years = function (a, b) {
      var list = [];
      for (var yr = a, age = a - by + 1, own = (yr + 56) % 60, minor = ((p[3] + dir * age) % 60 + 60) % 60; yr <= b;
        yr++, age++) {
        list.push({year: yr, age: age, pillar: sixty[own], minor: sixty[minor]});
        own = own == 59 ? 0 : own + 1;
        minor = (minor + dir + 60) % 60;
      }
      return list;
    };
    // Decade 0 covers the years before the start's year, if any.
    var decades = [{pillar: "", start_year: by, end_year: jy - 1, start_age: 1, end_age: jy - by, years: years(by, jy - 1)}];
    for (var k = 1; k <= 10; k++) {
      var a = jy + 10 * (k - 1);
      decades.push({pillar: stemsBranches.pillarName(p[1] + dir * k), start_year: a, end_year: a + 9,
        start_age: a - by + 1, end_age: a - by + 10, years: years(a, Math.min(a + 9, lastYear))});
      if (a + 9 > lastYear) decades[k].range_end = lastYear;
    }
    return {gender: sex, forward: fwd, span: {years: yrs, months: mos, days: dys, hours: hrs},
      start: formats.isoTextOfMs(start), decades: decades};
  }

  return {luckOf: luckOf};
});
