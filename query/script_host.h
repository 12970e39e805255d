#pragma once
// The script host: runs a JavaScript program in a fresh engine, evaluates one
// expression in the same global scope and returns its value as text.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

struct ScriptResult {
  // The expression's value as text; empty on every failure and when the
  // value is undefined or null.
  std::u16string text;
  // The text of the last call the script made to the global `alert`, which is
  // how the query script says why it rejected an input; empty if none.
  std::u16string message;
};

// Runs `code` (UTF-8 program text), then evaluates `expression` (UTF-8) in a
// new engine that is destroyed before returning. Engines share nothing: the
// globals one call defines never reach the next. Never throws for script
// failures; the only host object given to the script is `alert`.
ScriptResult RunScript(std::string_view code, std::string_view expression);

// The same, with a program that was compiled ahead: its bytecode dump, made by
// this same engine, is loaded and run in the new engine before `code`. The
// result equals running the program's text followed by `code`, without
// compiling that text again.
ScriptResult RunScript(std::string_view prelude_bytecode, std::string_view code,
                       std::string_view expression);

// The same with several programs compiled ahead, run in the order given.
ScriptResult RunScript(std::span<const std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression);
ScriptResult RunScript(std::initializer_list<std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression);

}  // namespace velmora
