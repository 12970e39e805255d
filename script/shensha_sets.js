// The sets of 神煞 rules, as data alone. A set is a name and its rows, in
// the order the answer lists what they find. A row:
//   name   the 神煞
//   by     the keys: which pillar's stem, branch or whole pillar is looked
//          up ("year.stem", "day.branch", "month.branch", "day.pillar", …);
//          with more than one key, what either finds is found
//   find   what is searched on all four pillars (the key's own included):
//          "branch" or "stem" for the table's targets among the branches or
//          the stems, "any" among both, "key" for the key pillar itself
//          when it is one of the table's keys
//   table  keys to targets: each character of a key (each pillar, two
//          characters, for a "pillar" key; spaces are ignored) gives every
//          character of its target
// A set of other rules (a school's variant, such as 庚 with 午寅 for
// 天乙贵人) is a new entry here with its own name, never an edit of another
// set. docs/calendar.md names each row's source.
define("shensha_sets", [], function () {
  "use strict";

  var sets = [
    {name: "常用", rows: [
      // By the year stem or the day stem, among the branches.
      {name: "天乙贵人", by: ["year.stem", "day.stem"], find: "branch",
        table: {"甲戊庚": "丑未", "乙己": "子申", "丙丁": "亥酉", "壬癸": "卯巳", "辛": "寅午"}},
      {name: "文昌贵人", by: ["year.stem", "day.stem"], find: "branch",
        table: {"甲": "巳", "乙": "午", "丙": "申", "丁": "酉", "戊": "申", "己": "酉", "庚": "亥", "辛": "子", "壬": "寅", "癸": "卯"}},
      {name: "国印贵人", by: ["year.stem", "day.stem"], find: "branch",
        table: {"甲": "戌", "乙": "亥", "丙": "丑", "丁": "寅", "戊": "丑", "己": "寅", "庚": "辰", "辛": "巳", "壬": "未", "癸": "申"}},
      {name: "太极贵人", by: ["year.stem", "day.stem"], find: "branch",
        table: {"甲乙": "子午", "丙丁": "卯酉", "戊己": "辰戌丑未", "庚辛": "寅亥", "壬癸": "巳申"}},
      // By the day stem, among the branches.
      {name: "禄神", by: ["day.stem"], find: "branch",
        table: {"甲": "寅", "乙": "卯", "丙": "巳", "丁": "午", "戊": "巳", "己": "午", "庚": "申", "辛": "酉", "壬": "亥", "癸": "子"}},
      {name: "羊刃", by: ["day.stem"], find: "branch",
        table: {"甲": "卯", "丙": "午", "戊": "午", "庚": "酉", "壬": "子"}},
      {name: "金舆", by: ["day.stem"], find: "branch",
        table: {"甲": "辰", "乙": "巳", "丙": "未", "丁": "申", "戊": "未", "己": "申", "庚": "戌", "辛": "亥", "壬": "丑", "癸": "寅"}},
      {name: "红艳", by: ["day.stem"], find: "branch",
        table: {"甲": "午", "乙": "申", "丙": "寅", "丁": "未", "戊": "辰", "己": "辰", "庚": "戌", "辛": "酉", "壬": "子", "癸": "申"}},
      // By the year branch or the day branch, through its 三合 group.
      {name: "驿马", by: ["year.branch", "day.branch"], find: "branch",
        table: {"申子辰": "寅", "寅午戌": "申", "巳酉丑": "亥", "亥卯未": "巳"}},
      {name: "桃花", by: ["year.branch", "day.branch"], find: "branch",
        table: {"申子辰": "酉", "寅午戌": "卯", "巳酉丑": "午", "亥卯未": "子"}},
      {name: "华盖", by: ["year.branch", "day.branch"], find: "branch",
        table: {"申子辰": "辰", "寅午戌": "戌", "巳酉丑": "丑", "亥卯未": "未"}},
      {name: "将星", by: ["year.branch", "day.branch"], find: "branch",
        table: {"申子辰": "子", "寅午戌": "午", "巳酉丑": "酉", "亥卯未": "卯"}},
      {name: "劫煞", by: ["year.branch", "day.branch"], find: "branch",
        table: {"申子辰": "巳", "寅午戌": "亥", "巳酉丑": "寅", "亥卯未": "申"}},
      {name: "亡神", by: ["year.branch", "day.branch"], find: "branch",
        table: {"申子辰": "亥", "寅午戌": "巳", "巳酉丑": "申", "亥卯未": "寅"}},
      {name: "灾煞", by: ["year.branch", "day.branch"], find: "branch",
        table: {"申子辰": "午", "寅午戌": "子", "巳酉丑": "卯", "亥卯未": "酉"}},
      // By the year branch, among the branches.
      {name: "孤辰", by: ["year.branch"], find: "branch",
        table: {"亥子丑": "寅", "寅卯辰": "巳", "巳午未": "申", "申酉戌": "亥"}},
      {name: "寡宿", by: ["year.branch"], find: "branch",
        table: {"亥子丑": "戌", "寅卯辰": "丑", "巳午未": "辰", "申酉戌": "未"}},
      // By the month branch.
      {name: "天德贵人", by: ["month.branch"], find: "any",
        table: {"寅": "丁", "卯": "申", "辰": "壬", "巳": "辛", "午": "亥", "未": "甲", "申": "癸", "酉": "寅", "戌": "丙",
          "亥": "乙", "子": "巳", "丑": "庚"}},
      {name: "月德贵人", by: ["month.branch"], find: "stem",
        table: {"寅午戌": "丙", "申子辰": "壬", "亥卯未": "甲", "巳酉丑": "庚"}},
      {name: "天医", by: ["month.branch"], find: "branch",
        table: {"寅": "丑", "卯": "寅", "辰": "卯", "巳": "辰", "午": "巳", "未": "午", "申": "未", "酉": "申", "戌": "酉",
          "亥": "戌", "子": "亥", "丑": "子"}},
      // By the day pillar itself.
      {name: "魁罡", by: ["day.pillar"], find: "key", table: {"庚辰 壬辰 戊戌 庚戌": ""}},
      {name: "阴阳差错", by: ["day.pillar"], find: "key",
        table: {"丙子 丁丑 戊寅 辛卯 壬辰 癸巳 丙午 丁未 戊申 辛酉 壬戌 癸亥": ""}},
      {name: "十恶大败", by: ["day.pillar"], find: "key",
        table: {"甲辰 乙巳 丙申 丁亥 戊戌 己丑 庚辰 辛巳 壬申 癸亥": ""}}
    ]}
    // (a new set: a comma, then {name: …, rows: […]}, above this line)
  ];

  return {sets: sets};
});
