// GraphDef constants: layouts, data from packed bytes or typed lists, model information.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/handles.h"
#include "graph/graph.h"
#include "import/common/constants.h"
#include "ops/params.h"
#include "tests/support/log_capture.h"
#include "tests/support/status.h"
#include "tests/support/tf_builder.h"

namespace vtl_test {
namespace {

using tensorflow::DataType;
using tensorflow::TensorProto;

// The Const a one-node graph loads as, in each format.
struct LoadedConst {
  vtl_dtype dtype;
  vtl_layout layout;
  std::vector<uint32_t> shape;
  std::vector<uint8_t> data;
};

// Gives one result per format that loads. A format that fails is reported here and then left out,
// so callers can loop over the results without checking the status again.
std::vector<LoadedConst> LoadConst(const TfGraph& g, const std::string& name) {
  std::vector<LoadedConst> results;
  for (vtl_graph_format format : kTfFormats) {
    TfLoaded loaded(g.def, format);
    EXPECT_EQ(loaded.status, VTL_OK) << vtlGetLastError();
    if (loaded.status != VTL_OK) continue;
    // The operation belongs to the loaded graph, which ends with this turn of the loop, so its
    // values are copied into the result.
    const VTL::AbstractOp& op = *VTL::FromHandle(FindOperation(loaded.graph, name));
    const auto& params = VTL::GetParamsAs<VTL::ConstParams>(op);
    results.push_back({op.GetOutputDataType(0), op.GetOutputLayout(0), params.shape, params.data});
  }
  return results;
}

// Gives just a type and dimensions; the callers add values to the typed lists, or none.
TensorProto Typed(DataType dtype, const std::vector<int64_t>& dims) {
  return ContentTensor(dtype, dims, "");
}

TEST(TfConstantsTest, LayoutsAndDataOfConstants) {
  TensorProto scalar = Typed(tensorflow::DT_FLOAT, {});
  scalar.add_float_val(2.5f);
  // Sixteen elements of four bytes. Only the bytes are compared, so what they mean as floats does
  // not matter.
  const std::string filter(2 * 2 * 2 * 2 * 4, '\x01');
  struct Case {
    std::string name;
    TensorProto tensor;
    // Up to two dimensions the count alone decides the layout. With four, the name does: the same
    // filter tensor is HWIO as conv1/weights and NHWC as v/initial_value/x.
    vtl_layout layout;
    std::vector<uint32_t> shape;
    std::vector<uint8_t> data;
  } cases[] = {
      {"hw",
       ContentTensor(tensorflow::DT_FLOAT, {2, 3}, FloatBytes({1, 2, 3, 4, 5, 6})),
       VTL_LAYOUT_HW,
       {2, 3},
       BytesOf<float>({1, 2, 3, 4, 5, 6})},
      {"s", scalar, VTL_LAYOUT_SCALAR, {}, BytesOf<float>({2.5f})},
      {"c",
       ContentTensor(tensorflow::DT_INT32, {2}, Int32Bytes({7, -7})),
       VTL_LAYOUT_C,
       {2},
       BytesOf<int32_t>({7, -7})},
      {"conv1/weights",
       ContentTensor(tensorflow::DT_FLOAT, {2, 2, 2, 2}, filter),
       VTL_LAYOUT_HWIO,
       {2, 2, 2, 2},
       std::vector<uint8_t>(filter.begin(), filter.end())},
      {"v/initial_value/x",
       ContentTensor(tensorflow::DT_FLOAT, {2, 2, 2, 2}, filter),
       VTL_LAYOUT_NHWC,
       {2, 2, 2, 2},
       std::vector<uint8_t>(filter.begin(), filter.end())},
      // Bytes beyond the tensor are left out.
      {"surplus",
       ContentTensor(tensorflow::DT_INT32, {1}, Int32Bytes({5, 6})),
       VTL_LAYOUT_C,
       {1},
       BytesOf<int32_t>({5})},
  };
  for (const Case& c : cases) {
    // Each constant is loaded in a graph of its own, so the name under test is the only one there.
    TfGraph g;
    g.Const(c.name, c.tensor);
    for (const LoadedConst& loaded : LoadConst(g, c.name)) {
      EXPECT_EQ(loaded.layout, c.layout) << c.name;
      EXPECT_EQ(loaded.shape, c.shape) << c.name;
      EXPECT_EQ(loaded.data, c.data) << c.name;
    }
  }
}

// The compressed form: fewer values than elements repeat the last, and none gives zeros.
TEST(TfConstantsTest, TypedListsFillTheWholeTensor) {
  // Four elements from the two values 1 and 2 give 1, 2, 2, 2.
  TensorProto floats = Typed(tensorflow::DT_FLOAT, {2, 2});
  floats.add_float_val(1.0f);
  floats.add_float_val(2.0f);
  TensorProto halves = Typed(tensorflow::DT_HALF, {3});
  // Half values are held as bit patterns in a list of wider integers, so two bytes of each entry
  // have to be kept; 0x3C00 is 1.0.
  halves.add_half_val(0x3C00);
  TensorProto ints = Typed(tensorflow::DT_INT32, {3});
  // Four values for three elements: the 7 is left out.
  for (int32_t v : {4, 5, 6, 7}) ints.add_int_val(v);
  const TensorProto none = Typed(tensorflow::DT_INT32, {2});
  struct Case {
    const char* what;
    TensorProto tensor;
    vtl_dtype dtype;
    std::vector<uint8_t> data;
  } cases[] = {
      {"floats", floats, VTL_DTYPE_FLOAT32, BytesOf<float>({1, 2, 2, 2})},
      {"halves", halves, VTL_DTYPE_FLOAT16, BytesOf<uint16_t>({0x3C00, 0x3C00, 0x3C00})},
      {"more values than elements", ints, VTL_DTYPE_INT32, BytesOf<int32_t>({4, 5, 6})},
      {"no values", none, VTL_DTYPE_INT32, BytesOf<int32_t>({0, 0})},
  };
  for (const Case& c : cases) {
    TfGraph g;
    g.Const("k", c.tensor);
    for (const LoadedConst& loaded : LoadConst(g, "k")) {
      EXPECT_EQ(loaded.dtype, c.dtype) << c.what;
      EXPECT_EQ(loaded.data, c.data) << c.what;
    }
  }
}

// The import's expansion limit for one test; the build's setting again afterwards.
class ScopedExpansionLimit {
 public:
  explicit ScopedExpansionLimit(uint64_t bytes) { VTL::testing::SetImportExpansionLimit(bytes); }
  // Runs however the scope is left, so a failed assertion cannot carry the lowered limit into the
  // next test.
  ~ScopedExpansionLimit() { VTL::testing::SetImportExpansionLimit(configured_); }

 private:
  // Member initializers run before the body of the constructor, so this holds the old limit and
  // not the one being set.
  uint64_t configured_ = VTL::ImportExpansionLimit();
};

// The byte count is the running total up to and including the named tensor, not the size of that
// tensor: b is reported with 3996 + 4 = 4000.
std::string OverLimit(const std::string& name, uint64_t bytes, uint64_t limit) {
  return "Error parsing " + name + ":Const: Tensor " + name + " would take the expanded " +
         "constants to " + std::to_string(bytes) + " bytes, more than the " +
         std::to_string(limit) + " bytes that one import may expand";
}

// What the compressed constants take beyond their values counts over the whole import, and it
// is checked before any node converts.
TEST(TfConstantsTest, CompressedConstantsShareTheExpansionLimit) {
  // 1000 floats from one value: 3996 bytes beyond it; 3 halves from one: 4 more.
  TensorProto floats = Typed(tensorflow::DT_FLOAT, {1000});
  floats.add_float_val(1.0f);
  TensorProto halves = Typed(tensorflow::DT_HALF, {3});
  halves.add_half_val(0x3C00);
  // The order matters for the messages. The total grows in graph order, so a limit of 3999 lets a
  // through and stops at b, while 3995 already stops at a.
  TfGraph both;
  both.Const("a", floats);
  both.Const("b", halves);
  // The Relu's missing input would fail first if the constants were not checked before it.
  TfGraph late;
  late.Node("r", "Relu", {"missing"});
  late.Const("a", floats);
  struct Case {
    const char* what;
    const TfGraph* graph;
    uint64_t limit;
    // Left empty when the import should succeed. The total may equal the limit; only going over it
    // fails.
    std::string message;
  } cases[] = {
      {"exactly at the limit", &both, 4000, ""},
      {"one byte over", &both, 3999, OverLimit("b", 4000, 3999)},
      {"one tensor over", &both, 3995, OverLimit("a", 3996, 3995)},
      {"before the nodes convert", &late, 0, OverLimit("a", 3996, 0)},
  };
  for (const Case& c : cases) {
    // One limit serves both formats, yet the count starts again with each import. Otherwise the
    // second load at exactly 4000 would fail.
    ScopedExpansionLimit limit(c.limit);
    for (vtl_graph_format format : kTfFormats) {
      TfLoaded loaded(c.graph->def, format);
      if (c.message.empty())
        EXPECT_EQ(loaded.status, VTL_OK) << c.what << ": " << vtlGetLastError();
      else
        EXPECT_TRUE(Fails(loaded.status, VTL_ERROR_OUT_OF_MEMORY, c.message)) << c.what;
    }
  }
}

// Values that the model holds take nothing from the limit, and a Const that its conversion
// refuses keeps its own refusal.
TEST(TfConstantsTest, OnlyExpandedBytesCountAgainstTheLimit) {
  TensorProto full = Typed(tensorflow::DT_INT32, {2});
  full.add_int_val(1);
  full.add_int_val(2);
  // Two values for one element: the surplus must not make the difference between elements and
  // values wrap into a huge count.
  TensorProto more = Typed(tensorflow::DT_FLOAT, {1});
  more.add_float_val(1.0f);
  more.add_float_val(2.0f);
  TfGraph held;
  held.Const("packed", ContentTensor(tensorflow::DT_FLOAT, {2}, FloatBytes({1, 2})));
  held.Const("full", full);
  held.Const("more", more);
  // A Const of this name is model information and becomes no node. Its 2^30 elements without
  // values would otherwise need 8 GiB, so it has to stay out of the count.
  held.Const("Version", Typed(tensorflow::DT_INT64, {1 << 30}));
  TfGraph three;
  // The elements come to 2^20 * 2^10 * 2 = 2^31 and none has a value. The refusal of three
  // dimensions must still win over the one for the limit.
  three.Const("k", Typed(tensorflow::DT_FLOAT, {1 << 20, 1 << 10, 2}));
  TfGraph wide;
  wide.Const("k", Typed(tensorflow::DT_FLOAT, {int64_t{1} << 32}));
  TfGraph wide_type;
  wide_type.Const("k", Typed(tensorflow::DT_DOUBLE, {1 << 30}));
  // With a limit of 0, a single counted byte would make an import fail.
  ScopedExpansionLimit limit(0);
  EXPECT_EQ(TfLoaded(held.def, VTL_GRAPH_FORMAT_TF_BUFFER).status, VTL_OK) << vtlGetLastError();
  struct Case {
    const TfGraph* graph;
    std::string message;
  } cases[] = {
      {&three, "Unknown data layout, shape: 1048576, 1024, 2"},
      {&wide, "Could not apply narrow cast for 4294967296"},
      {&wide_type, "Unsupported TF data type: 2"},
  };
  // The status is checked as well: a conversion error is INTERNAL, while going over the limit
  // gives OUT_OF_MEMORY.
  for (const Case& c : cases)
    EXPECT_TRUE(Fails(TfLoaded(c.graph->def, VTL_GRAPH_FORMAT_TF_BUFFER).status, VTL_ERROR_INTERNAL,
                      "Error parsing k:Const: " + c.message));
}

TEST(TfConstantsTest, ConstRefusals) {
  TensorProto half = Typed(tensorflow::DT_HALF, {1});
  half.add_half_val(0);
  TensorProto wide = Typed(tensorflow::DT_FLOAT, {int64_t{1} << 32});
  struct Case {
    const char* what;
    TfGraph graph;
    vtl_status status;
    std::string message;
  } cases[] = {
      {"no value", {}, VTL_ERROR_INTERNAL, "Attribute not found: value"},
      {"no dtype", {}, VTL_ERROR_INTERNAL, "Attribute not found: dtype"},
      {"double", {}, VTL_ERROR_INTERNAL, "Unsupported TF data type: 2"},
      {"mismatch",
       {},
       VTL_ERROR_INTERNAL,
       "Mismatching data type: float32 and tensor data type: float16"},
      {"three dims", {}, VTL_ERROR_INTERNAL, "Unknown data layout, shape: 2, 1, 1"},
      {"five dims", {}, VTL_ERROR_INTERNAL, "Unknown data layout, shape: 1, 1, 1, 1, 1"},
      {"short content", {}, VTL_ERROR_BAD_MODEL, "Tensor k has 4 bytes of data, expected 8"},
      {"dim beyond 32 bits", {}, VTL_ERROR_INTERNAL, "Could not apply narrow cast for 4294967296"},
      {"unknown dim",
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Shape has unspecified dimensions: (float32, C, [?])"},
  };
  // The graphs are filled here by position, so a row added in the middle of the table shifts the
  // numbers below.
  cases[0].graph.Node("k", "Const").Type("dtype", tensorflow::DT_FLOAT);
  cases[1].graph.Node("k", "Const").Tensor("value", half);
  cases[2].graph.Const("k", Typed(tensorflow::DT_DOUBLE, {1}));
  // Const writes the tensor's own type as the attribute; Type then replaces it with float32, so
  // the two disagree.
  cases[3].graph.Const("k", half).Type("dtype", tensorflow::DT_FLOAT);
  cases[4].graph.Const("k", Typed(tensorflow::DT_FLOAT, {2, 1, 1}));
  cases[5].graph.Const("k", Typed(tensorflow::DT_FLOAT, {1, 1, 1, 1, 1}));
  // One float is 4 bytes where two elements need 8. Packed content that is too short is refused
  // and not filled up by repeating, as a typed list would be.
  cases[6].graph.Const("k", ContentTensor(tensorflow::DT_FLOAT, {2}, FloatBytes({1})));
  cases[7].graph.Const("k", wide);
  // One dimension still gives the layout C, so the error comes later, when the size is needed; the
  // unknown dimension prints as a question mark.
  cases[8].graph.Const("k", Typed(tensorflow::DT_FLOAT, {-1}));
  for (const Case& c : cases) {
    for (vtl_graph_format format : kTfFormats) {
      TfLoaded loaded(c.graph.def, format);
      EXPECT_TRUE(Fails(loaded.status, c.status, "Error parsing k:Const: " + c.message))
          << c.what << ", format " << static_cast<int32_t>(format);
    }
  }
}

TEST(TfConstantsTest, ModelInformationGoesToTheLogOnly) {
  TensorProto version = Typed(tensorflow::DT_INT64, {});
  version.add_int64_val(3);
  TensorProto description = Typed(tensorflow::DT_STRING, {});
  description.add_string_val("a small net");
  TfGraph g;
  g.Const("Version", version);
  g.Const("Description", description);
  g.FloatConst("k", {1}, {1.0f});
  struct Case {
    int32_t level;
    std::string log;
  } cases[] = {
      {VTL::LOG_INFO, "INFO: Model version: 3\nINFO: Model description: a small net\n"},
      {VTL::LOG_WARN, ""},
  };
  for (const Case& c : cases) {
    // The capture has to begin before the load, since the messages are written during the import.
    LogCapture capture(c.level);
    TfLoaded loaded(g.def, VTL_GRAPH_FORMAT_TF_TEXT);
    const std::string log = capture.Take();
    ASSERT_EQ(loaded.status, VTL_OK);
    EXPECT_EQ(log, c.log);
    // Only k remains: Version and Description are read for the log and leave no operation behind.
    EXPECT_EQ(Operations(loaded.graph).size(), 1u);
  }
  // Because Version leaves no node, a node that names it as its input cannot be resolved.
  g.Node("r", "Relu", {"Version"});
  EXPECT_TRUE(Fails(TfLoaded(g.def, VTL_GRAPH_FORMAT_TF_BUFFER).status, VTL_ERROR_INTERNAL,
                    "Error parsing r:Relu: Operation not found: Version. Ensure the graph is "
                    "valid and topologically sorted"));
}

// Reading the first entry of an empty list was out of bounds.
TEST(TfConstantsTest, ModelInformationWithoutValuesLogsNothing) {
  TfGraph g;
  // A constant without values is normally filled with zeros, but here that would log a version 0
  // the model never stated.
  g.Const("Version", Typed(tensorflow::DT_INT64, {}));
  g.Const("Description", Typed(tensorflow::DT_STRING, {}));
  g.FloatConst("k", {1}, {1.0f});
  // Uses the level at which the test above sees both messages, so the empty log shows that none
  // was written and not that it was filtered out.
  LogCapture capture(VTL::LOG_INFO);
  TfLoaded loaded(g.def, VTL_GRAPH_FORMAT_TF_BUFFER);
  EXPECT_EQ(capture.Take(), "");
  EXPECT_EQ(loaded.status, VTL_OK);
}

}  // namespace
}  // namespace vtl_test
