#pragma once
// The script host: runs JavaScript in a fresh engine and gives back what it
// answered: an expression's value as text, or what a function called with a
// request object returned.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

struct ScriptResult {
  // The expression's value as text; empty on every failure and when the
  // value is undefined or null.
  std::u16string text;
  // The text of the last call the script made to the global `alert`, which is
  // how the query script says why it rejected an input; empty if none.
  std::u16string message;
  // When the script or the engine failed: the engine's error message and the
  // script's stack where it was thrown. Empty otherwise.
  std::string error;
};

// Runs `code` (UTF-8 program text), then evaluates `expression` (UTF-8) in a
// new engine that is destroyed before returning. Engines share nothing: the
// globals one call defines never reach the next. Never throws for script
// failures; the only host object given to the script is `alert`.
ScriptResult RunScript(std::string_view code, std::string_view expression);

// The same, with programs compiled ahead: their bytecode dumps, made by this
// same engine, are loaded and run in the new engine, in the order given,
// before `code`. The result equals running the programs' texts followed by
// `code`, without compiling those texts again.
ScriptResult RunScript(std::span<const std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression);
ScriptResult RunScript(std::initializer_list<std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression);

// A request for a script function: an object whose named fields hold a text,
// a number, a truth value or a list of numbers. Field names are ASCII.
using ScriptField = std::variant<std::u16string, double, bool, std::vector<double>>;
using ScriptRequest = std::vector<std::pair<std::string, ScriptField>>;

// What a script function returned: its own properties that hold a text or an
// array (each element as text; a text is a list of one), in their order.
struct ScriptRecord {
  std::vector<std::pair<std::string, std::vector<std::u16string>>> fields;
  std::u16string message;  // as ScriptResult::message
  std::string error;       // as ScriptResult::error; fields is then empty

  // The field named `name`, or null.
  const std::vector<std::u16string>* Find(std::string_view name) const;
};

// Runs the programs and `code` as RunScript does, then calls the global
// function `function` with `request` as its one argument, in the same new
// engine. Never throws for script failures.
ScriptRecord CallScript(std::span<const std::string_view> prelude_bytecodes, std::string_view code,
                        std::string_view function, const ScriptRequest& request);

}  // namespace velmora
