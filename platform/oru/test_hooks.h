// Test hooks of the stand-in scheduler runtime; not part of the installed headers.
#pragma once

#include <chrono>
#include <cstdint>

#include "oru/export.h"

namespace ORU::testing {

// While set (non-null), SysManagerExt::loadGraph throws std::runtime_error with this text.
ORU_API void SetLoadGraphFailure(const char* message);
// While set, SysManagerExt::enqueueJob returns a future without state and runs nothing.
ORU_API void SetInvalidFutures(bool invalid);
// While set, SysManagerExt::enqueueJob runs the job on the caller's thread and returns a ready
// future, leaving out the handoff to the worker thread.
ORU_API void SetImmediateJobs(bool immediate);
// Every job waits this long before it writes its outputs.
ORU_API void SetJobDelay(std::chrono::microseconds delay);
// The simulated accelerator's memory, the most that one loaded graph's buffers may take: the
// build's setting until a test sets another.
ORU_API void SetDeviceMemory(uint64_t bytes);
ORU_API uint64_t DeviceMemory();

// Objects and calls counted since the process started.
ORU_API int LiveSysManagers();
ORU_API int LiveLoadedGraphs();
ORU_API int InitCalls();
ORU_API int JobsRun();

}  // namespace ORU::testing
