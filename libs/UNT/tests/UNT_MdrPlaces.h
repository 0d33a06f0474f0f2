// What the tests of the index's place searches share: one step's result (code, current
// record and match count) and a fixture holding the place searches' product, opened.
// Header-only support of the index tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "MDB_HostPort.h"
#include "TLX_SearchIndexPlaces.h"
#include "UNT_MdrFolder.h"

namespace unt_test {

// The code and, on success, the current record and its number of matches.
struct PlaceStep_t {
  unsigned code;
  uint32_t current = 0;
  uint32_t count = 0;
  bool operator==(PlaceStep_t const& o) const {
    return code == o.code && (code != 0 || (current == o.current && count == o.count));
  }
};

inline std::ostream& operator<<(std::ostream& os, PlaceStep_t const& s) {
  return os << "{" << s.code << ", " << s.current << ", " << s.count << "}";
}

// The place searches' product (TLX_SearchIndexPlaces.h) for the user's language, opened.
class PlacesIndexTest_t : public ::testing::Test {
 protected:
  void SetUp() override {
    mProduct = tlx::mapbuild::mdr::PlacesProduct(MDB_get_language());
    ASSERT_EQ(0u, mFolder.Open(tlx::mapbuild::mdr::Build(mProduct)));
  }
  MDB_mdr_work_area_type* Wa() { return &mFolder.Area(); }
  tlx::mapbuild::mdr::Product_t mProduct;
  MdrFolder_t mFolder;
};

}  // namespace unt_test
