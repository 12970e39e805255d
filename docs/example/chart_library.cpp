// Keeps a chart in Velmora's chart library and finds it by a pillar:
//   chart_library FILE      saves 1985-02-23 15:00 in the library FILE,
//                           then lists the charts whose day pillar is 癸巳
// Build it against an installed Velmora with CMake (CMakeLists.txt here) or
// with pkg-config:
//   g++ -std=c++20 chart_library.cpp $(pkg-config --cflags --libs velmora-store)
#include <velmora/chart_store.h>
#include <velmora/library_glue.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: chart_library FILE\n");
    return 2;
  }
  // The library indexed by the calendar's own query (velmora/library_glue.h):
  // the pillars a chart is found by are those its query shows.
  velmora::Result<velmora::ChartStore> store = velmora::ChartStore::Open(argv[1], velmora::LibraryStoreOptions());
  if (!store) {
    std::fprintf(stderr, "%s\n", store.error().message.c_str());
    return 1;
  }
  // A saved chart is its query: the birth as entered and every choice.
  velmora::SavedChart chart;
  chart.name = "张三";
  chart.birth.year = 1985;
  chart.birth.month = 2;
  chart.birth.day = 23;
  chart.birth.hour = 15;
  chart.tags = {"例"};
  if (const velmora::Result<std::int64_t> id = store->Save(chart); !id) {
    std::fprintf(stderr, "%s\n", id.error().message.c_str());
    return 1;
  }
  velmora::ChartFilter filter;
  filter.pillars = {{"癸巳", velmora::PillarPosition::kDay}};
  const auto found = store->List(filter);
  if (!found) {
    std::fprintf(stderr, "%s\n", found.error().message.c_str());
    return 1;
  }
  for (const velmora::SavedChart& each : *found) {
    std::printf("%s %s\n", each.name.c_str(), velmora::PillarsText(each.pillars).c_str());
  }
  return 0;
}
