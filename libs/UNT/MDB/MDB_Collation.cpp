#include "MDB_Collation.h"

#include <cstdlib>
#include <cstring>

#include "MDB_SortFile.h"

namespace mdb_collation {

using Table = MDB_srt_wa_tag_type;

constexpr uint8_t kStartsContractions = 0x04;
constexpr uint8_t kSecondUnit = 0x08;
constexpr uint8_t kLeadTable = 0x80;

bool HasTable(Table const* t) { return t != nullptr && t->file != nullptr; }

// Encodings 4 to 7 lie outside the format and are read as single-byte.
unsigned Encoding(Table const* t) {
  unsigned const e = (t->tbl_flags >> 10) & 7u;
  return e <= 3 ? e : 0;
}
// Five levels at most.
unsigned Levels(Table const* t) {
  unsigned const n = (t->tbl_flags & 7u) + 1;
  return n <= 5 ? n : 5;
}
bool Backward(Table const* t, unsigned level) { return (t->tbl_flags >> (3 + level)) & 1u; }
bool Contractions(Table const* t) { return t->cnt_len > 0; }
bool Expansions(Table const* t) { return t->exp_len > 0; }
bool MultiByte(Table const* t) { return Encoding(t) != 0; }
uint8_t Elements(uint8_t flags) { return static_cast<uint8_t>(((flags >> 4) & 7u) + 1); }

bool IsLead(uint16_t code_page, uint8_t b) {
  switch (code_page) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936: case 949: case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

bool Ideograph(uint32_t c) {
  return (c >= 0x4E00 && c <= 0x9FBB) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6D6);
}

unsigned OffsetWidth(int32_t length) {
  if (length <= 0) return 0;
  if (length < 256) return 1;
  if (length < 65536) return 2;
  return 3;
}

uint8_t Byte(char const* p) { return static_cast<uint8_t>(*p); }

// A position computed from file values; beyond 32 bits it cannot be read.
bool Position(uint64_t value, uint32_t* out) {
  if (value > 0xFFFFFFFFu) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

unsigned ReadLE(Table const* t, uint64_t position, unsigned count, uint32_t* value) {
  uint32_t at = 0;
  if (!Position(position, &at)) return MDB_FAIL;
  uint8_t raw[4] = {};
  if (unsigned const s = fread_srt_wa(t, at, raw, count)) return s;
  *value = raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<uint32_t>(raw[3]) << 24;
  return MDB_OK;
}

void Widths(uint32_t flags, unsigned (&w)[5]) {
  if (flags & (1u << 14)) {
    unsigned const wide[5] = {16, 10, 6, 16, 16};
    for (int i = 0; i < 5; ++i) w[i] = wide[i];
    return;
  }
  w[0] = (flags & (1u << 8)) ? 16 : 8;
  for (int i = 1; i < 5; ++i) w[i] = (flags & (1u << 9)) ? 8 : 4;
}

unsigned LevelWeight(Table const* t, uint32_t record, unsigned level, uint16_t* weight) {
  *weight = 0;
  if (level > 4) return MDB_OK;
  unsigned w[5];
  Widths(t->tbl_flags, w);
  unsigned offset = 0;
  for (unsigned l = 0; l < level; ++l) offset += w[l];
  unsigned const first = offset / 8;
  unsigned const bytes = (offset + w[level] - 1) / 8 - first + 1;
  uint32_t raw = 0;
  if (unsigned const s = ReadLE(t, uint64_t{record} + first, bytes, &raw)) return s;
  *weight = static_cast<uint16_t>((raw >> (offset % 8)) & ((1u << w[level]) - 1));
  return MDB_OK;
}

unsigned DecodeRecord(Table const* t, uint64_t record, mdb_srt_ndx_tbl_entry_type* entry) {
  *entry = mdb_srt_ndx_tbl_entry_type{};
  uint32_t flags = 0;
  if (unsigned const s = ReadLE(t, record, 1, &flags)) return s;
  entry->flags = static_cast<uint8_t>(flags);
  unsigned const width = OffsetWidth(t->cnt_len);
  if ((flags & kStartsContractions) && width != 0) {
    uint32_t offset = 0;
    if (unsigned const s = ReadLE(t, record + 1, width, &offset)) return s;
    entry->cnt_pos = static_cast<int32_t>(t->cnt_pos + offset);
  }
  if (!Position(record + 1 + width, &entry->wgt_pos)) return MDB_FAIL;
  return MDB_OK;
}

unsigned IndexRecord(Table const* t, uint8_t byte, mdb_srt_ndx_tbl_entry_type* entry) {
  if (byte == 0) return MDB_FAIL;
  return mdb_chr_get_ndx_info(t, entry, static_cast<uint8_t>(byte - 1));
}

// The record of a code point in a UTF-8 table: the character index up to 254, else the
// extended index.
unsigned CodeRecord(Table const* t, uint32_t code, mdb_srt_ndx_tbl_entry_type* entry) {
  if (code <= 254) return IndexRecord(t, static_cast<uint8_t>(code), entry);
  uint8_t ideograph = 0;
  return mdb_chr_get_ext_ndx_info(t, entry, code, &ideograph);
}

// Opens the lead-byte table that the lead byte's record names.
unsigned OpenLeadTable(Table const* main, mdb_srt_ndx_tbl_entry_type const& lead, Table* out) {
  uint16_t n = 0;
  if (unsigned const s = LevelWeight(main, lead.wgt_pos, 0, &n)) return s;
  *out = Table{};
  out->file = main->file;
  return mdb_open_srt_wa_by_ndx(out, n, 1);
}

// Whether a contraction of table t begins at p, whose first unit (of first bytes) has the
// record given; m is the work area's own table.
bool IsContraction(Table const* t, Table const* m, char const* p, unsigned first, mdb_srt_ndx_tbl_entry_type const& record,
                   cnt_info_type* out) {
  uint8_t const next = Byte(p + first);
  if (next == 0 || record.cnt_pos == 0) return false;
  mdb_srt_ndx_tbl_entry_type second;
  if (IsLead(m->code_page, next)) {
    if (Encoding(t) != 2) return false;
    mdb_srt_ndx_tbl_entry_type lead;
    if (IndexRecord(m, next, &lead) != MDB_OK || !(lead.flags & kLeadTable)) return false;
    Table lead_table;
    uint8_t const trail = Byte(p + first + 1);
    if (trail == 0 || OpenLeadTable(m, lead, &lead_table) != MDB_OK) return false;
    if (IndexRecord(&lead_table, trail, &second) != MDB_OK) return false;
  } else if (IndexRecord(m, next, &second) != MDB_OK) {
    return false;
  }
  if (!(second.flags & kSecondUnit)) return false;
  uint64_t at = static_cast<uint32_t>(record.cnt_pos);
  uint64_t const end = uint64_t{t->cnt_pos} + static_cast<uint32_t>(t->cnt_len);
  bool const lead_first = IsLead(t->code_page, Byte(p));
  while (at < end) {
    uint32_t flags = 0;
    if (ReadLE(t, at, 1, &flags) != MDB_OK) return false;
    unsigned const key_length = ((flags >> 3) & 7u) + 2;
    unsigned const elements = (flags & 7u) + 1;
    uint32_t key_at = 0;
    if (!Position(at + 1, &key_at)) return false;
    uint8_t key[9];
    if (fread_srt_wa(t, key_at, key, key_length) != MDB_OK) return false;
    uint64_t const length = 1 + key_length + uint64_t{elements} * t->exp_rec_sz;
    if (key[0] != Byte(p)) return false;
    if (lead_first && key[1] != Byte(p + 1)) return false;
    bool match = true;
    for (unsigned i = 0; i < key_length && match; ++i) {
      uint8_t const c = Byte(p + i);
      match = c != 0 && c == key[i];
    }
    if (match) {
      if (length > 0xFFFF || !Position(at + 1 + key_length, &out->wgt_pos)) return false;
      out->flags = static_cast<uint8_t>(flags);
      std::memcpy(out->key, key, key_length);
      out->rec_len = static_cast<uint16_t>(length);
      return true;
    }
    at += length;
  }
  return false;
}

unsigned KeyLength(cnt_info_type const& c) { return ((c.flags >> 3) & 7u) + 2; }
uint8_t ContractionElements(cnt_info_type const& c) { return static_cast<uint8_t>((c.flags & 7u) + 1); }

// Whether the string ends at p: the terminator, or in a UTF-8 table a code of 0.
bool AtEnd(Table const* t, char const* p) {
  if (HasTable(t) && Encoding(t) == 3) {
    uint32_t code = 0;
    uint8_t length = 0;
    mdb_chr_get_unicode_val(t, p, &code, &length);
    return code == 0;
  }
  return *p == '\0';
}

// One step of units: within a single-byte run (table t, first unit of first bytes with the
// record given, or read here when first is 1).
unsigned StepSingle(Table const* t, Table const* m, char const* p, unsigned first, mdb_srt_ndx_tbl_entry_type const* record,
                    uint8_t* elements, char const** next) {
  *next = p + first;
  if (elements) *elements = 1;
  if (!Contractions(t) && !Expansions(t) && record == nullptr) return MDB_OK;
  mdb_srt_ndx_tbl_entry_type own;
  if (record == nullptr) {
    if (unsigned const s = IndexRecord(t, Byte(p), &own)) return s;
    record = &own;
  }
  cnt_info_type c;
  if ((record->flags & kStartsContractions) && IsContraction(t, m, p, first, *record, &c)) {
    *next = p + KeyLength(c);
    if (elements) *elements = ContractionElements(c);
  } else if (elements) {
    *elements = Elements(record->flags);
  }
  return MDB_OK;
}

// Steps over the unit at p (not the terminator): next receives the following unit, elements
// (when asked) the unit's element count.
unsigned MoveNext(Table const* t, char const* p, uint8_t* elements, char const** next) {
  if (elements) *elements = 0;
  *next = p;
  if (*p == '\0') return MDB_FAIL;
  unsigned const encoding = Encoding(t);
  if (encoding == 3) {
    uint32_t code = 0;
    uint8_t length = 0;
    unsigned const s = mdb_chr_get_unicode_val(t, p, &code, &length);
    *next = p + length;
    if (s != MDB_OK) return s;
    if (elements) {
      if (Ideograph(code)) {
        *elements = 2;
      } else {
        mdb_srt_ndx_tbl_entry_type record;
        if (unsigned const r = CodeRecord(t, code, &record)) return r;
        *elements = Elements(record.flags);
      }
    }
    return MDB_OK;
  }
  bool const lead = (encoding == 1 || encoding == 2) && IsLead(t->code_page, Byte(p)) && p[1] != '\0';
  if (!lead) return StepSingle(t, t, p, 1, nullptr, elements, next);
  *next = p + 2;
  if (elements) *elements = 1;
  if (encoding == 1) return MDB_OK;
  mdb_srt_ndx_tbl_entry_type lead_record;
  if (unsigned const s = IndexRecord(t, Byte(p), &lead_record)) return s;
  if (!(lead_record.flags & kLeadTable)) return MDB_OK;
  Table lead_table;
  if (unsigned const s = OpenLeadTable(t, lead_record, &lead_table)) return s;
  mdb_srt_ndx_tbl_entry_type trail;
  if (unsigned const s = IndexRecord(&lead_table, Byte(p + 1), &trail)) return s;
  return StepSingle(&lead_table, t, p, 2, &trail, elements, next);
}

// The offset of the unit before offset in base (-1 before the first).
int32_t MovePrev(Table const* t, char const* base, int32_t offset) {
  if (offset <= 0 || !HasTable(t) || (!MultiByte(t) && !Contractions(t) && !Expansions(t))) return offset - 1;
  int32_t q = 0;
  int32_t last = 0;
  while (q < offset) {
    last = q;
    if (AtEnd(t, base + q)) break;
    char const* next = nullptr;
    if (MoveNext(t, base + q, nullptr, &next) != MDB_OK || next <= base + q) break;
    q = static_cast<int32_t>(next - base);
  }
  return last;
}

int ByteCompare(char const* a, char const* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    auto const x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

// The weights of one element record at the state's level, appended unless 0.
unsigned Append(mdb_srt_strcmp_ws_type* st, mdb_srt_side_type* side, uint64_t record) {
  uint32_t at = 0;
  if (!Position(record, &at)) return MDB_FAIL;
  uint16_t w = 0;
  if (unsigned const s = LevelWeight(st->table, at, st->level, &w)) return s;
  if (w != 0 && side->count < 8) side->weights[side->count++] = w;
  return MDB_OK;
}

// The weights of a unit's records: a contraction's elements, a single record, or an
// expansion's records from the expansion area.
unsigned RecordWeights(mdb_srt_strcmp_ws_type* st, mdb_srt_side_type* side, mdb_srt_ndx_tbl_entry_type const& record,
                       cnt_info_type const* contraction) {
  Table const* t = st->table;
  if (contraction != nullptr) {
    for (unsigned i = 0; i < ContractionElements(*contraction); ++i) {
      if (unsigned const s = Append(st, side, contraction->wgt_pos + uint64_t{i} * t->exp_rec_sz)) return s;
    }
    return MDB_OK;
  }
  uint8_t const elements = Elements(record.flags);
  if (elements == 1) return Append(st, side, record.wgt_pos);
  uint16_t first = 0;
  if (unsigned const s = LevelWeight(t, record.wgt_pos, 0, &first)) return s;
  if (first == 0) return MDB_FAIL;
  for (unsigned i = 0; i < elements; ++i) {
    if (unsigned const s = Append(st, side, t->exp_pos + (uint64_t{first} - 1 + i) * t->exp_rec_sz)) return s;
  }
  return MDB_OK;
}

// Fetches the next non-ignorable weights of one side at the state's level.
unsigned FetchWeights(Table const* wa, mdb_srt_strcmp_ws_type* st, int which, bool backward, uint32_t* skipped) {
  mdb_srt_side_type& side = st->side[which];
  char const* const base = st->start[which];
  unsigned const encoding = Encoding(wa);
  for (;;) {
    side.count = 0;
    side.next = 0;
    bool const exhausted = backward ? side.pos < 0 : AtEnd(wa, base + side.pos);
    if (exhausted) {
      side.weights[0] = 0;
      side.count = 1;
      side.ended = true;
      return MDB_OK;
    }
    char const* const p = base + side.pos;
    st->table = wa;
    unsigned status = MDB_OK;
    if (encoding == 3) {
      uint32_t code = 0;
      uint8_t length = 0;
      if (unsigned const s = mdb_chr_get_unicode_val(wa, p, &code, &length)) return s;
      if (Ideograph(code)) {
        uint16_t const base_weight = code >= 0x4E00 && code <= 0x9FBB ? 0xFB40 : 0xFB80;
        if (st->level == 0) {
          side.weights[0] = static_cast<uint16_t>(base_weight + (code >> 15));
          side.weights[1] = static_cast<uint16_t>((code & 0x7FFF) | 0x8000);
        } else {
          uint16_t const w = st->level == 1 ? 0x20 : 2;
          side.weights[0] = side.weights[1] = w;
        }
        side.count = 2;
      } else {
        mdb_srt_ndx_tbl_entry_type record;
        if (unsigned const s = CodeRecord(wa, code, &record)) return s;
        status = RecordWeights(st, &side, record, nullptr);
      }
    } else if ((encoding == 1 || encoding == 2) && IsLead(wa->code_page, Byte(p)) && p[1] != '\0') {
      auto const code_value = static_cast<uint16_t>(Byte(p) << 8 | Byte(p + 1));
      bool own_table = false;
      mdb_srt_ndx_tbl_entry_type lead;
      if (encoding == 2) {
        if (unsigned const s = IndexRecord(wa, Byte(p), &lead)) return s;
        own_table = (lead.flags & kLeadTable) != 0;
      }
      if (!own_table) {
        side.weights[0] = code_value;
        side.count = 1;
      } else {
        if (unsigned const s = OpenLeadTable(wa, lead, &st->lead)) return s;
        st->table = &st->lead;
        mdb_srt_ndx_tbl_entry_type trail;
        if (unsigned const s = IndexRecord(&st->lead, Byte(p + 1), &trail)) return s;
        cnt_info_type c;
        bool const contraction = trail.cnt_pos != 0 && IsContraction(&st->lead, wa, p, 2, trail, &c);
        status = RecordWeights(st, &side, trail, contraction ? &c : nullptr);
      }
    } else {
      mdb_srt_ndx_tbl_entry_type record;
      if (unsigned const s = IndexRecord(wa, Byte(p), &record)) return s;
      cnt_info_type c;
      bool const contraction = record.cnt_pos != 0 && IsContraction(wa, wa, p, 1, record, &c);
      status = RecordWeights(st, &side, record, contraction ? &c : nullptr);
    }
    st->table = wa;
    if (status != MDB_OK) return status;
    if (backward) {
      side.pos = MovePrev(wa, base, side.pos);
    } else {
      char const* next = nullptr;
      if (unsigned const s = MoveNext(wa, p, nullptr, &next)) return s;
      side.pos = static_cast<int32_t>(next - base);
    }
    if (side.count > 0) return MDB_OK;
    if (skipped) ++*skipped;
  }
}

bool Ended(Table const* wa, mdb_srt_strcmp_ws_type const& st, int which, bool backward) {
  mdb_srt_side_type const& side = st.side[which];
  if (side.next < side.count) return false;
  if (side.ended) return true;
  return backward ? side.pos < 0 : AtEnd(wa, st.start[which] + side.pos);
}

int CompareLevel(Table const* wa, char const* s1, char const* s2, uint32_t n, unsigned level) {
  if (n == 0) return 0;
  mdb_srt_strcmp_ws_type st;
  st.table = wa;
  st.start[0] = s1;
  st.start[1] = s2;
  st.level = static_cast<uint8_t>(level);
  bool const backward = Backward(wa, level);
  if (backward) {
    // Each side starts at the last of its first n units.
    for (int which = 0; which < 2; ++which) {
      char const* p = st.start[which];
      int32_t last = -1;
      for (uint32_t count = 0; count < n && !AtEnd(wa, p); ++count) {
        last = static_cast<int32_t>(p - st.start[which]);
        char const* next = nullptr;
        if (MoveNext(wa, p, nullptr, &next) != MDB_OK) return 0;
        p = next;
      }
      st.side[which].pos = last;
    }
  }
  int result = 0;
  for (uint32_t i = 0; i < n; ++i) {
    bool const end0 = Ended(wa, st, 0, backward);
    bool const end1 = Ended(wa, st, 1, backward);
    if (end0) return end1 ? result : -1;
    if (end1) result = 1;
    for (int which = 0; which < 2; ++which) {
      mdb_srt_side_type const& side = st.side[which];
      if (side.next >= side.count && FetchWeights(wa, &st, which, backward, nullptr) != MDB_OK) return result;
    }
    uint16_t const w0 = st.side[0].weights[st.side[0].next];
    uint16_t const w1 = st.side[1].weights[st.side[1].next];
    if (w0 != w1) return w0 < w1 ? -1 : 1;
    ++st.side[0].next;
    ++st.side[1].next;
  }
  return result;
}

// The lowest byte value from 1 up to limit (skipping 30 and 31) whose primary weight is w,
// or limit itself when none is or a read fails.
uint8_t LowestWithWeight(Table const* t, uint16_t w, uint8_t limit) {
  for (unsigned v = 1; v <= limit; ++v) {
    if (v == 30 || v == 31) continue;
    mdb_srt_ndx_tbl_entry_type record;
    uint16_t wv = 0;
    if (IndexRecord(t, static_cast<uint8_t>(v), &record) != MDB_OK || LevelWeight(t, record.wgt_pos, 0, &wv) != MDB_OK) {
      return limit;
    }
    if (wv == w) return static_cast<uint8_t>(v);
  }
  return limit;
}

}  // namespace mdb_collation

unsigned mdb_chr_get_unicode_val(MDB_srt_wa_tag_type const*, char const* s, uint32_t* code, uint8_t* length) {
  auto const lead = static_cast<uint8_t>(s[0]);
  *code = 0;
  *length = 1;
  if (lead == 0) return MDB_FAIL;
  if (lead < 0x80) {
    *code = lead;
    return MDB_OK;
  }
  uint32_t value = 0;
  unsigned n = 0;
  if ((lead & 0xE0) == 0xC0) {
    n = 2, value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, value = lead & 0x07u;
  } else {
    *length = 0;
    return MDB_FAIL;
  }
  *length = static_cast<uint8_t>(n);
  for (unsigned i = 1; i < n; ++i) {
    auto const c = static_cast<uint8_t>(s[i]);
    if ((c & 0xC0) != 0x80) return MDB_FAIL;
    value = value << 6 | (c & 0x3Fu);
  }
  *code = value;
  return MDB_OK;
}

unsigned mdb_chr_get_ndx_info(MDB_srt_wa_tag_type const* area, mdb_srt_ndx_tbl_entry_type* entry, uint8_t index) {
  return mdb_collation::DecodeRecord(area, area->ndx_pos + uint64_t{index} * area->ndx_rec_sz, entry);
}

unsigned mdb_chr_get_ext_ndx_info(MDB_srt_wa_tag_type const* area, mdb_srt_ndx_tbl_entry_type* entry, uint32_t code,
                                  uint8_t* ideograph) {
  using namespace mdb_collation;
  *entry = mdb_srt_ndx_tbl_entry_type{};
  *ideograph = 0;
  if (Ideograph(code)) {
    *ideograph = 1;
    return MDB_OK;
  }
  uint32_t const page = code / 256;
  if (page < area->first_page || page > area->last_page) return MDB_FAIL;
  uint32_t offset = 0;
  if (unsigned const s = ReadLE(area, area->page_pos + uint64_t{page - area->first_page} * area->page_rec_sz, 4, &offset)) {
    return s;
  }
  return DecodeRecord(area, uint64_t{area->ext_pos} + offset + uint64_t{code % 256} * area->ext_rec_sz, entry);
}

uint16_t mdb_chr_get_lvl_weight(mdb_srt_strcmp_ws_type const* state, uint32_t position) {
  uint16_t w = 0;
  mdb_collation::LevelWeight(state->table, position, state->level, &w);
  return w;
}

int mdb_chr_strncmp_lvls(MDB_srt_wa_tag_type* area, char const* s1, char const* s2, uint32_t n, uint8_t highest) {
  using namespace mdb_collation;
  if (s1 == nullptr) s1 = "";
  if (s2 == nullptr) s2 = "";
  if (!HasTable(area)) return ByteCompare(s1, s2, n);
  unsigned const levels = Levels(area);
  int result = 0;
  for (unsigned level = 0; level <= highest && level < levels && result == 0; ++level) {
    result = CompareLevel(area, s1, s2, n, level);
  }
  if (result == 0 && highest >= levels) result = ByteCompare(s1, s2, n);
  return result;
}

uint32_t mdb_chr_strlen(MDB_srt_wa_tag_type* area, char const* s, uint32_t* elements) {
  using namespace mdb_collation;
  if (!HasTable(area) || (Encoding(area) == 0 && !Contractions(area) && !Expansions(area))) {
    auto const n = static_cast<uint32_t>(std::strlen(s));
    if (elements) *elements = n;
    return n;
  }
  uint32_t units = 0, total = 0;
  for (char const* p = s; !AtEnd(area, p);) {
    uint8_t count = 0;
    char const* next = nullptr;
    if (MoveNext(area, p, &count, &next) != MDB_OK) {
      units = total = 0;
      break;
    }
    ++units;
    total += count;
    p = next;
  }
  if (elements) *elements = total;
  return units;
}

uint32_t MDB_chr_coll_elem_cnt(MDB_srt_wa_tag_type* area, char const* s) {
  uint32_t elements = 0;
  mdb_chr_strlen(area, s, &elements);
  return elements;
}

char const* mdb_skip_chars(MDB_srt_wa_tag_type* area, char const* s, uint32_t n) {
  using namespace mdb_collation;
  char const* p = s;
  if (!HasTable(area) || (!MultiByte(area) && !Contractions(area))) {
    for (uint32_t i = 0; i < n && *p; ++i) ++p;
    return p;
  }
  for (uint32_t i = 0; i < n && !AtEnd(area, p); ++i) {
    char const* next = nullptr;
    if (MoveNext(area, p, nullptr, &next) != MDB_OK) break;
    p = next;
  }
  return p;
}

uint32_t mdb_chr_strbytes(MDB_srt_wa_tag_type* area, char const* s, uint32_t n) {
  return static_cast<uint32_t>(mdb_skip_chars(area, s, n) - s);
}

char const* mdb_move_prev_char(MDB_srt_wa_tag_type* area, char const* position, char const* start) {
  if (position <= start) return position - 1;
  return start + mdb_collation::MovePrev(area, start, static_cast<int32_t>(position - start));
}

char const* mdb_chr_strstr(MDB_srt_wa_tag_type* area, char const* text, char const* pattern, uint32_t* position,
                           uint32_t* length) {
  using namespace mdb_collation;
  if (position) *position = 0;
  if (length) *length = 0;
  if (!HasTable(area)) {
    char const* found = std::strstr(text, pattern);
    if (found != nullptr) {
      if (position) *position = static_cast<uint32_t>(found - text);
      if (length) *length = static_cast<uint32_t>(std::strlen(pattern));
    }
    return found;
  }
  uint32_t const e = MDB_chr_coll_elem_cnt(area, pattern);
  uint32_t const t = MDB_chr_coll_elem_cnt(area, text);
  if (t < e) return nullptr;
  char const* p = text;
  for (uint32_t start = 0; start <= t - e && !AtEnd(area, p); ++start) {
    if (mdb_chr_strncmp_lvls(area, p, pattern, e, 0) == 0) {
      if (position) *position = start;
      uint32_t units = e;
      if (Contractions(area) || Expansions(area)) {
        units = 0;
        uint32_t sum = 0;
        for (char const* q = p; sum < e && !AtEnd(area, q); ++units) {
          uint8_t count = 0;
          char const* next = nullptr;
          if (MoveNext(area, q, &count, &next) != MDB_OK) break;
          sum += count;
          q = next;
        }
      }
      if (length) *length = units;
      return p;
    }
    char const* next = nullptr;
    if (MoveNext(area, p, nullptr, &next) != MDB_OK) break;
    p = next;
  }
  return nullptr;
}

uint8_t MDB_chr_get_base_char(MDB_srt_wa_tag_type* area, uint8_t byte) {
  using namespace mdb_collation;
  if (!HasTable(area) || byte < 0x20 || MultiByte(area) || (area->code_page == 1252 && byte <= 0x5A)) return byte;
  mdb_srt_ndx_tbl_entry_type record;
  uint16_t w = 0;
  if (IndexRecord(area, byte, &record) != MDB_OK || Elements(record.flags) > 1 ||
      LevelWeight(area, record.wgt_pos, 0, &w) != MDB_OK) {
    return byte;
  }
  return LowestWithWeight(area, w, byte);
}

void MDB_chr_get_base_str(MDB_srt_wa_tag_type* area, char const* s, char* out, uint32_t capacity) {
  using namespace mdb_collation;
  if (capacity == 0) return;
  if (HasTable(area) && MultiByte(area)) {
    std::memset(out, 0, capacity);
    uint32_t const bytes = mdb_chr_strbytes(area, s, capacity);
    uint32_t const n = bytes < capacity - 1 ? bytes : capacity - 1;
    std::memcpy(out, s, n);
    return;
  }
  uint32_t length = 0;
  for (char const* p = s; *p && length < capacity - 1; ++p) {
    auto const byte = static_cast<uint8_t>(*p);
    mdb_srt_ndx_tbl_entry_type record;
    if (!HasTable(area) || IndexRecord(area, byte, &record) != MDB_OK || Elements(record.flags) == 1) {
      out[length++] = static_cast<char>(MDB_chr_get_base_char(area, byte));
      continue;
    }
    // An expansion: one base byte per element, as many as fit.
    uint16_t first = 0;
    bool const readable = LevelWeight(area, record.wgt_pos, 0, &first) == MDB_OK && first != 0;
    for (unsigned i = 0; i < Elements(record.flags) && length < capacity - 1; ++i) {
      uint8_t base = byte;
      uint16_t w = 0;
      if (readable && LevelWeight(area, static_cast<uint32_t>(area->exp_pos + (uint64_t{first} - 1 + i) * area->exp_rec_sz), 0,
                                  &w) == MDB_OK) {
        base = LowestWithWeight(area, w, byte);
      }
      out[length++] = static_cast<char>(base);
    }
  }
  out[length] = '\0';
}

unsigned MDB_chr_weights_init(MDB_chr_weights_str_type* weights, uint32_t n) {
  if (weights == nullptr) return MDB_FAIL;
  *weights = MDB_chr_weights_str_type{};
  if (n == 0) return MDB_OK;
  void* buffer = std::malloc(size_t{3} * n);
  if (buffer == nullptr) return MDB_NO_ROOM;
  weights->buffer = buffer;
  weights->capacity = n;
  weights->weights = static_cast<uint16_t*>(buffer);
  weights->positions = static_cast<uint8_t*>(buffer) + size_t{2} * n;
  return MDB_OK;
}

void MDB_chr_weights_destroy(MDB_chr_weights_str_type* weights) {
  if (weights == nullptr) return;
  std::free(weights->buffer);
  *weights = MDB_chr_weights_str_type{};
}

unsigned MDB_chr_weights_fetch(MDB_srt_wa_tag_type* area, char const* s, uint8_t level, MDB_chr_weights_str_type* weights) {
  using namespace mdb_collation;
  if (area == nullptr || s == nullptr || weights == nullptr) return MDB_FAIL;
  uint32_t elements = 0;
  uint32_t const units = mdb_chr_strlen(area, s, &elements);
  if (!HasTable(area)) elements = units;
  if (elements > weights->capacity) {
    MDB_chr_weights_destroy(weights);
    if (unsigned const st = MDB_chr_weights_init(weights, elements)) return st;
  }
  weights->backward = HasTable(area) && Backward(area, level) ? 1 : 0;
  weights->count = 0;
  if (units == 0) return MDB_OK;
  if (!HasTable(area)) {
    // Without a sort table the weights are the bytes.
    for (uint32_t i = 0; i < units; ++i) {
      weights->weights[i] = static_cast<uint8_t>(s[i]);
      weights->positions[i] = static_cast<uint8_t>(i);
    }
    weights->count = units;
    return MDB_OK;
  }
  mdb_srt_strcmp_ws_type st;
  st.table = area;
  st.start[0] = s;
  st.level = level;
  uint32_t p = 0;
  while (p < units) {
    uint32_t skipped = 0;
    if (unsigned const status = FetchWeights(area, &st, 0, false, &skipped)) return status;
    uint32_t const q = p + skipped;
    if (q < units) {
      mdb_srt_side_type const& side = st.side[0];
      for (unsigned i = 0; i < side.count && weights->count < weights->capacity; ++i) {
        unsigned const k = weights->backward ? side.count - 1 - i : i;
        weights->weights[weights->count] = side.weights[k];
        weights->positions[weights->count] = static_cast<uint8_t>(q);
        ++weights->count;
      }
    }
    p = q + 1;
  }
  return MDB_OK;
}
