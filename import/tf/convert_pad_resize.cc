// Pad and resize converters of a GraphDef.
#include "api/exception.h"
#include "import/tf/tf_importer.h"

namespace VTL {

int32_t TfGraphImporter::ConvertPad() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertPadV2() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertResizeOp(vtl_op_type) {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

}  // namespace VTL
