// Record numbers: the map-id table through which maps are renumbered and each kept map's
// record-number block found, the kept record lists of every table and the renumbering
// rule, the variable-size length field, the accelerator tables written in one pass near
// the end of the file, and the feature-type list tables filtered by the kept features.
#include <algorithm>
#include <unordered_set>

#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerRnums {

uint32_t Le(uint8_t const* p, unsigned width) {
  uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

// Header position of the source descriptor of each record-number table, in the order of
// the record-number widths: features, cities, street locations, postal codes, city, state
// and country locations, postal-code finder.
constexpr unsigned kRnumTables[8] = {167, 85, 113, 99, 286, 300, 314, 512};
// The width entry and the offset of the list and its count in the record-number block, by
// table kind 0 to 8.
constexpr unsigned kKindWidth[9] = {0, 0, 2, 1, 3, 4, 5, 6, 7};
constexpr unsigned kKindList[9] = {2, 10, 14, 22, 30, 38, 46, 54, 62};
constexpr unsigned kKindCount[9] = {6, 6, 18, 26, 34, 42, 50, 58, 66};

}  // namespace MDR_TrimmerRnums

uint32_t Trimmer_t::pack_map_id_tbl(std::vector<uint32_t> const& mapIds, uint32_t /*pos*/, bool estimateOnly) {
  namespace L = MDR_TrimmerRnums;
  uint32_t const rs = mOldHdr.rec_sz(29);
  MDR_ASSERT(rs >= 8);
  uint32_t const n = mOldHdr.size(29) / rs;
  uint32_t const tbl = mOldHdr.ofs(29);
  mOldMapIdxSz = BytesNeeded(n);
  if (mWritingFbn) {
    mFbnHdr.bytes[35] = mNewHdr.bytes[37];
    mFbnHdr.bytes[36] = mNewHdr.bytes[38];
    std::memcpy(mFbnHdr.bytes + 37, mNewHdr.bytes + 39, 4);
  } else {
    mNewHdr.set_u16(37, 4);
    mNewHdr.set_u32(39, mNewHdr.flags(29) & ~1u);
    mRnmInfo.clear();
    mRnm2Info.clear();
    mMapIdxMap.clear();
    mRnmInfo.reserve(mapIds.size());
    mRnm2Info.reserve(mapIds.size());
  }
  uint32_t written = 0;
  mAllMapsKept = true;
  // The selected ids as a set: one look-up per source map instead of a scan of the list.
  std::unordered_set<uint32_t> const selected(mapIds.begin(), mapIds.end());
  for (uint32_t i = 1; i <= n; ++i) {
    uint8_t rec[12] = {};
    ReadFileBytes(static_cast<int>(tbl + (i - 1) * rs), rec, rs >= 12 ? 12 : 8);
    uint32_t const id = L::Le(rec, 4);
    if (selected.count(id) == 0) {
      mAllMapsKept = false;
      continue;
    }
    if (!mWritingFbn) {
      mMapIdxMap[i] = static_cast<uint32_t>(mRnmInfo.size() + 1);
      rnm_info_type info;
      info.mMapIdx = i;
      info.mOffset = L::Le(rec + 4, 4);
      uint32_t const extOfs = rs >= 12 ? L::Le(rec + 8, 4) : 0;
      uint8_t lenBytes[2];
      ReadFileBytes(static_cast<int>(info.mOffset), lenBytes, 2);
      unsigned const len = std::min<unsigned>(L::Le(lenBytes, 2), sizeof info.mData);
      if (len > 0) ReadFileBytes(static_cast<int>(info.mOffset), info.mData, len);
      mRnmInfo.push_back(info);
      rnm2_info_type ext;
      if (extOfs != 0) {
        ext.mOffset = extOfs;
        ReadFileBytes(static_cast<int>(extOfs), lenBytes, 2);
        unsigned const elen = std::min<unsigned>(L::Le(lenBytes, 2), sizeof ext.mData);
        if (elen > 0) ReadFileBytes(static_cast<int>(extOfs), ext.mData, elen);
      }
      mRnm2Info.push_back(ext);
    }
    if (!estimateOnly) {
      WriteFileBytes(-1, rec, 4);
      written += 4;
    }
  }
  if (!mWritingFbn) MDR_ASSERT(mapIds.size() == mRnmInfo.size());
  mNewMapIdxSz = BytesNeeded(static_cast<uint32_t>(mapIds.size()));
  return written;
}

void Trimmer_t::set_rnum_sizes() {
  namespace L = MDR_TrimmerRnums;
  for (unsigned k = 0; k < 8; ++k) {
    unsigned const at = L::kRnumTables[k];
    uint32_t const size = mOldHdr.size(at);
    uint32_t const rs = mOldHdr.rec_sz(at);
    mOldRnumSz[k] = size == 0 || rs == 0 ? 0 : BytesNeeded(size / rs);
  }
  mRnumSzSet = true;
}

void Trimmer_t::fetch_rnums(std::vector<uint32_t>& out, uint8_t kind, uint32_t map) {
  namespace L = MDR_TrimmerRnums;
  if (!mRnumSzSet) set_rnum_sizes();
  MDR_ASSERT(kind <= 8);
  MDR_ASSERT(map <= mRnmInfo.size());
  size_t const firstMap = map == 0 ? 0 : map - 1;
  size_t const endMap = map == 0 ? mRnmInfo.size() : map;
  unsigned const width = mOldRnumSz[L::kKindWidth[kind]];
  uint64_t total = 0;
  for (size_t m = firstMap; m < endMap; ++m) {
    total += L::Le(mRnmInfo[m].mData + L::kKindCount[kind], 4);
    if (kind == 7) total += L::Le(mRnm2Info[m].mData + 6, 4);
  }
  out.clear();
  if (total == 0 || width == 0) return;
  out.reserve(static_cast<size_t>(std::min<uint64_t>(total, 1u << 20)));
  unsigned const chunk = 4096 - (4096 % width);
  std::vector<uint8_t> buf(chunk);
  auto readList = [&](uint32_t at, uint32_t count) {
    uint64_t left = static_cast<uint64_t>(count) * width;
    bool first = true;
    while (left > 0) {
      unsigned const c = static_cast<unsigned>(std::min<uint64_t>(left, chunk));
      ReadFileBytes(first ? static_cast<int>(at) : -1, buf.data(), c);
      first = false;
      for (unsigned i = 0; i + width <= c; i += width) out.push_back(L::Le(buf.data() + i, width));
      left -= c;
    }
  };
  for (size_t m = firstMap; m < endMap; ++m) {
    rnm_info_type const& info = mRnmInfo[m];
    uint32_t const count = L::Le(info.mData + L::kKindCount[kind], 4);
    if (count != 0) readList(info.mOffset + L::Le(info.mData + L::kKindList[kind], 4), count);
    if (kind == 7) {
      rnm2_info_type const& ext = mRnm2Info[m];
      uint32_t const ecount = L::Le(ext.mData + 6, 4);
      if (ecount != 0) readList(ext.mOffset + L::Le(ext.mData + 2, 4), ecount);
    }
  }
  std::sort(out.begin(), out.end());
}

bool Trimmer_t::find_old_rnum_idx(std::vector<uint32_t> const& list, uint32_t oldRnum, uint32_t& newRnum) const {
  MDR_ASSERT(!list.empty());
  auto const it = std::lower_bound(list.begin(), list.end(), oldRnum);
  if (it == list.end() || *it != oldRnum) {
    newRnum = 0;
    return false;
  }
  newRnum = static_cast<uint32_t>(it - list.begin()) + 1;
  return true;
}

void Trimmer_t::form_var_sz_fld(uint32_t v, uint32_t& coded, uint16_t& bytes) {
  if (v < 128) {
    coded = 2 * v + 1;
    bytes = 1;
  } else if (v < 16384) {
    coded = 4 * v + 2;
    bytes = 2;
  } else if (v < 2097152) {
    coded = 8 * v + 4;
    bytes = 3;
  } else {
    coded = 8 * v;
    bytes = 4;
  }
}

uint32_t Trimmer_t::get_acc_elem_cnt_needed(uint32_t n) {
  if (n < 70000) return 2;
  if (n < 125000) return 3;
  if (n <= 1999999) return 4;
  return 5;
}

uint16_t Trimmer_t::get_acc_flags(uint32_t maxRnum, uint16_t keyWidth, uint16_t significant) {
  unsigned const e = BytesNeeded(maxRnum);
  MDR_ASSERT(keyWidth < 16 && keyWidth >= 1 && e >= 1);
  auto const word = static_cast<uint16_t>(1u | (e - 1) << 1 | (e + keyWidth - 2) << 3 | (keyWidth - 1u) << 8);
  if (significant == keyWidth) return word;
  MDR_ASSERT(significant >= 1 && significant <= 7);
  return static_cast<uint16_t>(word | significant << 12);
}

uint32_t Trimmer_t::pack_accel_tbls(uint32_t pos) {
  std::vector<pckd_acc_tbl_t>& list = mWritingFbn ? mFbnAccTbls : mAccTbls;
  if (list.empty()) return 0;
  uint8_t last = GetCompletionPercentage(pos);
  uint32_t q = pos;
  uint32_t total = 0;
  bool first = true;
  auto put = [&](void const* data, unsigned n) {
    WriteFileBytes(first ? static_cast<int>(q) : -1, data, n);
    first = false;
  };
  for (uint32_t t = 0; t < list.size(); ++t) {
    pckd_acc_tbl_t const& tbl = list[t];
    uint32_t size = 0;
    if (tbl.mFlags & 1u) {
      unsigned const esz = ((tbl.mFlags >> 3) & 31u) + 2;
      unsigned const kw = ((tbl.mFlags >> 8) & 15u) + 1;
      unsigned const c = (tbl.mFlags >> 12) & 7u;
      unsigned const rw = ((tbl.mFlags >> 1) & 3u) + 1;
      uint32_t coded = 0;
      uint16_t lenBytes = 0;
      form_var_sz_fld(static_cast<uint32_t>(tbl.mEntries.size() * esz + 2), coded, lenBytes);
      uint8_t head[6];
      for (unsigned i = 0; i < lenBytes; ++i) head[i] = static_cast<uint8_t>(coded >> (8 * i));
      head[lenBytes] = static_cast<uint8_t>(tbl.mFlags);
      head[lenBytes + 1] = static_cast<uint8_t>(tbl.mFlags >> 8);
      put(head, lenBytes + 2u);
      std::vector<uint8_t> rec(kw + rw);
      for (size_t i = 0; i < tbl.mEntries.size(); ++i) {
        pckd_acc_type const& e = tbl.mEntries[i];
        std::memcpy(rec.data(), e.mKey, kw);
        if (c != 0) {
          MDR_ASSERT(!mSrtFlag && c <= kw);
          std::fill(rec.begin() + c, rec.begin() + kw, uint8_t{0});
        }
        for (unsigned b = 0; b < rw; ++b) rec[kw + b] = static_cast<uint8_t>(e.mRnum >> (8 * b));
        put(rec.data(), kw + rw);
        uint32_t const at = q + lenBytes + 2 + static_cast<uint32_t>(i * esz);
        report_progress(at, last);
      }
      size = lenBytes + 2u + static_cast<uint32_t>(tbl.mEntries.size() * esz);
    } else {
      MDR_ASSERT(!mWritingFbn);
      size = pack_var_sz_accel_tbl(q, t);
      first = false;
    }
    total += size;
    q += size;
  }
  return total;
}

uint32_t Trimmer_t::pack_var_sz_accel_tbl(uint32_t pos, uint32_t index) {
  MDR_ASSERT(index < mAccTbls.size());
  pckd_acc_tbl_t const& tbl = mAccTbls[index];
  if ((tbl.mKind != 6 && tbl.mKind != 7) || (tbl.mWord2 & 1u) == 0) MDR_THROW("");
  uint32_t coded = 0;
  uint16_t lenBytes = 0;
  form_var_sz_fld(mV2AccBytes + 4, coded, lenBytes);
  uint8_t head[8];
  for (unsigned i = 0; i < lenBytes; ++i) head[i] = static_cast<uint8_t>(coded >> (8 * i));
  head[lenBytes] = static_cast<uint8_t>(tbl.mFlags);
  head[lenBytes + 1] = static_cast<uint8_t>(tbl.mFlags >> 8);
  head[lenBytes + 2] = static_cast<uint8_t>(tbl.mWord2);
  head[lenBytes + 3] = static_cast<uint8_t>(tbl.mWord2 >> 8);
  WriteFileBytes(static_cast<int>(pos), head, lenBytes + 4u);
  uint32_t result = lenBytes + 4u;
  uint8_t last = GetCompletionPercentage(pos);
  size_t e = 0;
  for (size_t k = 0; k < mV2ScSpell.size(); ++k) {
    v2_sc_spell_type const& s = mV2ScSpell[k];
    unsigned const h = s.mAccKeyLen + s.mAccIdxSz;
    if (h == 0) continue;
    uint32_t const end = k + 1 < mV2ScSpell.size() ? mV2ScSpell[k + 1].mAccOffset : mV2AccBytes;
    if (end < s.mAccOffset) MDR_THROW("");
    uint32_t const span = end - s.mAccOffset;
    if (span % h != 0) MDR_THROW("");
    size_t const lastEntry = e + span / h;
    if (lastEntry > tbl.mEntries.size()) MDR_THROW("");
    if (s.mAccKeyLen > 16 || s.mAccIdxSz > 4) MDR_THROW("");
    for (; e < lastEntry; ++e) {
      uint8_t rec[20];
      std::memcpy(rec, tbl.mEntries[e].mKey, s.mAccKeyLen);
      for (unsigned b = 0; b < s.mAccIdxSz; ++b)
        rec[s.mAccKeyLen + b] = static_cast<uint8_t>(tbl.mEntries[e].mRnum >> (8 * b));
      WriteFileBytes(-1, rec, h);
      result += h;
    }
    report_progress(pos + result, last);
  }
  if (e < tbl.mEntries.size()) MDR_THROW("");
  if (result != lenBytes + 4u + mV2AccBytes) MDR_THROW("");
  return result;
}

uint32_t Trimmer_t::pack_feat_list_tbl(uint32_t pos, uint8_t listKind) {
  MDR_ASSERT(listKind != 1 && listKind <= 5);
  static constexpr unsigned kDesc[6] = {43, 0, 71, 470, 57, 484};
  unsigned const at = kDesc[listKind];
  uint32_t const size = mOldHdr.size(at);
  uint32_t const rs = mOldHdr.rec_sz(at);
  if (size == 0) return 0;
  // Records wider than 16 bytes or a size that is not whole records are not a valid list.
  if (rs == 0 || rs > 16 || size % rs != 0) MDR_THROW("");
  std::set<flist_info_type> const& keys = mWritingFbn ? mFbnFlistSet : mFlistSet;
  uint32_t const ofs = mOldHdr.ofs(at);
  uint32_t result = 0;
  bool first = true;
  uint8_t rec[16];
  for (uint32_t r = 0; r < size / rs; ++r) {
    ReadFileBytes(static_cast<int>(ofs + r * rs), rec, rs);
    flist_info_type key;
    key.mKind = listKind;
    key.mB1 = rec[0];
    key.mB2 = listKind == 2 || listKind == 3 ? rec[rs - 1] : 0;
    if (keys.count(key) == 0) continue;
    WriteFileBytes(first ? static_cast<int>(pos) : -1, rec, rs);
    first = false;
    result += rs;
  }
  return result;
}

void Trimmer_t::set_flist_entry(uint8_t group, uint8_t type, flist_info_type& entry, uint8_t withSubtype) {
  entry = flist_info_type{};
  auto set = [&](uint8_t kind, uint8_t b1, uint8_t b2) {
    entry.mKind = kind;
    entry.mB1 = b1;
    entry.mB2 = b2;
  };
  if (withSubtype) {
    if (group == 1) set(3, 20, type);
    else if (group >= 2 && group <= 8) set(3, static_cast<uint8_t>(9 + group), type);
    else if (group == 10) set(3, 16, type);
    else if (group == 20) set(3, 62, type);
    else if (group == 64) set(5, 10, type);
    else if (group == 65 || group == 66) set(5, 11, type);
    else set(255, 0, 0);
    return;
  }
  if (group == 1 || group == 9) set(2, type, 0);
  else if (group >= 2 && group <= 8) set(2, static_cast<uint8_t>(40 + group), type);
  else if (group == 10) set(2, 89, type);
  else if (group >= 11 && group <= 13) set(2, static_cast<uint8_t>(100 + group - 11), type);
  else if (group == 14) set(2, 18, type);
  else if (group == 15 || group == 16) set(2, static_cast<uint8_t>(49 + group - 15), type);
  else if (group >= 64 && group <= 66) set(4, type, 0);
  else set(255, 0, 0);
}

}  // namespace mdr
