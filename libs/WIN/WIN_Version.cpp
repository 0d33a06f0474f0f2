/*
 * Splits a dotted text into at most four 16-bit numbers and pads them with zeros; the overloads
 * taking a resource block only assert.
 */
#include "WIN_Version.h"

#include <sstream>
#include <vector>

#include "BASE_Exception.h"

namespace win {

base::system::Version_t Version(const std::wstring& text) {
  std::vector<uint16_t> numbers;
  size_t start = 0;
  // For a text ending in a dot, start reaches the size: find returns npos, the empty piece is
  // dropped, and the next start ends the loop.
  while (start <= text.size() && numbers.size() < 4) {
    size_t end = text.find(L'.', start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) {
      std::wistringstream piece(text.substr(start, end - start));
      unsigned short number = 0;
      if (piece >> number) numbers.push_back(number);
    }
    start = end + 1;
  }
  numbers.resize(4, 0);
  return base::system::Version_t(numbers[0], numbers[1], numbers[2], numbers[3]);
}

base::system::Version_t Version(const VersionResource_t*) {
  BASE_ASSERT(false);
  return base::system::Version_t();
}

void VersionInfo(const VersionResource_t*, uint16_t&, uint16_t&, uint16_t&, uint16_t&) {
  BASE_ASSERT(false);
}

}  // namespace win
