// The named sets of 宜忌 and gods the almanac can read, each a module of
// its own (generated at build time from its table file), loaded only for
// almanac queries; and the reading of a set's tables.
define("almanac_sets", [], function () {
  "use strict";

  // Set names to their modules. A school's other tables are a new entry here
  // with a new file, never an edit of another set.
  var modules = {"协纪辨方": "almanac_set_xieji"};
  var standard = "协纪辨方";

  // The set of a name (the standard one when none is named), or {rejected: why}.
  function setNamed(name) {
    if (name == null) name = standard;
    if (!modules.hasOwnProperty(name)) return {rejected: "不认识的宜忌规则集“" + name + "”。"};
    return need(modules[name]);
  }

  // List number `id` of a table: its words.
  function list(table, id) {
    var from = table.starts[id], to = table.starts[id + 1], out = [];
    if (from == to) return out;
    var codes = table.codes.substring(from, to).split(".");
    for (var i = 0; i < codes.length; i++) out[i] = table.words[codes[i]];
    return out;
  }

  // The good and bad lists of cell `cell` of a table's row `row`, the rows
  // having `width` cells: {good, bad}. A cell is good * 2048 + bad.
  function cell(table, width, row, cell) {
    var x = table.cells[row * width + cell];
    return {good: list(table, x >> 11), bad: list(table, x & 2047)};
  }

  return {names: Object.keys(modules), standard: standard, setNamed: setNamed, cell: cell};
});
