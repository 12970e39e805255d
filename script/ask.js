// The option queries' one entry: ask(q) answers a request through the rules
// its options choose. The request q:
//   year, month, day, hour   texts, as entered
//   minute                   a number, or none (the hour's start)
//   calendar, leap           "gregorian" or "lunar"; whether a lunar month is leap
//   pillars                  "lunar_months" or "solar_terms"
//   zi                       "23:00" or "split" (早晚子时)
//   clock                    the clock read (clocks.js), or none: the hour as given
//   longitude, longitude_written, place
//                            the birthplace: degrees east, as written, its name; or none
//   dst                      China's daylight saving periods (UTC minutes since 1970 at
//                            which each began and ended, in turn); none when unread
//   uncertainty              minutes either way, or none
//   chart, sex, luck         the chart; "male" or "female" or none; the 起运 reckoning
//   luck_month_end, decades  the 交运 month-end rule ("clamp", "roll"); the decades
//                            listed (8-12); none: clamp and 10
//   ruling_stem              true: the chart's text has its 人元司令 line
//   facts                    true: the answer holds the facts value
//   index                    true: the answer is only {index: {pillars: [4 texts],
//                            gregorian: [year, month, day]}}, what the chart library searches by
//   relations, relation_set, wuwei, shensha, flow_year, flow_month, flow_day,
//   running_year             the readings of chart_readings.js
// The answer: {lines, chart_lines (a chart's lines, without the facts),
// facts} or {rejected: why}. Modules that only some requests use are taken
// with need() when used, and loaded by the host only for those requests.
var ask;
define("ask", ["calendar", "wide_calendar", "clocks", "conventions", "reading", "time_formats", "result_lines"],
  ["lunar_input", "terms", "chart", "uncertainty", "chart_readings", "chart_text", "reading_text"],
  function (calendar, wide, clocks, conventions, reading, formats, resultLines) {
  "use strict";

  ask = function (q) {
    if (q.minute != null && !(q.minute >= 0 && q.minute <= 59 && Math.floor(q.minute) == q.minute)) {
      return {rejected: "分应在0与59之间。重新输入！"};
    }
    var c = conventions.choose(q);
    if (c.rejected != undefined) return c;
    // The date and time asked: a lunar date becomes the Gregorian date it falls on.
    var at = {year: q.year, month: q.month, day: q.day, hour: q.hour, minute: q.minute == null ? 0 : q.minute};
    if (q.calendar == "lunar") {
      at = need("lunar_input").fromLunar(at, q.leap, c.zi);
      if (at.rejected != undefined) return at;
    }
    // Without a clock (the minute alone, or the facts alone) the calendar is
    // read as the plain query reads it: the hour as given.
    var v = q.clock != null ? readClock(at, q, c) : wide.cal(at.year, at.month, at.day, at.hour);
    if (v.rejected != undefined) return v;
    if (q.index === true) return {index: indexOf(v)};
    // The relations, 神煞 and 流年 (chart_readings.js), when asked for.
    var reads = q.relations === true || q.shensha != null || q.flow_year != null;
    if (reads && (v = need("chart_readings").addTo(v, q)).rejected != undefined) return v;
    var answer = {lines: resultLines.resultLines(v)};
    if (q.facts) answer.facts = publicFacts(v);
    else if (q.chart) answer.chart_lines = need("chart_text").chartLines(v.chart, q.ruling_stem === true);
    if (reads && !q.facts) {
      var more = need("reading_text").readingLines(v);
      if (q.chart) answer.chart_lines = answer.chart_lines.concat(more);
      else answer.lines = answer.lines.concat(more);
    }
    return answer;
  };

  // The facts of a birth entered as `at` on q's clock, under conventions c:
  // the calendar read at the clock's standard time or the true solar time,
  // the pillars by the 节 compared with the instant, and each option's own
  // facts. The date and hour shown stay those entered.
  function readClock(at, q, c) {
    var y = at.year, m = at.month, d = at.day, h = at.hour;
    // An invalid date or hour gets the calendar's own message.
    var g = new Date(Date.UTC(Number(String(y).trim()), m - 1, d));
    var day = g.getTime() / 86400000;
    if (!/^[0-9]+$/.test(String(y).trim()) || day < wide.firstDay || day > wide.lastDay || g.getUTCMonth() != m - 1 ||
      g.getUTCDate() != d || h < 0 || h > 23) {
      var r = wide.cal(y, m, d, h);
      if (r.rejected != undefined) return r;
    }
    var t = clocks.timeOf(at, q);
    if (t.rejected != undefined) return t;
    // The date entered is a real one: the calendar can refuse its reading
    // only when the clock or the sun moved the birth out of its years.
    var v = reading.readAt(t.reading, c.zi);
    if (v.rejected != undefined) {
      return {rejected: "按" + (t.atPlace ? "出生地的真太阳时" : "所用时钟的标准时间") + "，出生时刻为" +
        formats.dateText(t.reading) + "，已在" + wide.rangeText + "之外。"};
    }
    var wd = g.getUTCDay();
    v.gregorian = {year: Number(y), month: Number(m), day: Number(d), weekday: "星期" + (wd == 0 ? "日" : calendar.sz[wd - 1]),
      hour: Number(h)};
    v._.shown = {year: y, month: m, day: d, hour: h};
    v._.time = t;
    // What the lines tell besides the nine: the minute entered (0 is the
    // hour itself, which they show), and 早晚子时 where it changed the day
    // and hour pillars (the hour 23:00-24:00).
    v._.minuteGiven = q.minute != null && q.minute != 0;
    v._.lateZi = c.zi.dayTurnsAtMidnight && new Date(t.reading * 60000).getUTCHours() == 23;
    if (t.atPlace) {
      v.true_solar_time = {place: q.place == null ? "" : q.place, longitude: t.degrees, clock: t.clock,
        clock_time: formats.clockText(t.entered), daylight_saving: t.dst > 0, repeated_hour: t.repeated,
        time: formats.isoText(t.reading)};
      v._.degrees = (t.degrees < 0 ? "西经" : "东经") + q.longitude_written.replace(/^[-+]/, "") + "°";
    }
    if (c.pillars.bySolarTerms) v = need("terms").bySolarTerms(v, t.instant, q.minute != null);
    if (q.chart) {
      var p = need("terms").chartPillars(v, t.instant);
      // The luck counts from the birth's instant, to the second, and its
      // ages from the year of the date shown.
      v.chart = need("chart").chartOf(p, clocks.civilAt(t.instant), q.sex, c.luck, v.gregorian.year, c);
    }
    // The changes near the birth, for the uncertainty by the pillars in
    // force and for the chart by the solar terms: one scan serves both when
    // both are by the solar terms.
    var N = q.uncertainty == null ? 0 : q.uncertainty, byTerms = c.pillars.bySolarTerms;
    if (q.chart || N > 0) {
      var u = need("uncertainty");
      var near = q.chart ? u.changesAround(v, q, Math.max(N, 15), true, c.zi) : null;
      v.uncertainty = N > 0 ? u.uncertainty(v, N, near != null && byTerms ? near : u.changesAround(v, q, N, byTerms, c.zi)) : null;
      if (q.chart) u.markChart(v, N, near);
    } else {
      v.uncertainty = null;
    }
    if (q.facts) v.basis = basis(v, q, c);
    return v;
  }

  // What the answer rests on: the clock, its offset, the daylight saving
  // taken off, the true-solar correction, the 节 around the birth and the
  // conventions in force.
  function basis(v, q, c) {
    var t = v._.time;
    return {clock: t.clock, clock_name: t.era, utc_offset: "UTC" + formats.offsetText(t.offset),
      utc_offset_seconds: Math.round(t.offset * 60), daylight_saving_removed: t.dst > 0, daylight_saving_minutes: t.dst,
      true_solar_correction: t.atPlace ?
        Math.round((t.instant + t.degrees * 4 + clocks.eot(t.instant) - (t.entered - t.dst)) * 10) / 10 : null,
      jie: need("terms").jieBasis(t.instant),
      conventions: {calendar: q.calendar, pillars: v.convention, zi: c.zi.name, clock: t.clock, luck: c.luck.name,
        luck_month_end: c.monthEnd.name, luck_decades: c.decades, ruling_stem: c.ruling.name}};
  }

  // What the chart library searches by, as little as the host must read:
  // the four pillars as texts, year to hour, and the Gregorian date.
  function indexOf(v) {
    var p = v.pillars, g = v.gregorian;
    return {pillars: [p.year.stem + p.year.branch, p.month.stem + p.month.branch, p.day.stem + p.day.branch,
      p.hour.stem + p.hour.branch], gregorian: [g.year, g.month, g.day]};
  }

  // The facts without what only drawing needs: v itself, its lines drawn,
  // with `_` deleted (the other keys keep their order), rather than a copy
  // made through an enumerator, which costs this engine far more.
  function publicFacts(v) {
    delete v._;
    return v;
  }

  return {ask: ask};
});
