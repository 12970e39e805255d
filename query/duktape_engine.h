#pragma once
/* What the engine images need of the engine's insides (duktape_engine.c). */

#include <duktape.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The engine's built-in native functions, in the order its built-in
 * objects name them. */
const duk_c_function* velmora_engine_natives(size_t* count);
/* Clears what a heap holds of the process it was built in, and that does
 * not carry to another: the literal cache and the random generator. */
void velmora_engine_forget_process(duk_context* ctx);
/* Seeds the random generator of a heap put back from an image. */
void velmora_engine_seed_random(duk_context* ctx, uint64_t seed);
/* The engine's version and the sizes of its structures, as one number. */
uint64_t velmora_engine_layout(void);

/* Reading an answer without the engine's enumerator, which builds an
 * object of keys for every object read, and without pushing the values that
 * are not objects. A value read in place: its type (DUK_TYPE_UNDEFINED,
 * _NULL, _BOOLEAN, _NUMBER or _STRING) and what it holds; a string's bytes
 * stay the engine's and live while the value does. */
typedef struct {
  duk_int_t type;
  duk_bool_t boolean;
  duk_double_t number;
  const char* text;
  duk_size_t length;
} velmora_engine_scalar;
/* The outcome of reading a member or an element: skipped (pushes nothing),
 * read in place into the scalar (pushes nothing), or pushed. */
enum { VELMORA_ENGINE_SKIPPED = 0, VELMORA_ENGINE_READ = 1, VELMORA_ENGINE_PUSHED = 2 };
/* velmora_engine_plain_slots: the number of property slots of the object at
 * idx when its own enumerable properties can be read from them in the
 * enumerator's order (a plain object with data properties and no
 * array-index keys), else -1. For each slot, velmora_engine_plain_entry
 * gives the key's bytes and reads or pushes the value, or skips a slot the
 * enumerator would skip. */
duk_int_t velmora_engine_plain_slots(duk_context* ctx, duk_idx_t idx);
duk_int_t velmora_engine_plain_entry(duk_context* ctx, duk_idx_t idx, duk_int_t slot, const char** key,
                                     duk_size_t* key_length, velmora_engine_scalar* value);
/* Element i of the array at idx from its array part, read or pushed; skipped
 * when it is not there (read it as a property). */
duk_int_t velmora_engine_array_item(duk_context* ctx, duk_idx_t idx, duk_uarridx_t i, velmora_engine_scalar* value);

#ifdef __cplusplus
}
#endif
