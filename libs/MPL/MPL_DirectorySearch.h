// The name searches of a family's search index that run on the index's own spell-finds:
// cities, streets, postal codes, postal-code finder entries (European postal codes) and
// features. Each family has its criteria (what the user typed, with its restrictions), its
// search state (the index's running spell-find state with its own text buffers) and its
// found item; the directory steps the searches. mpl::CscFilterInfo_t is the country, state
// or city restriction that city, street and feature searches carry.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "MDB_MdrCitySpellFind.h"
#include "MDB_MdrFeatureFind.h"
#include "MDB_MdrPostalSpellFind.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreetSpellFind.h"
#include "MDB_MdrStreets.h"
#include "MPL_MdrFilter.h"
#include "MPL_SearchCriteria.h"
#include "WIN_Encoding.h"

namespace mpl {

class MapDirectory_t;

// A country, state or city restriction. The index reads the header (kind, numbers, name
// pointers, reserved bytes) in place; the names point at the record's own buffers.
class CscFilterInfo_t {
 public:
  enum Type_t : uint8_t {
    eNone = 0,
    eCity = 1,           // first number: an index city record
    eStateCountry = 3,   // first number the state, second the country
    eCountry = 4,        // second number: the country
    eCountryStateName = 5,  // first name the country, second the state
    eCountryName = 6,    // first name: the country
  };
  static constexpr std::size_t kNameSize = 151;

  CscFilterInfo_t();
  // Kind 1 (a city) or 4 (a country); any other kind fails an assertion.
  CscFilterInfo_t(Type_t kind, uint32_t number);
  // Kind 3: a state and its country.
  CscFilterInfo_t(uint32_t state, uint32_t country);
  // Kind 5: a country and a state by name (texts in the product's encoding). A name of more
  // than 150 bytes is cut to 150 or fewer, at a character boundary of the encoding.
  CscFilterInfo_t(std::string const& country, std::string const& state,
                  win::StringEncoding_t encoding = win::gcEncodingWindowsLatin1);
  // Kind 6: a country by name.
  explicit CscFilterInfo_t(std::string const& country, win::StringEncoding_t encoding = win::gcEncodingWindowsLatin1);
  CscFilterInfo_t(CscFilterInfo_t const& other);
  CscFilterInfo_t& operator=(CscFilterInfo_t const& other);

  Type_t Type() const { return static_cast<Type_t>(kind); }
  // Same kinds are required (else a failed assertion), as are kinds that carry data.
  bool Equals(CscFilterInfo_t const& other) const;

  uint32_t FirstNumber() const { return firstNumber; }
  uint32_t SecondNumber() const { return secondNumber; }
  char const* FirstName() const { return firstName; }
  char const* SecondName() const { return secondName; }

 private:
  void CopyFrom(CscFilterInfo_t const& other);

  uint8_t kind = 0;
  uint32_t firstNumber = 0;
  uint32_t secondNumber = 0;
  char* secondName = nullptr;
  char* firstName = nullptr;
  uint8_t reserved[16] = {};
  char secondNameBuffer[kNameSize] = {};
  char firstNameBuffer[kNameSize] = {};
};

// The criteria common to the spell-find families: the typed name (upper-cased in the locale,
// in the product's encoding), the maps to search (none: every map) and the search type.
struct DirectoryCriteria_t {
  DirectoryCriteria_t(std::wstring const& typed, win::StringEncoding_t locale, win::StringEncoding_t encoding,
                      std::set<unsigned int> const& maps, SearchType_t type)
      : name(typed, encoding, locale), mapIds(maps.begin(), maps.end()), searchType(type) {}

  CriteriaName_t name;
  std::vector<uint32_t> mapIds;
  SearchType_t searchType;
};

struct CityCriteria_t : DirectoryCriteria_t {
  CityCriteria_t(std::wstring const& typed, CscFilterInfo_t const& restriction, win::StringEncoding_t locale,
                 win::StringEncoding_t encoding, std::set<unsigned int> const& maps, SearchType_t type,
                 bool streetsOnly)
      : DirectoryCriteria_t(typed, locale, encoding, maps, type), filter(restriction), withStreetsOnly(streetsOnly) {}

  CscFilterInfo_t filter;
  bool withStreetsOnly;
};

struct StreetCriteria_t : DirectoryCriteria_t {
  StreetCriteria_t(std::wstring const& typed, win::StringEncoding_t locale, win::StringEncoding_t encoding,
                   std::set<unsigned int> const& maps, SearchType_t type,
                   CscFilterInfo_t const& restriction = CscFilterInfo_t())
      : DirectoryCriteria_t(typed, locale, encoding, maps, type), filter(restriction) {}

  CscFilterInfo_t filter;
};

struct PostalCodeCriteria_t : DirectoryCriteria_t {
  using DirectoryCriteria_t::DirectoryCriteria_t;
};
struct EuroPostalCodeCriteria_t : DirectoryCriteria_t {
  using DirectoryCriteria_t::DirectoryCriteria_t;
};

struct FeatureCriteria_t : DirectoryCriteria_t {
  // The filter's elements are kept in ascending type order.
  FeatureCriteria_t(std::wstring const& typed, win::StringEncoding_t locale, win::StringEncoding_t encoding,
                    MdrFilter_t const& types, CscFilterInfo_t const& restriction, std::set<unsigned int> const& maps,
                    SearchType_t type);
  // Replaces the maps to search.
  void MapSet(std::set<unsigned int> const& maps) { mapIds.assign(maps.begin(), maps.end()); }

  // The wanted groups; each search works on its own copy of them.
  std::vector<MdrFilterElement_t> elements;
  CscFilterInfo_t filter;
};

struct FoundCity_t {
  // The label of the city record's label id, else the label the city has in its map.
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0x800); }

  uint32_t record = 0xFFFFFFFF;
  uint32_t secondValue = 0xFFFFFFFF;
  bool suitableForAddressSearch = false;
};

struct FoundStreet_t {
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  std::wstring DisplayName(MapDirectory_t const& directory) const;

  uint32_t record = 0xFFFFFFFF;
  MDB_mdr_ustreet_type info{};
  uint8_t listKind = 0;   // the list the record number counts in (streets, or a city's list)
  uint8_t blockForm = 0;  // 1 when the city's list is in block form
  MDB_mdr_city_lloc_blk_info_type block{};
};

struct FoundPostalCode_t {
  FoundPostalCode_t() = default;
  FoundPostalCode_t(uint32_t number, uint32_t second, MDB_mdr_upcode_type const& code)
      : record(number), secondNumber(second), info(code) {}
  // The label of the record's label id, else the index's postal-code text; flags unused.
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0); }

  uint32_t record = 0;
  uint32_t secondNumber = 0xFFFFFFFF;
  MDB_mdr_upcode_type info{};
};

struct FoundEuroPostalCode_t {
  FoundEuroPostalCode_t() = default;
  FoundEuroPostalCode_t(uint32_t number, uint32_t second, MDB_mdr_upcode_fndr_type const& finder)
      : record(number), secondNumber(second), info(finder) {}
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0); }

  uint32_t record = 0;
  uint32_t secondNumber = 0xFFFFFFFF;
  MDB_mdr_upcode_fndr_type info{};
};

struct FoundFeature_t {
  FoundFeature_t() = default;
  FoundFeature_t(uint32_t number, uint8_t featureType, uint8_t featureSubtype)
      : record(number), type(featureType), subtype(featureSubtype) {}
  // The label of the record's label id; empty when it has none.
  std::wstring Name(MapDirectory_t const& directory, unsigned int flags) const;
  std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0x802); }

  uint32_t record = 0;
  MDB_mdr_ufeat_type info{};
  uint8_t type = 0;
  uint8_t subtype = 0;
};

// The search states. Each is the index's spell-find state with its own text buffers (a
// copy points at its own); what else the state points to belongs to the criteria, which
// must outlive the walk.
class CitySearch_t
    : public SearchState_t<MDB_mdr_city_sws_type, &MDB_mdr_city_sws_type::name, &MDB_mdr_city_sws_type::state_name,
                           &MDB_mdr_city_sws_type::country_name> {
 public:
  void AcceptCriteria(CityCriteria_t const& criteria, MDB_srt_wa_tag_type const& sortWorkArea);
  void ProduceResult(FoundCity_t*& found) const;
};

class StreetSearch_t : public SearchState_t<MDB_mdr_street_sws_type, &MDB_mdr_street_sws_type::name> {
 public:
  StreetSearch_t();
  void AcceptCriteria(StreetCriteria_t const& criteria, MDB_srt_wa_tag_type const& sortWorkArea);
  void ProduceResult(FoundStreet_t*& found, MapDirectory_t const& directory) const;
};

class PostalCodeSearch_t : public SearchState_t<MDB_mdr_pcode_sws_type, &MDB_mdr_pcode_sws_type::name> {
 public:
  void AcceptCriteria(PostalCodeCriteria_t const& criteria, MDB_srt_wa_tag_type const& sortWorkArea);
  void ProduceResult(FoundPostalCode_t*& found) const;
};

class EuroPostalCodeSearch_t
    : public SearchState_t<MDB_mdr_pcode_fndr_sws_type, &MDB_mdr_pcode_fndr_sws_type::name> {
 public:
  void AcceptCriteria(EuroPostalCodeCriteria_t const& criteria, MDB_srt_wa_tag_type const& sortWorkArea);
  void ProduceResult(FoundEuroPostalCode_t*& found) const;
};

// The index keeps its place in each wanted group in the group's element, so the search
// holds its own copy of the criteria's elements: a copied search (an iterator copied in
// the middle of a walk, or the results walked a second time) goes on from its own place.
class FeatureSearch_t : public SearchState_t<MDB_mdr_feat_sws_type, &MDB_mdr_feat_sws_type::name> {
 public:
  FeatureSearch_t();
  FeatureSearch_t(FeatureSearch_t const& other);
  FeatureSearch_t& operator=(FeatureSearch_t const& other);
  void AcceptCriteria(FeatureCriteria_t const& criteria, MDB_srt_wa_tag_type const& sortWorkArea);
  void ProduceResult(FoundFeature_t*& found, MapDirectory_t const& directory) const;

 private:
  void PointAtGroups();
  std::vector<MdrFilterElement_t> mGroups;
};

}  // namespace mpl
