#pragma once
// The script host: runs a JavaScript program in a fresh engine, evaluates one
// expression in the same global scope and returns its value as text.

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

}  // namespace velmora
