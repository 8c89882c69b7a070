// Checks of GraphDef converters: a graph loaded in both buffer formats, the records of what it
// made, and the refusal of a node with its status and message.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/handles.h"
#include "graph/graph.h"
#include "ops/abstract_op.h"
#include "tests/support/tf_builder.h"

namespace vtl_test {

inline const char* FormatName(vtl_graph_format format) {
  return format == VTL_GRAPH_FORMAT_TF_TEXT ? "text" : "binary";
}

// Loads the graph in each format and runs the check on what loaded.
template <class Check>
void ForEachFormat(const TfGraph& g, Check check) {
  for (vtl_graph_format format : kTfFormats) {
    SCOPED_TRACE(FormatName(format));
    TfLoaded loaded(g.def, format);
    ASSERT_EQ(loaded.status, VTL_OK) << vtlGetLastError();
    check(loaded.graph);
  }
}

// The import fails in each format with the status, and the message of the node's refusal after
// the prefix that names the node.
inline testing::AssertionResult RefusesNode(const TfGraph& g, const std::string& node,
                                            const std::string& op, vtl_status status,
                                            const std::string& message) {
  const std::string expected = "Error parsing " + node + ":" + op + ": " + message;
  for (vtl_graph_format format : kTfFormats) {
    TfLoaded loaded(g.def, format);
    if (loaded.status != status || expected != vtlGetLastError())
      return testing::AssertionFailure()
             << FormatName(format) << ": status " << loaded.status << " \"" << vtlGetLastError()
             << "\", expected " << status << " \"" << expected << "\"";
    if (loaded.graph) return testing::AssertionFailure() << "a graph was returned";
  }
  return testing::AssertionSuccess();
}

// The named operation, which must exist.
inline const VTL::AbstractOp& OpNamed(vtl_graph graph, const std::string& name) {
  vtl_op op = FindOperation(graph, name);
  if (!op) throw std::runtime_error("no operation " + name);
  return *VTL::FromHandle(op);
}

// The record of the named operation as P or one of its bases; std::bad_cast for another.
template <class P>
const P& RecordOf(vtl_graph graph, const std::string& name) {
  return dynamic_cast<const P&>(OpNamed(graph, name).GetParams());
}

// The name of the operation that owns a record's input tensor ("" for none).
inline std::string ProducerOf(const VTL::AbstractTensor* tensor) {
  return tensor ? tensor->owner->GetName() : "";
}

// The operations' names in insertion order.
inline std::vector<std::string> OperationNames(vtl_graph graph) {
  std::vector<std::string> names;
  for (vtl_op op : Operations(graph)) names.push_back(VTL::FromHandle(op)->GetName());
  return names;
}

// The node without that attribute, so that a setter gives it anew rather than adding to it.
inline TfNode Without(TfNode node, const std::string& name) {
  node.def().mutable_attr()->erase(name);
  return node;
}

// The named operation described back through the export.
inline vtl_op_desc Described(vtl_graph graph, const std::string& name) {
  vtl_op_desc desc{};
  EXPECT_EQ(vtlGetOperationDesc(FindOperation(graph, name), &desc), VTL_OK) << vtlGetLastError();
  return desc;
}

// The values of a one-axis int32 Const, described back.
inline std::vector<int32_t> Int32Values(vtl_graph graph, const std::string& name) {
  const vtl_op_desc desc = Described(graph, name);
  EXPECT_EQ(desc.constant.info.dtype, VTL_DTYPE_INT32);
  EXPECT_EQ(desc.constant.info.layout, VTL_LAYOUT_C);
  std::vector<int32_t> values(desc.constant.info.shape[0]);
  if (!values.empty()) std::memcpy(values.data(), desc.constant.data, values.size() * 4);
  return values;
}

// A graph that loads, and what it must hold.
struct TfCase {
  const char* label;
  std::function<void(TfGraph&)> build;
  std::function<void(vtl_graph)> check;
};

template <size_t N>
void ExpectLoads(const TfCase (&cases)[N]) {
  for (const TfCase& c : cases) {
    SCOPED_TRACE(c.label);
    TfGraph g;
    c.build(g);
    ForEachFormat(g, c.check);
  }
}

// A graph whose last node is refused with that status and message.
struct TfRefusal {
  const char* label;
  std::function<void(TfGraph&)> build;
  vtl_status status;
  std::string message;
};

template <size_t N>
void ExpectRefusals(const TfRefusal (&cases)[N]) {
  for (const TfRefusal& c : cases) {
    TfGraph g;
    c.build(g);
    const tensorflow::NodeDef& last = g.def.node(g.def.node_size() - 1);
    EXPECT_TRUE(RefusesNode(g, last.name(), last.op(), c.status, c.message)) << c.label;
  }
}

}  // namespace vtl_test
