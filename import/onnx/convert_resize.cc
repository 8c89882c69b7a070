// Resize converters.
#include "base/exception.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

int32_t OnnxGraphImporter::ConvertResize() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertUpsample() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

}  // namespace VTL
