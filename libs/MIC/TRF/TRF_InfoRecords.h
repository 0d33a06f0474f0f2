// The info records of the traffic file: a location info record (labels, references to an
// area, a road and two locations, the map infos), a road info record (three references,
// up to five label lists, a parent road) and an area info record (corners, labels, parent).
#pragma once

#include <cstdint>
#include <vector>

#include "TRF_Reader.h"

namespace trf {

class LocationRecord_t;
class RoadRecord_t;
class AreaRecord_t;

class InfoTableRecord_t : public InfoRecordBase_t {
 public:
  void Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, LocationRecord_t const& location, LabelSet_t& set);
  // Drops the map infos of unselected maps and numbers the rest among the selected ids.
  void StripUnneededMapLocs(std::vector<uint32_t> const& old_ids, std::vector<uint32_t> const& selected);
  void Write(BitBuffer_t& bits, uint32_t position, trf_pckd_trf_hdr_type const& new_hdr, uint32_t location_count,
             uint32_t road_count, uint32_t area_count, uint32_t map_count, bool index_shift);

  uint32_t area_ref = kNone;
  uint32_t road_ref = kNone;
  uint32_t pos_loc_ref = kNone;
  uint32_t neg_loc_ref = kNone;
  MapInfoList_t map_infos;
  LabelList_t labels;
  uint8_t label_lang_code = 0;
  uint16_t map_info_flags = 0;
  uint8_t map_info_size_ext = 0;
  uint16_t country_index = 0;
  AreaRecord_t* area = nullptr;
  RoadRecord_t* road = nullptr;
  LocationRecord_t* pos_loc = nullptr;
  LocationRecord_t* neg_loc = nullptr;
};

class InfoTableRoadRecord_t : public InfoRecordBase_t {
 public:
  // A road's main label, which may be a pair of strings.
  class RoadMainLabelLang_t : public LabelLang_t {
   public:
    using LabelLang_t::LabelLang_t;
    void CopyLabelTo(TRF_wa_type* wa, TRF_Writer_t& writer, trf_pckd_trf_hdr_type const& new_hdr) override;

    bool is_pair = false;
  };

  void Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, RoadRecord_t const& road, LabelSet_t& set);
  void Write(BitBuffer_t& bits, uint32_t position, uint32_t location_count, uint32_t road_count,
             trf_pckd_trf_hdr_type const& new_hdr);

  uint32_t pos_road_ref = kNone;
  uint32_t neg_road_ref = kNone;
  uint32_t loc_ref = kNone;
  uint8_t main_lang_code = 0;
  LabelList_t main_labels;
  uint8_t labels_2_lang_code = 0;
  LabelList_t labels_2;
  uint8_t labels_3_lang_code = 0;
  LabelList_t labels_3;
  RoadRecord_t* pos_road = nullptr;
  RoadRecord_t* neg_road = nullptr;
  LocationRecord_t* location = nullptr;
  uint8_t ext_flags = 0;
  uint32_t parent_road_ref = kNone;
  RoadRecord_t* parent_road = nullptr;
  uint8_t labels_4_lang_code = 0;
  LabelList_t labels_4;
  uint8_t labels_5_lang_code = 0;
  LabelList_t labels_5;
  uint32_t ex2_flags = 0;
};

class InfoTableAreaRecord_t : public InfoRecordBase_t {
 public:
  void Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, AreaRecord_t const& area, LabelSet_t& set);
  void Write(BitBuffer_t& bits, uint32_t position, trf_pckd_trf_hdr_type const& new_hdr,
             trf_cntry_tbl_rec_type const& new_country);

  uint32_t nec_lat = 0, nec_lon = 0, sec_lat = 0, sec_lon = 0;
  uint8_t label_lang_code = 0;
  LabelList_t labels;
  uint32_t parent_ref = 0;
  // The parent area once the trimmer has resolved parent_ref (not owned); its new index is
  // written, since the new area table is ordered by location id, not as the source's.
  AreaRecord_t* parent = nullptr;
};

}  // namespace trf
