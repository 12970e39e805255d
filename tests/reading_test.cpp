// The readings of a chart: the relations (script/relations.js) at the edges
// of every table (each pair, every 三合 and 三会 group, every kind of 刑),
// the 神煞 of the set 常用 (script/shensha_sets.js) row by row for two keys
// each, a set added as data alone and used, and the months and days of a
// year (script/flow.js).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "query/query_action.h"
#include "query/script_host.h"
#include "query/script_modules.h"
#include "query/text_codec.h"
#include "tests/query_test_support.h"

namespace velmora {
namespace {

using nlohmann::json;

const std::u16string kStems = u"甲乙丙丁戊己庚辛壬癸";
const std::u16string kBranches = u"子丑寅卯辰巳午未申酉戌亥";

int StemOf(const std::string& c) { return int(kStems.find(Utf8ToUtf16(c))); }
int BranchOf(const std::string& c) { return int(kBranches.find(Utf8ToUtf16(c))); }
// The index in the sixty of stem s over branch b (of one polarity).
int Pillar(int s, int b) { return (6 * s - 5 * b + 60) % 60; }

std::string Evaluate(const std::string& expression) {
  return testing::Evaluate({"relations", "shensha", "flow"}, expression);
}

// The relations among members whose stems and branches are the characters
// of `stems` and `branches` (positions 0-7: year, month, day, hour, decade,
// annual, monthly, daily), each "type element:positions", e.g.
// "三合水:0b1b2b", in the answer's order.
std::string Relations(const std::string& stems, const std::string& branches, int outside = -1,
                      bool joined_only = false) {
  const std::string code =
      "(function(){var R=need('relations'),tg='甲乙丙丁戊己庚辛壬癸',dz='子丑寅卯辰巳午未申酉戌亥',st='" + stems +
      "',br='" + branches +
      "',names=['year','month','day','hour','decade','annual','monthly','daily'],m=[];"
      "for(var i=0;i<br.length;i++)m.push({pillar:names[i],s:tg.indexOf(st.charAt(i)),b:dz.indexOf(br.charAt(i))});"
      "return R.relationsOf(m," +
      (outside < 0 ? std::string("undefined") : std::to_string(outside)) + (joined_only ? ",true" : "") +
      ").map(function(r){return r.type+(r.element||'')+':'+r.members.map(function(x){"
      "return names.indexOf(x.pillar)+(x.part=='stem'?'s':'b')}).join('')}).join(' ')})()";
  return Evaluate(code);
}

// Stems that make no relation among themselves, for branch tests.
const std::string kQuietStems = "甲甲甲甲甲甲甲甲";

TEST(Relations, StemPairs) {
  const char* five[][2] = {{"甲己", "土"}, {"乙庚", "金"}, {"丙辛", "水"}, {"丁壬", "木"}, {"戊癸", "火"}};
  for (const auto& [pair, element] : five) {
    const std::string p = pair;
    EXPECT_EQ(Relations(p, "子寅"), std::string("五合") + element + ":0s1s") << p;
    // Either order.
    EXPECT_EQ(Relations(p.substr(3) + p.substr(0, 3), "子寅"), std::string("五合") + element + ":0s1s") << p;
  }
  for (const char* pair : {"甲庚", "乙辛", "丙壬", "丁癸"}) EXPECT_EQ(Relations(pair, "子寅"), "相冲:0s1s") << pair;
  for (const char* quiet : {"甲乙", "甲甲", "甲戊", "庚壬"}) EXPECT_EQ(Relations(quiet, "子寅"), "") << quiet;
}

TEST(Relations, BranchPairs) {
  const char* six[][2] = {{"子丑", "土"}, {"寅亥", "木"}, {"卯戌", "火"},
                          {"辰酉", "金"}, {"巳申", "水"}, {"午未", "土"}};
  for (const auto& [pair, element] : six) {
    const std::string r = Relations("甲甲", pair);
    EXPECT_NE(r.find(std::string("六合") + element + ":0b1b"), std::string::npos) << pair << ": " << r;
  }
  for (const char* pair : {"子午", "丑未", "寅申", "卯酉", "辰戌", "巳亥"}) {
    EXPECT_NE(Relations("甲甲", pair).find("六冲:0b1b"), std::string::npos) << pair;
  }
  for (const char* pair : {"子未", "丑午", "寅巳", "卯辰", "申亥", "酉戌"}) {
    EXPECT_NE(Relations("甲甲", pair).find("六害:0b1b"), std::string::npos) << pair;
  }
  for (const char* pair : {"子酉", "丑辰", "寅亥", "卯午", "巳申", "未戌"}) {
    EXPECT_NE(Relations("甲甲", pair).find("六破:0b1b"), std::string::npos) << pair;
  }
  // A pair in several tables is each of them, in the answer's order.
  EXPECT_EQ(Relations("甲甲", "巳申"), "六合水:0b1b 相刑:0b1b 六破:0b1b");
  EXPECT_EQ(Relations("甲甲", "寅亥"), "六合木:0b1b 六破:0b1b");
  EXPECT_EQ(Relations("甲甲", "子卯"), "相刑:0b1b");
  EXPECT_EQ(Relations("甲甲", "子辰"), "半合水:0b1b");
  EXPECT_EQ(Relations("甲甲", "子寅"), "");
}

TEST(Relations, EveryThreeHarmonyGroup) {
  const char* groups[][2] = {{"申子辰", "水"}, {"亥卯未", "木"}, {"寅午戌", "火"}, {"巳酉丑", "金"}};
  for (const auto& [group, element] : groups) {
    const std::u16string g = Utf8ToUtf16(group);
    const std::string first = Utf16ToUtf8(g.substr(0, 1)), middle = Utf16ToUtf8(g.substr(1, 1)),
                      last = Utf16ToUtf8(g.substr(2, 1));
    const std::string e = element;
    // Complete: 三合, and its pairs are not listed again as 半合 or 拱合.
    const std::string whole = Relations(kQuietStems.substr(0, 9), group);
    EXPECT_NE(whole.find("三合" + e + ":0b1b2b"), std::string::npos) << group << ": " << whole;
    EXPECT_EQ(whole.find("半合"), std::string::npos) << whole;
    EXPECT_EQ(whole.find("拱合"), std::string::npos) << whole;
    // Two with the middle: 半合; the first and last: 拱合.
    EXPECT_NE(Relations("甲甲", first + middle).find("半合" + e + ":0b1b"), std::string::npos) << group;
    EXPECT_NE(Relations("甲甲", middle + last).find("半合" + e + ":0b1b"), std::string::npos) << group;
    EXPECT_NE(Relations("甲甲", last + first).find("拱合" + e + ":0b1b"), std::string::npos) << group;
    // In any order and between other pillars.
    EXPECT_NE(Relations(kQuietStems.substr(0, 12), last + "子" + first + middle).find("三合" + e), std::string::npos);
  }
  // Two of one branch with the other two: two 三合.
  EXPECT_EQ(Relations(kQuietStems.substr(0, 12), "申申子辰"), "三合水:0b2b3b 三合水:1b2b3b");
}

TEST(Relations, EveryDirectionalMeeting) {
  const char* groups[][2] = {{"寅卯辰", "木"}, {"巳午未", "火"}, {"申酉戌", "金"}, {"亥子丑", "水"}};
  for (const auto& [group, element] : groups) {
    EXPECT_NE(Relations(kQuietStems.substr(0, 9), group).find(std::string("三会") + element + ":0b1b2b"),
              std::string::npos)
        << group;
  }
  // Two of a group are no 三会.
  EXPECT_EQ(Relations("甲甲", "寅卯").find("三会"), std::string::npos);
}

TEST(Relations, EveryKindOfPunishment) {
  // 三刑, complete, covers its pairs' 相刑.
  EXPECT_EQ(Relations(kQuietStems.substr(0, 9), "寅巳申"), "六合水:1b2b 六冲:0b2b 三刑:0b1b2b 六害:0b1b 六破:1b2b");
  EXPECT_EQ(Relations(kQuietStems.substr(0, 9), "丑戌未"), "六冲:0b2b 三刑:0b1b2b 六破:1b2b");
  // Each 相刑 pair, either way round.
  for (const char* pair : {"寅巳", "巳寅", "巳申", "申寅", "丑戌", "戌未", "未丑", "子卯", "卯子"}) {
    EXPECT_NE(Relations("甲甲", pair).find("相刑:0b1b"), std::string::npos) << pair;
  }
  // 自刑 for 辰 午 酉 亥 only.
  for (const char* pair : {"辰辰", "午午", "酉酉", "亥亥"}) EXPECT_EQ(Relations("甲甲", pair), "自刑:0b1b") << pair;
  for (const char* pair : {"子子", "寅寅", "丑丑"}) EXPECT_EQ(Relations("甲甲", pair), "") << pair;
}

TEST(Relations, AgainstTheRunningPillarsOnlyThoseThatJoinThem) {
  // 乙丑 戊寅 癸巳 庚申 against the decade 甲戌 and the year 丙午.
  EXPECT_EQ(Relations("乙戊癸庚甲丙", "丑寅巳申戌午", 4),
            "五合金:0s3s 五合火:1s2s 六合水:2b3b 拱合金:0b2b 六冲:1b3b 三刑:1b2b3b 六害:1b2b 六破:2b3b "
            "相冲:3s4s 三合火:1b4b5b 相刑:0b4b 六害:0b5b");
  // The chart's own first, then those with the others, never those among
  // the others alone (午戌 半合, 甲丙 none); a pair of the chart stays
  // though a triple with the others covers it.
  EXPECT_EQ(Relations("甲甲甲甲甲甲", "申子卯卯辰午", 4),
            "半合水:0b1b 相刑:1b2b 相刑:1b3b 三合水:0b1b4b 六冲:1b5b 六害:2b4b 六害:3b4b 六破:2b5b 六破:3b5b");
  // Only those that join the chart with the others, as the 流年 and 流月 list them.
  EXPECT_EQ(Relations("乙戊癸庚甲丙", "丑寅巳申戌午", 4, true), "相冲:3s4s 三合火:1b4b5b 相刑:0b4b 六害:0b5b");
  EXPECT_EQ(Relations("甲甲甲甲甲甲", "申子卯卯辰午", 4, true),
            "三合水:0b1b4b 六冲:1b5b 六害:2b4b 六害:3b4b 六破:2b5b 六破:3b5b");
  // Three of the others with no member of the chart make nothing: no 三会.
  EXPECT_EQ(Relations("甲甲甲甲甲甲甲", "丑丑丑丑寅卯辰", 4), "六破:0b6b 六破:1b6b 六破:2b6b 六破:3b6b");
  // All of them among the six.
  EXPECT_NE(Relations("乙戊癸庚甲丙", "丑寅巳申戌午").find("五合金:0s3s"), std::string::npos);
}

// --- 神煞 -----------------------------------------------------------------

// The 神煞 of the four pillars (indices) by the set `set`, as four lists.
std::vector<std::vector<std::string>> Shensha(const std::vector<int>& p, const std::string& set = "常用") {
  const std::string text =
      Evaluate("JSON.stringify(need('shensha').shenshaOf([" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
               std::to_string(p[2]) + "," + std::to_string(p[3]) + "],need('shensha').setNamed('" + set + "')))");
  return json::parse(text).get<std::vector<std::vector<std::string>>>();
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A row of the set for one key, transcribed from the rules: the key (a
// stem, a branch or, for the day pillar's own rows, a pillar) and the
// targets it finds.
struct RowCase {
  const char* row;
  const char* by;  // "stem", "branch" (any of the row's key pillars), "month", "day.pillar"
  const char* key;
  const char* targets;  // stems or branches; "" for a day pillar's own row
};

const RowCase kRowCases[] = {
    {"天乙贵人", "stem", "甲", "丑未"},     {"天乙贵人", "stem", "辛", "寅午"},
    {"文昌贵人", "stem", "甲", "巳"},       {"文昌贵人", "stem", "癸", "卯"},
    {"国印贵人", "stem", "甲", "戌"},       {"国印贵人", "stem", "癸", "申"},
    {"太极贵人", "stem", "戊", "辰戌丑未"}, {"太极贵人", "stem", "壬", "巳申"},
    {"禄神", "day.stem", "甲", "寅"},       {"禄神", "day.stem", "癸", "子"},
    {"羊刃", "day.stem", "甲", "卯"},       {"羊刃", "day.stem", "壬", "子"},
    {"金舆", "day.stem", "甲", "辰"},       {"金舆", "day.stem", "癸", "寅"},
    {"红艳", "day.stem", "甲", "午"},       {"红艳", "day.stem", "癸", "申"},
    {"驿马", "branch", "申", "寅"},         {"驿马", "branch", "未", "巳"},
    {"桃花", "branch", "子", "酉"},         {"桃花", "branch", "亥", "子"},
    {"华盖", "branch", "辰", "辰"},         {"华盖", "branch", "卯", "未"},
    {"将星", "branch", "寅", "午"},         {"将星", "branch", "丑", "酉"},
    {"劫煞", "branch", "午", "亥"},         {"劫煞", "branch", "酉", "寅"},
    {"亡神", "branch", "戌", "巳"},         {"亡神", "branch", "未", "寅"},
    {"灾煞", "branch", "子", "午"},         {"灾煞", "branch", "巳", "卯"},
    {"孤辰", "year.branch", "子", "寅"},    {"孤辰", "year.branch", "戌", "亥"},
    {"寡宿", "year.branch", "亥", "戌"},    {"寡宿", "year.branch", "午", "辰"},
    {"天德贵人", "month", "寅", "丁"},      {"天德贵人", "month", "酉", "寅"},
    {"月德贵人", "month", "午", "丙"},      {"月德贵人", "month", "丑", "庚"},
    {"天医", "month", "寅", "丑"},          {"天医", "month", "子", "亥"},
    {"魁罡", "day.pillar", "庚辰", ""},     {"魁罡", "day.pillar", "戊戌", ""},
    {"阴阳差错", "day.pillar", "丙子", ""}, {"阴阳差错", "day.pillar", "癸亥", ""},
    {"十恶大败", "day.pillar", "甲辰", ""}, {"十恶大败", "day.pillar", "癸亥", ""},
};

TEST(Shensha, EachRowOfTheCommonSetForTwoKeys) {
  for (const RowCase& c : kRowCases) {
    const std::string row = c.row, by = c.by, key = c.key;
    SCOPED_TRACE(row + " " + key);
    if (by == "day.pillar") {
      const std::u16string k = Utf8ToUtf16(key);
      const int day = Pillar(StemOf(Utf16ToUtf8(k.substr(0, 1))), BranchOf(Utf16ToUtf8(k.substr(1, 1))));
      const auto found = Shensha({0, 0, day, 0});
      EXPECT_TRUE(Has(found[2], row));
      EXPECT_FALSE(Has(found[0], row));
      // 甲子 is in none of these rows.
      EXPECT_FALSE(Has(Shensha({day, day, 0, day})[2], row));
      continue;
    }
    // The key pillars all hold the key; the hour holds a target, then a
    // stem or branch that is not one.
    const bool stem_key = by == "stem" || by == "day.stem";
    const int k = stem_key ? StemOf(key) : BranchOf(key);
    const int keyed = stem_key ? Pillar(k, k % 2) : Pillar(k % 2, k);
    const std::u16string targets = Utf8ToUtf16(c.targets);
    for (std::size_t t = 0; t < targets.size(); ++t) {
      const int s = int(kStems.find(targets[t])), b = int(kBranches.find(targets[t]));
      const int hour = s >= 0 ? Pillar(s, s % 2) : Pillar(b % 2, b);
      const auto found = Shensha({keyed, keyed, keyed, hour});
      EXPECT_TRUE(Has(found[3], row)) << Utf16ToUtf8(targets.substr(t, 1));
    }
    // A target-free hour: a stem and a branch that are no target.
    int s = 0, b = 0;
    while (targets.find(kStems[s]) != std::u16string::npos) ++s;
    while (targets.find(kBranches[b]) != std::u16string::npos || b % 2 != s % 2) ++b;
    EXPECT_FALSE(Has(Shensha({keyed, keyed, keyed, Pillar(s, b)})[3], row));
  }
}

TEST(Shensha, KeysAreTheirOwnPillarsOnly) {
  // 孤辰 by the year branch: a day branch 子 finds nothing when the year's is 午.
  const int year = Pillar(0, 6), day = Pillar(0, 0), hour = Pillar(0, 2);
  EXPECT_FALSE(Has(Shensha({year, day, day, hour})[3], "孤辰"));
  EXPECT_TRUE(Has(Shensha({day, year, year, hour})[3], "孤辰"));
  // 禄神 by the day stem only: a year stem 甲 does not find 寅.
  EXPECT_FALSE(Has(Shensha({Pillar(0, 0), Pillar(1, 1), Pillar(1, 1), Pillar(2, 2)})[3], "禄神"));
  // 羊刃 has no row for the yin stems.
  for (int s = 1; s < 10; s += 2) {
    for (int b = 1; b < 12; b += 2)
      EXPECT_FALSE(Has(Shensha({Pillar(s, 1), 0, Pillar(s, 1), Pillar(s, b)})[3], "羊刃"));
  }
}

TEST(Shensha, TheChartOf1985IsAsCheckedByHand) {
  // 乙丑 戊寅 癸巳 庚申 (docs: the hand check in cli_test.cpp).
  const auto found = Shensha({1, 14, 29, 56});
  EXPECT_EQ(found[0], (std::vector<std::string>{"华盖", "天医"}));
  EXPECT_EQ(found[1], (std::vector<std::string>{"金舆", "劫煞", "孤辰"}));
  EXPECT_EQ(found[2], (std::vector<std::string>{"天乙贵人", "太极贵人", "阴阳差错"}));
  EXPECT_EQ(found[3], (std::vector<std::string>{"天乙贵人", "国印贵人", "太极贵人", "红艳", "亡神"}));
}

TEST(Shensha, AnUnknownSetIsRejectedByName) {
  EXPECT_EQ(Evaluate("need('shensha').setNamed('没有').rejected"), "不认识的神煞规则“没有”。可用的有：常用、全。");
  EXPECT_EQ(Evaluate("need('shensha').names.join()"), "常用,全");
}

// A name that is not UTF-8 reaches the rules as text, its bad bytes as
// U+FFFD, and is refused by name like any unknown one; a first byte of
// 0x80-0x82 or 0xFF would otherwise make it one of the engine's Symbols.
TEST(Shensha, ANameThatIsNotUtf8IsRefusedAsUnknown) {
  const QueryInput input{u"1985", u"2", u"23", u"15"};
  for (const std::string& name : {std::string("\x80"), std::string("\x81x"), std::string("\x82常用"),
                                  std::string("\xFF"), std::string("\xC0\xAF"), std::string("常\xE7\x94")}) {
    const std::string shown = Utf16ToUtf8(Utf8ToUtf16(name));
    for (const bool facts : {false, true}) {
      QueryOptions shensha;
      shensha.shensha_set = name;
      const QueryAnswer by_shensha = Ask(input, shensha, facts);
      EXPECT_FALSE(by_shensha.HasResult()) << name;
      EXPECT_EQ(by_shensha.error, "") << name;
      EXPECT_EQ(by_shensha.message, "不认识的神煞规则“" + shown + "”。可用的有：常用、全。") << name;
      QueryOptions relations;
      relations.relations = true;
      relations.relation_set = name;
      const QueryAnswer by_relations = Ask(input, relations, facts);
      EXPECT_FALSE(by_relations.HasResult()) << name;
      EXPECT_EQ(by_relations.error, "") << name;
      EXPECT_TRUE(by_relations.message.starts_with("不认识的刑冲合会规则集“" + shown + "”。")) << by_relations.message;
    }
  }
}

// The source of a script, read from the source tree.
std::string ScriptSource(const std::string& name) {
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/script/" + name + ".js", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Shensha, ASetAddedAsDataAloneIsUsed) {
  // The sets' file with one more set, written as data where the file says
  // a new one goes, loaded in the place of the built one.
  std::string source = ScriptSource("shensha_sets");
  const std::string marker = "    // (a new set:";
  const std::size_t at = source.find(marker);
  ASSERT_NE(at, std::string::npos);
  source.insert(at,
                "    ,{name: \"试验\", rows: [{name: \"试验煞\", by: [\"day.stem\"], find: \"branch\", "
                "table: {\"癸\": \"申\"}}]}\n");
  QueryOptions options;
  options.chart = true;
  options.shensha_set = "试验";
  std::vector<std::string_view> programs;
  for (const std::string_view program : ProgramsOfQuery(options, true)) {
    bool sets = false;
    for (const ScriptModule& module : ScriptModules())
      sets |= module.name == "shensha_sets" && module.bytecode == program;
    if (!sets) programs.push_back(program);
  }
  ASSERT_EQ(programs.size() + 1, ProgramsOfQuery(options, true).size());
  const Value request = RequestValue(testing::Input("1985", "2", "23", "15"), options, true);
  const ScriptResult result = RunScript(programs, source, "JSON.stringify(ask(" + ToJson(request) + "))");
  ASSERT_TRUE(result.error.empty()) << result.error;
  const json answer = json::parse(Utf16ToUtf8(result.text));
  const json& chart = answer["facts"]["chart"];
  EXPECT_EQ(chart["shensha_set"], "试验");
  EXPECT_EQ(chart["pillars"][3]["shensha"], json::array({"试验煞"}));
  EXPECT_EQ(chart["pillars"][0]["shensha"], json::array());
  EXPECT_EQ(answer["facts"]["basis"]["conventions"]["shensha"], "试验");
}

// --- 流年, 流月, 流日 --------------------------------------------------------

json Flow(const std::string& year, const std::string& month = "null") {
  const std::string text = Evaluate(
      "(function(){var F=need('flow'),T=need('time_formats'),S=need('stems_branches'),out=[];"
      "for(var k=1;k<=12;k++){var m=F.monthOf(" +
      year +
      ",k);out.push({pillar:S.pillarName(m.pillar),from:T.isoText(m.from),to:T.isoText(m.to)});}"
      "var K=" +
      month + ",days=K==null?null:F.daysOf(F.monthOf(" + year +
      ",K)).map(function(d){return d.date+' '+S.pillarName(d.pillar)});"
      "return JSON.stringify({pillar:S.pillarName(F.yearPillar(" +
      year + ")),months:out,days:days});})()");
  return json::parse(text);
}

TEST(Flow, TheMonthsOfAYearRunFromJieToJieFromItsLichun) {
  const json f = Flow("2026");
  EXPECT_EQ(f["pillar"], "丙午");
  ASSERT_EQ(f["months"].size(), 12u);
  // 五虎遁: a 丙 year's 寅 month is 庚寅; the twelfth is 辛丑.
  const char* pillars[] = {"庚寅", "辛卯", "壬辰", "癸巳", "甲午", "乙未",
                           "丙申", "丁酉", "戊戌", "己亥", "庚子", "辛丑"};
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(f["months"][k]["pillar"], pillars[k]) << k;
    if (k) {
      EXPECT_EQ(f["months"][k]["from"], f["months"][k - 1]["to"]) << k;
    }
  }
  // 立春 2026 at 04:02:xx, the first whole minute after it 04:03 (the
  // solar-term table's minute, as the 节令 line gives it), to the next 立春.
  EXPECT_EQ(f["months"][0]["from"], "2026-02-04 04:03");
  EXPECT_EQ(f["months"][11]["from"].get<std::string>().substr(0, 10), "2027-01-05");
  EXPECT_EQ(f["months"][11]["to"], Flow("2027")["months"][0]["from"]);
}

TEST(Flow, TheEdgesOfTheRange) {
  EXPECT_EQ(Flow("1901")["pillar"], "辛丑");
  EXPECT_EQ(Flow("1901")["months"][0]["pillar"], "庚寅");
  const json last = Flow("2050");
  EXPECT_EQ(last["pillar"], "庚午");
  EXPECT_EQ(last["months"][11]["to"].get<std::string>().substr(0, 7), "2051-02");
  // A 甲 year's 寅 month is 丙寅, a 戊 year's 甲寅.
  EXPECT_EQ(Flow("2024")["months"][0]["pillar"], "丙寅");
  EXPECT_EQ(Flow("2028")["months"][0]["pillar"], "甲寅");
}

TEST(Flow, TheDaysOfAMonthFromItsJieDayToTheDayBeforeTheNext) {
  const json f = Flow("2026", "3");
  // 清明 2026-04-05, 立夏 2026-05-05.
  ASSERT_EQ(f["days"].size(), 30u);
  EXPECT_EQ(f["days"][0], "2026-04-05 己酉");
  EXPECT_EQ(f["days"][29], "2026-05-04 戊寅");
  // 2000-01-01 was a 戊午 day; 1901-02-19 戊辰, day 0 of the calendar.
  const json first = Flow("1901", "1");
  EXPECT_EQ(first["days"][15], "1901-02-19 戊辰");
  const json y2000 = Flow("1999", "11");
  bool seen = false;
  for (const json& day : y2000["days"]) seen |= day == "2000-01-01 戊午";
  EXPECT_TRUE(seen) << y2000["days"].dump();
}

}  // namespace
}  // namespace velmora
