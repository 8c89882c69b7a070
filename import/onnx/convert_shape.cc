// Shape and layout converters.
#include "base/exception.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

int32_t OnnxGraphImporter::ConvertReshape() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertSqueeze() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertUnsqueeze() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertTranspose() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertConcat() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertSlice() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertPad() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertDepthToSpace() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertSpaceToDepth() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

}  // namespace VTL
