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

  // List number `id` of a table as its words.
  function words(table, id) {
    var codes = table.lists[id], out = [];
    for (var i = 0; i < codes.length; i += 2) out.push(table.words[parseInt(codes.substr(i, 2), 36)]);
    return out;
  }

  // The good and bad lists of a table's row `row`, cell `cell`: {good, bad}.
  function cell(table, row, cell) {
    var at = table.rows[row].substr(4 * cell, 4);
    return {good: words(table, parseInt(at.substr(0, 2), 36)), bad: words(table, parseInt(at.substr(2, 2), 36))};
  }

  return {names: Object.keys(modules), standard: standard, setNamed: setNamed, cell: cell};
});
