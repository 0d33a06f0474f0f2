// Natural-guidance landmarks (MDB_Landmarks.h).
#include "MDB_Landmarks.h"

#include "MDB_BitCursor.h"
#include "MDB_HostPort.h"
#include "MDB_Restrictions.h"

namespace mdb_landmarks {

// A failed seek counts as an empty file, so the range check in Bits then rejects every read.
uint64_t FileBits(mdb_file_type file) {
  uint32_t const end = mdb_fseek(file, 0, 2);
  return end == 0xFFFFFFFFu ? 0 : uint64_t{end} * 8;
}

// n bits (1 to 32) at bit position at, wholly before end_bit.
unsigned Bits(mdb_file_type file, uint64_t at, uint32_t n, uint64_t end_bit, uint32_t* v) {
  *v = 0;
  // The sum is taken in 64 bits, so a position built from a 32-bit byte offset cannot wrap past
  // end_bit. On failure *v stays 0.
  if (n == 0 || n > 32 || at + n > end_bit) return MDB_FAIL;
  mdb_bitcursor_type c;
  c.file = file;
  mdb_bitcursor_seek(&c, at);
  return mdb_bitcursor_fetch(&c, v, n);
}

}  // namespace mdb_landmarks

// The codes do not map in numeric order: 1 gives 10, 2 gives 2, 3 gives 1, and 0 or anything else
// gives 0.
void mdb_set_landmark_type(uint8_t* out, int code) {
  if (out == nullptr) return;
  switch (code) {
    case 1: *out = 10; break;
    case 2: *out = 2; break;
    case 3: *out = 1; break;
    default: *out = 0; break;
  }
}

unsigned mdb_rte_get_natural_guidance_preposition(MDB_rte_ng_prep_tbl_type const* tbl, uint16_t number, uint8_t lang,
                                                  MDB_rte_natural_guidance_preposition_type* prep) {
  using namespace mdb_landmarks;
  if (prep == nullptr) return MDB_FAIL;
  if (number == 0) {
    prep->prep_ndx = 0;
    return MDB_FAIL;
  }
  prep->prep_ndx = number;
  if (tbl == nullptr || !MDB_fopen_chk(tbl->file) || tbl->rec_bits == 0 || tbl->rec_bits > 32) return MDB_FAIL;
  // Numbers count from 1 and records are packed without byte alignment: number 3 with 12-bit
  // records starts at bit 24 and ends before bit 36, so the table needs at least 5 bytes.
  uint64_t const rel = uint64_t{number - 1u} * tbl->rec_bits;
  // The whole record lies inside the table.
  if (rel + tbl->rec_bits > uint64_t{tbl->len} * 8) return MDB_FAIL;
  uint64_t const file_bits = FileBits(tbl->file);
  uint32_t rec = 0;
  if (unsigned const s = Bits(tbl->file, uint64_t{tbl->ofs} * 8 + rel, tbl->rec_bits, file_bits, &rec)) return s;
  // Each width is stored minus one, so none can be 0. Labels take 1 to 32 bits, languages 1 to 8
  // and kinds 1 to 4, which keeps every read below within the limits of Bits and lets the casts to
  // uint8_t lose nothing.
  uint32_t const f = tbl->fmt;
  uint32_t const pos_bits = ((f >> 4) & 0x1F) + 1, cnt_bits = ((f >> 9) & 7) + 1;
  uint32_t const lbl_bits = ((f >> 12) & 0x1F) + 1, lang_bits = ((f >> 22) & 7) + 1, kind_bits = ((f >> 25) & 3) + 1;
  // The low pos_bits of the record locate the list and the bits above them hold its length. With
  // pos_bits 16 and cnt_bits 3, record 0x20040 gives list 0x40 and count 2. Widening to 64 bits
  // keeps a shift by 32 defined; it yields count 0.
  uint64_t const both = uint64_t{rec} >> pos_bits;
  uint32_t const list = pos_bits >= 32 ? rec : rec & ((1u << pos_bits) - 1);
  uint32_t const count = static_cast<uint32_t>(both & ((1u << cnt_bits) - 1));
  if (count == 0) return MDB_FAIL;
  // The list position is a byte offset from list_base, but the entries after it follow each other
  // bit by bit.
  uint64_t at = (uint64_t{tbl->list_base} + list) * 8;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t label = 0, l = 0, kind = 0;
    if (unsigned const s = Bits(tbl->file, at, lbl_bits, file_bits, &label)) return s;
    at += lbl_bits;
    if (unsigned const s = Bits(tbl->file, at, lang_bits, file_bits, &l)) return s;
    at += lang_bits;
    if (unsigned const s = Bits(tbl->file, at, kind_bits, file_bits, &kind)) return s;
    at += kind_bits;
    // Stored before the language test, so a search without a match still leaves the caller an
    // entry to fall back on.
    prep->prep_label = label;
    prep->prep_lang = static_cast<uint8_t>(l);
    prep->prep_kind = static_cast<uint8_t>(kind);
    if (l == lang) return MDB_OK;
  }
  return MDB_NONE;
}

unsigned mdb_rte_natural_guidance_pref_lbl_get_first(mdb_file_type file, uint32_t ofst, uint32_t lbl_bits,
                                                     uint32_t lang_bits, uint32_t own_lbl,
                                                     mdb_rte_ng_pref_lbl_iter_type* it, uint32_t* lbl, uint8_t* lang) {
  using namespace mdb_landmarks;
  if (it == nullptr || lbl == nullptr || lang == nullptr) return MDB_FAIL;
  *it = mdb_rte_ng_pref_lbl_iter_type{};
  if (!MDB_fopen_chk(file)) return MDB_FAIL;
  it->file = file, it->lbl_bits = lbl_bits, it->lang_bits = lang_bits;
  uint64_t const end = FileBits(file);
  uint64_t const at = uint64_t{ofst} * 8;
  uint32_t l = 0, last = 0;
  // The first entry holds no label, just a language and a last-entry bit; later ones put a label
  // in front. With 3-bit languages and 16-bit labels the first takes 4 bits and the others 20.
  if (unsigned const s = Bits(file, at, lang_bits, end, &l)) return s;
  if (unsigned const s = Bits(file, at + lang_bits, 1, end, &last)) return s;
  it->bit = at + lang_bits + 1;
  // Until here done keeps its initial 1, so after a failed read of the first entry the iterator
  // reports no further entries.
  it->done = static_cast<uint8_t>(last);
  *lbl = own_lbl;
  *lang = static_cast<uint8_t>(l);
  return MDB_OK;
}

unsigned mdb_rte_natural_guidance_pref_lbl_get_next(mdb_rte_ng_pref_lbl_iter_type* it, uint32_t* lbl, uint8_t* lang) {
  using namespace mdb_landmarks;
  if (it == nullptr || lbl == nullptr || lang == nullptr) return MDB_FAIL;
  if (!MDB_fopen_chk(it->file)) return MDB_FAIL;
  if (it->done) return MDB_NONE;
  uint64_t const end = FileBits(it->file);
  uint32_t label = 0, l = 0, last = 0;
  if (unsigned const s = Bits(it->file, it->bit, it->lbl_bits, end, &label)) return s;
  if (unsigned const s = Bits(it->file, it->bit + it->lbl_bits, it->lang_bits, end, &l)) return s;
  if (unsigned const s = Bits(it->file, it->bit + it->lbl_bits + it->lang_bits, 1, end, &last)) return s;
  // The iterator moves on only when all three fields were read; a read error leaves it and the
  // outputs as they were.
  it->bit += it->lbl_bits + it->lang_bits + 1;
  it->done = static_cast<uint8_t>(last);
  *lbl = label;
  *lang = static_cast<uint8_t>(l);
  return MDB_OK;
}

unsigned mdb_rte_get_natural_guidance_preferred_lbl_id(mdb_file_type file, uint32_t ofst, uint8_t lang,
                                                       uint32_t lbl_bits, uint32_t lang_bits, uint32_t* lbl) {
  if (lbl == nullptr) return MDB_FAIL;
  mdb_rte_ng_pref_lbl_iter_type it;
  uint32_t label = 0;
  uint8_t l = 0;
  // *lbl is also an input: it supplies the label for the first entry, and it keeps that value when
  // no language matches or a read fails.
  unsigned s = mdb_rte_natural_guidance_pref_lbl_get_first(file, ofst, lbl_bits, lang_bits, *lbl, &it, &label, &l);
  while (s == MDB_OK) {
    if (l == lang) {
      *lbl = label;
      return MDB_OK;
    }
    s = mdb_rte_natural_guidance_pref_lbl_get_next(&it, &label, &l);
  }
  return s == MDB_NONE ? MDB_OK : s;
}

unsigned MDB_rte_get_natural_guidance_info(MDB_rte_nod_wa_type* nod_wa, MDB_work_area_tag_type* wa,
                                           MDB_rte_natural_guidance_input_info_type const* in, uint8_t lang,
                                           MDB_rte_natural_guidance_preposition_type* prep,
                                           MDB_rte_natural_guidance_info_type* info) {
  if (info == nullptr) return MDB_FAIL;
  *info = MDB_rte_natural_guidance_info_type{};
  if (nod_wa == nullptr || wa == nullptr || in == nullptr || prep == nullptr) return MDB_FAIL;
  MDB_rte_node_block_type blk;
  blk.blk_id = MDB_rte_get_node_blk_id(nod_wa, in->node_id, 0);
  if (unsigned const s = MDB_rte_get_node_block_header(nod_wa, &blk, nullptr)) return s;
  MDB_rte_restriction_type r;
  if (unsigned const s = MDB_rte_get_restr(nod_wa, &blk, &r, in->restr_ofst, nullptr, 0x0E253080)) return s;
  info->restr_ofst = in->restr_ofst;
  info->lm_label = r.lm_label;
  // 0xFFFFFFFF marks a record without a preferred-label list; its own label then stands.
  if (r.lm_pref_ofst != 0xFFFFFFFF) {
    uint32_t const f = nod_wa->nod.restr_field_bits;
    uint32_t label = r.lm_label;
    // The label width sits at bit 4 as in the preposition format, but the language width is at bit
    // 19 here, not 22.
    if (unsigned const s = mdb_rte_get_natural_guidance_preferred_lbl_id(nod_wa->nod.file, r.lm_pref_ofst, lang,
                                                                         ((f >> 4) & 0x1F) + 1, ((f >> 19) & 7) + 1,
                                                                         &label))
      return s;
    info->lm_label = label;
  }
  info->lm_preposition = r.lm_preposition;
  info->lm_packed = r.lm_packed;
  info->lm_poi = r.lm_poi;
  // Bits 0 to 5 come from lm_flags above its two type bits, bit 6 from bit 4 of restr_attr, and
  // bit 12 is always set. For example, lm_flags 0x2D with restr_attr 0x10 gives 0x104B, and type
  // code 1.
  info->lm_attrs = static_cast<uint16_t>(((r.lm_flags >> 2) & 0x3F) | ((r.restr_attr >> 4) & 1) << 6 | 0x1000);
  mdb_set_landmark_type(&info->lm_type, r.lm_flags & 3);
  if (r.lm_lat != static_cast<int32_t>(0xBFFFFFFF)) {
    info->lm_lat = r.lm_lat;
    info->lm_lon = r.lm_lon;
  }
  // By now info is complete, so a non-zero status from this call, such as for preposition number
  // 0, still leaves a usable landmark in it.
  return mdb_rte_get_natural_guidance_preposition(&wa->ng_prep, r.lm_preposition, lang, prep);
}
