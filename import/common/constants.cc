#include "import/common/constants.h"

#include <algorithm>

#include "base/exception.h"
#include "base/handles.h"
#include "graph/op_desc.h"
#include "ops/layout.h"
#include "ops/tensor_desc.h"

namespace VTL {

GraphNode* AddConstNode(Graph& graph, const std::string& name, vtl_dtype dtype, vtl_layout layout,
                        const std::vector<uint32_t>& dims, const void* data, size_t size) {
  const TensorDesc tensor(dtype, layout, dims);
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

bool RemoveIfUnconsumed(Graph& graph, GraphNode* node) {
  if (!node->consumers.empty()) return false;
  graph.RemoveOperation(node);
  return true;
}

}  // namespace VTL
