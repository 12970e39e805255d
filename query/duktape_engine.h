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
 * object of keys for every object read. velmora_engine_plain_slots: the
 * number of property slots of the object at idx when its own enumerable
 * properties can be read from them in the enumerator's order (a plain object
 * with data properties and no array-index keys), else -1. For each slot,
 * velmora_engine_plain_entry pushes the value and gives the key's bytes, or
 * gives NULL and pushes nothing for a slot the enumerator would skip. */
duk_int_t velmora_engine_plain_slots(duk_context* ctx, duk_idx_t idx);
const char* velmora_engine_plain_entry(duk_context* ctx, duk_idx_t idx, duk_int_t slot, duk_size_t* key_length);
/* Pushes element i of the array at idx from its array part and returns 1;
 * returns 0 and pushes nothing when it is not there (read it as a property). */
duk_bool_t velmora_engine_push_array_item(duk_context* ctx, duk_idx_t idx, duk_uarridx_t i);

#ifdef __cplusplus
}
#endif
