// The almanac's lines: a day's, every item on a line of its own, then its
// twelve hours; and a month's, one line per day with its key items. An empty
// list is written 无. Each line is joined from its parts once: the engine
// keeps every string it makes, so a line built by adding part after part
// would cost one string per part.
define("almanac_text", [], function () {
  "use strict";

  function list(items) { return items.length ? items.join("、") : "无"; }

  function dateText(g) { return g.year + "年" + g.month + "月" + g.day + "日"; }

  function lunarText(l) { return l.year_name + "年" + (l.leap ? "闰" : "") + l.month_name + l.day_name; }

  function festivalText(f) { return f.time ? f.name + "（" + f.time + "）" : f.name; }

  function godText(g) { return [g.name, "（", g.kind, "）"].join(""); }

  function clashText(c) { return ["冲", c.animal, "（", c.pillar, "）煞", c.sha].join(""); }

  // The lines of one day's facts.
  function dayLines(v) {
    var a = v.almanac, p = v.pillars, d = a.directions, m = a.mansion, s = a.season, seasons = [];
    if (s.nine) seasons.push(s.nine);
    if (s.dog) seasons.push(s.dog);
    if (s.plum) seasons.push(s.plum);
    var moon = a.moon.phase;
    for (var i = 0; i < a.moon.events.length; i++) moon += "　" + a.moon.events[i].name + " " + a.moon.events[i].time;
    var lines = ["黄历：" + dateText(v.gregorian) + "（" + v.gregorian.weekday + "）",
      "农历：" + lunarText(v.lunar) + "日",
      "干支：" + p.year + "年　" + p.month + "月　" + p.day + "日（年按立春，月按节）",
      "建除：" + a.duty + "日　值神：" + godText(a.day_god),
      "二十八宿：" + m.name + m.seven + m.animal + "（" + m.luck + "）",
      "九星：年" + a.nine_star.year + "　月" + a.nine_star.month + "　日" + a.nine_star.day,
      "彭祖百忌：" + a.pengzu.join("　"),
      "冲煞：" + clashText(a.clash),
      "胎神：" + a.fetus,
      "方位：喜神" + d.joy + "　福神" + d.fortune + "　财神" + d.wealth + "　阳贵" + d.yang_noble + "　阴贵" + d.yin_noble,
      "物候：" + a.phenology.term + a.phenology.pentad + "　" + a.phenology.name,
      "月相：" + moon,
      "时令：" + list(seasons),
      "节日：" + list(a.festivals.map(festivalText)),
      "宜：" + list(a.good),
      "忌：" + list(a.bad),
      "吉神宜趋：" + list(a.gods.good),
      "凶煞宜忌：" + list(a.gods.bad)];
    // What the uncertainty of ΔT leaves open, under the lunar date.
    if (a.uncertain) lines.splice(2, 0, "存疑：" + a.uncertain_reason);
    for (var h = 0; h < a.hours.length; h++) {
      var x = a.hours[h], c = x.clash;
      lines.push([x.branch, "时 ", x.pillar, "　", x.god.name, "（", x.god.kind, "）　冲", c.animal, "（", c.pillar, "）煞",
        c.sha, "　宜：", list(x.good), "　忌：", list(x.bad)].join(""));
    }
    lines.push("宜忌依据：" + a.set);
    return lines;
  }

  // One line per day of a month: the date, the lunar day, the day pillar,
  // the duty and god, the festivals and term, 宜 and 忌.
  function monthLines(days) {
    return days.map(function (v) {
      var a = v.almanac, g = v.gregorian, f = a.festivals.map(function (x) { return x.name; });
      return [g.month, "月", g.day, "日　", v.lunar.leap ? "闰" : "", v.lunar.month_name, v.lunar.day_name, "　",
        v.pillars.day, "日　", a.duty, "　", a.day_god.name, "（", a.day_god.kind, "）", f.length ? "　" + f.join("、") : "",
        "　宜：", list(a.good), "　忌：", list(a.bad), a.uncertain ? "　存疑" : ""].join("");
    });
  }

  return {dayLines: dayLines, monthLines: monthLines, list: list};
});
