// The calendar read at a clock reading (minutes since 1970, the clock read
// as if it were UTC) under a 子 hour convention, over the wide range.
define("reading", ["calendar", "stems_branches", "wide_calendar"], function (calendar, stemsBranches, wide) {
  "use strict";

  // The day and hour pillars at clock reading r, as calendar.dayHour()
  // gives them ([day stem, day branch, hour stem, hour branch]): the day
  // turns at 23:00; or, when the convention zi turns it at midnight, the
  // hour 23:00-24:00 keeps its day's day pillar, and its hour pillar is 子
  // with the next day's stem.
  function dayHourAt(r, zi) {
    var hour = Math.floor(r / 60), h = hour - Math.floor(hour / 24) * 24;
    var late = zi.dayTurnsAtMidnight && h == 23;
    // The day count taken by sixty, which keeps the pillars and is never
    // negative (days before 1901 count back from day 0).
    var d = Math.floor(((hour - (late ? 1 : 0)) * 3600000 - (calendar.e0 - 3600000)) / 86400000);
    var dh = calendar.dayHour((d % 60 + 60) % 60, late ? 22 : h);
    if (late) {
      dh[2] = stemsBranches.hourStem((dh[0] + 1) % 10, 0);
      dh[3] = 0;
    }
    return dh;
  }

  // The facts of the calendar read at clock reading r: with the day turning
  // at midnight, the hour 23:00-24:00 keeps its day's lunar date too.
  function readAt(r, zi) {
    var g = new Date(r * 60000), h = g.getUTCHours();
    var late = zi.dayTurnsAtMidnight && h == 23;
    var v = wide.cal(String(g.getUTCFullYear()), String(g.getUTCMonth() + 1), String(g.getUTCDate()),
      String(late ? 22 : h));
    if (late && v.rejected == undefined) {
      var dh = dayHourAt(r, zi);
      v._.t[2] = dh[0];
      v._.z[2] = dh[1];
      v._.t[3] = dh[2];
      v._.z[3] = dh[3];
      v.lunar.hour_branch = calendar.dz[dh[3]];
      calendar.pillars(v);
    }
    return v;
  }

  return {dayHourAt: dayHourAt, readAt: readAt};
});
