// The graph's memory: allocations in blocks, objects larger than a block, taking back the latest
// allocation, and blocks kept for the next graph.
#include "graph/arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace VTL;

// Filled blocks stay intact while later ones are handed out, and every address is aligned.
TEST(Arena, AllocationsAreAlignedAndKeepTheirBytes) {
  Arena arena;
  std::vector<unsigned char*> objects;
  const size_t sizes[] = {1, 24, 176, 7, 4096, 300};
  for (size_t i = 0; i < 2000; ++i) {
    const size_t size = sizes[i % std::size(sizes)];
    const size_t align = i % 2 ? 16 : 8;
    auto* object = static_cast<unsigned char*>(arena.Allocate(size, align));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(object) % align, 0u) << i;
    std::memset(object, static_cast<int>(i & 0xFF), size);
    objects.push_back(object);
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    const size_t size = sizes[i % std::size(sizes)];
    for (size_t b = 0; b < size; ++b)
      ASSERT_EQ(objects[i][b], static_cast<unsigned char>(i & 0xFF)) << i << " " << b;
  }
}

TEST(Arena, TheLatestAllocationCanBeTakenBack) {
  Arena arena;
  arena.Allocate(40, 8);
  void* refused = arena.Allocate(176, 8);
  arena.Unallocate(refused);
  EXPECT_EQ(arena.Allocate(176, 8), refused);

  // At a block's start, and for an object too large for any block.
  arena.Allocate(kBlockSize - 300, 8);
  void* first_of_block = arena.Allocate(600, 8);
  arena.Unallocate(first_of_block);
  EXPECT_EQ(arena.Allocate(600, 8), first_of_block);
  void* large = arena.Allocate(3 * kBlockSize, 16);
  std::memset(large, 1, 3 * kBlockSize);
  arena.Unallocate(large);
  void* after = arena.Allocate(16, 8);
  EXPECT_EQ(static_cast<char*>(after), static_cast<char*>(first_of_block) + 600);
}

// A released block serves the next request, as a released graph's memory serves the next graph.
TEST(Arena, ReleasedBlocksServeTheNextGraph) {
  void* block = AcquireBlock();
  ReleaseBlock(block);
  EXPECT_EQ(AcquireBlock(), block);
  ReleaseBlock(block);
}

}  // namespace
