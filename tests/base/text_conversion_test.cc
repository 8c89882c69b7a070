/*
 * Converts text between UTF-8 and wide strings in both directions. Valid text must survive the
 * round trip unchanged, and malformed text must raise an internal error whose message starts with
 * a fixed prefix.
 */
#include "base/text_conversion.h"

#include <gtest/gtest.h>

#include "base/exception.h"

namespace {

std::string FailureOf(auto&& convert) {
  try {
    convert();
  } catch (const VTL::Exception& e) {
    EXPECT_EQ(e.GetStatus(), VTL_ERROR_INTERNAL);
    return e.what();
  }
  return "(converted)";
}

TEST(TextConversion, RoundTrips) {
  const std::string texts[] = {"", "plain ascii", "caf\xc3\xa9", "\xe2\x82\xac",
                               "\xf0\x9f\x98\x80 outside the basic plane",
                               std::string("embedded\0zero", 13)};
  for (const std::string& text : texts) {
    const std::wstring wide = VTL::Utf8ToUtf16(text);
    EXPECT_EQ(VTL::Utf16ToUtf8(wide), text);
  }
  // A character outside the basic plane takes one 4-byte wchar_t, or a surrogate pair when wchar_t
  // has 2 bytes.
  EXPECT_EQ(VTL::Utf8ToUtf16("\xf0\x9f\x98\x80").size(), sizeof(wchar_t) == 4 ? 1u : 2u);
  EXPECT_EQ(VTL::Utf8ToUtf16("abc"), L"abc");
}

TEST(TextConversion, RefusesInvalidText) {
  // In order: a byte that UTF-8 never uses, a cut-off sequence, an overlong form, an encoded
  // surrogate, a value above U+10FFFF, and a continuation byte on its own.
  const std::string bad_utf8[] = {"\xff", "ab\xc3", "\xc0\xaf", "\xed\xa0\x80",
                                  "\xf4\x90\x80\x80", "\x80"};
  for (const std::string& text : bad_utf8) {
    EXPECT_EQ(FailureOf([&] { VTL::Utf8ToUtf16(text); }).rfind(
                  "Failed to convert UTF-8 to UTF-16, error: ", 0),
              0u)
        << text;
    EXPECT_FALSE(VTL::IsValidUtf8(text));
  }
  const std::wstring bad_wide[] = {std::wstring(1, static_cast<wchar_t>(0xD800)),
                                   std::wstring(L"a") + static_cast<wchar_t>(0xDFFF),
                                   std::wstring(1, static_cast<wchar_t>(0x110000))};
  for (const std::wstring& text : bad_wide) {
    EXPECT_EQ(FailureOf([&] { VTL::Utf16ToUtf8(text); }).rfind(
                  "Failed to convert UTF-16 to UTF-8, error: ", 0),
              0u);
  }
}

}  // namespace
