// Two views of a selection of maps that every part of map image creation shares: the
// families of the selected maps, and per family the map numbers (the first field of the
// family map index's entries) of the selected maps.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gdb {
class Database_t;
}
namespace thr {
class CancelRequested_t;
}

namespace mic {

// The family ids (high 16 bits of the product ids) of the selected maps, family 0 left
// out. The cancel test is asked per map (glo::ExitThread_t).
class FamilyIdList_t : public std::set<uint16_t> {
 public:
  FamilyIdList_t(gdb::Database_t const& selection, thr::CancelRequested_t const& cancel);
};

// Per family, the map numbers of every index entry that names a selected map (product id
// and map id), in selection order, then index order; neither sorted nor made unique. A
// family with no match, or without an open index, has no entry.
class FamilyMaps_t : public std::map<uint16_t, std::vector<uint32_t>> {
 public:
  FamilyMaps_t(gdb::Database_t const& selection, thr::CancelRequested_t const& cancel);
};

// The number in decimal, padded on the left with '0' to at least 8 digits: the name of a
// map's files (its map id) and of a family's files (its family id).
std::wstring EightDigits(uint32_t number);

}  // namespace mic
