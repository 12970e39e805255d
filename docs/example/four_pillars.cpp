// Prints the four pillars of a birth with Velmora's library:
//   four_pillars            1985-02-23 15:00
//   four_pillars Y M D H    another birth
// Build it against an installed Velmora with CMake (CMakeLists.txt here) or
// with pkg-config:
//   g++ -std=c++20 four_pillars.cpp $(pkg-config --cflags --libs velmora)
#include <velmora/velmora.h>

#include <cstdio>

#if VELMORA_VERSION_MAJOR != 1
#error "written for version 1 of Velmora's library"
#endif

int main(int argc, char** argv) {
  // The query takes the birth as texts (UTF-8 here), as a user typed them.
  const auto text = [&](int index, const char* otherwise) { return argc == 5 ? argv[index] : otherwise; };
  const velmora::QueryInputUtf8 birth{text(1, "1985"), text(2, "2"), text(3, "23"), text(4, "15")};

  // The defaults: a Gregorian date, the hour as given, the pillars by the
  // lunar months. Ask for the facts as well as the text lines.
  const velmora::QueryAnswer answer = velmora::Ask(birth, velmora::QueryOptions{}, true);
  if (!answer.HasResult()) {
    std::fprintf(stderr, "%s\n",
                 answer.message.empty() ? std::string(velmora::kNoResultMessage).c_str() : answer.message.c_str());
    return 1;
  }
  // The facts as typed structs: the four pillars, year to hour.
  const velmora::Facts facts = velmora::ReadFacts(answer.facts);
  for (const velmora::Pillar& pillar : facts.pillars) {
    std::printf("%s%s", &pillar == &facts.pillars[0] ? "" : " ", pillar.Text().c_str());
  }
  std::printf("\n");
  return 0;
}
