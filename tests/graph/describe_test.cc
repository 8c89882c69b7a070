// Describing operations back.
#include "ops/builders.h"
#include "tests/support/graph_builder.h"
#include "tests/support/status.h"

namespace vtl_test {
namespace {

using namespace VTL;

// Builds operations in a graph, reads each one back through vtlGetOperationDesc and compares the
// returned variant with what went in. Some operations are made from a description with Create; for
// the others, Add puts a parameter record into the graph directly. Described fills the description
// with 0xAB first, so a field that reads as zero was written by the call and not left over. The
// last test covers the calls that must fail and what they still write.
class DescribeTest : public GraphTest {
 protected:
  // Adds an operation of record P directly, for types whose converters live elsewhere.
  template <class P>
  vtl_op Add(P params, const char* name, std::vector<vtl_op> inputs) {
    // The name and the single float32 NCHW output are set here, so a caller fills in just the
    // attributes and the input tensors of its record.
    params.name = name;
    params.output_dtypes = {VTL_DTYPE_FLOAT32};
    params.output_layouts = {VTL_LAYOUT_NCHW};
    std::vector<GraphNode*> nodes;
    // These nodes give the graph its edges. They do not fill the record's input pointers, which
    // the caller has to set separately.
    for (vtl_op input : inputs) nodes.push_back(G().GetNode(FromHandle(input)));
    return ToHandle(G().AddOperation(nodes, MakeOperation(std::move(params)))->op.get());
  }
  vtl_op_desc Described(vtl_op op) {
    vtl_op_desc desc;
    std::memset(&desc, 0xAB, sizeof(desc));
    EXPECT_EQ(vtlGetOperationDesc(op, &desc), VTL_OK) << vtlGetLastError();
    return desc;
  }
};

TEST_F(DescribeTest, InputsAndPlaceholders) {
  vtl_op x = Placeholder("x");
  vtl_op_desc p = Described(x);
  EXPECT_EQ(p.op_type, VTL_OP_PLACEHOLDER);
  EXPECT_STREQ(p.op_name, "x");
  EXPECT_EQ(p.placeholder.info.dtype, VTL_DTYPE_FLOAT32);
  EXPECT_EQ(p.placeholder.info.layout, VTL_LAYOUT_NCHW);
  EXPECT_EQ(std::vector<uint32_t>(p.placeholder.info.shape, p.placeholder.info.shape + 5),
            (std::vector<uint32_t>{1, 3, 8, 8, 0}));
  // Index 71 is the last of the 72 bytes that the largest variant takes, so a clear that covered
  // the placeholder fields alone would leave 0xAB here.
  EXPECT_EQ(p.bytes[71], 0) << "the union is zeroed";

  const int32_t values[4] = {1, 2, 3, 4};
  vtl_op_desc d = Desc(VTL_OP_CONST, "k");
  // Layout C has one dimension, so the 9 lies beyond the rank and must come back as 0.
  d.constant.info = Info(VTL_DTYPE_INT32, VTL_LAYOUT_C, 4, 9);
  d.constant.data = values;
  vtl_op k = Create(d);
  vtl_op_desc kd = Described(k);
  EXPECT_EQ(kd.constant.info.shape[0], 4u);
  EXPECT_EQ(kd.constant.info.shape[1], 0u);
  // The expected pointer is the one the operation's record holds, so describing makes no new copy
  // of the data.
  EXPECT_EQ(kd.constant.data, GetParamsAs<ConstParams>(*FromHandle(k)).data.data());
  EXPECT_EQ(Described(Const("empty")).constant.data, nullptr);

  d = Desc(VTL_OP_QUANTIZE_LINEAR, "q");
  vtl_op s = Const("s", VTL_DTYPE_FLOAT32, VTL_LAYOUT_SCALAR);
  vtl_op zp = Const("zp", VTL_DTYPE_UINT8, VTL_LAYOUT_C);
  d.quantize_linear = {x, s, zp};
  vtl_op_desc qd = Described(Create(d));
  EXPECT_EQ(qd.quantize_linear.input, x);
  EXPECT_EQ(qd.quantize_linear.scale, s);
  EXPECT_EQ(qd.quantize_linear.zero_point, zp);

  d = Desc(VTL_OP_VARIABLE, "v");
  d.unary.input = x;
  vtl_op v = Create(d);
  EXPECT_EQ(Described(v).unary.input, x);
  d = Desc(VTL_OP_ASSIGN, "a");
  d.assign = {v, x};
  vtl_op_desc ad = Described(Create(d));
  EXPECT_EQ(ad.assign.variable, v);
  EXPECT_EQ(ad.assign.value, x);
}

TEST_F(DescribeTest, TypesBuiltElsewhere) {
  vtl_op x = Placeholder("x");
  vtl_op y = Placeholder("y");
  AddParams add;
  // The record refers to an output tensor, while the description has to give back the handle of
  // the operation that owns it.
  add.input1 = FromHandle(x)->GetOutput(0);
  add.input2 = FromHandle(y)->GetOutput(0);
  vtl_op_desc sum = Described(Add(add, "sum", {x, y}));
  EXPECT_EQ(sum.binary.input1, x);
  EXPECT_EQ(sum.binary.input2, y);
  DivParams div;
  div.input1 = FromHandle(y)->GetOutput(0);
  // The second operand is not set in the record, and it must be described as null without an
  // error.
  EXPECT_EQ(Described(Add(div, "div", {y})).binary.input2, nullptr);
  IdentityParams identity;
  identity.input = FromHandle(x)->GetOutput(0);
  EXPECT_EQ(Described(Add(identity, "id", {x})).unary.input, x);
  TopKParams top;
  top.input = FromHandle(x)->GetOutput(0);
  top.axis = 3;
  top.k = 5;
  vtl_op_desc td = Described(Add(top, "top", {x}));
  EXPECT_EQ(td.top_k.input, x);
  EXPECT_EQ(td.top_k.axis, 3);
  EXPECT_EQ(td.top_k.k, 5u);
}

TEST_F(DescribeTest, Refusals) {
  vtl_op x = Placeholder("x");
  vtl_op conv = Add(ConvParams{}, "c", {x});
  vtl_op_desc desc;
  std::memset(&desc, 0xAB, sizeof(desc));
  EXPECT_TRUE(Fails(vtlGetOperationDesc(conv, &desc), VTL_ERROR_NOT_IMPLEMENTED,
                    "Cannot get description for operation: c:Conv2d"));
  // The type and name are filled in and the union cleared even though the call fails.
  EXPECT_EQ(desc.op_type, VTL_OP_CONV2D);
  EXPECT_STREQ(desc.op_name, "c");
  EXPECT_EQ(desc.bytes[0], 0);

  // An operation whose record is not that of its type.
  ReluParams relu;
  relu.name = "odd";
  relu.output_dtypes = {VTL_DTYPE_FLOAT32};
  relu.output_layouts = {VTL_LAYOUT_C};
  // The type code says Add but the record is a ReluParams, so a check of the code alone would miss
  // the mismatch.
  auto odd = std::make_unique<AbstractOpWithParams<ReluParams>>(std::move(relu), VTL_OP_ADD);
  vtl_op handle = ToHandle(G().AddOperation({}, std::move(odd))->op.get());
  EXPECT_TRUE(Fails(vtlGetOperationDesc(handle, &desc), VTL_ERROR_INTERNAL,
                    "Requested params for Add, having params for Add"));
  EXPECT_TRUE(Fails(vtlGetOperationDesc(nullptr, &desc), VTL_ERROR_BAD_PARAMETER,
                    "Bad op parameter: " + kNullPointer));
}

}  // namespace
}  // namespace vtl_test
