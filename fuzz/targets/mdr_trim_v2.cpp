// Bytes as a second-layout search index (bit 1 of the map-id flags is forced on): opened by
// the engine, its size estimated and then trimmed to its first and last maps into the
// scratch folder. A trimmed index, mdr::Assert_t, mdr::Exception_t or mdr::Abort_t may come
// out, and the map layer's error when a label names a map of a family that is not installed
// (as for the first layout); never a crash, a read outside the input or a write outside the
// output.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Utf.h"
#include "MDB_MdrRecords.h"
#include "MDR_Exception.h"
#include "MDR_Trimmer.h"
#include "MPL_Exception.h"
#include "TLX_FuzzSupport.h"
#include "mdr_fuzz_index.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() > 39) bytes[39] |= 0x2;
  mdr_fuzz_index::OpenedIndex_t index(bytes.data(), bytes.size());
  if (index.status != 0) return 0;
  (void)index.InitHuffman();
  std::vector<uint32_t> ids;
  uint32_t id = 0;
  if (index.wa.map.cnt != 0 && MDB_mdr_map_rnum_to_id(&index.wa, 1, &id) == 0) ids.push_back(id);
  if (index.wa.map.cnt > 1 && MDB_mdr_map_rnum_to_id(&index.wa, index.wa.map.cnt, &id) == 0) ids.push_back(id);
  auto const out = tlx::fuzz::Scratch_t::Get() / "OUT.MDR";
  try {
    mdr::Trimmer_t estimate(index.wa);
    (void)estimate.EstimateSize(ids);
    mdr::Trimmer_t trimmer(index.wa);
    trimmer.TrimMdr(base::string::FromUtf8(out.string()), ids, [](uint8_t percent, void*) {
      tlx::fuzz::Check(percent <= 100, "percent at most 100");
      return true;
    }, nullptr);
  } catch (mdr::Exception_t const&) {
  } catch (mdr::Abort_t const&) {
  } catch (mpl::MapException_t const&) {
  }
  MDB_mdr_close(&index.wa);
  return 0;
}
