// The scheduler runtime's system manager: loads graphs and runs their jobs on a worker thread.
#pragma once

#include <cstdint>
#include <future>
#include <istream>
#include <memory>

#include "oru/dynamic_param_values.h"
#include "oru/export.h"
#include "oru/graph.h"
#include "pim/attrs.h"

namespace ORU {

class ORU_API SysManagerExt {
 public:
  explicit SysManagerExt(std::unique_ptr<pim::Attrs> attrs);
  // Finishes every submitted job first.
  ~SysManagerExt();
  SysManagerExt(const SysManagerExt&) = delete;
  SysManagerExt& operator=(const SysManagerExt&) = delete;

  void init();

  // Reads a graph description from `description`; the graph keeps `attrs` alive. Refuses a bad
  // description, or one whose buffers together exceed the device's memory, with
  // std::runtime_error before allocating anything.
  Graph loadGraph(std::istream& description, std::shared_ptr<pim::Attrs> attrs);

  // Runs one job of `graph` on the worker thread; the future becomes ready once the job's
  // outputs are written. `graph` and `params` must live until then.
  std::future<int32_t> enqueueJob(Graph* graph, DynamicParamValues* params);

  // Returns when every job submitted so far has finished.
  void waitForAllResults();

  struct Worker;

 private:
  std::unique_ptr<pim::Attrs> attrs_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace ORU
