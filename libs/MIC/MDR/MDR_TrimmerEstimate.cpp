// The size estimate of a trimmed search index: from the header, the map-id table and the
// kept maps' record counts, table by table, with a margin; it is the 100 % mark of the
// trim's progress and the size the image builder reserves. The second layout's estimate is
// est_v2_size.
#include <cmath>

#include "MDB_MdrJapanese.h"
#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"
#include "MDR_TrimmerEstimateParts.h"

namespace mdr {

namespace MDR_TrimmerEstimate {

// Rounds a bit count up to whole bytes: 9 bits give (9 + 7) / 8 = 2, and 0 bits give 0.
uint32_t Ceil8(uint64_t b) { return static_cast<uint32_t>((b + 7) / 8); }
// Bytes of a feature-group style record for x features: bytes(2x) + 1, and 1 for 0.
uint32_t W(uint32_t x) { return x == 0 ? 1 : BytesNeeded(static_cast<uint32_t>(std::min<uint64_t>(2ull * x, 0xFFFFFFFFu))) + 1u; }
// Assembles the value low byte first, so the counts can sit at unaligned places in the
// record-number block and the host's byte order does not matter.
uint32_t Le32(uint8_t const* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace MDR_TrimmerEstimate

// The est_ calls lean on state set up before them: est_get_counts fills mKeptCnt and the location
// number widths, and EstimateRegionTables sets the kept-map ratio that est_pcode_fndr_sz
// multiplies by, so it has to stay ahead of EstimateTablesAfterMargin.
uint32_t Trimmer_t::EstimateSize(std::vector<uint32_t> const& mapIds) {
  InitHeaders();
  MDR_ASSERT((mOldHdr.flags(29) & 0x1) != 0);
  pack_map_id_tbl(mapIds, 0, true);
  est_get_counts();
  auto const n = static_cast<uint32_t>(mapIds.size());
  if (mIsV2) return est_v2_size(n);

  // The four source sizes are counted in full however few maps are kept. The sum is 64 bits wide
  // so that adding large tables does not wrap before the final clamp.
  uint64_t a = 772ull + 4ull * n + mOldHdr.u32(47) + mOldHdr.u32(61) + mOldHdr.u32(75) + mOldHdr.u32(474);
  a += est_addr_frmt_tbl_sz();
  a += est_city_tbl_sz();
  a += est_pcode_tbl_sz();
  a += est_lloc_tbl_sz();
  a += est_lloc_ndx_sz();
  a += est_feat_tbl_sz();
  a += est_feat_ext_tbl_sz();
  a += est_feat_ndx_sz();
  a += est_feat_grp_tbl_sz();
  a += est_feat_hdr_tbl_sz();
  a += est_city_lloc_tbl_sz();
  a += est_state_lloc_tbl_sz();
  a += est_cntry_lloc_tbl_sz();
  a += EstimateRegionTables(*this, n);
  // Only the tables summed so far get the margin: 1001 bytes become 1151 after truncation.
  uint64_t b = static_cast<uint64_t>(std::trunc(static_cast<double>(a) * 1.15));
  b += est_feat_flist_tbl_sz();
  b += est_feat_frecs_tbl_sz();
  b += EstimateTablesAfterMargin(*this, n);
  return static_cast<uint32_t>(std::min<uint64_t>(b, 0xFFFFFFFFu));
}

void Trimmer_t::est_get_counts() {
  namespace L = MDR_TrimmerEstimate;
  // The counts' places in the record-number block: cities, postal codes, streets, features,
  // city, state and country locations, postal-code finder entries.
  static constexpr unsigned kAt[8] = {26, 34, 18, 6, 42, 50, 58, 66};
  // The loop below only adds, so without this reset a second estimate would include the first
  // one's counts.
  for (uint32_t& c : mKeptCnt) c = 0;
  for (rnm_info_type const& info : mRnmInfo)
    for (unsigned k = 0; k < 8; ++k) mKeptCnt[k] += L::Le32(info.mData + kAt[k]);
  // These widths size the location numbers in est_city_tbl_sz and LlocRecordSize, so they have to
  // follow the summing.
  mCityLlocCntSz = BytesNeeded(mKeptCnt[4]);
  mStateLlocCntSz = BytesNeeded(mKeptCnt[5]);
  mCntryLlocCntSz = BytesNeeded(mKeptCnt[6]);
}

// Counts the source groups under the type 1 header, which is looked for only in header record 1.
// Its groups end where header 2 begins: first groups 1 and 41 give 40. A sole header covers the
// whole feature table.
uint32_t Trimmer_t::get_old_feat_city_cnt() const {
  if (mWa.feat_hdr.cnt == 0) return 0;
  auto* wa = const_cast<MDB_mdr_work_area_type*>(&mWa);
  MDB_mdr_feat_hdr_type r1, r2;
  if (MDB_mdr_get_feat_hdr_rec(wa, &r1, 1) != 0) MDR_THROW("");
  if (r1.type != 1) return 0;
  if (mWa.feat_hdr.cnt == 1) return mWa.feat.cnt;
  if (MDB_mdr_get_feat_hdr_rec(wa, &r2, 2) != 0) MDR_THROW("");
  return r2.first_grp - r1.first_grp;
}

uint32_t Trimmer_t::est_addr_frmt_tbl_sz() { return mOldHdr.u32(628); }

// With a 1-byte map index, 2 from the flag bits and a 2-byte location number, a record takes 1 + 2
// + 2 + 4 = 9 bytes.
uint32_t Trimmer_t::est_city_tbl_sz() {
  return mKeptCnt[0] * (mNewMapIdxSz + (mOldHdr.u32(95) & 3u) + mCityLlocCntSz + 4u);
}

uint32_t Trimmer_t::est_pcode_tbl_sz() { return mKeptCnt[1] * (mNewMapIdxSz + (mOldHdr.u32(109) & 3u) + 1u); }

// Starts from the source record size, swaps the old map index width for the new one and takes out
// the label offset: 9 - 2 + 1 - 3 = 5 bytes. The arithmetic is signed so that a short source
// record clamps to 0 instead of wrapping.
uint32_t Trimmer_t::est_lloc_tbl_sz() {
  uint32_t const l123 = mOldHdr.u32(123);
  int64_t r = static_cast<int64_t>(mOldHdr.u16(121)) - mOldMapIdxSz + mNewMapIdxSz - mLblOffSz;
  if ((l123 & 0x1C0u) == 0 && mLlocOpt) r += 4;
  return static_cast<uint32_t>(std::max<int64_t>(0, r) * mKeptCnt[2]);
}

// One entry per s kept records plus one, each a key and a record number. With s = 1024, a 4-byte
// key and 3000 records, that is 3 entries of 6 bytes. The zero test also guards the division.
uint32_t Trimmer_t::est_lloc_ndx_sz() {
  uint32_t const f = mOldHdr.u32(137);
  uint32_t const s = (f & 0xFFu) * 1024u;
  uint32_t const cs = mKeptCnt[2];
  if (s == 0 || cs == 0) return 0;
  return (((f >> 8) & 0xFFu) + BytesNeeded(cs)) * (cs / s + 1);
}

// Every field a kept record carries counts (wide positions and labels, the flags byte, the
// reference and extra fields): a count of the narrowest layout alone falls below the size
// written, and the estimate is checked against the free space before the build.
uint32_t Trimmer_t::est_feat_tbl_sz() { return feat_out_rec_sz() * mKeptCnt[3]; }

// Assumes one extension record for each kept feature, the most pack_feat_tbl can write, since a
// label refers to one at most.
uint32_t Trimmer_t::est_feat_ext_tbl_sz() {
  if ((mOldHdr.flags(167) & 0x800u) == 0) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{mOldHdr.rec_sz(498)} * mKeptCnt[3], 0xFFFFFFFFu));
}

// Works like est_lloc_ndx_sz, except that zero kept features still count as one entry.
uint32_t Trimmer_t::est_feat_ndx_sz() {
  uint32_t const f = mOldHdr.u32(191);
  uint32_t const s = (f & 0xFFu) * 1024u;
  if (s == 0) return 0;
  uint32_t const cf = mKeptCnt[3];
  return (((f >> 8) & 0xFFu) + BytesNeeded(cf)) * (cf / s + 1);
}

// W equals the record width pack_feat_grp_and_hdr_tbls writes: 100 features need 1 + 1 bytes each,
// 200 need 1 + 2, because doubling leaves room for the run marker bit.
uint32_t Trimmer_t::est_feat_grp_tbl_sz() { return mKeptCnt[3] * MDR_TrimmerEstimate::W(mKeptCnt[3]); }

// Counts every source header as kept, although the packer drops those left without groups, so this
// is an upper bound.
uint32_t Trimmer_t::est_feat_hdr_tbl_sz() {
  uint32_t const r = mOldHdr.u16(149);
  if (r == 0) return 0;
  uint32_t const cf = mKeptCnt[3];
  return (mOldHdr.u32(145) / r) * (cf == 0 ? 1u : BytesNeeded(cf) + 1u);
}

namespace MDR_TrimmerEstimate {

// Bytes of one kept location record of the city, state or country location table at
// header position at, whose compact form is marked by the flag bit compact.
uint32_t LlocRecordSize(Trimmer_t const& t, unsigned at, uint32_t compact) {
  uint32_t const f = t.mOldHdr.flags(at);
  uint32_t const l123 = t.mOldHdr.u32(123);
  // The compact size is built from flag bits alone. With l123 = 0xA0, a 1-byte map index and
  // mLlocOpt set, it is 1 + 3 + 1 + 2 = 7 bytes.
  if (f & compact) {
    uint32_t r = t.mNewMapIdxSz + 3u + ((l123 >> 5) & 1u);
    if (t.mLlocOpt) {
      uint32_t const w = (l123 >> 6) & 7u;
      r += w == 0 ? 4u : w;
    }
    return r;
  }
  // Here a city record is only a location number, as wide as the state table needs, or the country
  // table when the source has no state table.
  if (at == 286 && (f & 0x20000u)) return t.mOldHdr.size(300) != 0 ? t.mStateLlocCntSz : t.mCntryLlocCntSz;
  int64_t r = static_cast<int64_t>(t.mOldHdr.rec_sz(at)) - t.mOldMapIdxSz + t.mNewMapIdxSz - t.mLblOffSz;
  if ((f & 0x38u) == 0) r += 4;
  return static_cast<uint32_t>(std::max<int64_t>(0, r));
}

}  // namespace MDR_TrimmerEstimate

// The compact flag is 0x800 for this table but 0x1000 for the state and country tables.
uint32_t Trimmer_t::est_city_lloc_tbl_sz() {
  return mKeptCnt[4] * MDR_TrimmerEstimate::LlocRecordSize(*this, 286, 0x800u);
}

uint32_t Trimmer_t::est_state_lloc_tbl_sz() {
  if (mNoStates) return 0;
  return mKeptCnt[5] * MDR_TrimmerEstimate::LlocRecordSize(*this, 300, 0x1000u);
}

uint32_t Trimmer_t::est_cntry_lloc_tbl_sz() {
  if (mNoCountries) return 0;
  return mKeptCnt[6] * MDR_TrimmerEstimate::LlocRecordSize(*this, 314, 0x1000u);
}

// The number of source list records is not scaled by the kept maps; only the width per record
// follows the kept feature count.
uint32_t Trimmer_t::est_feat_flist_tbl_sz() {
  auto count = [this](unsigned at) {
    uint32_t const rs = mOldHdr.rec_sz(at);
    return rs == 0 ? 0u : static_cast<uint16_t>(mOldHdr.size(at) / rs);
  };
  return (count(43) + count(57) + count(71)) * MDR_TrimmerEstimate::W(mKeptCnt[3]);
}

// Holds the group values without their type byte, hence one byte less per feature than W: 200
// features take 2 bytes each.
uint32_t Trimmer_t::est_feat_frecs_tbl_sz() {
  uint32_t const cf = mKeptCnt[3];
  return cf * BytesNeeded(static_cast<uint32_t>(std::min<uint64_t>(2ull * cf, 0xFFFFFFFFu)));
}

// Adds two bit-packed arrays, each rounded up to bytes on its own. In the second, the map index
// shrinks from srcBits to keptBits: with 5 and 3 bits, a source width of 40 becomes 38. The
// unsigned difference wraps, but adding the source width brings it back into range.
uint32_t Trimmer_t::est_pcode_fndr_sz() {
  namespace L = MDR_TrimmerEstimate;
  uint32_t const blkRs = mOldHdr.rec_sz(526);
  uint32_t const blkCnt = blkRs == 0 ? 0 : mOldHdr.size(526) / blkRs;
  auto const x = static_cast<uint32_t>(std::trunc(blkCnt * mKeptMapRatio));
  uint32_t const nm = mOldHdr.rec_sz(29) == 0 ? 0 : mOldHdr.size(29) / mOldHdr.rec_sz(29);
  uint32_t const keptBits = BitsFor(static_cast<uint32_t>(mRnmInfo.size()));
  uint32_t const srcBits = BitsFor(nm);
  if (keptBits > srcBits) MDR_THROW("");
  uint32_t const cpf = mKeptCnt[7];
  return L::Ceil8(static_cast<uint64_t>(BitsFor(x) + 1) * cpf) +
         L::Ceil8(static_cast<uint64_t>(keptBits - srcBits + mOldHdr.u16(534)) * x);
}

// 1000 entries of 10 bits make 10000 bits, or 1250 bytes.
uint32_t Trimmer_t::est_state_pcode_tbl_sz() {
  if (mNoStates) return 0;
  uint32_t const cpf = mKeptCnt[7];
  return MDR_TrimmerEstimate::Ceil8(static_cast<uint64_t>(cpf) * BitsFor(cpf));
}

uint32_t Trimmer_t::est_cntry_pcode_tbl_sz() {
  if (mNoCountries) return 0;
  uint32_t const cpf = mKeptCnt[7];
  return MDR_TrimmerEstimate::Ceil8(static_cast<uint64_t>(cpf) * BitsFor(cpf));
}

uint32_t Trimmer_t::est_japan_addr_to_poi_tbl_sz() { return mOldHdr.u32(768); }

// Two source sizes count in full, while the level counts are scaled by the share of maps kept:
// 1000 with 5 of 20 maps adds 250. A failed init yields 0 rather than an error.
uint32_t Trimmer_t::est_japan_addr_fndr_sz(uint32_t n) {
  MDB_mdr_japan_addr_sws_type sws;
  if (MDB_mdr_init_japan_addr_sws(&mWa, &sws) != 0) return 0;
  uint64_t r = static_cast<uint64_t>(mOldHdr.u32(604)) + mOldHdr.u32(728);
  uint32_t const rs = mOldHdr.rec_sz(29);
  uint32_t const nm = rs == 0 ? 0 : mOldHdr.size(29) / rs;
  if (nm != 0) {
    uint64_t sum = 0;
    for (uint32_t l = 0; l < sws.level_count; ++l) sum += sws.levels[l].count;
    r += static_cast<uint64_t>(std::trunc(static_cast<float>(sum) * static_cast<float>(n) / static_cast<float>(nm)));
  }
  return static_cast<uint32_t>(std::min<uint64_t>(r, 0xFFFFFFFFu));
}

// The reference table counts in full because pack_phone_num_tbls rewrites it at its source size;
// only the phone records shrink with the maps.
uint32_t Trimmer_t::est_phone_num_fndr_sz(uint32_t n) {
  uint64_t r = mOldHdr.u32(588);
  uint32_t const rs = mOldHdr.rec_sz(29);
  uint32_t const nm = rs == 0 ? 0 : mOldHdr.size(29) / rs;
  if (nm != 0)
    r += static_cast<uint64_t>(
        std::trunc(static_cast<float>(mOldHdr.u32(572)) * static_cast<float>(n) / static_cast<float>(nm)));
  return static_cast<uint32_t>(std::min<uint64_t>(r, 0xFFFFFFFFu));
}

}  // namespace mdr
