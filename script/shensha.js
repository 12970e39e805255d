// The 神煞 of a chart by a named set of rules (script/shensha_sets.js): each
// rule a row of data, looked up from its key pillars and searched on all
// four pillars. The sets are turned into lookups once, when the module
// loads, so that a query only compares numbers.
define("shensha", ["calendar", "shensha_sets"], function (calendar, shenshaSets) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz, sixty = [], i;
  for (i = 0; i < 60; i++) sixty.push(tg[i % 10] + dz[i % 12]);

  var pillarOf = {year: 0, month: 1, day: 2, hour: 3}, partOf = {stem: 0, branch: 1, pillar: 2};

  // A row as lookups: its keys as [pillar, part]; for each key value (a
  // stem 0-9, a branch 0-11 or a pillar 0-59) a mask of what it finds:
  // stems in bits 0-9, branches in bits 10-21 ("key" rows: 1).
  function compile(row) {
    var keys = [], map = [], k, c;
    for (k = 0; k < row.by.length; k++) {
      var dot = row.by[k].split(".");
      if (!pillarOf.hasOwnProperty(dot[0]) || !partOf.hasOwnProperty(dot[1])) throw new Error(row.name + ": key " + row.by[k]);
      keys.push([pillarOf[dot[0]], partOf[dot[1]]]);
    }
    var part = keys[0][1];
    for (k = 0; k < 60; k++) map.push(0);
    for (var key in row.table) {
      var units = key.replace(/ /g, ""), size = part == 2 ? 2 : 1, target = row.table[key], mask = 0;
      for (c = 0; c < target.length; c++) {
        var s = tg.indexOf(target.charAt(c)), b = dz.indexOf(target.charAt(c));
        if (s >= 0 && row.find != "branch") mask |= 1 << s;
        else if (b >= 0 && row.find != "stem") mask |= 1 << (10 + b);
        else throw new Error(row.name + ": target " + target.charAt(c));
      }
      if (row.find == "key") mask = 1;
      for (c = 0; c < units.length; c += size) {
        var u = units.substr(c, size), at = part == 0 ? tg.indexOf(u) : part == 1 ? dz.indexOf(u) : sixty.indexOf(u);
        if (at < 0) throw new Error(row.name + ": key " + u);
        map[at] |= mask;
      }
    }
    return {name: row.name, keys: keys, map: map, key: row.find == "key"};
  }

  var compiled = {}, names = [];
  for (i = 0; i < shenshaSets.sets.length; i++) {
    var set = shenshaSets.sets[i], rows = [];
    for (var r = 0; r < set.rows.length; r++) rows.push(compile(set.rows[r]));
    compiled[set.name] = {name: set.name, rows: rows};
    names.push(set.name);
  }

  // The set named `name`, or {rejected: why}.
  function setNamed(name) {
    if (compiled.hasOwnProperty(name)) return compiled[name];
    return {rejected: "不认识的神煞规则“" + name + "”。可用的有：" + names.join("、") + "。"};
  }

  // The 神煞 on each of the four pillars p ([year, month, day, hour],
  // indices of the sixty) by the set `set` (of setNamed): four lists of
  // names, each in the set's order.
  function shenshaOf(p, set) {
    var s = [p[0] % 10, p[1] % 10, p[2] % 10, p[3] % 10], b = [p[0] % 12, p[1] % 12, p[2] % 12, p[3] % 12];
    var found = [[], [], [], []], rows = set.rows;
    for (var r = 0; r < rows.length; r++) {
      var row = rows[r], hits = 0;
      for (var k = 0; k < row.keys.length; k++) {
        var at = row.keys[k][0], part = row.keys[k][1];
        var mask = row.map[part == 0 ? s[at] : part == 1 ? b[at] : p[at]];
        if (mask == 0) continue;
        if (row.key) {
          hits |= 1 << at;
          continue;
        }
        for (var j = 0; j < 4; j++) {
          if ((mask >> s[j] & 1) || (mask >> (10 + b[j]) & 1)) hits |= 1 << j;
        }
      }
      for (j = 0; j < 4; j++) {
        if (hits >> j & 1) found[j].push(row.name);
      }
    }
    return found;
  }

  return {names: Object.freeze(names), setNamed: setNamed, shenshaOf: shenshaOf};
});
