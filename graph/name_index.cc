#include "graph/name_index.h"

#include "graph/graph.h"

namespace VTL {
namespace {

constexpr size_t kInitialSlots = 16;

std::string_view NameOf(const GraphNode* node) {
  return node->op->GetName();
}

}  // namespace

uint64_t HashName(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

NameIndex::NameIndex() : slots_(kInitialSlots, Slot{0, nullptr}), mask_(kInitialSlots - 1) {}

GraphNode* NameIndex::Find(std::string_view name, uint64_t hash) const {
  for (uint64_t i = hash & mask_;; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (!slot.node) return nullptr;
    if (slot.hash == hash && NameOf(slot.node) == name) return slot.node;
  }
}

GraphNode* NameIndex::Insert(GraphNode* node, uint64_t hash) {
  const std::string_view name = NameOf(node);
  uint64_t i = hash & mask_;
  for (;; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (!slot.node) break;
    if (slot.hash == hash && NameOf(slot.node) == name) return slot.node;
  }
  slots_[i] = Slot{hash, node};
  if (++count_ * 2 > slots_.size()) Grow();
  return nullptr;
}

bool NameIndex::Erase(const GraphNode* node, uint64_t hash) {
  uint64_t i = hash & mask_;
  for (;; i = (i + 1) & mask_) {
    if (!slots_[i].node) return false;
    if (slots_[i].node == node) break;
  }
  // Backward shift: move later entries of the probe run into the gap, so that no search stops
  // early at it.
  for (uint64_t j = (i + 1) & mask_; slots_[j].node; j = (j + 1) & mask_) {
    const uint64_t home = slots_[j].hash & mask_;
    // The entry at j may fill the gap at i unless its home lies cyclically in (i, j].
    if (((j - home) & mask_) >= ((j - i) & mask_)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{0, nullptr};
  --count_;
  return true;
}

void NameIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2, Slot{0, nullptr});
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.node) continue;
    uint64_t i = slot.hash & mask_;
    while (slots_[i].node) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
}

}  // namespace VTL
