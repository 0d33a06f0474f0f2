// Feature and phone tables: the feature table with its extension records and feature
// references, the feature index, the feature header and group tables with the feature-type
// keys, the feature-list tables, and the phone record, reference and area-code tables.
#include <algorithm>
#include <map>

#include "MDB_Collation.h"
#include "MDB_FileBuffers.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"
#include "UTL_BitBuffer.h"

namespace mdr {

namespace MDR_TrimmerFeature {

// Reads low byte first. A width of 0 gives 0, which lets absent fields go through the same code.
uint64_t Get(uint8_t const* p, unsigned width) {
  uint64_t v = 0;
  for (unsigned i = 0; i < width; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}
// Appends the low width bytes and drops higher bits silently, so callers have to choose a width
// that holds the value.
void Put(std::vector<uint8_t>& out, uint64_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Clamps first, so that doubled 64-bit counts do not wrap into a width that is too small.
uint8_t Bytes(uint64_t n) { return BytesNeeded(static_cast<uint32_t>(std::min<uint64_t>(n, 0xFFFFFFFFu))); }

// The field layout of a feature record for the source flags.
struct Layout_t {
  // The members stand in the order the fields have in a record, and pack_feat_tbl walks them in
  // that order. A width of 0 means the field is absent.
  unsigned map, point, label, city, name, flags, ref, extra;
  unsigned Size() const { return map + point + label + city + name + flags + ref + extra; }
};

// With f = 0x4305 and a 1-byte map index, the point and label take 4 bytes each, the city 2 + 1 =
// 3 and the reference 1, 13 bytes in all. Output layouts pass withName false, which drops the name
// field.
Layout_t FeatureLayout(uint32_t f, unsigned mapBytes, unsigned lblOffSz, bool withName) {
  Layout_t l{};
  l.map = mapBytes;
  l.point = (f & 0x100u) ? 4 : 3;
  l.label = (f & 0x200u) ? 4 : 3;
  l.city = (f & 0x1u) ? 2 + ((f >> 2) & 3u) : 0;
  l.name = withName && (f & 0x2u) ? lblOffSz : 0;
  l.flags = (f & 0x400u) ? 1 : 0;
  l.ref = (f >> 14) & 7u;
  l.extra = (f >> 17) & 7u;
  return l;
}

void PutFbn(pckd_fbn_hdr_type& h, unsigned at, uint32_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) h.bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetFbn(pckd_fbn_hdr_type const& h, unsigned at) {
  return static_cast<uint32_t>(Get(h.bytes + at, 4));
}

}  // namespace MDR_TrimmerFeature

// A city that has no entry in mCityRnumMap trips the assertion, so the map has to be filled before
// features with city references are packed.
uint32_t Trimmer_t::get_feat_city_rnum(uint32_t oldCityRnum) const {
  auto const it = mCityRnumMap.find(oldCityRnum);
  MDR_ASSERT(it != mCityRnumMap.end());
  return it->second;
}

// Uses the same layout call as the output side of pack_feat_tbl, which keeps the estimate and the
// written record size equal.
uint32_t Trimmer_t::feat_out_rec_sz() const {
  return MDR_TrimmerFeature::FeatureLayout(mOldHdr.flags(167), mNewMapIdxSz, mLblOffSz, false).Size();
}

// Fills mFeatRnums with the kept source record numbers and writes those records in list order, so
// list position i becomes record i + 1. The index and group packers reuse that list, so it has to
// outlive this call. Map, city, extension and feature references are renumbered on the way.
uint32_t Trimmer_t::pack_feat_tbl(uint32_t pos) {
  namespace L = MDR_TrimmerFeature;
  if (mIsV2 && !mFeatFlag1000 && !mWritingFbn) MDR_THROW("");
  MDR_ASSERT(mFeatRnums != nullptr);
  std::vector<uint32_t>& list = *mFeatRnums;
  fetch_rnums(list, 0, 0);
  uint32_t const f = mOldHdr.flags(167);
  uint32_t const rs = mOldHdr.rec_sz(167);
  L::Layout_t const src = L::FeatureLayout(f, mOldMapIdxSz, mLblOffSz, true);
  L::Layout_t const out = L::FeatureLayout(f, mNewMapIdxSz, mLblOffSz, false);
  // The field widths have to fit the source record, and the record has to fit the 64-byte buffer
  // below.
  if (src.Size() > rs || rs > 64) MDR_THROW("");
  // Written into the fast name-lookup file, the table is described by that file's header;
  // the search index's own descriptors stay as they are.
  if (mWritingFbn) L::PutFbn(mFbnHdr, 75, out.Size(), 2);
  else mNewHdr.set_u16(175, static_cast<uint16_t>(out.Size()));
  uint32_t const ofs = mOldHdr.ofs(167);
  uint32_t const extRs = mOldHdr.rec_sz(498);
  uint32_t const extCnt = extRs == 0 ? 0 : mOldHdr.size(498) / extRs;

  pckd_acc_tbl_t acc;
  char lastKey[151] = {};
  std::vector<uint32_t> extList;
  // Both maps are keyed by source map and source record number. The first gives the new number of
  // a feature already written, the second the file positions of reference fields still waiting for
  // theirs.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> written;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> waiting;
  uint32_t bytes = 0;
  uint8_t lastPct = GetCompletionPercentage(pos);
  uint8_t rec[64];
  for (size_t i = 0; i < list.size(); ++i) {
    uint32_t const r = list[i];
    // Record numbers start at 1, hence the subtraction.
    ReadFileBytes(static_cast<int>(ofs + (r - 1) * rs), rec, rs);
    unsigned at = 0;
    auto const oldMap = static_cast<uint32_t>(L::Get(rec + at, src.map));
    at += src.map;
    uint32_t const newMap = new_map_index(oldMap);
    std::vector<uint8_t> o;
    L::Put(o, newMap, out.map);
    o.insert(o.end(), rec + at, rec + at + src.point);
    at += src.point;
    uint64_t label = L::Get(rec + at, src.label);
    at += src.label;
    // The second-highest bit of a label marks an extension number. In 3 bytes that is 0x400000, so
    // 0x400005 means source extension 5; if it is the third one gathered, 0x400003 is written.
    uint64_t const marker = uint64_t{1} << (8 * src.label - 2);
    if ((f & 0x800u) && (label & marker)) {
      uint64_t const e = label & (marker - 1);
      if (e < 1 || e > extCnt) MDR_THROW("");
      extList.push_back(static_cast<uint32_t>(e));
      label = marker | extList.size();
    }
    L::Put(o, label, src.label);
    if (src.city != 0) {
      uint64_t city = L::Get(rec + at, src.city);
      at += src.city;
      // In a 2-byte field the top bit 0x8000 marks a city record number: 0x8005 looks up old city
      // 5 and, if that is now city 2, stores 0x8002. Values up to 0x8000 pass unchanged.
      uint64_t const top = uint64_t{1} << (8 * src.city - 1);
      if ((f & 0x10u) && city > 0x8000u) city = top | get_feat_city_rnum(static_cast<uint32_t>(city & (top - 1)));
      L::Put(o, city, src.city);
    }
    // The name offset is not copied to the output. It is only used to look up the name for the
    // accelerator, which gets an entry whenever the four-character prefix changes: Bank, Bankers,
    // Bar as records 1 to 3 give entries for 1 and 3.
    if (src.name != 0) {
      auto const nameOfs = static_cast<uint32_t>(L::Get(rec + at, src.name));
      at += src.name;
      if (!mSrtFlag) {
        char name[151] = {};
        if (MDB_mdr_get_lbl(&mWa, &nameOfs, 6, name, sizeof name, 0x800000u) != 0) MDR_THROW("");
        if (acc.mEntries.empty() || mdb_chr_strncmp_lvls(&mWa.srt, name, lastKey, 4, 0) != 0) {
          pckd_acc_type e;
          std::memcpy(e.mKey, name, std::min<size_t>(4, std::strlen(name)));
          e.mRnum = static_cast<uint32_t>(i + 1);
          acc.mEntries.push_back(e);
          std::memcpy(lastKey, name, sizeof lastKey);
        }
      }
    }
    if (src.flags != 0) {
      o.push_back(rec[at]);
      at += 1;
    }
    // An absolute position is kept because a reference field in this record may have to be patched
    // later.
    uint32_t const recPos = pos + bytes;
    if (src.ref != 0) {
      MDB_mdr_ufeat_type feat;
      if (MDB_mdr_get_feat_ex(&mWa, &feat, r, false) != 0) MDR_THROW("");
      // Zero means the feature refers to no other and can itself be a target. Otherwise the
      // target's new number is stored if known; if not, 0 is written and the field's position
      // queued. A target that does not turn up leaves the 0 in place.
      uint32_t const a = feat.next;
      uint32_t value = 0;
      if (a != 0) {
        auto const w = written.find({oldMap, a});
        if (w != written.end()) value = w->second;
        else waiting[{oldMap, a}].push_back(recPos + static_cast<uint32_t>(o.size()));
      }
      L::Put(o, value, src.ref);
      at += src.ref;
      if (src.extra != 0) {
        L::Put(o, feat.further, src.extra);
        at += src.extra;
      }
      // Registers this feature's new number and settles the queue. If record 1 referred to source
      // record 40 and that is now record 7, 7 is written into record 1's field.
      if (a == 0) {
        auto const self = static_cast<uint32_t>(i + 1);
        written[{oldMap, r}] = self;
        auto const pend = waiting.find({oldMap, r});
        if (pend != waiting.end()) {
          std::vector<uint8_t> num;
          L::Put(num, self, src.ref);
          for (uint32_t const p : pend->second) WriteFileBytes(static_cast<int>(p), num.data(), src.ref);
          waiting.erase(pend);
        }
      }
    } else if (src.extra != 0) {
      // Without a reference field the extra bytes are copied as they stand; with one, they come
      // from the feature read above.
      o.insert(o.end(), rec + at, rec + at + src.extra);
      at += src.extra;
    }
    // The position is given explicitly because a patch may just have written elsewhere in the
    // file.
    WriteFileBytes(static_cast<int>(recPos), o.data(), static_cast<unsigned>(o.size()));
    bytes += static_cast<uint32_t>(o.size());
    report_progress(pos + bytes, lastPct);
  }
  uint32_t flags = mWritingFbn ? L::GetFbn(mFbnHdr, 77) : mNewHdr.flags(167);
  if (!acc.mEntries.empty()) {
    acc.mFlags = get_acc_flags(static_cast<uint32_t>(list.size()), 4, 4);
    acc.mKind = 0xFF;
    std::vector<pckd_acc_tbl_t>& tables = mWritingFbn ? mFbnAccTbls : mAccTbls;
    tables.push_back(std::move(acc));
    // Stores the table's 1-based place in its list from bit 5 up, so the second table adds 0x40.
    // The place has to stay below 8, as 8 << 5 is 0x100, the point width flag.
    flags |= static_cast<uint32_t>(tables.size()) << 5;
  }
  if (mWritingFbn) L::PutFbn(mFbnHdr, 77, flags, 4);
  else mNewHdr.set_u32(177, flags);

  // Extension records, one copy per reference.
  if (extRs > 18) MDR_THROW("");
  uint32_t const extAt = pos + bytes;
  if (mWritingFbn) {
    L::PutFbn(mFbnHdr, 81, extAt, 4);
    L::PutFbn(mFbnHdr, 85, 0, 4);
    L::PutFbn(mFbnHdr, 89, extRs, 2);
    L::PutFbn(mFbnHdr, 91, mOldHdr.u32(508), 4);
  } else {
    mNewHdr.set_tbl(498, extAt, 0);
  }
  uint32_t extBytes = 0;
  uint8_t ext[18];
  // Records go out in gathering order, which is what makes the numbers put into the labels above
  // match.
  for (uint32_t const e : extList) {
    ReadFileBytes(static_cast<int>(mOldHdr.ofs(498) + (e - 1) * extRs), ext, extRs);
    WriteFileBytes(static_cast<int>(extAt + extBytes), ext, extRs);
    extBytes += extRs;
  }
  if (mWritingFbn) L::PutFbn(mFbnHdr, 85, extBytes, 4);
  else mNewHdr.set_u32(502, extBytes);
  // Leaves out the extension bytes. A caller placing another table behind has to add their size
  // from the header, as pack_fbn_file does.
  return bytes;
}

// Thins the source index. It walks the source entries, counts the kept features passed, and emits
// an entry once enough have gone by, with the source key and the new record number. The binary
// search needs the list in ascending order.
uint32_t Trimmer_t::pack_feat_ndx(uint32_t pos) {
  namespace L = MDR_TrimmerFeature;
  uint32_t const size = mOldHdr.size(181), rs = mOldHdr.rec_sz(181), f = mOldHdr.flags(181);
  if (size == 0 || rs == 0) return 0;
  uint32_t const kl = (f >> 8) & 0xFFFFu;
  if (kl > rs || rs > 64) MDR_THROW("");
  std::vector<uint32_t> const empty;
  std::vector<uint32_t> const& list = mFeatRnums ? *mFeatRnums : empty;
  auto const k = static_cast<uint32_t>(list.size());
  unsigned const w = std::max<unsigned>(1, L::Bytes(k));
  // The record size is set even when no entry follows, since the early return for fewer than two
  // source entries comes later.
  mNewHdr.set_u16(189, static_cast<uint16_t>(kl + w));
  uint32_t const n = size / rs, ofs = mOldHdr.ofs(181);
  uint8_t key0[64], rec[64];
  ReadFileBytes(static_cast<int>(ofs), key0, rs);
  if (n < 2) return 0;
  // A low flag byte of 1 gives 0.9 * 1024, truncated to 921, so an entry is due once 922 kept
  // features have passed.
  auto const t = static_cast<uint32_t>(0.9 * ((f & 0xFFu) * 1024u));
  uint32_t c = 0, written = 0;
  size_t cursor = 0;
  auto emit = [&](uint8_t const* key, uint32_t number) {
    std::vector<uint8_t> o(key, key + kl);
    L::Put(o, number, w);
    WriteFileBytes(written == 0 ? static_cast<int>(pos) : -1, o.data(), static_cast<unsigned>(o.size()));
    written += static_cast<uint32_t>(o.size());
  };
  for (uint32_t j = 1; j < n; ++j) {
    ReadFileBytes(static_cast<int>(ofs + j * rs), rec, rs);
    auto const r = static_cast<uint32_t>(L::Get(rec + kl, std::min<unsigned>(rs - kl, 4)));
    // Once the kept features are used up, a further entry would point past the last record.
    if (cursor >= k) break;
    size_t const d = static_cast<size_t>(
        std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(cursor), list.end(), r) -
        (list.begin() + static_cast<std::ptrdiff_t>(cursor)));
    cursor += d;
    if (cursor >= k) break;
    c += static_cast<uint32_t>(d);
    if (c > t) {
      // The opening entry, with the first source key and number 1, is written only when a second
      // one is due, so a short table gets no index at all.
      if (written == 0) emit(key0, 1);
      emit(rec, static_cast<uint32_t>(cursor + 1));
      c = 0;
    }
  }
  return written;
}

// Writes the header table at pos and the group table directly behind it. It needs the list
// pack_feat_tbl filled, and it leaves mFeatFlist and mFeatRnumChangedMask for
// pack_feat_flist_tbls, which has to run afterwards.
void Trimmer_t::pack_feat_grp_and_hdr_tbls(uint32_t pos, uint32_t& grpSize, uint32_t& hdrSize) {
  namespace L = MDR_TrimmerFeature;
  // Cleared first so that the early returns report empty tables.
  grpSize = hdrSize = 0;
  if (mOldHdr.size(141) == 0) return;
  if (mIsV2 && !mFeatFlag1000 && !mWritingFbn) return;
  std::vector<uint32_t> groups;
  fetch_rnums(groups, 1, 0);
  std::vector<uint32_t> const empty;
  std::vector<uint32_t> const& feats = mFeatRnums ? *mFeatRnums : empty;
  // Every kept feature is expected to have one group record, so differing counts mean the two
  // lists do not belong together.
  if (groups.size() != feats.size()) MDR_THROW("");
  MDR_ASSERT(groups.size() == mKeptCnt[3]);
  if (groups.empty()) return;
  uint32_t const srcN = mOldHdr.rec_sz(167) == 0 ? 0 : mOldHdr.size(167) / mOldHdr.rec_sz(167);
  auto const k = static_cast<uint32_t>(feats.size());
  // A group record is a type byte and a feature number with a spare top bit. For 100 features
  // Bytes(200) is 1 and bit 0x80 stays free; for 200 the number takes 2 bytes.
  unsigned const srcW = 1u + L::Bytes(2ull * srcN);
  unsigned const outW = 1u + L::Bytes(2ull * k);
  unsigned const hdrRs = L::Bytes(k) + 1u;
  if (mWritingFbn) {
    mFbnHdr.bytes[49] = static_cast<uint8_t>(hdrRs);
    mFbnHdr.bytes[50] = 0;
  } else {
    mNewHdr.set_u16(149, static_cast<uint16_t>(hdrRs));
    // The type-list index closes with the position one past the last list entry, k + 1:
    // its positions are as wide as that one needs (k = 255 alone fits one byte, 256 not).
    unsigned const positionW = L::Bytes(uint64_t{k} + 1u);
    mNewHdr.set_u16(266, static_cast<uint16_t>(positionW + 2u));
    // The low two bits hold the position width less one, and pack_feat_flist_tbls reads it back as
    // (flags & 3) + 1. The value table's flags below follow the same rule.
    mNewHdr.set_u32(268, 4u + positionW - 1u);
    mNewHdr.set_u16(280, L::Bytes(2ull * k));
    mNewHdr.set_u32(282, L::Bytes(2ull * k) - 1u);
  }
  // The marker is the top bit of the number field. Its inverse lets the list sort compare feature
  // numbers without it.
  uint32_t const marker = 1u << (8 * (outW - 1) - 1);
  mFeatRnumChangedMask = ~marker;

  // Header records: each covers the group positions up to the next one's first.
  uint32_t const hrs = mOldHdr.rec_sz(141);
  uint32_t const hcnt = hrs == 0 ? 0 : mOldHdr.size(141) / hrs;
  // A header needs its type byte and at least one position byte, and has to fit the 8-byte buffer.
  if (hrs < 2 || hrs > 8) MDR_THROW("");
  std::vector<std::pair<uint8_t, uint32_t>> headers;
  for (uint32_t h = 0; h < hcnt; ++h) {
    uint8_t rec[8];
    ReadFileBytes(static_cast<int>(mOldHdr.ofs(141) + h * hrs), rec, hrs);
    headers.emplace_back(rec[0], static_cast<uint32_t>(L::Get(rec + 1, hrs - 1)));
  }
  struct Group_t { uint8_t kind; size_t end; };  // end: kept positions up to this group's end
  std::vector<Group_t> kept;
  uint32_t running = 1;
  uint8_t lastPct = GetCompletionPercentage(pos);
  // With headers starting at 1 and 101 and kept groups 5, 60, 130 and 140, each header covers two
  // groups, so the new starts are 1 and 3 and the recorded ends 2 and 4. Headers without kept
  // groups are dropped.
  for (size_t h = 0; h < headers.size(); ++h) {
    uint32_t const from = headers[h].second;
    uint32_t const to = h + 1 < headers.size() ? headers[h + 1].second : srcN + 1;
    auto const lo = std::lower_bound(groups.begin(), groups.end(), from);
    // Taking the larger bound keeps hi from falling before lo, so the count cannot go negative
    // when header positions are out of order.
    auto const hi = std::lower_bound(groups.begin(), groups.end(), std::max(from, to));
    auto const j = static_cast<uint32_t>(hi - lo);
    if (j == 0) continue;
    std::vector<uint8_t> o;
    o.push_back(headers[h].first);
    L::Put(o, running, hdrRs - 1);
    WriteFileBytes(hdrSize == 0 ? static_cast<int>(pos) : -1, o.data(), hdrRs);
    hdrSize += hdrRs;
    running += j;
    kept.push_back({headers[h].first, static_cast<size_t>(hi - groups.begin())});
    report_progress(pos + hdrSize, lastPct);
  }
  MDR_ASSERT(groups.size() == feats.size());
  MDR_ASSERT(!kept.empty() || hdrSize == 0);
  bool const withFlist = !(mIsV2 && !mFeatFlag1000);
  if (withFlist) mFeatFlist.assign(k, feat_flist_type{});
  uint32_t const srcMarker = 1u << (8 * (srcW - 1) - 1);
  size_t g = 0;
  int prevType = -1;
  uint32_t prevLbl = 0;
  uint32_t const grpAt = pos + hdrSize;
  for (size_t i = 0; i < groups.size(); ++i) {
    uint8_t rec[8];
    ReadFileBytes(static_cast<int>(mOldHdr.ofs(155) + (groups[i] - 1) * srcW), rec, srcW);
    uint8_t const t = rec[0];
    // Strips the source's run marker; it is set afresh below because the record that carried it
    // may have been dropped.
    auto const srcFeature = static_cast<uint32_t>(L::Get(rec + 1, srcW - 1)) & (srcMarker - 1);
    uint32_t n = 0;
    // The lookup and the read below happen inside MDR_ASSERT, so the macro has to evaluate its
    // argument in every build, or n and feat stay unfilled.
    MDR_ASSERT(find_old_rnum_idx(feats, srcFeature, n));
    MDB_mdr_ufeat_type feat;
    MDR_ASSERT(MDB_mdr_get_feat(&mWa, &feat, srcFeature) == 0);
    // A run starts at the first group, at a change of type or label, and at each kept header.
    // Labels A, A, B under one header mark the first and third; number 5 in a 1-byte field then
    // becomes 0x85.
    bool run = i == 0 || t != prevType || feat.lbl != prevLbl;
    while (g < kept.size() && i >= kept[g].end) {
      ++g;
      run = true;
    }
    MDR_ASSERT(g < kept.size());
    uint32_t const value = n | (run ? marker : 0u);
    std::vector<uint8_t> o;
    o.push_back(t);
    L::Put(o, value, outW - 1);
    WriteFileBytes(static_cast<int>(grpAt + grpSize), o.data(), outW);
    grpSize += outW;
    report_progress(grpAt + grpSize, lastPct);
    prevType = t;
    prevLbl = feat.lbl;
    flist_info_type key;
    set_flist_entry(kept[g].kind, t, key, static_cast<uint8_t>((feat.point >> 15) & 1u));
    MDR_ASSERT(key.mKind != 0xFF);
    (mWritingFbn ? mFbnFlistSet : mFlistSet).insert(key);
    if (withFlist) {
      // Packs the key so that plain number order sorts by kind, then mB1, then mB2: 2, 3 and 4
      // give 0x4000 + 0x60 + 4 = 0x4064.
      mFeatFlist[i].mKey = static_cast<uint16_t>(((key.mKind & 7u) << 13) + (key.mB1 << 5) + key.mB2);
      mFeatFlist[i].mValue = value;
    }
  }
}

// Writes the values at pos and the index behind them. The record sizes and flags come from the new
// header, where the group packer put them, and mFeatFlist is sorted in place.
void Trimmer_t::pack_feat_flist_tbls(uint32_t pos, uint32_t& ndxSize, uint32_t& valuesSize) {
  namespace L = MDR_TrimmerFeature;
  ndxSize = valuesSize = 0;
  uint32_t const vrs = mNewHdr.rec_sz(272);
  if (vrs == 0) return;
  std::vector<std::pair<uint16_t, uint32_t>> index;
  if (!mFeatFlist.empty()) {
    MDR_ASSERT(mFeatRnumChangedMask != 0);
    uint32_t const mask = mFeatRnumChangedMask;
    // Groups the entries by key, then by feature number with the run marker masked off; left in,
    // it would push the run starts behind the other entries.
    std::sort(mFeatFlist.begin(), mFeatFlist.end(), [mask](feat_flist_type const& a, feat_flist_type const& b) {
      if (a.mKey != b.mKey) return a.mKey < b.mKey;
      return (a.mValue & mask) < (b.mValue & mask);
    });
    unsigned const vw = (mNewHdr.flags(272) & 3u) + 1u;
    // Keeps whole values in a block: 3-byte values give 341 per block, 1023 bytes.
    size_t const perBlock = std::max<size_t>(1, 1024 / vrs);
    std::vector<uint8_t> block;
    size_t inBlock = 0;
    for (size_t i = 0; i < mFeatFlist.size(); ++i) {
      // Notes the 1-based position where each key begins. Keys 10, 10, 12 give (10, 1) and (12,
      // 3), and the closing entry (0xFFFF, 4) bounds the last key's range.
      if (i == 0 || mFeatFlist[i].mKey != mFeatFlist[i - 1].mKey)
        index.emplace_back(mFeatFlist[i].mKey, static_cast<uint32_t>(i + 1));
      L::Put(block, mFeatFlist[i].mValue, vw);
      ++inBlock;
      if (inBlock == perBlock || i + 1 == mFeatFlist.size()) {
        WriteFileBytes(valuesSize == 0 ? static_cast<int>(pos) : -1, block.data(), static_cast<unsigned>(block.size()));
        valuesSize += static_cast<uint32_t>(block.size());
        block.clear();
        inBlock = 0;
        UpdateCallback(pos + valuesSize);
      }
    }
    index.emplace_back(0xFFFF, static_cast<uint32_t>(mFeatFlist.size() + 1));
  }
  uint32_t const irs = mNewHdr.rec_sz(258);
  if (irs == 0 || index.empty()) return;
  unsigned const pw = (mNewHdr.flags(258) & 3u) + 1u;
  // An index record is a 2-byte key and a position; the check ties the size in the header to the
  // width in its flags.
  MDR_ASSERT(2u + pw == irs);
  size_t const perBlock = std::max<size_t>(1, 1024 / irs);
  std::vector<uint8_t> block;
  for (size_t i = 0; i < index.size(); ++i) {
    L::Put(block, index[i].first, 2);
    L::Put(block, index[i].second, pw);
    if ((i + 1) % perBlock == 0 || i + 1 == index.size()) {
      WriteFileBytes(static_cast<int>(pos + valuesSize + ndxSize), block.data(), static_cast<unsigned>(block.size()));
      ndxSize += static_cast<uint32_t>(block.size());
      block.clear();
    }
  }
}

// Copies the phone records of kept maps with a narrower or equal map index field, then rewrites
// the reference table to the new record numbers. The references go directly behind the records,
// and both sizes are returned as one sum.
uint32_t Trimmer_t::pack_phone_num_tbls(uint32_t pos, bool second) {
  namespace L = MDR_TrimmerFeature;
  // The second set borrows the first set's descriptor places for the run.
  uint8_t savedOld[16], savedNew[16], savedOldRef[8], savedNewRef[8];
  std::memcpy(savedOld, mOldHdr.bytes + 568, 8);
  std::memcpy(savedNew, mNewHdr.bytes + 568, 8);
  std::memcpy(savedOldRef, mOldHdr.bytes + 584, 8);
  std::memcpy(savedNewRef, mNewHdr.bytes + 584, 8);
  // Only offsets and sizes change places. The record layout at 576 and 580 and the reference width
  // at 592 are read from the same spots for both sets.
  if (second) {
    std::memcpy(mOldHdr.bytes + 568, mOldHdr.bytes + 732, 8);
    std::memcpy(mOldHdr.bytes + 584, mOldHdr.bytes + 740, 8);
  }
  // Moves the second set's results to their own places and restores the first set's. Every way out
  // has to call it, or the headers would keep describing the wrong set; for the first set it does
  // nothing.
  auto finish = [&]() {
    if (second) {
      std::memcpy(mNewHdr.bytes + 732, mNewHdr.bytes + 568, 8);
      std::memcpy(mNewHdr.bytes + 740, mNewHdr.bytes + 584, 8);
      std::memcpy(mOldHdr.bytes + 568, savedOld, 8);
      std::memcpy(mNewHdr.bytes + 568, savedNew, 8);
      std::memcpy(mOldHdr.bytes + 584, savedOldRef, 8);
      std::memcpy(mNewHdr.bytes + 584, savedNewRef, 8);
    }
  };
  try {
    if (mFeatRnums && mFeatRnums->empty()) fetch_rnums(*mFeatRnums, 0, 0);
    uint32_t const recOfs = mOldHdr.u32(568), recSize = mOldHdr.u32(572);
    uint32_t const recBits = mOldHdr.u32(576), g = mOldHdr.u32(580);
    uint32_t const refOfs = mOldHdr.u32(584), refSize = mOldHdr.u32(588);
    uint32_t const l = mOldHdr.u32(592);
    if ((!mFeatRnums || mFeatRnums->empty()) && recSize == 0) {
      mNewHdr.set_tbl(568, pos, 0);
      mNewHdr.set_tbl(584, pos, 0);
      finish();
      return 0;
    }
    // Records are bit-packed without padding: 100 bytes of 37-bit records hold 800 / 37 = 21. The
    // 64-bit product keeps the multiplication from overflowing.
    uint32_t const n = recBits == 0 ? 0 : static_cast<uint32_t>(uint64_t{recSize} * 8 / recBits);
    uint32_t const c = (g >> 5) & 0x3Fu, second2 = (g >> 11) & 0x1Fu, e = (g >> 24) & 0x3Fu;
    uint32_t const d = ((g >> 17) & 0x1Fu) + 1u;
    uint32_t const x = mOldHdr.u32(616) & 0x3Fu;
    // The order here is the order of the fields in a record. The map index has to stay at place 2,
    // as the reading loop recognizes it by that place.
    std::vector<uint32_t> widths = {c, second2, e};
    if (g & 0x400000u) widths.push_back(d);
    if (g & 0x800000u) widths.push_back(d);
    if (x != 0) widths.push_back(x), widths.push_back(x);
    uint64_t used = 0;
    for (uint32_t const w : widths) used += w;
    if (used > recBits && n != 0) MDR_THROW("");
    // Bits beyond the known fields are carried along unchanged, so that the next record starts at
    // the right bit.
    uint32_t const rest = n == 0 ? 0 : static_cast<uint32_t>(recBits - used);
    auto const keptMaps = static_cast<uint32_t>(mMapIdxMap.size());
    // Records without a map index field are kept as they are: no field is added to them, so
    // none is declared either.
    uint32_t const newE = e == 0 ? 0 : BitsFor(keptMaps);
    std::vector<unsigned char> bytes;
    bytes.reserve(8192);
    UTL::bit_buffer<> bits(&bytes);
    uint32_t recWritten = 0, kept = 0;
    std::vector<uint32_t> renumber;
    mdb_fbitbuf_tag_type fb{};
    bool const open = n != 0 && mdb_fbitbuf_init(mMdrFile, recOfs, 0, &fb) == 0;
    auto fetch = [&fb](uint32_t w, uint32_t& v) {
      v = 0;
      if (w == 0) return true;
      return mdb_fbitbuf_fetch(&fb, &v, w) == 0;
    };
    if (e > 32) MDR_THROW("");
    for (uint32_t i = 0; open && i < n; ++i) {
      struct Field_t { uint32_t value, width; bool map; };
      std::vector<Field_t> fields;
      bool ok = true;
      auto take = [&](uint32_t w, bool isMap) {
        // Fields wider than 32 bits are carried in 32-bit pieces, low part first.
        while (w > 0 && ok) {
          uint32_t const piece = std::min<uint32_t>(w, 32);
          uint32_t v = 0;
          ok = fetch(piece, v);
          fields.push_back({v, piece, isMap});
          w -= piece;
        }
      };
      // The whole record is read before deciding on it, because the bit reader moves forward only
      // and a dropped record has to be consumed too.
      for (size_t k = 0; k < widths.size(); ++k) take(widths[k], k == 2);
      take(rest, false);
      // A failed read ends the loop; the records copied so far are kept.
      if (!ok) {
        renumber.push_back(0);
        break;
      }
      auto it = mMapIdxMap.end();
      for (Field_t const& fd : fields)
        if (fd.map) it = mMapIdxMap.find(fd.value);
      // The 0 holds the dropped record's place, so that source record v stays at renumber[v - 1].
      if (e != 0 && it == mMapIdxMap.end()) {
        renumber.push_back(0);
        continue;
      }
      for (Field_t const& fd : fields) {
        if (fd.map) bits.append_value(it->second, newE);
        else bits.append_value(fd.value, fd.width);
      }
      renumber.push_back(++kept);
      // More than 4096 bytes means the first 4096 are complete, as only the last byte can be
      // partly filled. The rest stays in the buffer for the next record.
      if (bytes.size() > 4096) {
        WriteFileBytes(static_cast<int>(pos + recWritten), bytes.data(), 4096);
        bits.clear_lead_bytes(4096);
        recWritten += 4096;
        UpdateCallback(pos + recWritten);
      }
    }
    // Adds one past the last kept record, so that a reference marking the end of the table can be
    // translated too.
    renumber.push_back(kept + 1);
    uint32_t next = 0;
    // Walking backward gives a dropped record the number of the next kept one: 1, 0, 0, 2, 3
    // becomes 1, 2, 2, 2, 3. Dropped records ahead of the first kept one stay 0.
    for (size_t i = renumber.size(); i-- > 0;) {
      if (renumber[i] != 0) next = renumber[i];
      else if (next >= 2) renumber[i] = next;
    }
    mNewHdr.set_tbl(568, pos, 0);
    // Only the map field changes width: 40-bit records going from a 10-bit to a 4-bit index become
    // 34 bits, and the new width replaces bits 24 to 29 of the layout word.
    mNewHdr.set_u32(576, recBits - e + newE);
    mNewHdr.set_u32(580, (g & ~(0x3Fu << 24)) | (newE & 0x3Fu) << 24);
    if (!bytes.empty()) {
      // Rounds the remaining bits up to a whole byte.
      auto const tail = static_cast<unsigned>((bits.bit_count + 7) / 8);
      WriteFileBytes(static_cast<int>(pos + recWritten), bytes.data(), tail);
      recWritten += tail;
    }
    mNewHdr.set_u32(572, recWritten);
    UpdateCallback(pos + recWritten);
    uint32_t refWritten = 0;
    mNewHdr.set_tbl(584, pos + recWritten, 0);
    if (refSize != 0) {
      if (l == 0 || l > 4) MDR_THROW("");
      // Read and written in pieces of whole entries, so that a size the file cannot hold
      // fails at its first read instead of one large allocation.
      uint32_t const piece = 4096 - 4096 % l;
      std::vector<uint8_t> refs(piece);
      for (uint32_t done = 0; done < refSize;) {
        uint32_t const c = std::min(piece, refSize - done);
        ReadFileBytes(static_cast<int>(refOfs + done), refs.data(), c);
        // Entries are 1-based record numbers rewritten at their old width, so the table keeps its
        // size and layout. Zero entries stay, and so do trailing bytes too few for an entry.
        for (uint32_t i = 0; i + l <= c; i += l) {
          auto const v = static_cast<uint32_t>(L::Get(refs.data() + i, l));
          if (v == 0) continue;
          // The highest number allowed is one past the source's last record, the end entry added
          // above.
          if (v > renumber.size()) MDR_THROW("");
          uint32_t const nv = renumber[v - 1];
          for (unsigned b = 0; b < l; ++b) refs[i + b] = static_cast<uint8_t>(nv >> (8 * b));
        }
        WriteFileBytes(static_cast<int>(pos + recWritten + done), refs.data(), c);
        done += c;
      }
      refWritten = refSize;
      mNewHdr.set_u32(588, refSize);
      UpdateCallback(pos + recWritten + refWritten);
    }
    finish();
    return recWritten + refWritten;
  } catch (...) {
    // Restores the borrowed descriptors before passing the error on.
    finish();
    throw;
  }
}

// Copies the bytes unchanged; only the offset in the header is new, and the size and the two words
// after it are taken over from the source.
uint32_t Trimmer_t::pack_phone_acode_tbl(uint32_t pos) {
  mNewHdr.set_u32(748, pos);
  mNewHdr.set_u32(752, mOldHdr.u32(752));
  mNewHdr.set_u32(756, mOldHdr.u32(756));
  mNewHdr.set_u32(760, mOldHdr.u32(760));
  return static_cast<uint32_t>(
      copy_tbl(static_cast<int>(mOldHdr.u32(748)), static_cast<int>(mOldHdr.u32(752)), static_cast<int>(pos)));
}

}  // namespace mdr
