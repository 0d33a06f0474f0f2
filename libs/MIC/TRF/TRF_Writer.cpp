/*
 * Packs headers, labels and table records into bytes and writes them to one output file, front to
 * back. The record methods build each record in the shared scratch buffer through a BitBuffer_t
 * and pass it to Append, so one record must be finished before the next begins. WriteBytes and
 * WriteString move the position that GetCurrentSize reports, from which callers derive offsets. A
 * failed write raises an assertion at once.
 */
#include "TRF_Writer.h"

#include "BASE_Utf.h"
#include "TRF_InfoRecords.h"
#include "TRF_Locations.h"

namespace trf {

namespace trf_writer {

constexpr std::size_t kStreamBuffer = 1 << 16;

}  // namespace trf_writer

namespace twr = trf_writer;

TRF_Writer_t::TRF_Writer_t(std::wstring const& path) : buffer(new char[twr::kStreamBuffer]) {
  // The buffer is set before the file is opened, because a standard library may ignore one given
  // to a file already open. The stream uses it until it is closed, so it must live that long.
  out.rdbuf()->pubsetbuf(buffer.get(), twr::kStreamBuffer);
  out.open(base::string::ToUtf8(path), std::ios::binary | std::ios::out | std::ios::trunc);
  TRF_ASSERT(out.is_open() && !out.fail(), "Failed to open new TRF file in TRF_Writer_t constructor");
}

// The stream closes itself here without a check, so a failed last flush is noticed only if Close
// was called before.
TRF_Writer_t::~TRF_Writer_t() = default;

void TRF_Writer_t::Close() {
  if (!out.is_open()) return;
  out.close();
  // A flush that failed (a full disk) would otherwise leave a cut file reported as written.
  TRF_ASSERT(!out.fail(), "Failed to write to output file");
}

uint32_t TRF_Writer_t::GetCurrentSize() {
  if (out.bad() || out.fail()) return kNone;
  return static_cast<uint32_t>(position);
}

// A negative position continues where the last write ended, while zero or more seeks there first.
// The tracked position follows the seek, so after the header is rewritten it stands just behind
// the header, not at the file's end.
void TRF_Writer_t::WriteBytes(int32_t position, void const* data, uint32_t length) {
  if (position >= 0) {
    out.seekp(position);
    this->position = static_cast<uint64_t>(position);
  }
  out.write(static_cast<char const*>(data), length);
  this->position += length;
  TRF_ASSERT(!out.bad() && !out.fail(), "Failed to write to output file");
}

void TRF_Writer_t::WriteHeader(trf_pckd_trf_hdr_type const& hdr) {
  uint8_t bytes[kHeaderSize] = {};
  hdr.Pack(bytes);
  WriteBytes(0, bytes, kHeaderSize);
}

void TRF_Writer_t::WriteString(std::string const& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.put('\0');
  // The closing zero byte counts too: "abc" moves the position by 4.
  position += text.size() + 1;
  TRF_ASSERT(!out.bad() && !out.fail(), "Failed to write string");
}

void TRF_Writer_t::WriteLabelLangRecs(BitBuffer_t& bits, uint8_t lang_code, LabelList_t const& labels,
                                      trf_pckd_trf_hdr_type const& new_hdr, bool align) {
  // The two-bit code is followed by the labels, each with one bit after it that is 1 on the last:
  // three labels give 0, 0, 1. An empty list writes the code alone.
  bits.append_value(lang_code, 2);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    (*labels[i])->Write(bits, 2u * lang_code, new_hdr);
    bits.append_value(i + 1 == labels.size() ? 1 : 0, 1);
  }
  if (align) AlignBits(bits);
}

int TRF_Writer_t::WriteCountryRecord(trf_cntry_tbl_rec_type const& c, trf_pckd_trf_hdr_type const& new_hdr) {
  scratch.clear();
  BitBuffer_t bits(&scratch);
  bits.append_value(c.extended_country_code, 8);
  bits.append_value(c.location_table_number & 0x3Fu, 6);
  bits.append_value(c.country_code & 0xFu, 4);
  // Stored less one, so that 1 to 32 fit in five bits as 0 to 31.
  bits.append_value((c.info_coordinate_bits - 1u) & 0x1Fu, 5);
  bits.append_value(0, 1);
  uint32_t const box = new_hdr.bbox_bits > 32 ? 32 : new_hdr.bbox_bits;
  for (int32_t const e : c.extent) {
    // Keeps the top bits of the value: with 24 bits, -256 (0xFFFFFF00) is stored as 0xFFFFFF. The
    // cast keeps the shift from copying the sign, and the test for 0 avoids a shift by 32, which
    // is undefined.
    if (box > 0) bits.append_value(static_cast<uint32_t>(e) >> (32 - box), box);
  }
  AlignBits(bits);
  // These widths come from the header, so both section sizes must be final and the same for each
  // country record.
  uint32_t const loc = TRF_Reader_t::GetRequiredBytes(new_hdr.loc_sect_size);
  uint32_t const info = TRF_Reader_t::GetRequiredBytes(new_hdr.info_tbl_size);
  AppendBytes(bits, c.point_offset, loc);
  bits.append_value(c.point_record_size, 16);
  AppendBytes(bits, c.road_offset, loc);
  bits.append_value(c.road_record_size, 16);
  AppendBytes(bits, c.area_offset, loc);
  bits.append_value(c.area_record_size, 16);
  // Two bits each, from the lowest up, give the info offset widths for points, roads and areas,
  // less one. A value of 6 means 3, 2 and 1 bytes.
  bits.append_value(c.offset_widths, 8);
  AppendBytes(bits, c.point_info_offset, info);
  AppendBytes(bits, c.road_info_offset, info);
  AppendBytes(bits, c.area_info_offset, info);
  Append(scratch);
  return static_cast<int>(scratch.size());
}

void TRF_Writer_t::WriteMapLocationRecord(uint32_t map_id, uint32_t info_offset, uint8_t width) {
  scratch.clear();
  BitBuffer_t bits(&scratch);
  AppendBytes(bits, info_offset, width);
  bits.append_value(map_id, 32);
  Append(scratch);
}

void TRF_Writer_t::WriteLocationRecord(LocationRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                                       trf_pckd_trf_hdr_type const& new_hdr) {
  scratch.clear();
  scratch.reserve(country.point_record_size);
  BitBuffer_t bits(&scratch);
  record.Write(bits, country, new_hdr);
  // The country record stores one size for the whole table, so a record of another length would
  // shift those behind it. WriteInfoTable must have settled that size before.
  TRF_ASSERT(scratch.size() == country.point_record_size, "Wrote wrong number of bits for location table record");
  Append(scratch);
}

void TRF_Writer_t::WriteRoadRecord(RoadRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                                   trf_pckd_trf_hdr_type const& new_hdr) {
  scratch.clear();
  BitBuffer_t bits(&scratch);
  record.Write(bits, country.road_info_offset, ((country.offset_widths >> 2) & 3u) + 1, new_hdr);
  TRF_ASSERT(scratch.size() == country.road_record_size, "Wrote wrong number of bits for road table record");
  Append(scratch);
}

void TRF_Writer_t::WriteAreaRecord(AreaRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                                   trf_pckd_trf_hdr_type const& new_hdr) {
  scratch.clear();
  BitBuffer_t bits(&scratch);
  record.Write(bits, country.area_info_offset, ((country.offset_widths >> 4) & 3u) + 1, new_hdr);
  TRF_ASSERT(scratch.size() == country.area_record_size, "Wrote wrong number of bits for area table record");
  Append(scratch);
}

void TRF_Writer_t::WriteLocInfoRecord(InfoTableRecord_t& record, trf_pckd_trf_hdr_type const& new_hdr,
                                      uint32_t location_count, uint32_t road_count, uint32_t area_count,
                                      uint32_t map_count, bool index_shift) {
  // Taken before packing, this is where the record's first byte will land, as nothing reaches the
  // file until Append.
  uint32_t const at = GetCurrentSize();
  scratch.clear();
  BitBuffer_t bits(&scratch);
  record.Write(bits, at, new_hdr, location_count, road_count, area_count, map_count, index_shift);
  Append(scratch);
}

void TRF_Writer_t::WriteRoadInfoRecord(InfoTableRoadRecord_t& record, uint32_t location_count, uint32_t road_count,
                                       trf_pckd_trf_hdr_type const& new_hdr) {
  uint32_t const at = GetCurrentSize();
  scratch.clear();
  BitBuffer_t bits(&scratch);
  record.Write(bits, at, location_count, road_count, new_hdr);
  Append(scratch);
}

void TRF_Writer_t::WriteAreaInfoRecord(InfoTableAreaRecord_t& record, trf_pckd_trf_hdr_type const& new_hdr,
                                       trf_cntry_tbl_rec_type const& country) {
  uint32_t const at = GetCurrentSize();
  scratch.clear();
  BitBuffer_t bits(&scratch);
  record.Write(bits, at, new_hdr, country);
  Append(scratch);
}

void TRF_Writer_t::Append(std::vector<unsigned char> const& bytes) {
  WriteBytes(-1, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace trf
