// The chart (命盘) by the solar terms: for each pillar its ten god, hidden
// stems, 纳音, growth stages and 空亡; the palaces; the stem that rules the
// month on the birth's day (人元司令); and the luck.
define("chart", ["stems_branches", "ten_gods", "growth_stages", "nayin", "palaces", "luck", "terms", "clocks"],
  function (stemsBranches, tenGods, growthStages, nayin, palaces, luck, terms, clocks) {
  "use strict";
  var sb = stemsBranches, i, j;

  // The rules of a pillar's cells as lookups, made once when the module
  // loads: in this engine a call costs far more than reading an array.
  // By pillar (of the sixty): its name, 纳音 and 空亡; by stem s and stem or
  // branch t (s * 10 + t, s * 12 + t): the ten god and the growth stage;
  // by stem its name, by branch its hidden stems. Plain arrays: the
  // exported ones are frozen, and a frozen array's items are read as named
  // properties, far slower.
  var pillarNames = [], nayins = [], voids = [], gods = [], stages = [], stemNames = [], hiddenStems = [];
  for (i = 0; i < 60; i++) {
    pillarNames.push(sb.pillarName(i));
    nayins.push(nayin.nayin(i));
    voids.push(sb.voidBranches(i));
  }
  for (i = 0; i < 10; i++) {
    stemNames.push(sb.stems[i].name);
    for (j = 0; j < 10; j++) gods.push(tenGods.tenGod(i, j));
    for (j = 0; j < 12; j++) stages.push(growthStages.growthStage(i, j));
  }
  for (i = 0; i < 12; i++) hiddenStems.push(sb.branches[i].hidden.slice());

  // The chart for pillars p ([year, month, day, hour], indices of the sixty,
  // by the solar terms), the birth at `at`, minutes since 1970 on the
  // solar-term table's clock (China civil time, to the second), in the year
  // `year` as the date was entered (that clock's year when not given), and
  // sex "male", "female" or none (then no luck), the luck reckoned by the
  // convention `reckoning`. `more` holds the other conventions of the
  // luck and the chart (conventions.choose: monthEnd, decades, ruling); the
  // usual ones when not given.
  function chartOf(p, at, sex, reckoning, year, more) {
    var around = more ? terms.termPillars(terms.sec(clocks.civilInstant(at))) : null;
    var pillars = new Array(4), ds = p[2] % 10, god = gods, stage = stages, hid = hiddenStems, stem = stemNames;
    for (var i = 0; i < 4; i++) {
      var q = p[i], s = q % 10, b = q % 12, inside = hid[b], n = inside.length, hidden = new Array(n);
      for (var j = 0; j < n; j++) hidden[j] = {stem: stem[inside[j]], ten_god: god[ds * 10 + inside[j]]};
      pillars[i] = {pillar: pillarNames[q], ten_god: i == 2 ? "日主" : god[ds * 10 + s], hidden: hidden, nayin: nayins[q],
        growth: stage[ds * 12 + b], self_growth: stage[s * 12 + b], "void": voids[q]};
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
