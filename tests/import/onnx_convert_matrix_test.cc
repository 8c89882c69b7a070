// Gemm, MatMul, ConvTranspose, BatchNormalization, LRN and QuantizeLinear.
#include "tests/support/onnx_convert_test.h"

namespace vtl_test {
namespace {

using OnnxMatrix = OnnxConvertTest;

// a (HW float) times the initializer b, with the addend c.
void Operands(OnnxBuilder& m) {
  // A 2 x 3 matrix times a 3 x 4 matrix gives 2 x 4, and the four values of c are added to each
  // row of it.
  m.Input("a", onnx::TensorProto::FLOAT, {2, 3});
  m.Floats("b", {3, 4}, std::vector<float>(12, 1.0f));
  m.Floats("c", {4}, {1, 2, 3, 4});
}

// MatMul is imported as a Gemm without an addend, so both kinds of node are checked through the
// same GemmParams. With no attributes the scales are 1 and nothing is transposed.
TEST_F(OnnxMatrix, GemmAndMatMul) {
  struct Case {
    const char* what;
    const char* op_type;
    std::vector<std::string> inputs;
    void (*attributes)(onnx::NodeProto& node);
    float alpha, beta;
    bool trans_a, trans_b;
  };
  const Case cases[] = {
      {"MatMul: no addend, no scaling",
       "MatMul",
       {"a", "b"},
       [](onnx::NodeProto&) {},
       1.0f,
       1.0f,
       false,
       false},
      {"MatMul reads no attribute",
       "MatMul",
       {"a", "b"},
       [](onnx::NodeProto& n) { Attr(n, "alpha", 3.0f); },
       1.0f,
       1.0f,
       false,
       false},
      {"Gemm with transB only",
       "Gemm",
       {"a", "b", "c"},
       [](onnx::NodeProto& n) { Attr(n, "transB", int64_t{1}); },
       1.0f,
       1.0f,
       false,
       true},
      {"Gemm with every attribute",
       "Gemm",
       {"a", "b", "c"},
       [](onnx::NodeProto& n) {
         // Together with the row above, which sets only transB, this shows that the two transpose
         // flags are not swapped. The differing scales do the same for alpha and beta.
         Attr(n, "alpha", 0.5f);
         Attr(n, "beta", 2.0f);
         Attr(n, "transA", int64_t{1});
       },
       0.5f,
       2.0f,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Operands(model_);
    c.attributes(model_.Node(c.op_type, c.inputs, {"y"}));
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(TypeOf("y"), VTL_OP_GEMM);
    const auto& gemm = Record<VTL::GemmParams>("y");
    EXPECT_EQ(gemm.a, Out("a"));
    EXPECT_EQ(gemm.b, Out("b"));
    // The model contains c in all rows. Only the inputs named by the node decide whether the
    // record points to it, and for MatMul the pointer must be null.
    EXPECT_EQ(gemm.c, c.inputs.size() == 3 ? Out("c") : nullptr);
    EXPECT_EQ(gemm.alpha, c.alpha);
    EXPECT_EQ(gemm.beta, c.beta);
    EXPECT_EQ(gemm.trans_a, c.trans_a);
    EXPECT_EQ(gemm.trans_b, c.trans_b);
  }
}

// x (NCHW) and the filter W, with the bias B.
onnx::NodeProto& ConvTranspose(OnnxBuilder& m,
                               const std::vector<std::string>& inputs = {"x", "W"}) {
  m.Input("x");
  // ONNX puts the input channels first for a transposed convolution: 3 in, 4 out, the reverse of
  // an ordinary Conv. That is why the bias has 4 values. The total is 3 * 4 * 3 * 3 = 108.
  m.Floats("W", {3, 4, 3, 3}, std::vector<float>(108, 1.0f));
  m.Floats("B", {4}, {1, 2, 3, 4});
  // Strides are still missing and have to be added by the caller, or the load is refused.
  return m.Node("ConvTranspose", inputs, {"y"});
}

TEST_F(OnnxMatrix, ConvTransposeStoresItsGeometry) {
  auto& node = ConvTranspose(model_);
  Attr(node, "strides", std::vector<int64_t>{2, 2});
  Attr(node, "output_padding", std::vector<int64_t>{1, 1});
  // Begins {1, 1} come first, then ends {0, 0}; the halves differ so that a swap would be noticed.
  Attr(node, "pads", std::vector<int64_t>{1, 1, 0, 0});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  // The layout tag is the same as for Conv weights, although the first two axes of W have changed
  // roles.
  EXPECT_EQ(Describe("W").constant.info.layout, VTL_LAYOUT_OIHW);
  const auto& conv = Record<VTL::Conv2DTransposeParams>("y");
  EXPECT_EQ(conv.input, Out("x"));
  EXPECT_EQ(conv.weights, Out("W"));
  EXPECT_EQ(conv.strides, (std::vector<int32_t>{2, 2}));
  // Neither dilations nor group is set on this node, so the expected ones are defaults.
  EXPECT_EQ(conv.dilations, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(conv.groups, 1u);
  EXPECT_EQ(conv.padding, uint32_t{VTL_PADDING_EXPLICIT});
  EXPECT_EQ(conv.pads_begin, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(conv.pads_end, (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(conv.output_shape.empty()) << "0, 0 means not given";
  EXPECT_EQ(conv.output_padding, (std::vector<int32_t>{1, 1}));
}

TEST_F(OnnxMatrix, ConvTransposeBiasIsForwarded) {
  auto& node = ConvTranspose(model_, {"x", "W", "B"});
  Attr(node, "strides", std::vector<int64_t>{1, 1});
  // Unlike the zero pair of the test above, a size that is given is stored unchanged.
  Attr(node, "output_shape", std::vector<int64_t>{16, 16});
  Attr(node, "group", int64_t{1});
  // Reads y by its ONNX name, which has to lead to the sum and not to the bare convolution.
  model_.Node("Relu", {"y"}, {"r"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "W", "B", "y", "y/BiasAdd", "r"}));
  EXPECT_EQ(Record<VTL::Conv2DTransposeParams>("y").output_shape, (std::vector<int32_t>{16, 16}));
  EXPECT_EQ(Record<VTL::BiasAddParams>("y/BiasAdd").input, Out("y"));
  EXPECT_EQ(Record<VTL::BiasAddParams>("y/BiasAdd").bias, Out("B"));
  EXPECT_EQ(InputsOf("r"), (std::vector<std::string>{"y/BiasAdd"}));
}

// The four statistics have the same shape and content, so only comparing the outputs themselves
// can show that each one landed in its own field.
TEST_F(OnnxMatrix, BatchNormalizationRearrangesItsInputs) {
  model_.Input("x");
  for (const char* name : {"scale", "B", "mean", "var"}) model_.Floats(name, {3}, {1, 2, 3});
  // ONNX has a default for epsilon, but the import insists on the attribute.
  Attr(model_.Node("BatchNormalization", {"x", "scale", "B", "mean", "var"}, {"y"}), "epsilon",
       0.25f);
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  const auto& norm = Record<VTL::BatchNormParams>("y");
  EXPECT_EQ(norm.input, Out("x"));
  EXPECT_EQ(norm.scale, Out("scale"));
  EXPECT_EQ(norm.bias, Out("B"));
  EXPECT_EQ(norm.mean, Out("mean"));
  EXPECT_EQ(norm.variance, Out("var"));
  EXPECT_EQ(norm.epsilon, 0.25f);
}

TEST_F(OnnxMatrix, LrnTakesItsFourAttributes) {
  model_.Input("x");
  auto& node = model_.Node("LRN", {"x"}, {"y"});
  // The four values all differ, so an attribute stored in the wrong field would be caught.
  Attr(node, "size", int64_t{5});
  Attr(node, "alpha", 0.5f);
  Attr(node, "beta", 0.75f);
  Attr(node, "bias", 2.0f);
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  const auto& lrn = Record<VTL::LRNParams>("y");
  EXPECT_EQ(lrn.input, Out("x"));
  EXPECT_EQ(lrn.size, 5u);
  EXPECT_EQ(lrn.alpha, 0.5f);
  EXPECT_EQ(lrn.beta, 0.75f);
  EXPECT_EQ(lrn.bias, 2.0f);
  // No attribute stands behind this field; the import sets it itself.
  EXPECT_TRUE(lrn.flag);
}

// The zero point is optional in ONNX, while the descriptor always names one. The import therefore
// creates a uint8 scalar 0 called after the node's output, and this test puts both forms side by
// side.
TEST_F(OnnxMatrix, QuantizeLinearMakesUpAZeroPoint) {
  model_.Input("x");
  model_.Floats("s", {}, {0.5f});
  // The 7 differs from the created 0, so the two zero points can't be confused.
  model_.Int32s("z", onnx::TensorProto::UINT8, {}, {7});
  model_.Node("QuantizeLinear", {"x", "s"}, {"q2"});
  model_.Node("QuantizeLinear", {"x", "s", "z"}, {"q3"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  // The scale s is converted once for both nodes, the created zero point stands directly before
  // q2, and z appears only when q3 needs it.
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "s", "q2/zero_point", "q2", "z", "q3"}));
  const vtl_op_desc zero = Describe("q2/zero_point");
  EXPECT_EQ(zero.constant.info.dtype, VTL_DTYPE_UINT8);
  EXPECT_EQ(zero.constant.info.layout, VTL_LAYOUT_SCALAR);
  EXPECT_EQ(ConstBytes("q2/zero_point"), (std::vector<uint8_t>{0}));
  const vtl_op_desc q2 = Describe("q2");
  EXPECT_EQ(q2.quantize_linear.input, Op("x"));
  EXPECT_EQ(q2.quantize_linear.scale, Op("s"));
  EXPECT_EQ(q2.quantize_linear.zero_point, Op("q2/zero_point"));
  EXPECT_EQ(Describe("q3").quantize_linear.zero_point, Op("z"));
}

TEST_F(OnnxMatrix, Refusals) {
  ExpectRefused({
      {"Gemm without addend",
       [](OnnxBuilder& m) {
         Operands(m);
         // ONNX allows a Gemm without an addend, but the import requires all three inputs.
         m.Node("Gemm", {"a", "b"}, {"y"});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Gemm: Expected 3 inputs, got 2: a, b"},
      {"MatMul of three",
       [](OnnxBuilder& m) {
         Operands(m);
         m.Node("MatMul", {"a", "b", "c"}, {"y"});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:MatMul: Expected 2 inputs, got 3: a, b, c"},
      {"transA beyond int32",
       [](OnnxBuilder& m) {
         Operands(m);
         // The value is 2^32, which would wrap to 0 and read as "not transposed" if it were cut to
         // 32 bits.
         Attr(m.Node("Gemm", {"a", "b", "c"}, {"y"}), "transA", int64_t{4294967296});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Gemm: Could not apply narrow cast for 4294967296"},
      {"ConvTranspose without strides", [](OnnxBuilder& m) { ConvTranspose(m); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:ConvTranspose: Attribute not found: strides"},
      {"ConvTranspose with one output_padding",
       [](OnnxBuilder& m) {
         auto& n = ConvTranspose(m);
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         // The count is refused, not the value: one entry is given where two axes need two.
         Attr(n, "output_padding", std::vector<int64_t>{1});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:ConvTranspose: Bad output_padding parameter: 1"},
      {"ConvTranspose with one output_shape",
       [](OnnxBuilder& m) {
         auto& n = ConvTranspose(m);
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         // Here the count and the value differ, and the message shows the count, 1, rather than
         // the size 8.
         Attr(n, "output_shape", std::vector<int64_t>{8});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:ConvTranspose: Bad output_shape parameter: 1"},
      {"negative output_shape",
       [](OnnxBuilder& m) {
         auto& n = ConvTranspose(m);
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         // -8 would fit a signed 32-bit integer but is refused like a negative stride. The valid 8
         // before it doesn't save the list.
         Attr(n, "output_shape", std::vector<int64_t>{8, -8});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:ConvTranspose: Could not apply narrow cast for -8"},
      {"ConvTranspose without weights",
       [](OnnxBuilder& m) {
         // Strides are set, so the refusal is due to the missing weights alone.
         Attr(ConvTranspose(m, {"x"}), "strides", std::vector<int64_t>{1, 1});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:ConvTranspose: Expected 2 inputs, got 1: x"},
      {"BatchNormalization without epsilon",
       [](OnnxBuilder& m) {
         m.Input("x");
         for (const char* name : {"scale", "B", "mean", "var"}) m.Floats(name, {3}, {1, 2, 3});
         m.Node("BatchNormalization", {"x", "scale", "B", "mean", "var"}, {"y"});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:BatchNormalization: Attribute not found: epsilon"},
      {"LRN with size alone",
       [](OnnxBuilder& m) {
         m.Input("x");
         // Size is accepted and alpha is the next one missed, although ONNX has defaults for
         // alpha, beta and bias.
         Attr(m.Node("LRN", {"x"}, {"y"}), "size", int64_t{5});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:LRN: Attribute not found: alpha"},
      {"negative LRN size",
       [](OnnxBuilder& m) {
         m.Input("x");
         // The size is stored unsigned, so a negative one fails in the conversion.
         Attr(m.Node("LRN", {"x"}, {"y"}), "size", int64_t{-5});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:LRN: Could not apply narrow cast for -5"},
      {"QuantizeLinear of four",
       [](OnnxBuilder& m) {
         m.Input("x");
         // Since two counts are valid, this operator reports the wrong number with a message of
         // its own.
         m.Node("QuantizeLinear", {"x", "x", "x", "x"}, {"y"});
       },
       VTL_ERROR_BAD_MODEL,
       "Error parsing y:QuantizeLinear: Wrong number of inputs: 4, expected: 2 or 3"},
      {"empty initializer input",
       [](OnnxBuilder& m) {
         m.Input("x");
         // A scale with a shape but no value fails when its constant is made, before any
         // quantisation is set up.
         m.Floats("s", {1}, {});
         m.Node("QuantizeLinear", {"x", "s"}, {"y"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:QuantizeLinear: Tensor s is empty"},
  });
}

}  // namespace
}  // namespace vtl_test
