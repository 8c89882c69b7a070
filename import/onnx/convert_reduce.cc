// Reduction converters.
#include "base/exception.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

int32_t OnnxGraphImporter::ConvertReduceOp(vtl_op_type) {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

}  // namespace VTL
