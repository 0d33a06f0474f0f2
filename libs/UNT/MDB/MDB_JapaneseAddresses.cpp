/*
 * Finds prefectures, their cities and the housing areas of those cities by name, and steps through
 * them, reading records from the label file. A parent record stores only its first child, so Range
 * derives the last one from a later parent. The nearest searches fill the caller's sws state with
 * the current record and, below the prefectures, the child range and place; the next and previous
 * calls start from that state and move it on, so a search comes first. Prefectures are scanned in
 * turn, while the lower levels use a binary search in record order or through packed sort keys.
 */
#include "MDB_JapaneseAddresses.h"

#include <cstring>

#include "MDB_Collation.h"
#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_Search.h"

namespace mdb_japanese_addresses {

// Marks an absent label or sort-key offset. Stored labels are cut to 22 bits, so none can equal
// it.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Indexes into lbl_recs: the first three tables hold records, the last two the packed sort keys of
// the cities and the areas.
constexpr unsigned kPrefectures = 15, kCities = 16, kAreas = 17, kCityKeys = 23, kAreaKeys = 24;

// Lowest byte first: bytes 34 12 give 0x1234. n may be 4 at most, as a wider shift of a 32-bit
// value is undefined.
uint32_t Le(uint8_t const* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

uint32_t WidthFor(uint64_t n) { return n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFF ? 3 : 4; }

// Bits needed to store values 0 to n, at least 1: 5 gives 3, and 0 still gives 1. The test on 32
// comes first because shifting by the full width is undefined.
uint32_t BitsFor(uint32_t n) {
  uint32_t b = 1;
  while (b < 32 && (n >> b) != 0) ++b;
  return b;
}

// Without a callback the work goes on; a zero answer from the callback asks it to stop.
bool GoOn(MDB_work_area_tag_type* area) {
  return area->srch_prg_cb == nullptr || area->srch_prg_cb(1, 0, area->srch_prg_ctx) != 0;
}

// A record's bytes (at most 16).
unsigned RecordBytes(MDB_work_area_tag_type* area, mdb_lbl_rec_type const& t, uint32_t number, uint8_t* out) {
  // Callers pass 16-byte buffers, so longer records are cut to their first 16 bytes.
  uint32_t const size = t.rec_sz < 16 ? t.rec_sz : 16;
  // Record numbers start at 1; the 64-bit sum cannot wrap before the limit is tested.
  uint64_t const at = uint64_t{t.ofs} + uint64_t{number - 1} * t.rec_sz;
  // mdb_fread takes a signed 32-bit position, so anything beyond that range is refused before the
  // cast.
  if (at + size > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_fread(area->lbl_file, static_cast<int32_t>(at), out, size, nullptr);
}

// A prefecture or prefecture-city record as stored.
struct Parent_t {
  // With shares set, first is the number of another record in the same table, not of a child.
  bool has_a = false, has_b = false, shares = false;
  uint32_t a = kNone, b = kNone;
  uint32_t first = 0;
  uint32_t skey_ofs = kNone;
};

// Decodes one parent record. The table's flags fix the layout for all its records: label A unless
// bit 0 is set, label B unless bit 1 is set, the first child, then a sort-key offset whose byte
// width is in bits 3 to 5.
unsigned ReadParent(MDB_work_area_tag_type* area, unsigned table, unsigned child, uint32_t number, Parent_t* p) {
  mdb_lbl_rec_type const& t = area->lbl_recs[table];
  uint8_t b[16] = {};
  if (unsigned const s = RecordBytes(area, t, number, b)) return s;
  uint32_t at = 0;
  *p = Parent_t{};
  // The field may hold a child number or, for a sharing record, a number from this table, so the
  // larger count sets its width: 40 parents with 300 children need 2 bytes.
  uint32_t const n = WidthFor(t.cnt > area->lbl_recs[child].cnt ? t.cnt : area->lbl_recs[child].cnt);
  uint32_t const k = (t.flags >> 3) & 7;
  uint32_t const need = ((t.flags & 1) ? 0 : 3) + ((t.flags & 2) ? 0 : 3) + n + (k > 4 ? 4 : k);
  // Checked before decoding, so that no field is read past the record or past the 16 bytes loaded.
  if (need > (t.rec_sz < 16 ? t.rec_sz : 16)) return MDB_FAIL;
  if ((t.flags & 1) == 0) {
    uint32_t const v = Le(b, 3);
    // The 3 bytes hold the label in bits 0 to 21 and the sharing mark in bit 23.
    p->has_a = true, p->a = v & 0x3FFFFF, p->shares = (v & 0x800000) != 0;
    at += 3;
  }
  if ((t.flags & 2) == 0) {
    p->has_b = true, p->b = Le(b + at, 3) & 0x3FFFFF;
    at += 3;
  }
  p->first = Le(b + at, n);
  at += n;
  if (k != 0) p->skey_ofs = Le(b + at, k > 4 ? 4 : k);
  return MDB_OK;
}

// The child range of parent record a (first and last child, the sort-key block).
unsigned Range(MDB_work_area_tag_type* area, unsigned table, unsigned child, unsigned keys, uint32_t a, uint32_t* first,
               uint32_t* last, uint32_t* skey_ofs, uint32_t* skey_len) {
  if (area == nullptr || first == nullptr || last == nullptr) return MDB_FAIL;
  mdb_lbl_rec_type const& t = area->lbl_recs[table];
  mdb_lbl_rec_type const& c = area->lbl_recs[child];
  if (a == 0 || t.sz == 0 || c.sz == 0) return MDB_NONE;
  if (t.rec_sz == 0) return MDB_FAIL;
  // A number past the table fails here, while CheckTable answers MDB_NONE for it.
  if (a > t.cnt) return MDB_FAIL;
  // The sharing mark is stored with label A, so a table without that label gives no range.
  if (t.flags & 5) return MDB_NONE;
  Parent_t p;
  if (unsigned const s = ReadParent(area, table, child, a, &p)) return s;
  uint32_t owner = a;
  if (p.shares) {
    // The record uses the children of the record it names.
    owner = p.first;
    // The number comes from the file, so it is checked before it is used to address a record.
    if (owner == 0 || owner > t.cnt) return MDB_FAIL;
    if (unsigned const s = ReadParent(area, table, child, owner, &p)) return s;
  }
  uint32_t const offset = p.skey_ofs == kNone ? 0 : p.skey_ofs;
  uint32_t const area_size = area->lbl_recs[keys].sz;
  *first = p.first;
  *last = c.cnt;
  // Until a later record sets a limit, the children run to the end of their table and the keys to
  // the end of their area.
  uint32_t length = p.skey_ofs == kNone ? 0 : (area_size > offset ? area_size - offset : 0);
  // The search starts after the owner, not after a. If record 1 starts at child 1, record 2 shares
  // record 1 and record 3 starts at child 8, both 1 and 2 get children 1 to 7.
  for (uint32_t n = owner + 1; n <= t.cnt; ++n) {
    Parent_t next;
    if (unsigned const s = ReadParent(area, table, child, n, &next)) return s;
    // A sharing record's first field names a parent, so it cannot mark where the children end.
    if (next.shares) continue;
    // A first child of 0 would make the subtraction below wrap to the largest number.
    if (next.first < 1) return MDB_FAIL;
    *last = next.first - 1;
    if (p.skey_ofs != kNone) length = next.skey_ofs != kNone && next.skey_ofs > offset ? next.skey_ofs - offset : 0;
    break;
  }
  if (skey_ofs) *skey_ofs = p.skey_ofs;
  if (skey_len) *skey_len = length;
  return MDB_OK;
}

// Sort-key entry k of a block: the child's offset from the first child.
unsigned SortKey(MDB_work_area_tag_type* area, unsigned keys, uint32_t block, uint32_t bits, uint32_t k, uint32_t* v) {
  // Entries are packed without padding: entry 3 at 5 bits starts at bit 15, which is byte 1, bit
  // 7.
  uint64_t const bit = uint64_t{k} * bits;
  uint64_t const byte = uint64_t{area->lbl_recs[keys].ofs} + block + bit / 8;
  if (byte > 0x7FFFFFFFu || bits == 0 || bits > 32) return MDB_FAIL;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_fbitbuf_init(area->lbl_file, static_cast<uint32_t>(byte), static_cast<uint32_t>(bit % 8), &fb))
    return s;
  return mdb_fbitbuf_fetch(&fb, v, bits);
}

unsigned ById(MDB_work_area_tag_type* area, unsigned table, unsigned child, unsigned keys, uint32_t parent, uint32_t k,
              uint32_t* out) {
  // Gives the child at place k of the parent's sort order. The result is one less than the record
  // number: with first child 8 and key value 2 it is 9, where ChildAt gives record 10.
  if (area == nullptr || out == nullptr) return MDB_FAIL;
  uint32_t first = 0, last = 0, ofs = kNone, len = 0;
  if (unsigned const s = Range(area, table, child, keys, parent, &first, &last, &ofs, &len)) return s;
  // An empty range has last below first, so that test must come before the subtraction, which
  // would otherwise wrap.
  if (ofs == kNone || last < first || k > last - first) return MDB_NONE;
  uint32_t v = 0;
  // The entry width follows from the largest offset in the range, so the range must be known
  // before a key can be read.
  if (unsigned const s = SortKey(area, keys, ofs, BitsFor(last - first), k, &v)) return s;
  *out = first + v - 1;
  return MDB_OK;
}

// A label's text into the state's buffer (empty for none).
unsigned LoadLabel(MDB_work_area_tag_type* area, uint32_t label, char* name, uint32_t size) {
  // A caller that wants no name may leave the buffer null or its size 0; that counts as success.
  if (name == nullptr || size == 0) return MDB_OK;
  name[0] = 0;
  if (label == kNone) return MDB_OK;
  return mdb_get_lbl_offset(area, label, name, size, MDB_LBL_MAP_CODE_PAGE, nullptr, nullptr);
}

int Compare(MDB_work_area_tag_type* area, char const* a, char const* b, uint32_t n) {
  return mdb_chr_strncmp_lvls(&area->srt, a, b, n, 255);
}

// Labels of a record of either parent table or of the housing areas: the first present
// and the searched one (B when both exist, unless label A is asked for).
struct Labels_t {
  // The two differ just when a record has both labels and B is searched: the text is compared with
  // B, but A is what the caller gets.
  uint32_t first = kNone, compared = kNone;
  bool both = false;
};

unsigned RecordLabels(MDB_work_area_tag_type* area, unsigned table, unsigned child, uint32_t number, bool use_a,
                      Labels_t* l) {
  uint32_t a = kNone, b = kNone;
  // Housing areas have their own record layout and no children, so they cannot go through
  // ReadParent.
  if (table == kAreas) {
    MDB_unpacked_housing_area_type h;
    if (unsigned const s = MDB_get_housing_area_rec(area, number, &h)) return s;
    a = h.lbl_a, b = h.lbl_b;
  } else {
    Parent_t p;
    if (unsigned const s = ReadParent(area, table, child, number, &p)) return s;
    a = p.a, b = p.b;
  }
  l->both = a != kNone && b != kNone;
  l->first = a != kNone ? a : b;
  l->compared = l->both && !use_a ? b : l->first;
  return MDB_OK;
}

// Bits 0 and 1 mark missing labels; with both set, the records have nothing to compare or show.
bool HasLabels(mdb_lbl_rec_type const& t) { return (t.flags & 3) != 3; }

// Moves to the neighbouring prefecture or, when name_len is set, to the next one whose compared
// label agrees with the current one's in that many characters. With the wrap flag the ends are
// joined.
unsigned StepPrefecture(MDB_work_area_tag_type* area, MDB_prefecture_sws_type* sws, bool forward) {
  if (area == nullptr || sws == nullptr) return MDB_FAIL;
  mdb_lbl_rec_type const& t = area->lbl_recs[kPrefectures];
  if (sws->current < 1 || sws->current > t.cnt) return MDB_FAIL;
  // Clears the label and name but leaves current alone, so the caller can still step the other
  // way.
  auto none = [sws] {
    sws->label = kNone;
    if (sws->name && sws->name_size) sws->name[0] = 0;
    return MDB_NONE;
  };
  if (!HasLabels(t)) return none();
  bool const wrap = (sws->flags & MDB_JPN_SWS_WRAP) != 0;
  uint32_t current = sws->current;
  if (sws->name_len == 0) {
    if (forward ? current == t.cnt : current == 1) {
      if (!wrap) return none();
      current = forward ? 1 : t.cnt;
    } else {
      current = forward ? current + 1 : current - 1;
    }
  } else {
    char reference[152] = {};
    Labels_t l;
    if (unsigned const s = RecordLabels(area, kPrefectures, kCities, current, sws->use_label_a, &l)) return s;
    // The reference is read from the current record, not from sws->name, which may hold label A
    // while B is compared and which the loop overwrites.
    if (unsigned const s = LoadLabel(area, l.compared, reference, sizeof reference)) return s;
    int wraps = 0;
    for (;;) {
      if (forward ? current == t.cnt : current == 1) {
        if (!wrap) return none();
        // One pass over the end comes back to the starting record; a second would mean that
        // nothing matched, so this bounds the loop.
        if (++wraps > 1) return MDB_FAIL;
        current = forward ? 1 : t.cnt;
      } else {
        current = forward ? current + 1 : current - 1;
      }
      if (!GoOn(area)) return MDB_STOPPED;
      Labels_t c;
      if (unsigned const s = RecordLabels(area, kPrefectures, kCities, current, sws->use_label_a, &c)) return s;
      if (unsigned const s = LoadLabel(area, c.compared, sws->name, sws->name_size)) return s;
      if (Compare(area, sws->name ? sws->name : "", reference, sws->name_len) == 0) {
        sws->current = current;
        // The name already holds the compared label; it has to be replaced only if B was compared
        // and A is to be shown.
        if (!c.both || sws->use_label_a) return MDB_OK;
        sws->label = c.first;
        return LoadLabel(area, c.first, sws->name, sws->name_size);
      }
    }
  }
  sws->current = current;
  Labels_t l;
  if (unsigned const s = RecordLabels(area, kPrefectures, kCities, current, sws->use_label_a, &l)) return s;
  sws->label = l.first;
  return LoadLabel(area, l.first, sws->name, sws->name_size);
}

// The levels below the prefectures: their tables and the parent whose children they are.
struct Level_t {
  unsigned parent, table, child, keys;
};
constexpr Level_t kCityLevel{kPrefectures, kCities, kAreas, kCityKeys};
// Areas have no level below them. The child entry only repeats the table, as RecordLabels does not
// use it for areas.
constexpr Level_t kAreaLevel{kCities, kAreas, kAreas, kAreaKeys};

// Carries the search's data through the void pointer of mdb_binary_search; status keeps the read
// failure that the callback's result cannot express.
template <typename Sws>
struct ChildContext_t {
  MDB_work_area_tag_type* area;
  Level_t level;
  Sws* sws;
  char const* text;
  unsigned status;
};

// The child record at a place of the parent's order, and the label compared there.
template <typename Sws>
unsigned ChildAt(MDB_work_area_tag_type* area, Level_t const& level, Sws* sws, uint32_t place, uint32_t* record) {
  // Without sort keys a place is simply the distance from the first child; with them the entry at
  // that place holds the distance.
  if (!sws->use_sort_key) {
    *record = sws->first + place;
    return MDB_OK;
  }
  uint32_t v = 0;
  if (unsigned const s = SortKey(area, level.keys, sws->sort_key_offset, sws->sort_key_bits, place, &v)) return s;
  *record = sws->first + v;
  return MDB_OK;
}

// Compares the text with one child during the binary search. The index is a record number less
// one, so with first child 8 the search starts at index 7. In sort-key mode index 9 then means
// place 2, whose entry names the record.
template <typename Sws>
mdb_bscf_rslt_type ChildCompare(void* context, int32_t index) {
  auto* c = static_cast<ChildContext_t<Sws>*>(context);
  Sws* sws = c->sws;
  uint32_t record = static_cast<uint32_t>(index) + 1;
  if (sws->use_sort_key) {
    // An index before the first child would turn into a huge place in the unsigned arithmetic
    // below.
    if (index < static_cast<int32_t>(sws->first) - 1) return MDB_BSCF_FAIL;
    uint32_t v = 0;
    unsigned const s = SortKey(c->area, c->level.keys, sws->sort_key_offset, sws->sort_key_bits,
                               static_cast<uint32_t>(index) - sws->first + 1, &v);
    if (s != MDB_OK) {
      c->status = s;
      return MDB_BSCF_FAIL;
    }
    record = sws->first + v;
  }
  sws->current = record;
  if (record < sws->first || record > sws->last) return MDB_BSCF_FAIL;
  Labels_t l;
  // Where both labels exist, sort keys are searched by label A and record order by label B; the
  // binary search needs the labels sorted in the order it walks.
  unsigned s = RecordLabels(c->area, c->level.table, c->level.child, record, sws->use_sort_key != 0, &l);
  if (s == MDB_OK) s = LoadLabel(c->area, l.compared, sws->name, sws->name_size);
  if (s != MDB_OK) {
    c->status = s;
    return MDB_BSCF_FAIL;
  }
  // The text is the left operand, so a negative order means that it sorts before this child.
  int const order = Compare(c->area, c->text, sws->name ? sws->name : "", sws->name_len);
  return order < 0 ? MDB_BSCF_KEY_LESS : order > 0 ? MDB_BSCF_KEY_GREATER : MDB_BSCF_MATCH;
}

// Places the state at the child nearest to the text. MDB_OK does not promise an equal name, so a
// caller who needs one must compare the name itself.
template <typename Sws>
unsigned NearestChild(MDB_work_area_tag_type* area, Level_t const& level, char const* text, Sws* sws, uint32_t parent,
                      uint8_t use_sort_key) {
  if (area == nullptr || sws == nullptr || text == nullptr) return MDB_FAIL;
  sws->use_sort_key = use_sort_key;
  mdb_lbl_rec_type const& t = area->lbl_recs[level.table];
  if (t.sz == 0) return MDB_NONE;
  if (t.rec_sz == 0) return MDB_FAIL;
  if (!HasLabels(t)) {
    sws->label = kNone;
    if (sws->name && sws->name_size) sws->name[0] = 0;
    return MDB_NONE;
  }
  uint32_t ofs = kNone, len = 0;
  if (unsigned const s = Range(area, level.parent, level.table, level.keys, parent, &sws->first, &sws->last, &ofs, &len))
    return s;
  // A parent whose successor starts at the same child has an empty range, and a search in it has
  // no record to return.
  if (sws->last < sws->first) return MDB_NONE;
  if (use_sort_key) {
    if (ofs == kNone) return MDB_FAIL;
    sws->sort_key_offset = ofs;
    // Twelve children have offsets 0 to 11, which take 4 bits each.
    sws->sort_key_bits = static_cast<uint8_t>(BitsFor(sws->last - sws->first));
  }
  ChildContext_t<Sws> c{area, level, sws, text, MDB_OK};
  int32_t at = 0;
  // The returned value is not used: the place left in at counts whether or not a child matched.
  // The bounds are record numbers less one.
  mdb_binary_search(ChildCompare<Sws>, &c, static_cast<int32_t>(sws->first) - 1, static_cast<int32_t>(sws->last) - 1,
                    &at);
  if (c.status != MDB_OK) return c.status;
  int32_t place = at - static_cast<int32_t>(sws->first) + 1;
  int32_t const places = static_cast<int32_t>(sws->last - sws->first);
  // The search may end outside the range. With children 8 to 19, an at of 20 gives place 13, which
  // is pulled back to 11.
  if (place < 0) place = 0;
  if (place > places) place = places;
  sws->position = static_cast<uint32_t>(place);
  uint32_t record = 0;
  // The record is looked up again from the final place, because the last child compared need not
  // be the one chosen.
  if (unsigned const s = ChildAt(area, level, sws, sws->position, &record)) return s;
  if (record < sws->first || record > sws->last) return MDB_FAIL;
  sws->current = record;
  // The state already points at the new record here, so a stop can leave current and the name out
  // of step.
  if (!GoOn(area)) return MDB_STOPPED;
  Labels_t l;
  if (unsigned const s = RecordLabels(area, level.table, level.child, record, use_sort_key != 0, &l)) return s;
  if (l.both) {
    sws->label = l.first;
    if (unsigned const s = LoadLabel(area, l.first, sws->name, sws->name_size)) return s;
  } else {
    sws->label = l.compared;
    if (unsigned const s = LoadLabel(area, l.compared, sws->name, sws->name_size)) return s;
  }
  if (!GoOn(area)) return MDB_STOPPED;
  return MDB_OK;
}

// Moves one place in the order the nearest search chose and, unlike StepPrefecture, does not
// compare names, so name_len plays no part.
template <typename Sws>
unsigned StepChild(MDB_work_area_tag_type* area, Level_t const& level, Sws* sws, bool forward) {
  if (area == nullptr || sws == nullptr) return MDB_FAIL;
  mdb_lbl_rec_type const& t = area->lbl_recs[level.table];
  if (t.sz == 0) return MDB_NONE;
  // The test for first being 0 catches an all-zero state, which the comparisons with current would
  // let through.
  if (t.rec_sz == 0 || sws->current < sws->first || sws->current > sws->last || sws->first == 0) return MDB_FAIL;
  bool const wrap = (sws->flags & MDB_JPN_SWS_WRAP) != 0;
  uint32_t const places = sws->last - sws->first;
  // In sort-key order the record number does not tell the place, so the place kept in position is
  // used.
  uint32_t place = sws->use_sort_key ? sws->position : sws->current - sws->first;
  if (place > places) return MDB_FAIL;
  if (forward ? place == places : place == 0) {
    if (!wrap) return MDB_NONE;
    place = forward ? 0 : places;
  } else {
    place = forward ? place + 1 : place - 1;
  }
  uint32_t record = 0;
  if (unsigned const s = ChildAt(area, level, sws, place, &record)) return s;
  // Checked before the state is changed, so a bad sort key leaves the caller at the old record.
  if (record < sws->first || record > sws->last) return MDB_FAIL;
  sws->position = place;
  sws->current = record;
  if (!GoOn(area)) return MDB_STOPPED;
  if (!HasLabels(t)) {
    sws->label = kNone;
    if (sws->name && sws->name_size) sws->name[0] = 0;
    // A step over records without labels still succeeds and just gives an empty name, whereas
    // NearestChild answers MDB_NONE for such a table.
    return MDB_OK;
  }
  Labels_t l;
  // Only the first label is used here, and that does not depend on the flag for label A.
  if (unsigned const s = RecordLabels(area, level.table, level.child, record, false, &l)) return s;
  sws->label = l.first;
  return LoadLabel(area, l.first, sws->name, sws->name_size);
}

// Checks common to the record readers: 0 to go on.
unsigned CheckTable(MDB_work_area_tag_type const* area, void const* out, unsigned table, uint32_t number) {
  // An absent table or a number outside 1 to cnt gives MDB_NONE; a table that has data but a zero
  // record size gives MDB_FAIL.
  if (area == nullptr || out == nullptr) return MDB_FAIL;
  mdb_lbl_rec_type const& t = area->lbl_recs[table];
  if (t.sz == 0) return MDB_NONE;
  if (t.rec_sz == 0) return MDB_FAIL;
  if (number == 0 || number > t.cnt) return MDB_NONE;
  return MDB_OK;
}

}  // namespace mdb_japanese_addresses

unsigned MDB_get_prefecture_rec(MDB_work_area_tag_type* area, uint32_t number, MDB_unpacked_prefecture_type* out) {
  using namespace mdb_japanese_addresses;
  if (unsigned const s = CheckTable(area, out, kPrefectures, number)) return s;
  *out = MDB_unpacked_prefecture_type{};
  Parent_t p;
  if (unsigned const s = ReadParent(area, kPrefectures, kCities, number, &p)) return s;
  out->lbl_a = p.a, out->lbl_b = p.b;
  // For a sharing prefecture these are the cities of the record it names, while the labels stay
  // its own.
  unsigned const s = Range(area, kPrefectures, kCities, kCityKeys, number, &out->first_city, &out->last_city,
                           &out->skey_ofs, &out->skey_len);
  // A prefecture without a city range is still a valid record; its range fields then keep their
  // initial values.
  return s == MDB_NONE ? MDB_OK : s;
}

unsigned MDB_get_prefecture_city_rec(MDB_work_area_tag_type* area, uint32_t number,
                                     MDB_unpacked_prefecture_city_type* out) {
  using namespace mdb_japanese_addresses;
  if (unsigned const s = CheckTable(area, out, kCities, number)) return s;
  *out = MDB_unpacked_prefecture_city_type{};
  Parent_t p;
  if (unsigned const s = ReadParent(area, kCities, kAreas, number, &p)) return s;
  out->lbl_a = p.a, out->lbl_b = p.b;
  // Follows the same path as MDB_get_prefecture_rec, one level down: cities are the parents and
  // housing areas the children.
  unsigned const s = Range(area, kCities, kAreas, kAreaKeys, number, &out->first_area, &out->last_area, &out->skey_ofs,
                           &out->skey_len);
  return s == MDB_NONE ? MDB_OK : s;
}

unsigned MDB_get_housing_area_rec(MDB_work_area_tag_type* area, uint32_t number, MDB_unpacked_housing_area_type* out) {
  using namespace mdb_japanese_addresses;
  if (unsigned const s = CheckTable(area, out, kAreas, number)) return s;
  *out = MDB_unpacked_housing_area_type{};
  mdb_lbl_rec_type const& t = area->lbl_recs[kAreas];
  uint8_t b[16] = {};
  // A set flag bit means the field is absent. All four fields take 12 bytes, which fits the
  // 16-byte buffer.
  uint32_t const need = ((t.flags & 1) ? 0 : 3) + ((t.flags & 2) ? 0 : 3) + ((t.flags & 4) ? 0 : 3) + ((t.flags & 8) ? 0 : 3);
  if (need > t.rec_sz) return MDB_FAIL;
  if (unsigned const s = RecordBytes(area, t, number, b)) return s;
  uint32_t at = 0;
  if ((t.flags & 1) == 0) out->lbl_a = Le(b, 3) & 0x3FFFFF, at += 3;
  if ((t.flags & 2) == 0) out->lbl_b = Le(b + at, 3) & 0x3FFFFF, at += 3;
  // The 24 stored bits become the upper part of a 32-bit value: 0x123456 gives 0x12345600.
  if ((t.flags & 4) == 0) out->coord1 = Le(b + at, 3) << 8, at += 3;
  if ((t.flags & 8) == 0) out->coord2 = Le(b + at, 3) << 8;
  return MDB_OK;
}

unsigned get_prefecture_city_range(MDB_work_area_tag_type* area, uint32_t prefecture, uint32_t* first, uint32_t* last,
                                   uint32_t* skey_ofs, uint32_t* skey_len) {
  using namespace mdb_japanese_addresses;
  // The two sort-key results may be null if not wanted; first and last may not.
  return Range(area, kPrefectures, kCities, kCityKeys, prefecture, first, last, skey_ofs, skey_len);
}

unsigned get_housing_area_range(MDB_work_area_tag_type* area, uint32_t city, uint32_t* first, uint32_t* last,
                                uint32_t* skey_ofs, uint32_t* skey_len) {
  using namespace mdb_japanese_addresses;
  return Range(area, kCities, kAreas, kAreaKeys, city, first, last, skey_ofs, skey_len);
}

unsigned MDB_get_pref_city_id_by_skey(MDB_work_area_tag_type* area, uint32_t prefecture, uint32_t k, uint32_t* out) {
  using namespace mdb_japanese_addresses;
  // k counts from 0; a prefecture without sort keys, or a k beyond its last city, gives MDB_NONE.
  return ById(area, kPrefectures, kCities, kCityKeys, prefecture, k, out);
}

unsigned MDB_get_housing_area_id_by_skey(MDB_work_area_tag_type* area, uint32_t city, uint32_t k, uint32_t* out) {
  using namespace mdb_japanese_addresses;
  return ById(area, kCities, kAreas, kAreaKeys, city, k, out);
}

// Finds the lowest-numbered prefecture whose compared label agrees with the text in the first
// name_len characters. The choice of label is kept in the state, so later steps compare the same
// one.
unsigned MDB_splfnd_nrst_prefecture(MDB_work_area_tag_type* area, char const* text, MDB_prefecture_sws_type* sws,
                                    uint8_t use_label_a) {
  using namespace mdb_japanese_addresses;
  if (area == nullptr || sws == nullptr || text == nullptr) return MDB_FAIL;
  sws->use_label_a = use_label_a;
  mdb_lbl_rec_type const& t = area->lbl_recs[kPrefectures];
  if (t.sz == 0) return MDB_NONE;
  if (t.rec_sz == 0) return MDB_FAIL;
  if (!HasLabels(t)) {
    sws->label = kNone;
    if (sws->name && sws->name_size) sws->name[0] = 0;
    return MDB_NONE;
  }
  for (uint32_t n = 1; n <= t.cnt; ++n) {
    (void)GoOn(area);  // the scan polls the callback but does not stop on its answer
    Labels_t l;
    if (unsigned const s = RecordLabels(area, kPrefectures, kCities, n, use_label_a != 0, &l)) return s;
    // Each record tried overwrites the name, so after MDB_NONE the buffer holds the last label
    // read, not a result.
    if (unsigned const s = LoadLabel(area, l.compared, sws->name, sws->name_size)) return s;
    if (Compare(area, text, sws->name ? sws->name : "", sws->name_len) != 0) continue;
    sws->current = n;
    sws->label = l.compared;
    // Label B was compared, but the caller is given label A, as in StepPrefecture.
    if (l.both && !use_label_a) {
      sws->label = l.first;
      return LoadLabel(area, l.first, sws->name, sws->name_size);
    }
    return MDB_OK;
  }
  return MDB_NONE;
}

unsigned MDB_splfnd_nxt_prefecture(MDB_work_area_tag_type* area, MDB_prefecture_sws_type* sws) {
  return mdb_japanese_addresses::StepPrefecture(area, sws, true);
}

unsigned MDB_splfnd_prev_prefecture(MDB_work_area_tag_type* area, MDB_prefecture_sws_type* sws) {
  return mdb_japanese_addresses::StepPrefecture(area, sws, false);
}

unsigned MDB_splfnd_nrst_prefecture_city(MDB_work_area_tag_type* area, char const* text,
                                         MDB_prefecture_city_sws_type* sws, uint8_t use_sort_key) {
  using namespace mdb_japanese_addresses;
  // Tested here because sws->prefecture is read before NearestChild makes its own null check.
  if (sws == nullptr) return MDB_FAIL;
  return NearestChild(area, kCityLevel, text, sws, sws->prefecture, use_sort_key);
}

unsigned MDB_splfnd_nxt_prefecture_city(MDB_work_area_tag_type* area, MDB_prefecture_city_sws_type* sws) {
  // Needs the range, order and place left by MDB_splfnd_nrst_prefecture_city.
  return mdb_japanese_addresses::StepChild(area, mdb_japanese_addresses::kCityLevel, sws, true);
}

unsigned MDB_splfnd_prev_prefecture_city(MDB_work_area_tag_type* area, MDB_prefecture_city_sws_type* sws) {
  return mdb_japanese_addresses::StepChild(area, mdb_japanese_addresses::kCityLevel, sws, false);
}

unsigned MDB_splfnd_nrst_housing_area(MDB_work_area_tag_type* area, char const* text, MDB_housing_area_sws_type* sws,
                                      uint8_t use_sort_key) {
  using namespace mdb_japanese_addresses;
  if (sws == nullptr) return MDB_FAIL;
  // sws->city must hold the parent's record number in the city table, counted from 1; 0 gives
  // MDB_NONE.
  return NearestChild(area, kAreaLevel, text, sws, sws->city, use_sort_key);
}

unsigned MDB_splfnd_nxt_housing_area(MDB_work_area_tag_type* area, MDB_housing_area_sws_type* sws) {
  return mdb_japanese_addresses::StepChild(area, mdb_japanese_addresses::kAreaLevel, sws, true);
}

unsigned MDB_splfnd_prev_housing_area(MDB_work_area_tag_type* area, MDB_housing_area_sws_type* sws) {
  // At the first area this gives MDB_NONE with the state unchanged, or the last area when the wrap
  // flag is set.
  return mdb_japanese_addresses::StepChild(area, mdb_japanese_addresses::kAreaLevel, sws, false);
}
