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

  // The entries request q names, {zi, pillars, luck}; or {rejected: why}.
  function choose(q) {
    var c = {zi: pick(zi, q.zi, "子时规则"), pillars: pick(pillars, q.pillars, "排法"), luck: pick(luck, q.luck, "起运算法")};
    for (var k in c) {
      if (c[k].rejected != undefined) return c[k];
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

  return {zi: zi, pillars: pillars, luck: luck, fortune: fortune, wealth: wealth, choose: choose,
    chooseAlmanac: chooseAlmanac};
});
