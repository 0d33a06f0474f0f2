// mpl::Map_t's own cities, states and countries and its Japanese addresses: the counts of
// the label sub-file's tables, city records, the city spell-find with its prefix rule, the
// Japanese prefecture, city and housing-area records and spell-finds, the enumeration of
// complete Japanese addresses, and the label ids and names of states and countries.
#include <string>
#include <vector>

#include "GLO_LookupTables.h"
#include "MDB_CitySpellFind.h"
#include "MDB_JapaneseAddresses.h"
#include "MDB_PlaceRecords.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapCitySearch.h"

namespace mpl_map_cities {

// This all-ones value marks an absent label in the city, state, country and Japanese records, and
// an absent city in GetCityInfo.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// The LBL header records of the city, state and country tables and the Japanese tables.
constexpr unsigned kCountries = 0, kStates = 1, kCities = 2, kPrefectures = 15, kPrefectureCities = 16;
// Prefecture-city table flags that mark the alternate Japanese search.
constexpr uint32_t kAlternateFlags = 0x78;

// The kind decides which statuses pass: record reads use MdbSuccessOnly, while search steps use
// MdbSuccessOrEnd, because running out of names is a normal result. The caller hands in its own
// __LINE__, so an error report points at the method that failed and not at this helper.
void Check(unsigned status, unsigned line, mpl::MdbReturnCodes_t kind, unsigned int mapId = 0) {
  mpl::MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(line), kind, mapId);
}

// The second label of a found Japanese item: the record's, or with the alternate search
// the matched one.
uint32_t SecondLabel(mpl::Map_t const& map, MDB_prefecture_sws_type const& s) {
  // The record number is the search's current match, so this may only run after a successful
  // spell-find step. A failed read throws.
  MDB_unpacked_prefecture_type r;
  map.GetJpnPrefectureInfo(s.current, r);
  return r.lbl_b;
}
// The three overloads differ only in the state type, which lets the Produce template pick the
// right record reader at compile time.
uint32_t SecondLabel(mpl::Map_t const& map, MDB_prefecture_city_sws_type const& s) {
  MDB_unpacked_prefecture_city_type r;
  map.GetJpnCityInfo(s.current, r);
  return r.lbl_b;
}
uint32_t SecondLabel(mpl::Map_t const& map, MDB_housing_area_sws_type const& s) {
  MDB_unpacked_housing_area_type r;
  map.GetJpnHousingAreaInfo(s.current, r);
  return r.lbl_b;
}

// Fills the found item of a successful Japanese step.
template <class Search, class Found>
void Produce(mpl::Map_t const& map, Search& search, Found*& found) {
  // The alternate search needs no record read: the one-argument ProduceResult puts the matched
  // label in both label fields. The normal search reads the record again to get lbl_b as its
  // naming label.
  if (search.Alternate()) {
    search.ProduceResult(found);
  } else {
    search.ProduceResult(found, SecondLabel(map, search.State()));
  }
}

// Runs the first step for all three Japanese families; the caller supplies the engine's spell-find
// function. A null result means that nothing matched, since other failures leave through Check.
template <class Search, class Found, class Criteria, class Nearest>
Found* FirstJpn(mpl::Map_t const& map, MDB_work_area_tag_type* area, Search& search, Criteria const& criteria,
                Nearest nearest, unsigned line) {
  // This has to come before the spell-find, which takes the element count, the search type and the
  // enclosing record from the state.
  search.AcceptCriteria(criteria, map.SortWorkArea());
  bool const alternate = map.HasJpnAddressAlternateSearch();
  // The state is both input and output here: the engine reads the criteria from it and leaves the
  // position that NextJpn continues from.
  unsigned const status = nearest(area, criteria.name.c_str(), &search.State(), alternate ? 1 : 0);
  if (status != MDB_OK) {
    Check(status, line, mpl::MdbSuccessOrEnd);
    return nullptr;
  }
  // Starting from null makes ProduceResult allocate the item. It then belongs to the caller, until
  // NextJpn deletes it at the end of the search.
  Found* found = nullptr;
  Produce(map, search, found);
  return found;
}

// Moves on by one match and reuses the caller's item. At the end the item is deleted and the
// pointer set to null, which is how the caller learns that the search is over.
template <class Search, class Found, class Next>
void NextJpn(mpl::Map_t const& map, MDB_work_area_tag_type* area, Found*& found, Search& search, Next next,
             unsigned line) {
  unsigned const status = next(area, &search.State());
  if (status != MDB_OK) {
    // If this throws, the item has not been deleted yet and still belongs to the caller.
    Check(status, line, mpl::MdbSuccessOrEnd);
    delete found;
    found = nullptr;
    return;
  }
  Produce(map, search, found);
}

}  // namespace mpl_map_cities

namespace mpl {

// Gives null when the map has no work area. The record reads and spell-finds below pass the
// pointer on as it is.
MDB_work_area_tag_type* Map_t::EngineArea() const { return workArea ? &workArea->WorkArea() : nullptr; }

// A table without records counts as no table. The map must be open, because CityCount requires it.
bool Map_t::HasCityTable() const { return CityCount() != 0; }

int Map_t::CityCount() const {
  // The open check comes first, since the counts are read straight from the header in the work
  // area.
  RequireOpen(__LINE__);
  return static_cast<int>(WorkArea().lbl_recs[mpl_map_cities::kCities].cnt);
}

int Map_t::StateCount() const {
  RequireOpen(__LINE__);
  return static_cast<int>(WorkArea().lbl_recs[mpl_map_cities::kStates].cnt);
}

int Map_t::CountryCount() const {
  RequireOpen(__LINE__);
  return static_cast<int>(WorkArea().lbl_recs[mpl_map_cities::kCountries].cnt);
}

void Map_t::GetCityInfo(unsigned int index, MDB_ucity_type& city) const {
  // The record is also the request: the engine reads the wanted number from this field.
  city.city = index;
  // For an absent city the rest of the record stays as the caller passed it, and no error is
  // raised.
  if (index == mpl_map_cities::kNone) return;
  mpl_map_cities::Check(MDB_get_city_info(EngineArea(), &city, true), __LINE__, MdbSuccessOnly);
}

std::wstring FoundMdbCity_t::Name(Map_t const& map, unsigned int flags) const {
  MDB_ucity_type city;
  map.GetCityInfo(index, city);
  return city.lbl == mpl_map_cities::kNone ? std::wstring() : map.GetLabel(city.lbl, flags);
}

std::wstring FoundMdbJpnItem_t::Name(Map_t const& map, unsigned int) const {
  return secondLabel == mpl_map_cities::kNone ? std::wstring() : map.GetLabel(secondLabel, 0);
}

std::wstring FoundMdbJpnItem_t::DisplayName(Map_t const& map) const {
  return label == mpl_map_cities::kNone ? std::wstring() : map.GetLabel(label, 0x800);
}

// The const_cast is needed because the step methods are not const: the first one stores
// lastCitySearchName in the map.
Map_t::CityItems_t Map_t::FindCities(MdbCityCriteria_t const& criteria) const {
  return CityItems_t(criteria, const_cast<Map_t*>(this), &Map_t::FindFirstCity, &Map_t::FindNextCity);
}

FoundMdbCity_t* Map_t::FindFirstCity(MdbCitySearch_t& search, MdbCityCriteria_t const& criteria) {
  search.AcceptCriteria(criteria, SortWorkArea());
  uint32_t count = 0;
  unsigned status = MDB_splfnd_nrst_city(EngineArea(), criteria.name.c_str(), 1, mpl_map_cities::kNone,
                                         mpl_map_cities::kNone, &search.State(), &count);
  // Mode 3 asks for names that begin with the typed text, and that rule is checked here on the
  // name the engine found. With SPR typed, SPRINGFIELD passes, while STOW turns the status into
  // MDB_NONE and the search ends without a result.
  if (status == MDB_OK && (criteria.searchType & 3) == 3) {
    // The name is kept in the map because FindNextCity receives only the search state, which holds
    // the found name but not the typed one.
    lastCitySearchName = criteria.name;
    if (!NamePartialEqual_t(SortWorkArea())(lastCitySearchName, search.Label())) status = MDB_NONE;
  }
  if (status != MDB_OK) {
    mpl_map_cities::Check(status, __LINE__, MdbSuccessOrEnd);
    return nullptr;
  }
  FoundMdbCity_t* found = nullptr;
  search.ProduceResult(found);
  return found;
}

void Map_t::FindNextCity(FoundMdbCity_t*& found, MdbCitySearch_t& search) {
  unsigned status = MDB_splfnd_nxt_city(EngineArea(), &search.State(), 0);
  // The first name without the prefix ends the search, just as if the engine had run out of names.
  if (status == MDB_OK && (search.SearchType() & 3) == 3 &&
      !NamePartialEqual_t(SortWorkArea())(lastCitySearchName, search.Label()))
    status = MDB_NONE;
  if (status == MDB_OK) {
    search.ProduceResult(found);
    return;
  }
  mpl_map_cities::Check(status, __LINE__, MdbSuccessOrEnd);
  // The null pointer left here tells the caller that the search has ended, so the item must not be
  // used after this call.
  delete found;
  found = nullptr;
}

bool Map_t::HasJpnAddressTable() const {
  RequireOpen(__LINE__);
  // Presence is judged by the table's size in bytes, not by a record count.
  return WorkArea().lbl_recs[mpl_map_cities::kPrefectures].sz != 0;
}

bool Map_t::HasJpnAddressAlternateSearch() const {
  RequireOpen(__LINE__);
  // The mask covers bits 3 to 6 and one of them is enough: flags of 0x08 select the alternate
  // search, 0x07 do not. FirstJpn asks this for prefectures and housing areas too, so the
  // prefecture-city table decides for all three families.
  return (WorkArea().lbl_recs[mpl_map_cities::kPrefectureCities].flags & mpl_map_cities::kAlternateFlags) != 0;
}

// Numbers start at 1, as in the enumeration of FindJpnAddresses, where 0 stands for every
// prefecture.
void Map_t::GetJpnPrefectureInfo(unsigned int number, MDB_unpacked_prefecture_type& record) const {
  mpl_map_cities::Check(MDB_get_prefecture_rec(EngineArea(), number, &record), __LINE__, MdbSuccessOnly);
}

void Map_t::GetJpnCityInfo(unsigned int number, MDB_unpacked_prefecture_city_type& record) const {
  mpl_map_cities::Check(MDB_get_prefecture_city_rec(EngineArea(), number, &record), __LINE__, MdbSuccessOnly);
}

void Map_t::GetJpnHousingAreaInfo(unsigned int number, MDB_unpacked_housing_area_type& record) const {
  mpl_map_cities::Check(MDB_get_housing_area_rec(EngineArea(), number, &record), __LINE__, MdbSuccessOnly);
}

Map_t::JpnPrefectureItems_t Map_t::FindJpnPrefectures(MdbJpnPrefectureCriteria_t const& criteria) const {
  return JpnPrefectureItems_t(criteria, const_cast<Map_t*>(this), &Map_t::FindFirstJpnPrefecture,
                              &Map_t::FindNextJpnPrefecture);
}

Map_t::JpnCityItems_t Map_t::FindJpnCities(MdbJpnCityCriteria_t const& criteria) const {
  return JpnCityItems_t(criteria, const_cast<Map_t*>(this), &Map_t::FindFirstJpnCity, &Map_t::FindNextJpnCity);
}

Map_t::JpnHousingAreaItems_t Map_t::FindJpnHousingAreas(MdbJpnHousingAreaCriteria_t const& criteria) const {
  return JpnHousingAreaItems_t(criteria, const_cast<Map_t*>(this), &Map_t::FindFirstJpnHousingArea,
                               &Map_t::FindNextJpnHousingArea);
}

FoundMdbJpnPrefecture_t* Map_t::FindFirstJpnPrefecture(MdbJpnPrefectureSearch_t& search,
                                                       MdbJpnPrefectureCriteria_t const& criteria) {
  return mpl_map_cities::FirstJpn<MdbJpnPrefectureSearch_t, FoundMdbJpnPrefecture_t>(
      *this, EngineArea(), search, criteria, MDB_splfnd_nrst_prefecture, __LINE__);
}

void Map_t::FindNextJpnPrefecture(FoundMdbJpnPrefecture_t*& found, MdbJpnPrefectureSearch_t& search) {
  mpl_map_cities::NextJpn(*this, EngineArea(), found, search, MDB_splfnd_nxt_prefecture, __LINE__);
}

FoundMdbJpnCity_t* Map_t::FindFirstJpnCity(MdbJpnCitySearch_t& search, MdbJpnCityCriteria_t const& criteria) {
  return mpl_map_cities::FirstJpn<MdbJpnCitySearch_t, FoundMdbJpnCity_t>(*this, EngineArea(), search, criteria,
                                                                          MDB_splfnd_nrst_prefecture_city, __LINE__);
}

void Map_t::FindNextJpnCity(FoundMdbJpnCity_t*& found, MdbJpnCitySearch_t& search) {
  mpl_map_cities::NextJpn(*this, EngineArea(), found, search, MDB_splfnd_nxt_prefecture_city, __LINE__);
}

FoundMdbJpnHousingArea_t* Map_t::FindFirstJpnHousingArea(MdbJpnHousingAreaSearch_t& search,
                                                         MdbJpnHousingAreaCriteria_t const& criteria) {
  // The open check comes before FirstJpn counts the typed name with the map's sort data.
  RequireOpen(__LINE__);
  return mpl_map_cities::FirstJpn<MdbJpnHousingAreaSearch_t, FoundMdbJpnHousingArea_t>(
      *this, EngineArea(), search, criteria, MDB_splfnd_nrst_housing_area, __LINE__);
}

void Map_t::FindNextJpnHousingArea(FoundMdbJpnHousingArea_t*& found, MdbJpnHousingAreaSearch_t& search) {
  mpl_map_cities::NextJpn(*this, EngineArea(), found, search, MDB_splfnd_nxt_housing_area, __LINE__);
}

std::vector<FoundMdbJpnAddress_t> Map_t::FindJpnAddresses(MdbJpnAddressCriteria_t const& criteria) const {
  std::vector<FoundMdbJpnAddress_t> out;
  // A complete address is returned as given, without looking it up in the tables.
  if (criteria.prefecture != 0 && criteria.city != 0 && criteria.housingArea != 0) {
    out.push_back({criteria.prefecture, criteria.city, criteria.housingArea});
    return out;
  }
  // The housing areas of one city, then the cities of one prefecture.
  auto areas = [this, &out](uint32_t prefecture, uint32_t city) {
    MDB_unpacked_prefecture_city_type c;
    GetJpnCityInfo(city, c);
    // The range includes both ends: first_area 4 and last_area 6 give 4, 5 and 6. A first area of
    // 0 means that the city has none. The test against 0 also ends the loop if h wraps around
    // after the largest 32-bit value.
    for (uint32_t h = c.first_area; h != 0 && h <= c.last_area; ++h) out.push_back({prefecture, city, h});
  };
  auto cities = [this, &areas](uint32_t prefecture) {
    MDB_unpacked_prefecture_type p;
    GetJpnPrefectureInfo(prefecture, p);
    // The cities of a prefecture follow the same range rule as the areas of a city.
    for (uint32_t c = p.first_city; c != 0 && c <= p.last_city; ++c) areas(prefecture, c);
  };
  // The outermost zero sets how wide the walk is, and the values below it are not looked at.
  // Prefecture 3 with city 0 lists the areas of all cities in prefecture 3.
  if (criteria.prefecture == 0) {
    mdb_lbl_rec_type const& table = WorkArea().lbl_recs[mpl_map_cities::kPrefectures];
    // The count is derived from the table size, so 188 bytes in records of 4 give 47 prefectures.
    // A record size of 0 would divide by zero and therefore counts as an empty table.
    int32_t const count = table.rec_sz == 0 ? 0 : static_cast<int32_t>(table.sz) / static_cast<int32_t>(table.rec_sz);
    for (int32_t p = 1; p <= count; ++p) cities(static_cast<uint32_t>(p));
  } else if (criteria.city == 0) {
    cities(criteria.prefecture);
  } else {
    areas(criteria.prefecture, criteria.city);
  }
  return out;
}

unsigned int Map_t::GetStateLabelId(unsigned int index) const {
  mdb_csc_rec_type r;
  r.num = index, r.kind = MDB_CSC_REGION, r.lbl = mpl_map_cities::kNone;
  // The map id only serves the error report, and Id is called only while the map is open.
  mpl_map_cities::Check(mdb_csc_get_rec(EngineArea(), &r), __LINE__, MdbSuccessOnly, isOpen ? Id() : 0);
  return r.lbl;
}

unsigned int Map_t::GetCountryLabelId(unsigned int index) const {
  mdb_csc_rec_type r;
  r.num = index, r.kind = MDB_CSC_COUNTRY, r.lbl = mpl_map_cities::kNone;
  mpl_map_cities::Check(mdb_csc_get_rec(EngineArea(), &r), __LINE__, MdbSuccessOnly, isOpen ? Id() : 0);
  return r.lbl;
}

std::wstring Map_t::StateName(unsigned int label, unsigned int flags) const {
  // Only a value of exactly 128 asks for the abbreviation with the full text as fallback. A
  // combination such as 0x880 goes to GetLabel unchanged.
  return flags == 128 ? GetLabelAbbrOrText(label) : GetLabel(label, flags);
}

std::wstring Map_t::CountryName(unsigned int label, unsigned int flags) const {
  return flags == 128 ? GetLabelAbbrOrText(label) : GetLabel(label, flags);
}

}  // namespace mpl
