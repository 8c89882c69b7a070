// Constant, Cast, Clip, Selu and TopK.
#include <cmath>
#include <limits>

#include "tests/support/onnx_convert_test.h"

namespace vtl_test {
namespace {

using OnnxConstant = OnnxConvertTest;

// Rows run one after another through the same steps: put one attribute form on a Constant node,
// load, then compare type, layout, first dimension and raw bytes of the single operation that
// results. The model's 64-bit integers come out as int32, so the expected bytes are built from
// int32_t.
TEST_F(OnnxConstant, ValueAttributesBecomeConstants) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture anything and have to
    // spell out their own values.
    void (*attributes)(onnx::NodeProto& node);
    vtl_dtype dtype;
    vtl_layout layout;
    // Compared with shape[0] alone. The scalar rows expect 0 here and the list rows their element
    // count.
    uint32_t dim0;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"value_ints",
       [](onnx::NodeProto& n) {
         // Three int64 values are narrowed to 3 * 4 = 12 bytes of int32, with the sign of -3 kept.
         Attr(n, "value_ints", std::vector<int64_t>{1, 2, -3});
       },
       VTL_DTYPE_INT32, VTL_LAYOUT_C, 3, Bytes<int32_t>({1, 2, -3})},
      {"value_int", [](onnx::NodeProto& n) { Attr(n, "value_int", int64_t{-5}); }, VTL_DTYPE_INT32,
       VTL_LAYOUT_SCALAR, 0, Bytes<int32_t>({-5})},
      {"value_float", [](onnx::NodeProto& n) { Attr(n, "value_float", 0.5f); }, VTL_DTYPE_FLOAT32,
       VTL_LAYOUT_SCALAR, 0, Bytes<float>({0.5f})},
      {"value_floats",
       [](onnx::NodeProto& n) {
         Attr(n, "value_floats", std::vector<float>{1.5f, -2.0f});
       },
       VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, 2, Bytes<float>({1.5f, -2.0f})},
      {"value decides over value_float",
       [](onnx::NodeProto& n) {
         onnx::TensorProto tensor;
         tensor.set_data_type(onnx::TensorProto::INT64);
         // The tensor's two INT64 elements are narrowed as well: 8 bytes are expected, not 16.
         tensor.add_dims(2);
         tensor.add_int64_data(7);
         tensor.add_int64_data(-1);
         // Set before "value" on purpose of the check: taking whichever attribute comes first
         // would give the float scalar 0.5 instead of {7, -1}.
         Attr(n, "value_float", 0.5f);
         Attr(n, "value", tensor);
       },
       VTL_DTYPE_INT32, VTL_LAYOUT_C, 2, Bytes<int32_t>({7, -1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows all name their output k and expect it to be the only operation, so what the previous
    // row built has to be gone first.
    Reset();
    // Node hands back a reference, so the row's function edits the node inside model_ before it is
    // loaded.
    c.attributes(model_.Node("Constant", {}, {"k"}));
    // ASSERT leaves the test at once, rows still to come included, because the lines below read an
    // operation that a failed load need not have made.
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"k"}));
    const vtl_op_desc k = Describe("k");
    EXPECT_EQ(k.constant.info.dtype, c.dtype);
    EXPECT_EQ(k.constant.info.layout, c.layout);
    EXPECT_EQ(k.constant.info.shape[0], c.dim0);
    EXPECT_EQ(ConstBytes("k"), c.bytes);
  }
}

// A value whose name the graph already holds stands for the node.
TEST_F(OnnxConstant, ValueOfAnExistingNameAddsNothing) {
  model_.Input("x");
  onnx::TensorProto tensor;
  tensor.set_data_type(onnx::TensorProto::FLOAT);
  tensor.add_float_data(1.0f);
  // The node's output takes the name of the graph input x, so two definitions compete for one
  // name.
  Attr(model_.Node("Constant", {}, {"x"}), "value", tensor);
  // Gives x a consumer placed after the Constant, so the name has to resolve once both definitions
  // have been seen.
  model_.Node("Relu", {"x"}, {"r"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "r"}));
  // The list of names would look the same if the constant had replaced the input; only the type
  // tells the two apart.
  EXPECT_EQ(TypeOf("x"), VTL_OP_PLACEHOLDER);
}

// Covers two targets that load: float to float16, and int32 to the int32 it already is. A change
// from int32 to float is refused, as the Refusals test shows.
TEST_F(OnnxConstant, CastTargets) {
  model_.Input("f");
  model_.Input("i", onnx::TensorProto::INT32);
  // ONNX keeps an integer attribute as 64 bits, hence the conversion of the enum value to int64_t.
  Attr(model_.Node("Cast", {"f"}, {"half"}), "to", int64_t{onnx::TensorProto::FLOAT16});
  Attr(model_.Node("Cast", {"i"}, {"int"}), "to", int64_t{onnx::TensorProto::INT32});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(Node("half")->op->GetOutputDataType(0), VTL_DTYPE_FLOAT16);
  EXPECT_EQ(Record<VTL::UnaryOpParams>("half").input, Out("f"));
  EXPECT_EQ(Node("int")->op->GetOutputDataType(0), VTL_DTYPE_INT32);
}

// Three ways of giving the bounds 0 and 6 must end in the same ClipParams and the same two
// operations. The bounds become plain numbers in the record, which is why they have to be known at
// load time.
TEST_F(OnnxConstant, ClipBoundsFromAttributesOrInitializers) {
  struct Case {
    const char* what;
    void (*build)(OnnxBuilder& model);
  };
  const Case cases[] = {
      {"attributes",
       [](OnnxBuilder& m) {
         auto& n = m.Node("Clip", {"x"}, {"y"});
         Attr(n, "min", 0.0f);
         Attr(n, "max", 6.0f);
       }},
      {"float32 initializers",
       [](OnnxBuilder& m) {
         // One bound has no dimensions and the other has shape {1}; both hold one element and are
         // read as a single float.
         m.Floats("lo", {}, {0.0f});
         m.Floats("hi", {1}, {6.0f});
         m.Node("Clip", {"x", "lo", "hi"}, {"y"});
       }},
      {"float16 initializers are widened",
       [](OnnxBuilder& m) {
         m.Int32s("lo", onnx::TensorProto::FLOAT16, {}, {0x0000});
         // As a half float, 0x4600 has exponent bits 17 and fraction 0.5, so it is 1.5 * 2^(17 -
         // 15) = 6, the value clip.max is compared with. The two bounds use different builder
         // calls, so both ways of storing float16 data are read.
         m.RawValues<uint16_t>("hi", onnx::TensorProto::FLOAT16, {}, {0x4600});
         m.Node("Clip", {"x", "lo", "hi"}, {"y"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    model_.Input("x");
    c.build(model_);
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "y"})) << "the bounds add no constants";
    const auto& clip = Record<VTL::ClipParams>("y");
    EXPECT_EQ(clip.input, Out("x"));
    // Exact comparison works because 0 and 6 have no rounding error in float32 or float16.
    EXPECT_EQ(clip.min, 0.0f);
    EXPECT_EQ(clip.max, 6.0f);
  }
}

TEST_F(OnnxConstant, SeluTakesAlphaAndGamma) {
  model_.Input("x");
  auto& node = model_.Node("Selu", {"x"}, {"y"});
  // The two values differ, and gamma is added before alpha, so mixing them up by position would
  // show in the record.
  Attr(node, "gamma", 1.5f);
  Attr(node, "alpha", 0.25f);
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  const auto& selu = Record<VTL::SeluParams>("y");
  EXPECT_EQ(selu.input, Out("x"));
  EXPECT_EQ(selu.alpha, 0.25f);
  EXPECT_EQ(selu.gamma, 1.5f);
}

// A TopK node has either one input and a k attribute, or k as a second input. Both forms end with
// k as a number in the descriptor. The second output, i, gets no operation in any row.
TEST_F(OnnxConstant, TopKFromAttributeOrInitializer) {
  struct Case {
    const char* what;
    void (*build)(OnnxBuilder& model);
    // The axis after loading, never negative: x has four axes, so the last one is 3.
    int32_t axis;
    uint32_t k;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"k attribute, last axis by default",
       [](OnnxBuilder& m) {
         // Without an axis attribute the last axis is used, so 3 is expected here for both axis
         // and k.
         Attr(m.Node("TopK", {"x"}, {"v", "i"}), "k", int64_t{3});
       },
       3,
       3,
       {"x", "v"}},
      {"INT64 k initializer stays without a consumer",
       [](OnnxBuilder& m) {
         // Although k is copied into the descriptor as a number, its initializer still becomes an
         // operation, unlike the Clip bounds. That is why "k" appears among the expected names.
         m.Int64s("k", {1}, {5});
         m.Node("TopK", {"x", "k"}, {"v", "i"});
       },
       3,
       5,
       {"x", "k", "v"}},
      {"INT32 k initializer and an axis that creation normalises",
       [](OnnxBuilder& m) {
         m.Int32s("k", onnx::TensorProto::INT32, {1}, {4});
         // Counted from the end, -1 becomes 4 - 1 = 3.
         Attr(m.Node("TopK", {"x", "k"}, {"v", "i"}), "axis", int64_t{-1});
       },
       3,
       4,
       {"x", "k", "v"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    model_.Input("x");
    c.build(model_);
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(OpNames(), c.names);
    const vtl_op_desc top_k = Describe("v");
    EXPECT_EQ(top_k.op_type, VTL_OP_TOP_K);
    EXPECT_EQ(top_k.top_k.input, Op("x"));
    EXPECT_EQ(top_k.top_k.axis, c.axis);
    EXPECT_EQ(top_k.top_k.k, c.k);
  }
}

// A row holds a label, the function that builds the model, the expected status and the full
// message. The nodes have no name of their own, so messages identify them by their output y and
// their type.
TEST_F(OnnxConstant, Refusals) {
  ExpectRefused({
      {"Constant without a value",
       [](OnnxBuilder& m) { Attr(m.Node("Constant", {}, {"y"}), "other", int64_t{1}); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Constant: Attribute not found: value"},
      {"sparse_value as a tensor",
       [](OnnxBuilder& m) {
         // An empty tensor is enough, since the refusal concerns the attribute's kind and not its
         // content.
         Attr(m.Node("Constant", {}, {"y"}), "sparse_value", onnx::TensorProto{});
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Error parsing y:Constant: Sparse tensor is not supported"},
      {"value_string",
       [](OnnxBuilder& m) { Attr(m.Node("Constant", {}, {"y"}), "value_string", "text"); },
       VTL_ERROR_UNSUPPORTED_DATA, "Error parsing y:Constant: String tensor is not supported "},
      {"value_floats with a NaN",
       [](OnnxBuilder& m) {
         // One NaN refuses the whole node, even though the entry before it is valid.
         Attr(m.Node("Constant", {}, {"y"}), "value_floats",
              std::vector<float>{1.0f, std::numeric_limits<float>::quiet_NaN()});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Constant: Could not apply narrow cast for nan"},
      {"value_int beyond int32",
       [](OnnxBuilder& m) {
         // This is 2^31, one more than the largest int32, 2147483647.
         Attr(m.Node("Constant", {}, {"y"}), "value_int", int64_t{2147483648});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Constant: Could not apply narrow cast for 2147483648"},
      {"value_ints beyond int32",
       [](OnnxBuilder& m) {
         // One less than the smallest int32, -2147483648. The valid 1 in front shows that later
         // elements are checked too.
         Attr(m.Node("Constant", {}, {"y"}), "value_ints", std::vector<int64_t>{1, -2147483649});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Constant: Could not apply narrow cast for -2147483649"},
      {"Cast without to", [](OnnxBuilder& m) { OneNode(m, "Cast", [](auto&) {}); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Cast: Attribute not found: to"},
      {"Cast of int32 to float",
       [](OnnxBuilder& m) {
         m.Input("x", onnx::TensorProto::INT32);
         Attr(m.Node("Cast", {"x"}, {"y"}), "to", int64_t{onnx::TensorProto::FLOAT});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Cast: Bad to parameter: float32, expected: int32"},
      {"Cast to INT64",
       [](OnnxBuilder& m) {
         // INT64 is refused as a cast target, while INT64 data in a Constant is accepted and
         // narrowed. The 7 in the message is the ONNX code of INT64.
         OneNode(m, "Cast", [](auto& n) { Attr(n, "to", int64_t{onnx::TensorProto::INT64}); });
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Cast: Unsupported ONNX data type: 7"},
      {"Cast to a code that wraps to FLOAT",
       [](OnnxBuilder& m) {
         // The value is 2^32 + 1. Cut to 32 bits it would be 1, the code of FLOAT, so the range
         // has to be checked before the code is looked up.
         OneNode(m, "Cast", [](auto& n) { Attr(n, "to", int64_t{4294967297}); });
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Cast: Could not apply narrow cast for 4294967297"},
      {"Clip without max",
       [](OnnxBuilder& m) { OneNode(m, "Clip", [](auto& n) { Attr(n, "min", 0.0f); }); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Clip: Attribute not found: max"},
      {"Clip of two inputs",
       [](OnnxBuilder& m) {
         // Two inputs match neither accepted form: x alone with attributes, or x with both bounds.
         m.Floats("lo", {}, {0.0f});
         OneNode(m, "Clip", [](auto&) {}, {"x", "lo"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Clip: Unexpected number of inputs: 2"},
      {"Clip bound computed by a node",
       [](OnnxBuilder& m) {
         m.Floats("hi", {}, {6.0f});
         m.Input("x");
         // Here lo is the output of a node, so it has no value at load time that could go into
         // ClipParams.
         m.Node("Relu", {"x"}, {"lo"});
         m.Node("Clip", {"x", "lo", "hi"}, {"y"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Clip: Initializer not found :lo"},
      {"Clip of int32 bounds",
       [](OnnxBuilder& m) {
         // The same bounds 0 and 6 load when they are float32 or float16; int32 is not converted.
         m.Int32s("lo", onnx::TensorProto::INT32, {}, {0});
         m.Int32s("hi", onnx::TensorProto::INT32, {}, {6});
         OneNode(m, "Clip", [](auto&) {}, {"x", "lo", "hi"});
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Error parsing y:Clip: Unsupported data type: int32"},
      {"Clip bound shorter than a float",
       [](OnnxBuilder& m) {
         // A FLOAT tensor without dimensions holds one element and needs 4 bytes, but gets one.
         m.Raw("lo", onnx::TensorProto::FLOAT, {}, "\x01");
         m.Floats("hi", {}, {6.0f});
         OneNode(m, "Clip", [](auto&) {}, {"x", "lo", "hi"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Clip: Tensor lo has 1 bytes of data, expected 4"},
      {"Clip bound of no elements and one byte",
       [](OnnxBuilder& m) {
         m.Floats("lo", {}, {0.0f});
         // The shape gives 0 * 3 = 0 elements, yet the one byte present is still measured against
         // the 4 bytes of a float. The bound lo is valid, so the failure comes from hi.
         m.Raw("hi", onnx::TensorProto::FLOAT, {0, 3}, "\x01");
         OneNode(m, "Clip", [](auto&) {}, {"x", "lo", "hi"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Clip: Tensor hi has 1 bytes of data, expected 4"},
      {"Clip bound left out",
       [](OnnxBuilder& m) {
         m.Floats("hi", {}, {6.0f});
         OneNode(m, "Clip", [](auto&) {}, {"x", "", "hi"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Clip: Initializer not found :"},
      {"Clip bound without data",
       [](OnnxBuilder& m) {
         // With no values at all the tensor is reported as empty, not as too short.
         m.Floats("lo", {}, {});
         m.Floats("hi", {}, {6.0f});
         OneNode(m, "Clip", [](auto&) {}, {"x", "lo", "hi"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:Clip: Tensor lo is empty"},
      {"Selu without gamma",
       [](OnnxBuilder& m) { OneNode(m, "Selu", [](auto& n) { Attr(n, "alpha", 1.0f); }); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Selu: Attribute not found: gamma"},
      {"TopK without k", [](OnnxBuilder& m) { OneNode(m, "TopK", [](auto&) {}); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:TopK: Attribute not found: k"},
      {"TopK k beyond uint32",
       [](OnnxBuilder& m) { OneNode(m, "TopK", [](auto& n) { Attr(n, "k", int64_t{-1}); }); },
       VTL_ERROR_INTERNAL, "Error parsing y:TopK: Could not apply narrow cast for -1"},
      {"TopK axis beyond int32",
       [](OnnxBuilder& m) {
         OneNode(m, "TopK", [](auto& n) {
           Attr(n, "k", int64_t{1});
           // The value is 2^32 + 3, which would wrap to the valid axis 3 if it were cut to 32
           // bits.
           Attr(n, "axis", int64_t{4294967299});
         });
       },
       VTL_ERROR_INTERNAL, "Error parsing y:TopK: Could not apply narrow cast for 4294967299"},
      {"TopK of a float k",
       [](OnnxBuilder& m) {
         // The type alone decides: 2.0 is a whole number and is refused all the same.
         m.Floats("k", {1}, {2.0f});
         OneNode(m, "TopK", [](auto&) {}, {"x", "k"});
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Error parsing y:TopK: Unsupported data type: float32"},
      {"TopK of a one-byte k",
       [](OnnxBuilder& m) {
         m.Raw("k", onnx::TensorProto::UINT8, {1}, "\x02");
         OneNode(m, "TopK", [](auto&) {}, {"x", "k"});
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Error parsing y:TopK: Unsupported data type: uint8"},
      {"TopK of a negative k",
       [](OnnxBuilder& m) {
         // The k of the record is unsigned, so -1 fails here just as it does when given as an
         // attribute.
         m.Int64s("k", {1}, {-1});
         OneNode(m, "TopK", [](auto&) {}, {"x", "k"});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:TopK: Could not apply narrow cast for -1"},
      {"TopK of three inputs",
       [](OnnxBuilder& m) {
         m.Int64s("k", {1}, {1});
         OneNode(m, "TopK", [](auto&) {}, {"x", "k", "k"});
       },
       VTL_ERROR_BAD_MODEL, "Error parsing y:TopK: Unexpected number of inputs: 3"},
  });
}

}  // namespace
}  // namespace vtl_test
