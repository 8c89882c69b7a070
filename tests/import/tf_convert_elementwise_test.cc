// GraphDef one- and two-input families: every name to its operation type, operands in order,
// outputs selected through ports, and input counts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/tf_convert_test.h"

namespace vtl_test {
namespace {

// Each row becomes a node named "u/" plus the operation name, so a name may appear only once here.
// Adding a row is enough to cover a new unary operation.
const std::pair<const char*, vtl_op_type> kUnary[] = {
    {"Acos", VTL_OP_ACOS},         {"Asin", VTL_OP_ASIN},
    {"Atan", VTL_OP_ATAN},         {"Ceil", VTL_OP_CEIL},
    {"Cos", VTL_OP_COS},           {"Exp", VTL_OP_EXP},
    {"Floor", VTL_OP_FLOOR},       {"LogSoftmax", VTL_OP_LOG_SOFTMAX},
    {"Log", VTL_OP_LOG},           {"Neg", VTL_OP_NEG},
    {"Logical_not", VTL_OP_NOT},   {"Reciprocal", VTL_OP_RECIP},
    {"Relu", VTL_OP_RELU},         {"Rsqrt", VTL_OP_RSQRT},
    {"Shape", VTL_OP_SHAPE},       {"Sigmoid", VTL_OP_SIGMOID},
    {"Sin", VTL_OP_SIN},           {"Softmax", VTL_OP_SOFTMAX},
    {"Softplus", VTL_OP_SOFTPLUS}, {"Softsign", VTL_OP_SOFTSIGN},
    {"Sqrt", VTL_OP_SQRT},         {"Tan", VTL_OP_TAN},
    {"Tanh", VTL_OP_TANH},
};

// Two names may share a type, as Add and AddV2 do, but the names themselves must be unique because
// they also name the nodes.
const std::pair<const char*, vtl_op_type> kBinary[] = {
    {"Add", VTL_OP_ADD},         {"AddV2", VTL_OP_ADD},
    {"Logical_and", VTL_OP_AND}, {"RealDiv", VTL_OP_DIV},
    {"Equal", VTL_OP_EQUALS},    {"Greater", VTL_OP_GREATER},
    {"Less", VTL_OP_LESS},       {"Maximum", VTL_OP_MAX},
    {"Minimum", VTL_OP_MIN},     {"Mul", VTL_OP_MUL},
    {"Logical_or", VTL_OP_OR},   {"ParametrizedRelu", VTL_OP_PARAMETRIC_RELU},
    {"Pow", VTL_OP_POW},         {"Sub", VTL_OP_SUB},
    {"Logical_xor", VTL_OP_XOR},
};

TEST(TfConvertElementwiseTest, EveryNameMakesItsTypeOnItsOperandsInOrder) {
  TfGraph g;
  g.Placeholder("a");
  g.Placeholder("b");
  // The "u/" and "b/" prefixes keep the nodes of the two tables apart from each other and from the
  // placeholders a and b.
  for (const auto& [op, type] : kUnary) g.Node(std::string("u/") + op, op, {"a"});
  // Attributes are not read.
  for (const auto& [op, type] : kBinary)
    g.Node(std::string("b/") + op, op, {"b", "a"}).Int("axis", 7).String("T", "x");
  ForEachFormat(g, [](vtl_graph graph) {
    for (const auto& [op, type] : kUnary) {
      const std::string name = std::string("u/") + op;
      EXPECT_EQ(OpNamed(graph, name).GetType(), type) << op;
      // One common record type serves every unary row, so the loop needs no case per operation.
      EXPECT_EQ(ProducerOf(RecordOf<VTL::UnaryOpParams>(graph, name).input), "a") << op;
    }
    for (const auto& [op, type] : kBinary) {
      const std::string name = std::string("b/") + op;
      EXPECT_EQ(OpNamed(graph, name).GetType(), type) << op;
      const auto& record = RecordOf<VTL::BinaryOpParams>(graph, name);
      // The nodes were built with {"b", "a"}, against both alphabetical and creation order, so
      // operands that were sorted or swapped would fail here. For Sub, Pow or Less the order
      // changes the result.
      EXPECT_EQ(ProducerOf(record.input1), "b") << op;
      EXPECT_EQ(ProducerOf(record.input2), "a") << op;
    }
  });
}

TEST(TfConvertElementwiseTest, AnIndexedInputTakesThatOutputThroughAPort) {
  TfGraph g;
  g.Placeholder("x");
  // An empty shape makes k a scalar, here 2.
  g.Int32Const("k", {}, {2});
  g.Node("top", "TopKV2", {"x", "k"});
  // In GraphDef, "top:1" means output 1 of top. For TopKV2 that is the indices, while output 0
  // holds the values.
  g.Node("t", "Tanh", {"top:1"});
  ForEachFormat(g, [](vtl_graph graph) {
    // The port is an operation of its own, named after the input string, and it stands between top
    // and t.
    const auto& port = RecordOf<VTL::PortParams>(graph, "top:1");
    EXPECT_EQ(port.port, 1u);
    EXPECT_EQ(ProducerOf(RecordOf<VTL::TanhParams>(graph, "t").input), "top:1");
    // The indices are int32 while x is floating point, so the data type proves that output 1 was
    // taken and not output 0.
    EXPECT_EQ(OpNamed(graph, "t").GetOutputDataType(0), VTL_DTYPE_INT32);
  });
}

TEST(TfConvertElementwiseTest, Refusals) {
  const TfRefusal cases[] = {
      {"relu of two",
       [](TfGraph& g) {
         // The same tensor given twice counts as two inputs, and the message lists both.
         g.Placeholder("a");
         g.Node("r", "Relu", {"a", "a"});
       },
       VTL_ERROR_INTERNAL, "Expected 1 inputs, got 2: a, a"},
      {"add of one",
       [](TfGraph& g) {
         g.Placeholder("a");
         g.Node("s", "Add", {"a"});
       },
       VTL_ERROR_INTERNAL, "Expected 2 inputs, got 1: a"},
      {"operands of two data types",
       [](TfGraph& g) {
         // The first operand keeps the placeholder's default type, float32, so only the type of i
         // differs. The message names the operands in input order, and the status is that of a bad
         // parameter, not the internal error used for a wrong input count.
         g.Placeholder("a");
         g.Placeholder("i", {2}, tensorflow::DT_INT32);
         g.Node("s", "Sub", {"a", "i"});
       },
       VTL_ERROR_BAD_PARAMETER, "Data type mismatch for a and i: float32 and int32"},
  };
  ExpectRefusals(cases);
}

}  // namespace
}  // namespace vtl_test
