#include "MDB_NearestPoints.h"

#include <cstring>

#include "MDB_Collation.h"
#include "MDB_Fields.h"
#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_LocalFields.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MDB_Text.h"
#include "MDB_TypFile.h"
#include "MTH_FixedPoint.h"

namespace mdb_nearest_points {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kTextOptions = MDB_LBL_MAP_CODE_PAGE;
constexpr uint32_t kGenericOptions = MDB_LBL_MAP_CODE_PAGE | MDB_LBL_GENERIC;

inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// The cosine of the mean latitude of two positions, each halved with an arithmetic shift;
// 1 where the cosine is 0.
int32_t MeanScale(scposn_type const& a, scposn_type const& b) {
  int32_t const k = mdb_fxd_cos_s32((a.lat >> 1) + (b.lat >> 1));
  return k == 0 ? 1 : k;
}

uint32_t Distance(scposn_type const& a, scposn_type const& b, int32_t k) {
  return mdb_seglen(Sub(a.lon, b.lon), Sub(a.lat, b.lat), k);
}

bool Plain(char const* text) {
  for (auto const* p = reinterpret_cast<unsigned char const*>(text); *p != 0; ++p) {
    if (*p < 32 || *p > 96) return false;
  }
  return true;
}

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

bool Listed(uint32_t brand, substr_cmp_wa_t const& c) {
  return MDB_typ_is_brand_in_array(brand, c.brands, static_cast<int32_t>(c.brand_count)) != 0;
}

// The point's brand when it is listed: accepted with it. A missing brand (3) is no error.
unsigned BrandTest(MDB_work_area_tag_type* area, MDB_upnt_type const& point, substr_cmp_wa_t const& c, bool* accepted,
                   uint32_t* brand_id) {
  uint32_t brand = kNone;
  unsigned const s = MDB_get_brand_id(area, &point, &brand);
  if (s != MDB_OK && s != MDB_NONE) return s;
  *accepted = s == MDB_OK && brand != kNone && Listed(brand, c);
  if (*accepted) *brand_id = brand;
  return MDB_OK;
}

// Whether the name that matched (alias number of the state) may stand for the point: a name
// with a housing-area type passes only under the restriction, when the list is empty or
// holds its type. 3 (the name is gone) rejects; other read errors leave the point accepted.
bool AliasTypePasses(MDB_work_area_tag_type* area, MDB_upnt_type const& point, substr_cmp_wa_t const& c) {
  mdb_lcl_alias_info_type info;
  if (mdb_get_lcl_alias_info(area, point.lcl_flds.alias_pos, point.lbl, &info) != MDB_OK) return true;
  mdb_lcl_alias_type entry;
  uint32_t count = 0;
  for (uint32_t i = 0; i <= c.alias_number; ++i) {
    unsigned const s = mdb_get_lcl_aliases(area, &info, &entry, 1, &count);
    if (s == MDB_NONE) return false;
    if (s != MDB_OK) return true;
  }
  // The type information field of the point (none is recorded among its local fields):
  // flagged names take the point table's default type.
  uint32_t start = kNone, end = 0;
  if (mdb_get_lcl_type_info(area, kNone, &start, &end) != MDB_OK) return true;
  if (mdb_get_lcl_ha_types(area, start, end, &entry, 1) != MDB_OK) return true;
  uint8_t const type = entry.al_flag;
  if (type == 0) return true;
  if (!c.restrict_alias_types) return false;
  if (c.alias_type_count == 0 || c.alias_types == nullptr) return true;
  for (uint8_t i = 0; i < c.alias_type_count; ++i) {
    if (c.alias_types[i] == type) return true;
  }
  return false;
}

// The name test of a point: its names against the pattern, then its brand.
unsigned NameTest(MDB_work_area_tag_type* area, MDB_upnt_type* point, substr_cmp_wa_t* c, bool* accepted,
                  uint32_t* brand_id) {
  // A point with point information takes the name that information gives.
  if (point->pinfo != kNone) {
    MDB_upinfo_tag_type info;
    unsigned const s = MDB_get_pinfo(area, &info, point);
    if (s != MDB_OK && s != MDB_NONE) return s;
    if (s == MDB_OK && info.lbl_id != kNone) point->lbl = info.lbl_id;
  }
  unsigned const s = compare_substrings(area, point, c, 0);
  if (s == MDB_OK) {
    *accepted = c->alias_number == 0 || point->lcl_flds.alias_pos == kNone || AliasTypePasses(area, *point, *c);
    return MDB_OK;
  }
  if (s != MDB_NONE) return s;
  if (c->matched) {
    *accepted = true;
    return MDB_OK;
  }
  *accepted = false;
  if (c->brand_count != 0) return BrandTest(area, *point, *c, accepted, brand_id);
  return MDB_OK;
}

// The route test of kind 3: the nearest route segment within the corridor, nearer than
// every other route piece and not at the route's first vertex; the distance becomes the
// distance along the route.
bool RouteTest(MDB_nrst_pnt_input_type const& o, scposn_type const& p, int32_t k, uint32_t* distance) {
  if (o.route == nullptr || o.route_count < 2) return false;
  uint32_t best = kNone;
  uint32_t at = 0;
  scposn_type q{};
  for (uint32_t i = 0; i + 1 < o.route_count; ++i) {
    scposn_type nearest{};
    uint32_t const d = mdb_nearest_segpnt(&o.route[i].posn, &o.route[i + 1].posn, &p, &nearest, k);
    if (i == 0 || d < best) {
      best = d;
      at = i;
      q = nearest;
    }
  }
  if (best > o.corridor) return false;
  if (o.other != nullptr) {
    for (uint32_t i = 0; i + 1 < o.other_count; ++i) {
      if (o.other[i].posn.lat & 1) continue;  // the vertex ends a piece
      scposn_type nearest{};
      if (mdb_nearest_segpnt(&o.other[i].posn, &o.other[i + 1].posn, &p, &nearest, k) <= best) return false;
    }
  }
  if (Same(q, o.route[0].posn)) return false;
  *distance = o.route[at].dist + Distance(o.route[at].posn, q, k) + best;
  return true;
}

// Enters the point into the slots by distance, after those of an equal one: whether it
// found a slot.
bool Insert(MDB_nrst_pinfo_type* results, uint16_t n, MDB_nrst_pinfo_type const& entry) {
  uint16_t i = 0;
  while (i < n && results[i].point_id != 0 && results[i].distance <= entry.distance) ++i;
  if (i == n) return false;
  for (uint16_t j = static_cast<uint16_t>(n - 1); j > i; --j) results[j] = results[j - 1];
  results[i] = entry;
  return true;
}

// The verdicts of the name test of points with one plain name (no alternate names, no
// point information) by their label reference, type and subtype (an empty label is named
// after the type and subtype), within one query: many points share a label, and the same
// label of the same kind of point gives the same verdict.
struct Verdicts_t {
  static constexpr uint32_t kSlots = 256;
  uint32_t label[kSlots];
  uint16_t type[kSlots];
  uint8_t subtype[kSlots];
  uint8_t accepted[kSlots];
  Verdicts_t() {
    for (uint32_t& l : label) l = kNone;
  }
};

// One point of the walk: measured, filtered and entered into the slots. 0 or a read status.
unsigned Consider(MDB_work_area_tag_type* area, scposn_type const* position, MDB_upnt_type* point,
                  MDB_nrst_pinfo_type* results, uint16_t n, MDB_nrst_pnt_input_type const* options,
                  substr_cmp_wa_t* cp, bool named, Verdicts_t* verdicts) {
  substr_cmp_wa_t& c = *cp;
  uint8_t const kind = options != nullptr ? options->kind : 10;
  bool const by_name = kind == 2, along_route = kind == 3;
  bool const house_number = (by_name || along_route) && options->name.house_number != 0;
  scposn_type const p = point->posn;
  int32_t const k = MeanScale(*position, p);
  // The straight distance is measured once a point passes (the route test measures its own).
  uint32_t distance = 0;
  bool accepted = true;
  uint32_t brand = kNone;
  if (by_name) {
    if (named) {
      bool const plain = point->pinfo == kNone && point->lcl_flds.alias_pos == kNone && c.brand_count == 0 &&
                         point->lbl != kNone;
      uint32_t const slot = (point->lbl ^ (point->lbl >> 8)) % Verdicts_t::kSlots;
      if (plain && verdicts->label[slot] == point->lbl && verdicts->type[slot] == point->type &&
          verdicts->subtype[slot] == point->subtype) {
        accepted = verdicts->accepted[slot] != 0;
      } else {
        if (unsigned const e = NameTest(area, point, &c, &accepted, &brand)) return e;
        if (plain) {
          verdicts->label[slot] = point->lbl;
          verdicts->type[slot] = point->type;
          verdicts->subtype[slot] = point->subtype;
          verdicts->accepted[slot] = accepted ? 1 : 0;
        }
      }
    }
    if (accepted) distance = Distance(*position, p, k);
  } else if (along_route) {
    accepted = RouteTest(*options, p, k, &distance);
    if (accepted) {
      if (named) {
        if (unsigned const e = NameTest(area, point, &c, &accepted, &brand)) return e;
      } else if (c.brand_count != 0) {
        accepted = false;
        if (point->pinfo != kNone) {
          if (unsigned const e = BrandTest(area, *point, c, &accepted, &brand)) return e;
        }
      }
    }
  } else {
    distance = Distance(*position, p, k);
  }
  if (accepted && house_number) {
    MDB_upinfo_tag_type info;
    unsigned const e = point->pinfo == kNone ? MDB_NONE : MDB_get_pinfo(area, &info, point);
    if (e != MDB_OK && e != MDB_NONE) return e;
    accepted = e == MDB_OK && info.num_len != 0;
  }
  if (accepted) {
    MDB_nrst_pinfo_type const entry{point->lctn, distance, p, brand, area->map_id};
    // Once the last slot is filled, no farther point can enter: the box shrinks to its
    // distance (along a route the order is not the straight one).
    if (Insert(results, n, entry) && results[n - 1].point_id != 0 && !along_route) {
      auto const r = static_cast<int32_t>(results[n - 1].distance > INT32_MAX ? INT32_MAX : results[n - 1].distance);
      MDB_tighten_bbx(&area->srch_bbox, position, k, r);
    }
  }
  return MDB_OK;
}

}  // namespace mdb_nearest_points

char const* mdb_chr_partial_match(MDB_work_area_tag_type* area, char const* text, char const* pattern) {
  if (area == nullptr || text == nullptr || pattern == nullptr) return nullptr;
  // Each pattern character is looked for in the rest of the text with the code page's
  // character iterator, which yields no character in this system (MDB_Text.h): no pattern
  // character is ever found, so no text matches.
  return nullptr;
}

void mdb_substr_make_alphanum(MDB_srt_wa_tag_type* sort, char* text, uint16_t code_page) {
  // The walk over the text runs on the code page's character iterator, which cannot
  // advance in this system (MDB_Text.h): the text stays as it is.
  (void)sort, (void)text, (void)code_page;
}

void mdb_make_substring_uppercase(MDB_work_area_tag_type* area, char* text) {
  if (area == nullptr || text == nullptr) return;
  UNI_str_toupper_cp(text, area->code_page);
}

unsigned compare_substrings(MDB_work_area_tag_type* area, MDB_upnt_type* point, substr_cmp_wa_t* c,
                            uint8_t alternative_script) {
  using namespace mdb_nearest_points;
  if (area == nullptr || point == nullptr || c == nullptr || c->pattern == nullptr || c->text == nullptr ||
      c->text_size < 2)
    return MDB_FAIL;
  c->matched = 0;
  c->alias_number = 0;
  uint8_t const language = MDB_get_language();
  mdb_lcl_alias_info_type info;
  if (unsigned const s = mdb_get_lcl_alias_info(area, point->lcl_flds.alias_pos, point->lbl, &info)) return s;
  uint8_t match_language = 0;
  bool const sorted = MDB_fopen_chk(area->srt.file) != 0;
  for (uint32_t number = 0;; ++number) {
    mdb_lcl_alias_type entry;
    uint32_t count = 0;
    if (unsigned const s = mdb_get_lcl_aliases(area, &info, &entry, 1, &count)) return s;
    if (count == 0) continue;
    char* const text = c->text;
    text[0] = 0;
    uint32_t reference = entry.al_lbl;
    if (unsigned const s = MDB_get_lbl_id_ex(area, &reference, 5, text, c->text_size - 1u, kTextOptions, nullptr))
      return s;
    if (text[0] == 0) {
      MDB_upnt_type own = *point;
      own.lbl = entry.al_lbl;
      if (unsigned const s = MDB_get_lbl_id_ex(area, &own, 4, text, c->text_size - 1u, kGenericOptions, nullptr))
        return s;
    }
    text[c->text_size - 1] = 0;
    if (!sorted) mdb_make_substring_uppercase(area, text);
    bool const text_plain = c->plain && Plain(text);
    if (c->alnum_only) mdb_substr_make_alphanum(&area->srt, text, area->code_page);
    bool hit = false;
    if (c->plain && text_plain) {
      hit = std::strstr(text, c->pattern) != nullptr;
    } else {
      uint32_t position = 0, length = 0;
      hit = mdb_chr_strstr(&area->srt, text, c->pattern, &position, &length) != nullptr;
      // The Chinese match compares wide texts of another script; names here stay in the
      // map's code page, so it has nothing to compare.
      (void)alternative_script;
    }
    if (!hit && c->partial_match == 1 && std::strlen(c->pattern) >= 2)
      hit = mdb_chr_partial_match(area, text, c->pattern) != nullptr;
    if (hit) {
      if (!c->matched) {
        c->matched = 1;
        c->alias_number = static_cast<uint8_t>(number > 255 ? 255 : number);
        match_language = entry.al_lang;
      } else if (entry.al_lang == language) {
        c->alias_number = static_cast<uint8_t>(number > 255 ? 255 : number);
        match_language = entry.al_lang;
      }
      if (match_language == language) return MDB_OK;
    }
  }
}

unsigned MDB_get_nrst_pnts(MDB_work_area_tag_type* area, scposn_type const* position, MDB_upnt_type* point,
                           MDB_nrst_pinfo_type* results, uint16_t n, MDB_nrst_pnt_input_type const* options) {
  using namespace mdb_nearest_points;
  if (area == nullptr || position == nullptr || point == nullptr || (results == nullptr && n > 0)) return MDB_FAIL;
  MDB_KeepSearchBox_t const keep(area);
  for (uint16_t i = 0; i < n; ++i) results[i] = MDB_nrst_pinfo_type{};
  uint8_t overlap = 0;
  MDB_bbxs_ovrlp(&keep.Saved(), &area->bounds, &overlap);
  if (!overlap) return MDB_NONE;

  uint8_t const kind = options != nullptr ? options->kind : 10;
  bool const by_name = kind == 2, along_route = kind == 3;
  substr_cmp_wa_t c;
  if (by_name || along_route) {
    MDB_nrst_pnt_name_type const& m = options->name;
    c.alnum_only = m.alnum_only;
    c.pattern = m.pattern;
    c.text = m.text;
    c.text_size = m.text_size;
    c.brands = m.brands;
    c.brand_count = m.brands != nullptr ? m.brand_count : 0;
    c.partial_match = m.partial_match;
    if (by_name) {
      c.alias_types = options->alias_types;
      c.alias_type_count = options->alias_type_count;
      c.restrict_alias_types = options->restrict_alias_types;
    }
    // The byte-wise comparison needs a code page of one byte per character, which only the
    // character iterator can tell (it answers nothing here, so names go through collation).
    if (MDB_fopen_chk(area->srt.file) && c.pattern != nullptr && UNI_chr_iterator_cp_get_addr(nullptr) == 1)
      c.plain = Plain(c.pattern) ? 1 : 0;
  }
  bool const named = c.pattern != nullptr && c.pattern[0] != 0;
  if (named && (c.text == nullptr || c.text_size < 2)) return MDB_FAIL;

  unsigned s = MDB_OK;
  Verdicts_t verdicts;
  for (bool first = true;; first = false) {
    s = first ? MDB_get_1st_pnt(area, point, nullptr) : MDB_get_nxt_pnt(area, point, nullptr);
    if (s == MDB_OK) {
      if (unsigned const e = Consider(area, position, point, results, n, options, &c, named, &verdicts)) return e;
    }
    // Consulted after every read, the last one too.
    if (area->srch_prg_cb != nullptr && area->srch_prg_cb(0, 0, area->srch_prg_ctx) == 0) return MDB_STOPPED;
    if (s != MDB_OK) break;
  }
  if (s != MDB_NONE) return s;
  if (n == 0 || results[0].point_id == 0) return MDB_NONE;
  if (point->lctn == results[0].point_id) return MDB_OK;
  MDB_init_pnt(point, results[0].point_id);
  return MDB_get_pnt(area, point, nullptr);
}
