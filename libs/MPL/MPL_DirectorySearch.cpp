/*
 * Turns search criteria into the state structures that the index's spell-finds run on, and turns
 * the state's current match into found items. A criteria object holds the typed name, the maps,
 * the search type and, for some families, a CscFilterInfo_t restriction. AcceptCriteria loads
 * these into a search state before the walk, ProduceResult copies the current match into a found
 * item, and the item's Name later asks the directory for its label. The states borrow pointers
 * into the criteria (map list, restriction names), while a feature search keeps its own copy of
 * the group list.
 */
#include "MPL_DirectorySearch.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "BASE_Exception.h"
#include "MPL_MapDirectory.h"
#include "WIN_Encoding.h"

namespace mpl_directory_search {

// Copies the text, cut to the buffer's size less its terminator: a longer text is cut at the
// last character boundary of the encoding within that room (a character of several bytes is
// not split), and the buffer is always terminated.
void CopyName(char* buffer, std::string const& text, win::StringEncoding_t encoding) {
  // One byte of the 151 is kept for the terminator, so at most 150 bytes of text are copied.
  std::size_t n = std::min(text.size(), mpl::CscFilterInfo_t::kNameSize - 1);
  if (n < text.size()) {
    std::wstring decoded;
    // Tries up to four lengths and takes the first that decodes whole. With a 200-byte text whose
    // two-byte character starts at byte 149 (counting from 0), 150 bytes fail to decode, 149
    // succeed, and n becomes 149.
    std::size_t cut = n;
    // A character is at most four bytes long in the encodings of map products.
    while (cut > 0 && n - cut < 4 && !win::DecodeText(std::string_view(text.data(), cut), encoding, decoded)) --cut;
    // When none of the four lengths decodes, n stays at the full room, so a text that is not valid
    // in the encoding is cut at 150 bytes instead of being lost.
    if (cut > 0 && n - cut < 4) n = cut;
  }
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Loads the fields that the city, street, postal-code and feature states share. The map list is
// not copied: state.maps points into criteria.mapIds, so replacing the criteria's maps during a
// walk would leave it dangling. An empty list is passed as null with count 0, which means every
// map. The name length is counted in collation elements, not in bytes.
template <class State, class Criteria>
void AcceptCommon(State& state, Criteria const& criteria, MDB_srt_wa_tag_type const& sortWorkArea) {
  uint32_t const count = mpl::EngineCount(criteria.mapIds.size());
  state.maps = count != 0 ? criteria.mapIds.data() : nullptr;
  state.map_count = count;
  state.name_len = mpl::CollationElementCount(sortWorkArea, criteria.name.Name());
  state.flags = criteria.searchType;
}

// The feature search reads the directory filter's elements in place as its per-group state.
static_assert(sizeof(mpl::MdrFilterElement_t) == sizeof(MDB_mdr_feat_grp_sws_type),
              "a filter element is the feature search's group state");

}  // namespace mpl_directory_search

namespace mpl {

CscFilterInfo_t::CscFilterInfo_t() = default;

// A city number goes in the first slot and a country number in the second, the same slots that
// Equals and the feature search read for these kinds. The other slot stays 0.
CscFilterInfo_t::CscFilterInfo_t(Type_t k, uint32_t number) : kind(k) {
  BASE_ASSERT(k == eCity || k == eCountry);
  if (k == eCity) {
    firstNumber = number;
  } else {
    secondNumber = number;
  }
}

CscFilterInfo_t::CscFilterInfo_t(uint32_t state, uint32_t country)
    : kind(eStateCountry), firstNumber(state), secondNumber(country) {}

// The name pointers refer to this object's own buffers, which is why the class needs its own copy
// operations.
CscFilterInfo_t::CscFilterInfo_t(std::string const& country, std::string const& state,
                                 win::StringEncoding_t encoding)
    : kind(eCountryStateName) {
  mpl_directory_search::CopyName(firstNameBuffer, country, encoding);
  mpl_directory_search::CopyName(secondNameBuffer, state, encoding);
  firstName = firstNameBuffer;
  secondName = secondNameBuffer;
}

CscFilterInfo_t::CscFilterInfo_t(std::string const& country, win::StringEncoding_t encoding) : kind(eCountryName) {
  mpl_directory_search::CopyName(firstNameBuffer, country, encoding);
  firstName = firstNameBuffer;
}

CscFilterInfo_t::CscFilterInfo_t(CscFilterInfo_t const& other) { CopyFrom(other); }

CscFilterInfo_t& CscFilterInfo_t::operator=(CscFilterInfo_t const& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

// Copies the data but aims the name pointers at this object's buffers; copying the pointers
// themselves would tie the copy to the lifetime of the other object. Kinds without names end with
// null pointers and zeroed buffers, whatever this object held before.
void CscFilterInfo_t::CopyFrom(CscFilterInfo_t const& other) {
  kind = other.kind;
  firstNumber = other.firstNumber;
  secondNumber = other.secondNumber;
  std::memcpy(reserved, other.reserved, sizeof reserved);
  firstName = nullptr;
  secondName = nullptr;
  std::memset(firstNameBuffer, 0, sizeof firstNameBuffer);
  std::memset(secondNameBuffer, 0, sizeof secondNameBuffer);
  if (kind == eCountryStateName || kind == eCountryName) {
    std::memcpy(firstNameBuffer, other.firstNameBuffer, kNameSize);
    firstName = firstNameBuffer;
  }
  if (kind == eCountryStateName) {
    std::memcpy(secondNameBuffer, other.secondNameBuffer, kNameSize);
    secondName = secondNameBuffer;
  }
}

bool CscFilterInfo_t::Equals(CscFilterInfo_t const& other) const {
  BASE_ASSERT(kind == other.kind);
  switch (kind) {
    case eCity: return firstNumber == other.firstNumber;
    case eStateCountry: return firstNumber == other.firstNumber && secondNumber == other.secondNumber;
    case eCountry: return secondNumber == other.secondNumber;
    case eCountryStateName:
      // Compares all 151 bytes, including those after the terminator. This works because the
      // buffers start zeroed, CopyName writes just the text and its terminator, and CopyFrom
      // carries the whole buffer over. Code that reuses a buffer for a shorter name must zero the
      // rest first, or equal names would compare as different.
      return std::memcmp(firstNameBuffer, other.firstNameBuffer, kNameSize) == 0 &&
             std::memcmp(secondNameBuffer, other.secondNameBuffer, kNameSize) == 0;
    case eCountryName: return std::memcmp(firstNameBuffer, other.firstNameBuffer, kNameSize) == 0;
    default: BASE_ASSERT(false); return false;
  }
}

// The map ids come out ascending and without duplicates because they are copied from a set. The
// stable sort keeps elements that compare equal in the order the filter gave them.
FeatureCriteria_t::FeatureCriteria_t(std::wstring const& typed, win::StringEncoding_t locale,
                                     win::StringEncoding_t encoding, MdrFilter_t const& types,
                                     CscFilterInfo_t const& restriction, std::set<unsigned int> const& maps,
                                     SearchType_t type)
    : DirectoryCriteria_t(typed, locale, encoding, maps, type), elements(types.begin(), types.end()),
      filter(restriction) {
  std::stable_sort(elements.begin(), elements.end());
}

// Hands over the restriction unconditionally: slots that its kind does not use are 0 or null, and
// the kind tells which ones count. The name pointers lead into the criteria's own filter, not into
// a copy.
void CitySearch_t::AcceptCriteria(CityCriteria_t const& criteria, MDB_srt_wa_tag_type const& sortWorkArea) {
  MDB_mdr_city_sws_type& s = Engine();
  mpl_directory_search::AcceptCommon(s, criteria, sortWorkArea);
  s.filter.kind = criteria.filter.Type();
  s.filter.first = criteria.filter.FirstNumber();
  s.filter.second = criteria.filter.SecondNumber();
  // Kind 5 names the country first and the state second; kind 6 only the country.
  s.filter.country = criteria.filter.FirstName();
  s.filter.state = criteria.filter.SecondName();
  s.restriction = -1;
  // Has to follow AcceptCommon, which assigns the flags and would wipe out this bit.
  if (criteria.withStreetsOnly) s.flags |= MDB_MDR_CITY_STREETS;
}

// Allocates an item when the caller passes null and otherwise overwrites the one given, so one
// item can serve a whole walk. The caller owns it. Every field is set, so nothing remains from the
// previous match.
void CitySearch_t::ProduceResult(FoundCity_t*& found) const {
  if (found == nullptr) found = new FoundCity_t;
  found->record = Engine().current;
  found->secondValue = Engine().city.number;
  found->suitableForAddressSearch = false;
}

StreetSearch_t::StreetSearch_t() {
  Engine().name_size = kTextSize;
  // This value marks an unrestricted search; ProduceResult tests for it.
  Engine().restriction = 0xFFFFFFFF;
}

void StreetSearch_t::AcceptCriteria(StreetCriteria_t const& criteria, MDB_srt_wa_tag_type const& sortWorkArea) {
  MDB_mdr_street_sws_type& s = Engine();
  mpl_directory_search::AcceptCommon(s, criteria, sortWorkArea);
  // Streets are restricted to a city only; other restrictions are not used here.
  if (criteria.filter.Type() == CscFilterInfo_t::eCity) {
    s.restriction = criteria.filter.FirstNumber();
    s.restriction_kind = MDB_MDR_RESTRICT_CITY;
  }
}

// A record number means different things in the two cases. In a search restricted to a city it
// counts in that city's list, so reading the street also needs the list kind, the block form and
// the block. Otherwise it counts in the full street list, and zeros and a null block are passed.
void StreetSearch_t::ProduceResult(FoundStreet_t*& found, MapDirectory_t const& directory) const {
  if (found == nullptr) found = new FoundStreet_t;
  MDB_mdr_street_sws_type const& s = Engine();
  found->record = s.current;
  found->listKind = s.list_kind;
  found->blockForm = s.block_form == 1 ? 1 : 0;
  found->block = s.block;
  // Both 0 and 0xFFFFFFFF count as no restriction; a city record such as 42 takes the restricted
  // path.
  bool const restricted = s.restriction != 0 && s.restriction != 0xFFFFFFFF;
  if (restricted) {
    directory.GetStreetInfo(found->record, found->info, found->listKind, found->blockForm, &found->block);
  } else {
    directory.GetStreetInfo(found->record, found->info, 0, 0, nullptr);
  }
}

void PostalCodeSearch_t::AcceptCriteria(PostalCodeCriteria_t const& criteria,
                                        MDB_srt_wa_tag_type const& sortWorkArea) {
  mpl_directory_search::AcceptCommon(Engine(), criteria, sortWorkArea);
}

// Copies the whole code record into the item, so its Name works after the search has moved on.
void PostalCodeSearch_t::ProduceResult(FoundPostalCode_t*& found) const {
  if (found == nullptr) found = new FoundPostalCode_t;
  found->record = Engine().current;
  found->secondNumber = Engine().match_count;
  found->info = Engine().code;
}

void EuroPostalCodeSearch_t::AcceptCriteria(EuroPostalCodeCriteria_t const& criteria,
                                            MDB_srt_wa_tag_type const& sortWorkArea) {
  MDB_mdr_pcode_fndr_sws_type& s = Engine();
  // The finder search takes no map list: only the name's length and the mode.
  s.name_len = CollationElementCount(sortWorkArea, criteria.name.Name());
  s.flags = criteria.searchType;
}

void EuroPostalCodeSearch_t::ProduceResult(FoundEuroPostalCode_t*& found) const {
  if (found == nullptr) found = new FoundEuroPostalCode_t;
  found->record = Engine().current;
  found->secondNumber = Engine().match_count;
  found->info = Engine().finder;
}

FeatureSearch_t::FeatureSearch_t() { Engine().name_size = kTextSize; }

// The base copy brings along a groups pointer that still leads into the other search's vector, so
// it must be aimed at this object's copy.
FeatureSearch_t::FeatureSearch_t(FeatureSearch_t const& other) : SearchState_t(other), mGroups(other.mGroups) {
  PointAtGroups();
}

FeatureSearch_t& FeatureSearch_t::operator=(FeatureSearch_t const& other) {
  if (this != &other) {
    SearchState_t::operator=(other);
    mGroups = other.mGroups;
    PointAtGroups();
  }
  return *this;
}

// Must run after every change to mGroups, since assigning a vector can move its storage. The cast
// relies on the size check near the top of the file.
void FeatureSearch_t::PointAtGroups() {
  MDB_mdr_feat_sws_type& s = Engine();
  s.groups = mGroups.empty() ? nullptr : reinterpret_cast<MDB_mdr_feat_grp_sws_type*>(mGroups.data());
  s.group_count = static_cast<uint32_t>(mGroups.size());
}

void FeatureSearch_t::AcceptCriteria(FeatureCriteria_t const& criteria, MDB_srt_wa_tag_type const& sortWorkArea) {
  MDB_mdr_feat_sws_type& s = Engine();
  mpl_directory_search::AcceptCommon(s, criteria, sortWorkArea);
  EngineCount(criteria.elements.size());
  mGroups = criteria.elements;
  PointAtGroups();
  CscFilterInfo_t const& f = criteria.filter;
  s.locality = f.Type();
  // Fills the slots that belong to the restriction's kind; a search without a restriction takes
  // the default branch and sets none.
  switch (f.Type()) {
    case CscFilterInfo_t::eCity: s.k_first = f.FirstNumber(); break;
    case CscFilterInfo_t::eStateCountry:
      s.k_first = f.FirstNumber();
      s.k_second = f.SecondNumber();
      break;
    case CscFilterInfo_t::eCountry: s.k_second = f.SecondNumber(); break;
    case CscFilterInfo_t::eCountryStateName:
      s.m_text = f.FirstName();
      s.l_text = f.SecondName();
      break;
    case CscFilterInfo_t::eCountryName: s.m_text = f.FirstName(); break;
    default: break;
  }
}

void FeatureSearch_t::ProduceResult(FoundFeature_t*& found, MapDirectory_t const& directory) const {
  if (found == nullptr) found = new FoundFeature_t;
  MDB_mdr_feat_sws_type const& s = Engine();
  found->record = s.current;
  found->type = 0;
  found->subtype = 0;
  // The type comes from the group in which the match was found, not from the feature record. With
  // three groups, current_group 0 to 2 gives a type, while 3 leaves type and subtype at 0.
  if (s.groups != nullptr && s.current_group < s.group_count) {
    found->type = s.groups[s.current_group].group;
    found->subtype = s.groups[s.current_group].subtype;
  }
  directory.GetFeatureInfo(found->record, found->info);
}

// The first call also fills in the city record, which the fallback then uses, so the order
// matters.
std::wstring FoundCity_t::Name(MapDirectory_t const& directory, unsigned int flags) const {
  MDB_mdr_ucity_type city;
  std::wstring name = directory.GetCityInfoAndLabel(record, city, flags);
  if (name.empty()) name = directory.CityLabel(city, flags);
  return name;
}

std::wstring FoundStreet_t::Name(MapDirectory_t const& directory, unsigned int flags) const {
  // The extra flag bits apply to this lookup only; the fallback gets the caller's flags unchanged.
  std::wstring name = directory.GetLabel(info, flags | 0x26);
  if (name.empty()) name = directory.StreetLabel(info, flags);
  return name;
}

std::wstring FoundStreet_t::DisplayName(MapDirectory_t const& directory) const {
  std::wstring name = directory.GetLabel(info, 0x824);
  if (name.empty()) name = directory.StreetLabel(info, 0x824);
  return name;
}

std::wstring FoundPostalCode_t::Name(MapDirectory_t const& directory, unsigned int) const {
  std::wstring name;
  // A record without a label id skips the lookup. An id whose label turns out empty still reaches
  // the fallback below.
  if (info.lbl != kMdbMdrNoLabel) name = directory.GetLabel(info.lbl, 0);
  if (name.empty()) name = directory.PostalCodeLabel(info);
  return name;
}

std::wstring FoundEuroPostalCode_t::Name(MapDirectory_t const& directory, unsigned int) const {
  std::wstring name;
  if (info.lbl != kMdbMdrNoLabel) name = directory.GetLabel(info.lbl, 0);
  if (name.empty()) name = directory.EuroPostalCodeLabel(info);
  return name;
}

std::wstring FoundFeature_t::Name(MapDirectory_t const& directory, unsigned int flags) const {
  if (info.lbl == kMdbMdrNoLabel) return std::wstring();
  return directory.GetLabel(info.lbl, flags);
}

}  // namespace mpl
