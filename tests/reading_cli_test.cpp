// velmora-query's readings end to end: --relations, --shensha [SET],
// --year N and --month K, as JSON and as lines, with the chart of 1985-02-23
// 15:00 (乙丑 戊寅 癸巳 庚申, a man: the decades run backward from 丁丑,
// the first from 1991) checked by hand.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli_run.h"

namespace {

using nlohmann::json;

using velmora::test::CliRun;
using velmora::test::RunCli;

json Json(std::vector<std::string> args) {
  args.insert(args.begin(), "--json");
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return json::parse(run.out);
}

// A relation as "type element member member …", a member as "day.stem".
std::string Said(const json& relation) {
  std::string text = relation["type"].get<std::string>();
  text.append(" ").append(relation["element"].is_null() ? std::string("-") : relation["element"].get<std::string>());
  for (const json& m : relation["members"]) {
    text.append(" ").append(m["pillar"].get<std::string>()).append(".").append(m["part"].get<std::string>());
  }
  return text;
}

std::vector<std::string> SaidAll(const json& relations) {
  std::vector<std::string> all;
  for (const json& r : relations) all.push_back(Said(r));
  return all;
}

// Every relation within 乙丑 戊寅 癸巳 庚申, found by hand from the tables in
// docs/calendar.md: the stems 乙庚 and 戊癸 combine; 巳申 is a 六合 and a
// 六破; 丑 and 巳 are the ends of 巳酉丑 without 酉 (拱合); 寅申 clash; 寅巳申
// are all there (三刑, which covers the pairs' 相刑); 寅巳 harm each other.
// No 相冲 of stems, no 三合, 半合 or 三会, no 自刑.
const std::vector<std::string> kWithin = {
    "五合 金 year.stem hour.stem",    "五合 火 month.stem day.stem",     "六合 水 day.branch hour.branch",
    "拱合 金 year.branch day.branch", "六冲 - month.branch hour.branch", "三刑 - month.branch day.branch hour.branch",
    "六害 - month.branch day.branch", "六破 - day.branch hour.branch",
};

// The 神煞 of the set 常用 on each pillar, found by hand: year stem 乙, day
// stem 癸, year branch 丑 and day branch 巳 (both of 巳酉丑), month branch 寅.
// 天乙 (乙: 子申, 癸: 卯巳) on 巳 and 申; 国印 (癸: 申); 太极 (乙: 子午, 癸: 巳申);
// 金舆 (癸: 寅); 红艳 (癸: 申); 华盖 丑, 劫煞 寅, 亡神 申 (巳酉丑); 孤辰 寅
// (亥子丑); 天医 丑 (寅月); 阴阳差错 (the day 癸巳). None of 文昌 (乙午 癸卯),
// 禄神 (癸子), 羊刃, 驿马 亥, 桃花 午, 将星 酉, 灾煞 卯, 寡宿 戌, 天德 丁, 月德 丙,
// 魁罡, 十恶大败.
const std::vector<std::vector<std::string>> kShensha = {
    {"华盖", "天医"},
    {"金舆", "劫煞", "孤辰"},
    {"天乙贵人", "太极贵人", "阴阳差错"},
    {"天乙贵人", "国印贵人", "太极贵人", "红艳", "亡神"},
};

TEST(ReadingCli, TheChartOf1985WithEveryRelationAndShenshaCheckedByHand) {
  const json facts = Json({"--chart", "--gender", "male", "--relations", "--shensha", "1985", "2", "23", "15"});
  const json& chart = facts["chart"];
  EXPECT_EQ(chart["shensha_set"], "常用");
  EXPECT_EQ(facts["basis"]["conventions"]["shensha"], "常用");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(chart["pillars"][i]["shensha"], json(kShensha[i])) << i;
  // Within the chart, then against the running decade and year: this year's.
  const std::vector<std::string> all = SaidAll(chart["relations"]);
  ASSERT_GE(all.size(), kWithin.size());
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + long(kWithin.size())), kWithin);
  const std::chrono::year_month_day today{
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now() + std::chrono::hours(8))};
  const int year = int(today.year());
  EXPECT_EQ(chart["running"]["year"], year);
  // The same as when that year is asked for.
  const json asked =
      Json({"--chart", "--gender", "male", "--relations", "--year", std::to_string(year), "1985", "2", "23", "15"});
  EXPECT_EQ(asked["chart"]["relations"], chart["relations"]);
}

TEST(ReadingCli, AgainstTheDecadeAndYearOf2026CheckedByHand) {
  const json facts = Json({"--chart", "--gender", "male", "--relations", "--year", "2026", "1985", "2", "23", "15"});
  const json& chart = facts["chart"];
  // 2026 is 丙午, in the fourth decade (2021-2030): 丁丑 丙子 乙亥 甲戌.
  EXPECT_EQ(chart["running"], json::parse(R"({"year":2026,"decade":"甲戌","annual":"丙午"})"));
  std::vector<std::string> expected = kWithin;
  // 庚 (hour) and 甲 (decade) clash; 寅 (month) 戌 (decade) 午 (year) are the
  // whole 寅午戌; 丑 punishes 戌; 丑午 harm. 戌午 alone (半合) is between the
  // decade and the year, not the chart: not listed.
  for (const char* r : {"相冲 - hour.stem decade.stem", "三合 火 month.branch decade.branch annual.branch",
                        "相刑 - year.branch decade.branch", "六害 - year.branch annual.branch"}) {
    expected.push_back(r);
  }
  EXPECT_EQ(SaidAll(chart["relations"]), expected);
  // No 神煞 asked: none given.
  EXPECT_FALSE(chart.contains("shensha_set"));
  EXPECT_FALSE(chart["pillars"][0].contains("shensha"));
  // The 流年.
  const json& flow = facts["flow"];
  EXPECT_EQ(flow["year"], 2026);
  EXPECT_EQ(flow["pillar"], "丙午");
  EXPECT_EQ(flow["decade"], "甲戌");
  EXPECT_TRUE(flow["days"].is_null());
  ASSERT_EQ(flow["months"].size(), 12u);
  EXPECT_EQ(flow["months"][0]["pillar"], "庚寅");
  EXPECT_EQ(flow["months"][0]["from"], "2026-02-04 04:03");
  EXPECT_EQ(flow["months"][0]["to"], flow["months"][1]["from"]);
  // 庚寅 against the chart: 乙庚 五合; 申寅 六冲; 巳申寅 三刑; 巳寅 六害.
  EXPECT_EQ(
      SaidAll(flow["months"][0]["relations"]),
      (std::vector<std::string>{"五合 金 year.stem monthly.stem", "六冲 - hour.branch monthly.branch",
                                "三刑 - day.branch hour.branch monthly.branch", "六害 - day.branch monthly.branch"}));
  EXPECT_EQ(SaidAll(flow["relations"]),
            std::vector<std::string>(expected.begin() + long(kWithin.size()), expected.end()));
}

TEST(ReadingCli, TheDaysOfAMonth) {
  const json facts = Json({"--chart", "--year", "2026", "--month", "3", "1985", "2", "23", "15"});
  const json& flow = facts["flow"];
  EXPECT_EQ(flow["month"], 3);
  EXPECT_TRUE(flow["decade"].is_null());  // no sex, no luck
  ASSERT_EQ(flow["days"].size(), 30u);
  EXPECT_EQ(flow["days"][0], json::parse(R"({"date":"2026-04-05","pillar":"己酉"})"));
  EXPECT_EQ(flow["days"][29], json::parse(R"({"date":"2026-05-04","pillar":"戊寅"})"));
  // The 壬辰 month joins the year's relations: 申辰 拱合, 丑辰 六破.
  const std::vector<std::string> rs = SaidAll(flow["relations"]);
  EXPECT_NE(std::find(rs.begin(), rs.end(), "拱合 水 hour.branch monthly.branch"), rs.end());
  EXPECT_NE(std::find(rs.begin(), rs.end(), "六破 - year.branch monthly.branch"), rs.end());
}

TEST(ReadingCli, LinesAfterTheResult) {
  const CliRun plain = RunCli({"--relations", "1985", "2", "23", "15"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_NE(
      plain.out.find(
          "\n刑冲合会（四柱）：乙庚五合（金）：年干、时干；戊癸五合（火）：月干、日干；巳申六合（水）：日支、时支；"
          "丑巳拱合（金）：年支、日支；寅申六冲：月支、时支；寅巳申三刑：月支、日支、时支；寅巳六害：月支、日支；"
          "巳申六破：日支、时支\n"),
      std::string::npos)
      << plain.out;
  const CliRun chart = RunCli({"--chart", "--gender", "male", "--shensha", "--relations", "--year", "2026", "--month",
                               "3", "1985", "2", "23", "15"});
  ASSERT_EQ(chart.exit_code, 0) << chart.err;
  for (const char* line :
       {"\n神煞（常用）：年柱 华盖、天医；月柱 金舆、劫煞、孤辰；日柱 天乙贵人、太极贵人、阴阳差错；时柱 "
        "天乙贵人、国印贵人、太极贵人、红艳、亡神\n",
        "\n刑冲合会（2026年　大运甲戌　流年丙午）：庚甲相冲：时干、大运干；寅戌午三合（火）：月支、大运支、流年支；丑戌"
        "相刑：年支、"
        "大运支；丑午六害：年支、流年支\n",
        "\n流年：2026年 丙午（大运甲戌）\n", "\n流月 3　辰月 壬辰　2026-04-05 02:40 至 2026-05-05 19:49　与命盘：",
        "\n04-05 己酉　04-06 庚戌　04-07 辛亥　04-08 壬子　04-09 癸丑　04-10 甲寅　04-11 乙卯\n"}) {
    EXPECT_NE(chart.out.find(line), std::string::npos) << line;
  }
  // A set named after --shensha, glued or apart.
  EXPECT_EQ(RunCli({"--shensha=常用", "1985", "2", "23", "15"}).exit_code, 0);
  EXPECT_EQ(RunCli({"--shensha", "常用", "1985", "2", "23", "15"}).exit_code, 0);
}

TEST(ReadingCli, RefusesWhatItCannotRead) {
  const CliRun unknown = RunCli({"--chart", "--shensha", "没有", "1985", "2", "23", "15"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("不认识的神煞规则“没有”。可用的有：常用、全。"), std::string::npos) << unknown.err;
  // Bytes that are not UTF-8 are shown as U+FFFD, in a set of 神煞 or of relations.
  for (const char* glued : {"--shensha=\x80", "--shensha=\x81x", "--shensha=\x82", "--shensha=\xFF", "--relations=\x80",
                            "--relations=\xFF"}) {
    const CliRun bytes = RunCli({glued, "1985", "2", "23", "15"});
    EXPECT_EQ(bytes.exit_code, 2) << glued;
    EXPECT_TRUE(bytes.err.starts_with("不认识的")) << bytes.err;
    EXPECT_NE(bytes.err.find("“\xEF\xBF\xBD"), std::string::npos) << bytes.err;
  }
  EXPECT_EQ(RunCli({"--year", "1644", "1985", "2", "23", "15"}).exit_code, 2);
  EXPECT_EQ(RunCli({"--year", "2201", "1985", "2", "23", "15"}).exit_code, 2);
  EXPECT_EQ(RunCli({"--year", "2026", "--month", "13", "1985", "2", "23", "15"}).exit_code, 2);
  const CliRun alone = RunCli({"--month", "3", "1985", "2", "23", "15"});
  EXPECT_EQ(alone.exit_code, 2);
  EXPECT_NE(alone.err.find("--month 只与 --year 同用。"), std::string::npos) << alone.err;
}

// The school options: each chosen by name, refused by name, and only where
// it means something.
TEST(ReadingCli, SchoolOptions) {
  const CliRun whole = RunCli({"--json", "--chart", "--gender", "male", "--luck-reckoning", "whole-minutes",
                               "--decades", "8", "--luck-month-end", "roll", "1985", "2", "23", "15"});
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const json facts = json::parse(whole.out);
  EXPECT_EQ(facts["chart"]["luck"]["span"]["minutes"], 0);
  EXPECT_EQ(facts["chart"]["luck"]["decades"].size(), 9u);
  EXPECT_EQ(facts["basis"]["conventions"]["luck"], "whole-minutes");
  EXPECT_EQ(facts["basis"]["conventions"]["luck_month_end"], "roll");
  EXPECT_EQ(facts["basis"]["conventions"]["luck_decades"], 8);
  // 全 for the relations, glued or apart, and 午未 as 火.
  const CliRun full = RunCli({"--relations", "全", "--wuwei", "火", "1985", "2", "23", "15"});
  ASSERT_EQ(full.exit_code, 0) << full.err;
  EXPECT_NE(full.out.find("\n刑冲合会（全·午未合火，四柱）："), std::string::npos) << full.out;
  EXPECT_NE(full.out.find("丑寅暗合（土）：年支、月支"), std::string::npos) << full.out;
  EXPECT_EQ(RunCli({"--relations=全", "1985", "2", "23", "15"}).out,
            RunCli({"--relations", "全", "1985", "2", "23", "15"}).out);
  // The usual set is today's lines exactly.
  EXPECT_EQ(RunCli({"--relations", "常用", "1985", "2", "23", "15"}).out,
            RunCli({"--relations", "1985", "2", "23", "15"}).out);
  // A 流日 with its hours.
  const CliRun day =
      RunCli({"--chart", "--relations", "--year", "2026", "--month", "3", "--day", "3", "1985", "2", "23", "15"});
  ASSERT_EQ(day.exit_code, 0) << day.err;
  EXPECT_NE(day.out.find("\n流日：第3天 2026-04-07 辛亥\n流时：子时 戊子（23:00—01:00）"), std::string::npos)
      << day.out;
  EXPECT_NE(day.out.find("流年与命盘（连同流月壬辰、流日辛亥）："), std::string::npos) << day.out;
  // Refused: unknown names, and options without what they need.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--chart", "--luck-reckoning", "days", "1985", "2", "23", "15"},
           {"--luck-reckoning", "shichen", "1985", "2", "23", "15"},
           {"--chart", "--luck-month-end", "end", "1985", "2", "23", "15"},
           {"--chart", "--decades", "13", "1985", "2", "23", "15"},
           {"--chart", "--decades", "7", "1985", "2", "23", "15"},
           {"--wuwei", "火", "1985", "2", "23", "15"},
           {"--relations", "--wuwei", "水", "1985", "2", "23", "15"},
           {"--year", "2026", "--day", "3", "1985", "2", "23", "15"},
           {"--year", "2026", "--month", "3", "--day", "31", "1985", "2", "23", "15"},
           {"--relations", "多", "1985", "2", "23", "15"},
           {"--shensha", "全+阴刃", "1985", "2", "23", "15"},
           {"--shensha-sets", "1985", "2", "23", "15"},
       }) {
    const CliRun refused = RunCli(args);
    EXPECT_EQ(refused.exit_code, 2) << args[1] << " " << refused.out;
    EXPECT_FALSE(refused.err.empty()) << args[1];
  }
}

TEST(ReadingCli, ShenshaSetsAreListed) {
  const CliRun listed = RunCli({"--shensha-sets", "--json"});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const json sets = json::parse(listed.out);
  ASSERT_EQ(sets["sets"].size(), 2u);
  EXPECT_EQ(sets["sets"][0]["name"], "常用");
  EXPECT_EQ(sets["sets"][0]["rows"].size(), 23u);
  EXPECT_EQ(sets["sets"][1]["name"], "全");
  EXPECT_EQ(sets["sets"][1]["rows"][0],
            json::parse(R"({"name":"天乙贵人","key":"year.stem day.stem",)"
                        R"("source":"《三命通会》 (usually traced); the table common practice"})"));
  EXPECT_GE(sets["variants"].size(), 6u);
  const CliRun text = RunCli({"--shensha-sets"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("神煞规则集 全（56 条）：\n"), std::string::npos) << text.out;
}

}  // namespace
