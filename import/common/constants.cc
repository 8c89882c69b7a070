/*
 * Builds constant nodes for importers, removes those without consumers, and keeps a byte budget
 * for constants that grow on import. AddFilledConstNode goes through AddConstNode, so both share
 * one creation path. The budget's limit is one value for the whole process, while the running
 * total belongs to the caller, who passes it to ChargeExpansion by reference.
 */
#include "import/common/constants.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "base/exception.h"
#include "base/handles.h"
#include "graph/op_desc.h"
#include "ops/layout.h"
#include "ops/tensor_desc.h"

namespace VTL {
namespace {

std::atomic<uint64_t> expansion_limit{VTL_IMPORT_EXPANSION_BYTES};

}  // namespace

GraphNode* AddConstNode(Graph& graph, const std::string& name, vtl_dtype dtype, vtl_layout layout,
                        const std::vector<uint32_t>& dims, const void* data, size_t size) {
  const TensorDesc tensor(dtype, layout, dims);
  // The descriptor gets a pointer but no length, so a short buffer has to be caught here. For a
  // tensor that needs 24 bytes, a size of 20 throws, while 24 or 32 passes.
  if (size != 0 && size < tensor.byte_size)
    throw Exception(VTL_ERROR_BAD_MODEL)
        << "Tensor " << name << " has " << size << " bytes of data, expected " << tensor.byte_size;
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_CONST;
  desc.op_name = name.c_str();
  desc.constant.info = tensor.info;
  desc.constant.data = size != 0 ? data : nullptr;
  return graph.GetNode(CreateOperationFromDesc(graph, desc));
}

GraphNode* AddFilledConstNode(Graph& graph, const std::string& name, vtl_dtype dtype,
                              vtl_layout layout, const std::vector<uint32_t>& dims,
                              const std::function<void(std::span<uint8_t>)>& fill) {
  GraphNode* node = AddConstNode(graph, name, dtype, layout, dims, nullptr, 0);
  // Filled before anything else sees the constant; handing the creation path a buffer of the
  // whole tensor would make a second copy.
  std::vector<uint8_t>& data =
      dynamic_cast<AbstractOpWithParams<ConstParams>&>(*node->op).params.data;
  // The constant was created without data, so resize zeroes the whole buffer before `fill` runs.
  data.resize(TensorDesc(dtype, layout, dims).byte_size);
  fill(data);
  return node;
}

bool RemoveIfUnconsumed(Graph& graph, GraphNode* node) {
  if (!node->consumers.empty()) return false;
  graph.RemoveOperation(node);
  return true;
}

uint64_t ImportExpansionLimit() {
  return expansion_limit;
}

void ChargeExpansion(uint64_t& total, uint64_t bytes, const std::string& name) {
  const uint64_t limit = ImportExpansionLimit();
  // Comparing bytes first keeps limit - bytes from wrapping. With a limit of 100 and a total of
  // 60, 40 more bytes pass and land exactly on the limit; one further byte throws and reports 101.
  if (bytes <= limit && total <= limit - bytes) {
    total += bytes;
    return;
  }
  // Only a tensor of nearly 2^64 bytes wraps the sum; it reads as the largest count.
  uint64_t sum = 0;
  if (__builtin_add_overflow(total, bytes, &sum)) sum = std::numeric_limits<uint64_t>::max();
  throw Exception(VTL_ERROR_OUT_OF_MEMORY)
      << "Tensor " << name << " would take the expanded constants to " << sum
      << " bytes, more than the " << limit << " bytes that one import may expand";
}

namespace testing {

void SetImportExpansionLimit(uint64_t bytes) {
  expansion_limit = bytes;
}

}  // namespace testing

}  // namespace VTL
