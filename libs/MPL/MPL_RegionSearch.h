// The country and state searches of a family's search index: what a caller types (the
// criteria), the running search over the directory's cached country or state table (the
// search state) and the entries it yields (the found items). The directory builds the tables
// and steps the searches; these types only carry the values.
#pragma once

#include <cstdint>
#include <string>

#include "MPL_SearchCriteria.h"
#include "WIN_Encoding.h"

namespace mpl {

class MapDirectory_t;

// The table a country or state search runs over: names, abbreviations, or (for the whole
// list only) both merged.
enum RegionNameKind_t : uint32_t {
  eRegionNames = 0,
  eRegionNamesAndAbbreviations = 16,
  eRegionAbbreviations = 128,
};

// One entry of a country or state table: a name or an abbreviation with the records it
// comes from.
struct FoundRegion_t {
  FoundRegion_t() = default;
  FoundRegion_t(std::wstring text, uint32_t label, uint32_t spelling, uint32_t alpha, bool abbreviation)
      : name(std::move(text)), labelId(label), spellRecord(spelling), alphaRecord(alpha), isAbbreviation(abbreviation) {}

  // The name, title-cased in the directory's locale when the flags hold 0x800, except an
  // abbreviation, which keeps its case.
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0x800); }

  std::wstring name;
  uint32_t labelId = 0xFFFFFFFF;
  uint32_t spellRecord = 0;
  uint32_t alphaRecord = 0;
  bool isAbbreviation = false;
};

struct FoundCountry_t : FoundRegion_t {
  using FoundRegion_t::FoundRegion_t;
};
struct FoundState_t : FoundRegion_t {
  using FoundRegion_t::FoundRegion_t;
};

// The typed name, upper-cased in the locale (the directory's encoding) and kept wide, the
// table to search and the search type (0 the first entry not less than the name, any
// other value entries equal to it).
struct RegionCriteria_t {
  RegionCriteria_t(std::wstring const& typed, win::StringEncoding_t locale, uint32_t kind, SearchType_t type);

  std::wstring name;
  uint32_t nameKind = eRegionNames;
  SearchType_t searchType = eSearchFirstNotLess;
};

struct CountryCriteria_t : RegionCriteria_t {
  using RegionCriteria_t::RegionCriteria_t;
};
struct StateCriteria_t : RegionCriteria_t {
  using RegionCriteria_t::RegionCriteria_t;
};

// A running country or state search: the criteria's values and the current table entry.
template <class Found, class Criteria>
struct RegionSearchState_t {
  void AcceptCriteria(Criteria const& criteria) {
    name = criteria.name;
    searchType = criteria.searchType;
    nameKind = criteria.nameKind;
  }
  // Allocates the item when null, else overwrites it, with the current entry.
  void ProduceResult(Found*& found) const {
    if (found == nullptr) found = new Found;
    found->name = foundName;
    found->labelId = foundLabelId;
    found->spellRecord = foundSpellRecord;
    found->alphaRecord = foundAlphaRecord;
    found->isAbbreviation = foundIsAbbreviation != 0;
  }
  // Makes the entry the current one.
  void Take(FoundRegion_t const& entry, uint64_t position) {
    index = position;
    foundName = entry.name;
    foundLabelId = entry.labelId;
    foundSpellRecord = entry.spellRecord;
    foundAlphaRecord = entry.alphaRecord;
    foundIsAbbreviation = entry.isAbbreviation ? 1 : 0;
  }

  std::wstring name;
  uint32_t searchType = 3;
  uint32_t nameKind = 0xFFFFFFFF;
  uint64_t index = 0;
  std::wstring foundName;
  uint32_t foundLabelId = 0xFFFFFFFF;
  uint32_t foundSpellRecord = 0;
  uint32_t foundAlphaRecord = 0;
  uint8_t foundIsAbbreviation = 0;
};

using MDB_mdr_country_sws_type = RegionSearchState_t<FoundCountry_t, CountryCriteria_t>;
using MDB_mdr_state_sws_type = RegionSearchState_t<FoundState_t, StateCriteria_t>;
using CountrySearch_t = MDB_mdr_country_sws_type;
using StateSearch_t = MDB_mdr_state_sws_type;

}  // namespace mpl
