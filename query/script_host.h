#pragma once
// The script host: runs JavaScript in a fresh engine and gives back what it
// answered: an expression's value as text, or what a function called with a
// request returned, as a value.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/value.h"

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
// `code`, without compiling those texts again. A thread keeps images of the
// engines it built, known by the addresses of their programs: a program's
// bytecode must stay where it is, unchanged, as long as the thread may ask
// for it again (the built-in ones are static; a caller's own must outlive
// its threads' calls).
ScriptResult RunScript(std::span<const std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression);
ScriptResult RunScript(std::initializer_list<std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression);

// What RunScript(prelude_bytecodes, code, expression) gives where `code`
// only assigns texts to global variables and `expression` only calls a
// global function without arguments (`y="…";…` then `inq()`), without
// compiling either: each global is set to its text (UTF-16, every unit as it
// is) and the function called. None when the call failed: the caller then
// runs the code and the expression as written, so that the error reads as
// theirs.
struct GlobalText {
  std::string_view name;
  std::u16string_view text;
};
std::optional<ScriptResult> CallWithGlobals(std::span<const std::string_view> prelude_bytecodes,
                                            std::span<const GlobalText> globals, std::string_view function);

// What a script function answered: its return value, read through the
// engine's API into a value (as JSON.stringify would see it: members whose
// value is undefined or a function are left out, such elements of a list
// are null); null on every failure.
struct ScriptCall {
  Value answer;
  // The answer's member named by CallScript's `json_member`, as JSON text
  // (as AppendJson writes it); that member is then not in `answer`.
  std::string json;
  std::u16string message;  // as ScriptResult::message
  std::string error;       // as ScriptResult::error
};

// Loads the programs compiled ahead (as RunScript does, in a new engine),
// then calls `function` with `request` pushed as the one argument. The
// function is a global one, or "module.name": need("module").name. With
// `json_member`, that member of the answer (an object) is written straight
// to `json`, for an answer that is only to be printed. Never throws for
// script failures.
ScriptCall CallScript(std::span<const std::string_view> programs, std::string_view function, const Value& request,
                      std::string_view json_member = {});

// Whether engines are put back from the images made when the program was
// built (the default) or built in the process, as the sanitizer build always
// does. The answers are the same; the tests compare them.
void UseEmbeddedEngineImages(bool use);
// How many engines this thread has put back from those images.
std::size_t EnginesFromBuildImages();

}  // namespace velmora
