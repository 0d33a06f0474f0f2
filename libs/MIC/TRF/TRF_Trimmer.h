// Cuts a traffic file down to the maps of a map image: keeps the point locations with a map
// info on a selected map and every location, road and area they refer to, renumbers them
// and writes the smaller file, which the engine reads as it reads a full one. Runs on the
// caller's thread; a progress callback may stop it (trf::Abort_t).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TRF_InfoRecords.h"
#include "TRF_Locations.h"
#include "TRF_Reader.h"

namespace trf {

// (percent, callback data) -> false to stop.
using ProgressCallback_t = bool (*)(uint8_t percent, void* data);

// Countries by their 4-bit, then 6-bit, then 8-bit code field.
struct CountryLessThan_t {
  bool operator()(trf_cntry_tbl_rec_type const& a, trf_cntry_tbl_rec_type const& b) const {
    if (a.country_code != b.country_code) return a.country_code < b.country_code;
    if (a.location_table_number != b.location_table_number) return a.location_table_number < b.location_table_number;
    return a.extended_country_code < b.extended_country_code;
  }
};

class Trimmer_t {
 public:
  explicit Trimmer_t(TRF_wa_type* wa);
  virtual ~Trimmer_t() = default;

  // The estimated size in bytes of the file trimmed to these maps.
  uint32_t EstimateSize(std::vector<uint32_t> const& ids);
  void GetMapIds(std::vector<uint32_t>& ids);
  // Writes the trimmed file at the path, or sets is_empty and writes nothing.
  void TrimTrf(std::wstring const& path, std::vector<uint32_t> const& ids, ProgressCallback_t callback,
               void* callback_data);

  TRF_wa_type* wa;
  bool is_empty = false;
};

class TRF_TrimmerBackEnd_t {
 public:
  // A reference still to be resolved; exactly one owner is set.
  struct DelayedOffsetTraversal {
    uint32_t index = 0;
    uint8_t kind = 0;
    InfoTableRecord_t* loc_info = nullptr;
    InfoTableRoadRecord_t* road_info = nullptr;
  };
  using Stack_t = std::vector<DelayedOffsetTraversal>;
  using Country_t = trf_cntry_tbl_rec_type;
  using Ids_t = std::vector<uint32_t>;
  // (offset within the info table, map id) of each group, in ascending offset.
  using GroupStarts_t = std::vector<std::pair<uint32_t, uint32_t>>;

  explicit TRF_TrimmerBackEnd_t(TRF_wa_type* wa);
  virtual ~TRF_TrimmerBackEnd_t();
  TRF_TrimmerBackEnd_t(TRF_TrimmerBackEnd_t const&) = delete;
  TRF_TrimmerBackEnd_t& operator=(TRF_TrimmerBackEnd_t const&) = delete;

  // The selected ids are sorted; they are shortened in place to those in the map table.
  void Trim(std::wstring const& path, Ids_t& selected, ProgressCallback_t callback, void* callback_data);

  TRF_wa_type* wa;
  std::map<Country_t, std::set<LocationRecord_t*, LocLessThan_t>, CountryLessThan_t> locations;
  std::map<Country_t, std::set<AreaRecord_t*, LocLessThan_t>, CountryLessThan_t> areas;
  std::map<Country_t, std::set<RoadRecord_t*, LocLessThan_t>, CountryLessThan_t> roads;
  std::map<uint32_t, std::vector<InfoTableRecord_t*>> loc_info_groups;
  std::map<Country_t, std::vector<InfoTableRoadRecord_t*>, CountryLessThan_t> road_infos;
  std::map<Country_t, std::vector<InfoTableAreaRecord_t*>, CountryLessThan_t> area_infos;
  // The area held for each (source country index, source area index): not owned.
  std::map<std::pair<uint16_t, uint32_t>, AreaRecord_t*> area_at;
  LabelSet_t labels;
  std::vector<Country_t> new_countries;
  void* progress_data = nullptr;
  ProgressCallback_t progress_cb = nullptr;
  uint32_t progress_total = 0;
  uint32_t progress_done = 0;
  bool is_empty = false;

 private:
  void InitProgressMeter();
  void UpdateProgress(uint32_t units);
  void CleanUpTrimMapList(Ids_t const& old_ids, Ids_t& selected);
  void GetAllNeededRecords(Ids_t const& old_ids, Ids_t const& selected);
  void GetNeededRecords(Country_t const& country, uint32_t index, Ids_t const& old_ids, Ids_t const& selected,
                        Stack_t& stack);
  static bool NeedLocation(InfoTableRecord_t const& info, Ids_t const& old_ids, Ids_t const& selected);
  static uint32_t GetReferenceMapId(InfoTableRecord_t const& info, Ids_t const& old_ids);
  LocationRecord_t* GetLocationRecord(Country_t const& country, uint32_t index, Ids_t const& old_ids,
                                      Ids_t const& selected, Stack_t& stack);
  RoadRecord_t* GetRoadRecord(Country_t const& country, uint32_t index, Stack_t& stack);
  AreaRecord_t* GetAreaRecord(Country_t const& country, uint32_t index);
  static void PushReferences(InfoTableRecord_t* info, Stack_t& stack);
  void CreateCountryTableList();
  void SetLocationIndices();
  Country_t& FindNewCountryRec(uint16_t country_index);
  void WriteTables(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr, Ids_t const& selected);
  void WriteLabelTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr);
  void WriteInfoTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr, GroupStarts_t& starts, Ids_t const& selected);
  void WriteLocationTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr);
  void WriteMapTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr, GroupStarts_t const& starts,
                     Ids_t const& selected);
  void WriteCountryTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr);
  void FreeTrimMemory();
  template <class Map>
  static void DeleteMapPtrs(Map& map) {
    for (auto& [key, records] : map) {
      for (auto* record : records) delete record;
    }
    map.clear();
  }
};

}  // namespace trf
