// Exported creation of the accelerator context.
#include "api/call_frame.h"

using namespace VTL;

extern "C" {

VTL_API vtl_status vtlCreateDefaultContext(const vtl_context_params* params, vtl_context* context) {
  return ApiCallWrapper(
      LOG_INFO,
      [&](LogMessage& l) {
        l << "vtlCreateDefaultContext(params=" << TracedContextParams{params}
          << ", context=" << context << ")";
      },
      [&] {
        CheckParameter(context, "context", VTL_ERROR_BAD_PARAMETER);
        ThrowNotImplemented("vtlCreateDefaultContext");
      });
}

}  // extern "C"
