/*
 * Converts between UTF-8 and wide text one code point at a time: a decoder reads at the index and
 * moves it on, then an appender writes the code point in the other encoding. The conversions throw
 * at the first invalid sequence, so no partial result gets out; the validity check runs the same
 * UTF-8 decoder but returns false instead.
 */
#include "base/text_conversion.h"

#include <cerrno>

#include "base/exception.h"

namespace VTL {
namespace {

// The error code of an illegal byte sequence, as the system reports it.
constexpr unsigned kInvalidSequence = EILSEQ;

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Decodes one UTF-8 sequence at text[i]; returns false on anything not strictly valid.
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& out) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t extra;
  char32_t c;
  if (lead < 0x80) {
    out = lead;
    ++i;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    c = lead & 0x07;
  } else {
    // Stray continuation bytes land here, as do 0xC0 and 0xC1, which could only start overlong
    // forms, and leads above 0xF4.
    return false;
  }
  // Keeps byte() inside the view: E2 82 at the end leaves 2 bytes where extra is 2, so it fails.
  if (text.size() - i <= extra) return false;
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  // Smallest code point allowed for each value of extra: E0 80 80 decodes to 0, below 0x800, and
  // is refused as overlong.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[extra] || !IsScalarValue(c)) return false;
  out = c;
  i += extra + 1;
  return true;
}

void AppendWide(std::wstring& out, char32_t c) {
  if constexpr (sizeof(wchar_t) >= 4) {
    out.push_back(static_cast<wchar_t>(c));
  } else {
    if (c < 0x10000) {
      out.push_back(static_cast<wchar_t>(c));
    } else {
      // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its low ten bits 0x200
      // give 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    }
  }
}

// Decodes one code point of the platform's wide form; false on a surrogate out of place.
bool DecodeWide(std::wstring_view text, size_t& i, char32_t& out) {
  char32_t c = static_cast<char32_t>(text[i++]);
  if constexpr (sizeof(wchar_t) < 4) {
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size()) {
      const char32_t low = static_cast<char32_t>(text[i]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        ++i;
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      }
    }
  }
  out = c;
  // A surrogate that was not joined into a pair above still lies in 0xD800 to 0xDFFF and fails
  // here.
  return IsScalarValue(c);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::wstring Utf8ToUtf16(std::string_view text) {
  std::wstring out;
  // Enough for the whole result, as no code point takes more wide units than UTF-8 bytes.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    if (!DecodeUtf8(text, i, c)) {
      throw Exception(VTL_ERROR_INTERNAL)
          << "Failed to convert UTF-8 to UTF-16, error: " << kInvalidSequence;
    }
    AppendWide(out, c);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  char32_t c;
  for (size_t i = 0; i < text.size();) {
    if (!DecodeUtf8(text, i, c)) return false;
  }
  return true;
}

std::string Utf16ToUtf8(std::wstring_view text) {
  std::string out;
  // Only a lower bound: text beyond ASCII needs more bytes than units, and the string then grows.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    if (!DecodeWide(text, i, c)) {
      throw Exception(VTL_ERROR_INTERNAL)
          << "Failed to convert UTF-16 to UTF-8, error: " << kInvalidSequence;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace VTL
