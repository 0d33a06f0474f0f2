// Writes the trimmed traffic file: each record is packed into a fresh byte array by its own
// Write and then appended; the current size tells the trimmer where each section and record
// begins.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TRF_Reader.h"

namespace trf {

class LocationRecord_t;
class RoadRecord_t;
class AreaRecord_t;
class InfoTableRecord_t;
class InfoTableRoadRecord_t;
class InfoTableAreaRecord_t;

class TRF_Writer_t {
 public:
  explicit TRF_Writer_t(std::wstring const& path);
  virtual ~TRF_Writer_t();
  TRF_Writer_t(TRF_Writer_t const&) = delete;
  TRF_Writer_t& operator=(TRF_Writer_t const&) = delete;

  // The size written so far; kNone when the stream has failed.
  uint32_t GetCurrentSize();
  // At the position, or at the current one when the position is negative.
  void WriteBytes(int32_t position, void const* data, uint32_t length);
  void WriteHeader(trf_pckd_trf_hdr_type const& hdr);
  void WriteString(std::string const& text);
  static void WriteLabelLangRecs(BitBuffer_t& bits, uint8_t lang_code, LabelList_t const& labels,
                                 trf_pckd_trf_hdr_type const& new_hdr, bool align);
  int WriteCountryRecord(trf_cntry_tbl_rec_type const& country, trf_pckd_trf_hdr_type const& new_hdr);
  void WriteMapLocationRecord(uint32_t map_id, uint32_t info_offset, uint8_t width);
  void WriteLocationRecord(LocationRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                           trf_pckd_trf_hdr_type const& new_hdr);
  void WriteRoadRecord(RoadRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                       trf_pckd_trf_hdr_type const& new_hdr);
  void WriteAreaRecord(AreaRecord_t const& record, trf_cntry_tbl_rec_type const& country,
                       trf_pckd_trf_hdr_type const& new_hdr);
  void WriteLocInfoRecord(InfoTableRecord_t& record, trf_pckd_trf_hdr_type const& new_hdr, uint32_t location_count,
                          uint32_t road_count, uint32_t area_count, uint32_t map_count, bool index_shift);
  void WriteRoadInfoRecord(InfoTableRoadRecord_t& record, uint32_t location_count, uint32_t road_count,
                           trf_pckd_trf_hdr_type const& new_hdr);
  void WriteAreaInfoRecord(InfoTableAreaRecord_t& record, trf_pckd_trf_hdr_type const& new_hdr,
                           trf_cntry_tbl_rec_type const& country);
  // Flushes and closes the file; the stream's state tells whether that worked.
  void Close();

 private:
  void Append(std::vector<unsigned char> const& bytes);

  // Declared before the stream, which flushes through it when it closes on destruction.
  std::unique_ptr<char[]> buffer;
  std::ofstream out;
  std::vector<unsigned char> scratch;
  // The output position, kept here so that asking for it costs no flush of the stream.
  uint64_t position = 0;
};

}  // namespace trf
