// ONNX initializers as constants: each data type raw and typed, layouts, sharing, order and
// refusals; the constant builders.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>

#include "base/data_types.h"
#include "import/onnx/onnx_importer.h"
#include "ops/params.h"
#include "tests/support/onnx_builder.h"
#include "tests/support/status.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Gives the values' bytes in host order, to compare with constant data. The size check keeps
// memcpy from being called with the null pointer that an empty vector may return.
template <class T>
Bytes BytesOf(const std::vector<T>& values) {
  Bytes bytes(values.size() * sizeof(T));
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Builds the string from the byte range, so zero bytes are kept and do not end it early.
std::string Str(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Through the exports: an Identity consumes the initializer, so its Const can be described.
using Initializers = OnnxImportTest;

// Raw cases put the elements' bytes in the tensor's raw field, and typed cases use the repeated
// field for the type. Both forms must give the same constant. Int64 has no constant type of its
// own here and is narrowed to int32, so 16 bytes of input become 8.
TEST_F(Initializers, EachReadableTypeRawAndTyped) {
  const std::vector<float> floats = {1.5f, -2.0f};
  const std::vector<int32_t> ints = {7, -1};
  struct Case {
    const char* what;
    std::function<void(OnnxBuilder&)> add;
    vtl_dtype dtype;
    Bytes bytes;
  } cases[] = {
      {"float raw",
       [&](OnnxBuilder& m) { m.RawValues("w", onnx::TensorProto::FLOAT, {2}, floats); },
       VTL_DTYPE_FLOAT32, BytesOf(floats)},
      {"float typed", [&](OnnxBuilder& m) { m.Floats("w", {2}, floats); }, VTL_DTYPE_FLOAT32,
       BytesOf(floats)},
      {"int32 raw", [&](OnnxBuilder& m) { m.RawValues("w", onnx::TensorProto::INT32, {2}, ints); },
       VTL_DTYPE_INT32, BytesOf(ints)},
      {"int32 typed", [&](OnnxBuilder& m) { m.Int32s("w", onnx::TensorProto::INT32, {2}, ints); },
       VTL_DTYPE_INT32, BytesOf(ints)},
      {"int64 raw",
       [&](OnnxBuilder& m) {
         m.RawValues("w", onnx::TensorProto::INT64, {2}, std::vector<int64_t>{1, -1});
       },
       VTL_DTYPE_INT32, BytesOf(std::vector<int32_t>{1, -1})},
      {"int64 typed",
       [&](OnnxBuilder& m) {
         // The two ends of the int32 range, which must still pass. The refusal table below tries
         // values one step beyond each end.
         m.Int64s("w", {2}, {-2147483648, 2147483647});
       },
       VTL_DTYPE_INT32, BytesOf(std::vector<int32_t>{-2147483647 - 1, 2147483647})},
      {"float16 raw",
       [&](OnnxBuilder& m) {
         m.RawValues("w", onnx::TensorProto::FLOAT16, {2}, std::vector<uint16_t>{0x3C00, 0xC000});
       },
       VTL_DTYPE_FLOAT16, Bytes{0x00, 0x3C, 0x00, 0xC0}},
      {"float16 typed",
       [&](OnnxBuilder& m) {
         // Typed float16 values travel in the int32 field, one bit pattern per element, and are
         // cut to 16 bits: 0x3C00 becomes the bytes 00 3C. The pattern 0xFFFF is the largest that
         // fits.
         m.Int32s("w", onnx::TensorProto::FLOAT16, {2}, {0x3C00, 0xFFFF});
       },
       VTL_DTYPE_FLOAT16, Bytes{0x00, 0x3C, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    model_ = OnnxBuilder();
    c.add(model_);
    model_.Node("Identity", {"w"}, {"y"});
    ASSERT_EQ(LoadBoth(), VTL_OK) << c.what << ": " << vtlGetLastError();
    // Only the Identity node was added, so w in this list is the constant that reading the
    // initializer created ahead of its consumer.
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"w", "y"})) << c.what;
    const vtl_op_desc desc = Describe("w");
    EXPECT_EQ(desc.constant.info.dtype, c.dtype) << c.what;
    EXPECT_EQ(desc.constant.info.layout, VTL_LAYOUT_C) << c.what;
    EXPECT_EQ(desc.constant.info.shape[0], 2u) << c.what;
    EXPECT_EQ(ConstBytes("w"), c.bytes) << c.what;
  }
}

// The layout follows from the number of dims, except that a single dim of 1 counts as a scalar,
// just like no dims at all.
TEST_F(Initializers, LayoutByDims) {
  struct Case {
    std::vector<int64_t> dims;
    vtl_layout layout;
  } cases[] = {
      {{}, VTL_LAYOUT_SCALAR}, {{1}, VTL_LAYOUT_SCALAR},    {{2}, VTL_LAYOUT_C},
      {{2, 3}, VTL_LAYOUT_NC}, {{2, 3, 4}, VTL_LAYOUT_CHW}, {{2, 3, 4, 5}, VTL_LAYOUT_NCHW},
  };
  for (const Case& c : cases) {
    model_ = OnnxBuilder();
    // Starting from 1 gives the tensor without dims its one value. For dims 2, 3, 4 the product is
    // 24, so the constant must hold 96 bytes.
    int64_t count = 1;
    for (int64_t d : c.dims) count *= d;
    model_.Floats("w", c.dims, std::vector<float>(count, 0.5f));
    model_.Node("Identity", {"w"}, {"y"});
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    const vtl_tensor_info info = Describe("w").constant.info;
    EXPECT_EQ(info.layout, c.layout);
    EXPECT_EQ(ConstBytes("w").size(), count * 4u);
  }
}

TEST_F(Initializers, SharedOnceInInitializerOrder) {
  model_.Floats("b", {2}, {1.0f, 2.0f});
  model_.Floats("a", {2}, {3.0f, 4.0f});
  model_.Floats("unused", {2}, {5.0f, 6.0f});
  model_.Floats("a", {2}, {9.0f, 9.0f});  // a second entry of a name is never read
  model_.Node("Add", {"a", "b"}, {"sum"});
  model_.Node("Add", {"sum", "a"}, {"again"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  // The first Add names a before b, yet b comes first because constants follow the order of the
  // initializer list. The second Add reuses a, and the initializer that no node reads gets no
  // constant.
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"b", "a", "sum", "again"}));
  EXPECT_EQ(ConstBytes("a"), BytesOf(std::vector<float>{3.0f, 4.0f}));
  EXPECT_EQ(InputsOf("again"), (std::vector<std::string>{"sum", "a"}));
}

// A custom operator looks its inputs up among existing operations and does not turn initializers
// into constants itself. The first model therefore fails although w is in its initializer list. In
// the second model Identity has already created the constant, and the custom node finds it.
TEST_F(Initializers, ConvertersWithoutTheStepNeedAnEarlierConstant) {
  const vtl_graph_op_type_spec spec{"Custom", nullptr, [](const vtl_custom_op_context* c) {
                                      c->add_output(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C);
                                    }};
  vtl_op_type type{};
  ASSERT_EQ(vtlRegisterGraphOpType(nullptr, &spec, &type), VTL_OK);
  model_.Floats("w", {2}, {1.0f, 2.0f});
  model_.Node("Custom", {"w"}, {"y"});
  EXPECT_TRUE(Fails(LoadBoth(), VTL_ERROR_INTERNAL,
                    "Error parsing y:Custom: Operation not found: w. Ensure the graph is valid and "
                    "topologically sorted"));
  model_ = OnnxBuilder();
  model_.Floats("w", {2}, {1.0f, 2.0f});
  model_.Node("Identity", {"w"}, {"i"});
  model_.Node("Custom", {"w"}, {"y"});
  EXPECT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(InputsOf("y"), (std::vector<std::string>{"w"}));
  // The loaded graph contains an operation of the custom type, so it is released before that type
  // is unregistered.
  Release();
  vtlUnregisterGraphOpType(nullptr, type);
}

// An initializer is read only when a node needs it, so each refusal is reported under the
// consuming node, y:Identity. Sizes are checked in the source element width: two raw int64 values
// need 16 bytes, although they would be stored as 8.
TEST_F(Initializers, Refusals) {
  struct Case {
    const char* what;
    std::function<void(OnnxBuilder&)> add;
    vtl_status status;
    std::string message;
  } cases[] = {
      {"empty", [](OnnxBuilder& m) { m.Floats("w", {2}, {}); }, VTL_ERROR_BAD_MODEL,
       "Tensor w is empty"},
      {"empty int64", [](OnnxBuilder& m) { m.Int64s("w", {2}, {}); }, VTL_ERROR_BAD_MODEL,
       "Tensor w is empty"},
      {"short raw", [](OnnxBuilder& m) { m.Raw("w", onnx::TensorProto::FLOAT, {2}, "abcd"); },
       VTL_ERROR_BAD_MODEL, "Tensor w has 4 bytes of data, expected 8"},
      {"short typed", [](OnnxBuilder& m) { m.Floats("w", {3}, {1.0f}); }, VTL_ERROR_BAD_MODEL,
       "Tensor w has 4 bytes of data, expected 12"},
      {"short scalar", [](OnnxBuilder& m) { m.Raw("w", onnx::TensorProto::FLOAT, {}, "ab"); },
       VTL_ERROR_BAD_MODEL, "Tensor w has 2 bytes of data, expected 4"},
      {"int64 raw short",
       [](OnnxBuilder& m) { m.Raw("w", onnx::TensorProto::INT64, {2}, "abcdefghijkl"); },
       VTL_ERROR_BAD_MODEL, "Tensor w has 12 bytes of data, expected 16"},
      {"int64 too large",
       [](OnnxBuilder& m) {
         // The first value fits and the second is one above the int32 maximum, so the range check
         // has to look past the first element.
         m.Int64s("w", {2}, {1, 2147483648});
       },
       VTL_ERROR_INTERNAL, "Could not apply narrow cast for 2147483648"},
      {"int64 raw too large",
       [](OnnxBuilder& m) {
         m.RawValues("w", onnx::TensorProto::INT64, {1}, std::vector<int64_t>{-2147483649});
       },
       VTL_ERROR_INTERNAL, "Could not apply narrow cast for -2147483649"},
      {"uint8 typed out of range",
       [](OnnxBuilder& m) {
         // Typed uint8 values also sit in the int32 field: 255 is the last that fits a byte, and
         // 256 must be refused, not wrapped to 0.
         m.Int32s("w", onnx::TensorProto::UINT8, {2}, {255, 256});
       },
       VTL_ERROR_INTERNAL, "Could not apply narrow cast for 256"},
      {"float16 typed out of range",
       [](OnnxBuilder& m) { m.Int32s("w", onnx::TensorProto::FLOAT16, {1}, {-1}); },
       VTL_ERROR_INTERNAL, "Could not apply narrow cast for -1"},
      {"int8 typed", [](OnnxBuilder& m) { m.Int32s("w", onnx::TensorProto::INT8, {1}, {1}); },
       VTL_ERROR_UNSUPPORTED_DATA, "Unsupported data type: 3"},
      {"double typed",
       [](OnnxBuilder& m) { m.Raw("w", onnx::TensorProto::DOUBLE, {1}, "").add_double_data(1.0); },
       VTL_ERROR_UNSUPPORTED_DATA, "Unsupported data type: 11"},
      {"double raw",
       [](OnnxBuilder& m) {
         // The raw form of a double is refused by the data type map, with an internal error. The
         // typed form above gets a different status and text for the same type code 11.
         m.RawValues("w", onnx::TensorProto::DOUBLE, {1}, std::vector<double>{1.0});
       },
       VTL_ERROR_INTERNAL, "Unsupported ONNX data type: 11"},
      {"bool raw", [](OnnxBuilder& m) { m.Raw("w", onnx::TensorProto::BOOL, {1}, "\x01"); },
       VTL_ERROR_INTERNAL, "Unsupported ONNX data type: 9"},
      {"five dims",
       [](OnnxBuilder& m) {
         // One element with one value is consistent in size, so only the number of dims can cause
         // this refusal.
         m.Floats("w", {1, 1, 1, 1, 1}, {1.0f});
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Tensor has unsupported number of dims: 5"},
      {"external before dims",
       [](OnnxBuilder& m) {
         // This tensor has five dims and no data as well. Getting the message about external data
         // shows that the storage location is checked before either of those.
         m.Floats("w", {1, 1, 1, 1, 1}, {}).set_data_location(onnx::TensorProto::EXTERNAL);
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Tensor w has unsupported external data"},
      {"negative dim",
       [](OnnxBuilder& m) {
         m.Floats("w", {2, -1}, {1.0f});
       },
       VTL_ERROR_INTERNAL, "Could not apply narrow cast for -1"},
      {"dim above 32 bits",
       [](OnnxBuilder& m) {
         // This is 2 to the power of 32, one more than an unsigned 32-bit dim can hold. Plain
         // truncation would turn it into 0.
         m.Floats("w", {4294967296, 1}, {1.0f});
       },
       VTL_ERROR_INTERNAL, "Could not apply narrow cast for 4294967296"},
      {"zero dim",
       [](OnnxBuilder& m) {
         // With a zero dim the expected size is 0 bytes and the data matches it, but the tensor is
         // still refused as empty.
         m.Floats("w", {2, 0}, {});
       },
       VTL_ERROR_BAD_MODEL, "Tensor w is empty"},
  };
  for (const Case& c : cases) {
    model_ = OnnxBuilder();
    model_.Input("x");
    c.add(model_);
    model_.Node("Identity", {"w"}, {"y"});
    EXPECT_TRUE(Fails(LoadBoth(), c.status, "Error parsing y:Identity: " + c.message)) << c.what;
  }
}

// Inside the importer: types the creation path of the consumers would refuse, and the builders.
class InitializerReading : public testing::Test {
 protected:
  // Call this once the model is filled. It adds a node that reads w only if the model has none
  // yet, so op_type has no effect on a model with nodes. Each call replaces the importer, which
  // ends the reference returned before, while graph_ carries over.
  VTL::OnnxGraphImporter& Start(const std::string& op_type = "Identity") {
    if (model_.Graph().node_size() == 0) model_.Node(op_type, {"w"}, {"y"});
    importer_.emplace(model_.model, graph_);
    return *importer_;
  }
  // The node must be a constant: the cast to a reference throws std::bad_cast for any other
  // parameter type.
  const VTL::ConstParams& Params(VTL::GraphNode* node) {
    return dynamic_cast<const VTL::ConstParams&>(node->op->GetParams());
  }

  OnnxBuilder model_;
  VTL::Graph graph_;
  // Declared last so that it is destroyed first, before the model and graph it was constructed
  // with.
  std::optional<VTL::OnnxGraphImporter> importer_;
};

TEST_F(InitializerReading, RawOnlyTypesKeepTheirBytes) {
  const std::pair<int32_t, vtl_dtype> types[] = {
      {onnx::TensorProto::UINT8, VTL_DTYPE_UINT8},   {onnx::TensorProto::INT8, VTL_DTYPE_INT8},
      {onnx::TensorProto::UINT16, VTL_DTYPE_UINT16}, {onnx::TensorProto::INT16, VTL_DTYPE_INT16},
      {onnx::TensorProto::UINT32, VTL_DTYPE_UINT32},
  };
  const std::string bytes = "\x01\x02\x03\x04\x05\x06\x07\x08";
  for (const auto& [code, dtype] : types) {
    model_ = OnnxBuilder();
    // Two elements of the type, so between 2 bytes for the 8-bit types and all 8 bytes of the
    // pattern for uint32.
    const size_t size = VTL::GetElementSize(dtype) * 2;
    model_.Raw("w", code, {2}, bytes.substr(0, size));
    const VTL::OnnxTensorData data = Start().ReadInitializer(model_.Graph().initializer(0), false);
    EXPECT_EQ(data.info.dtype, dtype);
    EXPECT_EQ(data.info.layout, VTL_LAYOUT_C);
    EXPECT_EQ(Str(data.data), bytes.substr(0, size));
  }
  model_ = OnnxBuilder();
  // The typed form of uint8 works too. The values 128 and 255 would be negative as signed bytes,
  // so they show that the data stays unsigned.
  model_.Int32s("w", onnx::TensorProto::UINT8, {3}, {0, 128, 255});
  VTL::OnnxGraphImporter& importer = Start();
  const auto [node, has_data] =
      importer.GetOrAddInitializer("w", model_.Graph().initializer(0), false);
  EXPECT_TRUE(has_data);
  EXPECT_EQ(Params(node).data, (Bytes{0, 128, 255}));
  EXPECT_EQ(node->op->GetOutputDataType(0), VTL_DTYPE_UINT8);
}

// A Constant node's value tensor becomes a constant the same way, but later nodes may read it.
TEST_F(InitializerReading, OnlyConstantsOfGraphInitializersAreRemovable) {
  model_.Floats("w", {2}, {1.0f, 2.0f});
  model_.Floats("v", {2}, {3.0f, 4.0f});
  VTL::OnnxGraphImporter& importer = Start();
  // Both tensors are copies outside the graph's initializer list. The copy v even shares its name
  // with a listed initializer, so a matching name alone must not make a constant removable.
  onnx::TensorProto value = model_.Graph().initializer(1);
  onnx::TensorProto shadow = value;
  shadow.set_name("w2");
  VTL::GraphNode* w = importer.GetOrAddInitializer("w", model_.Graph().initializer(0), false).first;
  VTL::GraphNode* v = importer.GetOrAddInitializer("v", value, false).first;
  VTL::GraphNode* w2 = importer.GetOrAddInitializer("w2", shadow, false).first;
  // The call returns the nodes it removed, here just w. The other two stay in the graph in the
  // order they were created.
  EXPECT_EQ(importer.RemoveUnusedInitializers({w, v, w2}), (std::vector<VTL::GraphNode*>{w}));
  ASSERT_EQ(graph_.order.size(), 2u);
  EXPECT_EQ(graph_.order[0]->op->GetName(), "v");
  EXPECT_EQ(graph_.order[1]->op->GetName(), "w2");
}

TEST_F(InitializerReading, FourDimsAreFiltersOnlyForConvolutions) {
  for (const char* op : {"Conv", "ConvTranspose", "Add", "conv"}) {
    model_ = OnnxBuilder();
    // The tensor has dims but no values. Choosing the layout needs only the dims and the operator
    // type, so this must not fail.
    model_.Floats("w", {64, 3, 7, 7}, {});
    const vtl_layout layout = Start(op).GetInitializerLayout(model_.Graph().initializer(0));
    // The prefix test is case sensitive: Conv and ConvTranspose expect the filter layout OIHW,
    // while Add and the lower-case conv keep NCHW.
    EXPECT_EQ(layout, std::string(op).starts_with("Conv") ? VTL_LAYOUT_OIHW : VTL_LAYOUT_NCHW);
  }
}

TEST_F(InitializerReading, EmptyTensorsWhenAllowed) {
  model_.Floats("w", {4}, {});
  model_.Int64s("v", {2}, {});
  // The node names w twice, but the result below has two entries, one for each distinct
  // initializer. Because the model now has a node, Start does not add its own.
  model_.Node("Resize", {"w", "v", "w"}, {"y"});
  VTL::OnnxGraphImporter& importer = Start();
  // Passing true lets tensors without data through, which a plain Identity load refuses. Each
  // comes back as a constant with no bytes and a false flag, so the caller can tell it from a
  // filled one.
  const auto found = importer.AddInitializerInputs(true);
  ASSERT_EQ(found.size(), 2u);
  for (const auto& [node, has_data] : found) {
    EXPECT_FALSE(has_data);
    EXPECT_TRUE(Params(node).data.empty());
  }
  // Reused, and reported without data again.
  EXPECT_EQ(importer.AddInitializerInputs(true), found);
  // The second call found the existing constants, so the graph has not grown.
  EXPECT_EQ(graph_.order.size(), 2u);
  EXPECT_EQ(graph_.order[0]->op->GetName(), "w");
}

TEST_F(InitializerReading, ConstantBuilders) {
  // A node without inputs is enough to stop Start from adding its Identity, which would read a w
  // that this model lacks.
  model_.Node("Slice", {}, {"s"});
  VTL::OnnxGraphImporter& importer = Start();
  // The builder derives the shape from the number of values, so two values give the single dim 2
  // and layout C.
  VTL::GraphNode* ints = importer.AddInt32VectorConst("s/starts", {1, -1});
  EXPECT_EQ(Params(ints).data, BytesOf(std::vector<int32_t>{1, -1}));
  EXPECT_EQ(ints->op->GetOutputLayout(0), VTL_LAYOUT_C);
  EXPECT_EQ(Params(ints).shape, (std::vector<uint32_t>{2}));
  VTL::GraphNode* floats = importer.AddConstOperation("f", VTL_DTYPE_FLOAT32, VTL_LAYOUT_SCALAR, {},
                                                      std::vector<float>{2.5f});
  EXPECT_EQ(Params(floats).data, BytesOf(std::vector<float>{2.5f}));
  // Values can also be passed as ready bytes: two float16 elements take 4 bytes, which matches the
  // dim of 2.
  VTL::GraphNode* raw = importer.AddConstOperation("h", VTL_DTYPE_FLOAT16, VTL_LAYOUT_C, {2},
                                                   Bytes{0x00, 0x3C, 0x00, 0x40});
  EXPECT_EQ(raw->op->GetOutputDataType(0), VTL_DTYPE_FLOAT16);
  EXPECT_EQ(importer.GetInputs(3, {"s/starts", "f", "h"}),
            (std::vector<VTL::GraphNode*>{ints, floats, raw}));
  // The builders check the size as initializers do: one int32 gives 4 bytes, while a dim of 3
  // needs 12.
  EXPECT_TRUE(Throws(
      [&] {
        importer.AddConstOperation("short", VTL_DTYPE_INT32, VTL_LAYOUT_C, {3},
                                   std::vector<int32_t>{1});
      },
      VTL_ERROR_BAD_MODEL, "Tensor short has 4 bytes of data, expected 12"));
}

TEST(OnnxValues, ScalarReadsAndTheTypeMap) {
  const float f = -3.5f;
  EXPECT_EQ(VTL::ReadScalarAsFloat(&f, VTL_DTYPE_FLOAT32), -3.5f);
  // As a half float, 0x3E00 has a biased exponent of 15, which means a factor of 1, and a fraction
  // of 512/1024, so it reads as 1.5.
  const uint16_t h = 0x3E00;
  EXPECT_EQ(VTL::ReadScalarAsFloat(&h, VTL_DTYPE_FLOAT16), 1.5f);
  EXPECT_TRUE(Throws([&] { VTL::ReadScalarAsFloat(&f, VTL_DTYPE_INT32); },
                     VTL_ERROR_UNSUPPORTED_DATA, "Unsupported data type: int32"));
  const std::pair<int32_t, vtl_dtype> known[] = {
      {1, VTL_DTYPE_FLOAT32}, {2, VTL_DTYPE_UINT8}, {3, VTL_DTYPE_INT8},     {4, VTL_DTYPE_UINT16},
      {5, VTL_DTYPE_INT16},   {6, VTL_DTYPE_INT32}, {10, VTL_DTYPE_FLOAT16}, {12, VTL_DTYPE_UINT32},
  };
  for (const auto& [code, dtype] : known) EXPECT_EQ(VTL::FromOnnxDataType(code), dtype);
  // Code 7, int64, is refused by the map although int64 initializers load. Their narrowing to
  // int32 is handled apart from this map, so adding the code here would change what the map
  // promises.
  for (int32_t code : {0, 7, 8, 9, 11, 13, 16, -1})
    EXPECT_TRUE(Throws([&] { VTL::FromOnnxDataType(code); }, VTL_ERROR_INTERNAL,
                       "Unsupported ONNX data type: " + std::to_string(code)));
}

}  // namespace
}  // namespace vtl_test
