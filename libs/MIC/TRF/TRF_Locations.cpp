#include "TRF_Locations.h"

#include "TRF_InfoRecords.h"

namespace trf {

void LocationBase_t::InitBase(TRF_wa_type* wa, uint32_t table, uint16_t record_size, uint32_t count, uint32_t index,
                              uint32_t width, char const* range_message, char const* init_message, BitReader_t& bits) {
  uint64_t const at = uint64_t{wa->location_data_offset} + table + uint64_t{index} * record_size;
  TRF_ASSERT(index < count && at <= 0xFFFFFFFFu, range_message);
  TRF_ASSERT(bits.Init(wa->file, static_cast<uint32_t>(at)), init_message);
  uint32_t id = 0;
  TRF_ASSERT(bits.Fetch(16, id), "Can't get location id for location record");
  location_id = static_cast<uint16_t>(id);
  info_offset = 0;
  TRF_ASSERT(bits.Fetch(8 * width, info_offset), "Can't get info_offset for location record");
}

void LocationBase_t::Write(BitBuffer_t& bits, uint32_t table_offset, uint32_t width,
                           trf_pckd_trf_hdr_type const& new_hdr) const {
  uint32_t const at = GetNewInfoOff();
  TRF_ASSERT(at != kNone, "Invalid location returned by GetNewInfoOff in location base");
  uint32_t const offset = at - table_offset - new_hdr.info_tbl_off;
  TRF_ASSERT(TRF_Reader_t::GetRequiredBytes(offset) <= width, "Location info offset does not fit in required byte size!");
  bits.append_value(location_id, 16);
  AppendBytes(bits, offset, width);
  AlignBits(bits);
}

void LocationRecord_t::Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, uint32_t index) {
  BitReader_t bits;
  InitBase(wa, country.point_offset, country.point_record_size, country.point_count, index,
           (country.offset_widths & 3u) + 1, "Offset out of range while reading point location record",
           "Failed to initialize bit buffer while reading location record", bits);
  TRF_ASSERT(bits.Fetch(country.info_coordinate_bits, coord_1) && bits.Fetch(country.info_coordinate_bits, coord_2),
             "Can't get position for location record");
}

void LocationRecord_t::Write(BitBuffer_t& bits, trf_cntry_tbl_rec_type const& new_country,
                             trf_pckd_trf_hdr_type const& new_hdr) const {
  uint32_t const offset = info->GetRecordLoc() - new_country.point_info_offset - new_hdr.info_tbl_off;
  uint32_t const width = (new_country.offset_widths & 3u) + 1;
  TRF_ASSERT(TRF_Reader_t::GetRequiredBytes(offset) <= width,
             "Location record info offset does not fit into calculated offset size!");
  bits.append_value(location_id, 16);
  AppendBytes(bits, offset, width);
  bits.append_value(coord_1, new_country.info_coordinate_bits);
  bits.append_value(coord_2, new_country.info_coordinate_bits);
  AlignBits(bits);
}

void RoadRecord_t::Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, uint32_t index) {
  BitReader_t bits;
  InitBase(wa, country.road_offset, country.road_record_size, country.road_count, index,
           ((country.offset_widths >> 2) & 3u) + 1, "Offset out of range while reading road record",
           "Failed to initialize bit buffer while reading road loc record", bits);
}

uint32_t RoadRecord_t::GetNewInfoOff() const {
  TRF_ASSERT(info != nullptr, "NULL info pointer used in RoadRecord");
  return info->GetRecordLoc();
}

void AreaRecord_t::Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, uint32_t index) {
  BitReader_t bits;
  InitBase(wa, country.area_offset, country.area_record_size, country.area_count, index,
           ((country.offset_widths >> 4) & 3u) + 1, "Country record offset is out of range",
           "Failed to initialize bit buffer while reading area loc record", bits);
}

uint32_t AreaRecord_t::GetNewInfoOff() const { return info != nullptr ? info->GetRecordLoc() : kNone; }

}  // namespace trf
