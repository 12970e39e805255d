#pragma once
// Memory for one engine at a time. An engine lives for one query and then
// goes whole, so its allocations are carved from one block in order and
// never given back one by one: creating the engine (hundreds of built-in
// objects) and destroying it cost a fraction of what the general allocator
// charges. What does not fit goes to the general allocator.

#include <cstddef>
#include <memory>

namespace velmora {

class EngineArena {
 public:
  explicit EngineArena(std::size_t capacity);

  void* Allocate(std::size_t size);
  void* Reallocate(void* pointer, std::size_t size);
  void Free(void* pointer);
  // Forgets every allocation; call once the engine is destroyed.
  void Reset() { used_ = 0; last_ = nullptr; }

 private:
  bool Owns(const void* pointer) const {
    return pointer >= block_.get() && pointer < block_.get() + capacity_;
  }
  static std::size_t& SizeOf(void* pointer);

  std::unique_ptr<std::byte[]> block_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::byte* last_ = nullptr;  // the latest allocation, which may grow in place
};

}  // namespace velmora
