/*
 * Locates a road link's point-address block through the address point side files.
 * mdb_apt_open_adr_srch_wa walks the side files, reads each table header and searches its sorted
 * map table on disk. When the map is found, the position, entry width and added value of its link
 * table stay in the work area, so mdb_apt_get_link_address_data_offset needs one small read per
 * link. A work area opened with success must be closed again.
 */
#include "MDB_AddrPointTable.h"

#include "MDB_HostPort.h"
#include "MDB_Search.h"

namespace mdb_addr_point_table {

// Builds the value least significant byte first, whatever the host's byte order: bytes 34 12 with
// n 2 give 0x1234. With n 0 the result is 0.
uint32_t Le(uint8_t const* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n && i < 4; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

// A zero length succeeds without touching out, which the link lookup relies on for tables of width
// 0. The sum is taken in 64 bits and must stay within the int32_t position of mdb_fread.
unsigned Read(mdb_file_type file, uint64_t offset, void* out, uint32_t n, mdb_ltoh_type const* hook) {
  if (n == 0) return MDB_OK;
  if (offset + n > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_fread(file, static_cast<int32_t>(offset), out, n, hook);
}

// The side-file header keeps the version byte at 12 and the data offset as the u32 at 17.
uint8_t Version(MDB_sid_wa const& sid) { return sid.hdr_12; }
uint32_t DataOffset(MDB_sid_wa const& sid) { return sid.hdr_17; }

struct MapSearch_t {
  mdb_file_type file;
  uint32_t map_tbl_ofs;
  uint32_t map_id;
  uint32_t offset;
  unsigned status;
};

}  // namespace mdb_addr_point_table

void ltoh_apt_header(void*, void*) {}
void ltoh_apt_link_offset_table_header(void*, void*) {}
void ltoh_apt_link_offset_table_offset_type(void*, void*) {}

namespace mdb_addr_point_table {

// Reads one entry from the file per probe and compares ids unsigned, so the map table must be
// ascending by map_id. The verdict speaks of the key: KEY_LESS means the wanted id lies before
// this entry. A read failure is kept in status, as the search returns only a match count.
mdb_bscf_rslt_type compare_link_offset_table_offsets_by_map_id(void* context, int32_t index) {
  auto* k = static_cast<MapSearch_t*>(context);
  mdb_apt_map_entry_type e;
  k->status = mdb_apt_read_packed_map_link_table_offset(k->file, k->map_tbl_ofs, static_cast<uint32_t>(index), &e);
  if (k->status != MDB_OK) return MDB_BSCF_FAIL;
  k->offset = e.lnk_tbl_ofs;
  if (e.map_id == k->map_id) return MDB_BSCF_MATCH;
  return k->map_id < e.map_id ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
}

// Leaves the side file part untouched, so an open file has to be closed before this is called.
void ClearTable(mdb_apt_adr_srch_wa_type* wa, uint32_t map_id) {
  wa->wa.hdr = mdb_apt_header_type{};
  wa->map_id = map_id;
  wa->lnk_tbl_ofs = 0;
  wa->lnk_tbl_hdr_sz = 0;
  wa->width = 0;
  wa->added = 0;
}

}  // namespace mdb_addr_point_table

void mdb_apt_init_wa(mdb_apt_wa_type* wa) {
  if (wa == nullptr) return;
  wa->hdr = mdb_apt_header_type{};
  MDB_sid_init_wa(&wa->sid);
}

void mdb_apt_init_adr_srch_wa(mdb_apt_adr_srch_wa_type* wa) {
  if (wa == nullptr) return;
  mdb_apt_init_wa(&wa->wa);
  mdb_addr_point_table::ClearTable(wa, 0xFFFFFFFF);
}

// The record starts with its own length, of which at most 32 bytes are used. A shorter one leaves
// the remaining fields 0: length 16 fills the first four and makes lnk_tbl_base, region_sz and
// region_ofs 0.
unsigned mdb_apt_read_packed_header(mdb_file_type file, uint32_t offset, mdb_apt_header_type* hdr) {
  using namespace mdb_addr_point_table;
  if (hdr == nullptr) return MDB_FAIL;
  uint8_t len[4] = {};
  if (unsigned const s = Read(file, offset, len, 4, nullptr)) return s;
  uint32_t const n = Le(len, 4) < 32 ? Le(len, 4) : 32;
  uint8_t b[32] = {};
  mdb_ltoh_type const hook{ltoh_apt_header, nullptr};
  if (unsigned const s = Read(file, uint64_t{offset} + 4, b, n, &hook)) return s;
  uint32_t* const fields[8] = {&hdr->unused_4,  &hdr->map_cnt,      &hdr->unused_12, &hdr->map_tbl_ofs,
                               &hdr->unused_20, &hdr->lnk_tbl_base, &hdr->region_sz, &hdr->region_ofs};
  for (uint32_t i = 0; i < 8; ++i) *fields[i] = Le(b + 4 * i, 4);
  return MDB_OK;
}

unsigned mdb_apt_read_packed_link_data_offset_table_header(mdb_file_type file, uint32_t offset,
                                                           mdb_apt_lnk_tbl_header_type* hdr, uint32_t* size) {
  using namespace mdb_addr_point_table;
  if (hdr == nullptr || size == nullptr) return MDB_FAIL;
  uint8_t len[4] = {};
  if (unsigned const s = Read(file, offset, len, 4, nullptr)) return s;
  uint32_t const h = Le(len, 4);
  uint8_t b[12] = {};
  mdb_ltoh_type const hook{ltoh_apt_link_offset_table_header, nullptr};
  if (unsigned const s = Read(file, uint64_t{offset} + 4, b, h < 12 ? h : 12, &hook)) return s;
  hdr->flags = Le(b, 4);
  hdr->unused_4 = Le(b + 4, 4);
  hdr->added = Le(b + 8, 4);
  // Past this limit the four length bytes could not be added without a wrap. The size runs from
  // the header's start to the first entry: a stored length of 12 gives 16.
  if (h > 0xFFFFFFFBu) return MDB_FAIL;
  *size = h + 4;
  return MDB_OK;
}

unsigned mdb_apt_read_packed_map_link_table_offset(mdb_file_type file, uint32_t map_tbl_ofs, uint32_t index,
                                                   mdb_apt_map_entry_type* entry) {
  using namespace mdb_addr_point_table;
  if (entry == nullptr) return MDB_FAIL;
  uint8_t b[12] = {};
  mdb_ltoh_type const hook{ltoh_apt_link_offset_table_offset_type, nullptr};
  // The position is computed in 64 bits, so a large index cannot wrap round to another entry.
  if (unsigned const s = Read(file, uint64_t{map_tbl_ofs} + 12ull * index, b, 12, &hook)) return s;
  entry->map_id = Le(b, 4);
  entry->lnk_tbl_ofs = Le(b + 4, 4);
  entry->unused_8 = Le(b + 8, 4);
  return MDB_OK;
}

unsigned mdb_apt_open_wa(uint32_t hndl, mdb_apt_wa_type* wa) {
  using namespace mdb_addr_point_table;
  if (wa == nullptr) return MDB_FAIL;
  if (unsigned const s = MDB_sid_open_wa(hndl, &wa->sid)) return s;
  // Tested before the header is read, since its layout holds for this kind and version only.
  if (wa->sid.key != kMdbAptKind || Version(wa->sid) != kMdbAptVersion) return MDB_NONE;
  return mdb_apt_read_packed_header(wa->sid.file, DataOffset(wa->sid), &wa->hdr);
}

unsigned mdb_apt_close_wa(mdb_apt_wa_type* wa) {
  if (wa == nullptr) return MDB_FAIL;
  unsigned const s = MDB_sid_close_wa(&wa->sid);
  wa->hdr = mdb_apt_header_type{};
  return s;
}

unsigned mdb_apt_iterate_first(uint32_t* hndl) { return MDB_sid_iterate_first(kMdbAptKind, hndl); }
unsigned mdb_apt_iterate_next(uint32_t* hndl) { return MDB_sid_iterate_next(kMdbAptKind, hndl); }

unsigned mdb_apt_get_link_offset_table_offset(mdb_apt_wa_type* wa, uint32_t map_id, uint32_t* offset) {
  using namespace mdb_addr_point_table;
  if (wa == nullptr || offset == nullptr) return MDB_FAIL;
  *offset = 0;
  // An empty table has to leave here, because map_cnt - 1 below would wrap.
  if (wa->hdr.map_cnt == 0) return MDB_NONE;
  // The cap keeps both the last index and the number of entries within int32_t.
  uint32_t const last = wa->hdr.map_cnt - 1 < 0x7FFFFFFEu ? wa->hdr.map_cnt - 1 : 0x7FFFFFFEu;
  MapSearch_t k{wa->sid.file, wa->hdr.map_tbl_ofs, map_id, 0, MDB_OK};
  int32_t index = 0;
  int32_t const matches = mdb_binary_search(compare_link_offset_table_offsets_by_map_id, &k, 0,
                                            static_cast<int32_t>(last), &index);
  // Looked at before the match count, so that a failed probe is not taken for an unlisted map.
  if (k.status != MDB_OK) return k.status;
  if (matches == 0) return MDB_NONE;
  // The entry found (read again: the last probe need not have been the first match).
  mdb_apt_map_entry_type e;
  if (unsigned const s = mdb_apt_read_packed_map_link_table_offset(wa->sid.file, wa->hdr.map_tbl_ofs,
                                                                   static_cast<uint32_t>(index), &e))
    return s;
  *offset = e.lnk_tbl_ofs;
  return MDB_OK;
}

unsigned mdb_apt_open_adr_srch_wa(uint32_t map_id, mdb_apt_adr_srch_wa_type* wa) {
  using namespace mdb_addr_point_table;
  if (wa == nullptr) return MDB_FAIL;
  wa->map_id = map_id;
  uint32_t hndl = 0;
  MDB_sid_init_hndl(&hndl);
  if (unsigned const s = mdb_apt_iterate_first(&hndl)) return s;
  uint32_t lnk_tbl = 0;
  for (;;) {
    unsigned s = mdb_apt_open_wa(hndl, &wa->wa);
    if (s == MDB_OK) {
      s = mdb_apt_get_link_offset_table_offset(&wa->wa, map_id, &lnk_tbl);
      if (s == MDB_OK) break;
    }
    // Any status but MDB_NONE ends the walk. The open may have failed before there was a file,
    // hence the test before closing.
    if (s != MDB_NONE) {
      if (wa->wa.sid.file != nullptr) mdb_apt_close_wa(&wa->wa);
      ClearTable(wa, map_id);
      return s;
    }
    if (unsigned const c = mdb_apt_close_wa(&wa->wa)) {
      ClearTable(wa, map_id);
      return c;
    }
    if (unsigned const n = mdb_apt_iterate_next(&hndl)) {
      ClearTable(wa, map_id);
      return n;
    }
  }
  mdb_apt_lnk_tbl_header_type th;
  uint32_t size = 0;
  uint64_t const at = uint64_t{wa->wa.hdr.lnk_tbl_base} + lnk_tbl;
  unsigned s = at > 0x7FFFFFFFu ? MDB_FAIL
                                : mdb_apt_read_packed_link_data_offset_table_header(
                                      wa->wa.sid.file, static_cast<uint32_t>(at), &th, &size);
  // An unusable link table ends the search as not found; later side files are not tried.
  if (s == MDB_OK && (th.flags & 1) == 0) s = MDB_NONE;
  if (s != MDB_OK) {
    unsigned const c = mdb_apt_close_wa(&wa->wa);
    ClearTable(wa, map_id);
    // A close failure replaces only MDB_NONE, so an earlier read failure is kept.
    return s == MDB_NONE && c != MDB_OK ? c : s;
  }
  wa->lnk_tbl_ofs = lnk_tbl;
  wa->lnk_tbl_hdr_sz = size;
  // Flags 7 mean usable with 3-byte entries. Widths 5 to 7 are stored here and refused at lookup.
  wa->width = static_cast<uint8_t>((th.flags >> 1) & 7);
  wa->added = th.added;
  return MDB_OK;
}

unsigned mdb_apt_close_adr_srch_wa(mdb_apt_adr_srch_wa_type* wa) {
  using namespace mdb_addr_point_table;
  if (wa == nullptr) return MDB_FAIL;
  unsigned const s = mdb_apt_close_wa(&wa->wa);
  ClearTable(wa, 0);
  return s;
}

unsigned mdb_apt_get_link_address_data_offset(mdb_apt_adr_srch_wa_type* wa, uint32_t lnk_id, uint32_t* offset) {
  using namespace mdb_addr_point_table;
  if (wa == nullptr || offset == nullptr || wa->wa.sid.file == nullptr) return MDB_FAIL;
  // Entries wider than the 32-bit offset they hold are refused.
  if (wa->width > 4) return MDB_FAIL;
  // With base 1000, table offset 200, header size 16 and width 3, link 5 has its entry at 1231.
  uint64_t const at = uint64_t{wa->wa.hdr.lnk_tbl_base} + wa->lnk_tbl_ofs + wa->lnk_tbl_hdr_sz +
                      uint64_t{lnk_id} * wa->width;
  uint8_t b[4] = {};
  if (unsigned const s = Read(wa->wa.sid.file, at, b, wa->width, nullptr)) return s;
  *offset = Le(b, wa->width) + wa->added;
  return MDB_OK;
}
