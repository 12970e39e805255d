// The chart library at 100,000 charts: importing them, opening the file,
// and listing and searching by name, tag and pillar; and the same through
// velmora-query, the process included (BM_Cli*). The pillars come from
// the tests' stand-in for the calendar, so that the figures are the store's
// own; BM_StoreImportWithQuery computes them with the real default query,
// as the program does.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "query/query_action.h"
#include "query/text_codec.h"
#include "store_test_support.h"

namespace {

using velmora::ChartFilter;
using velmora::ChartStore;
using velmora::PillarFilter;
using velmora::PillarPosition;
using velmora::testing::Person;
using velmora::testing::TemporaryFolder;
using velmora::testing::TestOptions;

constexpr int kCharts = 100000;

// The charts as JSON Lines: births spread over the calendar's range, a tag
// on every tenth, a note on every seventh.
const std::string& Lines() {
  static const std::string lines = [] {
    std::string text;
    for (int i = 0; i < kCharts; ++i) {
      auto chart = Person("人-" + std::to_string(i), 1901 + i % 150, 1 + i % 12, 1 + i % 28, i % 24);
      if (i % 10 == 0) chart.tags = {"客户", "组" + std::to_string(i % 100)};
      if (i % 7 == 0) chart.note = "备注 " + std::to_string(i);
      text += velmora::ChartToJsonLine(chart);
      text += '\n';
    }
    return text;
  }();
  return lines;
}

// One library of kCharts, made once for the reading benchmarks.
struct Library {
  TemporaryFolder folder;
  std::filesystem::path path = folder / "charts.db";
  ChartStore store = Make(path);

  static ChartStore Make(const std::filesystem::path& path) {
    auto store = std::move(*ChartStore::Open(path, TestOptions()));
    std::istringstream in(Lines());
    store.ImportJsonLines(in);
    return store;
  }
};

Library& SharedLibrary() {
  static Library library;
  return library;
}

void Import(benchmark::State& state, velmora::StoreOptions options) {
  const std::string& lines = Lines();
  for (auto _ : state) {
    state.PauseTiming();
    TemporaryFolder folder;
    auto store = std::move(*ChartStore::Open(folder / "charts.db", options));
    std::istringstream in(lines);
    state.ResumeTiming();
    auto report = store.ImportJsonLines(in);
    if (!report || report->added != static_cast<std::size_t>(kCharts)) state.SkipWithError("import failed");
  }
}

void BM_StoreImport(benchmark::State& state) { Import(state, TestOptions()); }
BENCHMARK(BM_StoreImport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The pillars by the default query, read from its 八字 line.
std::optional<velmora::FourPillars> QueryPillars(const velmora::BirthEntry& birth) {
  const velmora::QueryInput input{
      velmora::Utf8ToUtf16(std::to_string(birth.year)), velmora::Utf8ToUtf16(std::to_string(birth.month)),
      velmora::Utf8ToUtf16(std::to_string(birth.day)), velmora::Utf8ToUtf16(std::to_string(birth.hour))};
  for (const auto& line : velmora::ResultLines(velmora::RunQuery(input).text)) {
    if (line.rfind(u"八字：", 0) != 0 || line.size() != 3 + 4 * 2 + 3) continue;
    auto pillar = [&](std::size_t i) { return velmora::Utf16ToUtf8(line.substr(3 + i * 3, 2)); };
    return velmora::FourPillars{pillar(0), pillar(1), pillar(2), pillar(3)};
  }
  return std::nullopt;
}

void BM_StoreImportWithQuery(benchmark::State& state) {
  velmora::StoreOptions options = TestOptions();
  options.pillars_of = QueryPillars;
  Import(state, options);
}
BENCHMARK(BM_StoreImportWithQuery)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Opening the library: the header, the quick check and the schema.
void BM_StoreOpen(benchmark::State& state) {
  const auto path = SharedLibrary().path;
  for (auto _ : state) {
    auto store = ChartStore::Open(path, TestOptions());
    if (!store) state.SkipWithError("open failed");
  }
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMillisecond);

// The same with the check put off to the first write, as a command that
// only reads would open it.
void BM_StoreOpenForReading(benchmark::State& state) {
  const auto path = SharedLibrary().path;
  auto options = TestOptions();
  options.verify_on_open = false;
  for (auto _ : state) {
    auto store = ChartStore::Open(path, options);
    if (!store) state.SkipWithError("open failed");
  }
}
BENCHMARK(BM_StoreOpenForReading)->Unit(benchmark::kMillisecond);

void List(benchmark::State& state, const ChartFilter& filter) {
  ChartStore& store = SharedLibrary().store;
  std::size_t found = 0;
  for (auto _ : state) {
    auto charts = store.List(filter);
    if (!charts) state.SkipWithError("list failed");
    found = charts->size();
  }
  state.counters["charts"] = static_cast<double>(found);
}

void BM_StoreListAll(benchmark::State& state) { List(state, {}); }
void BM_StoreListPage(benchmark::State& state) { List(state, {.after_id = 50000, .limit = 1000}); }
void BM_StoreSearchName(benchmark::State& state) { List(state, {.search = "人-4242"}); }
void BM_StoreSearchNothing(benchmark::State& state) { List(state, {.search = "无此人"}); }
void BM_StoreTag(benchmark::State& state) { List(state, {.tags = {"组40"}}); }
void BM_StorePillarAnywhere(benchmark::State& state) { List(state, {.pillars = {PillarFilter{"乙丑", std::nullopt}}}); }
void BM_StorePillarDay(benchmark::State& state) {
  List(state, {.pillars = {PillarFilter{"甲子", PillarPosition::kDay}}});
}
void BM_StoreTwoPillars(benchmark::State& state) {
  List(state, {.pillars = {PillarFilter{"乙丑", PillarPosition::kYear}, PillarFilter{"甲子", std::nullopt}}});
}
BENCHMARK(BM_StoreListAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreListPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSearchName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSearchNothing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreTag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorePillarAnywhere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorePillarDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreTwoPillars)->Unit(benchmark::kMillisecond);

// One chart saved into the full library: one transaction, synced to disk.
void BM_StoreSave(benchmark::State& state) {
  ChartStore& store = SharedLibrary().store;
  int i = 0;
  for (auto _ : state) {
    if (!store.Save(Person("新-" + std::to_string(i++), 1985, 2, 23, 15))) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond);

// ---- Through velmora-query, the process included ----

// Runs velmora-query on `library` with `args` (shell words), its output
// discarded; false when it fails.
bool RunProgram(const std::filesystem::path& library, const std::string& args) {
  const std::string command =
      "VELMORA_LIBRARY='" + library.string() + "' '" VELMORA_QUERY_PATH "' " + args + " > /dev/null";
  return std::system(command.c_str()) == 0;
}

// The charts' JSON Lines as a file, made once.
const std::filesystem::path& LinesFile() {
  static TemporaryFolder folder;
  static const std::filesystem::path path = [] {
    const auto file = folder / "charts.jsonl";
    std::ofstream(file, std::ios::binary) << Lines();
    return file;
  }();
  return path;
}

// velmora-query --import of the 100,000 charts into a new library: the
// process, the index of every chart by its own query (on every core), the
// inserts and the synced commits.
void BM_CliImport(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TemporaryFolder folder;
    const std::string file = LinesFile().string();
    state.ResumeTiming();
    if (!RunProgram(folder / "charts.db", "--import '" + file + "'")) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_CliImport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// A library of the 100,000 charts made by velmora-query itself, for the
// listings below.
const std::filesystem::path& ProgramLibrary() {
  static TemporaryFolder folder;
  static const std::filesystem::path path = [] {
    const auto library = folder / "charts.db";
    RunProgram(library, "--import '" + LinesFile().string() + "'");
    return library;
  }();
  return path;
}

// velmora-query --list --pillar 日:癸巳 on 100,000 charts, the process included.
void BM_CliListDayPillar(benchmark::State& state) {
  const auto& library = ProgramLibrary();
  for (auto _ : state) {
    if (!RunProgram(library, "--list --pillar 日:癸巳")) state.SkipWithError("list failed");
  }
}
BENCHMARK(BM_CliListDayPillar)->Unit(benchmark::kMillisecond)->UseRealTime();

// velmora-query --list of the whole library: pages of 1,000.
void BM_CliListAll(benchmark::State& state) {
  const auto& library = ProgramLibrary();
  for (auto _ : state) {
    if (!RunProgram(library, "--list")) state.SkipWithError("list failed");
  }
}
BENCHMARK(BM_CliListAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
