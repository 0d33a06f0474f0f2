#include "MDB_LinkLines.h"

#include <algorithm>
#include <utility>

#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MDB_LinkGeometry.h"
#include "MDB_Lines.h"
#include "MDB_RoadGraph.h"
#include "MDB_ThreadSlots.h"

namespace mdb_link_lines {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// A name entry's label offset and second id (22 bits each); 0x3FFFFF for a name without.
constexpr uint32_t kNoNetId = 0x3FFFFF;
// The most the name entries and the flags byte after them take.
constexpr uint32_t kNamesMax = 25;

bool IsF2(MDB_work_area_tag_type const* area) { return mdb_nod_is_frmt2(&area->nod); }

uint32_t U24(uint8_t const* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }

// The record position of a first-format link, or 0 when there is no such link.
uint64_t F1Record(MDB_work_area_tag_type const* area, uint32_t lnk_ofs, uint32_t* avail) {
  mdb_net_hdr_type const& net = area->net;
  if (lnk_ofs == kNone || net.lnk_mult > 31) return 0;
  uint64_t const rel = uint64_t{lnk_ofs} << net.lnk_mult;
  if (rel >= net.lnk_sz) return 0;
  *avail = static_cast<uint32_t>(std::min<uint64_t>(net.lnk_sz - rel, kNamesMax));
  return uint64_t{net.lnk_ofs} + rel;
}

struct Name_t {
  uint32_t lbl = kNone;
  uint32_t net = kNoNetId;
};

// The name entries of a first-format record and the position of the flags byte after them.
struct Names_t {
  Name_t names[4];
  uint32_t count = 0;
  uint32_t flags_at = 0;
  uint8_t flags = 0;
  bool has_flags = false;
};

unsigned ReadNames(MDB_work_area_tag_type* area, uint32_t lnk_ofs, Names_t* out, uint64_t* record) {
  uint32_t avail = 0;
  *record = F1Record(area, lnk_ofs, &avail);
  if (avail == 0) return MDB_NONE;
  if (*record + avail > 0x7FFFFFFFu) return MDB_FAIL;
  uint8_t buf[kNamesMax] = {};
  if (unsigned const s = mdb_fread(area->net_file, static_cast<int32_t>(*record), buf, avail, nullptr)) return s;
  uint32_t at = 0;
  for (uint32_t i = 0; i < 4 && at + 3 <= avail; ++i) {
    uint32_t const v = U24(buf + at);
    at += 3;
    out->names[i].lbl = v & 0x3FFFFF;
    ++out->count;
    if (v & 0x400000) {
      if (at + 3 > avail) break;
      out->names[i].net = U24(buf + at) & 0x3FFFFF;
      at += 3;
    }
    if (v & 0x800000) break;
  }
  if (at < avail) {
    out->flags_at = at;
    out->flags = buf[at];
    out->has_flags = true;
  }
  return MDB_OK;
}

// The name selector of a first-format record: the byte below it (none with flags bit 2),
// plus 8 when its extension byte gives the names a language.
unsigned F1Selector(MDB_work_area_tag_type* area, uint64_t record, Names_t const& n, uint16_t* selector) {
  *selector = 0;
  if (!n.has_flags) return MDB_FAIL;
  uint64_t below = record;
  uint8_t b = 0;
  if ((n.flags & 0x04) == 0) {
    if (below == 0) return MDB_FAIL;
    if (unsigned const s = mdb_fread(area->net_file, static_cast<int32_t>(--below), &b, 1, nullptr)) return s;
    *selector = b & 7;
  }
  if (n.flags & 0x80) {
    if (below == 0) return MDB_FAIL;
    if (unsigned const s = mdb_fread(area->net_file, static_cast<int32_t>(--below), &b, 1, nullptr)) return s;
    if ((b >> 2) & 3) *selector = static_cast<uint16_t>(*selector + 8);
  }
  return MDB_OK;
}

// Makes sure an F2 link's node block and index within it are known (cached in the header).
unsigned F2Lookup(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr) {
  if (hdr->nod_blk == kNone) {
    if (unsigned const s = mdb_find_link_node_block_ndx(area, hdr->lnk_ofs, &hdr->nod_blk)) return s;
  }
  if (hdr->nod_ndx == 0xFFFF) {
    uint16_t ndx = 0, cnt = 0;
    if (unsigned const s = mdb_get_lnk_node_info_frmt2(area, hdr->lnk_ofs, hdr->nod_blk, &ndx,
                                                       hdr->rev ? &cnt : nullptr))
      return s;
    hdr->nod_ndx = ndx;
    if (hdr->rev) hdr->n_lines = cnt;
  }
  return MDB_OK;
}

// The second-format link lines kept per thread: a direct-mapped table, made on first use.
// A line is told by its tile, its link's node block and index there, its index along the
// link, the read options and the lowest level (the level the lines are read at). The tile is
// its number (mdb_kept_tile_serial), the same for every opening of the same bytes, so that a
// line read through one work area serves another over the same tile and a later opening of
// it (a route's legs read back through a new reference to the map in every request); where
// no number can be proved, the work area, its two files and the host port's open-and-close
// count.
struct LineKey_t {
  uint64_t tile = 0;
  void const* area = nullptr;
  void const* net_file = nullptr;
  void const* nod_file = nullptr;
  uint32_t generation = 0;
  uint32_t blk = 0;
  uint16_t ndx = 0, line = 0;
  uint16_t opts = 0;
  uint8_t min_lvl = 0;
  bool operator==(LineKey_t const&) const = default;
};

struct LineSlot_t {
  LineKey_t key;
  bool used = false;
  unsigned status = MDB_OK;
  MDB_uline_type line;
};

constexpr uint32_t kLineSlots = 8192;
thread_local bool tLinesOn = true;
thread_local uint64_t tLineHits = 0;

LineSlot_t& Slot(LineKey_t const& key) {
  // The fields side by side, their bits mixed into the low ones that choose the slot (a line
  // is read in several forms one after another, and a link's node block differs in high bits).
  uint64_t h = (uint64_t{key.blk} << 40 | uint64_t{key.ndx} << 24 | uint64_t{key.line} << 16 | key.opts) ^
               (reinterpret_cast<uintptr_t>(key.area) >> 4) ^ key.tile << 52;
  h = mdb_slot_mix(h);
  return mdb_thread_slot<LineSlot_t, kLineSlots>(h);
}

// The geometry reader's line of the work area's drawing position (node block, link, line)
// at the lowest level: 0 or 3 (no such line) kept, other answers read again every time.
unsigned FetchF2(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts) {
  if (!tLinesOn) return mdb_fetch_link_geo_feature_frmt2(area, line, opts, nullptr);
  uint64_t const tile = mdb_kept_tile_serial(area);
  LineKey_t key{tile, area, area->net_file, area->nod.file, mdb_file_generation(), area->draw_blk, area->draw_lnk,
                area->draw_line, opts, area->min_lvl};
  if (tile != 0) key.area = key.net_file = key.nod_file = nullptr, key.generation = 0;
  LineSlot_t& slot = Slot(key);
  if (slot.used && slot.key == key) {
    ++tLineHits;
    *line = slot.line;
    return slot.status;
  }
  unsigned const s = mdb_fetch_link_geo_feature_frmt2(area, line, opts, nullptr);
  if (s == MDB_OK || s == MDB_NONE) {
    slot.key = key;
    slot.used = true;
    slot.status = s;
    slot.line = *line;
  }
  return s;
}

}  // namespace mdb_link_lines

bool mdb_set_lnk_line_memo(bool on) { return std::exchange(mdb_link_lines::tLinesOn, on); }
uint64_t mdb_lnk_line_memo_hits() { return mdb_link_lines::tLineHits; }

unsigned mdb_lnk_f2_lookup(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr) {
  if (area == nullptr || hdr == nullptr) return MDB_FAIL;
  return mdb_link_lines::F2Lookup(area, hdr);
}

unsigned mdb_lnk_line_count(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint16_t* count) {
  using namespace mdb_link_lines;
  if (area == nullptr || hdr == nullptr || count == nullptr) return MDB_FAIL;
  if (!IsF2(area)) {
    *count = hdr->n_lines;
    return MDB_OK;
  }
  if (unsigned const s = F2Lookup(area, hdr)) return s;
  uint16_t ndx = 0;
  return mdb_get_lnk_node_info_frmt2(area, hdr->lnk_ofs, hdr->nod_blk, &ndx, count);
}

void ltoh_pckd_ids(void* /*data*/, void* /*ctx*/) {}

unsigned MDB_get_lnk_lines(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint32_t* ids, uint16_t n) {
  using namespace mdb_link_lines;
  if (area == nullptr || hdr == nullptr || ids == nullptr) return MDB_FAIL;
  std::fill(ids, ids + n, kNone);
  uint32_t const a = hdr->rev ? uint32_t{hdr->cur_line} + 1 - n : hdr->cur_line;
  if (hdr->lnk_ofs == kNone || n == 0) return MDB_NONE;
  if (a >= hdr->n_lines || uint64_t{a} + n > hdr->n_lines) return MDB_NONE;
  uint64_t const pos = uint64_t{hdr->lines_pos} + 3ull * a;
  if (pos + 3ull * n > 0x7FFFFFFFu) return MDB_FAIL;
  mdb_ltoh_type const hook{ltoh_pckd_ids, nullptr};
  uint8_t refs[3 * 64];
  for (uint32_t done = 0; done < n;) {
    uint32_t const k = std::min<uint32_t>(n - done, 64);
    if (unsigned const s = mdb_fread(area->net_file, static_cast<int32_t>(pos + 3ull * done), refs, 3 * k, &hook)) {
      std::fill(ids, ids + n, kNone);
      return s;
    }
    for (uint32_t i = 0; i < k; ++i)
      ids[done + i] = (uint32_t{refs[3 * i + 1]} | uint32_t{refs[3 * i + 2]} << 8) << 16 | refs[3 * i];
    done += k;
  }
  if (hdr->rev) {
    std::reverse(ids, ids + n);
    hdr->cur_line = static_cast<uint16_t>(hdr->cur_line - n);
  } else {
    hdr->cur_line = static_cast<uint16_t>(hdr->cur_line + n);
  }
  return MDB_OK;
}

unsigned MDB_get_lnk_next_line(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line,
                               uint16_t opts) {
  using namespace mdb_link_lines;
  if (area == nullptr || hdr == nullptr || line == nullptr) return MDB_FAIL;
  if (IsF2(area)) {
    // While the count is unknown (a forward walk) the geometry reader's answer ends it.
    if (hdr->n_lines != 0xFFFF && hdr->cur_line >= hdr->n_lines) return MDB_NONE;
    uint32_t const blk = area->draw_blk;
    uint8_t const lnk = area->draw_lnk, ln = area->draw_line, lvl = area->cur_lvl;
    area->cur_lvl = area->min_lvl;
    area->draw_blk = hdr->nod_blk;
    area->draw_lnk = static_cast<uint8_t>(hdr->nod_ndx);
    area->draw_line = static_cast<uint8_t>(hdr->cur_line);
    MDB_init_line(line, 0xFFFFFFFF);
    unsigned const s = FetchF2(area, line, opts);
    area->draw_blk = blk, area->draw_lnk = lnk, area->draw_line = ln, area->cur_lvl = lvl;
    if (s != MDB_OK) return s;
    hdr->cur_line = static_cast<uint16_t>(hdr->rev ? hdr->cur_line - 1 : hdr->cur_line + 1);
    line->ual.lctn = kNone;
    return MDB_OK;
  }
  uint32_t id = kNone;
  if (unsigned const s = MDB_get_lnk_lines(area, hdr, &id, 1)) return s;
  MDB_init_line(line, id);
  if (unsigned const s = MDB_get_line(area, line, opts, nullptr)) return s;
  line->ual.lctn = kNone;
  return MDB_OK;
}

unsigned MDB_get_lnk_1st_line(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line,
                              uint16_t opts) {
  using namespace mdb_link_lines;
  if (area == nullptr || hdr == nullptr || line == nullptr) return MDB_FAIL;
  // A failed lookup leaves the geometry reader to answer.
  if (IsF2(area)) (void)F2Lookup(area, hdr);
  hdr->cur_line = hdr->rev ? static_cast<uint16_t>(hdr->n_lines - 1) : 0;
  return MDB_get_lnk_next_line(area, hdr, line, opts);
}

unsigned MDB_get_line_from_lnk_feat_ndx(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint32_t index,
                                        MDB_uline_type* line, uint32_t opts) {
  using namespace mdb_link_lines;
  if (area == nullptr || hdr == nullptr || line == nullptr) return MDB_FAIL;
  uint16_t const saved = hdr->cur_line;
  if (IsF2(area)) {
    if (unsigned const s = F2Lookup(area, hdr)) return s;
  }
  if (hdr->rev) index = uint32_t{hdr->n_lines} - index - 1;
  hdr->cur_line = static_cast<uint16_t>(index);
  unsigned const s = MDB_get_lnk_next_line(area, hdr, line, static_cast<uint16_t>(opts));
  hdr->cur_line = saved;
  return s;
}

unsigned MDB_line_2_lnk_feat_ndx(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint32_t line_id,
                                 uint32_t* index) {
  using namespace mdb_link_lines;
  if (area == nullptr || hdr == nullptr || index == nullptr) return MDB_FAIL;
  if (IsF2(area)) {
    // The road reference that names the line selects its link and line index.
    if (unsigned const s = mdb_select_road_line(area, line_id)) return s;
    *index = area->draw_line;
    return MDB_OK;
  }
  uint16_t const saved = hdr->cur_line;
  hdr->cur_line = hdr->rev ? static_cast<uint16_t>(hdr->n_lines - 1) : 0;
  uint32_t found = kNone;
  for (uint32_t step = 0; step < hdr->n_lines; ++step) {
    uint32_t id = kNone;
    if (MDB_get_lnk_lines(area, hdr, &id, 1) != MDB_OK) break;
    if (id == line_id) found = step;
  }
  hdr->cur_line = saved;
  if (found == kNone) {
    *index = hdr->rev ? kNone : hdr->n_lines;
    return MDB_FAIL;
  }
  *index = hdr->rev ? hdr->n_lines - found - 1 : found;
  return MDB_OK;
}

unsigned MDB_lnk_has_geo_at_lvl(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint8_t* answer) {
  using namespace mdb_link_lines;
  if (area == nullptr || hdr == nullptr || answer == nullptr) return MDB_FAIL;
  *answer = 0;
  if (area->cur_lvl == area->min_lvl) {
    *answer = 1;
    return MDB_OK;
  }
  if (!IsF2(area)) {
    *answer = area->cur_lvl <= hdr->top_lvl ? 1 : 0;
    return MDB_OK;
  }
  if (unsigned const s = F2Lookup(area, hdr)) return s;
  return mdb_lnk_geo_at_lvl_frmt2(area, hdr->nod_blk, static_cast<uint8_t>(hdr->nod_ndx), answer);
}

unsigned mdb_lnk2lbl_id(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t net_id, uint8_t name_ndx,
                        uint32_t* lbl_ofs, uint16_t* selector) {
  using namespace mdb_link_lines;
  if (area == nullptr || lbl_ofs == nullptr) return MDB_FAIL;
  uint32_t const slots = name_ndx >= 4 && net_id == kNone ? 4 : 1;
  std::fill(lbl_ofs, lbl_ofs + slots, kNone);
  if (IsF2(area) && lnk_ofs != kNone) {
    MDB_ulnk_hdr_type hdr;
    hdr.lnk_ofs = lnk_ofs;
    if (unsigned const s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0)) return s;
    if (name_ndx >= 4) {
      for (uint32_t i = 0; i < 4; ++i) lbl_ofs[i] = hdr.names[i].lbl_ofs;
    } else {
      lbl_ofs[0] = hdr.names[name_ndx].lbl_ofs;
    }
    if (selector != nullptr) {
      *selector = hdr.name_info & 7;
      if (std::any_of(hdr.name_lang, hdr.name_lang + 4, [](uint8_t v) { return v != 0; }))
        *selector = static_cast<uint16_t>(*selector + 8);
    }
    return name_ndx < 4 && lbl_ofs[0] == kNone ? MDB_NONE : MDB_OK;
  }
  Names_t n;
  uint64_t record = 0;
  if (unsigned const s = ReadNames(area, lnk_ofs, &n, &record)) return s;
  unsigned status = MDB_OK;
  if (net_id != kNone) {
    auto const* it = std::find_if(n.names, n.names + n.count, [net_id](Name_t const& x) { return x.net == net_id; });
    if (it == n.names + n.count) status = MDB_NONE;
    else lbl_ofs[0] = it->lbl;
  } else if (name_ndx < 4) {
    if (name_ndx >= n.count) status = MDB_NONE;
    else lbl_ofs[0] = n.names[name_ndx].lbl;
  } else {
    for (uint32_t i = 0; i < n.count; ++i) lbl_ofs[i] = n.names[i].lbl;
  }
  if (selector != nullptr && n.count != 0) {
    if (unsigned const s = F1Selector(area, record, n, selector)) return s;
  }
  return status;
}

unsigned mdb_lnk2net_id(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t lbl_ofs, uint8_t name_ndx,
                        uint32_t* net_ids) {
  using namespace mdb_link_lines;
  if (area == nullptr || net_ids == nullptr) return MDB_FAIL;
  uint32_t const slots = name_ndx >= 4 && lbl_ofs == kNone ? 4 : 1;
  std::fill(net_ids, net_ids + slots, kNone);
  Names_t n;
  uint64_t record = 0;
  if (unsigned const s = ReadNames(area, lnk_ofs, &n, &record)) return s;
  if (lbl_ofs != kNone) {
    auto const* it = std::find_if(n.names, n.names + n.count, [lbl_ofs](Name_t const& x) { return x.lbl == lbl_ofs; });
    if (it == n.names + n.count) return MDB_NONE;
    net_ids[0] = it->net;
    return MDB_OK;
  }
  if (name_ndx < 4) {
    if (name_ndx >= n.count) return MDB_NONE;
    net_ids[0] = n.names[name_ndx].net;
    return MDB_OK;
  }
  for (uint32_t i = 0; i < n.count; ++i) net_ids[i] = n.names[i].net;
  return MDB_OK;
}

unsigned mdb_lnk2line_id(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t* line_id) {
  using namespace mdb_link_lines;
  if (area == nullptr || line_id == nullptr) return MDB_FAIL;
  *line_id = kNone;
  uint32_t avail = 0;
  uint64_t const record = F1Record(area, lnk_ofs, &avail);
  if (lnk_ofs == kNone || avail == 0) return MDB_NONE;
  if (record > 0x7FFFFFFFu) return MDB_FAIL;
  uint8_t buf[16];
  mdb_fbuf_type fb;
  if (unsigned const s = mdb_fbuf_init(&fb, area->net_file, static_cast<int32_t>(record), buf, sizeof buf)) return s;
  auto bytes = [&fb](uint8_t* out, uint16_t count) { return mdb_fbuf_fetch(&fb, out, count, nullptr); };
  uint8_t b[3] = {};
  unsigned s = MDB_OK;
  for (uint32_t i = 0; i < 4 && s == MDB_OK; ++i) {
    if ((s = bytes(b, 3)) != MDB_OK) break;
    uint32_t const v = U24(b);
    if (v & 0x400000) s = bytes(b, 3);
    if (v & 0x800000) break;
  }
  uint8_t flags = 0;
  if (s == MDB_OK) s = bytes(&flags, 1);
  if (s == MDB_OK) s = bytes(b, 3);  // road length
  for (bool last = false; s == MDB_OK && !last;) {
    if (flags & 1) {
      s = bytes(b, 2);
      last = b[1] & 0x80;
    } else {
      s = bytes(b, 1);
      last = b[0] & 0x80;
    }
  }
  if (s == MDB_OK) {
    mdb_ltoh_type const hook{ltoh_pckd_ids, nullptr};
    s = mdb_fbuf_fetch(&fb, b, 3, &hook);
  }
  if (s != MDB_OK) return s;
  *line_id = (uint32_t{b[1]} | uint32_t{b[2]} << 8) << 16 | b[0];
  return MDB_OK;
}
