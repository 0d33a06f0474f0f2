// The land-survey searches of a family's search index: survey states, the townships of a
// state, the ranges of a township and the sections of a range, each walked as a plain run
// over the block of child records the index reports for its parent. The directory steps
// the walks; these types carry the criteria, the position and the records found.
#pragma once

#include <cstdint>
#include <string>

#include "MDB_MdrBloom.h"

namespace mpl {

class MapDirectory_t;

struct PlsStateCriteria_t {};

// The record of the level above whose children are walked; 0 finds nothing.
struct PlsParentCriteria_t {
  explicit PlsParentCriteria_t(uint32_t parentRecord) : parent(parentRecord) {}
  uint32_t parent = 0;
};
struct PlsTownshipCriteria_t : PlsParentCriteria_t {
  using PlsParentCriteria_t::PlsParentCriteria_t;
};
struct PlsRangeCriteria_t : PlsParentCriteria_t {
  using PlsParentCriteria_t::PlsParentCriteria_t;
};
struct PlsSectionCriteria_t : PlsParentCriteria_t {
  using PlsParentCriteria_t::PlsParentCriteria_t;
};

// A found record: its number and the index's record.
template <class Record>
struct FoundPlsItem_t {
  uint32_t record = 0xFFFFFFFF;
  Record info{};
};

struct FoundPlsState_t : FoundPlsItem_t<MDB_mdr_pls_ustate_type> {
  // The label of the record, or when it has none that of the state containing it, with the
  // label flags.
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  // The title-cased name with the record's one-byte number.
  std::wstring DisplayName(MapDirectory_t const& directory) const;
};
// Townships, ranges and sections are named by their number in decimal.
// Display names: the number with its fraction (qualifier 0 to 3) and direction (0 north or
// east, 1 south or west), a range also its extra mark; other directions or qualifiers fail
// an assertion.
struct FoundPlsTownship_t : FoundPlsItem_t<MDB_mdr_pls_utownship_type> {
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  std::wstring DisplayName(MapDirectory_t const& directory) const;
};
struct FoundPlsRange_t : FoundPlsItem_t<MDB_mdr_pls_urange_type> {
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  std::wstring DisplayName(MapDirectory_t const& directory) const;
};
struct FoundPlsSection_t : FoundPlsItem_t<MDB_mdr_pls_usection_type> {
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  std::wstring DisplayName(MapDirectory_t const& directory) const;
};

// A walk over records position to last of one level.
template <class Found>
struct PlsSearch_t {
  // From the record at the position, read through the directory; allocates the item when null.
  void ProduceResult(Found*& found, MapDirectory_t const& directory) const;
  // The next record: whether the walk is still within its block.
  bool FindNext() { return ++position <= last; }

  uint32_t position = 0;
  uint32_t last = 0;
};

struct PlsStateSearch_t : PlsSearch_t<FoundPlsState_t> {
  void AcceptCriteria(PlsStateCriteria_t const&) { position = last = 0; }
};

template <class Found, class Criteria>
struct PlsChildSearch_t : PlsSearch_t<Found> {
  void AcceptCriteria(Criteria const& criteria) {
    parent = criteria.parent;
    this->position = this->last = 0;
  }
  uint32_t parent = 0;
};

struct PlsTownshipSearch_t : PlsChildSearch_t<FoundPlsTownship_t, PlsTownshipCriteria_t> {};
struct PlsRangeSearch_t : PlsChildSearch_t<FoundPlsRange_t, PlsRangeCriteria_t> {};
struct PlsSectionSearch_t : PlsChildSearch_t<FoundPlsSection_t, PlsSectionCriteria_t> {};

}  // namespace mpl
