// The chart (命盘) by the solar terms: for each pillar its ten god, hidden
// stems, 纳音, growth stages and 空亡; the palaces; and the luck.
define("chart", ["stems_branches", "ten_gods", "growth_stages", "nayin", "palaces", "luck"],
  function (stemsBranches, tenGods, growthStages, nayin, palaces, luck) {
  "use strict";
  var sb = stemsBranches, tenGod = tenGods.tenGod, growthStage = growthStages.growthStage;

  // The chart for pillars p ([year, month, day, hour], indices of the sixty,
  // by the solar terms), the birth at `at`, minutes since 1970 on the
  // solar-term table's clock (China civil time, to the second), in the year
  // `year` as the date was entered (that clock's year when not given), and
  // sex "male", "female" or none (then no luck), the luck reckoned by the
  // convention `reckoning`.
  function chartOf(p, at, sex, reckoning, year) {
    var ds = p[2] % 10, i, j;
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
      luck: luck.luckOf(p, at, sex, reckoning, year)};
  }

  return {chartOf: chartOf};
});
