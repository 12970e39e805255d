// How sure the pillars are: the instants near the birth at which any of
// them changes (a 时辰 boundary, the day's change, a 节 or 立春), with the
// pillars from then on.
define("uncertainty", ["calendar", "clocks", "terms", "reading", "time_formats", "sky_uncertainty"],
  function (calendar, clocks, terms, reading, formats, sky) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz;

  // The helpers of changesAround() that need none of its variables are the
  // module's own: in this engine each function made inside a call is a new
  // object, which costs far more than the call.

  // Whether pillars a and b ([s0..s3, b0..b3]) are the same.
  function same(a, b) {
    for (var i = 0; i < 8; i++) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  // Pillars p ([s0..s3, b0..b3]) by their names.
  function names(p) { return [tg[p[0]] + dz[p[4]], tg[p[1]] + dz[p[5]], tg[p[2]] + dz[p[6]], tg[p[3]] + dz[p[7]]]; }

  // The first minute E of the window lo-hi around E0 at which f(E) reaches
  // b: f grows with E.
  function first(f, b, E0, lo, hi) {
    var E = Math.max(lo, Math.min(hi, Math.round(E0 + b - f(E0)))), n = 0;
    while (E > lo && f(E - 1) >= b && n++ < 240) E--;
    while (E <= hi && f(E) < b && n++ < 240) E++;
    return E;
  }

  function ascending(a, b) { return a - b; }

  // The changes of the pillars within `span` minutes either side of the
  // birth of v (the entered clock's minute v._.time.entered) for request q
  // under the 子 hour convention zi: the pillars at the window's start, and
  // each minute of the entered clock at which they change with the pillars
  // from then on (their names). The year and month pillars are by the solar
  // terms when `byTerms`, else by the lunar months.
  function changesAround(v, q, span, byTerms, zi) {
    var ck = clocks.clockOf(q), E0 = v._.time.entered, lo = E0 - span, hi = E0 + span;
    // The time at minute E of the entered clock, worked out once a minute
    // (kept by E's place in the window, as a dense array is cheap to index).
    var seen = new Array(2 * span + 2);
    // The birth's own minute is the time the query read (clocks.timeOf).
    seen[E0 - lo] = v._.time;
    var at = function (E) {
      var t = seen[E - lo];
      if (t === undefined) {
        t = clocks.timeAt(E, ck, q.dst);
        seen[E - lo] = t = t.rejected == undefined ? t : null;
      }
      return t;
    };
    // The pillars at minute E as stems and branches [s0..s3, b0..b3], or
    // null where the clock time did not exist. By the solar terms the year
    // and month come from the 节 (the same until the next one) and the day
    // and hour by arithmetic; by the lunar months the calendar is read.
    // Seeded with the birth's own (which the query has found already, and
    // which holds for the window unless a 节 falls in it).
    var tp = byTerms ? terms.termPillars(v._.time.instant) : null;
    var P = function (E) {
      var t = at(E);
      if (t == null) return null;
      if (byTerms) {
        var x = terms.sec(t.instant);
        if (tp == null || x < tp.now.at || x >= tp.next.at) tp = terms.termPillars(x);
        var dh = reading.dayHourAt(t.reading, zi);
        return [tp.ys, tp.ms, dh[0], dh[2], tp.yb, tp.mb, dh[1], dh[3]];
      }
      var w = reading.readAt(t.reading, zi);
      if (w.rejected != undefined) return null;
      return w._.t.concat(w._.z);
    };
    var readingAt = function (E) { var t = at(E); return t == null ? -Infinity : t.reading; };
    // The instants to the second, as the 节 are compared with them.
    var instant = function (E) { var t = at(E); return t == null ? -Infinity : terms.sec(t.instant); };
    // The window's ends, moved in past clock times that did not exist.
    var edge = function (E, step) { for (var n = 0; n <= 60 && at(E) == null; n++) E += step; return E; };
    var first0 = edge(lo, 1), last0 = edge(hi, -1);
    // Where the pillars may change: the odd hours of the reading (a new 时辰;
    // 23:00 is also the new day), its midnights when the day turns then,
    // and the 节.
    var marks = [], r0 = readingAt(first0), r1 = readingAt(last0), b;
    for (b = Math.floor(r0 / 60) * 60; b <= r1; b += 60) {
      var hh = ((b / 60) % 24 + 24) % 24;
      if (b > r0 && (hh % 2 == 1 || (hh == 0 && zi.dayTurnsAtMidnight))) marks.push(first(readingAt, b, E0, lo, hi));
    }
    if (byTerms) {
      var js = terms.jieBetween(instant(first0), instant(last0));
      for (var j = 0; j < js.length; j++) marks.push(first(instant, js[j], E0, lo, hi));
    }
    marks.sort(ascending);
    var start = P(first0), prev = start, list = [];
    for (var i = 0; i < marks.length; i++) {
      if (marks[i] > hi || (i > 0 && marks[i] == marks[i - 1])) continue;
      var p = P(marks[i]);
      if (p == null) continue;
      if (prev == null || !same(p, prev)) list.push({E: marks[i], pillars: names(p)});
      prev = p;
    }
    return {start: start == null ? null : names(start), changes: list};
  }

  // The stage's facts: the changes c (of changesAround, over N minutes or
  // more) within N minutes of the birth, as times in the entered clock and
  // the four pillars from then on.
  function uncertainty(v, N, c) {
    var E0 = v._.time.entered, list = [];
    for (var i = 0; i < c.changes.length; i++) {
      var k = c.changes[i];
      if (Math.abs(k.E - E0) <= N) list.push({time: formats.isoText(k.E), pillars: k.pillars});
    }
    return {minutes: N, changes: list};
  }

  // The chart's own marks, from the changes c by the solar terms over N
  // minutes or 15, whichever is more: which of its pillars can differ within
  // N minutes of the birth, and the changes within 15 minutes of it, which
  // the chart always tells, with the pillars before and after each.
  function markChart(v, N, c) {
    var near = 15, span = Math.max(near, N), E0 = v._.time.entered;
    var own = [], marks = [false, false, false, false], close = [], i, k;
    for (i = 0; i < 4; i++) own.push(v.chart.pillars[i].pillar);
    // The pillars hold from each change to the next: those of every stretch
    // that reaches into [E0-N, E0+N] are possible.
    var seg = [{E: E0 - span, pillars: c.start == null ? own : c.start}].concat(c.changes);
    for (k = 0; N > 0 && k < seg.length; k++) {
      var end = k + 1 < seg.length ? seg[k + 1].E : Infinity;
      if (seg[k].E <= E0 + N && end > E0 - N) {
        for (i = 0; i < 4; i++) {
          if (seg[k].pillars[i] != own[i]) marks[i] = true;
        }
      }
    }
    // A birth within the uncertainty of a 节's instant (ΔT) may be on either
    // side of it: its change says so.
    var x = terms.sec(v._.time.instant), tp = terms.termPillars(x);
    var year = new Date(clocks.civilAt(x) * 60000).getUTCFullYear();
    var jieOpen = Math.min(x - tp.now.at, tp.next.at - x) * 60 <= sky.seconds(year);
    for (k = 1; k < seg.length; k++) {
      if (Math.abs(seg[k].E - E0) > near) continue;
      var atJie = jieOpen && seg[k - 1].pillars[1] != seg[k].pillars[1];
      close.push({time: formats.isoText(seg[k].E), before: seg[k - 1].pillars, pillars: seg[k].pillars,
        reason: atJie ? "节的时刻有" + sky.text(year) + "的不确定度（ΔT），出生可能在交节之前或之后" : null});
    }
    v.chart.uncertain = marks;
    v.chart.near = close;
  }

  return {changesAround: changesAround, uncertainty: uncertainty, markChart: markChart};
});
