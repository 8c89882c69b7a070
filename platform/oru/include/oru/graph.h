// A graph loaded by the scheduler runtime, with the buffers of its inputs and outputs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lode/tensor_buffer.h"
#include "oru/export.h"

namespace ORU {

class ORU_API Graph {
 public:
  // A graph without content: no buffers, and a job on it does nothing.
  Graph(const std::string& name, const std::string& path, int32_t flags);
  Graph(Graph&& other) noexcept;
  Graph& operator=(Graph&& other) noexcept;
  ~Graph();

  // The buffers in the graph's order; they live as long as the graph.
  std::vector<lode::TensorBuffer*> get_input_buffers() const;
  std::vector<lode::TensorBuffer*> get_output_buffers() const;

  struct Content;

 private:
  friend class SysManagerExt;
  std::string name_;
  std::string path_;
  int32_t flags_;
  std::unique_ptr<Content> content_;
};

}  // namespace ORU
