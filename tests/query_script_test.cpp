// Assembling the query script: the exact layout, and inputs that try to be
// code. Whatever is typed must reach the script as the value of y.

#include <gtest/gtest.h>

#include "query/query_template.h"
#include "tests/query_test_support.h"

namespace velmora {
namespace {

using testing::Input;

TEST(QueryScript, IsTheTemplateThenFourAssignmentLines) {
  const std::string script = BuildQueryScript(Input("1985", "2", "23", "15"));
  EXPECT_EQ(script, std::string(QueryTemplate()) + "\r\ny=\"1985\";\r\nm=\"2\";\r\nd=\"23\";\r\nh=\"15\";\r\n");
}

TEST(QueryScript, QuotingEscapesWhatWouldEndTheLiteral) {
  EXPECT_EQ(QuoteScriptString(u"a\\b\"c\r\nd"), "\"a\\\\b\\\"c\\r\\nd\"");
  EXPECT_EQ(QuoteScriptString(std::u16string(u"\0\x1F\x7F\u2028\u2029", 5)), "\"\\u0000\\u001F\\u007F\\u2028\\u2029\"");
  EXPECT_EQ(QuoteScriptString(u"\xD800\U0001F600"), "\"\\uD800\\uD83D\\uDE00\"");
  EXPECT_EQ(QuoteScriptString(u"年\u3000 "), "\"年\u3000 \"");
}

TEST(QueryScript, HostileYearsReachTheScriptAsTheirOwnText) {
  const std::u16string out_of_range = u"年应在1901—2050之间。重新输入！";
  // What the script makes of each text as a value: none but one is a whole
  // number, so each gets the year message; U+2029 is white space to the
  // language; a megabyte of nines is a number far above the range.
  const struct {
    std::u16string year;
    bool gives_result;
    std::u16string message;
  } cases[] = {
      {u"\"", false, out_of_range},
      {u"\\", false, out_of_range},
      {u"19\"85", false, out_of_range},
      {u"\\\"", false, out_of_range},
      {u"\";alert(1);//", false, out_of_range},
      {u"\";y=\"1985", false, out_of_range},
      {u"\\\";alert(2);//", false, out_of_range},
      {u"1985\u2028alert(3)", false, out_of_range},
      // The engine reads a number only up to a NUL: 19, below the range.
      {std::u16string(u"19\0"
                      u"85",
                      5),
       false, out_of_range},
      {u"\r\nalert(4)\r\n", false, out_of_range},
      {u"</script>", false, out_of_range},
      {u"\xD800", false, out_of_range},
      {u"\xDC00\xD800", false, out_of_range},
      {u"\U0001F600", false, out_of_range},
      {u"1985\u2029", true, {}},
      {std::u16string(1 << 20, u'9'), false, out_of_range},
  };
  for (const auto& c : cases) {
    const QueryInput input{c.year, u"2", u"23", u"15"};
    const std::string script = BuildQueryScript(input);
    // The script still parses and y holds exactly what was typed.
    EXPECT_EQ(RunScript(script, "y").text, c.year);
    EXPECT_EQ(RunScript(script, "m + d + h").text, u"22315");
    // No injected statement ran: the only message is the script's own.
    const ScriptResult result = RunQuery(input);
    EXPECT_EQ(result.message, c.message) << "year " << Utf16ToUtf8(c.year.substr(0, 40));
    if (c.gives_result) {
      EXPECT_TRUE(result.text.starts_with(u"查询结果：\r\n公历：" + c.year + u"年2月23日"));
    } else {
      EXPECT_TRUE(result.text.empty());
    }
  }
}

TEST(QueryScript, HostileMonthIsOnlyAValue) {
  const ScriptResult result = RunQuery({u"1985", u"\");alert(\"x", u"1", u"0"});
  EXPECT_TRUE(result.text.empty());
  EXPECT_TRUE(result.message.empty());  // not a number: passes the checks, then finds no month
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The query runs the template from its build-time compiled form; that must
// answer exactly as the assembled script text does.
TEST(QueryScript, CompiledTemplateAnswersAsTheScriptText) {
  const QueryInput inputs[] = {
      testing::Input("1985", "2", "23", "15"),  testing::Input("1901", "1", "1", "0"),
      testing::Input("2050", "12", "31", "23"), testing::Input("2001", "2", "29", "0"),
      testing::Input("abc", "1", "1", "0"),     testing::Input(" 2020", "5", "23", "12"),
  };
  for (const QueryInput& input : inputs) {
    const ScriptResult from_text = RunScript(BuildQueryScript(input), "inq()");
    const ScriptResult compiled = RunQuery(input);
    EXPECT_EQ(compiled.text, from_text.text);
    EXPECT_EQ(compiled.message, from_text.message);
  }
}

}  // namespace
}  // namespace velmora
