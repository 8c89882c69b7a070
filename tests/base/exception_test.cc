/*
 * Checks the text and status that VTL::Exception carries, and the fixed messages of the lookup and
 * parsing helpers. Message streams its arguments into an exception, really throws it and returns
 * what() from the handler, so the expected strings cover what a catcher sees. Tensor infos, joined
 * lists and rejected parameters are then checked through the same kind of text. The tests share no
 * state and can run in any order.
 */
#include "base/exception.h"

#include <gtest/gtest.h>

#include <string>

#include "base/std_errors.h"

namespace {

// The fold inserts from left to right, so Message("a", 'c') throws (Exception << "a") << 'c'. No
// return follows the handler because the try block always throws.
template <class... T>
std::string Message(const T&... values) {
  try {
    throw(VTL::Exception(VTL_ERROR_BAD_PARAMETER) << ... << values);
  } catch (const VTL::Exception& e) {
    return e.what();
  }
}

TEST(Exception, WritesEachKindOfValue) {
  const char* null_text = nullptr;
  const wchar_t* null_wide = nullptr;
  int* null_pointer = nullptr;
  EXPECT_EQ(Message("a", std::string("b"), 'c'), "abc");
  EXPECT_EQ(Message(null_text), "NULL");
  EXPECT_EQ(Message(null_wide), "NULL");
  EXPECT_EQ(Message(L"p\u00e4th"), "p\xc3\xa4th");
  EXPECT_EQ(Message(null_pointer), "0000000000000000");
  // The value has 11 hex digits, so five zeros pad it to 16.
  EXPECT_EQ(Message(reinterpret_cast<void*>(0xABCDEF12345ull)), "00000ABCDEF12345");
  EXPECT_EQ(Message(int32_t{-5}, int64_t{-6}, uint32_t{7}, size_t{8}), "-5-678");
  EXPECT_EQ(Message(1.5f), "1.5");
  EXPECT_EQ(Message(VTL_DTYPE_INT8, " ", VTL_LAYOUT_NHWC), "int8 NHWC");
  // Decimal formatting after a pointer: the stream is never left in hexadecimal mode.
  EXPECT_EQ(Message(null_pointer, " ", 255), "0000000000000000 255");
}

// The layout decides how many entries are printed: NHWC shows four and drops the 9, Scalar shows
// none, and an unknown layout shows all five.
TEST(Exception, WritesTensorInfo) {
  struct Case {
    vtl_tensor_info info;
    const char* text;
  };
  const Case cases[] = {
      {{VTL_DTYPE_FLOAT16, VTL_LAYOUT_NHWC, {1, 0, 0, 3, 9}}, "(float16, NHWC, [1, ?, ?, 3])"},
      {{VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 0, 0, 0}}, "(float32, NCHW, [1, 3, ?, ?])"},
      {{VTL_DTYPE_UINT8, VTL_LAYOUT_SCALAR, {4, 4, 4, 4, 4}}, "(uint8, Scalar, [])"},
      {{VTL_DTYPE_UNDEFINED, static_cast<vtl_layout>(7), {1, 2, 3, 4, 5}},
       "(unknown dtype 0, Unknown(7), [1, 2, 3, 4, 5])"},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(c.info), c.text);
}

TEST(Exception, JoinsLists) {
  const std::vector<vtl_dtype> dtypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_INT8};
  const std::vector<uint32_t> numbers = {1, 2, 3};
  const std::vector<std::string> empty;
  // Join is given a pointer to the list, so the list must outlive the expression. The separator
  // goes between items only, and an empty list prints nothing.
  EXPECT_EQ(Message(VTL::Join{&dtypes, " or "}), "float32 or int8");
  EXPECT_EQ(Message("[", VTL::Join{&numbers, ", "}, "]"), "[1, 2, 3]");
  EXPECT_EQ(Message("[", VTL::Join{&empty, ", "}, "]"), "[]");
}

TEST(Exception, KeepsStatusAndMovesTheMessage) {
  VTL::Exception source = VTL::Exception(-120) << "gone";
  EXPECT_EQ(source.GetStatus(), -120);
  EXPECT_STREQ(source.what(), "gone");
  // Read twice on purpose: what() must not use up the text.
  EXPECT_STREQ(source.what(), "gone");
  VTL::Exception target(std::move(source));
  EXPECT_STREQ(target.what(), "gone");
  EXPECT_EQ(target.GetStatus(), -120);
  // The move empties the source, so its text must not be relied on afterwards.
  EXPECT_STREQ(source.what(), "");
  EXPECT_STREQ(VTL::Exception(0).what(), "");
}

TEST(Exception, CheckParameter) {
  const auto message_of = [](auto&& check) -> std::string {
    try {
      check();
    } catch (const VTL::Exception& e) {
      EXPECT_EQ(e.GetStatus(), VTL_ERROR_BAD_PARAMETER);
      return e.what();
    }
    // Lets a check that does not throw show up as an ordinary string to compare.
    return "(passed)";
  };
  vtl_graph* graph = nullptr;
  const wchar_t* path = nullptr;
  EXPECT_EQ(message_of([&] { VTL::CheckParameter(graph, "graph", VTL_ERROR_BAD_PARAMETER); }),
            "Bad graph parameter: 0000000000000000");
  EXPECT_EQ(message_of([&] { VTL::CheckParameter(path, "path", VTL_ERROR_BAD_PARAMETER); }),
            "Bad path parameter: NULL");
  EXPECT_EQ(message_of([&] {
              VTL::CheckParameter(size_t{0}, "num_connections", VTL_ERROR_BAD_PARAMETER);
            }),
            "Bad num_connections parameter: 0");
  EXPECT_EQ(message_of([&] { VTL::CheckParameter(size_t{2}, "n", VTL_ERROR_BAD_PARAMETER); }),
            "(passed)");
}

TEST(StdErrors, FixedTexts) {
  std::map<int, int> map;
  std::unordered_map<int, int> umap;
  const auto what = [](auto&& f) -> std::string {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(what([&] { VTL::MapAt(map, 1); }), "invalid map<K, T> key");
  EXPECT_EQ(what([&] { VTL::UnorderedMapAt(umap, 1); }), "invalid unordered_map<K, T> key");
  EXPECT_EQ(what([] { VTL::Stoi("x1"); }), "invalid stoi argument");
  EXPECT_EQ(what([] { VTL::Stoi("99999999999"); }), "stoi argument out of range");
  // As with std::stoi, leading spaces are skipped and parsing stops at the first non-digit, so
  // "abc" is ignored.
  EXPECT_EQ(VTL::Stoi(" -12abc"), -12);
  EXPECT_EQ(VTL::DemangledName(typeid(unsigned int).name()), "unsigned int");
  EXPECT_EQ(VTL::DemangledName(typeid(void).name()), "void");
}

}  // namespace
