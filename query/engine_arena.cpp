#include "query/engine_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora {
namespace {

// Each allocation is preceded by its room (its size rounded up) and aligned
// for any engine value: the engine aligns its values by 8 bytes on the
// machines it runs on here. A freed one holds the next freed one of its
// list. Most of an engine's allocations are small (strings, property
// tables), so the header and the rounding are kept to 8 bytes: an engine's
// image, copied back for every query, is that much smaller.
constexpr std::size_t kAlign = 8;
constexpr std::size_t kHeader = 8;

constexpr std::size_t RoundUp(std::size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

std::size_t& RoomOf(void* pointer) {
  return *reinterpret_cast<std::size_t*>(static_cast<std::byte*>(pointer) - kHeader);
}
std::byte*& NextFreed(void* pointer) { return *static_cast<std::byte**>(pointer); }

// The list a block of `room` bytes goes on.
std::size_t ListOf(std::size_t room) { return std::min(room / kAlign, EngineArena::kListedSizes); }

}  // namespace

static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kAlign);
static_assert(kHeader % kAlign == 0 && kHeader >= sizeof(std::size_t));
static_assert(alignof(double) <= kAlign && alignof(void*) <= kAlign);

namespace {

// `capacity` bytes at an address that is a multiple of `alignment`: a larger
// range is reserved and all but the aligned part given back. Null when the
// system refuses.
std::byte* MapAligned(std::size_t capacity, std::size_t alignment) {
  const std::size_t reserved = capacity + alignment;
  void* range = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(range);
  const std::uintptr_t aligned = (start + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
  if (aligned > start) munmap(range, aligned - start);
  if (const std::uintptr_t end = start + reserved, used_end = aligned + capacity; end > used_end)
    munmap(reinterpret_cast<void*>(used_end), end - used_end);
  if (mprotect(reinterpret_cast<void*>(aligned), capacity, PROT_READ | PROT_WRITE) != 0) {
    munmap(reinterpret_cast<void*>(aligned), capacity);
    return nullptr;
  }
  return reinterpret_cast<std::byte*>(aligned);
}

}  // namespace

// The block is not cleared: its pages are touched only as engines use them.
EngineArena::EngineArena(std::size_t capacity) : block_(nullptr), capacity_(capacity) {
  if (capacity > 0) block_ = MapAligned(capacity, kAlignment);
  mapped_ = block_ != nullptr;
  if (!mapped_) {
    owned_.reset(new std::byte[capacity]);
    block_ = owned_.get();
  }
}

EngineArena::~EngineArena() {
  if (mapped_) munmap(block_, capacity_);
}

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
      if (clearing_) std::memset(reused, 0, RoomOf(reused));
      return reused;
    }
  } else {
    // The few large blocks: the first that is big enough.
    for (std::byte** link = &state_.freed[list]; *link; link = &NextFreed(*link)) {
      if (RoomOf(*link) >= rounded) {
        std::byte* reused = *link;
        *link = NextFreed(reused);
        if (clearing_) std::memset(reused, 0, RoomOf(reused));
        return reused;
      }
    }
  }
  if (kHeader + rounded > capacity_ - state_.used) return nullptr;
  std::byte* pointer = block_ + state_.used + kHeader;
  state_.used += kHeader + rounded;
  state_.last = pointer;
  RoomOf(pointer) = rounded;
  if (clearing_) std::memset(pointer, 0, rounded);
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
  if (rounded <= room) {
    if (clearing_) std::memset(static_cast<std::byte*>(pointer) + size, 0, room - size);
    return pointer;
  }
  if (pointer == state_.last) {
    // The latest allocation grows where it stands, room allowing.
    const std::size_t start = static_cast<std::size_t>(static_cast<std::byte*>(pointer) - block_);
    if (start + rounded <= capacity_) {
      if (clearing_) std::memset(static_cast<std::byte*>(pointer) + room, 0, rounded - room);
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
    state_.used = static_cast<std::size_t>(block - block_) - kHeader;
    state_.last = nullptr;
    return;
  }
  const std::size_t list = ListOf(RoomOf(pointer));
  if (clearing_) std::memset(block, 0, RoomOf(pointer));
  NextFreed(pointer) = state_.freed[list];
  state_.freed[list] = block;
}

std::vector<EngineArena::Span> EngineArena::KeptSpans(std::size_t least) const {
  // The contents of the large freed blocks, by offset.
  std::vector<Span> skipped;
  for (std::byte* first : state_.freed) {
    for (std::byte* block = first; block; block = NextFreed(block)) {
      const std::size_t room = RoomOf(block);
      if (room < least || room <= sizeof(std::byte*)) continue;
      const std::size_t start = static_cast<std::size_t>(block - block_) + sizeof(std::byte*);
      skipped.push_back({start, room - sizeof(std::byte*)});
    }
  }
  std::sort(skipped.begin(), skipped.end(), [](const Span& a, const Span& b) { return a.offset < b.offset; });
  std::vector<Span> kept;
  std::size_t at = 0;
  for (const Span& gap : skipped) {
    if (gap.offset > at) kept.push_back({at, gap.offset - at});
    at = gap.offset + gap.length;
  }
  if (state_.used > at) kept.push_back({at, state_.used - at});
  return kept;
}

}  // namespace velmora
