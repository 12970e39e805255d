// The wide range, 1645-01-28 to 2200-12-31, that every option query takes:
// its ends on the command line, the Qing calendar's months as issued, and
// the days whose lunar date the sky's uncertainty leaves open.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli_run.h"
#include "velmora/query.h"

namespace {

using velmora::test::RunCli;

struct EndCase {
  const char* what;
  std::vector<std::string> args;
  int exit_code;
  const char* shown;  // in standard output (exit 0, 1) or standard error (exit 2)
};

// The range's ends: its first and last days, one day outside each, the
// plain query's own range kept, a 流年 far ahead, a decade that passes the
// end, and the reverse lookup reaching the Qing period.
TEST(WideRange, EndsOfTheRange) {
  const EndCase cases[] = {
      {"first day", {"--solar-terms", "1645", "1", "28", "0"}, 0, "农历：乙酉年正月初一日子时"},
      {"last day", {"--solar-terms", "2200", "12", "31", "23"}, 0, "公历：2200年12月31日（星期三）23点"},
      {"a day before the first",
       {"--solar-terms", "1645", "1", "27", "12"},
       2,
       "日期应在1645年1月28日至2200年12月31日之间。重新输入！"},
      {"a day after the last",
       {"--chart", "2201", "1", "1", "0"},
       2,
       "日期应在1645年1月28日至2200年12月31日之间。重新输入！"},
      {"the plain query keeps 1901-2050", {"1900", "12", "31", "12"}, 2, "年应在1901—2050之间。重新输入！"},
      {"a 流年 of 2100", {"--chart", "--gender", "male", "--year", "2100", "1985", "2", "23", "15"}, 0, "庚申"},
      {"a 流年 past the end", {"--chart", "--year", "2201", "1985", "2", "23", "15"}, 2, "1645 到 2200"},
      {"a decade past the end", {"--chart", "--gender", "female", "2195", "6", "1", "12"}, 0, "（历表止于2200年）"},
      {"1711-09-25 子时", {"--solar-terms", "1711", "9", "25", "0"}, 0, "八字：辛卯　丁酉　庚午　丙子"},
      {"1893-12-26 辰时", {"--solar-terms", "1893", "12", "26", "8"}, 0, "八字：癸巳　甲子　丁酉　甲辰"},
      {"--find reaches 1711",
       {"--find", "辛卯", "丁酉", "庚午", "丙子"},
       0,
       "1711-09-24 23:00:00 至 1711-09-25 01:00:00"},
      {"--find from the first day",
       {"--find", "甲申", "丁丑", "乙酉"},
       0,
       "1645-01-28 00:00:00 至 1645-01-28 23:00:00　1645年1月28日起"},
      {"--find within --from and --to",
       {"--find", "--from", "1990", "--to", "2000", "乙丑", "戊寅", "癸巳", "庚申"},
       1,
       "最近的是1985年与2045年"},
      {"a lunar date of the Qing period", {"--lunar", "1711", "8", "13", "0"}, 0, "公历：1711年9月25日"},
  };
  for (const EndCase& c : cases) {
    const velmora::test::CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << "\n" << run.out << run.err;
    const std::string& text = c.exit_code == 2 ? run.err : run.out;
    EXPECT_NE(text.find(c.shown), std::string::npos) << c.what << "\n" << run.out << run.err;
  }
}

// The days whose new moon falls within ΔT's uncertainty of midnight are
// marked, in JSON and in the text; the days of a certain month are not.
TEST(WideRange, UncertainLunarDatesAreMarked) {
  const velmora::test::CliRun marked = RunCli({"--json", "2057", "9", "29", "12"});
  EXPECT_NE(marked.out.find("\"uncertain\":true"), std::string::npos) << marked.out;
  EXPECT_NE(marked.out.find("初一可能是2057年9月28日或2057年9月29日"), std::string::npos) << marked.out;
  const velmora::test::CliRun text = RunCli({"--solar-terms", "2097", "8", "20", "12"});
  EXPECT_NE(text.out.find("农历日期存疑："), std::string::npos) << text.out;
  const velmora::test::CliRun sure = RunCli({"--json", "2057", "10", "30", "12"});
  EXPECT_NE(sure.out.find("\"uncertain\":false,\"uncertain_reason\":null"), std::string::npos) << sure.out;
}

// Every month start of the Qing calendar as issued (data/qing-months.tsv),
// 1645 to 1911 and the first month of 1912, is the first day of that month
// in the program's lunar dates; 1901-1911 read through the template's own
// month codes, as the plain query reads them.
TEST(WideRange, EveryQingMonthStart) {
  std::ifstream in(VELMORA_SOURCE_DIR "/data/qing-months.tsv");
  ASSERT_TRUE(in) << "data/qing-months.tsv";
  const char* stems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
  const char* branches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
  velmora::QueryOptions options;
  options.wide_range = true;
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string year, month, date;
    std::getline(fields, year, '\t');
    std::getline(fields, month, '\t');
    std::getline(fields, date);
    const bool leap = month.rfind("闰", 0) == 0;
    const int number = std::stoi(leap ? month.substr(3) : month), y = std::stoi(year);
    const auto text = [](const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); };
    const velmora::QueryInput input{text(date.substr(0, 4)), text(std::to_string(std::stoi(date.substr(5, 2)))),
                                    text(std::to_string(std::stoi(date.substr(8, 2)))), u"12"};
    const velmora::QueryAnswer answer = velmora::Ask(input, options, true);
    const velmora::Value& lunar = answer.facts["lunar"];
    ASSERT_TRUE(lunar.IsObject()) << line << ": " << answer.message;
    EXPECT_EQ(lunar["month"].Int(), number) << line;
    EXPECT_EQ(lunar["leap"].Bool(), leap) << line;
    EXPECT_EQ(lunar["day"].Int(), 1) << line;
    EXPECT_EQ(lunar["year_name"].Text(), std::string(stems[(y + 6) % 10]) + branches[(y + 8) % 12]) << line;
    EXPECT_FALSE(lunar["uncertain"].Bool()) << line;
    ++checked;
  }
  EXPECT_EQ(checked, 3304);  // 3,303 months of 1645-1911 and the first of 1912
}

}  // namespace
