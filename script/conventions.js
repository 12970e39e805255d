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
  // a span of life. Most count the real time in units: `unit` seconds each
  // (1: to the second, 60: whole minutes, the seconds dropped), `year`,
  // `month` and `day` units to a year, a month and a day of life, and each
  // unit left over `restMinutes` minutes of life (0: the rest is dropped).
  //   minutes        three days a year, to the second: 259,200 s a year,
  //                  21,600 s a month, 720 s a day, and each second left two
  //                  minutes (so 30 s an hour)
  //   whole-minutes  the same in whole minutes: 4,320 a year, 360 a month,
  //                  12 a day, and each minute left two hours
  //   china95        the whole minutes without the hours: years, months and
  //                  days only
  //   shichen        by the calendar, not the clock: each day between the
  //                  dates of the birth and the 节 four months, each 时辰
  //                  between their hours ten days
  var luck = {
    minutes: {name: "minutes", unit: 1, year: 259200, month: 21600, day: 720, restMinutes: 2},
    "whole-minutes": {name: "whole-minutes", unit: 60, year: 4320, month: 360, day: 12, restMinutes: 120},
    china95: {name: "china95", unit: 60, year: 4320, month: 360, day: 12, restMinutes: 0},
    shichen: {name: "shichen", byShichen: true, monthsPerDay: 4, daysPerShichen: 10}
  };

  // When the start (交运) falls past the end of a month (a birth on the 31st,
  // and a start in a month of 30 days): `clamp` keeps the month's last day,
  // `roll` carries the days over into the next month.
  var monthEnd = {
    clamp: {name: "clamp", roll: false},
    roll: {name: "roll", roll: true}
  };

  // How many decades the luck lists after the years before its start.
  var decades = {least: 8, most: 12, usual: 10};

  // 人元司令: which stem rules the month on a day of it, counted from the date
  // of the 节 that begins the month (day 1). For each month branch (子 first)
  // its stems in turn, each with its days; the last runs to the next 节.
  var rulingStems = {
    common: {name: "common", months: [
      [["壬", 10], ["癸"]], [["癸", 9], ["辛", 3], ["己"]], [["戊", 7], ["丙", 7], ["甲"]], [["甲", 10], ["乙"]],
      [["乙", 9], ["癸", 3], ["戊"]], [["戊", 5], ["庚", 9], ["丙"]], [["丙", 10], ["己", 9], ["丁"]],
      [["丁", 9], ["乙", 3], ["己"]], [["戊", 10], ["壬", 3], ["庚"]], [["庚", 10], ["辛"]], [["辛", 9], ["丁", 3], ["戊"]],
      [["戊", 7], ["甲", 5], ["壬"]]
    ]}
  };

  // The almanac's disputed directions, by the day's stem (甲 first). 福神:
  // "tongshu", as the common printed almanacs (通书) give it, 甲乙 东南, 丙丁
  // 正东, 戊 正北, 己 正南, 庚辛 西南, 壬 西北, 癸 正西; or "wuhe", by the
  // stems' pairs (五合) 甲己 正北, 乙庚 西南, 丙辛 西北, 丁壬 东南, 戊癸 东北.
  // 财神: "rhyme", the almanacs' rhyme 甲乙东北, 丙丁西南, 戊己正北, 庚辛正东,
  // 壬癸正南.
  var fortune = {
    tongshu: {name: "tongshu", byStem: ["东南", "东南", "正东", "正东", "正北", "正南", "西南", "西南", "西北", "正西"]},
    wuhe: {name: "wuhe", byStem: ["正北", "西南", "西北", "东南", "东北", "正北", "西南", "西北", "东南", "东北"]}
  };
  var wealth = {
    rhyme: {name: "rhyme", byStem: ["东北", "东北", "西南", "西南", "正北", "正北", "正东", "正东", "正南", "正南"]}
  };

  function pick(table, name, what) {
    return table.hasOwnProperty(name) ? table[name] : {rejected: "不认识的" + what + "“" + name + "”。"};
  }

  // The entries request q names, {zi, pillars, luck, monthEnd, decades,
  // ruling}; or {rejected: why}. The month-end rule and the decades have
  // their usual entries when q names none.
  function choose(q) {
    var c = {zi: pick(zi, q.zi, "子时规则"), pillars: pick(pillars, q.pillars, "排法"), luck: pick(luck, q.luck, "起运算法"),
      monthEnd: q.luck_month_end == null ? monthEnd.clamp : pick(monthEnd, q.luck_month_end, "交运月末规则"),
      decades: q.decades == null ? decades.usual : q.decades, ruling: rulingStems.common};
    // The first refused, in the order above (without an enumerator, which
    // costs this engine far more).
    if (c.zi.rejected != undefined) return c.zi;
    if (c.pillars.rejected != undefined) return c.pillars;
    if (c.luck.rejected != undefined) return c.luck;
    if (c.monthEnd.rejected != undefined) return c.monthEnd;
    if (!(c.decades >= decades.least && c.decades <= decades.most && Math.floor(c.decades) == c.decades)) {
      return {rejected: "大运步数应在" + decades.least + "与" + decades.most + "之间。"};
    }
    return c;
  }

  // The almanac's entries request q names, {fortune, wealth} (by default
  // tongshu and rhyme); or {rejected: why}.
  function chooseAlmanac(q) {
    var c = {fortune: pick(fortune, q.fortune == null ? "tongshu" : q.fortune, "福神方位"),
      wealth: pick(wealth, q.wealth == null ? "rhyme" : q.wealth, "财神方位")};
    for (var k in c) {
      if (c[k].rejected != undefined) return c[k];
    }
    return c;
  }

  return {zi: zi, pillars: pillars, luck: luck, monthEnd: monthEnd, decades: decades, rulingStems: rulingStems,
    fortune: fortune, wealth: wealth, choose: choose, chooseAlmanac: chooseAlmanac};
});
