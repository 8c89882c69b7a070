// Memory for a graph's nodes and operations: fixed-size blocks, handed out in order and given
// back all at once when the graph goes, so that adding an operation costs no heap allocation of
// its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VTL {

inline constexpr size_t kBlockSize = size_t{32} << 10;

// Blocks come from, and go back to, one store shared by all graphs. It keeps up to 16 MiB of
// released blocks for the next graph, so that building graphs in a loop neither gives memory
// back to the system nor faults it in again.
void* AcquireBlock();
void ReleaseBlock(void* block);

// Room for one more entry, growing as push_back would, so that the push_back after acquiring a
// block cannot fail and lose it.
template <class T>
void ReserveOneMore(std::vector<T>& list) {
  if (list.size() == list.capacity()) list.reserve(list.size() * 2 + 4);
}

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // `align` is at most the default alignment of new.
  void* Allocate(size_t size, size_t align) {
    const uintptr_t start = (top_ + align - 1) & ~(uintptr_t{align} - 1);
    if (start + size > end_ || start < top_) return AllocateInNewBlock(size, align);
    top_ = start + size;
    return reinterpret_cast<void*>(start);
  }
  // Gives back the latest allocation, when what it held failed to be built or added.
  void Unallocate(void* latest);

 private:
  void* AllocateInNewBlock(size_t size, size_t align);

  std::vector<void*> blocks_;
  // Objects too large for a block have an allocation of their own.
  std::vector<void*> large_;
  uintptr_t top_ = 0;
  uintptr_t end_ = 0;
};

}  // namespace VTL
