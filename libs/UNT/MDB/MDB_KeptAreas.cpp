#include "MDB_KeptAreas.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "MDB_Areas.h"
#include "MDB_Fields.h"
#include "MDB_Frame.h"
#include "MDB_Geometry.h"
#include "MPL_Filter.h"

namespace mdb_kept_areas {
// File-local, so that the served read inlines them and reaches the thread's store without a
// call (the position-independent build does not inline what another library could interpose).
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// About 40,000 areas of five vertices.
constexpr std::size_t kDefaultBudget = std::size_t{8} << 20;
// Tiles kept at once; a further one forgets them all.
constexpr std::size_t kMaxOwners = 8;

// One record as the reader gives it, and the section cursors after it.
struct Area_t {
  MDB_bbox_type bbox;
  MDB_lcl_field_type fields;
  uint32_t lbl, tz_ref;
  uint32_t first, count;  // its vertices
  uint32_t section_cur, refinement_cur;
  uint16_t type;
  uint8_t subtype, pnt_data;
};

enum State_t : uint8_t { kUnread, kKept, kRefused };

// A subdivision's records.
struct Span_t {
  uint32_t first = 0;
  uint16_t count = 0;
  State_t state = kUnread;
};

// The tile fields the records were decoded under: when one differs, the tile's records are
// forgotten (a work area's tile fields change only by opening, but nothing stale is served
// if they are set by hand).
struct Print_t {
  mdb_file_type tre, rgn;
  uint32_t subdiv_ofs, rgn_data_ofs, ext_ofs_ofs, ext_ofs_flags, rgn_flags;
  uint32_t ext_area_blk[7];
  uint32_t lbl[4];
  uint16_t subdiv_cnt, ext_ofs_rec_sz, ext_ofs_last, ext_ofs_first_subdiv;
  uint16_t lvl_first_subdiv[9];
  uint8_t lvl_bits[9];
  uint8_t min_lvl;
  uint8_t rgn_ext[16];
};

void Take(Print_t* p, MDB_work_area_tag_type const* area) {
  std::memset(p, 0, sizeof *p);
  p->tre = area->tre_file;
  p->rgn = area->rgn_file;
  p->subdiv_ofs = area->subdiv_ofs;
  p->rgn_data_ofs = area->rgn_data_ofs;
  p->ext_ofs_ofs = area->ext_ofs_ofs;
  p->ext_ofs_flags = area->ext_ofs_flags;
  p->rgn_flags = area->rgn_flags;
  std::memcpy(p->ext_area_blk, area->ext_area_blk, sizeof p->ext_area_blk);
  // The label-table counts the class and local fields read.
  p->lbl[0] = area->lbl_recs[0].cnt;
  p->lbl[1] = area->lbl_recs[1].cnt;
  p->lbl[2] = area->lbl_recs[26].cnt;
  p->lbl[3] = area->lbl_recs[30].flags;
  p->subdiv_cnt = area->subdiv_cnt;
  p->ext_ofs_rec_sz = area->ext_ofs_rec_sz;
  p->ext_ofs_last = area->ext_ofs_last;
  p->ext_ofs_first_subdiv = area->ext_ofs_first_subdiv;
  std::memcpy(p->lvl_first_subdiv, area->lvl_first_subdiv, sizeof p->lvl_first_subdiv);
  std::memcpy(p->lvl_bits, area->lvl_bits, sizeof p->lvl_bits);
  p->min_lvl = area->min_lvl;
  std::memcpy(p->rgn_ext, area->rgn_ext.b2, sizeof p->rgn_ext);
}

// What a thread keeps of one opened tile.
struct Owner_t {
  uint64_t id = 0;
  uint16_t request = 0;
  Print_t print{};
  std::vector<Span_t> spans;      // per subdivision number
  std::vector<uint16_t> numbers;  // those not unread

  void Forget() {
    for (uint16_t const n : numbers) spans[n] = Span_t{};
    numbers.clear();
  }
};

struct Cache_t {
  std::size_t budget = kDefaultBudget;
  std::size_t bytes = 0;
  std::vector<Owner_t> owners;
  std::size_t last = 0;  // the owner used last
  std::vector<Area_t> areas;
  std::vector<MDB_aux_info_tag_type> auxes;  // beside areas
  std::vector<scposn_type> points;
  // A subdivision being decoded.
  std::vector<Area_t> newAreas;
  std::vector<MDB_aux_info_tag_type> newAuxes;
  std::vector<scposn_type> newPoints;
  mdb_ual_type_tag scratch;
  // The span served last, for the records after it: its work area's key, subdivision,
  // request and records (key 0: none).
  uint64_t curId = 0;
  uint16_t curS = 0, curRequest = 0;
  Span_t cur;

  void Clear() {
    curId = 0;
    for (Owner_t& o : owners) o.Forget();
    areas.clear();
    auxes.clear();
    points.clear();
    bytes = 0;
  }
};

thread_local Cache_t tCache;

uint64_t NewId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The work area's owner, made when the thread keeps nothing of the tile yet.
Owner_t& OwnerOf(Cache_t& c, MDB_work_area_tag_type* area) {
  if (area->kept_areas_id == 0) area->kept_areas_id = NewId();
  for (std::size_t k = 0; k < c.owners.size(); ++k) {
    if (c.owners[k].id == area->kept_areas_id) {
      c.last = k;
      return c.owners[k];
    }
  }
  if (c.owners.size() >= kMaxOwners) {
    c.Clear();
    c.owners.clear();
  }
  c.owners.emplace_back();
  Owner_t& o = c.owners.back();
  o.id = area->kept_areas_id;
  Take(&o.print, area);
  o.spans.assign(std::size_t{area->subdiv_cnt} + 1, Span_t{});
  c.last = c.owners.size() - 1;
  return o;
}

// Decodes every extended area of the loaded subdivision s as the reader gives it, without a
// filter, into the new records; false when one does not read.
bool Decode(Cache_t& c, MDB_work_area_tag_type* area, uint16_t s, uint16_t request) {
  c.newAreas.clear();
  c.newAuxes.clear();
  c.newPoints.clear();
  mpl::Filter_t const* const filter = area->active_filter;
  area->active_filter = nullptr;
  bool ok = true;
  mdb_ual_type_tag& r = c.scratch;
  for (uint32_t item = 1; ok; ++item) {
    if (item > kMdbLctnItem) {
      ok = false;
      break;
    }
    uint32_t const location = (uint32_t{s} << 16) | kMdbLctnExt | item;
    mdb_init_ual(&r, location, 0);
    MDB_aux_info_tag_type aux{};
    unsigned const status = mdb_aux_get_common(area, &area->xarea_sect, &r, request, &aux, &area->xarea_refn, 1);
    if (status != MDB_OK || r.pnts.size() > kMdbMaxAreaVertices || area->sect_rgn != s) {
      ok = false;
      break;
    }
    Area_t a;
    a.bbox = r.bbox;
    a.fields = r.lcl_flds;
    a.lbl = r.lbl;
    a.tz_ref = r.tz_ref;
    a.first = static_cast<uint32_t>(c.newPoints.size());
    a.count = static_cast<uint32_t>(r.pnts.size());
    a.section_cur = area->xarea_sect.cur;
    a.refinement_cur = area->xarea_refn.cur;
    a.type = r.type;
    a.subtype = r.subtype;
    a.pnt_data = r.pnt_data;
    c.newAreas.push_back(a);
    c.newAuxes.push_back(aux);
    c.newPoints.insert(c.newPoints.end(), r.pnts.begin(), r.pnts.end());
    MDB_finfo_type const& cursor = area->xarea_sect;
    if (cursor.cur >= uint32_t{cursor.start} + cursor.len) break;
  }
  area->active_filter = filter;
  return ok;
}

// Keeps the new records as subdivision s's; false when they alone pass the bound.
bool Keep(Cache_t& c, Owner_t& o, uint16_t s) {
  std::size_t const bytes = c.newAreas.size() * (sizeof(Area_t) + sizeof(MDB_aux_info_tag_type)) +
                            c.newPoints.size() * sizeof(scposn_type);
  if (bytes > c.budget) return false;
  if (c.bytes + bytes > c.budget) c.Clear();
  Span_t& span = o.spans[s];
  span.first = static_cast<uint32_t>(c.areas.size());
  span.count = static_cast<uint16_t>(c.newAreas.size());
  span.state = kKept;
  o.numbers.push_back(s);
  auto const base = static_cast<uint32_t>(c.points.size());
  for (Area_t a : c.newAreas) {
    a.first += base;
    c.areas.push_back(a);
  }
  c.auxes.insert(c.auxes.end(), c.newAuxes.begin(), c.newAuxes.end());
  c.points.insert(c.points.end(), c.newPoints.begin(), c.newPoints.end());
  c.bytes += bytes;
  return true;
}

void Refuse(Owner_t& o, uint16_t s) {
  o.spans[s].state = kRefused;
  o.numbers.push_back(s);
}

// Member by member: the assignment (and a memcpy) of the 60 bytes compiled to `rep movs`,
// whose start-up cost was the largest single cost of a record served.
[[gnu::always_inline]] inline void CopyFields(MDB_lcl_field_type* to, MDB_lcl_field_type const& from) {
  to->mode = from.mode;
  to->style_pos = from.style_pos;
  to->hgtdepth_pos = from.hgtdepth_pos;
  to->pos_c = from.pos_c;
  to->pos_d = from.pos_d;
  to->pos_e = from.pos_e;
  to->pos_f = from.pos_f;
  to->pos_g = from.pos_g;
  to->alias_pos = from.alias_pos;
  to->clear_pos = from.clear_pos;
  to->pos_h = from.pos_h;
  to->type_override = from.type_override;
  to->pos_i = from.pos_i;
  to->pos_j = from.pos_j;
  to->pos_k = from.pos_k;
}

// Serves item `item` of a kept span of the loaded subdivision.
[[gnu::always_inline]] inline unsigned Serve(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record, MDB_aux_info_tag_type* aux,
               Span_t span, uint32_t item, bool* served) {
  if (item > span.count) return MDB_FAIL;
  MDB_finfo_type* const section = &area->xarea_sect;
  MDB_finfo_type* const refinement = &area->xarea_refn;
  // The cursors as the reader leaves them after the record.
  uint32_t const k = span.first + item - 1;
  Area_t const& a = c.areas[k];
  if (item != section->ndx) {
    section->cur = section->start;
    section->ndx = 1;
    refinement->cur = refinement->start;
    refinement->ndx = 1;
  }
  section->cur = a.section_cur;
  section->ndx = static_cast<uint16_t>(item + 1);
  if (area->refn_bits != 0) {
    refinement->cur = a.refinement_cur;
    refinement->ndx = static_cast<uint16_t>(item + 1);
  }
  *served = true;
  record->type = a.type;
  record->subtype = a.subtype;
  mpl::Filter_t const* const filter = area->active_filter;
  bool const kept = filter == nullptr || filter->empty() || filter->has(a.type, a.subtype);
  if (!kept) {
    // What the reader leaves of a record the filter refused.
    record->lbl = 0;
    record->bbox = {static_cast<int32_t>(0xBFFFFFFFu), 0, static_cast<int32_t>(0xBFFFFFFFu), 0};
    mdb_init_lcl_flds(&record->lcl_flds, 0);
    record->tz_ref = kNone;
    record->pnt_data = 0;
    record->pnts.clear();
    if (aux != nullptr) {
      aux->aux_class = 0;
      std::memset(aux->data.raw, 0, sizeof aux->data.raw);
    }
    return MDB_NONE;
  }
  record->lbl = a.lbl;
  record->bbox = a.bbox;
  CopyFields(&record->lcl_flds, a.fields);
  record->tz_ref = a.tz_ref;
  record->pnt_data = a.pnt_data;
  scposn_type const* const p = c.points.data() + a.first;
  // The few vertices of an area copied one by one (a call to the library's copy costs more
  // than they do).
  std::vector<scposn_type>& pnts = record->pnts;
  if (pnts.size() != a.count) pnts.resize(a.count);
  scposn_type* const to = pnts.data();
  for (uint32_t i = 0; i < a.count; ++i) {
    int32_t const lat = p[i].lat, lon = p[i].lon;
    to[i].lat = lat;
    to[i].lon = lon;
  }
  if (aux != nullptr) {
    aux->aux_class = c.auxes[k].aux_class;
    std::memcpy(aux->data.raw, c.auxes[k].data.raw, sizeof aux->data.raw);
  }
  return MDB_OK;
}

// A record of a span not served last: the loads the reader makes first, then the span,
// decoded first when nothing is kept of it. Out of line, so that the served read of the next
// record stays small.
[[gnu::noinline]] unsigned ReadSpan(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                    uint16_t request, MDB_aux_info_tag_type* aux, uint16_t s, uint32_t item,
                                    bool* served) {
  // The loads the reader makes first, with the same effect on the work area.
  if (area->rgn_num != s) {
    if (mdb_get_rlrec(area, s, 1) != MDB_OK) return MDB_FAIL;
  } else if (!area->xloc_loaded) {
    if (mdb_get_aux_lctn_rec(area, s) != MDB_OK) return MDB_FAIL;
  }
  if (area->sect_rgn != area->rgn_num && mdb_get_rrec(area) != MDB_OK) return MDB_FAIL;
  if (area->xarea_sect.len == 0) return MDB_FAIL;

  Owner_t* o = c.last < c.owners.size() ? &c.owners[c.last] : nullptr;
  if (o == nullptr || o->id != area->kept_areas_id || area->kept_areas_id == 0) o = &OwnerOf(c, area);
  if (o->request != request) {
    c.curId = 0;
    o->Forget();
    o->request = request;
  }
  if (s >= o->spans.size()) return MDB_FAIL;
  if (o->spans[s].state == kUnread) {
    if (!Decode(c, area, s, request) || !Keep(c, *o, s)) Refuse(*o, s);
  }
  Span_t const span = o->spans[s];
  if (span.state != kKept) return MDB_FAIL;
  c.curId = o->id;
  c.curS = s;
  c.curRequest = request;
  c.cur = span;
  return Serve(c, area, record, aux, span, item, served);
}

}  // namespace
}  // namespace mdb_kept_areas

unsigned mdb_kept_area_read(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                            MDB_aux_info_tag_type* aux, bool* served) {
  using namespace mdb_kept_areas;
  *served = false;
  Cache_t& c = tCache;
  if (c.budget == 0 || area->bldg_fltr_on) return MDB_FAIL;
  uint32_t const location = record->lctn;
  auto const s = static_cast<uint16_t>(location >> 16);
  uint32_t const item = location & kMdbLctnItem;
  if ((location & kMdbLctnExt) == 0 || s == 0 || item == 0) return MDB_FAIL;
  // The next record of the span served last, its subdivision still loaded as the reader
  // leaves it.
  if (c.curId == area->kept_areas_id && c.curId != 0 && c.curS == s && c.curRequest == request &&
      area->rgn_num == s && area->xloc_loaded && area->sect_rgn == s) [[likely]]
    return Serve(c, area, record, aux, c.cur, item, served);
  return ReadSpan(c, area, record, request, aux, s, item, served);
}

unsigned mdb_kept_area_next(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                            MDB_aux_info_tag_type* aux, uint32_t item) {
  using namespace mdb_kept_areas;
  Cache_t& c = tCache;
  auto const s = static_cast<uint16_t>(area->area_lctn >> 16);
  if (c.budget == 0 || area->bldg_fltr_on || c.curId == 0 || c.curId != area->kept_areas_id || c.curS != s ||
      c.curRequest != request || area->rgn_num != s || !area->xloc_loaded || area->sect_rgn != s || item == 0 ||
      item > c.cur.count)
    return kMdbKeptNotHere;
  bool served = false;
  return Serve(c, area, record, aux, c.cur, item, &served);
}

void mdb_kept_areas_check(MDB_work_area_tag_type* area) {
  using namespace mdb_kept_areas;
  if (area == nullptr || area->kept_areas_id == 0) return;
  Cache_t& c = tCache;
  for (Owner_t& o : c.owners) {
    if (o.id != area->kept_areas_id) continue;
    Print_t now;
    Take(&now, area);
    if (std::memcmp(&now, &o.print, sizeof now) != 0) {
      c.curId = 0;
      o.Forget();
      o.print = now;
      o.spans.assign(std::size_t{area->subdiv_cnt} + 1, Span_t{});
    }
    return;
  }
}

void mdb_kept_areas_drop(MDB_work_area_tag_type* area) {
  using namespace mdb_kept_areas;
  if (area == nullptr || area->kept_areas_id == 0) return;
  Cache_t& c = tCache;
  for (std::size_t k = 0; k < c.owners.size(); ++k) {
    if (c.owners[k].id != area->kept_areas_id) continue;
    c.owners.erase(c.owners.begin() + static_cast<std::ptrdiff_t>(k));
    c.curId = 0;
    c.last = 0;
    break;
  }
  if (c.owners.empty()) c.Clear();
  area->kept_areas_id = 0;
}

std::size_t mdb_kept_areas_budget(std::size_t bytes) {
  using namespace mdb_kept_areas;
  Cache_t& c = tCache;
  std::size_t const previous = c.budget;
  if (bytes < previous) c.Clear();
  c.budget = bytes;
  return previous;
}
