// What a query costs: the whole query action (assembling the script, a fresh
// engine, running the template, inq()) and, apart, a bare engine's creation.

#include <benchmark/benchmark.h>
#include <duktape.h>

#include "query/query_action.h"

namespace {

void BM_Query(benchmark::State& state) {
  const velmora::QueryInput input{u"1985", u"2", u"23", u"15"};
  for (auto _ : state) benchmark::DoNotOptimize(velmora::RunQuery(input));
}
BENCHMARK(BM_Query)->Unit(benchmark::kMicrosecond);

void BM_EngineCreation(benchmark::State& state) {
  for (auto _ : state) {
    duk_context* ctx = duk_create_heap_default();
    benchmark::DoNotOptimize(ctx);
    duk_destroy_heap(ctx);
  }
}
BENCHMARK(BM_EngineCreation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
