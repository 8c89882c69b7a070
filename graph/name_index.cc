#include "graph/name_index.h"

#include <cstring>
#include <stdexcept>

#include "graph/graph.h"

namespace VTL {
namespace {

constexpr size_t kInitialSlots = 16;

}  // namespace

uint64_t HashName(std::string_view name) {
  constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  const char* bytes = name.data();
  size_t left = name.size();
  uint64_t hash = left * kOdd;
  for (; left >= 8; bytes += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * kOdd;
    hash ^= hash >> 32;
  }
  // The last bytes: two four-byte reads that may overlap, or up to three single bytes; with the
  // length in the hash, they tell any two tails apart.
  uint64_t tail = 0;
  if (left >= 4) {
    uint32_t low, high;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + left - 4, 4);
    tail = uint64_t{high} << 32 | low;
  } else if (left > 0) {
    const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(bytes[i])}; };
    tail = byte(0) | byte(left / 2) << 8 | byte(left - 1) << 16;
  }
  hash = (hash ^ tail) * kOdd;
  // The final mix spreads every byte into the low bits, which choose the slot.
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 32;
  return hash;
}

NameIndex::NameIndex(NodeStore& nodes)
    : nodes_(nodes), slots_(kInitialSlots, Slot{0, kEmpty}), mask_(kInitialSlots - 1) {}

std::string_view NameIndex::NameAt(uint32_t position) const {
  return nodes_[position].op->GetName();
}

GraphNode* NameIndex::Find(std::string_view name, uint64_t hash) const {
  const uint32_t bits = static_cast<uint32_t>(hash);
  for (uint32_t i = bits & mask_;; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.position == kEmpty) return nullptr;
    if (slot.hash == bits && NameAt(slot.position) == name) return &nodes_[slot.position];
  }
}

GraphNode* NameIndex::Insert(uint32_t position, uint64_t hash) {
  const uint32_t bits = static_cast<uint32_t>(hash);
  const std::string_view name = NameAt(position);
  uint32_t i = bits & mask_;
  for (;; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.position == kEmpty) break;
    if (slot.hash == bits && NameAt(slot.position) == name) return &nodes_[slot.position];
  }
  slots_[i] = Slot{bits, position};
  if (++count_ * 2 > slots_.size()) Grow();
  return nullptr;
}

bool NameIndex::Erase(const GraphNode* node, uint64_t hash) {
  uint32_t i = static_cast<uint32_t>(hash) & mask_;
  for (;; i = (i + 1) & mask_) {
    if (slots_[i].position == kEmpty) return false;
    if (&nodes_[slots_[i].position] == node) break;
  }
  // Backward shift: move later entries of the probe run into the gap, so that no search stops
  // early at it.
  for (uint32_t j = (i + 1) & mask_; slots_[j].position != kEmpty; j = (j + 1) & mask_) {
    const uint32_t home = slots_[j].hash & mask_;
    // The entry at j may fill the gap at i unless its home lies cyclically in (i, j].
    if (((j - home) & mask_) >= ((j - i) & mask_)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{0, kEmpty};
  --count_;
  return true;
}

void NameIndex::Grow() {
  if (slots_.size() > (size_t{1} << 31)) throw std::length_error("graph index");
  std::vector<Slot> old(slots_.size() * 2, Slot{0, kEmpty});
  old.swap(slots_);
  mask_ = static_cast<uint32_t>(slots_.size() - 1);
  for (const Slot& slot : old) {
    if (slot.position == kEmpty) continue;
    uint32_t i = slot.hash & mask_;
    while (slots_[i].position != kEmpty) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
}

}  // namespace VTL
