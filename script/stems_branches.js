// The stems and branches: one table of the ten stems and twelve branches
// with their elements, polarity and directions (the calendar's own tables)
// and each branch's hidden stems; the sixty pillars they make; and the rules
// that give a month's or an hour's stem from the year's or the day's.
define("stems_branches", ["calendar"], function (calendar) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz;

  // The hidden stems of each branch (子 first) as stem indices, in the order
  // 本气 (the branch's own element), 中气, 余气.
  var hidden = [[9], [5, 9, 7], [0, 2, 4], [1], [4, 1, 9], [2, 6, 4], [3, 5], [5, 3, 1], [6, 8, 4], [7], [4, 7, 3], [8, 0]];

  // The table: a stem or branch's name, element and direction (indices into
  // calendar.w and calendar.f, 木火土金水), and polarity (yang: 甲 丙 … and
  // 子 寅 …, the even indices); a branch also its zodiac animal and hidden
  // stems.
  function row(names, i, element) {
    return {name: names[i], element: element, element_name: calendar.w[element], direction: calendar.f[element],
      yang: i % 2 == 0};
  }
  var stems = [], branches = [], i;
  for (i = 0; i < 10; i++) stems.push(Object.freeze(row(tg, i, calendar.tw[i])));
  for (i = 0; i < 12; i++) {
    var b = row(dz, i, calendar.dw[i]);
    b.zodiac = calendar.sx[i];
    b.hidden = Object.freeze(hidden[i]);
    branches.push(Object.freeze(b));
  }

  // The sixty pillars' names, 甲子 first: pillar i has stem i % 10 and branch
  // i % 12.
  var sixty = [];
  for (i = 0; i < 60; i++) sixty.push(tg[i % 10] + dz[i % 12]);

  // The name of pillar i of the sixty, any whole i counted round.
  function pillarName(i) { return sixty[(i % 60 + 60) % 60]; }

  // The index in the sixty of the pillar of stem s and branch b (of the same
  // polarity).
  function pillarIndex(s, b) { return (6 * s - 5 * b + 60) % 60; }

  // The index in the sixty of a pillar's name, counted round: any whole
  // number that pillarName() and run() take.
  function pillarIndexOf(name) { return 6 * tg.indexOf(name.charAt(0)) - 5 * dz.indexOf(name.charAt(1)); }

  // The sixty's names twice over, each followed by an ideographic space,
  // forward and backward: n names in a row from pillar i, either way, are one
  // substring of them, without a string made per name.
  var forward = sixty.concat(sixty).join("　") + "　";
  var backward = sixty.slice().reverse();
  backward = backward.concat(backward).join("　") + "　";
  function run(i, n, forwards) {
    i = (i % 60 + 60) % 60;
    return forwards ? forward.substr(3 * i, 3 * n - 1) : backward.substr(3 * (59 - i), 3 * n - 1);
  }

  // The stem of the month of branch mb in a year of stem ys (五虎遁: the 寅
  // month of a 甲 or 己 year is 丙寅, of an 乙 or 庚 year 戊寅, …).
  function monthStem(ys, mb) { return (((ys % 5) * 2 + 2) % 10 + (mb + 10) % 12) % 10; }

  // The stem of the hour of branch hb on a day of stem ds (五鼠遁: the 子
  // hour of a 甲 or 己 day is 甲子, of an 乙 or 庚 day 丙子, …).
  function hourStem(ds, hb) { return ((ds % 5) * 2 + hb) % 10; }

  // The two branches of pillar p's 旬 (the ten pillars from a 甲) that no
  // stem of the 旬 reaches: its 空亡, as text.
  function voidBranches(p) {
    var x = (p - p % 10) % 12;
    return dz[(x + 10) % 12] + dz[(x + 11) % 12];
  }

  return {stems: Object.freeze(stems), branches: Object.freeze(branches), sixty: Object.freeze(sixty),
    pillarName: pillarName, pillarIndex: pillarIndex, pillarIndexOf: pillarIndexOf, run: run,
    monthStem: monthStem, hourStem: hourStem, voidBranches: voidBranches};
});
