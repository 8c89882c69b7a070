// What a loaded graph holds: its buffers, how each job fills the outputs, the attribute set.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "oru/dynamic_param_values.h"
#include "oru/graph.h"
#include "oru/oru_tensor_buffer.h"
#include "pim/attrs.h"

namespace ORU {

// Where a job takes an output's bytes from.
struct OutputSource {
  enum Kind { kZero, kInput, kAttribute, kParam } kind = kZero;
  size_t input = 0;                          // kInput: index into the inputs
  const unsigned char* attribute = nullptr;  // kAttribute: bytes of the attribute's value
  std::string param;                         // kParam: key of the dynamic parameter
  size_t element_bytes = 0;                  // kParam: bytes per output element
};

struct Graph::Content {
  Content();
  ~Content();
  std::shared_ptr<pim::Attrs> attrs;
  std::vector<std::unique_ptr<OruTensorBuffer>> inputs;
  std::vector<std::unique_ptr<OruTensorBuffer>> outputs;
  std::vector<OutputSource> sources;  // one per output
};

// Reads a graph description (JSON); refuses a bad one, or one beyond the device's memory, with
// std::runtime_error.
std::unique_ptr<Graph::Content> ReadGraphDescription(std::istream& description,
                                                     std::shared_ptr<pim::Attrs> attrs);

// Writes every output of one job.
void RunJob(Graph::Content& content, DynamicParamValues* params);

}  // namespace ORU
