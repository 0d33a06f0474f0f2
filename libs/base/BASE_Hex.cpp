/*
 * Copies each byte the caller's test accepts and escapes the others.
 */
#include "BASE_Hex.h"

namespace base::string {

std::string PercentEncode(std::string_view bytes, bool (*keep)(unsigned char)) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    // Unsigned, so bytes from 0x80 up cannot give a negative table index.
    const auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace base::string
