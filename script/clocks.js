// The clocks a birth time may be given in, and the one rule for time of every
// option query that reads a clock: the clock time as entered becomes an
// absolute instant (the clock's offset from UTC in that era, less the
// daylight saving in force); the 节 are compared with the instant; the
// calendar is read at the clock's standard time, or at the true solar time of
// the birthplace.
//
// Times are minutes since 1970-01-01 00:00: an instant counts UTC minutes; a
// clock reading counts the clock's own minutes as if it were UTC, so that
// Date's UTC methods read it as a date and time.
define("clocks", ["time_formats"], function (formats) {
  "use strict";

  // China's civil clock by era, as the calendar and its solar-term table
  // reckon: from each UTC minute on, the meridian whose mean time it kept
  // and its name. Beijing mean time (116°25′ E, UTC+7:45:40) until
  // 1929-01-01 00:00 China time, UTC+8 (120° E) from then. A clock of
  // meridian M runs 4 M minutes ahead of UTC.
  var china = [[-Infinity, 116 + 25 / 60, "北京地方平时"], [Date.UTC(1928, 11, 31, 16) / 60000, 120, "北京时间"]];

  // The clocks by the names requests use, in the order a list offers them:
  // what a result calls the clock, how a list offers it, its meridian by
  // era (none: the birthplace's own), whether daylight saving is taken off
  // (from the time-zone database's periods), and for the local sun's clocks,
  // whether it is apparent (true) solar time.
  var clocks = {
    beijing: {name: "北京时间", choice: "北京时间（1929年前为北京地方平时，去夏令时）", eras: china, dst: true},
    utc8: {name: "东八区时间", choice: "东八区时间（UTC+8，照钟面，不去夏令时）", eras: [[-Infinity, 120, "东八区时间"]]},
    xinjiang: {name: "新疆时间", choice: "新疆时间（UTC+6）", eras: [[-Infinity, 90, "新疆时间"]]},
    local: {name: "当地平太阳时", choice: "当地平太阳时（需出生地）", eras: null},
    solar: {name: "当地真太阳时", choice: "当地真太阳时（需出生地，如旧时记录）", eras: null, apparent: true}
  };

  // The era of clock c in force at clock reading r.
  function eraAt(c, r) {
    var e = clocks[c].eras, i = e.length - 1;
    while (i > 0 && r < e[i][0] + e[i][1] * 4) i--;
    return e[i];
  }

  // The equation of time (true minus mean solar time) in minutes at instant
  // x, by Smart's formula from the Sun's mean longitude and anomaly and the
  // Earth's orbit: within a few seconds of an ephemeris.
  function eot(x) {
    var T = (x / 1440 + 2440587.5 - 2451545) / 36525, r = Math.PI / 180;
    var L0 = (280.46646 + 36000.76983 * T) * r, M = (357.52911 + 35999.05029 * T) * r;
    var e = 0.016708634 - 0.000042037 * T, u = Math.tan((23.439291 - 0.0130042 * T) * r / 2);
    u = u * u;
    var E = u * Math.sin(2 * L0) - 2 * e * Math.sin(M) + 4 * e * u * Math.sin(M) * Math.cos(2 * L0) -
      0.5 * u * u * Math.sin(4 * L0) - 1.25 * e * e * Math.sin(2 * M);
    return E / r * 4;
  }

  // China's civil time at instant x, in minutes: what the calendar and the
  // solar-term table reckon in.
  function civilAt(x) { var i = china.length - 1; while (i > 0 && x < china[i][0]) i--; return x + china[i][1] * 4; }

  // The instant of China civil time c.
  function civilInstant(c) {
    var i = china.length - 1;
    while (i > 0 && c < china[i][0] + china[i][1] * 4) i--;
    return c - china[i][1] * 4;
  }

  // Request q's clock: {c (its name), k (its entry), deg (the birthplace's
  // longitude, or NaN)}; or {rejected: why}.
  function clockOf(q) {
    var c = q.clock, k = clocks.hasOwnProperty(c) ? clocks[c] : undefined, deg = NaN;
    if (k == undefined) return {rejected: "不认识的时钟“" + c + "”。"};
    if (q.longitude != null) deg = q.longitude;
    else if (k.eras == null) return {rejected: k.name + "需要出生地：请给出经度或地名。"};
    return {c: c, k: k, deg: deg};
  }

  // The time of a birth at clock reading E on clock ck (of clockOf), with
  // the daylight saving periods dst of China's clock (null when the
  // time-zone database could not be read): {clock (its name), entered (E),
  // instant, reading (what the calendar reads: the clock's standard time, or
  // the true solar time at the birthplace), dst (minutes taken off),
  // repeated (in the hour repeated when the clocks went back), offset (the
  // clock's minutes east of UTC), era (what the clock was called), atPlace
  // (whether a birthplace was given) with degrees (its longitude)};
  // or {rejected: why} for a clock time that did not exist, or a clock that
  // takes daylight saving off without the database that says when.
  function timeAt(E, ck, dst) {
    var k = ck.k, deg = ck.deg, t = {clock: ck.c, entered: E, dst: 0, repeated: false, atPlace: deg == deg, degrees: deg};
    if (k.dst && dst == null) {
      return {rejected: "读不到系统的时区数据（Asia/Shanghai，由 tzdata 提供），无法知道这一时刻是否为夏令时。请安装 tzdata，或改用东八区时间（--clock utc8）照钟面查询。"};
    }
    if (k.eras != null) {
      var era = eraAt(ck.c, E);
      t.offset = era[1] * 4;
      t.era = era[2];
      for (var i = 0; k.dst && i + 1 < dst.length; i += 2) {
        var s = dst[i] + t.offset, e = dst[i + 1] + t.offset;
        if (E >= s && E < s + 60) {
          return {rejected: formats.dayText(E) + formats.clockText(E) + "这一" + k.name + "不存在：那天" +
            formats.clockText(s) + "时钟拨快一小时到" + formats.clockText(s + 60) + "（夏令时开始）。"};
        }
        if (E >= e && E < e + 60) { t.repeated = true; break; }
        if (E >= s + 60 && E < e) { t.dst = 60; break; }
      }
      t.instant = E - t.dst - t.offset;
    } else {
      // The local sun's clocks: mean time runs 4 minutes a degree ahead of
      // UTC; apparent time by the equation of time besides.
      t.offset = deg * 4;
      t.era = k.name;
      t.instant = E - t.offset;
      // Apparent time is the mean time plus the equation of time at the
      // instant itself: found in a few steps, as the equation moves by under
      // a second in the minutes between.
      for (var mean = t.instant, i = 0; k.apparent && i < 3; i++) t.instant = mean - eot(t.instant);
    }
    // The hour of the local sun's apparent clock is already the true solar time.
    t.reading = k.apparent ? E : t.atPlace ? Math.floor(t.instant + deg * 4 + eot(t.instant)) : E - t.dst;
    return t;
  }

  // The same for the date and time `at` as entered (texts and a minute).
  function timeOf(at, q) {
    var ck = clockOf(q);
    if (ck.rejected != undefined) return ck;
    return timeAt(Date.UTC(Number(String(at.year).trim()), at.month - 1, at.day, at.hour, at.minute) / 60000, ck, q.dst);
  }

  // The clocks' names and how a list offers them, in order.
  function choices() {
    var list = [];
    for (var c in clocks) list.push({name: c, choice: clocks[c].choice});
    return list;
  }

  return {china: china, eot: eot, civilAt: civilAt, civilInstant: civilInstant, clockOf: clockOf, timeAt: timeAt,
    timeOf: timeOf, choices: choices};
});
