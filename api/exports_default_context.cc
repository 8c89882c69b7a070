// Exported creation of the accelerator context.
#include <memory>

#include "api/call_frame.h"
#include "base/handles.h"
#include "runtime/oru/oru_context.h"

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
        // The device index of the parameters selects nothing: the context finds its accelerator.
        *context = ToHandle(std::make_unique<VTL::ORU::Context>().release());
      });
}

}  // extern "C"
