// The script host: a fresh engine per call, the empty text on every failure,
// alert recorded, and text that survives the trip through the engine.

#include "query/script_host.h"

#include <gtest/gtest.h>

#include "query/query_action.h"
#include "query/template_program.h"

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
      {"a = ;", "1"},                                // syntax error in the code
      {"throw new Error('x')", "1"},                 // run-time error in the code
      {"", "undefinedName"},                         // reference error in the expression
      {"", "(function(){ throw 1; })()"},            // throwing expression
      {"", "1 +"},                                   // syntax error in the expression
      {"", "undefined"},                             // no value
      {"", "null"},                                  // no value
      {"", "({toString: function(){ throw 1; }})"},  // cannot become text
      {"", "Symbol('s')"},                           // cannot become text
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
  EXPECT_EQ(RunScript("", "'a\\uD800b\\u0000c\\uDFFF'").text, std::u16string(u"a\xD800"
                                                                             u"b\0c\xDFFF",
                                                                             6));
  EXPECT_EQ(RunScript("", "'年\\u3000' + '\\u2028'").text, u"年\u3000\u2028");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(ScriptHost, CallsAFunctionWithARequestAndReadsItsAnswer) {
  const ScriptRequest request = {{"text", std::u16string(u"年\xD800")},
                                 {"number", 1.5},
                                 {"truth", true},
                                 {"numbers", std::vector<double>{1, 2.25}}};
  const ScriptRecord record =
      CallScript({},
                 "function f(q){return {kinds:[typeof q.text,typeof q.number,typeof q.truth,Array.isArray(q.numbers)],"
                 "text:q.text,sum:[q.number+q.numbers[0]+q.numbers[1]],skipped:null,truth:String(q.truth)}}",
                 "f", request);
  EXPECT_TRUE(record.error.empty()) << record.error;
  ASSERT_EQ(record.fields.size(), 4u);
  EXPECT_EQ(*record.Find("kinds"), (std::vector<std::u16string>{u"string", u"number", u"boolean", u"true"}));
  EXPECT_EQ(*record.Find("text"), std::vector<std::u16string>{u"年\xD800"});  // every code unit as it was
  EXPECT_EQ(*record.Find("sum"), std::vector<std::u16string>{u"4.75"});
  EXPECT_EQ(record.Find("skipped"), nullptr);
  EXPECT_EQ(*record.Find("truth"), std::vector<std::u16string>{u"true"});
}

// A request for the query script's ask(): 15:00 on 23 February 1985 with
// the pillars by `convention` and the time on `clock`.
ScriptRequest AskRequest(const char16_t* convention, const char16_t* clock) {
  return {{"year", std::u16string(u"1985")},
          {"month", std::u16string(u"2")},
          {"day", std::u16string(u"23")},
          {"hour", std::u16string(u"15")},
          {"minute", std::u16string()},
          {"calendar", std::u16string(u"gregorian")},
          {"leap", false},
          {"convention", std::u16string(convention)},
          {"clock", std::u16string(clock)},
          {"longitude", std::u16string()},
          {"zi", std::u16string(u"23:00")},
          {"uncertainty", 0.0},
          {"chart", false},
          {"zone", false},
          {"dst", std::vector<double>()},
          {"json", false}};
}

// A failing script keeps the engine's message and the script's stack, also
// when the failure is deep in a stage of the query.
TEST(ScriptHost, FailuresKeepTheEnginesErrorAndStack) {
  const ScriptResult thrown = RunScript("function inner(){ throw new TypeError('no such month'); }", "inner()");
  EXPECT_TRUE(thrown.text.empty());
  EXPECT_NE(thrown.error.find("TypeError: no such month"), std::string::npos) << thrown.error;
  EXPECT_NE(thrown.error.find("inner"), std::string::npos) << thrown.error;
  EXPECT_NE(RunScript("a = ;", "1").error.find("SyntaxError"), std::string::npos);
  EXPECT_TRUE(RunScript("", "1").error.empty());

  const std::vector<std::string_view> preludes = {QueryTemplateBytecode(), StagesBytecode(), ClocksBytecode(),
                                                  SolarTermPillarsBytecode(), SolarTermsBytecode()};
  const ScriptRecord stage = CallScript(preludes, "bySolarTerms=function brokenStage(v){ return v.no.such; }", "ask",
                                        AskRequest(u"solar_terms", u"utc8"));
  EXPECT_TRUE(stage.fields.empty());
  EXPECT_NE(stage.error.find("TypeError"), std::string::npos) << stage.error;
  EXPECT_NE(stage.error.find("brokenStage"), std::string::npos) << stage.error;
  EXPECT_NE(stage.error.find("at ask (stages:"), std::string::npos) << stage.error;
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Every call starts from an engine as good as new, though the engines are
// put back from images: what one call does to globals, to built-in
// prototypes or to the programs' tables, the next does not see.
TEST(ScriptHost, NothingCarriesOverFromOneCallToTheNext) {
  const std::string_view preludes[] = {QueryTemplateBytecode()};
  const std::string_view spoil =
      "leaked=1;Array.prototype.extra=2;String.prototype.charAt=function(){return '?';};tg[0]='X';"
      "Object.defineProperty(Object.prototype,'hidden',{value:3,enumerable:false});";
  // The engine is imaged the second time its programs are asked for: from
  // the third on, calls run in engines put back from the image.
  for (int call = 0; call < 2; ++call) EXPECT_EQ(RunScript(preludes, "", "tg[0]").text, u"甲");
  EXPECT_EQ(RunScript(preludes, spoil, "typeof leaked+[].extra+'甲'.charAt(0)+tg[0]").text, u"number2?X");
  EXPECT_EQ(
      RunScript(preludes, "", "typeof leaked+','+typeof [].extra+','+'甲'.charAt(0)+','+tg[0]+','+typeof ({}).hidden")
          .text,
      u"undefined,undefined,甲,甲,undefined");

  // A stage that spoils the engine in one option query; the next answers as
  // ever.
  const std::vector<std::string_view> stages = {QueryTemplateBytecode(), StagesBytecode(), ClocksBytecode()};
  const ScriptRequest request = AskRequest(u"lunar_months", u"");
  for (int call = 0; call < 2; ++call) ASSERT_NE(CallScript(stages, "", "ask", request).Find("lines"), nullptr);
  const ScriptRecord spoiled =
      CallScript(stages, "Array.prototype.join=function(){return 'joined';};sz[0]='壹';", "ask", request);
  ASSERT_NE(spoiled.Find("lines"), nullptr);
  QueryOptions options;
  options.minute = u"30";  // an option query, answered by the same image
  EXPECT_EQ(Ask({u"1985", u"2", u"23", u"15"}, options).lines,
            ResultLines(RunQuery({u"1985", u"2", u"23", u"15"}).text));
}

// An input too large for the engines' arena is answered as any other: the
// call runs again as a new engine on the general allocator.
TEST(ScriptHost, AnInputTooLargeForTheArenaIsAnsweredTheSame) {
  const std::u16string huge(20 << 20, u'9');
  const ScriptResult result = RunQuery({huge, u"2", u"23", u"15"});
  EXPECT_TRUE(result.text.empty());
  EXPECT_EQ(result.message, u"年应在1901—2050之间。重新输入！");
  // And the next query, in the arena again, is itself.
  EXPECT_TRUE(RunQuery({u"1985", u"2", u"23", u"15"}).text.starts_with(u"查询结果："));
}

}  // namespace
}  // namespace velmora
