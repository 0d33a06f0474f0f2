// The search families of one map's own tables: its city spell-find and the Japanese
// prefecture, city and housing-area spell-finds, with their criteria (the typed name
// upper-cased and in the map's code page, the search type, the enclosing record), search
// states over the engine's spell-find states with their 151-byte name buffers, found items,
// the Japanese address enumeration's records and the prefix comparison of names.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "MDB_CitySpellFind.h"
#include "MDB_JapaneseAddresses.h"
#include "MPL_SearchCriteria.h"
#include "WIN_Encoding.h"

namespace mpl {

class Map_t;

// The search type (`SearchType_t` of the search criteria) goes to the engine's spell-find
// flags as it is: bits 0-1 the mode (0 at, 1 after, 2 before the text, 3 names that begin
// with it), the rest the end behaviour.

// The typed name upper-cased and converted to the map's code page.
std::string MapSearchName(std::wstring const& name, win::StringEncoding_t const& encoding);

struct MdbCityCriteria_t {
  MdbCityCriteria_t(std::wstring const& name, std::string const& locale, win::StringEncoding_t const& encoding,
                    SearchType_t searchType);
  // Replaces the name with this text converted to the encoding, as it is (not upper-cased).
  void Name(std::wstring const& text) { name = win::ToNarrow(text, encoding); }

  std::string name;
  std::string locale;
  win::StringEncoding_t encoding;
  SearchType_t searchType = eSearchFirstNotLess;
};

struct FoundMdbCity_t {
  // The label of the map's city record, with the label flags; empty when it has none.
  std::wstring Name(Map_t const& map, unsigned int flags) const;
  // The same label, title-cased.
  std::wstring DisplayName(Map_t const& map) const { return Name(map, 0x800); }

  uint32_t index = 0;
};

class MdbCitySearch_t {
 public:
  MdbCitySearch_t();
  MdbCitySearch_t(MdbCitySearch_t const& other);
  MdbCitySearch_t& operator=(MdbCitySearch_t const& other);
  // The collation element count of the typed name and the search type.
  void AcceptCriteria(MdbCityCriteria_t const& criteria, MDB_srt_wa_tag_type& sort);
  // Allocates the found item when null and fills it with the current city.
  void ProduceResult(FoundMdbCity_t*& found) const;
  std::string Label() const { return mName; }
  SearchType_t SearchType() const { return static_cast<SearchType_t>(mState.flags); }
  MDB_city_sws_type& State() { return mState; }

 private:
  char mName[151] = {};
  MDB_city_sws_type mState;
};

// The Japanese families: criteria with the enclosing record (the prefecture of a city
// search, the city of a housing-area search; 0 for prefectures).
struct MdbJpnCriteria_t {
  MdbJpnCriteria_t(std::wstring const& name, uint32_t parent, win::StringEncoding_t const& encoding,
                   SearchType_t searchType);
  // Replaces the name with this text converted to the encoding, as it is (not upper-cased).
  void Name(std::wstring const& text) { name = win::ToNarrow(text, encoding); }

  std::string name;
  win::StringEncoding_t encoding;
  uint32_t parent = 0;
  SearchType_t searchType = eSearchFirstNotLess;
};
struct MdbJpnPrefectureCriteria_t : MdbJpnCriteria_t {
  MdbJpnPrefectureCriteria_t(std::wstring const& name, win::StringEncoding_t const& encoding, SearchType_t searchType)
      : MdbJpnCriteria_t(name, 0, encoding, searchType) {}
};
struct MdbJpnCityCriteria_t : MdbJpnCriteria_t {
  using MdbJpnCriteria_t::MdbJpnCriteria_t;
};
struct MdbJpnHousingAreaCriteria_t : MdbJpnCriteria_t {
  using MdbJpnCriteria_t::MdbJpnCriteria_t;
};

// A found Japanese record: its number, the label the spell-find matched (its display
// label) and the label that names it.
struct FoundMdbJpnItem_t {
  // The text of the naming label, without label flags (the argument is not used); empty
  // when the record has none.
  std::wstring Name(Map_t const& map, unsigned int flags) const;
  // The text of the display label, title-cased; empty when the record has none.
  std::wstring DisplayName(Map_t const& map) const;

  uint32_t record = 0;
  uint32_t label = 0xFFFFFFFF;
  uint32_t secondLabel = 0xFFFFFFFF;
};
struct FoundMdbJpnPrefecture_t : FoundMdbJpnItem_t {};
struct FoundMdbJpnCity_t : FoundMdbJpnItem_t {};
struct FoundMdbJpnHousingArea_t : FoundMdbJpnItem_t {};

// A Japanese search state over the engine's state Sws; the found item is Found.
template <class Sws, class Found>
class MdbJpnSearch_t {
 public:
  MdbJpnSearch_t() { mState.name = mName, mState.name_size = sizeof mName; }
  MdbJpnSearch_t(MdbJpnSearch_t const& other) : mState(other.mState) {
    std::memcpy(mName, other.mName, sizeof mName);
    mState.name = mName;
  }
  MdbJpnSearch_t& operator=(MdbJpnSearch_t const& other) {
    if (this != &other) {
      mState = other.mState;
      std::memcpy(mName, other.mName, sizeof mName);
      mState.name = mName;
    }
    return *this;
  }
  // The collation element count, the search type and the enclosing record.
  void AcceptCriteria(MdbJpnCriteria_t const& criteria, MDB_srt_wa_tag_type& sort);
  // (record, matched label, matched label) or (record, matched label, second label).
  void ProduceResult(Found*& found) const { ProduceResult(found, mState.label); }
  void ProduceResult(Found*& found, uint32_t second) const {
    if (found == nullptr) found = new Found;
    found->record = mState.current, found->label = mState.label, found->secondLabel = second;
  }
  Sws& State() { return mState; }
  std::string Label() const { return mName; }

 private:
  char mName[151] = {};
  Sws mState;
};

class MdbJpnPrefectureSearch_t : public MdbJpnSearch_t<MDB_prefecture_sws_type, FoundMdbJpnPrefecture_t> {
 public:
  bool Alternate() { return State().use_label_a != 0; }
};
class MdbJpnCitySearch_t : public MdbJpnSearch_t<MDB_prefecture_city_sws_type, FoundMdbJpnCity_t> {
 public:
  bool Alternate() { return State().use_sort_key != 0; }
};
class MdbJpnHousingAreaSearch_t : public MdbJpnSearch_t<MDB_housing_area_sws_type, FoundMdbJpnHousingArea_t> {
 public:
  bool Alternate() { return State().use_sort_key != 0; }
};

// A complete Japanese address; in criteria 0 stands for every value.
struct MdbJpnAddressCriteria_t {
  uint32_t prefecture = 0, city = 0, housingArea = 0;
};
struct FoundMdbJpnAddress_t {
  uint32_t prefecture = 0, city = 0, housingArea = 0;
  friend bool operator==(FoundMdbJpnAddress_t const& a, FoundMdbJpnAddress_t const& b) {
    return a.prefecture == b.prefecture && a.city == b.city && a.housingArea == b.housingArea;
  }
};


}  // namespace mpl
