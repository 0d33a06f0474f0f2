// The road links of one opened tile: link headers, the walk over a link's lines, the place
// of a line within its link, whether the tile can be routed on, highway exits with their
// services, and the entry points of points of interest.
#include <cmath>
#include <memory>
#include <vector>

#include "BASE_Exception.h"
#include "GLO_LookupTables.h"
#include "MDB_Exits.h"
#include "MDB_LinkLines.h"
#include "MDB_LinkRouting.h"
#include "MDB_LinkXref.h"
#include "MDB_Lines.h"
#include "MDB_NearestLines.h"
#include "MDB_NetLinks.h"
#include "MDB_NextRoadSign.h"
#include "MDB_PointInfo.h"
#include "MDB_Search.h"
#include "MDB_Sublinks.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"
#include "TDB_ProductDir.h"

namespace mpl_map_links {

// Lines are read with every vertex.
constexpr uint16_t kAllVertices = 257;
// The product whose maps are never routed on.
constexpr unsigned int kUnroutableProduct = 0x00120001;
// The sign texts' buffers and the part of each offered to the engine.
constexpr uint32_t kExitTextBytes = 160, kExitTextOffered = 150;

// Whether the link index lies inside the first link table, or, when that table is empty,
// inside the second.
bool InLinkTables(mdb_net_hdr_type const& net, unsigned int index) {
  // The shifted index is an offset into the table: index 100 with a multiplier of 3 gives 800,
  // which must lie below the table's size. Widening to 64 bits and limiting the shift to 31 keep a
  // large index from wrapping round to a small offset that would pass.
  if (net.lnk_sz != 0) return net.lnk_mult < 32 && (uint64_t{index} << net.lnk_mult) < net.lnk_sz;
  return net.blk_sz != 0 && net.blk_mult < 32 && (uint64_t{index} << net.blk_mult) < net.blk_sz;
}

}  // namespace mpl_map_links

namespace mpl {

void Map_t::GetLnkHdr(unsigned int index, bool reversed, MDB_ulnk_hdr_type& header) const {
  // These checks come before the engine call and in this order, since the table sizes are
  // meaningful only while the map is open.
  BASE_ASSERT(isOpen);
  BASE_ASSERT(index != 0xFFFFFFFF);
  BASE_ASSERT(mpl_map_links::InLinkTables(workArea->WorkArea().net, index));
  // The header is both input and output: the engine finds the link by this field and fills in the
  // rest.
  header.lnk_ofs = index;
  unsigned const status =
      MDB_get_lnk_hdr(&workArea->WorkArea(), &header, reversed ? 1 : 0, nullptr, mpl_map_links::kAllVertices);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
}

Map_t::LinkLineItems_t Map_t::FindLinkLines(MDB_ulnk_hdr_type const& header) const {
  // The walk's two step methods are not const, so the map is handed over without its const. The
  // caller's header serves as the starting point.
  auto* self = const_cast<Map_t*>(this);
  return LinkLineItems_t(header, self, &Map_t::GetFirstLinkLine, &Map_t::GetNextLinkLine);
}

MDB_uline_type* Map_t::GetFirstLinkLine(MDB_ulnk_hdr_type& state, MDB_ulnk_hdr_type const& header) {
  // The walk advances its own copy, so the caller's header stays as it was and can start another
  // walk.
  state = header;
  // The unique pointer frees the line if the check below throws.
  auto line = std::make_unique<MDB_uline_type>();
  unsigned const status =
      MDB_get_lnk_1st_line(&workArea->WorkArea(), &state, line.get(), mpl_map_links::kAllVertices);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  // Ownership of the line passes to the caller. Null means that the link has no lines, as other
  // failures have already thrown.
  return status == 0 ? line.release() : nullptr;
}

void Map_t::GetNextLinkLine(MDB_uline_type*& item, MDB_ulnk_hdr_type& state) {
  // The same line object is refilled on each step, so a caller that needs an earlier line must
  // have copied it.
  unsigned const status = MDB_get_lnk_next_line(&workArea->WorkArea(), &state, item, mpl_map_links::kAllVertices);
  if (status == 0) return;
  // The item is deleted and cleared before the status is checked. If the check throws, the caller
  // is left with null and not with a pointer to freed memory.
  delete item;
  item = nullptr;
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
}

uint16_t Map_t::GetLinkLineIndex(MDB_ulnk_hdr_type& header, unsigned int& line) const {
  uint32_t index = 0;
  unsigned const status = MDB_line_2_lnk_feat_ndx(&workArea->WorkArea(), &header, line, &index);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
  // The engine's index has 32 bits and the result 16: 65535 still passes, while 65536 would be cut
  // to 0 and throws instead.
  if (index >= 0x10000) throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"");
  return static_cast<uint16_t>(index);
}

bool Map_t::IsRouteable() const {
  // The product is refused only while the product directory also lists it. This test stands before
  // the open check, so for that product the answer needs no open map.
  if (productId == mpl_map_links::kUnroutableProduct && tdb::ProductDir().Products().count(productId) != 0) {
    return false;
  }
  BASE_ASSERT(isOpen);
  // Routing needs the node data, and a tile without it has no file set here.
  return workArea->WorkArea().nod.file != nullptr;
}

std::vector<EntryPoint_t> Map_t::GetEntryPoints(Point_t const& point) const {
  std::vector<EntryPoint_t> entries;
  // All bits set means the point has no extended information, and so no entry points.
  if (point.record.pinfo == 0xFFFFFFFF) return entries;
  MDB_upinfo_tag_type const info = ExtendedPoint(point.record, 2052);
  MDB_entry_pnt_sws_type walk;
  // The walk keeps a pointer to the information, which therefore has to outlive the whole loop.
  walk.info = &info;
  MDB_work_area_tag_type* area = &workArea->WorkArea();
  // Any status but 0 ends the loop, so a failure part of the way through returns the entries read
  // so far instead of throwing.
  for (unsigned status = MDB_get_1st_entry_point(area, &walk); status == 0;
       status = MDB_get_nxt_entry_point(area, &walk)) {
    EntryPoint_t entry;
    entry.position = static_cast<geo::Position_t>(walk.posn);
    entry.reference = walk.lnk_ofs;
    entry.flag = walk.lat_flag != 0;
    entry.kind = walk.lval2;
    entries.push_back(entry);
  }
  return entries;
}

MDB_ex_rd_type Map_t::ExitRoad(unsigned int road) const {
  MDB_ex_rd_type exits;
  // The index goes in through the same record that the engine fills.
  exits.ndx = static_cast<int32_t>(road);
  unsigned const status = MDB_get_road_exit_list(&workArea->WorkArea(), &exits);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
  return exits;
}

Map_t::ServiceItems_t Map_t::FindServices(unsigned int const& first) const {
  auto* self = const_cast<Map_t*>(this);
  return ServiceItems_t(first, self, &Map_t::GetFirstService, &Map_t::GetNextService);
}

MDB_ex_srvc_type* Map_t::GetFirstService(ServiceSearch_t& state, unsigned int const& first) {
  uint16_t count = 0;
  unsigned const status = MDB_get_n_exit_srvcs(&workArea->WorkArea(), first, &count);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, 0);
  state.current = first;
  // The end is exclusive: with first 40 and a count of 3 it is 43, so GetNextService reads 41 and
  // 42 and then stops.
  state.end = first + count;
  // The first service is read even when the exit counts none.
  auto service = std::make_unique<MDB_ex_srvc_type>();
  service->ndx = first;
  // A failed read of the first service means an empty walk and not an exception; the unique
  // pointer frees the record.
  if (MDB_get_exit_srvc(&workArea->WorkArea(), service.get()) != 0) return nullptr;
  return service.release();
}

void Map_t::GetNextService(MDB_ex_srvc_type*& item, ServiceSearch_t& state) {
  // The position moves on before the comparison, because the current service has already been
  // delivered.
  ++state.current;
  if (state.current < state.end) {
    item->ndx = state.current;
    unsigned const status = MDB_get_exit_srvc(&workArea->WorkArea(), item);
    if (status == 0) return;
    // As in GetNextLinkLine, the item is released and cleared before a failure can throw. An end
    // status finishes the walk quietly.
    delete item;
    item = nullptr;
    MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
    return;
  }
  // Past the last service the item is freed here, so a caller that runs the walk to its end has
  // nothing left to delete.
  delete item;
  item = nullptr;
}

MDB_rte_aseg_info_tag_type Map_t::GetNodeSegpoint(unsigned int link, unsigned int node) const {
  BASE_ASSERT(isOpen);
  MDB_rte_aseg_info_tag_type record;
  // Link and node are the query; the engine completes the same record with the answer.
  record.link = link;
  record.node = node;
  // The engine needs a line to work in, and its contents are dropped on return.
  MDB_uline_type scratch;
  unsigned const status = MDB_get_node_segpoint(&workArea->WorkArea(), &scratch, mpl_map_links::kAllVertices, &record);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
  return record;
}

// The engine keeps the points by the open tile's number (MDB_get_node_segpoint).
bool SetKeptNodeSegpoints(bool on) { return mdb_set_node_segpoint_memo(on); }
uint64_t KeptNodeSegpointHits() { return mdb_node_segpoint_memo_hits(); }

uint16_t Map_t::GetNodeSegpointIdx(unsigned int link, unsigned int node) const {
  BASE_ASSERT(isOpen);
  BASE_ASSERT(node != 0xFFFFFFFF);
  MDB_ulnk_hdr_type header;
  // The node's place is looked up in the link's forward direction; GetLnkHdr also checks that the
  // link index lies inside the tables.
  GetLnkHdr(link, false, header);
  uint16_t index = 0;
  unsigned const status = MDB_get_node_segpoint_idx(&workArea->WorkArea(), node, &header, &index, nullptr);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
  return index;
}

// Returns whether a sign was found; the three texts and the ramp flag are assigned either way. For
// the heading, 90 degrees becomes 64, 359.9 rounds to 256 and wraps to 0, and -90 becomes 192.
bool Map_t::GetNextExit(MDB_nrst_linfo_type const& info, geo::Position_t const& position, double heading,
                        std::wstring& text1, std::wstring& text2, std::wstring& text3, bool& isRamp) const {
  // A private work area: the map's own search state stays as it is.
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  MDB_init_work_area(&area);
  // The copy comes last, because initialising the area afterwards would undo it.
  MDB_copy_work_area(&area, &workArea->WorkArea());
  auto walk = std::make_unique<MDB_rte_nxt_sign_sws_type>();
  walk->wa = &area;
  walk->nrst_linfo = info;
  // The candidate points at the copy inside the walk itself, so the walk must stay at one address
  // while it is in use.
  walk->start.cand = &walk->nrst_linfo;
  // The heading as a binary angle, rounded half away from zero and taken modulo a turn.
  walk->start.heading = static_cast<uint8_t>(std::lround(heading * 256.0 / 360.0) & 0xFF);
  walk->start.use_heading = 1;
  walk->start.keep_on_link = 1;
  walk->start.posn.cvt(position);
  // The buffers start zeroed and 10 bytes of each are never offered to the engine, so a text that
  // fills its share is still terminated. The alignment is needed to read the bytes as wide
  // characters below.
  alignas(wchar_t) char texts[3][mpl_map_links::kExitTextBytes] = {};
  uint8_t ramp = 0;
  bool const found = MDB_get_nxt_road_sign_along_road(
      walk.get(), texts[0], mpl_map_links::kExitTextOffered, texts[1], mpl_map_links::kExitTextOffered, texts[2],
      mpl_map_links::kExitTextOffered, L"", &ramp);
  text1 = reinterpret_cast<wchar_t const*>(texts[0]);
  text2 = reinterpret_cast<wchar_t const*>(texts[1]);
  text3 = reinterpret_cast<wchar_t const*>(texts[2]);
  // The texts have been copied into the caller's strings by now, so nothing refers to the local
  // buffers any more.
  isRamp = ramp != 0;
  // The files belong to the map; only the copy's own buffers are released.
  MDB_destroy_work_area(&area);
  return found;
}

bool Map_t::XrefLine(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type& info) const {
  // A closed map answers false instead of throwing, so a caller can try a position without
  // checking first.
  if (!isOpen) return false;
  scposn_type p;
  p.cvt(position);
  unsigned const status = MDB_get_lnk_xref(&workArea->WorkArea(), &p, &line, mpl_map_links::kAllVertices, &info);
  // Finding no line is an ordinary outcome and gives false; only a real engine failure throws.
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  return status == 0;
}

void Map_t::GetLinkPoint(unsigned int index, scposn_type const& position, mdb_link_pnt_info_tag_type& info) const {
  // Serves the engine as working space only; the answer comes back in the info argument.
  MDB_uline_type scratch;
  unsigned const status = mdb_get_link_points(&workArea->WorkArea(), &scratch, mpl_map_links::kAllVertices, index, 1,
                                              nullptr, &position, nullptr, &info, nullptr);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
}

void Map_t::SetSearchProgressCallback(unsigned char (*callback)(unsigned char, unsigned char, void*),
                                      void* context) const {
  // The setting goes into the engine's work area and not into this object, which is why the method
  // can be const. The context is passed on as it is, and its ownership stays with the caller.
  MDB_set_srch_prg_cb(&workArea->WorkArea(), callback, context);
}

}  // namespace mpl
