// The school choices a request names. Each convention is a named entry here
// with what it decides; the rules read the entry, never the name. A request
// names its choices (zi, pillars, luck); choose() checks them once.
define("conventions", [], function () {
  "use strict";

  // When the day turns: at 23:00 (the late 子 hour, 23:00-24:00, takes the
  // next day's day pillar and lunar date), or at midnight (早晚子时: the late
  // 子 hour keeps its day's day pillar and lunar date, and its hour pillar
  // is 子 with the next day's stem).
  var zi = {
    "23:00": {name: "23:00", dayTurnsAtMidnight: false},
    split: {name: "split", dayTurnsAtMidnight: true}
  };

  // What the year and month pillars follow: the lunar months (the year at
  // the Spring Festival, the month with the lunar month) or the solar terms
  // (the year at 立春, the month at each 节).
  var pillars = {
    lunar_months: {name: "lunar_months", bySolarTerms: false},
    solar_terms: {name: "solar_terms", bySolarTerms: true}
  };

  // How the time from the birth to the 节 that starts the luck (起运) becomes
  // years of life: three days a year, so 360 minutes a month, 12 minutes a
  // day, and each minute two hours.
  var luck = {
    minutes: {name: "minutes", minutesPerYear: 4320, minutesPerMonth: 360, minutesPerDay: 12, hoursPerMinute: 2}
  };

  function pick(table, name, what) {
    return table.hasOwnProperty(name) ? table[name] : {rejected: "不认识的" + what + "“" + name + "”。"};
  }

  // The entries request q names, {zi, pillars, luck}; or {rejected: why}.
  function choose(q) {
    var c = {zi: pick(zi, q.zi, "子时规则"), pillars: pick(pillars, q.pillars, "排法"), luck: pick(luck, q.luck, "起运算法")};
    for (var k in c) {
      if (c[k].rejected != undefined) return c[k];
    }
    return c;
  }

  return {zi: zi, pillars: pillars, luck: luck, choose: choose};
});
