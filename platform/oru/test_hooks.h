// Test hooks of the stand-in scheduler runtime; not part of the installed headers.
#pragma once

#include <chrono>

#include "oru/export.h"

namespace ORU::testing {

// While set (non-null), SysManagerExt::loadGraph throws std::runtime_error with this text.
ORU_API void SetLoadGraphFailure(const char* message);
// While set, SysManagerExt::enqueueJob returns a future without state and runs nothing.
ORU_API void SetInvalidFutures(bool invalid);
// Every job waits this long before it writes its outputs.
ORU_API void SetJobDelay(std::chrono::microseconds delay);

// Objects and calls counted since the process started.
ORU_API int LiveSysManagers();
ORU_API int LiveLoadedGraphs();
ORU_API int InitCalls();
ORU_API int JobsRun();

}  // namespace ORU::testing
