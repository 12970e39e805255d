// What a practitioner reads off a chart, each on request: the relations
// between its pillars (刑冲合会), within the chart and against the running
// decade and year; the 神煞 of a named set on each pillar; and a year's
// months and a month's days (流年, 流月, 流日) with their relations to the
// chart. The request q adds:
//   relations      true: the relations
//   relation_set   the set of relations (relations.js: 常用, the default, or 全)
//   wuwei          the element of 午未六合: "土" (the default) or "火"
//   shensha        the name of a set of 神煞 rules (shensha_sets), with any
//                  variants after "+", or none
//   flow_year      a Gregorian year for its 流年 and 流月, or none
//   flow_month     1 … 12 (寅 first): that 流月's days, or none
//   flow_day       with flow_month, 1 …: that 流月's day (1 is the day of its
//                  节) with its twelve hours (流时), or none
//   running_year   with the chart and the relations: the year whose decade
//                  and 流年 the chart is set against (the one asked, or this
//                  year)
// Each module is taken with need() when used, and loaded by the host only
// for the queries that ask for it.
define("chart_readings", ["stems_branches", "time_formats"], ["relations", "shensha", "flow"],
  function (stemsBranches, formats) {
  "use strict";
  var sb = stemsBranches;

  // Whether request q asks for any of these.
  function asked(q) { return q.relations === true || q.shensha != null || q.flow_year != null; }

  // The four pillars of v as indices of the sixty: the chart's, or without
  // one the pillars of the convention in force.
  function fourOf(v) {
    var p = [], i;
    if (v.chart) {
      for (i = 0; i < 4; i++) p.push((sb.pillarIndexOf(v.chart.pillars[i].pillar) % 60 + 60) % 60);
    } else {
      for (i = 0; i < 4; i++) p.push(sb.pillarIndex(v._.t[i], v._.z[i]));
    }
    return p;
  }

  // The decade (大运) of the chart's luck in Gregorian year y, as an index of
  // the sixty; -1 when there is none (no luck, or a year before its start
  // or past its last decade).
  function decadeIn(chart, y) {
    var L = chart ? chart.luck : null;
    if (!L) return -1;
    for (var k = 1; k < L.decades.length; k++) {
      var d = L.decades[k];
      if (d.start_year <= y && y <= d.end_year) return (sb.pillarIndexOf(d.pillar) % 60 + 60) % 60;
    }
    return -1;
  }

  // Sets the readings q asks for into v (the facts of the birth); or
  // {rejected: why}.
  function addTo(v, q) {
    var p = fourOf(v), set = null, i;
    if (q.shensha != null) {
      set = need("shensha").setNamed(q.shensha);
      if (set.rejected != undefined) return set;
    }
    var flow = q.flow_year != null ? need("flow") : null;
    if (flow && !(q.flow_year >= flow.first && q.flow_year <= flow.last)) {
      return {rejected: "流年应在" + flow.first + "—" + flow.last + "年之间。"};
    }
    if (q.flow_month != null && !(q.flow_year != null && q.flow_month >= 1 && q.flow_month <= 12)) {
      return {rejected: "流月应在1与12之间（寅月为1），并与流年同用。"};
    }
    if (q.flow_day != null && !(q.flow_month != null && q.flow_day >= 1 && Math.floor(q.flow_day) == q.flow_day)) {
      return {rejected: "流日应为1起的整数（交节之日为1），并与流月同用。"};
    }
    var R = q.relations === true || flow ? need("relations") : null, rs = null;
    if (R) {
      rs = R.setNamed(q.relation_set == null ? "常用" : q.relation_set, q.wuwei);
      if (rs.rejected != undefined) return rs;
      // Named in the lines when not the usual 常用 with 午未 土.
      if (rs.name != "常用" || rs.wuwei != "土") v._.relationSet = rs.name + (rs.wuwei != "土" ? "·午未合" + rs.wuwei : "");
      if (v.basis && (q.relation_set != null || q.wuwei != null)) {
        v.basis.conventions.relations = rs.name;
        v.basis.conventions.wuwei = rs.wuwei;
      }
    }
    if (q.relations === true) {
      if (!v.chart) {
        v.relations = R.relationsOf(R.membersOf(p), 4, false, rs);
      } else {
        // Against the running decade and year.
        // The year asked, else this year in China (the host says which).
        var y = q.running_year != null ? q.running_year : q.flow_year != null ? q.flow_year :
          new Date(Date.now() + 8 * 3600000).getUTCFullYear();
        var annual = ((y - 4) % 60 + 60) % 60, dec = decadeIn(v.chart, y);
        var more = dec >= 0 ? [["decade", dec], ["annual", annual]] : [["annual", annual]];
        v.chart.running = {year: y, decade: dec >= 0 ? sb.pillarName(dec) : null, annual: sb.pillarName(annual)};
        v.chart.relations = R.relationsOf(R.membersOf(p, more), 4, false, rs);
      }
    }
    if (set) {
      var L = v.chart ? v.chart.luck : null;
      var found = need("shensha").shenshaOf(p, set, L ? L.forward : null);
      if (v.chart) {
        for (i = 0; i < 4; i++) v.chart.pillars[i].shensha = found[i];
        v.chart.shensha_set = set.name;
      } else {
        v.shensha = {set: set.name, pillars: found};
      }
      if (v.basis) v.basis.conventions.shensha = set.name;
    }
    if (flow) {
      v.flow = flowOf(v, p, q, flow, R, rs);
      if (v.flow.rejected != undefined) return v.flow;
    }
    return v;
  }

  // The 流年 of q.flow_year against pillars p: its pillar, the decade then,
  // its twelve months, the days of q.flow_month, the hours of q.flow_day,
  // and the relations by the set rs; or {rejected: why}.
  function flowOf(v, p, q, flow, R, rs) {
    var n = q.flow_year, K = q.flow_month, annual = flow.yearPillar(n), dec = decadeIn(v.chart, n), i;
    var months = [], chosen = null;
    for (i = 1; i <= 12; i++) {
      var m = flow.monthOf(n, i);
      if (i == K) chosen = m;
      months.push({month: i, pillar: sb.pillarName(m.pillar), from: fmt(m.from), to: fmt(m.to),
        relations: R.relationsOf(R.membersOf(p, [["monthly", m.pillar]]), 4, true, rs)});
    }
    var more = dec >= 0 ? [["decade", dec], ["annual", annual]] : [["annual", annual]];
    if (chosen) more.push(["monthly", chosen.pillar]);
    var days = null, D = q.flow_day, hours = null;
    if (chosen) {
      days = flow.daysOf(chosen);
      if (D != null && D > days.length) {
        return {rejected: "这个流月有" + days.length + "天，流日应在1与" + days.length + "之间（交节之日为1）。"};
      }
      if (D != null) {
        more.push(["daily", days[D - 1].pillar]);
        hours = flow.hoursOf(days[D - 1].pillar);
        for (i = 0; i < 12; i++) hours[i].pillar = sb.pillarName(hours[i].pillar);
      }
      for (i = 0; i < days.length; i++) days[i].pillar = sb.pillarName(days[i].pillar);
    }
    var F = {year: n, pillar: sb.pillarName(annual), decade: dec >= 0 ? sb.pillarName(dec) : null, month: K == null ? null : K,
      months: months, days: days, relations: R.relationsOf(R.membersOf(p, more), 4, true, rs)};
    // The day asked and its hours only when one is: the answer of a month
    // alone stays as it was.
    if (D != null) {
      F.day = D;
      F.date = days[D - 1].date;
      F.daily = days[D - 1].pillar;
      F.hours = hours;
    }
    return F;
  }

  function fmt(x) { return formats.isoText(x); }

  return {asked: asked, addTo: addTo, decadeIn: decadeIn};
});
