/*
 * Matches a list of program bytecodes to an embedded engine image and puts that image back into an
 * arena. Programs are known by the address of their bytecode: ProgramId and ProgramOfId map the
 * loader and each module to a small number and back, and FindEmbeddedImage compares each image's
 * numbered programs and recorded sizes with the requested views. PutBackImage resets the arena,
 * checks the image against this engine build and this block, copies the spans (summing them on the
 * way when asked), adds the block's distance from the image's base to each recorded pointer word,
 * writes the native addresses and restores the allocator's state before returning the context.
 */
#include "query/engine_image.h"

#include <cstring>

#include "query/duktape_engine.h"
#include "query/script_modules.h"

namespace velmora {

int ProgramId(std::string_view bytecode) {
  // Bytecode is matched by where its data lives, not by its contents, so a copy of the same bytes
  // elsewhere gets -1.
  if (bytecode.data() == ScriptLoaderBytecode().data()) return 0;
  const std::span<const ScriptModule> modules = ScriptModules();
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (bytecode.data() == modules[i].bytecode.data()) return int(i) + 1;
  }
  return -1;
}

std::string_view ProgramOfId(int id) {
  if (id == 0) return ScriptLoaderBytecode();
  const std::span<const ScriptModule> modules = ScriptModules();
  // Ids 1 to size map to module id - 1; with 3 modules, ids 4 and -2 both give an empty view.
  if (id < 0 || std::size_t(id) > modules.size()) return {};
  return modules[std::size_t(id) - 1].bytecode;
}

const EmbeddedEngineImage* FindEmbeddedImage(std::span<const std::string_view> programs) {
  for (const EmbeddedEngineImage& image : EmbeddedEngineImages()) {
    if (image.programs.size() != programs.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < programs.size(); ++i) {
      const std::string_view program = ProgramOfId(image.programs[i]);
      // A program matches only when it is the same bytecode object with the same length and the
      // image's recorded size also equals that length; the first image whose programs all match,
      // in order, is returned.
      same = program.data() == programs[i].data() && program.size() == programs[i].size() &&
             image.program_sizes[i] == programs[i].size();
    }
    if (same) return &image;
  }
  return nullptr;
}

namespace {

// The sum of the words of `length` bytes at `from`, copied to `to` on the
// way when it is given: one pass both puts an image back and sums it. Spans
// are whole words; they are read as words copied out, as the bytes may alias
// anything.
std::uint64_t SumWords(const std::byte* from, std::size_t length, std::byte* to) {
  std::uint64_t sum = 0;
  if (to) {
    for (std::size_t at = 0; at + 8 <= length; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, from + at, 8);
      std::memcpy(to + at, &word, 8);
      // The sum is unsigned and wraps modulo 2^64.
      sum += word;
    }
  } else {
    for (std::size_t at = 0; at + 8 <= length; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, from + at, 8);
      sum += word;
    }
  }
  return sum;
}

// The sum of an image's spans (copied to `block` on the way when it is
// given) and of its tables.
std::uint64_t Sum(const EmbeddedEngineImage& image, std::byte* block) {
  // The header fields are mixed in before the spans, so a change to the used size, base, context
  // or layout changes the sum.
  std::uint64_t sum = image.used ^ image.base ^ image.context ^ image.layout;
  for (std::size_t i = 0; i + 1 < image.spans.size(); i += 2) {
    const std::size_t offset = image.spans[i], length = image.spans[i + 1];
    // Each span also adds its offset times 3 plus its length, so moving or resizing a span changes
    // the sum even when its words are the same.
    sum += SumWords(image.bytes + offset, length, block ? block + offset : nullptr) + offset * 3 + length;
  }
  for (const std::uint32_t offset : image.pointers) sum += offset * 5u + 1;
  for (const std::uint32_t entry : image.natives) sum += entry * 7u + 2;
  for (const std::uint64_t offset : image.freed) sum += offset * 11u + 3;
  return sum + image.last;
}

}  // namespace

std::uint64_t ImageChecksum(const EmbeddedEngineImage& image) { return Sum(image, nullptr); }

void* PutBackImage(const EmbeddedEngineImage& image, EngineArena& arena, std::span<const void* const> natives,
                   bool check_sum) {
  // Reset first, so that every early return leaves the arena empty rather than holding a previous
  // engine's state.
  arena.Reset();
  // A different natives count would make the recorded indices name other functions, and the freed
  // list count must equal State::freed's size for the loop that fills it below.
  if (image.layout != velmora_engine_layout() || image.native_count != natives.size() ||
      image.used > arena.Capacity() || image.freed.size() != EngineArena::kListedSizes + 1)
    return nullptr;
  std::byte* block = arena.Block();
  // Moved by whole multiples of 4 GiB only (engine_image.h).
  if ((reinterpret_cast<std::uintptr_t>(block) - image.base) % EngineArena::kAlignment != 0) return nullptr;
  if (check_sum) {
    // The copy and the sum are one pass; on a mismatch the copied bytes are left in the block, but
    // the arena is reset, so they count as unused.
    if (Sum(image, block) != image.checksum) {
      arena.Reset();
      return nullptr;
    }
  } else {
    for (std::size_t i = 0; i + 1 < image.spans.size(); i += 2)
      std::memcpy(block + image.spans[i], image.bytes + image.spans[i], image.spans[i + 1]);
  }
  // Computed modulo 2^64, so adding it to a word holding base + 0x40 gives block + 0x40 even when
  // the block lies below the base.
  const std::uint64_t delta = reinterpret_cast<std::uintptr_t>(block) - image.base;
  for (const std::uint32_t offset : image.pointers) {
    std::uint64_t word;
    std::memcpy(&word, block + offset, 8);
    word += delta;
    std::memcpy(block + offset, &word, 8);
  }
  for (std::size_t i = 0; i + 1 < image.natives.size(); i += 2) {
    // An out-of-range index fails the whole put-back after pointer words were already moved; the
    // reset makes that partial block unused.
    if (image.natives[i + 1] >= natives.size()) {
      arena.Reset();
      return nullptr;
    }
    const void* native = natives[image.natives[i + 1]];
    std::memcpy(block + image.natives[i], &native, 8);
  }
  // kNoOffset becomes null, so an empty free list or a missing last block stays empty after the
  // restore.
  const auto at = [block](std::uint64_t offset) { return offset == kNoOffset ? nullptr : block + offset; };
  EngineArena::State state;
  state.used = image.used;
  state.last = at(image.last);
  for (std::size_t i = 0; i < state.freed.size(); ++i) state.freed[i] = at(image.freed[i]);
  // Restore also clears the overflow flag; the used size makes later allocations carve after the
  // image's bytes.
  arena.Restore(state);
  return block + image.context;
}

}  // namespace velmora
