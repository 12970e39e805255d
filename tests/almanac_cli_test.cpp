// velmora-query --almanac end to end: a day as lines and as JSON (empty
// lists as 无 and []), a month one line per day, a batch of days with a bad
// line, and the usage errors.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli_run.h"

namespace {

using nlohmann::json;
using velmora::test::CliRun;
using velmora::test::Lines;
using velmora::test::RunCli;

TEST(AlmanacCli, ADayAsLinesAndAsJson) {
  // The zero-padded "04" is accepted; the day's text has 31 lines, with 宜 and 忌 at indexes 14 and
  // 15, and an empty 宜 list printed as 无.
  const CliRun text = RunCli({"--almanac", "1989", "04", "10"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[1], "农历：己巳年三月初五日");
  EXPECT_EQ(lines[14], "宜：无");
  EXPECT_EQ(lines[15], "忌：诸事不宜");
  const CliRun facts = RunCli({"--almanac", "--json", "1989", "4", "10"});
  ASSERT_EQ(facts.exit_code, 0) << facts.err;
  const json day = json::parse(facts.out);
  // The input is echoed as the strings given, so this unpadded run shows "4", not "04".
  EXPECT_EQ(day["input"], json::parse(R"({"year":"1989","month":"4","day":"10"})"));
  EXPECT_EQ(day["almanac"]["good"], json::array());
  EXPECT_EQ(day["almanac"]["duty"], "成");
  // There are twelve hour entries, one for each 时辰 from 子 to 亥.
  EXPECT_EQ(day["almanac"]["hours"].size(), 12u);
  EXPECT_EQ(day["almanac"]["uncertain"], false);
  EXPECT_EQ(day["almanac"]["uncertain_reason"], nullptr);
}

// The wide range: a Qing day, and a day ΔT leaves open, in a batch.
TEST(AlmanacCli, TheWideRangeInABatch) {
  // Four input lines give four JSON objects. The fourth date lies one day past the range's end, so
  // it becomes an error object while the run still exits with 0.
  const CliRun run = RunCli({"--batch", "--almanac", "--json"}, "1711 9 25\n2150 3 21\n2200 12 31\n2201 1 1\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> objects = Lines(run.out);
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(json::parse(objects[0])["pillars"], json::parse(R"({"year":"辛卯","month":"丁酉","day":"庚午"})"));
  EXPECT_EQ(json::parse(objects[0])["lunar"]["day_name"], "十三");
  EXPECT_EQ(json::parse(objects[1])["almanac"]["uncertain"], true);
  EXPECT_EQ(json::parse(objects[2])["lunar"]["day_name"], "廿五");
  EXPECT_EQ(json::parse(objects[3])["error"], "日期应在1645年1月28日至2200年12月31日之间。");
  const CliRun text = RunCli({"--almanac", "2150", "3", "21"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  // rfind(prefix, 0) == 0 checks that the line starts with the prefix, because the reason
  // continues beyond it.
  EXPECT_EQ(
      Lines(text.out)[2].rfind("存疑：节气：春分在2150-03-21 00:04:17，距子夜不及其时刻的不确定度（ΔT，±6分钟）", 0),
      0u)
      << Lines(text.out)[2];
}

TEST(AlmanacCli, AMonthOneLinePerDay) {
  const CliRun run = RunCli({"--almanac", "2024", "2"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // February 2024 has 29 days, so 29 lines; index 9 is 10 February, 春节.
  ASSERT_EQ(lines.size(), 29u);
  // Only the part before the 宜 column is compared.
  EXPECT_EQ(lines[9].substr(0, lines[9].find("　宜")), "2月10日　正月初一　甲辰日　满　金匮（黄道）　春节");
  const json month = json::parse(RunCli({"--almanac", "--json", "2024", "2"}).out);
  EXPECT_EQ(month["days"].size(), 29u);
  EXPECT_EQ(month["days"][9]["lunar"]["day_name"], "初一");
}

TEST(AlmanacCli, ABatchOfDays) {
  // Tab-separated fields are accepted like spaces. 2026-02-30 becomes an "error\t" line without
  // stopping the batch or changing the exit code.
  const CliRun run = RunCli({"--batch", "--almanac"}, "2026 12 15\n2026\t2\t30\n1989 4 10\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, lines[0].find('\t')), "黄历：2026年12月15日（星期二）");
  EXPECT_EQ(lines[1], "error\t2026年2月只有28天。");
  const CliRun json_run = RunCli({"--batch", "--almanac", "--json"}, "2026 12 15\nx 1 1\n");
  const std::vector<std::string> objects = Lines(json_run.out);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(json::parse(objects[0])["almanac"]["day_god"]["name"], "朱雀");
  // A non-numeric year gives an error object carrying the parse message instead of a day.
  EXPECT_EQ(json::parse(objects[1])["error"], "年应为 1645 到 2200 之间的整数，而不是“x”。");
}

TEST(AlmanacCli, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--almanac", "2026"},
       "velmora-query: --almanac 后应给出 年 月（一个月）或 年 月 日（一天），如 2026 12 15。\n"},
      {{"--almanac", "--chart", "2026", "12", "15"},
       "velmora-query: --almanac 只与 --json、--batch 与 --jobs 同用。\n"},
      {{"--almanac", "2201", "1", "1"}, "日期应在1645年1月28日至2200年12月31日之间。\n"},
      {{"--almanac", "1645", "1", "27"}, "日期应在1645年1月28日至2200年12月31日之间。\n"},
      {{"--almanac", "1644", "12"}, "日期应在1645年1月28日至2200年12月31日之间。\n"},
      {{"--almanac", "20000", "1", "1"}, "年应为 1645 到 2200 之间的整数，而不是“20000”。\n"},
      {{"--almanac", "2026", "13"}, "月应为 1 到 12 之间的整数，而不是“13”。\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    // Usage and range errors exit with code 2, and the last argument labels the failing case.
    EXPECT_EQ(run.exit_code, 2) << c.args.back();
    // Only a prefix is compared, so any text the program appends after the message does not fail
    // the case.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.args.back();
  }
}

}  // namespace
