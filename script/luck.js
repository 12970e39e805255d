// The luck of a chart (大运): when it starts (起运, 交运), which way its
// decades run, and the decades with their years (流年) and 小运.
define("luck", ["stems_branches", "terms", "time_formats"], function (stemsBranches, terms, formats) {
  "use strict";
  var sixty = stemsBranches.sixty;

  // Days in month mo (0 January) of year yr.
  function daysIn(yr, mo) { return new Date(Date.UTC(yr, mo + 1, 0)).getUTCDate(); }

  // The luck for pillars p ([year, month, day, hour], indices of the sixty,
  // by the solar terms), the birth at minute `at` since 1970 on the
  // solar-term table's clock, and sex "male" or "female", reckoned by the
  // convention `reckoning`; null for no sex.
  function luckOf(p, at, sex, reckoning) {
    if (sex != "male" && sex != "female") return null;
    // Forward for a yang year's man or a yin year's woman.
    var fwd = (p[0] % 10 % 2 == 0) == (sex == "male"), dir = fwd ? 1 : -1;
    var g = new Date(at * 60000), by = g.getUTCFullYear();
    // The 节 around the birth, in minutes: last year's 大雪, this year's
    // twelve, next year's 小寒. One at the birth's own minute has passed.
    var js = [terms.jieOf(by - 1).civil[11]].concat(terms.jieOf(by).civil, [terms.jieOf(by + 1).civil[0]]);
    var n = 0;
    while (js[n + 1] <= at) n++;
    // The span to the next 节 (forward) or from the last (backward) as years,
    // months, days and hours of life.
    var r = reckoning, span = fwd ? js[n + 1] - at : at - js[n];
    var yrs = Math.floor(span / r.minutesPerYear), mos = Math.floor(span % r.minutesPerYear / r.minutesPerMonth);
    var dys = Math.floor(span % r.minutesPerMonth / r.minutesPerDay), hrs = span % r.minutesPerDay * r.hoursPerMinute;
    // The start: the years, then the months (a day past the month's end
    // becomes its last day), then the days and hours.
    var sy = by + yrs, sm = g.getUTCMonth(), sd = Math.min(g.getUTCDate(), daysIn(sy, sm));
    sm += mos;
    sy += Math.floor(sm / 12);
    sm %= 12;
    sd = Math.min(sd, daysIn(sy, sm));
    var start = Date.UTC(sy, sm, sd, g.getUTCHours(), g.getUTCMinutes()) + (dys * 24 + hrs) * 3600000;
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
        start_age: a - by + 1, end_age: a - by + 10, years: years(a, a + 9)});
    }
    return {gender: sex, forward: fwd, span: {years: yrs, months: mos, days: dys, hours: hrs},
      start: formats.isoTextOfMs(start), decades: decades};
  }

  return {luckOf: luckOf};
});
