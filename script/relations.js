// The relations between pillars (刑冲合会): which stems combine or clash,
// which branches combine, meet, clash, punish, harm or break each other.
// Every rule is a table below, written as the books write it; the module
// turns the tables into lookups once, when it loads, so that a query only
// compares numbers. The relations are named facts, never a judgement: a 合
// gives the element its pair would become as a candidate, not whether it
// transforms (合化 is a school's reading).
define("relations", ["calendar"], function (calendar) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz;

  // The kinds, in the order the answer lists them.
  var types = ["五合", "相冲", "六合", "三合", "半合", "拱合", "三会", "六冲", "三刑", "相刑", "自刑", "六害", "六破"];

  // Between two stems: 五合 with its element, 相冲.
  var stemPairs = {
    "五合": [["甲己", "土"], ["乙庚", "金"], ["丙辛", "水"], ["丁壬", "木"], ["戊癸", "火"]],
    "相冲": [["甲庚"], ["乙辛"], ["丙壬"], ["丁癸"]]
  };

  // Between two branches: 六合 with its element, 六冲, 六害, 六破.
  var branchPairs = {
    "六合": [["子丑", "土"], ["寅亥", "木"], ["卯戌", "火"], ["辰酉", "金"], ["巳申", "水"], ["午未", "土"]],
    "六冲": [["子午"], ["丑未"], ["寅申"], ["卯酉"], ["辰戌"], ["巳亥"]],
    "六害": [["子未"], ["丑午"], ["寅巳"], ["卯辰"], ["申亥"], ["酉戌"]],
    "六破": [["子酉"], ["丑辰"], ["寅亥"], ["卯午"], ["巳申"], ["未戌"]]
  };

  // 三合: the three branches of each group, its middle second, and the
  // element. Two of a group with its middle are 半合; the first and last
  // without the middle 拱合; all three present, 三合.
  var sanhe = [["申子辰", "水"], ["亥卯未", "木"], ["寅午戌", "火"], ["巳酉丑", "金"]];

  // 三会: complete when all three are present.
  var sanhui = [["寅卯辰", "木"], ["巳午未", "火"], ["申酉戌", "金"], ["亥子丑", "水"]];

  // 刑: who punishes whom. A pair is 相刑 when either punishes the other, 自刑
  // when a branch punishes its like; 三刑 when a whole group is present.
  var punishes = ["寅巳", "巳申", "申寅", "丑戌", "戌未", "未丑", "子卯", "卯子", "辰辰", "午午", "酉酉", "亥亥"];
  var sanxing = ["寅巳申", "丑戌未"];

  // The lookups, made once when the module loads. For each pair of stems
  // (10 × 10) and of branches (12 × 12) one number: bit t for each kind
  // types[t] it makes, and in bits 16-18 the element of its 合 (1 + its
  // index in 木火土金水; a pair of branches is at most one kind of 合). For
  // each branch its groups as one number, three bits each: its 三合 group,
  // its 三会 group and its 三刑 group (4: none); two branches can be two of
  // a triple only when they share one of them.
  var elementNames = "木火土金水", T = {}, t, i, j, a, b;
  for (t = 0; t < types.length; t++) T[types[t]] = t;
  function element(e) { return (elementNames.indexOf(e) + 1) << 16; }
  function pairTable(rules, names, n) {
    var kinds = [];
    for (i = 0; i < n * n; i++) kinds.push(0);
    for (var type in rules) {
      for (i = 0; i < rules[type].length; i++) {
        var r = rules[type][i], x = names.indexOf(r[0].charAt(0)), y = names.indexOf(r[0].charAt(1));
        var bits = 1 << T[type] | (r.length > 1 ? element(r[1]) : 0);
        kinds[x * n + y] |= bits;
        kinds[y * n + x] |= bits;
      }
    }
    return kinds;
  }
  var stemKinds = pairTable(stemPairs, tg, 10), branchKinds = pairTable(branchPairs, dz, 12), groups = [];
  for (i = 0; i < 12; i++) groups.push(4 << 6);
  for (i = 0; i < 4; i++) {
    for (j = 0; j < 3; j++) {
      groups[dz.indexOf(sanhe[i][0].charAt(j))] |= i;
      groups[dz.indexOf(sanhui[i][0].charAt(j))] |= i << 3;
    }
  }
  for (i = 0; i < sanxing.length; i++) {
    for (j = 0; j < 3; j++) groups[dz.indexOf(sanxing[i].charAt(j))] ^= (4 ^ i) << 6;
  }
  // 半合 and 拱合: two different branches of one 三合 group, with the middle
  // or without it; 相刑 and 自刑: either branch punishes the other.
  for (i = 0; i < 4; i++) {
    var g = sanhe[i][0];
    for (j = 0; j < 3; j++) {
      a = dz.indexOf(g.charAt(j));
      b = dz.indexOf(g.charAt((j + 1) % 3));
      var bit = (j == 2 ? 1 << T["拱合"] : 1 << T["半合"]) | element(sanhe[i][1]);
      branchKinds[a * 12 + b] |= bit;
      branchKinds[b * 12 + a] |= bit;
    }
  }
  for (i = 0; i < punishes.length; i++) {
    a = dz.indexOf(punishes[i].charAt(0));
    b = dz.indexOf(punishes[i].charAt(1));
    branchKinds[a * 12 + b] |= 1 << T[a == b ? "自刑" : "相刑"];
    branchKinds[b * 12 + a] |= 1 << T[a == b ? "自刑" : "相刑"];
  }
  var HE = 1 << T["半合"] | 1 << T["拱合"], XI = 1 << T["相刑"];
  // The lowest bit of a mask of kinds (up to bit 12) to its kind.
  var lowest = {};
  for (t = 0; t < types.length; t++) lowest[1 << t] = t;

  // The members: each {pillar (its name: year, month, day, hour, decade,
  // annual, monthly, daily), s, b (stem and branch indices)}, in that
  // order. The relations among them, by kind in the order of `types`, then
  // by the members' order: every pair of stems, every pair and triple of
  // branches. With `outside` less than the members' count, the members
  // from it on are the decade, year, month or day asked for: the relations
  // among the members before it (the chart) come first, then those that
  // join the chart with them; none among those alone. A complete 三合
  // covers its 半合 and 拱合, a 三刑 its 相刑: those pairs are not listed
  // again (a pair of the chart only by a triple of the chart). With
  // `joinedOnly`, only those that join the chart with the others.
  // In this engine every step costs: the loops work on local variables
  // (far faster to read than the closure's), look each pair up once, and
  // visit only the kinds a pair makes.
  function relationsOf(members, outside, joinedOnly) {
    var n = members.length, S = [], B = [], stem = [], branch = [], k, a, b, c, m, x, kb;
    var TY = types, SK = stemKinds, BK = branchKinds, G = groups, EN = elementNames, LO = lowest, he = HE, xi = XI;
    if (outside == undefined || outside > n) outside = n;
    var from = joinedOnly ? outside : 0;
    for (k = 0; k < n; k++) {
      m = members[k];
      S[k] = m.s;
      B[k] = m.b;
      stem[k] = {pillar: m.pillar, part: "stem"};
      branch[k] = {pillar: m.pillar, part: "branch"};
    }
    // by[0 … 12] the chart's own relations by kind, by[13 … 25] those that
    // join it with the others; made when first used.
    var by = [];
    // Triples first, so that the pairs they cover are known: bit b of
    // cover[a] when a 三合 covers the pair a, b, bit 8 + b for a 三刑; bit
    // 16 + b when the triple is the chart's own.
    var cover = [0, 0, 0, 0, 0, 0, 0, 0];
    for (a = 0; a < n - 2 && a < outside; a++) {
      var ga = G[B[a]];
      for (b = a + 1; b < n - 1; b++) {
        var gb = G[B[b]], same = ga ^ gb;
        if (B[a] == B[b] || ((same & 7) && (same & 56) && ((same & 448) || (ga & 448) == 256))) continue;
        for (c = b + 1 > from ? b + 1 : from; c < n; c++) {
          var gc = G[B[c]], at = c < outside ? 0 : 13, own = c < outside ? 1 << 16 : 0, list;
          if (B[c] == B[a] || B[c] == B[b]) continue;
          if (!(same & 7) && (ga & 7) == (gc & 7)) {
            list = by[at + 3] || (by[at + 3] = []);
            list[list.length] = {type: "三合", element: EN.charAt(sanheElement[ga & 7]),
              members: [branch[a], branch[b], branch[c]]};
            cover[a] |= (1 << b | 1 << c) * (1 + own);
            cover[b] |= (1 << c) * (1 + own);
          }
          if (!(same & 56) && (ga & 56) == (gc & 56)) {
            list = by[at + 6] || (by[at + 6] = []);
            list[list.length] = {type: "三会", element: EN.charAt(sanhuiElement[(ga >> 3) & 7]),
              members: [branch[a], branch[b], branch[c]]};
          }
          if ((ga & 448) != 256 && !(same & 448) && (ga & 448) == (gc & 448)) {
            list = by[at + 8] || (by[at + 8] = []);
            list[list.length] = {type: "三刑", element: null, members: [branch[a], branch[b], branch[c]]};
            cover[a] |= (1 << b | 1 << c) * (1 + own) << 8;
            cover[b] |= (1 << c) * (1 + own) << 8;
          }
        }
      }
    }
    for (a = 0; a < n && a < outside; a++) {
      for (b = a + 1 > from ? a + 1 : from; b < n; b++) {
        var at2 = b < outside ? 0 : 13, cov = cover[a] >>> b, list2;
        // Within the chart only a triple of the chart covers a pair.
        if (at2 == 0) cov = cov >>> 16;
        var ks = SK[S[a] * 10 + S[b]];
        if (ks) {
          k = ks & 1 ? 0 : 1;
          list2 = by[at2 + k] || (by[at2 + k] = []);
          list2[list2.length] = {type: TY[k], element: k == 0 ? EN.charAt((ks >> 16) - 1) : null, members: [stem[a], stem[b]]};
        }
        kb = BK[B[a] * 12 + B[b]];
        if (!kb) continue;
        if (cov & 1) kb &= ~he;
        if (cov & 256) kb &= ~xi;
        x = kb >> 16;
        kb &= 65535;
        while (kb) {
          k = LO[kb & -kb];
          kb &= kb - 1;
          list2 = by[at2 + k] || (by[at2 + k] = []);
          list2[list2.length] = {type: TY[k], element: k == 2 || k == 4 || k == 5 ? EN.charAt(x - 1) : null,
            members: [branch[a], branch[b]]};
        }
      }
    }
    var out = [];
    for (k = 0; k < 26; k++) {
      var l = by[k];
      if (l) {
        for (x = 0; x < l.length; x++) out[out.length] = l[x];
      }
    }
    return out;
  }
  var sanheElement = [], sanhuiElement = [];
  for (i = 0; i < 4; i++) {
    sanheElement.push(elementNames.indexOf(sanhe[i][1]));
    sanhuiElement.push(elementNames.indexOf(sanhui[i][1]));
  }

  // The members of the four pillars p ([year, month, day, hour], indices of
  // the sixty), then of any more pillars named in `more` ([name, index] each).
  function membersOf(p, more) {
    var list = [{pillar: "year", s: p[0] % 10, b: p[0] % 12}, {pillar: "month", s: p[1] % 10, b: p[1] % 12},
      {pillar: "day", s: p[2] % 10, b: p[2] % 12}, {pillar: "hour", s: p[3] % 10, b: p[3] % 12}];
    for (var k = 0; more && k < more.length; k++) list[4 + k] = {pillar: more[k][0], s: more[k][1] % 10, b: more[k][1] % 12};
    return list;
  }

  return {types: Object.freeze(types), stemPairs: stemPairs, branchPairs: branchPairs, sanhe: sanhe, sanhui: sanhui,
    punishes: punishes, sanxing: sanxing, relationsOf: relationsOf, membersOf: membersOf};
});
