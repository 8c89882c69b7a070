// The graph's index of nodes by name: open addressing with linear probing over a power-of-two
// table, at most half full. A slot holds 32 bits of the name's hash and the node's position in
// the graph's node storage, eight bytes in all. Keys are the nodes' own operation names, so
// nothing is copied; probing compares names only where the stored hash bits match, and growing
// never hashes again.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace VTL {

class GraphNode;
class NodeStore;

// Eight bytes at a time, then mixed.
uint64_t HashName(std::string_view name);

class NameIndex {
 public:
  explicit NameIndex(NodeStore& nodes);

  GraphNode* Find(std::string_view name, uint64_t hash) const;
  // Files the node at `position` of the storage under its operation's name; returns the node
  // already filed there instead, leaving the index unchanged.
  GraphNode* Insert(uint32_t position, uint64_t hash);
  // Takes the node out; false when it was not filed.
  bool Erase(const GraphNode* node, uint64_t hash);
  size_t size() const { return count_; }
  // Starts loading the slot where a name of that hash is filed or looked for: in a large graph
  // it lies outside the caches, and the work before the probe hides the wait.
  void Prefetch(uint64_t hash) const {
    __builtin_prefetch(&slots_[static_cast<uint32_t>(hash) & mask_]);
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    uint32_t hash;
    uint32_t position;
  };
  std::string_view NameAt(uint32_t position) const;
  void Grow();

  NodeStore& nodes_;
  std::vector<Slot> slots_;
  uint32_t mask_;
  size_t count_ = 0;
};

}  // namespace VTL
