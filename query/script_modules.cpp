#include "query/script_modules.h"

#include <algorithm>

namespace velmora {

namespace {

std::ptrdiff_t IndexOf(std::span<const ScriptModule> modules, std::string_view name) {
  return std::find_if(modules.begin(), modules.end(), [name](const ScriptModule& m) { return m.name == name; }) -
         modules.begin();
}

// The programs of the modules marked used, with all they need.
std::vector<std::string_view> ProgramsOfUsed(std::vector<bool>& used) {
  const std::span<const ScriptModule> modules = ScriptModules();
  const auto index = [&modules](std::string_view name) { return IndexOf(modules, name); };
  // Marked from the wanted modules back through their needs; the table
  // lists every module after its needs, so walking it from the end reaches
  // each module's needs after the module itself.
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

}  // namespace

std::vector<std::string_view> ProgramsFor(std::span<const std::string_view> wanted) {
  const std::span<const ScriptModule> modules = ScriptModules();
  std::vector<bool> used(modules.size(), false);
  for (const std::string_view name : wanted) {
    if (const auto i = IndexOf(modules, name); i < std::ssize(modules)) used[std::size_t(i)] = true;
  }
  return ProgramsOfUsed(used);
}

std::vector<std::string_view> ProgramsFor(std::initializer_list<std::string_view> wanted) {
  return ProgramsFor(std::span<const std::string_view>(wanted.begin(), wanted.size()));
}

std::vector<std::string_view> ModulePrograms(std::span<const ModuleId> wanted) {
  static_assert(kModuleCount > 0);
  std::vector<bool> used(ScriptModules().size(), false);
  for (const ModuleId module : wanted) used[std::size_t(module)] = true;
  return ProgramsOfUsed(used);
}

std::vector<std::string_view> ModulePrograms(std::initializer_list<ModuleId> wanted) {
  return ModulePrograms(std::span<const ModuleId>(wanted.begin(), wanted.size()));
}

}  // namespace velmora
