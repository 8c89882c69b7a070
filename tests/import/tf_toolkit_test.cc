// The GraphDef converters' toolkit: inputs, forwarding, attributes, code translations, constants.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/handles.h"
#include "graph/graph.h"
#include "graph/op_desc.h"
#include "import/tf/tf_importer.h"
#include "tests/support/tf_builder.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

using VTL::GraphNode;
using VTL::TfGraphImporter;

// An importer over a builder's GraphDef, positioned on a node.
class TfToolkitTest : public testing::Test {
 protected:
  // Makes a new importer and sets the index of the node whose inputs and attributes it reads. It
  // converts nothing, so a test adds the operations of earlier nodes by hand. Calling it again
  // destroys the importer returned before, while graph_ stays the same.
  TfGraphImporter& At(int32_t index) {
    importer_ = std::make_unique<TfGraphImporter>(g_.def, graph_);
    importer_->current = index;
    return *importer_;
  }
  // Derives the size from the data: 8 bytes of float32 give 2 elements, 2 bytes of float16 give 1.
  // Without data the shape still says 1, which makes a constant that claims an element but has no
  // bytes.
  GraphNode* Const(TfGraphImporter& importer, const std::string& name, vtl_dtype dtype,
                   const std::vector<uint8_t>& bytes) {
    const uint32_t element_size = dtype == VTL_DTYPE_FLOAT16 ? 2 : 4;
    const uint32_t count = static_cast<uint32_t>(bytes.size() / element_size);
    return importer.AddConstOperation(name, dtype, VTL_LAYOUT_C, {count ? count : 1}, bytes);
  }
  // Adds the operation through the importer, which makes the node known to it for forwarding.
  // ForwardingNeedsBothNodesKnown shows what happens to one created in the graph directly.
  GraphNode* Relu(TfGraphImporter& importer, const std::string& name, GraphNode* input) {
    vtl_op_desc desc = VTL::MakeDesc(VTL_OP_RELU, name);
    desc.unary.input = VTL::ToHandle(input->op.get());
    return importer.AddOperation(desc);
  }

  // Members are destroyed in reverse order, so the importer, declared last, goes before the
  // GraphDef and the graph it was built from.
  TfGraph g_;
  VTL::Graph graph_;
  std::unique_ptr<TfGraphImporter> importer_;
};

// A reference to an output of a redirected node sees the node it was redirected to.
TEST_F(TfToolkitTest, OutputReferencesResolveThroughForwarding) {
  g_.Node("k", "Const");
  g_.Node("r", "Relu");
  // Names r in both ways, as an output reference and as a plain node.
  g_.Node("user", "Tanh", {"r:0", "r"});
  TfGraphImporter& importer = At(2);
  GraphNode* k = Const(importer, "k", VTL_DTYPE_FLOAT32, BytesOf<float>({1, 2}));
  GraphNode* r = Relu(importer, "r", k);
  GraphNode* bound = Relu(importer, "r/bound", r);
  importer.ForwardNode(r, bound);
  // Both inputs end at bound: the plain name gives bound itself, and r:0 gives a port that keeps
  // the name from the GraphDef but reads bound.
  const std::vector<GraphNode*> inputs = importer.GetInputs(2);
  GraphNode* port = graph_.FindNode("r:0");
  EXPECT_EQ(port->op->GetType(), VTL_OP_PORT);
  EXPECT_EQ(port->inputs, std::vector<GraphNode*>{bound});
  EXPECT_EQ(inputs, (std::vector<GraphNode*>{port, bound}));
}

TEST_F(TfToolkitTest, ForwardingNeedsBothNodesKnown) {
  g_.Node("k", "Const");
  TfGraphImporter& importer = At(0);
  GraphNode* k = Const(importer, "k", VTL_DTYPE_FLOAT32, BytesOf<float>({1}));
  const std::string name = "stranger";
  vtl_op_desc desc = VTL::MakeDesc(VTL_OP_RELU, name);
  desc.unary.input = VTL::ToHandle(k->op.get());
  // Created in the graph without the importer, so the graph has the node but the importer has no
  // entry for it. Each direction of the forwarding is refused with its own message.
  GraphNode* stranger = graph_.GetNode(VTL::CreateOperationFromDesc(graph_, desc));
  EXPECT_TRUE(Throws([&] { importer.ForwardNode(stranger, k); }, VTL_ERROR_INTERNAL,
                     "Could not forward node: [from] stranger not found"));
  EXPECT_TRUE(Throws([&] { importer.ForwardNode(k, stranger); }, VTL_ERROR_INTERNAL,
                     "Could not forward node: [to] stranger not found"));
}

TEST_F(TfToolkitTest, Attributes) {
  // The numbers sit at the edge of int32: -2^31 is the lowest value that fits, and 2^31 is one
  // more than the highest.
  g_.Node("n", "Any")
      .String("text", "7")
      .Int("big", int64_t{1} << 31)
      .Int("small", -(int64_t{1} << 31))
      .Ints("strides", {1, 2})
      .Ints("wide", {int64_t{1} << 31})
      .Int("not_a_list", 4);
  TfGraphImporter& importer = At(0);
  EXPECT_EQ(importer.FindAttribute("missing"), nullptr);
  EXPECT_TRUE(Throws([&] { importer.GetAttribute("missing"); }, VTL_ERROR_INTERNAL,
                     "Attribute not found: missing"));
  // Another kind than the one read gives that kind's default.
  EXPECT_EQ(importer.GetAttribute("text").i(), 0);
  EXPECT_EQ(importer.GetInt32Attribute("small"), std::numeric_limits<int32_t>::min());
  EXPECT_TRUE(Throws([&] { importer.GetInt32Attribute("big"); }, VTL_ERROR_INTERNAL,
                     "Could not apply narrow cast for 2147483648"));
  EXPECT_EQ(importer.GetInt32ListAttribute("strides", 2), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(Throws([&] { importer.GetInt32ListAttribute("strides", 3); }, VTL_ERROR_BAD_PARAMETER,
                     "Bad strides parameter: 2"));
  // Reading a single number as a list gives an empty list, so the error reports 0 elements and not
  // a wrong kind.
  EXPECT_TRUE(Throws([&] { importer.GetInt32ListAttribute("not_a_list", 3); },
                     VTL_ERROR_BAD_PARAMETER, "Bad not_a_list parameter: 0"));
  EXPECT_TRUE(Throws([&] { importer.GetInt32ListAttribute("wide", 1); }, VTL_ERROR_INTERNAL,
                     "Could not apply narrow cast for 2147483648"));
  // Only absence is forgiven here: a list that exists must still have the expected length.
  EXPECT_TRUE(importer.FindInt32ListAttribute("missing", 3).empty());
  EXPECT_TRUE(Throws([&] { importer.FindInt32ListAttribute("strides", 3); },
                     VTL_ERROR_BAD_PARAMETER, "Bad strides parameter: 2"));
}

TEST(TfCodesTest, PaddingsFormatsAndDataTypes) {
  // SAME places the odd element of an uneven padding at the end, so a total of 3 is split into 1
  // before and 2 after.
  EXPECT_EQ(VTL::ParsePadding("SAME"), VTL_PADDING_SAME_UPPER);
  EXPECT_EQ(VTL::ParsePadding("VALID"), VTL_PADDING_VALID);
  EXPECT_EQ(VTL::ParsePadding("EXPLICIT"), VTL_PADDING_EXPLICIT);
  EXPECT_TRUE(
      Throws([] { VTL::ParsePadding("same"); }, VTL_ERROR_INTERNAL, "Unknown padding: same"));
  EXPECT_EQ(VTL::ParseDataFormat("NHWC"), VTL_LAYOUT_NHWC);
  EXPECT_EQ(VTL::ParseDataFormat("NCHW"), VTL_LAYOUT_NCHW);
  EXPECT_TRUE(Throws([] { VTL::ParseDataFormat("NCDHW"); }, VTL_ERROR_UNSUPPORTED_DATA,
                     "Unsupported data format: NCDHW"));
  EXPECT_EQ(VTL::FromTfDataType(tensorflow::DT_FLOAT), VTL_DTYPE_FLOAT32);
  EXPECT_EQ(VTL::FromTfDataType(tensorflow::DT_INT32), VTL_DTYPE_INT32);
  EXPECT_EQ(VTL::FromTfDataType(tensorflow::DT_HALF), VTL_DTYPE_FLOAT16);
  for (int32_t type : {0, 2, 9, 101})
    EXPECT_TRUE(Throws([&] { VTL::FromTfDataType(type); }, VTL_ERROR_INTERNAL,
                       "Unsupported TF data type: " + std::to_string(type)));
}

TEST(TfCodesTest, ShapesListsAndLayouts) {
  EXPECT_EQ(VTL::FromTfShape(MakeShape({-1, 224, 224, 3})),
            (std::vector<uint32_t>{0, 224, 224, 3}));
  // 4294967295 is 2^32 - 1, the largest size that fits; one more is refused instead of wrapping to
  // 0.
  EXPECT_EQ(VTL::FromTfShape(MakeShape({4294967295})), std::vector<uint32_t>{4294967295u});
  EXPECT_TRUE(Throws([] { VTL::FromTfShape(MakeShape({4294967296})); }, VTL_ERROR_INTERNAL,
                     "Could not apply narrow cast for 4294967296"));
  tensorflow::TensorShapeProto unknown;
  unknown.set_unknown_rank(true);
  // An unknown rank gives the same empty list as a scalar, so a caller cannot tell the two apart
  // from the result.
  EXPECT_TRUE(VTL::FromTfShape(unknown).empty());

  tensorflow::AttrValue::ListValue list;
  for (int64_t v : {int64_t{-2147483648}, int64_t{2147483647}}) list.add_i(v);
  // The lowest int32 is written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(VTL::ToInt32Vector(list), (std::vector<int32_t>{-2147483647 - 1, 2147483647}));
  list.add_i(int64_t{-2147483649});
  EXPECT_TRUE(Throws([&] { VTL::ToInt32Vector(list); }, VTL_ERROR_INTERNAL,
                     "Could not apply narrow cast for -2147483649"));

  const std::pair<std::vector<uint32_t>, vtl_layout> layouts[] = {{{}, VTL_LAYOUT_SCALAR},
                                                                  {{3}, VTL_LAYOUT_C},
                                                                  {{2, 3}, VTL_LAYOUT_HW},
                                                                  {{1, 2, 2, 3}, VTL_LAYOUT_OIHW}};
  // The layout passed in is used only for four axes; the shorter shapes get the same layout
  // whatever it is.
  for (const auto& [dims, layout] : layouts)
    EXPECT_EQ(VTL::LayoutFromShape(dims, VTL_LAYOUT_OIHW), layout);
  EXPECT_TRUE(Throws(
      [] {
        // Signed sizes are accepted too, and the message prints -2 as it stands.
        VTL::LayoutFromShape(std::vector<int32_t>{1, -2, 3}, VTL_LAYOUT_NHWC);
      },
      VTL_ERROR_INTERNAL, "Unknown data layout, shape: 1, -2, 3"));

  int32_t axes[5] = {};
  // Copies no more than the five entries that fit but returns the full count of 7, from which a
  // caller can see that the list was too long.
  EXPECT_EQ(VTL::CopyAxes({1, 2, 3, 4, 5, 6, 7}, axes), 7u);
  EXPECT_EQ(axes[4], 5);
}

TEST_F(TfToolkitTest, ConstantData) {
  g_.Node("n", "Any");
  TfGraphImporter& importer = At(0);
  GraphNode* ints = importer.AddInt32ConstOperation("ints", {3, -1});
  EXPECT_EQ(ints->op->GetOutputLayout(0), VTL_LAYOUT_C);
  EXPECT_EQ(VTL::GetConstData(*ints), BytesOf<int32_t>({3, -1}));
  EXPECT_EQ(VTL::GetConstInt32Data(*ints), (std::vector<int32_t>{3, -1}));
  // The same four bytes are read as unsigned without a range check, so -1 becomes 2^32 - 1.
  EXPECT_EQ(VTL::GetConstUint32Data(*ints), (std::vector<uint32_t>{3, 4294967295u}));
  // An integer constant is converted by value: 3 becomes 3.0 and its bits are not taken as a
  // float.
  EXPECT_EQ(VTL::GetConstFirstAsFloat(*ints), 3.0f);
  // In 0x3E00 the exponent bits are 15, equal to the bias, which gives a factor of 1. The fraction
  // is 512 of 1024, so the value is 1 + 0.5 = 1.5.
  GraphNode* half = Const(importer, "half", VTL_DTYPE_FLOAT16, BytesOf<uint16_t>({0x3E00}));
  EXPECT_EQ(VTL::GetConstFirstAsFloat(*half), 1.5f);
  GraphNode* single = Const(importer, "single", VTL_DTYPE_FLOAT32, BytesOf<float>({-0.25f}));
  EXPECT_EQ(VTL::GetConstFirstAsFloat(*single), -0.25f);
  // Const gives this node a shape of one element, so the error must come from the missing bytes
  // and not from the shape.
  GraphNode* empty = Const(importer, "empty", VTL_DTYPE_FLOAT32, {});
  EXPECT_TRUE(Throws([&] { VTL::GetConstFirstAsFloat(*empty); }, VTL_ERROR_INTERNAL,
                     "Input data is empty"));
  GraphNode* relu = Relu(importer, "relu", single);
  EXPECT_TRUE(Throws([&] { VTL::GetConstInt32Data(*relu); }, VTL_ERROR_INTERNAL,
                     "Requested params for Const, having params for Relu"));
}

// A replaced constant leaves only when nothing in the graph and no later node consumes it.
TEST_F(TfToolkitTest, UnusedConstantsLeave) {
  g_.Node("used", "Const");
  g_.Node("later", "Const");
  g_.Node("free", "Const");
  g_.Node("consumer", "Relu", {"used"});
  g_.Node("slice", "Any");
  // Refers to later by an output reference, which must count as a use just like the plain name.
  g_.Node("after", "Relu", {"later:0"});
  TfGraphImporter& importer = At(0);
  GraphNode* used = Const(importer, "used", VTL_DTYPE_FLOAT32, BytesOf<float>({1}));
  GraphNode* later = Const(importer, "later", VTL_DTYPE_FLOAT32, BytesOf<float>({1}));
  GraphNode* free = Const(importer, "free", VTL_DTYPE_FLOAT32, BytesOf<float>({1}));
  Relu(importer, "consumer", used);
  // Moves to the node slice. The consumer of used now lies behind it and is found in the graph;
  // after lies ahead and is found only in the GraphDef.
  importer.current = 4;
  EXPECT_FALSE(importer.RemoveUnusedConstant(used));
  EXPECT_FALSE(importer.RemoveUnusedConstant(later));
  EXPECT_TRUE(importer.RemoveUnusedConstant(free));
  EXPECT_FALSE(graph_.HasOperation("free"));
  EXPECT_TRUE(graph_.HasOperation("used"));
  EXPECT_TRUE(graph_.HasOperation("later"));
  // The importer's own entry has to go with the operation. The pointer serves only as a key here,
  // and nothing is read through it.
  EXPECT_FALSE(importer.forwarding.contains(free));
  // What remains is used, later and consumer.
  EXPECT_EQ(graph_.order.size(), 3u);
}

}  // namespace
}  // namespace vtl_test
