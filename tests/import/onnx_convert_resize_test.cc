// Resize by opset and Upsample.
#include "tests/support/log_capture.h"
#include "tests/support/onnx_convert_test.h"

namespace vtl_test {
namespace {

using OnnxResize = OnnxConvertTest;

// x (NCHW float), and sizes computed from it as int32 C.
void Image(OnnxBuilder& m) {
  m.Input("x");
  // This node stays in the graph even when no Resize reads it, which is why sz appears in the
  // expected name lists of tests that resize by scales.
  m.Node("Shape", {"x"}, {"sz"});
}

// The output is always y, the name that the tests look up and the refusals quote. The mode is
// always set too, so a test that needs another output or no mode builds its node directly.
onnx::NodeProto& ResizeNode(OnnxBuilder& m, const std::vector<std::string>& inputs,
                            const char* mode = "nearest") {
  onnx::NodeProto& node = m.Node("Resize", inputs, {"y"});
  Attr(node, "mode", mode);
  return node;
}

TEST_F(OnnxResize, EmptyOptionalInputsAreRemovedWithAWarning) {
  Image(model_);
  model_.Floats("roi", {0}, {});
  model_.Floats("scales", {0}, {});
  // With four inputs the positions are image, roi, scales and sizes, so the two empty tensors only
  // hold places for sz.
  ResizeNode(model_, {"x", "roi", "scales", "sz"});
  // The capture has to exist before Load, since the warnings are logged while the nodes are
  // converted.
  LogCapture log(VTL::LOG_WARN);
  ASSERT_EQ(Load(), VTL_OK) << vtlGetLastError();
  const std::string lines = log.Take();
  EXPECT_NE(lines.find("roi is empty. Ignore it and remove from graph"), std::string::npos);
  EXPECT_NE(lines.find("scales is empty. Ignore it and remove from graph"), std::string::npos);
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "sz", "y"}));
  const auto& resize = Record<VTL::ResizeParams>("y");
  EXPECT_EQ(TypeOf("y"), VTL_OP_RESIZE_NEAREST);
  EXPECT_EQ(resize.input, Out("x"));
  EXPECT_EQ(resize.sizes, Out("sz"));
  // A Resize record is driven by either sizes or scales; the pointer that is not used stays null.
  EXPECT_EQ(resize.scales, nullptr);
}

// One empty initializer standing in both slots is removed once.
TEST_F(OnnxResize, OneEmptyInitializerAsRoiAndScales) {
  Image(model_);
  model_.Floats("e", {0}, {});
  // Both slots name the same tensor, so by the time the second one is handled the first has
  // already dealt with e. The load must still succeed and leave no trace of e.
  ResizeNode(model_, {"x", "e", "e", "sz"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "sz", "y"}));
}

TEST_F(OnnxResize, OpsetDecidesThePositions) {
  struct Case {
    const char* what;
    int64_t version;
    std::vector<std::string> inputs;
    const char* mode;
    vtl_op_type type;
    std::vector<std::string> names;
  };
  // The position of scales depends on the version: second in opset 10, third after roi from 11 on.
  // The mode selects the operation type, so cubic gives the bicubic one. No list contains roi: in
  // opset 10 no node reads that initializer, and in the others it is dropped.
  const Case cases[] = {
      {"opset 10: scales second",
       10,
       {"x", "scales"},
       "nearest",
       VTL_OP_RESIZE_NEAREST,
       {"x", "sz", "scales", "y"}},
      {"opset 11: a roi starting with 0 is dropped",
       11,
       {"x", "roi", "scales"},
       "cubic",
       VTL_OP_RESIZE_BICUBIC,
       {"x", "sz", "scales", "y"}},
      {"opset 12 reads as 11",
       12,
       {"x", "roi", "scales"},
       "nearest",
       VTL_OP_RESIZE_NEAREST,
       {"x", "sz", "scales", "y"}},
      {"opset 18 reads as 13",
       18,
       {"x", "roi", "scales"},
       "nearest",
       VTL_OP_RESIZE_NEAREST,
       {"x", "sz", "scales", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    // The other domain is imported first, with version 2, so the load succeeds only if the version
    // is taken from the default domain and not from the first entry.
    model_.ClearOpsets().Opset("ai.onnx.ml", 2).Opset("", c.version);
    Image(model_);
    // Eight values are four starts followed by four ends, one pair for each axis; this region
    // spans the whole image.
    model_.Floats("roi", {8}, {0, 0, 0, 0, 1, 1, 1, 1});
    model_.Floats("scales", {4}, {1, 1, 2, 2});
    ResizeNode(model_, c.inputs, c.mode);
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(OpNames(), c.names);
    EXPECT_EQ(TypeOf("y"), c.type);
    const auto& resize = Record<VTL::ResizeParams>("y");
    EXPECT_EQ(resize.scales, Out("scales"));
    EXPECT_EQ(resize.sizes, nullptr);
  }
}

TEST_F(OnnxResize, SharedScalesStay) {
  // ONNX treats ai.onnx as another spelling of the default domain, so this import counts like the
  // empty name used in the other tests.
  model_.ClearOpsets().Opset("ai.onnx", 10);
  Image(model_);
  model_.Floats("scales", {4}, {1, 1, 2, 2});
  ResizeNode(model_, {"x", "scales"});
  // The helper would name this output y as well, so the second node is built by hand.
  Attr(model_.Node("Resize", {"x", "scales"}, {"y2"}), "mode", "nearest");
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  // The constant is listed once, and both records below point to that one tensor.
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "sz", "scales", "y", "y2"}));
  EXPECT_EQ(Record<VTL::ResizeParams>("y").scales, Out("scales"));
  EXPECT_EQ(Record<VTL::ResizeParams>("y2").scales, Out("scales"));
}

// Upsample has no operation of its own: it becomes a Shape, a constant, a multiplication and a
// nearest Resize by sizes. For an input of 1, 3, 8, 8 the scales 1, 1, 2, 3 would give sizes 1, 3,
// 16, 24.
TEST_F(OnnxResize, UpsampleMultipliesTheShape) {
  model_.Input("x");
  // Relu gives Upsample an input that is not the graph input, which shows that the first two
  // helpers are named after the Upsample input, r, and y/Size after its output.
  model_.Node("Relu", {"x"}, {"r"});
  Attr(model_.Node("Upsample", {"r"}, {"y"}), "scales", std::vector<float>{1, 1, 2, 3});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "r", "r/Shape", "r/Scale", "y/Size", "y"}));
  EXPECT_EQ(TypeOf("r/Shape"), VTL_OP_SHAPE);
  EXPECT_EQ(Record<VTL::UnaryOpParams>("r/Shape").input, Out("r"));
  // The float scales are stored as int32, so that they can be multiplied with the integer shape.
  EXPECT_EQ(ConstBytes("r/Scale"), Bytes<int32_t>({1, 1, 2, 3}));
  EXPECT_EQ(TypeOf("y/Size"), VTL_OP_MUL);
  const auto& mul = Record<VTL::BinaryOpParams>("y/Size");
  EXPECT_EQ(mul.input1, Out("r/Shape"));
  EXPECT_EQ(mul.input2, Out("r/Scale"));
  EXPECT_EQ(TypeOf("y"), VTL_OP_RESIZE_NEAREST);
  const auto& resize = Record<VTL::ResizeParams>("y");
  EXPECT_EQ(resize.input, Out("r"));
  EXPECT_EQ(resize.sizes, Out("y/Size"));
  // The factors are already worked into y/Size, so the Resize must not receive them a second time.
  EXPECT_EQ(resize.scales, nullptr);
}

TEST_F(OnnxResize, Refusals) {
  ExpectRefused({
      {"opset 9",
       [](OnnxBuilder& m) {
         // Resize entered ONNX with opset 10, so 9 is the last version without it.
         m.ClearOpsets().Opset("", 9);
         Image(m);
         ResizeNode(m, {"x", "sz"});
       },
       VTL_ERROR_BAD_MODEL,
       "Error parsing y:Resize: Operation Resizedoes not exist in the opset 9"},
      {"no opset of the default domain",
       [](OnnxBuilder& m) {
         // Version 13 would be high enough, but it belongs to another domain and does not stand in
         // for the default one.
         m.ClearOpsets().Opset("ai.onnx.ml", 13);
         Image(m);
         ResizeNode(m, {"x", "sz"});
       },
       VTL_ERROR_BAD_MODEL,
       "Error parsing y:Resize: Model has no opset import for the default domain"},
      {"a roi from a Constant node",
       [](OnnxBuilder& m) {
         Image(m);
         // This roi also starts with 0, yet it is refused: it comes from a node, whereas the ones
         // dropped above are initializers.
         Attr(m.Node("Constant", {}, {"roi"}), "value_floats", std::vector<float>{0, 0});
         m.Floats("scales", {4}, {1, 1, 2, 2});
         ResizeNode(m, {"x", "roi", "scales"});
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Error parsing y:Resize: Input roi is not supported"},
      {"scales beside sizes",
       [](OnnxBuilder& m) {
         Image(m);
         m.Floats("roi", {0}, {});
         // The empty roi is removed as usual, but these scales have values and cannot be ignored
         // next to sz.
         m.Floats("scales", {4}, {1, 1, 2, 2});
         ResizeNode(m, {"x", "roi", "scales", "sz"});
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Error parsing y:Resize: Input scales is not supported"},
      {"empty scales without sizes",
       [](OnnxBuilder& m) {
         Image(m);
         m.Floats("roi", {0}, {});
         // Empty scales are removed here as well, and with no fourth input nothing is left to give
         // the output size.
         m.Floats("scales", {0}, {});
         ResizeNode(m, {"x", "roi", "scales"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Resize: Input scales does not exist"},
      {"linear mode",
       [](OnnxBuilder& m) {
         // Opset 10 takes scales directly after the image, so no roi is needed and the mode is the
         // only thing to refuse.
         m.ClearOpsets().Opset("", 10);
         Image(m);
         m.Floats("scales", {4}, {1, 1, 2, 2});
         ResizeNode(m, {"x", "scales"}, "linear");
       },
       VTL_ERROR_UNSUPPORTED_DATA,
       "Error parsing y:Resize: Unsupported interpolation mode: linear"},
      {"no mode",
       [](OnnxBuilder& m) {
         m.ClearOpsets().Opset("", 10);
         Image(m);
         m.Floats("scales", {4}, {1, 1, 2, 2});
         m.Node("Resize", {"x", "scales"}, {"y"});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Resize: Attribute not found: mode"},
      {"five inputs",
       [](OnnxBuilder& m) {
         Image(m);
         // Four positions exist at most: image, roi, scales and sizes.
         ResizeNode(m, {"x", "sz", "sz", "sz", "sz"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Resize: Unexpected number of inputs: 5"},
      {"integer sizes initializer",
       [](OnnxBuilder& m) {
         m.Input("x");
         m.Floats("roi", {0}, {});
         m.Floats("scales", {0}, {});
         // The sizes of the earlier tests come from a Shape node; the same kind of values given as
         // an int32 initializer is refused for its type.
         m.Int32s("sizes", onnx::TensorProto::INT32, {4}, {1, 3, 16, 16});
         ResizeNode(m, {"x", "roi", "scales", "sizes"});
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Error parsing y:Resize: Unsupported data type: int32"},
      {"an omitted input",
       [](OnnxBuilder& m) {
         Image(m);
         // ONNX marks an omitted optional input with an empty name. Here that name is looked up
         // like any other and not found, so a model has to pass empty initializers as placeholders
         // instead.
         ResizeNode(m, {"x", "", "", "sz"});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Resize: " + NotFound("")},
      {"short scales under an earlier node's name",
       [](OnnxBuilder& m) {
         Image(m);
         m.Floats("roi", {0}, {});
         Attr(m.Node("Constant", {}, {"scales"}), "value_floats", std::vector<float>{1, 1, 2, 2});
         // The Constant already provides an operation called scales, yet the initializer of that
         // name is still read and checked: four floats need 4 * 4 = 16 bytes and the raw data has
         // 2.
         m.Raw("scales", onnx::TensorProto::FLOAT, {4}, "ab");
         ResizeNode(m, {"x", "roi", "scales"});
       },
       VTL_ERROR_BAD_MODEL,
       "Error parsing y:Resize: Tensor scales has 2 bytes of data, expected 16"},
      {"Upsample without scales",
       [](OnnxBuilder& m) {
         m.Input("x");
         m.Node("Upsample", {"x"}, {"y"});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Upsample: Attribute not found: scales"},
      {"Upsample by 1.5",
       [](OnnxBuilder& m) {
         m.Input("x");
         // The cast refuses a value that it cannot keep exactly, instead of cutting 1.5 down to 1.
         Attr(m.Node("Upsample", {"x"}, {"y"}), "scales", std::vector<float>{1, 1, 1.5f, 1.5f});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Upsample: Could not apply narrow cast for 1.5"},
      {"Upsample by a whole number beyond int32",
       [](OnnxBuilder& m) {
         m.Input("x");
         // 3e9 is whole, so it passes as an integer but exceeds the int32 maximum of 2147483647.
         Attr(m.Node("Upsample", {"x"}, {"y"}), "scales", std::vector<float>{1, 1, 3e9f, 2});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Upsample: Could not apply narrow cast for 3e+09"},
      {"Upsample of three scales",
       [](OnnxBuilder& m) {
         m.Input("x");
         // One scale is needed for each of the four axes of x, including those that do not grow.
         Attr(m.Node("Upsample", {"x"}, {"y"}), "scales", std::vector<float>{1, 2, 2});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Upsample: Bad scales parameter: 3, expected: 4"},
      {"two Upsamples of one input",
       [](OnnxBuilder& m) {
         m.Input("x");
         Attr(m.Node("Upsample", {"x"}, {"y"}), "scales", std::vector<float>{1, 1, 2, 2});
         // The Shape helper is named after the input, so the second Upsample asks for x/Shape
         // again and collides with the first. The error is therefore reported for y2, although y
         // was converted.
         Attr(m.Node("Upsample", {"x"}, {"y2"}), "scales", std::vector<float>{1, 1, 2, 2});
       },
       VTL_ERROR_INTERNAL,
       "Error parsing y2:Upsample: Operation is already in graph: x/Shape:Shape, prev: "
       "x/Shape:Shape"},
  });
}

}  // namespace
}  // namespace vtl_test
