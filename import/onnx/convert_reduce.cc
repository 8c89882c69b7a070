// The reductions and ArgMax and ArgMin: one routine over the operation type.
#include "import/common/narrow.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

int32_t OnnxGraphImporter::ConvertReduceOp(vtl_op_type type) {
  vtl_op_desc desc{};
  desc.op_type = type;
  desc.op_name = GetOutputName(0).c_str();
  auto& reduce = desc.reduce;
  reduce.input = OpHandle(GetInputs(1)[0]);
  const onnx::AttributeProto* keep_dims = FindAttribute(GetNode(), "keepdims");
  reduce.keep_dims = static_cast<vtl_bool>(keep_dims ? NarrowCast<int32_t>(keep_dims->i()) : 1);
  CopyAxes(NarrowVector<int32_t>(GetAttribute("axes").ints()), reduce.axes, reduce.num_axes,
           "axes");
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
