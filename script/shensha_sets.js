// The sets of 神煞 rules, as data alone. A set is a name and its rows, in
// the order the answer lists what they find. A row:
//   name   the 神煞
//   by     the keys: which pillar's stem, branch or whole pillar is looked
//          up ("year.stem", "day.branch", "month.branch", "day.pillar", …),
//          or the stems of a pillar and the two after it ("year.stems":
//          year, month and day); with more than one key, what either finds
//          is found
//   find   what is searched on all four pillars (the key's own included):
//          "branch" or "stem" for the table's targets among the branches or
//          the stems, "any" among both, "pillar" among the whole pillars,
//          "key" for the key pillar itself when it is one of the table's
//          keys
//   table  keys to targets: each character of a key (each pillar, two
//          characters, for a "pillar" key, three stems for a "stems" key;
//          spaces are ignored) gives every character of its target (every
//          two for "pillar")
//   on     (optional) the pillars it may be found on, such as ["day"]
//   when   (optional) "forward" or "backward": found only when the luck
//          runs that way (阳男阴女 forward), never without a sex
//   source where the row comes from, as docs/calendar.md gives it
// A set of other rules is a new entry here with its own name, never an
// edit of another set. A variant (below) changes named rows of whichever
// set it is added to, for the rows where the books disagree.
define("shensha_sets", [], function () {
  "use strict";

  // The sets and the variants are made when asked for (the rules read them
  // once, when they load), so that a query's engine does not carry them.
  function sets() {
    var usual = [
      // By the year stem or the day stem, among the branches.
      {name: "天乙贵人", by: ["year.stem", "day.stem"], find: "branch", source: "《三命通会》 (usually traced); the table common practice",
        table: {"甲戊庚": "丑未", "乙己": "子申", "丙丁": "亥酉", "壬癸": "卯巳", "辛": "寅午"}},
      {name: "文昌贵人", by: ["year.stem", "day.stem"], find: "branch", source: "common practice",
        table: {"甲": "巳", "乙": "午", "丙": "申", "丁": "酉", "戊": "申", "己": "酉", "庚": "亥", "辛": "子", "壬": "寅", "癸": "卯"}},
      {name: "国印贵人", by: ["year.stem", "day.stem"], find: "branch", source: "common practice",
        table: {"甲": "戌", "乙": "亥", "丙": "丑", "丁": "寅", "戊": "丑", "己": "寅", "庚": "辰", "辛": "巳", "壬": "未", "癸": "申"}},
      {name: "太极贵人", by: ["year.stem", "day.stem"], find: "branch", source: "common practice",
        table: {"甲乙": "子午", "丙丁": "卯酉", "戊己": "辰戌丑未", "庚辛": "寅亥", "壬癸": "巳申"}},
      // By the day stem, among the branches.
      {name: "禄神", by: ["day.stem"], find: "branch", source: "common practice",
        table: {"甲": "寅", "乙": "卯", "丙": "巳", "丁": "午", "戊": "巳", "己": "午", "庚": "申", "辛": "酉", "壬": "亥", "癸": "子"}},
      {name: "羊刃", by: ["day.stem"], find: "branch", source: "《三命通会》 (usually traced); the yang-only table common practice",
        table: {"甲": "卯", "丙": "午", "戊": "午", "庚": "酉", "壬": "子"}},
      {name: "金舆", by: ["day.stem"], find: "branch", source: "common practice",
        table: {"甲": "辰", "乙": "巳", "丙": "未", "丁": "申", "戊": "未", "己": "申", "庚": "戌", "辛": "亥", "壬": "丑", "癸": "寅"}},
      {name: "红艳", by: ["day.stem"], find: "branch", source: "common practice",
        table: {"甲": "午", "乙": "申", "丙": "寅", "丁": "未", "戊": "辰", "己": "辰", "庚": "戌", "辛": "酉", "壬": "子", "癸": "申"}},
      // By the year branch or the day branch, through its 三合 group.
      {name: "驿马", by: ["year.branch", "day.branch"], find: "branch", source: "《三命通会》 (usually traced)",
        table: {"申子辰": "寅", "寅午戌": "申", "巳酉丑": "亥", "亥卯未": "巳"}},
      {name: "桃花", by: ["year.branch", "day.branch"], find: "branch", source: "《三命通会》 (usually traced)",
        table: {"申子辰": "酉", "寅午戌": "卯", "巳酉丑": "午", "亥卯未": "子"}},
      {name: "华盖", by: ["year.branch", "day.branch"], find: "branch", source: "《三命通会》 (usually traced)",
        table: {"申子辰": "辰", "寅午戌": "戌", "巳酉丑": "丑", "亥卯未": "未"}},
      {name: "将星", by: ["year.branch", "day.branch"], find: "branch", source: "common practice",
        table: {"申子辰": "子", "寅午戌": "午", "巳酉丑": "酉", "亥卯未": "卯"}},
      {name: "劫煞", by: ["year.branch", "day.branch"], find: "branch", source: "common practice",
        table: {"申子辰": "巳", "寅午戌": "亥", "巳酉丑": "寅", "亥卯未": "申"}},
      {name: "亡神", by: ["year.branch", "day.branch"], find: "branch", source: "common practice",
        table: {"申子辰": "亥", "寅午戌": "巳", "巳酉丑": "申", "亥卯未": "寅"}},
      {name: "灾煞", by: ["year.branch", "day.branch"], find: "branch", source: "common practice",
        table: {"申子辰": "午", "寅午戌": "子", "巳酉丑": "卯", "亥卯未": "酉"}},
      // By the year branch, among the branches.
      {name: "孤辰", by: ["year.branch"], find: "branch", source: "common practice",
        table: {"亥子丑": "寅", "寅卯辰": "巳", "巳午未": "申", "申酉戌": "亥"}},
      {name: "寡宿", by: ["year.branch"], find: "branch", source: "common practice",
        table: {"亥子丑": "戌", "寅卯辰": "丑", "巳午未": "辰", "申酉戌": "未"}},
      // By the month branch.
      {name: "天德贵人", by: ["month.branch"], find: "any", source: "《三命通会》 (usually traced)",
        table: {"寅": "丁", "卯": "申", "辰": "壬", "巳": "辛", "午": "亥", "未": "甲", "申": "癸", "酉": "寅", "戌": "丙",
          "亥": "乙", "子": "巳", "丑": "庚"}},
      {name: "月德贵人", by: ["month.branch"], find: "stem", source: "《三命通会》 (usually traced)",
        table: {"寅午戌": "丙", "申子辰": "壬", "亥卯未": "甲", "巳酉丑": "庚"}},
      {name: "天医", by: ["month.branch"], find: "branch", source: "common practice",
        table: {"寅": "丑", "卯": "寅", "辰": "卯", "巳": "辰", "午": "巳", "未": "午", "申": "未", "酉": "申", "戌": "酉",
          "亥": "戌", "子": "亥", "丑": "子"}},
      // By the day pillar itself.
      {name: "魁罡", by: ["day.pillar"], find: "key", source: "《三命通会》 (usually traced)", table: {"庚辰 壬辰 戊戌 庚戌": ""}},
      {name: "阴阳差错", by: ["day.pillar"], find: "key", source: "common practice",
        table: {"丙子 丁丑 戊寅 辛卯 壬辰 癸巳 丙午 丁未 戊申 辛酉 壬戌 癸亥": ""}},
      {name: "十恶大败", by: ["day.pillar"], find: "key", source: "common practice",
        table: {"甲辰 乙巳 丙申 丁亥 戊戌 己丑 庚辰 辛巳 壬申 癸亥": ""}}
    ];

    // The rows 全 adds to 常用's.
    var more = [
      // By the year stem or the day stem, among the branches.
      {name: "天厨贵人", by: ["year.stem", "day.stem"], find: "branch", source: "common practice (the 禄 of the stem's 食神)",
        table: {"甲": "巳", "乙": "午", "丙": "巳", "丁": "午", "戊": "申", "己": "酉", "庚": "亥", "辛": "子", "壬": "寅", "癸": "卯"}},
      {name: "天官贵人", by: ["year.stem", "day.stem"], find: "branch", source: "common practice",
        table: {"甲": "未", "乙": "辰", "丙": "巳", "丁": "寅", "戊": "卯", "己": "酉", "庚": "亥", "辛": "申", "壬": "戌", "癸": "午"}},
      {name: "福星贵人", by: ["year.stem", "day.stem"], find: "branch", source: "common practice",
        table: {"甲丙": "寅子", "乙癸": "卯丑", "丁": "亥", "戊": "申", "己": "未", "庚": "午", "辛": "巳", "壬": "辰"}},
      // By the day stem, among the branches.
      {name: "学堂", by: ["day.stem"], find: "branch", source: "common practice (the stem's 长生)",
        table: {"甲": "亥", "乙": "午", "丙": "寅", "丁": "酉", "戊": "寅", "己": "酉", "庚": "巳", "辛": "子", "壬": "申", "癸": "卯"}},
      {name: "词馆", by: ["day.stem"], find: "branch", source: "common practice (the branches of 庚寅 辛卯 乙巳 戊午 丁巳 庚午 壬申 癸酉 癸亥 壬戌)",
        table: {"甲": "寅", "乙": "卯", "丙": "巳", "丁": "午", "戊": "巳", "己": "午", "庚": "申", "辛": "酉", "壬": "亥", "癸": "戌"}},
      {name: "流霞", by: ["day.stem"], find: "branch", source: "common practice",
        table: {"甲": "酉", "乙": "戌", "丙": "未", "丁": "申", "戊": "巳", "己": "午", "庚": "辰", "辛": "卯", "壬": "亥", "癸": "寅"}},
      {name: "飞刃", by: ["day.stem"], find: "branch", source: "common practice (the branch that clashes with 羊刃)",
        table: {"甲": "酉", "丙": "子", "戊": "子", "庚": "卯", "壬": "午"}},
      // By the year branch, among the branches.
      {name: "红鸾", by: ["year.branch"], find: "branch", source: "common practice",
        table: {"子": "卯", "丑": "寅", "寅": "丑", "卯": "子", "辰": "亥", "巳": "戌", "午": "酉", "未": "申", "申": "未", "酉": "午",
          "戌": "巳", "亥": "辰"}},
      {name: "天喜", by: ["year.branch"], find: "branch", source: "common practice (the branch opposite 红鸾)",
        table: {"子": "酉", "丑": "申", "寅": "未", "卯": "午", "辰": "巳", "巳": "辰", "午": "卯", "未": "寅", "申": "丑", "酉": "子",
          "戌": "亥", "亥": "戌"}},
      {name: "丧门", by: ["year.branch"], find: "branch", source: "common practice (two branches on)",
        table: {"子": "寅", "丑": "卯", "寅": "辰", "卯": "巳", "辰": "午", "巳": "未", "午": "申", "未": "酉", "申": "戌", "酉": "亥",
          "戌": "子", "亥": "丑"}},
      {name: "吊客", by: ["year.branch"], find: "branch", source: "common practice (two branches back)",
        table: {"子": "戌", "丑": "亥", "寅": "子", "卯": "丑", "辰": "寅", "巳": "卯", "午": "辰", "未": "巳", "申": "午", "酉": "未",
          "戌": "申", "亥": "酉"}},
      {name: "勾煞", by: ["year.branch"], find: "branch", source: "common practice (three branches on)",
        table: {"子": "卯", "丑": "辰", "寅": "巳", "卯": "午", "辰": "未", "巳": "申", "午": "酉", "未": "戌", "申": "亥", "酉": "子",
          "戌": "丑", "亥": "寅"}},
      {name: "绞煞", by: ["year.branch"], find: "branch", source: "common practice (three branches back)",
        table: {"子": "酉", "丑": "戌", "寅": "亥", "卯": "子", "辰": "丑", "巳": "寅", "午": "卯", "未": "辰", "申": "巳", "酉": "午",
          "戌": "未", "亥": "申"}},
      // 元辰: the branch beside the one that clashes with the year's, after
      // it when the luck runs forward (阳男阴女), before it otherwise.
      {name: "元辰", by: ["year.branch"], find: "branch", when: "forward", source: "common practice",
        table: {"子": "未", "丑": "申", "寅": "酉", "卯": "戌", "辰": "亥", "巳": "子", "午": "丑", "未": "寅", "申": "卯", "酉": "辰",
          "戌": "巳", "亥": "午"}},
      {name: "元辰", by: ["year.branch"], find: "branch", when: "backward", source: "common practice",
        table: {"子": "巳", "丑": "午", "寅": "未", "卯": "申", "辰": "酉", "巳": "戌", "午": "亥", "未": "子", "申": "丑", "酉": "寅",
          "戌": "卯", "亥": "辰"}},
      // By the year branch or the day branch.
      {name: "天罗", by: ["year.branch", "day.branch"], find: "branch", source: "common practice", table: {"戌": "亥", "亥": "戌"}},
      {name: "地网", by: ["year.branch", "day.branch"], find: "branch", source: "common practice", table: {"辰": "巳", "巳": "辰"}},
      // The branches either side of a corner of the twelve (丑寅, 辰巳, 未申, 戌亥).
      {name: "隔角", by: ["day.branch"], find: "branch", source: "common practice",
        table: {"丑": "寅", "寅": "丑", "辰": "巳", "巳": "辰", "未": "申", "申": "未", "戌": "亥", "亥": "戌"}},
      // By the month branch.
      {name: "天德合", by: ["month.branch"], find: "any", source: "common practice (the partner of 天德 by 五合 or 六合)",
        table: {"寅": "壬", "卯": "巳", "辰": "丁", "巳": "丙", "午": "寅", "未": "己", "申": "戊", "酉": "亥", "戌": "辛",
          "亥": "庚", "子": "申", "丑": "乙"}},
      {name: "月德合", by: ["month.branch"], find: "stem", source: "common practice (the partner of 月德 by 五合)",
        table: {"寅午戌": "辛", "申子辰": "丁", "亥卯未": "己", "巳酉丑": "乙"}},
      {name: "德秀贵人", by: ["month.branch"], find: "stem", source: "common practice",
        table: {"寅午戌": "丙丁戊癸", "申子辰": "壬癸戊己丙辛甲", "巳酉丑": "庚辛乙", "亥卯未": "甲乙丁壬"}},
      {name: "血刃", by: ["month.branch"], find: "branch", source: "common practice",
        table: {"寅": "丑", "卯": "未", "辰": "寅", "巳": "申", "午": "卯", "未": "酉", "申": "辰", "酉": "戌", "戌": "巳",
          "亥": "亥", "子": "午", "丑": "子"}},
      {name: "童子煞", by: ["month.branch"], find: "branch", on: ["day", "hour"], source: "common practice (by the season)",
        table: {"寅卯辰申酉戌": "寅子", "巳午未亥子丑": "卯未辰"}},
      {name: "天赦", by: ["month.branch"], find: "pillar", on: ["day"], source: "common practice",
        table: {"寅卯辰": "戊寅", "巳午未": "甲午", "申酉戌": "戊申", "亥子丑": "甲子"}},
      {name: "四废", by: ["month.branch"], find: "pillar", on: ["day"], source: "common practice",
        table: {"寅卯辰": "庚申辛酉", "巳午未": "壬子癸亥", "申酉戌": "甲寅乙卯", "亥子丑": "丙午丁巳"}},
      // By the pillars themselves.
      {name: "三奇贵人", by: ["year.stems", "month.stems"], find: "key", source: "common practice (in order, from the year or the month)",
        table: {"甲戊庚 乙丙丁 壬癸辛": ""}},
      {name: "金神", by: ["day.pillar", "hour.pillar"], find: "key", source: "common practice", table: {"乙丑 己巳 癸酉": ""}},
      {name: "孤鸾", by: ["day.pillar"], find: "key", source: "common practice", table: {"乙巳 丁巳 辛亥 戊申 甲寅 壬子 丙午 戊午": ""}},
      {name: "九丑", by: ["day.pillar"], find: "key", source: "common practice", table: {"丁酉 戊子 戊午 己卯 己酉 辛卯 辛酉 壬子 壬午": ""}},
      {name: "八专", by: ["day.pillar"], find: "key", source: "common practice", table: {"甲寅 乙卯 丁未 戊戌 己未 庚申 辛酉 癸丑": ""}},
      {name: "日德", by: ["day.pillar"], find: "key", source: "common practice", table: {"甲寅 丙辰 戊辰 庚辰 壬戌": ""}},
      {name: "十灵日", by: ["day.pillar"], find: "key", source: "common practice",
        table: {"甲辰 乙亥 丙辰 丁酉 戊午 庚戌 庚寅 辛亥 壬寅 癸未": ""}},
      {name: "六秀日", by: ["day.pillar"], find: "key", source: "common practice", table: {"丙午 丁未 戊子 戊午 己丑 己未": ""}}
    ];

    return [
      {name: "常用", rows: usual},
      {name: "全", rows: usual.concat(more)}
      // (a new set: a comma, then {name: …, rows: […]}, above this line)
    ];

  }

  // The variants, each named, for the rows the books give differently: a
  // set's rows of these names take these fields instead; `self: false`
  // keeps every key pillar from finding itself (a 神煞 looked up by the day
  // stem is then found on the other three pillars only). Added to a set's
  // name with "+": 全+阴刃前+不自见.
  function variants() {
    return [
      {name: "贵人日干", about: "天乙贵人、太极贵人只按日干查",
        rows: {"天乙贵人": {by: ["day.stem"]}, "太极贵人": {by: ["day.stem"]}}},
      {name: "阴刃前", about: "阴干也有羊刃，在禄的前一位（乙辰 丁未 己未 辛戌 癸丑）",
        rows: {"羊刃": {table: {"甲": "卯", "乙": "辰", "丙": "午", "丁": "未", "戊": "午", "己": "未", "庚": "酉", "辛": "戌", "壬": "子",
          "癸": "丑"}}, "飞刃": {table: {"甲": "酉", "乙": "戌", "丙": "子", "丁": "丑", "戊": "子", "己": "丑", "庚": "卯", "辛": "辰",
          "壬": "午", "癸": "未"}}}},
      {name: "阴刃后", about: "阴干也有羊刃，在禄的后一位（乙寅 丁巳 己巳 辛申 癸亥）",
        rows: {"羊刃": {table: {"甲": "卯", "乙": "寅", "丙": "午", "丁": "巳", "戊": "午", "己": "巳", "庚": "酉", "辛": "申", "壬": "子",
          "癸": "亥"}}, "飞刃": {table: {"甲": "酉", "乙": "申", "丙": "子", "丁": "亥", "戊": "子", "己": "亥", "庚": "卯", "辛": "寅",
          "壬": "午", "癸": "巳"}}}},
      {name: "红艳乙午", about: "乙日的红艳在午",
        rows: {"红艳": {table: {"甲": "午", "乙": "午", "丙": "寅", "丁": "未", "戊": "辰", "己": "辰", "庚": "戌", "辛": "酉", "壬": "子",
          "癸": "申"}}}},
      {name: "灾煞年支", about: "灾煞只按年支查", rows: {"灾煞": {by: ["year.branch"]}}},
      {name: "不自见", about: "查法所依的柱不查自身", self: false}
    ];
  }

  return {sets: sets, variants: variants};
});
