/*
 * Checks how descriptors of one-input and two-input operations, some with fields of their own,
 * become operations in a graph. The operation catalogue is expanded twice, once to count the
 * members of four families and once to build a table of them, and the first test walks that table.
 * The fixture's two helpers only fill in a descriptor; Create or ExpectCreated turns it into an
 * operation, whose layout, data type and typed record are then read back. Operations created
 * within a test share the fixture's graph, so each needs its own name. Later tests cover refused
 * descriptors and turning an operation back into a descriptor.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ops/op_catalogue.h"
#include "tests/support/converter_test.h"

namespace vtl_test {
namespace {

// The first four enumerators must be spelled as k followed by the family name in the catalogue,
// because the table below builds them by pasting the two together. The other four belong to types
// that are listed by hand.
enum class Variant {
  kBinary,
  kUnary,
  kFlattened,
  kAlpha,
  kSelu,
  kDepthToSpace,
  kSpaceToDepth,
  kLrn
};

// One operation type to create, with how to fill in its descriptor and a check that the result
// holds the record type expected for it.
struct TypeCase {
  vtl_op_type type;
  Variant variant;
  bool (*holds_record)(const VTL::AbstractOp&);
};

// The members of the families this file tests, from the catalogue.
#define VTL_TESTS_Binary VTL_YES
#define VTL_TESTS_Unary VTL_YES
#define VTL_TESTS_Flattened VTL_YES
#define VTL_TESTS_Alpha VTL_YES

// Expands to 0 followed by one +1 for each catalogue entry in a tested family, so three such
// entries would give 0 + 1 + 1 + 1 = 3. The first test compares the sum with the size of the
// table.
constexpr size_t kFamilyMembers = 0
#define VTL_OP(E, code, name, Stem, family) VTL_WHEN(VTL_TESTS_##family)(+1)
#include "ops/op_catalogue.def"
    ;

#define CASE(E, variant, Stem)                             \
  TypeCase {                                               \
    VTL_OP_##E, Variant::variant, Holds<VTL::Stem##Params> \
  }

// The comma after CASE is part of the conditional text, so a skipped catalogue entry leaves
// neither a row nor a stray separator. The four rows after the include are the types outside the
// tested families.
const TypeCase kTypes[] = {
#define VTL_OP(E, code, name, Stem, family) VTL_WHEN(VTL_TESTS_##family)(CASE(E, k##family, Stem), )
#include "ops/op_catalogue.def"
    CASE(SELU, kSelu, Selu),
    CASE(DEPTH_TO_SPACE, kDepthToSpace, DepthToSpace),
    CASE(SPACE_TO_DEPTH, kSpaceToDepth, SpaceToDepth),
    CASE(LRN, kLrn, LRN),
};
#undef CASE

// Compares the bytes because == would miss differences and reject equal values: -0.0f == 0.0f is
// true, while a NaN never equals itself.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof(float)) == 0;
}

class ElementwiseConverter : public ConverterTest {
 protected:
  vtl_op_desc Binary(vtl_op_type type, vtl_op first, vtl_op second, const char* name = "op") {
    vtl_op_desc desc = Desc(type, name);
    desc.binary.input1 = first;
    desc.binary.input2 = second;
    return desc;
  }
  // Also used for types with a descriptor variant of their own, such as LRN and SELU. This relies
  // on their input lying where unary.input does.
  vtl_op_desc Unary(vtl_op_type type, vtl_op input, const char* name = "op") {
    vtl_op_desc desc = Desc(type, name);
    desc.unary.input = input;
    return desc;
  }
};

TEST_F(ElementwiseConverter, CreatesEveryTypeWithItsRecordAndOutput) {
  // The 4 stands for the rows written by hand: SELU, DEPTH_TO_SPACE, SPACE_TO_DEPTH and LRN.
  // Change it together with them.
  ASSERT_EQ(std::size(kTypes), kFamilyMembers + 4);
  vtl_op a = Placeholder("a", VTL_DTYPE_FLOAT16, VTL_LAYOUT_NHWC);
  vtl_op b = Placeholder("b", VTL_DTYPE_FLOAT16, VTL_LAYOUT_NHWC);
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.type);
    const std::string name = "op" + std::to_string(c.type);
    vtl_op_desc desc = c.variant == Variant::kBinary ? Binary(c.type, a, b, name.c_str())
                                                     : Unary(c.type, a, name.c_str());
    const bool binary = c.variant == Variant::kBinary;
    // Both inputs are NHWC, and only the flattened family gives a different output layout, NC.
    const vtl_layout expected = c.variant == Variant::kFlattened ? VTL_LAYOUT_NC : VTL_LAYOUT_NHWC;
    vtl_op op = ExpectCreated(desc, c.type, VTL_DTYPE_FLOAT16, expected,
                              binary ? std::vector<vtl_op>{a, b} : std::vector<vtl_op>{a});
    ASSERT_NE(op, nullptr);
    const VTL::AbstractOp& created = *VTL::FromHandle(op);
    EXPECT_TRUE(c.holds_record(created));
    const VTL::BasicParams& params = created.GetParams();
    EXPECT_FALSE(params.is_qmodel);
    EXPECT_EQ(params.jmodel_data, nullptr);
    EXPECT_EQ(params.jmodel_size, 0u);
    // The concrete record types differ from row to row, so the inputs are read through the shared
    // base records. A record without that base makes the reference cast throw, which fails the
    // test.
    if (binary) {
      const auto& record = dynamic_cast<const VTL::BinaryOpParams&>(params);
      EXPECT_EQ(record.input1, Port0(a));
      EXPECT_EQ(record.input2, Port0(b));
    } else {
      EXPECT_EQ(dynamic_cast<const VTL::UnaryOpParams&>(params).input, Port0(a));
    }
  }
  // The two placeholders plus one operation for each row, so creating an operation adds nothing
  // else to the graph.
  EXPECT_EQ(OpCount(), 2u + std::size(kTypes));
}

struct BinaryLayoutCase {
  vtl_layout first, second, expected;
};

// The layout with more axes wins on either side: NCHW with C gives NCHW in both orders. On a tie
// the second input decides, so NCHW with NHWC gives NHWC, and HW with NC gives NC.
TEST_F(ElementwiseConverter, TwoInputOutputTakesTheLayoutWithMoreAxesOrElseTheSecond) {
  const BinaryLayoutCase cases[] = {
      {VTL_LAYOUT_NCHW, VTL_LAYOUT_C, VTL_LAYOUT_NCHW},
      {VTL_LAYOUT_C, VTL_LAYOUT_NCHW, VTL_LAYOUT_NCHW},
      {VTL_LAYOUT_NCHW, VTL_LAYOUT_NHWC, VTL_LAYOUT_NHWC},
      {VTL_LAYOUT_NHWC, VTL_LAYOUT_NCHW, VTL_LAYOUT_NCHW},
      {VTL_LAYOUT_SCALAR, VTL_LAYOUT_SCALAR, VTL_LAYOUT_SCALAR},
      {VTL_LAYOUT_C, VTL_LAYOUT_SCALAR, VTL_LAYOUT_C},
      {VTL_LAYOUT_OIHW, VTL_LAYOUT_CHW, VTL_LAYOUT_OIHW},
      {VTL_LAYOUT_HW, VTL_LAYOUT_NC, VTL_LAYOUT_NC},
      {VTL_LAYOUT_HWC, VTL_LAYOUT_HW, VTL_LAYOUT_HWC},
      {VTL_LAYOUT_HW, VTL_LAYOUT_HWIO, VTL_LAYOUT_HWIO},
  };
  int i = 0;
  for (const BinaryLayoutCase& c : cases) {
    SCOPED_TRACE(i);
    // The row number is added to every name because all rows build into the same graph. The trace
    // above has already captured it, so i can advance here.
    const std::string n = std::to_string(i++);
    vtl_op a = Placeholder(("a" + n).c_str(), VTL_DTYPE_FLOAT32, c.first);
    vtl_op b = Placeholder(("b" + n).c_str(), VTL_DTYPE_FLOAT32, c.second);
    vtl_op op = Create(Binary(VTL_OP_ADD, a, b, ("add" + n).c_str()));
    EXPECT_EQ(Layout(op), c.expected);
    EXPECT_EQ(DataType(op), VTL_DTYPE_FLOAT32);
  }
}

TEST_F(ElementwiseConverter, TwoInputTypesAcceptEveryDefaultDataTypeAndKeepIt) {
  for (vtl_dtype dtype : {VTL_DTYPE_FLOAT32, VTL_DTYPE_FLOAT16, VTL_DTYPE_INT32}) {
    const std::string n = std::to_string(dtype);
    vtl_op a = Placeholder(("a" + n).c_str(), dtype, VTL_LAYOUT_NC);
    // Even a comparison keeps its operands' data type: EQUALS on two int32 inputs gives int32.
    vtl_op op = Create(Binary(VTL_OP_EQUALS, a, a, ("eq" + n).c_str()));
    EXPECT_EQ(DataType(op), dtype);
    // The same operation on both sides is listed twice.
    EXPECT_EQ(G().FindNode("eq" + n)->inputs.size(), 2u);
  }
}

TEST_F(ElementwiseConverter, OneInputOutputKeepsTheInputsLayoutAndDataType) {
  // Ten layouts with three data types make 30 combinations. Each has its own placeholder, which
  // feeds one operation that keeps the layout and one that always gives NC.
  for (vtl_layout layout :
       {VTL_LAYOUT_NHWC, VTL_LAYOUT_NCHW, VTL_LAYOUT_HWIO, VTL_LAYOUT_OIHW, VTL_LAYOUT_CHW,
        VTL_LAYOUT_HWC, VTL_LAYOUT_NC, VTL_LAYOUT_HW, VTL_LAYOUT_C, VTL_LAYOUT_SCALAR}) {
    for (vtl_dtype dtype : {VTL_DTYPE_FLOAT32, VTL_DTYPE_FLOAT16, VTL_DTYPE_INT32}) {
      const std::string n = std::to_string(layout) + "_" + std::to_string(dtype);
      vtl_op x = Placeholder(("x" + n).c_str(), dtype, layout);
      vtl_op relu = Create(Unary(VTL_OP_RELU, x, ("relu" + n).c_str()));
      EXPECT_EQ(Layout(relu), layout);
      EXPECT_EQ(DataType(relu), dtype);
      vtl_op flat = Create(Unary(VTL_OP_FLATTEN, x, ("flat" + n).c_str()));
      EXPECT_EQ(Layout(flat), VTL_LAYOUT_NC);
      EXPECT_EQ(DataType(flat), dtype);
    }
  }
}

TEST_F(ElementwiseConverter, AlphaTypesCopyAlphaBitForBit) {
  vtl_op x = Placeholder("x");
  // The bits are copied in directly, since this is a NaN whose low bits carry a payload. Code that
  // replaced it with a standard NaN would lose those bits and fail the comparison.
  const float quiet_nan_with_payload = [] {
    uint32_t bits = 0x7FC01234u;
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
  }();
  const float alphas[] = {0.25f, -0.0f, -3.5f, std::numeric_limits<float>::infinity(),
                          quiet_nan_with_payload};
  // Counts across both loops, so the four types with five values each get the distinct names op0
  // to op19.
  int i = 0;
  for (vtl_op_type type : {VTL_OP_CELU, VTL_OP_ELU, VTL_OP_LEAKY_RELU, VTL_OP_THRESHOLDED_RELU}) {
    for (float alpha : alphas) {
      const std::string name = "op" + std::to_string(i++);
      vtl_op_desc desc = Desc(type, name.c_str());
      // The elu variant fills in the descriptor for all four types, which relies on their input
      // and alpha lying at the same places.
      desc.elu.input = x;
      desc.elu.alpha = alpha;
      vtl_op op = Create(desc);
      // Each type has its own record, so the record must be chosen by type before alpha can be
      // read.
      const float stored = type == VTL_OP_CELU  ? Record<VTL::CeluParams>(op).alpha
                           : type == VTL_OP_ELU ? Record<VTL::EluParams>(op).alpha
                           : type == VTL_OP_LEAKY_RELU
                               ? Record<VTL::LeakyReluParams>(op).alpha
                               : Record<VTL::ThresholdedReluParams>(op).alpha;
      EXPECT_TRUE(SameBits(stored, alpha)) << type << " " << alpha;
    }
  }
}

TEST_F(ElementwiseConverter, FieldsAreStoredAsGiven) {
  vtl_op x = Placeholder("x", VTL_DTYPE_FLOAT16, VTL_LAYOUT_NCHW);

  vtl_op_desc selu = Desc(VTL_OP_SELU, "selu");
  selu.selu.input = x;
  selu.selu.alpha = 1.67326f;
  selu.selu.gamma = -1.0507f;
  const auto& s = Record<VTL::SeluParams>(Create(selu));
  EXPECT_TRUE(SameBits(s.alpha, 1.67326f));
  EXPECT_TRUE(SameBits(s.gamma, -1.0507f));

  // Creation does not check these numbers: a block size of 0 or 0xFFFFFFFF and a mode of 7 are
  // stored unchanged. The name is built from the mode, so the modes in this list must differ.
  for (auto [block, mode] : {std::pair{0u, 2u}, std::pair{2u, 7u}, std::pair{0xFFFFFFFFu, 1u}}) {
    const std::string name = "d2s" + std::to_string(mode);
    vtl_op_desc d2s = Desc(VTL_OP_DEPTH_TO_SPACE, name.c_str());
    d2s.depth_to_space.input = x;
    d2s.depth_to_space.block_size = block;
    d2s.depth_to_space.mode = mode;
    vtl_op op = Create(d2s);
    EXPECT_EQ(Record<VTL::DepthToSpaceParams>(op).block_size, block);
    EXPECT_EQ(Record<VTL::DepthToSpaceParams>(op).mode, mode);
    EXPECT_EQ(Layout(op), VTL_LAYOUT_NCHW);
    EXPECT_EQ(DataType(op), VTL_DTYPE_FLOAT16);
  }

  // Here the name comes from the block size, so these values must be distinct too.
  for (uint32_t block : {0u, 3u, 0xFFFFFFFFu}) {
    const std::string name = "s2d" + std::to_string(block);
    vtl_op_desc s2d = Desc(VTL_OP_SPACE_TO_DEPTH, name.c_str());
    s2d.space_to_depth.input = x;
    s2d.space_to_depth.block_size = block;
    EXPECT_EQ(Record<VTL::SpaceToDepthParams>(Create(s2d)).block_size, block);
  }
}

// The flag is kept as a signed integer so that rows can hold values other than 0 and 1.
// stored_flag is the bool the record should then contain.
struct LrnCase {
  uint32_t size;
  float alpha, beta, bias;
  int32_t flag;
  bool stored_flag;
};

// 1, 5 and -1 are all stored as true, and 0 is stored as false. The numeric fields are not checked
// on creation, so a size of 0 and a negative alpha are accepted.
TEST_F(ElementwiseConverter, LrnCopiesItsFieldsAndAnyNonZeroFlagIsTrue) {
  vtl_op x = Placeholder("x");
  const LrnCase cases[] = {
      {5, 1e-4f, 0.75f, 2.0f, 1, true},
      {0, -1.0f, 0.0f, -0.0f, 5, true},
      {3, 0.5f, 1.5f, 1.0f, 0, false},
      {7, 0.5f, 1.5f, 1.0f, -1, true},
  };
  int i = 0;
  for (const LrnCase& c : cases) {
    const std::string name = "lrn" + std::to_string(i++);
    vtl_op_desc desc = Desc(VTL_OP_LRN, name.c_str());
    desc.lrn.input = x;
    desc.lrn.size = c.size;
    desc.lrn.alpha = c.alpha;
    desc.lrn.beta = c.beta;
    desc.lrn.bias = c.bias;
    desc.lrn.flag = static_cast<vtl_bool>(c.flag);
    const auto& p = Record<VTL::LRNParams>(Create(desc));
    EXPECT_EQ(p.size, c.size);
    EXPECT_TRUE(SameBits(p.alpha, c.alpha));
    EXPECT_TRUE(SameBits(p.beta, c.beta));
    // One row has a bias of -0.0f, whose sign only a bitwise comparison can confirm.
    EXPECT_TRUE(SameBits(p.bias, c.bias));
    EXPECT_EQ(p.flag, c.stored_flag);
  }
}

TEST_F(ElementwiseConverter, BytesBeyondTheVariantAreIgnored) {
  vtl_op x = Placeholder("x");
  vtl_op_desc desc = Unary(VTL_OP_SOFTMAX, x, "softmax");
  // The fill starts just after the first handle, so the input stays intact while the rest of the
  // descriptor's variant bytes hold junk. A converter that read past its own variant would pick
  // that up.
  std::memset(desc.bytes + sizeof(vtl_op), 0xA5, sizeof(desc.bytes) - sizeof(vtl_op));
  vtl_op op = Create(desc);
  EXPECT_EQ(Record<VTL::SoftmaxParams>(op).input, Port0(x));
  EXPECT_EQ(Layout(op), VTL_LAYOUT_NCHW);
  EXPECT_EQ(DataType(op), VTL_DTYPE_FLOAT32);
}

TEST_F(ElementwiseConverter, RefusalsReportTheFirstFaultAndLeaveTheGraphUnchanged) {
  // f32 and i32 have accepted types and layouts, and each input after them has something that can
  // be refused. i8 and u8 are outside the default data types, and undefined and unknown have
  // layouts that are not accepted. portless has no output 0, and foreign belongs to another graph.
  vtl_op f32 = Placeholder("f32", VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW);
  vtl_op i32 = Placeholder("i32", VTL_DTYPE_INT32, VTL_LAYOUT_NCHW);
  vtl_op i8 = Input("i8", VTL_DTYPE_INT8, VTL_LAYOUT_NCHW);
  vtl_op u8 = Input("u8", VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW);
  vtl_op undefined = Input("undef", VTL_DTYPE_FLOAT32, VTL_LAYOUT_UNDEFINED);
  vtl_op unknown = Input("unknown", VTL_DTYPE_INT8, static_cast<vtl_layout>(999));
  vtl_op portless = PortlessInput("portless");
  vtl_op foreign = Foreign("elsewhere");
  const std::string all = kAllLayoutsText;
  const std::string defaults = kFloatOrInt32Text;
  // Several rows hold two faults to fix the order of the checks. The first input is resolved
  // before the second, both layouts are read before either is judged, and layouts come before data
  // types. The first data type is compared with the accepted set and the second only with the
  // first: f32 with u8 is reported as a mismatch, not as an unsupported type.
  const Refusal cases[] = {
      {"first input null before the second", Binary(VTL_OP_ADD, nullptr, foreign),
       VTL_ERROR_BAD_PARAMETER, kNullHandle},
      {"second input null", Binary(VTL_OP_SUB, f32, nullptr), VTL_ERROR_BAD_PARAMETER, kNullHandle},
      {"first input from another graph", Binary(VTL_OP_MUL, foreign, nullptr), VTL_ERROR_INTERNAL,
       NotFound("elsewhere")},
      {"both layouts read before either is checked", Binary(VTL_OP_ADD, undefined, portless),
       VTL_ERROR_BAD_PARAMETER, kNoPort0},
      {"first layout", Binary(VTL_OP_DIV, undefined, f32), VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("undef", "Undefined", all)},
      {"second layout before any data type", Binary(VTL_OP_POW, i8, unknown),
       VTL_ERROR_BAD_PARAMETER, LayoutRefusal("unknown", "Unknown(999)", all)},
      {"first data type before the second", Binary(VTL_OP_ADD, i8, u8), VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("i8", "int8", defaults)},
      {"data types differ", Binary(VTL_OP_MUL, i32, f32), VTL_ERROR_BAD_PARAMETER,
       DataTypeMismatch("i32", "f32", "int32", "float32")},
      {"second data type outside the set", Binary(VTL_OP_XOR, f32, u8), VTL_ERROR_BAD_PARAMETER,
       DataTypeMismatch("f32", "u8", "float32", "uint8")},
      {"name taken by an input", Binary(VTL_OP_ADD, f32, f32, "f32"), VTL_ERROR_INTERNAL,
       NameTaken("f32:Add", "f32:Placeholder")},
      {"one-input null", Unary(VTL_OP_RELU, nullptr), VTL_ERROR_BAD_PARAMETER, kNullHandle},
      {"one-input from another graph", Unary(VTL_OP_EXP, foreign), VTL_ERROR_INTERNAL,
       NotFound("elsewhere")},
      {"one-input without port 0", Unary(VTL_OP_TANH, portless), VTL_ERROR_BAD_PARAMETER, kNoPort0},
      {"layout before data type", Unary(VTL_OP_ABS, unknown), VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("unknown", "Unknown(999)", all)},
      {"undefined layout", Unary(VTL_OP_RELU, undefined), VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("undef", "Undefined", all)},
      {"data type", Unary(VTL_OP_RELU, u8), VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("u8", "uint8", defaults)},
      {"flatten data type", Unary(VTL_OP_FLATTEN, i8), VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("i8", "int8", defaults)},
      {"fielded type layout", Unary(VTL_OP_LRN, undefined), VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("undef", "Undefined", all)},
      {"fielded type data type", Unary(VTL_OP_SELU, u8), VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("u8", "uint8", defaults)},
      {"fielded type null", Unary(VTL_OP_DEPTH_TO_SPACE, nullptr), VTL_ERROR_BAD_PARAMETER,
       kNullHandle},
      {"one-input name taken", Unary(VTL_OP_SIGMOID, f32, "i32"), VTL_ERROR_INTERNAL,
       NameTaken("i32:Sigmoid", "i32:Placeholder")},
  };
  // Most rows share the default name "op". It stays free throughout, because a refused descriptor
  // leaves no operation behind.
  ExpectRefused(cases);
}

TEST_F(ElementwiseConverter, DescribesAddDivAndIdentityButNotRelu) {
  vtl_op a = Placeholder("a");
  vtl_op b = Placeholder("b");
  for (vtl_op_type type : {VTL_OP_ADD, VTL_OP_DIV}) {
    const std::string name = "op" + std::to_string(type);
    vtl_op op = Create(Binary(type, a, b, name.c_str()));
    vtl_op_desc desc;
    ASSERT_EQ(vtlGetOperationDesc(op, &desc), VTL_OK);
    EXPECT_EQ(desc.op_type, type);
    EXPECT_EQ(std::string(desc.op_name), name);
    // The description must return the caller's own input handles, in their original order.
    EXPECT_EQ(desc.binary.input1, a);
    EXPECT_EQ(desc.binary.input2, b);
  }
  vtl_op identity = Create(Unary(VTL_OP_IDENTITY, b, "identity"));
  vtl_op_desc desc;
  ASSERT_EQ(vtlGetOperationDesc(identity, &desc), VTL_OK);
  EXPECT_EQ(desc.unary.input, b);

  vtl_op relu = Create(Unary(VTL_OP_RELU, a, "relu"));
  // The descriptor still holds the identity's values from the call above. Finding RELU in it
  // afterwards shows that the refused call writes the operation type before it fails.
  EXPECT_TRUE(Fails(vtlGetOperationDesc(relu, &desc), VTL_ERROR_NOT_IMPLEMENTED,
                    "Cannot get description for operation: relu:Relu"));
  EXPECT_EQ(desc.op_type, VTL_OP_RELU);
}

}  // namespace
}  // namespace vtl_test
