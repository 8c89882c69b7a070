// The ONNX importer's toolkit: layout detection, graph inputs, name resolution and forwarding,
// padding, optional inputs.
#include <gtest/gtest.h>

#include <optional>

#include "import/onnx/onnx_importer.h"
#include "tests/support/log_capture.h"
#include "tests/support/onnx_builder.h"
#include "tests/support/status.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

// An importer over the builder's model, positioned at a node, for what the exports cannot reach.
class Toolkit : public testing::Test {
 protected:
  // A fresh graph and importer each time.
  VTL::OnnxGraphImporter& Start(int32_t current = 0) {
    // The importer works on *graph_ by reference, so the old importer has to go before the graph
    // it points into is replaced.
    importer_.reset();
    graph_ = std::make_unique<VTL::Graph>();
    importer_.emplace(model_.model, *graph_);
    importer_->current = current;
    return *importer_;
  }
  // Goes through the importer rather than straight to the graph, so the new node also gets its own
  // forwarding entry and GetInputs can find it by name. Start must have run first, because
  // importer_ is dereferenced.
  VTL::GraphNode* Placeholder(const std::string& name) {
    onnx::ValueInfoProto input;
    input.set_name(name);
    input.mutable_type()->mutable_tensor_type()->set_elem_type(onnx::TensorProto::FLOAT);
    return importer_->AddGraphInput(input);
  }
  // Lists the names in graph order, so comparisons against it check the order of the nodes as well
  // as which ones exist.
  std::vector<std::string> OpNames() const {
    std::vector<std::string> names;
    for (const VTL::GraphNode* node : graph_->order) names.push_back(node->op->GetName());
    return names;
  }

  OnnxBuilder model_;
  std::unique_ptr<VTL::Graph> graph_;
  // Declared after graph_ so that it is destroyed before it. Being optional lets Start build a new
  // importer in place within one test.
  std::optional<VTL::OnnxGraphImporter> importer_;
};

// The perm 0,3,1,2 turns NHWC into NCHW, since output dimension 1 is taken from input dimension 3.
// A model that holds such a Transpose is read as NHWC; the reverse perm, a longer perm with the
// same beginning, or no Transpose leaves NCHW.
TEST_F(Toolkit, LayoutFollowsAnyTransposeToChannelsFirst) {
  struct Case {
    // One Transpose node is added for each perm. In the last case the deciding perm comes second,
    // so the scan may not stop at the first Transpose it meets.
    std::vector<std::vector<int64_t>> perms;
    vtl_layout layout;
  } cases[] = {
      {{}, VTL_LAYOUT_NCHW},
      {{{0, 2, 3, 1}}, VTL_LAYOUT_NCHW},
      {{{0, 3, 1, 2, 4}}, VTL_LAYOUT_NCHW},
      {{{0, 2, 3, 1}, {0, 3, 1, 2}}, VTL_LAYOUT_NHWC},
  };
  for (const Case& c : cases) {
    model_ = OnnxBuilder();
    model_.Input("x");
    // An input without dimensions stays SCALAR whichever layout is detected, while x takes the
    // detected one.
    model_.Input("s", onnx::TensorProto::FLOAT, {});
    model_.Node("Relu", {"x"}, {"r"});
    for (const auto& perm : c.perms) Attr(model_.Node("Transpose", {"r"}, {"t"}), "perm", perm);
    // DetectLayout also adds the placeholders for the graph inputs. No node is converted yet,
    // which is why the names checked below are only x and s.
    Start().DetectLayout();
    EXPECT_EQ(importer_->layout, c.layout);
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "s"}));
    EXPECT_EQ(graph_->FindNode("x")->op->GetOutputLayout(0), c.layout);
    EXPECT_EQ(graph_->FindNode("s")->op->GetOutputLayout(0), VTL_LAYOUT_SCALAR);
  }
}

TEST_F(Toolkit, InputsThatAreInitializersAreNotPlaceholders) {
  // The name w is both a graph input and an initializer, as some models list their weights. It
  // gets no placeholder, and the perm that gave NHWC in the test above leaves NCHW here.
  model_.Input("w");
  // 1 * 3 * 8 * 8 = 192 values, so the data matches the declared shape.
  model_.Floats("w", {1, 3, 8, 8}, std::vector<float>(192, 1.0f));
  Attr(model_.Node("Transpose", {"w"}, {"t"}), "perm", std::vector<int64_t>{0, 3, 1, 2});
  Start().DetectLayout();
  EXPECT_EQ(importer_->layout, VTL_LAYOUT_NCHW);
  EXPECT_TRUE(graph_->order.empty());
}

using GraphInputs = OnnxImportTest;

// The expected texts are the bare messages and name no node, unlike errors that arise while a
// particular node is converted.
TEST_F(GraphInputs, LayoutDetectionFailuresCarryNoPrefix) {
  model_.Input("x");
  model_.Node("Transpose", {"x"}, {"t"});
  EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_BAD_PARAMETER, "Attribute not found: perm"));
  // The node had no perm until now, so this adds one to the same model. The values are narrowed
  // before they can be compared with the wanted order, so -1 fails the cast instead of just not
  // matching.
  Attr(*model_.Graph().mutable_node(0), "perm", std::vector<int64_t>{0, -1, 1, 2});
  EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_INTERNAL, "Could not apply narrow cast for -1"));
}

// The number of dimensions picks the layout: none gives SCALAR, one C, two HW and four NCHW. A
// symbolic dimension is stored as 0, and 4294967295 is the largest size that 32 unsigned bits
// hold.
TEST_F(GraphInputs, PlaceholdersByShape) {
  struct Case {
    std::vector<int64_t> dims;
    vtl_layout layout;
    std::vector<uint32_t> shape;
  } cases[] = {
      {{}, VTL_LAYOUT_SCALAR, {}},
      {{7}, VTL_LAYOUT_C, {7}},
      {{2, 3}, VTL_LAYOUT_HW, {2, 3}},
      {{kSymbolicDim, 3, 224, 224}, VTL_LAYOUT_NCHW, {0, 3, 224, 224}},
      {{4294967295, 1, 1, 1}, VTL_LAYOUT_NCHW, {4294967295u, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    model_ = OnnxBuilder();
    model_.Input("in", onnx::TensorProto::FLOAT16, c.dims);
    model_.Node("Relu", {"in"}, {"r"});
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    const vtl_tensor_info info = Describe("in").placeholder.info;
    EXPECT_EQ(info.dtype, VTL_DTYPE_FLOAT16);
    EXPECT_EQ(info.layout, c.layout);
    // The info has room for five dimensions and leaves the unused ones at zero, so {7} is compared
    // as {7, 0, 0, 0, 0}. For the symbolic case the first zero means unknown and the fifth means
    // unused; the layout tells how many count.
    std::vector<uint32_t> shape = c.shape;
    shape.resize(5, 0);
    EXPECT_EQ(std::vector<uint32_t>(info.shape, info.shape + 5), shape);
  }
}

// Three and five dimensions have no layout. The sizes -1 and 4294967296, which is 2^32, lie just
// outside what 32 unsigned bits hold. DOUBLE already fails when the ONNX type is mapped, whereas
// UINT8 maps to a known type that inputs do not support, hence the different status.
TEST_F(GraphInputs, Refusals) {
  struct Case {
    int32_t elem_type;
    std::vector<int64_t> dims;
    vtl_status status;
    const char* message;
  } cases[] = {
      {onnx::TensorProto::FLOAT,
       {1, 3, 224},
       VTL_ERROR_NOT_IMPLEMENTED,
       "Unknown layout, shape: (1, 3, 224)"},
      {onnx::TensorProto::FLOAT,
       {1, 1, 1, 1, 1},
       VTL_ERROR_NOT_IMPLEMENTED,
       "Unknown layout, shape: (1, 1, 1, 1, 1)"},
      {onnx::TensorProto::FLOAT, {1, -1}, VTL_ERROR_INTERNAL, "Could not apply narrow cast for -1"},
      {onnx::TensorProto::FLOAT,
       {4294967296},
       VTL_ERROR_INTERNAL,
       "Could not apply narrow cast for 4294967296"},
      {onnx::TensorProto::DOUBLE, {2}, VTL_ERROR_INTERNAL, "Unsupported ONNX data type: 11"},
      {onnx::TensorProto::UINT8,
       {2},
       VTL_ERROR_BAD_PARAMETER,
       "Bad in data type: uint8, supported: float32 or float16 or int32"},
  };
  for (const Case& c : cases) {
    model_ = OnnxBuilder();
    model_.Input("in", c.elem_type, c.dims);
    model_.Node("Relu", {"in"}, {"r"});
    EXPECT_TRUE(Fails(LoadBoth(), c.status, c.message));
  }
  model_ = OnnxBuilder();
  // The added dimension has neither a value nor a symbolic name. It is refused, unlike a symbolic
  // one, which loads as 0.
  model_.Input("in").mutable_type()->mutable_tensor_type()->mutable_shape()->add_dim();
  model_.Node("Relu", {"in"}, {"r"});
  EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_BAD_PARAMETER, "Error parsing input shape"));
  // The kinds of type share a protobuf oneof, so setting the sequence type clears the tensor type.
  // The element type then reads as its default, 0.
  model_.Graph().mutable_input(0)->mutable_type()->mutable_sequence_type();
  EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_INTERNAL, "Unsupported ONNX data type: 0"));
}

// Each node has one forwarding entry, and a lookup follows it once. After a to b and b to c, the
// name a gives b and not c, while b gives c and the untouched c gives itself.
TEST_F(Toolkit, ForwardingIsOneStep) {
  model_.Node("Relu", {"a"}, {"r"});
  VTL::OnnxGraphImporter& importer = Start();
  VTL::GraphNode* a = Placeholder("a");
  VTL::GraphNode* b = Placeholder("b");
  VTL::GraphNode* c = Placeholder("c");
  importer.ForwardNode(a, b);
  importer.ForwardNode(b, c);
  // A count of -1 turns the check of the number of inputs off. Without a list of names, the inputs
  // of the current node are used, here just a.
  EXPECT_EQ(importer.GetInputs(-1), std::vector<VTL::GraphNode*>{b});
  EXPECT_EQ(importer.GetInputs(3, {"a", "b", "c"}), (std::vector<VTL::GraphNode*>{b, c, c}));
  // Both ends of a forward must have an entry of their own. With c's entry gone, c is refused
  // first as the source and then as the target.
  importer.forwarding.erase(c);
  EXPECT_TRUE(Throws([&] { importer.ForwardNode(c, a); }, VTL_ERROR_INTERNAL,
                     "Could not forward node: [from] c not found"));
  EXPECT_TRUE(Throws([&] { importer.ForwardNode(a, c); }, VTL_ERROR_INTERNAL,
                     "Could not forward node: [to] c not found"));
  // The node c is still in the graph, so the name is found, but its missing entry surfaces as
  // std::out_of_range and not as an importer error.
  EXPECT_THROW(importer.GetInputs(-1, {"c"}), std::out_of_range);
}

TEST_F(Toolkit, InputNamesAndCounts) {
  // ONNX marks an omitted optional input with an empty name. GetInputNames keeps it in place, so b
  // stays at position 2.
  model_.Node("Foo", {"a", "", "b"}, {"y", "z"}, "n");
  model_.Node("Foo", {}, {}, "m");
  VTL::OnnxGraphImporter& importer = Start();
  Placeholder("a");
  Placeholder("b");
  EXPECT_EQ(importer.GetInputNames(0), (std::vector<std::string>{"a", "", "b"}));
  // Node 1 has no outputs, so the name of the node itself stands in for the output name.
  EXPECT_EQ(importer.GetOutputName(1), "m");
  // The count of 3 is right, yet the empty name is looked up like the others and fails, which is
  // why the message shows nothing after the colon. Nodes that may omit inputs need
  // ResolveOptionalInputs instead.
  EXPECT_TRUE(Throws([&] { importer.GetInputs(3); }, VTL_ERROR_INTERNAL,
                     "Operation not found: . Ensure the graph is valid and topologically sorted"));
  EXPECT_TRUE(Throws(
      [&] {
        // Both names exist, so only the count can fail. It is taken from the names passed in, not
        // from the three inputs of the node.
        importer.GetInputs(1, {"a", "b"});
      },
      VTL_ERROR_BAD_PARAMETER, "Expected 1 inputs, got 2: a, b"));
  EXPECT_TRUE(Throws([&] { importer.GetAttribute("k"); }, VTL_ERROR_BAD_PARAMETER,
                     "Attribute not found: k"));
  EXPECT_TRUE(Throws([&] { importer.FindInitializer("w"); }, VTL_ERROR_BAD_MODEL,
                     "Initializer not found :w"));
}

// ONNX lists the begins of all dimensions before the ends, so {1, 1, 2, 2} splits into {1, 1} and
// {2, 2}. The split lies after the two spatial dimensions of the layout and not in the middle of
// the list: five pads give two begins and three ends.
TEST_F(Toolkit, Padding) {
  struct Case {
    const char* auto_pad;  // null for none
    std::vector<int64_t> pads;
    vtl_padding padding;
    std::vector<uint32_t> begin, end;
  } cases[] = {
      {nullptr, {}, VTL_PADDING_EXPLICIT, {0, 0}, {0, 0}},
      {"", {1, 1, 2, 2}, VTL_PADDING_EXPLICIT, {1, 1}, {2, 2}},
      {"NOTSET", {1, 2, 3, 4, 5}, VTL_PADDING_EXPLICIT, {1, 2}, {3, 4, 5}},
      {nullptr, {0, 4294967295, 0, 0}, VTL_PADDING_EXPLICIT, {0, 4294967295u}, {0, 0}},
      {"VALID", {1, 1, 1, 1}, VTL_PADDING_VALID, {9}, {9}},
      {"SAME_UPPER", {}, VTL_PADDING_SAME_UPPER, {9}, {9}},
      {"SAME_LOWER", {}, VTL_PADDING_SAME_LOWER, {9}, {9}},
  };
  for (const Case& c : cases) {
    model_ = OnnxBuilder();
    onnx::NodeProto& node = model_.Node("Conv", {}, {"y"});
    if (c.auto_pad) Attr(node, "auto_pad", c.auto_pad);
    // With an empty list the attribute is left off altogether, so the first case shows that
    // missing pads become zeros.
    if (!c.pads.empty()) Attr(node, "pads", c.pads);
    vtl_padding padding{};
    // The 9 is a marker. Explicit padding must replace it, not append to it, while VALID and the
    // SAME modes must leave both lists alone, even when the node has pads as VALID does here.
    std::vector<uint32_t> begin = {9}, end = {9};
    Start().GetPadding(VTL_LAYOUT_NCHW, padding, begin, end);
    EXPECT_EQ(padding, c.padding);
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);
  }
}

// The mode names are matched with their case, so same_upper is unknown. The number in the pads
// message is how many pads were given, not a bad value.
TEST_F(Toolkit, PaddingRefusals) {
  struct Case {
    const char* auto_pad;
    std::vector<int64_t> pads;
    // NC and C have no height and width to pad, so explicit padding is refused for them whatever
    // the pads: none at all reports 0, four report 4.
    vtl_layout layout;
    vtl_status status;
    const char* message;
  } cases[] = {
      {"same_upper", {}, VTL_LAYOUT_NCHW, VTL_ERROR_INTERNAL, "Unknown padding: same_upper"},
      {nullptr, {1, 1, 2}, VTL_LAYOUT_NHWC, VTL_ERROR_BAD_PARAMETER, "Bad pads parameter: 3"},
      {nullptr,
       {1, -1, 2, 2},
       VTL_LAYOUT_NCHW,
       VTL_ERROR_INTERNAL,
       "Could not apply narrow cast for -1"},
      {nullptr, {}, VTL_LAYOUT_NC, VTL_ERROR_BAD_PARAMETER, "Bad pads parameter: 0"},
      {"", {1, 1, 1, 1}, VTL_LAYOUT_C, VTL_ERROR_BAD_PARAMETER, "Bad pads parameter: 4"},
  };
  for (const Case& c : cases) {
    model_ = OnnxBuilder();
    onnx::NodeProto& node = model_.Node("Conv", {}, {"y"});
    if (c.auto_pad) Attr(node, "auto_pad", c.auto_pad);
    if (!c.pads.empty()) Attr(node, "pads", c.pads);
    vtl_padding padding{};
    std::vector<uint32_t> begin, end;
    EXPECT_TRUE(
        Throws([&] { Start().GetPadding(c.layout, padding, begin, end); }, c.status, c.message));
  }
}

TEST_F(Toolkit, AttributeListsAndAxes) {
  model_.Node("Conv", {}, {"y"});
  onnx::NodeProto& node = *model_.Graph().mutable_node(0);
  // The helpers tested here are static or free functions, so no importer is started. The pair
  // takes the first two values, and the surplus 4 is ignored.
  int32_t pair[2] = {};
  VTL::OnnxGraphImporter::ReadAttributePair(Attr(node, "strides", std::vector<int64_t>{2, 3, 4}),
                                            pair);
  EXPECT_EQ(pair[0], 2);
  EXPECT_EQ(pair[1], 3);
  EXPECT_TRUE(Throws(
      [&] {
        // Fewer than two values are refused; the message carries the name of the attribute and the
        // count, here 1.
        VTL::OnnxGraphImporter::ReadAttributePair(Attr(node, "dilations", std::vector<int64_t>{1}),
                                                  pair);
      },
      VTL_ERROR_BAD_PARAMETER, "Bad dilations parameter: 1"));
  // Unsigned values above int32 are refused, not wrapped.
  EXPECT_TRUE(Throws(
      [&] {
        VTL::OnnxGraphImporter::ReadAttributePair(
            Attr(node, "kernel_shape", std::vector<int64_t>{2147483648, 1}), pair);
      },
      VTL_ERROR_INTERNAL, "Could not apply narrow cast for 2147483648"));
  // Five slots is the most CopyAxes may fill. It learns the size from the array, so the six axes
  // below are refused rather than written past the end.
  int32_t axes[5] = {};
  size_t count = 0;
  // A negative axis is copied as it is. Turning it into a position is a separate step that needs
  // the layout.
  VTL::OnnxGraphImporter::CopyAxes({3, -1}, axes, count, "axes");
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(axes[1], -1);
  EXPECT_TRUE(Throws(
      [&] {
        VTL::OnnxGraphImporter::CopyAxes({0, 1, 2, 3, 4, 5}, axes, count, "axes");
      },
      VTL_ERROR_BAD_PARAMETER, "Bad axes parameter: 6"));
  // Four dimensions turn -1 into 4 - 1 = 3. The range is half open, so 4 is the first value
  // refused.
  EXPECT_EQ(VTL::NormalizeOnnxAxis(-1, VTL_LAYOUT_NCHW), 3);
  EXPECT_TRUE(Throws([] { VTL::NormalizeOnnxAxis(4, VTL_LAYOUT_NCHW); }, VTL_ERROR_UNSUPPORTED_DATA,
                     "Axis value 4 is out of the range: [-4, 4)"));
}

TEST_F(Toolkit, DefaultOpsetVersion) {
  // Both the empty domain and ai.onnx name the default one. The first in the model's order wins,
  // so the result is 11 and not 13, and com.example is passed over.
  model_.ClearOpsets().Opset("com.example", 1).Opset("ai.onnx", 11).Opset("", 13);
  EXPECT_EQ(Start().DefaultOpsetVersion(), 11);
  model_.ClearOpsets().Opset("com.example", 1);
  EXPECT_TRUE(Throws([&] { Start().DefaultOpsetVersion(); }, VTL_ERROR_BAD_MODEL,
                     "Model has no opset import for the default domain"));
}

// Resize's inputs: X, roi, scales, sizes.
class OptionalInputs : public Toolkit {
 protected:
  // Maps an input's position to the name used for it in the warnings; the name of the initializer
  // does not appear there.
  const std::map<int64_t, std::string> names_ = {{0, "X"}, {1, "roi"}, {2, "scales"}, {3, "sizes"}};
  // The first number is the input position. The second is 1 where the input is wanted; with 0 the
  // result is null and the constant stays in the graph.
  const std::vector<VTL::OnnxGraphImporter::OptionalSlot> all_ = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};

  // Works on the node that current points at. The initializers must become constants first,
  // because the second call takes them as its argument. DetectLayout has to run earlier so that x
  // resolves.
  std::map<int64_t, VTL::GraphNode*> Resolve(
      const std::vector<VTL::OnnxGraphImporter::OptionalSlot>& slots) {
    const auto initializers = importer_->AddInitializerInputs(true);
    return importer_->ResolveOptionalInputs(initializers, slots, names_);
  }
};

TEST_F(OptionalInputs, EmptyAndZeroInitializersAreDroppedOnce) {
  model_.Input("x");
  model_.Floats("empty", {0}, {});
  // One zero is enough for the constant to count as empty; the 1.0 beside it does not save it.
  model_.Floats("zero", {2}, {0.0f, 1.0f});
  model_.Int32s("half_zero", onnx::TensorProto::FLOAT16, {1}, {0x8000});
  // The same constant fills roi and sizes. Its second use must still warn and give null, without
  // removing a node that is already gone.
  model_.Node("Resize", {"x", "empty", "zero", "empty"}, {"y"});
  model_.Node("Resize", {"x", "half_zero"}, {"z"});
  Start().DetectLayout();
  LogCapture log(VTL::LOG_WARN);
  auto result = Resolve(all_);
  EXPECT_EQ(log.Take(),
            "WARN: roi is empty. Ignore it and remove from graph\n"
            "WARN: scales is empty. Ignore it and remove from graph\n"
            "WARN: sizes is empty. Ignore it and remove from graph\n");
  EXPECT_EQ(result, (std::map<int64_t, VTL::GraphNode*>{
                        {0, graph_->FindNode("x")}, {1, nullptr}, {2, nullptr}, {3, nullptr}}));
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x"}));
  // The entries of the removed constants are gone too, leaving only x, so no forwarding entry
  // points at a deleted node.
  EXPECT_EQ(importer_->forwarding.size(), 1u);
  importer_->current = 1;
  EXPECT_EQ(Resolve(all_)[1], nullptr);  // -0.0 as a half is zero too
}

TEST_F(OptionalInputs, IgnoredSlotsStayAndDataIsKept) {
  model_.Input("x");
  model_.Floats("roi", {0}, {});
  model_.Floats("scales", {4}, {1.0f, 1.0f, 2.0f, 2.0f});
  model_.Node("Resize", {"x", "roi", "scales"}, {"y"});
  Start().DetectLayout();
  // The node has three inputs although slot 3 is asked for. A missing input has no key in the
  // result, while the ignored roi has a key with null.
  auto result = Resolve({{0, 1}, {1, 0}, {2, 1}, {3, 1}});
  EXPECT_EQ(result,
            (std::map<int64_t, VTL::GraphNode*>{
                {0, graph_->FindNode("x")}, {1, nullptr}, {2, graph_->FindNode("scales")}}));
  // The empty roi would have been removed had its slot been wanted; as an ignored one it stays.
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "roi", "scales"}));
}

TEST_F(OptionalInputs, ConsumedConstantsStay) {
  model_.Input("x", onnx::TensorProto::FLOAT, {2});
  model_.Floats("zero", {2}, {0.0f, 0.0f});
  model_.Node("Add", {"x", "zero"}, {"sum"});
  model_.Node("Resize", {"x", "zero"}, {"y"});
  VTL::OnnxGraphImporter& importer = Start();
  importer.DetectLayout();
  // Converts node 0, which makes the Add a user of the constant before the Resize looks at it.
  importer.ConvertNode();
  importer.current = 1;
  // The Resize still sees its input as dropped, but the node itself may not be removed, as the Add
  // would lose an input.
  EXPECT_EQ(Resolve(all_)[1], nullptr);
  EXPECT_TRUE(graph_->HasOperation("zero"));
}

// An earlier node of the initializer's name stands for it, so its data was never checked there.
TEST_F(OptionalInputs, ShortDataOfAnEarlierNodesNameIsRefused) {
  model_.Input("x");
  Attr(model_.Node("Constant", {}, {"s"}), "value_float", 1.0f);
  // One raw byte for a float that needs four. Converting the Constant node above creates s first,
  // so the bad size only comes to light when the values are tested for zero.
  model_.Raw("s", onnx::TensorProto::FLOAT, {1}, "\x01");
  model_.Node("Resize", {"x", "s"}, {"y"});
  VTL::OnnxGraphImporter& importer = Start();
  importer.DetectLayout();
  importer.ConvertNode();
  importer.current = 1;
  EXPECT_TRUE(Throws([&] { Resolve(all_); }, VTL_ERROR_BAD_MODEL,
                     "Tensor s has 1 bytes of data, expected 4"));
  // The refusal comes before any removal, so the earlier node is still there.
  EXPECT_TRUE(graph_->HasOperation("s"));
}

TEST_F(OptionalInputs, Refusals) {
  model_.Input("x");
  // The value is not zero, so what fails is the type: the test for zeros handles float32 and
  // float16 but not int32.
  model_.Int32s("ints", onnx::TensorProto::INT32, {1}, {5});
  model_.Node("Resize", {"x", "ints"}, {"y"});
  // Five inputs against four slots and names; the count alone makes the node invalid.
  model_.Node("Resize", {"x", "x", "x", "x", "x"}, {"z"});
  Start().DetectLayout();
  EXPECT_TRUE(
      Throws([&] { Resolve(all_); }, VTL_ERROR_UNSUPPORTED_DATA, "Unsupported data type: int32"));
  importer_->current = 1;
  EXPECT_TRUE(
      Throws([&] { Resolve(all_); }, VTL_ERROR_BAD_MODEL, "Unexpected number of inputs: 5"));
}

}  // namespace
}  // namespace vtl_test
