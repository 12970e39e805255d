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

  // The lookups: for each pair of stems (10 × 10) or branches (12 × 12) the
  // relations it makes, each [type index, element or null]; for each branch
  // its 三合 group (and whether it is the middle) and 三会 group and 三刑
  // group (-1: none).
  var T = {};
  for (var t = 0; t < types.length; t++) T[types[t]] = t;
  function pairTable(rules, names, n) {
    var table = [], i;
    for (i = 0; i < n * n; i++) table.push([]);
    for (var type in rules) {
      for (i = 0; i < rules[type].length; i++) {
        var a = names.indexOf(rules[type][i][0].charAt(0)), b = names.indexOf(rules[type][i][0].charAt(1));
        var e = rules[type][i].length > 1 ? rules[type][i][1] : null;
        table[a * n + b].push([T[type], e]);
        if (a != b) table[b * n + a].push([T[type], e]);
      }
    }
    return table;
  }
  var stemTable = pairTable(stemPairs, tg, 10), branchTable = pairTable(branchPairs, dz, 12);
  var punish = [], hGroup = [], hPlace = [], uGroup = [], xGroup = [], i, j;
  for (i = 0; i < 12; i++) {
    punish.push([]);
    hGroup.push(-1);
    hPlace.push(-1);
    uGroup.push(-1);
    xGroup.push(-1);
  }
  for (i = 0; i < punishes.length; i++) punish[dz.indexOf(punishes[i].charAt(0))][dz.indexOf(punishes[i].charAt(1))] = true;
  for (i = 0; i < 4; i++) {
    for (j = 0; j < 3; j++) {
      hGroup[dz.indexOf(sanhe[i][0].charAt(j))] = i;
      hPlace[dz.indexOf(sanhe[i][0].charAt(j))] = j;
      uGroup[dz.indexOf(sanhui[i][0].charAt(j))] = i;
    }
  }
  for (i = 0; i < sanxing.length; i++) {
    for (j = 0; j < 3; j++) xGroup[dz.indexOf(sanxing[i].charAt(j))] = i;
  }

  // The members: each {pillar (its name: year, month, day, hour, decade,
  // annual, monthly, daily), s, b (stem and branch indices)}, in that
  // order. The relations among them, by kind in the order of `types`, then
  // by the members' order: every pair of stems, every pair and triple of
  // branches. With `outside` less than the members' count, only those that
  // join a member before it (the chart) with one from it on (the decade,
  // year, month or day asked for). A complete 三合 covers its 半合 and 拱合,
  // a 三刑 its 相刑: those pairs are not listed again.
  function relationsOf(members, outside) {
    var n = members.length, out = [], by = [], k, a, b, c, x, list;
    if (outside == undefined) outside = n;
    for (k = 0; k < types.length; k++) by.push([]);
    var stem = [], branch = [];
    for (k = 0; k < n; k++) {
      stem.push({pillar: members[k].pillar, part: "stem"});
      branch.push({pillar: members[k].pillar, part: "branch"});
    }
    var counts = function (lo, hi) { return outside >= n || (lo < outside && hi >= outside); };
    // Triples first, so that the pairs they cover are known.
    var covered = {};
    for (a = 0; a < n; a++) {
      for (b = a + 1; b < n; b++) {
        for (c = b + 1; c < n; c++) {
          if (!counts(a, c)) continue;
          var A = members[a].b, B = members[b].b, C = members[c].b;
          if (A == B || B == C || A == C) continue;
          if (hGroup[A] == hGroup[B] && hGroup[B] == hGroup[C]) {
            by[T["三合"]].push({type: "三合", element: sanhe[hGroup[A]][1], members: [branch[a], branch[b], branch[c]]});
            covered[a * 8 + b] = covered[a * 8 + c] = covered[b * 8 + c] = 1;
          }
          if (uGroup[A] == uGroup[B] && uGroup[B] == uGroup[C]) {
            by[T["三会"]].push({type: "三会", element: sanhui[uGroup[A]][1], members: [branch[a], branch[b], branch[c]]});
          }
          if (xGroup[A] >= 0 && xGroup[A] == xGroup[B] && xGroup[B] == xGroup[C]) {
            by[T["三刑"]].push({type: "三刑", element: null, members: [branch[a], branch[b], branch[c]]});
            covered[a * 8 + b] = covered[a * 8 + c] = covered[b * 8 + c] = 2;
          }
        }
      }
    }
    for (a = 0; a < n; a++) {
      for (b = a + 1; b < n; b++) {
        if (!counts(a, b)) continue;
        list = stemTable[members[a].s * 10 + members[b].s];
        for (k = 0; k < list.length; k++) by[list[k][0]].push({type: types[list[k][0]], element: list[k][1], members: [stem[a], stem[b]]});
        var A2 = members[a].b, B2 = members[b].b;
        list = branchTable[A2 * 12 + B2];
        for (k = 0; k < list.length; k++) by[list[k][0]].push({type: types[list[k][0]], element: list[k][1], members: [branch[a], branch[b]]});
        // 半合 and 拱合: two different branches of one 三合 group.
        if (A2 != B2 && hGroup[A2] == hGroup[B2] && covered[a * 8 + b] != 1) {
          x = hPlace[A2] == 1 || hPlace[B2] == 1 ? "半合" : "拱合";
          by[T[x]].push({type: x, element: sanhe[hGroup[A2]][1], members: [branch[a], branch[b]]});
        }
        if (punish[A2][B2] || punish[B2][A2]) {
          if (A2 == B2) by[T["自刑"]].push({type: "自刑", element: null, members: [branch[a], branch[b]]});
          else if (covered[a * 8 + b] != 2) by[T["相刑"]].push({type: "相刑", element: null, members: [branch[a], branch[b]]});
        }
      }
    }
    for (k = 0; k < by.length; k++) {
      for (x = 0; x < by[k].length; x++) out.push(by[k][x]);
    }
    return out;
  }

  // The members of the four pillars p ([year, month, day, hour], indices of
  // the sixty), then of any more pillars named in `more` ([name, index] each).
  var names = ["year", "month", "day", "hour"];
  function membersOf(p, more) {
    var list = [], k;
    for (k = 0; k < 4; k++) list.push({pillar: names[k], s: p[k] % 10, b: p[k] % 12});
    for (k = 0; more && k < more.length; k++) list.push({pillar: more[k][0], s: more[k][1] % 10, b: more[k][1] % 12});
    return list;
  }

  return {types: Object.freeze(types), stemPairs: stemPairs, branchPairs: branchPairs, sanhe: sanhe, sanhui: sanhui,
    punishes: punishes, sanxing: sanxing, relationsOf: relationsOf, membersOf: membersOf};
});
