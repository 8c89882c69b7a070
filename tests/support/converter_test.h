// A graph fixture for the description converters: inputs of any data type and layout, and the
// checks of a refused description.
#pragma once

#include <string>
#include <vector>

#include "graph/allowed_sets.h"
#include "graph/graph.h"
#include "ops/builders.h"
#include "tests/support/graph_builder.h"
#include "tests/support/status.h"

namespace vtl_test {

// What a converter is expected to make: its type, its single output and its input nodes by name.
struct Made {
  vtl_op_type type;
  vtl_dtype dtype;
  vtl_layout layout;
  std::vector<std::string> inputs;
};

// A description and either what it makes or how it is refused.
struct DescCase {
  const char* what;
  vtl_op_desc desc;
  Made made;
  vtl_status status = VTL_OK;
  std::string message = {};
};

// A description and how it is to be refused.
struct Refusal {
  const char* what;
  vtl_op_desc desc;
  vtl_status status;
  std::string message;
};

// Whether the operation's record is a P.
template <class P>
bool Holds(const VTL::AbstractOp& op) {
  return dynamic_cast<const P*>(&op.GetParams()) != nullptr;
}

class ConverterTest : public GraphTest {
 protected:
  // An input of any data type and layout: a Placeholder, which stays in the graph when its own
  // late checks refuse it, or for the Undefined layout a Squeeze, the type that may report it.
  vtl_op Input(const char* name, vtl_dtype dtype, vtl_layout layout) {
    if (layout == VTL_LAYOUT_UNDEFINED) {
      VTL::SqueezeParams params;
      params.name = name;
      params.output_dtypes.assign(1, dtype);
      params.output_layouts.assign(1, layout);
      return VTL::ToHandle(G().AddOperation({}, VTL::MakeOperation(std::move(params)))->op.get());
    }
    vtl_op_desc desc = Desc(VTL_OP_PLACEHOLDER, name);
    desc.placeholder.info = Info(dtype, layout, 1, 3, 8, 8, 1);
    vtl_op op = nullptr;
    vtlCreateOperation(graph_, &desc, &op);
    return VTL::ToHandle(G().FindNode(name)->op.get());
  }
  // An operation without outputs, as a caller-defined type that reported none.
  vtl_op PortlessInput(const char* name) {
    VTL::IdentityParams params;
    params.name = name;
    return VTL::ToHandle(G().AddOperation({}, VTL::MakeOperation(std::move(params)))->op.get());
  }
  // An operation of another graph, whose name this graph does not hold.
  vtl_op Foreign(const char* name) {
    if (!other_) {
      EXPECT_EQ(vtlCreateGraph(nullptr, &other_), VTL_OK);
    }
    vtl_op_desc desc = Desc(VTL_OP_PLACEHOLDER, name);
    desc.placeholder.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, 1, 3, 8, 8);
    vtl_op op = nullptr;
    EXPECT_EQ(vtlCreateOperation(other_, &desc, &op), VTL_OK);
    return op;
  }
  ~ConverterTest() override {
    if (other_) vtlReleaseGraph(other_);
  }

  template <size_t N>
  void ExpectRefused(const Refusal (&cases)[N]) {
    for (const Refusal& c : cases) EXPECT_TRUE(Refuses(c.desc, c.status, c.message)) << c.what;
  }

  template <class P>
  static const P& Record(vtl_op op) {
    return VTL::GetParamsAs<P>(*VTL::FromHandle(op));
  }
  static vtl_dtype DataType(vtl_op op, uint32_t port = 0) {
    return VTL::FromHandle(op)->GetOutputDataType(port);
  }
  static vtl_layout Layout(vtl_op op, uint32_t port = 0) {
    return VTL::FromHandle(op)->GetOutputLayout(port);
  }
  static const VTL::AbstractTensor* Port0(vtl_op op) { return VTL::FromHandle(op)->GetOutput(0); }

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
  static vtl_op_type TypeOf(vtl_op op) { return VTL::FromHandle(op)->GetType(); }
  // The input nodes the graph recorded for an operation, as handles.
  std::vector<vtl_op> InputsOf(vtl_op op) {
    std::vector<vtl_op> inputs;
    for (VTL::GraphNode* node : G().FindNode(VTL::FromHandle(op)->GetName())->inputs)
      inputs.push_back(VTL::ToHandle(node->op.get()));
    return inputs;
  }

  // Creates through the export and expects an operation of `type`, named as the description, with
  // one output of that data type and layout and these input nodes; returns it (null if refused).
  vtl_op ExpectCreated(const vtl_op_desc& desc, vtl_op_type type, vtl_dtype dtype,
                       vtl_layout layout, const std::vector<vtl_op>& inputs) {
    vtl_op op = Create(desc);
    if (!op) return nullptr;
    const VTL::BasicParams& params = VTL::FromHandle(op)->GetParams();
    EXPECT_EQ(TypeOf(op), type);
    EXPECT_EQ(params.name, desc.op_name);
    EXPECT_EQ(params.output_dtypes, std::vector<uint32_t>{static_cast<uint32_t>(dtype)});
    EXPECT_EQ(params.output_layouts, std::vector<uint32_t>{static_cast<uint32_t>(layout)});
    EXPECT_EQ(InputsOf(op), inputs);
    return op;
  }
  // Each case starts from the fixture's operations: a created operation is removed again.
  void ExpectCases(const std::vector<DescCase>& cases) {
    for (const DescCase& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.status != VTL_OK) {
        EXPECT_TRUE(Refuses(c.desc, c.status, c.message));
        continue;
      }
      std::vector<vtl_op> inputs;
      for (const std::string& name : c.made.inputs) inputs.push_back(Handle(name));
      if (ExpectCreated(c.desc, c.made.type, c.made.dtype, c.made.layout, inputs))
        G().RemoveOperation(G().FindNode(c.desc.op_name));
    }
  }
  // The operation of that name.
  vtl_op Handle(const std::string& name) { return VTL::ToHandle(G().FindNode(name)->op.get()); }

  vtl_graph other_ = nullptr;
};

// Texts of the node checks, with the sets in their message order.
inline const std::string kAllLayoutsText =
    "NHWC or NCHW or HWIO or OIHW or CHW or HWC or NC or HW or C or Scalar";
inline const std::string kDataLayoutsText = "NHWC or NCHW or CHW or HWC or NC or HW or C";
inline const std::string kFloatOrInt32Text = "float32 or float16 or int32";
inline const std::string kFloatText = "float32 or float16";
inline const std::string kAllDataTypesText =
    "float32 or float16 or int32 or int16 or int8 or uint32 or uint16 or uint8";

inline std::string LayoutRefusal(const std::string& input, const std::string& layout,
                                 const std::string& allowed) {
  return "Bad " + input + " layout: " + layout + ", supported: " + allowed;
}
inline std::string DataTypeRefusal(const std::string& input, const std::string& dtype,
                                   const std::string& allowed) {
  return "Bad " + input + " data type: " + dtype + ", supported: " + allowed;
}
inline const std::string kNoPort0 = "Bad port index: 0, must less than: 0";
inline const std::string kNullHandle = "Bad abstract operation handle";
inline std::string DataTypeMismatch(const std::string& first, const std::string& second,
                                    const std::string& first_dtype,
                                    const std::string& second_dtype) {
  return "Data type mismatch for " + first + " and " + second + ": " + first_dtype + " and " +
         second_dtype;
}
inline std::string NameTaken(const std::string& added, const std::string& previous) {
  return "Operation is already in graph: " + added + ", prev: " + previous;
}

}  // namespace vtl_test
