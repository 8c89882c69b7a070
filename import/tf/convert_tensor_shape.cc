// Tensor and shape converters of a GraphDef.
#include "api/exception.h"
#include "import/tf/tf_importer.h"

namespace VTL {

int32_t TfGraphImporter::ConvertPlaceholder() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertIdentity() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertAssign() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertReshape() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertSqueeze() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertExpandDims() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertTranspose() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertConcatV2() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertPack() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertFill() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertTopKV2() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertStridedSlice() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

}  // namespace VTL
