#include "MIC_FamilyMaps.h"

#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GLO_Exception.h"
#include "MPL_MapIndex.h"
#include "THR_Cancel.h"

namespace mic {

FamilyIdList_t::FamilyIdList_t(gdb::Database_t const& selection, thr::CancelRequested_t const& cancel) {
  for (gdb::Map_t const& map : selection.Maps()) {
    if (cancel()) throw glo::ExitThread_t();
    auto const family = static_cast<uint16_t>(map.ProductId() >> 16);
    if (family != 0) insert(family);
  }
}

FamilyMaps_t::FamilyMaps_t(gdb::Database_t const& selection, thr::CancelRequested_t const& cancel) {
  for (gdb::Map_t const& map : selection.Maps()) {
    if (cancel()) throw glo::ExitThread_t();
    auto const family = static_cast<uint16_t>(map.ProductId() >> 16);
    // The reference holds the process-wide index's lock; it goes before the next map may
    // ask for another family.
    mpl::MapIndexRef_t const index = mpl::MapIndex(family);
    if (!index->IsOpen()) continue;
    mpl::ProductMap_t const wanted{map.ProductId(), map.MapId()};
    for (auto it = mpl::MapIndex_t::find_by_mapped(index->begin(), index->end(), wanted); it != index->end();
         it = mpl::MapIndex_t::find_by_mapped(it + 1, index->end(), wanted)) {
      (*this)[family].push_back(it->first);
    }
  }
}

std::wstring EightDigits(uint32_t number) {
  std::wstring digits = std::to_wstring(number);
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), L'0');
  return digits;
}

}  // namespace mic
