// Reading protobuf messages from files and buffers, and the node loop's wrapping.
#include <gtest/gtest.h>
#include <onnx/onnx_pb.h>

#include <climits>

#include "base/text_conversion.h"
#include "import/common/node_loop.h"
#include "import/common/proto_loading.h"
#include "tests/support/temp_dir.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

class ProtoLoadingTest : public testing::Test {
 protected:
  ProtoLoadingTest() {
    model_.set_producer_name("p\xc3\xa9");
    model_.mutable_graph()->add_node()->set_op_type("Relu");
  }
  std::wstring Wide(const std::filesystem::path& path) { return VTL::Utf8ToUtf16(path.string()); }

  TempDir dir_;
  onnx::ModelProto model_;
  onnx::ModelProto read_;
};

TEST_F(ProtoLoadingTest, ReadsFilesByTheirUtf8Name) {
  const auto binary = dir_.Write("m\xc3\xa9\xe6\xa8\xa1.onnx", model_.SerializeAsString());
  VTL::ParseBinaryFile(Wide(binary).c_str(), read_);
  EXPECT_EQ(read_.SerializeAsString(), model_.SerializeAsString());
  read_.Clear();
  const auto text = dir_.Write("t\xc3\xa9.onnxtxt", model_.DebugString());
  VTL::ParseTextFile(Wide(text).c_str(), read_);
  EXPECT_EQ(read_.SerializeAsString(), model_.SerializeAsString());
}

TEST_F(ProtoLoadingTest, FileFailures) {
  const auto missing = dir_.path() / "missing\xc3\xa9.onnx";
  const std::wstring wide = Wide(missing);
  for (auto parse : {VTL::ParseBinaryFile, VTL::ParseTextFile})
    EXPECT_TRUE(Throws([&] { parse(wide.c_str(), read_); }, VTL_ERROR_FILE_NOT_FOUND,
                       "Unable to open file: " + missing.string()));
  const auto bad = dir_.Write("bad.onnx", std::string("\xff\xff"));
  EXPECT_TRUE(Throws([&] { VTL::ParseBinaryFile(Wide(bad).c_str(), read_); }, VTL_ERROR_BAD_MODEL,
                     "Error reading file: " + bad.string()));
  EXPECT_TRUE(Throws([&] { VTL::ParseTextFile(Wide(bad).c_str(), read_); }, VTL_ERROR_BAD_MODEL,
                     "Error parsing file data"));
}

TEST_F(ProtoLoadingTest, Buffers) {
  const std::string bytes = model_.SerializeAsString();
  VTL::ParseBinaryBuffer(bytes.data(), bytes.size(), read_);
  EXPECT_EQ(read_.producer_name(), model_.producer_name());
  EXPECT_TRUE(Throws([&] { VTL::ParseBinaryBuffer(bytes.data(), bytes.size() - 1, read_); },
                     VTL_ERROR_BAD_MODEL, "Error parsing buffer data"));
  const size_t too_big = size_t{INT_MAX} + 1;
  EXPECT_TRUE(Throws([&] { VTL::ParseBinaryBuffer(bytes.data(), too_big, read_); },
                     VTL_ERROR_BAD_PARAMETER, "Bad size parameter: 2147483648"));
  VTL::ParseTextBuffer(model_.DebugString(), read_);
  EXPECT_EQ(read_.graph().node(0).op_type(), "Relu");
  const std::string bad = "graph {\n nodes: 1 }";
  EXPECT_TRUE(Throws([&] { VTL::ParseTextBuffer(bad, read_); }, VTL_ERROR_BAD_MODEL,
                     "Error reading text protobuf:\n" + bad));
}

TEST_F(ProtoLoadingTest, DeeplyNestedTextIsRefusedNotOverflowed) {
  // Attributes hold graphs, graphs hold nodes: a text nested 10,000 deep.
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "node { attribute { g { ";
  for (int i = 0; i < 5000; ++i) text += "} } }";
  text = "graph { " + text + " }";
  EXPECT_TRUE(Throws([&] { VTL::ParseTextBuffer(text, read_); }, VTL_ERROR_BAD_MODEL,
                     "Error reading text protobuf:\n" + text));
}

TEST(NodeLoopTest, PrefixesFailuresAndKeepsTheirStatus) {
  EXPECT_EQ(VTL::ConvertNodeWithPrefix("y", "Relu", [] { return 1; }), 1);
  EXPECT_EQ(VTL::ConvertNodeWithPrefix("y", "Relu", [] { return 3; }), 3);
  const struct {
    std::function<int32_t()> convert;
    int32_t status;
    std::string message;
  } cases[] = {
      {[]() -> int32_t {
         throw VTL::Exception(VTL_ERROR_BAD_PARAMETER) << "Attribute not found: k";
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:TopK: Attribute not found: k"},
      {[]() -> int32_t { throw std::out_of_range("invalid unordered_map<K, T> key"); },
       VTL_ERROR_INTERNAL, "Error parsing y:TopK: invalid unordered_map<K, T> key"},
      {[] { return 0; }, VTL_ERROR_INTERNAL, "Error parsing y:TopK: Converter consumed no nodes"},
      {[] { return -1; }, VTL_ERROR_INTERNAL, "Error parsing y:TopK: Converter consumed no nodes"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(
        Throws([&] { VTL::ConvertNodeWithPrefix("y", "TopK", c.convert); }, c.status, c.message));
}

}  // namespace
}  // namespace vtl_test
