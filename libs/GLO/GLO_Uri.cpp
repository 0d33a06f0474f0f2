#include "GLO_Uri.h"

#include <cctype>
#include <cstddef>

#include "BASE_Hex.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace glo {
namespace {

// The two characters of an escape read as a text stream in hexadecimal mode reads an
// integer: leading white space skipped, an optional sign, then hex digits up to the
// first other character; nothing readable gives 0.
unsigned char EscapeValue(char first, char second) {
  const char digits[2] = {first, second};
  std::size_t i = 0;
  while (i < 2 && std::isspace(static_cast<unsigned char>(digits[i]))) ++i;
  bool negative = false;
  if (i < 2 && (digits[i] == '+' || digits[i] == '-')) {
    negative = digits[i] == '-';
    ++i;
  }
  int value = 0;
  bool any = false;
  for (; i < 2; ++i) {
    const int digit = base::string::HexDigitValue(digits[i]);
    if (digit < 0) break;
    value = value * 16 + digit;
    any = true;
  }
  if (!any) return 0;
  return static_cast<unsigned char>(negative ? -value : value);
}

bool IsUriSafe(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '/': case ':': case '?': case '@':
    case '[': case ']': case '_': case '~': case '#':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::wstring DecodeUri(std::wstring const& uri) {
  const std::string ascii = glo::string(uri.c_str(), win::AsciiEncoding());
  std::string bytes;
  bytes.reserve(ascii.size());
  const std::size_t size = ascii.size();
  for (std::size_t i = 0; i < size; ++i) {
    // An escape needs two more characters; a "%" nearer the end stays as it is.
    if (ascii[i] == '%' && size - i > 2) {
      bytes += static_cast<char>(EscapeValue(ascii[i + 1], ascii[i + 2]));
      i += 2;
    } else {
      bytes += ascii[i];
    }
  }
  // The text ends at the first zero byte (glo::wstring reads the zero-terminated form).
  std::wstring text = glo::wstring(bytes, win::Utf8Encoding());
  static const std::wstring kFileScheme = L"file://";
  if (text.compare(0, kFileScheme.size(), kFileScheme) == 0) text.erase(0, kFileScheme.size());
  return text;
}

std::wstring EncodeUri(std::wstring const& uri) {
  std::string out;
  std::wstring rest = uri;
  const std::size_t scheme = uri.find(L"://");
  if (scheme != std::wstring::npos) {
    const std::size_t keep = scheme + 3;
    for (std::size_t i = 0; i < keep; ++i) out += static_cast<char>(uri[i] & 0xFF);
    rest = uri.substr(keep);
  }
  out += base::string::PercentEncode(glo::string(rest.c_str(), win::Utf8Encoding()), &IsUriSafe);
  return glo::wstring(out, win::AsciiEncoding());
}

}  // namespace glo
