#include "query/engine_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora {
namespace {

// Each allocation is preceded by its size and aligned for any engine value.
constexpr std::size_t kAlign = 16;
constexpr std::size_t kHeader = 16;

constexpr std::size_t RoundUp(std::size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

}  // namespace

static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kAlign);

EngineArena::EngineArena(std::size_t capacity) : block_(new std::byte[capacity]), capacity_(capacity) {}

std::size_t& EngineArena::SizeOf(void* pointer) {
  return *reinterpret_cast<std::size_t*>(static_cast<std::byte*>(pointer) - kHeader);
}

void* EngineArena::Allocate(std::size_t size) {
  if (size == 0) return nullptr;
  const std::size_t need = kHeader + RoundUp(size);
  if (need > capacity_ - used_) return std::malloc(size);
  std::byte* pointer = block_.get() + used_ + kHeader;
  used_ += need;
  last_ = pointer;
  SizeOf(pointer) = size;
  return pointer;
}

void* EngineArena::Reallocate(void* pointer, std::size_t size) {
  if (!pointer) return Allocate(size);
  if (!Owns(pointer)) return std::realloc(pointer, size);
  if (size == 0) {
    Free(pointer);
    return nullptr;
  }
  std::size_t& old_size = SizeOf(pointer);
  if (pointer == last_) {
    // The latest allocation grows or shrinks where it stands, room allowing.
    const std::size_t start = static_cast<std::size_t>(static_cast<std::byte*>(pointer) - block_.get());
    if (start + RoundUp(size) <= capacity_) {
      used_ = start + RoundUp(size);
      old_size = size;
      return pointer;
    }
  } else if (size <= old_size) {
    old_size = size;
    return pointer;
  }
  void* moved = Allocate(size);
  if (moved) std::memcpy(moved, pointer, std::min(old_size, size));
  return moved;
}

void EngineArena::Free(void* pointer) {
  if (!pointer) return;
  if (!Owns(pointer)) {
    std::free(pointer);
    return;
  }
  if (pointer == last_) {
    // Hand back the latest allocation, so short-lived buffers reuse the room.
    used_ = static_cast<std::size_t>(static_cast<std::byte*>(pointer) - block_.get()) - kHeader;
    last_ = nullptr;
  }
}

}  // namespace velmora
