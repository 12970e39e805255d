// The script host: a fresh engine per call, the empty text on every failure,
// alert recorded, and text that survives the trip through the engine.

#include "query/script_host.h"

#include <duktape.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "query/engine_build.h"
#include "query/engine_image.h"
#include "query/program_sets.h"
#include "query/query_action.h"
#include "query/script_modules.h"
#include "query/text_codec.h"
#include "velmora/almanac.h"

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

// `code` compiled as a program by the engine the host runs, for CallScript
// to load. Kept for the process's life: the host knows programs by where
// their bytecode lies.
std::string_view Compiled(const char* code) {
  static std::deque<std::string> kept;
  struct Compile {
    static duk_ret_t Run(duk_context* ctx, void* udata) {
      auto* program = static_cast<std::string*>(udata);
      duk_push_lstring(ctx, program->data(), program->size());
      duk_push_string(ctx, "test");
      duk_compile(ctx, 0);
      duk_dump_function(ctx);
      duk_size_t size = 0;
      const void* bytes = duk_get_buffer_data(ctx, -1, &size);
      program->assign(static_cast<const char*>(bytes), size);
      return 0;
    }
  };
  std::string& program = kept.emplace_back(code);
  duk_context* ctx = duk_create_heap_default();
  const bool compiled = ctx && duk_safe_call(ctx, Compile::Run, &program, 0, 1) == DUK_EXEC_SUCCESS;
  if (ctx) duk_destroy_heap(ctx);
  EXPECT_TRUE(compiled) << code;
  return program;
}

// An answer is read member by member in the order JSON.stringify writes
// them, whether the host reads an object straight from its property table or
// through the engine's enumerator: array-index keys first, deleted,
// non-enumerable, symbol and inherited members left out, getters run, an
// array's holes read through its prototype.
TEST(ScriptHost, AnswersAreReadInTheOrderJsonWritesThem) {
  const std::string_view program = Compiled(
      "function f(){var o={b:1,a:2};o['2']=3;o['1']=4;"
      "var d={a:1,b:2,c:3};delete d.b;d.d=4;"
      "var h={x:1};Object.defineProperty(h,'hid',{value:1,enumerable:false});h[Symbol('s')]=2;h.y='乙';"
      "var g={p:1};Object.defineProperty(g,'got',{get:function(){return 'got'},enumerable:true});g.q=2;"
      "var c=Object.create({inherited:1});c.own=1;"
      "Array.prototype[1]='from the prototype';var a=[1,,3];var s=[];s[5]=1;"
      "var p=new Proxy({t:1,u:[2]},{});"
      "var v={n:null,t:true,f:false,u:undefined,m:Math.floor,x:NaN,l:[null,true,undefined,Math.max,'丙',-0,1.5],"
      "q:'\\\\\"\\n\\u0001',lone:'x\\uD800y',wide:'\\uD83D\\uDE00'};"
      "var all={o:o,d:d,h:h,g:g,c:c,a:a,s:s,p:p,v:v,nested:[{z:1,y:[{x:'甲'}]}]};"
      "return {all:all,text:JSON.stringify(all)};}");
  const std::string_view programs[] = {program};
  const ScriptCall call = CallScript(programs, "f", Value());
  ASSERT_TRUE(call.error.empty()) << call.error;
  EXPECT_EQ(ToJson(call.answer["all"]), call.answer["text"].Text());
  EXPECT_TRUE(call.answer["text"].Text().starts_with("{\"o\":{\"1\":4,\"2\":3,\"b\":1,\"a\":2}"));
  // Written as JSON while it is read, a member is the same text, and is not
  // in the value.
  const ScriptCall written = CallScript(programs, "f", Value(), "all");
  ASSERT_TRUE(written.error.empty()) << written.error;
  EXPECT_EQ(written.json, call.answer["text"].Text());
  EXPECT_TRUE(written.answer["all"].IsNull());
  EXPECT_EQ(written.answer["text"].Text(), call.answer["text"].Text());
}

// The request reaches the function as the script's own values, and its
// answer comes back as JSON.stringify sees it, members in their order.
TEST(ScriptHost, CallsAFunctionWithARequestAndReadsItsAnswer) {
  const std::string_view program = Compiled(
      "function f(q){return {kinds:[typeof q.text,typeof q.number,typeof q.truth,Array.isArray(q.numbers),"
      "typeof q.none,typeof q.object],units:[q.text.length,q.text.charCodeAt(1),q.wide.length],text:q.text,"
      "wide:q.wide,sum:q.number+q.numbers[0]+q.numbers[1],skipped:undefined,method:function(){},"
      "list:[1,undefined,function(){},null],inner:q.object,truth:!q.truth}}");
  Value request;
  request.Add("text", Utf16ToEngine(u"年\xD800"));  // an unpaired surrogate, as the engine holds it
  request.Add("wide", "\xF0\x9F\x98\x80");          // U+1F600 in UTF-8
  request.Add("number", 1.5);
  request.Add("truth", true);
  request.Add("numbers", Value::List{1, 2.25});
  request.Add("none", nullptr);
  request.Add("object", Value::Members{{"a", "甲"}, {"b", Value::List{}}});
  const std::string_view programs[] = {program};
  const ScriptCall call = CallScript(programs, "f", request);
  EXPECT_TRUE(call.error.empty()) << call.error;
  EXPECT_TRUE(call.message.empty());
  EXPECT_EQ(ToJson(call.answer),
            "{\"kinds\":[\"string\",\"number\",\"boolean\",true,\"object\",\"object\"],\"units\":[2,55296,2],"
            // Back out of the engine, the unpaired surrogate is U+FFFD; the pair is its character.
            "\"text\":\"年\xEF\xBF\xBD\",\"wide\":\"\xF0\x9F\x98\x80\",\"sum\":4.75,\"list\":[1,null,null,null],"
            "\"inner\":{\"a\":\"甲\",\"b\":[]},\"truth\":false}");
  // A function of a module: "module.name" is need("module").name.
  const ScriptCall clocks = CallScript(ProgramsFor({"clocks"}), "clocks.choices", Value());
  EXPECT_TRUE(clocks.error.empty()) << clocks.error;
  EXPECT_EQ(clocks.answer[0]["name"].Text(), "beijing");
}

// A failing script keeps the engine's message and the script's stack, also
// when the failure is deep in a module called with a request.
TEST(ScriptHost, FailuresKeepTheEnginesErrorAndStack) {
  const ScriptResult thrown = RunScript("function inner(){ throw new TypeError('no such month'); }", "inner()");
  EXPECT_TRUE(thrown.text.empty());
  EXPECT_NE(thrown.error.find("TypeError: no such month"), std::string::npos) << thrown.error;
  EXPECT_NE(thrown.error.find("inner"), std::string::npos) << thrown.error;
  EXPECT_NE(RunScript("a = ;", "1").error.find("SyntaxError"), std::string::npos);
  EXPECT_TRUE(RunScript("", "1").error.empty());

  const std::string_view broken = Compiled(
      "function outer(q){ return brokenStep(q); }"
      "function brokenStep(q){ return q.no.such; }");
  const std::string_view programs[] = {broken};
  const ScriptCall call = CallScript(programs, "outer", Value::Members{{"year", "1985"}});
  EXPECT_TRUE(call.answer.IsNull());
  EXPECT_NE(call.error.find("TypeError"), std::string::npos) << call.error;
  EXPECT_NE(call.error.find("at brokenStep (test:"), std::string::npos) << call.error;
  EXPECT_NE(call.error.find("outer"), std::string::npos) << call.error;

  // ask() of a lunar date, loaded without the module that reads lunar dates:
  // need() throws inside ask.
  const QueryInput input{u"2020", u"4", u"1", u"12"};
  QueryOptions lunar;
  lunar.calendar = InputCalendar::kLunar;
  const ScriptCall unloaded = CallScript(ProgramsFor({"ask"}), "ask.ask", RequestValue(input, lunar, false));
  EXPECT_TRUE(unloaded.answer.IsNull());
  EXPECT_NE(unloaded.error.find("module lunar_input was not loaded for this query"), std::string::npos)
      << unloaded.error;
  EXPECT_NE(unloaded.error.find("(ask:"), std::string::npos) << unloaded.error;
  EXPECT_NE(unloaded.error.find("(modules:"), std::string::npos) << unloaded.error;
  // Loaded as the query loads it, the same request is answered.
  const ScriptCall loaded = CallScript(ProgramsOfQuery(lunar, false), "ask.ask", RequestValue(input, lunar, false));
  EXPECT_TRUE(loaded.error.empty()) << loaded.error;
  EXPECT_FALSE(loaded.answer["lines"].Items().empty());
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

  // An option query's modules spoiled in one call; the next option query,
  // answered by the same image, answers as ever.
  const QueryInput input{u"1985", u"2", u"23", u"15"};
  QueryOptions options;
  options.minute = 30;
  const std::vector<std::string_view>& programs = ProgramsOfQuery(options, false);
  for (int call = 0; call < 2; ++call) ASSERT_TRUE(Ask(input, options).HasResult());
  EXPECT_EQ(RunScript(programs, "Array.prototype.join=function(){return 'joined';};need('calendar').sz[0]='壹';",
                      "need('calendar').sz[0]+[1,2].join()")
                .text,
            u"壹joined");
  std::vector<std::string> plain;
  for (const std::u16string& line : ResultLines(RunQuery(input).text)) plain.push_back(Utf16ToUtf8(line));
  EXPECT_EQ(Ask(input, options).lines, plain);
}

// The engines put back from the images made when the program was built
// answer as engines built in the process do: every imaged set of programs,
// over births across the range, as text and as facts. Each side runs on a
// thread of its own, so that neither reuses the other's images.
TEST(ScriptHost, EnginesFromTheBuildsImagesAnswerAsEnginesBuiltHere) {
#if VELMORA_ENGINE_IMAGES
  EXPECT_FALSE(EmbeddedEngineImages().empty());
#endif
  for (const EmbeddedEngineImage& image : EmbeddedEngineImages()) EXPECT_EQ(ImageChecksum(image), image.checksum);
  QueryOptions chart;
  chart.chart = true;
  chart.sex = Sex::kFemale;
  QueryOptions readings = chart;
  readings.relations = true;
  readings.shensha_set = std::string(kDefaultShenshaSet);
  QueryOptions solar_terms;
  solar_terms.convention = PillarConvention::kSolarTerms;
  QueryOptions lunar;
  lunar.calendar = InputCalendar::kLunar;
  const QueryOptions option_sets[] = {QueryOptions{}, chart, readings, solar_terms, lunar};
  const QueryInput births[] = {{u"1985", u"2", u"23", u"15"},
                               {u"1901", u"1", u"1", u"0"},
                               {u"2050", u"12", u"31", u"23"},
                               {u"1984", u"2", u"4", u"23"}};
  const auto answers = [&](bool from_images) {
    std::vector<std::string> all;
    std::thread([&] {
      UseEmbeddedEngineImages(from_images);
      for (const QueryOptions& options : option_sets) {
        for (const bool facts : {false, true}) {
          // Twice each: the second call runs in the thread's own image.
          for (int call = 0; call < 2; ++call) {
            for (const QueryInput& birth : births) {
              const QueryAnswer answer = Ask(birth, options, facts);
              std::string text = answer.message;
              for (const std::string& line : answer.lines) text += line + "\n";
              for (const std::string& line : answer.chart_lines) text += line + "\n";
              if (facts) text += ToJson(answer.facts);
              all.push_back(std::move(text));
            }
          }
        }
      }
      // The almanac, the reverse lookup and the lists, twice each too.
      for (int call = 0; call < 2; ++call) {
        const AlmanacAnswer day = Almanac({1985, 2, 23, std::nullopt, std::nullopt, std::nullopt});
        all.push_back(day.message + ToJson(day.days));
        for (const std::string& line : day.lines) all.back() += line + "\n";
        const FindAnswer found = FindBirths(std::u16string_view(u"乙丑 戊寅 癸巳 庚申"));
        all.push_back(found.message + ToJson(found.facts));
        for (const std::string& line : found.lines) all.back() += line + "\n";
        all.push_back(ToJson(CallScript(ListsPrograms(), "lists.monthNames", Value()).answer));
      }
      // Each set of programs is put back from the build's image at its
      // first and second calls; the second is imaged in the thread, which
      // the later calls use. The sets: the default query's, an option
      // query's facts, the chart's and the readings' as text and as facts,
      // those by the solar terms and by a lunar date (the same as text and
      // as facts), the almanac's, the reverse lookup's and the lists'.
      EXPECT_EQ(EnginesFromBuildImages(), from_images && VELMORA_ENGINE_IMAGES ? 2 * 11 : 0);
      UseEmbeddedEngineImages(true);
    }).join();
    return all;
  };
  const std::vector<std::string> built = answers(false);
  EXPECT_EQ(answers(true), built);
  EXPECT_FALSE(built.front().empty());
}

// The default query sets its four globals and calls inq() without
// compiling the assignment lines; its answers and messages are those of the
// lines compiled, whatever the texts hold (quotes, backslashes, line breaks,
// control characters, unpaired surrogates, characters above U+FFFF).
TEST(ScriptHost, GlobalsSetDirectlyAnswerAsTheAssignmentLines) {
  const QueryInput inputs[] = {{u"1985", u"2", u"23", u"15"},
                               {u"19\"85", u"2", u"23", u"15"},
                               {u"19\\85", u"2", u"23", u"15"},
                               {u"1985\r\n", u"2", u"23", u"15"},
                               {std::u16string(u"19\0"
                                               u"85",
                                               5),
                                u"1", u"1", u"1"},
                               {u"\xD800", u"1", u"1", u"1"},
                               {u"\U0001F600", u"2", u"2", u"2"},
                               {u" 1985 ", u"02", u"023", u"15.0"},
                               {u"1985", u"13", u"1", u"1"},
                               {u"", u"", u"", u""},
                               {u"\u2028", u"\u2029", u"\x7F", u"\t"}};
  for (const QueryInput& input : inputs) {
    const ScriptResult direct = RunQuery(input);
    const ScriptResult compiled = RunScript({QueryTemplateBytecode()}, BuildAssignments(input), "inq()");
    EXPECT_EQ(direct.text, compiled.text);
    EXPECT_EQ(direct.message, compiled.message);
    EXPECT_EQ(direct.error, compiled.error);
  }
}

// An image is put back only where it was built, moved by whole multiples of
// 4 GiB; into any other arena it is refused, and the host builds the engine.
TEST(ScriptHost, AnImageIsRefusedWhereItCannotBePutBack) {
  for (const EmbeddedEngineImage& image : EmbeddedEngineImages()) {
    std::vector<std::byte> memory(image.used + 4096 + 8);
    EngineArena misplaced(memory.data() + 8, image.used + 4096);
    EXPECT_EQ(PutBackImage(image, misplaced, EngineNatives()), nullptr);
  }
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
