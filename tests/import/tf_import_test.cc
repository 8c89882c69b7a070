// The GraphDef import driver: loaders, the node loop, the operation table and custom types.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/handles.h"
#include "base/text_conversion.h"
#include "graph/graph.h"
#include "import/tf/tf_importer.h"
#include "ops/params.h"
#include "tests/support/status.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tf_builder.h"

namespace vtl_test {
namespace {

// Hands back the status without checking it, so that the tests of refusals can use it too. The
// wide copy of the path must live until the call returns, since only a pointer to its characters
// is passed.
vtl_status LoadFile(const std::filesystem::path& path, vtl_graph* graph) {
  const std::wstring wide = VTL::Utf8ToUtf16(path.string());
  return vtlLoadGraphFromFile(nullptr, wide.c_str(), graph);
}

// The graph is refused in both buffer formats with that status and message.
testing::AssertionResult RefusedInBothFormats(const TfGraph& g, vtl_status status,
                                              const std::string& message) {
  // Stops at the first format that differs and adds its number to the failure text. Besides status
  // and message it demands that the handle stays null, so that a refused load never hands out a
  // graph.
  for (vtl_graph_format format : kTfFormats) {
    TfLoaded loaded(g.def, format);
    testing::AssertionResult result = Fails(loaded.status, status, message);
    if (!result) return result << " (format " << static_cast<int32_t>(format) << ")";
    if (loaded.graph) return testing::AssertionFailure() << "a graph was returned";
  }
  return testing::AssertionSuccess();
}

// Two constants through the elementwise families.
TfGraph SmallGraph() {
  // The nodes stand in topological order, which the importer needs. Tests append their own node
  // and let it read a, b or out.
  TfGraph g;
  g.FloatConst("a", {2}, {1.0f, 2.0f});
  g.FloatConst("b", {2}, {3.0f, 4.0f});
  g.Node("sum", "AddV2", {"a", "b"});
  g.Node("out", "Relu", {"sum"});
  return g;
}

TEST(TfImportTest, FilesAndBuffersOfBothFormatsLoad) {
  const TfGraph g = SmallGraph();
  TempDir dir;
  // LoadFile passes no format, unlike the buffer loader below, so the loader has to find out from
  // the file itself which of the two it has.
  const std::filesystem::path files[] = {dir.Write("m.pb", g.Binary()),
                                         dir.Write("m.pbtxt", g.Text())};
  for (const auto& path : files) {
    vtl_graph graph = nullptr;
    ASSERT_EQ(LoadFile(path, &graph), VTL_OK) << path << ": " << vtlGetLastError();
    EXPECT_EQ(Operations(graph).size(), 4u);
    // A graph loaded through the plain call belongs to the caller and has to be released by hand.
    vtlReleaseGraph(graph);
  }
  for (vtl_graph_format format : kTfFormats) {
    TfLoaded loaded(g.def, format);
    ASSERT_EQ(loaded.status, VTL_OK) << vtlGetLastError();
    std::vector<std::string> names;
    for (vtl_op op : Operations(loaded.graph)) names.push_back(VTL::FromHandle(op)->GetName());
    // The operations keep the order of the nodes in the GraphDef.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "sum", "out"}));
    EXPECT_EQ(VTL::FromHandle(FindOperation(loaded.graph, "sum"))->GetType(), VTL_OP_ADD);
  }
}

TEST(TfImportTest, LoaderRefusals) {
  TempDir dir;
  // A protobuf field tag is a variable-length number whose bytes have the high bit set while more
  // follow. All three bytes have it set, so the data ends inside the first tag.
  const auto not_a_graph = dir.Write("bad.pb", std::string("\xff\xff\xff", 3));
  // The braces and the quotes are right, but nam is no field of a node, so the parser refuses the
  // text.
  const auto bad_text = dir.Write("bad.pbtxt", std::string("node { nam: \"a\" }"));
  // No bytes at all are a valid encoding of an empty message in both formats. The parser accepts
  // these files, and they fail only for having no nodes.
  const auto empty_pb = dir.Write("empty.pb", std::string());
  const auto empty_pbtxt = dir.Write("empty.pbtxt", std::string());
  struct Case {
    std::filesystem::path path;
    vtl_status status;
    std::string message;
  } cases[] = {
      {not_a_graph, VTL_ERROR_BAD_MODEL, "Error reading file: " + not_a_graph.string()},
      {bad_text, VTL_ERROR_BAD_MODEL, "Error parsing file data"},
      {empty_pb, VTL_ERROR_BAD_MODEL, "The graph has no nodes"},
      {empty_pbtxt, VTL_ERROR_BAD_MODEL, "The graph has no nodes"},
  };
  for (const Case& c : cases) {
    // The output starts as a marker that is never dereferenced. A refused load must leave the
    // caller's variable as it was and not even set it to null.
    vtl_graph graph = reinterpret_cast<vtl_graph>(0x1);
    EXPECT_TRUE(Fails(LoadFile(c.path, &graph), c.status, c.message)) << c.path;
    EXPECT_EQ(graph, reinterpret_cast<vtl_graph>(0x1));
  }

  EXPECT_TRUE(Fails(TfLoaded(std::string(), VTL_GRAPH_FORMAT_TF_BUFFER).status, VTL_ERROR_BAD_MODEL,
                    "The graph has no nodes"));
  EXPECT_TRUE(Fails(TfLoaded(std::string(), VTL_GRAPH_FORMAT_TF_TEXT).status, VTL_ERROR_BAD_MODEL,
                    "The graph has no nodes"));
  EXPECT_TRUE(Fails(TfLoaded(std::string("\xff\xff", 2), VTL_GRAPH_FORMAT_TF_BUFFER).status,
                    VTL_ERROR_BAD_MODEL, "Error parsing buffer data"));
  // The value after op: is missing. For text in a buffer the message repeats the whole input,
  // whereas the text file above gets a fixed message.
  const std::string text = "node { name: \"a\" op: }";
  EXPECT_TRUE(Fails(TfLoaded(text, VTL_GRAPH_FORMAT_TF_TEXT).status, VTL_ERROR_BAD_MODEL,
                    "Error reading text protobuf:\n" + text));
}

// A socket exists and is no directory, but no stream opens it.
TEST(TfImportTest, AFileThatDoesNotOpenIsRefused) {
  // Both extensions are tried, so that the readers of both formats are shown to report a file that
  // cannot be opened in the same way.
  TempDir dir;
  for (const char* name : {"socket.pb", "socket.pbtxt"}) {
    const std::filesystem::path path = dir.path() / name;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds keeps a terminating zero, because the structure
    // was zeroed first. A longer path would be cut, the socket would get another name and the load
    // would not meet it.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding is what creates the entry in the file system; a socket that is only opened has no
    // path. It is an ASSERT because the load is pointless without it.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    vtl_graph graph = nullptr;
    EXPECT_TRUE(Fails(LoadFile(path, &graph), VTL_ERROR_FILE_NOT_FOUND,
                      "Unable to open file: " + path.string()));
    // Closing leaves the entry in the directory, so the check above does not depend on when the
    // socket is closed.
    close(fd);
  }
}

// A size beyond the parser's signed count is refused before any byte is read: 2^31 hit a fatal
// error of the parser and 2^32 parsed an empty prefix.
TEST(TfImportTest, ABufferSizeBeyondTheParsersCountIsRefused) {
  const char byte = 0;
  // The largest signed 32-bit count is 2^31 - 1. The first size is one above it and would turn
  // negative, and the second has 32 zero bits at its low end and would turn into 0. Only one real
  // byte stands behind the pointer, so the refusal has to come from the size alone.
  for (uint64_t size : {uint64_t{1} << 31, uint64_t{1} << 32}) {
    vtl_graph graph = nullptr;
    EXPECT_TRUE(
        Fails(vtlLoadGraphFromBuffer(nullptr, size, &byte, VTL_GRAPH_FORMAT_TF_BUFFER, &graph),
              VTL_ERROR_BAD_PARAMETER, "Bad size parameter: " + std::to_string(size)));
  }
}

// Without a depth limit the text parser recursed once per level and overflowed the stack.
TEST(TfImportTest, DeeplyNestedTextIsRefused) {
  // The field args has the type of the message that contains it, so it can be nested without end.
  // The two loops open and close 10000 levels each; with the braces balanced, depth is the only
  // reason to refuse the text.
  std::string text = "node { name: \"a\" op: \"Relu\" experimental_type { ";
  for (int i = 0; i < 10000; ++i) text += "args { ";
  for (int i = 0; i < 10000; ++i) text += "} ";
  text += "} }";
  EXPECT_TRUE(Fails(TfLoaded(text, VTL_GRAPH_FORMAT_TF_TEXT).status, VTL_ERROR_BAD_MODEL,
                    "Error reading text protobuf:\n" + text));
}

// What producers write beside the nodes the importer reads.
TEST(TfImportTest, ATextWithEveryPartOfTheSchemaParses) {
  // Only the two nodes at the top level become operations. Functions, gradients and versions must
  // parse but add nothing, not even the node r inside function f. The constant x has two elements
  // and one float_val, TensorFlow's short form in which the last value fills the rest.
  const std::string text = R"(
node {
  name: "x"
  op: "Const"
  device: "/device:CPU:0"
  attr { key: "dtype" value { type: DT_FLOAT } }
  attr { key: "value" value { tensor { dtype: DT_FLOAT tensor_shape { dim { size: 2 } } float_val: 1 } } }
  attr { key: "_output_shapes" value { list { shape { dim { size: 2 } } } } }
  experimental_debug_info { original_node_names: "x0" original_func_names: "f" }
  experimental_type { type_id: TFT_PRODUCT args { type_id: TFT_TENSOR args { type_id: TFT_FLOAT } } }
}
node { name: "y" op: "Relu" input: "x" }
library {
  function {
    signature {
      name: "f"
      input_arg { name: "h" type: DT_RESOURCE handle_data { dtype: DT_FLOAT shape { unknown_rank: true } } }
      output_arg { name: "o" type_attr: "T" experimental_full_type { type_id: TFT_TENSOR } }
      attr { name: "T" type: "type" default_value { type: DT_FLOAT } allowed_values { list { type: DT_FLOAT type: DT_HALF_REF } } }
      deprecation { version: 3 explanation: "old" }
      is_stateful: true
    }
    attr { key: "_noinline" value { b: true } }
    arg_attr { key: 0 value { attr { key: "_shape" value { list { shape { dim { size: 1 } } } } } } }
    resource_arg_unique_id { key: 0 value: 7 }
    node_def { name: "r" op: "ReadVariableOp" input: "h" attr { key: "dtype" value { type: DT_FLOAT } } }
    ret { key: "o" value: "r:value:0" }
    control_ret { key: "c" value: "r" }
  }
  gradient { function_name: "f" gradient_func: "g" }
  registered_gradients { gradient_func: "g" registered_op_type: "Op" }
}
versions { producer: 1205 min_consumer: 12 bad_consumers: 3 }
)";
  TempDir dir;
  vtl_graph graph = nullptr;
  ASSERT_EQ(LoadFile(dir.Write("full.pbtxt", text), &graph), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(Operations(graph).size(), 2u);
  vtlReleaseGraph(graph);
}

TEST(TfImportTest, UnknownOperationsNameTheNodeAndItsType) {
  // The name must match the table exactly. "add" fails although Add is known, because case counts,
  // and "LogicalAnd" fails because the table spells that name Logical_and.
  const struct { const char* op; } cases[] = {{"Frobnicate"}, {"add"}, {"LogicalAnd"}};
  for (const auto& c : cases) {
    TfGraph g = SmallGraph();
    // The slash belongs to the node's name, and the message has to show the name whole.
    g.Node("scope/n", c.op, {"out"});
    EXPECT_TRUE(RefusedInBothFormats(
        g, VTL_ERROR_NOT_IMPLEMENTED,
        std::string("Error parsing scope/n:") + c.op + ": Not implemented: " + c.op));
  }
}

TEST(TfImportTest, TheTableHoldsSeventyNineOperations) {
  const auto& table = VTL::TfOpConverters();
  // A guard on the size of the table: adding or removing an operation means changing this number
  // and the name of the test.
  EXPECT_EQ(table.size(), 79u);
  // Names that share a converter.
  EXPECT_EQ(table.at("Add"), table.at("AddV2"));
  // Both names lead to the same converter, so a change made for one of them reaches the other too.
  EXPECT_EQ(table.at("Pad"), table.at("MirrorPad"));
  for (const char* name : {"Logical_and", "Logical_not", "Logical_or", "Logical_xor"})
    EXPECT_TRUE(table.contains(name)) << name;
}

TEST(TfImportTest, FailuresOfInputResolutionCarryThePrefix) {
  // The expected texts show how a reference is read. A control input such as ^b counts as an
  // input, so Relu sees two. The part after the colon must be a number that fits an int, which
  // 99999999999 does not. For missing:1 the message names the node without its index, and a:1 is
  // refused because a has one output, index 0.
  struct Case {
    std::vector<std::string> inputs;
    vtl_status status;
    std::string message;
  } cases[] = {
      {{"a", "b"}, VTL_ERROR_INTERNAL, "Expected 1 inputs, got 2: a, b"},
      {{"a", "^b"}, VTL_ERROR_INTERNAL, "Expected 1 inputs, got 2: a, ^b"},
      {{"later"},
       VTL_ERROR_INTERNAL,
       "Operation not found: later. Ensure the graph is valid and topologically sorted"},
      {{"missing:1"},
       VTL_ERROR_INTERNAL,
       "Operation not found: missing. Ensure the graph is valid and topologically sorted"},
      {{"a:x"}, VTL_ERROR_INTERNAL, "invalid stoi argument"},
      {{"a:99999999999"}, VTL_ERROR_INTERNAL, "stoi argument out of range"},
      {{"a:1"}, VTL_ERROR_BAD_PARAMETER, "Bad port index: 1, must less than: 1"},
  };
  for (const Case& c : cases) {
    TfGraph g;
    g.FloatConst("a", {2}, {1.0f, 2.0f});
    g.FloatConst("b", {2}, {1.0f, 2.0f});
    // This node stands before later, so a node that exists further on fails just like one that
    // does not exist: inputs are looked up while the nodes are being read.
    g.Node("r", "Relu", c.inputs);
    g.FloatConst("later", {2}, {1.0f, 2.0f});
    EXPECT_TRUE(RefusedInBothFormats(g, c.status, "Error parsing r:Relu: " + c.message))
        << c.message;
  }
}

TEST(TfImportTest, OutputReferencesBecomePortsMadeOnce) {
  TfGraph g;
  g.FloatConst("a", {2}, {1.0f, 2.0f});
  g.Node("r", "Relu", {"a:0"});
  g.Node("t", "Tanh", {"a:0"});
  for (vtl_graph_format format : kTfFormats) {
    TfLoaded loaded(g.def, format);
    ASSERT_EQ(loaded.status, VTL_OK) << vtlGetLastError();
    VTL::Graph& graph = *VTL::FromHandle(loaded.graph);
    // Three nodes give four operations: the first use of a:0 adds a port, and the second use finds
    // it by name.
    ASSERT_EQ(graph.order.size(), 4u);
    VTL::GraphNode* port = graph.FindNode("a:0");
    EXPECT_EQ(port->op->GetType(), VTL_OP_PORT);
    // The port reads a, and both consumers read the port, so neither has a directly as its input.
    EXPECT_EQ(port->inputs, std::vector<VTL::GraphNode*>{graph.FindNode("a")});
    EXPECT_EQ(graph.FindNode("r")->inputs, std::vector<VTL::GraphNode*>{port});
    EXPECT_EQ(graph.FindNode("t")->inputs, std::vector<VTL::GraphNode*>{port});
  }
}

// Caller-registered types: what each callback call saw.
int custom_calls = 0;
// The callback is registered as a plain function and keeps nothing itself, so it reports through
// these two variables. Tests must reset the counter before they rely on it.
uint64_t custom_inputs_seen = 0;
// Describes one output, a float32 vector. Its layout C has one axis, which fits the single size in
// the _output_shapes used by the test that loads.
void OneFloatOutput(const vtl_custom_op_context* context) {
  ++custom_calls;
  custom_inputs_seen = context->num_inputs;
  context->add_output(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C);
}

// Registers the type before each test and removes it afterwards, so the name is free again when
// the next test registers it.
class TfCustomTypeTest : public testing::Test {
 protected:
  TfCustomTypeTest() {
    vtl_graph_op_type_spec spec{"TfTestOp", nullptr, OneFloatOutput};
    EXPECT_EQ(vtlRegisterGraphOpType(nullptr, &spec, &type_), VTL_OK) << vtlGetLastError();
    // Clears what an earlier test left in the counter.
    custom_calls = 0;
  }
  ~TfCustomTypeTest() override { vtlUnregisterGraphOpType(nullptr, type_); }

  vtl_op_type type_{};
};

TEST_F(TfCustomTypeTest, ANodeOfARegisteredTypeBecomesItsOperation) {
  TfGraph g = SmallGraph();
  // _output_shapes is accepted on a custom node as long as no other attribute stands beside it.
  g.Node("c", "TfTestOp", {"a", "out"}).Shapes("_output_shapes", {{2}});
  // Shows that the new operation is known to the importer by its name and can feed a later node.
  g.Node("after", "Relu", {"c"});
  for (vtl_graph_format format : kTfFormats) {
    // Reset for each format, so that the count of 1 below holds for a single load and not for the
    // sum of two.
    custom_calls = 0;
    TfLoaded loaded(g.def, format);
    ASSERT_EQ(loaded.status, VTL_OK) << vtlGetLastError();
    vtl_op op = FindOperation(loaded.graph, "c");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(VTL::FromHandle(op)->GetType(), type_);
    EXPECT_EQ(custom_calls, 1);
    EXPECT_EQ(custom_inputs_seen, 2u);
  }
}

TEST_F(TfCustomTypeTest, AttributesOtherThanOutputShapesAreRefused) {
  TfGraph one = SmallGraph();
  one.Node("c", "TfTestOp", {"a"}).Int("k", 1);
  EXPECT_TRUE(RefusedInBothFormats(
      one, VTL_ERROR_BAD_MODEL, "Error parsing c:TfTestOp: Unexpected custom op attribute(s): k"));
  TfGraph two = SmallGraph();
  // Once k makes the node unacceptable, the message lists _output_shapes as well, although that
  // attribute alone would pass.
  two.Node("c", "TfTestOp", {"a"}).Int("k", 1).Shapes("_output_shapes", {{2}});
  TfLoaded loaded(two.def, VTL_GRAPH_FORMAT_TF_BUFFER);
  ASSERT_EQ(loaded.status, VTL_ERROR_BAD_MODEL);
  const std::string message = vtlGetLastError();
  const std::string head = "Error parsing c:TfTestOp: Unexpected custom op attribute(s): ";
  // Attributes are kept in a protobuf map, whose order is not defined, so either order is
  // accepted. RefusedInBothFormats compares one fixed text and could not express this.
  EXPECT_TRUE(message == head + "k, _output_shapes" || message == head + "_output_shapes, k")
      << message;
  // The attributes are checked before the callback runs, so none of the refused loads has called
  // it.
  EXPECT_EQ(custom_calls, 0);
}

TEST(TfImportTest, AVariableTakesTheAssignAfterIt) {
  TfGraph g;
  // The initial value must come before the variable, because the importer looks it up while it
  // handles v and not when it reaches the Assign.
  g.FloatConst("v/initial_value", {2}, {1.0f, 2.0f});
  g.Node("v", "VariableV2").Type("dtype", tensorflow::DT_FLOAT).Shape("shape", {2});
  // Has to be the very next node. The importer takes it together with v, so it yields no
  // operation: four nodes give three operations.
  g.Node("v/Assign", "Assign", {"v", "v/initial_value"});
  g.Node("r", "Relu", {"v"});
  for (vtl_graph_format format : kTfFormats) {
    TfLoaded loaded(g.def, format);
    ASSERT_EQ(loaded.status, VTL_OK) << vtlGetLastError();
    VTL::Graph& graph = *VTL::FromHandle(loaded.graph);
    ASSERT_EQ(graph.order.size(), 3u);
    VTL::GraphNode* variable = graph.FindNode("v");
    EXPECT_EQ(variable->op->GetType(), VTL_OP_VARIABLE);
    // The node v lists no inputs. Its one input here is the second input of the Assign.
    EXPECT_EQ(variable->inputs, std::vector<VTL::GraphNode*>{graph.FindNode("v/initial_value")});
    EXPECT_FALSE(graph.HasOperation("v/Assign"));
    // A later reader of v gets the variable itself.
    EXPECT_EQ(graph.FindNode("r")->inputs, std::vector<VTL::GraphNode*>{variable});
  }
}

TEST(TfImportTest, VariableRefusals) {
  struct Case {
    const char* what;
    // The nodes to put behind v, as pairs of operation and inputs. An empty list leaves v as the
    // last node.
    std::vector<std::pair<std::string, std::vector<std::string>>> after;  // op, inputs
    vtl_status status;
    std::string message;
  } cases[] = {
      {"last", {}, VTL_ERROR_UNSUPPORTED_DATA, "Expected Assign after Variable"},
      {"not followed by Assign",
       {{"Relu", {"v"}}},
       VTL_ERROR_UNSUPPORTED_DATA,
       "Expected Assign after Variable"},
      {"three inputs",
       {{"Assign", {"v", "init", "init"}}},
       VTL_ERROR_INTERNAL,
       "Expected 2 inputs, got 3: v, init, init"},
      {"another variable",
       {{"Assign", {"w", "init"}}},
       VTL_ERROR_UNSUPPORTED_DATA,
       "Assign after Variable has input: w, expected: v"},
      {"index not parsed",
       {{"Assign", {"v", "init:0"}}},
       VTL_ERROR_INTERNAL,
       "Operation not found: init:0. Ensure the graph is valid and topologically sorted"},
  };
  for (const Case& c : cases) {
    TfGraph g;
    g.FloatConst("init", {2}, {1.0f, 2.0f});
    g.Node("v", "VariableV2");
    // No case has more than one entry, so the shared name next is never used twice in a graph.
    for (const auto& [op, inputs] : c.after) g.Node("next", op, inputs);
    // The errors name v and not next, because the Assign is checked while v is being converted.
    // Its value is looked up by the whole text: init:0 is not found, although init exists and an
    // ordinary input would get a port for it.
    EXPECT_TRUE(RefusedInBothFormats(g, c.status, "Error parsing v:VariableV2: " + c.message))
        << c.what;
  }
}

// A failure in the last node releases every operation made before it (ASan checks the leak).
TEST(TfImportTest, AFailureInTheLastNodeReleasesTheGraph) {
  // Makes a chain of 200 operations in which each Relu reads the one before it, so the release has
  // to cope with operations that are linked to each other.
  TfGraph g;
  g.FloatConst("c0", {2}, {1.0f, 2.0f});
  // append, not "c" + std::string: g++ 12 at -O3 reports a false -Wrestrict on that form.
  for (int i = 1; i < 200; ++i)
    g.Node(std::string("c").append(std::to_string(i)), "Relu",
           {std::string("c").append(std::to_string(i - 1))});
  // Reads a name that does not exist, so the load fails only after the whole chain has been built.
  g.Node("bad", "Relu", {"nowhere"});
  EXPECT_TRUE(RefusedInBothFormats(
      g, VTL_ERROR_INTERNAL,
      "Error parsing bad:Relu: Operation not found: nowhere. Ensure the graph is valid and "
      "topologically sorted"));
}

}  // namespace
}  // namespace vtl_test
