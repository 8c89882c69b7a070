// Converters of constants, inputs and the remaining operations, through vtlCreateOperation.
#include <cstring>
#include <functional>

#include "graph/converters.h"
#include "tests/support/graph_builder.h"
#include "tests/support/status.h"

namespace vtl_test {
namespace {

using namespace VTL;

// Tail of the refusal text for a layout outside the ten a constant or placeholder accepts. The
// order of the names matters, since it is part of the expected message.
const char* const kAll =
    "supported: NHWC or NCHW or HWIO or OIHW or CHW or HWC or NC or HW or C or Scalar";

// Holds the input nodes that the conversion cases pick from. They differ in data type and layout,
// so a case can break one rule by swapping in one handle while its other operands stay valid.
class ConvertTest : public GraphTest {
 public:
  // Each node is named after the field that holds it, which is why an expected message such as
  // "Bad nc layout" or "mismatch for x and c16" points straight at the operand. Where no data type
  // or layout is passed, the cases rely on the helpers' defaults: float32 NCHW for x, float32 C
  // for c32.
  ConvertTest() {
    x = Placeholder("x");
    h = Placeholder("h", VTL_DTYPE_FLOAT16);
    i = Placeholder("i", VTL_DTYPE_INT32);
    xh = Placeholder("xh", VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC);
    c32 = Const("c32");
    c16 = Const("c16", VTL_DTYPE_FLOAT16);
    nc = Const("nc", VTL_DTYPE_FLOAT32, VTL_LAYOUT_NC);
    s32 = Const("s32", VTL_DTYPE_FLOAT32, VTL_LAYOUT_SCALAR);
    s16 = Const("s16", VTL_DTYPE_FLOAT16, VTL_LAYOUT_SCALAR);
    zp = Const("zp", VTL_DTYPE_UINT8);
    zp8 = Const("zp8", VTL_DTYPE_INT8);
    u8 = Const("u8", VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW);
  }

  // These handles belong to the graph of the current test instance, so a table built outside the
  // fixture can't store them and has to fetch them through a ConvertTest reference.
  vtl_op x, h, i, xh, c32, c16, nc, s32, s16, zp, zp8, u8;
};

// What a successful conversion must leave behind: one output with this data type and layout, and
// these input edges. Refused cases leave it as {} because the runner never reads it for them.
struct Made {
  vtl_op_type type;
  vtl_dtype dtype;
  vtl_layout layout;
  std::vector<std::string> inputs;  // names of the input nodes, in order
};

// One row of the table. The defaults let a successful row stop after its Made value, while a
// refused row adds a status and the message to expect.
struct Case {
  const char* what;
  // Builds the description when the row runs rather than when the table is made, because the
  // handles exist only in the running fixture.
  std::function<vtl_op_desc(ConvertTest&)> desc;
  Made made;
  vtl_status status = VTL_OK;
  std::string message = {};
};

// Rows that should succeed must name their operation "op", since the runner checks that name and
// looks the node up by it. Refused rows normally have one fault, so the expected message
// identifies a single check; a row with two faults pins the order of checks.
std::vector<Case> Cases() {
  return {
      {"port passes port 0 on",
       [](ConvertTest& t) {
         // The port index is not set here, so the row counts on Desc leaving it at 0.
         vtl_op_desc d = Desc(VTL_OP_PORT, "op");
         d.port.input = t.x;
         return d;
       },
       {VTL_OP_PORT, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {"x"}}},
      {"port beyond the outputs",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_PORT, "op");
         d.port.input = t.x;
         // x has one output, so index 1 is the first one out of range: the bound in the message is
         // the output count, and the index must stay below it.
         d.port.port = 1;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad port index: 1, must less than: 1"},
      {"port checks port 0's data type",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_PORT, "op");
         // The index is valid here. The refusal comes from the data type of the chosen output, as
         // uint8 constants can exist but a port doesn't accept them.
         d.port.input = t.u8;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad u8 data type: uint8, supported: float32 or float16 or int32"},
      {"port null input",
       [](ConvertTest&) { return Desc(VTL_OP_PORT, "op"); },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad abstract operation handle"},
      {"assign",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_ASSIGN, "op");
         d.assign.variable = t.x;
         // x is NCHW and c32 is C, and the row expects NCHW: the result follows the variable, and
         // differing layouts are no reason to refuse. Data types must agree, as the next row
         // shows.
         d.assign.value = t.c32;
         return d;
       },
       {VTL_OP_ASSIGN, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {"x", "c32"}}},
      {"assign value of another data type",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_ASSIGN, "op");
         d.assign.variable = t.x;
         d.assign.value = t.c16;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Data type mismatch for x and c16: float32 and float16"},
      {"assign null value",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_ASSIGN, "op");
         // The value handle is left unset, which must be refused rather than treated as an
         // optional operand.
         d.assign.variable = t.x;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad abstract operation handle"},
      {"variable",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_VARIABLE, "op");
         // A variable has no description member of its own here; its initial value goes in through
         // the shared unary member. The output takes over the int32 type and the layout of that
         // value.
         d.unary.input = t.i;
         return d;
       },
       {VTL_OP_VARIABLE, VTL_DTYPE_INT32, VTL_LAYOUT_NCHW, {"i"}}},
      {"variable of uint8",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_VARIABLE, "op");
         d.unary.input = t.u8;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad u8 data type: uint8, supported: float32 or float16 or int32"},
      {"batch norm",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         // The same constant fills four operands on purpose. The expected inputs list c32 four
         // times, so repeated operands must stay separate entries in their original order and not
         // be merged.
         d.batch_norm = {t.x, t.c32, t.c32, t.c32, t.c32, 1e-5f};
         return d;
       },
       {VTL_OP_BATCH_NORM, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {"x", "c32", "c32", "c32", "c32"}}},
      {"batch norm mean of layout NC",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         // Only the mean has the wrong layout; its data type still matches x, so the layout check
         // alone can refuse this.
         d.batch_norm = {t.x, t.nc, t.c32, t.c32, t.c32, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad nc layout: NC, supported: C"},
      {"batch norm layouts before data types",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         // Two faults at once: an int32 input in the first place and an NC bias in the last. The
         // message names the bias, so the layouts of all operands are checked before the data type
         // of the first one.
         d.batch_norm = {t.i, t.c32, t.c32, t.c32, t.nc, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad nc layout: NC, supported: C"},
      {"batch norm int32 input",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         // The same int32 input as in the row before, now with good layouts, so the data type
         // check is reached.
         d.batch_norm = {t.i, t.c32, t.c32, t.c32, t.c32, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad i data type: int32, supported: float32 or float16"},
      {"batch norm bias of float16",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         // The wrong type sits in the last operand, which shows that the comparison with x reaches
         // the end of the list.
         d.batch_norm = {t.x, t.c32, t.c32, t.c32, t.c16, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Data type mismatch for x and c16: float32 and float16"},
      {"batch norm null scale",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         // Unlike the addend of a gemm, the scale is required, so null is refused.
         d.batch_norm = {t.x, t.c32, t.c32, nullptr, t.c32, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad abstract operation handle"},
      {"bias add",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BIAS_ADD, "op");
         // A float16 pair, so that the output type is seen to follow the input instead of being
         // fixed at float32.
         d.bias_add = {t.h, t.c16};
         return d;
       },
       {VTL_OP_BIAS_ADD, VTL_DTYPE_FLOAT16, VTL_LAYOUT_NCHW, {"h", "c16"}}},
      {"bias add of a Scalar input",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BIAS_ADD, "op");
         // Both operands are float32 and the bias is a valid C, which leaves the Scalar layout of
         // the input as the one fault. The accepted list also lacks the HWIO and OIHW layouts.
         d.bias_add = {t.s32, t.c32};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad s32 layout: Scalar, supported: NHWC or NCHW or CHW or HWC or NC or HW or C"},
      {"bias add bias of layout NC",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BIAS_ADD, "op");
         d.bias_add = {t.x, t.nc};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad nc layout: NC, supported: C"},
      {"bias add mismatch",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_BIAS_ADD, "op");
         d.bias_add = {t.x, t.c16};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Data type mismatch for x and c16: float32 and float16"},
      {"cast to any code",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_CAST, "op");
         d.cast.input = t.x;
         // 105 is no named data type, yet it must come through unchanged as the output type: the
         // converter restricts the source of a cast but not its target.
         d.cast.dtype = static_cast<vtl_dtype>(105);
         return d;
       },
       {VTL_OP_CAST, static_cast<vtl_dtype>(105), VTL_LAYOUT_NCHW, {"x"}}},
      {"cast to 0",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_CAST, "op");
         // The target type stays unset, hence 0. That is refused with an internal error about the
         // output, not as a bad parameter, because it is the missing output type that is noticed.
         d.cast.input = t.x;
         return d;
       },
       {},
       VTL_ERROR_INTERNAL,
       "Unspecified operation output data type"},
      {"cast of uint8",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_CAST, "op");
         d.cast.input = t.u8;
         // The target is a supported type, so the refusal can only concern the uint8 source.
         d.cast.dtype = VTL_DTYPE_FLOAT32;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad u8 data type: uint8, supported: float32 or float16 or int32"},
      {"clip",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_CLIP, "op");
         // The minimum 6 lies above the maximum 0 and the operation is still created; the
         // converter doesn't compare the bounds. A Scalar input is accepted too, unlike in bias
         // add.
         d.clip = {t.s16, 6.0f, 0.0f};
         return d;
       },
       {VTL_OP_CLIP, VTL_DTYPE_FLOAT16, VTL_LAYOUT_SCALAR, {"s16"}}},
      {"clip of int32",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_CLIP, "op");
         // The bounds are in order here, so only the int32 input can be the reason for the
         // refusal.
         d.clip = {t.i, 0.0f, 6.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad i data type: int32, supported: float32 or float16"},
      {"gemm NC and C",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         // The addend c is left null and accepted. The output layout NC comes from a, the operand
         // of higher rank.
         d.gemm.a = t.nc;
         d.gemm.b = t.c32;
         return d;
       },
       {VTL_OP_GEMM, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NC, {"nc", "c32"}}},
      {"gemm C and NC",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         // The operands of the row before, swapped. The result is still NC, now taken from b, so
         // the output layout doesn't simply follow the first operand.
         d.gemm.a = t.c32;
         d.gemm.b = t.nc;
         return d;
       },
       {VTL_OP_GEMM, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NC, {"c32", "nc"}}},
      {"gemm NCHW and NHWC with an addend",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         d.gemm.a = t.x;
         d.gemm.b = t.xh;
         // With an addend the node has three inputs, in the order a, b, c. Both factors have four
         // dimensions here and the expected layout, NHWC, is that of b; the C layout of the addend
         // has no influence.
         d.gemm.c = t.c32;
         return d;
       },
       {VTL_OP_GEMM, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {"x", "xh", "c32"}}},
      {"gemm addend of float16",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         d.gemm.a = t.x;
         d.gemm.b = t.xh;
         // a and b agree on float32, so the comparison must go on to the optional addend and name
         // it together with a.
         d.gemm.c = t.c16;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Data type mismatch for x and c16: float32 and float16"},
      {"gemm int32",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         d.gemm.a = t.i;
         // The same node serves as both factors, so the types agree and the refusal is about int32
         // itself.
         d.gemm.b = t.i;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad i data type: int32, supported: float32 or float16"},
      {"gemm null b",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         // b is required although c is not; leaving it unset must be refused.
         d.gemm.a = t.x;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad abstract operation handle"},
      {"quantize linear",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_QUANTIZE_LINEAR, "op");
         // The output mixes two operands: the uint8 type comes from the zero point and the NCHW
         // layout from the input. The scale must have the data type of the input, here float16.
         d.quantize_linear = {t.h, t.s16, t.zp};
         return d;
       },
       {VTL_OP_QUANTIZE_LINEAR, VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW, {"h", "s16", "zp"}}},
      {"quantize linear int8 zero point",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_QUANTIZE_LINEAR, "op");
         // int8 is a valid type for a constant but not for a zero point; uint8 is the one
         // accepted.
         d.quantize_linear = {t.h, t.s16, t.zp8};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad zp8 data type: int8, supported: uint8"},
      {"quantize linear scale of layout NC",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_QUANTIZE_LINEAR, "op");
         // The scale may be Scalar or C, so NC is refused before its matching float32 type could
         // help.
         d.quantize_linear = {t.x, t.nc, t.zp};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad nc layout: NC, supported: Scalar or C"},
      {"quantize linear scale of another data type",
       [](ConvertTest& t) {
         vtl_op_desc d = Desc(VTL_OP_QUANTIZE_LINEAR, "op");
         // The zero point is never compared with x, as a uint8 value couldn't match it; the scale
         // is, and s16 fails.
         d.quantize_linear = {t.x, t.s16, t.zp};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Data type mismatch for x and s16: float32 and float16"},
      {"taken name after every check",
       [](ConvertTest& t) {
         // The name x belongs to the placeholder of the fixture. The description is otherwise
         // valid, so this refusal comes from adding the node to the graph and carries the internal
         // status instead of a bad parameter.
         vtl_op_desc d = Desc(VTL_OP_CLIP, "x");
         d.clip.input = t.x;
         return d;
       },
       {},
       VTL_ERROR_INTERNAL,
       "Operation is already in graph: x:Clip, prev: x:Placeholder"},
  };
}

// Runs the whole table against one graph. The fixture nodes are shared by the rows, so a row must
// leave nothing behind that the next one could trip over.
TEST_F(ConvertTest, Cases) {
  for (const Case& c : Cases()) {
    const vtl_op_desc desc = c.desc(*this);
    if (c.status != VTL_OK) {
      EXPECT_TRUE(Refuses(desc, c.status, c.message)) << c.what;
      continue;
    }
    vtl_op handle = nullptr;
    // An assertion and not an expectation, because the handle is dereferenced right below and
    // stays null if creation failed.
    ASSERT_EQ(vtlCreateOperation(graph_, &desc, &handle), VTL_OK) << c.what << vtlGetLastError();
    AbstractOp& op = *FromHandle(handle);
    EXPECT_EQ(op.GetType(), c.made.type) << c.what;
    EXPECT_EQ(op.GetName(), "op") << c.what;
    // Comparing the whole vector also proves that there is exactly one output, which a look at
    // output 0 alone would not.
    EXPECT_EQ(op.GetParams().output_dtypes, std::vector<uint32_t>{uint32_t(c.made.dtype)})
        << c.what;
    EXPECT_EQ(op.GetParams().output_layouts, std::vector<uint32_t>{uint32_t(c.made.layout)})
        << c.what;
    std::vector<std::string> inputs;
    // Reads the edges from the graph node instead of the operation's own record, so this checks
    // how the converter linked the node, including the order and any repeated inputs.
    for (GraphNode* input : G().FindNode("op")->inputs) inputs.push_back(input->op->GetName());
    EXPECT_EQ(inputs, c.made.inputs) << c.what;
    // Frees the name "op" for the next row. Without this, the second successful row would be
    // refused as already in the graph.
    G().RemoveOperation(G().FindNode("op"));
  }
}

// The table checks types and edges; this test checks that the values of a description arrive in
// the typed parameter record. The operations all stay in the graph, so they need different names
// and the references to their records remain usable.
TEST_F(ConvertTest, RecordsHoldTheDescription) {
  vtl_op_desc d = Desc(VTL_OP_GEMM, "gemm");
  // The last member is a flag set to 7 instead of 1: any nonzero value has to read as true in the
  // record.
  d.gemm = {x, xh, nullptr, 0.5f, -2.0f, VTL_FALSE, static_cast<vtl_bool>(7)};
  const auto& gemm = GetParamsAs<GemmParams>(*FromHandle(Create(d)));
  // The record refers to operands by their output object, so comparing with GetOutput(0) checks
  // identity and not just equal properties.
  EXPECT_EQ(gemm.a, FromHandle(x)->GetOutput(0));
  EXPECT_EQ(gemm.b, FromHandle(xh)->GetOutput(0));
  EXPECT_EQ(gemm.c, nullptr);
  EXPECT_EQ(gemm.alpha, 0.5f);
  EXPECT_EQ(gemm.beta, -2.0f);
  EXPECT_FALSE(gemm.trans_a);
  EXPECT_TRUE(gemm.trans_b);
  // A null addend adds no edge: two inputs, not three with an empty one.
  EXPECT_EQ(G().FindNode("gemm")->inputs.size(), 2u);

  d = Desc(VTL_OP_BATCH_NORM, "bn");
  d.batch_norm = {x, c32, c32, c32, c32, 0.0f};
  const auto& bn = GetParamsAs<BatchNormParams>(*FromHandle(Create(d)));
  // An epsilon of 0 is kept as given and not replaced by a default.
  EXPECT_EQ(bn.epsilon, 0.0f);
  EXPECT_EQ(bn.bias, FromHandle(c32)->GetOutput(0));

  d = Desc(VTL_OP_CLIP, "clip");
  d.clip = {x, 6.0f, 0.0f};
  const auto& clip = GetParamsAs<ClipParams>(*FromHandle(Create(d)));
  // The reversed bounds are stored as they came, neither swapped nor clamped.
  EXPECT_EQ(clip.min, 6.0f);
  EXPECT_EQ(clip.max, 0.0f);

  d = Desc(VTL_OP_VARIABLE, "var");
  d.unary.input = x;
  const auto& var = GetParamsAs<VariableParams>(*FromHandle(Create(d)));
  EXPECT_EQ(var.value, FromHandle(x)->GetOutput(0));
  // The record has a shape of its own, and creation through a description leaves it empty.
  EXPECT_TRUE(var.shape.empty());

  d = Desc(VTL_OP_QUANTIZE_LINEAR, "q");
  d.quantize_linear = {x, s32, zp};
  const auto& q = GetParamsAs<QuantizeLinearParams>(*FromHandle(Create(d)));
  EXPECT_EQ(q.zero_point, FromHandle(zp)->GetOutput(0));
}

// A port selects one output of a multi-output operation.
TEST_F(ConvertTest, PortSelectsAnOutput) {
  // Builds the record directly instead of going through vtlCreateOperation, as the test needs
  // nothing but a node with two outputs of different types. The two vectors run in parallel, one
  // entry per output.
  TopKParams top;
  top.name = "top";
  top.output_dtypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_INT32};
  top.output_layouts = {VTL_LAYOUT_NCHW, VTL_LAYOUT_NCHW};
  GraphNode* node = G().AddOperation({G().FindNode("x")}, MakeOperation(std::move(top)));
  vtl_op_desc d = Desc(VTL_OP_PORT, "indices");
  d.port.input = ToHandle(node->op.get());
  // Output 1 is int32 while output 0 is float32, so a port that ignored its index would show the
  // wrong type below.
  d.port.port = 1;
  AbstractOp& port = *FromHandle(Create(d));
  // The port has a single output of its own, at index 0, which carries the type of output 1 of its
  // source.
  EXPECT_EQ(port.GetOutputDataType(0), VTL_DTYPE_INT32);
  EXPECT_EQ(GetParamsAs<PortParams>(port).input, node->op->GetOutput(1));
  EXPECT_EQ(GetParamsAs<PortParams>(port).port, 1u);
  // A fresh name, because "indices" is taken by the port created above.
  d.op_name = "beyond";
  // With two outputs the valid indices are 0 and 1, so 2 is the first to be refused.
  d.port.port = 2;
  EXPECT_TRUE(Refuses(d, VTL_ERROR_BAD_PARAMETER, "Bad port index: 2, must less than: 2"));
}

TEST_F(GraphTest, ConstCopiesItsData) {
  std::vector<float> values(12, 1.5f);
  vtl_op_desc d = Desc(VTL_OP_CONST, "w");
  // 1 x 3 x 2 x 2 makes the 12 floats of the buffer, which at 4 bytes each gives the 48 bytes
  // expected below.
  d.constant.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, 1, 3, 2, 2);
  d.constant.data = values.data();
  const auto& w = GetParamsAs<ConstParams>(*FromHandle(Create(d)));
  // Overwrites the caller's buffer after creation. If the constant kept a pointer instead of a
  // copy, the first value read back would be 0 and not 1.5.
  values.assign(12, 0.0f);
  EXPECT_EQ(w.shape, (std::vector<uint32_t>{1, 3, 2, 2}));
  ASSERT_EQ(w.data.size(), 48u);
  float first;
  // The record stores raw bytes, so the float is copied out instead of being read through a cast
  // pointer.
  std::memcpy(&first, w.data.data(), 4);
  EXPECT_EQ(first, 1.5f);

  const uint16_t half = 0x3C00;
  d = Desc(VTL_OP_CONST, "half");
  // A Scalar has no dimensions, so the two 9s must be ignored. The result is one float16 element,
  // 2 bytes, and not 81 elements.
  d.constant.info = Info(VTL_DTYPE_FLOAT16, VTL_LAYOUT_SCALAR, 9, 9);
  d.constant.data = &half;
  const auto& scalar = GetParamsAs<ConstParams>(*FromHandle(Create(d)));
  EXPECT_TRUE(scalar.shape.empty());
  EXPECT_EQ(scalar.data.size(), 2u);

  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  d = Desc(VTL_OP_CONST, "bytes");
  // Layout C reads one dimension. The zeros after the 5 are neither multiplied in nor taken as
  // unspecified.
  d.constant.info = Info(VTL_DTYPE_UINT8, VTL_LAYOUT_C, 5, 0, 0);
  d.constant.data = bytes;
  EXPECT_EQ(GetParamsAs<ConstParams>(*FromHandle(Create(d))).data.size(), 5u);

  d = Desc(VTL_OP_CONST, "empty");
  // No data pointer is set. The constant is accepted with empty data; the 16 bytes its shape would
  // call for are not filled in.
  d.constant.info = Info(VTL_DTYPE_INT32, VTL_LAYOUT_C, 4);
  EXPECT_TRUE(GetParamsAs<ConstParams>(*FromHandle(Create(d))).data.empty());

  d = Desc(VTL_OP_PLACEHOLDER, "open");
  // A placeholder may leave dimensions open, so the zeros are kept in the shape. The trailing 7
  // lies beyond the four dimensions of NCHW and is dropped.
  d.placeholder.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, 0, 3, 0, 0, 7);
  EXPECT_EQ(GetParamsAs<PlaceholderParams>(*FromHandle(Create(d))).shape,
            (std::vector<uint32_t>{0, 3, 0, 0}));
}

// Covers two kinds of refusal: those found before the node is added, which leave the graph as it
// was, and those found afterwards, which leave the node in it.
TEST_F(GraphTest, ConstAndPlaceholderRefusals) {
  const float data[64] = {};
  struct ConstCase {
    const char* what;
    vtl_op_type type;
    vtl_tensor_info info;
    const void* data;
    vtl_status status;
    std::string message;
    // How many operations the refused call still leaves in the graph: 1 where the check runs after
    // adding, otherwise 0.
    size_t kept;
  };
  // The two overflow rows fail at different steps. Three factors of 4294967295 already exceed 64
  // bits. Two of them give 18446744065119617025, which still fits, and only the multiplication by
  // 4 bytes per float goes over. Both pass a small buffer, so the refusal has to come before any
  // copying. The expected texts also show that a shape prints just the dimensions of its layout:
  // HW gives [1, ?].
  const ConstCase cases[] = {
      {"unspecified NCHW", VTL_OP_CONST, Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, 1, 0, 4, 4),
       nullptr, VTL_ERROR_BAD_PARAMETER,
       "Shape has unspecified dimensions: (float32, NCHW, [1, ?, 4, 4])", 0},
      {"unspecified HW", VTL_OP_CONST, Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_HW, 1, 0, 4, 4), nullptr,
       VTL_ERROR_BAD_PARAMETER, "Shape has unspecified dimensions: (float32, HW, [1, ?])", 0},
      {"unknown data type with data", VTL_OP_CONST, Info(VTL_DTYPE_UNDEFINED, VTL_LAYOUT_C, 4),
       data, VTL_ERROR_INTERNAL, "Unsupported tensor data type: unknown dtype 0", 0},
      {"unknown data type without data", VTL_OP_CONST, Info(VTL_DTYPE_UNDEFINED, VTL_LAYOUT_C, 4),
       nullptr, VTL_ERROR_INTERNAL, "Unspecified operation output data type", 0},
      {"layout 0", VTL_OP_CONST, Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_UNDEFINED), nullptr,
       VTL_ERROR_INTERNAL, "Unspecified operation output layout", 0},
      {"byte count beyond 64 bits", VTL_OP_CONST,
       Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 2), data,
       VTL_ERROR_BAD_PARAMETER,
       "Bad shape parameter: (float32, NCHW, [4294967295, 4294967295, 4294967295, 2])", 0},
      {"element count times size beyond 64 bits", VTL_OP_CONST,
       Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NC, 0xFFFFFFFF, 0xFFFFFFFF), data,
       VTL_ERROR_BAD_PARAMETER, "Bad shape parameter: (float32, NC, [4294967295, 4294967295])", 0},
      {"unknown layout, checked after adding", VTL_OP_CONST,
       Info(VTL_DTYPE_FLOAT32, static_cast<vtl_layout>(205), 1, 2, 3, 4, 5), data,
       VTL_ERROR_BAD_PARAMETER, std::string("Bad late1 layout: Unknown(205), ") + kAll, 1},
      {"const of a data type outside the eight", VTL_OP_CONST,
       Info(static_cast<vtl_dtype>(105), VTL_LAYOUT_C, 4), nullptr, VTL_ERROR_BAD_PARAMETER,
       "Bad late2 data type: unknown dtype 105, supported: float32 or float16 or int32 or int16 "
       "or int8 or uint32 or uint16 or uint8",
       1},
      {"placeholder of uint8", VTL_OP_PLACEHOLDER, Info(VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW), nullptr,
       VTL_ERROR_BAD_PARAMETER,
       "Bad late3 data type: uint8, supported: float32 or float16 or int32", 1},
      {"placeholder of an unknown layout", VTL_OP_PLACEHOLDER,
       Info(VTL_DTYPE_FLOAT32, static_cast<vtl_layout>(7)), nullptr, VTL_ERROR_BAD_PARAMETER,
       std::string("Bad late4 layout: Unknown(7), ") + kAll, 1},
  };
  int late = 0;
  std::vector<std::string> names;
  for (const ConstCase& c : cases) {
    // Rows that leave a node behind need a name of their own, late1 to late4, and the expected
    // messages contain those numbers, so inserting such a row shifts the later ones. The other
    // rows can share "refused" because the name never becomes taken.
    names.push_back(c.kept ? "late" + std::to_string(++late) : "refused");
    // The description points into the string just pushed. It is used within this pass only, so it
    // doesn't matter that a later push may move the strings.
    vtl_op_desc d = Desc(c.type, names.back().c_str());
    if (c.type == VTL_OP_CONST) {
      d.constant.info = c.info;
      d.constant.data = c.data;
    } else {
      d.placeholder.info = c.info;
    }
    EXPECT_TRUE(Refuses(d, c.status, c.message, c.kept)) << c.what;
  }
  // The placeholder refused after adding is still an input, and its name is taken.
  vtl_strings inputs{};
  ASSERT_EQ(vtlGetGraphInputNames(graph_, &inputs), VTL_OK);
  // The two are late3 and late4, the placeholder rows that were refused after adding.
  EXPECT_EQ(inputs.num_items, 2u);
  vtl_op_desc again = Desc(VTL_OP_PLACEHOLDER, "late3");
  // This description is valid in itself, so the name alone can cause the refusal.
  again.placeholder.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, 1);
  EXPECT_TRUE(Refuses(again, VTL_ERROR_INTERNAL,
                      "Operation is already in graph: late3:Placeholder, prev: late3:Placeholder"));
  // With layout C only the first dimension is read.
  vtl_op_desc one = Desc(VTL_OP_CONST, "one");
  // The 0 in the second place would make an NCHW shape unspecified, as in the first row of the
  // table. Here one float remains, 4 bytes.
  one.constant.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, 1, 0, 4, 4);
  one.constant.data = data;
  EXPECT_EQ(GetParamsAs<ConstParams>(*FromHandle(Create(one))).data.size(), 4u);
}

}  // namespace
}  // namespace vtl_test
