// How errors travel here: every engine call that can throw a script error
// runs inside one protected call (duk_safe_call of RunInEngine). A throw
// unwinds to that call, which returns non-zero; RunScript then answers with
// the empty text. Engine errors unwind with longjmp, so code that runs under
// the protected call keeps no C++ object with a destructor alive across an
// engine call, and C++ exceptions never cross into the engine. The heap is
// owned by a unique_ptr and destroyed on every path.

#include "query/script_host.h"

#include <duktape.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "query/engine_arena.h"
#include "query/text_codec.h"

namespace velmora {
namespace {

// What the engine can reach of the host during one RunScript call.
struct HostContext {
  EngineArena* arena;
  std::span<const std::string_view> prelude_bytecodes;  // run in order, before `code`
  std::string_view code;
  std::string_view expression;
  std::u16string message;
};

void* ArenaAllocate(void* udata, duk_size_t size) {
  return static_cast<HostContext*>(udata)->arena->Allocate(size);
}
void* ArenaReallocate(void* udata, void* pointer, duk_size_t size) {
  return static_cast<HostContext*>(udata)->arena->Reallocate(pointer, size);
}
void ArenaFree(void* udata, void* pointer) { static_cast<HostContext*>(udata)->arena->Free(pointer); }

// One arena per thread, reused by each engine in turn: an engine's memory
// (about 350 KiB for a query) fits, and stays mapped between queries. One
// engine at a time per thread is all it serves: nothing the script can call
// runs another script. The
// sanitizer build sets the capacity to 0, so that every engine allocation goes
// to the general allocator where AddressSanitizer watches it.
constexpr std::size_t kArenaCapacity = VELMORA_ENGINE_ARENA_BYTES;

HostContext& ContextOf(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return *static_cast<HostContext*>(functions.udata);
}

// An error outside any protected call; unreachable by design, as everything
// runs under duk_safe_call. The engine must not continue after it.
void OnFatal(void*, const char* message) {
  std::fprintf(stderr, "velmora: script engine fatal error: %s\n", message ? message : "");
  std::abort();
}

// The script's `alert(text)`: keeps the text for the caller and returns.
duk_ret_t RecordAlert(duk_context* ctx) {
  duk_size_t length = 0;
  const char* text = duk_safe_to_lstring(ctx, 0, &length);
  try {
    ContextOf(ctx).message = EngineToUtf16({text, length});
  } catch (...) {
    // Out of memory while keeping the message: the query still ends, without it.
  }
  return 0;
}

// Runs under duk_safe_call: installs alert, runs the prelude and the code,
// evaluates the expression and leaves its value, as a string or undefined,
// on the stack.
duk_ret_t RunInEngine(duk_context* ctx, void* udata) {
  const auto& host = *static_cast<const HostContext*>(udata);
  duk_push_c_function(ctx, RecordAlert, 1);
  duk_put_global_string(ctx, "alert");

  for (const std::string_view bytecode : host.prelude_bytecodes) {
    // The engine reads the dump in place; it was made by this engine build.
    duk_push_external_buffer(ctx);
    duk_config_buffer(ctx, -1, const_cast<char*>(bytecode.data()), bytecode.size());
    duk_load_function(ctx);
    duk_call(ctx, 0);
    duk_pop(ctx);
  }

  duk_push_lstring(ctx, host.code.data(), host.code.size());
  duk_push_string(ctx, "code");
  duk_compile(ctx, 0);
  duk_call(ctx, 0);
  duk_pop(ctx);

  duk_push_lstring(ctx, host.expression.data(), host.expression.size());
  duk_eval(ctx);
  if (!duk_is_null_or_undefined(ctx, -1)) duk_to_string(ctx, -1);
  return 1;
}

struct HeapDeleter {
  void operator()(duk_context* ctx) const { duk_destroy_heap(ctx); }
};

}  // namespace

ScriptResult RunScript(std::string_view code, std::string_view expression) {
  return RunScript(std::span<const std::string_view>(), code, expression);
}

ScriptResult RunScript(std::string_view prelude_bytecode, std::string_view code,
                       std::string_view expression) {
  return RunScript({prelude_bytecode}, code, expression);
}

ScriptResult RunScript(std::initializer_list<std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression) {
  return RunScript(std::span<const std::string_view>(prelude_bytecodes.begin(), prelude_bytecodes.size()), code,
                   expression);
}

ScriptResult RunScript(std::span<const std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression) {
  const std::string engine_code = Utf8ToEngine(code);
  const std::string engine_expression = Utf8ToEngine(expression);
  thread_local EngineArena arena(kArenaCapacity);
  HostContext host{&arena, prelude_bytecodes, engine_code, engine_expression, {}};

  // The arena is forgotten only after the heap is gone, on every path.
  struct ArenaReset {
    EngineArena& arena;
    ~ArenaReset() { arena.Reset(); }
  } reset_after{arena};
  std::unique_ptr<duk_context, HeapDeleter> heap(
      duk_create_heap(ArenaAllocate, ArenaReallocate, ArenaFree, &host, OnFatal));
  if (!heap) return {};

  duk_context* ctx = heap.get();
  ScriptResult result;
  if (duk_safe_call(ctx, RunInEngine, &host, 0, 1) == DUK_EXEC_SUCCESS && duk_is_string(ctx, -1)) {
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, -1, &length);
    result.text = EngineToUtf16({text, length});
  }
  result.message = std::move(host.message);
  return result;
}

}  // namespace velmora
