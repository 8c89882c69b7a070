// GraphDef layer and activation converters: the fields each fills, Relu6 as a bounded Relu, and
// the refusal of short or missing attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/tf_convert_test.h"

namespace vtl_test {
namespace {

using Vec = std::vector<int32_t>;
using Names = std::vector<std::string>;

// The gradient x, the filter w and the output sizes of a transposed convolution.
void TransposeInputs(TfGraph& g) {
  // The inputs are kept apart from the node so that a refusal case can build the node without one
  // of its attributes.
  g.Placeholder("x");
  // In a transposed convolution the filter's last two dimensions are output then input channels,
  // so 4 comes before 3, the reverse of a forward filter. The 108 values are 3 * 3 * 4 * 3.
  g.FloatConst("w", {3, 3, 4, 3}, std::vector<float>(108, 0.5f));
  // The sizes describe an NHWC output of 16 by 16 with 4 channels, which matches the filter's
  // third dimension.
  g.Int32Const("sizes", {4}, {1, 16, 16, 4});
}

// The operation takes its inputs as sizes, filter, gradient, so the tensor to be convolved comes
// last. The node is returned so that cases can add attributes or remove the two set here.
TfNode Transposed(TfGraph& g, const std::string& padding = "SAME") {
  TransposeInputs(g);
  return g.Node("up", "Conv2DBackpropInput", {"sizes", "w", "x"})
      .String("padding", padding)
      .Ints("strides", {1, 2, 2, 1});
}

TEST(TfConvertLayerTest, MainPaths) {
  const TfCase cases[] = {
      {"transposed convolution: gradient as input, filter as weights",
       [](TfGraph& g) { Transposed(g); },
       [](vtl_graph graph) {
         const auto& up = RecordOf<VTL::Conv2DTransposeParams>(graph, "up");
         // The third GraphDef input becomes the record's input and the second its weights; taking
         // them by position without reordering would put sizes here.
         EXPECT_EQ(ProducerOf(up.input), "x");
         EXPECT_EQ(ProducerOf(up.weights), "w");
         EXPECT_EQ(up.padding, VTL_PADDING_SAME_UPPER);
         EXPECT_EQ(up.strides, (Vec{2, 2}));
         EXPECT_EQ(up.dilations, (Vec{1, 1}));
         EXPECT_EQ(up.groups, 1u);
         // The sizes constant {1, 16, 16, 4} does not fill this field. Only an output_shape
         // attribute does, as in the next case.
         EXPECT_TRUE(up.output_shape.empty());
         EXPECT_TRUE(up.pads_begin.empty());
       }},
      {"transposed convolution with explicit pads, dilations and an output shape",
       [](TfGraph& g) {
         // Every list uses different height and width values, so a swapped pair or an offset of
         // one position shows in the checks.
         Transposed(g, "EXPLICIT")
             .String("data_format", "NCHW")
             .Ints("explicit_paddings", {0, 0, 1, 2, 3, 4, 0, 0})
             .Ints("dilations", {1, 3, 2, 1})
             .Ints("output_shape", {16, 12, 4});
       },
       [](vtl_graph graph) {
         const auto& up = RecordOf<VTL::Conv2DTransposeParams>(graph, "up");
         EXPECT_EQ(up.padding, VTL_PADDING_EXPLICIT);
         // The pairs for axes 1 and 2 are {1, 2} and {3, 4}, so the begins are {1, 3} and the ends
         // {2, 4}, even though the data format is NCHW.
         EXPECT_EQ(up.pads_begin, (Vec{1, 3}));
         EXPECT_EQ(up.pads_end, (Vec{2, 4}));
         EXPECT_EQ(up.dilations, (Vec{3, 2}));
         // Unlike strides and dilations, this list is read from its first entry: {16, 12, 4} has
         // no batch entry, and the trailing 4 is dropped.
         EXPECT_EQ(up.output_shape, (Vec{16, 12}));
       }},
      {"batch norm, bias add and the block rearrangements",
       [](TfGraph& g) {
         g.Placeholder("x");
         // All four constants hold the same values, so the checks below tell them apart by
         // producer name alone.
         for (const char* name : {"scale", "offset", "mean", "variance"})
           g.FloatConst(name, {3}, {1.0f, 2.0f, 3.0f});
         // The order of the inputs carries their meaning, and the one called offset ends up in the
         // record's bias field.
         g.Node("bn", "FusedBatchNorm", {"x", "scale", "offset", "mean", "variance"})
             .Float("epsilon", 0.25f);
         g.Node("biased", "BiasAdd", {"x", "offset"});
         // The two block sizes differ so that a value taken from the wrong node would show.
         g.Node("d2s", "DepthToSpace", {"x"}).Int("block_size", 2);
         g.Node("s2d", "SpaceToDepth", {"x"}).Int("block_size", 4);
       },
       [](vtl_graph graph) {
         const auto& bn = RecordOf<VTL::BatchNormParams>(graph, "bn");
         EXPECT_EQ(ProducerOf(bn.scale), "scale");
         EXPECT_EQ(ProducerOf(bn.bias), "offset");
         EXPECT_EQ(ProducerOf(bn.mean), "mean");
         EXPECT_EQ(ProducerOf(bn.variance), "variance");
         // Exact comparison is sound because 0.25 has an exact binary form and the value is only
         // carried over, not computed.
         EXPECT_EQ(bn.epsilon, 0.25f);
         const auto& bias = RecordOf<VTL::BiasAddParams>(graph, "biased");
         EXPECT_EQ(ProducerOf(bias.input), "x");
         EXPECT_EQ(ProducerOf(bias.bias), "offset");
         const auto& d2s = RecordOf<VTL::DepthToSpaceParams>(graph, "d2s");
         EXPECT_EQ(d2s.block_size, 2u);
         EXPECT_EQ(d2s.mode, 0u);
         EXPECT_EQ(RecordOf<VTL::SpaceToDepthParams>(graph, "s2d").block_size, 4u);
       }},
      {"parametrised activations",
       [](TfGraph& g) {
         g.Placeholder("x");
         // Each activation gets its own alpha, so a default or a value from another node cannot
         // pass for the right one.
         g.Node("elu", "Elu", {"x"}).Float("alpha", 0.5f);
         g.Node("leaky", "LeakyRelu", {"x"}).Float("alpha", 0.1f);
         g.Node("thresholded", "ThresholdedRelu", {"x"}).Float("alpha", 2.0f);
         g.Node("selu", "Selu", {"x"}).Float("alpha", 1.5f).Float("gamma", 1.25f);
       },
       [](vtl_graph graph) {
         EXPECT_EQ(RecordOf<VTL::EluParams>(graph, "elu").alpha, 0.5f);
         EXPECT_EQ(RecordOf<VTL::LeakyReluParams>(graph, "leaky").alpha, 0.1f);
         EXPECT_EQ(RecordOf<VTL::ThresholdedReluParams>(graph, "thresholded").alpha, 2.0f);
         const auto& selu = RecordOf<VTL::SeluParams>(graph, "selu");
         EXPECT_EQ(selu.alpha, 1.5f);
         EXPECT_EQ(selu.gamma, 1.25f);
       }},
      {"relu6 is a relu bounded by a constant six, which later nodes see",
       [](TfGraph& g) {
         // A half-precision input shows that the constant six follows the type of the data instead
         // of being float32 throughout.
         g.Placeholder("x", {1, 8, 8, 3}, tensorflow::DT_HALF);
         g.Node("r", "Relu6", {"x"});
         g.Node("out", "Identity", {"r"});
       },
       [](vtl_graph graph) {
         // The full list pins both the number of operations and their order: the one Relu6 node
         // becomes a Relu, a constant and a Min, all placed before the node that uses the result.
         EXPECT_EQ(OperationNames(graph), (Names{"x", "r", "r/Relu6_const", "r/Min", "out"}));
         EXPECT_EQ(OpNamed(graph, "r").GetType(), VTL_OP_RELU);
         const vtl_op_desc six = Described(graph, "r/Relu6_const");
         EXPECT_EQ(six.constant.info.dtype, VTL_DTYPE_FLOAT16);
         // The constant is a scalar, so it does not depend on the shape of x.
         EXPECT_EQ(six.constant.info.layout, VTL_LAYOUT_SCALAR);
         // The bits are copied out and compared as an integer because float16 has no built-in type
         // here. In 0x4600 the exponent field is 17, less the bias of 15 gives 2, and the fraction
         // is 512/1024, so the value is 1.5 * 4 = 6.
         uint16_t bits = 0;
         std::memcpy(&bits, six.constant.data, sizeof bits);
         EXPECT_EQ(bits, 0x4600);  // 6.0 as float16
         const auto& min = RecordOf<VTL::MinParams>(graph, "r/Min");
         EXPECT_EQ(ProducerOf(min.input1), "r");
         EXPECT_EQ(ProducerOf(min.input2), "r/Relu6_const");
         // The GraphDef names "r" as the input of out, yet the loaded node reads r/Min. If the
         // name still led to the plain Relu, values above six would pass through.
         EXPECT_EQ(Described(graph, "out").unary.input, FindOperation(graph, "r/Min"));
       }},
  };
  ExpectLoads(cases);
}

TEST(TfConvertLayerTest, Refusals) {
  // The count in a "Bad ... parameter" message is the number of entries read, so a string given
  // for strides counts as 0.
  const TfRefusal cases[] = {
      {"short strides",
       [](TfGraph& g) {
         // Without is needed because Transposed has already set strides.
         Without(Transposed(g), "strides").Ints("strides", {1, 2});
       },
       VTL_ERROR_BAD_PARAMETER, "Bad strides parameter: 2"},
      {"strides of another kind",
       [](TfGraph& g) { Without(Transposed(g), "strides").String("strides", "2"); },
       VTL_ERROR_BAD_PARAMETER, "Bad strides parameter: 0"},
      {"short dilations",
       [](TfGraph& g) {
         // Transposed leaves dilations unset, so the short list can be added directly.
         Transposed(g).Ints("dilations", {1, 2});
       },
       VTL_ERROR_BAD_PARAMETER, "Bad dilations parameter: 2"},
      {"short output shape", [](TfGraph& g) { Transposed(g).Ints("output_shape", {16}); },
       VTL_ERROR_BAD_PARAMETER, "Bad output_shape parameter: 1"},
      {"six explicit paddings",
       [](TfGraph& g) {
         // A data format is present so that the count of six is what gets refused.
         Transposed(g, "EXPLICIT")
             .String("data_format", "NHWC")
             .Ints("explicit_paddings", {0, 0, 1, 2, 3, 4});
       },
       VTL_ERROR_BAD_PARAMETER, "Bad explicit_paddings parameter: 6, expected: 8"},
      {"explicit padding without a data format",
       [](TfGraph& g) {
         // Eight paddings are the right number, which leaves the missing data_format as the only
         // reason to refuse. It is required even though its value does not move the positions
         // read.
         Transposed(g, "EXPLICIT").Ints("explicit_paddings", {0, 0, 0, 0, 0, 0, 0, 0});
       },
       VTL_ERROR_INTERNAL, "Attribute not found: data_format"},
      {"transposed convolution without padding",
       [](TfGraph& g) {
         // Transposed always sets padding, so the node is built by hand with valid strides.
         TransposeInputs(g);
         g.Node("up", "Conv2DBackpropInput", {"sizes", "w", "x"}).Ints("strides", {1, 2, 2, 1});
       },
       VTL_ERROR_INTERNAL, "Attribute not found: padding"},
      {"elu without alpha",
       [](TfGraph& g) {
         g.Placeholder("x");
         g.Node("elu", "Elu", {"x"});
       },
       VTL_ERROR_INTERNAL, "Attribute not found: alpha"},
      {"selu without gamma",
       [](TfGraph& g) {
         // Alpha is present, so the message has to name gamma.
         g.Placeholder("x");
         g.Node("selu", "Selu", {"x"}).Float("alpha", 1.0f);
       },
       VTL_ERROR_INTERNAL, "Attribute not found: gamma"},
      {"batch norm of four inputs",
       [](TfGraph& g) {
         // Repeating x keeps the graph small, since each mention counts as an input. Epsilon is
         // set so that the missing fifth input is what gets reported.
         g.Placeholder("x");
         g.Node("bn", "FusedBatchNorm", {"x", "x", "x", "x"}).Float("epsilon", 0.1f);
       },
       VTL_ERROR_INTERNAL, "Expected 5 inputs, got 4: x, x, x, x"},
  };
  ExpectRefusals(cases);
}

}  // namespace
}  // namespace vtl_test
