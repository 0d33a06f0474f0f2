#include "MDB_MdrFeatureFind.h"

#include <cstdlib>
#include <cstring>

#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_MdrAccel.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreets.h"

namespace mdb_mdr_feature_find {

constexpr uint32_t kKeySize = 151;
// A rejected candidate count after which a prefix search checks whether names still begin
// with the text, and the positions at which the progress callback is asked.
constexpr uint32_t kRejectionsBeforeCheck = 10;
constexpr uint32_t kPollEvery = 16;

// Type codes of the type groups 2 to 14; the feature-type list index files a sub-class of
// such a group under the code OR its sub-type.
constexpr uint16_t kGroupCodes[13] = {0x4540, 0x4560, 0x4580, 0x45A0, 0x45C0, 0x45E0, 0x4600,
                                      0x4600, 0x4B20, 0x4C80, 0x4CA0, 0x4CC0, 0x4240};

uint32_t Mode(MDB_mdr_feat_sws_type const* s) { return s->flags & 3; }
uint32_t End(MDB_mdr_feat_sws_type const* s) { return s->flags & 0x38; }
bool Wrap(MDB_mdr_feat_sws_type const* s) { return End(s) == MDB_FEAT_SWS_WRAP; }
bool Stop(MDB_mdr_feat_sws_type const* s) { return End(s) == 0; }
bool OnePerName(MDB_mdr_feat_sws_type const* s) { return (s->flags & MDB_FEAT_SWS_ONE_PER_NAME) != 0; }
bool SecondStage(MDB_mdr_feat_sws_type const* s) {
  return (s->flags & 7) == 2 || (Mode(s) != 2 && (s->flags & MDB_FEAT_SWS_LAST) != 0);
}

bool GoOn(MDB_mdr_work_area_type* wa) { return wa->srch_prg_cb == nullptr || wa->srch_prg_cb(1, 0, wa->srch_prg_ctx) != 0; }

int Compare(MDB_mdr_work_area_type* wa, char const* a, char const* b, uint32_t elements) {
  return mdb_chr_strncmp_lvls(&wa->srt, a, b, elements, 0);
}

// Names the search has read, kept while the index is open: the binary searches probe the
// same features again for every text typed, and each probe otherwise reads a feature record
// and its label through the file layer. A slot is chosen by the feature number (or the
// label offset) and holds one short name; longer names are read every time.
struct FeatureNameSlot_t {
  uint32_t key;     // the feature number or the label offset, tagged by kind
  uint8_t length;   // the name's length + 1, 0: empty slot
  char text[27];    // the name's bytes, not terminated
};
// The same for the records the acceptance tests read, by feature number and whether its
// redirection was followed.
struct FeatureRecordSlot_t {
  uint32_t key;  // feature number * 2 + follow, 0: empty slot
  MDB_mdr_ufeat_type record;
};
constexpr uint32_t kNameSlots = 16384;    // 512 KiB per open index
constexpr uint32_t kRecordSlots = 8192;  // 384 KiB
constexpr uint32_t kNameTagLabel = 0x80000000u;

struct FeatureMemo_t {
  FeatureNameSlot_t names[kNameSlots];
  FeatureRecordSlot_t records[kRecordSlots];
};

FeatureMemo_t* Memo(MDB_mdr_work_area_type* wa) {
  if (wa->feat_names_off != 0) return nullptr;
  if (wa->feat_names == nullptr) wa->feat_names = std::calloc(1, sizeof(FeatureMemo_t));
  return static_cast<FeatureMemo_t*>(wa->feat_names);
}

FeatureNameSlot_t* NameSlot(MDB_mdr_work_area_type* wa, uint32_t key) {
  FeatureMemo_t* m = Memo(wa);
  return m != nullptr ? &m->names[(key * 0x9E3779B1u) >> 18] : nullptr;  // 14 bits: kNameSlots
}

// Feature n's record (its redirection followed when asked), from the kept records or read.
unsigned ReadFeatureRecord(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* f, uint32_t n, bool follow) {
  FeatureMemo_t* m = n < kNameTagLabel ? Memo(wa) : nullptr;
  if (m == nullptr) return MDB_mdr_get_feat_ex(wa, f, n, follow);
  uint32_t const key = n * 2 + (follow ? 1 : 0);
  FeatureRecordSlot_t& slot = m->records[(key * 0x9E3779B1u) >> 19];  // 13 bits: kRecordSlots
  if (slot.key == key && key != 0) {
    *f = slot.record;
    return MDB_OK;
  }
  unsigned const s = MDB_mdr_get_feat_ex(wa, f, n, follow);
  if (s == MDB_OK && key != 0) {
    slot.key = key;
    slot.record = *f;
  }
  return s;
}

// Copies a kept name into text when the slot holds key and the name fits with room to
// spare, so that the plain read could not have cut it either.
bool NameFromSlot(FeatureNameSlot_t const* slot, uint32_t key, char* text, uint32_t size) {
  if (slot == nullptr || slot->length == 0 || slot->key != key) return false;
  uint32_t const n = slot->length - 1u;
  if (n + 1 >= size) return false;
  std::memcpy(text, slot->text, n);
  text[n] = 0;
  return true;
}

// Keeps the name just read into text (size bytes), unless it may have been cut short.
void NameToSlot(FeatureNameSlot_t* slot, uint32_t key, char const* text, uint32_t size) {
  if (slot == nullptr) return;
  size_t const n = ::strnlen(text, size);
  if (n + 1 >= size || n >= sizeof(slot->text)) return;
  slot->key = key;
  slot->length = static_cast<uint8_t>(n + 1);
  std::memcpy(slot->text, text, n);
}

// The name of feature n (1-based) in the index code page.
unsigned LoadName(MDB_mdr_work_area_type* wa, uint32_t n, char* text, uint32_t size) {
  if (text == nullptr || size == 0) return MDB_OK;
  // Only index labels are kept: a map label is read from the feature's tile.
  FeatureNameSlot_t* slot = (wa->feat.flags & 0x2) != 0 && n < kNameTagLabel ? NameSlot(wa, n) : nullptr;
  if (NameFromSlot(slot, n, text, size)) return MDB_OK;
  text[0] = 0;
  unsigned const s = MDB_mdr_get_lbl(wa, &n, 0, text, size, MDB_MDR_LBL_NO_CONVERSION);
  text[size - 1] = 0;
  if (s == MDB_OK) NameToSlot(slot, n, text, size);
  return s;
}

unsigned LoadStateName(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, uint32_t n) {
  return LoadName(wa, n, sws->name, sws->name_size);
}

// The same from the feature's record already read (its redirection followed): the index
// label when the feature table has them, else the map label, without reading it again.
unsigned LoadStateNameOf(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, MDB_mdr_ufeat_type const& f) {
  if (sws->name == nullptr || sws->name_size == 0) return MDB_OK;
  unsigned s = MDB_OK;
  if (wa->feat.flags & 0x2) {
    uint32_t label = f.lbl;
    uint32_t const key = label | kNameTagLabel;
    FeatureNameSlot_t* slot = label < kNameTagLabel ? NameSlot(wa, key) : nullptr;
    if (NameFromSlot(slot, key, sws->name, sws->name_size)) return MDB_OK;
    sws->name[0] = 0;
    s = MDB_mdr_get_lbl(wa, &label, 6, sws->name, sws->name_size, MDB_MDR_LBL_NO_CONVERSION);
    sws->name[sws->name_size - 1] = 0;
    if (s == MDB_OK) NameToSlot(slot, key, sws->name, sws->name_size);
  } else {
    sws->name[0] = 0;
    MDB_mdr_tmap_lbl_info_type const ref{f.map, (f.map_lbl & 0x80000000u) ? f.map_lbl : (f.map_lbl & 0x3FFFFFu)};
    s = MDB_mdr_get_lbl(wa, &ref, 7, sws->name, sws->name_size, MDB_MDR_LBL_NO_CONVERSION);
    sws->name[sws->name_size - 1] = 0;
  }
  return s;
}

uint32_t ReadLe(uint8_t const* b, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n && i < 4; ++i) v |= uint32_t{b[i]} << (8 * i);
  return v;
}

// ---- The lists an element walks: the feature group table or the feature-type list.

uint32_t TypeListWidth(MDB_mdr_work_area_type const* wa) { return (wa->ftype_list.flags & 3) + 1; }
uint32_t TypeIndexWidth(MDB_mdr_work_area_type const* wa) { return (wa->ftype_ndx.flags & 3) + 1; }
uint32_t TypeListCount(MDB_mdr_work_area_type const* wa) { return wa->ftype_list.sz / TypeListWidth(wa); }
uint32_t TypeIndexSize(MDB_mdr_work_area_type const* wa) {
  return wa->ftype_ndx.rec_sz != 0 ? wa->ftype_ndx.rec_sz : 2 + TypeIndexWidth(wa);
}
uint32_t TypeIndexCount(MDB_mdr_work_area_type const* wa) { return wa->ftype_ndx.sz / TypeIndexSize(wa); }

uint32_t ListCount(MDB_mdr_work_area_type const* wa, MDB_mdr_feat_grp_sws_type const* e) {
  return e->type_code == -1 ? wa->feat_grp.cnt : TypeListCount(wa);
}

struct Entry_t {
  uint8_t subtype = 0;
  uint32_t feature = 0;
  bool mark = false;
};

// Entry n (1-based) of the element's list, its run-start mark removed.
unsigned ReadEntry(MDB_mdr_work_area_type* wa, MDB_mdr_feat_grp_sws_type const* e, int64_t n, Entry_t* out) {
  if (n < 1 || n > ListCount(wa, e)) return MDB_FAIL;
  if (e->type_code == -1) {
    MDB_mdr_feat_grp_type g;
    if (unsigned const s = MDB_mdr_get_feat_grp_rec(wa, &g, static_cast<uint32_t>(n))) return s;
    out->subtype = g.subtype;
    out->feature = g.feature;
    out->mark = g.flag != 0;
    return MDB_OK;
  }
  uint32_t const w = TypeListWidth(wa);
  uint8_t b[4] = {};
  if (unsigned const s = mdb_mdr_read(wa, wa->ftype_list.ofs + uint64_t(n - 1) * w, b, w)) return s;
  uint32_t const v = ReadLe(b, w);
  uint32_t const top = 1u << (8 * w - 1);
  out->subtype = e->subtype;
  out->feature = v & (top - 1);
  out->mark = (v & top) != 0;
  return MDB_OK;
}

// ---- Acceptance tests.

bool MapPasses(MDB_mdr_feat_sws_type const* sws, MDB_mdr_ufeat_type const& f) {
  if (sws->map_count == 0 || sws->maps == nullptr) return true;
  for (uint32_t i = 0; i < sws->map_count; ++i) {
    if (sws->maps[i] == f.map) return true;
  }
  return false;
}

bool LanguagePasses(MDB_mdr_work_area_type const* wa, MDB_mdr_feat_sws_type const* sws, MDB_mdr_ufeat_type const& f) {
  if ((wa->feat.flags & 0x400) == 0) return true;  // no feature byte
  bool const strict = (sws->flags & MDB_FEAT_SWS_STRICT_LANGUAGE) != 0;
  if ((f.flag6 || f.flag7) && !strict) return true;
  return f.value == 0 || f.value == sws->language;
}

// The label of a resolved reference, as an index label or, without a label area, as a map
// label of the feature's map.
unsigned RegionName(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t label, char* text) {
  text[0] = 0;
  if (wa->lbl.sz != 0) return MDB_mdr_get_lbl(wa, &label, 6, text, kKeySize, MDB_MDR_LBL_NO_CONVERSION);
  MDB_mdr_tmap_lbl_info_type const ref{map, label};
  return MDB_mdr_get_lbl(wa, &ref, 7, text, kKeySize, MDB_MDR_LBL_NO_CONVERSION);
}

// The locality test of a read feature: whether it passes; *code a filter error.
bool Locality(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, MDB_mdr_ufeat_type const& f,
              unsigned* code) {
  *code = MDB_OK;
  uint8_t const kind = sws->locality;
  if (kind == 0) return true;
  uint32_t const flags = wa->feat.flags;
  uint32_t const width = ((flags >> 2) & 3) + 2;
  uint32_t const top = 1u << (8 * width - 1);
  bool const index_city = (flags & 1) != 0 && (f.city & top) != 0;
  if (kind == 1) {
    if ((flags & 1) == 0 || (flags & 0x10) == 0) {
      *code = MDB_FAIL;
      return false;
    }
    if (!index_city) return false;
    uint32_t const c = f.city & (top - 1);
    return c >= sws->k_second && c <= sws->l_number;
  }
  if (kind == 2 && sws->n_last != 0 && index_city) {
    uint32_t const c = f.city & (top - 1);
    return c >= sws->n_first && c <= sws->n_last;
  }
  uint32_t city = 0, state = 0, country = 0;
  if (unsigned const s = MDB_mdr_get_city_st_cntry(wa, f.map, f.city, &city, &state, &country, false)) {
    *code = s;
    return false;
  }
  if (kind == 4) return country == sws->k_second;
  if (kind == 3) return state == sws->k_first && country == sws->k_second;
  char text[kKeySize];
  auto same = [&](uint32_t label, char const* wanted, bool* equal) -> unsigned {
    if (unsigned const s = RegionName(wa, f.map, label, text)) return s;
    *equal = Compare(wa, text, wanted != nullptr ? wanted : "", kKeySize) == 0;
    return MDB_OK;
  };
  bool equal = false;
  if (kind == 2) {
    if ((*code = same(city, sws->k_text, &equal)) != MDB_OK || !equal) return false;
  }
  if (kind == 2 || kind == 5) {
    if ((*code = same(state, sws->l_text, &equal)) != MDB_OK || !equal) return false;
  }
  if (kind == 2 || kind == 5 || kind == 6) {
    if ((*code = same(country, sws->m_text, &equal)) != MDB_OK) return false;
    return equal;
  }
  if (kind == 7) {
    if ((*code = RegionName(wa, f.map, country, text)) != MDB_OK) return false;
    for (uint32_t i = 0; sws->k_list != nullptr && i < sws->l_number; ++i) {
      char const* t = sws->k_list[i];
      if (t != nullptr && t[0] != 0 && Compare(wa, text, t, kKeySize) == 0) return true;
    }
    return false;
  }
  return false;
}

// The acceptance test of a feature: the sub-type (when an element and its mask are given),
// maps, locality, language. *pass the verdict; the return value a read status or a filter
// error, which stops the calling search.
// record (when given) receives the feature's record once read.
unsigned Accept(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, MDB_mdr_feat_grp_sws_type const* e,
                uint8_t subtype, uint32_t feature, bool* pass, bool language = true, bool follow = true,
                MDB_mdr_ufeat_type* record = nullptr) {
  *pass = false;
  if (e != nullptr && e->subtypes != 0 && (subtype > 31 || (e->subtypes & (1u << subtype)) == 0)) return MDB_OK;
  MDB_mdr_ufeat_type local;
  MDB_mdr_ufeat_type& f = record != nullptr ? *record : local;
  if (unsigned const s = ReadFeatureRecord(wa, &f, feature, follow)) return s;
  if (!MapPasses(sws, f)) return MDB_OK;
  unsigned code = MDB_OK;
  if (!Locality(wa, sws, f, &code)) return code;
  if (language && !LanguagePasses(wa, sws, f)) return MDB_OK;
  *pass = true;
  return MDB_OK;
}

// ---- The name search over the feature table.

struct Context_t {
  MDB_mdr_work_area_type* wa;
  char* name;  // buffer of the name read
  uint32_t name_size;
  char const* key;
  uint32_t key_len;  // collation elements
  int64_t current;   // the feature loaded into name, -1 none
  unsigned* status;
  // The group comparators: the element and the feature range they look for (count 0: by
  // name instead).
  MDB_mdr_feat_grp_sws_type* element;
  uint32_t first;
  uint32_t count;
};

mdb_bscf_rslt_type Order(int c) { return c < 0 ? MDB_BSCF_KEY_LESS : c > 0 ? MDB_BSCF_KEY_GREATER : MDB_BSCF_MATCH; }

mdb_bscf_rslt_type Fail(Context_t* c, unsigned s) {
  *c->status = s;
  return MDB_BSCF_FAIL;
}

mdb_bscf_rslt_type feat_bscf(void* context, int32_t i) {
  auto* c = static_cast<Context_t*>(context);
  uint32_t const n = static_cast<uint32_t>(i) + 1;
  if (c->current != n) {
    if (unsigned const s = LoadName(c->wa, n, c->name, c->name_size)) return Fail(c, s);
    c->current = n;
  }
  return Order(Compare(c->wa, c->key, c->name, c->key_len));
}

uint32_t IndexPrefix(MDB_mdr_work_area_type const* wa) { return (wa->feat_ndx.flags >> 8) & 0xFF; }

// The first feature of feature index record i (0-based).
unsigned IndexFirst(MDB_mdr_work_area_type* wa, uint32_t i, uint32_t* first) {
  mdb_mdr_tbl_type const& t = wa->feat_ndx;
  uint32_t const prefix = IndexPrefix(wa);
  if (i >= t.cnt || t.rec_sz <= prefix || t.rec_sz - prefix > 4) return MDB_FAIL;
  uint8_t b[4] = {};
  if (unsigned const s = mdb_mdr_read(wa, t.ofs + uint64_t{i} * t.rec_sz + prefix, b, t.rec_sz - prefix)) return s;
  *first = ReadLe(b, t.rec_sz - prefix);
  return MDB_OK;
}

mdb_bscf_rslt_type feat_ndx_bscf(void* context, int32_t i) {
  auto* c = static_cast<Context_t*>(context);
  mdb_mdr_tbl_type const& t = c->wa->feat_ndx;
  uint32_t const prefix = IndexPrefix(c->wa);
  char text[256] = {};
  if (prefix > 255 || prefix > t.rec_sz) return Fail(c, MDB_FAIL);
  if (unsigned const s = mdb_mdr_read(c->wa, t.ofs + uint64_t(i) * t.rec_sz, text, prefix)) return Fail(c, s);
  c->current = -1;  // the name buffer no longer holds a feature's name
  return Order(Compare(c->wa, c->key, text, c->key_len));
}

unsigned get_feat_ndx_feat_ids(MDB_mdr_work_area_type* wa, uint32_t record, uint32_t* first, uint32_t* next) {
  if (unsigned const s = IndexFirst(wa, record, first)) return s;
  if (record + 1 >= wa->feat_ndx.cnt) {
    *next = wa->feat.cnt;
    return MDB_OK;
  }
  return IndexFirst(wa, record + 1, next);
}

// The features between low and high (0-based) whose names match the key: the count and the
// first (or the insertion position).
unsigned feat_srch(Context_t* c, int32_t low, int32_t high, uint32_t* count, int32_t* position) {
  MDB_mdr_work_area_type* wa = c->wa;
  uint32_t const byte = wa->feat.flags & 0xFF;
  int64_t lo = low, hi = high;
  if (byte >= 32) {
    MDB_mdr_splfnd_tbl_type table;
    if (unsigned const s = mdb_mdr_get_splfnd_tbl(wa, byte >> 5, wa->feat.cnt, &table)) return s;
    uint32_t s = 0, n = 0;
    if (unsigned const e = mdb_mdr_accel_srch(wa, &table, &s, &n, nullptr, c->key, c->key_len, false)) return e;
    if (s == 0) return MDB_FAIL;
    if (((table.hdr >> 8) & 0xFu) + 1 >= c->key_len) {
      *count = n;
      *position = static_cast<int32_t>(s - 1);
      // A key after every prefix gets the last entry's range without matching it: the
      // range's first name tells, and the key then stands after the range.
      if (n > 0 && c->key_len > 0) {
        mdb_bscf_rslt_type const r = feat_bscf(c, static_cast<int32_t>(s - 1));
        if (r == MDB_BSCF_FAIL) return *c->status;
        if (r != MDB_BSCF_MATCH) {
          *count = 0;
          if (r == MDB_BSCF_KEY_GREATER) *position = static_cast<int32_t>(s - 1 + n);
        }
      }
      return MDB_OK;
    }
    lo = s - 1;
    hi = int64_t{s} - 1 + (n > 0 ? n : 1) - 1;
  } else if (wa->feat_ndx.cnt > 0) {
    int32_t p = 0;
    int32_t k = mdb_binary_search(feat_ndx_bscf, c, 0, static_cast<int32_t>(wa->feat_ndx.cnt) - 1, &p);
    if (*c->status != MDB_OK) return *c->status;
    if (p > 0) --p, ++k;
    int32_t const last = p + (k > 0 ? k : 1) - 1;
    uint32_t s = 0, next = 0;
    if (unsigned const e = IndexFirst(wa, static_cast<uint32_t>(p), &s)) return e;
    if (static_cast<uint32_t>(last) + 1 < wa->feat_ndx.cnt) {
      if (unsigned const e = IndexFirst(wa, static_cast<uint32_t>(last) + 1, &next)) return e;
    } else {
      next = wa->feat.cnt;
    }
    if (s == 0) return MDB_FAIL;
    lo = s - 1;
    hi = int64_t{next} - 1;
  }
  if (lo < low) lo = low;
  if (hi > high) hi = high;
  int32_t at = static_cast<int32_t>(lo);
  int32_t const n = mdb_binary_search(feat_bscf, c, static_cast<int32_t>(lo), static_cast<int32_t>(hi), &at);
  if (*c->status != MDB_OK) return *c->status;
  *count = n > 0 ? static_cast<uint32_t>(n) : 0;
  *position = at;
  return MDB_OK;
}

// ---- The comparators over an element's run.

// Records entry run_start + i of the context's element and compares it.
mdb_bscf_rslt_type EntryCompare(Context_t* c, int32_t i) {
  MDB_mdr_feat_grp_sws_type* e = c->element;
  Entry_t entry;
  int64_t const n = int64_t{e->run_start} + i;
  if (unsigned const s = ReadEntry(c->wa, e, n, &entry)) return Fail(c, s);
  e->position = static_cast<int32_t>(n);
  e->feature = entry.feature;
  if (e->type_code == -1) e->subtype = entry.subtype;
  if (c->count != 0) {
    if (entry.feature < c->first) return MDB_BSCF_KEY_GREATER;
    if (entry.feature > c->first + c->count - 1) return MDB_BSCF_KEY_LESS;
    return MDB_BSCF_MATCH;
  }
  if (unsigned const s = LoadName(c->wa, entry.feature, c->name, c->name_size)) return Fail(c, s);
  c->current = entry.feature;
  return Order(Compare(c->wa, c->key, c->name, c->key_len));
}

mdb_bscf_rslt_type feat_grp_bscf(void* context, int32_t i) { return EntryCompare(static_cast<Context_t*>(context), i); }
mdb_bscf_rslt_type ffrl_bscf(void* context, int32_t i) { return EntryCompare(static_cast<Context_t*>(context), i); }

mdb_bscf_rslt_type feat_hdr_bscf(void* context, int32_t i) {
  auto* c = static_cast<Context_t*>(context);
  MDB_mdr_feat_hdr_type h;
  if (unsigned const s = MDB_mdr_get_feat_hdr_rec(c->wa, &h, static_cast<uint32_t>(i) + 1)) return Fail(c, s);
  uint8_t const group = c->element->group;
  if (group < h.type) return MDB_BSCF_KEY_LESS;
  if (group > h.type) return MDB_BSCF_KEY_GREATER;
  uint32_t next = c->wa->feat.cnt + 1;
  if (static_cast<uint32_t>(i) + 1 < c->wa->feat_hdr.cnt) {
    MDB_mdr_feat_hdr_type n;
    if (unsigned const s = MDB_mdr_get_feat_hdr_rec(c->wa, &n, static_cast<uint32_t>(i) + 2)) return Fail(c, s);
    next = n.first_grp;
  }
  c->element->run_start = static_cast<int32_t>(h.first_grp);
  c->element->run_count = next > h.first_grp ? next - h.first_grp : 0;
  return MDB_BSCF_MATCH;
}

// The type code and first entry of feature-type list index record i (0-based).
unsigned TypeIndexRecord(MDB_mdr_work_area_type* wa, uint32_t i, uint16_t* code, uint32_t* first) {
  uint32_t const size = TypeIndexSize(wa), w = TypeIndexWidth(wa);
  if (size < 2 + w || w > 4) return MDB_FAIL;
  uint8_t b[6] = {};
  if (unsigned const s = mdb_mdr_read(wa, wa->ftype_ndx.ofs + uint64_t{i} * size, b, 2 + w)) return s;
  *code = static_cast<uint16_t>(b[0] | b[1] << 8);
  *first = ReadLe(b + 2, w);
  return MDB_OK;
}

mdb_bscf_rslt_type fffl_bscf(void* context, int32_t i) {
  auto* c = static_cast<Context_t*>(context);
  uint16_t code = 0;
  uint32_t first = 0;
  if (unsigned const s = TypeIndexRecord(c->wa, static_cast<uint32_t>(i), &code, &first)) return Fail(c, s);
  auto const wanted = static_cast<uint16_t>(c->first);
  if (wanted < code) return MDB_BSCF_KEY_LESS;
  if (wanted > code) return MDB_BSCF_KEY_GREATER;
  // The run ends where the next record's starts; the last one at the end of the list.
  uint32_t next = TypeListCount(c->wa) + 1;
  if (static_cast<uint32_t>(i) + 1 < TypeIndexCount(c->wa)) {
    uint16_t ignored = 0;
    if (unsigned const s = TypeIndexRecord(c->wa, static_cast<uint32_t>(i) + 1, &ignored, &next)) return Fail(c, s);
  }
  if (next > TypeListCount(c->wa) + 1) next = TypeListCount(c->wa) + 1;
  c->element->run_start = static_cast<int32_t>(first);
  c->element->run_count = next > first ? next - first : 0;
  return MDB_BSCF_MATCH;
}

Context_t MakeContext(MDB_mdr_work_area_type* wa, char* name, uint32_t size, char const* key, uint32_t len,
                      unsigned* status) {
  *status = MDB_OK;
  return Context_t{wa, name, size, key, len, -1, status, nullptr, 0, 0};
}

// ---- Stepping.

// The name of feature n into the scratch buffer and whether its first name_len elements
// equal the state's name.
unsigned SameStart(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, uint32_t n, char* scratch,
                   bool* same) {
  if (unsigned const s = LoadName(wa, n, scratch, kKeySize)) return s;
  *same = Compare(wa, scratch, sws->name != nullptr ? sws->name : "", sws->name_len) == 0;
  return MDB_OK;
}

// One step of an element through its list (the feature group table, or with a type code
// the feature-type list, whose sub-type is not tested) within [low, high] of its run.
unsigned StepInList(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, MDB_mdr_feat_grp_sws_type* e,
                    bool forward, bool wrap, int32_t low, int32_t high, bool skip) {
  bool const typed = e->type_code != -1;
  int64_t const start = e->position;
  int64_t pos = start;
  if (forward && OnePerName(sws) && skip) pos = start + (MDB_get_nmbr_dups(wa, e, sws) - 1);
  bool const prefix = Mode(sws) == 3;
  char scratch[kKeySize] = {};
  if (prefix) {
    if (unsigned const s = LoadStateName(wa, sws, sws->current)) return s;
  }
  int64_t const lo = int64_t{low} + e->run_start, hi = int64_t{high} + e->run_start;
  uint32_t rejected = 0;
  bool found = false;
  bool walked_back = false;
  Entry_t entry;
  MDB_mdr_ufeat_type record;
  for (int64_t steps = 0; steps <= hi - lo + 1; ++steps) {
    pos += forward ? 1 : -1;
    if (pos < lo || pos > hi) {
      if (!wrap) break;
      pos = pos < lo ? hi : lo;
    }
    if (pos == start) break;
    e->position = static_cast<int32_t>(pos);
    if (unsigned const s = ReadEntry(wa, e, pos, &entry)) return s;
    bool pass = false;
    if (unsigned const s = Accept(wa, sws, typed ? nullptr : e, entry.subtype, entry.feature, &pass, true, true, &record))
      return s;
    if (pass) {
      if (!entry.mark && !forward && OnePerName(sws)) {
        // Back to the first entry of this run of equal names, staying inside the window.
        int64_t last_passed = pos;
        Entry_t back = entry;
        for (int64_t q = pos - 1; q >= lo; --q) {
          Entry_t x;
          if (unsigned const s = ReadEntry(wa, e, q, &x)) return s;
          bool ok = false;
          if (unsigned const s = Accept(wa, sws, nullptr, x.subtype, x.feature, &ok, !x.mark)) return s;
          if (!ok) break;
          last_passed = q;
          back = x;
          if (x.mark) break;
        }
        walked_back = last_passed != pos;
        pos = last_passed;
        entry = back;
        e->position = static_cast<int32_t>(pos);
      }
      found = true;
      break;
    }
    if (prefix && ++rejected > kRejectionsBeforeCheck) {
      rejected = 0;
      bool same = false;
      if (unsigned const s = SameStart(wa, sws, entry.feature, scratch, &same)) return s;
      if (!same) {
        e->exhausted = 1;
        e->position = static_cast<int32_t>(start);
        return MDB_NONE;
      }
    }
    if (pos % kPollEvery == 0 && !GoOn(wa)) return MDB_STOPPED;
  }
  if (!found) {
    e->exhausted = 1;
    e->position = static_cast<int32_t>(start);
    return MDB_NONE;
  }
  if (!prefix) {
    if (!typed) {
      unsigned const s = walked_back ? LoadStateName(wa, sws, entry.feature) : LoadStateNameOf(wa, sws, record);
      if (s != MDB_OK) return s;
    }
  } else {
    bool same = false;
    if (unsigned const s = SameStart(wa, sws, entry.feature, scratch, &same)) return s;
    if (!same) {
      e->exhausted = 1;
      return MDB_NONE;
    }
  }
  e->feature = entry.feature;
  if (!typed) e->subtype = entry.subtype;
  return MDB_OK;
}

// The next or previous feature over the whole feature table that passes maps, locality and
// language.
unsigned get_next_prev_all_grp(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, bool forward) {
  bool const prefix = Mode(sws) == 3;
  char scratch[kKeySize] = {};
  if (prefix) {
    if (unsigned const s = LoadStateName(wa, sws, sws->current)) return s;
  }
  uint32_t const n = wa->feat.cnt;
  uint32_t rejected = 0;
  int64_t f = sws->current;
  MDB_mdr_ufeat_type record;
  for (;;) {
    f += forward ? 1 : -1;
    if (f < 1 || f > n) return MDB_NONE;
    bool pass = false;
    if (unsigned const s = Accept(wa, sws, nullptr, 0, static_cast<uint32_t>(f), &pass, true, true, &record)) return s;
    if (pass) break;
    if (prefix && ++rejected > kRejectionsBeforeCheck) {
      rejected = 0;
      bool same = false;
      if (unsigned const s = SameStart(wa, sws, static_cast<uint32_t>(f), scratch, &same)) return s;
      if (!same) return MDB_NONE;
    }
    if (f % kPollEvery == 0 && !GoOn(wa)) return MDB_STOPPED;
  }
  if (prefix) {
    bool same = false;
    if (unsigned const s = SameStart(wa, sws, static_cast<uint32_t>(f), scratch, &same)) return s;
    if (!same) return MDB_NONE;
  }
  sws->current = static_cast<uint32_t>(f);
  return LoadStateNameOf(wa, sws, record);
}

// ---- Choosing among the elements.

unsigned find_match(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, bool forward, bool fallback, bool same) {
  bool restricted = false;
  uint32_t limit = 0;
  if (same) {
    MDB_mdr_feat_sws_type copy = *sws;
    copy.groups = nullptr;
    copy.group_count = 0;
    char key[kKeySize] = {};
    char name[kKeySize] = {};
    if (unsigned const s = LoadName(wa, sws->current, key, kKeySize)) return s;
    if (sws->name_len < kKeySize) key[sws->name_len] = 0;
    copy.name = name;
    copy.name_size = kKeySize;
    if (MDB_mdr_splfnd_nrst_feat_name(wa, key, &copy, 1) == MDB_OK) {
      limit = copy.match_count != 0 ? copy.match_count : 1;
      restricted = true;
    }
  }
  auto has_entries = [](MDB_mdr_feat_grp_sws_type const& e) { return e.run_count != 0; };
  int64_t chosen = -1;
  bool all_exhausted = true;
  for (uint32_t i = 0; i < sws->group_count; ++i) all_exhausted &= sws->groups[i].exhausted != 0 || !has_entries(sws->groups[i]);
  if (fallback && all_exhausted && sws->map_count == 0 && sws->locality == 0) {
    uint32_t best = 0;
    for (uint32_t i = 0; i < sws->group_count; ++i) {
      MDB_mdr_feat_grp_sws_type const& e = sws->groups[i];
      if (has_entries(e) && (chosen < 0 || e.feature > best)) chosen = i, best = e.feature;
    }
    if (!restricted || chosen < 0) return MDB_NONE;
  } else {
    int64_t const size = int64_t{sws->range_last} - sws->range_first + 1;
    auto distance = [&](MDB_mdr_feat_grp_sws_type const& e) {
      int64_t m = forward ? int64_t{e.feature} - sws->current : int64_t{sws->current} - e.feature;
      if (m < 0) m += size;
      return m;
    };
    if (restricted) {
      int64_t best = -1;
      for (uint32_t i = 0; i < sws->group_count; ++i) {
        MDB_mdr_feat_grp_sws_type const& e = sws->groups[i];
        if (!has_entries(e) || e.exhausted) continue;
        int64_t const m = distance(e);
        if (m > 0 && m < limit && m > best) best = m, chosen = i;
      }
    }
    if (chosen < 0) {
      int64_t best = -1;
      for (uint32_t i = 0; i < sws->group_count; ++i) {
        MDB_mdr_feat_grp_sws_type const& e = sws->groups[i];
        if (!has_entries(e) || e.exhausted) continue;
        int64_t const m = distance(e);
        if (best < 0 || m < best) best = m, chosen = i;
      }
    }
  }
  if (chosen < 0) return MDB_NONE;
  sws->current_group = static_cast<uint8_t>(chosen);
  sws->current = sws->groups[chosen].feature;
  return LoadStateName(wa, sws, sws->current);
}

// Brings a position into the window [lo, hi]: wrapping to the other end, or clamped.
int64_t IntoWindow(int64_t p, int64_t lo, int64_t hi, bool wrap) {
  if (p < lo) return wrap ? hi : lo;
  if (p > hi) return wrap ? lo : hi;
  return p;
}

// Places one element (group mode, or the one sub-class over the feature-type list) on the
// feature nearest current within the name range.
unsigned PlaceElement(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, MDB_mdr_feat_grp_sws_type* e,
                      char const* text, bool cache_allowed) {
  bool const typed = e->type_code != -1;
  bool const forward = Mode(sws) != 2;
  unsigned status = MDB_OK;
  char scratch[kKeySize] = {};
  Context_t c = MakeContext(wa, scratch, kKeySize, nullptr, 0, &status);
  c.element = e;
  if (!typed) {
    int32_t at = 0;
    int32_t const found = wa->feat_hdr.cnt == 0
                              ? 0
                              : mdb_binary_search(feat_hdr_bscf, &c, 0, static_cast<int32_t>(wa->feat_hdr.cnt) - 1, &at);
    if (status != MDB_OK) return status;
    if (found == 0) e->run_start = 0, e->run_count = 0;
  }
  if (e->run_count == 0) {
    e->exhausted = 1;
    return MDB_NONE;
  }
  // The window of the run whose features lie in the name range.
  int64_t wlo = 0, whi = int64_t{e->run_count} - 1;
  MDB_mdr_feat_cache_type::Run_t& cache = typed ? wa->feat_cache.subclass : wa->feat_cache.group;
  int32_t const key = typed ? e->type_code : e->group;
  if (sws->range_first == 0 && static_cast<uint32_t>(sws->range_last) + 1 == sws->feature_count) {
    cache.valid = 0;
  } else {
    int32_t position = 0;
    uint32_t count = 0;
    if (cache_allowed && cache.valid && cache.key == key && cache.range_first == sws->range_first &&
        cache.range_last == sws->range_last) {
      position = cache.position, count = cache.count;
    } else {
      c.first = static_cast<uint32_t>(sws->range_first) + 1;
      c.count = static_cast<uint32_t>(sws->range_last - sws->range_first + 1);
      int32_t const n = mdb_binary_search(typed ? ffrl_bscf : feat_grp_bscf, &c, 0, static_cast<int32_t>(whi), &position);
      if (status != MDB_OK) return status;
      count = n > 0 ? static_cast<uint32_t>(n) : 0;
      cache = {1, key, sws->range_first, sws->range_last, position, count};
    }
    if (count == 0) {
      e->exhausted = 1;
      return MDB_NONE;
    }
    wlo = position, whi = int64_t{position} + count - 1;
  }
  // The entry of current, or where it would stand.
  c.first = sws->current;
  c.count = 1;
  int32_t p = 0;
  mdb_bscf_type const compare = typed ? ffrl_bscf : feat_grp_bscf;
  mdb_binary_search(compare, &c, static_cast<int32_t>(wlo), static_cast<int32_t>(whi), &p);
  if (status != MDB_OK) return status;
  Entry_t entry;
  auto load = [&](int64_t at) -> unsigned {
    e->position = static_cast<int32_t>(e->run_start + at);
    if (unsigned const s = ReadEntry(wa, e, e->position, &entry)) return s;
    e->feature = entry.feature;
    if (!typed) e->subtype = entry.subtype;
    return MDB_OK;
  };
  int64_t q = p;
  if (q >= wlo && q <= whi) {
    if (unsigned const s = load(q)) return s;
    if (!forward && entry.feature != sws->current) --q;
  } else if (!forward) {
    --q;
  }
  if (Stop(sws) && q > whi && sws->group_count > 1) e->exhausted = 1;
  q = IntoWindow(q, wlo, whi, Wrap(sws));
  if (!GoOn(wa)) return MDB_STOPPED;
  if (unsigned const s = load(q)) return s;
  bool pass = false;
  if (unsigned const s = Accept(wa, sws, typed ? nullptr : e, entry.subtype, entry.feature, &pass)) return s;
  unsigned result = MDB_OK;
  auto const lo = static_cast<int32_t>(wlo), hi = static_cast<int32_t>(whi);
  if (!pass) {
    result = StepInList(wa, sws, e, forward, Wrap(sws), lo, hi, false);
    if (result == MDB_NONE && Stop(sws)) {
      e->exhausted = 1;
      result = StepInList(wa, sws, e, !forward, false, lo, hi, false);
      if (result == MDB_OK) e->exhausted = 1;
    }
    if (result != MDB_OK && result != MDB_NONE) return result;
  }
  if (result == MDB_OK && SecondStage(sws) && !e->exhausted) {
    char key_name[kKeySize] = {};
    if (unsigned const s = LoadName(wa, e->feature, key_name, kKeySize)) return s;
    Context_t n = MakeContext(wa, scratch, kKeySize, key_name, sws->name_len, &status);
    n.element = e;
    int32_t first = 0;
    int32_t const k = mdb_binary_search(compare, &n, lo, hi, &first);
    if (status != MDB_OK) return status;
    if (k > 0) {
      int64_t const at = (sws->flags & MDB_FEAT_SWS_LAST) ? int64_t{first} + k - 1 : first;
      if (unsigned const s = load(at)) return s;
      if (unsigned const s = Accept(wa, sws, typed ? nullptr : e, entry.subtype, entry.feature, &pass)) return s;
      if (!pass) {
        result = StepInList(wa, sws, e, Mode(sws) == 2, false, lo, hi, false);
        if (result != MDB_OK && result != MDB_NONE) return result;
      }
    }
  }
  if (Mode(sws) == 3 && result == MDB_OK) {
    if (unsigned const s = LoadStateName(wa, sws, e->feature)) return s;
    if (Compare(wa, sws->name, text, sws->name_len) != 0) e->exhausted = 1;
  }
  return result;
}

// The sub-class element's run in the feature-type list: found (type_code set) or not.
unsigned FindSubclass(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, MDB_mdr_feat_grp_sws_type* e) {
  e->run_start = -1, e->run_count = 0, e->type_code = -1;
  uint32_t const mask = e->subtypes;
  if (mask == 0 || (mask & (mask - 1)) != 0) return MDB_OK;
  uint16_t code = 0;
  if (TypeIndexCount(wa) == 0 || mdb_mdr_get_feat_tcs(sws, 0, &code) != MDB_OK) return MDB_OK;
  uint32_t const n = mdb_bsf(mask);
  unsigned status = MDB_OK;
  Context_t c = MakeContext(wa, nullptr, 0, nullptr, 0, &status);
  c.element = e;
  c.first = code | n;
  int32_t at = 0;
  int32_t const found = mdb_binary_search(fffl_bscf, &c, 0, static_cast<int32_t>(TypeIndexCount(wa)) - 1, &at);
  if (status != MDB_OK) return status;
  if (found == 0) {
    e->run_start = -1, e->run_count = 0;
    return MDB_OK;
  }
  e->type_code = static_cast<int16_t>(code | n);
  e->subtype = static_cast<uint8_t>(n);
  return MDB_OK;
}

// The next or previous result of the one sub-class over its whole feature-type run.
unsigned StepSubclass(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, bool forward) {
  MDB_mdr_feat_grp_sws_type* e = &sws->groups[0];
  unsigned const s = StepInList(wa, sws, e, forward, Wrap(sws), 0, static_cast<int32_t>(e->run_count) - 1, true);
  if (s != MDB_OK) return s;
  sws->current_group = 0;
  sws->current = e->feature;
  return LoadStateName(wa, sws, sws->current);
}

// An exhausted element whose candidate lies ahead (beyond) takes part again when the
// candidate passes the filters: 0 or a read status.
unsigned Revive(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, MDB_mdr_feat_grp_sws_type* e,
                bool beyond) {
  if (!e->exhausted || !beyond) return MDB_OK;
  bool passes = false;
  if (unsigned const s = is_in_filters(wa, sws, e, e->feature, &passes)) return s;
  if (passes) e->exhausted = 0;
  return MDB_OK;
}

// The next (forward) or previous result: without groups over the feature table, for one
// sub-class over its run, else every other element brought level with the current one (an
// exhausted one whose candidate lies ahead revived when it passes; backward, elements ahead
// of the current one stepped back until they lie before it), the current element stepped
// once and the nearest element in the direction chosen.
unsigned Step(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws, bool forward) {
  if (sws->group_count == 0) return get_next_prev_all_grp(wa, sws, forward);
  if (sws->groups[0].type_code != -1) return StepSubclass(wa, sws, forward);
  uint32_t const cur = sws->current_group < sws->group_count ? sws->current_group : 0;
  uint32_t const here = sws->groups[cur].feature;
  for (uint32_t i = 0; i < sws->group_count; ++i) {
    if (i == cur) continue;
    MDB_mdr_feat_grp_sws_type* e = &sws->groups[i];
    if (e->run_count == 0) continue;
    bool const ahead = forward ? e->feature > here && Mode(sws) != 3 : e->feature < here;
    if (unsigned const s = Revive(wa, sws, e, ahead)) return s;
    for (;;) {
      if (forward ? (e->feature >= here || e->exhausted) : e->feature <= here) break;
      if (!forward) e->exhausted = 0;
      unsigned const s = StepInList(wa, sws, e, forward, false, 0, static_cast<int32_t>(e->run_count) - 1, true);
      if (s == MDB_NONE) break;
      if (s != MDB_OK) return s;
    }
  }
  MDB_mdr_feat_grp_sws_type* c = &sws->groups[cur];
  bool const was_exhausted = c->exhausted != 0;
  unsigned const s = StepInList(wa, sws, c, forward, Wrap(sws), 0, static_cast<int32_t>(c->run_count) - 1, true);
  if (s != MDB_OK && s != MDB_NONE) return s;
  unsigned const r = find_match(wa, sws, forward, false, false);
  if (!forward && !was_exhausted) c->exhausted = 0;
  return r;
}

}  // namespace mdb_mdr_feature_find

unsigned mdb_mdr_get_feat_tcs(MDB_mdr_feat_sws_type const* sws, uint32_t element, uint16_t* type_code) {
  using namespace mdb_mdr_feature_find;
  if (sws == nullptr || type_code == nullptr || element >= sws->group_count || sws->groups == nullptr) return MDB_FAIL;
  uint8_t const g = sws->groups[element].group;
  if (g < 2 || g > 14) return MDB_NONE;
  *type_code = kGroupCodes[g - 2];
  return MDB_OK;
}

uint32_t MDB_get_nmbr_dups(MDB_mdr_work_area_type* wa, MDB_mdr_feat_grp_sws_type* e, MDB_mdr_feat_sws_type const* sws) {
  using namespace mdb_mdr_feature_find;
  uint32_t n = 1;
  uint32_t const count = ListCount(wa, e);
  for (int64_t at = int64_t{e->position} + 1; at >= 1 && at <= count; ++at) {
    Entry_t entry;
    if (ReadEntry(wa, e, at, &entry) != MDB_OK || entry.mark) break;
    bool pass = false;
    if (Accept(wa, sws, nullptr, 0, entry.feature, &pass, false, false) != MDB_OK || !pass) break;
    ++n;
  }
  return n;
}

bool in_csc_fltr(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, uint32_t feature, unsigned* code) {
  using namespace mdb_mdr_feature_find;
  unsigned local = MDB_OK;
  unsigned* out = code != nullptr ? code : &local;
  *out = MDB_OK;
  if (sws->locality == 0) return true;
  MDB_mdr_ufeat_type f;
  if (unsigned const s = MDB_mdr_get_feat(wa, &f, feature)) {
    *out = s;
    return false;
  }
  return Locality(wa, sws, f, out);
}

unsigned is_in_filters(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws,
                       MDB_mdr_feat_grp_sws_type const* e, uint32_t feature, bool* passes) {
  using namespace mdb_mdr_feature_find;
  *passes = false;
  Entry_t entry;
  if (unsigned const s = ReadEntry(wa, e, e->position, &entry)) return s;
  bool const typed = e->type_code != -1;
  return Accept(wa, sws, typed ? nullptr : e, entry.subtype, feature, passes);
}

unsigned MDB_mdr_splfnd_nrst_feat_name(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* sws,
                                       uint8_t use_cache) {
  using namespace mdb_mdr_feature_find;
  if (wa == nullptr || text == nullptr || sws == nullptr) return MDB_FAIL;
  sws->nearest = 0;
  sws->feature_count = 0;
  sws->language = MDB_get_language();
  char key[kKeySize] = {};
  std::strncpy(key, text, kKeySize - 1);
  uint32_t const n = wa->feat.cnt;
  sws->feature_count = n;
  if (n == 0) return MDB_NONE;
  int32_t first = 0, last = static_cast<int32_t>(n) - 1;
  uint32_t const mode = Mode(sws);
  char scratch[kKeySize] = {};
  unsigned status = MDB_OK;
  MDB_mdr_feat_cache_type& cache = wa->feat_cache;
  if (sws->name_len != 0 && mode != 0 && !(sws->name_len == 1 && mode != 3)) {
    uint32_t const len = mode == 3 ? sws->name_len : sws->name_len - 1u;
    int32_t at = 0;
    uint32_t count = 0;
    mdb_mdr_name_cache_type& named = cache.name;
    if ((use_cache & 1) && named.valid && named.key_len == len && Compare(wa, named.key, key, len) == 0) {
      at = named.first, count = static_cast<uint32_t>(named.count);
    } else {
      Context_t c = MakeContext(wa, scratch, kKeySize, key, len, &status);
      if (unsigned const s = feat_srch(&c, first, last, &count, &at)) return s;
      named.valid = 1;
      std::memcpy(named.key, key, kKeySize);
      named.key_len = len, named.first = at, named.count = static_cast<int32_t>(count);
    }
    if (count == 0) return MDB_NONE;
    first = at, last = at + static_cast<int32_t>(count) - 1;
  } else {
    cache.name.valid = 0;
  }
  sws->range_first = first;
  sws->range_last = last;
  std::size_t const length = std::strlen(key);
  if (length > 0 && key[length - 1] == 1) key[length - 1] = 0;
  Context_t c = MakeContext(wa, scratch, kKeySize, key, sws->name_len, &status);
  uint32_t count = 0;
  int32_t at = 0;
  if (unsigned const s = feat_srch(&c, first, last, &count, &at)) return s;
  if (mode == 3 && count == 0) return MDB_NONE;
  at = static_cast<int32_t>(IntoWindow(at, first, last, Wrap(sws)));
  sws->nearest = at;
  sws->current = static_cast<uint32_t>(at) + 1;
  sws->match_count = count;
  return LoadStateName(wa, sws, sws->current);
}

unsigned MDB_mdr_splfnd_nrst_feat(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* sws,
                                  uint8_t use_cache) {
  using namespace mdb_mdr_feature_find;
  if (wa == nullptr || text == nullptr || sws == nullptr || (sws->group_count != 0 && sws->groups == nullptr))
    return MDB_FAIL;
  sws->language = MDB_get_language();
  // A city filter takes the city and every exact match of it (same name, state and
  // country, one per map): the run k_second to l_number that the filter tests against.
  if (sws->locality == 1) {
    uint32_t first = 0, count = 0;
    if (unsigned const s = MDB_mdr_find_exact_city_matches(wa, sws->k_first, &first, &count)) return s;
    sws->k_second = first;
    sws->l_number = first + count - 1;
  }
  unsigned status = MDB_mdr_splfnd_nrst_feat_name(wa, text, sws, use_cache);
  if (status != MDB_OK) return status;
  if (!GoOn(wa)) return MDB_STOPPED;
  // The name search left this feature's name in the state.
  uint32_t const loaded = sws->current;
  int64_t u = int64_t{sws->current} - 1;
  uint32_t const mode = Mode(sws);
  if (mode == 2) u -= 1;
  if (mode == 1) u += sws->match_count;
  u = IntoWindow(u, sws->range_first, sws->range_last, Wrap(sws));
  sws->nearest = static_cast<int32_t>(u);
  sws->current = static_cast<uint32_t>(u) + 1;
  for (uint32_t i = 0; i < sws->group_count; ++i) {
    sws->groups[i].exhausted = 0;
    sws->groups[i].type_code = -1;
  }
  bool const forward = mode != 2;
  if (sws->group_count == 0) {
    bool pass = false;
    MDB_mdr_ufeat_type record;
    if (unsigned const s = Accept(wa, sws, nullptr, 0, sws->current, &pass, true, true, &record)) return s;
    if (!pass) return get_next_prev_all_grp(wa, sws, forward);
    return sws->current == loaded ? MDB_OK : LoadStateNameOf(wa, sws, record);
  }
  if (sws->group_count == 1) {
    if (unsigned const s = FindSubclass(wa, sws, &sws->groups[0])) return s;
  }
  if (sws->groups[0].type_code == -1) {
    for (uint32_t i = 0; i < sws->group_count && status == MDB_OK; ++i) {
      status = PlaceElement(wa, sws, &sws->groups[i], text, (use_cache & 1) != 0);
      if (status == MDB_NONE) status = MDB_OK;
    }
    if (status != MDB_OK) return status;
    return find_match(wa, sws, forward, mode != 3, SecondStage(sws));
  }
  // One sub-class through the feature-type list.
  MDB_mdr_feat_grp_sws_type* e = &sws->groups[0];
  uint32_t const kept = sws->current;
  status = PlaceElement(wa, sws, e, text, (use_cache & 1) != 0);
  if (status == MDB_NONE && sws->map_count == 0 && sws->locality == 0) {
    sws->current = kept;
    sws->current_group = 0;
    return LoadStateName(wa, sws, sws->current);
  }
  if (status != MDB_OK) return status;
  sws->nearest = e->position - e->run_start;
  sws->current_group = 0;
  sws->current = e->feature;
  return LoadStateName(wa, sws, sws->current);
}

unsigned MDB_mdr_splfnd_next_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws) {
  if (wa == nullptr || sws == nullptr) return MDB_FAIL;
  return mdb_mdr_feature_find::Step(wa, sws, true);
}

unsigned MDB_mdr_splfnd_prev_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws) {
  if (wa == nullptr || sws == nullptr) return MDB_FAIL;
  return mdb_mdr_feature_find::Step(wa, sws, false);
}
