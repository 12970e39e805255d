// The 神煞 of a chart by a named set of rules (script/shensha_sets.js): each
// rule a row of data, looked up from its key pillars and searched on all
// four pillars. The sets are turned into lookups once, when the module
// loads, so that a query only compares numbers.
define("shensha", ["calendar", "shensha_sets"], function (calendar, shenshaSets) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz, sixty = [], i;
  for (i = 0; i < 60; i++) sixty.push(tg[i % 10] + dz[i % 12]);

  var pillarOf = {year: 0, month: 1, day: 2, hour: 3}, partOf = {stem: 0, branch: 1, pillar: 2}, sizes = [10, 12, 60];

  // A set as lookups, made once when the module loads: its rows' names, and
  // its keys, each {pillar, part (0 stem, 1 branch, 2 the whole pillar),
  // br, st, ky}. For a key value v (a stem, a branch or a pillar of the
  // sixty), br[v * 12 + b] is a mask of the rows that find branch b, st[v *
  // 10 + s] of those that find stem s (null when no row finds any), and
  // ky[v] of the "key" rows found on the key pillar itself. Rows are bits
  // of 30 in a group: group g holds rows 30g … 30g + 29, its keys in
  // groups[g].
  function compile(set) {
    var names = [], groups = [], r, k, c;
    for (r = 0; r < set.rows.length; r++) {
      var row = set.rows[r], g = Math.floor(r / 30), bit = 1 << (r % 30);
      names.push(row.name);
      if (!groups[g]) groups[g] = {keys: {}, list: []};
      for (k = 0; k < row.by.length; k++) {
        var dot = row.by[k].split(".");
        if (!pillarOf.hasOwnProperty(dot[0]) || !partOf.hasOwnProperty(dot[1])) {
          throw new Error(row.name + ": key " + row.by[k]);
        }
        var key = groups[g].keys[row.by[k]];
        if (!key) {
          key = groups[g].keys[row.by[k]] = {pillar: pillarOf[dot[0]], part: partOf[dot[1]], br: null, st: null, ky: null};
          groups[g].list.push(key);
        }
        var n = sizes[key.part];
        for (var text in row.table) {
          var units = text.replace(/ /g, ""), size = key.part == 2 ? 2 : 1, target = row.table[text];
          for (c = 0; c < units.length; c += size) {
            var u = units.substr(c, size), v = key.part == 0 ? tg.indexOf(u) : key.part == 1 ? dz.indexOf(u) : sixty.indexOf(u);
            if (v < 0) throw new Error(row.name + ": key " + u);
            if (row.find == "key") {
              key.ky = key.ky || zeros(n);
              key.ky[v] |= bit;
            }
            for (var t = 0; row.find != "key" && t < target.length; t++) {
              var x = target.charAt(t), s = tg.indexOf(x), b = dz.indexOf(x);
              if (s >= 0 && row.find != "branch") {
                key.st = key.st || zeros(n * 10);
                key.st[v * 10 + s] |= bit;
              } else if (b >= 0 && row.find != "stem") {
                key.br = key.br || zeros(n * 12);
                key.br[v * 12 + b] |= bit;
              } else {
                throw new Error(row.name + ": target " + x);
              }
            }
          }
        }
      }
    }
    var lists = [];
    for (g = 0; g < groups.length; g++) lists.push(groups[g].list);
    return {name: set.name, names: names, groups: lists};
  }
  function zeros(n) {
    var list = [];
    for (var i = 0; i < n; i++) list.push(0);
    return list;
  }
  // The row of a mask's lowest bit.
  var lowest = {};
  for (i = 0; i < 30; i++) lowest[1 << i] = i;

  var compiled = {}, names = [];
  for (i = 0; i < shenshaSets.sets.length; i++) {
    compiled[shenshaSets.sets[i].name] = compile(shenshaSets.sets[i]);
    names.push(shenshaSets.sets[i].name);
  }

  // The set named `name`, or {rejected: why}.
  function setNamed(name) {
    if (compiled.hasOwnProperty(name)) return compiled[name];
    return {rejected: "不认识的神煞规则“" + name + "”。可用的有：" + names.join("、") + "。"};
  }

  // The 神煞 on each of the four pillars p ([year, month, day, hour],
  // indices of the sixty) by the set `set` (of setNamed): four lists of
  // names, each in the set's order. Every step costs in this engine: each
  // key is looked up once for all four pillars, and only the rows found are
  // visited.
  function shenshaOf(p, set) {
    var S = [p[0] % 10, p[1] % 10, p[2] % 10, p[3] % 10], B = [p[0] % 12, p[1] % 12, p[2] % 12, p[3] % 12];
    var found = [[], [], [], []], groups = set.groups, rowNames = set.names, LO = lowest, g, k, j;
    for (g = 0; g < groups.length; g++) {
      var keys = groups[g], m = [0, 0, 0, 0];
      for (k = 0; k < keys.length; k++) {
        var key = keys[k], part = key.part, v = part == 0 ? S[key.pillar] : part == 1 ? B[key.pillar] : p[key.pillar];
        var br = key.br, st = key.st, ky = key.ky;
        if (br) {
          var o = v * 12;
          m[0] |= br[o + B[0]];
          m[1] |= br[o + B[1]];
          m[2] |= br[o + B[2]];
          m[3] |= br[o + B[3]];
        }
        if (st) {
          var o2 = v * 10;
          m[0] |= st[o2 + S[0]];
          m[1] |= st[o2 + S[1]];
          m[2] |= st[o2 + S[2]];
          m[3] |= st[o2 + S[3]];
        }
        if (ky) m[key.pillar] |= ky[v];
      }
      for (j = 0; j < 4; j++) {
        var mask = m[j], list = found[j];
        while (mask) {
          var low = mask & -mask;
          mask ^= low;
          list[list.length] = rowNames[30 * g + LO[low]];
        }
      }
    }
    return found;
  }

  return {names: Object.freeze(names), setNamed: setNamed, shenshaOf: shenshaOf};
});
