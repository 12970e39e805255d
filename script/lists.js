// The lists the front ends offer or draw with, read from the calendar's own
// tables: the lunar months' names, the clocks, the stems and branches with
// their elements.
define("lists", ["calendar", "clocks", "stems_branches"], function (calendar, clocks, stemsBranches) {
  "use strict";

  // The twelve lunar months: as results write them, and as people also call
  // them (冬 and 腊 for the last two).
  function monthNames() {
    var list = [];
    for (var i = 0; i < calendar.yn.length; i++) list.push({written: calendar.yn[i][0], called: calendar.yn[i][1]});
    return list;
  }

  // The five elements in the calendar's order (木火土金水), and each stem
  // and branch with the index of its element.
  function elements() {
    var one = function (row) { return {name: row.name, element: row.element}; };
    return {names: calendar.w.slice(), stems: stemsBranches.stems.map(one), branches: stemsBranches.branches.map(one)};
  }

  return {monthNames: monthNames, clocks: clocks.choices, elements: elements};
});
