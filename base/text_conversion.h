// Strict conversion between UTF-8 and the platform's wide text (UTF-32 here, UTF-16 on Windows).
#pragma once

#include <string>
#include <string_view>

namespace VTL {

// Both fail with -140 on text that is not valid in its encoding.
std::wstring Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::wstring_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace VTL
