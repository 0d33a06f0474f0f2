// The records of the location section: per country a table of point locations, one of roads
// and one of areas, each record a 16-bit location id and the offset of its info record; a
// point location also has a position.
#pragma once

#include <cstdint>

#include "TRF_Reader.h"

namespace trf {

class InfoTableRecord_t;
class InfoTableRoadRecord_t;
class InfoTableAreaRecord_t;

class LocationBase_t {
 public:
  LocationBase_t() = default;
  virtual ~LocationBase_t() = default;
  LocationBase_t(LocationBase_t const&) = delete;
  LocationBase_t& operator=(LocationBase_t const&) = delete;
  // The file position of the record's info record in the new file; kNone when there is none.
  virtual uint32_t GetNewInfoOff() const { return kNone; }
  // Appends a road or area record.
  void Write(BitBuffer_t& bits, uint32_t table_offset, uint32_t width, trf_pckd_trf_hdr_type const& new_hdr) const;

  uint16_t location_id = 0;
  uint32_t info_offset = 0;
  uint32_t new_index = 0;

 protected:
  // Reads the id and the info offset of record `index` of a table (file position `table`).
  void InitBase(TRF_wa_type* wa, uint32_t table, uint16_t record_size, uint32_t count, uint32_t index,
                uint32_t width, char const* range_message, char const* init_message, BitReader_t& bits);
};

class LocationRecord_t : public LocationBase_t {
 public:
  void Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, uint32_t index);
  void Write(BitBuffer_t& bits, trf_cntry_tbl_rec_type const& new_country, trf_pckd_trf_hdr_type const& new_hdr) const;

  uint32_t coord_1 = 0;
  uint32_t coord_2 = 0;
  InfoTableRecord_t* info = nullptr;
};

class RoadRecord_t : public LocationBase_t {
 public:
  void Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, uint32_t index);
  uint32_t GetNewInfoOff() const override;

  InfoTableRoadRecord_t* info = nullptr;
};

class AreaRecord_t : public LocationBase_t {
 public:
  void Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, uint32_t index);
  uint32_t GetNewInfoOff() const override;

  InfoTableAreaRecord_t* info = nullptr;
};

// One entry per location id.
struct LocLessThan_t {
  bool operator()(LocationBase_t const* a, LocationBase_t const* b) const { return a->location_id < b->location_id; }
};

}  // namespace trf
