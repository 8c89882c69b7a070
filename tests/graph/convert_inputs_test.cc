// Converters of constants, inputs, ports, Assign and Variable, through vtlCreateOperation.
#include <cstring>

#include "tests/support/converter_test.h"

namespace vtl_test {
namespace {

using namespace VTL;

// The handles are made in the constructor, and the test framework builds a new fixture object for
// each test. A test therefore finds the names x, i, c32, c16 and u8 already taken and must name
// its own operations differently.
class InputConverter : public ConverterTest {
 public:
  // The defaults matter to the expected rows: a Placeholder without further arguments is float32
  // in NCHW, and a Const is float32 in layout C.
  InputConverter() {
    x = Placeholder("x");
    i = Placeholder("i", VTL_DTYPE_INT32);
    c32 = Const("c32");
    c16 = Const("c16", VTL_DTYPE_FLOAT16);
    // A constant stands in for a uint8 input because creating a placeholder of uint8 through the
    // API is refused, as ConstAndPlaceholderRefusals shows.
    u8 = Const("u8", VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW);
  }

  // The index is passed on unchecked, so a case can ask for a port the input does not have.
  static vtl_op_desc Port(vtl_op input, uint32_t port = 0) {
    vtl_op_desc d = Desc(VTL_OP_PORT, "op");
    d.port.input = input;
    d.port.port = port;
    return d;
  }
  // The braces fill the record by position, variable first and then value. Swapping them would
  // also swap the two names in the mismatch message.
  static vtl_op_desc Assign(vtl_op variable, vtl_op value) {
    vtl_op_desc d = Desc(VTL_OP_ASSIGN, "op");
    d.assign = {variable, value};
    return d;
  }
  // Variable has no member of its own in the descriptor and is described through the shared unary
  // one.
  static vtl_op_desc Variable(vtl_op input) {
    vtl_op_desc d = Desc(VTL_OP_VARIABLE, "op");
    d.unary.input = input;
    return d;
  }

  vtl_op x, i, c32, c16, u8;
};

// Each row gives a label, the descriptor and the expected type, data type, layout and input names.
// A refused row leaves that group empty and gives the status and message instead. Placeholder x
// has one output, so port 0 passes and port 1 is refused with the limit 1.
TEST_F(InputConverter, Cases) {
  const auto bad = VTL_ERROR_BAD_PARAMETER;
  ExpectCases({
      {"port passes port 0 on", Port(x), {VTL_OP_PORT, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {"x"}}},
      {"port beyond the outputs", Port(x, 1), {}, bad, "Bad port index: 1, must less than: 1"},
      {"port checks port 0's data type",
       Port(u8),
       {},
       bad,
       DataTypeRefusal("u8", "uint8", kFloatOrInt32Text)},
      {"port null input", Port(nullptr), {}, bad, kNullHandle},
      {"assign", Assign(x, c32), {VTL_OP_ASSIGN, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {"x", "c32"}}},
      {"assign value of another data type",
       Assign(x, c16),
       {},
       bad,
       DataTypeMismatch("x", "c16", "float32", "float16")},
      {"assign null value", Assign(x, nullptr), {}, bad, kNullHandle},
      {"variable", Variable(i), {VTL_OP_VARIABLE, VTL_DTYPE_INT32, VTL_LAYOUT_NCHW, {"i"}}},
      {"variable of uint8",
       Variable(u8),
       {},
       bad,
       DataTypeRefusal("u8", "uint8", kFloatOrInt32Text)},
  });
}

// The record refers to the tensor of its input and leaves its own shape empty, although x has a
// layout with four dimensions.
TEST_F(InputConverter, VariableHoldsItsValue) {
  vtl_op_desc d = Desc(VTL_OP_VARIABLE, "var");
  d.unary.input = x;
  const auto& var = GetParamsAs<VariableParams>(*FromHandle(Create(d)));
  // This compares tensor pointers, so it holds when the variable shares x's output tensor and
  // fails for an equal copy.
  EXPECT_EQ(var.value, FromHandle(x)->GetOutput(0));
  EXPECT_TRUE(var.shape.empty());
}

// A port selects one output of a multi-output operation.
TEST_F(InputConverter, PortSelectsAnOutput) {
  // The record is filled by hand and added straight to the graph, so the test of Port does not
  // depend on the TopK converter. Entry 0 of each list describes output 0 and entry 1 describes
  // output 1.
  TopKParams top;
  top.name = "top";
  top.output_dtypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_INT32};
  top.output_layouts = {VTL_LAYOUT_NCHW, VTL_LAYOUT_NCHW};
  // The producer nodes come first, then the operation. The record is moved from here, so top must
  // not be read afterwards.
  GraphNode* node = G().AddOperation({G().FindNode("x")}, MakeOperation(std::move(top)));
  vtl_op_desc d = Desc(VTL_OP_PORT, "indices");
  // The node was not made by vtlCreateOperation, so its handle has to be taken from the operation
  // itself before a descriptor can name it.
  d.port.input = ToHandle(node->op.get());
  d.port.port = 1;
  AbstractOp& port = *FromHandle(Create(d));
  // The port has a single output of its own, numbered 0, which carries the data type of the
  // selected output 1. Had port 0 been selected, float32 would be seen here.
  EXPECT_EQ(port.GetOutputDataType(0), VTL_DTYPE_INT32);
  EXPECT_EQ(GetParamsAs<PortParams>(port).input, node->op->GetOutput(1));
  EXPECT_EQ(GetParamsAs<PortParams>(port).port, 1u);
  // A new name keeps the index as the sole fault, since "indices" is taken. With two outputs the
  // valid indices are 0 and 1, so 2 is the first one refused.
  d.op_name = "beyond";
  d.port.port = 2;
  EXPECT_TRUE(Refuses(d, VTL_ERROR_BAD_PARAMETER, "Bad port index: 2, must less than: 2"));
}

// The record must own the bytes, because a caller may reuse or free its buffer once the call
// returns. The later blocks check how layout and data type set the stored size.
TEST_F(ConverterTest, ConstCopiesItsData) {
  std::vector<float> values(12, 1.5f);
  vtl_op_desc d = Desc(VTL_OP_CONST, "w");
  d.constant.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, 1, 3, 2, 2);
  d.constant.data = values.data();
  const auto& w = GetParamsAs<ConstParams>(*FromHandle(Create(d)));
  // Overwriting the source after creation tells a copy from a kept pointer: with a pointer, the
  // first value read below would be 0 and not 1.5. The size stays 12, so the vector keeps its
  // buffer.
  values.assign(12, 0.0f);
  EXPECT_EQ(w.shape, (std::vector<uint32_t>{1, 3, 2, 2}));
  // The shape 1 x 3 x 2 x 2 has 12 elements of 4 bytes, which makes 48. The assertion stops the
  // test before the copy below could read from a shorter buffer.
  ASSERT_EQ(w.data.size(), 48u);
  float first;
  // The record holds raw bytes, so the value is copied out and not read through a cast pointer.
  std::memcpy(&first, w.data.data(), 4);
  EXPECT_EQ(first, 1.5f);

  const uint16_t half = 0x3C00;
  d = Desc(VTL_OP_CONST, "half");
  // A scalar has no dimensions, so both nines are ignored: the shape is empty and the data is one
  // float16 element of 2 bytes.
  d.constant.info = Info(VTL_DTYPE_FLOAT16, VTL_LAYOUT_SCALAR, 9, 9);
  d.constant.data = &half;
  const auto& scalar = GetParamsAs<ConstParams>(*FromHandle(Create(d)));
  EXPECT_TRUE(scalar.shape.empty());
  EXPECT_EQ(scalar.data.size(), 2u);

  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  d = Desc(VTL_OP_CONST, "bytes");
  // Five elements of one byte give 5. The zeros lie beyond the single dimension of layout C and do
  // not turn the element count into 0.
  d.constant.info = Info(VTL_DTYPE_UINT8, VTL_LAYOUT_C, 5, 0, 0);
  d.constant.data = bytes;
  EXPECT_EQ(GetParamsAs<ConstParams>(*FromHandle(Create(d))).data.size(), 5u);

  // Without a data pointer the constant is still created, but its data stays empty and is not
  // filled up to the 16 bytes that four int32 values would take.
  d = Desc(VTL_OP_CONST, "empty");
  d.constant.info = Info(VTL_DTYPE_INT32, VTL_LAYOUT_C, 4);
  EXPECT_TRUE(GetParamsAs<ConstParams>(*FromHandle(Create(d))).data.empty());

  d = Desc(VTL_OP_PLACEHOLDER, "open");
  // A placeholder keeps 0 as an unspecified dimension, which a constant refuses. The fifth number,
  // 7, lies beyond the four dimensions of NCHW and is dropped.
  d.placeholder.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, 0, 3, 0, 0, 7);
  EXPECT_EQ(GetParamsAs<PlaceholderParams>(*FromHandle(Create(d))).shape,
            (std::vector<uint32_t>{0, 3, 0, 0}));
}

// Some faults are found before the operation joins the graph and others after it, and the second
// kind leaves the node behind. The table checks both the message and what remains.
TEST_F(ConverterTest, ConstAndPlaceholderRefusals) {
  const float data[64] = {};
  struct ConstCase {
    const char* what;
    vtl_op_type type;
    vtl_tensor_info info;
    const void* data;
    vtl_status status;
    std::string message;
    // How many operations the refused call leaves in the graph: 0 when the fault is found before
    // adding, 1 when it is found afterwards.
    size_t kept;
  };
  // The two size rows differ in where 64 bits run out. In the NCHW row the element count itself is
  // too large. In the NC row 4294967295 squared still fits, and the multiplication by the 4 bytes
  // of a float32 is what overflows. An undefined data type fails on its size when data is given,
  // and as a missing output type when it is not.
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
       VTL_ERROR_BAD_PARAMETER, LayoutRefusal("late1", "Unknown(205)", kAllLayoutsText), 1},
      {"const of a data type outside the eight", VTL_OP_CONST,
       Info(static_cast<vtl_dtype>(105), VTL_LAYOUT_C, 4), nullptr, VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("late2", "unknown dtype 105", kAllDataTypesText), 1},
      {"placeholder of uint8", VTL_OP_PLACEHOLDER, Info(VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW), nullptr,
       VTL_ERROR_BAD_PARAMETER, DataTypeRefusal("late3", "uint8", kFloatOrInt32Text), 1},
      {"placeholder of an unknown layout", VTL_OP_PLACEHOLDER,
       Info(VTL_DTYPE_FLOAT32, static_cast<vtl_layout>(7)), nullptr, VTL_ERROR_BAD_PARAMETER,
       LayoutRefusal("late4", "Unknown(7)", kAllLayoutsText), 1},
  };
  // The messages of the kept rows contain late1 to late4, so these numbers follow the order of
  // those rows. Adding or moving a kept row means renumbering the messages after it.
  int late = 0;
  std::vector<std::string> names;
  for (const ConstCase& c : cases) {
    // A kept operation blocks its name for the rest of the test, so each gets a new one. Rows that
    // leave nothing behind can share "refused". The vector also keeps the characters alive while
    // the descriptor points at them.
    names.push_back(c.kept ? "late" + std::to_string(++late) : "refused");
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
  // These two are late3 and late4, the placeholders among the kept rows; the kept constants are
  // not inputs.
  EXPECT_EQ(inputs.num_items, 2u);
  vtl_op_desc again = Desc(VTL_OP_PLACEHOLDER, "late3");
  // The description itself is valid this time, so the clash with the name left behind is the one
  // reason to refuse.
  again.placeholder.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, 1);
  EXPECT_TRUE(
      Refuses(again, VTL_ERROR_INTERNAL, NameTaken("late3:Placeholder", "late3:Placeholder")));
  // With layout C only the first dimension is read.
  vtl_op_desc one = Desc(VTL_OP_CONST, "one");
  one.constant.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, 1, 0, 4, 4);
  one.constant.data = data;
  // One float32 makes 4 bytes. The same dimensions 1, 0, 4, 4 were refused above under NCHW, where
  // the 0 counts as unspecified.
  EXPECT_EQ(GetParamsAs<ConstParams>(*FromHandle(Create(one))).data.size(), 4u);
}

}  // namespace
}  // namespace vtl_test
