// The calendar as the user sees it: whole results, dated edge cases across
// the year stage, the date stage and the result text, and the rejections.

#include <gtest/gtest.h>

#include "tests/query_test_support.h"

namespace velmora {
namespace {

using testing::Input;
using testing::QueryLines;

// The worked examples pin all nine lines in order; the second falls on the first day of a leap
// month, 闰四月初一, and lacks only 土.
TEST(Calendar, WorkedExamplesGiveTheirNineLines) {
  EXPECT_EQ(QueryLines("1985", "2", "23", "15"),
            (std::vector<std::string>{"查询结果：", "公历：1985年2月23日（星期六）15点", "农历：乙丑年正月初四日申时",
                                      "五行缺：什么都不缺", "春节：2月20日 节前：甲子年 节后：乙丑年",
                                      "八字：乙丑　戊寅　癸巳　庚申", "五行：木土　土木　水火　金金",
                                      "方位：东中　中东　北南　西西", "生肖：牛"}));
  EXPECT_EQ(
      QueryLines("2020", "5", "23", "12"),
      (std::vector<std::string>{"查询结果：", "公历：2020年5月23日（星期六）12点", "农历：庚子年闰四月初一日午时",
                                "五行缺：土", "春节：1月25日 节前：己亥年 节后：庚子年", "八字：庚子　辛巳　丙寅　甲午",
                                "五行：金水　金火　火木　木火", "方位：西北　西南　南东　东南", "生肖：鼠"}));
}

// Checks the raw text rather than split lines: the first line plus CR LF is seven UTF-16 units
// (five characters and two breaks), and the text ends on its last line, not on a break.
TEST(Calendar, ResultTextUsesCrLfWithoutTrailingBreak) {
  const std::u16string text = RunQuery(Input("1985", "2", "23", "15")).text;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(0, 7), u"查询结果：\r\n");
  EXPECT_NE(text.back(), u'\n');
}

// One line of the result for a given date and hour.
struct DatedCase {
  const char* year;
  const char* month;
  const char* day;
  const char* hour;
  int line;  // 1-based, as the user counts them
  const char* expected;
};

// Lets googletest print a case as a readable date, hour and line in failure messages instead of
// raw bytes.
void PrintTo(const DatedCase& c, std::ostream* out) {
  *out << c.year << "-" << c.month << "-" << c.day << " " << c.hour << "h line " << c.line;
}

// Builds names from letters, digits and underscores only, for example {"1901","3","1","0",5} gives
// "y1901_3_1_h0_line5". Within one suite no two cases may share date, hour and line, or the names
// collide.
std::string CaseName(const ::testing::TestParamInfo<DatedCase>& info) {
  const DatedCase& c = info.param;
  return std::string("y") + c.year + "_" + c.month + "_" + c.day + "_h" + c.hour + "_line" + std::to_string(c.line);
}

class DatedLine : public ::testing::TestWithParam<DatedCase> {};

TEST_P(DatedLine, Matches) {
  const DatedCase& c = GetParam();
  const auto lines = QueryLines(c.year, c.month, c.day, c.hour);
  // Asserting nine lines first keeps lines[c.line - 1] in bounds when a query yields no full
  // result.
  ASSERT_EQ(lines.size(), 9u) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
  EXPECT_EQ(lines[c.line - 1], c.expected) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
}

// March 1 lies after every festival date listed here, the latest being 2月20日, so these cases pin
// only the festival line of each year.
INSTANTIATE_TEST_SUITE_P(
    YearStage, DatedLine,
    ::testing::Values(DatedCase{"1901", "3", "1", "0", 5, "春节：2月19日 节前：庚子年 节后：辛丑年"},
                      DatedCase{"2014", "3", "1", "0", 5, "春节：1月31日 节前：癸巳年 节后：甲午年"},
                      DatedCase{"2050", "3", "1", "0", 5, "春节：1月23日 节前：己巳年 节后：庚午年"},
                      // First year of a decade table: no codes added to the closing count.
                      DatedCase{"1911", "3", "1", "0", 5, "春节：1月30日 节前：庚戌年 节后：辛亥年"},
                      // Earliest and latest festival, and the first February case.
                      DatedCase{"1966", "3", "1", "0", 5, "春节：1月21日 节前：乙巳年 节后：丙午年"},
                      DatedCase{"2003", "3", "1", "0", 5, "春节：2月1日 节前：壬午年 节后：癸未年"},
                      DatedCase{"1920", "3", "1", "0", 5, "春节：2月20日 节前：己未年 节后：庚申年"},
                      // The festival line describes the Gregorian year, also before the festival.
                      DatedCase{"2034", "1", "19", "0", 5, "春节：2月19日 节前：癸丑年 节后：甲寅年"}),
    CaseName);

// Before 1901's festival the lunar year is still 庚子. The hour of 23 already counts as the next
// lunar day: 18 February at 22 is 十二月三十 亥时, while at 23 it is 辛丑 正月初一 子时 although the Gregorian
// line keeps the 18th.
INSTANTIATE_TEST_SUITE_P(BeforeTheFirstLunarYear, DatedLine,
                         ::testing::Values(DatedCase{"1901", "1", "1", "0", 2, "公历：1901年1月1日（星期二）0点"},
                                           DatedCase{"1901", "1", "1", "0", 3, "农历：庚子年十一月十一日子时"},
                                           DatedCase{"1901", "1", "1", "0", 4, "五行缺：火"},
                                           DatedCase{"1901", "1", "1", "0", 6, "八字：庚子　戊子　己卯　甲子"},
                                           DatedCase{"1901", "1", "1", "0", 9, "生肖：鼠"},
                                           DatedCase{"1901", "1", "19", "0", 3, "农历：庚子年十一月廿九日子时"},
                                           DatedCase{"1901", "1", "19", "23", 3, "农历：庚子年十二月初一日子时"},
                                           DatedCase{"1901", "1", "20", "0", 3, "农历：庚子年十二月初一日子时"},
                                           DatedCase{"1901", "1", "20", "0", 4, "五行缺：木火"},
                                           DatedCase{"1901", "2", "18", "22", 3, "农历：庚子年十二月三十日亥时"},
                                           DatedCase{"1901", "2", "18", "23", 2, "公历：1901年2月18日（星期一）23点"},
                                           DatedCase{"1901", "2", "18", "23", 3, "农历：辛丑年正月初一日子时"},
                                           DatedCase{"1901", "2", "18", "23", 6, "八字：辛丑　庚寅　戊辰　壬子"}),
                         CaseName);

// At 22 the day is 廿三 with day pillar 辛卯, and at 23 it becomes 廿四 with 壬辰 and a 子 hour. The
// Gregorian line still shows 19 July at 23点, and the hour of 0 stays on the 19th.
INSTANTIATE_TEST_SUITE_P(ElevenPmRule, DatedLine,
                         ::testing::Values(DatedCase{"2014", "7", "19", "22", 3, "农历：甲午年六月廿三日亥时"},
                                           DatedCase{"2014", "7", "19", "22", 6, "八字：甲午　辛未　辛卯　己亥"},
                                           DatedCase{"2014", "7", "19", "23", 2, "公历：2014年7月19日（星期六）23点"},
                                           DatedCase{"2014", "7", "19", "23", 3, "农历：甲午年六月廿四日子时"},
                                           DatedCase{"2014", "7", "19", "23", 6, "八字：甲午　辛未　壬辰　庚子"},
                                           DatedCase{"2014", "7", "19", "0", 2, "公历：2014年7月19日（星期六）0点"}),
                         CaseName);

// 2020-06-20 is 闰四月廿九 and the next day is 五月初一, so that leap month has 29 days, and the month
// pillar changes only at 五月.
INSTANTIATE_TEST_SUITE_P(LeapMonths, DatedLine,
                         ::testing::Values(
                             // Code 4 (30 + 29 days): the leap month keeps the month's pillar.
                             DatedCase{"2020", "5", "22", "12", 3, "农历：庚子年四月三十日午时"},
                             DatedCase{"2020", "5", "22", "12", 6, "八字：庚子　辛巳　乙丑　壬午"},
                             DatedCase{"2020", "6", "20", "12", 3, "农历：庚子年闰四月廿九日午时"},
                             DatedCase{"2020", "6", "21", "12", 3, "农历：庚子年五月初一日午时"},
                             DatedCase{"2020", "6", "21", "12", 6, "八字：庚子　壬午　乙未　壬午"},
                             // Code 2 (29 + 29), code 3 (29 + 30), code 5 (30 + 30).
                             DatedCase{"1998", "6", "24", "0", 3, "农历：戊寅年闰五月初一日子时"},
                             DatedCase{"1998", "7", "22", "0", 3, "农历：戊寅年闰五月廿九日子时"},
                             DatedCase{"2017", "8", "21", "0", 3, "农历：丁酉年闰六月三十日子时"},
                             DatedCase{"1979", "7", "24", "0", 3, "农历：己未年闰六月初一日子时"},
                             DatedCase{"1979", "8", "22", "0", 3, "农历：己未年闰六月三十日子时"}),
                         CaseName);

// The leap day of 2000, and the last hour of the range, which falls on the following lunar day,
// 十一月十九.
INSTANTIATE_TEST_SUITE_P(RangeEnds, DatedLine,
                         ::testing::Values(DatedCase{"2000", "2", "29", "0", 2, "公历：2000年2月29日（星期二）0点"},
                                           DatedCase{"2050", "12", "31", "23", 3, "农历：庚午年十一月十九日子时"}),
                         CaseName);

// Lunar 2038: the tenth month has 29 days and the eleventh 30 (new moon of
// 26 November 2038).
INSTANTIATE_TEST_SUITE_P(Year2038, DatedLine,
                         ::testing::Values(DatedCase{"2038", "11", "25", "0", 3, "农历：戊午年十月廿九日子时"},
                                           DatedCase{"2038", "11", "26", "0", 3, "农历：戊午年十一月初一日子时"},
                                           DatedCase{"2038", "11", "26", "0", 6, "八字：戊午　甲子　丁未　庚子"},
                                           DatedCase{"2038", "12", "25", "0", 3, "农历：戊午年十一月三十日子时"},
                                           DatedCase{"2038", "12", "26", "0", 3, "农历：戊午年十二月初一日子时"}),
                         CaseName);

// Leading and trailing spaces, a tab, a no-break space, an ideographic space and a leading zero
// are all accepted, and the year is echoed exactly as typed into the Gregorian line while the
// lunar line is unchanged.
TEST(Calendar, YearIsShownAsTyped) {
  for (const char* year : {" 1985", "01985", "1985\u3000", "\u00a01985", "\t1985 "}) {
    const auto lines = QueryLines(year, "2", "23", "15");
    ASSERT_EQ(lines.size(), 9u) << "[" << year << "]";
    EXPECT_EQ(lines[1], std::string("公历：") + year + "年2月23日（星期六）15点");
    EXPECT_EQ(lines[2], "农历：乙丑年正月初四日申时");
  }
}

struct Rejection {
  const char* year;
  const char* month;
  const char* day;
  const char* hour;
  const char* message;
};

// The year is checked before the other fields: 1900 with a valid month, day and hour still gets
// the year message. A day is measured against its month's length, and February against whether the
// year is a leap year. Full-width digits and inner spaces count as out of range, and only other
// notations such as a sign or a trailing point get the digits message.
TEST(Calendar, RejectedInputsGiveNoTextAndTheirMessage) {
  const Rejection cases[] = {
      {"", "1", "1", "0", "年应在1901—2050之间。重新输入！"},
      {"   ", "1", "1", "0", "年应在1901—2050之间。重新输入！"},
      {"1900", "12", "31", "23", "年应在1901—2050之间。重新输入！"},
      {"2051", "1", "1", "0", "年应在1901—2050之间。重新输入！"},
      {"1985", "13", "1", "0", "月应在1与12之间。重新输入！"},
      {"1985", "0", "1", "0", "月应在1与12之间。重新输入！"},
      {"1985", "1", "32", "0", "日应在1与31之间。重新输入！"},
      {"1985", "4", "31", "0", "4月只有30天。重新输入！"},
      {"1985", "11", "31", "0", "11月只有30天。重新输入！"},
      {"2001", "2", "29", "0", "2001年是平年，2月只有28天。重新输入！"},
      {"2000", "2", "30", "0", "2000年是闰年，2月只有29天。重新输入！"},
      {"1985", "1", "1", "24", "时应在0与23之间。重新输入！"},
      // A year must be a whole decimal number, white space around it aside;
      // a year of the range written otherwise is told to be written in digits.
      {"abc", "1", "1", "0", "年应在1901—2050之间。重新输入！"},
      {"1985.5", "1", "1", "0", "年应在1901—2050之间。重新输入！"},
      {"1985.", "1", "1", "0", "年应只写数字，如1985。重新输入！"},
      {"0x7B6", "1", "1", "0", "年应只写数字，如1985。重新输入！"},
      {"1.985e3", "1", "1", "0", "年应只写数字，如1985。重新输入！"},
      {"+1985", "1", "1", "0", "年应只写数字，如1985。重新输入！"},
      {" +1985 ", "1", "1", "0", "年应只写数字，如1985。重新输入！"},
      {"-1985", "1", "1", "0", "年应在1901—2050之间。重新输入！"},
      {"+1900", "1", "1", "0", "年应在1901—2050之间。重新输入！"},
      {"19 85", "1", "1", "0", "年应在1901—2050之间。重新输入！"},
      {"１９８５", "1", "1", "0", "年应在1901—2050之间。重新输入！"},
  };
  // Each rejected query must yield an empty text and exactly its message, which is compared after
  // conversion from UTF-16 to UTF-8.
  for (const Rejection& c : cases) {
    const ScriptResult result = RunQuery(Input(c.year, c.month, c.day, c.hour));
    EXPECT_TRUE(result.text.empty()) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(Utf16ToUtf8(result.message), c.message) << c.year << "-" << c.month << "-" << c.day;
  }
}

}  // namespace
}  // namespace velmora
