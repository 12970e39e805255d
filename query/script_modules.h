#pragma once
// The calendar's scripts as the engine's bytecode, compiled at build time by
// velmora_compile_scripts with the engine the program links. Each script but
// the loader is a module that declares its name and the modules it needs;
// a query loads the loader, then the modules it uses with all they need.

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "query/script_module_ids.h"  // generated: ModuleId, kOptionalNeeds

namespace velmora {

struct ScriptModule {
  std::string_view name;                             // as define() names it
  std::span<const std::string_view> needs;           // the modules it needs
  std::span<const std::string_view> optional_needs;  // those it takes with need() for some requests
  std::string_view bytecode;
};

// Every module, each after the modules it needs; ModuleId is its index.
std::span<const ScriptModule> ScriptModules();

// script/modules.js: define() and need(), which every module relies on.
std::string_view ScriptLoaderBytecode();

// The query script (script/query.js, the module "calendar"): all the plain
// query loads.
std::string_view QueryTemplateBytecode();

// What to load for modules `wanted`: the loader, then each wanted module and
// every module it needs, each once, needs first. The same list (the same
// bytecode, in the same order) for the same set of modules. A name that is
// no module is left out.
std::vector<std::string_view> ProgramsFor(std::span<const std::string_view> wanted);
std::vector<std::string_view> ProgramsFor(std::initializer_list<std::string_view> wanted);
// The same for modules named by their constants, which the program's own
// code uses: a module no script defines is then a build error.
std::vector<std::string_view> ModulePrograms(std::span<const ModuleId> wanted);
std::vector<std::string_view> ModulePrograms(std::initializer_list<ModuleId> wanted);

// Whether `module` declares `need` as an optional need, at compile time.
constexpr bool MayNeed(ModuleId module, ModuleId need) {
  for (const auto& [declaring, declared] : kOptionalNeeds) {
    if (declaring == module && declared == need) return true;
  }
  return false;
}

}  // namespace velmora
