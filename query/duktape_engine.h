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

#ifdef __cplusplus
}
#endif
