#include "query/engine_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora {
namespace {

// Each allocation is preceded by its room (its size rounded up) and aligned
// for any engine value. A freed one holds the next freed one of its list.
constexpr std::size_t kAlign = 16;
constexpr std::size_t kHeader = 16;

constexpr std::size_t RoundUp(std::size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

std::size_t& RoomOf(void* pointer) {
  return *reinterpret_cast<std::size_t*>(static_cast<std::byte*>(pointer) - kHeader);
}
std::byte*& NextFreed(void* pointer) { return *static_cast<std::byte**>(pointer); }

// The list a block of `room` bytes goes on.
std::size_t ListOf(std::size_t room) { return std::min(room / kAlign, EngineArena::kListedSizes); }

}  // namespace

static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kAlign);

// The block is not cleared: its pages are touched only as engines use them.
EngineArena::EngineArena(std::size_t capacity) : block_(new std::byte[capacity]), capacity_(capacity) {}

// Memory for what does not fit: the general allocator's, or none.
void* EngineArena::Outside(std::size_t size) {
  if (spill_) return std::malloc(size);
  overflowed_ = true;
  return nullptr;
}

// `rounded` bytes: a freed block of that room, or new room at the end.
void* EngineArena::Carve(std::size_t rounded) {
  const std::size_t list = ListOf(rounded);
  if (list < kListedSizes) {
    if (std::byte* reused = state_.freed[list]) {
      state_.freed[list] = NextFreed(reused);
      return reused;
    }
  } else {
    // The few large blocks: the first that is big enough.
    for (std::byte** link = &state_.freed[list]; *link; link = &NextFreed(*link)) {
      if (RoomOf(*link) >= rounded) {
        std::byte* reused = *link;
        *link = NextFreed(reused);
        return reused;
      }
    }
  }
  if (kHeader + rounded > capacity_ - state_.used) return nullptr;
  std::byte* pointer = block_.get() + state_.used + kHeader;
  state_.used += kHeader + rounded;
  state_.last = pointer;
  RoomOf(pointer) = rounded;
  return pointer;
}

void* EngineArena::Allocate(std::size_t size) {
  if (size == 0) return nullptr;
  if (void* pointer = Carve(RoundUp(size))) return pointer;
  return Outside(size);
}

void* EngineArena::Reallocate(void* pointer, std::size_t size) {
  if (!pointer) return Allocate(size);
  if (!Owns(pointer)) return std::realloc(pointer, size);
  if (size == 0) {
    Free(pointer);
    return nullptr;
  }
  std::size_t& room = RoomOf(pointer);
  const std::size_t rounded = RoundUp(size);
  if (rounded <= room) return pointer;
  if (pointer == state_.last) {
    // The latest allocation grows where it stands, room allowing.
    const std::size_t start = static_cast<std::size_t>(static_cast<std::byte*>(pointer) - block_.get());
    if (start + rounded <= capacity_) {
      state_.used = start + rounded;
      room = rounded;
      return pointer;
    }
  }
  void* moved = Allocate(size);
  if (moved) {
    std::memcpy(moved, pointer, std::min(room, size));
    Free(pointer);
  }
  return moved;
}

void EngineArena::Free(void* pointer) {
  if (!pointer) return;
  if (!Owns(pointer)) {
    std::free(pointer);
    return;
  }
  auto* block = static_cast<std::byte*>(pointer);
  if (block == state_.last) {
    // Hand back the latest allocation at the end, so short-lived buffers
    // reuse the room.
    state_.used = static_cast<std::size_t>(block - block_.get()) - kHeader;
    state_.last = nullptr;
    return;
  }
  const std::size_t list = ListOf(RoomOf(pointer));
  NextFreed(pointer) = state_.freed[list];
  state_.freed[list] = block;
}

}  // namespace velmora
