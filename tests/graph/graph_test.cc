// The graph container: adding, finding, removing, and its input and output names.
#include <sstream>
#include <string>

#include "graph/allowed_sets.h"
#include "ops/builders.h"
#include "tests/support/graph_builder.h"
#include "tests/support/status.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

using namespace VTL;

// Exercises the graph container directly through Graph, and at the end through the exported calls
// on the fixture's graph. Op wraps a parameter record as an operation, by default with one output
// of data type 100 and layout 240, which NodeChecks shows to be float32 and NCHW. Adding yields a
// node that must then agree across the order list, the consumer lists of its inputs and the lookup
// by name, so tests inspect these after successful and refused calls alike. Refusals from Graph
// arrive as exceptions, matched by code and message.
template <class P>
std::unique_ptr<AbstractOp> Op(const char* name, std::vector<uint32_t> dtypes = {100},
                               std::vector<uint32_t> layouts = {240}) {
  return MakeOperation(Record<P>(name, std::move(dtypes), std::move(layouts)));
}

// The array belongs to the graph, so the strings are copied out before a comparison. With zero
// items the result is empty.
std::vector<std::string> Names(const vtl_strings& names) {
  return std::vector<std::string>(names.items, names.items + names.num_items);
}

// Both ways of adding: an operation built apart, and one built in the graph's memory, which a
// refusal takes back.
TEST(Graph, AddingChecksBeforeItChangesAnything) {
  Graph graph;
  GraphNode* a = graph.AddOperation({}, Op<PlaceholderParams>("a"));
  struct Case {
    const char* what;
    ReluParams record;
    std::string message;
  };
  // In the first case the zero is in the second output, so checking the first output alone would
  // not be enough.
  const Case cases[] = {
      {"zero data type", Record<ReluParams>("r", {100, 0}, {240, 240}),
       "Unspecified operation output data type"},
      {"zero layout", Record<ReluParams>("r", {100}, {0}), "Unspecified operation output layout"},
      {"taken name", Record<ReluParams>("a"),
       "Operation is already in graph: a:Relu, prev: a:Placeholder"},
  };
  for (const Case& c : cases) {
    // Each case is used twice and the record is handed over as a temporary, so a copy is made for
    // each call. Passing a as input would expose a consumer entry made before the checks.
    EXPECT_TRUE(Throws([&] { graph.AddOperation({a}, MakeOperation(ReluParams(c.record))); }, -140,
                       c.message))
        << c.what;
    EXPECT_TRUE(Throws([&] { graph.AddRecord({a}, ReluParams(c.record)); }, -140, c.message))
        << c.what;
    EXPECT_EQ(graph.order.size(), 1u) << c.what;
    EXPECT_EQ(graph.GetNodeCount(), 1u) << c.what;
    EXPECT_TRUE(a->consumers.empty()) << c.what;
  }
  // The name r was refused in earlier cases, so this succeeds only if those attempts left nothing
  // under it.
  GraphNode* r = graph.AddRecord({a}, Record<ReluParams>("r"));
  EXPECT_EQ(graph.GetNode(r->op.get()), r);
  EXPECT_EQ(a->consumers, (std::vector<GraphNode*>{r}));
}

TEST(Graph, SqueezeAndUnsqueezeMayHaveZeroLayouts) {
  Graph graph;
  // Layout 0 is accepted for these two types, where Relu above is refused. The data types are
  // still non-zero.
  graph.AddOperation({}, Op<SqueezeParams>("s", {100}, {0}));
  graph.AddOperation({}, Op<UnsqueezeParams>("u", {100, 100}, {0, 0}));
  EXPECT_EQ(graph.order.size(), 2u);
}

TEST(Graph, ConsumersOrderAndLookups) {
  Graph graph;
  GraphNode* a = graph.AddOperation({}, Op<PlaceholderParams>("a"));
  GraphNode* add = graph.AddOperation({a, a}, Op<AddParams>("add"));
  // There is one consumer entry per edge, not per node: add takes a twice and is listed twice.
  // Code that walks consumers must expect repeats.
  EXPECT_EQ(a->consumers, (std::vector<GraphNode*>{add, add}));
  EXPECT_EQ(graph.FindNode("add"), add);
  EXPECT_EQ(graph.GetNode(add->op.get()), add);
  EXPECT_EQ(graph.GetNodeAt(1), add);
  EXPECT_TRUE(graph.HasOperation("a"));
  EXPECT_FALSE(graph.HasOperation("b"));
  EXPECT_TRUE(Throws([&] { graph.FindNode("b"); }, -140,
                     "Operation not found: b. Ensure the graph is valid and topologically sorted"));
  // Positions count from 0 in the order of adding, so 2 is one past the end, and the message shows
  // the position where a name would stand.
  EXPECT_TRUE(Throws([&] { graph.GetNodeAt(2); }, -140,
                     "Operation not found: 2. Ensure the graph is valid and topologically sorted"));
  // A null handle has its own code, -110, apart from the -140 of a failed lookup.
  EXPECT_TRUE(Throws([&] { graph.GetNode(nullptr); }, -110, "Bad abstract operation handle"));

  // A handle of another graph resolves by its name.
  Graph other;
  GraphNode* foreign = other.AddOperation({}, Op<PlaceholderParams>("a"));
  EXPECT_EQ(graph.GetNode(foreign->op.get()), a);
  GraphNode* stranger = other.AddOperation({}, Op<PlaceholderParams>("z"));
  EXPECT_TRUE(Throws([&] { graph.GetNode(stranger->op.get()); }, -140,
                     "Operation not found: z. Ensure the graph is valid and topologically sorted"));
}

// Once a node is filed under an alias key, its handle resolves by its name again: to the
// operation of that name added since, or to nothing.
TEST(Graph, AHandleOfAnAliasedNodeResolvesByName) {
  Graph graph;
  GraphNode* old_h = graph.AddOperation({}, Op<PlaceholderParams>("h"));
  graph.FileUnderAlias(old_h, "G/h");
  EXPECT_TRUE(Throws([&] { graph.GetNode(old_h->op.get()); }, -140,
                     "Operation not found: h. Ensure the graph is valid and topologically sorted"));
  // The alias freed the key h, so this is not refused as a duplicate, although both nodes now hold
  // an operation named h.
  GraphNode* new_h = graph.AddOperation({}, Op<PlaceholderParams>("h"));
  EXPECT_EQ(graph.GetNode(old_h->op.get()), new_h);
  EXPECT_EQ(graph.GetNode(new_h->op.get()), new_h);
  EXPECT_EQ(graph.LookUp("G/h"), old_h);
}

TEST(Graph, RemovingDropsTheNodeEverywhere) {
  Graph graph;
  GraphNode* a = graph.AddOperation({}, Op<PlaceholderParams>("a"));
  GraphNode* keep = graph.AddOperation({a}, Op<ReluParams>("keep"));
  // The node to be removed reads both a and keep, and a has another consumer, so removal must take
  // out its own entries and leave the other.
  GraphNode* gone = graph.AddOperation({a, keep}, Op<AddParams>("gone"));
  graph.RemoveOperation(gone);
  EXPECT_FALSE(graph.HasOperation("gone"));
  EXPECT_EQ(graph.order, (std::vector<GraphNode*>{a, keep}));
  EXPECT_EQ(a->consumers, (std::vector<GraphNode*>{keep}));
  EXPECT_TRUE(keep->consumers.empty());
  vtl_strings outputs{};
  graph.GetOutputNames(&outputs);
  // With gone removed, keep has no consumers and so becomes an output, while a is still read by
  // keep.
  EXPECT_EQ(Names(outputs), (std::vector<std::string>{"keep"}));
  // The name can be used again.
  graph.AddOperation({keep}, Op<ReluParams>("gone"));
  EXPECT_EQ(graph.order.size(), 3u);
}

TEST(Graph, InputAndOutputNames) {
  Graph graph;
  const char* untouched[1] = {"x"};
  // The count starts at a wrong value to show that an empty graph sets it to 0 but leaves items
  // alone. Callers must go by num_items, not by the pointer.
  vtl_strings names{7, untouched};
  graph.GetInputNames(&names);
  EXPECT_EQ(names.num_items, 0u);
  EXPECT_EQ(names.items, untouched);
  graph.GetOutputNames(&names);
  EXPECT_EQ(names.num_items, 0u);
  EXPECT_EQ(names.items, untouched);

  GraphNode* only = graph.AddOperation({}, Op<PlaceholderParams>("in"));
  graph.GetInputNames(&names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"in"}));
  graph.GetOutputNames(&names);
  // A lone placeholder is both an input and an output, since nothing consumes it.
  EXPECT_EQ(Names(names), (std::vector<std::string>{"in"}));

  GraphNode* c = graph.AddOperation({}, Op<ConstParams>("c"));
  graph.AddOperation({only, c}, Op<AddParams>("sum"));
  graph.AddOperation({}, Op<PlaceholderParams>("unused"));
  graph.GetInputNames(&names);
  // The constant c has no inputs either, yet it is not listed: graph inputs are picked by type,
  // not by a lack of edges.
  EXPECT_EQ(Names(names), (std::vector<std::string>{"in", "unused"}));
  graph.GetOutputNames(&names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"sum", "unused"}));
  // The result points into the graph's own vector, so the caller must not free it, and it may
  // change when that vector does.
  EXPECT_EQ(names.items, graph.output_names.data());
}

TEST(Graph, NodesPrintAsNameAndType) {
  Graph graph;
  GraphNode* node = graph.AddOperation({}, Op<OrParams>("either"));
  std::ostringstream os;
  os << *node;
  // Streaming a node prints the enumerator's spelling, unlike error messages, which use short
  // names such as Relu.
  EXPECT_EQ(os.str(), "either:VTL_OP_OR");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // prefix has 9 characters and 16 more follow.
  EXPECT_EQ(graph.GetUniqueName().rfind("VTLGraph_", 0), 0u);
  EXPECT_EQ(graph.GetUniqueName().size(), 9u + 16u);
}

TEST(Graph, NodeChecks) {
  Graph graph;
  GraphNode* f = graph.AddOperation({}, Op<PlaceholderParams>("f", {100}, {240}));
  GraphNode* h = graph.AddOperation({}, Op<PlaceholderParams>("h", {101}, {200}));
  // An accepted check returns the value it found, so a caller can check and read in one step.
  EXPECT_EQ(f->CheckDataType(FloatOrInt32DataTypes), VTL_DTYPE_FLOAT32);
  EXPECT_EQ(f->CheckLayout(DataLayouts), VTL_LAYOUT_NCHW);
  EXPECT_TRUE(Throws([&] { f->CheckSameDataType(*h); }, -110,
                     "Data type mismatch for f and h: float32 and float16"));
  EXPECT_TRUE(Throws([&] { f->CheckSameLayout(*h); }, -110,
                     "Layout mismatch for f and h: NCHW and Scalar"));
  EXPECT_TRUE(
      Throws([&] { h->CheckLayout(DataLayouts); }, -110,
             "Bad h layout: Scalar, supported: NHWC or NCHW or CHW or HWC or NC or HW or C"));
  GraphNode* i8 = graph.AddOperation({}, Op<PlaceholderParams>("i8", {111}, {240}));
  EXPECT_TRUE(Throws([&] { i8->CheckDataType(FloatOrInt32DataTypes); }, -110,
                     "Bad i8 data type: int8, supported: float32 or float16 or int32"));
}

TEST_F(GraphTest, ExportsOfNamesAndOperations) {
  vtl_ops ops{};
  // With no operations in the graph the call fails and leaves the struct as it was. The same
  // struct works below once two operations exist.
  EXPECT_TRUE(Fails(vtlGetGraphOperations(graph_, &ops), VTL_ERROR_BAD_PARAMETER,
                    "Bad ops->items parameter: " + kNullPointer));
  EXPECT_EQ(ops.num_items, 0u);
  EXPECT_EQ(ops.items, nullptr);
  vtl_op a = Placeholder("a");
  vtl_op b = Const("b");
  ASSERT_EQ(vtlGetGraphOperations(graph_, &ops), VTL_OK);
  ASSERT_EQ(ops.num_items, 2u);
  EXPECT_EQ(ops.items[0], a);
  EXPECT_EQ(ops.items[1], b);
  vtl_strings names{};
  ASSERT_EQ(vtlGetGraphInputNames(graph_, &names), VTL_OK);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"a"}));
  ASSERT_EQ(vtlGetGraphOutputNames(graph_, &names), VTL_OK);
  // b is an output because nothing consumes it, but as a constant it is not among the inputs.
  EXPECT_EQ(Names(names), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace vtl_test
