// The graph's index of nodes by name: open addressing with linear probing over a power-of-two
// table of {hash, node} slots, at most half full. Keys are the nodes' own operation names, so
// nothing is copied; each slot keeps its name's hash, so probing compares names only on a match
// of the whole hash and growing never hashes again.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace VTL {

class GraphNode;

// FNV-1a over the name's bytes.
uint64_t HashName(std::string_view name);

class NameIndex {
 public:
  NameIndex();

  GraphNode* Find(std::string_view name, uint64_t hash) const;
  // Files the node under its operation's name; returns the node already filed there instead,
  // leaving the index unchanged.
  GraphNode* Insert(GraphNode* node, uint64_t hash);
  // Takes the node out; false when it was not filed.
  bool Erase(const GraphNode* node, uint64_t hash);
  size_t size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash;
    GraphNode* node;
  };
  void Grow();

  std::vector<Slot> slots_;
  uint64_t mask_;
  size_t count_ = 0;
};

}  // namespace VTL
