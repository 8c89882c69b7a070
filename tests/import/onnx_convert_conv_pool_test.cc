// Conv, the poolings and GlobalAveragePool imported from ONNX nodes.
#include <array>

#include "tests/support/log_capture.h"
#include "tests/support/onnx_convert_test.h"

namespace vtl_test {
namespace {

using Vec = std::vector<int32_t>;
using OnnxConvPool = OnnxConvertTest;

// x (NCHW float) convolved with the initializer W of four output channels.
onnx::NodeProto& ConvModel(OnnxBuilder& model,
                           const std::vector<std::string>& inputs = {"x", "W"}) {
  model.Input("x");
  // Four output channels, three input channels and a 3 x 3 kernel make 4 * 3 * 3 * 3 = 108 values.
  model.Floats("W", {4, 3, 3, 3}, std::vector<float>(108, 1.0f));
  // B is in the model even when no input names it. It has one value for each of the four output
  // channels.
  model.Floats("B", {4}, {1, 2, 3, 4});
  // The node still lacks strides, which the importer requires; callers add them through the
  // returned reference.
  return model.Node("Conv", inputs, {"y"});
}

// Rows vary the attributes of one Conv and compare the stored window. Explicit padding keeps two
// values in each pad list, while the automatic modes leave both lists empty.
TEST_F(OnnxConvPool, ConvStoresWindowAndPadding) {
  struct Case {
    const char* what;
    void (*attributes)(onnx::NodeProto& node);
    uint32_t padding;
    Vec pads_begin, pads_end, strides, dilations;
    uint32_t groups;
  };
  const Case cases[] = {
      {"defaults",
       [](onnx::NodeProto& n) {
         // Even the row of defaults has to set strides, since a Conv without them is refused. Left
         // out, pads become 0, dilations 1 and groups 1.
         Attr(n, "strides", std::vector<int64_t>{1, 1});
       },
       VTL_PADDING_EXPLICIT,
       {0, 0},
       {0, 0},
       {1, 1},
       {1, 1},
       1},
      {"explicit pads, three strides, dilations, group",
       [](onnx::NodeProto& n) {
         // The first two entries are kept as {2, 3} and the 4 is dropped. Too few entries are an
         // error, too many are not.
         Attr(n, "strides", std::vector<int64_t>{2, 3, 4});
         Attr(n, "dilations", std::vector<int64_t>{2, 2});
         // The group count is stored as given, without being held against the channels of W.
         Attr(n, "group", int64_t{32});
         // ONNX lists the begins of both axes first and then the ends, so this splits into {1, 1}
         // and {2, 2}.
         Attr(n, "pads", std::vector<int64_t>{1, 1, 2, 2});
       },
       VTL_PADDING_EXPLICIT,
       {1, 1},
       {2, 2},
       {2, 3},
       {2, 2},
       32},
      {"empty auto_pad reads pads",
       [](onnx::NodeProto& n) {
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         Attr(n, "auto_pad", "");
         // Four different values expose a wrong split: the begins are {0, 1} and the ends {2, 3},
         // where reading them in pairs per axis would give {0, 2} and {1, 3}.
         Attr(n, "pads", std::vector<int64_t>{0, 1, 2, 3});
       },
       VTL_PADDING_EXPLICIT,
       {0, 1},
       {2, 3},
       {1, 1},
       {1, 1},
       1},
      {"SAME_UPPER drops the pads",
       [](onnx::NodeProto& n) {
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         Attr(n, "auto_pad", "SAME_UPPER");
         // These pads are valid by themselves but must not reach the record, because SAME_UPPER
         // leaves the amounts to be worked out from the shapes.
         Attr(n, "pads", std::vector<int64_t>{1, 1, 1, 1});
       },
       VTL_PADDING_SAME_UPPER,
       {},
       {},
       {1, 1},
       {1, 1},
       1},
      {"VALID",
       [](onnx::NodeProto& n) {
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         Attr(n, "auto_pad", "VALID");
       },
       VTL_PADDING_VALID,
       {},
       {},
       {1, 1},
       {1, 1},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.attributes(ConvModel(model_));
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    // B has no operation here: an initializer that no node reads does not become a constant.
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "W", "y"}));
    EXPECT_EQ(TypeOf("y"), VTL_OP_CONV2D);
    // W gets its layout from its use as convolution weights.
    EXPECT_EQ(Describe("W").constant.info.layout, VTL_LAYOUT_OIHW);
    const auto& conv = Record<VTL::ConvParams>("y");
    EXPECT_EQ(conv.input, Out("x"));
    EXPECT_EQ(conv.weights, Out("W"));
    EXPECT_EQ(conv.padding, c.padding);
    EXPECT_EQ(conv.pads_begin, c.pads_begin);
    EXPECT_EQ(conv.pads_end, c.pads_end);
    EXPECT_EQ(conv.strides, c.strides);
    EXPECT_EQ(conv.dilations, c.dilations);
    EXPECT_EQ(conv.groups, c.groups);
  }
}

// A third input turns one Conv into two operations. The convolution keeps the name y, and the
// addition becomes y/BiasAdd.
TEST_F(OnnxConvPool, ConvBiasIsForwardedToLaterConsumers) {
  Attr(ConvModel(model_, {"x", "W", "B"}), "strides", std::vector<int64_t>{1, 1});
  // In the ONNX model y means the result with the bias added, so this consumer has to be connected
  // to the second operation.
  model_.Node("Relu", {"y"}, {"r"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  // Constants stand before the operation that reads them, so B comes ahead of y.
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "W", "B", "y", "y/BiasAdd", "r"}));
  const auto& bias = Record<VTL::BiasAddParams>("y/BiasAdd");
  EXPECT_EQ(bias.input, Out("y"));
  EXPECT_EQ(bias.bias, Out("B"));
  // If the name were not forwarded, the Relu would read y and the bias would be lost without an
  // error.
  EXPECT_EQ(InputsOf("r"), (std::vector<std::string>{"y/BiasAdd"}));
}

// MaxPool and AveragePool share PoolParams. One row leaves everything optional at its default, and
// the other sets all of it with values that differ between the axes.
TEST_F(OnnxConvPool, PoolsStoreTheirWindow) {
  struct Case {
    const char* op_type;
    vtl_op_type type;
    void (*attributes)(onnx::NodeProto& node);
    Vec kernel, strides, dilations, pads_begin;
    uint32_t ceil_mode;
  };
  const Case cases[] = {
      {"MaxPool",
       VTL_OP_MAX_POOL,
       [](onnx::NodeProto& n) {
         Attr(n, "strides", std::vector<int64_t>{2, 2});
         Attr(n, "kernel_shape", std::vector<int64_t>{3, 3});
       },
       {3, 3},
       {2, 2},
       {1, 1},
       {0, 0},
       0},
      {"AveragePool",
       VTL_OP_AVG_POOL,
       [](onnx::NodeProto& n) {
         Attr(n, "strides", std::vector<int64_t>{1, 2});
         // As with strides, only the first two entries count: {2, 3} is stored and 9 is dropped.
         Attr(n, "kernel_shape", std::vector<int64_t>{2, 3, 9});
         Attr(n, "ceil_mode", int64_t{1});
         Attr(n, "dilations", std::vector<int64_t>{2, 1});
         // Begins {1, 0}, then ends {1, 0}. The loop below compares only the begins.
         Attr(n, "pads", std::vector<int64_t>{1, 0, 1, 0});
       },
       {2, 3},
       {1, 2},
       {2, 1},
       {1, 0},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op_type);
    Reset();
    model_.Input("x");
    c.attributes(model_.Node(c.op_type, {"x"}, {"y"}));
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(TypeOf("y"), c.type);
    const auto& pool = Record<VTL::PoolParams>("y");
    EXPECT_EQ(pool.input, Out("x"));
    EXPECT_EQ(pool.kernel_size, c.kernel);
    EXPECT_EQ(pool.strides, c.strides);
    EXPECT_EQ(pool.dilations, c.dilations);
    // Neither row sets auto_pad, which selects explicit padding.
    EXPECT_EQ(pool.padding, uint32_t{VTL_PADDING_EXPLICIT});
    EXPECT_EQ(pool.pads_begin, c.pads_begin);
    EXPECT_EQ(pool.ceil_mode, c.ceil_mode);
  }
}

TEST_F(OnnxConvPool, GlobalAveragePoolReadsNoAttribute) {
  model_.Input("x");
  // A MaxPool with a single kernel entry is refused, so the successful load shows that this
  // attribute is not read here.
  Attr(model_.Node("GlobalAveragePool", {"x"}, {"y"}), "kernel_shape", std::vector<int64_t>{-1});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(TypeOf("y"), VTL_OP_GLOBAL_AVG_POOL);
  EXPECT_EQ(Record<VTL::PoolParams>("y").input, Out("x"));
}

TEST_F(OnnxConvPool, MaxPoolWithTwoOutputsWarnsAndTakesTheFirst) {
  model_.Input("x");
  // The node has a name of its own, and the warning uses it. The operation is still named after
  // the first output, y.
  auto& node = model_.Node("MaxPool", {"x"}, {"y", "indices"}, "pool");
  Attr(node, "strides", std::vector<int64_t>{1, 1});
  Attr(node, "kernel_shape", std::vector<int64_t>{2, 2});
  // Has to exist before the load, since the warning is written while the node is converted.
  LogCapture log(VTL::LOG_WARN);
  ASSERT_EQ(Load(), VTL_OK) << vtlGetLastError();
  EXPECT_NE(log.Take().find("Operation pool:MaxPool has more than 1 output: [y, indices]"),
            std::string::npos);
  // The second output is given up: indices has no operation, and the load still succeeds.
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(OnnxConvPool, Refusals) {
  ExpectRefused({
      {"Conv without strides", [](OnnxBuilder& m) { ConvModel(m); }, VTL_ERROR_BAD_PARAMETER,
       "Error parsing y:Conv: Attribute not found: strides"},
      {"Conv with one stride",
       [](OnnxBuilder& m) { Attr(ConvModel(m), "strides", std::vector<int64_t>{1}); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Conv: Bad strides parameter: 1"},
      {"Conv with one dilation",
       [](OnnxBuilder& m) {
         auto& n = ConvModel(m);
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         // The number in the message is the count of entries, 1, and not the value 2.
         Attr(n, "dilations", std::vector<int64_t>{2});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Conv: Bad dilations parameter: 1"},
      {"negative stride",
       [](OnnxBuilder& m) {
         // -1 would fit the int32 in which strides are stored, yet it is refused. Together with
         // the next row this limits strides to 0 through 2147483647.
         Attr(ConvModel(m), "strides", std::vector<int64_t>{-1, 1});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Conv: Could not apply narrow cast for -1"},
      {"stride beyond int32",
       [](OnnxBuilder& m) {
         // This fits an unsigned 32-bit integer but exceeds the int32 maximum of 2147483647.
         Attr(ConvModel(m), "strides", std::vector<int64_t>{3000000000, 1});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Conv: Could not apply narrow cast for 3000000000"},
      {"group beyond uint32",
       [](OnnxBuilder& m) {
         auto& n = ConvModel(m);
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         // Cut to 32 bits, 2^32 + 1 would become 1 and pass for the default group count.
         Attr(n, "group", int64_t{4294967297});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Conv: Could not apply narrow cast for 4294967297"},
      {"Conv without weights",
       [](OnnxBuilder& m) {
         // Strides are present, so the missing weights are the only thing left to refuse.
         Attr(ConvModel(m, {"x"}), "strides", std::vector<int64_t>{1, 1});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Conv: Expected 2 inputs, got 1: x"},
      {"lower-case auto_pad",
       [](OnnxBuilder& m) {
         auto& n = ConvModel(m);
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         // Padding names are compared with their case; SAME_UPPER is accepted and this spelling is
         // not.
         Attr(n, "auto_pad", "same_upper");
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Conv: Unknown padding: same_upper"},
      {"two pads",
       [](OnnxBuilder& m) {
         auto& n = ConvModel(m);
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         // Two axes need four pads, two begins and two ends. The 2 in the message is the count.
         Attr(n, "pads", std::vector<int64_t>{1, 1});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Conv: Bad pads parameter: 2"},
      {"a one-element bias is a Scalar, which BiasAdd refuses",
       [](OnnxBuilder& m) {
         // The shape {1} is a list in ONNX but is imported as a Scalar, so even a bias for a
         // single channel can't be added this way.
         m.Floats("b", {1}, {1.0f});
         Attr(ConvModel(m, {"x", "W", "b"}), "strides", std::vector<int64_t>{1, 1});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Conv: Bad b layout: Scalar, supported: C"},
      {"empty weights",
       [](OnnxBuilder& m) {
         m.Input("x");
         // The shape promises 108 values but none are stored. The model is built by hand because
         // ConvModel would supply filled weights.
         m.Floats("E", {4, 3, 3, 3}, {});
         Attr(m.Node("Conv", {"x", "E"}, {"y"}), "strides", std::vector<int64_t>{1, 1});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Conv: Tensor E is empty"},
      {"pool without strides or kernel",
       [](OnnxBuilder& m) {
         m.Input("x");
         // Both attributes are absent and strides is the one reported, so it is looked up before
         // kernel_shape.
         m.Node("MaxPool", {"x"}, {"y"});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:MaxPool: Attribute not found: strides"},
      {"pool without kernel",
       [](OnnxBuilder& m) {
         m.Input("x");
         Attr(m.Node("AveragePool", {"x"}, {"y"}), "strides", std::vector<int64_t>{1, 1});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:AveragePool: Attribute not found: kernel_shape"},
      {"pool with one kernel entry",
       [](OnnxBuilder& m) {
         m.Input("x");
         auto& n = m.Node("MaxPool", {"x"}, {"y"});
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         Attr(n, "kernel_shape", std::vector<int64_t>{3});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:MaxPool: Bad kernel_shape parameter: 1"},
      {"negative ceil_mode",
       [](OnnxBuilder& m) {
         m.Input("x");
         auto& n = m.Node("MaxPool", {"x"}, {"y"});
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         Attr(n, "kernel_shape", std::vector<int64_t>{3, 3});
         // ceil_mode is stored unsigned, so a negative flag fails in the conversion.
         Attr(n, "ceil_mode", int64_t{-1});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:MaxPool: Could not apply narrow cast for -1"},
      {"pool of an input without two spatial axes",
       [](OnnxBuilder& m) {
         // No pads are set. The 0 in the message is the length of the default list, which is empty
         // for an input of one dimension.
         m.Input("x", onnx::TensorProto::FLOAT, {3});
         auto& n = m.Node("MaxPool", {"x"}, {"y"});
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         Attr(n, "kernel_shape", std::vector<int64_t>{3, 3});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:MaxPool: Bad pads parameter: 0"},
      {"zero kernel, refused by creation",
       [](OnnxBuilder& m) {
         m.Input("x");
         auto& n = m.Node("MaxPool", {"x"}, {"y"});
         Attr(n, "strides", std::vector<int64_t>{1, 1});
         // Zeros pass the count and range checks of the import and fail only when the operation is
         // created. The message still gets the prefix naming the node.
         Attr(n, "kernel_shape", std::vector<int64_t>{0, 0});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:MaxPool: Kernel size must be specified."},
      {"pool of an initializer without a constant",
       [](OnnxBuilder& m) {
         m.Input("x");
         // 1 * 3 * 8 * 8 = 192 values. The data is complete, but a pooling doesn't turn an
         // initializer into a constant, so W is not found as an operation.
         m.Floats("W", {1, 3, 8, 8}, std::vector<float>(192, 0.0f));
         m.Node("GlobalAveragePool", {"W"}, {"y"});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:GlobalAveragePool: " + NotFound("W")},
      {"pool of two inputs",
       [](OnnxBuilder& m) {
         m.Input("x");
         m.Node("GlobalAveragePool", {"x", "x"}, {"y"});
       },
       VTL_ERROR_BAD_PARAMETER,
       "Error parsing y:GlobalAveragePool: Expected 1 inputs, got 2: x, x"},
  });
}

}  // namespace
}  // namespace vtl_test
