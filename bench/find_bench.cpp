// The reverse lookup (八字反查) over the whole range, 1645-01-28 to 2200-12-31, in the
// process: a fresh engine, the lookup's modules, every interval with its
// reasons and its lines. Four pillars, three (a day in each month that
// holds it), and four read at a birthplace's true solar time under 早晚子时.

#include <benchmark/benchmark.h>

#include "query/places.h"
#include "velmora/query.h"

namespace {

void BM_FindBirths(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velmora::FindBirths(u"乙丑 戊寅 癸巳 庚申"));
}
BENCHMARK(BM_FindBirths)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_FindBirthsThreePillars(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velmora::FindBirths(u"乙丑 戊寅 戊子"));
}
BENCHMARK(BM_FindBirthsThreePillars)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_FindBirthsAtPlace(benchmark::State& state) {
  velmora::QueryOptions options;
  options.birthplace = velmora::BirthplaceOf(*velmora::FindPlace("乌鲁木齐"));
  options.zi = velmora::ZiConvention::kSplit;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::FindBirths(u"乙丑戊寅癸巳甲子", options));
}
BENCHMARK(BM_FindBirthsAtPlace)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
