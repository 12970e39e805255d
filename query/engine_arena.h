#pragma once
// Memory for one engine at a time. An engine lives for one query and then
// goes whole, so its allocations are carved from one block and never given
// back to the system one by one: creating the engine (hundreds of built-in
// objects) and destroying it cost a fraction of what the general allocator
// charges. Freed allocations are kept on lists by size and used again, so
// that an engine stays compact. The block stays at one address for the
// arena's life, so that an image of an engine taken from it can be copied
// back to the same place.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class EngineArena {
 public:
  // An arena of its own block. The block is placed where the low 32 bits of
  // its address are zero when the system allows it (Aligned() says so), so
  // that an engine image made at build time can be put into it
  // (engine_image.h).
  explicit EngineArena(std::size_t capacity);
  ~EngineArena();
  EngineArena(const EngineArena&) = delete;
  EngineArena& operator=(const EngineArena&) = delete;
  static constexpr std::size_t kAlignment = std::size_t{1} << 32;
  bool Aligned() const { return reinterpret_cast<std::uintptr_t>(block_) % kAlignment == 0; }
  // An arena over memory the caller owns and keeps in place (the engine
  // images' generator builds engines at chosen addresses).
  EngineArena(std::byte* block, std::size_t capacity) : block_(block), capacity_(capacity) {}

  void* Allocate(std::size_t size);
  void* Reallocate(void* pointer, std::size_t size);
  void Free(void* pointer);
  // Forgets every allocation; call once the engine is destroyed or dropped.
  void Reset() { Restore({}); }

  // What does not fit goes to the general allocator when spilling (the
  // default); else the allocation fails and Overflowed() says so, for an
  // engine that must live in the block alone.
  void SetSpill(bool spill) { spill_ = spill; }
  // Whether every block is cleared when it is handed out or freed, so that
  // no old contents remain in an engine's memory: the engine images'
  // generator tells pointers from data by the words, and stale words would
  // be read as live ones. Off by default.
  void SetClearing(bool clearing) { clearing_ = clearing; }
  bool Overflowed() const { return overflowed_; }

  // Freed blocks are listed by their size in steps of 8 bytes up to this;
  // larger ones on one list of their own.
  static constexpr std::size_t kListedSizes = 128;

  // The allocator's state, with the block's first Used() bytes: what an
  // image of the engine in it needs to be put back.
  struct State {
    std::size_t used = 0;
    std::byte* last = nullptr;
    std::array<std::byte*, kListedSizes + 1> freed{};
  };
  const State& Save() const { return state_; }
  void Restore(const State& state) {
    state_ = state;
    overflowed_ = false;
  }
  std::byte* Block() const { return block_; }
  std::size_t Capacity() const { return capacity_; }
  std::size_t Used() const { return state_.used; }

  // The parts of the block's used bytes an image must put back, as
  // {offset, length}, in order: all of them but the contents of freed blocks
  // of `least` bytes or more (a freed block's header and its link to the next
  // are kept; what it held before is of no use to anyone).
  struct Span {
    std::size_t offset;
    std::size_t length;
  };
  std::vector<Span> KeptSpans(std::size_t least) const;

 private:
  bool Owns(const void* pointer) const { return pointer >= block_ && pointer < block_ + capacity_; }
  void* Outside(std::size_t size);
  void* Carve(std::size_t rounded);

  std::unique_ptr<std::byte[]> owned_;  // from the general allocator
  bool mapped_ = false;                 // else mapped by the arena
  std::byte* block_;
  std::size_t capacity_;
  State state_;
  bool spill_ = true;
  bool clearing_ = false;
  bool overflowed_ = false;
};

}  // namespace velmora
