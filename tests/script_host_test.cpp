// The script host: a fresh engine per call, the empty text on every failure,
// alert recorded, and text that survives the trip through the engine.

#include <gtest/gtest.h>

#include "query/script_host.h"

namespace velmora {
namespace {

TEST(ScriptHost, RunsCodeThenEvaluatesTheExpressionInTheSameGlobals) {
  EXPECT_EQ(RunScript("a=\"x\"\r\nb=a+1", "b+a").text, u"x1x");
  EXPECT_EQ(RunScript("function f(){return 6*7}", "f()").text, u"42");
}

TEST(ScriptHost, EveryFailureGivesTheEmptyText) {
  struct Case {
    const char* code;
    const char* expression;
  };
  const Case cases[] = {
      {"a = ;", "1"},                                 // syntax error in the code
      {"throw new Error('x')", "1"},                  // run-time error in the code
      {"", "undefinedName"},                          // reference error in the expression
      {"", "(function(){ throw 1; })()"},             // throwing expression
      {"", "1 +"},                                    // syntax error in the expression
      {"", "undefined"},                              // no value
      {"", "null"},                                   // no value
      {"", "({toString: function(){ throw 1; }})"},   // cannot become text
      {"", "Symbol('s')"},                            // cannot become text
  };
  for (const Case& c : cases) {
    const ScriptResult result = RunScript(c.code, c.expression);
    EXPECT_TRUE(result.text.empty()) << c.code << " / " << c.expression;
  }
}

TEST(ScriptHost, CallsDoNotSeeEachOthersGlobals) {
  EXPECT_EQ(RunScript("leaked='first'", "leaked").text, u"first");
  EXPECT_TRUE(RunScript("", "leaked").text.empty());
  EXPECT_EQ(RunScript("", "typeof leaked").text, u"undefined");
}

TEST(ScriptHost, AlertRecordsItsTextAndReturns) {
  const ScriptResult result = RunScript("function g(){ alert('no'); alert('why: ' + 7); return; }", "g()");
  EXPECT_TRUE(result.text.empty());
  EXPECT_EQ(result.message, u"why: 7");
  EXPECT_EQ(RunScript("alert('x')", "'done'").text, u"done");
  EXPECT_TRUE(RunScript("", "1").message.empty());
}

TEST(ScriptHost, TextKeepsEveryCodeUnit) {
  // A character above U+FFFF is a surrogate pair in the script, as in UTF-16.
  EXPECT_EQ(RunScript("s='\xF0\x9F\x98\x80'", "s.length").text, u"2");
  EXPECT_EQ(RunScript("s='\xF0\x9F\x98\x80'", "s").text, u"\U0001F600");
  EXPECT_EQ(RunScript("", "'\\uD83D' + '\\uDE00'").text, u"\U0001F600");
  // Unpaired surrogates and NUL come back as they are.
  EXPECT_EQ(RunScript("", "'a\\uD800b\\u0000c\\uDFFF'").text, std::u16string(u"a\xD800" u"b\0c\xDFFF", 6));
  EXPECT_EQ(RunScript("", "'年\\u3000' + '\\u2028'").text, u"年\u3000\u2028");
}

}  // namespace
}  // namespace velmora
