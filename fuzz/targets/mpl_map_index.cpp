// Bytes as the map index file "Midx" of a family, read by the map index and looked up.
// Opening either refuses the file as a bad installation or reads it; a read index holds no
// more entries than whole records fit in the file, reserves no more room than that, keeps
// no entry of product 0 or 0x002C0000, is sorted, finds each of its family map ids at the
// entry with the lowest map id and no id it does not hold; written back and read again it
// gives the same entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "BASE_Utf.h"
#include "MPL_MapIndex.h"
#include "TDB_Exception.h"
#include "TDB_Family.h"
#include "TLX_FuzzSupport.h"

namespace mpl_map_index_fuzz {

tdb::Family_t FamilyAt(std::string const& path) {
  return tdb::Family_t(0x51, L"Fuzz", tdb::eBundle, tdb::eLocalFileSystem, {}, base::string::FromUtf8(path), {}, {},
                       {});
}

}  // namespace mpl_map_index_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using mpl::MapIndex_t;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  std::string const path = (scratch / "F.MDX").string();
  tlx::fuzz::WriteFile(path, data, size);
  MapIndex_t index;
  try {
    index.Open(mpl_map_index_fuzz::FamilyAt(path));
  } catch (tdb::BadProductInstallation_t const&) {
    tlx::fuzz::Check(!index.IsOpen(), "a refused file adds nothing");
    return 0;
  }
  std::size_t const whole = size >= 14 ? (size - 14) / 12 : 0;
  // The count is only a hint: a header cut after its record size still opens, empty.
  tlx::fuzz::Check(size >= 10, "a file cut before its record size is refused");
  tlx::fuzz::Check(index.size() <= whole, "no more entries than whole records");
  tlx::fuzz::Check(index.capacity() <= std::max<std::size_t>(2 * whole, 1), "no more room than the file can fill");
  tlx::fuzz::Check(index.IsOpen() == (index.size() != 0), "open exactly with entries");
  MapIndex_t::iterator previous = index.end();
  for (MapIndex_t::iterator it = index.begin(); it != index.end(); ++it) {
    tlx::fuzz::Check(it->second.productId != 0 && it->second.productId != 0x002C0000, "no product 0 or 0x002C0000");
    bool const firstOfId = previous == index.end() || previous->first != it->first;
    if (previous != index.end()) {
      tlx::fuzz::Check(previous->first < it->first || (previous->first == it->first &&
                                                       previous->second.mapId <= it->second.mapId),
                       "sorted by family map id, then map id");
    }
    if (firstOfId) tlx::fuzz::Check(index.find(it->first) == it, "find gives the first of its id");
    bool const lastOfId = it + 1 == index.end() || (it + 1)->first != it->first;
    unsigned const next = it->first + 1;
    if (lastOfId && next != 0 && (it + 1 == index.end() || (it + 1)->first != next))
      tlx::fuzz::Check(index.find(next) == index.end(), "an id not held is not found");
    previous = it;
  }
  std::string const copy = (scratch / "W.MDX").string();
  index.WriteMdxFile(base::string::FromUtf8(copy));
  MapIndex_t again;
  again.Open(mpl_map_index_fuzz::FamilyAt(copy));
  // Entries equal in family map id and map id keep no defined order: compared as sets.
  auto const all = [](MapIndex_t const& of) {
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> entries;
    for (auto const& [id, map] : of) entries.emplace_back(id, map.mapId, map.productId);
    std::sort(entries.begin(), entries.end());
    return entries;
  };
  tlx::fuzz::Check(all(again) == all(index), "written back, the same entries");
  return 0;
}
