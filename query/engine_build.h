#pragma once
// What the engine images' generator (make_engine_images.cpp) uses of the
// script host: the host's way of building a pristine engine, and the table
// of native addresses an image's words are matched against.

#include <span>
#include <string_view>
#include <vector>

#include "query/engine_arena.h"

namespace velmora {

// An engine's image leaves out the old contents of the blocks of this many
// bytes or more that were freed while it was built (EngineArena::KeptSpans).
inline constexpr std::size_t kLeastSkippedHole = 64;

// Builds a pristine engine holding `programs` in `arena` (which must not
// spill), as the host images one: programs run, garbage collected, and what
// the heap holds of this process (its literal cache, its random state)
// cleared. Returns its context; null when it failed or did not fit.
void* BuildPristineEngine(EngineArena& arena, std::span<const std::string_view> programs);

// The addresses an engine's heap holds outside itself, in a fixed order:
// this thread's host context, the host's allocator, fatal handler and
// alert, then the engine's built-in native functions.
std::vector<const void*> EngineNatives();

}  // namespace velmora
