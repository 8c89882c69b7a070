/*
 * Hands out a graph's memory by moving a pointer through 32 KiB blocks, and recycles those blocks
 * through a store guarded by a mutex. An arena gives memory back without running destructors, so
 * its owner must destroy the objects first.
 */
#include "graph/arena.h"

#include <mutex>
#include <new>

namespace VTL {
namespace {

// 16 MiB / 32 KiB = 512 blocks.
constexpr size_t kKeptBlocks = (size_t{16} << 20) / kBlockSize;

struct BlockStore {
  std::mutex mutex;
  std::vector<void*> free;
};

// Never destroyed: a graph may be released while the program exits.
BlockStore& Store() {
  static BlockStore* store = new BlockStore;
  return *store;
}

}  // namespace

void* AcquireBlock() {
  BlockStore& store = Store();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!store.free.empty()) {
      void* block = store.free.back();
      store.free.pop_back();
      return block;
    }
  }
  return ::operator new(kBlockSize);
}

void ReleaseBlock(void* block) {
  BlockStore& store = Store();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    if (store.free.size() < kKeptBlocks) {
      // Reserving all 512 slots once means that no later push_back has to reallocate.
      if (store.free.capacity() == 0) store.free.reserve(kKeptBlocks);
      store.free.push_back(block);
      return;
    }
  }
  ::operator delete(block);
}

Arena::~Arena() {
  for (void* block : blocks_) ReleaseBlock(block);
  for (void* object : large_) ::operator delete(object);
}

void* Arena::AllocateInNewBlock(size_t size, size_t align) {
  // Counting `align` in full leaves room for padding, so the Allocate call below fits the fresh
  // block and does not come back here. With align 16, a size of 32760 gives 32776 > 32768 and goes
  // to large_.
  if (size + align > kBlockSize) {
    ReserveOneMore(large_);
    void* object = ::operator new(size);
    large_.push_back(object);
    return object;
  }
  ReserveOneMore(blocks_);
  void* block = AcquireBlock();
  blocks_.push_back(block);
  top_ = reinterpret_cast<uintptr_t>(block);
  end_ = top_ + kBlockSize;
  return Allocate(size, align);
}

void Arena::Unallocate(void* latest) {
  if (!large_.empty() && large_.back() == latest) {
    ::operator delete(latest);
    large_.pop_back();
    return;
  }
  // Rewinding to anything but the latest allocation would let new ones overwrite those made after
  // it.
  top_ = reinterpret_cast<uintptr_t>(latest);
}

}  // namespace VTL
