// Layer and activation converters of a GraphDef.
#include "api/exception.h"
#include "import/tf/tf_importer.h"

namespace VTL {

int32_t TfGraphImporter::ConvertConv2DBackpropInput() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertFusedBatchNorm() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertBiasAdd() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertDepthToSpace() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertSpaceToDepth() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertElu() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertLeakyRelu() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertSelu() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertThresholdedRelu() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

int32_t TfGraphImporter::ConvertRelu6() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << Node().op();
}

}  // namespace VTL
