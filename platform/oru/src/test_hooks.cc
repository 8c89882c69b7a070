/*
 * Holds the process-wide switches and counters that let tests steer and observe the runtime. Plain
 * values are atomics, since tests may set them while a worker thread reads them; the failure text
 * is a string and is guarded by a mutex instead.
 */
#include "platform/oru/test_hooks.h"

#include <mutex>

#include "src/live_counts.h"

namespace ORU::testing {

std::atomic<int> live_sys_managers{0};
std::atomic<int> live_loaded_graphs{0};
std::atomic<int> init_calls{0};
std::atomic<int> jobs_run{0};
std::atomic<bool> invalid_futures{false};
std::atomic<long> job_delay_us{0};
std::atomic<bool> immediate_jobs{false};
std::atomic<uint64_t> device_memory{VTL_HVQ_MEMORY_BYTES};

namespace {
std::mutex failure_mutex;
std::string load_graph_failure;
}  // namespace

void SetLoadGraphFailure(const char* message) {
  std::lock_guard<std::mutex> hold(failure_mutex);
  // Null clears the text, and loadGraph throws only while the text is not empty.
  load_graph_failure = message ? message : "";
}

// Returns a copy made under the lock, so a later change cannot affect the caller's string.
std::string LoadGraphFailure() {
  std::lock_guard<std::mutex> hold(failure_mutex);
  return load_graph_failure;
}

void SetInvalidFutures(bool invalid) {
  invalid_futures = invalid;
}
void SetImmediateJobs(bool immediate) {
  immediate_jobs = immediate;
}
void SetJobDelay(std::chrono::microseconds delay) {
  job_delay_us = delay.count();
}
void SetDeviceMemory(uint64_t bytes) {
  device_memory = bytes;
}
uint64_t DeviceMemory() {
  return device_memory;
}

int LiveSysManagers() {
  return live_sys_managers;
}
int LiveLoadedGraphs() {
  return live_loaded_graphs;
}
int InitCalls() {
  return init_calls;
}
int JobsRun() {
  return jobs_run;
}

}  // namespace ORU::testing
