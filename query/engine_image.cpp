#include "query/engine_image.h"

#include <cstring>

#include "query/duktape_engine.h"
#include "query/script_modules.h"

namespace velmora {

int ProgramId(std::string_view bytecode) {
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
  if (id < 0 || std::size_t(id) > modules.size()) return {};
  return modules[std::size_t(id) - 1].bytecode;
}

const EmbeddedEngineImage* FindEmbeddedImage(std::span<const std::string_view> programs) {
  for (const EmbeddedEngineImage& image : EmbeddedEngineImages()) {
    if (image.programs.size() != programs.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < programs.size(); ++i) {
      const std::string_view program = ProgramOfId(image.programs[i]);
      same = program.data() == programs[i].data() && program.size() == programs[i].size() &&
             image.program_sizes[i] == programs[i].size();
    }
    if (same) return &image;
  }
  return nullptr;
}

std::uint64_t ImageChecksum(const EmbeddedEngineImage& image) {
  // Sums of the words: cheap enough to take in every process that uses an
  // image, and enough to catch an image that is not the one made.
  std::uint64_t sum = image.used ^ image.base ^ image.context ^ image.layout;
  for (std::size_t i = 0; i + 1 < image.spans.size(); i += 2) {
    const std::byte* span = image.bytes + image.spans[i];
    std::uint64_t words = 0;
    for (std::size_t at = 0; at + 8 <= image.spans[i + 1]; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, span + at, 8);
      words += word;
    }
    sum += words + image.spans[i] * 3 + image.spans[i + 1];
  }
  for (const std::uint32_t offset : image.pointers) sum += offset * 5u + 1;
  for (const std::uint32_t entry : image.natives) sum += entry * 7u + 2;
  for (const std::uint64_t offset : image.freed) sum += offset * 11u + 3;
  return sum + image.last;
}

void* PutBackImage(const EmbeddedEngineImage& image, EngineArena& arena, std::span<const void* const> natives) {
  arena.Reset();
  if (image.layout != velmora_engine_layout() || image.native_count != natives.size() ||
      image.used > arena.Capacity() || image.freed.size() != EngineArena::kListedSizes + 1)
    return nullptr;
  std::byte* block = arena.Block();
  // Moved by whole multiples of 4 GiB only (engine_image.h).
  if ((reinterpret_cast<std::uintptr_t>(block) - image.base) % EngineArena::kAlignment != 0) return nullptr;
  for (std::size_t i = 0; i + 1 < image.spans.size(); i += 2)
    std::memcpy(block + image.spans[i], image.bytes + image.spans[i], image.spans[i + 1]);
  const std::uint64_t delta = reinterpret_cast<std::uintptr_t>(block) - image.base;
  for (const std::uint32_t offset : image.pointers) {
    std::uint64_t word;
    std::memcpy(&word, block + offset, 8);
    word += delta;
    std::memcpy(block + offset, &word, 8);
  }
  for (std::size_t i = 0; i + 1 < image.natives.size(); i += 2) {
    if (image.natives[i + 1] >= natives.size()) {
      arena.Reset();
      return nullptr;
    }
    const void* native = natives[image.natives[i + 1]];
    std::memcpy(block + image.natives[i], &native, 8);
  }
  const auto at = [block](std::uint64_t offset) { return offset == kNoOffset ? nullptr : block + offset; };
  EngineArena::State state;
  state.used = image.used;
  state.last = at(image.last);
  for (std::size_t i = 0; i < state.freed.size(); ++i) state.freed[i] = at(image.freed[i]);
  arena.Restore(state);
  return block + image.context;
}

}  // namespace velmora
