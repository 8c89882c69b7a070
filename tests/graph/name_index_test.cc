// The graph's flat index by name: probing, growing and removal by backward shift.
#include "graph/name_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "ops/builders.h"

namespace {

using namespace VTL;

std::unique_ptr<GraphNode> Node(const std::string& name) {
  PlaceholderParams params;
  params.name = name;
  params.output_dtypes = {VTL_DTYPE_FLOAT32};
  params.output_layouts = {VTL_LAYOUT_C};
  return std::make_unique<GraphNode>(std::vector<GraphNode*>{}, MakeOperation(std::move(params)),
                                     HashName(name));
}

// Every name hashes to the same home slot, so all of them share one probe run: removals from
// its middle must keep the later ones reachable.
TEST(NameIndex, RemovalFromOneProbeRunKeepsTheRestReachable) {
  constexpr uint64_t kSameHash = 5;
  std::vector<std::unique_ptr<GraphNode>> nodes;
  NameIndex index;
  for (int i = 0; i < 40; ++i) {
    nodes.push_back(Node("n" + std::to_string(i)));
    EXPECT_EQ(index.Insert(nodes.back().get(), kSameHash), nullptr);
  }
  EXPECT_EQ(index.Insert(Node("n7").get(), kSameHash), nodes[7].get());
  for (int i = 0; i < 40; i += 3) EXPECT_TRUE(index.Erase(nodes[i].get(), kSameHash));
  EXPECT_FALSE(index.Erase(nodes[0].get(), kSameHash));
  for (int i = 0; i < 40; ++i) {
    GraphNode* expected = i % 3 == 0 ? nullptr : nodes[i].get();
    EXPECT_EQ(index.Find("n" + std::to_string(i), kSameHash), expected) << i;
  }
  EXPECT_EQ(index.size(), 26u);
}

// Real hashes across several growths, with runs that wrap around the end of the table.
TEST(NameIndex, FindsEveryNameAfterGrowingAndRemoving) {
  std::vector<std::unique_ptr<GraphNode>> nodes;
  NameIndex index;
  for (int i = 0; i < 5000; ++i) {
    nodes.push_back(Node("op" + std::to_string(i)));
    ASSERT_EQ(index.Insert(nodes.back().get(), nodes.back()->name_hash), nullptr);
  }
  for (int i = 0; i < 5000; i += 2) ASSERT_TRUE(index.Erase(nodes[i].get(), nodes[i]->name_hash));
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "op" + std::to_string(i);
    EXPECT_EQ(index.Find(name, HashName(name)), i % 2 ? nodes[i].get() : nullptr) << name;
  }
}

}  // namespace
