// Converters of BatchNorm, BiasAdd, Cast, Clip, Gemm and QuantizeLinear, through
// vtlCreateOperation.
#include "tests/support/converter_test.h"

namespace vtl_test {
namespace {

using namespace VTL;

class NumericConverter : public ConverterTest {
 public:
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

  vtl_op x, h, i, xh, c32, c16, nc, s32, s16, zp, zp8, u8;
};

TEST_F(NumericConverter, Cases) {
  ExpectCases<NumericConverter>({
      {"batch norm",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         d.batch_norm = {t.x, t.c32, t.c32, t.c32, t.c32, 1e-5f};
         return d;
       },
       {VTL_OP_BATCH_NORM, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {"x", "c32", "c32", "c32", "c32"}}},
      {"batch norm mean of layout NC",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         d.batch_norm = {t.x, t.nc, t.c32, t.c32, t.c32, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad nc layout: NC, supported: C"},
      {"batch norm layouts before data types",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         d.batch_norm = {t.i, t.c32, t.c32, t.c32, t.nc, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad nc layout: NC, supported: C"},
      {"batch norm int32 input",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         d.batch_norm = {t.i, t.c32, t.c32, t.c32, t.c32, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("i", "int32", kFloatText)},
      {"batch norm bias of float16",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         d.batch_norm = {t.x, t.c32, t.c32, t.c32, t.c16, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       DataTypeMismatch("x", "c16", "float32", "float16")},
      {"batch norm null scale",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BATCH_NORM, "op");
         d.batch_norm = {t.x, t.c32, t.c32, nullptr, t.c32, 0.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       kNullHandle},
      {"bias add",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BIAS_ADD, "op");
         d.bias_add = {t.h, t.c16};
         return d;
       },
       {VTL_OP_BIAS_ADD, VTL_DTYPE_FLOAT16, VTL_LAYOUT_NCHW, {"h", "c16"}}},
      {"bias add of a Scalar input",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BIAS_ADD, "op");
         d.bias_add = {t.s32, t.c32};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("s32", "Scalar", kDataLayoutsText)},
      {"bias add bias of layout NC",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BIAS_ADD, "op");
         d.bias_add = {t.x, t.nc};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad nc layout: NC, supported: C"},
      {"bias add mismatch",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_BIAS_ADD, "op");
         d.bias_add = {t.x, t.c16};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       DataTypeMismatch("x", "c16", "float32", "float16")},
      {"cast to any code",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_CAST, "op");
         d.cast.input = t.x;
         d.cast.dtype = static_cast<vtl_dtype>(105);
         return d;
       },
       {VTL_OP_CAST, static_cast<vtl_dtype>(105), VTL_LAYOUT_NCHW, {"x"}}},
      {"cast to 0",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_CAST, "op");
         d.cast.input = t.x;
         return d;
       },
       {},
       VTL_ERROR_INTERNAL,
       "Unspecified operation output data type"},
      {"cast of uint8",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_CAST, "op");
         d.cast.input = t.u8;
         d.cast.dtype = VTL_DTYPE_FLOAT32;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("u8", "uint8", kFloatOrInt32Text)},
      {"clip",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_CLIP, "op");
         d.clip = {t.s16, 6.0f, 0.0f};
         return d;
       },
       {VTL_OP_CLIP, VTL_DTYPE_FLOAT16, VTL_LAYOUT_SCALAR, {"s16"}}},
      {"clip of int32",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_CLIP, "op");
         d.clip = {t.i, 0.0f, 6.0f};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("i", "int32", kFloatText)},
      {"gemm NC and C",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         d.gemm.a = t.nc;
         d.gemm.b = t.c32;
         return d;
       },
       {VTL_OP_GEMM, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NC, {"nc", "c32"}}},
      {"gemm C and NC",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         d.gemm.a = t.c32;
         d.gemm.b = t.nc;
         return d;
       },
       {VTL_OP_GEMM, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NC, {"c32", "nc"}}},
      {"gemm NCHW and NHWC with an addend",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         d.gemm.a = t.x;
         d.gemm.b = t.xh;
         d.gemm.c = t.c32;
         return d;
       },
       {VTL_OP_GEMM, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {"x", "xh", "c32"}}},
      {"gemm addend of float16",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         d.gemm.a = t.x;
         d.gemm.b = t.xh;
         d.gemm.c = t.c16;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       DataTypeMismatch("x", "c16", "float32", "float16")},
      {"gemm int32",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         d.gemm.a = t.i;
         d.gemm.b = t.i;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("i", "int32", kFloatText)},
      {"gemm null b",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_GEMM, "op");
         d.gemm.a = t.x;
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       kNullHandle},
      {"quantize linear",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_QUANTIZE_LINEAR, "op");
         d.quantize_linear = {t.h, t.s16, t.zp};
         return d;
       },
       {VTL_OP_QUANTIZE_LINEAR, VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW, {"h", "s16", "zp"}}},
      {"quantize linear int8 zero point",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_QUANTIZE_LINEAR, "op");
         d.quantize_linear = {t.h, t.s16, t.zp8};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad zp8 data type: int8, supported: uint8"},
      {"quantize linear scale of layout NC",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_QUANTIZE_LINEAR, "op");
         d.quantize_linear = {t.x, t.nc, t.zp};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Bad nc layout: NC, supported: Scalar or C"},
      {"quantize linear scale of another data type",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_QUANTIZE_LINEAR, "op");
         d.quantize_linear = {t.x, t.s16, t.zp};
         return d;
       },
       {},
       VTL_ERROR_BAD_PARAMETER,
       DataTypeMismatch("x", "s16", "float32", "float16")},
      {"taken name after every check",
       [](NumericConverter& t) {
         vtl_op_desc d = Desc(VTL_OP_CLIP, "x");
         d.clip.input = t.x;
         return d;
       },
       {},
       VTL_ERROR_INTERNAL,
       NameTaken("x:Clip", "x:Placeholder")},
  });
}

TEST_F(NumericConverter, RecordsHoldTheDescription) {
  vtl_op_desc d = Desc(VTL_OP_GEMM, "gemm");
  d.gemm = {x, xh, nullptr, 0.5f, -2.0f, VTL_FALSE, static_cast<vtl_bool>(7)};
  const auto& gemm = GetParamsAs<GemmParams>(*FromHandle(Create(d)));
  EXPECT_EQ(gemm.a, FromHandle(x)->GetOutput(0));
  EXPECT_EQ(gemm.b, FromHandle(xh)->GetOutput(0));
  EXPECT_EQ(gemm.c, nullptr);
  EXPECT_EQ(gemm.alpha, 0.5f);
  EXPECT_EQ(gemm.beta, -2.0f);
  EXPECT_FALSE(gemm.trans_a);
  EXPECT_TRUE(gemm.trans_b);
  EXPECT_EQ(G().FindNode("gemm")->inputs.size(), 2u);

  d = Desc(VTL_OP_BATCH_NORM, "bn");
  d.batch_norm = {x, c32, c32, c32, c32, 0.0f};
  const auto& bn = GetParamsAs<BatchNormParams>(*FromHandle(Create(d)));
  EXPECT_EQ(bn.epsilon, 0.0f);
  EXPECT_EQ(bn.bias, FromHandle(c32)->GetOutput(0));

  d = Desc(VTL_OP_CLIP, "clip");
  d.clip = {x, 6.0f, 0.0f};
  const auto& clip = GetParamsAs<ClipParams>(*FromHandle(Create(d)));
  EXPECT_EQ(clip.min, 6.0f);
  EXPECT_EQ(clip.max, 0.0f);

  d = Desc(VTL_OP_QUANTIZE_LINEAR, "q");
  d.quantize_linear = {x, s32, zp};
  const auto& q = GetParamsAs<QuantizeLinearParams>(*FromHandle(Create(d)));
  EXPECT_EQ(q.zero_point, FromHandle(zp)->GetOutput(0));
}

}  // namespace
}  // namespace vtl_test
