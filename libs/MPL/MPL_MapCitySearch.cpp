/*
 * Turns a typed name and a search type into the state that the engine's spell-find works on, and
 * turns that state back into a found item. The criteria constructors prepare the name, and
 * AcceptCriteria then stores its element count, the search type and, for the Japanese families,
 * the enclosing record; it has to run before the first spell-find. Each city search owns the
 * buffer its state points into, so copying needs care.
 */
#include "MPL_MapCitySearch.h"

#include "GLO_WString.h"
#include "MDB_Collation.h"

namespace mpl_map_city_search {

uint8_t ElementCount(MDB_srt_wa_tag_type& sort, std::string const& name) {
  // The count must fit in a byte, so it is capped: 300 elements give 255, where a plain cast would
  // give 44.
  uint32_t const n = MDB_chr_coll_elem_cnt(&sort, name.c_str());
  return static_cast<uint8_t>(n > 255 ? 255 : n);
}

// The enclosing record of each Japanese state.
void SetParent(MDB_prefecture_sws_type&, uint32_t) {}
void SetParent(MDB_prefecture_city_sws_type& s, uint32_t parent) { s.prefecture = parent; }
void SetParent(MDB_housing_area_sws_type& s, uint32_t parent) { s.city = parent; }

}  // namespace mpl_map_city_search

namespace mpl {

std::string MapSearchName(std::wstring const& name, win::StringEncoding_t const& encoding) {
  return win::ToNarrow(glo::toupperstr(name, encoding), encoding);
}

MdbCityCriteria_t::MdbCityCriteria_t(std::wstring const& typed, std::string const& localeCode,
                                     win::StringEncoding_t const& textEncoding, SearchType_t type)
    : name(MapSearchName(typed, textEncoding)), locale(localeCode), encoding(textEncoding), searchType(type) {}

MdbCitySearch_t::MdbCitySearch_t() { mState.name = mName, mState.name_size = sizeof mName; }

MdbCitySearch_t::MdbCitySearch_t(MdbCitySearch_t const& other) : mState(other.mState) {
  std::memcpy(mName, other.mName, sizeof mName);
  // The copied state still points at the other object's buffer and would dangle once that object
  // is gone.
  mState.name = mName;
}

MdbCitySearch_t& MdbCitySearch_t::operator=(MdbCitySearch_t const& other) {
  if (this != &other) {
    mState = other.mState;
    std::memcpy(mName, other.mName, sizeof mName);
    mState.name = mName;
  }
  return *this;
}

void MdbCitySearch_t::AcceptCriteria(MdbCityCriteria_t const& criteria, MDB_srt_wa_tag_type& sort) {
  mState.name_len = mpl_map_city_search::ElementCount(sort, criteria.name);
  mState.flags = criteria.searchType;
}

void MdbCitySearch_t::ProduceResult(FoundMdbCity_t*& found) const {
  // A null pointer asks for a new item; otherwise the caller's item is overwritten, so one item
  // serves a whole search.
  if (found == nullptr) found = new FoundMdbCity_t;
  found->index = mState.current;
}

MdbJpnCriteria_t::MdbJpnCriteria_t(std::wstring const& typed, uint32_t enclosing, win::StringEncoding_t const& textEncoding,
                                   SearchType_t type)
    : name(MapSearchName(typed, textEncoding)), encoding(textEncoding), parent(enclosing), searchType(type) {}

template <class Sws, class Found>
void MdbJpnSearch_t<Sws, Found>::AcceptCriteria(MdbJpnCriteria_t const& criteria, MDB_srt_wa_tag_type& sort) {
  mState.name_len = mpl_map_city_search::ElementCount(sort, criteria.name);
  mState.flags = criteria.searchType;
  mpl_map_city_search::SetParent(mState, criteria.parent);
}

// AcceptCriteria is defined only in this source file, so each family must be instantiated here to
// link elsewhere.
template class MdbJpnSearch_t<MDB_prefecture_sws_type, FoundMdbJpnPrefecture_t>;
template class MdbJpnSearch_t<MDB_prefecture_city_sws_type, FoundMdbJpnCity_t>;
template class MdbJpnSearch_t<MDB_housing_area_sws_type, FoundMdbJpnHousingArea_t>;

}  // namespace mpl
