// Converters of BatchNorm, BiasAdd, Cast, Clip, Gemm and QuantizeLinear, through
// vtlCreateOperation.
#include "tests/support/converter_test.h"

namespace vtl_test {
namespace {

using namespace VTL;

// Most inputs differ from the plain x or c32 in one property, either data type or layout, so that
// a refused row can be traced to that property.
class NumericConverter : public ConverterTest {
 public:
  // Scalar constants serve as quantisation scales, in both float types so that a match and a
  // mismatch can be built. The uint8 and int8 constants are the accepted and the refused zero
  // point.
  NumericConverter() {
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

  // The arguments follow the order of the descriptor's fields, which is also the order of the
  // input names expected in the Cases table. Epsilon may stay 0.
  static vtl_op_desc BatchNorm(vtl_op input, vtl_op mean, vtl_op variance, vtl_op scale,
                               vtl_op bias, float epsilon = 0.0f) {
    vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
    d.batch_norm = {input, mean, variance, scale, bias, epsilon};
    return d;
  }
  static vtl_op_desc BiasAdd(vtl_op input, vtl_op bias) {
    vtl_op_desc d = Desc(VTL_OP_BIAS_ADD, "op");
    d.bias_add = {input, bias};
    return d;
  }
  // The data type is passed on unchecked, so that a case can use a code without a name, such as
  // 105.
  static vtl_op_desc Cast(vtl_op input, vtl_dtype dtype) {
    vtl_op_desc d = Desc(VTL_OP_CAST, "op");
    d.cast.input = input;
    d.cast.dtype = dtype;
    return d;
  }
  static vtl_op_desc Clip(vtl_op input, float min, float max) {
    vtl_op_desc d = Desc(VTL_OP_CLIP, "op");
    d.clip = {input, min, max};
    return d;
  }
  // Only the operands are set, and the factors and transpose flags stay as Desc leaves them. The
  // addend c is optional, while a null b is refused.
  static vtl_op_desc Gemm(vtl_op a, vtl_op b, vtl_op c = nullptr) {
    vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
    d.gemm.a = a;
    d.gemm.b = b;
    d.gemm.c = c;
    return d;
  }
  // The output takes its data type from zero_point and not from the input: a float16 input with a
  // uint8 zero point gives uint8.
  static vtl_op_desc QuantizeLinear(vtl_op input, vtl_op scale, vtl_op zero_point) {
    vtl_op_desc d = Desc(VTL_OP_QUANTIZE_LINEAR, "op");
    d.quantize_linear = {input, scale, zero_point};
    return d;
  }

  vtl_op x, h, i, xh, c32, c16, nc, s32, s16, zp, zp8, u8;
};

// Several refused rows carry two faults to fix the order of the checks. For batch norm, an int32
// input together with a bias of layout NC reports the layout, so the layouts are checked before
// the data types.
TEST_F(NumericConverter, Cases) {
  const auto bad = VTL_ERROR_BAD_PARAMETER;
  const auto f32 = VTL_DTYPE_FLOAT32, f16 = VTL_DTYPE_FLOAT16;
  // This description is valid apart from its name, which belongs to placeholder x. Names are
  // shared by all operation types, so a Clip cannot reuse it.
  vtl_op_desc taken = Clip(x, 0.0f, 0.0f);
  taken.op_name = "x";
  // The accepted gemm rows show how the output layout is chosen. NC with C gives NC in either
  // order, and NCHW with NHWC gives the layout of the second operand. Clip accepts a minimum of 6
  // above a maximum of 0, and Cast accepts any of the tested codes except 0.
  ExpectCases({
      {"batch norm",
       BatchNorm(x, c32, c32, c32, c32, 1e-5f),
       {VTL_OP_BATCH_NORM, f32, VTL_LAYOUT_NCHW, {"x", "c32", "c32", "c32", "c32"}}},
      {"batch norm mean of layout NC",
       BatchNorm(x, nc, c32, c32, c32),
       {},
       bad,
       "Bad nc layout: NC, supported: C"},
      {"batch norm layouts before data types",
       BatchNorm(i, c32, c32, c32, nc),
       {},
       bad,
       "Bad nc layout: NC, supported: C"},
      {"batch norm int32 input",
       BatchNorm(i, c32, c32, c32, c32),
       {},
       bad,
       DataTypeRefusal("i", "int32", kFloatText)},
      {"batch norm bias of float16",
       BatchNorm(x, c32, c32, c32, c16),
       {},
       bad,
       DataTypeMismatch("x", "c16", "float32", "float16")},
      {"batch norm null scale", BatchNorm(x, c32, c32, nullptr, c32), {}, bad, kNullHandle},
      {"bias add", BiasAdd(h, c16), {VTL_OP_BIAS_ADD, f16, VTL_LAYOUT_NCHW, {"h", "c16"}}},
      {"bias add of a Scalar input",
       BiasAdd(s32, c32),
       {},
       bad,
       LayoutRefusal("s32", "Scalar", kDataLayoutsText)},
      {"bias add bias of layout NC", BiasAdd(x, nc), {}, bad, "Bad nc layout: NC, supported: C"},
      {"bias add mismatch",
       BiasAdd(x, c16),
       {},
       bad,
       DataTypeMismatch("x", "c16", "float32", "float16")},
      {"cast to any code",
       Cast(x, static_cast<vtl_dtype>(105)),
       {VTL_OP_CAST, static_cast<vtl_dtype>(105), VTL_LAYOUT_NCHW, {"x"}}},
      {"cast to 0",
       Cast(x, VTL_DTYPE_UNDEFINED),
       {},
       VTL_ERROR_INTERNAL,
       "Unspecified operation output data type"},
      {"cast of uint8", Cast(u8, f32), {}, bad, DataTypeRefusal("u8", "uint8", kFloatOrInt32Text)},
      {"clip", Clip(s16, 6.0f, 0.0f), {VTL_OP_CLIP, f16, VTL_LAYOUT_SCALAR, {"s16"}}},
      {"clip of int32", Clip(i, 0.0f, 6.0f), {}, bad, DataTypeRefusal("i", "int32", kFloatText)},
      {"gemm NC and C", Gemm(nc, c32), {VTL_OP_GEMM, f32, VTL_LAYOUT_NC, {"nc", "c32"}}},
      {"gemm C and NC", Gemm(c32, nc), {VTL_OP_GEMM, f32, VTL_LAYOUT_NC, {"c32", "nc"}}},
      {"gemm NCHW and NHWC with an addend",
       Gemm(x, xh, c32),
       {VTL_OP_GEMM, f32, VTL_LAYOUT_NHWC, {"x", "xh", "c32"}}},
      {"gemm addend of float16",
       Gemm(x, xh, c16),
       {},
       bad,
       DataTypeMismatch("x", "c16", "float32", "float16")},
      {"gemm int32", Gemm(i, i), {}, bad, DataTypeRefusal("i", "int32", kFloatText)},
      {"gemm null b", Gemm(x, nullptr), {}, bad, kNullHandle},
      {"quantize linear",
       QuantizeLinear(h, s16, zp),
       {VTL_OP_QUANTIZE_LINEAR, VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW, {"h", "s16", "zp"}}},
      {"quantize linear int8 zero point",
       QuantizeLinear(h, s16, zp8),
       {},
       bad,
       DataTypeRefusal("zp8", "int8", "uint8")},
      {"quantize linear scale of layout NC",
       QuantizeLinear(x, nc, zp),
       {},
       bad,
       "Bad nc layout: NC, supported: Scalar or C"},
      {"quantize linear scale of another data type",
       QuantizeLinear(x, s16, zp),
       {},
       bad,
       DataTypeMismatch("x", "s16", "float32", "float16")},
      {"taken name after every check",
       taken,
       {},
       VTL_ERROR_INTERNAL,
       NameTaken("x:Clip", "x:Placeholder")},
  });
}

// Checks that values reach the records unchanged, including odd ones that a converter might be
// tempted to correct.
TEST_F(NumericConverter, RecordsHoldTheDescription) {
  vtl_op_desc d = Desc(VTL_OP_GEMM, "gemm");
  // The fields are a, b, c, alpha, beta, trans_a and trans_b. The last one is 7 and not VTL_TRUE,
  // to show that a nonzero flag is stored as true.
  d.gemm = {x, xh, nullptr, 0.5f, -2.0f, VTL_FALSE, static_cast<vtl_bool>(7)};
  const auto& gemm = GetParamsAs<GemmParams>(*FromHandle(Create(d)));
  EXPECT_EQ(gemm.a, FromHandle(x)->GetOutput(0));
  EXPECT_EQ(gemm.b, FromHandle(xh)->GetOutput(0));
  EXPECT_EQ(gemm.c, nullptr);
  EXPECT_EQ(gemm.alpha, 0.5f);
  EXPECT_EQ(gemm.beta, -2.0f);
  EXPECT_FALSE(gemm.trans_a);
  EXPECT_TRUE(gemm.trans_b);
  // A null addend adds no edge to the graph, so the node has two inputs and not three with an
  // empty one.
  EXPECT_EQ(G().FindNode("gemm")->inputs.size(), 2u);

  d = Desc(VTL_OP_BATCH_NORM, "bn");
  // An epsilon of 0 must be stored as 0 and not be replaced by a default. One constant fills four
  // roles, which is allowed.
  d.batch_norm = {x, c32, c32, c32, c32, 0.0f};
  const auto& bn = GetParamsAs<BatchNormParams>(*FromHandle(Create(d)));
  EXPECT_EQ(bn.epsilon, 0.0f);
  EXPECT_EQ(bn.bias, FromHandle(c32)->GetOutput(0));

  d = Desc(VTL_OP_CLIP, "clip");
  // The minimum is larger than the maximum on purpose: the two bounds are stored as given, neither
  // swapped nor refused.
  d.clip = {x, 6.0f, 0.0f};
  const auto& clip = GetParamsAs<ClipParams>(*FromHandle(Create(d)));
  EXPECT_EQ(clip.min, 6.0f);
  EXPECT_EQ(clip.max, 0.0f);

  d = Desc(VTL_OP_QUANTIZE_LINEAR, "q");
  // The scale has to match the float32 input, hence s32, while the zero point has its own required
  // type, uint8.
  d.quantize_linear = {x, s32, zp};
  const auto& q = GetParamsAs<QuantizeLinearParams>(*FromHandle(Create(d)));
  EXPECT_EQ(q.zero_point, FromHandle(zp)->GetOutput(0));
}

}  // namespace
}  // namespace vtl_test
