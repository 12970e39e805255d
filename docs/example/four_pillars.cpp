// Prints the four pillars of a birth with Velmora's library:
//   four_pillars            1985-02-23 15:00
//   four_pillars Y M D H    another birth
// Build it against an installed Velmora with CMake (CMakeLists.txt here) or
// with pkg-config:
//   g++ -std=c++20 four_pillars.cpp $(pkg-config --cflags --libs velmora)
#include <velmora/velmora.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  // The query takes the birth as texts, as a user typed them.
  const auto text = [&](int index, const char* otherwise) {
    const std::string typed = argc == 5 ? argv[index] : otherwise;
    return std::u16string(typed.begin(), typed.end());
  };
  const velmora::QueryInput birth{text(1, "1985"), text(2, "2"), text(3, "23"), text(4, "15")};

  // The defaults: a Gregorian date, the hour as given, the pillars by the
  // lunar months. Ask for the facts as well as the text lines.
  const velmora::QueryAnswer answer = velmora::Ask(birth, velmora::QueryOptions{}, true);
  if (!answer.HasResult()) {
    std::fprintf(stderr, "%s\n",
                 answer.message.empty() ? std::string(velmora::kNoResultMessage).c_str() : answer.message.c_str());
    return 1;
  }
  const velmora::Value& pillars = answer.facts["pillars"];
  for (const char* pillar : {"year", "month", "day", "hour"}) {
    std::printf("%s%s%s", pillar[0] == 'y' ? "" : " ", pillars[pillar]["stem"].Text().c_str(),
                pillars[pillar]["branch"].Text().c_str());
  }
  std::printf("\n");
  return 0;
}
