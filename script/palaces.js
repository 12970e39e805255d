// The palaces of a chart: 胎元 (conception, from the month pillar), 胎息
// (from the day pillar), 命宫 and 身宫 (from the month and hour of birth).
// Pillars are indices of the sixty; results are pillar names.
define("palaces", ["stems_branches"], function (stemsBranches) {
  "use strict";
  var sb = stemsBranches;

  // 胎元: the month pillar's next stem and its branch three on.
  function fetalOrigin(month) { return sb.pillarName(sb.pillarIndex((month % 10 + 1) % 10, (month % 12 + 3) % 12)); }

  // 胎息: the day stem's combining partner (five on) over the branch that
  // mirrors the day branch (子 with 丑, 寅 with 亥, …).
  function fetalBreath(day) { return sb.pillarName(sb.pillarIndex((day % 10 + 5) % 10, (13 - day % 12) % 12)); }

  // The pillar of month number n (寅 1 … 丑 12) in a year of stem ys.
  function monthPillar(ys, n) { var b = (n + 1) % 12; return sb.pillarName(sb.pillarIndex(sb.monthStem(ys, b), b)); }

  // Month and hour counted from 寅 (1) to 丑 (12).
  function fromYin(b) { return (b + 10) % 12 + 1; }

  // 命宫: 14 less the month and hour numbers (26 less, past 13), as a month
  // of the year `year`.
  function lifePalace(year, month, hour) {
    var life = fromYin(month % 12) + fromYin(hour % 12);
    return monthPillar(year % 10, life < 14 ? 14 - life : 26 - life);
  }

  // 身宫: the month number and the hour's branch number (子 1 …) added, less
  // 12 past 12.
  function bodyPalace(year, month, hour) {
    var body = fromYin(month % 12) + hour % 12 + 1;
    return monthPillar(year % 10, body > 12 ? body - 12 : body);
  }

  return {fetalOrigin: fetalOrigin, fetalBreath: fetalBreath, lifePalace: lifePalace, bodyPalace: bodyPalace};
});
