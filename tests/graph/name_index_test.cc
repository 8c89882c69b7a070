// The graph's flat index by name: probing, growing and removal by backward shift.
#include "graph/name_index.h"

#include <gtest/gtest.h>

#include <string>

#include "graph/graph.h"
#include "ops/builders.h"

namespace {

using namespace VTL;

// Nodes in a storage of their own, as the graph keeps them.
struct Nodes {
  uint32_t Add(const std::string& name) {
    PlaceholderParams params;
    params.name = name;
    params.output_dtypes = {VTL_DTYPE_FLOAT32};
    params.output_layouts = {VTL_LAYOUT_C};
    storage.emplace_back(NodeList{}, OpPtr(MakeOperation(std::move(params)).release()));
    return static_cast<uint32_t>(storage.size() - 1);
  }
  NodeStore storage;
  NameIndex index{storage};
};

// Every name hashes to the same home slot, so all of them share one probe run: removals from
// its middle must keep the later ones reachable.
TEST(NameIndex, RemovalFromOneProbeRunKeepsTheRestReachable) {
  constexpr uint64_t kSameHash = 5;
  Nodes nodes;
  // append, not "n" + std::string: g++ 12 at -O3 reports a false -Wrestrict on that form.
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(nodes.index.Insert(nodes.Add(std::string("n").append(std::to_string(i))), kSameHash),
              nullptr);
  EXPECT_EQ(nodes.index.Insert(nodes.Add("n7"), kSameHash), &nodes.storage[7]);
  for (int i = 0; i < 40; i += 3) EXPECT_TRUE(nodes.index.Erase(&nodes.storage[i], kSameHash));
  EXPECT_FALSE(nodes.index.Erase(&nodes.storage[0], kSameHash));
  for (int i = 0; i < 40; ++i) {
    GraphNode* expected = i % 3 == 0 ? nullptr : &nodes.storage[i];
    EXPECT_EQ(nodes.index.Find(std::string("n").append(std::to_string(i)), kSameHash), expected)
        << i;
  }
  EXPECT_EQ(nodes.index.size(), 26u);
}

// Real hashes across several growths, with runs that wrap around the end of the table.
TEST(NameIndex, FindsEveryNameAfterGrowingAndRemoving) {
  Nodes nodes;
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "op" + std::to_string(i);
    ASSERT_EQ(nodes.index.Insert(nodes.Add(name), HashName(name)), nullptr);
  }
  for (int i = 0; i < 5000; i += 2)
    ASSERT_TRUE(nodes.index.Erase(&nodes.storage[i], HashName("op" + std::to_string(i))));
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "op" + std::to_string(i);
    EXPECT_EQ(nodes.index.Find(name, HashName(name)), i % 2 ? &nodes.storage[i] : nullptr) << name;
  }
}

}  // namespace
