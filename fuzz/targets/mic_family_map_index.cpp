// Bytes as the map index file of a family whose maps are selected, read into the per-family
// map numbers of the selection: either a view, whose numbers are each the first field of an
// index entry naming a selected map (and every such entry gives its number), or the map
// index's refusal of the file as a bad installation. Each input gets a family id of its
// own, so the process-wide index reads its file anew.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "MIC_FamilyMaps.h"
#include "MPL_MapIndex.h"
#include "TDB_Exception.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "TLX_FuzzSupport.h"

namespace mic_family_map_index_fuzz {

uint16_t NextFamily() {
  static uint16_t next = 0x0100;
  if (++next == 0x7F00) next = 0x0101;
  return next;
}

// The selected maps: (family << 16 | 1, map id) for map ids 1 to 3, and map 5 of product 2.
std::vector<std::pair<uint32_t, uint32_t>> Selected(uint16_t family) {
  uint32_t const product = uint32_t{family} << 16;
  return {{product | 1, 1}, {product | 1, 2}, {product | 1, 3}, {product | 2, 5}};
}

}  // namespace mic_family_map_index_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mic_family_map_index_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  std::string const path = (scratch / "F.MDX").string();
  tlx::fuzz::WriteFile(path, data, size);
  tdb::ProductDir_t::AllowNoMap(true);
  static bool const installed = [] {
    tdb::SetProductReader([] { return std::vector<tdb::Product_t>(); });
    return true;
  }();
  (void)installed;
  uint16_t const family = NextFamily();
  tdb::Family_t const info(family, L"Fuzz", tdb::eBundle, tdb::eLocalFileSystem, {}, base::string::FromUtf8(path), {},
                           {}, {});
  tdb::ProductDir().AddProduct(info, tdb::Product_t(uint32_t{family} << 16 | 1));
  gdb::Database_t selection(gdb::Name_t(L"fuzz"), 32);
  for (auto const& [product, map] : Selected(family)) {
    selection.map_insert(gdb::Map_t(map, gdb::Name_t(L"m"), product, L"p", L""));
  }
  thr::CancelRequestedFunctor_t const never;
  try {
    mic::FamilyMaps_t const view(selection, never);
    tlx::fuzz::Check(view.size() <= 1, "one family selected");
    std::multiset<uint32_t> expected;
    {
      mpl::MapIndexRef_t const index = mpl::MapIndex(family);
      for (auto const& [number, map] : *index) {
        for (auto const& [product, id] : Selected(family)) {
          if (map.productId == product && map.mapId == id) expected.insert(number);
        }
      }
    }
    std::multiset<uint32_t> got;
    if (!view.empty()) {
      tlx::fuzz::Check(view.begin()->first == family, "the selected family");
      tlx::fuzz::Check(!view.begin()->second.empty(), "a family entry holds numbers");
      got.insert(view.begin()->second.begin(), view.begin()->second.end());
    }
    tlx::fuzz::Check(got == expected, "exactly the numbers of the entries naming selected maps");
  } catch (tdb::BadProductInstallation_t const&) {
    // The index refused the file.
  }
  tdb::ProductDir().RemoveProduct(uint32_t{family} << 16 | 1);
  return 0;
}
