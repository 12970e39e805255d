// How errors travel here: every engine call that can throw a script error
// runs inside a protected call (duk_safe_call of LoadPrograms, RunQuery and
// DescribeError). A throw unwinds to that call, which returns non-zero; the
// caller then answers with no value and the engine's error text. Engine
// errors unwind with longjmp, so code that runs under a protected call keeps
// no C++ object with a destructor alive across an engine call: what it
// pushes was made ready before the call (texts already in the engine's
// encoding), what it reads goes into the HostContext, which lives outside,
// and C++ exceptions never cross into the engine: running out of memory
// while keeping the answer is noted in the context and thrown as an engine
// error once the C++ work is done.
//
// Every call runs in an engine indistinguishable from a new one. Building
// one (its built-in objects, then the programs compiled ahead) is most of
// the work, so each thread keeps images of pristine engines: the used part of
// its arena after the engine was built and collected. A call copies an image
// back into the arena, at the same addresses, and runs in it; afterwards the
// engine is dropped with the arena, unswept. An engine that outgrows the
// arena is run again as a new engine on the general allocator and
// destroyed, as is every engine when the arena is off (the sanitizer build).

#include "query/script_host.h"

#include <duktape.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "query/duktape_engine.h"
#include "query/engine_arena.h"
#include "query/engine_build.h"
#include "query/engine_image.h"
#include "query/json_text.h"
#include "query/text_codec.h"

namespace velmora {
namespace {

// What the engine can reach of the host during one call: the arena its heap
// lives in, what to run, and what the script said and answered.
struct HostContext {
  EngineArena* arena = nullptr;
  std::span<const std::string_view> prelude_bytecodes;  // run in order, before `code`
  std::string code;                                     // engine encoding
  std::string expression;                               // evaluated when there is no request
  std::string module;                                   // "" for a global function
  std::string function;                                 // called with the request
  const Value* request = nullptr;                       // texts in the engine's encoding
  // Set as globals before `function` is called without arguments, when
  // `call_global` (CallWithGlobals); texts in the engine's encoding.
  std::vector<std::pair<std::string, std::string>> globals;
  bool call_global = false;
  std::u16string message;
  // The function's answer; false when keeping it ran out of memory or it
  // was nested too deep.
  Value answer;
  bool kept = true;
  // When not empty, the member of the answer to write as JSON into `json`
  // instead of reading it into `answer`.
  std::string json_member;
  std::string json;

  // Ready for the next call, what to run aside.
  void Clear() {
    message.clear();
    answer = Value();
    kept = true;
    json.clear();
  }
};

void* ArenaAllocate(void* udata, duk_size_t size) { return static_cast<HostContext*>(udata)->arena->Allocate(size); }
void* ArenaReallocate(void* udata, void* pointer, duk_size_t size) {
  return static_cast<HostContext*>(udata)->arena->Reallocate(pointer, size);
}
void ArenaFree(void* udata, void* pointer) { static_cast<HostContext*>(udata)->arena->Free(pointer); }

// One arena per thread, reused by each engine in turn. An engine for a query
// needs well under 1 MiB; the rest is untouched room for large inputs. One
// engine at a time per thread is all it serves: nothing the script can call
// runs another script. The sanitizer build sets the capacity to 0, so that
// every engine allocation goes to the general allocator where
// AddressSanitizer watches it.
constexpr std::size_t kArenaCapacity = VELMORA_ENGINE_ARENA_BYTES;
// Images kept per thread: one for each set of programs in recent use (the
// default query's, and an option query's for the options in use).
constexpr std::size_t kImagesKept = 4;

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

// Pushes a value whose texts are in the engine's encoding.
void PushValue(duk_context* ctx, const Value& value) {
  if (value.IsBool()) {
    duk_push_boolean(ctx, value.Bool());
  } else if (value.IsNumber()) {
    duk_push_number(ctx, value.Number());
  } else if (value.IsText()) {
    duk_push_lstring(ctx, value.Text().data(), value.Text().size());
  } else if (value.IsList()) {
    duk_push_array(ctx);
    duk_uarridx_t index = 0;
    for (const Value& item : value.Items()) {
      PushValue(ctx, item);
      duk_put_prop_index(ctx, -2, index++);
    }
  } else if (value.IsObject()) {
    duk_push_object(ctx);
    for (const auto& [key, member] : value.Fields()) {
      PushValue(ctx, member);
      duk_put_prop_lstring(ctx, -2, key.data(), key.size());
    }
  } else {
    duk_push_null(ctx);
  }
}

// The request with its texts in the engine's encoding.
Value EngineForm(const Value& value) {
  if (value.IsText()) return Utf8ToEngine(value.Text());
  if (value.IsList()) {
    Value list = Value::List();
    for (const Value& item : value.Items()) list.Append(EngineForm(item));
    return list;
  }
  if (value.IsObject()) {
    Value object = Value::Members();
    for (const auto& [key, member] : value.Fields()) object.Add(key, EngineForm(member));
    return object;
  }
  return value;
}

// Deeper than this, an answer is taken to be no answer (a cycle, say).
constexpr int kDeepestAnswer = 32;

// Room made ahead for an object's members or an array's elements, at most;
// a longer one grows as it is read.
constexpr int kMostReserved = 4096;

// Whether the value at `index` is one JSON.stringify leaves out of an object.
bool Unwritten(duk_context* ctx, duk_idx_t index) {
  return duk_is_undefined(ctx, index) || duk_is_function(ctx, index);
}

// The value at `index` as a scalar when it is not an object: false for an
// object (or a function, buffer or pointer), which the reader looks into.
bool ScalarAt(duk_context* ctx, duk_idx_t index, velmora_engine_scalar& out) {
  out.type = duk_get_type(ctx, index);
  switch (out.type) {
    case DUK_TYPE_BOOLEAN:
      out.boolean = duk_get_boolean(ctx, index);
      return true;
    case DUK_TYPE_NUMBER:
      out.number = duk_get_number(ctx, index);
      return true;
    case DUK_TYPE_STRING:
      out.text = duk_get_lstring(ctx, index, &out.length);
      return true;
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL:
      return true;
    default:
      return false;
  }
}

// Where the reader puts what it reads, in one of two forms: a value outside
// the engine (ValueNode), or that value's JSON as AppendJson would write it
// (JsonNode), for an answer that is only to be printed. Both may throw
// std::bad_alloc, which ReadAnswer catches.
class ValueNode {
 public:
  explicit ValueNode(Value& value) : value_(value) {}
  void Scalar(const velmora_engine_scalar& scalar) {
    switch (scalar.type) {
      case DUK_TYPE_BOOLEAN:
        value_ = Value(bool(scalar.boolean));
        break;
      case DUK_TYPE_NUMBER:
        value_ = Value(double(scalar.number));
        break;
      case DUK_TYPE_STRING:
        value_ = EngineToUtf8({scalar.text, scalar.length});
        break;
      default:
        value_ = Value();
    }
  }
  void Null() { value_ = Value(); }
  // Room made for all members or elements at once: growing would move each
  // one again.
  void Object(std::size_t room) {
    Value::Members members;
    members.reserve(room);
    value_ = std::move(members);
  }
  void Array(std::size_t room) {
    Value::List items;
    items.reserve(room);
    value_ = std::move(items);
  }
  ValueNode Member(std::string_view engine_key) { return ValueNode(value_.Add(EngineToUtf8(engine_key), Value())); }
  ValueNode Element() { return ValueNode(value_.Append(Value())); }
  void Close() {}

 private:
  Value& value_;
};

// The JSON of the keys met while writing one answer: an answer repeats its
// keys (a chart's 110 years have the same four), and each is escaped once.
// A key is looked for where the engine holds its bytes (the engine keeps
// one copy of each text) and checked by its bytes.
class JsonKeys {
 public:
  // `engine_key` quoted, with its colon.
  const std::string& Quoted(std::string_view engine_key);

 private:
  static constexpr std::size_t kSlots = 64;
  std::array<std::string, kSlots> keys_;
  std::array<std::string, kSlots> quoted_;
};

class JsonNode {
 public:
  JsonNode(std::string& out, JsonKeys& keys) : out_(out), keys_(keys) {}
  void Scalar(const velmora_engine_scalar& scalar) {
    switch (scalar.type) {
      case DUK_TYPE_BOOLEAN:
        out_ += scalar.boolean ? "true" : "false";
        break;
      case DUK_TYPE_NUMBER:
        AppendJsonNumber(scalar.number, out_);
        break;
      case DUK_TYPE_STRING:
        Text({scalar.text, scalar.length});
        break;
      default:
        Null();
    }
  }
  void Null() { out_ += "null"; }
  void Object(std::size_t) {
    out_ += '{';
    close_ = '}';
  }
  void Array(std::size_t) {
    out_ += '[';
    close_ = ']';
  }
  JsonNode Member(std::string_view engine_key) {
    Comma();
    out_ += keys_.Quoted(engine_key);
    return JsonNode(out_, keys_);
  }
  JsonNode Element() {
    Comma();
    return JsonNode(out_, keys_);
  }
  void Close() { out_ += close_; }
  // An engine text: UTF-8 already unless it holds a surrogate's lead byte.
  static void Text(std::string_view engine, std::string& out) {
    if (engine.find('\xED') == std::string_view::npos) {
      AppendJsonText(engine, out);
    } else {
      AppendJsonText(EngineToUtf8(engine), out);
    }
  }

 private:
  void Comma() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  void Text(std::string_view engine) { Text(engine, out_); }

  std::string& out_;
  JsonKeys& keys_;
  bool first_ = true;
  char close_ = 0;
};

const std::string& JsonKeys::Quoted(std::string_view engine_key) {
  const std::size_t slot = (reinterpret_cast<std::uintptr_t>(engine_key.data()) >> 3) % kSlots;
  std::string& quoted = quoted_[slot];
  if (keys_[slot] != engine_key || quoted.empty()) {
    quoted.clear();
    JsonNode::Text(engine_key, quoted);
    quoted += ':';
    keys_[slot].assign(engine_key);
  }
  return quoted;
}

template <class Node>
bool ReadValue(duk_context* ctx, duk_idx_t index, Node out, int depth);

// Calls `member(key, read, scalar)` for each member that JSON.stringify
// writes of the plain object at `index`, which has `slots` slots
// (velmora_engine_plain_slots): its key (the engine's text) and its value,
// read in place into `scalar` or pushed (`read` says which; `member` pops
// it). False as soon as `member` is.
template <class Member>
bool EachPlainMember(duk_context* ctx, duk_idx_t index, duk_int_t slots, const Member& member) {
  for (duk_int_t slot = 0; slot < slots; ++slot) {
    const char* key = nullptr;
    duk_size_t length = 0;
    velmora_engine_scalar scalar;
    const duk_int_t read = velmora_engine_plain_entry(ctx, index, slot, &key, &length, &scalar);
    if (read == VELMORA_ENGINE_SKIPPED) continue;
    if (read == VELMORA_ENGINE_READ ? scalar.type == DUK_TYPE_UNDEFINED : Unwritten(ctx, -1)) {
      if (read == VELMORA_ENGINE_PUSHED) duk_pop(ctx);
      continue;
    }
    if (!member(std::string_view(key, length), read, scalar)) return false;
  }
  return true;
}

// Reads an entry of an object or array that the engine gave in place
// (`read`: VELMORA_ENGINE_READ) or pushed (then popped) into `out`. False
// as ReadValue.
template <class Node>
bool ReadEntry(duk_context* ctx, duk_int_t read, const velmora_engine_scalar& scalar, Node out, int depth) {
  if (read == VELMORA_ENGINE_READ) {
    out.Scalar(scalar);
    return true;
  }
  const bool kept = ReadValue(ctx, -1, out, depth + 1);
  duk_pop(ctx);
  return kept;
}

// Reads the value at `index` into `out`, which lives outside the engine:
// members and elements in their order, and those JSON.stringify leaves out
// left out. False when the answer is nested too deep to keep.
template <class Node>
bool ReadValue(duk_context* ctx, duk_idx_t index, Node out, int depth) {
  index = duk_normalize_index(ctx, index);
  if (velmora_engine_scalar scalar; ScalarAt(ctx, index, scalar)) {
    out.Scalar(scalar);
    return true;
  }
  if (!duk_is_object(ctx, index) || duk_is_function(ctx, index)) {
    out.Null();
    return true;
  }
  if (depth >= kDeepestAnswer) return false;
  if (duk_is_array(ctx, index)) {
    const duk_size_t count = duk_get_length(ctx, index);
    out.Array(std::min<duk_size_t>(count, kMostReserved));
    for (duk_size_t i = 0; i < count; ++i) {
      velmora_engine_scalar scalar;
      duk_int_t read = velmora_engine_array_item(ctx, index, static_cast<duk_uarridx_t>(i), &scalar);
      if (read == VELMORA_ENGINE_SKIPPED) {
        duk_get_prop_index(ctx, index, static_cast<duk_uarridx_t>(i));
        read = VELMORA_ENGINE_PUSHED;
      }
      Node item = out.Element();
      if (read == VELMORA_ENGINE_PUSHED && Unwritten(ctx, -1)) {
        item.Null();
        duk_pop(ctx);
      } else if (!ReadEntry(ctx, read, scalar, item, depth)) {
        return false;
      }
    }
    out.Close();
    return true;
  }
  // A plain object's properties straight from its table, in the order the
  // enumerator gives them, without building the enumerator's object of keys.
  const duk_int_t slots = velmora_engine_plain_slots(ctx, index);
  out.Object(std::size_t(std::clamp<duk_int_t>(slots, 0, kMostReserved)));
  if (slots >= 0) {
    const bool kept = EachPlainMember(ctx, index, slots, [&](std::string_view key, duk_int_t read, const auto& scalar) {
      return ReadEntry(ctx, read, scalar, out.Member(key), depth);
    });
    out.Close();
    return kept;
  }
  duk_enum(ctx, index, DUK_ENUM_OWN_PROPERTIES_ONLY);
  while (duk_next(ctx, -1, 1)) {
    if (!Unwritten(ctx, -1)) {
      duk_size_t length = 0;
      const char* key = duk_get_lstring(ctx, -2, &length);
      if (!ReadValue(ctx, -1, out.Member({key, length}), depth + 1)) return false;
    }
    duk_pop_2(ctx);
  }
  duk_pop(ctx);
  out.Close();
  return true;
}

// Reads the function's answer on the stack's top into the host's answer;
// with `json_member`, that member of it (a plain object's) is written as
// JSON into the host's `json` instead. False when the answer cannot be kept:
// memory ran out, or it is nested too deep (a cycle, say).
bool ReadAnswer(duk_context* ctx, HostContext& host) {
  try {
    const duk_idx_t index = duk_normalize_index(ctx, -1);
    const duk_int_t slots = host.json_member.empty() ? -1 : velmora_engine_plain_slots(ctx, index);
    if (slots < 0) return host.kept = ReadValue(ctx, index, ValueNode(host.answer), 0);
    ValueNode answer(host.answer);
    answer.Object(std::size_t(slots));
    JsonKeys keys;
    return host.kept =
               EachPlainMember(ctx, index, slots, [&](std::string_view key, duk_int_t read, const auto& scalar) {
                 return key == host.json_member ? ReadEntry(ctx, read, scalar, JsonNode(host.json, keys), 0)
                                                : ReadEntry(ctx, read, scalar, answer.Member(key), 0);
               });
  } catch (...) {
    return host.kept = false;
  }
}

// Runs under duk_safe_call: what a pristine engine holds, the host's alert
// and the programs compiled ahead, run in order.
duk_ret_t LoadPrograms(duk_context* ctx, void* udata) {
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
  return 0;
}

// Runs under duk_safe_call in an engine that holds the programs: runs the
// code, if any, then either evaluates the expression and leaves its value,
// as a string or undefined, on the stack, or calls the function with the
// request and reads what it returned into the host's answer.
duk_ret_t RunQuery(duk_context* ctx, void* udata) {
  auto& host = *static_cast<HostContext*>(udata);
  if (host.call_global) {
    for (const auto& [name, text] : host.globals) {
      duk_push_lstring(ctx, text.data(), text.size());
      duk_put_global_lstring(ctx, name.data(), name.size());
    }
    duk_get_global_lstring(ctx, host.function.data(), host.function.size());
    duk_call(ctx, 0);
    if (!duk_is_null_or_undefined(ctx, -1)) duk_to_string(ctx, -1);
    return 1;
  }
  if (!host.code.empty()) {
    duk_push_lstring(ctx, host.code.data(), host.code.size());
    duk_push_string(ctx, "code");
    duk_compile(ctx, 0);
    duk_call(ctx, 0);
    duk_pop(ctx);
  }

  if (host.request) {
    if (host.module.empty()) {
      duk_get_global_lstring(ctx, host.function.data(), host.function.size());
    } else {
      duk_get_global_string(ctx, "need");
      duk_push_lstring(ctx, host.module.data(), host.module.size());
      duk_call(ctx, 1);
      duk_get_prop_lstring(ctx, -1, host.function.data(), host.function.size());
    }
    PushValue(ctx, *host.request);
    duk_call(ctx, 1);
    if (!ReadAnswer(ctx, host)) {
      return duk_error(ctx, DUK_ERR_RANGE_ERROR, "the answer could not be kept (out of memory, or nested too deep)");
    }
    return 0;
  }
  duk_push_lstring(ctx, host.expression.data(), host.expression.size());
  duk_eval(ctx);
  if (!duk_is_null_or_undefined(ctx, -1)) duk_to_string(ctx, -1);
  return 1;
}

// Runs under duk_safe_call: the thrown value on the stack top as text, with
// the script's stack where there is one.
duk_ret_t DescribeError(duk_context* ctx, void*) {
  if (duk_is_error(ctx, -1)) {
    duk_get_prop_string(ctx, -1, "stack");
    if (duk_is_string(ctx, -1)) return 1;
    duk_pop(ctx);
  }
  duk_to_string(ctx, -1);
  return 1;
}

// What the failed protected call on the stack top threw, as text.
std::string ErrorText(duk_context* ctx) {
  std::string error;
  if (duk_safe_call(ctx, DescribeError, nullptr, 1, 1) == DUK_EXEC_SUCCESS) {
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, -1, &length);
    if (text) error = Utf16ToUtf8(EngineToUtf16({text, length}));
  }
  return error.empty() ? "the script failed, and its error could not be read" : error;
}

// A pristine engine as the used part of the arena it was built in, with the
// arena's state and the engine's context; it holds `programs`, in order.
// Putting it back copies the spans that matter: building an engine frees
// buffers (the loader's, the value stack's first sizes, compiled
// temporaries), whose old contents need no copy, only their headers; those
// of 64 bytes or more are left out, a few hundred spans in all.
struct EngineImage {
  std::vector<std::string_view> programs;
  std::vector<std::byte> bytes;
  std::vector<EngineArena::Span> spans;
  EngineArena::State state;
  duk_context* ctx;
};

// The engines of one thread: their arena and the host context the heap
// points to, both at addresses that stay put while the thread lives; the
// images of the pristine engines in recent use, the latest first; and the
// sets of programs asked for once, not yet imaged.
struct ThreadEngines {
  EngineArena arena{kArenaCapacity};
  HostContext host;
  std::deque<EngineImage> images;
  std::deque<std::vector<std::string_view>> asked_once;
  // The images made at build time: whether each passed its checks in this
  // thread (0 not yet checked, 1 its sum, 2 its probe too, -1 failed or not
  // for this arena), and the natives' addresses they are put back with.
  std::vector<char> embedded_checked;
  std::vector<const void*> natives;
  std::size_t from_build_images = 0;  // engines put back from them
};

ThreadEngines& Engines() {
  thread_local ThreadEngines engines;
  engines.host.arena = &engines.arena;
  return engines;
}

// Whether two lists of programs compiled ahead are the same programs.
bool SamePrograms(const std::vector<std::string_view>& kept, std::span<const std::string_view> asked) {
  return std::equal(kept.begin(), kept.end(), asked.begin(), asked.end(),
                    [](std::string_view a, std::string_view b) { return a.data() == b.data(); });
}

// The addresses an image's heap holds outside itself (engine_build.h).
std::vector<const void*> NativesOf(HostContext& host) {
  std::size_t count = 0;
  const duk_c_function* builtins = velmora_engine_natives(&count);
  std::vector<const void*> natives{&host,
                                   reinterpret_cast<const void*>(&ArenaAllocate),
                                   reinterpret_cast<const void*>(&ArenaReallocate),
                                   reinterpret_cast<const void*>(&ArenaFree),
                                   reinterpret_cast<const void*>(&OnFatal),
                                   reinterpret_cast<const void*>(&RecordAlert)};
  for (std::size_t i = 0; i < count; ++i) natives.push_back(reinterpret_cast<const void*>(builtins[i]));
  return natives;
}

// Whether the images made at build time are used (UseEmbeddedEngineImages).
std::atomic<bool> use_embedded_images{true};

// Runs under duk_safe_call: whether the global `alert` is the host's own,
// a probe of an engine put back from an image (its global object, its
// strings and its natives' addresses).
duk_ret_t ProbeAlert(duk_context* ctx, void*) {
  duk_get_global_string(ctx, "alert");
  duk_push_boolean(ctx, duk_get_c_function(ctx, -1) == &RecordAlert);
  return 1;
}

// A pristine engine for the host's programs from an image made at build
// time, put into the arena; null when there is none for them, or it fails
// its checks (the sum of its bytes, taken as they are copied, and the probe,
// the first time in each thread).
duk_context* EmbeddedEngine(ThreadEngines& engines) {
  if (!use_embedded_images.load(std::memory_order_relaxed)) return nullptr;
  const EmbeddedEngineImage* image = FindEmbeddedImage(engines.host.prelude_bytecodes);
  if (!image) return nullptr;
  const std::size_t index = std::size_t(image - EmbeddedEngineImages().data());
  if (engines.embedded_checked.size() <= index) engines.embedded_checked.resize(index + 1, 0);
  char& checked = engines.embedded_checked[index];
  if (checked < 0) return nullptr;
  if (engines.natives.empty()) engines.natives = NativesOf(engines.host);
  auto* ctx = static_cast<duk_context*>(PutBackImage(*image, engines.arena, engines.natives, checked == 0));
  if (!ctx) {
    checked = -1;
    return nullptr;
  }
  if (checked == 0) checked = 1;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  velmora_engine_seed_random(ctx, std::uint64_t(now) ^ reinterpret_cast<std::uintptr_t>(ctx));
  if (checked == 1) {
    const bool sound = duk_safe_call(ctx, ProbeAlert, nullptr, 0, 1) == DUK_EXEC_SUCCESS && duk_get_boolean(ctx, -1) &&
                       !engines.arena.Overflowed();
    duk_pop(ctx);
    if (!sound) {
      checked = -1;
      engines.arena.Reset();
      return nullptr;
    }
    checked = 2;
  }
  ++engines.from_build_images;
  return ctx;
}

// A pristine engine holding the host's programs, built in the arena.
duk_context* BuildEngine(ThreadEngines& engines) {
  engines.arena.Reset();
  duk_context* ctx = duk_create_heap(ArenaAllocate, ArenaReallocate, ArenaFree, &engines.host, OnFatal);
  if (!ctx) return nullptr;
  if (duk_safe_call(ctx, LoadPrograms, &engines.host, 0, 1) != DUK_EXEC_SUCCESS || engines.arena.Overflowed()) {
    // Dropped with the arena: it lives nowhere else.
    engines.arena.Reset();
    return nullptr;
  }
  duk_pop(ctx);
  return ctx;
}

// Twice, as the engine's manual advises, so that finalized objects go too.
// (Compacting the objects' property tables as well was tried: 13,000
// instructions less a default query, 47,000 more an almanac day.)
void Collect(duk_context* ctx) {
  duk_gc(ctx, 0);
  duk_gc(ctx, 0);
}

// A pristine engine holding the host's programs, in the arena: copied back
// from its image, from an image made at build time, or built. An engine is
// imaged the second time its programs are asked for, so that a process that
// asks once (a single query on the command line) pays nothing for images.
// Null when it does not fit.
duk_context* PristineEngine(ThreadEngines& engines) {
  const auto& programs = engines.host.prelude_bytecodes;
  const auto same = [&programs](const EngineImage& image) { return SamePrograms(image.programs, programs); };
  if (const auto image = std::find_if(engines.images.begin(), engines.images.end(), same);
      image != engines.images.end()) {
    for (const EngineArena::Span& span : image->spans)
      std::memcpy(engines.arena.Block() + span.offset, image->bytes.data() + span.offset, span.length);
    engines.arena.Restore(image->state);
    duk_context* ctx = image->ctx;
    if (image != engines.images.begin()) {
      EngineImage kept = std::move(*image);
      engines.images.erase(image);
      engines.images.push_front(std::move(kept));
    }
    return ctx;
  }
  duk_context* ctx = EmbeddedEngine(engines);
  const bool embedded = ctx != nullptr;
  if (!ctx) ctx = BuildEngine(engines);
  if (!ctx) return nullptr;
  auto& once = engines.asked_once;
  const auto asked =
      std::find_if(once.begin(), once.end(), [&programs](const auto& kept) { return SamePrograms(kept, programs); });
  if (asked == once.end()) {
    once.emplace_front(programs.begin(), programs.end());
    if (once.size() > kImagesKept) once.pop_back();
    return ctx;
  }
  once.erase(asked);
  if (!embedded) Collect(ctx);
  EngineImage& image = engines.images.emplace_front();
  image.programs.assign(programs.begin(), programs.end());
  image.bytes.assign(engines.arena.Block(), engines.arena.Block() + engines.arena.Used());
  image.spans = engines.arena.KeptSpans(kLeastSkippedHole);
  image.state = engines.arena.Save();
  image.ctx = ctx;
  if (engines.images.size() > kImagesKept) engines.images.pop_back();
  return ctx;
}

struct HeapDeleter {
  void operator()(duk_context* ctx) const { duk_destroy_heap(ctx); }
};

// Runs what the host holds in a new engine that is destroyed afterwards, on
// the arena spilling to the general allocator; `answer` reads the engine's
// answer before it goes. False when something failed; `error` says what.
template <class Answer>
bool RunInNewEngine(ThreadEngines& engines, std::string& error, const Answer& answer) {
  engines.arena.Reset();
  engines.arena.SetSpill(true);
  struct Forget {
    EngineArena& arena;
    ~Forget() { arena.Reset(); }
  } forget_after{engines.arena};
  std::unique_ptr<duk_context, HeapDeleter> heap(
      duk_create_heap(ArenaAllocate, ArenaReallocate, ArenaFree, &engines.host, OnFatal));
  if (!heap) {
    error = "the script engine could not be created";
    return false;
  }
  duk_context* ctx = heap.get();
  if (duk_safe_call(ctx, LoadPrograms, &engines.host, 0, 1) != DUK_EXEC_SUCCESS) {
    error = ErrorText(ctx);
    return false;
  }
  duk_pop(ctx);
  if (duk_safe_call(ctx, RunQuery, &engines.host, 0, 1) != DUK_EXEC_SUCCESS) {
    error = ErrorText(ctx);
    return false;
  }
  answer(ctx);
  return true;
}

// Runs what the host holds in an engine as good as new, and lets `answer`
// read the engine's answer. False when something failed; `error` says what.
template <class Answer>
bool Run(ThreadEngines& engines, std::string& error, const Answer& answer) {
  if (kArenaCapacity == 0) return RunInNewEngine(engines, error, answer);
  engines.arena.SetSpill(false);
  struct Drop {
    EngineArena& arena;
    ~Drop() { arena.Reset(); }
  } drop_after{engines.arena};
  if (duk_context* ctx = PristineEngine(engines)) {
    const bool done = duk_safe_call(ctx, RunQuery, &engines.host, 0, 1) == DUK_EXEC_SUCCESS;
    if (done && !engines.arena.Overflowed()) {
      answer(ctx);
      return true;
    }
    // A failure of the script's own: its error, unless reading that too
    // outgrew the arena.
    if (!engines.arena.Overflowed()) {
      error = ErrorText(ctx);
      if (!engines.arena.Overflowed()) return false;
    }
  }
  // Too big for the arena: as a new engine, with room to spill.
  engines.host.Clear();
  error.clear();
  return RunInNewEngine(engines, error, answer);
}

// The value on the stack's top, when it is a text, as the result's text.
void KeepTextAnswer(duk_context* ctx, ScriptResult& result) {
  if (!duk_is_string(ctx, -1)) return;
  duk_size_t length = 0;
  const char* text = duk_get_lstring(ctx, -1, &length);
  result.text = EngineToUtf16({text, length});
}

}  // namespace

void* BuildPristineEngine(EngineArena& arena, std::span<const std::string_view> programs) {
  ThreadEngines& engines = Engines();
  engines.host.arena = &arena;
  engines.host.prelude_bytecodes = programs;
  arena.Reset();
  arena.SetSpill(false);
  arena.SetClearing(true);
  duk_context* ctx = duk_create_heap(ArenaAllocate, ArenaReallocate, ArenaFree, &engines.host, OnFatal);
  if (ctx && (duk_safe_call(ctx, LoadPrograms, &engines.host, 0, 1) != DUK_EXEC_SUCCESS || arena.Overflowed()))
    ctx = nullptr;
  if (ctx) {
    duk_pop(ctx);
    Collect(ctx);
    velmora_engine_forget_process(ctx);
  }
  arena.SetClearing(false);
  engines.host.arena = &engines.arena;
  engines.host.prelude_bytecodes = {};
  return ctx;
}

std::vector<const void*> EngineNatives() { return NativesOf(Engines().host); }

void UseEmbeddedEngineImages(bool use) { use_embedded_images = use; }

std::size_t EnginesFromBuildImages() { return Engines().from_build_images; }

ScriptResult RunScript(std::string_view code, std::string_view expression) {
  return RunScript(std::span<const std::string_view>(), code, expression);
}

ScriptResult RunScript(std::initializer_list<std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression) {
  return RunScript(std::span<const std::string_view>(prelude_bytecodes.begin(), prelude_bytecodes.size()), code,
                   expression);
}

ScriptResult RunScript(std::span<const std::string_view> prelude_bytecodes, std::string_view code,
                       std::string_view expression) {
  ThreadEngines& engines = Engines();
  HostContext& host = engines.host;
  host.Clear();
  host.prelude_bytecodes = prelude_bytecodes;
  host.code = Utf8ToEngine(code);
  host.expression = Utf8ToEngine(expression);
  host.request = nullptr;
  host.call_global = false;
  ScriptResult result;
  Run(engines, result.error, [&result](duk_context* ctx) { KeepTextAnswer(ctx, result); });
  result.message = std::move(host.message);
  return result;
}

std::optional<ScriptResult> CallWithGlobals(std::span<const std::string_view> prelude_bytecodes,
                                            std::span<const GlobalText> globals, std::string_view function) {
  ThreadEngines& engines = Engines();
  HostContext& host = engines.host;
  host.Clear();
  host.prelude_bytecodes = prelude_bytecodes;
  host.code.clear();
  host.request = nullptr;
  host.globals.resize(globals.size());
  for (std::size_t i = 0; i < globals.size(); ++i) {
    host.globals[i].first.assign(globals[i].name);
    host.globals[i].second = Utf16ToEngine(globals[i].text);
  }
  host.function.assign(function);
  host.call_global = true;
  ScriptResult result;
  const bool done = Run(engines, result.error, [&result](duk_context* ctx) { KeepTextAnswer(ctx, result); });
  host.call_global = false;
  if (!done) return std::nullopt;
  result.message = std::move(host.message);
  return result;
}

ScriptCall CallScript(std::span<const std::string_view> programs, std::string_view function, const Value& request,
                      std::string_view json_member) {
  const Value engine_request = EngineForm(request);
  ThreadEngines& engines = Engines();
  HostContext& host = engines.host;
  host.Clear();
  host.prelude_bytecodes = programs;
  host.code.clear();
  host.call_global = false;
  const std::size_t dot = function.find('.');
  host.module = dot == std::string_view::npos ? std::string() : std::string(function.substr(0, dot));
  host.function = dot == std::string_view::npos ? function : function.substr(dot + 1);
  host.request = &engine_request;
  host.json_member.assign(json_member);
  ScriptCall call;
  if (Run(engines, call.error, [](duk_context*) {})) {
    call.answer = std::move(host.answer);
    call.json = std::move(host.json);
  }
  host.request = nullptr;
  host.answer = Value();
  host.json.clear();
  call.message = std::move(host.message);
  return call;
}

}  // namespace velmora
