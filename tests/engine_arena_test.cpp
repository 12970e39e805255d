// The engines' arena: allocations that never overlap, keep their contents
// when they move or grow, and spill to the general allocator when full.

#include "query/engine_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora {
namespace {

TEST(EngineArena, AllocationsAreAlignedAndApart) {
  EngineArena arena(4096);
  std::vector<char*> blocks;
  for (std::size_t size : {1, 7, 16, 33, 100}) {
    auto* block = static_cast<char*>(arena.Allocate(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    std::memset(block, static_cast<int>(size), size);
    blocks.push_back(block);
  }
  const std::size_t sizes[] = {1, 7, 16, 33, 100};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (std::size_t j = 0; j < sizes[i]; ++j) ASSERT_EQ(blocks[i][j], static_cast<char>(sizes[i]));
  }
}

TEST(EngineArena, ReallocationKeepsTheContents) {
  EngineArena arena(4096);
  auto* first = static_cast<char*>(arena.Allocate(8));
  std::memcpy(first, "abcdefg", 8);
  // The latest allocation grows where it stands.
  EXPECT_EQ(arena.Reallocate(first, 64), first);
  auto* second = static_cast<char*>(arena.Allocate(8));
  std::memcpy(second, "1234567", 8);
  // An earlier one moves, and the one after it is untouched.
  auto* moved = static_cast<char*>(arena.Reallocate(first, 200));
  EXPECT_NE(moved, first);
  EXPECT_STREQ(moved, "abcdefg");
  EXPECT_STREQ(second, "1234567");
  EXPECT_EQ(arena.Reallocate(moved, 0), nullptr);
}

TEST(EngineArena, SpillsToTheGeneralAllocatorWhenFull) {
  EngineArena arena(256);
  auto* inside = static_cast<char*>(arena.Allocate(100));
  std::memcpy(inside, "inside", 7);
  auto* outside = static_cast<char*>(arena.Allocate(1000));  // does not fit
  ASSERT_NE(outside, nullptr);
  std::memset(outside, 'x', 1000);
  // Growing past the end moves it out of the arena, contents and all.
  auto* grown = static_cast<char*>(arena.Reallocate(inside, 5000));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "inside");
  outside = static_cast<char*>(arena.Reallocate(outside, 2000));
  EXPECT_EQ(outside[999], 'x');
  arena.Free(outside);
  arena.Free(grown);
  arena.Reset();
  EXPECT_NE(arena.Allocate(200), nullptr);
}

TEST(EngineArena, ZeroCapacityUsesTheGeneralAllocatorThroughout) {
  EngineArena arena(0);
  auto* block = static_cast<char*>(arena.Allocate(32));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "general", 8);
  block = static_cast<char*>(arena.Reallocate(block, 4096));
  EXPECT_STREQ(block, "general");
  arena.Free(block);
}

}  // namespace
}  // namespace velmora
