// Bytes as an address point table side file, listed after a table the test map builder
// writes (maps 1 and 7), reached through the side-file host functions of the thread's map
// factory: the covering table looked up for a spread of map ids and the link block offsets
// of the first link table ids read. Only status codes; a failed lookup leaves the work area
// closed and cleared; a found table is open with an entry width it can read; closing
// answers 0 (seeds: the builder's sample tables, whole, cut, and with a short header).
#include <cstddef>
#include <cstdint>

#include "MDB_AddrPointTable.h"
#include "TLX_AddressData.h"
#include "TLX_FuzzSupport.h"
#include "TLX_SideFileList.h"

namespace mdb_addr_point_table_fuzz {

void Lookup(uint32_t map_id) {
  mdb_apt_adr_srch_wa_type wa;
  mdb_apt_init_adr_srch_wa(&wa);
  unsigned const s = mdb_apt_open_adr_srch_wa(map_id, &wa);
  tlx::fuzz::Check(s <= MDB_NONE, "open status code");
  if (s != MDB_OK) {
    tlx::fuzz::Check(wa.wa.sid.file == nullptr && wa.width == 0 && wa.wa.hdr.map_cnt == 0, "cleared after a failure");
    return;
  }
  tlx::fuzz::Check(wa.wa.sid.file != nullptr && wa.map_id == map_id, "the covering table is open");
  for (uint32_t id = 0; id < 32; ++id) {
    uint32_t ofs = 0;
    unsigned const r = mdb_apt_get_link_address_data_offset(&wa, id, &ofs);
    tlx::fuzz::Check(r <= MDB_NONE, "offset status code");
    if (wa.width > 4) tlx::fuzz::Check(r == MDB_FAIL, "entries wider than an offset are refused");
  }
  tlx::fuzz::Check(mdb_apt_close_adr_srch_wa(&wa) == MDB_OK, "closing answers 0");
  tlx::fuzz::Check(wa.wa.sid.file == nullptr && wa.map_id == 0, "closed and cleared");
}

}  // namespace mdb_addr_point_table_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace tlx::mapbuild;
  if (size > (1u << 20)) return 0;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  static Bytes const built = adr::BuildAddrPointTable(adr::SampleAddrPointTables().front());
  tlx::fuzz::WriteFile(scratch / "A.SID", built.data(), built.size());
  tlx::fuzz::WriteFile(scratch / "F.SID", data, size);
  auto wide = [&scratch](char const* name) {
    std::string const path = (scratch / name).string();
    return std::wstring(path.begin(), path.end());
  };
  SideFileList_t list({wide("A.SID"), wide("F.SID")});
  // Map ids of the built table, of the bytes' first map entries and some others.
  std::vector<uint32_t> ids = {0, 1, 5, 7, 8, 0xFFFFFFFFu};
  for (std::size_t at = 0; at + 4 <= size && ids.size() < 12; at += 97)
    ids.push_back(data[at] | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 3]} << 24);
  for (uint32_t id : ids) mdb_addr_point_table_fuzz::Lookup(id);
  return 0;
}
