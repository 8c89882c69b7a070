// The ONNX import driver through the exports: loaders, the node loop and its failures, the
// model header, caller-defined types.
#include <gtest/gtest.h>

#include "base/text_conversion.h"
#include "tests/support/log_capture.h"
#include "tests/support/onnx_builder.h"
#include "tests/support/status.h"
#include "tests/support/temp_dir.h"

namespace vtl_test {
namespace {

using Driver = OnnxImportTest;

// Node order is checked through the exact operation list: the input x comes first, then one
// operation per node, each named after its output. The list is compared again after the second
// load, so operations left over from the first format would show as extra names.
TEST_F(Driver, ImportsNodesInOrderInBothFormats) {
  model_.Input("x");
  model_.Node("Relu", {"x"}, {"r"});
  model_.Node("Add", {"r", "x"}, {"sum"});
  for (vtl_graph_format format : {VTL_GRAPH_FORMAT_ONNX_BUFFER, VTL_GRAPH_FORMAT_ONNX_TEXT}) {
    ASSERT_EQ(Load(format), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "r", "sum"}));
    EXPECT_EQ(TypeOf("r"), VTL_OP_RELU);
    const vtl_op_desc add = Describe("sum");
    EXPECT_EQ(add.op_type, VTL_OP_ADD);
    // Add gets its operands by handle, so this pair also fixes their order: r, the first name in
    // the node's input list, must be input1 and x must be input2.
    EXPECT_EQ(add.binary.input1, Op("r"));
    EXPECT_EQ(add.binary.input2, Op("x"));
  }
}

// The escaped bytes in the file names are UTF-8. The exported loader takes a UTF-16 path, so each
// path is converted first, and the extension alone tells the loader whether to expect binary or
// text, because no format is passed.
TEST_F(Driver, LoadsFilesByExtensionWithNonAsciiNames) {
  model_.Input("x");
  model_.Node("Relu", {"x"}, {"r"});
  TempDir dir;
  const auto binary = dir.Write("mod\xc3\xa8le-\xe6\xa8\xa1.onnx", model_.Binary());
  const auto text = dir.Write("mod\xc3\xa8le.onnxtxt", model_.Text());
  for (const auto& path : {binary, text}) {
    // The graph from the previous pass has to go before the loader writes a new handle into
    // graph_, or the old handle would be lost.
    Release();
    ASSERT_EQ(vtlLoadGraphFromFile(nullptr, VTL::Utf8ToUtf16(path.string()).c_str(), &graph_),
              VTL_OK)
        << vtlGetLastError();
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "r"}));
  }
  Release();
  // Neither file can parse. A lone 0xff byte has its continuation bit set, so it starts a varint
  // that never ends, and the text file opens a brace that it never closes.
  const auto bad_binary = dir.Write("bad\xc3\xa8.onnx", std::string("\xff"));
  const auto bad_text = dir.Write("bad.onnxtxt", std::string("graph {"));
  // The address of dir serves only as a recognisable non-null value and is never dereferenced. A
  // failed load must leave the output handle alone, so out still has to equal it after both
  // failures.
  vtl_graph untouched = reinterpret_cast<vtl_graph>(&dir);
  vtl_graph out = untouched;
  EXPECT_TRUE(
      Fails(vtlLoadGraphFromFile(nullptr, VTL::Utf8ToUtf16(bad_binary.string()).c_str(), &out),
            VTL_ERROR_BAD_MODEL, "Error reading file: " + bad_binary.string()));
  EXPECT_TRUE(
      Fails(vtlLoadGraphFromFile(nullptr, VTL::Utf8ToUtf16(bad_text.string()).c_str(), &out),
            VTL_ERROR_BAD_MODEL, "Error parsing file data"));
  EXPECT_EQ(out, untouched);
}

TEST_F(Driver, BufferParseFailures) {
  const char bytes[] = {'\xff', 'a', 'b'};  // no terminator
  vtl_graph out = nullptr;
  EXPECT_TRUE(Fails(
      vtlLoadGraphFromBuffer(nullptr, sizeof bytes, bytes, VTL_GRAPH_FORMAT_ONNX_BUFFER, &out),
      VTL_ERROR_BAD_MODEL, "Error parsing buffer data"));
  // Nine characters without a terminator. The expected message quotes the text back and must stop
  // right after the x, which holds only if the loader goes by the given size and not by a closing
  // zero.
  const char text[] = {'g', 'r', 'a', 'p', 'h', ' ', '{', '\n', 'x'};
  EXPECT_TRUE(
      Fails(vtlLoadGraphFromBuffer(nullptr, sizeof text, text, VTL_GRAPH_FORMAT_ONNX_TEXT, &out),
            VTL_ERROR_BAD_MODEL, "Error reading text protobuf:\ngraph {\nx"));
  EXPECT_EQ(out, nullptr);
}

TEST_F(Driver, GraphWithoutNodesIsRefused) {
  // Two shapes of an empty model give the same refusal: first one whose graph field is cleared
  // altogether, then one whose graph has an input but still no node.
  model_.model.clear_graph();
  EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_BAD_MODEL, "The graph has no nodes"));
  model_.Input("x");
  EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_BAD_MODEL, "The graph has no nodes"));
  EXPECT_EQ(graph_, nullptr);
}

// Each message starts with "Error parsing", the node's name and its operator type. The name is the
// first output if there is one, so most rows show y, while the row without outputs shows its node
// name n. The status of the underlying failure comes through unchanged: an unknown operator, a
// wrong input count and a failed lookup each keep their own code.
TEST_F(Driver, FailuresNameTheNodeAndKeepTheirStatus) {
  struct Case {
    const char* op;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    const char* node_name;
    vtl_status status;
    std::string message;
  } cases[] = {
      {"Foo",
       {"x"},
       {"y"},
       "",
       VTL_ERROR_NOT_IMPLEMENTED,
       "Error parsing y:Foo: Not implemented: Foo"},
      {"Abs",
       {"x"},
       {"y"},
       "",
       VTL_ERROR_NOT_IMPLEMENTED,
       "Error parsing y:Abs: Not implemented: Abs"},
      {"relu",
       {"x"},
       {"y"},
       "",
       VTL_ERROR_NOT_IMPLEMENTED,
       "Error parsing y:relu: Not implemented: relu"},
      {"Max",
       {"x", "x", "x"},
       {"y"},
       "",
       VTL_ERROR_BAD_PARAMETER,
       "Error parsing y:Max: Expected 2 inputs, got 3: x, x, x"},
      {"Relu",
       {"missing"},
       {},
       "n",
       VTL_ERROR_INTERNAL,
       "Error parsing n:Relu: Operation not found: missing. Ensure the graph is valid and "
       "topologically sorted"},
      // A duplicate name fails in the creation path.
      {"Relu",
       {"x"},
       {"x"},
       "",
       VTL_ERROR_INTERNAL,
       "Error parsing x:Relu: Operation is already in graph: x:Relu, prev: x:Placeholder"},
  };
  for (const Case& c : cases) {
    // A fresh builder for each row keeps the nodes of earlier rows out of the model. Otherwise the
    // first bad node would fail every later load as well.
    model_ = OnnxBuilder();
    model_.Input("x");
    model_.Node(c.op, c.inputs, c.outputs, c.node_name);
    EXPECT_TRUE(Fails(LoadBoth(), c.status, c.message)) << c.op;
    EXPECT_EQ(graph_, nullptr);
  }
}

// With no output to take a name from, the operation falls back to the node's own name, and the
// load still succeeds.
TEST_F(Driver, NodeWithoutOutputsIsNamedByItsName) {
  model_.Input("x");
  model_.Node("Relu", {"x"}, {}, "relu_node");
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "relu_node"}));
}

TEST_F(Driver, DropoutAndIdentityBecomeIdentity) {
  model_.Input("x");
  model_.Node("Dropout", {"x"}, {"d"});
  model_.Node("Identity", {"d"}, {"i"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(Describe("d").op_type, VTL_OP_IDENTITY);
  EXPECT_EQ(Describe("i").op_type, VTL_OP_IDENTITY);
  // Dropout is kept as an operation of its own and not folded away, so the second identity reads d
  // and not x.
  EXPECT_EQ(Describe("i").unary.input, Op("d"));
}

TEST_F(Driver, AttributeTypesAreCheckedBeforeTheTable) {
  const std::pair<int32_t, const char*> refused[] = {
      {onnx::AttributeProto::UNDEFINED, "undefined"},
      {onnx::AttributeProto::GRAPH, "graph"},
      {onnx::AttributeProto::TENSORS, "tensors"},
      {onnx::AttributeProto::GRAPHS, "graphs"},
      {onnx::AttributeProto::SPARSE_TENSOR, "sparse_tensor"},
      {onnx::AttributeProto::SPARSE_TENSORS, "sparse_tensors"},
      {13, "unknown(13)"},
      {14, "unknown(14)"},
  };
  for (const auto& [type, name] : refused) {
    model_ = OnnxBuilder();
    model_.Input("x");
    // Even an operator that nothing converts: the check comes first.
    AttrOfType(model_.Node("Foo", {"x"}, {"y"}), "a", type);
    // Foo alone would give a "Not implemented" error, as in the failure table above. Getting the
    // attribute error here proves that attributes are checked before the operator is looked up.
    // Codes 13 and 14 have no name in the importer and are reported by number.
    EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_INTERNAL,
                      std::string("Error parsing y:Foo: Unsupported attribute type: ") + name));
  }
  // A code the schema does not know reads as undefined from the binary form.
  model_ = OnnxBuilder();
  model_.Input("x");
  AttrOfType(model_.Node("Relu", {"x"}, {"y"}), "a", 99);
  // Only the binary format is loaded here. Its parser sets an enum value outside the schema aside
  // as an unknown field, so the attribute's type reads as its default.
  EXPECT_TRUE(Fails(Load(VTL_GRAPH_FORMAT_ONNX_BUFFER), VTL_ERROR_INTERNAL,
                    "Error parsing y:Relu: Unsupported attribute type: undefined"));

  model_ = OnnxBuilder();
  model_.Input("x");
  // One node carries all seven accepted kinds: float, int, string, tensor and the lists of floats,
  // ints and strings. Relu uses none of them, so this also shows that attributes an operator does
  // not need do not stop the load.
  onnx::NodeProto& node = model_.Node("Relu", {"x"}, {"y"});
  Attr(node, "f", 1.5f);
  Attr(node, "i", int64_t{2});
  Attr(node, "s", "text");
  Attr(node, "t", onnx::TensorProto());
  Attr(node, "fs", std::vector<float>{1.0f});
  Attr(node, "is", std::vector<int64_t>{1});
  Attr(node, "ss", std::vector<std::string>{"a"});
  EXPECT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
}

TEST_F(Driver, LogsTheModelHeaderAtInfo) {
  model_.Opset("com.example", 2);
  model_.model.set_producer_name("maker");
  model_.model.set_producer_version("1.0");
  model_.model.set_domain("org.test");
  model_.model.set_model_version(7);
  model_.model.set_doc_string("two\nlines");
  model_.Input("x");
  model_.Node("Relu", {"x"}, {"y"});
  {
    LogCapture log(VTL::LOG_INFO);
    ASSERT_EQ(Load(), VTL_OK) << vtlGetLastError();
    // The ir_version of 8 and the first opset, version 13 with an empty domain, are not set in
    // this test and come from the builder. The line break inside the description is logged as it
    // is, without escaping.
    EXPECT_EQ(log.Take(),
              "INFO: Model info: \n domain: org.test\n ir_version: 8\n producer_name: maker\n"
              " producer_version: 1.0\n version: 7\n description: two\nlines\n"
              " opset domain:  opset version: 13\n opset domain: com.example opset version: 2\n");
  }
  // The header is logged at info level, so with the threshold at warnings the same load must log
  // nothing.
  LogCapture log(VTL::LOG_WARN);
  ASSERT_EQ(Load(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(log.Take(), "");
}

TEST_F(Driver, WarnsOfFurtherOutputsWhenTheNameIsTaken) {
  model_.Input("x");
  model_.Node("Dropout", {"x"}, {"y", "mask"}, "drop");
  {
    LogCapture log(VTL::LOG_WARN);
    ASSERT_EQ(Load(), VTL_OK) << vtlGetLastError();
    // The warning uses the node's name, drop, although the operation itself is named y after the
    // first output. The second output, mask, does not become an operation, as the list below
    // shows.
    EXPECT_EQ(log.Take(), "WARN: Operation drop:Dropout has more than 1 output: [y, mask]\n");
  }
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "y"}));
  LogCapture log(VTL::LOG_ERROR);
  ASSERT_EQ(Load(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(log.Take(), "");
}

// Registers an operator type with two outputs for each test: output 0 repeats the data type and
// layout of the first input, and output 1 is int32 with layout C. The callback reads inputs[0]
// without looking at a count, so each OnnxTestOp node needs at least one input.
class CustomTypes : public OnnxImportTest {
 protected:
  CustomTypes() {
    const vtl_graph_op_type_spec spec{"OnnxTestOp", nullptr, [](const vtl_custom_op_context* c) {
                                        c->add_output(c->inputs[0].dtype, c->inputs[0].layout);
                                        c->add_output(VTL_DTYPE_INT32, VTL_LAYOUT_C);
                                      }};
    // A constructor cannot use ASSERT_EQ, which returns from the function, so a failed
    // registration is recorded and the test body still runs.
    EXPECT_EQ(vtlRegisterGraphOpType(nullptr, &spec, &type_), VTL_OK) << vtlGetLastError();
  }
  ~CustomTypes() override {
    // The graph may hold operations of the registered type, so it is released before the type is
    // unregistered.
    Release();
    vtlUnregisterGraphOpType(nullptr, type_);
  }
  vtl_op_type type_{};
};

TEST_F(CustomTypes, BecomeCallerDefinedOperations) {
  model_.Input("x");
  model_.Input("z");
  model_.Node("OnnxTestOp", {"x", "z"}, {"c:0"});
  model_.Node("Relu", {"c:0"}, {"r"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(TypeOf("c:0"), type_);
  // Both inputs reach the custom operation in node order, and its full output name, with the colon
  // and index, stays the operation's name, so Relu finds c:0 directly.
  EXPECT_EQ(InputsOf("c:0"), (std::vector<std::string>{"x", "z"}));
  EXPECT_EQ(InputsOf("r"), (std::vector<std::string>{"c:0"}));
}

TEST_F(CustomTypes, RefuseAttributes) {
  model_.Input("x");
  Attr(model_.Node("OnnxTestOp", {"x"}, {"c"}), "k", int64_t{1});
  EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_BAD_MODEL,
                    "Error parsing c:OnnxTestOp: Unexpected custom op attribute(s): k"));
  // The second attribute goes onto the same node, so the message must now list both names in the
  // order they were added.
  Attr(*model_.model.mutable_graph()->mutable_node(0), "j", 1.0f);
  EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_BAD_MODEL,
                    "Error parsing c:OnnxTestOp: Unexpected custom op attribute(s): k, j"));
}

TEST_F(CustomTypes, PortsSelectFurtherOutputs) {
  model_.Input("x");
  model_.Node("OnnxTestOp", {"x"}, {"c:0", "c:1"});
  model_.Node("Relu", {"c:1"}, {"r1"});
  model_.Node("Neg", {"c:1"}, {"n1"});
  model_.Node("Relu", {"c:00"}, {"r0"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  // A port is created when a node first reads it, just before that node, and is then shared: c:1
  // precedes r1, and n1 adds no second one. The name c:00 matches no operation, but its index
  // parses as 0, so it becomes a separate operation that carries the first output's type.
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "c:0", "c:1", "r1", "n1", "c:00", "r0"}));
  EXPECT_EQ(TypeOf("c:1"), VTL_OP_PORT);
  EXPECT_EQ(InputsOf("c:1"), (std::vector<std::string>{"c:0"}));
  EXPECT_EQ(InputsOf("n1"), (std::vector<std::string>{"c:1"}));
  EXPECT_EQ(Node("c:1")->op->GetOutputDataType(0), VTL_DTYPE_INT32);
  EXPECT_EQ(Node("c:00")->op->GetOutputDataType(0), VTL_DTYPE_FLOAT32);
}

TEST_F(CustomTypes, PortFailures) {
  // A reference that names no operation is split at its first colon. For d:1 the base d:0 is
  // looked up and missed, and for c:b:2 the rest, b:2, is not a number. An empty index fails the
  // same way, eleven digits overflow an int, and index 5 exceeds the two outputs of the type.
  const std::pair<std::string, std::string> cases[] = {
      {"d:1", "Operation not found: d:0. Ensure the graph is valid and topologically sorted"},
      {"c:b:2", "invalid stoi argument"},
      {"c:", "invalid stoi argument"},
      {"c:99999999999", "stoi argument out of range"},
      {"c:5", "Bad port index: 5, must less than: 2"},
  };
  for (const auto& [reference, message] : cases) {
    model_ = OnnxBuilder();
    model_.Input("x");
    model_.Node("OnnxTestOp", {"x"}, {"c:0"});
    model_.Node("Relu", {reference}, {"r"});
    const vtl_status status = LoadBoth();
    // The full message is compared, but the status only has to differ from success, since the
    // table does not list one per reference.
    EXPECT_EQ(vtlGetLastError(), "Error parsing r:Relu: " + message) << reference;
    EXPECT_NE(status, VTL_OK);
  }
}

}  // namespace
}  // namespace vtl_test
