#include "platform/halvo/test_hooks.h"

#include "src/live_counts.h"

namespace pim::testing {

std::atomic<int> live_attrs{0};
std::atomic<int> live_tensors{0};
std::atomic<int> live_tensor_buffers{0};
std::atomic<bool> attrs_create_fails{false};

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

}  // namespace pim::testing
