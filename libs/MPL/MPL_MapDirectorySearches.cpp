// The name searches of a map directory over the index's spell-finds (cities, streets,
// postal codes, postal-code finder entries, features), the city helpers they use and the
// labels of the records they find.
#include <string>

#include "BASE_Exception.h"
#include "GLO_LookupTables.h"
#include "GLO_WString.h"
#include "MDB_MdrLabels.h"
#include "MPL_Exception.h"
#include "MPL_MapDirectory.h"

namespace mpl_map_directory_searches {

constexpr unsigned kNone = 3;

// The first step's status: 0 found, 3 nothing found, anything else a search failure with the
// typed name.
bool Found(unsigned status, mpl::MapDirectory_t const& directory, std::string const& typed, unsigned short line) {
  if (status == 0) return true;
  if (status == kNone) return false;
  // The caller passes its own line number, so the exception points at the search step that failed
  // and not at this helper. The narrow name is widened with the directory's encoding, the one its
  // index text uses here too.
  throw mpl::SearchException_t(__FILE__, line, static_cast<int>(status), glo::wstring(typed, directory.Encoding()));
}

// A next step's status: 0 goes on; "no more" and a cancel end the walk, freeing the item;
// any other status throws and leaves the item.
template <class Item>
bool Continues(unsigned status, Item*& found, unsigned short line) {
  if (status == 0) return true;
  // This check has to come before the delete: when it throws, the caller's pointer must still
  // refer to a live item.
  mpl::MdbAssert(static_cast<int>(status), __FILE__, line, mpl::MdbSuccessOrEnd, 0);
  delete found;
  // The pointer is taken by reference, so setting it to null is how the caller learns that the
  // walk is over.
  found = nullptr;
  return false;
}

// Reads a label into a fixed buffer and widens it with the directory's encoding. Any nonzero
// status gives an empty string, so a caller cannot tell a failed read from a record without a
// label. The record comes as a void pointer, and kind has to match its real type.
std::wstring Label(mpl::MapDirectory_t const& directory, void const* record, uint8_t kind) {
  char text[mpl::MapDirectory_t::kLabelSize] = {};
  if (MDB_mdr_get_lbl(&directory.WorkArea(), record, kind, text, sizeof text, MDB_MDR_LBL_NO_CONVERSION) != 0) {
    return std::wstring();
  }
  // A label that fills the whole buffer might come without a terminator, and the conversion would
  // then read past the end.
  text[sizeof text - 1] = '\0';
  return glo::wstring(text, directory.Encoding());
}

}  // namespace mpl_map_directory_searches

namespace mpl {

// Reads one street record by number. The output is cleared first, so no field of a record read
// earlier into the same structure can survive, and any status but success throws.
void MapDirectory_t::GetStreetInfo(unsigned int record, MDB_mdr_ustreet_type& out, unsigned char kind,
                                   unsigned char blockFlag, MDB_mdr_city_lloc_blk_info_type const* block) const {
  out = MDB_mdr_ustreet_type{};
  MdbAssert(static_cast<int>(MDB_mdr_get_lloc_rec(&WorkArea(), &out, record, kind, blockFlag, block)), __FILE__,
            static_cast<unsigned short>(__LINE__), MdbSuccessOnly, 0);
}

// The library answers with a range of matching records, as a first index and a count. The caller
// gets just the count.
unsigned int MapDirectory_t::GetCityNumMatches(unsigned int cityRecord) const {
  uint32_t first = 0, count = 0;
  MdbAssert(static_cast<int>(MDB_mdr_find_exact_city_matches(&WorkArea(), cityRecord, &first, &count)), __FILE__,
            static_cast<unsigned short>(__LINE__), MdbSuccessOnly, 0);
  return count;
}

// The answer comes from the state of a running search, not from a record number. It therefore
// holds for the city the search stands on now, and has to be asked for before the next step moves
// on.
bool MapDirectory_t::CityIsSuitableForAddressSearch(MDB_mdr_city_sws_type const& state) const {
  return MDB_mdr_splfnd_city_has_streets(&WorkArea(), &state);
}

// Pairs the criteria with the two steps that carry out the walk: the first returns a new item or
// null, the next one updates that item or ends the walk. The steps are non-const members, hence
// the const_cast. They run on this directory and assert that it is open, so it must stay open
// while the range is walked. The other four searches below are built the same way.
MapDirectory_t::CityItems_t MapDirectory_t::FindCities(CityCriteria_t const& criteria) const {
  return CityItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstCity,
                     &MapDirectory_t::FindNextCity);
}
MapDirectory_t::StreetItems_t MapDirectory_t::FindStreets(StreetCriteria_t const& criteria) const {
  return StreetItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstStreet,
                       &MapDirectory_t::FindNextStreet);
}
MapDirectory_t::PostalCodeItems_t MapDirectory_t::FindPostalCodes(PostalCodeCriteria_t const& criteria) const {
  return PostalCodeItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstPostalCode,
                           &MapDirectory_t::FindNextPostalCode);
}
MapDirectory_t::EuroPostalCodeItems_t MapDirectory_t::FindEuroPostalCodes(
    EuroPostalCodeCriteria_t const& criteria) const {
  return EuroPostalCodeItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstEuroPostalCode,
                               &MapDirectory_t::FindNextEuroPostalCode);
}
MapDirectory_t::FeatureItems_t MapDirectory_t::FindFeatures(FeatureCriteria_t const& criteria) const {
  return FeatureItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstFeature,
                        &MapDirectory_t::FindNextFeature);
}

// Starts a city walk. A null result means that no name matched, which is not an error; a failed
// search throws instead.
FoundCity_t* MapDirectory_t::FindFirstCity(CitySearch_t& search, CityCriteria_t const& criteria) {
  BASE_ASSERT(IsOpen());
  // The criteria and the sort work area go into the search first, because the library call below
  // works on the engine state that the search holds.
  search.AcceptCriteria(criteria, SortWorkArea());
  unsigned const status = MDB_mdr_splfnd_nrst_city(&WorkArea(), criteria.name.Name().c_str(), &search.Engine(), 0);
  if (!mpl_map_directory_searches::Found(status, *this, criteria.name.Name(), static_cast<unsigned short>(__LINE__))) {
    return nullptr;
  }
  // ProduceResult takes the pointer by reference: given null it supplies the item, while in
  // FindNextCity it is given the item of the step before.
  FoundCity_t* found = nullptr;
  search.ProduceResult(found);
  found->suitableForAddressSearch = CityIsSuitableForAddressSearch(search.Engine());
  return found;
}

// Must get the same search object as the first step, since its engine state holds the place in the
// walk. Afterwards found is either the next city or null; if the step throws, the item is still
// the caller's.
void MapDirectory_t::FindNextCity(FoundCity_t*& found, CitySearch_t& search) {
  BASE_ASSERT(IsOpen());
  unsigned const status = MDB_mdr_splfnd_nxt_city(&WorkArea(), &search.Engine());
  if (!mpl_map_directory_searches::Continues(status, found, static_cast<unsigned short>(__LINE__))) return;
  search.ProduceResult(found);
  // ProduceResult is not relied on for this flag. It is worked out again at each step, or a city
  // could carry the answer of the one before it.
  found->suitableForAddressSearch = CityIsSuitableForAddressSearch(search.Engine());
}

// Works like the city search, except that the directory is handed to ProduceResult as well, and
// there is no address flag to set afterwards.
FoundStreet_t* MapDirectory_t::FindFirstStreet(StreetSearch_t& search, StreetCriteria_t const& criteria) {
  BASE_ASSERT(IsOpen());
  search.AcceptCriteria(criteria, SortWorkArea());
  unsigned const status = MDB_mdr_splfnd_nrst_street(&WorkArea(), criteria.name.Name().c_str(), &search.Engine(), 2);
  if (!mpl_map_directory_searches::Found(status, *this, criteria.name.Name(), static_cast<unsigned short>(__LINE__))) {
    return nullptr;
  }
  FoundStreet_t* found = nullptr;
  search.ProduceResult(found, *this);
  return found;
}

void MapDirectory_t::FindNextStreet(FoundStreet_t*& found, StreetSearch_t& search) {
  BASE_ASSERT(IsOpen());
  unsigned const status = MDB_mdr_splfnd_nxt_street(&WorkArea(), &search.Engine());
  // A result is produced only while the walk goes on. At the end found has been freed and set to
  // null, and it has to stay null for the caller to see the end.
  if (mpl_map_directory_searches::Continues(status, found, static_cast<unsigned short>(__LINE__))) {
    search.ProduceResult(found, *this);
  }
}

FoundPostalCode_t* MapDirectory_t::FindFirstPostalCode(PostalCodeSearch_t& search,
                                                       PostalCodeCriteria_t const& criteria) {
  BASE_ASSERT(IsOpen());
  search.AcceptCriteria(criteria, SortWorkArea());
  unsigned const status = MDB_mdr_splfnd_nrst_pcode(&WorkArea(), criteria.name.Name().c_str(), &search.Engine());
  if (!mpl_map_directory_searches::Found(status, *this, criteria.name.Name(), static_cast<unsigned short>(__LINE__))) {
    return nullptr;
  }
  FoundPostalCode_t* found = nullptr;
  search.ProduceResult(found);
  return found;
}

void MapDirectory_t::FindNextPostalCode(FoundPostalCode_t*& found, PostalCodeSearch_t& search) {
  BASE_ASSERT(IsOpen());
  unsigned const status = MDB_mdr_splfnd_nxt_pcode(&WorkArea(), &search.Engine());
  if (mpl_map_directory_searches::Continues(status, found, static_cast<unsigned short>(__LINE__))) {
    search.ProduceResult(found);
  }
}

// Walks the finder entries with their own library calls and record type; the handling of status
// and item is that of the plain postal codes.
FoundEuroPostalCode_t* MapDirectory_t::FindFirstEuroPostalCode(EuroPostalCodeSearch_t& search,
                                                               EuroPostalCodeCriteria_t const& criteria) {
  BASE_ASSERT(IsOpen());
  search.AcceptCriteria(criteria, SortWorkArea());
  unsigned const status =
      MDB_mdr_splfnd_nrst_pcode_fndr(&WorkArea(), criteria.name.Name().c_str(), &search.Engine());
  if (!mpl_map_directory_searches::Found(status, *this, criteria.name.Name(), static_cast<unsigned short>(__LINE__))) {
    return nullptr;
  }
  FoundEuroPostalCode_t* found = nullptr;
  search.ProduceResult(found);
  return found;
}

void MapDirectory_t::FindNextEuroPostalCode(FoundEuroPostalCode_t*& found, EuroPostalCodeSearch_t& search) {
  BASE_ASSERT(IsOpen());
  unsigned const status = MDB_mdr_splfnd_nxt_pcode_fndr(&WorkArea(), &search.Engine(), nullptr);
  if (mpl_map_directory_searches::Continues(status, found, static_cast<unsigned short>(__LINE__))) {
    search.ProduceResult(found);
  }
}

FoundFeature_t* MapDirectory_t::FindFirstFeature(FeatureSearch_t& search, FeatureCriteria_t const& criteria) {
  BASE_ASSERT(IsOpen());
  search.AcceptCriteria(criteria, SortWorkArea());
  unsigned const status = MDB_mdr_splfnd_nrst_feat(&WorkArea(), criteria.name.Name().c_str(), &search.Engine(), 0);
  if (!mpl_map_directory_searches::Found(status, *this, criteria.name.Name(), static_cast<unsigned short>(__LINE__))) {
    return nullptr;
  }
  FoundFeature_t* found = nullptr;
  search.ProduceResult(found, *this);
  return found;
}

void MapDirectory_t::FindNextFeature(FoundFeature_t*& found, FeatureSearch_t& search) {
  BASE_ASSERT(IsOpen());
  unsigned const status = MDB_mdr_splfnd_next_feat(&WorkArea(), &search.Engine());
  if (mpl_map_directory_searches::Continues(status, found, static_cast<unsigned short>(__LINE__))) {
    search.ProduceResult(found, *this);
  }
}

// Turns a city name into a group index: a feature search gives the first hit, and the hit's record
// gives the group. The hit's own name is not compared with the one asked for, so the result rests
// on what the search mode accepts as a first hit.
unsigned int MapDirectory_t::CityGroupIndexForString(std::wstring const& name) const {
  MdrFilter_t const cities(MdrFilterElement_t(1, uint32_t{0xFFFFFFFFu}));
  FeatureCriteria_t const criteria(name, static_cast<win::StringEncoding_t>(Locale()),
                                   static_cast<win::StringEncoding_t>(Encoding()), cities, CscFilterInfo_t(),
                                   std::set<unsigned int>(), eSearchFirstNotLess);
  FeatureItems_t const found = FindFeatures(criteria);
  // No hit gives 0 and not an exception, so callers have to read 0 as "no group found".
  if (found.empty()) return 0;
  uint8_t type = 0, subtype = 0;
  uint32_t group = 0;
  // The call fills in type and subtype along with the group; they are needed as arguments but not
  // used further.
  MdbAssert(static_cast<int>(
                MDB_mdr_get_grp_stype_for_feat_id(&WorkArea(), found.begin()->record, &type, &subtype, &group)),
            __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, 0);
  return group;
}

// City and street records refer to a map and a label in it, so their text is fetched through
// GetMapLabel. Postal codes take theirs from the directory's own work area through Label.
std::wstring MapDirectory_t::CityLabel(MDB_mdr_ucity_type const& city, unsigned int flags) const {
  return GetMapLabel(city.map, city.map_lbl, flags);
}

// Reads the record by its number and passes it to the overload above. The local record needs no
// clearing, because any status but success throws before it is used.
std::wstring MapDirectory_t::CityLabel(unsigned int cityRecord, unsigned int flags) const {
  MDB_mdr_ucity_type city;
  MdbAssert(static_cast<int>(MDB_mdr_get_city(&WorkArea(), &city, cityRecord)), __FILE__,
            static_cast<unsigned short>(__LINE__), MdbSuccessOnly, 0);
  return CityLabel(city, flags);
}

std::wstring MapDirectory_t::StreetLabel(MDB_mdr_ustreet_type const& street, unsigned int flags) const {
  return GetMapLabel(street.map, street.map_lbl, flags);
}

std::wstring MapDirectory_t::PostalCodeLabel(MDB_mdr_upcode_type const& code) const {
  // The number names the record type behind the void pointer: 3 goes with this record and 16 with
  // the finder record below. The compiler cannot notice a wrong pair.
  return mpl_map_directory_searches::Label(*this, &code, 3);
}

std::wstring MapDirectory_t::EuroPostalCodeLabel(MDB_mdr_upcode_fndr_type const& finder) const {
  MDB_mdr_upcode_fndr_type const copy = finder;
  return mpl_map_directory_searches::Label(*this, &copy, 16);
}

}  // namespace mpl
