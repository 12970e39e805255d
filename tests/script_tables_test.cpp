// The embedded template's tables are consistent: every decade table's closing
// count is the previous one plus the days of its 120 month codes, and no lunar
// year has more than one leap month.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/query_template.h"
#include "tools/script_data/script_data.h"

namespace velmora {
namespace {

TEST(ScriptTables, ClosingCountsAddUpAndEachYearHasAtMostOneLeapMonth) {
  const std::vector<std::vector<int>> tables = script_data::MonthTables();
  const std::vector<script_data::MonthCode> codes = script_data::MonthCodes();
  ASSERT_EQ(codes.size(), 6u);
  ASSERT_EQ(tables.size(), 15u);
  // The count runs on across tables, so each table's closing number is the total from the first
  // table on, not from its own start.
  int closing = 0;
  for (int table = 0; table < 15; ++table) {
    // Used only to label failures, e.g. table 3 is reported as "m3".
    const std::string name = std::string("m").append(std::to_string(table));
    const std::vector<int>& numbers = tables[table];
    ASSERT_EQ(numbers.size(), 121u) << name;
    for (int year = 0; year < 10; ++year) {
      int leaps = 0;
      for (int month = 0; month < 12; ++month) {
        // Months are laid out year by year, so year 2, month 5 is entry 2 * 12 + 5 = 29; entry 120
        // is left for the closing count.
        const int code = numbers[year * 12 + month];
        ASSERT_GE(code, 0) << name;
        ASSERT_LE(code, 5) << name;
        closing += codes[code].month_days + codes[code].leap_days;
        // A code with leap days adds 1 here, since the bool converts to 0 or 1.
        leaps += codes[code].leap_days > 0;
      }
      // Table 13, year 7 gives 1901 + 130 + 7 = 2038, the year the next test checks.
      EXPECT_LE(leaps, 1) << "lunar year " << 1901 + table * 10 + year;
    }
    EXPECT_EQ(numbers[120], closing) << name;
  }
  EXPECT_EQ(closing, 54779);
}

TEST(ScriptTables, LunarYear2038HasATwentyNineDayTenthMonth) {
  const std::vector<int> m13 = script_data::MonthTables()[13];
  ASSERT_EQ(m13.size(), 121u);
  // Year 7 of table 13 spans entries 84 to 95.
  const std::vector<int> year2038(m13.begin() + 7 * 12, m13.begin() + 8 * 12);
  EXPECT_EQ(year2038, (std::vector<int>{1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0}));
}

TEST(ScriptTables, TemplateIsCrLfTextWithoutTrailingBreak) {
  const std::string_view text = QueryTemplate();
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(text.starts_with("//"));
  EXPECT_FALSE(text.ends_with("\n") || text.ends_with("\r")) << "a line break at the end";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      // An LF at byte 0 fails too, because no CR can precede it.
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
    }
  }
}

}  // namespace
}  // namespace velmora
