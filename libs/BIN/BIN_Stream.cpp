#include "BIN_Stream.h"

#include <algorithm>
#include <string_view>

#include "BASE_Exception.h"
#include "WIN_Encoding.h"

namespace bin {

namespace {

// UTF-8 and ASCII agree with plain byte widening on 7-bit text, which is most of what
// binary files hold; such text skips the converter.
bool IsAsciiCompatible(unsigned int encoding) {
  return encoding == win::gcEncodingUtf8 || encoding == win::gcEncodingAscii;
}

// Whether the bytes decode in the encoding one for one into the same character values.
bool DecodesAsSevenBit(std::string_view bytes, unsigned int encoding) {
  return IsAsciiCompatible(encoding) &&
         std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::size_t EncodePlainText(std::wstring_view text, unsigned int encoding, unsigned char* to) {
  if (!IsAsciiCompatible(encoding)) return std::wstring_view::npos;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    wchar_t const c = text[i];
    if (c == L'\0') break;
    if (c < 0 || c >= 0x80) return std::wstring_view::npos;
    to[i] = static_cast<unsigned char>(c);
  }
  return i;
}

std::string EncodeText(std::wstring_view text, unsigned int encoding) {
  std::string plain(text.size(), '\0');
  std::size_t const size = EncodePlainText(text, encoding, reinterpret_cast<unsigned char*>(plain.data()));
  if (size != std::wstring_view::npos) {
    plain.resize(size);
    return plain;
  }
  return win::ToNarrow(text.substr(0, text.find(L'\0')), encoding);
}

std::wstring DecodeText(std::string_view bytes, unsigned int encoding) {
  if (DecodesAsSevenBit(bytes, encoding)) return std::wstring(bytes.begin(), bytes.end());
  return win::ToWide(bytes, encoding);
}

void DecodeText(std::string_view bytes, unsigned int encoding, std::wstring& text) {
  if (DecodesAsSevenBit(bytes, encoding)) {
    // Widened in place: assigning the range would build a temporary text first.
    text.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), text.begin());
    return;
  }
  text = win::ToWide(bytes, encoding);
}

ios::~ios() = default;
istream::~istream() = default;
ostream::~ostream() = default;
iostream::~iostream() = default;

istream& istream::operator>>(std::string& v) {
  std::string s;
  StringInput(s);
  if (good()) v.swap(s);
  return *this;
}

istream& istream::operator>>(std::wstring& v) {
  BASE_ASSERT(mDecodeEncoding.IsKnown());
  std::string s;
  StringInput(s);
  if (good()) v = DecodeText(s, mDecodeEncoding.Value());
  return *this;
}

istream& istream::read(char* dst, unsigned long n) {
  unsigned long count = std::min(n, RemainingSize());
  BinInput(dst, count);
  mGCount = good() ? count : 0;
  return *this;
}

ostream& ostream::operator<<(std::wstring const& v) {
  BASE_ASSERT(mEncodeEncoding.IsKnown());
  std::wstring_view const view(v.c_str());
  if (IsAsciiCompatible(mEncodeEncoding.Value()) &&
      std::all_of(view.begin(), view.end(), [](wchar_t c) { return c >= 0 && c < 0x80; })) {
    // 7-bit text, most of what is written: narrowed through a buffer on the stack rather
    // than a text of its own, the same bytes.
    char chunk[256];
    std::size_t used = 0;
    for (wchar_t c : view) {
      chunk[used++] = static_cast<char>(c);
      if (used == sizeof chunk) {
        BinOutput(chunk, used);
        used = 0;
      }
    }
    chunk[used++] = '\0';
    BinOutput(chunk, used);
    return *this;
  }
  std::string s = EncodeText(v, mEncodeEncoding.Value());
  BinOutput(s.c_str(), s.size() + 1);
  return *this;
}

ostream& ostream::fill(char c, unsigned long n) {
  char chunk[4096];
  std::memset(chunk, c, std::min<unsigned long>(n, sizeof chunk));
  while (n > 0) {
    unsigned long step = std::min<unsigned long>(n, sizeof chunk);
    BinOutput(chunk, step);
    n -= step;
  }
  return *this;
}

}  // namespace bin
