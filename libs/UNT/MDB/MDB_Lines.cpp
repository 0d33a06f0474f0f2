#include "MDB_Lines.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

#include "MDB_Areas.h"
#include "MDB_FeatureLists.h"
#include "MDB_LinkGeometry.h"
#include "MDB_HostPort.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_HostSerial.h"
#include "MDB_Search.h"
#include "MTH_FixedPoint.h"
#include "MPL_Filter.h"

// The boxes and records of the road-reference lines decoded by the line walk, for the tile
// they were decoded in. A group holds the lines of one subdivision's road references read
// with one request at one level, indexed by the reference number; a box is known once its
// line was decoded whole, and a later walk takes the decoded record instead of decoding again. Decoding a road reference's geometry is by far the dearest part of a walk
// (the link's nodes and adjacencies are read to draw it); with the box known, a line whose
// box misses the search box is passed over exactly as the walk would pass it after decoding.
// Each entry also keeps the reference cursor as reading its reference left it, so that a run
// of references whose boxes all miss is passed over in one step (the cursor set as the last
// one's read leaves it), without stepping through the references or reading group headers.
struct mdb_line_boxes_type {
  // What proves that a later opening is of the same tile, for taking these boxes up again
  // after the tile was closed (see mdb_lines::Park): the same bytes behind the tile's files,
  // known either by the host handle's number (never given to two handles: one handle opens
  // the same files of one maps database again) or, through another handle, by the host's
  // identities of every open file's bytes when the host vouches for each of them; and the
  // tile's base and sort names, the headers the opening read of its files, their places in
  // the files and the region file's size.
  struct Identity_t {
    uint64_t host = 0;
    // The host's identities of the tile's files (tre, rgn, lbl, net, net2, nod, nod2; kind
    // kNone for a file not open); bytes_known when every open one is vouched for.
    static constexpr std::size_t kFiles = 7;
    mdb_file_identity_type files[kFiles] = {};
    bool bytes_known = false;
    int32_t hdr_ofs[5] = {};
    char map_name[11] = {}, srt_name[11] = {};
    uint32_t map_id = 0, map_rev = 0, subdiv_ofs = 0, rgn_data_ofs = 0, rgn_data_sz = 0, lbl_data_sz = 0;
    uint32_t ext_ofs_ofs = 0, ext_ofs_flags = 0, rgn_flags = 0, disp_flags = 0, rgn_file_sz = 0;
    uint64_t tre_hdr_285 = 0;
    uint16_t subdiv_cnt = 0, tre_hdr_len = 0, nod_hdr_len = 0, nod_ext_len = 0;
    MDB_bbox_type bounds{};
    mdb_net_hdr_type net{};
    uint8_t nod_hdr[128] = {}, nod_ext[38] = {};
  };
  Identity_t identity;
  struct Cursor_t {
    uint32_t base = 0, count = 0, next = 0, start_pos = 0, pos = 0;
    uint16_t n1 = 0, n10 = 0, n2 = 0;
    uint8_t lo = 0, hi = 0;
    uint16_t ndx = 0, grp = 0;
  };
  struct Entry_t {
    MDB_bbox_type box;
    bool known = false;
    bool after_known = false;  // the cursor below is the one reading this reference leaves
    Cursor_t after;
    std::unique_ptr<MDB_uline_type> line;  // the line as it was decoded
  };
  // The latitudes spanned by a block of kBlock references and how many of them are ready to
  // be passed over (box and cursor known): a full block whose latitudes miss the search box's
  // holds only lines that miss it, and is passed over without looking at its entries.
  static constexpr uint32_t kBlock = 32;
  struct Block_t {
    int32_t south = INT32_MAX, north = INT32_MIN;
    uint32_t ready = 0;
  };
  struct Group_t {
    std::vector<Entry_t> entries;
    std::vector<Block_t> blocks;
  };
  uint32_t subdiv_ofs = 0;
  uint16_t subdiv_cnt = 0;
  uint32_t rgn_data_ofs = 0;
  mdb_file_type rgn_file = nullptr;
  std::unordered_map<uint64_t, Group_t> groups;
  // The headers of a subdivision's reference groups, in order (the cursor as reading each
  // group's header leaves it), for finding a reference by its number without reading every
  // header before it; complete once the group after the last was found missing.
  struct Heads_t {
    std::vector<Cursor_t> heads;
    bool complete = false;
  };
  std::unordered_map<uint64_t, Heads_t> heads;
  uint64_t last_key = ~uint64_t{0};
  Group_t* last = nullptr;
  // The access classes of the nearest-line candidates found in this tile (see
  // mdb_kept_access_class), by the candidate's link, nearest point, options, vehicle kind and
  // level: like the boxes, a pure function of the tile's bytes and these.
  struct AccessKey_t {
    uint64_t a = 0, b = 0;
    bool operator==(AccessKey_t const&) const = default;
  };
  struct AccessHash_t {
    std::size_t operator()(AccessKey_t const& k) const noexcept {
      return static_cast<std::size_t>((k.a * 0x9E3779B97F4A7C15ull) ^ (k.b * 0xC2B2AE3D27D4EB4Full) ^ (k.b >> 29));
    }
  };
  std::unordered_map<AccessKey_t, uint8_t, AccessHash_t> access;
  std::size_t held = 0;
  std::size_t line_bytes = 0;  // held by the decoded records
};

namespace mdb_lines {

thread_local bool tParkOn = true;
// Whether a tile's kept boxes may be taken up through another host handle, proved by the
// host's identities of its files' bytes.
thread_local bool tParkByBytes = true;
thread_local uint64_t tParkAdopted = 0;
// Bounds on what a thread keeps of closed tiles: tiles, boxes and bytes of decoded records.
constexpr std::size_t kParkedTiles = 8;
constexpr std::size_t kParkedBoxes = std::size_t{1} << 19;
constexpr std::size_t kParkedLineBytes = std::size_t{32} << 20;

// Tiles closed while the thread ends, after the kept ones went, are not kept (tParkGone).
thread_local bool tParkGone = false;
// The boxes of tiles closed on this thread, the most recently closed last.
struct Parked_t {
  std::vector<std::unique_ptr<mdb_line_boxes_type>> tiles;
  ~Parked_t() { tParkGone = true; }
};
thread_local Parked_t tParked;

bool SameNet(mdb_net_hdr_type const& a, mdb_net_hdr_type const& b) {
  return a.hdr_len == b.hdr_len && a.lnk_ofs == b.lnk_ofs && a.lnk_sz == b.lnk_sz && a.lnk_mult == b.lnk_mult &&
         a.nwk_ofs == b.nwk_ofs && a.nwk_sz == b.nwk_sz && a.nwk_mult == b.nwk_mult && a.lctn_ofs == b.lctn_ofs &&
         a.lctn_sz == b.lctn_sz && a.lctn_rec_sz == b.lctn_rec_sz && a.lctn_cnt == b.lctn_cnt &&
         a.rd_ref_width == b.rd_ref_width && a.v55 == b.v55 && a.features == b.features && a.flags == b.flags &&
         a.blk_ofs == b.blk_ofs && a.blk_sz == b.blk_sz && a.blk_mult == b.blk_mult &&
         a.bit_lctn_ofs == b.bit_lctn_ofs && a.bit_lctn_sz == b.bit_lctn_sz &&
         a.bit_lctn_rec_bits == b.bit_lctn_rec_bits && a.bit_lctn_cnt == b.bit_lctn_cnt &&
         a.tbl86_sz == b.tbl86_sz && std::memcmp(a.lvl_map, b.lvl_map, sizeof a.lvl_map) == 0;
}

// Whether the two openings read the same bytes: through one host handle, or through any
// two whose host vouches for every file's bytes being the same.
bool SameBytes(mdb_line_boxes_type::Identity_t const& a, mdb_line_boxes_type::Identity_t const& b) {
  if (a.host == b.host) return true;
  if (!tParkByBytes || !a.bytes_known || !b.bytes_known) return false;
  for (std::size_t i = 0; i < mdb_line_boxes_type::Identity_t::kFiles; ++i)
    if (!(a.files[i] == b.files[i])) return false;
  return true;
}

bool SameIdentity(mdb_line_boxes_type::Identity_t const& a, mdb_line_boxes_type::Identity_t const& b) {
  return SameBytes(a, b) && std::memcmp(a.hdr_ofs, b.hdr_ofs, sizeof a.hdr_ofs) == 0 &&
         std::memcmp(a.map_name, b.map_name, sizeof a.map_name) == 0 &&
         std::memcmp(a.srt_name, b.srt_name, sizeof a.srt_name) == 0 && a.map_id == b.map_id &&
         a.map_rev == b.map_rev && a.subdiv_ofs == b.subdiv_ofs && a.rgn_data_ofs == b.rgn_data_ofs &&
         a.rgn_data_sz == b.rgn_data_sz && a.lbl_data_sz == b.lbl_data_sz && a.ext_ofs_ofs == b.ext_ofs_ofs &&
         a.ext_ofs_flags == b.ext_ofs_flags && a.rgn_flags == b.rgn_flags && a.disp_flags == b.disp_flags &&
         a.tre_hdr_285 == b.tre_hdr_285 && a.rgn_file_sz == b.rgn_file_sz && a.subdiv_cnt == b.subdiv_cnt &&
         a.tre_hdr_len == b.tre_hdr_len &&
         a.nod_hdr_len == b.nod_hdr_len && a.nod_ext_len == b.nod_ext_len && a.bounds.north == b.bounds.north &&
         a.bounds.south == b.bounds.south && a.bounds.east == b.bounds.east && a.bounds.west == b.bounds.west &&
         SameNet(a.net, b.net) && std::memcmp(a.nod_hdr, b.nod_hdr, sizeof a.nod_hdr) == 0 &&
         std::memcmp(a.nod_ext, b.nod_ext, sizeof a.nod_ext) == 0;
}

// The identity of the tile the area holds open; host 0 when it cannot be kept past its
// closing (no host handle, or a file of the tile not open).
mdb_line_boxes_type::Identity_t IdentityOf(MDB_work_area_tag_type const* area) {
  mdb_line_boxes_type::Identity_t id;
  if (area->tre_file == nullptr || area->rgn_file == nullptr) return id;
  id.host = mdb_host_serial(area->host);
  mdb_file_type const files[mdb_line_boxes_type::Identity_t::kFiles] = {
      area->tre_file, area->rgn_file, area->lbl_file, area->net_file, area->net_file2, area->nod.file, area->nod.file2};
  id.bytes_known = true;
  for (std::size_t i = 0; i < mdb_line_boxes_type::Identity_t::kFiles; ++i) {
    if (files[i] == nullptr) continue;
    id.files[i] = mdb_file_identity(files[i]);
    if (id.files[i].kind != mdb_file_identity_type::kBytes) id.bytes_known = false;
  }
  id.hdr_ofs[0] = area->tre_hdr_ofs, id.hdr_ofs[1] = area->rgn_hdr_ofs, id.hdr_ofs[2] = area->lbl_hdr_ofs;
  id.hdr_ofs[3] = area->net_hdr_ofs, id.hdr_ofs[4] = area->nod.hdr_ofs;
  std::memcpy(id.map_name, area->map_name, sizeof id.map_name);
  std::memcpy(id.srt_name, area->srt_name, sizeof id.srt_name);
  id.map_id = area->map_id, id.map_rev = area->map_rev, id.subdiv_ofs = area->subdiv_ofs;
  id.rgn_data_ofs = area->rgn_data_ofs, id.rgn_data_sz = area->rgn_data_sz, id.lbl_data_sz = area->lbl_data_sz;
  id.ext_ofs_ofs = area->ext_ofs_ofs, id.ext_ofs_flags = area->ext_ofs_flags, id.rgn_flags = area->rgn_flags;
  id.disp_flags = area->disp_flags, id.tre_hdr_285 = area->tre_hdr_285, id.rgn_file_sz = area->rgn_file_sz;
  id.subdiv_cnt = area->subdiv_cnt, id.tre_hdr_len = area->tre_hdr_len;
  id.nod_hdr_len = area->nod.hdr_len, id.nod_ext_len = area->nod.ext_len;
  id.bounds = area->bounds;
  id.net = area->net;
  std::memcpy(id.nod_hdr, area->nod.hdr, sizeof id.nod_hdr);
  std::memcpy(id.nod_ext, area->nod.ext, sizeof id.nod_ext);
  return id;
}

// Keeps the boxes of a tile being closed for a later opening of the same tile on this thread
// (taken up by Adopt), within the bounds above, the longest closed dropped first.
//
// Why a later opening may take them: every box, cursor and decoded record in them is a pure
// function of the tile's file bytes, the read request and the level (the keys of the groups),
// as the memory already relies on within one opening. The same host handle (its number is
// never given to another handle) opening the same base and sort names opens the same files
// of the same maps database; another handle's opening reads the same bytes when the host's
// identity of every file it opened is that of the kept tile's file in the same role, each
// vouched for by the host (a file of the computer, unchanged since it was opened for the kept
// tile; never a file inside a disk image nor one changed too recently for its times to tell).
// The headers compared in the identity are those the opening read. Only the file handles
// differ, and the boxes hold none but the region file's, which Adopt replaces.
void Park(mdb_line_boxes_type* boxes) {
  std::unique_ptr<mdb_line_boxes_type> owned(boxes);
  if (tParkGone || !tParkOn || boxes->identity.host == 0 || boxes->held > kParkedBoxes ||
      boxes->line_bytes > kParkedLineBytes)
    return;
  auto& tiles = tParked.tiles;
  for (auto it = tiles.begin(); it != tiles.end(); ++it) {
    if (SameIdentity((*it)->identity, boxes->identity)) {
      tiles.erase(it);
      break;
    }
  }
  boxes->last_key = ~uint64_t{0};
  boxes->last = nullptr;
  tiles.push_back(std::move(owned));
  std::size_t held = 0, bytes = 0;
  for (auto const& t : tiles) held += t->held, bytes += t->line_bytes;
  while (!tiles.empty() && (tiles.size() > kParkedTiles || held > kParkedBoxes || bytes > kParkedLineBytes)) {
    held -= tiles.front()->held, bytes -= tiles.front()->line_bytes;
    tiles.erase(tiles.begin());
  }
}

// The kept boxes of the tile the area holds open, taken out of the kept ones; null when none.
mdb_line_boxes_type* Adopt(MDB_work_area_tag_type const* area, mdb_line_boxes_type::Identity_t const& id) {
  if (tParkGone || !tParkOn || id.host == 0) return nullptr;
  auto& tiles = tParked.tiles;
  for (auto it = tiles.end(); it != tiles.begin();) {
    --it;
    if (!SameIdentity((*it)->identity, id)) continue;
    mdb_line_boxes_type* const b = it->release();
    tiles.erase(it);
    if (b->subdiv_ofs != area->subdiv_ofs || b->subdiv_cnt != area->subdiv_cnt ||
        b->rgn_data_ofs != area->rgn_data_ofs) {
      delete b;
      return nullptr;
    }
    b->rgn_file = area->rgn_file;
    ++tParkAdopted;
    return b;
  }
  return nullptr;
}

}  // namespace mdb_lines

namespace mdb_lines {

// The tiles numbered on this thread (mdb_kept_tile_serial), the most recently met last, and
// the last area asked about: while its files and the count of file opens and closes are the
// same, it holds the same opening.
constexpr std::size_t kNumberedTiles = 16;
struct NumberedTile_t {
  mdb_line_boxes_type::Identity_t identity;
  uint64_t serial = 0;
};
struct LastNumbered_t {
  void const* area = nullptr;
  mdb_file_type tre = nullptr, rgn = nullptr, net = nullptr, nod = nullptr;
  uint32_t generation = 0;
  uint64_t serial = 0;
};
thread_local bool tSerialsOn = true;
thread_local std::vector<NumberedTile_t> tNumbered;
thread_local LastNumbered_t tLastNumbered;
thread_local uint64_t tNextSerial = 0;

}  // namespace mdb_lines

uint64_t mdb_kept_tile_serial(MDB_work_area_tag_type const* area) {
  using namespace mdb_lines;
  if (!tSerialsOn || area == nullptr) return 0;
  uint32_t const generation = mdb_file_generation();
  LastNumbered_t& last = tLastNumbered;
  if (last.area == area && last.generation == generation && last.tre == area->tre_file && last.rgn == area->rgn_file &&
      last.net == area->net_file && last.nod == area->nod.file) [[likely]]
    return last.serial;
  mdb_line_boxes_type::Identity_t const id = IdentityOf(area);
  uint64_t serial = 0;
  if (id.host != 0) {
    auto& tiles = tNumbered;
    for (auto it = tiles.begin(); it != tiles.end(); ++it) {
      if (!SameIdentity(it->identity, id)) continue;
      NumberedTile_t met = std::move(*it);
      tiles.erase(it);
      serial = met.serial;
      tiles.push_back(std::move(met));
      break;
    }
    if (serial == 0) {
      if (tiles.size() >= kNumberedTiles) tiles.erase(tiles.begin());
      serial = ++tNextSerial;
      tiles.push_back({id, serial});
    }
  }
  last = {area, area->tre_file, area->rgn_file, area->net_file, area->nod.file, generation, serial};
  return serial;
}

bool mdb_set_kept_tile_serials(bool on) {
  mdb_lines::tLastNumbered = {};
  if (!on) mdb_lines::tNumbered.clear();
  return std::exchange(mdb_lines::tSerialsOn, on);
}

void mdb_free_line_boxes(MDB_work_area_tag_type* area) {
  mdb_line_boxes_type* const boxes = area->line_boxes;
  area->line_boxes = nullptr;
  if (boxes == nullptr) return;
  if (mdb_lines::tParkGone) {
    delete boxes;
    return;
  }
  mdb_lines::Park(boxes);
}

namespace mdb_lines {

thread_local bool tBoxesOn = true;
thread_local uint64_t tBoxesPassed = 0;
thread_local bool tRunsOn = true;
thread_local bool tHeadsOn = true;
thread_local bool tDirectKeptOn = true;
thread_local uint64_t tDirectKeptHits = 0;
// A bound on the boxes held for one tile (a few MiB); past it they are dropped and learnt anew.
constexpr std::size_t kMaxHeldBoxes = std::size_t{1} << 18;
// A bound on the bytes of decoded line records held for one tile; past it only boxes are kept.
constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

// The boxes of the area's open tile, made on first use; null when switched off.
mdb_line_boxes_type* LineBoxes(MDB_work_area_tag_type* area) {
  if (!tBoxesOn) return nullptr;
  mdb_line_boxes_type* b = area->line_boxes;
  if (b != nullptr && b->subdiv_ofs == area->subdiv_ofs && b->subdiv_cnt == area->subdiv_cnt &&
      b->rgn_data_ofs == area->rgn_data_ofs && b->rgn_file == area->rgn_file && b->held < kMaxHeldBoxes) [[likely]]
    return b;
  if (b != nullptr && b->held >= kMaxHeldBoxes) {
    // Full: dropped and learnt anew, not kept.
    delete b;
    area->line_boxes = nullptr;
  }
  mdb_free_line_boxes(area);
  mdb_line_boxes_type::Identity_t const id = IdentityOf(area);
  b = Adopt(area, id);
  if (b != nullptr) {
    area->line_boxes = b;
    return b;
  }
  b = new mdb_line_boxes_type;
  b->identity = id;
  b->subdiv_ofs = area->subdiv_ofs;
  b->subdiv_cnt = area->subdiv_cnt;
  b->rgn_data_ofs = area->rgn_data_ofs;
  b->rgn_file = area->rgn_file;
  area->line_boxes = b;
  return b;
}

// The slot of a road-reference line location read with the request at the area's level.
mdb_line_boxes_type::Entry_t* LineBoxSlot(mdb_line_boxes_type* b, MDB_work_area_tag_type const* area, uint32_t location,
                                          uint16_t request) {
  uint64_t const key = uint64_t{location & ~kMdbLctnItem} << 24 | uint64_t{request} << 8 | area->cur_lvl;
  if (key != b->last_key) {
    mdb_line_boxes_type::Group_t& group = b->groups[key];
    if (group.entries.empty()) {
      group.entries.resize(kMdbLctnItem + 1);
      group.blocks.resize((kMdbLctnItem + 1) / mdb_line_boxes_type::kBlock);
      b->held += group.entries.size();
    }
    b->last_key = key;
    b->last = &group;
  }
  return &b->last->entries[location & kMdbLctnItem];
}

void KeepCursor(mdb_line_boxes_type::Entry_t* entry, MDB_work_area_tag_type const* area) {
  mdb_line_boxes_type::Cursor_t& c = entry->after;
  c.base = area->rref_base, c.count = area->rref_count, c.next = area->rref_next;
  c.start_pos = area->rref_start_pos, c.pos = area->rref_pos;
  c.n1 = area->rref_n1, c.n10 = area->rref_n10, c.n2 = area->rref_n2;
  c.lo = area->rref_lo, c.hi = area->rref_hi, c.ndx = area->rref_ndx, c.grp = area->rref_grp;
  entry->after_known = true;
}

void RestoreCursor(MDB_work_area_tag_type* area, mdb_line_boxes_type::Entry_t const& entry) {
  mdb_line_boxes_type::Cursor_t const& c = entry.after;
  area->rref_base = c.base, area->rref_count = c.count, area->rref_next = c.next;
  area->rref_start_pos = c.start_pos, area->rref_pos = c.pos;
  area->rref_n1 = c.n1, area->rref_n10 = c.n10, area->rref_n2 = c.n2;
  area->rref_lo = c.lo, area->rref_hi = c.hi, area->rref_ndx = c.ndx, area->rref_grp = c.grp;
}

// Whether a remembered box misses the search box (the walk's box test, negated): most boxes
// miss the search box outright, which the inline overlap test settles without the call.
inline bool LinesBoxMisses(MDB_bbox_type const& box, MDB_dbl_bbox_type const& search) {
  uint8_t overlap = 0;
  MDB_bbxs_ovrlp(&box, &search.srch, &overlap);
  return overlap == 0 || !mdb_bbox_in_search_bbox(&box, &search);
}

bool Exhausted(MDB_finfo_type const& cursor) { return cursor.cur >= uint32_t{cursor.start} + cursor.len; }

unsigned Load(MDB_work_area_tag_type* area, uint16_t subdivision, uint8_t with_location) {
  if (area->rgn_num != subdivision) {
    if (unsigned const s = mdb_get_rlrec(area, subdivision, with_location)) return s;
  } else if (with_location && !area->xloc_loaded) {
    if (unsigned const s = mdb_get_aux_lctn_rec(area, subdivision)) return s;
  }
  if (unsigned const s = mdb_get_rrec(area)) return s;
  if (area->rref_rgn != area->sect_rgn) {
    area->rref_rgn = area->sect_rgn;
    area->rref_base = area->rref_count = area->rref_next = area->rref_start_pos = area->rref_pos = 0;
    area->rref_n1 = area->rref_n10 = area->rref_n2 = 0;
    area->rref_lo = area->rref_hi = area->rref_ndx = area->rref_grp = 0;
  }
  return MDB_OK;
}

unsigned Read(MDB_work_area_tag_type* area, uint32_t relative, uint8_t* out, uint32_t n) {
  return mdb_fread(area->rgn_file, static_cast<int32_t>(area->rgn_data_ofs + area->rgn_off + relative), out, n,
                   nullptr);
}

unsigned ReadLine(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request, MDB_aux_info_tag_type* aux) {
  uint32_t const location = line->ual.lctn;
  MDB_init_line(line, location);
  if (aux != nullptr) *aux = MDB_aux_info_tag_type{};
  if ((location & kMdbLctnRoadRef) && (location & kMdbLctnExt)) return MDB_FAIL;
  if (location & kMdbLctnRoadRef) {
    // A road reference names a link of a second-format routing graph, drawn from its
    // geometry record: the group's base is the node block, the reference's low byte the
    // link index within it and its high part the line index within the link.
    if (!mdb_nod_is_frmt2(&area->nod)) return MDB_FAIL;
    area->draw_blk = area->rref_base;
    area->draw_lnk = area->rref_lo;
    area->draw_line = area->rref_hi;
    unsigned const status = mdb_fetch_link_geo_feature_frmt2(area, line, request, nullptr);
    line->ual.lctn = location;
    return status;
  }
  if (location & kMdbLctnExt) {
    return mdb_aux_get_common(area, &area->xline_sect, &line->ual, request, aux, &area->xline_refn, 0);
  }
  unsigned const status = mdb_get_common(area, &area->line_sect, &line->ual, request, &area->line_refn);
  if (status == MDB_OK || status == MDB_NO_ROOM) {
    uint32_t const field = line->ual.lbl;
    if (field & 0x800000u) {
      line->net_off = field & 0x3FFFFF;
      line->ual.lbl = 0xFFFFFFFF;
    } else {
      line->ual.lbl = field & 0x3FFFFF;
    }
    line->oneway = (line->ual.type >> 6) & 1;
    line->ual.type &= 0x3F;
  }
  return status;
}

// Reads a line record directly: loads its subdivision first.
unsigned DirectLine(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request, MDB_aux_info_tag_type* aux) {
  uint32_t const location = line->ual.lctn;
  auto const subdivision = static_cast<uint16_t>(location >> 16);
  if (subdivision == 0 || (location & kMdbLctnItem) == 0) return MDB_FAIL;
  if (location & kMdbLctnRoadRef) {
    if (unsigned const s = Load(area, subdivision, 0)) return s;
    if (unsigned const s = mdb_get_road_ref(area, location & kMdbLctnItem)) return s;
    // The road's geometry is taken at the subdivision's own level. A line the walk decoded
    // at that level with the same request is taken as it was decoded, with the drawing
    // position the read sets (a direct read tests no line filter, and the decoding gives the
    // same record whatever filter let it through).
    uint8_t const level = area->cur_lvl;
    area->cur_lvl = area->rgn_lvl;
    unsigned status = MDB_OK;
    mdb_line_boxes_type* const boxes = tDirectKeptOn ? LineBoxes(area) : nullptr;
    mdb_line_boxes_type::Entry_t const* const slot =
        boxes != nullptr ? LineBoxSlot(boxes, area, location, request) : nullptr;
    if (slot != nullptr && slot->line != nullptr) {
      if (aux != nullptr) *aux = MDB_aux_info_tag_type{};
      area->draw_blk = area->rref_base;
      area->draw_lnk = area->rref_lo;
      area->draw_line = area->rref_hi;
      *line = *slot->line;
      line->ual.lctn = location;
      ++tDirectKeptHits;
    } else {
      status = ReadLine(area, line, request, aux);
    }
    area->cur_lvl = level;
    return status;
  }
  return ReadLine(area, line, request, aux);
}

unsigned SkipRoadRef(MDB_work_area_tag_type* area);

unsigned NextLine(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request, MDB_aux_info_tag_type* aux) {
  uint32_t L = area->line_lctn;
  // A reference passed over leaves the line empty at its location; the emptying waits until
  // the walk does anything but pass over the next one, so that a run of references passed
  // over empties the line once (to the last one's location), as emptying it each time would
  // leave it.
  bool empty_pending = false;
  uint32_t empty_at = 0;
  auto empty_now = [&] {
    if (empty_pending) MDB_init_line(line, empty_at);
    empty_pending = false;
  };
  for (;;) {
    auto s = static_cast<uint16_t>(L >> 16);
    uint32_t item = L & kMdbLctnItem;
    if (s != 0 && item != 0) {
      item = (item + 1) & kMdbLctnItem;
      if (item == 0) {
        empty_now();
        return MDB_FAIL;
      }
      L = (L & ~kMdbLctnItem) | item;
    } else {
      empty_now();
      bool chosen = false;
      while (!chosen) {
        if (s == 0) {
          if (unsigned const st = mdb_get_nxt_rgn(area, static_cast<int8_t>(area->cur_lvl))) return st;
          s = area->rgn_num;
          L = (uint32_t{s} << 16) | (L & 0x5000u);
        }
        if ((L & (kMdbLctnExt | kMdbLctnRoadRef)) == 0) {
          if (unsigned const st = Load(area, s, 0)) return st;
          if (area->rgn_kinds & 4) {
            L |= 1;
            chosen = true;
          } else {
            L |= kMdbLctnRoadRef;
          }
          continue;
        }
        if (L & kMdbLctnRoadRef) {
          if (unsigned const st = Load(area, s, 0)) return st;
          if ((area->rgn_kinds & 0x10) && get_first_road_ref(area, 0) == MDB_OK) {
            L |= 1;
            chosen = true;
          } else {
            L = (L & ~kMdbLctnRoadRef) | kMdbLctnExt;
          }
          continue;
        }
        if ((area->ext_ofs_flags & 2) && Load(area, s, 1) == MDB_OK && area->xloc.xline_len != 0) {
          L |= 1;
          chosen = true;
          continue;
        }
        L &= 0x5000u;
        s = 0;
      }
    }
    area->line_lctn = L;
    unsigned status = MDB_OK;
    if (L & kMdbLctnRoadRef) {
      // A reference whose line's box is known and misses the search box is passed over
      // without reading it or decoding its line; a line decoded before is not decoded again.
      mdb_line_boxes_type* const boxes = LineBoxes(area);
      mdb_line_boxes_type::Entry_t* const slot = boxes != nullptr ? LineBoxSlot(boxes, area, L, request) : nullptr;
      mdb_line_boxes_type::Group_t* const slot_group = slot != nullptr ? boxes->last : nullptr;
      bool pass = false;
      if (slot != nullptr && slot->known) {
        MDB_dbl_bbox_type const search{area->srch_bbox, area->excl_bbox};
        pass = LinesBoxMisses(slot->box, search);
        if (pass && tRunsOn && slot->after_known) {
          // Pass over this reference and every following one whose box is known and misses,
          // leaving the cursor as reading the last of them leaves it.
          uint32_t const first = L & kMdbLctnItem;
          mdb_line_boxes_type::Entry_t const* const group = slot - first;
          mdb_line_boxes_type::Block_t const* const blocks = slot_group->blocks.data();
          constexpr uint32_t kBlock = mdb_line_boxes_type::kBlock;
          uint32_t last = first;
          while (last < kMdbLctnItem) {
            if ((last + 1) % kBlock == 0) {
              mdb_line_boxes_type::Block_t const& k = blocks[(last + 1) / kBlock];
              if (k.ready == kBlock && (k.south > search.srch.north || search.srch.south > k.north)) {
                last += kBlock;
                continue;
              }
            }
            mdb_line_boxes_type::Entry_t const& e = group[last + 1];
            if (!e.known || !e.after_known || !LinesBoxMisses(e.box, search)) break;
            ++last;
          }
          RestoreCursor(area, group[last]);
          L = (L & ~kMdbLctnItem) | last;
          area->line_lctn = L;
          empty_pending = true;
          empty_at = L;
          tBoxesPassed += last - first + 1;
          continue;
        }
      }
      status = pass ? SkipRoadRef(area) : get_next_road_ref(area);
      if (status == MDB_OK && !pass && slot != nullptr) KeepCursor(slot, area);
      if (status == MDB_OK && pass) {
        empty_pending = true;
        empty_at = L;
        ++tBoxesPassed;
        continue;
      }
      empty_now();
      line->ual.lctn = L;
      if (status == MDB_NONE) {
        L = (L & ~(kMdbLctnRoadRef | kMdbLctnItem)) | kMdbLctnExt;
        area->line_lctn = L;
        continue;
      }
      if (status == MDB_OK && slot != nullptr && slot->line != nullptr) {
        // Decoded before: the line as it was, and the drawing position the read sets. The
        // line filter is tested on the link's type, as the decoding tests it.
        if (area->active_filter != nullptr && !area->active_filter->has(slot->line->ual.type, 0)) {
          MDB_init_line(line, L);
          continue;
        }
        area->draw_blk = area->rref_base;
        area->draw_lnk = area->rref_lo;
        area->draw_line = area->rref_hi;
        if (aux != nullptr) *aux = MDB_aux_info_tag_type{};
        *line = *slot->line;
      } else if (status == MDB_OK) {
        status = ReadLine(area, line, request, aux);
        if (status == MDB_OK && slot != nullptr) {
          slot->box = line->ual.bbox;
          if (!slot->known && slot->after_known) {
            mdb_line_boxes_type::Block_t& k = slot_group->blocks[(L & kMdbLctnItem) / mdb_line_boxes_type::kBlock];
            k.south = std::min(k.south, slot->box.south);
            k.north = std::max(k.north, slot->box.north);
            ++k.ready;
          }
          slot->known = true;
          std::size_t const bytes = sizeof(MDB_uline_type) + line->ual.pnts.size() * sizeof(scposn_type);
          if (boxes->line_bytes + bytes <= kMaxLineBytes) {
            slot->line = std::make_unique<MDB_uline_type>(*line);
            boxes->line_bytes += bytes;
          }
        }
      }
    } else {
      empty_now();
      line->ual.lctn = L;
      status = ReadLine(area, line, request, aux);
      bool const loaded = area->sect_rgn == (L >> 16);
      bool const extended = (L & kMdbLctnExt) != 0;
      if (!loaded || Exhausted(extended ? area->xline_sect : area->line_sect)) {
        L = extended ? (L & 0x5000u) : ((L & ~kMdbLctnItem) | kMdbLctnRoadRef);
        area->line_lctn = L;
      }
    }
    if (status == MDB_NONE) continue;
    if (status != MDB_OK) return status;
    MDB_dbl_bbox_type const boxes{area->srch_bbox, area->excl_bbox};
    if (mdb_bbox_in_search_bbox(&line->ual.bbox, &boxes)) {
      if ((L & kMdbLctnRoadRef) && aux != nullptr) aux->aux_class = 0;
      return MDB_OK;
    }
  }
}

// Link count of the road network: the NOD table at header offset 113.
uint32_t LinkCount(MDB_work_area_tag_type const* area) {
  uint8_t const* h = area->nod.hdr;
  uint32_t const size = h[117] | uint32_t{h[118]} << 8 | uint32_t{h[119]} << 16 | uint32_t{h[120]} << 24;
  uint32_t const record = h[121] | uint32_t{h[122]} << 8;
  return record ? size / record : 0;
}

uint32_t WidthOf(uint32_t code) {
  constexpr uint32_t kWidths[4] = {0, 4, 8, 10};
  return kWidths[code & 3];
}

}  // namespace mdb_lines

namespace mdb_lines {
thread_local bool tAccessOn = true;
thread_local uint64_t tAccessHits = 0;
// A bound on the access classes kept for one tile; past it they are dropped and learnt anew.
constexpr std::size_t kMaxAccessClasses = std::size_t{1} << 14;

mdb_line_boxes_type::AccessKey_t AccessKey(MDB_work_area_tag_type const* area, uint32_t link, scposn_type const& posn,
                                           uint16_t options, uint8_t vehicle) {
  return {uint64_t{link} << 32 | uint64_t{options} << 16 | uint64_t{area->cur_lvl} << 8 | vehicle,
          uint64_t{static_cast<uint32_t>(posn.lat)} << 32 | static_cast<uint32_t>(posn.lon)};
}
}  // namespace mdb_lines

bool mdb_kept_access_class(MDB_work_area_tag_type* area, uint32_t link, scposn_type const& posn, uint16_t options,
                           uint8_t vehicle, uint8_t* access) {
  using namespace mdb_lines;
  if (!tAccessOn) return false;
  mdb_line_boxes_type* const b = LineBoxes(area);
  if (b == nullptr) return false;
  auto const it = b->access.find(AccessKey(area, link, posn, options, vehicle));
  if (it == b->access.end()) return false;
  *access = it->second;
  ++tAccessHits;
  return true;
}

void mdb_keep_access_class(MDB_work_area_tag_type* area, uint32_t link, scposn_type const& posn, uint16_t options,
                           uint8_t vehicle, uint8_t access) {
  using namespace mdb_lines;
  if (!tAccessOn) return;
  mdb_line_boxes_type* const b = LineBoxes(area);
  if (b == nullptr) return;
  if (b->access.size() >= kMaxAccessClasses) b->access.clear();
  b->access[AccessKey(area, link, posn, options, vehicle)] = access;
}

bool mdb_set_kept_access_classes(bool on) { return std::exchange(mdb_lines::tAccessOn, on); }
uint64_t mdb_kept_access_class_hits() { return mdb_lines::tAccessHits; }

bool mdb_set_line_boxes(bool on) { return std::exchange(mdb_lines::tBoxesOn, on); }
bool mdb_set_kept_line_boxes(bool on) {
  if (!on && !mdb_lines::tParkGone) mdb_lines::tParked.tiles.clear();
  return std::exchange(mdb_lines::tParkOn, on);
}
uint64_t mdb_kept_line_boxes_adopted() { return mdb_lines::tParkAdopted; }
bool mdb_set_kept_line_boxes_by_bytes(bool on) { return std::exchange(mdb_lines::tParkByBytes, on); }
uint64_t mdb_line_boxes_passed() { return mdb_lines::tBoxesPassed; }
bool mdb_set_line_box_runs(bool on) { return std::exchange(mdb_lines::tRunsOn, on); }
bool mdb_set_road_ref_heads(bool on) { return std::exchange(mdb_lines::tHeadsOn, on); }
bool mdb_set_direct_kept_lines(bool on) { return std::exchange(mdb_lines::tDirectKeptOn, on); }
uint64_t mdb_direct_kept_line_hits() { return mdb_lines::tDirectKeptHits; }

void MDB_uline_optional_info_init(MDB_uline_optional_info_type* info) {
  if (info) *info = MDB_uline_optional_info_type{};
}

void* MDB_uline_optional_info_set_fetch_node_info(MDB_uline_optional_info_type* info) {
  if (info == nullptr) return nullptr;
  if (info->node_info == nullptr) info->node_info = std::calloc(1, 64);
  return info->node_info;
}

void MDB_uline_optional_info_free(MDB_uline_optional_info_type* info) {
  if (info == nullptr) return;
  std::free(info->node_info);
  *info = MDB_uline_optional_info_type{};
}

void MDB_init_line(MDB_uline_type* line, uint32_t location) {
  if (line == nullptr) return;
  line->lnk_flag_a = line->oneway = line->lnk_flag_b = line->lnk_flag_c = 0;
  line->lnk_attr = 0;
  line->lnk_byte = 0;
  line->net_off = 0xFFFFFFFF;
  line->lnk_aux = 0xFFFFFFFF;
  line->lnk_ndx = 0xFF;
  line->lnk_class = line->split_byte = line->node_entries = 0;
  mdb_init_ual(&line->ual, location, 2);
}

unsigned get_first_road_ref(MDB_work_area_tag_type* area, uint16_t group) {
  using namespace mdb_lines;
  uint32_t const start = group == 0 ? area->rref_start : area->rref_next;
  uint32_t const end = uint32_t{area->rref_start} + area->rref_len;
  if (start >= end) return MDB_NONE;
  uint32_t const links = LinkCount(area);
  if (links == 0 || links > 16777216u) return MDB_FAIL;
  uint32_t const g = links <= 256 ? 1 : links <= 65536 ? 2 : 3;
  uint8_t head[16] = {};
  uint32_t const avail = end - start < sizeof head ? end - start : static_cast<uint32_t>(sizeof head);
  if (unsigned const s = Read(area, start, head, avail)) return s;
  uint32_t length = 0;
  uint32_t const field = mdb_decode_var_fld_size(head, avail, &length);
  if (field == 0 || length == 0) return MDB_FAIL;
  uint32_t const widths = head[field];
  uint32_t const w1 = WidthOf(widths), w10 = WidthOf(widths >> 2), w2 = WidthOf(widths >> 4);
  uint32_t const count_bytes = (w1 + w10 + w2 + 7) / 8;
  uint32_t const header = 1 + g + count_bytes;
  if (header > length || field + header > avail || uint64_t{start} + field + length > end) return MDB_FAIL;
  uint32_t base = 0;
  for (uint32_t i = 0; i < g; ++i) base |= uint32_t{head[field + 1 + i]} << (8 * i);
  uint32_t packed = 0;
  for (uint32_t i = 0; i < count_bytes; ++i) packed |= uint32_t{head[field + 1 + g + i]} << (8 * i);
  auto count = [&packed](uint32_t width) {
    if (width == 0) return 0u;
    uint32_t const v = (packed & ((1u << width) - 1)) + 1;
    packed >>= width;
    return v;
  };
  area->rref_n1 = static_cast<uint16_t>(count(w1));
  area->rref_n10 = static_cast<uint16_t>(count(w10));
  area->rref_n2 = static_cast<uint16_t>(count(w2));
  area->rref_base = base;
  area->rref_count = uint32_t{area->rref_n1} + area->rref_n10 + area->rref_n2;
  area->rref_next = start + field + length;
  area->rref_start_pos = start + field + header;
  area->rref_pos = area->rref_start_pos;
  area->rref_ndx = 0;
  area->rref_grp = group;
  return MDB_OK;
}

namespace mdb_lines {

// Reads the following group headers while the current group has no reference left to read:
// a group without references (all widths 0) is passed over like a finished one.
unsigned GroupWithNextRef(MDB_work_area_tag_type* area) {
  while (area->rref_pos >= area->rref_next || area->rref_ndx >= area->rref_count) {
    if (unsigned const s = get_first_road_ref(area, static_cast<uint16_t>(area->rref_grp + 1))) return s;
  }
  return MDB_OK;
}

}  // namespace mdb_lines

unsigned get_next_road_ref(MDB_work_area_tag_type* area) {
  using namespace mdb_lines;
  if (unsigned const s = mdb_lines::GroupWithNextRef(area)) return s;
  uint32_t const j = area->rref_ndx;
  uint8_t b[2] = {};
  if (j < area->rref_n1) {
    if (area->rref_pos + 1 > area->rref_next) return MDB_FAIL;
    if (unsigned const s = Read(area, area->rref_pos, b, 1)) return s;
    area->rref_lo = b[0], area->rref_hi = 0;
    area->rref_pos += 1;
  } else if (j < uint32_t{area->rref_n1} + area->rref_n2) {
    if (area->rref_pos + 2 > area->rref_next) return MDB_FAIL;
    if (unsigned const s = Read(area, area->rref_pos, b, 2)) return s;
    area->rref_lo = b[0], area->rref_hi = b[1];
    area->rref_pos += 2;
  } else {
    uint32_t const k = j - area->rref_n1 - area->rref_n2;
    uint32_t const shift = (10 * k) % 8;
    uint32_t const n = area->rref_pos + 2 <= area->rref_next ? 2 : 1;
    if (area->rref_pos + n > area->rref_next) return MDB_FAIL;
    if (unsigned const s = Read(area, area->rref_pos, b, n)) return s;
    uint32_t const value = ((b[0] | uint32_t{b[1]} << 8) >> shift) & 0x3FF;
    if (n == 1 && shift + 10 > 8) return MDB_FAIL;
    area->rref_lo = static_cast<uint8_t>(value);
    area->rref_hi = static_cast<uint8_t>((value >> 8) + 1);
    area->rref_pos += (shift + 10) / 8;
  }
  ++area->rref_ndx;
  return MDB_OK;
}

namespace mdb_lines {

// Moves past the next road reference as get_next_road_ref does, without reading it: for a
// reference read before, whose line the walk passes over by its remembered box. Only a new
// group's header is read.
unsigned SkipRoadRef(MDB_work_area_tag_type* area) {
  if (unsigned const s = mdb_lines::GroupWithNextRef(area)) return s;
  uint32_t const j = area->rref_ndx;
  if (j < area->rref_n1) {
    area->rref_pos += 1;
  } else if (j < uint32_t{area->rref_n1} + area->rref_n2) {
    area->rref_pos += 2;
  } else {
    uint32_t const k = j - area->rref_n1 - area->rref_n2;
    area->rref_pos += ((10 * k) % 8 + 10) / 8;
  }
  ++area->rref_ndx;
  return MDB_OK;
}

}  // namespace mdb_lines

namespace mdb_lines {

// The reference groups' headers of the area's loaded subdivision, read once per tile; null
// when the memory is off or a header could not be read.
mdb_line_boxes_type::Heads_t const* LinesGroupHeads(MDB_work_area_tag_type* area) {
  mdb_line_boxes_type* const boxes = LineBoxes(area);
  if (boxes == nullptr) return nullptr;
  uint64_t const key = uint64_t{area->sect_rgn} << 32 | uint64_t{area->rref_start} << 16 | area->rref_len;
  mdb_line_boxes_type::Heads_t& h = boxes->heads[key];
  if (h.complete) return &h;
  h.heads.clear();
  for (uint32_t group = 0; group <= 0xFFFF; ++group) {
    unsigned const s = get_first_road_ref(area, static_cast<uint16_t>(group));
    if (s == MDB_NONE) break;
    if (s != MDB_OK) return nullptr;
    mdb_line_boxes_type::Entry_t e;
    KeepCursor(&e, area);
    h.heads.push_back(e.after);
  }
  h.complete = true;
  return &h;
}

}  // namespace mdb_lines

namespace mdb_lines {

// Where reference f of a group starts: the group's first n1 references take one byte each,
// the next n2 two bytes, the rest ten bits.
uint32_t RoadRefPosition(uint32_t start, uint32_t n1, uint32_t n2, uint32_t f) {
  if (f < n1) return start + f;
  if (f < n1 + n2) return start + 2 * f - n1;
  return start + n1 + 2 * n2 + (f - n1 - n2) * 10 / 8;
}

}  // namespace mdb_lines

unsigned mdb_get_road_ref(MDB_work_area_tag_type* area, uint32_t number) {
  if (area == nullptr || number == 0) return MDB_NONE;
  if (mdb_lines::tHeadsOn) {
    if (mdb_line_boxes_type::Heads_t const* const h = mdb_lines::LinesGroupHeads(area)) {
      // As the search below leaves it: the header of the group holding the reference (or of
      // the last group when none does), the cursor at the reference, the reference read.
      // A header read leaves the reference's own fields as they were.
      // The group is found first and its header's cursor set once: each header read sets
      // every field of the cursor, so the last one read is all the search leaves.
      if (h->heads.empty()) return MDB_NONE;
      uint32_t before = 0;
      std::size_t g = 0;
      while (g < h->heads.size() && before + h->heads[g].count < number) before += h->heads[g++].count;
      bool const held = g < h->heads.size();
      mdb_line_boxes_type::Entry_t e;
      e.after = h->heads[held ? g : h->heads.size() - 1];
      e.after.lo = area->rref_lo, e.after.hi = area->rref_hi;
      mdb_lines::RestoreCursor(area, e);
      if (!held) return MDB_NONE;
      mdb_line_boxes_type::Cursor_t const& c = e.after;
      uint32_t const f = number - before - 1;
      area->rref_pos = mdb_lines::RoadRefPosition(c.start_pos, c.n1, c.n2, f);
      area->rref_ndx = static_cast<uint16_t>(f);
      return get_next_road_ref(area);
    }
  }
  uint32_t before = 0;
  for (uint32_t group = 0; group <= 0xFFFF; ++group) {
    if (unsigned const s = get_first_road_ref(area, static_cast<uint16_t>(group))) return s;
    if (before + area->rref_count >= number) {
      uint32_t const f = number - before - 1;
      area->rref_pos = mdb_lines::RoadRefPosition(area->rref_start_pos, area->rref_n1, area->rref_n2, f);
      area->rref_ndx = static_cast<uint16_t>(f);
      return get_next_road_ref(area);
    }
    before += area->rref_count;
  }
  return MDB_NONE;
}

unsigned MDB_get_1st_line_ex(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                             MDB_aux_info_tag_type* aux, MDB_uline_optional_info_type* info) {
  if (area == nullptr || line == nullptr) return MDB_FAIL;
  if (unsigned const s = mdb_start_feature_query(area, &area->line_filter, &area->line_types, &area->ext_line_types,
                                                 &area->line_flist))
    return s;
  return MDB_get_nxt_line_ex(area, line, request, aux, info);
}

unsigned MDB_get_nxt_line_ex(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                             MDB_aux_info_tag_type* aux, MDB_uline_optional_info_type* /*info*/) {
  if (area == nullptr || line == nullptr) return MDB_FAIL;
  area->active_filter = &area->line_filter;
  unsigned const status = mdb_lines::NextLine(area, line, request, aux);
  area->active_filter = nullptr;
  return status;
}

unsigned MDB_get_1st_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                          MDB_aux_info_tag_type* aux) {
  return MDB_get_1st_line_ex(area, line, request, aux, nullptr);
}

unsigned MDB_get_nxt_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                          MDB_aux_info_tag_type* aux) {
  return MDB_get_nxt_line_ex(area, line, request, aux, nullptr);
}

unsigned MDB_get_line_ex(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                         MDB_aux_info_tag_type* aux, MDB_uline_optional_info_type* /*info*/) {
  if (area == nullptr || line == nullptr) return MDB_FAIL;
  return mdb_lines::DirectLine(area, line, request, aux);
}

unsigned MDB_get_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                      MDB_aux_info_tag_type* aux) {
  return MDB_get_line_ex(area, line, request, aux, nullptr);
}

uint8_t mdb_get_side(scposn_type const* a, scposn_type const* b, scposn_type const* p) {
  auto diff = [](int32_t x, int32_t y) { return int64_t{static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(y))}; };
  return diff(b->lat, a->lat) * diff(p->lon, a->lon) >= diff(b->lon, a->lon) * diff(p->lat, a->lat) ? 1 : 0;
}

uint32_t MDB_flat_dist(scposn_type const* p, scposn_type const* q) {
  auto const mean = static_cast<int32_t>((int64_t{p->lat} + q->lat) >> 1);
  int32_t cos = mdb_fxd_cos_s32(mean);
  if (cos == 0) cos = 1;
  return mdb_seglen(static_cast<int32_t>(static_cast<uint32_t>(q->lon) - static_cast<uint32_t>(p->lon)),
                    static_cast<int32_t>(static_cast<uint32_t>(q->lat) - static_cast<uint32_t>(p->lat)), cos);
}

uint32_t MDB_max_dst_to_bbx(scposn_type const* p, MDB_bbox_type const* box) {
  auto distance = [](int32_t a, int32_t b) { return std::llabs(int64_t{a} - b); };
  scposn_type corner;
  corner.lon = distance(box->west, p->lon) >= distance(box->east, p->lon) ? box->west : box->east;
  if (p->lat < box->south) {
    corner.lat = box->north;
  } else if (p->lat > box->north) {
    corner.lat = box->south;
  } else {
    corner.lat = distance(box->south, p->lat) >= distance(box->north, p->lat) ? box->south : box->north;
  }
  return MDB_flat_dist(p, &corner);
}
