#include "BASE_Utf.h"

#include <cstdint>

#include "BASE_FileNameText.h"

namespace base::string {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// A byte b of a file name that is no UTF-8 stands in wide text as kByteStandIn + b.
constexpr char32_t kByteStandIn = 0xDC00;

bool IsByteStandIn(char32_t c) { return c >= kByteStandIn + 0x80 && c <= kByteStandIn + 0xFF; }

bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUtf8(std::string& out, char32_t c) {
  if (IsByteStandIn(c)) {
    out.push_back(static_cast<char>(c - kByteStandIn));
    return;
  }
  if (!IsScalar(c)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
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

// Decodes one sequence at text[i]; returns its length, or 0 when it is malformed.
size_t DecodeOne(std::string_view text, size_t i, char32_t& out) {
  const auto b0 = static_cast<uint8_t>(text[i]);
  size_t len;
  char32_t c;
  char32_t min;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2; c = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3; c = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4; c = b0 & 0x07; min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || !IsScalar(c)) return 0;
  out = c;
  return len;
}

// UTF-8 to wide text; each byte that starts no well-formed sequence becomes
// `badByte(byte)`.
template <class BadByte>
std::wstring DecodeWith(std::string_view text, BadByte badByte) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    const size_t n = DecodeOne(text, i, c);
    if (n == 0) {
      out.push_back(static_cast<wchar_t>(badByte(static_cast<uint8_t>(text[i]))));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(c));
      i += n;
    }
  }
  return out;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text) AppendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(w)));
  return out;
}

std::wstring FromUtf8(std::string_view text) {
  return DecodeWith(text, [](uint8_t) { return kReplacement; });
}

std::wstring FromUtf8Lossless(std::string_view text) {
  // A malformed sequence always starts with a byte of 0x80 or above.
  return DecodeWith(text, [](uint8_t byte) { return kByteStandIn + byte; });
}

std::wstring Readable(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) {
    if (IsByteStandIn(static_cast<char32_t>(static_cast<uint32_t>(c)))) c = static_cast<wchar_t>(kReplacement);
  }
  return out;
}

bool TryFromUtf8(std::string_view text, std::wstring& out) {
  std::wstring result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    const size_t n = DecodeOne(text, i, c);
    if (n == 0) return false;
    result.push_back(static_cast<wchar_t>(c));
    i += n;
  }
  out.swap(result);
  return true;
}

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    char32_t c = static_cast<char32_t>(static_cast<uint32_t>(w));
    if (!IsScalar(c)) c = kReplacement;
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

std::wstring FromUtf16(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      out.push_back(static_cast<wchar_t>(c));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(kReplacement));
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return out;
}

}  // namespace base::string
