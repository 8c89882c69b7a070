/*
 * Runs one job by writing each output in full from its recorded source. Sizes and indices were
 * checked when the description was read, so the copies here rely on them. Parameters are looked up
 * anew for each output that uses one.
 */
#include <cstring>
#include <mutex>

#include "src/graph_content.h"

namespace ORU {

namespace {

// The parameter under `key` as unsigned 32-bit; 0 when unset or of another type.
uint32_t ReadParam(DynamicParamValues* params, const std::string& key) {
  if (!params) return 0;
  // Held until the value has been copied out, so a concurrent Set cannot replace it during the
  // read.
  std::shared_lock<std::shared_mutex> hold(params->lock);
  auto it = params->values.find(key);
  if (it == params->values.end()) return 0;
  const auto* value = std::any_cast<uint32_t>(&it->second);
  return value ? *value : 0;
}

// Every element gets the value's low bytes, little-endian, zero-extended.
void Fill(unsigned char* data, size_t size, size_t element_bytes, uint32_t value) {
  unsigned char element[8] = {};
  // The value 0x01020304 gives 04 03 for 2-byte elements and 04 03 02 01 00 00 00 00 for 8-byte
  // ones.
  for (size_t i = 0; i < element_bytes && i < 4; ++i) element[i] = (value >> (8 * i)) & 0xFF;
  for (size_t offset = 0; offset + element_bytes <= size; offset += element_bytes) {
    std::memcpy(data + offset, element, element_bytes);
  }
}

}  // namespace

void RunJob(Graph::Content& content, DynamicParamValues* params) {
  for (size_t i = 0; i < content.outputs.size(); ++i) {
    auto [data, size] = content.outputs[i]->get_data({});
    const OutputSource& source = content.sources[i];
    switch (source.kind) {
      case OutputSource::kZero:
        // The buffer is writable from outside, so it is zeroed for each job instead of relying on
        // its initial state.
        std::memset(data, 0, size);
        break;
      case OutputSource::kInput:
        // The size is the output's; ReadSource made sure the input has the same.
        std::memcpy(data, content.inputs[source.input]->get_data({}).first, size);
        break;
      case OutputSource::kAttribute:
        // An empty attribute may have a null address, which memcpy must not be given even for 0
        // bytes.
        if (size) std::memcpy(data, source.attribute, size);
        break;
      case OutputSource::kParam:
        Fill(data, size, source.element_bytes, ReadParam(params, source.param));
        break;
    }
  }
}

}  // namespace ORU
