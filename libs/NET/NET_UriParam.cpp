#include "NET_UriParam.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "BASE_Hex.h"
#include "BASE_Utf.h"

namespace net {
namespace {

bool IsParamSafe(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

template <class Char_t>
bool AllAscii(std::basic_string<Char_t> const& text) {
  return std::all_of(text.begin(), text.end(), [](Char_t c) {
    using Unsigned_t = std::make_unsigned_t<Char_t>;
    return static_cast<Unsigned_t>(c) < 0x80;
  });
}

// The decoding proper on ASCII bytes, cut at the first zero byte.
std::string DecodeAscii(std::string const& text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && size - i > 2) {
      // The leading hex digits of the two characters; both are consumed either way.
      int value = 0;
      for (std::size_t k = i + 1; k <= i + 2; ++k) {
        const int digit = base::string::HexDigitValue(text[k]);
        if (digit < 0) break;
        value = value * 16 + digit;
      }
      out += static_cast<char>(value);
      i += 2;
    } else {
      out += c;
    }
  }
  const std::size_t end = out.find('\0');
  if (end != std::string::npos) out.erase(end);
  return out;
}

}  // namespace

std::string UriEncodeParam(std::string const& text) { return base::string::PercentEncode(text, &IsParamSafe); }

std::wstring UriEncodeParam(std::wstring const& text) {
  // Values that are no Unicode character are encoded as U+FFFD.
  const std::string encoded = UriEncodeParam(base::string::ToUtf8(text));
  return std::wstring(encoded.begin(), encoded.end());
}

std::string UriDecodeParam(std::string const& text) {
  if (!AllAscii(text)) return text;
  return DecodeAscii(text);
}

std::wstring UriDecodeParam(std::wstring const& text) {
  if (!AllAscii(text)) return text;
  const std::string ascii(text.begin(), text.end());
  // Bytes that are no UTF-8 become U+FFFD, so the rest of the text survives.
  return base::string::FromUtf8(DecodeAscii(ascii));
}

std::string UrlEncodeString(std::string const& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
      out += c;
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace net
