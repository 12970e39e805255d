// 八字反查: from three or four pillars back to the births that have them.
// Every interval of 1645-01-28 – 2200-12-31 (or of the years asked) whose pillars by the solar terms are those
// asked, with its start (included) and end (excluded) to the second on the
// clock the user reads, and why each boundary is where it is.
//
// No scan of the hours: a year pillar recurs every 60 years, so it names at
// most three years of the range; the month branch names one month of each,
// between two 节 of the solar-term table; a day pillar recurs every 60 days,
// so at most one or two days of that month; the hour branch names one hour
// of the day. What is left is to cut each day's or hour's span by the 节,
// the range and the clock.
//
// Times are minutes since 1970 as in clocks.js: an instant counts UTC
// minutes, a clock reading the clock's own minutes as if they were UTC.
// Here they carry fractions: the 节 are taken to the second.
define("reverse_lookup", ["calendar", "stems_branches", "clocks", "conventions", "terms", "time_formats"],
  function (calendar, stemsBranches, clocks, conventions, terms, formats) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz;

  // The rhymes that give a month's stem from the year's (五虎遁) and an
  // hour's stem from the day's (五鼠遁), one line per pair of stems (甲己,
  // 乙庚, 丙辛, 丁壬, 戊癸): stem s is in pair s % 5.
  var tigerRhyme = ["甲己之年丙作首", "乙庚之岁戊为头", "丙辛之岁寻庚上", "丁壬壬寅顺水流", "若问戊癸何处起，甲寅之上好追求"];
  var ratRhyme = ["甲己还加甲", "乙庚丙作初", "丙辛从戊起", "丁壬庚子居", "戊癸何方发，壬子是真途"];

  // The range the calendar reads: clock readings from 1645-01-28 00:00 to
  // 2201-01-01 00:00, on the clock entered and at the reading alike; a
  // request may narrow it to the Gregorian years from q.from to q.to.
  var wideStart = Date.UTC(1645, 0, 28) / 60000, wideEnd = Date.UTC(2201, 0, 1) / 60000;
  // The reading at which day number 0 of calendar.dayHour() begins (19
  // February 1901 00:00); under the day turning at 23:00 it begins an hour
  // before.
  var day0 = calendar.e0 / 60000;

  function mod(a, n) { return (a % n + n) % n; }

  // The pillars named by text: three or four of the sixty, written together
  // or apart (spaces, tabs, commas, 、 between them). {names, stems,
  // branches} or {rejected: why}.
  function readPillars(text) {
    var s = String(text == null ? "" : text).replace(/[\s\u3000,，、;；]+/g, "");
    var which = ["年柱", "月柱", "日柱", "时柱"];
    var usage = "请给出三柱（年、月、日）或四柱（年、月、日、时）干支，如“乙丑 戊寅 癸巳 庚申”。";
    if (s.length != 6 && s.length != 8) {
      // A long text is echoed by its start.
      var echo = String(text == null ? "" : text);
      if (echo.length > 40) echo = echo.substr(0, 24) + "…";
      return {rejected: "“" + echo + "”不是三柱或四柱干支。" + usage};
    }
    var r = {names: [], stems: [], branches: []};
    for (var i = 0; i < s.length; i += 2) {
      var st = tg.indexOf(s.charAt(i)), br = dz.indexOf(s.charAt(i + 1)), w = which[i / 2];
      if (st < 0) return {rejected: w + "“" + s.substr(i, 2) + "”的“" + s.charAt(i) + "”不是天干。" + usage};
      if (br < 0) return {rejected: w + "“" + s.substr(i, 2) + "”的“" + s.charAt(i + 1) + "”不是地支。" + usage};
      if (st % 2 != br % 2) {
        return {rejected: w + "“" + s.substr(i, 2) + "”不成干支：" + tg[st] + "为" + (st % 2 ? "阴" : "阳") + "干，" + dz[br] +
          "为" + (br % 2 ? "阴" : "阳") + "支；阳干只配阳支，阴干只配阴支，六十甲子中没有这一柱。"};
      }
      r.names.push(tg[st] + dz[br]);
      r.stems.push(st);
      r.branches.push(br);
    }
    return r;
  }

  // Why pillars p (of readPillars) can never stand together under the 子
  // convention zi, or null: the month stem follows the year stem (五虎遁),
  // the hour stem the day stem (五鼠遁); under 早晚子时 the late 子 hour
  // takes the next day's stem, so a 子 hour has two stems a day.
  function impossible(p, zi) {
    var s = p.stems, b = p.branches, want = stemsBranches.monthStem(s[0], b[1]);
    if (s[1] != want) {
      return "月柱与年柱不合五虎遁（" + tigerRhyme[s[0] % 5] + "）：" + tg[s[0]] + "年的" + dz[b[1]] + "月是" + tg[want] + dz[b[1]] +
        "，不会是" + p.names[1] + "。";
    }
    if (s.length < 4) return null;
    var early = stemsBranches.hourStem(s[2], b[3]), late = stemsBranches.hourStem(s[2] + 1, 0);
    if (s[3] == early || (zi.dayTurnsAtMidnight && b[3] == 0 && s[3] == late)) return null;
    var also = b[3] != 0 ? "" : zi.dayTurnsAtMidnight ? "（早子时；晚子时按早晚子时天干随次日，是" + tg[late] + "子）" :
      s[3] == late ? "（23点换日；若按早晚子时，当日的晚子时才是" + tg[late] + "子）" : "";
    return "时柱与日柱不合五鼠遁（" + ratRhyme[s[2] % 5] + "）：" + tg[s[2]] + "日的" + dz[b[3]] + "时是" + tg[early] + dz[b[3]] +
      also + "，不会是" + p.names[3] + "。";
  }

  // The instant of 节 j (0 小寒, 1 立春 … 11 大雪) of Gregorian year gy, to
  // the second, from the solar-term table, with its name.
  function jie(gy, j) {
    var k = 2 * j;
    var civil = Date.UTC(gy, 0, 1) / 60000 + terms.termMinute(gy, k) - terms.termSeconds(gy, k) / 60;
    return {at: clocks.civilInstant(civil), name: terms.names[k]};
  }

  // The month of branch mb in the year from 立春 of Gregorian year sui:
  // the 节 that begins it and the one that ends it.
  function monthOf(sui, mb) {
    var j = (mb + 11) % 12, gy = j == 0 ? sui + 1 : sui;
    return {from: jie(gy, j), to: j < 11 ? jie(gy, j + 1) : jie(gy + 1, 0), year: gy};
  }

  // The clock of request q as two maps from instants to readings and back:
  // toClock(x), the reading of the clock entered at instant x; reading(x),
  // what the calendar reads at x (the clock's standard time, or the true
  // solar time at the birthplace); and their inverses fromClock(E) (with no
  // daylight saving, which never touches the range's ends) and
  // readingInstant(r). Or {rejected: why}.
  function clockMaps(q) {
    var ck = clocks.clockOf(q);
    if (ck.rejected != undefined) return ck;
    var k = ck.k, deg = ck.deg, dst = q.dst;
    if (k.dst && dst == null) return clocks.timeAt(wideStart, ck, null);
    var eot = clocks.eot;
    // The clocks that keep a meridian by era: the era in force at instant
    // x, or at reading r of that clock.
    var eraOfInstant = function (x) { var e = k.eras, i = e.length - 1; while (i > 0 && x < e[i][0]) i--; return e[i]; };
    var eraOfReading = function (r) {
      var e = k.eras, i = e.length - 1;
      while (i > 0 && r < e[i][0] + e[i][1] * 4) i--;
      return e[i];
    };
    // The daylight saving in force at instant x: the clock an hour ahead.
    var saving = function (x) {
      for (var i = 0; k.dst && i + 1 < dst.length; i += 2) {
        if (x >= dst[i] && x < dst[i + 1]) return 60;
      }
      return 0;
    };
    // Solves f(x) + x = r for x, f changing slowly (the equation of time).
    var solve = function (r, f) { var x = r; for (var n = 0; n < 5; n++) x = r - f(x); return x; };
    var m = {clock: ck.c, name: k.name, atPlace: deg == deg, degrees: deg};
    if (k.eras != null) {
      m.toClock = function (x) { return x + eraOfInstant(x)[1] * 4 + saving(x); };
      m.fromClock = function (E) { return E - eraOfReading(E)[1] * 4; };
    } else if (k.apparent) {
      // The local sun's apparent clock: the instant of reading E is
      // E - 4 deg - eot(E - 4 deg), as clocks.timeAt() takes it.
      m.fromClock = function (E) { return E - deg * 4 - eot(E - deg * 4); };
      m.toClock = function (x) { return solve(x + deg * 4, function (E) { return -eot(E - deg * 4); }); };
    } else {
      m.toClock = function (x) { return x + deg * 4; };
      m.fromClock = function (E) { return E - deg * 4; };
    }
    if (k.apparent) {
      // The calendar reads the local sun's apparent clock as it is.
      m.reading = m.toClock;
      m.readingInstant = m.fromClock;
    } else if (m.atPlace) {
      m.reading = function (x) { return x + deg * 4 + eot(x); };
      m.readingInstant = function (r) { return solve(r, function (x) { return deg * 4 + eot(x); }); };
    } else {
      m.reading = function (x) { return x + eraOfInstant(x)[1] * 4; };
      m.readingInstant = function (r) { return r - eraOfReading(r)[1] * 4; };
    }
    return m;
  }

  // The intervals of pillars p (of readPillars) under the 子 convention zi
  // and the clock maps m: [{from, to (instants), fromWhy, toWhy, fromTerm,
  // toTerm}], in time order; and the years of the month (by the month's
  // start) that fall in the range, for the nearest ones outside.
  function intervals(p, zi, m, rangeStart, rangeEnd) {
    var Y = stemsBranches.pillarIndex(p.stems[0], p.branches[0]);
    var D = p.stems.length > 2 ? stemsBranches.pillarIndex(p.stems[2], p.branches[2]) : 0;
    var hasHour = p.stems.length == 4, hb = hasHour ? p.branches[3] : 0, midnight = zi.dayTurnsAtMidnight;
    var lo = Math.max(m.fromClock(rangeStart), m.readingInstant(rangeStart));
    var hi = Math.min(m.fromClock(rangeEnd), m.readingInstant(rangeEnd));
    // The reading at which day number d begins, and the day number at reading r.
    var dayStart = function (d) { return day0 + 1440 * d - (midnight ? 0 : 60); };
    var dayAt = function (r) { return Math.floor((r - dayStart(0)) / 1440); };
    // The spans of day d that carry the pillars asked, as readings and why
    // each boundary is one: the whole day, or the hour (under 早晚子时 the
    // 子 hour is the day's first hour or its last, by its stem).
    var spans = function (d) {
      var s = dayStart(d);
      if (!hasHour) return [[s, s + 1440, "子时换日", "子时换日"]];
      if (!midnight) {
        return [[s + 120 * hb, s + 120 * hb + 120, hb == 0 ? "子时换日" : "时辰", hb == 11 ? "子时换日" : "时辰"]];
      }
      if (hb > 0) return [[s + 120 * hb - 60, s + 120 * hb + 60, "时辰", "时辰"]];
      if (p.stems[3] == stemsBranches.hourStem(p.stems[2], 0)) return [[s, s + 60, "子时换日", "时辰"]];
      return [[s + 1380, s + 1440, "时辰", "子时换日"]];
    };
    var list = [], years = [], j = (p.branches[1] + 11) % 12;
    // The year in which month j's 节 falls in the year from 立春 of `sui`.
    var yearOfMonth = function (sui) { return j == 0 ? sui + 1 : sui; };
    var y0 = new Date(rangeStart * 60000).getUTCFullYear() - 1, y1 = new Date(rangeEnd * 60000 - 1).getUTCFullYear();
    for (var sui = y0 + mod(Y + 4 - y0, 60); sui <= y1; sui += 60) {
      var month = monthOf(sui, p.branches[1]);
      var a = Math.max(month.from.at, lo), b = Math.min(month.to.at, hi);
      if (a >= b) {
        if (b <= a && month.to.at <= lo) years.before = yearOfMonth(sui);
        else if (years.after == undefined) years.after = yearOfMonth(sui);
        continue;
      }
      years.push(month.year);
      if (p.stems.length < 3) continue;
      // The days of the day pillar asked whose span meets the month: day
      // numbers d with (d + 4) % 60 == D (day 0 is 戊辰, pillar 4).
      var first = dayAt(m.reading(a)) - 1;
      for (var d = first + mod(D - 4 - first, 60); dayStart(d) < m.reading(b); d += 60) {
        var ss = spans(d);
        for (var i = 0; i < ss.length; i++) {
          var x0 = m.readingInstant(ss[i][0]), x1 = m.readingInstant(ss[i][1]);
          var one = {from: x0, to: x1, fromWhy: ss[i][2], toWhy: ss[i][3], fromTerm: null, toTerm: null};
          if (month.from.at > one.from) { one.from = month.from.at; one.fromWhy = "节"; one.fromTerm = month.from.name; }
          if (lo > one.from) { one.from = lo; one.fromWhy = "范围开始"; one.fromTerm = null; }
          if (month.to.at < one.to) { one.to = month.to.at; one.toWhy = "节"; one.toTerm = month.to.name; }
          if (hi < one.to) { one.to = hi; one.toWhy = "范围结束"; one.toTerm = null; }
          if (one.from < one.to) list.push(one);
        }
      }
    }
    // Outside the years scanned: the nearest before and after.
    var s0 = y0 + mod(Y + 4 - y0, 60);
    if (years.before == undefined) years.before = yearOfMonth(s0 - 60);
    if (years.after == undefined) years.after = yearOfMonth(sui);
    return {list: list, years: years};
  }

  // The facts of the lookup for request q:
  //   pillars        the text of three or four pillars, year first
  //   zi             "23:00" or "split"
  //   clock          the clock the intervals are read on (clocks.js)
  //   longitude, longitude_written, place
  //                  the birthplace, or none: the day and hour by its true solar time
  //   dst            China's daylight saving periods, as ask() takes them
  // {pillars: {year, month, day, hour} (names; hour null for three),
  // options, intervals: [{from, to, from_reason, to_reason, from_term,
  // to_term, seconds (the length in real time)}], refused (why, or null), nearest_outside} with what
  // drawing needs under _; or {rejected: why} for a request the options
  // refuse (an unknown clock, a clock without the birthplace it needs).
  function find(q) {
    var zi = conventions.zi.hasOwnProperty(q.zi) ? conventions.zi[q.zi] : null;
    if (zi == null) return {rejected: "不认识的子时规则“" + q.zi + "”。"};
    var m = clockMaps(q);
    if (m.rejected != undefined) return m;
    var from = q.from == null ? "1645-01-28" : q.from + "-01-01", to = q.to == null ? "2200-12-31" : q.to + "-12-31";
    if (q.from != null && q.from == 1645) from = "1645-01-28";
    var v = {pillars: null, range: {from: from, to: to}, options: {pillars: "solar_terms", zi: zi.name, clock: m.clock,
      place: m.atPlace ? (q.place == null ? "" : q.place) : null, longitude: m.atPlace ? m.degrees : null},
      intervals: [], refused: null, nearest_outside: null,
      _: {clockName: m.name, degrees: m.atPlace ? (m.degrees < 0 ? "西经" : "东经") +
        String(q.longitude_written).replace(/^[-+]/, "") + "°" : null, midnight: zi.dayTurnsAtMidnight}};
    var p = readPillars(q.pillars);
    if (p.rejected != undefined) {
      v.refused = p.rejected;
      return v;
    }
    v.pillars = {year: p.names[0], month: p.names[1], day: p.names[2], hour: p.names.length > 3 ? p.names[3] : null};
    v.refused = impossible(p, zi);
    if (v.refused != null) return v;
    var found = intervals(p, zi, m, Math.max(wideStart, q.from == null ? -Infinity : Date.UTC(q.from, 0, 1) / 60000),
      Math.min(wideEnd, q.to == null ? Infinity : Date.UTC(q.to + 1, 0, 1) / 60000));
    // Each end as the first whole second at or after it: the start is the
    // first second in the interval, the end the first one after it (a
    // boundary that falls on a whole second, give or take the arithmetic's
    // rounding, stays on it).
    var second = function (x) { return Math.ceil(x * 60 - 1e-4) / 60; };
    // The lines also say when the clock went forward or back inside an
    // interval (daylight saving): its two times then differ by an hour more
    // or less than its length.
    v._.clockMoved = [];
    for (var i = 0; i < found.list.length; i++) {
      var one = found.list[i], E0 = second(m.toClock(one.from)), E1 = second(m.toClock(one.to));
      var seconds = Math.round((second(one.to) - second(one.from)) * 60);
      v.intervals.push({from: formats.isoText(E0, true), to: formats.isoText(E1, true), from_reason: one.fromWhy,
        to_reason: one.toWhy, from_term: one.fromTerm, to_term: one.toTerm, seconds: seconds});
      v._.clockMoved.push(Math.round(((E1 - E0) * 60 - seconds) / 3600) * 60);
    }
    if (v.intervals.length == 0) {
      // The year and month pillars recur every 60 years: the nearest years
      // before and after the range in which that month begins.
      // (Every pillar of the sixty has at least two years in the range.)
      var ys = found.years;
      v.nearest_outside = ys.length ? {before: ys[0] - 60, after: ys[ys.length - 1] + 60} :
        {before: ys.before, after: ys.after};
    }
    return v;
  }

  // The entry: the facts of find(q), and with q.lines their lines
  // (find_text.js); {rejected: why} as find() gives it.
  function answer(q) {
    var v = find(q);
    if (v.rejected != undefined) return v;
    var out = {lines: q.lines ? need("find_text").findLines(v) : null};
    delete v._;
    out.facts = v;
    return out;
  }

  return {readPillars: readPillars, impossible: impossible, find: find, answer: answer};
});
