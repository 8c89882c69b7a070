// Matrix, normalisation and quantisation converters.
#include "base/exception.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

int32_t OnnxGraphImporter::ConvertGemm() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertMatMul() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertConvTranspose() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertBatchNormalization() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertLRN() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

int32_t OnnxGraphImporter::ConvertQuantizeLinear() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << GetNode().op_type();
}

}  // namespace VTL
