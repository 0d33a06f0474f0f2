// The land-survey searches of a family's search index: survey states, the townships of a
// state, the ranges of a township, the sections of a range and the surveyed areas of a
// section, each walked as a plain run over the block of child records the index reports for
// its parent. The directory steps the walks; these types carry the criteria, the position
// and the records found.
#pragma once

#include <cstdint>
#include <string>

#include "MDB_MdrBloom.h"
#include "MPL_MapFeatures.h"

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
}  // namespace mpl

// The land-survey description a surveyed area must match: its numbers and codes in the
// order the area's land-survey attributes hold them (the first number is each surveyed
// object's own).
struct MDB_pls_info_input_type {
  uint16_t number1 = 0;
  uint8_t code1 = 0, code2 = 0, code3 = 0;
  uint16_t number2 = 0;
  uint8_t code4 = 0, code5 = 0;
  uint16_t number3 = 0;
  uint8_t code6 = 0, code7 = 0;
};

namespace mpl {
// The section whose surveyed objects are walked (0 finds nothing) and the description their
// areas must match.
struct PlsAreaCriteria_t : PlsParentCriteria_t {
  PlsAreaCriteria_t(uint32_t sectionRecord, MDB_pls_info_input_type const& description)
      : PlsParentCriteria_t(sectionRecord), info(description) {}
  MDB_pls_info_input_type info;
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

// A surveyed area: the product and map that hold it and the area itself.
struct FoundPlsArea_t {
  uint32_t productId = 0;
  uint32_t mapId = 0;
  Area_t area;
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

// The surveyed objects of a section: each object's map is opened through the thread's map
// factory (left as it was found) and its area drawing the object is found there.
struct PlsAreaSearch_t {
  void AcceptCriteria(PlsAreaCriteria_t const& criteria) {
    parent = criteria.parent;
    info = criteria.info;
    position = last = 0;
  }
  bool FindNext() { return ++position <= last; }
  // The object's area, or (none matches) the item freed and null.
  void ProduceResult(FoundPlsArea_t*& found, MapDirectory_t const& directory);

  uint32_t position = 0;
  uint32_t last = 0;
  MDB_pls_info_input_type info;
  uint32_t parent = 0;
};

}  // namespace mpl
