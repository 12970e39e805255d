#pragma once
// Engine images made when the program is built. A pristine engine for a set
// of the calendar's programs (the heap an engine has once its built-in
// objects are made and the programs have run, collected) is built by
// velmora_make_engine_images at two addresses 4 GiB apart; the words that
// differ by that distance are the heap's pointers into itself, and the words
// equal to the address of a known native function (the engine's built-ins,
// the host's) or of the host's context are recorded by their index in a
// table of those. The program carries the images and puts one back into any
// arena by copying it and moving those words, instead of building the engine
// and running every program's body in each process.
//
// An image is only ever moved by a whole multiple of 4 GiB: it is built at an
// address whose low 32 bits are zero and put back only into an arena placed
// likewise (EngineArena::Aligned()). The engine seeds its string hashes with
// the low 32 bits of its heap's address, so both builds, and the engine put
// back, hash and lay out alike. And the engine leaves stale upper halves in
// words whose lower half it rewrote (a value slot that held a pointer and
// now holds a boolean keeps the pointer's upper half): moving by 4 GiB at a
// time changes such a word only in the half nobody reads, exactly as
// building the engine at that address would have left it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "query/engine_arena.h"

namespace velmora {

struct EmbeddedEngineImage {
  // The programs it holds, in order, as ProgramIds() numbers them, and the
  // size of each, which must match the program's bytecode.
  std::span<const std::uint16_t> programs;
  std::span<const std::uint32_t> program_sizes;
  // The arena's first `used` bytes as built at `base`; only the spans are
  // copied back (the old contents of the large blocks freed while it was
  // built are left out).
  const std::byte* bytes;
  std::size_t used;
  std::span<const std::uint32_t> spans;     // offset, length, offset, length...
  std::span<const std::uint32_t> pointers;  // offsets of the words pointing into the arena
  std::span<const std::uint32_t> natives;   // offset, index in the natives table, ...
  std::uint64_t base;
  // The allocator's state and the engine's context, as offsets from the
  // block (kNoOffset for none).
  std::uint64_t last;
  std::span<const std::uint64_t> freed;  // EngineArena::kListedSizes + 1 of them
  std::uint64_t context;
  // What it was built with, checked before it is used: the engine's layout
  // (velmora_engine_layout()), the number of natives in the table, and a
  // sum of its bytes and tables.
  std::uint64_t layout;
  std::uint64_t native_count;
  std::uint64_t checksum;
};
inline constexpr std::uint64_t kNoOffset = ~std::uint64_t{0};

// The images this build carries (generated; none in the sanitizer build and
// in the generator itself).
std::span<const EmbeddedEngineImage> EmbeddedEngineImages();

// A program's number in the images: 0 the loader, 1 + i module i of
// ScriptModules() (the query script is one of them); -1 when it is none.
int ProgramId(std::string_view bytecode);
std::string_view ProgramOfId(int id);

// The image for exactly these programs, or null.
const EmbeddedEngineImage* FindEmbeddedImage(std::span<const std::string_view> programs);

// The sum kept in an image, over its bytes (the spans) and its tables.
std::uint64_t ImageChecksum(const EmbeddedEngineImage& image);

// Puts `image` into `arena`'s block at the block's address, with the natives
// table's addresses (natives[0] is the host context the heap points to), and
// sets the arena's state. Returns the engine's context; null when the image
// is not for this engine build, does not fit or (with `check_sum`) its bytes
// and tables do not add up to its checksum, the arena then reset.
void* PutBackImage(const EmbeddedEngineImage& image, EngineArena& arena, std::span<const void* const> natives,
                   bool check_sum = false);

}  // namespace velmora
