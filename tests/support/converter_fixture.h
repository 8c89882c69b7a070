// A graph fixture for converter tests: fresh graphs for the cases of a table, and typed access to
// the records, outputs and input nodes of created operations.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/abstract_op.h"
#include "tests/support/graph_builder.h"

namespace vtl_test {

class ConverterTest : public GraphTest {
 protected:
  // Cases of a table each start from an empty graph.
  void FreshGraph() {
    vtlReleaseGraph(graph_);
    graph_ = nullptr;
    ASSERT_EQ(vtlCreateGraph(nullptr, &graph_), VTL_OK);
  }

  // The record as P or one of its bases.
  template <class P>
  static const P& Params(vtl_op op) {
    return dynamic_cast<const P&>(VTL::FromHandle(op)->GetParams());
  }
  static const VTL::AbstractTensor* Out(vtl_op op) { return VTL::FromHandle(op)->GetOutput(0); }
  static vtl_dtype DataTypeOf(vtl_op op) { return VTL::FromHandle(op)->GetOutputDataType(0); }
  static vtl_layout LayoutOf(vtl_op op) { return VTL::FromHandle(op)->GetOutputLayout(0); }
  static vtl_op_type TypeOf(vtl_op op) { return VTL::FromHandle(op)->GetType(); }

  // The input nodes the graph recorded for an operation, as handles.
  std::vector<vtl_op> InputsOf(vtl_op op) {
    std::vector<vtl_op> inputs;
    for (VTL::GraphNode* node : G().FindNode(VTL::FromHandle(op)->GetName())->inputs)
      inputs.push_back(VTL::ToHandle(node->op.get()));
    return inputs;
  }
};

}  // namespace vtl_test
