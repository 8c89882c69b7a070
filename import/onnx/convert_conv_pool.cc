// Convolution and pooling converters.
#include "base/exception.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

int32_t OnnxGraphImporter::ConvertConv() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertPoolOp(vtl_op_type) {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertGlobalAveragePool() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

}  // namespace VTL
