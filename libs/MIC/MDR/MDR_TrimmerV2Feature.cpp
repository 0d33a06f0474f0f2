// The second layout's feature tables: the feature records rebuilt from the source's feature
// groups of the first (city-kind) header record, with their map index, city, feature
// reference and parent renumbered, a one-record header table, the group table, the copied
// feature reference records and a feature name accelerator. A source whose feature table
// keeps the first layout goes through the first-layout feature packers.
#include <algorithm>
#include <cstring>
#include <map>

#include "MDB_Collation.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"
#include "MDR_V2Fields.h"

namespace mdr {

namespace MDR_TrimmerV2Feature {

using v2_fields::Width;

// Reads a little-endian number: bytes 34 12 give 0x1234. A width of 0 gives 0, so a field the
// table lacks reads as zero.
uint64_t Get(uint8_t const* p, unsigned width) {
  uint64_t v = 0;
  for (unsigned i = 0; i < width; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}

// Appends the low width bytes, lowest first. Higher bits are dropped without an error, and a width
// of 0 appends nothing.
void Put(std::vector<uint8_t>& out, uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One written feature of the group table.
struct feat_grp_info_type {
  uint8_t mType = 0;
  uint32_t mNumber = 0;  // bit 31: starts a (type, name) run
  uint8_t mFlag = 0;
};

}  // namespace MDR_TrimmerV2Feature

// Writes the feature tables from pos on and moves pos past them. With mFeatFlag1000 the
// first-layout packers do the work. Otherwise one pass over the kept groups writes a feature
// record per group and remembers its type, name run and reference; the header record, groups and
// reference records follow from those notes. New feature numbers are thus positions in group
// order, not in source feature order.
void Trimmer_t::pack_v2_feature_tbls(unsigned int& pos) {
  namespace V = MDR_TrimmerV2Feature;
  if (mTrimOptions != 0) pack_fbn_file();
  uint32_t p = pos;
  if (mFeatFlag1000) {
    MDR_ASSERT(mTrimOptions == 0);
    if (!mFeatRnums) mFeatRnums = std::make_unique<std::vector<uint32_t>>();
    uint32_t const features = pack_feat_tbl(p);
    mNewHdr.set_tbl(167, p, features);
    // Table 498 lies between the features and the index, so its size is skipped as well.
    p += features + mNewHdr.size(498);
    uint32_t const index = pack_feat_ndx(p);
    mNewHdr.set_tbl(181, p, index);
    p += index;
    uint32_t g = 0, h = 0;
    pack_feat_grp_and_hdr_tbls(p, g, h);
    // The header table comes first and the groups after it, as in the second layout below.
    mNewHdr.set_tbl(141, p, h);
    p += h;
    mNewHdr.set_tbl(155, p, g);
    p += g;
    mFeatRnums.reset();
    pos = p;
    return;
  }

  MDB_mdr_work_area_type* const wa = &mWa;
  // The source flags fix the field widths. For example, 0x105 gives a 4-byte first field, a 3-byte
  // second field and a 3-byte city.
  uint32_t const f = mOldHdr.u32(177);
  unsigned const firstW = (f & 0x100) ? 4 : 3, secondW = (f & 0x200) ? 4 : 3;
  unsigned const cityW = (f & 0x01) ? ((f >> 2) & 3) + 2 : 0;
  unsigned const nameW = (f & 0x02) ? mLblOffSz : 0;
  unsigned const flagW = (f & 0x400) ? 1 : 0;
  unsigned const parentW = (f >> 14) & 7, extraW = (f >> 17) & 7;
  // The name width is missing on purpose: the name reference is read for the accelerator and the
  // runs but not written.
  unsigned const s = mNewMapIdxSz + firstW + secondW + cityW + flagW + parentW + extraW;
  mNewHdr.set_u32(167, p);
  mNewHdr.set_u16(175, static_cast<uint16_t>(s));
  auto emptyTables = [this](uint32_t at) {
    mNewHdr.set_u32(171, 0), mNewHdr.set_u32(145, 0), mNewHdr.set_u32(159, 0), mNewHdr.set_u32(502, 0);
    mNewHdr.set_u32(141, at), mNewHdr.set_u32(155, at), mNewHdr.set_u32(498, at);
  };
  MDB_mdr_feat_hdr_type h1;
  // Without a first header record of type 1 there is nothing to keep; the tables become empty and
  // pos stays where it was.
  if (wa->feat_hdr.cnt == 0 || MDB_mdr_get_feat_hdr_rec(wa, &h1, 1) != 0 || h1.type != 1) {
    emptyTables(p);
    pos = p;
    return;
  }
  // One past the last group of the first header record; the second record's first group replaces
  // it when there is one.
  uint32_t end = wa->feat_grp.cnt + 1;
  if (wa->feat_hdr.cnt >= 2) {
    MDB_mdr_feat_hdr_type h2;
    if (MDB_mdr_get_feat_hdr_rec(wa, &h2, 2) != 0) MDR_THROW("");
    end = h2.first_grp;
  }
  std::vector<uint32_t> groups;
  fetch_rnums(groups, 1, 0);
  mFeatRnums = std::make_unique<std::vector<uint32_t>>();
  fetch_rnums(*mFeatRnums, 0, 0);
  uint32_t const srcRec = mOldHdr.u16(175);
  uint32_t const refRec = mOldHdr.u16(506);
  uint32_t const refCount = refRec == 0 ? 0 : mOldHdr.u32(502) / refRec;
  // Second-highest bit of the second field, 0x400000 for 3 bytes. It marks the rest of the value
  // as a reference record number.
  uint64_t const refBit = uint64_t{1} << (8 * secondW - 2);

  pckd_acc_tbl_t accel;
  accel.mKind = 0xFF;
  std::string lastKey;
  std::vector<V::feat_grp_info_type> written;
  std::vector<uint32_t> references;
  // New numbers of the parentless features written so far, by source map and source feature
  // number.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> parents;
  // File positions of parent fields whose parent has not been written yet, under the same key.
  std::multimap<std::pair<uint32_t, uint32_t>, uint32_t> pendingParents;
  std::pair<uint8_t, uint32_t> previous{0, 0};
  uint8_t lastPercent = GetCompletionPercentage(p);
  std::vector<uint8_t> src(srcRec), rec;
  // Stops at the first group past the range, so the fetched numbers must be ascending.
  for (std::size_t g = 0; g < groups.size() && groups[g] < end; ++g) {
    std::size_t const k = written.size();  // F'
    MDB_mdr_feat_grp_type grp;
    if (MDB_mdr_get_feat_grp_rec(wa, &grp, groups[g]) != 0) MDR_THROW("");
    uint32_t idx = 0;
    MDR_ASSERT(!mFeatRnums->empty() && find_old_rnum_idx(*mFeatRnums, grp.feature, idx));
    // A source record shorter than the fields its table's flags name is a damaged table:
    // those fields would be read past the record.
    if (srcRec < mOldMapIdxSz + firstW + secondW + cityW + nameW + flagW + (parentW == 0 ? extraW : 0)) MDR_THROW("");
    ReadFileBytes(static_cast<int>(mOldHdr.u32(167) + (grp.feature - 1) * srcRec), src.data(), srcRec);
    unsigned at = 0;
    auto const srcMap = static_cast<uint32_t>(V::Get(&src[at], mOldMapIdxSz));
    at += mOldMapIdxSz;
    rec.clear();
    // A map that is not in mMapIdxMap is written as 0.
    V::Put(rec, mMapIdxMap.count(srcMap) ? mMapIdxMap.at(srcMap) : 0, mNewMapIdxSz);
    rec.insert(rec.end(), src.begin() + at, src.begin() + at + firstW);
    at += firstW;
    uint64_t second = V::Get(&src[at], secondW);
    at += secondW;
    uint64_t city = V::Get(&src[at], cityW);
    at += cityW;
    // The top bit of a city number is set aside, the rest renumbered, and the bit put back. In a
    // 2-byte field 0x8005 looks up city 5, and a result of 3 is written as 0x8003. Other values
    // are copied unchanged.
    if ((f & 0x01) && (f & 0x10) && city > 0x8000) {
      uint64_t const top = uint64_t{1} << (8 * cityW - 1);
      city = get_feat_city_rnum(static_cast<uint32_t>(city & ~top)) | top;
    }
    auto const nameRef = static_cast<uint32_t>(V::Get(&src[at], nameW));
    at += nameW;
    if (!mSrtFlag && nameW != 0) {
      char name[151] = {};
      uint32_t lbl = nameRef;
      if (MDB_mdr_get_lbl(wa, &lbl, 6, name, sizeof name, 0x800000) != 0) MDR_THROW("");
      name[sizeof name - 1] = '\0';
      // Compared on four characters under the source's collation, so one entry covers a stretch of
      // names with the same start.
      if (k == 0 || mdb_chr_strncmp_lvls(&wa->srt, lastKey.c_str(), name, 4, 0) != 0) {
        pckd_acc_type e;
        std::memcpy(e.mKey, name, std::min<std::size_t>(std::strlen(name), 4));
        e.mRnum = static_cast<uint32_t>(k + 1);
        accel.mEntries.push_back(e);
        lastKey = name;
      }
    }
    uint8_t flags = 0;
    if (flagW != 0) {
      flags = src[at];
      at += 1;
    } else if ((f & 0x800) && (second & refBit)) {
      // The reference number counts from 1. The new number is the place in references, so 0x400007
      // as the first reference met becomes 0x400001, and a record referred to twice gets two
      // copies.
      uint64_t const j = second & ~refBit;
      if (j < 1 || j > refCount) MDR_THROW("");
      references.push_back(static_cast<uint32_t>(j));
      second = references.size() | refBit;
    }
    V::Put(rec, second, secondW);
    V::Put(rec, city, cityW);
    if (flagW != 0) rec.push_back(flags);
    if (parentW != 0) {
      // The feature this group record names, not the k-th kept feature: groups of several
      // types are not in feature order.
      uint32_t const self = grp.feature;
      MDB_mdr_ufeat_type ex;
      if (MDB_mdr_get_feat_ex(wa, &ex, self, false) != 0) MDR_THROW("");
      uint32_t parent = 0;
      // A child whose parent is already written takes its number at once. Otherwise 0 is written
      // and the field's position noted; it stays 0 if the parent does not turn up.
      if (ex.next != 0) {
        auto const key = std::make_pair(srcMap, ex.next);
        if (auto const it = parents.find(key); it != parents.end()) parent = it->second;
        else pendingParents.emplace(key, p + static_cast<uint32_t>(rec.size()));
      } else {
        auto const key = std::make_pair(srcMap, self);
        auto const number = static_cast<uint32_t>(k + 1);
        parents.emplace(key, number);
        // This feature may be the parent that earlier records wait for, so their fields are filled
        // in now.
        auto const [first, last] = pendingParents.equal_range(key);
        if (first != last) {
          std::vector<uint8_t> field;
          V::Put(field, number, parentW);
          for (auto it = first; it != last; ++it)
            WriteFileBytes(static_cast<int>(it->second), field.data(), parentW);
          pendingParents.erase(first, last);
          // Filling in those fields moved the stream, and the record below is written at the
          // current position.
          mOut.seekp(p);
          if (!mOut) MDR_THROW("");
        }
      }
      V::Put(rec, parent, parentW);
      V::Put(rec, ex.further, extraW);
    } else if (extraW != 0) {
      rec.insert(rec.end(), src.begin() + at + parentW, src.begin() + at + parentW + extraW);
    }
    WriteFileBytes(k == 0 ? static_cast<int>(p) : -1, rec.data(), static_cast<unsigned>(rec.size()));
    p += s;
    if (uint8_t const pct = GetCompletionPercentage(p); pct != lastPercent) {
      lastPercent = pct;
      UpdateCallback(p);
    }
    V::feat_grp_info_type info;
    info.mType = grp.subtype;
    // A run starts when subtype or name reference changes. Groups (5, 100), (5, 100), (5, 120)
    // mark the first and third. If the table has no name field, the subtype alone decides.
    bool const run = std::make_pair(grp.subtype, nameRef) != previous;
    previous = {grp.subtype, nameRef};
    info.mNumber = static_cast<uint32_t>(k + 1) | (run ? 0x80000000u : 0);
    info.mFlag = static_cast<uint8_t>((f >> 8) & 1);
    written.push_back(info);
  }
  mNewHdr.set_u32(171, p - mNewHdr.u32(167));
  // Covers a header record of the right type none of whose groups were kept.
  if (written.empty()) {
    emptyTables(p);
    mFeatRnums.reset();
    pos = p;
    return;
  }
  if (!accel.mEntries.empty()) {
    accel.mFlags = get_acc_flags(mKeptCnt[3], 4, 4);
    accel.mWord2 = 0;
    mAccTbls.push_back(std::move(accel));
    auto const n = static_cast<uint32_t>(mAccTbls.size());
    // The table number has three bits in the flags, 5 to 7.
    if (n >= 8) MDR_THROW("");
    mNewHdr.set_u32(177, mNewHdr.u32(177) | n << 5);
  }
  // One header record: kind 1 from the first group on.
  unsigned const b = V::Width(static_cast<uint32_t>(written.size()));
  // One byte of kind, then the first group number in b bytes: with b = 2 the record is 01 01 00.
  rec.clear();
  rec.push_back(1);
  V::Put(rec, 1, b);
  mNewHdr.set_tbl(141, p, b + 1);
  mNewHdr.set_u16(149, static_cast<uint16_t>(b + 1));
  WriteFileBytes(static_cast<int>(p), rec.data(), b + 1);
  p += b + 1;
  // Groups.
  unsigned const w = V::Width(static_cast<uint32_t>(std::min<uint64_t>(2ull * written.size(), 0xFFFFFFFFu)));
  mNewHdr.set_u32(155, p);
  uint32_t groupBytes = 0;
  for (auto const& info : written) {
    rec.clear();
    rec.push_back(info.mType);
    uint64_t number = info.mNumber & 0x7FFFFFFFu;
    // Moves the mark from bit 31 to the top bit of the written field: with w = 2, feature 1
    // starting a run is stored as 0x8001.
    if (info.mNumber & 0x80000000u) number |= uint64_t{1} << (8 * w - 1);
    V::Put(rec, number, w);
    WriteFileBytes(-1, rec.data(), static_cast<unsigned>(rec.size()));
    groupBytes += static_cast<uint32_t>(rec.size());
    flist_info_type key;
    set_flist_entry(1, info.mType, key, info.mFlag);
    MDR_ASSERT(key.mKind != 0xFF);
    mFlistSet.insert(key);
    if (uint8_t const pct = GetCompletionPercentage(p + groupBytes); pct != lastPercent) {
      lastPercent = pct;
      UpdateCallback(p + groupBytes);
    }
  }
  mNewHdr.set_u32(159, groupBytes);
  p += groupBytes;
  // Reference records, one copy per reference.
  mNewHdr.set_u32(498, p);
  mNewHdr.set_u16(506, mOldHdr.u16(506));
  mNewHdr.set_u32(508, mOldHdr.u32(508));
  mNewHdr.set_u32(502, 0);
  if (refRec > 18) MDR_THROW("");
  std::vector<uint8_t> ref(refRec);
  // The order must stay that of the feature pass, since the numbers already written in the records
  // are positions in this list.
  for (uint32_t j : references) {
    ReadFileBytes(static_cast<int>(mOldHdr.u32(498) + (j - 1) * refRec), ref.data(), refRec);
    WriteFileBytes(static_cast<int>(p), ref.data(), refRec);
    mNewHdr.set_u32(502, mNewHdr.u32(502) + refRec);
    p += refRec;
  }
  mFeatRnums.reset();
  pos = p;
}

}  // namespace mdr
