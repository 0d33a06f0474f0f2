#include "GLO_HexValueDump.h"

#include <array>
#include <ostream>
#include <string>

#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace glo {

namespace glo_hex_value_dump {

// The text-column character of every byte, decided once.
const std::array<wchar_t, 256>& TextColumnCharacters() {
  static const std::array<wchar_t, 256> table = [] {
    std::array<wchar_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
      t[b] = IsPrintable(static_cast<char>(b), win::AsciiEncoding()) ? static_cast<wchar_t>(b) : L'.';
    return t;
  }();
  return table;
}

}  // namespace glo_hex_value_dump

void HexValueDump(const unsigned char* begin, const unsigned char* end, std::wostream& out, bool withText) {
  static const wchar_t kDigits[] = L"0123456789abcdef";
  const std::size_t size = begin && end > begin ? static_cast<std::size_t>(end - begin) : 0;
  const std::array<wchar_t, 256>* text = withText ? &glo_hex_value_dump::TextColumnCharacters() : nullptr;
  std::wstring line;
  for (std::size_t row = 0; row < size; row += 16) {
    line.clear();
    // At least four digits; a dump beyond 64 KiB keeps counting with more.
    int shift = 12;
    while (shift < 60 && (row >> (shift + 4)) != 0) shift += 4;
    for (; shift >= 0; shift -= 4) line += kDigits[(row >> shift) & 0xF];
    line += L": ";
    const std::size_t inRow = size - row < 16 ? size - row : 16;
    for (std::size_t i = 0; i < inRow; ++i) {
      const unsigned char b = begin[row + i];
      line += kDigits[b >> 4];
      line += kDigits[b & 0xF];
      line += L' ';
    }
    line.append((16 - inRow) * 3, L' ');
    line += L"  ";
    if (text)
      for (std::size_t i = 0; i < inRow; ++i) line += (*text)[begin[row + i]];
    line += L'\n';
    out << line;
  }
  if (withText && size % 16 == 0) out << L"  \n";
}

}  // namespace glo
