// A private folder per test with helpers to make and inspect files.
#pragma once

#include <cstddef>

#include "TLX_TestFolder.h"

namespace fil_test {

using Bytes = tlx::test::Bytes;

// n bytes whose values follow from their offsets, so a byte read at the wrong place shows.
inline Bytes Pattern(std::size_t n, unsigned seed = 0) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 131 + i / 251 + seed) & 0xFF);
  return b;
}

class TempFolder : public tlx::test::TempFolderTest_t {
 protected:
  TempFolder() : TempFolderTest_t("fil_test_") {}
};

}  // namespace fil_test
