// Bytes as a map family's traffic file: opened by the engine, read whole by the traffic
// reader (header, map ids, every country with its point, road and area records and their
// info records, the size estimate of two maps), then trimmed to two maps of its map table.
// A file, trf::Assert_t or another error may come out; never a crash or a read outside the
// file. A trimmed file is opened by the engine again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BASE_Utf.h"
#include "GLO_SmartPtr.h"
#include "MDB_TrfFile.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TRF_Trimmer.h"
#include "trf_frame.h"

namespace fuzz_trf_file {

// Every record of the file; a failed read ends the walk.
void ReadWhole(TRF_wa_type* wa) {
  trf::trf_pckd_trf_hdr_type hdr;
  trf::TRF_Reader_t::ReadHeader(wa, hdr);
  std::vector<uint32_t> ids;
  trf::TRF_Reader_t::GetMapIdList(wa, ids);
  tlx::fuzz::Check(ids.size() == wa->map_count, "one id per map");
  trf::LabelSet_t labels;
  for (uint16_t c = 0; c < wa->country_count; ++c) {
    trf_cntry_tbl_rec_type country;
    trf::TRF_Reader_t::ReadCountryRec(wa, c, country);
    for (uint32_t i = 0; i < country.point_count && i < 4096; ++i) {
      trf::LocationRecord_t point;
      point.Init(wa, country, i);
      trf::InfoTableRecord_t info;
      info.Init(wa, country, point, labels);
      for (auto const& m : info.map_infos) {
        tlx::fuzz::Check((info.map_info_flags & 1u) != 0 || m.map_index < wa->map_count, "a found map exists");
      }
    }
    for (uint32_t i = 0; i < country.road_count && i < 4096; ++i) {
      trf::RoadRecord_t road;
      road.Init(wa, country, i);
      trf::InfoTableRoadRecord_t info;
      info.Init(wa, country, road, labels);
    }
    for (uint32_t i = 0; i < country.area_count && i < 4096; ++i) {
      trf::AreaRecord_t area;
      area.Init(wa, country, i);
      trf::InfoTableAreaRecord_t info;
      info.Init(wa, country, area, labels);
    }
  }
  tlx::fuzz::Check(wa->map_table_lock == nullptr, "the map table given back");
}

}  // namespace fuzz_trf_file

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  glo::SmartPtr_t<MDB_user_hndl_type_struct> const host = trf_frame_fuzz::ScratchHost();
  TRF_wa_type wa;
  if (trf_frame_fuzz::OpenInput(data, size, host.Get(), wa) != MDB_OK) {
    if (wa.file != nullptr || wa.map_table != nullptr) TRF_close(&wa);
    return 0;
  }
  try {
    fuzz_trf_file::ReadWhole(&wa);
  } catch (trf::Assert_t const&) {
  }
  bool written = false;
  try {
    trf::Trimmer_t trimmer(&wa);
    std::vector<uint32_t> ids;
    trimmer.GetMapIds(ids);
    std::vector<uint32_t> two{1, 2};
    if (!ids.empty()) two = {ids.front(), ids.back()};
    (void)trimmer.EstimateSize(two);
    trimmer.TrimTrf(base::string::FromUtf8((scratch / "OUT.TRF").string()), two, nullptr, nullptr);
    written = !trimmer.is_empty;
  } catch (trf::Assert_t const&) {
  }
  TRF_close(&wa);
  if (written) {
    // What the trimmer wrote opens again.
    TRF_wa_type out;
    TRF_init_work_area(&out);
    unsigned const s = TRF_open(&out, "OUT.TRF", host.Get());
    tlx::fuzz::Check(s <= MDB_STOPPED, "status code");
    if (out.file != nullptr || out.map_table != nullptr) TRF_close(&out);
  }
  return 0;
}
