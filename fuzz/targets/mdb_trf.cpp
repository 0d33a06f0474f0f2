// Bytes as a traffic file: opened (header, map table), every country record read, and closed.
// Only status codes may come out; the counts follow from what was read.
#include <cstddef>
#include <cstdint>

#include "BASE_Utf.h"
#include "GLO_SmartPtr.h"
#include "MDB_TrfFile.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "trf_frame.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  glo::SmartPtr_t<MDB_user_hndl_type_struct> const host = trf_frame_fuzz::ScratchHost();
  TRF_wa_type wa;
  unsigned const s = trf_frame_fuzz::OpenInput(data, size, host.Get(), wa);
  tlx::fuzz::Check(s <= MDB_STOPPED, "status code");
  if (s == MDB_OK) {
    tlx::fuzz::Check(wa.version == 1 || wa.version == 2, "accepted versions");
    uint32_t sum = 0;
    if (wa.map_table != nullptr) {
      for (uint32_t i = 0; i < uint32_t{wa.map_count} * wa.map_record_size; ++i) sum += wa.map_table[i];
    }
    (void)sum;
    for (uint32_t i = 0; i <= wa.country_count && i < 256; ++i) {
      trf_cntry_tbl_rec_type rec;
      rec.index = static_cast<uint16_t>(i);
      unsigned const r = trf_get_cntry_rec(&wa, &rec);
      tlx::fuzz::Check(r <= MDB_STOPPED, "status code");
      if (i == wa.country_count) tlx::fuzz::Check(r == MDB_NONE, "past the last country");
      if (r == MDB_OK) tlx::fuzz::Check(rec.info_coordinate_bits >= 1 && rec.info_coordinate_bits <= 32, "width");
    }
  }
  if (wa.file != nullptr || wa.map_table != nullptr) TRF_close(&wa);
  return 0;
}
