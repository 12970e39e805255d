// The lists the front ends offer or draw with, read from the calendar's own
// tables: the lunar months' and days' names, the clocks, the stems and
// branches with their elements and the names of the 神煞 sets.
define("lists", ["calendar", "clocks", "stems_branches", "shensha_sets"], function (calendar, clocks, stemsBranches,
  shenshaSets) {
  "use strict";

  // The twelve lunar months: as results write them, and as people also call
  // them (冬 and 腊 for the last two).
  function monthNames() {
    var list = [];
    for (var i = 0; i < calendar.yn.length; i++) list.push({written: calendar.yn[i][0], called: calendar.yn[i][1]});
    return list;
  }

  // The thirty days of a lunar month as results name them: 初一 … 初十,
  // 十一 … 二十, 廿一 … 廿九, 三十.
  function dayNames() {
    var list = [];
    for (var i = 0; i < calendar.sz.length; i++) list.push(i < 10 ? "初" + calendar.sz[i] : calendar.sz[i]);
    return list;
  }

  // The five elements in the calendar's order (木火土金水), and each stem
  // and branch with the index of its element.
  function elements() {
    var one = function (row) { return {name: row.name, element: row.element}; };
    return {names: calendar.w.slice(), stems: stemsBranches.stems.map(one), branches: stemsBranches.branches.map(one)};
  }

  // The 神煞 sets by name, in their order (常用 first).
  function shenshaSetNames() { return shenshaSets.sets().map(function (set) { return set.name; }); }

  return {monthNames: monthNames, dayNames: dayNames, clocks: clocks.choices, elements: elements,
    shenshaSetNames: shenshaSetNames};
});
