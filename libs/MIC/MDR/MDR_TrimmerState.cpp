// State and country tables: the kept alpha and spelling records, the alpha tables with their
// group marks, the spelling tables whose location and accelerator fields depend on the next
// spelling, the state-city, country-city and country-state cross tables, and the state and
// country postal-code finder tables of the second layout.
#include <algorithm>

#include "MDB_FileBuffers.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"
#include "UTL_BitBuffer.h"

namespace mdr {

namespace MDR_TrimmerState {

// Bytes needed by the engine's rule: 1 to 4, 1 for 0.
uint8_t EngineWidth(uint32_t n) {
  uint8_t w = 0;
  mdb_mdr_get_rnum_fld_sz(n, &w);
  if (w < 1 || w > 4) MDR_THROW("");
  return w;
}

void Append(std::vector<uint8_t>& out, uint32_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The alpha record of a state or country as read, with its place's labels.
struct Alpha_t {
  uint32_t map = 0, a = 0, b = 0, v = 0;
};

unsigned ReadAlpha(MDB_mdr_work_area_type* wa, bool country, uint32_t n, Alpha_t& out) {
  if (country) {
    MDB_mdr_ucntry_alpha_type r;
    if (unsigned const s = MDB_mdr_get_cntry_alpha(wa, &r, n)) return s;
    out = {r.map, r.number, 0, r.map_lbl};
  } else {
    MDB_mdr_ustate_alpha_type r;
    if (unsigned const s = MDB_mdr_get_state_alpha(wa, &r, n)) return s;
    out = {r.map, r.number, r.country, r.map_lbl};
  }
  return 0;
}

unsigned ReadSpelling(MDB_mdr_work_area_type* wa, bool country, uint32_t n, MDB_mdr_uspelling_type& out) {
  return country ? MDB_mdr_get_cntry_alpha_spl(wa, &out, n) : MDB_mdr_get_state_alpha_spl(wa, &out, n);
}

// The state and country label ids of an alpha record's place.
unsigned Place(MDB_mdr_work_area_type* wa, bool country, Alpha_t const& a, uint32_t& state, uint32_t& cntry) {
  uint32_t city = 0;
  state = cntry = 0;
  return MDB_mdr_get_city_st_cntry(wa, a.map, country ? (a.a | 0x4000u) : a.a, &city, &state, &cntry, false);
}

// The count of a spelling's run: the next non-zero first value of the following spellings
// minus its own, or up to the table's count + 1; 0 for a first value of 0.
uint32_t RunCount(std::vector<uint32_t> const& firsts, size_t i, uint32_t tableCount) {
  if (firsts[i] == 0) return 0;
  for (size_t k = i + 1; k < firsts.size(); ++k)
    if (firsts[k] != 0) return firsts[k] > firsts[i] ? firsts[k] - firsts[i] : 0;
  return tableCount + 1 > firsts[i] ? tableCount + 1 - firsts[i] : 0;
}

}  // namespace MDR_TrimmerState

int Trimmer_t::fill_sc_rnum_list(bool country, bool version2) {
  namespace L = MDR_TrimmerState;
  std::unique_ptr<std::vector<uint32_t>>& alpha = country ? mCntryAlphaRnums : mStateAlphaRnums;
  std::unique_ptr<std::vector<uint32_t>>& spell = country ? mCntrySpellRnums : mStateSpellRnums;
  if (!mLlocBlockStarts || !alpha || !spell || (country && !mLlocBlockStarts2)) return 1;
  uint32_t const alphaCnt = country ? mWa.cntry_alpha.cnt : mWa.state_alpha.cnt;
  uint32_t const spellCnt = country ? mWa.cntry_spl.cnt : mWa.state_spl.cnt;
  for (uint32_t i = 1; i <= alphaCnt; ++i) {
    L::Alpha_t a;
    if (unsigned const s = L::ReadAlpha(&mWa, country, i, a)) return static_cast<int>(s);
    if (mMapIdxMap.count(a.map)) alpha->push_back(i);
  }
  // Grown as records are read, so that a count the file cannot hold ends at its first
  // failed read instead of one large allocation.
  std::vector<MDB_mdr_uspelling_type> spellings;
  for (uint32_t s = 1; s <= spellCnt; ++s) {
    MDB_mdr_uspelling_type sp;
    if (unsigned const st = L::ReadSpelling(&mWa, country, s, sp)) return static_cast<int>(st);
    spellings.push_back(sp);
  }
  // The version-2 entries' run counts need every spelling's first values.
  std::vector<uint32_t> llocFirst, leadFirst, pfFirst;
  for (MDB_mdr_uspelling_type const& sp : spellings) {
    llocFirst.push_back(sp.lloc);
    leadFirst.push_back(sp.lloc2);
    pfFirst.push_back(sp.pcode_fndr);
  }
  for (uint32_t s = 1; s <= spellCnt; ++s) {
    MDB_mdr_uspelling_type const& sp = spellings[s - 1];
    uint32_t const from = sp.list;
    uint32_t const to = s < spellCnt ? spellings[s].list : alphaCnt + 1;
    auto const it = std::lower_bound(alpha->begin(), alpha->end(), from);
    if (it == alpha->end() || *it >= to) continue;
    spell->push_back(s);
    mLlocBlockStarts->push_back(sp.lloc);
    if (country) mLlocBlockStarts2->push_back(sp.lloc2);
    if (version2) {
      v2_sc_spell_type e;
      e.mSpellRec = s;
      e.mStateLbl = country ? 0xFFFFFFFFu : sp.lbl;
      if (country) {
        e.mCntryLbl = sp.lbl;
      } else {
        L::Alpha_t a;
        if (unsigned const st = L::ReadAlpha(&mWa, false, *it, a)) return static_cast<int>(st);
        uint32_t state = 0, cntry = 0;
        if (unsigned const st = L::Place(&mWa, false, a, state, cntry)) return static_cast<int>(st);
        if (state != sp.lbl) MDR_THROW("");
        e.mCntryLbl = cntry;
      }
      e.mLlocFirstOld = sp.lloc;
      e.mLlocCntOld = L::RunCount(llocFirst, s - 1, country ? mWa.cntry_lloc.cnt : mWa.state_lloc.cnt);
      if (country) {
        e.mLeadFirstOld = sp.lloc2;
        e.mLeadCntOld = L::RunCount(leadFirst, s - 1, mOldHdr.u32(640));
      }
      e.mPfFirstOld = sp.pcode_fndr;
      e.mPfCntOld = L::RunCount(pfFirst, s - 1, country ? mWa.cntry_pcode_fndr.cnt : mWa.state_pcode_fndr.cnt);
      e.mSpellFlags = static_cast<uint8_t>((sp.lang & 0x3F) | (sp.is_base ? 0x80 : 0) | (sp.every_lang ? 0x40 : 0));
      e.mMainSpellRec = sp.is_base ? 0 : sp.base;
      e.mAddrFmtIdx = country ? 0 : sp.adr_fmt;
      mV2ScSpell.push_back(e);
    }
  }
  return 0;
}

int Trimmer_t::fill_state_rnum_list(bool version2) { return fill_sc_rnum_list(false, version2); }
int Trimmer_t::fill_cntry_rnum_list(bool version2) { return fill_sc_rnum_list(true, version2); }

uint32_t Trimmer_t::pack_sc_alpha_tbl(bool country, uint32_t pos) {
  namespace L = MDR_TrimmerState;
  unsigned const desc = country ? 342 : 328;
  uint32_t const rs = mOldHdr.rec_sz(desc);
  if (rs < mOldMapIdxSz) MDR_THROW("");
  uint32_t const newRs = rs - mOldMapIdxSz + mNewMapIdxSz;
  mNewHdr.set_u16(desc + 8, static_cast<uint16_t>(newRs));
  std::unique_ptr<std::vector<uint32_t>> const& alpha = country ? mCntryAlphaRnums : mStateAlphaRnums;
  uint32_t total = 0;
  uint32_t prevState = 0, prevCntry = 0;
  if (alpha) {
    for (uint32_t const r : *alpha) {
      L::Alpha_t a;
      if (L::ReadAlpha(&mWa, country, r, a) != 0) MDR_THROW("");
      uint32_t const newMap = new_map_index(a.map);
      uint32_t state = 0, cntry = 0;
      if (L::Place(&mWa, country, a, state, cntry) != 0) MDR_THROW("");
      uint32_t v = a.v & ~(3u << 22);
      bool const starts = country ? cntry != prevCntry : (state != prevState || cntry != prevCntry);
      if (starts) v |= 1u << 23;
      prevState = state, prevCntry = cntry;
      std::vector<uint8_t> rec;
      L::Append(rec, newMap, mNewMapIdxSz);
      L::Append(rec, a.a, 2);
      if (!country) L::Append(rec, a.b, 2);
      L::Append(rec, v, 3);
      rec.resize(newRs, 0);
      WriteFileBytes(static_cast<int>(pos + total), rec.data(), newRs);
      total += newRs;
    }
  }
  if (country ? static_cast<bool>(mCntryCityMap) : static_cast<bool>(mStateCityMap)) {
    uint32_t largest = 0;
    if (country) {
      for (auto const& kv : *mCntryCityMap) largest = std::max(largest, kv.second);
      mCntryCityRefSz = L::EngineWidth(largest);
    } else {
      for (auto const& kv : *mStateCityMap) largest = std::max(largest, kv.second);
      mStateCityRefSz = L::EngineWidth(largest);
    }
  } else if (total == 0) {
    MDR_THROW("");
  }
  return total;
}

uint32_t Trimmer_t::pack_state_alpha_tbl(uint32_t pos) { return pack_sc_alpha_tbl(false, pos); }
uint32_t Trimmer_t::pack_cntry_alpha_tbl(uint32_t pos) { return pack_sc_alpha_tbl(true, pos); }

uint32_t Trimmer_t::write_sc_alpha_spl_records(bool country, std::vector<sc_alpha_spl_type> const& pending, int pos,
                                               uint8_t wA, uint8_t wL, uint8_t wG) {
  namespace L = MDR_TrimmerState;
  uint32_t total = 0;
  for (sc_alpha_spl_type const& r : pending) {
    std::vector<uint8_t> rec;
    L::Append(rec, r.mAlpha, wA);
    L::Append(rec, r.mLloc, wL);
    L::Append(rec, r.mCity, country ? mCntryCityRefSz : mStateCityRefSz);
    if (country && !mNoStates) L::Append(rec, r.mCntryState, mCntryStateRefSz);
    L::Append(rec, r.mAccel, wG);
    WriteFileBytes(total == 0 ? pos : -1, rec.data(), static_cast<unsigned>(rec.size()));
    mNewHdr.set_u16(country ? 420 : 406, static_cast<uint16_t>(rec.size()));
    total += static_cast<uint32_t>(rec.size());
  }
  return total;
}

uint32_t Trimmer_t::write_state_alpha_spl_records(std::vector<pckd_state_alpha_spl_type> const& pending, int pos,
                                                  uint8_t wA, uint8_t wL, uint8_t wG) {
  return write_sc_alpha_spl_records(false, pending, pos, wA, wL, wG);
}

uint32_t Trimmer_t::write_cntry_alpha_spl_records(std::vector<pckd_cntry_alpha_spl_type> const& pending, int pos,
                                                  uint8_t wA, uint8_t wL, uint8_t wG) {
  return write_sc_alpha_spl_records(true, pending, pos, wA, wL, wG);
}

void Trimmer_t::pack_sc_alpha_tbls(bool country, uint32_t pos, uint32_t& alphaSize, uint32_t& spellSize) {
  namespace L = MDR_TrimmerState;
  alphaSize = spellSize = 0;
  if (country ? mNoCountries : mNoStates) return;
  if ((country ? mOldHdr.size(412) : mOldHdr.size(328)) == 0) return;
  std::unique_ptr<std::vector<uint32_t>> const& alpha = country ? mCntryAlphaRnums : mStateAlphaRnums;
  std::unique_ptr<std::vector<uint32_t>> const& spell = country ? mCntrySpellRnums : mStateSpellRnums;
  bool const otherLevel = country ? !mNoStates : !mNoCountries;
  if (!mLlocBlockStarts || !alpha || !spell || !mLlocAccCounts || (otherLevel && !mCntryStateMap)) MDR_THROW("");
  if (country ? (!mLlocBlockStarts2 || !mCntryCityOrder || !mCntryCityMap) : (!mStateCityMap || !mStateCityOrder))
    MDR_THROW("");
  alphaSize = pack_sc_alpha_tbl(country, pos);
  uint8_t const wA = L::EngineWidth(static_cast<uint32_t>(alpha->size()));
  if (country && !mNoStates) {
    uint32_t largest = 0;
    for (auto const& kv : *mCntryStateMap) largest = std::max(largest, kv.second);
    mCntryStateRefSz = L::EngineWidth(largest);
  }
  std::vector<uint32_t> lloc;
  fetch_rnums(lloc, country ? 7 : 6, 0);
  uint8_t const wL = L::EngineWidth(static_cast<uint32_t>(lloc.size()));
  uint8_t wG = 0;
  std::vector<uint32_t> const& counts = *mLlocAccCounts;
  if (!counts.empty()) {
    uint64_t sum = 1;
    for (size_t i = 0; i + 1 < counts.size(); ++i) sum += counts[i];
    wG = L::EngineWidth(static_cast<uint32_t>(std::min<uint64_t>(sum, 0xFFFFFFFFu)));
  }
  unsigned const flagsAt = country ? 422 : 408;
  unsigned const shift = country ? 4 : 3;
  mNewHdr.set_u32(flagsAt, (mNewHdr.u32(flagsAt) & ~(3u << shift)) | (static_cast<uint32_t>(wG & 3u) << shift));
  uint32_t const spellFlags = mOldHdr.flags(country ? 412 : 398);
  uint32_t const alphaCnt = country ? mWa.cntry_alpha.cnt : mWa.state_alpha.cnt;
  uint32_t const spellCnt = country ? mWa.cntry_spl.cnt : mWa.state_spl.cnt;

  uint32_t c = 1, cs = 1, m = 1, k = 0, lv = 0;
  size_t j = 0;
  std::vector<sc_alpha_spl_type> pending;
  uint32_t const start = pos + alphaSize;
  for (size_t si = 0; si < spell->size(); ++si) {
    uint32_t const s = (*spell)[si];
    MDB_mdr_uspelling_type sp;
    if (L::ReadSpelling(&mWa, country, s, sp) != 0) MDR_THROW("");
    uint32_t to = alphaCnt + 1;
    if (s < spellCnt) {
      MDB_mdr_uspelling_type next;
      if (L::ReadSpelling(&mWa, country, s + 1, next) != 0) MDR_THROW("");
      to = next.list;
    }
    auto const it = std::lower_bound(alpha->begin(), alpha->end(), sp.list);
    if (it == alpha->end() || *it >= to) MDR_THROW("");
    auto const idx = static_cast<uint32_t>(it - alpha->begin()) + 1;
    if (spellFlags & 0x2u) {
      uint32_t const first = sp.lloc;
      if (first == 0) {
        lv = 0;
      } else {
        while (j < lloc.size() && lloc[j] < first) ++j;
        lv = j < lloc.size() ? static_cast<uint32_t>(j + 1) : 0;
      }
    }
    if (!pending.empty()) {
      if (pending.back().mLloc == lv) {
        pending.back().mLloc = 0;
        pending.back().mAccel = 0;
      } else if (pending.back().mLloc != 0) {
        ++k;
      }
      spellSize += write_sc_alpha_spl_records(country, pending, spellSize == 0 ? static_cast<int>(start) : -1, wA, wL, wG);
      pending.clear();
    }
    sc_alpha_spl_type rec;
    rec.mAlpha = idx;
    rec.mLloc = lv;
    if (!country) {
      L::Alpha_t a;
      MDR_ASSERT(L::ReadAlpha(&mWa, false, *it, a) == 0);
      uint32_t state = 0, cntry = 0;
      MDR_ASSERT(L::Place(&mWa, false, a, state, cntry) == 0);
      LabelPair_t const key{cntry, sp.lbl};
      auto const n = static_cast<uint32_t>(mStateCityMap->count(key));
      if (n != 0 && sp.is_base) {
        rec.mCity = c;
        c += n;
        mStateCityOrder->push_back(key);
      }
      if (!mNoCountries) mCntryStateMap->emplace(cntry, m);
    } else if (sp.is_base) {
      // Only a main spelling lists its country's cities and states; an alias appends nothing,
      // so every country-city and country-state field points at its own country's entries.
      auto const n = static_cast<uint32_t>(mCntryCityMap->count(sp.lbl));
      if (n != 0) {
        rec.mCity = c;
        c += n;
      }
      mCntryCityOrder->push_back(sp.lbl);
      if (!mNoStates) {
        auto const q = static_cast<uint32_t>(mCntryStateMap->count(sp.lbl));
        if (q != 0) {
          rec.mCntryState = cs;
          cs += q;
        }
      }
    }
    if (lv != 0 && !mSrtFlag) {
      if (si == 0 || k == 0) {
        rec.mAccel = 1;
      } else {
        MDR_ASSERT(counts.size() >= k);
        uint64_t sum = 1;
        for (size_t i = 0; i < k; ++i) sum += counts[i];
        rec.mAccel = static_cast<uint32_t>(sum);
      }
    }
    ++m;
    MDR_ASSERT(pending.empty());
    pending.push_back(rec);
  }
  if (!pending.empty())
    spellSize += write_sc_alpha_spl_records(country, pending, spellSize == 0 ? static_cast<int>(start) : -1, wA, wL, wG);
}

void Trimmer_t::pack_state_alpha_tbls(uint32_t pos, uint32_t& alphaSize, uint32_t& spellSize) {
  pack_sc_alpha_tbls(false, pos, alphaSize, spellSize);
}
void Trimmer_t::pack_cntry_alpha_tbls(uint32_t pos, uint32_t& alphaSize, uint32_t& spellSize) {
  pack_sc_alpha_tbls(true, pos, alphaSize, spellSize);
}

uint32_t Trimmer_t::pack_cross_tbl(std::vector<uint32_t> const& entries, uint32_t pos, unsigned desc, uint8_t width,
                                   unsigned flagsAt, uint32_t flagBit) {
  mNewHdr.set_u16(desc + 8, width);
  mNewHdr.set_u32(flagsAt, mNewHdr.u32(flagsAt) | flagBit);
  std::vector<uint8_t> out;
  for (uint32_t const e : entries) MDR_TrimmerState::Append(out, e, width);
  if (!out.empty()) WriteFileBytes(static_cast<int>(pos), out.data(), static_cast<unsigned>(out.size()));
  return static_cast<uint32_t>(out.size());
}

uint32_t Trimmer_t::pack_state_city_tbl(uint32_t pos) {
  if (mNoStates) return 0;
  if (!mStateCityMap || !mStateCityOrder) MDR_THROW("");
  std::vector<uint32_t> entries;
  for (LabelPair_t const& key : *mStateCityOrder)
    for (auto [it, end] = mStateCityMap->equal_range(key); it != end; ++it) entries.push_back(it->second);
  return pack_cross_tbl(entries, pos, 384, mStateCityRefSz, 408, 0x4u);
}

uint32_t Trimmer_t::pack_cntry_city_tbl(uint32_t pos) {
  if (mNoCountries) return 0;
  if (!mCntryCityOrder || !mCntryCityMap) MDR_THROW("");
  std::vector<uint32_t> entries;
  for (uint32_t const key : *mCntryCityOrder)
    for (auto [it, end] = mCntryCityMap->equal_range(key); it != end; ++it) entries.push_back(it->second);
  return pack_cross_tbl(entries, pos, 356, mCntryCityRefSz, 422, 0x4u);
}

uint32_t Trimmer_t::pack_cntry_state_tbl(uint32_t pos) {
  if (mNoCountries || mNoStates) return 0;
  if (!mCntryCityOrder || !mCntryStateMap) MDR_THROW("");
  std::vector<uint32_t> entries;
  for (uint32_t const key : *mCntryCityOrder)
    for (auto [it, end] = mCntryStateMap->equal_range(key); it != end; ++it) entries.push_back(it->second);
  return pack_cross_tbl(entries, pos, 370, mCntryStateRefSz, 422, 0x8u);
}

uint32_t Trimmer_t::pack_sc_pcode_fndr_tbl(bool country, uint32_t pos) {
  std::unique_ptr<std::vector<uint32_t>>& list = country ? mCntryPcodeFndrList : mStatePcodeFndrList;
  if (!mPcodeFndrRnums || !list) MDR_THROW("");
  if ((country ? mNoCountries : mNoStates) || mPcodeFndrRnums->empty()) return 0;
  uint32_t const n = BitsFor(static_cast<uint32_t>(mPcodeFndrRnums->size()));
  unsigned const desc = country ? 554 : 540;
  uint32_t const g = mOldHdr.u16(desc + 8);
  mNewHdr.set_u16(desc + 8, static_cast<uint16_t>(n));
  SeekOut(pos);
  mdb_mdr_tbl_type const& src = country ? mWa.cntry_pcode_fndr : mWa.state_pcode_fndr;
  mdb_fbitbuf_tag_type fb{};
  if (mdb_fbitbuf_init(mMdrFile, src.ofs, 0, &fb) != 0) MDR_THROW("");
  std::vector<unsigned char> bytes;
  UTL::bit_buffer<> bits(&bytes);
  uint32_t flushed = 0;
  for (uint32_t i = 1; i <= src.cnt; ++i) {
    uint32_t v = 0;
    if (g > 32 || mdb_fbitbuf_fetch(&fb, &v, g) != 0) MDR_THROW("");
    uint32_t idx = 0;
    if (!find_old_rnum_idx(*mPcodeFndrRnums, v, idx)) continue;
    list->push_back(i);
    bits.append_value(idx, n);
    if (bits.bit_count >= 4104) {
      WriteFileBytes(-1, bytes.data(), 512);
      bits.clear_lead_bytes(512);
      flushed += 4096;
    }
  }
  uint32_t const total = flushed + bits.bit_count;
  if (!bytes.empty()) WriteFileBytes(-1, bytes.data(), (bits.bit_count + 7) / 8);
  return total;
}

uint32_t Trimmer_t::pack_state_pcode_fndr_tbl(uint32_t pos) { return pack_sc_pcode_fndr_tbl(false, pos); }
uint32_t Trimmer_t::pack_cntry_pcode_fndr_tbl(uint32_t pos) { return pack_sc_pcode_fndr_tbl(true, pos); }

}  // namespace mdr
