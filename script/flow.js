// The months and days of a year (流月, 流日): the twelve months of a
// Gregorian year's 流年 from 节 to 节, starting at its 立春, each with its
// pillar (the stem by 五虎遁 from the year's stem) and its start and end to
// the minute in China civil time; the days of one of them, each date with
// its day pillar; and the twelve hours of a day.
define("flow", ["calendar", "stems_branches", "terms", "time_formats"], function (calendar, stemsBranches, terms,
  formats) {
  "use strict";
  var sb = stemsBranches;

  // The years a 流年 can be asked for, those of the wide range: its months
  // need the 节 of the year after too, which the solar-term tables have.
  var first = 1645, last = 2200;

  // The pillar of Gregorian year n's 流年 (from its 立春), as an index of
  // the sixty.
  function yearPillar(n) { return ((n - 4) % 60 + 60) % 60; }

  // The 节 that starts month k (1 寅 … 12 丑) of year n's 流年, as China
  // civil minutes since 1970: the 节 of year n (立春 … 大雪),
  // then of year n + 1 (小寒, and for k = 13 the next 立春 that ends month 12).
  function jieMinute(n, k) { return k <= 11 ? terms.jieOf(n).civil[k] : terms.jieOf(n + 1).civil[k - 12]; }

  // Month k (1 … 12, 寅 first) of year n's 流年: {month, pillar (index),
  // from, to (minutes)}.
  function monthOf(n, k) {
    var b = (k + 1) % 12;
    return {month: k, pillar: sb.pillarIndex(sb.monthStem(yearPillar(n) % 10, b), b), from: jieMinute(n, k),
      to: jieMinute(n, k + 1)};
  }

  // The day pillar (index of the sixty) of the date at civil minute x: the
  // day count from 19 February 1901 (戊辰, index 4).
  function dayPillar(x) {
    var d = Math.floor((Math.floor(x / 1440) * 86400000 - calendar.e0) / 86400000);
    return ((d + 4) % 60 + 60) % 60;
  }

  // The dates of month m (of monthOf): from the one its 节 falls on to the
  // day before the one the next 节 falls on, each {date, pillar (index)}.
  function daysOf(m) {
    var list = [], d0 = Math.floor(m.from / 1440), d1 = Math.floor(m.to / 1440);
    for (var d = d0; d < d1; d++) list.push({date: formats.isoText(d * 1440).substr(0, 10), pillar: dayPillar(d * 1440)});
    return list;
  }

  // The twelve hours (流时) of a day of pillar d (index of the sixty), 子
  // first, each {branch, pillar (index, its stem by 五鼠遁 from the day's),
  // from, to (clock times)}: 子 from 23:00 the evening before to 01:00, 丑
  // from 01:00, … 亥 from 21:00 to 23:00.
  function hoursOf(d) {
    var list = [], two = function (h) { return (h < 10 ? "0" : "") + h + ":00"; };
    for (var b = 0; b < 12; b++) {
      list.push({branch: calendar.dz[b], pillar: sb.pillarIndex(sb.hourStem(d % 10, b), b), from: two((2 * b + 23) % 24),
        to: two(2 * b + 1)});
    }
    return list;
  }

  return {first: first, last: last, yearPillar: yearPillar, monthOf: monthOf, daysOf: daysOf, dayPillar: dayPillar,
    hoursOf: hoursOf};
});
