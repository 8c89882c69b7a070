/*
 * Checks how reductions and TopK are created from descriptors: which record is stored, which
 * layout the output gets and which fault is reported first. The fixture's helpers build
 * descriptors, the tests pass them to the creating or refusing checks, and the results are read
 * back from the record and the output tensor. A table generated from the operation catalogue
 * supplies the reductions, both for the test of their records and for the walk through the layout
 * rules. Operations of one test share a graph, so loops number their names. Many refused
 * descriptions hold two faults, which pins the order of the checks.
 */
#include <initializer_list>
#include <optional>
#include <vector>

#include "ops/op_catalogue.h"
#include "tests/support/converter_test.h"

namespace vtl_test {
namespace {

// Expected when the letters left after a reduction name no layout. Dropping axis 1 of NCHW, for
// example, leaves NHW.
const std::string kNoLayoutOfThatName = "invalid unordered_map<K, T> key";

// Ties an operation code to a check for its record class, so that one loop can cover classes that
// are known only at compile time.
struct ReduceType {
  vtl_op_type type;
  // Points to an instance of Holds for one record class. Being a plain function pointer, it lets
  // rows for different classes sit in one array.
  bool (*holds_record)(const VTL::AbstractOp&);
};

// Every reduction of the catalogue.
#define VTL_TESTS_Reduce VTL_YES
// A family of the catalogue gets its rows through a define of this form. The arg reductions are a
// family of their own and need a second one.
#define VTL_TESTS_ArgReduce VTL_YES
// The catalogue is included inside the initialiser, where each VTL_OP entry of a selected family
// becomes one row with its trailing comma. VTL_OP must therefore be defined before the include,
// and a reduction added to the catalogue is tested without an edit here.
const ReduceType kReduceTypes[] = {
#define VTL_OP(E, code, name, Stem, family) \
  VTL_WHEN(VTL_TESTS_##family)({VTL_OP_##E, Holds<VTL::Stem##Params>}, )
#include "ops/op_catalogue.def"
};

class ReduceConverter : public ConverterTest {
 protected:
  // The axes are written to the descriptor's fixed array without a bounds check, so a caller must
  // not list more than it holds. Larger counts are made with WithAxisCount.
  static vtl_op_desc Reduce(vtl_op_type type, vtl_op input, std::initializer_list<int32_t> axes,
                            bool keep_dims = false, const char* name = "op") {
    vtl_op_desc desc = Desc(type, name);
    desc.reduce.input = input;
    desc.reduce.keep_dims = keep_dims ? VTL_TRUE : VTL_FALSE;
    desc.reduce.num_axes = axes.size();
    size_t i = 0;
    for (int32_t axis : axes) desc.reduce.axes[i++] = axis;
    return desc;
  }
  // Changes the count and leaves the axes alone. A count such as 6 or 1099511627776 can then be
  // tested without writing that many entries.
  static vtl_op_desc WithAxisCount(vtl_op_desc desc, size_t count) {
    desc.reduce.num_axes = count;
    return desc;
  }
  // The axis is passed on as given, negative or out of range, because normalising and checking it
  // is the converter's work.
  static vtl_op_desc TopK(vtl_op input, int32_t axis, uint32_t k, const char* name = "topk") {
    vtl_op_desc desc = Desc(VTL_OP_TOP_K, name);
    desc.top_k.input = input;
    desc.top_k.axis = axis;
    desc.top_k.k = k;
    return desc;
  }
};

// Axis -3 of the four in NCHW is stored as -3 + 4 = 1. Dimensions are kept because dropping axis 1
// would leave no known layout and the creation would be refused.
TEST_F(ReduceConverter, CreatesEveryReductionWithItsRecord) {
  vtl_op x = Placeholder("x", VTL_DTYPE_FLOAT16, VTL_LAYOUT_NCHW);
  for (const ReduceType& c : kReduceTypes) {
    SCOPED_TRACE(c.type);
    // The operations share one graph, and the type code makes each name unique.
    const std::string name = "op" + std::to_string(c.type);
    // Argmax and Argmin too keep the input's data type.
    vtl_op op = ExpectCreated(Reduce(c.type, x, {-3}, true, name.c_str()), c.type,
                              VTL_DTYPE_FLOAT16, VTL_LAYOUT_NCHW, {x});
    // Leaves the test when creation failed, since the lines below use the operation behind the
    // handle.
    ASSERT_NE(op, nullptr);
    const VTL::AbstractOp& created = *VTL::FromHandle(op);
    EXPECT_TRUE(c.holds_record(created));
    // Input, axes, layout and keep_dims sit in a base shared by the reduction records. The cast to
    // a reference throws if a record does not derive from it.
    const auto& p = dynamic_cast<const VTL::ReduceOpParams&>(created.GetParams());
    EXPECT_EQ(p.input, Port0(x));
    EXPECT_EQ(p.axes, std::vector<int32_t>{1});
    EXPECT_EQ(p.layout, static_cast<uint32_t>(VTL_LAYOUT_NCHW));
    EXPECT_TRUE(p.keep_dims);
  }
}

// One row of the layout rule: an input layout and axes, and what the record and the output must
// then hold.
struct LayoutRule {
  vtl_layout input;
  std::vector<int32_t> axes;  // empty: num_axes 0
  bool keep_dims;
  // The axes as the record keeps them: negative ones have the number of dimensions added, while
  // the order and repeated entries stay. For NCHW, -1 and -2 become 3 and 2, and are not sorted.
  std::vector<int32_t> stored_axes;
  std::optional<vtl_layout> output;  // none: the remaining letters name no layout
};

// The output layout is looked up from the letters that remain. NCHW without axis 0 leaves CHW, and
// without all four axes leaves Scalar. With keep_dims the input layout stays, so axis 1 of NCHW is
// accepted there although the same axis is refused when dropped.
TEST_F(ReduceConverter, OutputLayoutDropsTheReducedAxesUnlessKept) {
  const auto NC = VTL_LAYOUT_NC;
  // Repeated axes are harmless to the result: 2, 3, 2 gives NC just as 2, 3 does. When no axes are
  // given, the stored order depends on the layout, and for NCHW it is 0, 3, 1, 2 and not
  // ascending.
  const LayoutRule rules[] = {
      {VTL_LAYOUT_NCHW, {2, 3}, false, {2, 3}, NC},
      {VTL_LAYOUT_NCHW, {-1, -2}, false, {3, 2}, NC},
      {VTL_LAYOUT_NCHW, {2, 3, 2}, false, {2, 3, 2}, NC},
      {VTL_LAYOUT_NHWC, {1, 2}, false, {1, 2}, NC},
      {VTL_LAYOUT_NHWC, {1, 2}, true, {1, 2}, VTL_LAYOUT_NHWC},
      {VTL_LAYOUT_NCHW, {1, 2}, false, {1, 2}, NC},  // "NW" is looked up as NC
      {VTL_LAYOUT_NHWC, {1, 2}, false, {1, 2}, NC},
      {VTL_LAYOUT_NCHW, {0}, false, {0}, VTL_LAYOUT_CHW},
      {VTL_LAYOUT_NHWC, {0}, false, {0}, VTL_LAYOUT_HWC},
      {VTL_LAYOUT_NCHW, {0, 1, 2, 3}, false, {0, 1, 2, 3}, VTL_LAYOUT_SCALAR},
      {VTL_LAYOUT_NCHW, {1}, false, {1}, std::nullopt},
      {VTL_LAYOUT_NCHW, {1}, true, {1}, VTL_LAYOUT_NCHW},
      {VTL_LAYOUT_NHWC, {3}, false, {3}, std::nullopt},
      {VTL_LAYOUT_CHW, {0}, false, {0}, VTL_LAYOUT_HW},
      {VTL_LAYOUT_CHW, {1, 2}, false, {1, 2}, VTL_LAYOUT_C},
      {VTL_LAYOUT_HWC, {2}, false, {2}, VTL_LAYOUT_HW},
      {VTL_LAYOUT_HWC, {0, 1}, false, {0, 1}, VTL_LAYOUT_C},
      {VTL_LAYOUT_NC, {0}, false, {0}, VTL_LAYOUT_C},
      {VTL_LAYOUT_NC, {1, 1}, true, {1, 1}, NC},
      {VTL_LAYOUT_NC, {1, 1}, false, {1, 1}, std::nullopt},
      {VTL_LAYOUT_HW, {-2, -1}, false, {0, 1}, VTL_LAYOUT_SCALAR},
      {VTL_LAYOUT_HW, {0}, false, {0}, std::nullopt},
      {VTL_LAYOUT_C, {-1}, false, {0}, VTL_LAYOUT_SCALAR},
      // No axes: every axis in the layout's dimension order.
      {VTL_LAYOUT_NHWC, {}, false, {0, 1, 2, 3}, VTL_LAYOUT_SCALAR},
      {VTL_LAYOUT_NCHW, {}, false, {0, 3, 1, 2}, VTL_LAYOUT_SCALAR},
      {VTL_LAYOUT_NCHW, {}, true, {0, 3, 1, 2}, VTL_LAYOUT_NCHW},
      {VTL_LAYOUT_CHW, {}, false, {0, 1, 2}, VTL_LAYOUT_SCALAR},
      {VTL_LAYOUT_HWC, {}, false, {2, 0, 1}, VTL_LAYOUT_SCALAR},
      {VTL_LAYOUT_HWC, {}, true, {2, 0, 1}, VTL_LAYOUT_HWC},
      {VTL_LAYOUT_NC, {}, false, {0, 1}, VTL_LAYOUT_SCALAR},
      {VTL_LAYOUT_HW, {}, false, {0, 1}, VTL_LAYOUT_SCALAR},
      {VTL_LAYOUT_C, {}, false, {0}, VTL_LAYOUT_SCALAR},
  };
  int i = 0;
  for (const LayoutRule& r : rules) {
    SCOPED_TRACE(i);
    // The counter moves on here, before it picks the reduction. The first row thus uses the names
    // x0 and r0 but entry 1 of the reduction table.
    const std::string n = std::to_string(i++);
    // The rule is the same for every reduction; walk them in turn.
    vtl_op_type type = kReduceTypes[i % std::size(kReduceTypes)].type;
    // Argmax and Argmin refuse more than one axis, even a repeated one, so rows with several axes
    // fall back to the average. Rows with one axis or none keep them.
    const bool single_axis = type == VTL_OP_REDUCE_ARGMAX || type == VTL_OP_REDUCE_ARGMIN;
    if (single_axis && r.axes.size() > 1) type = VTL_OP_REDUCE_AVG;
    vtl_op x = Placeholder(("x" + n).c_str(), VTL_DTYPE_FLOAT32, r.input);
    const std::string name = "r" + n;
    vtl_op_desc desc = Reduce(type, x, {}, r.keep_dims, name.c_str());
    // Reduce takes a list written in the source, which a vector cannot be turned into. It is
    // called with no axes, and the count and entries are filled in here; they must be set
    // together.
    desc.reduce.num_axes = r.axes.size();
    std::copy(r.axes.begin(), r.axes.end(), desc.reduce.axes);
    // The missing layout is an internal error and not a bad parameter, since the axes themselves
    // are valid. The placeholder made for the row stays in the graph, which is harmless because
    // the next row uses new names.
    if (!r.output) {
      EXPECT_TRUE(Refuses(desc, VTL_ERROR_INTERNAL, kNoLayoutOfThatName));
      continue;
    }
    vtl_op op = Create(desc);
    ASSERT_NE(op, nullptr);
    const auto& p = dynamic_cast<const VTL::ReduceOpParams&>(VTL::FromHandle(op)->GetParams());
    EXPECT_EQ(p.axes, r.stored_axes);
    // The record keeps the layout of the input, not that of the output, so it differs from the
    // output's layout whenever dimensions were dropped.
    EXPECT_EQ(p.layout, static_cast<uint32_t>(r.input));
    EXPECT_EQ(p.keep_dims, r.keep_dims);
    EXPECT_EQ(Layout(op), *r.output);
    EXPECT_EQ(DataType(op), VTL_DTYPE_FLOAT32);
  }
}

// The flag is stored as a truth value, not compared with VTL_TRUE.
TEST_F(ReduceConverter, AnyNonZeroKeepDimsKeeps) {
  vtl_op x = Placeholder("x", VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW);
  vtl_op_desc desc = Reduce(VTL_OP_REDUCE_MAX, x, {1});
  // 7 is neither VTL_TRUE nor VTL_FALSE. Were it read as false, dropping axis 1 of NCHW would
  // leave no layout and the creation would fail.
  desc.reduce.keep_dims = static_cast<vtl_bool>(7);
  vtl_op op = Create(desc);
  EXPECT_TRUE(Record<VTL::ReduceMaxParams>(op).keep_dims);
  EXPECT_EQ(Layout(op), VTL_LAYOUT_NCHW);
}

// No axes means all of them, so the single-axis limit does not apply and the output is a Scalar.
TEST_F(ReduceConverter, ArgReductionsTakeOneAxisOrAll) {
  vtl_op x = Placeholder("x", VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW);
  vtl_op all = Create(Reduce(VTL_OP_REDUCE_ARGMAX, x, {}, false, "all"));
  EXPECT_EQ(Record<VTL::ReduceArgmaxParams>(all).axes, (std::vector<int32_t>{0, 3, 1, 2}));
  // The output keeps the input's float32, although an index might be expected to be an integer.
  EXPECT_EQ(DataType(all), VTL_DTYPE_FLOAT32);
  EXPECT_EQ(Layout(all), VTL_LAYOUT_SCALAR);
  // Axis -4 is the lowest one valid for four dimensions and becomes 0. Dropping it from NCHW
  // leaves CHW.
  vtl_op one = Create(Reduce(VTL_OP_REDUCE_ARGMIN, x, {-4}, false, "one"));
  EXPECT_EQ(Record<VTL::ReduceArgminParams>(one).axes, std::vector<int32_t>{0});
  EXPECT_EQ(Layout(one), VTL_LAYOUT_CHW);
}

// Each row is refused for one reason, and rows with a second fault show which check comes first.
TEST_F(ReduceConverter, ReductionRefusalsReportTheFirstFault) {
  vtl_op f32 = Placeholder("f32", VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW);
  vtl_op i32 = Placeholder("i32", VTL_DTYPE_INT32, VTL_LAYOUT_NCHW);
  // Input is used here because a Placeholder of uint8 is refused on creation.
  vtl_op u8 = Input("u8", VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW);
  vtl_op scalar = Input("scalar", VTL_DTYPE_INT32, VTL_LAYOUT_SCALAR);
  vtl_op oihw = Placeholder("oihw", VTL_DTYPE_FLOAT32, VTL_LAYOUT_OIHW);
  vtl_op hwio = Placeholder("hwio", VTL_DTYPE_FLOAT32, VTL_LAYOUT_HWIO);
  vtl_op undefined = Input("undef", VTL_DTYPE_FLOAT32, VTL_LAYOUT_UNDEFINED);
  vtl_op portless = PortlessInput("portless");
  vtl_op foreign = Foreign("elsewhere");
  const std::string layouts = kDataLayoutsText;
  // Read together, the rows give this order: the input handle, its layout, its data type, the axis
  // count, the single-axis rule, the range of each axis, the layout lookup and last the name.
  // Argmin with axes 9, 9 reports multiple axes, not the range. Axes 1, 9 report the 9, although
  // dropping axis 1 would fail the lookup too. Among several bad axes the first one is named, so
  // 1, 7, -9 reports 7.
  const Refusal cases[] = {
      {"null input", Reduce(VTL_OP_REDUCE_ADD, nullptr, {9}), VTL_ERROR_BAD_PARAMETER, kNullHandle},
      {"input of another graph", Reduce(VTL_OP_REDUCE_ADD, foreign, {}), VTL_ERROR_INTERNAL,
       NotFound("elsewhere")},
      {"input without port 0", Reduce(VTL_OP_REDUCE_L1, portless, {}), VTL_ERROR_BAD_PARAMETER,
       kNoPort0},
      {"scalar layout before data type", Reduce(VTL_OP_REDUCE_MUL, scalar, {}),
       VTL_ERROR_BAD_PARAMETER, LayoutRefusal("scalar", "Scalar", layouts)},
      {"OIHW", Reduce(VTL_OP_REDUCE_AVG, oihw, {0}), VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("oihw", "OIHW", layouts)},
      {"HWIO", Reduce(VTL_OP_REDUCE_AVG, hwio, {0}), VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("hwio", "HWIO", layouts)},
      {"undefined layout", Reduce(VTL_OP_REDUCE_MIN, undefined, {0}), VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("undef", "Undefined", layouts)},
      {"int32", Reduce(VTL_OP_REDUCE_MUL, i32, {0}), VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("i32", "int32", kFloatText)},
      {"uint8 before the axis count", WithAxisCount(Reduce(VTL_OP_REDUCE_MAX, u8, {}), 6),
       VTL_ERROR_BAD_PARAMETER, DataTypeRefusal("u8", "uint8", kFloatText)},
      {"more axes than the array holds", WithAxisCount(Reduce(VTL_OP_REDUCE_ADD, f32, {}), 6),
       VTL_ERROR_BAD_PARAMETER, "Bad num_axes parameter: 6"},
      {"a huge axis count", WithAxisCount(Reduce(VTL_OP_REDUCE_ADD, f32, {}), size_t{1} << 40),
       VTL_ERROR_BAD_PARAMETER, "Bad num_axes parameter: 1099511627776"},
      {"axis count before the single-axis rule",
       WithAxisCount(Reduce(VTL_OP_REDUCE_ARGMAX, f32, {}), 6), VTL_ERROR_BAD_PARAMETER,
       "Bad num_axes parameter: 6"},
      {"argmax with a repeated axis", Reduce(VTL_OP_REDUCE_ARGMAX, f32, {1, 1}),
       VTL_ERROR_UNSUPPORTED_DATA, "Unsupported multiple axes"},
      {"argmin: axis count before the axes", Reduce(VTL_OP_REDUCE_ARGMIN, f32, {9, 9}),
       VTL_ERROR_UNSUPPORTED_DATA, "Unsupported multiple axes"},
      {"axis too large", Reduce(VTL_OP_REDUCE_L2, f32, {4}), VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value 4 is out of the range: [-4, 4)"},
      {"axis too small", Reduce(VTL_OP_REDUCE_L2, f32, {-5}), VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value -5 is out of the range: [-4, 4)"},
      {"first bad axis in order", Reduce(VTL_OP_REDUCE_LOGN_ADD, f32, {1, 7, -9}),
       VTL_ERROR_UNSUPPORTED_DATA, "Axis value 7 is out of the range: [-4, 4)"},
      {"axes before the layout lookup", Reduce(VTL_OP_REDUCE_LOGN_ADD_EXP, f32, {1, 9}),
       VTL_ERROR_UNSUPPORTED_DATA, "Axis value 9 is out of the range: [-4, 4)"},
      {"name taken", Reduce(VTL_OP_REDUCE_ADD_SQUARE, f32, {2, 3}, false, "i32"),
       VTL_ERROR_INTERNAL, NameTaken("i32:ReduceAddSquare", "i32:Placeholder")},
  };
  ExpectRefused(cases);
}

// TopK has two outputs, the values in the input's data type and the indices in int32, and both
// have the input's layout.
TEST_F(ReduceConverter, TopKHasValuesAndIndices) {
  vtl_op x = Placeholder("x", VTL_DTYPE_FLOAT16, VTL_LAYOUT_NCHW);
  // Axis -1 of four dimensions is stored as 3, and this is what the record and the later
  // description show.
  vtl_op op = Create(TopK(x, -1, 5));
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(VTL::FromHandle(op)->GetType(), VTL_OP_TOP_K);
  const auto& p = Record<VTL::TopKParams>(op);
  EXPECT_EQ(p.name, "topk");
  EXPECT_EQ(p.input, Port0(x));
  EXPECT_EQ(p.axis, 3);
  EXPECT_EQ(p.k, 5u);
  EXPECT_EQ(p.layout, static_cast<uint32_t>(VTL_LAYOUT_NCHW));
  EXPECT_EQ(p.output_dtypes, (std::vector<uint32_t>{VTL_DTYPE_FLOAT16, VTL_DTYPE_INT32}));
  EXPECT_EQ(p.output_layouts, (std::vector<uint32_t>{VTL_LAYOUT_NCHW, VTL_LAYOUT_NCHW}));
  // One edge to the producer is enough, as the two outputs do not change the number of inputs.
  EXPECT_EQ(G().FindNode("topk")->inputs, std::vector<VTL::GraphNode*>{G().FindNode("x")});

  // The indices reach a consumer through a Port.
  vtl_op_desc port = Desc(VTL_OP_PORT, "indices");
  port.port.input = op;
  // Output 1 holds the indices. The port's own output must then be int32, although x is float16.
  port.port.port = 1;
  vtl_op indices = Create(port);
  EXPECT_EQ(DataType(indices), VTL_DTYPE_INT32);
  EXPECT_EQ(Layout(indices), VTL_LAYOUT_NCHW);

  // Described back with the normalised axis.
  vtl_op_desc desc;
  // The call fills the descriptor, so it needs no values beforehand. A caller gets axis 3 back and
  // not the -1 it passed in, while the input is the same handle as before.
  ASSERT_EQ(vtlGetOperationDesc(op, &desc), VTL_OK);
  EXPECT_EQ(desc.op_type, VTL_OP_TOP_K);
  EXPECT_EQ(desc.top_k.input, x);
  EXPECT_EQ(desc.top_k.axis, 3);
  EXPECT_EQ(desc.top_k.k, 5u);
}

// An input's data type and layout with the axis and k as given, and the axis as it must be stored.
struct TopKCase {
  vtl_dtype dtype;
  vtl_layout layout;
  int32_t axis;
  // Stored without a check against the dimension: the rows include 0 and the largest 32-bit value.
  uint32_t k;
  int32_t stored_axis;
};

// Unlike the reductions, TopK also accepts OIHW and HWIO. The negative axes count from the end of
// each layout: -4 of HWIO gives 0, -1 of CHW gives 2, and -1 of C gives 0.
TEST_F(ReduceConverter, TopKAcceptsEveryLayoutAndDefaultDataType) {
  const TopKCase cases[] = {
      {VTL_DTYPE_FLOAT32, VTL_LAYOUT_OIHW, 0, 0, 0},
      {VTL_DTYPE_INT32, VTL_LAYOUT_HWIO, -4, 0xFFFFFFFFu, 0},
      {VTL_DTYPE_FLOAT16, VTL_LAYOUT_NHWC, 3, 1, 3},
      {VTL_DTYPE_FLOAT32, VTL_LAYOUT_CHW, -1, 2, 2},
      {VTL_DTYPE_INT32, VTL_LAYOUT_NC, 1, 3, 1},
      {VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, -1, 4, 0},
  };
  int i = 0;
  for (const TopKCase& c : cases) {
    SCOPED_TRACE(i);
    // The suffix gives each row its own placeholder and operation name in the shared graph.
    const std::string n = std::to_string(i++);
    vtl_op x = Placeholder(("x" + n).c_str(), c.dtype, c.layout);
    vtl_op op = Create(TopK(x, c.axis, c.k, ("topk" + n).c_str()));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(Record<VTL::TopKParams>(op).axis, c.stored_axis);
    EXPECT_EQ(Record<VTL::TopKParams>(op).k, c.k);
    EXPECT_EQ(DataType(op, 0), c.dtype);
    EXPECT_EQ(DataType(op, 1), VTL_DTYPE_INT32);
    EXPECT_EQ(Layout(op, 0), c.layout);
    EXPECT_EQ(Layout(op, 1), c.layout);
  }
}

// TopK checks its axis against the number of dimensions before it looks at the data type, the
// reverse of the order used for reductions.
TEST_F(ReduceConverter, TopKRefusalsReportTheFirstFault) {
  vtl_op f32 = Placeholder("f32", VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW);
  vtl_op u8 = Input("u8", VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW);
  // Two faults in one input: a scalar has no axis to choose, and uint8 is not accepted. The axis
  // is the one reported.
  vtl_op scalar = Input("scalar", VTL_DTYPE_UINT8, VTL_LAYOUT_SCALAR);
  vtl_op undefined = Input("undef", VTL_DTYPE_FLOAT32, VTL_LAYOUT_UNDEFINED);
  vtl_op unknown = Input("unknown", VTL_DTYPE_UINT8, static_cast<vtl_layout>(999));
  vtl_op portless = PortlessInput("portless");
  vtl_op foreign = Foreign("elsewhere");
  // With zero dimensions no axis is valid, not even 0, and the range is printed as [-0, 0). The
  // last row names the operation after the input u8 but reads f32, so the name is its one fault.
  const Refusal cases[] = {
      {"null input", TopK(nullptr, 0, 1), VTL_ERROR_BAD_PARAMETER, kNullHandle},
      {"input of another graph", TopK(foreign, 0, 1), VTL_ERROR_INTERNAL, NotFound("elsewhere")},
      {"input without port 0", TopK(portless, 0, 1), VTL_ERROR_BAD_PARAMETER, kNoPort0},
      {"axis too large", TopK(f32, 4, 1), VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value 4 is out of the range: [-4, 4)"},
      {"axis too small", TopK(f32, -5, 1), VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value -5 is out of the range: [-4, 4)"},
      {"scalar: the axis before layout and data type", TopK(scalar, 0, 1),
       VTL_ERROR_UNSUPPORTED_DATA, "Axis value 0 is out of the range: [-0, 0)"},
      {"undefined layout has no axes either", TopK(undefined, 0, 1), VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value 0 is out of the range: [-0, 0)"},
      {"unknown layout before data type", TopK(unknown, 4, 1), VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("unknown", "Unknown(999)", kAllLayoutsText)},
      {"data type", TopK(u8, 1, 1), VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("u8", "uint8", kFloatOrInt32Text)},
      {"name taken", TopK(f32, 1, 1, "u8"), VTL_ERROR_INTERNAL,
       NameTaken("u8:TopK", "u8:Placeholder")},
  };
  ExpectRefused(cases);
}

}  // namespace
}  // namespace vtl_test
