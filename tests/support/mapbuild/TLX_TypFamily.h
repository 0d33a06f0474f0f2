// A product family whose drawing-types file the test writes, registered with one product in
// the product directory while it lives, and a point style with a small icon: what the tests
// of custom-drawn maps share. Test support only.
#pragma once

#include <cstdint>
#include <string>

#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "TLX_TestFolder.h"
#include "TLX_TypFile.h"

namespace tlx::mapbuild::typ {

// A point style record of a 3 x 1 icon in palette mode 1: a blue, green, blue row (the green
// pixel in the middle).
inline Bytes ThreePixelIconPoint() {
  Image_t icon;
  icon.width = 3, icon.height = 1;
  icon.day.mode = 1;
  icon.day.colours = {0x0000FF, 0x00FF00};
  icon.day.pixels = {0, 1, 0};
  Bytes point{0x01};
  Bytes const block = ImageBlock(icon);
  point.insert(point.end(), block.begin(), block.end());
  return point;
}

struct TypFamily_t {
  TypFamily_t(uint16_t familyId, File_t const& file) : productId(uint32_t{familyId} << 16 | 1u) {
    TypBuilt_t const built = Build(file);
    path = folder.MakeFile("FAMILY.TYP", tlx::test::Bytes(built.bytes.begin(), built.bytes.end()));
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::Family_t const family(familyId, L"Drawn Family", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, path,
                               {});
    tdb::ProductDir().AddProduct(family, tdb::Product_t(productId));
  }
  ~TypFamily_t() {
    try {
      tdb::ProductDir().RemoveProduct(productId);
    } catch (...) {
      // The last product gone: the directory says so, nothing left to undo.
    }
  }
  TypFamily_t(TypFamily_t const&) = delete;
  TypFamily_t& operator=(TypFamily_t const&) = delete;

  uint32_t productId;
  tlx::test::TempFolder_t folder{"typ_family_"};
  std::wstring path;
};

}  // namespace tlx::mapbuild::typ
