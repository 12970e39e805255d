// velmora-query end to end: the real program, its output, messages and exit
// codes, one query at a time and in batch.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli_run.h"

namespace {

using velmora::test::CliRun;
using velmora::test::Lines;
using velmora::test::ReadFile;
using velmora::test::RunCli;
using velmora::test::RunCliOn;
using velmora::test::ShellQuote;

const char kWorkedExample[] =
    "查询结果：\n公历：1985年2月23日（星期六）15点\n农历：乙丑年正月初四日申时\n五行缺：什么都不缺\n"
    "春节：2月20日 节前：甲子年 节后：乙丑年\n八字：乙丑　戊寅　癸巳　庚申\n五行：木土　土木　水火　金金\n"
    "方位：东中　中东　北南　西西\n生肖：牛\n";

TEST(Cli, PrintsTheNineLines) {
  const CliRun run = RunCli({"1985", "2", "23", "15"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kWorkedExample);
  EXPECT_EQ(run.err, "");

  const CliRun leap = RunCli({"2020", "5", "23", "12"});
  EXPECT_EQ(leap.exit_code, 0);
  EXPECT_EQ(leap.out,
            "查询结果：\n公历：2020年5月23日（星期六）12点\n农历：庚子年闰四月初一日午时\n五行缺：土\n"
            "春节：1月25日 节前：己亥年 节后：庚子年\n八字：庚子　辛巳　丙寅　甲午\n五行：金水　金火　火木　木火\n"
            "方位：西北　西南　南东　东南\n生肖：鼠\n");

  const CliRun spaced = RunCli({" 1985", "2", "23", "15"});
  EXPECT_EQ(spaced.exit_code, 0);
  EXPECT_NE(spaced.out.find("\n公历： 1985年2月23日"), std::string::npos);
}

TEST(Cli, RejectedInputSaysWhyOnStandardError) {
  const CliRun run = RunCli({"2001", "2", "29", "0"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "2001年是平年，2月只有28天。重新输入！\n");

  const CliRun empty_year = RunCli({"", "1", "1", "0"});
  EXPECT_EQ(empty_year.exit_code, 2);
  EXPECT_EQ(empty_year.err, "年应为 1901 到 2050 之间的整数，而不是“”。\n");
  // A whole number out of the range: the calendar's own words.
  EXPECT_EQ(RunCli({"1900", "1", "1", "0"}).err, "年应在1901—2050之间。重新输入！\n");
  // A year of the range with a sign is no plain number: in a query, in a
  // batch, in an option query (the wide range's calendar) and as a lunar year.
  const CliRun signed_year = RunCli({"+1985", "2", "23", "15"});
  EXPECT_EQ(signed_year.exit_code, 2);
  EXPECT_EQ(signed_year.err, "年应只写数字，如1985。重新输入！\n");
  EXPECT_EQ(RunCli({"--batch"}, "+1985\t2\t23\t15\n").out, "error\t年应只写数字，如1985。重新输入！\n");
  EXPECT_EQ(RunCli({"--solar-terms", "+1700", "2", "23", "15"}).err, "年应只写数字，如1985。重新输入！\n");
  EXPECT_EQ(RunCli({"--lunar", "+1985", "1", "4", "15"}).err, "农历年应只写数字，如1985。重新输入！\n");
}

// A year that is no whole number is named as what was typed.
TEST(Cli, YearThatIsNotAWholeNumberIsRejected) {
  for (const char* year : {"abc", "1985.5", "0x7B6"}) {
    const CliRun run = RunCli({year, "2", "23", "15"});
    EXPECT_EQ(run.exit_code, 2) << year;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("年应为 1901 到 2050 之间的整数，而不是“") + year + "”。\n");
  }
}

// A usage error is one line naming what was typed, then where the usage
// is; the whole usage only when nothing at all was given.
TEST(Cli, UsageErrorsAreOneLineAndAHint) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"abc"}, "velmora-query: 应给出年、月、日、时四项，而这里有 1 项：“abc”。\n用法见 velmora-query --help。\n"},
      {{"help"}, "velmora-query: 应给出年、月、日、时四项，而这里有 1 项：“help”。\n用法见 velmora-query --help。\n"},
      {{"1985-02-23", "15"},
       "velmora-query: 应给出年、月、日、时四项，而这里有 2 项：“1985-02-23”“15”。年、月、日、时之间用空格分开，如 "
       "1985 2 "
       "23 15。\n用法见 velmora-query --help。\n"},
      {{"--bogus", "1985", "2", "23", "15"}, "velmora-query: 不认识的选项“--bogus”。\n用法见 velmora-query --help。\n"},
      {{"--clock", "local", "1985", "2", "23", "15"},
       "velmora-query: --clock local 需要出生地：请用 --longitude 度（如 --longitude 87.6）或 --place 地名（如 --place "
       "乌鲁木齐）给出。\n"},
      {{"--clock", "solar", "--batch"},
       "velmora-query: --clock solar 需要出生地：请用 --longitude 度（如 --longitude 87.6）或 --place 地名（如 --place "
       "乌鲁木齐）给出。\n"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(Cli, ValuesOutsideTheListsAreUsageErrorsNamingTheArgument) {
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"1985", "13", "1", "0"}, "月应为 1 到 12 之间的整数，而不是“13”。"},
      {{"1985", "00", "1", "0"}, "月应为 1 到 12 之间的整数，而不是“00”。"},
      {{"1985", "+2", "1", "0"}, "月应为 1 到 12 之间的整数，而不是“+2”。"},
      {{"1985", "1", "0", "0"}, "日应为 1 到 31 之间的整数，而不是“0”。"},
      {{"1985", "1", " 1", "0"}, "日应为 1 到 31 之间的整数，而不是“ 1”。"},
      {{"1985", "1", "1", "24"}, "时应为 0 到 23 之间的整数，而不是“24”。"},
      {{"1985", "1", "1", "-1"}, "时应为 0 到 23 之间的整数，而不是“-1”。"},
      {{"1985", "1", "1", "024"}, "时应为 0 到 23 之间的整数，而不是“024”。"},
      {{"1985", "2", "23", "15:99"}, "分（时:分 中的分）应为 00 到 59 之间的两位数，而不是“15:99”。"},
      {{"--lunar", "1985", "13", "1", "0"}, "农历月应为 1 到 12 之间的整数，而不是“13”。"},
      {{"--lunar", "1985", "1", "31", "0"}, "农历日应为 1 到 30 之间的整数，而不是“31”。"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(c.named) + "\n");
  }
}

TEST(Cli, VersionComesFromTheBuild) {
  const CliRun run = RunCli({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, std::string("velmora-query ") + VELMORA_VERSION + "\n");
  EXPECT_EQ(RunCli({"--version", "1985", "2", "23", "15"}).exit_code, 2);
}

// Month, day and hour as people write them, with leading zeros: the query
// gets the plain numbers, so the result reads 2月3日 9点; JSON keeps the input
// as typed.
TEST(Cli, LeadingZerosAreThePlainNumbers) {
  const struct {
    std::vector<std::string> args;
    const char* line;  // a line of the output
  } cases[] = {
      {{"1985", "02", "03", "09"}, "公历：1985年2月3日（星期日）9点"},
      {{"1985", "02", "03", "09:05"}, "公历：1985年2月3日（星期日）9点"},
      {{"1985", "2", "3", "00"}, "公历：1985年2月3日（星期日）0点"},
      {{"--lunar", "2020", "闰04", "01", "012"}, "农历：庚子年闰四月初一日午时"},
      {{"--solar-terms", "1985", "02", "04", "05:30"}, "节令：立春 1985年2月4日5:12起 寅月（按节气排）"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, 0) << c.line << run.err;
    EXPECT_NE(run.out.find(std::string("\n") + c.line + "\n"), std::string::npos) << run.out;
  }
  const CliRun batch = RunCli({"--batch"}, "1985\t02\t03\t09\n");
  EXPECT_TRUE(batch.out.starts_with("查询结果：\t公历：1985年2月3日（星期日）9点\t")) << batch.out;
  const auto facts = nlohmann::json::parse(RunCli({"--json", "1985", "02", "03", "09"}).out);
  EXPECT_EQ(facts["input"]["month"], "02");
  EXPECT_EQ(facts["gregorian"]["month"], 2);
}

// Anything that starts with "-" is an option, but for a negative number (an
// invalid field, named as such) and after "--"; an option's value may start
// with "-".
TEST(Cli, OptionsAreNeverTakenForFields) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* expected;  // the last line of the output, or the start of standard error
  } cases[] = {
      {{"-x", "1985", "2", "23", "15"}, 2, "velmora-query: 不认识的选项“-x”。"},
      {{"1985", "2", "23", "15", "-v"}, 2, "velmora-query: 不认识的选项“-v”。"},
      {{"--frobnicate", "1985", "2", "23", "15"}, 2, "velmora-query: 不认识的选项“--frobnicate”。"},
      {{"--", "-x", "2", "23", "15"}, 2, "年应为 1901 到 2050 之间的整数，而不是“-x”。"},
      {{"1985", "2", "23", "-3"}, 2, "时应为 0 到 23 之间的整数，而不是“-3”。"},
      {{"--longitude", "-74", "1985", "2", "23", "15"}, 0, "真太阳时：1985年2月23日1:50（西经74°，北京时间15:00）"},
      {{"--", "1985", "2", "23", "15"}, 0, "生肖：牛"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.expected;
    if (c.exit_code == 0) {
      EXPECT_TRUE(run.out.ends_with(std::string("\n") + c.expected + "\n")) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(run.err.starts_with(c.expected)) << run.err;
    }
  }
}

TEST(Cli, HelpAndMissingArguments) {
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("velmora-query [选项] 年 月 日 时"), std::string::npos);
  const CliRun none = RunCli({});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("velmora-query --batch"), std::string::npos);
  EXPECT_EQ(RunCli({"1985", "2", "23"}).exit_code, 2);
  // The usage goes to standard output; when it cannot be written, exit 1.
  const std::string program = ShellQuote(VELMORA_QUERY_PATH);
  for (const char* output : {" >/dev/full", " >&-"}) {
    const int status = std::system((program + " --help" + output + " 2>/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  }
}

// The choices that change the answer leave a line in it: the minute
// entered, 早晚子时 where it changed the pillars, and 交运 written as the
// other lines write a date.
TEST(Cli, ChoicesLeaveATraceInTheText) {
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--zi", "split", "1985", "2", "23", "23:30"}, "子时：按早晚子时，23点后仍用当天的日柱，时柱为子时、天干随次日"},
      {{"--solar-terms", "1985", "2", "23", "0:30"}, "时钟：北京时间（UTC+8）0:30"},
      {{"--chart", "--gender", "male", "1985", "2", "23", "15"}, "交运：1991年8月11日15:24（中国民用时）"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, 0) << c.line;
    EXPECT_NE(run.out.find(std::string("\n") + c.line + "\n"), std::string::npos) << run.out;
  }
  // The plain query keeps its nine lines, the minute or not.
  EXPECT_EQ(RunCli({"1985", "2", "23", "0:30"}).out, RunCli({"1985", "2", "23", "0"}).out);
}

// Output that cannot be written: the reason on standard error, exit 1.
TEST(Cli, WriteFailureSaysWhy) {
  const struct {
    std::vector<std::string> args;
    const char* redirect;
    const char* input;
    const char* error;
  } cases[] = {
      {{"1985", "2", "23", "15"}, ">/dev/full", "", "velmora-query: 无法写出结果（设备上没有空间）。\n"},
      {{"1985", "2", "23", "15"}, ">&-", "", "velmora-query: 无法写出结果（标准输出没有打开）。\n"},
      {{"--help"}, ">/dev/full", "", "velmora-query: 无法写出结果（设备上没有空间）。\n"},
      {{"--json", "1985", "2", "23", "15"}, ">/dev/full", "", "velmora-query: 无法写出结果（设备上没有空间）。\n"},
      {{"--batch", "--jobs", "1"},
       ">/dev/full",
       "1985\t2\t23\t15\n",
       "velmora-query: 无法写出结果（设备上没有空间）。\n"},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("velmora-write-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    std::ofstream(dir / "in", std::ios::binary) << c.input;
    std::string command = ShellQuote(VELMORA_QUERY_PATH);
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on a literal + a temporary string.
    for (const std::string& arg : c.args) {
      command += ' ';
      command += ShellQuote(arg);
    }
    command += " <";
    command += ShellQuote((dir / "in").string());
    command += " ";
    command += c.redirect;
    command += " 2>";
    command += ShellQuote((dir / "err").string());
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command;
    EXPECT_EQ(ReadFile(dir / "err"), c.error) << command;
  }
  std::filesystem::remove_all(dir);
}

// --jobs far above the cores is taken as four a core: the batch answers
// the same, without a thread for each job asked.
TEST(Cli, JobsAreCappedByTheCores) {
  std::string lines;
  for (int i = 0; i < 50; ++i) lines += "1985\t2\t23\t15\n";
  const CliRun many = RunCli({"--batch", "--jobs", "256"}, lines);
  const CliRun one = RunCli({"--batch", "--jobs", "1"}, lines);
  EXPECT_EQ(many.exit_code, 0);
  EXPECT_EQ(many.out, one.out);
  EXPECT_NE(RunCli({"--help"}).out.find("多于核数的 4 倍时按 4 倍"), std::string::npos);
}

TEST(Cli, BatchAnswersEveryLineWithOneLine) {
  const CliRun run = RunCli({"--batch"},
                            "1985\t2\t23\t15\r\n"
                            "2001\t2\t29\t0\n"
                            "abc\t1\t1\t0\n"
                            "1985\t2\t23\n"
                            "1985\t13\t1\t0\n"
                            "\n"
                            "1985 \r\t2\t23\t15\n"
                            "2020\t5\t23\t12");
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 8u) << run.out;
  std::string expected_first = kWorkedExample;
  expected_first.pop_back();
  for (char& c : expected_first) c = c == '\n' ? '\t' : c;
  EXPECT_EQ(lines[0], expected_first);
  EXPECT_EQ(lines[1], "error\t2001年是平年，2月只有28天。重新输入！");
  EXPECT_EQ(lines[2], "error\t年应为 1901 到 2050 之间的整数，而不是“abc”。");
  EXPECT_TRUE(lines[3].starts_with("error\t")) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("error\t月应为 1 到 12 之间的整数")) << lines[4];
  EXPECT_TRUE(lines[5].starts_with("error\t")) << lines[5];
  // A line break typed inside the year cannot split the output line.
  EXPECT_TRUE(lines[6].starts_with("查询结果：\t公历：1985  年2月23日")) << lines[6];
  EXPECT_TRUE(lines[7].starts_with("查询结果：\t公历：2020年5月23日")) << lines[7];
  EXPECT_EQ(run.err, "");
}

TEST(Cli, JsonGivesTheFactsAsOneObject) {
  const CliRun run = RunCli({"--json", "2020", "5", "23", "12"});
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.out.back(), '\n');
  const auto facts = nlohmann::json::parse(run.out);
  EXPECT_EQ(facts["input"], nlohmann::json::parse(R"({"year":"2020","month":"5","day":"23","hour":"12"})"));
  EXPECT_EQ(facts["gregorian"],
            nlohmann::json::parse(R"({"year":2020,"month":5,"day":23,"weekday":"星期六","hour":12})"));
  EXPECT_EQ(facts["lunar"], nlohmann::json::parse(R"({"year_name":"庚子","month":4,"month_name":"四月","leap":true,
                                                     "day":1,"day_name":"初一","hour_branch":"午","uncertain":false,
                                                     "uncertain_reason":null})"));
  EXPECT_EQ(facts["spring_festival"],
            nlohmann::json::parse(R"({"month":1,"day":25,"year_before":"己亥","year_after":"庚子"})"));
  EXPECT_EQ(facts["pillars"]["month"],
            nlohmann::json::parse(R"({"stem":"辛","branch":"巳","stem_element":"金","branch_element":"火",
                                     "stem_direction":"西","branch_direction":"南"})"));
  EXPECT_EQ(facts["pillars"]["hour"]["stem"], "甲");
  EXPECT_EQ(facts["absent_elements"], nlohmann::json::parse(R"(["土"])"));
  EXPECT_EQ(facts["zodiac"], "鼠");

  const CliRun rejected = RunCli({"--json", "2001", "2", "29", "0"});
  EXPECT_EQ(rejected.exit_code, 2);
  EXPECT_EQ(nlohmann::json::parse(rejected.out)["error"], "2001年是平年，2月只有28天。重新输入！");
}

TEST(Cli, JsonLinesStayValidForHostileYears) {
  const std::vector<std::string> years = {"\"",
                                          "\\",
                                          "\";alert(1);//",
                                          "</script>",
                                          "\u2028",
                                          "1985\x01",
                                          "\x7f",
                                          "{\"a\":1}",
                                          "\xff\xfe",
                                          "\xed\xa0\x80",
                                          "1985\r",
                                          std::string(100000, '9'),
                                          "\xe5\xb9\xb4",
                                          " 1985\xe3\x80\x80"};
  std::string input;
  for (const std::string& year : years) input += year + "\t2\t23\t15\n";
  input += "only\tthree\tfields\n";
  const CliRun run = RunCli({"--batch", "--json", "--jobs", "2"}, input);
  EXPECT_EQ(run.exit_code, 0);
  std::istringstream out(run.out);
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(out, line);) {
    objects.push_back(nlohmann::json::parse(line, nullptr, false));
    EXPECT_FALSE(objects.back().is_discarded()) << line.substr(0, 80);
  }
  ASSERT_EQ(objects.size(), years.size() + 1);
  EXPECT_EQ(objects[2]["input"]["year"], "\";alert(1);//");
  EXPECT_EQ(objects[2]["error"], "年应为 1901 到 2050 之间的整数，而不是“\";alert(1);//”。");
  EXPECT_EQ(objects[10]["gregorian"]["year"], 1985);  // the CR is stripped as the line's end
  EXPECT_EQ(objects[13]["lunar"]["year_name"], "乙丑");
  EXPECT_TRUE(objects.back()["error"].is_string());
}

TEST(Cli, JobsOptionIsCheckedAndKeepsTheOrder) {
  std::string input;
  for (int i = 0; i < 2000; ++i) {
    input += std::to_string(1901 + i % 150) + "\t" + std::to_string(1 + i % 12) + "\t" + std::to_string(1 + i % 28) +
             "\t" + std::to_string(i % 24) + "\n";
  }
  const CliRun one = RunCli({"--batch", "--jobs", "1"}, input);
  EXPECT_EQ(one.exit_code, 0);
  for (const char* jobs : {"2", "3", "16"}) {
    const CliRun many = RunCli({"--batch", "--jobs", jobs}, input);
    EXPECT_EQ(many.exit_code, 0);
    EXPECT_EQ(many.out, one.out) << "--jobs " << jobs;
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--batch", "--jobs", "0"},
                                             {"--batch", "--jobs", "x"},
                                             {"--batch", "--jobs"},
                                             {"--batch", "--jobs", "257"},
                                             {"--jobs", "2", "1985", "2", "23", "15"},
                                             {"--frobnicate"}}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 2) << args.back();
    EXPECT_NE(run.err.find("用法"), std::string::npos);
  }
}

TEST(Cli, ConventionsMinuteAndLunarInput) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* expected;  // a line of the output, or the start of standard error
  } cases[] = {
      {{"--solar-terms", "1985", "2", "4", "5:30"}, 0, "节令：立春 1985年2月4日5:12起 寅月（按节气排）"},
      {{"--solar-terms", "1985", "2", "4", "5:05"}, 0, "八字：甲子　丁丑　甲戌　丁卯"},
      {{"--lunar", "2020", "闰4", "1", "12"}, 0, "公历：2020年5月23日（星期六）12点"},
      {{"--lunar", "--leap", "2020", "4", "1", "12"}, 0, "农历：庚子年闰四月初一日午时"},
      {{"--lunar", "2021", "闰4", "1", "0"}, 2, "2021年没有闰四月。"},
      {{"--lunar", "2021", "4", "30", "0"}, 2, "2021年四月只有29天。"},
      // Lunar months and days by name, as results write them and as people call them.
      {{"--lunar", "1985", "正月", "初四", "15"}, 0, "公历：1985年2月23日（星期六）15点"},
      {{"--lunar", "1985", "正", "初四", "15"}, 0, "农历：乙丑年正月初四日申时"},
      {{"--lunar", "2020", "闰四月", "初一", "12"}, 0, "公历：2020年5月23日（星期六）12点"},
      {{"--lunar", "1984", "冬月", "廿三", "0"}, 0, "农历：甲子年十一月廿三日子时"},
      {{"--lunar", "1984", "腊", "三十", "0"}, 0, "农历：甲子年十二月三十日子时"},
      {{"--lunar", "1985", "十三月", "初一", "0"}, 2, "农历月应为 1 到 12 之间的整数，而不是“十三月”。"},
      {{"--lunar", "1985", "正月", "卅一", "0"}, 2, "农历日应为 1 到 30 之间的整数，而不是“卅一”。"},
      {{"1985", "正月", "4", "15"}, 2, "月应为"},
      {{"1985", "2", "4", "5:60"}, 2, "分（时:分 中的分）"},
      {{"1985", "2", "4", "5:7"}, 2, "分（时:分 中的分）"},
      {{"1985", "闰2", "4", "5"}, 2, "月应为"},
      {{"--leap", "1985", "2", "4", "5"}, 2, "velmora-query: --leap 只与 --lunar 同用。"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.expected;
    if (c.exit_code == 0) {
      EXPECT_NE(run.out.find(std::string("\n") + c.expected + "\n"), std::string::npos) << run.out;
    } else {
      EXPECT_TRUE(run.err.starts_with(c.expected)) << run.err;
    }
  }
  // The default convention ignores the minute.
  EXPECT_EQ(RunCli({"1985", "2", "23", "15:45"}).out, kWorkedExample);
  // In a batch the options apply to every line.
  const CliRun batch = RunCli({"--batch", "--lunar", "--solar-terms"}, "2020\t闰4\t1\t0\n1984\t12\t15\t6:00\n");
  EXPECT_EQ(batch.exit_code, 0);
  EXPECT_NE(batch.out.find("公历：2020年5月23日（星期六）0点"), std::string::npos);
  EXPECT_NE(batch.out.find("\t节令：立春 1985年2月4日5:12起 寅月（按节气排）\n"), std::string::npos) << batch.out;
}

TEST(Cli, BirthplaceAndTrueSolarTime) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* expected;  // the last line of the output, or the start of standard error
  } cases[] = {
      {{"--place", "乌鲁木齐", "1985", "2", "23", "15"},
       0,
       "真太阳时：1985年2月23日12:36（乌鲁木齐 东经87.60°，北京时间15:00）"},
      {{"--place", "Urumqi", "--clock", "xinjiang", "1985", "2", "23", "13"},
       0,
       "真太阳时：1985年2月23日12:36（乌鲁木齐 东经87.60°，新疆时间13:00）"},
      {{"--longitude", "126.65", "1988", "7", "1", "16:00"},
       0,
       "真太阳时：1988年7月1日15:22（东经126.65°，北京时间16:00，夏令时，已减1小时）"},
      {{"--place", "harbin", "1988", "4", "17", "2:30"},
       2,
       "1988年4月17日2:30这一北京时间不存在：那天2:00时钟拨快一小时到3:00（夏令时开始）。"},
      {{"--longitude", "200", "1985", "2", "23", "15"}, 2, "经度应为-180到180之间的数，东经为正，西经为负。"},
      {{"--longitude", "east", "1985", "2", "23", "15"}, 2, "经度应为-180到180之间的数，东经为正，西经为负。"},
      {{"--longitude", "", "1985", "2", "23", "15"}, 2, "经度应为-180到180之间的数，东经为正，西经为负。"},
      {{"--place", "harbin", "--longitude", "", "--batch"}, 2, "经度应为-180到180之间的数，东经为正，西经为负。"},
      {{"--place", "urmqi", "1985", "2", "23", "15"},
       2,
       "velmora-query: 不认识的地名“urmqi”。相近的有：乌鲁木齐（wulumuqi）。也可用 --longitude 给出经度。"},
      // Only names that share the text: 乌鲁木齐 alone, not every city.
      {{"--place", "乌鲁", "1985", "2", "23", "15"},
       2,
       "velmora-query: 不认识的地名“乌鲁”。相近的有：乌鲁木齐（wulumuqi）。也可用 --longitude 给出经度。"},
      {{"--place", "纽约", "1985", "2", "23", "15"},
       2,
       "velmora-query: 不认识的地名“纽约”，内置地名中也没有相近的。请用 --longitude "
       "给出出生地的经度（东经为正，西经为负），如 --longitude 87.6。"},
      // Spaces in a Chinese name are not part of it.
      {{"--place", "北京 ", "1985", "2", "23", "15"},
       0,
       "真太阳时：1985年2月23日14:32（北京 东经116.40°，北京时间15:00）"},
      {{"--place", "北 京", "1985", "2", "23", "15"},
       0,
       "真太阳时：1985年2月23日14:32（北京 东经116.40°，北京时间15:00）"},
      {{"--clock", "local", "1985", "2", "23", "15"}, 2, "velmora-query: --clock local 需要出生地：请用 --longitude"},
      {{"--place", "拉萨", "--clock", "tibet", "1985", "2", "23", "15"},
       2,
       "velmora-query: --clock 只能是 beijing、utc8、xinjiang、local 或 solar，而不是“tibet”。"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.expected;
    if (c.exit_code == 0) {
      EXPECT_TRUE(run.out.ends_with(std::string("\n") + c.expected + "\n")) << run.out;
    } else {
      EXPECT_TRUE(run.err.starts_with(c.expected)) << run.err;
    }
  }
  // The batch: every line at the birthplace; JSON names the correction.
  const CliRun batch = RunCli({"--batch", "--json", "--place", "kashi"}, "1985\t2\t24\t1\n1988\t4\t17\t2:30\n");
  EXPECT_EQ(batch.exit_code, 0);
  std::istringstream out(batch.out);
  std::string first, second;
  std::getline(out, first);
  std::getline(out, second);
  const auto facts = nlohmann::json::parse(first);
  EXPECT_EQ(facts["gregorian"]["day"], 24);
  EXPECT_EQ(facts["true_solar_time"]["time"], "1985-02-23 21:50");
  EXPECT_EQ(facts["true_solar_time"]["place"], "喀什");
  EXPECT_EQ(facts["pillars"]["hour"]["branch"], "亥");
  EXPECT_TRUE(nlohmann::json::parse(second)["error"].get<std::string>().ends_with("（夏令时开始）。"));
}

// Output that cannot be written ends the batch with exit 1, not a signal.
TEST(Cli, BatchThatCannotWriteExitsOne) {
  const std::string program = ShellQuote(VELMORA_QUERY_PATH);
  const std::string lines = "yes '1985\t2\t23\t15' | head -n 20000 | ";
  for (const char* jobs : {"1", "2"}) {
    const int full = std::system((lines + program + " --batch --jobs " + jobs + " >/dev/full").c_str());
    EXPECT_TRUE(WIFEXITED(full) && WEXITSTATUS(full) == 1) << jobs;
    const std::string closed = "bash -c " + ShellQuote("set -o pipefail; " + lines + program + " --batch --jobs " +
                                                       jobs + " | head -n 1 >/dev/null; exit ${PIPESTATUS[2]}");
    const int pipe = std::system(closed.c_str());
    EXPECT_TRUE(WIFEXITED(pipe) && WEXITSTATUS(pipe) == 1) << jobs;
  }
}

}  // namespace

namespace {

constexpr char kLineTooLong[] = "这一行超过 1 MB（1048576 字节），没有查询。";

// A line far too long (here 2 MB) is answered with an error, and the lines
// after it are answered as usual; JSON names the line by its start.
TEST(Cli, BatchAnswersTheLinesAroundALineTooLong) {
  const std::string input = "1985\t2\t23\t15\n" + std::string(2 << 20, '7') + "\t2\t23\t15\n2020\t5\t23\t12\n";
  const CliRun text = RunCli({"--batch"}, input);
  EXPECT_EQ(text.exit_code, 0);
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("查询结果：\t公历：1985年2月23日")) << lines[0];
  EXPECT_EQ(lines[1], std::string("error\t") + kLineTooLong);
  EXPECT_TRUE(lines[2].starts_with("查询结果：\t公历：2020年5月23日")) << lines[2];

  const CliRun json = RunCli({"--batch", "--json", "--jobs", "2"}, input);
  EXPECT_EQ(json.exit_code, 0);
  const std::vector<std::string> objects = Lines(json.out);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(objects[0])["gregorian"]["year"], 1985);
  const auto too_long = nlohmann::json::parse(objects[1]);
  EXPECT_EQ(too_long["error"], kLineTooLong);
  EXPECT_EQ(too_long["input"]["line"], std::string(200, '7') + "…");
  EXPECT_EQ(nlohmann::json::parse(objects[2])["gregorian"]["year"], 2020);
}

// Input that cannot be read, or never ends a line: the reason on standard
// error and exit 1, after the answers to what was read.
TEST(Cli, BatchInputThatCannotBeReadSaysWhy) {
  const struct {
    const char* redirect;
    const char* out;
    const char* err;
  } cases[] = {
      {"<&-", "", "velmora-query: 无法读取标准输入：它已关闭。\n"},
      {"</", "", "velmora-query: 无法读取标准输入：它是一个目录。\n"},
      {"</dev/zero", "error\t这一行超过 1 MB（1048576 字节），没有查询。\n",
       "velmora-query: 第 1 行超过 1 GB 仍没有换行，不再读取。\n"},
  };
  for (const auto& c : cases) {
    for (const char* jobs : {"1", "2"}) {
      const CliRun run = RunCliOn({"--batch", "--jobs", jobs}, "", c.redirect);
      EXPECT_EQ(run.exit_code, 1) << c.redirect;
      EXPECT_EQ(run.out, c.out) << c.redirect;
      EXPECT_EQ(run.err, c.err) << c.redirect;
    }
  }
}

// The text outputs show what came from the input without raw control
// characters or broken UTF-8: escaped as JSON writes them, U+FFFD instead.
// In a batch line, tabs and line breaks inside a field still become spaces.
TEST(Cli, TextOutputEscapesControlsAndReplacesBrokenUtf8) {
  const std::string replacement = "\xef\xbf\xbd";
  const struct {
    std::vector<std::string> args;
    const char* out;  // in the output, or empty
    std::string err;  // in standard error, or empty
  } cases[] = {
      {{"\v1985", "2", "23", "15"}, "\n公历：\\u000b1985年2月23日（星期六）15点\n", ""},
      {{"1985\f", "2", "23", "15"}, "\n公历：1985\\f年2月23日（星期六）15点\n", ""},
      {{"1985", "\x1b[31m", "1", "0"}, "", "月应为 1 到 12 之间的整数，而不是“\\u001b[31m”。\n"},
      {{"1985", "\xff\x01", "1", "0"}, "", "而不是“" + replacement + "\\u0001”。\n"},
      {{"--place", "\x1b]0;x\x07", "1985", "2", "23", "15"}, "", "不认识的地名“\\u001b]0;x\\u0007”"},
      // A C1 control, an encoded surrogate, an overlong '/', and what is
      // shown as it is: U+FFFD itself and a character above U+FFFF.
      {{"1985", "\xc2\x85月", "1", "0"}, "", "而不是“\\u0085月”。\n"},
      {{"1985", "\xed\xa0\x80", "1", "0"}, "", "而不是“" + replacement + replacement + replacement + "”。\n"},
      {{"1985", "\xc0\xaf", "1", "0"}, "", "而不是“" + replacement + replacement + "”。\n"},
      {{"1985", "\xef\xbf\xbd𠀀", "1", "0"}, "", "而不是“" + replacement + "𠀀”。\n"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  const CliRun batch = RunCli({"--batch"}, "\v1985\t2\t23\t15\n1985\t\x1b[31m\t1\t0\n1985\t\xff\t1\t0\n");
  EXPECT_EQ(batch.exit_code, 0);
  const std::vector<std::string> lines = Lines(batch.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("查询结果：\t公历：\\u000b1985年2月23日")) << lines[0];
  EXPECT_EQ(lines[1], "error\t月应为 1 到 12 之间的整数，而不是“\\u001b[31m”。");
  EXPECT_EQ(lines[2], "error\t月应为 1 到 12 之间的整数，而不是“" + replacement + "”。");
}

}  // namespace

namespace {

// The chart, the clocks, the 子 hour and the uncertainty on the command line.
TEST(Cli, ChartClocksAndUncertainty) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* expected;  // a line of the output, or the start of standard error
  } cases[] = {
      {{"--chart", "--gender", "male", "1985", "2", "23", "15"}, 0, "命盘（按节气排）　乾造"},
      {{"--chart", "--gender", "坤", "1985", "2", "23", "15"}, 0, "交运：1988年8月3日23:44（中国民用时）"},
      {{"--chart", "1985", "2", "23", "15"}, 0, "大运：未给性别，不排大运（需指定乾造或坤造）"},
      {{"--clock", "utc8", "--solar-terms", "1988", "6", "5", "23:30"}, 0, "八字：戊辰　戊午　壬辰　庚子"},
      // Beijing time named on its own reads the clock by the rule: an hour
      // of daylight saving off.
      {{"--clock", "beijing", "1988", "7", "1", "13:30"},
       0,
       "时钟：北京时间（UTC+8）13:30，夏令时，已减1小时，按12:30排"},
      {{"--zi", "split", "1985", "2", "23", "23:30"}, 0, "八字：乙丑　戊寅　癸巳　甲子"},
      {{"--uncertainty", "30", "--solar-terms", "1985", "2", "4", "5:00"},
       0,
       "出生时间前后30分钟内：1985-02-04 05:12起八字为乙丑　戊寅　甲戌　丁卯"},
      {{"--gender", "male", "1985", "2", "23", "15"}, 2, "velmora-query: --gender 只与 --chart 同用。"},
      {{"--chart", "--gender", "x", "1985", "2", "23", "15"}, 2, "velmora-query: --gender 只能是 male、female"},
      {{"--zi", "24", "1985", "2", "23", "15"}, 2, "velmora-query: --zi 只能是 23"},
      {{"--uncertainty", "181", "1985", "2", "23", "15"}, 2, "velmora-query: --uncertainty 应为 1 到 180 之间的整数"},
      {{"--uncertainty", "0", "1985", "2", "23", "15"}, 2, "velmora-query: --uncertainty 应为 1 到 180 之间的整数"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.expected << run.err;
    if (c.exit_code == 0) {
      EXPECT_NE(run.out.find(std::string("\n") + c.expected + "\n"), std::string::npos) << run.out;
    } else {
      EXPECT_TRUE(run.err.starts_with(c.expected)) << run.err;
    }
  }
  // In a batch the chart's lines follow the result's on the same line.
  const CliRun batch = RunCli({"--batch", "--chart", "--gender", "female"}, "1985\t2\t23\t15\n2001\t2\t29\t0\n");
  std::istringstream out(batch.out);
  std::string first, second;
  std::getline(out, first);
  std::getline(out, second);
  EXPECT_NE(first.find("\t生肖：牛\t命盘（按节气排）　坤造\t"), std::string::npos) << first;
  EXPECT_EQ(second, "error\t2001年是平年，2月只有28天。重新输入！");
  // JSON: the chart object.
  const auto facts =
      nlohmann::json::parse(RunCli({"--json", "--chart", "--gender", "male", "1985", "2", "23", "15"}).out);
  EXPECT_EQ(facts["chart"]["luck"]["gender"], "male");
  EXPECT_EQ(facts["chart"]["luck"]["decades"].size(), 11u);
}

// Without the time-zone database a query that takes daylight saving off is
// refused with the reason; a clock that needs none, and the default query,
// still answer.
TEST(Cli, NoZoneDatabaseRefusesWhatNeedsIt) {
  const std::string program = ShellQuote(VELMORA_QUERY_PATH);
  const auto err = std::filesystem::temp_directory_path() / ("velmora-zone-" + std::to_string(::getpid()));
  const auto run = [&](const std::string& args) {
    return std::system(
        ("TZDIR=/nonexistent " + program + " " + args + " >/dev/null 2>" + ShellQuote(err.string())).c_str());
  };
  const int refused = run("--solar-terms 1988 6 5 23:30");
  EXPECT_TRUE(WIFEXITED(refused) && WEXITSTATUS(refused) == 2);
  EXPECT_TRUE(ReadFile(err).starts_with("读不到系统的时区数据（Asia/Shanghai，由 tzdata 提供）")) << ReadFile(err);
  std::filesystem::remove(err);
  const int coast = run("--clock utc8 --solar-terms 1988 6 5 23:30");
  EXPECT_TRUE(WIFEXITED(coast) && WEXITSTATUS(coast) == 0);
  const int plain = run("1988 6 5 23");
  EXPECT_TRUE(WIFEXITED(plain) && WEXITSTATUS(plain) == 0);
}

// 八字反查 on the command line: the pillars apart or together, three or
// four; the lines and the JSON; a refusal and no match with their exit
// codes; one set of pillars per batch line; the options it does not take.
TEST(Cli, FindsTheBirthsOfPillars) {
  const std::string lines =
      "反查：乙丑年 戊寅月 甲辰日 甲子时（按节气排，23点换日，时间为北京时间）\n"
      "1745-03-03 23:00:00 至 1745-03-04 01:00:00　子时换日起，换时辰止，共2小时\n"
      "1805-02-17 23:00:00 至 1805-02-18 01:00:00　子时换日起，换时辰止，共2小时\n"
      "1985-03-05 23:00:00 至 1985-03-05 23:16:22　子时换日起，交惊蛰止，共16分22秒\n"
      "2045-02-18 23:00:00 至 2045-02-19 01:00:00　子时换日起，换时辰止，共2小时\n"
      "2105-02-04 23:00:00 至 2105-02-05 01:00:00　子时换日起，换时辰止，共2小时\n"
      "共5段（1645年1月28日至2200年12月31日；起时在内，止时不在内）\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--find", "乙丑", "戊寅", "甲辰", "甲子"},
                                               std::vector<std::string>{"--find", "乙丑戊寅甲辰甲子"}}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, lines);
  }
  const CliRun json = RunCli({"--json", "--find", "--from", "1985", "--to", "1985", "乙丑", "戊寅", "癸巳", "庚申"});
  EXPECT_EQ(json.exit_code, 0);
  const auto facts = nlohmann::json::parse(json.out);
  EXPECT_EQ(facts["input"], nlohmann::json::parse(R"({"pillars":"乙丑 戊寅 癸巳 庚申"})"));
  EXPECT_EQ(facts["intervals"][0], nlohmann::json::parse(R"({"from":"1985-02-23 15:00:00","to":"1985-02-23 17:00:00",
      "from_reason":"时辰","to_reason":"时辰","from_term":null,"to_term":null,"seconds":7200})"));
  EXPECT_TRUE(facts["refused"].is_null());

  const CliRun refused = RunCli({"--find", "辛巳", "壬午", "甲子", "甲子"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "月柱与年柱不合五虎遁（丙辛之岁寻庚上）：辛年的午月是甲午，不会是壬午。\n");
  const CliRun none = RunCli({"--find", "--from", "1901", "--to", "2050", "甲午", "丙寅", "戊寅"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.out.find("在此范围外最近的是1894年与2074年"), std::string::npos) << none.out;

  const CliRun batch = RunCli({"--batch", "--find", "--zi", "split"}, "乙丑 戊寅 癸巳 甲子\n辛巳壬午甲子\n");
  EXPECT_EQ(batch.exit_code, 0);
  const std::vector<std::string> answers = Lines(batch.out);
  ASSERT_EQ(answers.size(), 2u) << batch.out;
  EXPECT_NE(answers[0].find("\t1985-02-23 23:00:00 至 1985-02-24 00:00:00　换时辰起，子时换日止，共1小时\t"),
            std::string::npos)
      << answers[0];
  EXPECT_TRUE(answers[1].starts_with("error\t月柱与年柱不合五虎遁")) << answers[1];

  EXPECT_EQ(RunCli({"--find", "--chart", "乙丑戊寅癸巳庚申"}).exit_code, 2);
  EXPECT_EQ(RunCli({"--find"}).exit_code, 2);
}

}  // namespace
