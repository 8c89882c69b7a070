// The one- and two-operand operators and the activations of one float parameter.
#include "tests/support/onnx_convert_test.h"

namespace vtl_test {
namespace {

using OnnxElementwise = OnnxConvertTest;

TEST_F(OnnxElementwise, EachOperatorGivesItsOperation) {
  // Dropout maps to an identity, so it shares its expected type with Identity.
  const std::pair<const char*, vtl_op_type> unary[] = {
      {"Acos", VTL_OP_ACOS},         {"Asin", VTL_OP_ASIN},
      {"Atan", VTL_OP_ATAN},         {"Ceil", VTL_OP_CEIL},
      {"Cos", VTL_OP_COS},           {"Dropout", VTL_OP_IDENTITY},
      {"Exp", VTL_OP_EXP},           {"Flatten", VTL_OP_FLATTEN},
      {"Floor", VTL_OP_FLOOR},       {"Identity", VTL_OP_IDENTITY},
      {"Log", VTL_OP_LOG},           {"LogSoftmax", VTL_OP_LOG_SOFTMAX},
      {"Neg", VTL_OP_NEG},           {"Not", VTL_OP_NOT},
      {"Reciprocal", VTL_OP_RECIP},  {"Relu", VTL_OP_RELU},
      {"Shape", VTL_OP_SHAPE},       {"Sigmoid", VTL_OP_SIGMOID},
      {"Sin", VTL_OP_SIN},           {"Softmax", VTL_OP_SOFTMAX},
      {"Softplus", VTL_OP_SOFTPLUS}, {"Softsign", VTL_OP_SOFTSIGN},
      {"Sqrt", VTL_OP_SQRT},         {"Tan", VTL_OP_TAN},
      {"Tanh", VTL_OP_TANH},
  };
  for (const auto& [op_type, type] : unary) {
    SCOPED_TRACE(op_type);
    Reset();
    model_.Input("x");
    // The attribute is put on all the operators, including those such as Acos that have no axis,
    // so an attribute an operator doesn't use must not stop the load.
    Attr(model_.Node(op_type, {"x"}, {"y"}), "axis", int64_t{1});
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(TypeOf("y"), type);
    // Operators with parameters of their own, such as Softmax, can also be read as UnaryOpParams
    // to get at their input.
    EXPECT_EQ(Record<VTL::UnaryOpParams>("y").input, Out("x"));
  }
  const std::pair<const char*, vtl_op_type> binary[] = {
      {"Add", VTL_OP_ADD},   {"And", VTL_OP_AND},      {"Avg", VTL_OP_AVG},
      {"Div", VTL_OP_DIV},   {"Equal", VTL_OP_EQUALS}, {"Greater", VTL_OP_GREATER},
      {"Less", VTL_OP_LESS}, {"Max", VTL_OP_MAX},      {"Min", VTL_OP_MIN},
      {"Mul", VTL_OP_MUL},   {"Or", VTL_OP_OR},        {"PRelu", VTL_OP_PARAMETRIC_RELU},
      {"Pow", VTL_OP_POW},   {"Sub", VTL_OP_SUB},      {"Xor", VTL_OP_XOR},
  };
  for (const auto& [op_type, type] : binary) {
    SCOPED_TRACE(op_type);
    Reset();
    model_.Input("x");
    model_.Floats("w", {}, {2.0f});
    model_.Node(op_type, {"x", "w"}, {"y"});
    // The initializer moves to the first place and is used a second time. This checks both that
    // operands keep their order, which matters for Sub, Div and Pow, and that w isn't converted
    // twice.
    model_.Node(op_type, {"w", "y"}, {"z"});
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "w", "y", "z"})) << "w is made once";
    EXPECT_EQ(TypeOf("y"), type);
    EXPECT_EQ(Record<VTL::BinaryOpParams>("y").input1, Out("x"));
    EXPECT_EQ(Record<VTL::BinaryOpParams>("y").input2, Out("w"));
    EXPECT_EQ(Record<VTL::BinaryOpParams>("z").input1, Out("w"));
    EXPECT_EQ(Record<VTL::BinaryOpParams>("z").input2, Out("y"));
  }
}

TEST_F(OnnxElementwise, OperandCountsAreExact) {
  ExpectRefused({
      {"Max of three",
       [](OnnxBuilder& m) {
         // ONNX lets Max take any number of inputs, but the import accepts exactly two.
         OneNode(m, "Max", [](auto&) {}, {"x", "x", "x"});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Max: Expected 2 inputs, got 3: x, x, x"},
      {"Relu of two",
       [](OnnxBuilder& m) {
         OneNode(m, "Relu", [](auto&) {}, {"x", "x"});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Relu: Expected 1 inputs, got 2: x, x"},
      {"an empty initializer operand",
       [](OnnxBuilder& m) {
         // The shape says one element but no value is stored, so the failure comes when w is
         // turned into a constant.
         m.Floats("w", {1}, {});
         OneNode(m, "Add", [](auto&) {}, {"x", "w"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Add: Tensor w is empty"},
  });
}

using OnnxAlphaActivation = OnnxConvertTest;

// The parameter type depends on the operation code, so reading alpha takes one instantiation per
// code. They all have the same signature, which lets a table hold them as function pointers.
template <vtl_op_type Code>
float AlphaOf(const VTL::AbstractOp& op) {
  return VTL::GetParamsAs<VTL::FamilyParams<VTL::AlphaParams, Code>>(op).alpha;
}

struct Activation {
  const char* op_type;
  vtl_op_type type;
  float (*alpha)(const VTL::AbstractOp& op);
};
// The code appears twice in a row: as a value for comparing at run time and as a template argument
// fixed at compile time. Both must name the same operation, or alpha would be read through the
// wrong type.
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
    // The same record is read in two ways: here as a general unary operation, below through its
    // exact type for alpha.
    EXPECT_EQ(Record<VTL::UnaryOpParams>("y").input, Out("x"));
    EXPECT_EQ(a.alpha(*Node("y")->op), 0.5f);
  }
}

// Three models are tried for each activation, with a Reset between them because they reuse the
// names x and y. Each has a single defect, so the message can only come from that one.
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
    // Alpha is present and w has all of its 192 values, so only the missing constant can fail.
    Attr(model_.Node(a.op_type, {"w"}, {"y"}), "alpha", 0.5f);
    EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_INTERNAL, prefix + NotFound("w")));
    Reset();
    model_.Input("x");
    // Alpha is given again, which leaves the number of inputs as the cause.
    Attr(model_.Node(a.op_type, {"x", "x"}, {"y"}), "alpha", 0.5f);
    EXPECT_TRUE(
        Fails(LoadBoth(), VTL_ERROR_BAD_PARAMETER, prefix + "Expected 1 inputs, got 2: x, x"));
  }
}

}  // namespace
}  // namespace vtl_test
