// Build-time tool: compiles the calendar's scripts with the same engine the
// program links and writes a C++ source that holds, for each, the engine's
// bytecode dump and what the script declares of itself: its module name and
// the modules it needs, always or (a list after those) for some requests.
// The program loads the dumps into each engine instead of compiling the
// scripts on every query, and picks which to load from the declarations.
// It also writes a header naming each module as a C++ constant (ModuleId),
// so that C++ code that names a module no script defines does not build,
// with each module's optional needs for the loading table to be checked
// against.
//
//   velmora_compile_scripts OUTPUT.cpp OUTPUT.h SCRIPT.js...
//
// script/modules.js is the loader, loaded first for every option query.
// script/query.js is the query script; it is compiled from its embedded text
// (its lines joined by CR LF, as the plain query runs it) under the name
// "query". Every other script is one module: running it with a define() that
// only records its arguments gives its name and needs. The modules are
// written needs first. A need that no script defines, a cycle, and a
// need("name") in a module that does not declare that name stop the build.

#include <duktape.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "query/query_template.h"

namespace {

struct Script {
  std::string path;
  std::string program_name;  // what engine errors call it
  std::string text;
  std::string bytecode;
  std::string module;  // empty for the loader
  std::vector<std::string> needs;
  std::vector<std::string> optional_needs;  // the second list: taken by need() when used
};

duk_ret_t CompileAndDump(duk_context* ctx, void* udata) {
  auto& script = *static_cast<Script*>(udata);
  duk_push_lstring(ctx, script.text.data(), script.text.size());
  duk_push_string(ctx, script.program_name.c_str());
  duk_compile(ctx, 0);
  duk_dump_function(ctx);
  duk_size_t size = 0;
  const void* bytes = duk_get_buffer_data(ctx, -1, &size);
  script.bytecode.assign(static_cast<const char*>(bytes), size);
  return 0;
}

// define(name, needs, [optional needs,] body), recording all but the body.
duk_ret_t RecordDefine(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_dup(ctx, 0);
  duk_put_prop_string(ctx, -2, "name");
  duk_dup(ctx, 1);
  duk_put_prop_string(ctx, -2, "needs");
  if (duk_is_array(ctx, 2)) {
    duk_dup(ctx, 2);
    duk_put_prop_string(ctx, -2, "optional");
  }
  return 0;
}

std::vector<std::string> Names(duk_context* ctx) {
  std::vector<std::string> names;
  const duk_size_t count = duk_get_length(ctx, -1);
  for (duk_size_t i = 0; i < count; ++i) {
    duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(i));
    names.emplace_back(duk_require_string(ctx, -1));
    duk_pop(ctx);
  }
  return names;
}

duk_ret_t ReadDeclaration(duk_context* ctx, void* udata) {
  auto& script = *static_cast<Script*>(udata);
  duk_push_c_function(ctx, RecordDefine, 4);
  duk_put_global_string(ctx, "define");
  duk_push_lstring(ctx, script.text.data(), script.text.size());
  duk_push_string(ctx, script.program_name.c_str());
  duk_compile(ctx, 0);
  duk_call(ctx, 0);
  duk_pop(ctx);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "name");
  if (!duk_is_string(ctx, -1)) return duk_error(ctx, DUK_ERR_TYPE_ERROR, "it defines no module");
  script.module = duk_get_string(ctx, -1);
  duk_pop(ctx);
  duk_get_prop_string(ctx, -1, "needs");
  script.needs = Names(ctx);
  duk_pop(ctx);
  duk_get_prop_string(ctx, -1, "optional");
  script.optional_needs = Names(ctx);
  return 0;
}

// Every need("name") in a module's text names a module it declares.
bool NeedsDeclared(const Script& script) {
  static const std::regex kNeed(R"(\bneed\(\s*["']([^"']*)["']\s*\))");
  bool ok = true;
  for (auto it = std::sregex_iterator(script.text.begin(), script.text.end(), kNeed); it != std::sregex_iterator();
       ++it) {
    const std::string name = (*it)[1];
    const auto declared = [&name](const std::vector<std::string>& names) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (!declared(script.needs) && !declared(script.optional_needs)) {
      std::fprintf(stderr, "%s: need(\"%s\"), but module %s does not declare %s (list it in its optional needs)\n",
                   script.path.c_str(), name.c_str(), script.module.c_str(), name.c_str());
      ok = false;
    }
  }
  return ok;
}

// "lunar_input" as a C++ constant: kLunarInput.
std::string ConstantName(const std::string& module) {
  std::string name = "k";
  bool upper = true;
  for (const char c : module) {
    if (c == '_') {
      upper = true;
    } else {
      name += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return name;
}

bool RunInEngine(duk_safe_call_function step, Script& script, const char* what) {
  duk_context* ctx = duk_create_heap_default();
  if (!ctx) return false;
  const bool ok = duk_safe_call(ctx, step, &script, 0, 1) == DUK_EXEC_SUCCESS;
  if (!ok) std::fprintf(stderr, "%s: %s: %s\n", script.path.c_str(), what, duk_safe_to_string(ctx, -1));
  duk_destroy_heap(ctx);
  return ok;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Bytes(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(hex, sizeof hex, "0x%02x,", static_cast<unsigned char>(bytes[i]));
    out += hex;
    if (i % 24 == 23) out += '\n';
  }
  return out + "0x00";
}

// The modules needs first: each after every module it needs.
bool Order(std::vector<Script>& modules) {
  std::map<std::string, Script*> by_name;
  for (Script& script : modules) by_name[script.module] = &script;
  std::vector<Script> ordered;
  std::set<std::string> placed, visiting;
  bool ok = true;
  const auto place = [&](auto& self, Script& script) -> void {
    if (placed.count(script.module) || !ok) return;
    if (!visiting.insert(script.module).second) {
      std::fprintf(stderr, "%s: module %s needs itself through others\n", script.path.c_str(), script.module.c_str());
      ok = false;
      return;
    }
    for (const std::string& need : script.optional_needs) {
      if (!by_name.count(need)) {
        std::fprintf(stderr, "%s: may need module %s, which no script defines\n", script.path.c_str(), need.c_str());
        ok = false;
      }
    }
    for (const std::string& need : script.needs) {
      const auto found = by_name.find(need);
      if (found == by_name.end()) {
        std::fprintf(stderr, "%s: needs module %s, which no script defines\n", script.path.c_str(), need.c_str());
        ok = false;
        return;
      }
      self(self, *found->second);
    }
    placed.insert(script.module);
    ordered.push_back(script);
  };
  for (Script& script : modules) place(place, script);
  modules = std::move(ordered);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp OUTPUT.h SCRIPT.js...\n", argv[0]);
    return 2;
  }
  Script loader;
  std::vector<Script> modules;
  for (int i = 3; i < argc; ++i) {
    Script script;
    script.path = argv[i];
    const std::string file = std::filesystem::path(script.path).filename().string();
    script.program_name = std::filesystem::path(script.path).stem().string();
    if (file == "query.js") {
      script.text = velmora::QueryTemplate();
    } else {
      std::ifstream in(script.path, std::ios::binary);
      script.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (!in && !in.eof()) {
        std::fprintf(stderr, "%s: cannot be read\n", script.path.c_str());
        return 1;
      }
    }
    if (!RunInEngine(CompileAndDump, script, "does not compile")) return 1;
    if (file == "modules.js") {
      loader = std::move(script);
      continue;
    }
    if (!RunInEngine(ReadDeclaration, script, "does not declare its module")) return 1;
    if (!NeedsDeclared(script)) return 1;
    modules.push_back(std::move(script));
  }
  if (loader.bytecode.empty()) {
    std::fprintf(stderr, "script/modules.js, the loader, is not among the scripts\n");
    return 1;
  }
  if (!Order(modules)) return 1;

  std::string out =
      "// Generated at build time by velmora_compile_scripts from the calendar's scripts; do not edit.\n"
      "#include \"query/script_modules.h\"\n\nnamespace velmora {\nnamespace {\n\n";
  out += "alignas(8) const unsigned char kLoader[] = {\n" + Bytes(loader.bytecode) + "};\n\n";
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const std::string n = std::to_string(i);
    out += "// " + modules[i].module + ", from " + modules[i].path + "\n";
    out += "alignas(8) const unsigned char kBytecode" + n + "[] = {\n" + Bytes(modules[i].bytecode) + "};\n";
    out += "const std::string_view kNeeds" + n + "[] = {";
    for (const std::string& need : modules[i].needs) out += Quoted(need) + ", ";
    out += "\"\"};\n";
    out += "const std::string_view kOptionalNeeds" + n + "[] = {";
    for (const std::string& need : modules[i].optional_needs) out += Quoted(need) + ", ";
    out += "\"\"};\n\n";
  }
  out += "const ScriptModule kModules[] = {\n";
  std::string calendar = "-1";
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const std::string n = std::to_string(i);
    out += "    {" + Quoted(modules[i].module) + ", {kNeeds" + n + ", " + std::to_string(modules[i].needs.size()) +
           "}, {kOptionalNeeds" + n + ", " + std::to_string(modules[i].optional_needs.size()) +
           "}, {reinterpret_cast<const char*>(kBytecode" + n + "), " + std::to_string(modules[i].bytecode.size()) +
           "}},\n";
    if (modules[i].program_name == "query") calendar = n;
  }
  out += "};\n\n}  // namespace\n\n";
  out += "std::string_view ScriptLoaderBytecode() {\n  return {reinterpret_cast<const char*>(kLoader), " +
         std::to_string(loader.bytecode.size()) + "};\n}\n\n";
  out += "std::span<const ScriptModule> ScriptModules() { return kModules; }\n\n";
  if (calendar == "-1") {
    std::fprintf(stderr, "script/query.js is not among the scripts\n");
    return 1;
  }
  out += "std::string_view QueryTemplateBytecode() { return kModules[" + calendar + "].bytecode; }\n\n";
  out += "}  // namespace velmora\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  if (!file) return 1;

  // The header: each module's constant, its index in the table above.
  std::string header =
      "#pragma once\n"
      "// Generated at build time by velmora_compile_scripts from the calendar's scripts; do not edit.\n"
      "// Each module as a constant: C++ code can name only modules that a script defines.\n\n"
      "#include <cstddef>\n#include <utility>\n\nnamespace velmora {\n\n"
      "enum class ModuleId : unsigned char {\n";
  for (std::size_t i = 0; i < modules.size(); ++i) {
    header += "  " + ConstantName(modules[i].module) + " = " + std::to_string(i) + ",  // " + modules[i].module + "\n";
  }
  header += "};\n\ninline constexpr std::size_t kModuleCount = " + std::to_string(modules.size()) + ";\n\n";
  header += "// Every optional need declared: {module, the module it may need}.\n";
  header += "inline constexpr std::pair<ModuleId, ModuleId> kOptionalNeeds[] = {\n";
  for (const Script& module : modules) {
    for (const std::string& need : module.optional_needs) {
      header += "    {ModuleId::" + ConstantName(module.module) + ", ModuleId::" + ConstantName(need) + "},\n";
    }
  }
  header += "};\n\n}  // namespace velmora\n";
  std::ofstream header_file(argv[2], std::ios::binary);
  header_file << header;
  return header_file ? 0 : 1;
}
