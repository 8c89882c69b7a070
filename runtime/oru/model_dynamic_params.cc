// The model's dynamic parameters, kept in the store that goes with every job.
#include <exception>
#include <string>

#include "base/exception.h"
#include "diagnostics/log.h"
#include "runtime/oru/oru_model.h"
#include "runtime/oru/trace_scope.h"

namespace VTL::ORU {

namespace {

// The underlying failure's text, on standard error before the call fails.
void ReportStandardError(const std::exception& e) {
  WriteLogLine(std::string(e.what()) + "\n");
}

}  // namespace

void Model::SetDynamicParam(const char* key, uint32_t value) {
  TraceScope scope("ORU.SetDynamicParam");
  if (!key) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Key pointer is invalid";
  try {
    dynamic_params_->Set(key, value);
  } catch (const std::exception& e) {
    ReportStandardError(e);
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "failed to set ORU dynamic key: " << key << " value: " << value;
  }
}

void Model::GetDynamicParam(const char* key, uint32_t* value) {
  TraceScope scope("ORU.GetDynamicParam");
  if (!key) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Key pointer is invalid";
  if (!value) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Value pointer is invalid";
  try {
    *value = dynamic_params_->Get(key);
  } catch (const std::exception& e) {
    ReportStandardError(e);
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "failed to get ORU dynamic key: " << key;
  }
}

}  // namespace VTL::ORU
