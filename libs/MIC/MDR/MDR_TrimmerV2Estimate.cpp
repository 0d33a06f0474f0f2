// The size estimate of a second-layout search index: the first layout's table estimates
// where the layouts agree, the second layout's own rules for the city, street-location and
// feature tables, and its margin (5 % plus 4 MiB and 64 KiB for each of the state and
// country Bloom filters present).
#include <algorithm>
#include <cmath>

#include "MDB_MdrFile.h"
#include "MDR_Trimmer.h"
#include "MDR_TrimmerEstimateParts.h"

namespace mdr {

namespace MDR_TrimmerV2Estimate {

// Bytes of a feature-group style record for x features: bytes(2x) + 1, and 1 for 0.
uint32_t GroupWidth(uint32_t x) {
  return x == 0 ? 1 : BytesNeeded(static_cast<uint32_t>(std::min<uint64_t>(2ull * x, 0xFFFFFFFFu))) + 1u;
}

}  // namespace MDR_TrimmerV2Estimate

uint32_t Trimmer_t::est_v2_size(uint32_t n) {
  namespace L = MDR_TrimmerV2Estimate;
  uint32_t const cf = mKeptCnt[3];
  uint32_t const nf = mWa.feat.cnt;
  // Plain second layout: the feature table keeps only the city-kind features.
  bool const plain = !mFeatFlag1000;
  uint32_t const oldCityFeatures = plain && cf != 0 ? get_old_feat_city_cnt() : 0;
  uint32_t const m = nf == 0 ? 0 : static_cast<uint32_t>(uint64_t{oldCityFeatures} * cf / nf);

  uint64_t a = 772ull + 4ull * n + mOldHdr.u32(47) + mOldHdr.u32(61) + mOldHdr.u32(75) + mOldHdr.u32(474);
  a += est_addr_frmt_tbl_sz();
  // Cities also carry their spelling entry.
  uint8_t spellWidth = 0;
  if (mdb_mdr_get_rnum_fld_sz(mNoStates ? mWa.cntry_spl.cnt : mWa.state_spl.cnt, &spellWidth) != 0) MDR_THROW("");
  a += uint64_t{mKeptCnt[0]} * (mNewMapIdxSz + (mOldHdr.u32(95) & 3u) + mCityLlocCntSz + 4u + spellWidth);
  a += est_pcode_tbl_sz();
  // No street-location table and no location index in this layout.
  uint32_t const featRecord = feat_out_rec_sz();
  if (cf != 0) a += uint64_t{featRecord} * (plain ? m : cf);
  if (!plain) a += est_feat_ndx_sz();
  if (cf != 0) a += plain ? uint64_t{m} * L::GroupWidth(m) : uint64_t{cf} * L::GroupWidth(cf);
  if (plain && cf != 0) {
    a += oldCityFeatures > 0 ? (m == 0 ? 1u : BytesNeeded(m) + 1u) : 0u;
  } else {
    a += est_feat_hdr_tbl_sz();
  }
  a += est_city_lloc_tbl_sz();
  a += est_state_lloc_tbl_sz();
  a += est_cntry_lloc_tbl_sz();
  a += EstimateRegionTables(*this, n);
  uint64_t b = static_cast<uint64_t>(std::trunc(static_cast<double>(a) * 1.05)) + 0x400000u;
  if (!mNoStates) b += 0x10000u;
  if (!mNoCountries) b += 0x10000u;
  if (!plain) b += est_feat_flist_tbl_sz() + est_feat_frecs_tbl_sz();
  b += EstimateTablesAfterMargin(*this, n);
  return static_cast<uint32_t>(std::min<uint64_t>(b, 0xFFFFFFFFu));
}

uint64_t EstimateRegionTables(Trimmer_t& t, uint32_t n) {
  pckd_mdr_hdr_type const& h = t.mOldHdr;
  uint32_t const nm = h.rec_sz(29) == 0 ? 0 : h.size(29) / h.rec_sz(29);
  t.mKeptMapRatio = nm == 0 ? 0.0 : static_cast<double>(n) / nm;
  double const r = t.mKeptMapRatio;
  auto part = [r](uint32_t size) { return static_cast<uint64_t>(std::trunc(size * r)); };
  uint64_t a = 0;
  if (!t.mNoStates) a += h.u32(402) + part(h.u32(332)) + part(h.u32(388));
  if (!t.mNoCountries) {
    a += h.u32(416) + part(h.u32(346)) + part(h.u32(648)) + part(h.u32(360));
    if (!t.mNoStates) a += part(h.u32(374));
  }
  return a;
}

uint64_t EstimateTablesAfterMargin(Trimmer_t& t, uint32_t n) {
  pckd_mdr_hdr_type const& h = t.mOldHdr;
  uint64_t b = static_cast<uint64_t>(h.u32(430)) + h.u32(444) + h.u32(452) + h.u32(466);
  b += t.est_pcode_fndr_sz();
  b += t.est_state_pcode_tbl_sz();
  b += t.est_cntry_pcode_tbl_sz();
  b += t.est_japan_addr_to_poi_tbl_sz();
  b += t.est_japan_addr_fndr_sz(n);
  b += t.est_phone_num_fndr_sz(n);
  return b;
}

}  // namespace mdr
