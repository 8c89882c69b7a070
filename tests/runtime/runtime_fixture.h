// A test context behind a handle, and models created through the exports.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include "base/handles.h"
#include "graph/graph.h"

#include "base/exception.h"
#include "tests/support/status.h"
#include "tests/support/test_backend.h"

namespace vtl_test {

class RuntimeTest : public testing::Test {
 protected:
  ~RuntimeTest() override {
    for (vtl_tensor t : tensors_) vtlReleaseTensor(t);
    for (vtl_model m : models_) vtlReleaseModel(m);
  }

  vtl_context Context() { return VTL::ToHandle(static_cast<VTL::ContextBase*>(&context_)); }
  // An empty graph; the test backend does not look into it.
  vtl_graph AnyGraph() { return VTL::ToHandle(&graph_); }

  // A model created through the export, with its inputs declared.
  TestModel& MakeModel(ModelSetup setup, vtl_model* handle = nullptr) {
    context_.next_model = std::move(setup);
    vtl_model model = nullptr;
    EXPECT_EQ(vtlCreateModelFromGraph(Context(), AnyGraph(), &model, nullptr, nullptr), VTL_OK);
    models_.push_back(model);
    if (handle) *handle = model;
    context_.last_model->Declare();
    return *context_.last_model;
  }

  vtl_tensor MakeTensor(const vtl_tensor_info& info) {
    vtl_tensor tensor = nullptr;
    EXPECT_EQ(vtlCreateTensor(Context(), &info, VTL_ACCESS_MODE_READ_WRITE, &tensor), VTL_OK)
        << vtlGetLastError();
    tensors_.push_back(tensor);
    return tensor;
  }

  TestContext context_;

 private:
  VTL::Graph graph_;
  std::vector<vtl_model> models_;
  std::vector<vtl_tensor> tensors_;
};

}  // namespace vtl_test
