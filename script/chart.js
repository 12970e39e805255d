// The chart (命盘) by the solar terms: for each pillar its ten god, hidden
// stems, 纳音, growth stages and 空亡; the palaces; the stem that rules the
// month on the birth's day (人元司令); and the luck.
define("chart", ["stems_branches", "ten_gods", "growth_stages", "nayin", "palaces", "luck", "terms", "clocks"],
  function (stemsBranches, tenGods, growthStages, nayin, palaces, luck, terms, clocks) {
  "use strict";
  var sb = stemsBranches, tenGod = tenGods.tenGod, growthStage = growthStages.growthStage;

  // The chart for pillars p ([year, month, day, hour], indices of the sixty,
  // by the solar terms), the birth at `at`, minutes since 1970 on the
  // solar-term table's clock (China civil time, to the second), in the year
  // `year` as the date was entered (that clock's year when not given), and
  // sex "male", "female" or none (then no luck), the luck reckoned by the
  // convention `reckoning`. `more` holds the other conventions of the
  // luck and the chart (conventions.choose: monthEnd, decades, ruling); the
  // usual ones when not given.
  function chartOf(p, at, sex, reckoning, year, more) {
    var ds = p[2] % 10, i, j, around = more ? terms.termPillars(terms.sec(clocks.civilInstant(at))) : null;
    var pillars = [];
    for (i = 0; i < 4; i++) {
      var s = p[i] % 10, b = p[i] % 12, inside = sb.branches[b].hidden, hidden = [];
      for (j = 0; j < inside.length; j++) hidden.push({stem: sb.stems[inside[j]].name, ten_god: tenGod(ds, inside[j])});
      pillars.push({pillar: sb.pillarName(p[i]), ten_god: i == 2 ? "日主" : tenGod(ds, s), hidden: hidden,
        nayin: nayin.nayin(p[i]), growth: growthStage(ds, b), self_growth: growthStage(s, b), "void": sb.voidBranches(p[i])});
    }
    return {convention: "solar_terms", pillars: pillars,
      fetal_origin: palaces.fetalOrigin(p[1]),
      fetal_breath: palaces.fetalBreath(p[2]),
      life_palace: palaces.lifePalace(p[0], p[1], p[3]),
      body_palace: palaces.bodyPalace(p[0], p[1], p[3]),
      luck: more ? luck.luckOf(p, at, sex, reckoning, year, more.monthEnd, more.decades, around) :
        luck.luckOf(p, at, sex, reckoning, year),
      ruling_stem: more && more.ruling ? rulingStemOf(p[1] % 12, at, more.ruling, around) : null};
  }

  // The stem that rules the month of branch mb on the day of the birth at
  // `at` (China civil minutes) by the table `ruling` (conventions.rulingStems):
  // {stem, element, day}, `day` counted from the date of the 节 that began
  // the month (day 1). `around`: terms.termPillars of the birth's instant,
  // when the caller has it.
  function rulingStemOf(mb, at, ruling, around) {
    var jie = (around || terms.termPillars(terms.sec(clocks.civilInstant(at)))).now;
    var day = Math.floor(at / 1440) - Math.floor(clocks.civilAt(jie.at) / 1440) + 1, left = day, list = ruling.months[mb];
    for (var i = 0; i < list.length - 1 && left > list[i][1]; i++) left -= list[i][1];
    var s = stemsBranches.stems["甲乙丙丁戊己庚辛壬癸".indexOf(list[i][0])];
    return {stem: s.name, element: s.element_name, day: day};
  }

  return {chartOf: chartOf, rulingStemOf: rulingStemOf};
});
