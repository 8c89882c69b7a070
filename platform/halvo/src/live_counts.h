// Counters behind the test hooks.
#pragma once

#include <atomic>
#include <cstdint>

namespace pim::testing {

extern std::atomic<int> live_attrs;
extern std::atomic<int> live_tensors;
extern std::atomic<int> live_tensor_buffers;
extern std::atomic<bool> attrs_create_fails;
extern std::atomic<uint64_t> tensor_bytes_allocated;

}  // namespace pim::testing
