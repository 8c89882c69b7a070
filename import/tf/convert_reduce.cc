// Reduction converters of a GraphDef: the axes come from a constant second input.
#include <vector>

#include "import/tf/convert_common.h"
#include "import/tf/tf_importer.h"

namespace VTL {

int32_t TfGraphImporter::ConvertReduceOp(vtl_op_type type) {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  // Only a boolean that is true keeps the axes.
  const tensorflow::AttrValue* keep_dims = FindAttribute("keep_dims");
  vtl_op_desc desc = MakeDesc(type, Node().name());
  const std::vector<int32_t> axes = GetConstInt32Data(*inputs[1]);
  desc.reduce.input = OpHandle(inputs[0]);
  desc.reduce.keep_dims = keep_dims && keep_dims->b() ? VTL_TRUE : VTL_FALSE;
  // At most five axes are copied; creation refuses a longer list by its real count.
  desc.reduce.num_axes = CopyAxes(axes, desc.reduce.axes);
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
