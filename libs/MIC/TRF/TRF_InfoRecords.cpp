/*
 * Reads the location, road and area info records of a source file and writes them again with the
 * field widths of the new one. Each Init follows an offset to a flags byte, then reads the
 * optional parts that the flags announce, in a fixed order. Write emits the same parts in the same
 * order, so a change to one side needs the matching change on the other. In between, the old
 * indexes must be resolved to linked records with their new_index set, because Write takes new
 * numbers from those. Each Write also notes its position in record_loc.
 */
#include "TRF_InfoRecords.h"

#include <algorithm>

#include "TRF_Locations.h"
#include "TRF_Writer.h"

namespace trf {

namespace trf_info_records {

// A reference into a table of `count` records, in as many bytes as the count needs.
void AppendIndex(BitBuffer_t& bits, uint32_t index, uint32_t count) {
  // count must be that of the output table, since a reader works out the width from the count
  // rather than from the record.
  AppendBytes(bits, index, TRF_Reader_t::GetRequiredBytes(count));
}

// Positions the reader at an info record and reads its flags byte.
void Start(TRF_wa_type* wa, uint32_t table_offset, uint32_t info_offset, char const* range_message,
           char const* flags_message, BitReader_t& bits, uint8_t& flags) {
  // The sum is made in 64 bits so that a large offset cannot wrap round and pass the range check.
  // Only the start of the record is checked here, not its length.
  uint64_t const at = uint64_t{wa->info_data_offset} + table_offset + info_offset;
  TRF_ASSERT(at < uint64_t{wa->info_data_offset} + wa->info_data_size, range_message);
  TRF_ASSERT(bits.Init(wa->file, static_cast<uint32_t>(at)),
             "Failed to initialize bit buffer while reading location info record");
  TRF_ASSERT(bits.FetchByte(flags), flags_message);
}

// An absent reference takes no bytes and gives kNone, so calls must follow the order of the fields
// in the record.
uint32_t ReadRef(BitReader_t& bits, bool present, uint32_t count) {
  return present ? TRF_Reader_t::ReadVariableLengthRecordNum(bits, count) : kNone;
}

}  // namespace trf_info_records

namespace tir = trf_info_records;

void InfoTableRecord_t::Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, LocationRecord_t const& location,
                             LabelSet_t& set) {
  country_index = country.index;
  BitReader_t bits;
  tir::Start(wa, country.point_info_offset, location.info_offset, "Offset out of range while reading info table record",
             "Can't read flags for location info record", bits, flags);
  // The flags decide which references are stored. With flags 0x14 the area comes first and the
  // positive location next, while the road and negative location become kNone.
  area_ref = tir::ReadRef(bits, flags & 0x04u, country.area_count);
  road_ref = tir::ReadRef(bits, flags & 0x08u, country.road_count);
  pos_loc_ref = tir::ReadRef(bits, flags & 0x10u, country.point_count);
  neg_loc_ref = tir::ReadRef(bits, flags & 0x20u, country.point_count);
  if (flags & 0x01u) {
    TRF_Reader_t::ReadLabelLangRecords(wa, bits, label_lang_code, labels, set, TRF_Reader_t::kPlainLabel, true);
  }
  if (flags & 0x02u) {
    // The stored size is read only to move past it; Write works it out again from the new header.
    uint16_t record_size = 0;
    TRF_Reader_t::ReadMapInfoRecords(wa, bits, map_info_flags, map_info_size_ext, record_size, map_infos);
  }
}

// The selected ids are sorted ascending; a map info takes the first position of its id.
void InfoTableRecord_t::StripUnneededMapLocs(std::vector<uint32_t> const& old_ids, std::vector<uint32_t> const& selected) {
  // Each map_index picks an id from old_ids, and the id's position in selected becomes the new
  // index. With old_ids {70, 20, 50} and selected {20, 50}, index 2 becomes 1 and index 0 is
  // dropped.
  MapInfoList_t kept;
  for (auto info : map_infos) {
    // An index beyond old_ids has no id to look up, so its entry is dropped as well.
    if (info.map_index >= old_ids.size()) continue;
    auto const at = std::lower_bound(selected.begin(), selected.end(), old_ids[info.map_index]);
    if (at == selected.end() || *at != old_ids[info.map_index]) continue;
    info.new_map_index = static_cast<uint32_t>(at - selected.begin());
    kept.push_back(info);
  }
  map_infos.swap(kept);
  // same stays true for an empty list, where the loop never reaches front().
  bool same = true;
  for (auto const& info : map_infos) same = same && info.new_map_index == map_infos.front().new_map_index;
  // With no map info left the presence bit must go too, or a reader would expect a block that
  // Write leaves out.
  if ((flags & 0x02u) && map_infos.empty()) flags = static_cast<uint8_t>(flags & ~0x02u);
  // Bit 0 is cleared once all remaining entries share one map. It is never set here, so entries on
  // different maps keep the source's value.
  if (same) map_info_flags = static_cast<uint16_t>(map_info_flags & ~1u);
}

void InfoTableRecord_t::Write(BitBuffer_t& bits, uint32_t position, trf_pckd_trf_hdr_type const& new_hdr,
                              uint32_t location_count, uint32_t road_count, uint32_t area_count, uint32_t map_count,
                              bool index_shift) {
  record_loc = position;
  // The flags go out unchanged, so the caller must have linked a record for each reference bit
  // that is set.
  bits.append_value(flags, 8);
  if ((flags & 0x04u) && area != nullptr) {
    TRF_ASSERT(area->new_index < area_count, "Area index is out of range!");
    tir::AppendIndex(bits, area->new_index, area_count);
  }
  if ((flags & 0x08u) && road != nullptr) {
    TRF_ASSERT(road->new_index < road_count, "Road index is out of range!");
    tir::AppendIndex(bits, road->new_index, road_count);
  }
  if ((flags & 0x10u) && pos_loc != nullptr) {
    TRF_ASSERT(pos_loc->new_index < location_count, "Positive location ref record index is out of range!");
    tir::AppendIndex(bits, pos_loc->new_index, location_count);
  }
  if ((flags & 0x20u) && neg_loc != nullptr) {
    TRF_ASSERT(neg_loc->new_index < location_count, "Negative location ref record index is out of range!");
    tir::AppendIndex(bits, neg_loc->new_index, location_count);
  }
  if (flags & 0x01u) TRF_Writer_t::WriteLabelLangRecs(bits, label_lang_code, labels, new_hdr, true);
  if ((flags & 0x02u) && !map_infos.empty()) {
    // All entries share map_info_flags, so the size of the first stands for the rest.
    uint32_t const z = map_infos.front().GetMapInfoSize(map_info_flags, new_hdr, map_count);
    // Bits 11-14 hold the size less 1 for sizes 1 to 15, and the value 15 announces an extra byte
    // with the size less 16. Size 5 stores 4 and no extra byte; size 20 stores 15 and then 4.
    if (z - 1 > 14) {
      map_info_flags = static_cast<uint16_t>(map_info_flags | 0x7800u);
      map_info_size_ext = static_cast<uint8_t>(z - 16);
    } else {
      map_info_flags = static_cast<uint16_t>((map_info_flags & ~0x7800u) | (z - 1) << 11);
    }
    bits.append_value(map_info_flags, 16);
    if (((map_info_flags >> 11) & 0xFu) == 15) bits.append_value(map_info_size_ext, 8);
    for (std::size_t i = 0; i < map_infos.size(); ++i) {
      // One bit ahead of each entry marks the last, so three entries get 0, 0 and 1. No count is
      // stored.
      bits.append_value(i + 1 == map_infos.size() ? 1 : 0, 1);
      map_infos[i].Write(bits, map_info_flags, map_count, index_shift, new_hdr);
    }
  }
}

void InfoTableRoadRecord_t::Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, RoadRecord_t const& road,
                                 LabelSet_t& set) {
  BitReader_t bits;
  tir::Start(wa, country.road_info_offset, road.info_offset, "Offset out of range while reading in road info record",
             "Can't read flags for road info record", bits, flags);
  // Without header flag bit 0 the references are stored as index + 2.
  uint32_t const bias = (wa->flags & 1u) ? 0 : 2;
  // With a bias of 2 a stored 7 means index 5. Write adds no bias, so its references read back
  // correctly only under a header with bit 0 set.
  auto ref = [&](bool present, uint32_t count) {
    return present ? TRF_Reader_t::ReadVariableLengthRecordNum(bits, count) - bias : kNone;
  };
  pos_road_ref = ref(flags & 0x08u, country.road_count);
  neg_road_ref = ref(flags & 0x10u, country.road_count);
  loc_ref = ref(flags & 0x20u, country.point_count);
  if (flags & 0x01u) {
    // The main labels are read as their own kind because the cast at the end of this method needs
    // RoadMainLabelLang_t objects.
    TRF_Reader_t::ReadLabelLangRecords(wa, bits, main_lang_code, main_labels, set, TRF_Reader_t::kRoadMainLabel, true);
  }
  if (flags & 0x02u) {
    TRF_Reader_t::ReadLabelLangRecords(wa, bits, labels_2_lang_code, labels_2, set, TRF_Reader_t::kPlainLabel, true);
  }
  if (flags & 0x04u) {
    TRF_Reader_t::ReadLabelLangRecords(wa, bits, labels_3_lang_code, labels_3, set, TRF_Reader_t::kPlainLabel, true);
  }
  if (flags & 0x40u) {
    uint32_t v = 0;
    // The extension is packed by bits: its fields follow one another without padding until the
    // Align at its end.
    TRF_ASSERT(bits.Fetch(3, v), "Can't read extended info flags for road info record");
    ext_flags = static_cast<uint8_t>(v);
    if (ext_flags & 1u) {
      // The width comes from the largest index, not the count: 300 roads need 9 bits for 299.
      TRF_ASSERT(bits.Fetch(TRF_Reader_t::GetRequiredBits(country.road_count - 1), parent_road_ref),
                 "Can't get parent reference for road info record");
    } else {
      parent_road_ref = kNone;
    }
    if (ext_flags & 2u) {
      TRF_Reader_t::ReadLabelLangRecords(wa, bits, labels_4_lang_code, labels_4, set, TRF_Reader_t::kPlainLabel, false);
    }
    if (ext_flags & 4u) {
      TRF_Reader_t::ReadLabelLangRecords(wa, bits, labels_5_lang_code, labels_5, set, TRF_Reader_t::kPlainLabel, false);
    }
    if (flags & 0x80u) {
      // Header bits 2-6 give the width of this field, so header flags 0x0D make it 3 bits wide.
      // The field is read only inside the extension, so flag 0x80 has no effect without 0x40.
      TRF_ASSERT(bits.Fetch((wa->flags >> 2) & 0x1Fu, ex2_flags), "Can't get ex2 flags for road info record");
    } else {
      ex2_flags = 0;
    }
    bits.Align();
  }
  // The pair bit comes after the main labels in the record, so they can be marked only once
  // everything has been read.
  if (ex2_flags & 1u) {
    for (auto const& at : main_labels) {
      auto* road_label = dynamic_cast<RoadMainLabelLang_t*>(*at);
      TRF_ASSERT(road_label != nullptr, "Unrecognized road label type");
      road_label->is_pair = true;
    }
  }
}

void InfoTableRoadRecord_t::Write(BitBuffer_t& bits, uint32_t position, uint32_t location_count, uint32_t road_count,
                                  trf_pckd_trf_hdr_type const& new_hdr) {
  record_loc = position;
  bits.append_value(flags, 8);
  if ((flags & 0x08u) && pos_road != nullptr) {
    TRF_ASSERT(pos_road->new_index < road_count, "Positive road reference record index out of range!");
    tir::AppendIndex(bits, pos_road->new_index, road_count);
  }
  if ((flags & 0x10u) && neg_road != nullptr) {
    TRF_ASSERT(neg_road->new_index < road_count, "Negative road reference record index out of range!");
    tir::AppendIndex(bits, neg_road->new_index, road_count);
  }
  if ((flags & 0x20u) && location != nullptr) {
    TRF_ASSERT(location->new_index < location_count, "Location record index out of range!");
    tir::AppendIndex(bits, location->new_index, location_count);
  }
  if (flags & 0x01u) TRF_Writer_t::WriteLabelLangRecs(bits, main_lang_code, main_labels, new_hdr, true);
  if (flags & 0x02u) TRF_Writer_t::WriteLabelLangRecs(bits, labels_2_lang_code, labels_2, new_hdr, true);
  if (flags & 0x04u) TRF_Writer_t::WriteLabelLangRecs(bits, labels_3_lang_code, labels_3, new_hdr, true);
  if (flags & 0x40u) {
    bits.append_value(ext_flags, 3);
    if ((ext_flags & 1u) && parent_road != nullptr) {
      // The width follows the output's road count, which must be final before any road record is
      // written.
      bits.append_value(parent_road->new_index, TRF_Reader_t::GetRequiredBits(road_count - 1));
    }
    if (ext_flags & 2u) TRF_Writer_t::WriteLabelLangRecs(bits, labels_4_lang_code, labels_4, new_hdr, false);
    if (ext_flags & 4u) TRF_Writer_t::WriteLabelLangRecs(bits, labels_5_lang_code, labels_5, new_hdr, false);
    // The width comes from the new header, which must therefore be wide enough for the flags read
    // from the source.
    if (flags & 0x80u) bits.append_value(ex2_flags, (new_hdr.flags >> 2) & 0x1Fu);
    // Padding is added only when the extension is present, just as Init aligns only there.
    AlignBits(bits);
  }
}

void InfoTableAreaRecord_t::Init(TRF_wa_type* wa, trf_cntry_tbl_rec_type const& country, AreaRecord_t const& area,
                                 LabelSet_t& set) {
  BitReader_t bits;
  tir::Start(wa, country.area_info_offset, area.info_offset, "Invalid offset while reading in area info record",
             "Can't read flags for area info record", bits, flags);
  // The four coordinates are packed together and padded once. At 21 bits each they take 84 bits,
  // and Align skips 4 more to reach the byte boundary.
  uint32_t const c = country.info_coordinate_bits;
  TRF_ASSERT(bits.Fetch(c, nec_lat), "Can't get NEC latitude for area info record");
  TRF_ASSERT(bits.Fetch(c, nec_lon), "Can't get NEC longitude for area info record");
  TRF_ASSERT(bits.Fetch(c, sec_lat), "Can't get SEC latitude for area info record");
  TRF_ASSERT(bits.Fetch(c, sec_lon), "Can't get SEC longitude for area info record");
  bits.Align();
  if (flags & 0x01u) {
    TRF_Reader_t::ReadLabelLangRecords(wa, bits, label_lang_code, labels, set, TRF_Reader_t::kPlainLabel, true);
  }
  if (flags & 0x02u) {
    TRF_ASSERT(bits.Fetch(TRF_Reader_t::GetRequiredBits(country.area_count - 1), parent_ref),
               "Can't get parent reference for area info record");
    bits.Align();
  }
}

void InfoTableAreaRecord_t::Write(BitBuffer_t& bits, uint32_t position, trf_pckd_trf_hdr_type const& new_hdr,
                                  trf_cntry_tbl_rec_type const& new_country) {
  record_loc = position;
  bits.append_value(flags, 8);
  // The coordinates are written as read, without rescaling, so the new country's bit width must
  // hold the source values.
  uint32_t const c = new_country.info_coordinate_bits;
  bits.append_value(nec_lat, c);
  bits.append_value(nec_lon, c);
  bits.append_value(sec_lat, c);
  bits.append_value(sec_lon, c);
  AlignBits(bits);
  if (flags & 0x01u) TRF_Writer_t::WriteLabelLangRecs(bits, label_lang_code, labels, new_hdr, true);
  if (flags & 0x02u) {
    // Without a linked parent the source index is written as it was, which is right only if that
    // area keeps its number.
    bits.append_value(parent != nullptr ? parent->new_index : parent_ref,
                      TRF_Reader_t::GetRequiredBits(new_country.area_count - 1));
    AlignBits(bits);
  }
}

}  // namespace trf
