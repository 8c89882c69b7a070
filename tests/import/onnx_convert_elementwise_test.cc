// The activations of one float parameter: Celu, Elu, LeakyRelu and ThresholdedRelu.
#include "tests/support/onnx_convert_test.h"

namespace vtl_test {
namespace {

using OnnxAlphaActivation = OnnxConvertTest;

template <vtl_op_type Code>
float AlphaOf(const VTL::AbstractOp& op) {
  return VTL::GetParamsAs<VTL::AlphaFamilyParams<Code>>(op).alpha;
}

struct Activation {
  const char* op_type;
  vtl_op_type type;
  float (*alpha)(const VTL::AbstractOp& op);
};
const Activation kActivations[] = {
    {"Celu", VTL_OP_CELU, AlphaOf<VTL_OP_CELU>},
    {"Elu", VTL_OP_ELU, AlphaOf<VTL_OP_ELU>},
    {"LeakyRelu", VTL_OP_LEAKY_RELU, AlphaOf<VTL_OP_LEAKY_RELU>},
    {"ThresholdedRelu", VTL_OP_THRESHOLDED_RELU, AlphaOf<VTL_OP_THRESHOLDED_RELU>},
};

TEST_F(OnnxAlphaActivation, TakesTheInputAndAlpha) {
  for (const Activation& a : kActivations) {
    SCOPED_TRACE(a.op_type);
    Reset();
    model_.Input("x");
    Attr(model_.Node(a.op_type, {"x"}, {"y"}), "alpha", 0.5f);
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(TypeOf("y"), a.type);
    EXPECT_EQ(Record<VTL::UnaryOpParams>("y").input, Out("x"));
    EXPECT_EQ(a.alpha(*Node("y")->op), 0.5f);
  }
}

TEST_F(OnnxAlphaActivation, Refusals) {
  for (const Activation& a : kActivations) {
    SCOPED_TRACE(a.op_type);
    const std::string prefix = std::string("Error parsing y:") + a.op_type + ": ";
    Reset();
    model_.Input("x");
    model_.Node(a.op_type, {"x"}, {"y"});
    EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_BAD_PARAMETER, prefix + "Attribute not found: alpha"));
    // No initializer step: an initializer input needs a constant made by an earlier node.
    Reset();
    model_.Input("x");
    model_.Floats("w", {1, 3, 8, 8}, std::vector<float>(192, 0.0f));
    Attr(model_.Node(a.op_type, {"w"}, {"y"}), "alpha", 0.5f);
    EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_INTERNAL, prefix + NotFoundMessage("w")));
    Reset();
    model_.Input("x");
    Attr(model_.Node(a.op_type, {"x", "x"}, {"y"}), "alpha", 0.5f);
    EXPECT_TRUE(
        Fails(LoadBoth(), VTL_ERROR_BAD_PARAMETER, prefix + "Expected 1 inputs, got 2: x, x"));
  }
}

}  // namespace
}  // namespace vtl_test
