// Where a query's time goes: the whole query action (a fresh engine, the
// template from its build-time bytecode, the assignments, inq()), the same
// with the options' modules, and its parts: a bare engine's creation and
// destruction, the same plus running the template, and what the bytecode
// saves (compiling the template from its text, and the whole query from the
// assembled script text).

#include <benchmark/benchmark.h>
#include <duktape.h>

#include "query/engine_arena.h"
#include "query/places.h"
#include "query/query_action.h"
#include "query/query_template.h"
#include "query/script_modules.h"

namespace {

// Engines for the parts below take their memory as the query's engines do.
velmora::EngineArena arena(1 << 20);

void* Allocate(void*, duk_size_t size) { return arena.Allocate(size); }
void* Reallocate(void*, void* pointer, duk_size_t size) { return arena.Reallocate(pointer, size); }
void Free(void*, void* pointer) { arena.Free(pointer); }

duk_context* CreateEngine() { return duk_create_heap(Allocate, Reallocate, Free, nullptr, nullptr); }

void DestroyEngine(duk_context* ctx) {
  duk_destroy_heap(ctx);
  arena.Reset();
}

// Ürümqi, from the built-in places, as a front end picks it.
velmora::Birthplace Urumqi() { return velmora::BirthplaceOf(*velmora::FindPlace("乌鲁木齐")); }

void BM_Query(benchmark::State& state) {
  const velmora::QueryInput input{u"1985", u"2", u"23", u"15"};
  for (auto _ : state) benchmark::DoNotOptimize(velmora::RunQuery(input));
}
BENCHMARK(BM_Query)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The options' modules: pillars by the solar terms (the table loaded as a
// module of its own, a minute given), and a lunar date as input.
void BM_QuerySolarTerms(benchmark::State& state) {
  const velmora::QueryInput input{u"1985", u"2", u"4", u"5"};
  velmora::QueryOptions options;
  options.convention = velmora::PillarConvention::kSolarTerms;
  options.minute = 30;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::Ask(input, options));
}
BENCHMARK(BM_QuerySolarTerms)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_QueryLunarInput(benchmark::State& state) {
  const velmora::QueryInput input{u"2020", u"4", u"1", u"12"};
  velmora::QueryOptions options;
  options.calendar = velmora::InputCalendar::kLunar;
  options.leap_month = true;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::Ask(input, options));
}
BENCHMARK(BM_QueryLunarInput)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// True solar time at a birthplace, and the same query with the option
// query's modules loaded but no birthplace (a minute alone): the
// birthplace's own cost is the difference.
void BM_QueryTrueSolarTime(benchmark::State& state) {
  const velmora::QueryInput input{u"1985", u"2", u"23", u"15"};
  velmora::QueryOptions options;
  options.birthplace = Urumqi();
  for (auto _ : state) benchmark::DoNotOptimize(velmora::Ask(input, options));
}
BENCHMARK(BM_QueryTrueSolarTime)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_QueryStagesOnly(benchmark::State& state) {
  const velmora::QueryInput input{u"1985", u"2", u"23", u"15"};
  velmora::QueryOptions options;
  options.minute = 30;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::Ask(input, options));
}
BENCHMARK(BM_QueryStagesOnly)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The chart (命盘) with the luck pillars, drawn as text; a query by the clock
// rule with all it offers: the solar terms, a birthplace, 早晚子时, an
// uncertainty of three hours and the facts, basis included, as JSON; and the
// same with the chart too.
void BM_QueryChart(benchmark::State& state) {
  const velmora::QueryInput input{u"1985", u"2", u"23", u"15"};
  velmora::QueryOptions options;
  options.chart = true;
  options.sex = velmora::Sex::kMale;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::Ask(input, options));
}
BENCHMARK(BM_QueryChart)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

velmora::QueryOptions ClockRuleOptions(bool chart) {
  velmora::QueryOptions options;
  options.convention = velmora::PillarConvention::kSolarTerms;
  options.minute = 30;
  options.birthplace = Urumqi();
  options.zi = velmora::ZiConvention::kSplit;
  options.uncertainty_minutes = 180;
  options.chart = chart;
  if (chart) options.sex = velmora::Sex::kFemale;
  return options;
}

void BM_QueryClockRule(benchmark::State& state) {
  const velmora::QueryInput input{u"1985", u"2", u"4", u"5"};
  const velmora::QueryOptions options = ClockRuleOptions(false);
  for (auto _ : state) benchmark::DoNotOptimize(velmora::Ask(input, options, true));
}
BENCHMARK(BM_QueryClockRule)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_QueryEverything(benchmark::State& state) {
  const velmora::QueryInput input{u"1985", u"2", u"4", u"5"};
  const velmora::QueryOptions options = ClockRuleOptions(true);
  for (auto _ : state) benchmark::DoNotOptimize(velmora::Ask(input, options, true));
}
BENCHMARK(BM_QueryEverything)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_QueryFromScriptText(benchmark::State& state) {
  const velmora::QueryInput input{u"1985", u"2", u"23", u"15"};
  for (auto _ : state) benchmark::DoNotOptimize(velmora::RunScript(velmora::BuildQueryScript(input), "inq()"));
}
BENCHMARK(BM_QueryFromScriptText)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_EngineCreation(benchmark::State& state) {
  for (auto _ : state) {
    duk_context* ctx = CreateEngine();
    benchmark::DoNotOptimize(ctx);
    DestroyEngine(ctx);
  }
}
BENCHMARK(BM_EngineCreation)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

duk_ret_t LoadAndRunTemplate(duk_context* ctx, void*) {
  const std::string_view bytecode = velmora::QueryTemplateBytecode();
  duk_push_external_buffer(ctx);
  duk_config_buffer(ctx, -1, const_cast<char*>(bytecode.data()), bytecode.size());
  duk_load_function(ctx);
  duk_call(ctx, 0);
  return 0;
}

// Engine creation plus running the template's tables and definitions.
void BM_RunTemplateAlone(benchmark::State& state) {
  for (auto _ : state) {
    duk_context* ctx = CreateEngine();
    benchmark::DoNotOptimize(duk_safe_call(ctx, LoadAndRunTemplate, nullptr, 0, 1));
    DestroyEngine(ctx);
  }
}
BENCHMARK(BM_RunTemplateAlone)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

duk_ret_t CompileTemplate(duk_context* ctx, void*) {
  const std::string_view text = velmora::QueryTemplate();
  duk_push_lstring(ctx, text.data(), text.size());
  duk_push_string(ctx, "query");  // the name the build compiles it under
  duk_compile(ctx, 0);
  return 1;
}

// Compiling the template from its text in a fresh engine (what the bytecode spares).
void BM_CompileTemplate(benchmark::State& state) {
  for (auto _ : state) {
    duk_context* ctx = CreateEngine();
    benchmark::DoNotOptimize(duk_safe_call(ctx, CompileTemplate, nullptr, 0, 1));
    DestroyEngine(ctx);
  }
}
BENCHMARK(BM_CompileTemplate)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
