// Counters and switches behind the test hooks.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace ORU::testing {

extern std::atomic<int> live_sys_managers;
extern std::atomic<int> live_loaded_graphs;
extern std::atomic<int> init_calls;
extern std::atomic<int> jobs_run;
extern std::atomic<bool> invalid_futures;
extern std::atomic<long> job_delay_us;
extern std::atomic<bool> immediate_jobs;
// The simulated accelerator's memory in bytes.
extern std::atomic<uint64_t> device_memory;

// The text loadGraph fails with, or empty.
std::string LoadGraphFailure();

}  // namespace ORU::testing
