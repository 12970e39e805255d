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
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(double), 0u);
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

// An image puts back all but the old contents of large freed blocks: the
// live allocations and every freed block's header and link, so that the
// arena, restored over other bytes, hands out the same blocks again.
TEST(EngineArena, KeptSpansLeaveOutOnlyLargeFreedContents) {
  EngineArena arena(8192);
  auto* live = static_cast<char*>(arena.Allocate(40));
  auto* large = static_cast<char*>(arena.Allocate(1000));
  auto* small = static_cast<char*>(arena.Allocate(100));
  auto* last = static_cast<char*>(arena.Allocate(24));
  std::memcpy(live, "live", 5);
  std::memcpy(last, "last", 5);
  arena.Free(large);
  arena.Free(small);
  const EngineArena::State state = arena.Save();
  const std::vector<std::byte> image(arena.Block(), arena.Block() + arena.Used());
  const std::vector<EngineArena::Span> spans = arena.KeptSpans(256);

  ASSERT_EQ(spans.size(), 2u);
  const std::size_t large_at = std::size_t(reinterpret_cast<std::byte*>(large) - arena.Block());
  EXPECT_EQ(spans[0].offset, 0u);
  EXPECT_EQ(spans[0].length, large_at + sizeof(void*));
  EXPECT_EQ(spans[1].offset + spans[1].length, arena.Used());
  EXPECT_GE(spans[1].offset, large_at + 1000);

  // Scribbled over, then put back by the spans alone.
  std::memset(arena.Block(), 0x5a, arena.Used());
  for (const EngineArena::Span& span : spans)
    std::memcpy(arena.Block() + span.offset, image.data() + span.offset, span.length);
  arena.Restore(state);
  EXPECT_STREQ(live, "live");
  EXPECT_STREQ(last, "last");
  EXPECT_EQ(arena.Allocate(100), small);
  EXPECT_EQ(arena.Allocate(1000), large);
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
