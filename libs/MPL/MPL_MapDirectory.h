// The search index of a map family, opened per thread: a directory is the family's index
// file with its collation table, read through the engine's search-index work area, and
// everything that searches a family as a whole runs on one. Directories come from a
// process-wide table that holds one per family and thread; no two threads share the engine
// state of one directory. The table and every caller hold a counted reference, so a product
// removal that drops the table's reference leaves a directory in use alive until its last
// user lets go of it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "MDB_Frame.h"
#include "MDB_MdrBloom.h"
#include "MDB_MdrRecords.h"
#include "MPL_AddressSearch.h"
#include "MPL_DirectorySearch.h"
#include "MPL_HostPort.h"
#include "MPL_LandSurveySearch.h"
#include "MPL_MapsDatabase.h"
#include "MPL_MdrMapCache.h"
#include "MPL_RegionSearch.h"

namespace glo {
template <class Item, class Workspace, class Criteria, class Source>
class FoundItems_t;
}  // namespace glo

namespace mpl {

class MapDirectory_t {
 public:
  // Closed, with an empty host handle and no encoding.
  MapDirectory_t();
  // Opened on the index base name of the database; a failure to open propagates.
  MapDirectory_t(unsigned short familyId, MapsDatabase_t const& database, std::wstring const& indexName);
  ~MapDirectory_t();
  MapDirectory_t(MapDirectory_t const&) = delete;
  MapDirectory_t& operator=(MapDirectory_t const&) = delete;

  void Init();
  // Closes, then opens the index (a base name FindAllDirectories lists) with the sort file of
  // the same name, or the database's only sort file; loads the Huffman table and the whole
  // sort file. An engine failure throws MdbException_t.
  void Open(unsigned short familyId, MapsDatabase_t const& database, std::wstring const& indexName);
  // Closes the files, frees the Huffman table; family, database, locale and the sort table
  // in memory are kept until the next Open.
  void Close();

  bool IsOpen() const { return workArea.file != nullptr; }
  MapsDatabase_t const& Database() const { return userHandle.database; }
  MDB_mdr_work_area_type& WorkArea() const { return const_cast<MDB_mdr_work_area_type&>(workArea); }
  MDB_srt_wa_tag_type& SortWorkArea() const { return WorkArea().srt; }
  // Asserts that the directory is open.
  unsigned short FamilyId() const;
  unsigned int MapCount() const { return workArea.map.cnt; }
  bool HasFeatureTable() const { return workArea.feat.cnt != 0; }
  bool HasStreetTable() const {
    return workArea.city_lloc.cnt != 0 || workArea.state_lloc.cnt != 0 || workArea.cntry_lloc.cnt != 0;
  }
  bool HasFeatureCityTable() const;
  bool HasAddressCityTable() const { return workArea.city.cnt != 0; }
  unsigned int StateOldCount() const { return workArea.state.cnt; }
  unsigned int StateAlphaCount() const { return workArea.state_alpha.cnt; }
  unsigned int StateSpellCount() const { return workArea.state_spl.cnt; }
  bool HasStateSpellTable() const { return StateSpellCount() != 0; }
  bool HasStateTable() const { return StateOldCount() != 0 || StateSpellCount() != 0; }
  unsigned int CountryOldCount() const { return workArea.cntry.cnt; }
  unsigned int CountryAlphaCount() const { return workArea.cntry_alpha.cnt; }
  unsigned int CountrySpellCount() const { return workArea.cntry_spl.cnt; }
  bool HasCountrySpellTable() const { return CountrySpellCount() != 0; }
  bool HasCountryTable() const { return CountryOldCount() != 0 || CountrySpellCount() != 0; }
  bool HasPostalCodeTable() const { return workArea.pcode.cnt != 0; }
  bool HasEuroPostalCodeTable() const { return workArea.pcode_fndr.cnt != 0; }
  bool HasLabelTable() const { return workArea.lbl.sz != 0; }
  bool HasPlsTable() const { return workArea.lsurvey[0].cnt != 0; }
  unsigned int PlsStateCount() const { return workArea.lsurvey[0].cnt; }
  bool HasLevelAddressTable() const { return workArea.adr_fmt.cnt != 0; }
  // The encoding of the index's code page, from the collation work area.
  unsigned int Encoding() const;
  // The encoding Open stored; asking before the first Open is a broken precondition.
  unsigned int Locale() const { return locale.Value(); }

  // Record readers: an engine failure throws MdbException_t.
  void GetFeatureInfo(unsigned int record, MDB_mdr_ufeat_type& out) const;
  void GetCityInfo(unsigned int record, MDB_mdr_ucity_type& out) const;
  // The city record and its index label in one engine call (the lists of found cities read
  // their records in order): out as GetCityInfo gives it, and the text that GetLabel(out.lbl,
  // flags) gives when the record has an index label, else empty. Throws as those two do.
  std::wstring GetCityInfoAndLabel(unsigned int record, MDB_mdr_ucity_type& out, unsigned int flags) const;
  void GetStateOldInfo(unsigned int record, MDB_mdr_ustate_type& out) const;
  void GetStateAlphaInfo(unsigned int record, MDB_mdr_ustate_alpha_type& out) const;
  void GetStateSpellInfo(unsigned int record, MDB_mdr_ustate_alpha_spl_type& out) const;
  void GetCountryOldInfo(unsigned int record, MDB_mdr_ucountry_type& out) const;
  void GetCountryAlphaInfo(unsigned int record, MDB_mdr_ucntry_alpha_type& out) const;
  void GetCountrySpellInfo(unsigned int record, MDB_mdr_ucntry_alpha_spl_type& out) const;
  void GetPostalCodeInfo(unsigned int record, MDB_mdr_upcode_type& out) const;
  void GetPlsStateInfo(unsigned int record, MDB_mdr_pls_ustate_type& out) const;
  void GetPlsTownshipInfo(unsigned int record, MDB_mdr_pls_utownship_type& out) const;
  void GetPlsRangeInfo(unsigned int record, MDB_mdr_pls_urange_type& out) const;
  void GetPlsSectionInfo(unsigned int record, MDB_mdr_pls_usection_type& out) const;
  void GetPlsObjectInfo(unsigned int record, MDB_mdr_pls_uobj_type& out) const;
  // False on an engine failure.
  bool GetEuroPostalCodeInfo(unsigned int record, MDB_mdr_upcode_fndr_type& out) const;
  // Entry n of the street table (list kind 0) or of a city's, state's or country's street
  // list, with the block of a city's list in block form.
  void GetStreetInfo(unsigned int record, MDB_mdr_ustreet_type& out, unsigned char kind, unsigned char blockFlag,
                     MDB_mdr_city_lloc_blk_info_type const* block) const;
  // The number of index cities whose name, state and country equal those of the city.
  unsigned int GetCityNumMatches(unsigned int cityRecord) const;
  // Whether addresses can be searched in the city a running city search stands on.
  bool CityIsSuitableForAddressSearch(MDB_mdr_city_sws_type const& state) const;

  // The index labels of the city, state and country of a map's region or city value (the
  // engine's container lookup; its status is not checked, the outputs then stay 0).
  void GetContainerLabelIds(unsigned int mapRecord, unsigned int value, unsigned int& cityLabel,
                            unsigned int& stateLabel, unsigned int& countryLabel) const;
  // The country label of a map's country number (0xFFFF when the lookup delivers none).
  uint16_t GetCountryLabelId(unsigned int mapRecord, unsigned int country) const;

  // Features of the city group, and the first feature of a feature group.
  unsigned int CityFeatureCount() const;
  unsigned int CityFeatureIndex(unsigned int group) const;

  // The map id of a 1-based map record number: MdbException_t for a bad record, Exception_t
  // for a map id of 0.
  unsigned int ConvertMapRNumToId(unsigned int record) const;
  unsigned short ConvertMapIdToRNum(unsigned int mapId) const;
  // Every map id of the index's map table; records that cannot be read are skipped.
  void GetMapIds(std::set<unsigned int>& ids) const;

  // Labels: an index label by its id (empty without a label table); bit 0x800 of the flags
  // title-cases the text.
  std::wstring GetLabel(unsigned int labelId, unsigned int flags) const;
  // A street's label; bit 0x2 asks for the full name built from the street record.
  std::wstring GetLabel(MDB_mdr_ustreet_type street, unsigned int flags) const;
  // The abbreviation, else the title-cased full text.
  std::wstring GetLabelAbbrOrText(unsigned int labelId) const;
  std::wstring StateName(unsigned int labelId, unsigned int flags) const;
  std::wstring CountryName(unsigned int labelId, unsigned int flags) const;
  // A label of one of the family's maps; empty on an engine failure.
  std::wstring GetMapLabel(unsigned int mapRecord, unsigned int labelId, unsigned int flags) const;
  // The same read into a buffer of kLabelSize bytes, in the index's code page: the status.
  unsigned short GetTmapLabelString(char* buffer, unsigned int mapRecord, unsigned int labelId,
                                    unsigned int flags) const;
  static constexpr unsigned int kLabelSize = 151;

  // The callback the engine calls during long searches (kind 1, percent done; 0 cancels).
  // Open clears it.
  void SetSearchProgressCallback(unsigned char (*callback)(unsigned char, unsigned char, void*),
                                 void* context) const;

  // Country and state lists. The index's tables are read once per open directory into
  // tables of names and of abbreviations; the searches run over those. FindCountries and
  // FindStates return every match sorted by name; name kind 16 merges names and
  // abbreviations, any kind but 0, 16 and 128 fails an assertion.
  using CountryItems_t = glo::FoundItems_t<FoundCountry_t, CountrySearch_t, CountryCriteria_t, MapDirectory_t>;
  using StateItems_t = glo::FoundItems_t<FoundState_t, StateSearch_t, StateCriteria_t, MapDirectory_t>;
  std::vector<FoundCountry_t> FindCountries(CountryCriteria_t const& criteria) const;
  std::vector<FoundState_t> FindStates(StateCriteria_t const& criteria) const;
  // The steps of one search as a found-items range drives them: the first gives a new item
  // or null, the next refills the item or frees it and sets it to null. A closed directory
  // fails an assertion.
  FoundCountry_t* FindFirstCountry(CountrySearch_t& search, CountryCriteria_t const& criteria);
  void FindNextCountry(FoundCountry_t*& found, CountrySearch_t& search);
  FoundState_t* FindFirstState(StateSearch_t& search, StateCriteria_t const& criteria);
  void FindNextState(FoundState_t*& found, StateSearch_t& search);
  // 0 with the search state on the entry found, 3 when there is none (or no more).
  unsigned SplfndNearestCountry(MDB_mdr_country_sws_type& state) const;
  unsigned SplfndNextCountry(MDB_mdr_country_sws_type& state) const;
  unsigned SplfndNearestState(MDB_mdr_state_sws_type& state) const;
  unsigned SplfndNextState(MDB_mdr_state_sws_type& state) const;
  // Fill the cached tables from the spelling table when the index has one (names in its
  // order, abbreviations sorted), else from the old table (both sorted, repeats dropped).
  void BuildCountryTables() const;
  void BuildStateTables() const;
  // The label of an entry of the alphabetical country (state) list, from the map holding it.
  std::wstring CountryLabel(unsigned int alphaRecord, unsigned int flags) const;
  std::wstring StateLabel(unsigned int alphaRecord, unsigned int flags) const;

  // Cities, streets, postal codes, postal-code finder entries and features by typed name,
  // on the index's spell-finds. The first step throws SearchException_t when the index
  // fails (nothing found gives an empty range); a next step's failure other than "no more"
  // or a cancel throws the map-engine exception and leaves the item. A closed directory
  // fails an assertion.
  using CityItems_t = glo::FoundItems_t<FoundCity_t, CitySearch_t, CityCriteria_t, MapDirectory_t>;
  using StreetItems_t = glo::FoundItems_t<FoundStreet_t, StreetSearch_t, StreetCriteria_t, MapDirectory_t>;
  using PostalCodeItems_t =
      glo::FoundItems_t<FoundPostalCode_t, PostalCodeSearch_t, PostalCodeCriteria_t, MapDirectory_t>;
  using EuroPostalCodeItems_t =
      glo::FoundItems_t<FoundEuroPostalCode_t, EuroPostalCodeSearch_t, EuroPostalCodeCriteria_t, MapDirectory_t>;
  using FeatureItems_t = glo::FoundItems_t<FoundFeature_t, FeatureSearch_t, FeatureCriteria_t, MapDirectory_t>;
  CityItems_t FindCities(CityCriteria_t const& criteria) const;
  StreetItems_t FindStreets(StreetCriteria_t const& criteria) const;
  PostalCodeItems_t FindPostalCodes(PostalCodeCriteria_t const& criteria) const;
  EuroPostalCodeItems_t FindEuroPostalCodes(EuroPostalCodeCriteria_t const& criteria) const;
  FeatureItems_t FindFeatures(FeatureCriteria_t const& criteria) const;
  FoundCity_t* FindFirstCity(CitySearch_t& search, CityCriteria_t const& criteria);
  void FindNextCity(FoundCity_t*& found, CitySearch_t& search);
  FoundStreet_t* FindFirstStreet(StreetSearch_t& search, StreetCriteria_t const& criteria);
  void FindNextStreet(FoundStreet_t*& found, StreetSearch_t& search);
  FoundPostalCode_t* FindFirstPostalCode(PostalCodeSearch_t& search, PostalCodeCriteria_t const& criteria);
  void FindNextPostalCode(FoundPostalCode_t*& found, PostalCodeSearch_t& search);
  FoundEuroPostalCode_t* FindFirstEuroPostalCode(EuroPostalCodeSearch_t& search,
                                                 EuroPostalCodeCriteria_t const& criteria);
  void FindNextEuroPostalCode(FoundEuroPostalCode_t*& found, EuroPostalCodeSearch_t& search);
  FoundFeature_t* FindFirstFeature(FeatureSearch_t& search, FeatureCriteria_t const& criteria);
  void FindNextFeature(FoundFeature_t*& found, FeatureSearch_t& search);
  // The 1-based feature-group record of the first city-group feature found for the name, 0
  // when there is none.
  unsigned int CityGroupIndexForString(std::wstring const& name) const;
  // Labels of index records, as stored in their maps (empty when unreadable).
  std::wstring CityLabel(MDB_mdr_ucity_type const& city, unsigned int flags) const;
  // The city record is read first; an unreadable one throws the map-engine exception.
  std::wstring CityLabel(unsigned int cityRecord, unsigned int flags) const;
  std::wstring StreetLabel(MDB_mdr_ustreet_type const& street, unsigned int flags) const;
  // The index's texts of a postal code and of a finder entry; empty when unreadable.
  std::wstring PostalCodeLabel(MDB_mdr_upcode_type const& code) const;
  std::wstring EuroPostalCodeLabel(MDB_mdr_upcode_fndr_type const& finder) const;

  // Land-survey walks: the survey states, then the townships of a state, the ranges of a
  // township and the sections of a range. A parent record 0 finds nothing; the index's
  // "none" for a parent's block finds nothing, any other failure throws SearchException_t
  // with the parent's number. A closed directory fails an assertion.
  using PlsStateItems_t = glo::FoundItems_t<FoundPlsState_t, PlsStateSearch_t, PlsStateCriteria_t, MapDirectory_t>;
  using PlsTownshipItems_t =
      glo::FoundItems_t<FoundPlsTownship_t, PlsTownshipSearch_t, PlsTownshipCriteria_t, MapDirectory_t>;
  using PlsRangeItems_t = glo::FoundItems_t<FoundPlsRange_t, PlsRangeSearch_t, PlsRangeCriteria_t, MapDirectory_t>;
  using PlsSectionItems_t =
      glo::FoundItems_t<FoundPlsSection_t, PlsSectionSearch_t, PlsSectionCriteria_t, MapDirectory_t>;
  PlsStateItems_t FindPlsStates(PlsStateCriteria_t const& criteria) const;
  PlsTownshipItems_t FindPlsTownships(PlsTownshipCriteria_t const& criteria) const;
  PlsRangeItems_t FindPlsRanges(PlsRangeCriteria_t const& criteria) const;
  PlsSectionItems_t FindPlsSections(PlsSectionCriteria_t const& criteria) const;
  using PlsAreaItems_t = glo::FoundItems_t<FoundPlsArea_t, PlsAreaSearch_t, PlsAreaCriteria_t, MapDirectory_t>;
  PlsAreaItems_t FindPlsAreas(PlsAreaCriteria_t const& criteria) const;
  FoundPlsState_t* FindFirstPlsState(PlsStateSearch_t& search, PlsStateCriteria_t const& criteria);
  void FindNextPlsState(FoundPlsState_t*& found, PlsStateSearch_t& search);
  FoundPlsTownship_t* FindFirstPlsTownship(PlsTownshipSearch_t& search, PlsTownshipCriteria_t const& criteria);
  void FindNextPlsTownship(FoundPlsTownship_t*& found, PlsTownshipSearch_t& search);
  FoundPlsRange_t* FindFirstPlsRange(PlsRangeSearch_t& search, PlsRangeCriteria_t const& criteria);
  void FindNextPlsRange(FoundPlsRange_t*& found, PlsRangeSearch_t& search);
  FoundPlsSection_t* FindFirstPlsSection(PlsSectionSearch_t& search, PlsSectionCriteria_t const& criteria);
  void FindNextPlsSection(FoundPlsSection_t*& found, PlsSectionSearch_t& search);
  FoundPlsArea_t* FindFirstPlsArea(PlsAreaSearch_t& search, PlsAreaCriteria_t const& criteria);
  void FindNextPlsArea(FoundPlsArea_t*& found, PlsAreaSearch_t& search);

  // House addresses and street crossings across the family's maps. The first step finds
  // every result at once (at most 50, best first) and finishes the addresses' positions in
  // their maps; the next steps hand them out. A failed engine search, a street in none of the
  // maps searched or map files gone unreachable give an empty range. A closed directory or a
  // search object without result records fails an assertion; a count too wide for the
  // engine throws OutOfRange_t.
  using AddressItems_t = glo::FoundItems_t<MDB_mdr_ainfo_type, AddressSearch_t, AddressCriteria_t, MapDirectory_t>;
  using EuroAddressItems_t =
      glo::FoundItems_t<MDB_mdr_ainfo_type, AddressSearch_t, EuroAddressCriteria_t, MapDirectory_t>;
  using IntersectionItems_t =
      glo::FoundItems_t<MDB_mdr_iinfo_type, IntersectionSearch_t, IntersectionCriteria_t, MapDirectory_t>;
  AddressItems_t FindAddresses(AddressCriteria_t const& criteria) const;
  EuroAddressItems_t FindEuroAddresses(EuroAddressCriteria_t const& criteria) const;
  IntersectionItems_t FindIntersections(IntersectionCriteria_t const& criteria) const;
  MDB_mdr_ainfo_type* FindFirstAddress(AddressSearch_t& search, AddressCriteria_t const& criteria);
  MDB_mdr_ainfo_type* FindFirstEuroAddress(AddressSearch_t& search, EuroAddressCriteria_t const& criteria);
  void FindNextAddress(MDB_mdr_ainfo_type*& found, AddressSearch_t& search);
  MDB_mdr_iinfo_type* FindFirstIntersection(IntersectionSearch_t& search, IntersectionCriteria_t const& criteria);
  void FindNextIntersection(MDB_mdr_iinfo_type*& found, IntersectionSearch_t& search);
  // Places each found address: a point address on its side's point, any other 512
  // semicircles off its road to its side, read from the map it lies in (reopened only when
  // the map changes). False when a map read fails.
  bool ProcessAddressResults(AddressSearch_t& search) const;
  // The place, text, region name, product and open map of a postal-code finder record;
  // false when the index or the map cannot read it.
  bool FindEuroPostalCodePosition(unsigned int finderRecord, EuroPostalCodePosition_t& position) const;

  // The map table as the search-index map cache reads it.
  MdrMapTableIntf_t const& MapTable() const { return mapTable; }

 private:
  // Answers the map cache from the directory it belongs to.
  class MapTable_t : public MdrMapTableIntf_t {
   public:
    explicit MapTable_t(MapDirectory_t const& directory) : mDirectory(directory) {}
    unsigned short FamilyId() const override;
    bool MapIdOfRecord(unsigned int recordNumber, unsigned int& mapId) const override;

   private:
    MapDirectory_t const& mDirectory;
  };

  std::wstring ReadLabel(unsigned char kind, void const* record, unsigned int flags) const;
  // The first found address after the engine's search gave status: null unless it and the
  // placing of the results succeeded.
  MDB_mdr_ainfo_type* FirstAddress(unsigned status, AddressSearch_t& search);

  // The engine work area comes first: a directory is passed where the engine expects it.
  MDB_mdr_work_area_type workArea;
  MDB_user_hndl_type_struct userHandle;
  glo::Optional_t<unsigned int> locale;
  std::vector<uint8_t> sortTable;
  std::vector<uint8_t> huffmanTable;
  MapTable_t mapTable{*this};
  // The cached country and state tables; Close empties them.
  mutable std::vector<FoundCountry_t> countriesByName;
  mutable std::vector<FoundCountry_t> countriesByAbbreviation;
  mutable std::vector<FoundState_t> statesByName;
  mutable std::vector<FoundState_t> statesByAbbreviation;
};

using MapDirectoryPtr_t = std::shared_ptr<MapDirectory_t>;

// The calling thread's directory of the family (never null): a closed one of family 0 when
// the family is unknown or its index cannot be opened. The caller's reference keeps it
// alive after its product is removed.
MapDirectoryPtr_t MapDirectory(unsigned short familyId);
// The directory of the family in the product id's upper 16 bits.
MapDirectoryPtr_t MapDirectory(unsigned int productId);
// Whether the product's family has an installed search index and map index to search.
bool MapDirectorySearchSupported(unsigned int productId);

}  // namespace mpl
