// The map-info lists of location info records: their two size codings, reading a list and
// finding the map of a list without map indices by binary search over the map table.
#include <cstdint>

#include "MDB_Search.h"
#include "TRF_Reader.h"

namespace trf {

namespace trf_map_info {

uint32_t AsegBits(uint16_t flags) { return ((flags >> 1) & 0x1Fu) + 1; }
uint32_t BoxBits(uint16_t flags) { return ((flags >> 6) & 0x1Fu) + 1; }
uint32_t SizeCode(uint16_t flags) { return (flags >> 11) & 0xFu; }

// The record's bits without padding.
uint32_t RecordBits(uint16_t flags, uint32_t link_id_bits, uint32_t map_count) {
  uint32_t bits = link_id_bits + 4 * (BoxBits(flags) - 1) + 2 * (AsegBits(flags) - 1) + 8;
  if (flags & 1u) bits += TRF_Reader_t::GetRequiredBits(map_count);
  return bits;
}

// A field of more than 32 bits holds its value in its first 32.
bool FetchWide(BitReader_t& bits, uint32_t n, uint32_t& value) {
  if (n <= 32) return bits.Fetch(n, value);
  if (!bits.Fetch(32, value)) return false;
  uint32_t skipped = 0;
  for (uint32_t left = n - 32; left > 0;) {
    uint32_t const take = left < 32 ? left : 32;
    if (!bits.Fetch(take, skipped)) return false;
    left -= take;
  }
  return true;
}

void AppendWide(BitBuffer_t& bits, uint32_t value, uint32_t n) {
  bits.append_value(value, n < 32 ? n : 32);
  for (uint32_t left = n > 32 ? n - 32 : 0; left > 0;) {
    uint32_t const take = left < 32 ? left : 32;
    bits.append_value(0, take);
    left -= take;
  }
}

uint32_t MapStart(TRF_wa_type const* wa, uint8_t const* table, int32_t index) {
  uint32_t width = TRF_Reader_t::GetRequiredBytes(wa->info_data_size);
  if (width > wa->map_record_size) width = wa->map_record_size;
  uint8_t const* record = table + static_cast<std::size_t>(index) * wa->map_record_size;
  uint32_t offset = 0;
  for (uint32_t i = 0; i < width; ++i) offset |= uint32_t{record[i]} << (8 * i);
  return offset;
}

// Empties the lock slot again when this search filled it.
struct LockGuard_t {
  TRF_wa_type* wa;
  bool took;
  ~LockGuard_t() {
    if (took) wa->map_table_lock = nullptr;
  }
};

uint32_t FindMapIndex(TRF_wa_type* wa, uint32_t position) {
  LockGuard_t guard{wa, false};
  if (wa->map_table_lock == nullptr) {
    TRF_ASSERT(wa->map_table != nullptr, "Failed to get lock on map location cache buffer");
    wa->map_table_lock = wa->map_table;
    guard.took = true;
  }
  MapSearchKey_t key{position, wa};
  int32_t index = 0;
  int32_t const found = mdb_binary_search(FindMapBscf, &key, 0, int32_t{wa->map_count} - 1, &index);
  TRF_ASSERT(found == 1, "Problem locating map id by binary search");
  return static_cast<uint32_t>(index);
}

}  // namespace trf_map_info

namespace tmi = trf_map_info;

mdb_bscf_rslt_type FindMapBscf(void* context, int32_t index) {
  auto const* key = static_cast<MapSearchKey_t const*>(context);
  TRF_wa_type const* wa = key->wa;
  TRF_ASSERT(index >= 0 && index < int32_t{wa->map_count} && wa->map_table_lock != nullptr,
             "Index out of range in map table");
  uint64_t const start = uint64_t{wa->info_data_offset} + tmi::MapStart(wa, wa->map_table_lock, index);
  if (key->position < start) return MDB_BSCF_KEY_LESS;
  if (index == int32_t{wa->map_count} - 1) return MDB_BSCF_MATCH;
  uint64_t const next = uint64_t{wa->info_data_offset} + tmi::MapStart(wa, wa->map_table_lock, index + 1);
  return key->position < next ? MDB_BSCF_MATCH : MDB_BSCF_KEY_GREATER;
}

uint8_t InfoRecordBase_t::MapInfo_t::ReadOldMapInfoSz(TRF_wa_type* wa, BitReader_t& bits, uint16_t flags) {
  uint32_t const computed = (tmi::RecordBits(flags, wa->record_bits, wa->map_count) + 7) / 8;
  uint32_t taken = tmi::SizeCode(flags) + 1;
  if (computed != 16 && taken == 16) {
    uint8_t e = 0;
    TRF_ASSERT(bits.FetchByte(e), "Failed to read map info size");
    taken = e + 16u;
  }
  TRF_ASSERT(taken == computed, "Invalid map info size in source TRF file");
  return static_cast<uint8_t>(taken);
}

uint16_t InfoRecordBase_t::MapInfo_t::GetMapInfoSize(uint16_t flags, trf_pckd_trf_hdr_type const& hdr,
                                                     uint32_t map_count) const {
  return static_cast<uint16_t>((tmi::RecordBits(flags, hdr.link_id_bits, map_count) + 7) / 8);
}

void InfoRecordBase_t::MapInfo_t::Write(BitBuffer_t& bits, uint16_t flags, uint32_t map_count, bool index_shift,
                                        trf_pckd_trf_hdr_type const& hdr) const {
  if (flags & 1u) {
    uint64_t const index = uint64_t{new_map_index} + (index_shift ? 1 : 0);
    TRF_ASSERT(index < map_count, "Map index too large!");
    bits.append_value(static_cast<uint32_t>(index), TRF_Reader_t::GetRequiredBits(map_count));
  }
  bits.append_value(direction, 1);
  tmi::AppendWide(bits, link_id, hdr.link_id_bits);
  uint32_t const a = tmi::AsegBits(flags), b = tmi::BoxBits(flags);
  bits.append_value(start_aseg_idx, a);
  bits.append_value(end_aseg_idx, a);
  bits.append_value(bbox_1, b);
  bits.append_value(bbox_2, b);
  bits.append_value(bbox_3, b);
  bits.append_value(bbox_4, b);
  AlignBits(bits);
}

void TRF_Reader_t::ReadMapInfoRecords(TRF_wa_type* wa, BitReader_t& bits, uint16_t& flags, uint8_t& size_ext,
                                      uint16_t& record_size, MapInfoList_t& infos) {
  uint32_t v = 0;
  TRF_ASSERT(bits.Fetch(16, v), "Can't read map info flags in location info record");
  flags = static_cast<uint16_t>(v);
  if (wa->flags & 2u) {
    record_size = static_cast<uint16_t>(tmi::SizeCode(flags) + 1);
    if (record_size == 16) {
      TRF_ASSERT(bits.FetchByte(size_ext), "Can't read extra map info size byte in location info record");
      record_size = static_cast<uint16_t>(size_ext + 16u);
    }
  } else {
    record_size = InfoRecordBase_t::MapInfo_t::ReadOldMapInfoSz(wa, bits, flags);
  }
  uint32_t const a = tmi::AsegBits(flags), b = tmi::BoxBits(flags);
  bool const explicit_index = (flags & 1u) != 0;
  uint32_t list_map = kNone;
  for (uint32_t last = 0; last == 0;) {
    uint32_t const start = bits.BytePosition();
    TRF_ASSERT(bits.Fetch(1, last), "Can't read termination bit for map info record");
    InfoRecordBase_t::MapInfo_t info;
    if (explicit_index) {
      TRF_ASSERT(bits.Fetch(GetRequiredBits(wa->map_count), info.map_index), "Can't read map index in map info record");
    } else {
      if (list_map == kNone) list_map = tmi::FindMapIndex(wa, start);
      info.map_index = list_map;
    }
    uint32_t direction = 0;
    TRF_ASSERT(bits.Fetch(1, direction), "Can't read direction bit in map info record");
    info.direction = static_cast<uint8_t>(direction);
    TRF_ASSERT(tmi::FetchWide(bits, wa->record_bits, info.link_id), "Can't read link id in map info record");
    TRF_ASSERT(bits.Fetch(a, info.start_aseg_idx), "Can't get starting aseg idx for map info record");
    TRF_ASSERT(bits.Fetch(a, info.end_aseg_idx), "Can't get ending aseg for map info record");
    char const* const box = "Can't get bounding box value for map info";
    TRF_ASSERT(bits.Fetch(b, info.bbox_1), box);
    TRF_ASSERT(bits.Fetch(b, info.bbox_2), box);
    TRF_ASSERT(bits.Fetch(b, info.bbox_3), box);
    TRF_ASSERT(bits.Fetch(b, info.bbox_4), box);
    infos.push_back(info);
    // The last record ends the info record: nothing is read after it.
    if (last == 0) {
      TRF_ASSERT(uint64_t{start} + record_size <= 0x7FFFFFFFu && bits.Init(wa->file, start + record_size),
                 "Can't move to next map info record");
    }
  }
}

}  // namespace trf
