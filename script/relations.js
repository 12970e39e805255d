// The relations between pillars (刑冲合会): which stems combine or clash,
// which branches combine, meet, clash, punish, harm or break each other,
// and which whole pillars repeat, oppose, or combine or clash in both stem
// and branch. Every kind is a row of data below, written as the books write
// it; a set of relations (常用, 全) names the kinds it lists. The module
// turns the rows into lookups once, when it loads, so that a query only
// compares numbers. The relations are named facts, never a judgement: a 合
// gives the element its pair would become as a candidate, not whether it
// transforms (合化 is a school's reading).
define("relations", ["calendar"], function (calendar) {
  "use strict";
  var tg = calendar.tg, dz = calendar.dz;

  // The kinds, one row each, in the order the answer lists them. A row:
  //   name    the kind
  //   on      what it joins: "stem" or "branch", a pair of either;
  //           "triple", three branches of one group; "pillar", two whole
  //           pillars (members: the stem and branch of each)
  //   pairs   for a pair: each pair, with the element of its 合 when it has one
  //   groups  for a triple: each group, with its element when it has one
  //   of      for a pair of branches from a triple's groups: the triple's
  //           kind and which pairs: "middle" (two of a group with its
  //           middle) or "ends" (its first and last)
  //   punish  for 相刑 and 自刑: who punishes whom ("寅巳": 寅 punishes
  //           巳); a pair of unlike branches is 相刑, of like ones 自刑
  //   covers  for a triple: the kinds of pair it covers when complete (not
  //           listed again for its pairs)
  //   same, stem, branch
  //           for a pillar pair: the two pillars alike, or the kinds their
  //           stems and their branches both make
  // The rows are made when asked for (the module reads them when it loads,
  // and again only for a 午未 element other than 土), so that a query's
  // engine does not carry them.
  function kindRows() {
    return [
      {name: "五合", on: "stem", pairs: [["甲己", "土"], ["乙庚", "金"], ["丙辛", "水"], ["丁壬", "木"], ["戊癸", "火"]]},
      {name: "相冲", on: "stem", pairs: [["甲庚"], ["乙辛"], ["丙壬"], ["丁癸"]]},
      {name: "六合", on: "branch",
        pairs: [["子丑", "土"], ["寅亥", "木"], ["卯戌", "火"], ["辰酉", "金"], ["巳申", "水"], ["午未", "土"]]},
      // 三合: the three branches of each group, its middle second. Two of a
      // group with its middle are 半合; the first and last without the middle
      // 拱合; all three present, 三合.
      {name: "三合", on: "triple", groups: [["申子辰", "水"], ["亥卯未", "木"], ["寅午戌", "火"], ["巳酉丑", "金"]],
        covers: ["半合", "拱合"]},
      {name: "半合", on: "branch", of: "三合", which: "middle"},
      {name: "拱合", on: "branch", of: "三合", which: "ends"},
      // 三会: complete when all three are present.
      {name: "三会", on: "triple", groups: [["寅卯辰", "木"], ["巳午未", "火"], ["申酉戌", "金"], ["亥子丑", "水"]]},
      {name: "六冲", on: "branch", pairs: [["子午"], ["丑未"], ["寅申"], ["卯酉"], ["辰戌"], ["巳亥"]]},
      // 刑: 三刑 when a whole group is present.
      {name: "三刑", on: "triple", groups: [["寅巳申"], ["丑戌未"]], covers: ["相刑"]},
      {name: "相刑", on: "branch", punish: ["寅巳", "巳申", "申寅", "丑戌", "戌未", "未丑", "子卯", "卯子"]},
      {name: "自刑", on: "branch", punish: ["辰辰", "午午", "酉酉", "亥亥"]},
      {name: "六害", on: "branch", pairs: [["子未"], ["丑午"], ["寅巳"], ["卯辰"], ["申亥"], ["酉戌"]]},
      {name: "六破", on: "branch", pairs: [["子酉"], ["丑辰"], ["寅亥"], ["卯午"], ["巳申"], ["未戌"]]},
      // 暗合: branches whose main hidden stems combine (寅's 甲 with 丑's 己,
      // 午's 丁 with 亥's 壬, 卯's 乙 with 申's 庚), with that 五合's element.
      {name: "暗合", on: "branch", pairs: [["寅丑", "土"], ["午亥", "木"], ["卯申", "金"]]},
      // 天干相克: a stem overcoming the stem of its own polarity (木 over 土,
      // 土 over 水, 水 over 火, 火 over 金, 金 over 木).
      {name: "天干相克", on: "stem",
        pairs: [["甲戊"], ["乙己"], ["丙庚"], ["丁辛"], ["戊壬"], ["己癸"], ["庚甲"], ["辛乙"], ["壬丙"], ["癸丁"]]},
      {name: "伏吟", on: "pillar", same: true},
      {name: "反吟", on: "pillar", stem: "相冲", branch: "六冲"},
      {name: "双合", on: "pillar", stem: "五合", branch: "六合"},
      {name: "双冲", on: "pillar", stem: "天干相克", branch: "六冲"}
    ];
  }

  // The sets: which kinds each lists, by name. 常用 is the default.
  function setRows() {
    return [
    {name: "常用", kinds: ["五合", "相冲", "六合", "三合", "半合", "拱合", "三会", "六冲", "三刑", "相刑", "自刑", "六害", "六破"]},
    {name: "全", kinds: ["五合", "相冲", "六合", "三合", "半合", "拱合", "三会", "六冲", "三刑", "相刑", "自刑", "六害", "六破",
      "暗合", "天干相克", "伏吟", "反吟", "双合", "双冲"]}
    ];
  }

  // The element of 午未六合 by school: 土 (most books), or 火.
  var wuwei = {"土": "土", "火": "火"};

  // The lookups, made once when the module loads. Kind t (its row's index)
  // is bit t. For each pair of stems (10 × 10) and of branches (12 × 12) one
  // number: the bits of the kinds it makes, and in bits 24-26 the element of
  // its 合 (1 + its index in 木火土金水; a pair of branches is at most one
  // kind of 合). For each pair of branches, the bits of the triples whose
  // group holds both (tripleOf) and for each triple kind the third branch
  // of that group (third).
  var kinds = kindRows(), elementNames = "木火土金水", K = kinds.length, T = {}, t, i, j, a, b, ELEMENT = 24;
  if (K > ELEMENT) throw new Error("relations: more kinds than bits");
  for (t = 0; t < K; t++) T[kinds[t].name] = t;
  function element(e) { return e == null ? 0 : (elementNames.indexOf(e) + 1) << ELEMENT; }
  // The tables are typed arrays: one block each, which the engine's image
  // copies and its collector passes over in one piece.
  function zeros(n) { return new Int32Array(n); }
  // The tables of the rows `kinds` with the element `ww` for 午未六合.
  function tables(kinds, ww) {
    var SK = zeros(100), BK = zeros(144), third = [], tripleOf = zeros(144), covering = [], triples = [], pillarRules = [];
    var mark = function (table, names, n, x, y, bits) {
      var p = names.indexOf(x), q = names.indexOf(y);
      if (p < 0 || q < 0) throw new Error("relations: " + x + y);
      table[p * n + q] |= bits;
      table[q * n + p] |= bits;
    };
    for (t = 0; t < K; t++) {
      var row = kinds[t], bit = 1 << t;
      if (row.pairs) {
        for (i = 0; i < row.pairs.length; i++) {
          var pr = row.pairs[i], e = pr[0] == "午未" && row.name == "六合" ? ww : pr[1];
          mark(row.on == "stem" ? SK : BK, row.on == "stem" ? tg : dz, row.on == "stem" ? 10 : 12, pr[0].charAt(0),
            pr[0].charAt(1), bit | element(e));
        }
      } else if (row.punish) {
        for (i = 0; i < row.punish.length; i++) mark(BK, dz, 12, row.punish[i].charAt(0), row.punish[i].charAt(1), bit);
      } else if (row.of) {
        var groups = kinds[T[row.of]].groups;
        for (i = 0; i < groups.length; i++) {
          var g = groups[i][0];
          for (j = 0; j < 3; j++) {
            // The pairs of a group (first, middle), (middle, last), (last, first):
            // the third is the ends.
            if ((j == 2) == (row.which == "ends")) mark(BK, dz, 12, g.charAt(j), g.charAt((j + 1) % 3), bit | element(groups[i][1]));
          }
        }
      } else if (row.on == "triple") {
        var thirds = zeros(144), els = zeros(144), covers = 0;
        for (i = 0; row.covers && i < row.covers.length; i++) covers |= 1 << T[row.covers[i]];
        for (i = 0; i < 144; i++) thirds[i] = -1;
        for (i = 0; i < row.groups.length; i++) {
          var G = row.groups[i][0];
          for (j = 0; j < 3; j++) {
            a = dz.indexOf(G.charAt(j));
            b = dz.indexOf(G.charAt((j + 1) % 3));
            var c = dz.indexOf(G.charAt((j + 2) % 3));
            thirds[a * 12 + b] = thirds[b * 12 + a] = c;
            els[a * 12 + b] = els[b * 12 + a] = row.groups[i][1] == null ? 0 : elementNames.indexOf(row.groups[i][1]) + 1;
            tripleOf[a * 12 + b] |= bit;
            tripleOf[b * 12 + a] |= bit;
          }
        }
        third[t] = thirds;
        triples.push({kind: t, third: thirds, element: els, covers: covers, slot: covers ? covering.length : -1});
        if (covers) covering.push(covers);
      } else if (row.on == "pillar") {
        pillarRules.push({kind: t, same: row.same === true, stem: row.stem ? 1 << T[row.stem] : 0,
          branch: row.branch ? 1 << T[row.branch] : 0});
      }
    }
    if (covering.length > 4) throw new Error("relations: more than four covering triples");
    return {SK: SK, BK: BK, tripleOf: tripleOf, triples: triples, covering: covering, pillarRules: pillarRules};
  }
  // The names of the kinds, and whether a pair of each gives its element: a
  // 合 (a row of pairs with elements, or the pairs of a triple with one).
  var types = [], hasElement = [];
  for (t = 0; t < K; t++) {
    var R = kinds[t];
    types.push(R.name);
    hasElement.push(R.pairs ? R.pairs[0][1] != null : R.of ? kinds[T[R.of]].groups[0][1] != null : false);
  }

  // A set as lookups: {name, wuwei, shown (the bits of its kinds), and the
  // tables B of its 午未 element}.
  function compile(set, ww, B) {
    var shown = 0, k;
    for (k = 0; k < set.kinds.length; k++) {
      if (!T.hasOwnProperty(set.kinds[k])) throw new Error("relations: " + set.name + ": " + set.kinds[k]);
      shown |= 1 << T[set.kinds[k]];
    }
    var triples = [], rules = [];
    for (k = 0; k < B.triples.length; k++) {
      if (shown & 1 << B.triples[k].kind) triples.push(B.triples[k]);
    }
    for (k = 0; k < B.pillarRules.length; k++) {
      if (shown & 1 << B.pillarRules[k].kind) rules.push(B.pillarRules[k]);
    }
    var tripleBits = 0;
    for (k = 0; k < triples.length; k++) tripleBits |= 1 << triples[k].kind;
    return {name: set.name, wuwei: ww, shown: shown, SK: B.SK, BK: B.BK, tripleOf: B.tripleOf, tripleBits: tripleBits,
      triples: triples, covering: B.covering, rules: rules};
  }
  // The sets with 午未 土, made when the module loads; with 火, when asked.
  var compiled = {}, setNames = [], sets = setRows(), earth = tables(kinds, "土");
  for (i = 0; i < sets.length; i++) {
    setNames.push(sets[i].name);
    compiled[sets[i].name + "/土"] = compile(sets[i], "土", earth);
  }
  kinds = sets = null;

  // The set named `name` with 午未六合's element `ww` (土 when not given),
  // or {rejected: why}.
  function setNamed(name, ww) {
    var key = name + "/" + (ww == null ? "土" : ww);
    if (compiled.hasOwnProperty(key)) return compiled[key];
    if (ww != null && !wuwei.hasOwnProperty(ww)) return {rejected: "午未六合的五行只能是土或火，而不是“" + ww + "”。"};
    var at = setNames.indexOf(name);
    if (at < 0) return {rejected: "不认识的刑冲合会规则集“" + name + "”。可用的有：" + setNames.join("、") + "。"};
    return compiled[key] = compile(setRows()[at], ww, tables(kindRows(), ww));
  }
  var usual = compiled["常用/土"];

  // The lowest bit of a mask of kinds to its kind.
  var lowest = {};
  for (t = 0; t < 31; t++) lowest[1 << t] = t;

  // The members: each {pillar (its name: year, month, day, hour, decade,
  // annual, monthly, daily), s, b (stem and branch indices)}, in that
  // order. The relations among them by the set `set` (of setNamed; 常用
  // when not given), by kind in the set's order, then by the members'
  // order: every pair of stems, every pair and triple of branches, every
  // pair of pillars. With `outside` less than the members' count, the
  // members from it on are the decade, year, month or day asked for: the
  // relations among the members before it (the chart) come first, then
  // those that join the chart with them; none among those alone. A complete
  // triple covers the pairs of its `covers` kinds (三合 its 半合 and 拱合, 三刑
  // its 相刑): those pairs are not listed again (a pair of the chart only by
  // a triple of the chart). With `joinedOnly`, only those that join the
  // chart with the others.
  // In this engine every step costs: the loops work on local variables
  // (far faster to read than the closure's), look each pair up once, and
  // visit only the kinds a pair makes.
  function relationsOf(members, outside, joinedOnly, set) {
    if (set == undefined) set = usual;
    var n = members.length, S = [], B = [], stem = [], branch = [], k, a, b, c, m, x, kb, e;
    var TY = types, SK = set.SK, BK = set.BK, TO = set.tripleOf, TB = set.tripleBits, TR = set.triples, EN = elementNames;
    var LO = lowest, shown = set.shown, rules = set.rules, cv = set.covering, nk = K;
    if (outside == undefined || outside > n) outside = n;
    var from = joinedOnly ? outside : 0;
    for (k = 0; k < n; k++) {
      m = members[k];
      S[k] = m.s;
      B[k] = m.b;
      stem[k] = {pillar: m.pillar, part: "stem"};
      branch[k] = {pillar: m.pillar, part: "branch"};
    }
    // by[0 … K - 1] the chart's own relations by kind, by[K … 2K - 1]
    // those that join it with the others; made when first used.
    var by = [];
    // Triples first, so that the pairs they cover are known: for the
    // covering triple of slot s, bit 8s + b of cover[a] when it covers the
    // pair a, b; the same in own[a] when the triple is the chart's own.
    var cover = [0, 0, 0, 0, 0, 0, 0, 0], own = [0, 0, 0, 0, 0, 0, 0, 0];
    for (a = 0; TB && a < n - 2 && a < outside; a++) {
      for (b = a + 1; b < n - 1; b++) {
        var pairTriples = TO[B[a] * 12 + B[b]] & TB;
        if (B[a] == B[b] || !pairTriples) continue;
        for (var r = 0; r < TR.length; r++) {
          var tri = TR[r];
          if (!(pairTriples & 1 << tri.kind)) continue;
          var want = tri.third[B[a] * 12 + B[b]];
          for (c = b + 1 > from ? b + 1 : from; c < n; c++) {
            if (B[c] != want) continue;
            var at = c < outside ? 0 : nk, list = by[at + tri.kind] || (by[at + tri.kind] = []);
            e = tri.element[B[a] * 12 + B[b]];
            list[list.length] = {type: TY[tri.kind], element: e ? EN.charAt(e - 1) : null,
              members: [branch[a], branch[b], branch[c]]};
            if (tri.slot >= 0) {
              var sh = 8 * tri.slot;
              cover[a] |= (1 << b | 1 << c) << sh;
              cover[b] |= (1 << c) << sh;
              if (c < outside) {
                own[a] |= (1 << b | 1 << c) << sh;
                own[b] |= (1 << c) << sh;
              }
            }
          }
        }
      }
    }
    for (a = 0; a < n && a < outside; a++) {
      for (b = a + 1 > from ? a + 1 : from; b < n; b++) {
        var at2 = b < outside ? 0 : nk, list2;
        // Within the chart only a triple of the chart covers a pair.
        var cov = (at2 == 0 ? own[a] : cover[a]) >>> b;
        var ks = SK[S[a] * 10 + S[b]], kb0 = BK[B[a] * 12 + B[b]];
        for (x = 0; x < rules.length; x++) {
          var rule = rules[x];
          if (rule.same ? S[a] == S[b] && B[a] == B[b] : (ks & rule.stem) && (kb0 & rule.branch)) {
            list2 = by[at2 + rule.kind] || (by[at2 + rule.kind] = []);
            list2[list2.length] = {type: TY[rule.kind], element: null, members: [stem[a], branch[a], stem[b], branch[b]]};
          }
        }
        ks &= shown;
        while (ks) {
          k = LO[ks & -ks];
          ks &= ks - 1;
          list2 = by[at2 + k] || (by[at2 + k] = []);
          e = hasElement[k] ? EN.charAt((SK[S[a] * 10 + S[b]] >> 24) - 1) : null;
          list2[list2.length] = {type: TY[k], element: e, members: [stem[a], stem[b]]};
        }
        kb = kb0 & shown;
        if (!kb) continue;
        if (cov) {
          for (x = 0; x < cv.length; x++) {
            if (cov >>> 8 * x & 1) kb &= ~cv[x];
          }
        }
        x = kb0 >> 24;
        while (kb) {
          k = LO[kb & -kb];
          kb &= kb - 1;
          list2 = by[at2 + k] || (by[at2 + k] = []);
          list2[list2.length] = {type: TY[k], element: x && hasElement[k] ? EN.charAt(x - 1) : null,
            members: [branch[a], branch[b]]};
        }
      }
    }
    var out = [];
    for (k = 0; k < 2 * nk; k++) {
      var l = by[k];
      if (l) {
        for (x = 0; x < l.length; x++) out[out.length] = l[x];
      }
    }
    return out;
  }

  // The members of the four pillars p ([year, month, day, hour], indices of
  // the sixty), then of any more pillars named in `more` ([name, index] each).
  function membersOf(p, more) {
    var list = [{pillar: "year", s: p[0] % 10, b: p[0] % 12}, {pillar: "month", s: p[1] % 10, b: p[1] % 12},
      {pillar: "day", s: p[2] % 10, b: p[2] % 12}, {pillar: "hour", s: p[3] % 10, b: p[3] % 12}];
    for (var k = 0; more && k < more.length; k++) list[4 + k] = {pillar: more[k][0], s: more[k][1] % 10, b: more[k][1] % 12};
    return list;
  }

  // The sets' names, for lists.
  function setNamesList() { return setNames.slice(); }

  return {types: Object.freeze(types), kindRows: kindRows, setRows: setRows, setNames: Object.freeze(setNames),
    wuwei: wuwei, setNamed: setNamed, setNamesList: setNamesList, relationsOf: relationsOf, membersOf: membersOf};
});
