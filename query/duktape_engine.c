/* The engine, compiled from the source Debian ships, with what the engine
 * images need of its insides: the table of its built-in native functions
 * and two fields of its heap that an image must not carry from the process
 * that made it (the literal cache, keyed by addresses of the program's
 * string literals, and the random generator's state). */
// clang-format off
// The engine's source comes first: it sets up its platform before any of
// its headers is read.
#include "duktape.c"
#include "query/duktape_engine.h"
// clang-format on

const duk_c_function* velmora_engine_natives(size_t* count) {
  *count = sizeof(duk_bi_native_functions) / sizeof(duk_bi_native_functions[0]);
  return duk_bi_native_functions;
}

void velmora_engine_forget_process(duk_context* ctx) {
  duk_heap* heap = ((duk_hthread*)ctx)->heap;
#if defined(DUK_USE_LITCACHE_SIZE)
  for (duk_uint_t i = 0; i < DUK_USE_LITCACHE_SIZE; i++) {
    heap->litcache[i].addr = NULL;
    heap->litcache[i].h = NULL;
  }
#endif
#if !defined(DUK_USE_GET_RANDOM_DOUBLE)
  memset(&heap->rnd_state, 0, sizeof(heap->rnd_state));
#endif
}

void velmora_engine_seed_random(duk_context* ctx, uint64_t seed) {
#if !defined(DUK_USE_GET_RANDOM_DOUBLE)
  duk_heap* heap = ((duk_hthread*)ctx)->heap;
#if defined(DUK_USE_PREFER_SIZE) || !defined(DUK_USE_64BIT_OPS)
  heap->rnd_state = (duk_uint32_t)seed;
  duk_util_tinyrandom_prepare_seed(heap->heap_thread);
#else
  heap->rnd_state[0] = (duk_uint64_t)seed;
  heap->rnd_state[1] = 0;
  duk_util_tinyrandom_prepare_seed(heap->heap_thread);
#endif
#else
  (void)ctx;
  (void)seed;
#endif
}

uint64_t velmora_engine_layout(void) {
  /* What an image depends on of the engine's build: its version and the
   * sizes of the structures it lays out, folded into one number. */
  uint64_t layout = (uint64_t)DUK_VERSION;
  const uint64_t sizes[] = {sizeof(duk_heap),     sizeof(duk_hthread),
                            sizeof(duk_tval),     sizeof(duk_hobject),
                            sizeof(duk_hstring),  sizeof(duk_hcompfunc),
                            sizeof(duk_hnatfunc), sizeof(duk_bi_native_functions) / sizeof(duk_bi_native_functions[0])};
  for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); i++) layout = layout * 1000003u + sizes[i];
  return layout;
}
