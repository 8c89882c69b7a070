// Operations, records, builders and the catalogue of built-in types.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "base/exception.h"
#include "ops/builders.h"
#include "tests/support/graph_builder.h"
#include "tests/support/status.h"
#include "tests/support/throws.h"

namespace {

using namespace VTL;
using vtl_test::Record;
using vtl_test::Throws;

// Prints through the stream operator; the cast lets a test pass numbers that belong to no
// enumerator.
std::string Printed(int32_t code) {
  std::ostringstream os;
  os << static_cast<vtl_op_type>(code);
  return os.str();
}

TEST(Operation, PortsAreCountedByTheLayouts) {
  // One data type but two layouts: the two output ports can come only from the layout list.
  auto op = MakeOperation(Record<TopKParams>("k", {100}, {240, 240}));
  EXPECT_EQ(op->GetOutputLayout(1), VTL_LAYOUT_NCHW);
  EXPECT_EQ(op->GetOutputDataType(0), VTL_DTYPE_FLOAT32);
  // The outputs lie side by side in one array, and each points back to the operation that owns it.
  EXPECT_EQ(op->GetOutput(1), op->GetOutput(0) + 1);
  EXPECT_EQ(op->GetOutput(1)->owner, op.get());
  EXPECT_EQ(op->GetOutput(0)->owner, op.get());
  // Port 1 exists by the layout count, so the port check lets it through and the lookup fails in
  // the shorter data type list. The exception is therefore the vector's own and not a port error.
  try {
    op->GetOutputDataType(1);
    ADD_FAILURE() << "the data type list is shorter";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector subscript");
  }
  EXPECT_TRUE(Throws([&] { op->GetOutput(2); }, -110, "Bad port index: 2, must less than: 2"));
  // The reverse case: three data types beside one layout still give one output.
  auto more_types = MakeOperation(Record<ReluParams>("r", {100, 101, 121}, {240}));
  EXPECT_EQ(more_types->outputs.size(), 1u);
}

TEST(Operation, WithoutOutputs) {
  auto op = MakeOperation(Record<ReluParams>("none", {100}, {}));
  EXPECT_EQ(op->GetName(), "none");
  EXPECT_EQ(op->GetType(), VTL_OP_RELU);
  EXPECT_NE(dynamic_cast<const ReluParams*>(&op->GetParams()), nullptr);
  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have different types and could not share one initializer list.
  for (auto call :
       {+[](AbstractOp& o) { o.GetOutput(0); }, +[](AbstractOp& o) { o.GetOutputDataType(0); },
        +[](AbstractOp& o) { o.GetOutputLayout(0); }})
    EXPECT_TRUE(Throws([&] { call(*op); }, -110, "Bad port index: 0, must less than: 0"));
  auto one = MakeOperation(Record<ReluParams>("one", {100}, {240}));
  // The largest 32-bit index is compared and printed as unsigned; read as -1 it would pass a
  // signed check against 1.
  EXPECT_TRUE(Throws([&] { one->GetOutput(4294967295u); }, -110,
                     "Bad port index: 4294967295, must less than: 1"));
}

// A custom operation takes its type from the descriptor, and zero is refused when the operation is
// made, not at a later use.
TEST(Operation, TypeZeroIsRefused) {
  vtl_op_desc desc{};
  desc.op_type = static_cast<vtl_op_type>(0);
  EXPECT_TRUE(Throws([&] { MakeCustomOperation(Record<CustomParams>("c", {100}, {240}), desc); },
                     -140, "Bad operation type"));
}

TEST(Operation, CustomOperationsReportTheirCode) {
  vtl_op_desc desc{};
  // A number outside the built-in catalogue is accepted and reported unchanged by GetType.
  desc.op_type = static_cast<vtl_op_type>(9005);
  auto op = MakeCustomOperation(Record<CustomParams>("c", {100, 121}, {240, 210}), desc);
  EXPECT_EQ(op->GetType(), 9005);
  EXPECT_EQ(op->GetOutputLayout(1), VTL_LAYOUT_C);
  EXPECT_NE(dynamic_cast<const CustomParams*>(&op->GetParams()), nullptr);
}

// GetParamsAs matches on the record's C++ type and returns a reference into the operation, so the
// address equals that of its own params member.
TEST(Operation, RequestingAnotherRecordNamesBothTypes) {
  auto xor_op = MakeOperation(Record<XorParams>("x", {100}, {240}));
  EXPECT_TRUE(Throws([&] { GetParamsAs<AddParams>(*xor_op); }, -140,
                     "Requested params for Add, having params for Custom"));
  // The printed names cannot tell these two apart, since XorParams is reported as Custom too. The
  // request still fails, which shows that the names serve the message and do not decide the match.
  EXPECT_TRUE(Throws([&] { GetParamsAs<CustomParams>(*xor_op); }, -140,
                     "Requested params for Custom, having params for Custom"));
  EXPECT_EQ(&GetParamsAs<XorParams>(*xor_op), &xor_op->params);
}

TEST(Operation, PackagedModelOperation) {
  QModelParams params;
  params.is_qmodel = true;
  params.jmodel_path = L"m.jmodel";
  // The record sets no layouts, so the operation has no output ports and port 0 is already out of
  // range.
  auto op = CreateQModelOperation(std::move(params));
  EXPECT_EQ(op->GetType(), VTL_OP_QMODEL);
  EXPECT_TRUE(op->GetParams().is_qmodel);
  EXPECT_TRUE(Throws([&] { op->GetOutput(0); }, -110, "Bad port index: 0, must less than: 0"));
  // This type has no printed name, so the stream operator falls back to the number.
  EXPECT_EQ(Printed(VTL_OP_QMODEL), "3000");
}

// Some fields start at the largest value of their type and others at zero or false. Code that
// tests for a field left unset must use the value of that very field: k in TopKParams starts at
// 0xFFFFFFFF, but size in LRNParams starts at 0.
TEST(Records, InitialValues) {
  uint32_t bits;
  const float unset = CeluParams{}.alpha;
  // Comparing the bits pins the exact value, the largest finite float, with no rounding or
  // tolerance involved.
  std::memcpy(&bits, &unset, 4);
  EXPECT_EQ(bits, 0x7F7FFFFFu);
  EXPECT_EQ(TopKParams{}.k, 0xFFFFFFFFu);
  EXPECT_EQ(TopKParams{}.axis, 2147483647);
  EXPECT_EQ(TopKParams{}.layout, 0u);
  EXPECT_EQ(StackParams{}.axis, 2147483647);
  EXPECT_EQ(PortParams{}.port, 0xFFFFFFFFu);
  EXPECT_EQ(ConvParams{}.groups, 0xFFFFFFFFu);
  EXPECT_EQ(PoolParams{}.ceil_mode, 0xFFFFFFFFu);
  EXPECT_EQ(PoolParams{}.padding, 0u);
  EXPECT_TRUE(LRNParams{}.flag);
  EXPECT_EQ(LRNParams{}.size, 0u);
  EXPECT_FALSE(ReduceOpParams{}.keep_dims);
  EXPECT_EQ(PadParams{}.value, 0.0f);
  EXPECT_EQ(DepthToSpaceParams{}.mode, 0u);
  EXPECT_EQ(GemmParams{}.c, nullptr);
  EXPECT_FALSE(GemmParams{}.trans_a);
  // A const object without an initializer compiles only if the type sets up its own members, so
  // this line also guards the defaults of BasicParams.
  const BasicParams basic;
  EXPECT_FALSE(basic.is_qmodel);
  EXPECT_EQ(basic.jmodel_data, nullptr);
  EXPECT_EQ(basic.jmodel_size, 0u);
}

// The input list holds plain pointers. A copied record points to the same tensors but has a list
// of its own, so shortening the copy leaves two entries in the source. The tensors belong to the
// test and must outlive both records.
TEST(Records, CopiesShareInputsButNotLists) {
  AbstractTensor t1(nullptr), t2(nullptr);
  ConcatParams source;
  source.inputs = {&t1, &t2};
  ConcatParams copy = source;
  EXPECT_EQ(copy.inputs, source.inputs);
  copy.inputs.pop_back();
  EXPECT_EQ(source.inputs.size(), 2u);
}

TEST(Records, CustomMoveAssignment) {
  AbstractTensor t(nullptr);
  CustomParams source = Record<CustomParams>("c", {100}, {240});
  source.inputs = {&t};
  source.attributes = {1, 2, 3};
  CustomParams target;
  // The old attribute must be replaced by the moved list, not kept in front of it.
  target.attributes = {9};
  target = std::move(source);
  EXPECT_EQ(target.name, "c");
  EXPECT_EQ(target.inputs.size(), 1u);
  EXPECT_EQ(target.attributes, (std::vector<uint8_t>{1, 2, 3}));
  // Moving a record onto itself must leave it whole. The standard library does not promise this
  // for a vector, so a plain memberwise move could lose the three attributes.
  CustomParams& self = target;
  target = std::move(self);
  EXPECT_EQ(target.attributes.size(), 3u);
}

// Every code's printed name, as the trace tables give them.
const std::map<int32_t, std::string> kExpectedNames = {
    {1010, "Abs"},
    {1020, "Acos"},
    {1030, "Add"},
    {1040, "And"},
    {1050, "Asin"},
    {1060, "Assign"},
    {1070, "Atan"},
    {1080, "Avg"},
    {1090, "BatchNorm"},
    {1100, "BiasAdd"},
    {1110, "Cast"},
    {1120, "Ceil"},
    {1130, "Celu"},
    {1140, "Clip"},
    {1150, "Concat"},
    {1160, "Const"},
    {1190, "Conv2d"},
    {1200, "Conv2dDepthwise"},
    {1210, "Conv2dTranspose"},
    {1240, "Cos"},
    {1250, "DepthToSpace"},
    {1270, "Div"},
    {1290, "Equals"},
    {1300, "Elu"},
    {1310, "Exp"},
    {1320, "Fill"},
    {1330, "Flatten"},
    {1340, "Floor"},
    {1360, "Gemm"},
    {1370, "Greater"},
    {1380, "Identity"},
    {1390, "LeakyRelu"},
    {1400, "Less"},
    {1410, "LRN"},
    {1420, "LogSoftmax"},
    {1430, "Log"},
    {1440, "Max"},
    {1450, "Min"},
    {1460, "Mul"},
    {1470, "Neg"},
    {1480, "Not"},
    {1490, "Pad"},
    {1500, "VTL_OP_OR"},
    {1510, "ParametricRelu"},
    {1520, "Placeholder"},
    {1560, "AvgPool"},
    {1570, "GlobalAvgPool"},
    {1580, "MaxPool"},
    {1625, "Port"},
    {1630, "Pow"},
    {1640, "QuantizeLinear"},
    {1650, "Recip"},
    {1660, "ReduceAdd"},
    {1670, "ReduceAddSquare"},
    {1680, "ReduceArgmax"},
    {1690, "ReduceArgmin"},
    {1700, "ReduceAvg"},
    {1710, "ReduceL1"},
    {1720, "ReduceL2"},
    {1730, "ReduceLognAdd"},
    {1740, "ReduceLognAddExp"},
    {1750, "ReduceMax"},
    {1760, "ReduceMin"},
    {1770, "ReduceMul"},
    {1780, "Relu"},
    {1790, "Relu6"},
    {1800, "Reshape"},
    {1810, "ResizeNearest"},
    {1820, "ResizeBicubic"},
    {1870, "Rsqrt"},
    {1880, "Selu"},
    {1890, "Shape"},
    {1900, "Sigmoid"},
    {1910, "Sin"},
    {1920, "Slice"},
    {1930, "Softmax"},
    {1950, "Softplus"},
    {1960, "Softsign"},
    {1970, "SpaceToDepth"},
    {1990, "Sqrt"},
    {2000, "Squeeze"},
    {2010, "Stack"},
    {2020, "Sub"},
    {2030, "Tan"},
    {2040, "Tanh"},
    {2050, "ThresholdedRelu"},
    {2060, "TopK"},
    {2070, "Transpose"},
    {2080, "Unsqueeze"},
    {2090, "Variable"},
    {2100, "Custom"},
    {2110, "FusedConv"},
    {2120, "FusedGemm"},
    {2130, "Output"},
};

// Builds one catalogue entry through both factories and compares its code with GetType and with
// the compile-time ParamsCode. The dynamic_cast shows that the operation still holds the full
// record P and not a copy sliced to a base class. The count in seen lets the caller find a code
// listed twice.
template <class P>
void CheckBuiltin(int32_t code, std::map<int32_t, int>& seen) {
  auto op = MakeOperation(Record<P>("op", {100}, {240}));
  EXPECT_EQ(op->GetType(), code);
  EXPECT_EQ(ParamsCode<P>::value, code);
  EXPECT_NE(dynamic_cast<const P*>(&op->GetParams()), nullptr) << code;
  EXPECT_EQ(op->outputs.size(), 1u);
  auto abstract = MakeAbstractOperation(Record<P>("op", {100}, {240}));
  EXPECT_EQ(abstract->GetType(), code);
  ++seen[code];
}

TEST(Catalogue, EveryBuiltinType) {
  std::map<int32_t, int> seen;
// The catalogue is a list of VTL_OP entries, so including it here expands to one CheckBuiltin call
// per entry. A stem such as Relu is pasted into ReluParams, which means a new entry without a
// matching record fails to compile.
#define VTL_OP(E, code, name, Stem, family) CheckBuiltin<Stem##Params>(code, seen);
#include "ops/op_catalogue.def"
  // The map holds distinct codes, so a duplicate entry makes its size fall short of the number of
  // types.
  EXPECT_EQ(seen.size(), kBuiltinOpTypes);
  for (const auto& [code, name] : kExpectedNames) EXPECT_EQ(Printed(code), name) << code;
  // Every built-in type and the three named codes beyond the catalogue.
  EXPECT_EQ(kExpectedNames.size(), kBuiltinOpTypes + 3);
  // The check above runs from the name table to the printed text; this one runs from the catalogue
  // to the table. A new built-in type therefore needs a line in kExpectedNames too.
  for (auto [code, count] : seen) {
    EXPECT_EQ(count, 1) << code;
    EXPECT_TRUE(kExpectedNames.count(code)) << code;
  }
  EXPECT_EQ(Printed(-5), "-5");
  EXPECT_EQ(Printed(0), "0");
  // The code 1011 lies right after 1010, Abs; a near miss must print as a number and not take the
  // neighbour's name.
  EXPECT_EQ(Printed(1011), "1011");
}

// Records may share a base class, yet each operation keeps its own record type: a cast to the base
// succeeds, while a cast to another record gives null.
TEST(Catalogue, RecordsOfOneFamilyAreDistinct) {
  auto abs = MakeOperation(Record<AbsParams>("a", {100}, {240}));
  EXPECT_EQ(dynamic_cast<const ReluParams*>(&abs->GetParams()), nullptr);
  EXPECT_NE(dynamic_cast<const UnaryOpParams*>(&abs->GetParams()), nullptr);
  auto depthwise = MakeOperation(Record<Conv2DDepthwiseParams>("d", {100}, {240}));
  EXPECT_EQ(depthwise->GetType(), VTL_OP_CONV2D_DEPTHWISE);
  EXPECT_NE(dynamic_cast<const ConvParams*>(&depthwise->GetParams()), nullptr);
}

}  // namespace
