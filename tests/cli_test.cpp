// velmora-query end to end: the real program, its output, messages and exit
// codes, one query at a time and in batch.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CliRun {
  int exit_code;
  std::string out;
  std::string err;
};

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted.append("'");
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs velmora-query with `args`, feeding `input` on standard input.
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "") {
  const auto dir = std::filesystem::temp_directory_path() /
                   std::string("velmora-cli-").append(std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "in", std::ios::binary) << input;
  std::string command = ShellQuote(VELMORA_QUERY_PATH);
  for (const std::string& arg : args) command.append(" ").append(ShellQuote(arg));
  command.append(" <").append(ShellQuote((dir / "in").string()));
  command.append(" >").append(ShellQuote((dir / "out").string()));
  command.append(" 2>").append(ShellQuote((dir / "err").string()));
  const int status = std::system(command.c_str());
  CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out"), ReadFile(dir / "err")};
  std::filesystem::remove_all(dir);
  return run;
}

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
  EXPECT_EQ(empty_year.err, "年应在1901—2050之间。重新输入！\n");
}

TEST(Cli, YearThatIsNotAWholeNumberIsRejected) {
  for (const char* year : {"abc", "1985.5", "0x7B6"}) {
    const CliRun run = RunCli({year, "1", "1", "0"});
    EXPECT_EQ(run.exit_code, 2) << year;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "年应在1901—2050之间。重新输入！\n");
  }
}

TEST(Cli, ValuesOutsideTheListsAreUsageErrorsNamingTheArgument) {
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"1985", "13", "1", "0"}, "月（MONTH）"}, {{"1985", "02", "1", "0"}, "月（MONTH）"},
      {{"1985", "1", "0", "0"}, "日（DAY）"},    {{"1985", "1", " 1", "0"}, "日（DAY）"},
      {{"1985", "1", "1", "24"}, "时（HOUR）"},  {{"1985", "1", "1", "-1"}, "时（HOUR）"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

TEST(Cli, HelpAndMissingArguments) {
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("velmora-query 年 月 日 时"), std::string::npos);
  const CliRun none = RunCli({});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("velmora-query --batch"), std::string::npos);
  EXPECT_EQ(RunCli({"1985", "2", "23"}).exit_code, 2);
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
  EXPECT_EQ(lines[2], "error\t年应在1901—2050之间。重新输入！");
  EXPECT_TRUE(lines[3].starts_with("error\t")) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("error\t月（MONTH）")) << lines[4];
  EXPECT_TRUE(lines[5].starts_with("error\t")) << lines[5];
  // A line break typed inside the year cannot split the output line.
  EXPECT_TRUE(lines[6].starts_with("查询结果：\t公历：1985  年2月23日")) << lines[6];
  EXPECT_TRUE(lines[7].starts_with("查询结果：\t公历：2020年5月23日")) << lines[7];
  EXPECT_EQ(run.err, "");
}

}  // namespace
