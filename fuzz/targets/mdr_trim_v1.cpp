// Bytes as a first-layout search index, trimmed to two of its maps (the first and the last
// of its map-id table): the trimmer ends with a written index, mdr::Assert_t or
// mdr::Exception_t (or the host's refusal of a map the index names); never a crash, a read
// outside the file or a write outside the output.
// A written index opens again with a status code.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Utf.h"
#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"
#include "MPL_Exception.h"
#include "mdr_fuzz_index.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  mdr_fuzz_index::OpenedIndex_t index(data, size);
  if (index.status != 0) return 0;
  std::vector<uint32_t> two;
  uint32_t id = 0;
  if (index.wa.map.cnt != 0 && MDB_mdr_map_rnum_to_id(&index.wa, 1, &id) == 0) two.push_back(id);
  if (index.wa.map.cnt > 1 && MDB_mdr_map_rnum_to_id(&index.wa, index.wa.map.cnt, &id) == 0) two.push_back(id);
  if (two.empty()) two = {1, 2};
  bool written = false;
  try {
    mdr::Trimmer_t trimmer(index.wa);
    trimmer.TrimMdr(base::string::FromUtf8((scratch / "OUT.MDR").string()), two, nullptr, nullptr);
    written = true;
  } catch (mdr::Exception_t const&) {
  } catch (mpl::MapException_t const&) {
    // The host refuses to load a map that the damaged index names.
  }
  MDB_mdr_close(&index.wa);
  if (written) {
    MDB_mdr_work_area_type out;
    MDB_init_mdr_work_area(&out);
    unsigned const s = MDB_mdr_open(&out, "OUT", nullptr, index.host.Get());
    tlx::fuzz::Check(s <= 3, "status code");
    MDB_mdr_close(&out);
  }
  return 0;
}
