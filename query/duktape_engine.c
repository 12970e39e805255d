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

/* The object at idx when its own enumerable properties can be read straight
 * from its property table, in the order the engine's enumerator gives them:
 * a plain object (class Object, no exotic behaviour, so no proxy), without
 * an array part, whose enumerable string keys include no array index (which
 * the enumerator would sort first) and no accessor (whose getter would have
 * to run). NULL otherwise. */
static duk_hobject* velmora__plain_object(duk_hthread* thr, duk_idx_t idx) {
  duk_hobject* h = duk_get_hobject(thr, idx);
  duk_uint_fast32_t i;
  if (h == NULL || DUK_HOBJECT_GET_CLASS_NUMBER(h) != DUK_HOBJECT_CLASS_OBJECT || DUK_HOBJECT_HAS_EXOTIC_BEHAVIOR(h) ||
      DUK_HOBJECT_IS_PROXY(h) || DUK_HOBJECT_GET_ASIZE(h) != 0) {
    return NULL;
  }
  for (i = 0; i < (duk_uint_fast32_t)DUK_HOBJECT_GET_ENEXT(h); i++) {
    duk_hstring* k = DUK_HOBJECT_E_GET_KEY(thr->heap, h, i);
    if (k == NULL || !DUK_HOBJECT_E_SLOT_IS_ENUMERABLE(thr->heap, h, i) || DUK_HSTRING_HAS_SYMBOL(k)) {
      continue;
    }
    if (DUK_HSTRING_HAS_ARRIDX(k) || DUK_HOBJECT_E_SLOT_IS_ACCESSOR(thr->heap, h, i)) {
      return NULL;
    }
  }
  return h;
}

duk_int_t velmora_engine_plain_slots(duk_context* ctx, duk_idx_t idx) {
  duk_hobject* h = velmora__plain_object((duk_hthread*)ctx, idx);
  return h == NULL ? -1 : (duk_int_t)DUK_HOBJECT_GET_ENEXT(h);
}

/* The value at tv into `out` when it is not an object (nor a light function,
 * pointer or buffer, which are pushed too): as duk_get_type and the
 * duk_get_* calls would read it. */
static duk_int_t velmora__read_or_push(duk_hthread* thr, duk_tval* tv, velmora_engine_scalar* out) {
  if (DUK_TVAL_IS_NUMBER(tv)) {
    out->type = DUK_TYPE_NUMBER;
    out->number = DUK_TVAL_GET_NUMBER(tv);
    return VELMORA_ENGINE_READ;
  }
  switch (DUK_TVAL_GET_TAG(tv)) {
    case DUK_TAG_UNDEFINED:
      out->type = DUK_TYPE_UNDEFINED;
      return VELMORA_ENGINE_READ;
    case DUK_TAG_NULL:
      out->type = DUK_TYPE_NULL;
      return VELMORA_ENGINE_READ;
    case DUK_TAG_BOOLEAN:
      out->type = DUK_TYPE_BOOLEAN;
      out->boolean = DUK_TVAL_GET_BOOLEAN(tv) ? 1 : 0;
      return VELMORA_ENGINE_READ;
    case DUK_TAG_STRING: {
      duk_hstring* h = DUK_TVAL_GET_STRING(tv);
      out->type = DUK_TYPE_STRING;
      out->text = (const char*)DUK_HSTRING_GET_DATA(h);
      out->length = DUK_HSTRING_GET_BYTELEN(h);
      return VELMORA_ENGINE_READ;
    }
    default:
      duk_push_tval(thr, tv);
      return VELMORA_ENGINE_PUSHED;
  }
}

duk_int_t velmora_engine_plain_entry(duk_context* ctx, duk_idx_t idx, duk_int_t slot, const char** key,
                                     duk_size_t* key_length, velmora_engine_scalar* value) {
  duk_hthread* thr = (duk_hthread*)ctx;
  duk_hobject* h = duk_require_hobject(thr, idx);
  duk_hstring* k;
  if (slot < 0 || (duk_uint_fast32_t)slot >= (duk_uint_fast32_t)DUK_HOBJECT_GET_ENEXT(h)) {
    return VELMORA_ENGINE_SKIPPED;
  }
  k = DUK_HOBJECT_E_GET_KEY(thr->heap, h, slot);
  if (k == NULL || !DUK_HOBJECT_E_SLOT_IS_ENUMERABLE(thr->heap, h, slot) || DUK_HSTRING_HAS_SYMBOL(k) ||
      DUK_HOBJECT_E_SLOT_IS_ACCESSOR(thr->heap, h, slot)) {
    return VELMORA_ENGINE_SKIPPED;
  }
  *key = (const char*)DUK_HSTRING_GET_DATA(k);
  *key_length = DUK_HSTRING_GET_BYTELEN(k);
  return velmora__read_or_push(thr, DUK_HOBJECT_E_GET_VALUE_TVAL_PTR(thr->heap, h, slot), value);
}

duk_int_t velmora_engine_array_item(duk_context* ctx, duk_idx_t idx, duk_uarridx_t i, velmora_engine_scalar* value) {
  duk_hthread* thr = (duk_hthread*)ctx;
  duk_hobject* h = duk_get_hobject(thr, idx);
  duk_tval* tv;
  if (h == NULL || !DUK_HOBJECT_HAS_EXOTIC_ARRAY(h) || DUK_HOBJECT_IS_PROXY(h) || !DUK_HOBJECT_HAS_ARRAY_PART(h) ||
      i >= DUK_HOBJECT_GET_ASIZE(h)) {
    return VELMORA_ENGINE_SKIPPED;
  }
  tv = DUK_HOBJECT_A_GET_VALUE_PTR(thr->heap, h, i);
  if (DUK_TVAL_IS_UNUSED(tv)) {
    return VELMORA_ENGINE_SKIPPED;
  }
  return velmora__read_or_push(thr, tv, value);
}
