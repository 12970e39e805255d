// The 神煞 of a chart by a named set of rules (script/shensha_sets.js): each
// rule a row of data, looked up from its key pillars and searched on all
// four pillars. The sets are turned into lookups once, when the module
// loads, so that a query only compares numbers; a set with variants
// ("全+阴刃前") is turned into lookups when asked for.
define("shensha", ["calendar", "shensha_sets"], function (calendar, shenshaSets) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz, sixty = [], i;
  for (i = 0; i < 60; i++) sixty.push(tg[i % 10] + dz[i % 12]);

  var pillarOf = {year: 0, month: 1, day: 2, hour: 3}, partOf = {stem: 0, branch: 1, pillar: 2, stems: 3};
  var sizes = [10, 12, 60, 1000], unitSizes = [1, 1, 2, 3];

  // The value of a key's unit u (a stem, a branch, a pillar, or three
  // stems as s0 * 100 + s1 * 10 + s2), or -1.
  function unitValue(part, u) {
    if (part == 0) return tg.indexOf(u);
    if (part == 1) return dz.indexOf(u);
    if (part == 2) return sixty.indexOf(u);
    var a = tg.indexOf(u.charAt(0)), b = tg.indexOf(u.charAt(1)), c = tg.indexOf(u.charAt(2));
    return a < 0 || b < 0 || c < 0 ? -1 : a * 100 + b * 10 + c;
  }

  // A set as lookups: its rows' names, and its keys, each {pillar, part (0
  // stem, 1 branch, 2 the whole pillar, 3 the stems of it and the next
  // two), br, st, pl, ky}. For a key value v (a stem, a branch, a pillar of
  // the sixty, or three stems), br[v * 12 + b] is a mask of the rows that
  // find branch b, st[v * 10 + s] of those that find stem s, pl[v * 60 + p]
  // of those that find pillar p (null when no row finds any), and ky[v] of
  // the "key" rows found on the key pillar itself. Rows are bits of 30 in a
  // group: group g holds rows 30g … 30g + 29, its keys in groups[g], and in
  // on[g] for each pillar the rows that may be found there, forward[g] and
  // backward[g] the rows found only when the luck runs that way (on[g] null
  // when the group has no such rows). `self`: whether a key's pillar may
  // find itself.
  function compile(set) {
    var names = [], groups = [], r, k, c, g;
    for (r = 0; r < set.rows.length; r++) {
      var row = set.rows[r], bit = 1 << (r % 30);
      g = Math.floor(r / 30);
      names.push(row.name);
      if (!groups[g]) groups[g] = {keys: {}, list: [], on: [-1, -1, -1, -1], forward: 0, backward: 0, limited: false};
      var G = groups[g];
      if (row.on) {
        G.limited = true;
        for (k = 0; k < 4; k++) {
          if (row.on.indexOf(["year", "month", "day", "hour"][k]) < 0) G.on[k] &= ~bit;
        }
      }
      if (row.when == "forward" || row.when == "backward") {
        G.limited = true;
        G[row.when] |= bit;
      } else if (row.when != null) {
        throw new Error(row.name + ": when " + row.when);
      }
      for (k = 0; k < row.by.length; k++) {
        var dot = row.by[k].split(".");
        if (!pillarOf.hasOwnProperty(dot[0]) || !partOf.hasOwnProperty(dot[1]) ||
          (dot[1] == "stems" && (pillarOf[dot[0]] > 1 || row.find != "key"))) {
          throw new Error(row.name + ": key " + row.by[k]);
        }
        var key = G.keys[row.by[k]];
        if (!key) {
          key = G.keys[row.by[k]] = {pillar: pillarOf[dot[0]], part: partOf[dot[1]], br: null, st: null, pl: null, ky: null};
          G.list.push(key);
        }
        var n = sizes[key.part];
        for (var text in row.table) {
          var units = text.replace(/ /g, ""), size = unitSizes[key.part], target = row.table[text];
          for (c = 0; c < units.length; c += size) {
            var u = units.substr(c, size), v = unitValue(key.part, u);
            if (v < 0) throw new Error(row.name + ": key " + u);
            if (row.find == "key") {
              key.ky = key.ky || (key.part == 3 ? {} : zeros(n));
              key.ky[v] |= bit;
              continue;
            }
            for (var t = 0; t < target.length; t += row.find == "pillar" ? 2 : 1) {
              var x = target.charAt(t), s = tg.indexOf(x), b = dz.indexOf(x);
              if (row.find == "pillar") {
                var p = sixty.indexOf(target.substr(t, 2));
                if (p < 0) throw new Error(row.name + ": target " + target.substr(t, 2));
                key.pl = key.pl || zeros(n * 60);
                key.pl[v * 60 + p] |= bit;
              } else if (s >= 0 && row.find != "branch") {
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
    var lists = [], on = [], forward = [], backward = [];
    for (g = 0; g < groups.length; g++) {
      lists.push(groups[g].list);
      on.push(groups[g].limited ? groups[g].on : null);
      forward.push(groups[g].forward);
      backward.push(groups[g].backward);
    }
    return {name: set.name, names: names, groups: lists, on: on, forward: forward, backward: backward, self: set.self !== false};
  }
  // The tables are typed arrays: one block of numbers each, which the
  // engine's image of a loaded engine keeps small.
  function zeros(n) { return new Int32Array(n); }
  // The row of a mask's lowest bit.
  var lowest = {};
  for (i = 0; i < 30; i++) lowest[1 << i] = i;

  // The sets as lookups, and the names of the sets and the variants; the
  // rows themselves are read again only for a set with variants.
  var compiled = {}, names = [], variantNames = [], allSets = shenshaSets.sets(), allVariants = shenshaSets.variants();
  for (i = 0; i < allSets.length; i++) {
    compiled[allSets[i].name] = compile(allSets[i]);
    names.push(allSets[i].name);
  }
  for (i = 0; i < allVariants.length; i++) variantNames.push(allVariants[i].name);
  allSets = allVariants = null;

  // The set `base` with the variants `chosen` (names): its rows with the
  // variants' fields, in the set's order.
  function withVariants(base, chosen) {
    var rows = base.rows.slice(), self = true, vs = shenshaSets.variants();
    for (var k = 0; k < chosen.length; k++) {
      var V = vs[variantNames.indexOf(chosen[k])];
      if (V.self === false) self = false;
      for (var r = 0; V.rows && r < rows.length; r++) {
        var change = V.rows[rows[r].name];
        if (!change) continue;
        var row = {};
        for (var f in rows[r]) row[f] = rows[r][f];
        for (f in change) row[f] = change[f];
        rows[r] = row;
      }
    }
    return {name: base.name, rows: rows, self: self};
  }

  // The set named `name`: a set's name, then any variants each after "+"
  // ("全+阴刃前+不自见"); or {rejected: why}.
  function setNamed(name) {
    if (compiled.hasOwnProperty(name)) return compiled[name];
    var parts = String(name).split("+"), base = null, all = shenshaSets.sets(), k;
    for (k = 0; k < all.length; k++) {
      if (all[k].name == parts[0]) base = all[k];
    }
    if (!base) return {rejected: "不认识的神煞规则“" + parts[0] + "”。可用的有：" + names.join("、") + "。"};
    for (k = 1; k < parts.length; k++) {
      if (variantNames.indexOf(parts[k]) < 0 || parts.indexOf(parts[k]) < k) {
        return {rejected: "不认识的神煞变体“" + parts[k] + "”（或写了两次）。可用的有：" + variantNames.join("、") + "。"};
      }
    }
    var set = compile(withVariants(base, parts.slice(1)));
    set.name = name;
    return set;
  }

  // The 神煞 on each of the four pillars p ([year, month, day, hour],
  // indices of the sixty) by the set `set` (of setNamed), the luck running
  // forward when `forward` is true, backward when false, and neither
  // without a sex: four lists of names, each in the set's order. Every step
  // costs in this engine: each key is looked up once for all four pillars,
  // and only the rows found are visited.
  function shenshaOf(p, set, forward) {
    var S = [p[0] % 10, p[1] % 10, p[2] % 10, p[3] % 10], B = [p[0] % 12, p[1] % 12, p[2] % 12, p[3] % 12];
    var found = [[], [], [], []], groups = set.groups, rowNames = set.names, LO = lowest, g, k, j, self = set.self;
    for (g = 0; g < groups.length; g++) {
      var keys = groups[g], m = [0, 0, 0, 0];
      for (k = 0; k < keys.length; k++) {
        var key = keys[k], part = key.part, at = key.pillar, v = part == 0 ? S[at] : part == 1 ? B[at] : part == 2 ? p[at] :
          S[at] * 100 + S[at + 1] * 10 + S[at + 2];
        var br = key.br, st = key.st, pl = key.pl, ky = key.ky, mine = m[at];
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
        if (pl) {
          var o3 = v * 60;
          m[0] |= pl[o3 + p[0]];
          m[1] |= pl[o3 + p[1]];
          m[2] |= pl[o3 + p[2]];
          m[3] |= pl[o3 + p[3]];
        }
        // Without `self`, what this key finds on its own pillar is not found.
        if (!self) m[at] = mine;
        if (ky) m[at] |= ky[v];
      }
      var on = set.on[g];
      if (on) {
        var off = forward === true ? set.backward[g] : forward === false ? set.forward[g] : set.forward[g] | set.backward[g];
        for (j = 0; j < 4; j++) m[j] &= on[j] & ~off;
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

  // Every set and variant with its rows, for lists: {sets: [{name, rows:
  // [{name, key, source}]}], variants: [{name, about, rows (the names it
  // changes)}]}.
  function listing() {
    var out = [], k, r, all = shenshaSets.sets(), variants = shenshaSets.variants();
    for (k = 0; k < all.length; k++) {
      var rows = [];
      for (r = 0; r < all[k].rows.length; r++) {
        var row = all[k].rows[r];
        rows.push({name: row.name, key: row.by.join(" ") + (row.when ? " (" + row.when + ")" : ""),
          source: row.source == null ? "" : row.source});
      }
      out.push({name: all[k].name, rows: rows});
    }
    var vs = [];
    for (k = 0; k < variants.length; k++) {
      var changed = [];
      for (var n in variants[k].rows || {}) changed.push(n);
      vs.push({name: variants[k].name, about: variants[k].about, rows: changed});
    }
    return {sets: out, variants: vs};
  }

  return {names: Object.freeze(names), variants: Object.freeze(variantNames), setNamed: setNamed, shenshaOf: shenshaOf,
    listing: listing};
});
