/*
 * Defines the runtime's shared counters and its failure switch, with the functions that read or
 * set them. They are atomic, so objects may come and go on several threads.
 */
#include "platform/halvo/test_hooks.h"

#include "src/live_counts.h"

namespace pim::testing {

std::atomic<int> live_attrs{0};
std::atomic<int> live_tensors{0};
std::atomic<int> live_tensor_buffers{0};
std::atomic<bool> attrs_create_fails{false};
// Grows with each buffer built and is not reduced when one is destroyed.
std::atomic<uint64_t> tensor_bytes_allocated{0};

void SetAttrsCreateFails(bool fails) {
  attrs_create_fails = fails;
}
int LiveAttrs() {
  return live_attrs;
}
int LiveTensors() {
  return live_tensors;
}
int LiveTensorBuffers() {
  return live_tensor_buffers;
}
uint64_t TensorBytesAllocated() {
  return tensor_bytes_allocated;
}

}  // namespace pim::testing
