// A second process for the chart library's tests:
//
//   velmora_store_helper save PATH COUNT PREFIX   saves COUNT charts named PREFIX-0…, one at a time
//   velmora_store_helper import PATH FILE         imports FILE, writing "committed N" after each batch
//
// Exit 0 when everything was stored, 1 with the reason on standard error.

#include <fstream>
#include <iostream>
#include <string>

#include "store_test_support.h"

int main(int argc, char** argv) {
  using namespace velmora;
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc != (command == "save" ? 5 : 4) || (command != "save" && command != "import")) {
    std::cerr << "usage: velmora_store_helper save PATH COUNT PREFIX | import PATH FILE\n";
    return 2;
  }
  auto opened = ChartStore::Open(argv[2], testing::TestOptions());
  if (!opened) {
    std::cerr << opened.error().message << '\n';
    return 1;
  }
  if (command == "save") {
    const int count = std::stoi(argv[3]);
    for (int i = 0; i < count; ++i) {
      auto saved = opened->Save(testing::Person(std::string(argv[4]) + "-" + std::to_string(i), 1901 + i % 150,
                                                1 + i % 12, 1 + i % 28, i % 24));
      if (!saved) {
        std::cerr << saved.error().message << '\n';
        return 1;
      }
    }
    return 0;
  }
  std::ifstream in(argv[3]);
  auto report = opened->ImportJsonLines(
      in, {.on_commit = [](const ImportReport& so_far) { std::cout << "committed " << so_far.added << std::endl; }});
  if (!report) {
    std::cerr << report.error().message << '\n';
    return 1;
  }
  std::cout << "done " << report->added << ' ' << report->skipped_duplicates << ' ' << report->refused.size()
            << std::endl;
  return 0;
}
