#include "query/script_modules.h"

#include <algorithm>

namespace velmora {

std::vector<std::string_view> ProgramsFor(std::span<const std::string_view> wanted) {
  const std::span<const ScriptModule> modules = ScriptModules();
  // Marked from the wanted modules back through their needs; the table
  // lists every module after its needs, so walking it from the end reaches
  // each module's needs after the module itself.
  std::vector<bool> used(modules.size(), false);
  const auto index = [&modules](std::string_view name) {
    return std::find_if(modules.begin(), modules.end(), [name](const ScriptModule& m) { return m.name == name; }) -
           modules.begin();
  };
  for (const std::string_view name : wanted) {
    if (const auto i = index(name); i < std::ssize(modules)) used[std::size_t(i)] = true;
  }
  for (std::size_t i = modules.size(); i-- > 0;) {
    if (!used[i]) continue;
    for (const std::string_view need : modules[i].needs) used[std::size_t(index(need))] = true;
  }
  std::vector<std::string_view> programs{ScriptLoaderBytecode()};
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (used[i]) programs.push_back(modules[i].bytecode);
  }
  return programs;
}

std::vector<std::string_view> ProgramsFor(std::initializer_list<std::string_view> wanted) {
  return ProgramsFor(std::span<const std::string_view>(wanted.begin(), wanted.size()));
}

}  // namespace velmora
