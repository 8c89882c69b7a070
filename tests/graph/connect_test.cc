// Joining graphs and copying operations.
#include "graph/connect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graph/input_refs.h"
#include "ops/builders.h"
#include "tests/support/graph_builder.h"

namespace {

using vtl_test::Desc;
using vtl_test::GraphTest;
using vtl_test::Info;

// A graph behind a handle, with small builders of the operations the joins use.
class Graph {
 public:
  // ASSERT_EQ returns from the enclosing function, which a constructor does not allow, so a failed
  // creation is only recorded and the test goes on.
  Graph() { EXPECT_EQ(vtlCreateGraph(nullptr, &handle), VTL_OK); }
  // The object owns its handle, so hand it on by reference, as Join does; a copy would release the
  // same handle a second time.
  ~Graph() { vtlReleaseGraph(handle); }
  VTL::Graph& G() { return *VTL::FromHandle(handle); }

  vtl_op Placeholder(const char* name) {
    vtl_op_desc desc = Desc(VTL_OP_PLACEHOLDER, name);
    // Every placeholder gets the same data type and layout, so the graphs in these tests differ
    // only in their names and edges.
    desc.placeholder.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, 1, 3, 0, 0);
    return Create(desc);
  }
  vtl_op Clip(const char* name, vtl_op input) {
    vtl_op_desc desc = Desc(VTL_OP_CLIP, name);
    desc.clip.input = input;
    desc.clip.min = -1;
    desc.clip.max = 1;
    return Create(desc);
  }
  // Adds the described operation to this graph. A failure is recorded along with the library's own
  // message, and the test continues with whatever handle the call left, null by default.
  vtl_op Create(const vtl_op_desc& desc) {
    vtl_op op = nullptr;
    EXPECT_EQ(vtlCreateOperation(handle, &desc, &op), VTL_OK) << vtlGetLastError();
    return op;
  }
  std::vector<std::string> Names(vtl_status (*query)(vtl_graph, vtl_strings*)) {
    vtl_strings names{};
    EXPECT_EQ(query(handle, &names), VTL_OK);
    return {names.items, names.items + names.num_items};
  }
  // Lists operation names in the graph's stored order. These are the names the operations carry,
  // not the keys they are filed under, and after a join the two can differ.
  std::vector<std::string> Order() {
    std::vector<std::string> names;
    for (VTL::GraphNode* node : G().order) names.push_back(node->op->GetName());
    return names;
  }

  vtl_graph handle = nullptr;
};

// The outcome of one join, which owns the joined graph. The destructor also runs after a failed
// join, when graph is null, so vtlReleaseGraph is then called with null. Join returns it through a
// unique_ptr so that the handle has one owner.
struct Joined {
  vtl_status status;
  vtl_graph graph;
  std::string error;
  ~Joined() { vtlReleaseGraph(graph); }
  VTL::Graph& G() { return *VTL::FromHandle(graph); }
};

// Pair i connects head_outputs[i] to tail_inputs[i]. The count comes from head_outputs alone, so
// tail_inputs must have at least as many entries.
std::unique_ptr<Joined> Join(Graph& head, Graph& tail, std::vector<const char*> head_outputs,
                             std::vector<const char*> tail_inputs) {
  auto joined = std::make_unique<Joined>();
  joined->graph = nullptr;
  joined->status = vtlConnectGraphs(head.handle, tail.handle, head_outputs.size(),
                                    head_outputs.data(), tail_inputs.data(), &joined->graph);
  // The message is copied into a string at once, so a test can compare it after making further
  // library calls.
  joined->error = joined->status == VTL_OK ? "" : vtlGetLastError();
  return joined;
}

// Works for a graph's order as well as for one node's inputs, since it only needs a range of node
// pointers.
template <class Nodes>
std::vector<std::string> NamesOf(const Nodes& nodes) {
  std::vector<std::string> names;
  for (VTL::GraphNode* node : nodes) names.push_back(node->op->GetName());
  return names;
}

// The tail shared by the "Operation not found" messages in the table below.
const std::string kNotFound = ". Ensure the graph is valid and topologically sorted";

// Joins x -> h with t -> y by pairing h with t. The result has three operations instead of four,
// because t is not copied and y reads h in its place.
TEST(Connect, ReplacesTheConnectedTailInput) {
  Graph head, tail;
  head.Clip("h", head.Placeholder("x"));
  tail.Clip("y", tail.Placeholder("t"));
  auto joined = Join(head, tail, {"h"}, {"t"});
  ASSERT_EQ(joined->status, VTL_OK) << joined->error;
  VTL::Graph& g = joined->G();
  EXPECT_EQ(NamesOf(g.order), (std::vector<std::string>{"x", "h", "y"}));
  // The connected head operation is filed under the joined graph's unique name, a slash and the
  // tail input's name. Only the key changes: looking up "h" finds nothing, while the operation
  // found under the alias still calls itself h.
  const std::string alias = g.GetUniqueName() + "/t";
  ASSERT_TRUE(g.HasOperation(alias));
  EXPECT_FALSE(g.HasOperation("h"));
  EXPECT_EQ(g.FindNode(alias)->op->GetName(), "h");
  EXPECT_EQ(NamesOf(g.order[2]->inputs), (std::vector<std::string>{"h"}));
  // An edge is stored twice, in the node's inputs and as a reference inside the operation's
  // record. Both must lead to the copied h, so the record is checked as well as the node.
  const auto& y = VTL::GetParamsAs<VTL::ClipParams>(*g.order[2]->op);
  EXPECT_EQ(y.input, g.order[1]->op->GetOutput(0));

  // x is the only input left because t was replaced, and y is the only output because h now has a
  // consumer.
  vtl_strings names{};
  ASSERT_EQ(vtlGetGraphInputNames(joined->graph, &names), VTL_OK);
  EXPECT_EQ(std::vector<std::string>(names.items, names.items + names.num_items),
            std::vector<std::string>{"x"});
  ASSERT_EQ(vtlGetGraphOutputNames(joined->graph, &names), VTL_OK);
  EXPECT_EQ(std::vector<std::string>(names.items, names.items + names.num_items),
            std::vector<std::string>{"y"});
  // The sources are unchanged.
  EXPECT_EQ(head.Order(), (std::vector<std::string>{"x", "h"}));
  EXPECT_EQ(tail.Order(), (std::vector<std::string>{"t", "y"}));
}

// Consumers belong to the node, not to its name: an operation that takes the name of a head
// operation filed under an alias key leaves that operation consumed.
TEST(Connect, ANewOperationOfAnAliasedNameKeepsItsConsumers) {
  Graph head, tail;
  head.Clip("h", head.Placeholder("x"));
  tail.Clip("u", tail.Placeholder("t"));
  auto joined = Join(head, tail, {"h"}, {"t"});
  ASSERT_EQ(joined->status, VTL_OK) << joined->error;
  // The join moved the head's h to its alias key, so a new operation can take the name h in the
  // joined graph.
  vtl_op_desc desc = Desc(VTL_OP_PLACEHOLDER, "h");
  desc.placeholder.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, 1, 3, 0, 0);
  vtl_op added = nullptr;
  ASSERT_EQ(vtlCreateOperation(joined->graph, &desc, &added), VTL_OK) << vtlGetLastError();
  vtl_strings names{};
  ASSERT_EQ(vtlGetGraphOutputNames(joined->graph, &names), VTL_OK);
  // The nodes are now x, the aliased h, u and the new h. x feeds the aliased h and that one feeds
  // u, so u and the new h are left without consumers. The "h" listed here is the new placeholder.
  EXPECT_EQ(std::vector<std::string>(names.items, names.items + names.num_items),
            (std::vector<std::string>{"u", "h"}));
}

TEST(Connect, PairsAndFailures) {
  struct Case {
    const char* name;
    std::function<void(Graph& head, Graph& tail)> build;
    std::vector<const char*> head_outputs;
    std::vector<const char*> tail_inputs;
    vtl_status status;
    std::string message;                  // on failure
    std::vector<std::string> order = {};  // on success
  };
  // The usual pair of graphs: x -> h as the head and t -> y as the tail.
  const auto chain = [](Graph& head, Graph& tail) {
    head.Clip("h", head.Placeholder("x"));
    tail.Clip("y", tail.Placeholder("t"));
  };
  // A pair's head name is looked up only when a tail operation matches its tail name. That is why
  // "missing" does no harm when paired with "nothing" but fails when paired with "t". With "t"
  // listed twice, the pair at index 0 is used and the "missing" at index 1 is never looked up.
  const Case cases[] = {
      {"empty tail copies the head",
       [](Graph& head, Graph&) { head.Clip("h", head.Placeholder("x")); },
       {"nowhere"},
       {"nothing"},
       VTL_OK,
       "",
       {"x", "h"}},
      {"unmatched tail name is ignored",
       chain,
       {"missing"},
       {"nothing"},
       VTL_OK,
       "",
       {"x", "h", "t", "y"}},
      {"lower index wins", chain, {"h", "missing"}, {"t", "t"}, VTL_OK, "", {"x", "h", "y"}},
      {"unknown head name",
       chain,
       {"missing"},
       {"t"},
       VTL_ERROR_INTERNAL,
       "Operation not found: missing" + kNotFound},
      {"one head operation feeds one tail operation",
       [](Graph& head, Graph& tail) {
         // Connecting t1 files h under the alias for t1, so the key "h" is gone by the time t2
         // asks for it and the second lookup fails.
         head.Clip("h", head.Placeholder("x"));
         tail.Placeholder("t1");
         tail.Placeholder("t2");
       },
       {"h", "h"},
       {"t1", "t2"},
       VTL_ERROR_INTERNAL,
       "Operation not found: h" + kNotFound},
      {"a tail operation named like a head one",
       [](Graph& head, Graph& tail) {
         // The pair matches nothing here, so the tail's x is copied under its own name and
         // collides with the copy of the head's x.
         head.Placeholder("x");
         tail.Placeholder("x");
       },
       {"a"},
       {"b"},
       VTL_ERROR_INTERNAL,
       "Operation is already in graph: x:Placeholder, prev: x:Placeholder"},
      {"the freed name of a connected head operation stays taken",
       [](Graph& head, Graph& tail) {
         // During the join the tail's h still collides with the head's h, even though h is
         // connected and ends up under an alias. The name can be taken only once the join is done,
         // as the test above shows.
         head.Clip("h", head.Placeholder("x"));
         tail.Clip("h", tail.Placeholder("t"));
       },
       {"h"},
       {"t"},
       VTL_ERROR_INTERNAL,
       "Operation is already in graph: h:Clip, prev: h:Clip"},
      {"null tail name",
       chain,
       {"h"},
       {nullptr},
       VTL_ERROR_BAD_PARAMETER,
       "Bad tail_inputs[0] parameter: NULL"},
      {"null head name",
       chain,
       {"h", nullptr},
       {"nothing", "t"},
       VTL_ERROR_BAD_PARAMETER,
       "Bad head_outputs[1] parameter: NULL"},
      {"a head name may name an earlier tail copy",
       [](Graph& head, Graph& tail) {
         // The tail is copied in the order t, z, u, w. When u is reached, the name "t" is looked
         // up in the joined graph, where the tail's own t already stands, so w reads that copy and
         // u disappears.
         head.Placeholder("x");
         tail.Clip("z", tail.Placeholder("t"));
         tail.Clip("w", tail.Placeholder("u"));
       },
       {"t"},
       {"u"},
       VTL_OK,
       "",
       {"x", "t", "z", "w"}},
  };
  // Each row gets two new graphs, so names and aliases from one row cannot affect the next.
  for (const Case& c : cases) {
    Graph head, tail;
    c.build(head, tail);
    auto joined = Join(head, tail, c.head_outputs, c.tail_inputs);
    EXPECT_EQ(joined->status, c.status) << c.name;
    if (c.status == VTL_OK) {
      // The status check above does not stop the test, so a join that fails unexpectedly gets here
      // with a null graph, which must not be dereferenced.
      if (joined->graph) {
        EXPECT_EQ(NamesOf(joined->G().order), c.order) << c.name;
      }
    } else {
      EXPECT_EQ(joined->error, c.message) << c.name;
      EXPECT_EQ(joined->graph, nullptr) << c.name;
    }
  }
}

TEST(Connect, SameGraphAsHeadAndTail) {
  Graph g;
  g.Clip("h", g.Placeholder("x"));
  // The pair matches nothing, so g is copied twice into one new graph, and the second copy of x
  // meets the first.
  auto joined = Join(g, g, {"a"}, {"b"});
  EXPECT_EQ(joined->status, VTL_ERROR_INTERNAL);
  EXPECT_EQ(joined->error, "Operation is already in graph: x:Placeholder, prev: x:Placeholder");
}

TEST(Connect, ConsumerOfConnectedInputGetsThePairedHeadOperation) {
  // The head also holds an operation named like the connected tail input.
  Graph head, tail;
  head.Clip("h", head.Clip("t", head.Placeholder("x")));
  tail.Clip("y", tail.Placeholder("t"));
  auto joined = Join(head, tail, {"h"}, {"t"});
  ASSERT_EQ(joined->status, VTL_OK) << joined->error;
  VTL::Graph& g = joined->G();
  EXPECT_EQ(NamesOf(g.order), (std::vector<std::string>{"x", "t", "h", "y"}));
  // Looking up y's input by its old name "t" would find the head's t, which was copied under that
  // key. y must get h, the operation paired with its input.
  EXPECT_EQ(NamesOf(g.order[3]->inputs), (std::vector<std::string>{"h"}));
}

TEST(Connect, OperationsThatCannotBeCopiedFailTheJoin) {
  Graph head, tail;
  // This record goes into the graph directly, with no inputs. The tail is empty and the pair
  // matches nothing, so copying the head is the only step that can fail.
  VTL::QModelParams record;
  record.name = "packaged";
  record.is_qmodel = true;
  head.G().AddOperation({}, VTL::CreateQModelOperation(std::move(record)));
  auto joined = Join(head, tail, {"a"}, {"b"});
  EXPECT_EQ(joined->status, VTL_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(joined->error, "Operation cannot be copied: packaged:3000");
}

TEST(Connect, PortSelectsTheSameOutputOfTheCopy) {
  Graph head, tail;
  VTL::GraphNode* x = head.G().FindNode(VTL::FromHandle(head.Placeholder("x"))->GetName());
  VTL::TopKParams topk;
  topk.name = "topk";
  topk.input = x->op->GetOutput(0);
  // The two outputs differ in data type, so a Port copied with the wrong index would show up as
  // float32 instead of int32.
  topk.output_dtypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_INT32};
  topk.output_layouts = {VTL_LAYOUT_NCHW, VTL_LAYOUT_NCHW};
  // AddOperation takes the input nodes separately from the record, so x is given here as well as
  // through topk.input.
  vtl_op topk_op =
      VTL::ToHandle(head.G().AddOperation({x}, VTL::MakeOperation(std::move(topk)))->op.get());
  vtl_op_desc port = Desc(VTL_OP_PORT, "indices");
  port.port.input = topk_op;
  port.port.port = 1;
  head.Create(port);
  tail.Clip("y", tail.Placeholder("t"));
  auto joined = Join(head, tail, {"indices"}, {"t"});
  ASSERT_EQ(joined->status, VTL_OK) << joined->error;
  VTL::Graph& g = joined->G();
  const auto& copy = VTL::GetParamsAs<VTL::PortParams>(*g.order[2]->op);
  // The joined order is x, topk, indices, y. The copied Port must refer to output 1 of the copied
  // topk at index 1, not to the head's topk.
  EXPECT_EQ(copy.input, g.order[1]->op->GetOutput(1));
  EXPECT_EQ(g.order[2]->op->GetOutputDataType(0), VTL_DTYPE_INT32);
  EXPECT_EQ(NamesOf(g.order[3]->inputs), (std::vector<std::string>{"indices"}));
}

// Declares two outputs with different types, so the test can tell that both of them reach the
// copy.
struct CustomType {
  static void Callback(const vtl_custom_op_context* context) {
    context->add_output(VTL_DTYPE_INT8, VTL_LAYOUT_NHWC);
    context->add_output(VTL_DTYPE_INT32, VTL_LAYOUT_C);
  }
};

TEST(Connect, CallerDefinedOperations) {
  // The type is registered before any graph uses it, and the code it receives serves as the
  // descriptor's operation type.
  vtl_graph_op_type_spec spec{"Joined", nullptr, &CustomType::Callback};
  vtl_op_type code;
  ASSERT_EQ(vtlRegisterGraphOpType(nullptr, &spec, &code), VTL_OK);
  Graph head, tail;
  vtl_op x = head.Placeholder("x");
  const char attributes[] = "attr";
  vtl_op_desc desc = Desc(code, "mine");
  desc.custom.num_inputs = 1;
  desc.custom.inputs = &x;
  // The array holds five bytes with its terminator; a size of 4 takes just the letters, which is
  // what the copy is compared with.
  desc.custom.data_size = 4;
  desc.custom.data = attributes;
  head.Create(desc);
  {
    // The inner scope releases this joined graph before the type is unregistered. The head keeps
    // its operation of that type for the second join.
    auto joined = Join(head, tail, {"a"}, {"b"});
    ASSERT_EQ(joined->status, VTL_OK) << joined->error;
    const VTL::AbstractOp& copy = *joined->G().order[1]->op;
    EXPECT_EQ(copy.GetType(), code);
    EXPECT_EQ(copy.GetOutputDataType(1), VTL_DTYPE_INT32);
    const auto& record = VTL::GetParamsAs<VTL::CustomParams>(copy);
    EXPECT_EQ(std::string(record.attributes.begin(), record.attributes.end()), "attr");
    EXPECT_EQ(record.inputs.at(0), joined->G().order[0]->op->GetOutput(0));
  }
  // Without the registration the same head can no longer be copied, and the message gives the type
  // as its number.
  ASSERT_EQ(vtlUnregisterGraphOpType(nullptr, code), VTL_OK);
  auto joined = Join(head, tail, {"a"}, {"b"});
  EXPECT_EQ(joined->status, VTL_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(joined->error, "Operation cannot be copied: mine:" + std::to_string(code));
}

// A refused rename must change nothing: a stays under its old key and b is not displaced, so the
// graph still counts two nodes.
TEST(Connect, RenameNodeRefusesATakenKeyAndLosesNothing) {
  Graph g;
  g.Placeholder("a");
  g.Placeholder("b");
  VTL::GraphNode* a = g.G().FindNode("a");
  try {
    VTL::RenameNode(g.G(), a, "b");
    FAIL() << "renamed onto a taken key";
  } catch (const VTL::Exception& e) {
    EXPECT_EQ(e.GetStatus(), VTL_ERROR_INTERNAL);
  }
  EXPECT_EQ(g.G().FindNode("a"), a);
  EXPECT_EQ(g.G().GetNodeCount(), 2u);
}

// One operation of every built-in type, built straight from its record, copied by a join.
struct EveryType {
  // One row for each catalogue entry. The two function pointers are template instances for that
  // entry's record type, which lets one loop handle types that share no fields.
  vtl_op_type code;
  void (*add)(VTL::Graph& graph, VTL::GraphNode* source);
  void (*check)(const VTL::AbstractOp& copy, VTL::Graph& destination, const VTL::Graph& source);
};

// Derived from the type code, so the operations have distinct names in the one graph that holds
// them all.
std::string NameOf(vtl_op_type code) {
  return "op" + std::to_string(code);
}

// Builds a record of type P and fills in those optional fields that P has. The requires tests are
// settled at compile time, so one template serves records with and without a port, a shape or
// data.
template <class P>
void AddOneOf(VTL::Graph& graph, VTL::GraphNode* source) {
  P record;
  record.name = NameOf(VTL::ParamsCode<P>::value);
  record.output_dtypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_INT32};
  record.output_layouts = {VTL_LAYOUT_NCHW, VTL_LAYOUT_NCHW};
  // Sized before the visit below, because an empty list would offer it no references to set.
  if constexpr (requires { record.inputs.size(); }) record.inputs.resize(2);
  if constexpr (requires { record.port; }) record.port = 1;
  if constexpr (requires { record.shape.size(); }) record.shape = {1, 2, 0, 4};
  if constexpr (requires { record.data.size(); }) record.data = {1, 2, 3};
  std::vector<VTL::GraphNode*> inputs;
  // Every input reference is pointed at the source, and the source node is listed once for each of
  // them, so the node's inputs match the record.
  VTL::ForEachInputRef(record, [&](VTL::Ref& ref) {
    ref = source->op->GetOutput(0);
    inputs.push_back(source);
  });
  graph.AddOperation(std::move(inputs), VTL::MakeOperation(std::move(record)));
}

template <class P>
void CheckCopy(const VTL::AbstractOp& copy, VTL::Graph& destination, const VTL::Graph& source) {
  // A copy of the record, because the visitor below takes its references as non-const.
  P record = VTL::GetParamsAs<P>(copy);
  EXPECT_EQ(record.name, NameOf(VTL::ParamsCode<P>::value));
  EXPECT_EQ(record.output_dtypes, (std::vector<uint32_t>{VTL_DTYPE_FLOAT32, VTL_DTYPE_INT32}));
  EXPECT_EQ(copy.GetOutputLayout(1), VTL_LAYOUT_NCHW);
  if constexpr (requires { record.port; }) {
    EXPECT_EQ(record.port, 1u);
  }
  if constexpr (requires { record.shape.size(); }) {
    EXPECT_EQ(record.shape.size(), 4u);
  }
  if constexpr (requires { record.data.size(); }) {
    EXPECT_EQ(record.data.size(), 3u);
  }
  // The source operation was added first, so it stands at the front of both the head and the
  // joined graph.
  const VTL::AbstractOp* source_x = source.order.front()->op.get();
  const VTL::AbstractOp* copy_x = destination.order.front()->op.get();
  VTL::ForEachInputRef(record, [&](VTL::Ref& ref) {
    // ASSERT_NE leaves only the lambda here. That is enough to avoid dereferencing a null
    // reference, and the visit goes on to the next input.
    ASSERT_NE(ref, nullptr) << record.name;
    EXPECT_EQ(ref->owner, copy_x) << record.name;
    EXPECT_NE(ref->owner, source_x) << record.name;
  });
}

TEST(Connect, CopiesOneOperationOfEveryBuiltInType) {
  // Includes the catalogue with VTL_OP defined to produce one row for each entry, so a type added
  // there is covered without a change here.
  const std::vector<EveryType> types = {
#define VTL_OP(E, code, name, Stem, family) \
  {VTL_OP_##E, &AddOneOf<VTL::Stem##Params>, &CheckCopy<VTL::Stem##Params>},
#include "ops/op_catalogue.def"
  };
  ASSERT_EQ(types.size(), VTL::kBuiltinOpTypes);
  Graph head, tail;
  // The source of every input is a two-output operation, so a Port can select output 1.
  VTL::TopKParams x;
  x.name = "x";
  x.output_dtypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_INT32};
  x.output_layouts = {VTL_LAYOUT_NCHW, VTL_LAYOUT_NCHW};
  VTL::GraphNode* source = head.G().AddOperation({}, VTL::MakeOperation(std::move(x)));
  for (const EveryType& t : types) t.add(head.G(), source);
  auto joined = Join(head, tail, {"a"}, {"b"});
  ASSERT_EQ(joined->status, VTL_OK) << joined->error;
  VTL::Graph& g = joined->G();
  ASSERT_EQ(g.order.size(), types.size() + 1);
  // Index 0 of the order is x, so the copy of types[i] stands at i + 1.
  for (size_t i = 0; i < types.size(); ++i) {
    const VTL::AbstractOp& copy = *g.order[i + 1]->op;
    EXPECT_EQ(copy.GetType(), types[i].code);
    EXPECT_NE(&copy, head.G().order[i + 1]->op.get());
    types[i].check(copy, g, head.G());
  }
}

}  // namespace
