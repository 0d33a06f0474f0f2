// The second layout's state and country spelling tables: the blocked spelling accelerator
// (per spelling a block of street-name keys into its location range), the alpha table with
// the spelling records after it, the state or country Bloom filter, and the country zone
// table.
#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include "MDB_Collation.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDR_BloomFilter.h"
#include "MDR_Trimmer.h"
#include "MDR_V2Fields.h"

namespace mdr {

namespace MDR_TrimmerV2Spell {

// The widest record either packer builds is 27 bytes: six fields of at most 4 bytes, the 2-byte
// accelerator word and the flags byte.
constexpr unsigned kMaxRecord = 29;

using v2_fields::Append;
using v2_fields::Width;
// Spelling and state labels are read into 152-byte buffers.
inline std::string Label(MDB_mdr_work_area_type* wa, uint32_t lbl, uint32_t form) {
  return v2_fields::Label(wa, lbl, form, 152);
}

// The accelerator descriptor of a spelling record.
uint16_t AccelWord(Trimmer_t::v2_sc_spell_type const& e) {
  // Key length 0 marks a spelling without an accelerator; returning here also keeps the
  // subtractions below from wrapping.
  if (e.mAccKeyLen == 0) return 0;
  MDR_ASSERT(e.mAccKeyLen < 16);
  // Bit 0 says an accelerator exists, bits 1-2 hold the number size less 1, bits 3-7 the entry
  // size less 2, and bits 8-11 the key length less 1. Number size 1 and key length 4 give 1 + (3
  // << 3) + (3 << 8) = 0x319.
  return static_cast<uint16_t>(1u | (e.mAccIdxSz - 1u) << 1 | (e.mAccIdxSz + e.mAccKeyLen - 2u) << 3 |
                               (e.mAccKeyLen - 1u) << 8);
}

// The 1-based position in kept of the first number in [first, end); none: a spelling with no
// kept record in its run.
uint32_t FirstKept(std::vector<uint32_t> const* kept, uint32_t first, uint32_t end) {
  // The early break relies on kept being in ascending order. With kept {2, 5, 9} and the run [4,
  // 8), 5 is found at index 1 and 2 is returned.
  if (kept != nullptr) {
    for (std::size_t i = 0; i < kept->size(); ++i) {
      uint32_t const v = (*kept)[i];
      if (v >= end) break;
      if (v >= first) return static_cast<uint32_t>(i + 1);
    }
  }
  MDR_THROW("");
}

}  // namespace MDR_TrimmerV2Spell

// Collects the accelerator entries and returns their size in bytes. It has to run before the alpha
// and spelling packers, which copy the offset, key length and number size it leaves in each
// mV2ScSpell entry.
unsigned int Trimmer_t::create_blocked_sc_accel_tbl() {
  bool const countries = mNoStates;
  std::vector<uint32_t> const* kept = countries ? mCntryLlocRnums.get() : mStateLlocRnums.get();
  uint32_t t = 0;
  pckd_acc_tbl_t table;
  table.mFlags = 0x8000;
  table.mWord2 = 0x0001;
  table.mKind = countries ? 7 : 6;
  for (auto& e : mV2ScSpell) {
    uint32_t first = e.mLlocFirst, count = e.mLlocCnt;
    // A spelling with no locations of its own is indexed over its lead range instead.
    if (count == 0) first = e.mLeadFirst, count = e.mLeadCnt;
    uint32_t const k = get_acc_elem_cnt_needed(count);
    // The offset is set even for spellings skipped below, so offsets never decrease along the
    // list. The packers count on this when they size the offset field from the last entry alone.
    e.mAccOffset = t;
    if (k == 0 || count == 0 || mSrtFlag || kept == nullptr) {
      e.mAccKeyLen = 0, e.mAccCnt = 0;
      continue;
    }
    MDR_ASSERT(k < 16);
    std::string lastKey;
    uint32_t entries = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // first is 1-based: first 5 with i 2 reads (*kept)[6].
      std::size_t const at = std::size_t{first} - 1 + i;
      if (first == 0 || at >= kept->size()) MDR_THROW("");
      MDB_mdr_ustreet_type loc, street;
      if (get_lloc_rec(&mWa, &loc, (*kept)[at], countries ? 7 : 6) != 0) MDR_THROW("");
      if (MDB_mdr_get_street(&mWa, &street, loc.street) != 0) MDR_THROW("");
      char name[151] = {};
      if (MDB_mdr_get_lbl(&mWa, &street, 8, name, sizeof name, 0x800006) != 0) MDR_THROW("");
      name[sizeof name - 1] = '\0';
      // An entry starts only where the first k characters differ, under the collation, from those
      // of the last entry's name. With k 4, "Main Ave", "Main St" and "Maple Rd" give two entries,
      // "Main" at 0 and "Mapl" at 2.
      if (i == 0 || mdb_chr_strncmp_lvls(&mWa.srt, lastKey.c_str(), name, k, 0) != 0) {
        pckd_acc_type a;
        std::memcpy(a.mKey, name, std::min<std::size_t>({std::strlen(name), k, sizeof a.mKey}));
        // The number counts from 0 within this spelling's own range, not within the whole kept
        // list.
        a.mRnum = i;
        table.mEntries.push_back(a);
        lastKey = name;
        ++entries;
      }
    }
    // The largest number an entry can hold is count - 1, so 300 locations need room for 299, which
    // is 2 bytes. The minimum of 1 matters because AccelWord stores the size less 1.
    e.mAccIdxSz = static_cast<uint8_t>(std::max<unsigned>(1, MDR_TrimmerV2Spell::Width(count - 1)));
    e.mAccKeyLen = static_cast<uint8_t>(k);
    e.mAccCnt = entries;
    // Three entries with 4-byte keys and 1-byte numbers move the next spelling's offset on by 15.
    t += (k + e.mAccIdxSz) * entries;
  }
  // The offset width is held in two flag bits: a table of 16 MiB or more would have its
  // offsets cut in every spelling record.
  if (t >= 0x1000000) MDR_THROW("Spelling accelerator table: 16 MiB or more");
  // An empty table is not queued and leaves the header as it is. Otherwise the header gets the
  // table's 1-based place in mAccTbls, merged by OR, so those bits must be clear beforehand.
  if (!table.mEntries.empty()) {
    mAccTbls.push_back(std::move(table));
    auto const n = static_cast<uint32_t>(mAccTbls.size());
    if (countries) mNewHdr.set_u32(324, mNewHdr.u32(324) | n << 18);
    else mNewHdr.set_u32(310, mNewHdr.u32(310) | n << 13);
  }
  return t;
}

namespace MDR_TrimmerV2Spell {

// Writes a Bloom filter at the stream's position into its header descriptors, and the word
// delimiter string when it is still missing.
void WriteBloom(Trimmer_t& t, bloom_filter_t const& bloom, unsigned at, char const* maskMessage) {
  // The header keeps the number of set mask bits less 1 in five bits, so 10 set bits are stored as
  // 9. A mask with no bits would wrap, hence the throw.
  int const ones = std::popcount(bloom.mask);
  if (ones == 0) MDR_THROW(maskMessage);
  t.mNewHdr.set_u32(at + 8, (t.mNewHdr.u32(at + 8) & ~0x1Fu) | static_cast<uint32_t>(ones - 1));
  // The position is taken before the filter is written, so the stream must already stand at the
  // end of the spelling records.
  auto const pos = t.mOut.tellp();
  if (pos < 0) MDR_THROW("");
  t.mNewHdr.set_u32(at, static_cast<uint32_t>(pos));
  uint32_t const n = bloom.to_file(t.mOut);
  if (t.mOut.bad() || t.mOut.fail()) MDR_THROW("");
  t.mNewHdr.set_u32(at + 4, n);
  // The state and country filters share one delimiter string. Whichever is written first puts it
  // right behind its own filter, terminator included, and a nonzero word 704 makes the other skip
  // it.
  if (t.mNewHdr.u32(704) == 0) {
    std::size_t const len = std::strlen(bloom_filter_t::m_delim_str);
    if (len == 0) MDR_THROW("Invalid Bloom filter word delimiter string");
    t.mNewHdr.set_u32(704, static_cast<uint32_t>(pos) + n);
    t.WriteFileBytes(-1, bloom_filter_t::m_delim_str, static_cast<unsigned>(len + 1));
  }
}

}  // namespace MDR_TrimmerV2Spell

// Writes the alpha table at pos, the spelling records straight after it and the Bloom filter last.
// The byte counts returned cover the first two only.
void Trimmer_t::pack_v2_cntry_alpha_and_spell_tbls(unsigned int pos, unsigned int& alphaBytes,
                                                   unsigned int& spellBytes) {
  namespace S = MDR_TrimmerV2Spell;
  MDB_mdr_work_area_type* const wa = &mWa;
  bloom_filter_t bloom(bloom_filter_t::get_default_cntry_mask_sz());
  spellBytes = 0;
  alphaBytes = pack_cntry_alpha_tbl(pos);
  UpdateCallback(pos + alphaBytes);
  // With no alpha entries there are no spelling records and no filter, and spellBytes stays 0.
  if (alphaBytes == 0) return;
  uint32_t const srcFlags = mOldHdr.u32(422);
  std::size_t const lloc = mCntryLlocRnums ? mCntryLlocRnums->size() : 0;
  unsigned const w1 = S::Width(mCntryAlphaRnums ? static_cast<uint32_t>(mCntryAlphaRnums->size()) : 0);
  // One width serves the location, main spelling and lead indexes, so it must fit the larger of
  // the two lists.
  unsigned const w2 = S::Width(static_cast<uint32_t>(std::max(lloc, mV2ScSpell.size())));
  unsigned const accW = S::Width(mV2ScSpell.empty() ? 0 : mV2ScSpell.back().mAccOffset);
  std::size_t const finders = mCntryPcodeFndrList ? mCntryPcodeFndrList->size() : 0;
  // Width 0 means the field is left out of every record and its flag bit stays clear.
  unsigned const finderW = finders != 0 ? S::Width(static_cast<uint32_t>(finders)) : 0;
  bool const lead = lloc != 0 && mCntryLlocRnums->front() <= mOldHdr.u32(640);
  bool const flagsByte = (srcFlags & 0x80) != 0;
  auto spelling = [wa](uint32_t n) {
    MDB_mdr_ucntry_alpha_spl_type s;
    if (MDB_mdr_get_cntry_alpha_spl(wa, &s, n) != 0) MDR_THROW("");
    return s;
  };
  // The city reference width must be known before the first record is written, so the cities of
  // all main spellings are summed up front. The maximum keeps a wider size that was already set.
  if (mCntryCityMap) {
    uint64_t sum = 0;
    for (auto const& e : mV2ScSpell)
      if (e.mSpellFlags & 0x80) sum += mCntryCityMap->count(spelling(e.mSpellRec).lbl);
    mCntryCityRefSz = std::max<uint8_t>(mCntryCityRefSz, S::Width(static_cast<uint32_t>(std::min<uint64_t>(sum, 0xFFFFFFFF))));
  }
  // r is the 1-based number of the next spelling's first city. Main spellings with 3 and 4 cities
  // get references 1 and 4.
  uint32_t r = 1;
  std::vector<uint8_t> rec;
  for (std::size_t i = 0; i < mV2ScSpell.size(); ++i) {
    auto const& e = mV2ScSpell[i];
    auto const s = spelling(e.mSpellRec);
    // A spelling's source alpha entries run up to the start of the next spelling's list, or to the
    // end of the table for the last one.
    uint32_t const end = e.mSpellRec < wa->cntry_spl.cnt ? spelling(e.mSpellRec + 1).list : wa->cntry_alpha.cnt + 1;
    rec.clear();
    S::Append(rec, S::FirstKept(mCntryAlphaRnums.get(), s.list, end), w1);
    bool const main = (e.mSpellFlags & 0x80) != 0;
    if (!main) MDR_ASSERT(e.mMainSpellIdx != 0);
    // The same field means two things, told apart by flag 0x80: a main spelling's first location,
    // or the number of the main spelling that another one refers to.
    S::Append(rec, main ? e.mLlocFirst : e.mMainSpellIdx, w2);
    std::size_t const cities = mCntryCityMap ? mCntryCityMap->count(s.lbl) : 0;
    if (main && cities != 0) {
      S::Append(rec, r, mCntryCityRefSz);
      if (mCntryCityOrder) mCntryCityOrder->push_back(s.lbl);
      r += static_cast<uint32_t>(cities);
    } else {
      S::Append(rec, 0, mCntryCityRefSz);
      // The marker keeps mCntryCityOrder at one entry per spelling, in step with the records.
      if (mCntryCityOrder) mCntryCityOrder->push_back(0xFFFFFFFF);
    }
    S::Append(rec, e.mAccOffset, accW);
    S::Append(rec, S::AccelWord(e), 2);
    if (flagsByte) rec.push_back(e.mSpellFlags);
    if (finderW != 0) S::Append(rec, e.mPfFirst, finderW);
    if (lead) S::Append(rec, e.mLeadFirst, w2);
    if (rec.size() > S::kMaxRecord) MDR_THROW("");
    WriteFileBytes(i == 0 ? static_cast<int>(pos + alphaBytes) : -1, rec.data(), static_cast<unsigned>(rec.size()));
    // The widths are fixed before the loop, so the first record's size holds for all of them.
    if (i == 0) mNewHdr.set_u16(420, static_cast<uint16_t>(rec.size()));
    spellBytes += static_cast<uint32_t>(rec.size());
    std::string const a = S::Label(wa, s.lbl, 0x900000), b = S::Label(wa, s.lbl, 0x800000);
    std::string const c = S::Label(wa, s.lbl, 0x800080);
    bloom.process_string(b, c);
    // The second label form goes in only if it differs from the first, which avoids adding the
    // same text twice.
    if (a != b) bloom.process_string(a, c);
    if (!c.empty()) bloom.process_string(c, c);
  }
  UpdateCallback(pos + alphaBytes + spellBytes);
  // Bits 4-5 carry the offset width, and the upper bits tell which optional fields the records
  // have. Width 2 with only the flags byte gives 0x46 + 0x20 + 0x80 = 0xE6.
  mNewHdr.set_u32(422, 0x46u | ((accW << 4) & 0x30u) | (flagsByte ? 0x80u : 0) | (finderW != 0 ? 0x100u : 0) |
                           (lead ? 0x200u : 0));
  S::WriteBloom(*this, bloom, 692, "Invalid country Bloom filter mask size");
}

// Follows the country packer's order of tables, but looks cities up by country and state label and
// has an address format field in place of the lead index.
void Trimmer_t::pack_v2_state_alpha_and_spell_tbls(unsigned int pos, unsigned int& alphaBytes,
                                                   unsigned int& spellBytes) {
  namespace S = MDR_TrimmerV2Spell;
  MDB_mdr_work_area_type* const wa = &mWa;
  bloom_filter_t bloom(bloom_filter_t::get_default_state_mask_sz());
  spellBytes = 0;
  alphaBytes = pack_state_alpha_tbl(pos);
  UpdateCallback(pos + alphaBytes);
  if (alphaBytes == 0) return;
  uint32_t const srcFlags = mOldHdr.u32(408);
  std::size_t const lloc = mStateLlocRnums ? mStateLlocRnums->size() : 0;
  unsigned const w1 = S::Width(mStateAlphaRnums ? static_cast<uint32_t>(mStateAlphaRnums->size()) : 0);
  unsigned const w2 = S::Width(static_cast<uint32_t>(std::max(lloc, mV2ScSpell.size())));
  uint32_t largestCity = 0;
  if (mStateCityMap)
    for (auto const& [key, city] : *mStateCityMap) largestCity = std::max(largestCity, city);
  unsigned const cityW = S::Width(largestCity);
  unsigned const accW = S::Width(mV2ScSpell.empty() ? 0 : mV2ScSpell.back().mAccOffset);
  std::size_t const finders = mStatePcodeFndrList ? mStatePcodeFndrList->size() : 0;
  unsigned const finderW = finders != 0 ? S::Width(static_cast<uint32_t>(finders)) : 0;
  bool const flagsByte = (srcFlags & 0x40) != 0;
  unsigned addrW = 0;
  // The quotient of the two header words is the count that sizes the field, so 120 / 8 sizes it
  // for 15. A zero divisor leaves the field out.
  if ((srcFlags & 0x100) && mOldHdr.u32(632) != 0) addrW = S::Width(mOldHdr.u32(628) / mOldHdr.u32(632));
  auto spelling = [wa](uint32_t n) {
    MDB_mdr_ustate_alpha_spl_type s;
    if (MDB_mdr_get_state_alpha_spl(wa, &s, n) != 0) MDR_THROW("");
    return s;
  };
  uint32_t r = 1;
  std::vector<uint8_t> rec;
  for (std::size_t i = 0; i < mV2ScSpell.size(); ++i) {
    auto const& e = mV2ScSpell[i];
    auto const s = spelling(e.mSpellRec);
    uint32_t const end = e.mSpellRec < wa->state_spl.cnt ? spelling(e.mSpellRec + 1).list : wa->state_alpha.cnt + 1;
    rec.clear();
    S::Append(rec, S::FirstKept(mStateAlphaRnums.get(), s.list, end), w1);
    bool const main = (e.mSpellFlags & 0x80) != 0;
    if (!main) MDR_ASSERT(e.mMainSpellIdx != 0);
    S::Append(rec, main ? e.mLlocFirst : e.mMainSpellIdx, w2);
    MDB_mdr_ustate_alpha_type state;
    // The first source alpha entry of the spelling leads to its country. The city key needs it so
    // that equal state labels in two countries stay apart.
    if (MDB_mdr_get_state_alpha(wa, &state, s.list) != 0) MDR_THROW("");
    uint32_t name = 0, stateLbl = 0, country = 0;
    if (MDB_mdr_get_city_st_cntry(wa, state.map, state.number, &name, &stateLbl, &country, false) != 0) MDR_THROW("");
    LabelPair_t const key{country, s.lbl};
    std::size_t const cities = mStateCityMap ? mStateCityMap->count(key) : 0;
    if (main && cities != 0) {
      S::Append(rec, r, cityW);
      // Unlike the country list, this one gets no marker for spellings without cities.
      if (mStateCityOrder) mStateCityOrder->push_back(key);
      r += static_cast<uint32_t>(cities);
    } else {
      S::Append(rec, 0, cityW);
    }
    S::Append(rec, e.mAccOffset, accW);
    S::Append(rec, S::AccelWord(e), 2);
    if (flagsByte) rec.push_back(e.mSpellFlags);
    if (finderW != 0) S::Append(rec, e.mPfFirst, finderW);
    if (addrW != 0) S::Append(rec, e.mAddrFmtIdx, addrW);
    if (rec.size() > S::kMaxRecord) MDR_THROW("");
    WriteFileBytes(i == 0 ? static_cast<int>(pos + alphaBytes) : -1, rec.data(), static_cast<unsigned>(rec.size()));
    if (i == 0) mNewHdr.set_u16(406, static_cast<uint16_t>(rec.size()));
    spellBytes += static_cast<uint32_t>(rec.size());
    std::string const a = S::Label(wa, s.lbl, 0x900000), b = S::Label(wa, s.lbl, 0x800000);
    // The filter takes the country's label as the second text here, where the country packer
    // passes the spelling's own.
    std::string const c = S::Label(wa, country, 0x800080);
    bloom.process_string(b, c);
    if (a != b) bloom.process_string(a, c);
    std::string const d = S::Label(wa, s.lbl, 0x800010);
    if (!d.empty()) bloom.process_string(d, c);
  }
  UpdateCallback(pos + alphaBytes + spellBytes);
  // The offset width sits in bits 3-4 here. Width 3 with only the address format field gives 0x26
  // + 0x18 + 0x100 = 0x13E.
  mNewHdr.set_u32(408, 0x26u | ((accW << 3) & 0x18u) | (addrW != 0 ? 0x100u : 0) | (flagsByte ? 0x40u : 0) |
                           (finderW != 0 ? 0x80u : 0));
  S::WriteBloom(*this, bloom, 680, "Invalid state Bloom filter mask size");
}

// Copies the zone pairs with both spellings renumbered for the output. The record size goes into
// the header even if no pair is written.
unsigned int Trimmer_t::pack_cntry_zone_tbl(unsigned int pos) {
  namespace S = MDR_TrimmerV2Spell;
  std::size_t const entries = mCntrySpellRnums ? mCntrySpellRnums->size() : mV2ScSpell.size();
  unsigned const w = S::Width(static_cast<uint32_t>(entries));
  mNewHdr.set_u32(652, 2 * w);
  mNewHdr.set_u32(656, 3);
  // Output spelling numbers: the positions of the kept country spellings (in the second
  // layout the spelling entries are made from the same list, in the same order), or of the
  // spelling entries when no kept list is held.
  std::map<uint32_t, uint32_t> index;
  if (mCntrySpellRnums) {
    for (std::size_t i = 0; i < mCntrySpellRnums->size(); ++i)
      index[(*mCntrySpellRnums)[i]] = static_cast<uint32_t>(i + 1);
  } else {
    for (std::size_t i = 0; i < mV2ScSpell.size(); ++i) index[mV2ScSpell[i].mSpellRec] = static_cast<uint32_t>(i + 1);
  }
  if (index.empty()) return 0;  // no kept spelling: no zone can be kept
  uint32_t const rec = mOldHdr.u32(652);
  // The source record count is table size over record size; a zero size means no table.
  uint32_t const count = rec == 0 ? 0 : mOldHdr.u32(648) / rec;
  uint32_t written = 0;
  std::vector<uint8_t> out;
  for (uint32_t z = 1; z <= count; ++z) {
    // The engine hands the record's second field over first: f[1] is the first field (the
    // member country), f[0] the second (the zone). The record keeps the source's order.
    uint32_t f[2] = {0, 0};
    if (MDB_mdr_get_cntry_zone(&mWa, z, f) != 0) MDR_THROW("");
    auto const a = index.find(f[1]), b = index.find(f[0]);
    // A pair survives only if both spellings are kept. With kept {4, 9} and 1-byte fields, the
    // pair (9, 4) becomes bytes 2, 1, while (9, 5) is dropped.
    if (a == index.end() || b == index.end()) continue;
    out.clear();
    S::Append(out, a->second, w);
    S::Append(out, b->second, w);
    // The position advances only for written pairs, so dropped ones leave no gaps.
    WriteFileBytes(static_cast<int>(pos + written), out.data(), static_cast<unsigned>(out.size()));
    written += static_cast<uint32_t>(out.size());
  }
  return written;
}

}  // namespace mdr
