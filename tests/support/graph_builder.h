// A graph behind a handle and small builders of descriptions for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/handles.h"
#include "graph/graph.h"
#include "vtl/vtl.h"

namespace vtl_test {

// A parameter record with its name and output codes, to build an operation apart from a graph.
template <class P>
P Record(const char* name, std::vector<uint32_t> dtypes = {100},
         std::vector<uint32_t> layouts = {240}) {
  P params;
  params.name = name;
  params.output_dtypes = std::move(dtypes);
  params.output_layouts = std::move(layouts);
  return params;
}

inline vtl_tensor_info Info(vtl_dtype dtype, vtl_layout layout, uint32_t d0 = 0, uint32_t d1 = 0,
                            uint32_t d2 = 0, uint32_t d3 = 0, uint32_t d4 = 0) {
  return vtl_tensor_info{dtype, layout, {d0, d1, d2, d3, d4}};
}

// A description with its union zeroed.
inline vtl_op_desc Desc(vtl_op_type type, const char* name) {
  vtl_op_desc desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.op_type = type;
  desc.op_name = name;
  return desc;
}

class GraphTest : public testing::Test {
 protected:
  GraphTest() { EXPECT_EQ(vtlCreateGraph(nullptr, &graph_), VTL_OK); }
  ~GraphTest() override { vtlReleaseGraph(graph_); }

  VTL::Graph& G() { return *VTL::FromHandle(graph_); }

  // Creates through the export and expects success.
  vtl_op Create(const vtl_op_desc& desc) {
    vtl_op op = nullptr;
    EXPECT_EQ(vtlCreateOperation(graph_, &desc, &op), VTL_OK) << vtlGetLastError();
    return op;
  }
  vtl_op Placeholder(const char* name, vtl_dtype dtype = VTL_DTYPE_FLOAT32,
                     vtl_layout layout = VTL_LAYOUT_NCHW) {
    vtl_op_desc desc = Desc(VTL_OP_PLACEHOLDER, name);
    desc.placeholder.info = Info(dtype, layout, 1, 3, 8, 8);
    return Create(desc);
  }
  vtl_op Const(const char* name, vtl_dtype dtype = VTL_DTYPE_FLOAT32,
               vtl_layout layout = VTL_LAYOUT_C) {
    vtl_op_desc desc = Desc(VTL_OP_CONST, name);
    desc.constant.info = Info(dtype, layout, 4, 4, 4, 4, 4);
    return Create(desc);
  }
  size_t OpCount() { return G().order.size(); }

  // The description is refused with that status and message and the graph keeps its operations
  // (plus `kept` more for the checks that run after adding).
  testing::AssertionResult Refuses(const vtl_op_desc& desc, vtl_status status,
                                   const std::string& message, size_t kept = 0) {
    const size_t before = OpCount();
    vtl_op op = reinterpret_cast<vtl_op>(0x1);
    const vtl_status got = vtlCreateOperation(graph_, &desc, &op);
    if (got != status || message != vtlGetLastError())
      return testing::AssertionFailure() << "status " << got << " \"" << vtlGetLastError()
                                         << "\", expected " << status << " \"" << message << "\"";
    if (op != reinterpret_cast<vtl_op>(0x1))
      return testing::AssertionFailure() << "the result handle was written";
    if (OpCount() != before + kept)
      return testing::AssertionFailure() << OpCount() << " operations, expected " << before + kept;
    return testing::AssertionSuccess();
  }

  vtl_graph graph_ = nullptr;
};

}  // namespace vtl_test
