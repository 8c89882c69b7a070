/*
 * Runs graph jobs in the order they were queued, on one worker thread per manager. Queueing a job
 * starts the thread if needed and hands back a future that carries 0 or the exception the job
 * threw. The queue, the count of unfinished jobs and the stop flag share one mutex, which is
 * released while a job runs so that callers can go on queueing. Destroying the manager lets queued
 * jobs finish first.
 */
#include "oru/sys_manager_ext.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "src/graph_content.h"
#include "src/live_counts.h"

namespace ORU {

namespace {

struct Job {
  Graph::Content* content;
  DynamicParamValues* params;
  std::promise<int32_t> done;
};

}  // namespace

struct SysManagerExt::Worker {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<Job> queue;
  // Counts queued jobs plus the one being run; an empty queue alone would not show that the last
  // job has ended.
  size_t unfinished = 0;
  bool stopping = false;
  std::thread thread;

  void Run() {
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
      wake.wait(hold, [&] { return stopping || !queue.empty(); });
      // Waking with an empty queue means stopping is set, so jobs still queued at shutdown run
      // before the thread ends.
      if (queue.empty()) return;
      Job job = std::move(queue.front());
      queue.pop_front();
      hold.unlock();
      Execute(job);
      hold.lock();
      if (--unfinished == 0) idle.notify_all();
    }
  }

  static void Execute(Job& job) {
    if (long delay = testing::job_delay_us)
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
    try {
      if (job.content) RunJob(*job.content, job.params);
      ++testing::jobs_run;
      job.done.set_value(0);
    } catch (...) {
      // A failure reaches the caller through the future, and the worker goes on to the next job.
      job.done.set_exception(std::current_exception());
    }
  }
};

SysManagerExt::SysManagerExt(std::unique_ptr<pim::Attrs> attrs)
    : attrs_(std::move(attrs)), worker_(std::make_unique<Worker>()) {
  ++testing::live_sys_managers;
}

SysManagerExt::~SysManagerExt() {
  {
    std::lock_guard<std::mutex> hold(worker_->mutex);
    worker_->stopping = true;
  }
  worker_->wake.notify_all();
  if (worker_->thread.joinable()) worker_->thread.join();
  --testing::live_sys_managers;
}

void SysManagerExt::init() {
  ++testing::init_calls;
}

Graph SysManagerExt::loadGraph(std::istream& description, std::shared_ptr<pim::Attrs> attrs) {
  if (auto failure = testing::LoadGraphFailure(); !failure.empty()) {
    throw std::runtime_error(failure);
  }
  Graph graph("loaded", "", 0);
  graph.content_ = ReadGraphDescription(description, std::move(attrs));
  return graph;
}

std::future<int32_t> SysManagerExt::enqueueJob(Graph* graph, DynamicParamValues* params) {
  if (testing::invalid_futures) return {};
  // The job holds raw pointers, so the graph's content and params must stay alive until the future
  // is ready.
  Job job{graph->content_.get(), params, {}};
  // The future has to be taken before the job, with its promise, is moved into the queue.
  auto future = job.done.get_future();
  {
    std::lock_guard<std::mutex> hold(worker_->mutex);
    // Checked under the mutex, so two callers cannot both start the thread.
    if (!worker_->thread.joinable())
      worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
    worker_->queue.push_back(std::move(job));
    ++worker_->unfinished;
  }
  worker_->wake.notify_one();
  return future;
}

void SysManagerExt::waitForAllResults() {
  std::unique_lock<std::mutex> hold(worker_->mutex);
  worker_->idle.wait(hold, [&] { return worker_->unfinished == 0; });
}

}  // namespace ORU
