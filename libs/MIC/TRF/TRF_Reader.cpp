#include "TRF_Reader.h"

#include <cstring>

#include "MDB_HostPort.h"
#include "MDB_Search.h"
#include "TRF_InfoRecords.h"
#include "TRF_Writer.h"

namespace trf {

namespace trf_reader {

uint32_t Get(uint8_t const* b, unsigned at, unsigned width) {
  uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) v |= uint32_t{b[at + i]} << (8 * i);
  return v;
}

void Put(uint8_t* b, unsigned at, uint32_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads the string at a label id of the source, terminating NUL excluded.
std::string ReadLabel(TRF_wa_type* wa, BitReader_t& bits, uint32_t label_id, char const* init_message) {
  TRF_ASSERT(uint64_t{wa->label_data_offset} + label_id <= 0xFFFFFFFFu &&
                 bits.Init(wa->file, wa->label_data_offset + label_id),
             init_message);
  std::string text;
  TRF_Reader_t::ReadFileString(bits, text);
  return text;
}

}  // namespace trf_reader

namespace trr = trf_reader;

Assert_t::Assert_t(char const* message, char const* file, unsigned line)
    : mMessage(message), mFile(file), mText(mMessage + "\nAt " + mFile + ":" + std::to_string(line)), mLine(line) {}

trf_pckd_trf_hdr_type trf_pckd_trf_hdr_type::Unpack(uint8_t const (&b)[kHeaderSize]) {
  trf_pckd_trf_hdr_type h;
  h.hdr_len = static_cast<uint16_t>(trr::Get(b, 0, 2));
  std::memcpy(h.kind, b + 2, 10);
  h.version = static_cast<uint16_t>(trr::Get(b, 12, 2));
  std::memcpy(h.bytes_14, b + 14, 7);
  h.bbox_bits = b[21];
  h.link_id_bits = b[22];
  h.loc_sect_off = trr::Get(b, 23, 4), h.loc_sect_size = trr::Get(b, 27, 4);
  h.lbl_sect_off = trr::Get(b, 31, 4), h.lbl_sect_size = trr::Get(b, 35, 4);
  std::memcpy(h.bytes_39, b + 39, 2);
  h.info_tbl_off = trr::Get(b, 41, 4), h.info_tbl_size = trr::Get(b, 45, 4);
  h.cntry_tbl_off = trr::Get(b, 49, 4);
  h.cntry_rec_size = static_cast<uint16_t>(trr::Get(b, 53, 2));
  h.cntry_tbl_size = trr::Get(b, 55, 4);
  h.map_tbl_off = trr::Get(b, 59, 4);
  h.map_rec_size = static_cast<uint16_t>(trr::Get(b, 63, 2));
  h.map_tbl_size = trr::Get(b, 65, 4);
  h.flags = trr::Get(b, 69, 4);
  return h;
}

void trf_pckd_trf_hdr_type::Pack(uint8_t (&b)[kHeaderSize]) const {
  trr::Put(b, 0, hdr_len, 2);
  std::memcpy(b + 2, kind, 10);
  trr::Put(b, 12, version, 2);
  std::memcpy(b + 14, bytes_14, 7);
  b[21] = bbox_bits;
  b[22] = link_id_bits;
  trr::Put(b, 23, loc_sect_off, 4), trr::Put(b, 27, loc_sect_size, 4);
  trr::Put(b, 31, lbl_sect_off, 4), trr::Put(b, 35, lbl_sect_size, 4);
  std::memcpy(b + 39, bytes_39, 2);
  trr::Put(b, 41, info_tbl_off, 4), trr::Put(b, 45, info_tbl_size, 4);
  trr::Put(b, 49, cntry_tbl_off, 4);
  trr::Put(b, 53, cntry_rec_size, 2);
  trr::Put(b, 55, cntry_tbl_size, 4);
  trr::Put(b, 59, map_tbl_off, 4);
  trr::Put(b, 63, map_rec_size, 2);
  trr::Put(b, 65, map_tbl_size, 4);
  trr::Put(b, 69, flags, 4);
}

bool BitReader_t::Init(mdb_file_type file, uint32_t position) {
  if (position > 0x7FFFFFFFu) return false;
  return mdb_fbitbuf_init(file, position, 0, &fb) == MDB_OK;
}

bool BitReader_t::Fetch(uint32_t bits, uint32_t& value) {
  value = 0;
  if (bits == 0) return true;
  if (bits > 32) return false;
  return mdb_fbitbuf_fetch(&fb, &value, bits) == MDB_OK;
}

bool BitReader_t::FetchByte(uint8_t& value) {
  uint32_t v = 0;
  bool const ok = Fetch(8, v);
  value = static_cast<uint8_t>(v);
  return ok;
}

void InfoRecordBase_t::LabelLang_t::CopyLabelTo(TRF_wa_type* wa, TRF_Writer_t& writer,
                                                trf_pckd_trf_hdr_type const& new_hdr) {
  new_label_id = writer.GetCurrentSize() - new_hdr.lbl_sect_off;
  BitReader_t bits;
  writer.WriteString(trr::ReadLabel(wa, bits, label_id, "Failed to initialize bit buffer while copying label"));
}

void InfoRecordBase_t::LabelLang_t::Write(BitBuffer_t& bits, uint32_t lang_bits,
                                          trf_pckd_trf_hdr_type const& new_hdr) const {
  if (lang_bits != 0) {
    TRF_ASSERT(lang_bits >= TRF_Reader_t::GetRequiredBits(lang_id), "Lang ID too large!");
    bits.append_value(lang_id, lang_bits);
  }
  TRF_ASSERT(new_label_id < new_hdr.lbl_sect_size, "Label ID too large!");
  bits.append_value(new_label_id, TRF_Reader_t::GetRequiredBits(new_hdr.lbl_sect_size));
}

void InfoTableRoadRecord_t::RoadMainLabelLang_t::CopyLabelTo(TRF_wa_type* wa, TRF_Writer_t& writer,
                                                             trf_pckd_trf_hdr_type const& new_hdr) {
  if ((wa->flags & 0x7Cu) == 0) {
    LabelLang_t::CopyLabelTo(wa, writer, new_hdr);
    return;
  }
  new_label_id = writer.GetCurrentSize() - new_hdr.lbl_sect_off;
  BitReader_t bits;
  writer.WriteString(trr::ReadLabel(wa, bits, label_id, "Failed to initialize bit buffer while copying road labels"));
  std::string second;
  if (is_pair) TRF_Reader_t::ReadFileString(bits, second);
  writer.WriteString(second);
}

LabelSet_t::~LabelSet_t() {
  for (auto* entry : set) delete entry;
}

std::pair<LabelSet_t::Position_t, bool> LabelSet_t::insert(InfoRecordBase_t::LabelLang_t* entry) {
  auto const [at, inserted] = set.insert(entry);
  if (!inserted) delete entry;
  return {at, inserted};
}

uint32_t TRF_Reader_t::GetRequiredBits(uint32_t v) {
  uint32_t bits = 1;
  while (bits < 32 && (v >> bits) != 0) ++bits;
  return bits;
}

uint32_t TRF_Reader_t::GetRequiredBytes(uint32_t v) {
  if (v < 0x100u) return 1;
  if (v < 0x10000u) return 2;
  if (v < 0x1000000u) return 3;
  return 4;
}

void TRF_Reader_t::ReadHeader(TRF_wa_type* wa, trf_pckd_trf_hdr_type& hdr) {
  uint8_t bytes[kHeaderSize] = {};
  TRF_ASSERT(mdb_fread(wa->file, 0, bytes, 2, nullptr) == MDB_OK, "Failed to get header size from TRF file");
  uint32_t length = trr::Get(bytes, 0, 2);
  if (length > kHeaderSize) length = kHeaderSize;
  std::memset(bytes, 0, sizeof bytes);
  TRF_ASSERT(length == 0 || mdb_fread(wa->file, 0, bytes, length, nullptr) == MDB_OK,
             "Can't get TRF header from TRF file");
  hdr = trf_pckd_trf_hdr_type::Unpack(bytes);
}

void TRF_Reader_t::GetMapIdList(TRF_wa_type* wa, std::vector<uint32_t>& ids) {
  ids.assign(wa->map_count, 0);
  std::vector<uint8_t> record(wa->map_record_size);
  for (uint32_t i = 0; i < wa->map_count; ++i) {
    uint64_t const at = wa->map_table_offset + uint64_t{i} * wa->map_record_size;
    TRF_ASSERT(wa->map_record_size >= 4 && at <= 0x7FFFFFFFu &&
                   mdb_fread(wa->file, static_cast<int32_t>(at), record.data(), wa->map_record_size, nullptr) == MDB_OK,
               "Error reading map id from TRF file");
    ids[i] = trr::Get(record.data(), wa->map_record_size - 4u, 4);
  }
}

void TRF_Reader_t::ReadCountryRec(TRF_wa_type* wa, uint16_t index, trf_cntry_tbl_rec_type& rec) {
  rec.index = index;
  TRF_ASSERT(trf_get_cntry_rec(wa, &rec) == MDB_OK, "Failed to get country record from TRF file");
  rec.point_offset -= wa->location_data_offset;
  rec.road_offset -= wa->location_data_offset;
  rec.area_offset -= wa->location_data_offset;
}

uint32_t TRF_Reader_t::GetInfoBytesForMapId(TRF_wa_type* wa, std::vector<uint32_t> const& ids) {
  if (wa->map_count == 0) return 0;
  BitReader_t bits;
  TRF_ASSERT(bits.Init(wa->file, wa->map_table_offset), "Failed to initialize bit buffer while estimating size");
  uint32_t const offset_bits = wa->map_record_size >= 4 ? wa->map_record_size * 8u - 32u : 0;
  uint32_t sum = 0;
  uint32_t previous_offset = 0;
  bool previous_counts = false;
  for (uint32_t i = 0; i < wa->map_count; ++i) {
    uint32_t offset = 0, id = 0;
    if (offset_bits > 32) {
      // Only the low 32 bits of a wider field can hold an offset of this file.
      uint32_t high = 0;
      TRF_ASSERT(bits.Fetch(32, offset), "Failed to read in info byte offset for map record.");
      for (uint32_t left = offset_bits - 32; left > 0;) {
        uint32_t const n = left < 32 ? left : 32;
        TRF_ASSERT(bits.Fetch(n, high), "Failed to read in info byte offset for map record.");
        left -= n;
      }
    } else {
      TRF_ASSERT(bits.Fetch(offset_bits, offset), "Failed to read in info byte offset for map record.");
    }
    TRF_ASSERT(bits.Fetch(32, id), "Failed to read in map id for map record.");
    if (i > 0 && previous_counts) sum += offset - previous_offset;
    previous_offset = offset;
    previous_counts = id == 0;
    for (uint32_t const s : ids) previous_counts = previous_counts || s == id;
  }
  if (previous_counts) sum += wa->info_data_size - previous_offset;
  return sum;
}

void TRF_Reader_t::ReadLabelLangRecords(TRF_wa_type* wa, BitReader_t& bits, uint8_t& lang_code, LabelList_t& list,
                                        LabelSet_t& set, uint8_t label_type, bool align_after) {
  char const* const failed = "Failed to read in labels for location info record";
  uint32_t v = 0;
  TRF_ASSERT(bits.Fetch(2, v), failed);
  lang_code = static_cast<uint8_t>(v);
  uint32_t const label_bits = GetRequiredBits(wa->label_data_size);
  for (uint32_t last = 0; last == 0;) {
    uint32_t lang = 0, label = 0;
    TRF_ASSERT(bits.Fetch(2u * lang_code, lang) && bits.Fetch(label_bits, label), failed);
    InfoRecordBase_t::LabelLang_t* entry = nullptr;
    if (label_type == kPlainLabel) {
      entry = new InfoRecordBase_t::LabelLang_t(static_cast<uint8_t>(lang), label);
    } else if (label_type == kRoadMainLabel) {
      entry = new InfoTableRoadRecord_t::RoadMainLabelLang_t(static_cast<uint8_t>(lang), label);
    } else {
      TRF_ASSERT(false, "Unrecognized label type");
    }
    list.push_back(set.insert(entry).first);
    TRF_ASSERT(bits.Fetch(1, last), failed);
  }
  if (align_after) bits.Align();
}

uint32_t TRF_Reader_t::ReadVariableLengthRecordNum(BitReader_t& bits, uint32_t count) {
  uint32_t v = 0;
  TRF_ASSERT(bits.Fetch(8 * GetRequiredBytes(count), v), "Failed to read in variable sized index");
  return v + 1;
}

void TRF_Reader_t::ReadFileString(BitReader_t& bits, std::string& text) {
  for (;;) {
    uint8_t c = 0;
    TRF_ASSERT(bits.FetchByte(c), "Can't get character for label from old trf");
    if (c == 0) return;
    text.push_back(static_cast<char>(c));
  }
}

}  // namespace trf
