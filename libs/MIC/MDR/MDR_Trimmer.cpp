// The trimmer's construction, progress reports and the driver TrimMdr, which runs every
// table packer in its order, each at the running output offset.
#include "MDR_Trimmer.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace mdr {

namespace MDR_Trimmer {

// UTF-8 bytes of a wide path (paths are UTF-8 byte strings end to end).
std::string Utf8(std::wstring const& w) {
  std::string out;
  for (wchar_t const wc : w) {
    auto const c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace MDR_Trimmer

uint32_t Trimmer_t::mFeatRnumChangedMask = 0;

uint8_t BytesNeeded(uint32_t n) {
  if (n == 0) return 0;
  if (n <= 0xFF) return 1;
  if (n <= 0xFFFF) return 2;
  if (n <= 0xFFFFFF) return 3;
  return 4;
}

uint32_t BitsFor(uint32_t n) {
  uint32_t b = 0;
  while (n != 0) {
    ++b;
    n >>= 1;
  }
  return b == 0 ? 1 : b;
}

Trimmer_t::Trimmer_t(MDB_mdr_work_area_type& wa) : mMdrFile(wa.file), mWa(wa) {
  MDR_ASSERT(mMdrFile != nullptr);
  mSrtFlag = mWa.srt.file != nullptr && (((mWa.srt.tbl_flags >> 8) & 0x1C) != 0);
  mIsV2 = (mWa.map.flags & 0x2) != 0;
  mFeatFlag1000 = (mWa.feat.flags & 0x1000) != 0;
  mNoStates = (mWa.state_lloc.flags & 0x800) != 0;
  mNoCountries = (mWa.cntry_lloc.flags & 0x800) != 0;
}

Trimmer_t::~Trimmer_t() {
  mLlocBlockStarts2.reset();
  if (!mAllMapsKept) {
    for (std::wstring const& w : mTempFiles) {
      // The path in the multibyte form of the current locale; one that does not convert, or
      // needs 1024 bytes or more, is skipped.
      char buf[1024];
      std::mbstate_t state{};
      wchar_t const* src = w.c_str();
      size_t const n = std::wcsrtombs(buf, &src, sizeof buf, &state);
      if (n == static_cast<size_t>(-1) || n >= sizeof buf || src != nullptr) continue;
      std::remove(buf);
    }
  }
  release_scratch_lists();
  if (mOut.is_open()) mOut.close();
  if (mFbnOut.is_open()) mFbnOut.close();
}

void Trimmer_t::release_scratch_lists() {
  mStreetRnums.reset();
  mLlocBlockStarts.reset();
  mLlocBlockStarts2.reset();
  mLlocAccCounts.reset();
  mFeatRnums.reset();
  mCityLlocRnums.reset();
  mStateLlocRnums.reset();
  mCntryLlocRnums.reset();
  mStateAlphaRnums.reset();
  mStateSpellRnums.reset();
  mCntryAlphaRnums.reset();
  mCntrySpellRnums.reset();
  mCntryCityOrder.reset();
  mStateCityOrder.reset();
  mCntryCityMap.reset();
  mStateCityMap.reset();
  mCntryStateMap.reset();
  mPcodeFndrRnums.reset();
  mStatePcodeFndrList.reset();
  mCntryPcodeFndrList.reset();
}

uint8_t Trimmer_t::GetCompletionPercentage(uint32_t pos) const {
  MDR_ASSERT(mEstimatedSize != 0);
  uint64_t const den = mEstimatedSize / 10;
  if (den == 0) return 100;
  uint64_t const pct = static_cast<uint64_t>(pos / 10) * 100 / den;
  return static_cast<uint8_t>(pct > 100 ? 100 : pct);
}

void Trimmer_t::UpdateCallback(uint32_t pos) {
  if (mCallback == nullptr) return;
  if (!mCallback(GetCompletionPercentage(pos), mCallbackData)) throw Abort_t();
}

uint32_t Trimmer_t::new_map_index(uint32_t oldMapIdx) const {
  auto const it = mMapIdxMap.find(oldMapIdx);
  if (it == mMapIdxMap.end()) MDR_THROW("");
  return it->second;
}

void Trimmer_t::report_progress(uint32_t pos, uint8_t& last) {
  uint8_t const pct = GetCompletionPercentage(pos);
  if (pct == last) return;
  UpdateCallback(pos);
  last = pct;
}

void Trimmer_t::TrimMdr(std::wstring path, std::vector<uint32_t> const& mapIds, ProgressCallback_t callback,
                        void* callbackData) {
  try {
    mOutPath = path;
    mMapIds = mapIds;
    uint32_t const estimate = EstimateSize(mapIds);

    std::string const narrow = MDR_Trimmer::Utf8(path);
    mOut.open(narrow, std::ios::out | std::ios::binary | std::ios::trunc);
    MDR_ASSERT(mOut.is_open());
    mOut.close();
    mOut.clear();
    mOut.open(narrow, std::ios::in | std::ios::out | std::ios::binary);
    MDR_ASSERT(mOut.is_open());
    mOutPutPos = 0;

    mCallback = callback;
    mCallbackData = callbackData;
    mEstimatedSize = estimate;
    UpdateCallback(0);
    UpdateHeader();
    {
      pckd_mdr_hdr_type h = mNewHdr;
      htol_mdr_hdr(&h);
      WriteFileBytes(0, h.bytes, pckd_mdr_hdr_type::kSize);
    }
    uint32_t p = pckd_mdr_hdr_type::kSize;
    UpdateCallback(p);

    auto step = [&](unsigned hdrPos, uint32_t size) {
      mNewHdr.set_tbl(hdrPos, p, size);
      p += size;
    };
    // Two tables written one after the other by one packer.
    auto steps = [&](unsigned firstPos, uint32_t first, unsigned secondPos, uint32_t second) {
      mNewHdr.set_tbl(firstPos, p, first);
      mNewHdr.set_tbl(secondPos, p + first, second);
      p += first + second;
    };

    step(29, pack_map_id_tbl(mapIds, p, false));
    UpdateCallback(p);
    step(99, pack_addr_pcode_tbl(p));

    mStreetRnums = std::make_unique<std::vector<uint32_t>>();
    mLlocAccCounts = std::make_unique<std::vector<uint32_t>>();
    step(113, pack_addr_lloc_tbl(p, 2));
    UpdateCallback(p);
    step(127, pack_addr_lloc_ndx(p));
    UpdateCallback(p);
    mStreetRnums.reset();

    if (mIsV2) {
      do_v2_packing(&p);
    } else {
      // Cities and their locations.
      mCityLlocRnums = std::make_unique<std::vector<uint32_t>>();
      fetch_rnums(*mCityLlocRnums, 5, 0);
      if (!mNoCountries) mCntryCityMap = std::make_unique<std::multimap<uint32_t, uint32_t>>();
      if (!mNoStates) mStateCityMap = std::make_unique<std::multimap<LabelPair_t, uint32_t>>();
      mLlocBlockStarts = std::make_unique<std::vector<uint32_t>>();
      if (!mLlocBlockStarts2) mLlocBlockStarts2 = std::make_unique<std::vector<uint32_t>>();
      step(85, pack_addr_city_tbl(p));
      UpdateCallback(p);
      step(286, pack_addr_lloc_tbl(p, 5));
      UpdateCallback(p);
      mCityLlocRnums.reset();
      mLlocBlockStarts->clear();
      mStateLlocRnums = std::make_unique<std::vector<uint32_t>>();

      // States.
      if (!mNoStates) {
        mStateAlphaRnums = std::make_unique<std::vector<uint32_t>>();
        mStateSpellRnums = std::make_unique<std::vector<uint32_t>>();
        MDR_ASSERT(fill_state_rnum_list(false) == 0);
      }
      step(300, pack_addr_lloc_tbl(p, 6));
      UpdateCallback(p);
      if (!mNoStates) {
        mCntryStateMap = std::make_unique<std::multimap<uint32_t, uint32_t>>();
        mStateCityOrder = std::make_unique<std::vector<LabelPair_t>>();
      }
      {
        uint32_t a = 0, b = 0;
        pack_state_alpha_tbls(p, a, b);
        steps(328, a, 398, b);
      }
      mStateAlphaRnums.reset();
      mStateSpellRnums.reset();
      step(384, pack_state_city_tbl(p));
      UpdateCallback(p);
      mStateLlocRnums.reset();
      mStateCityMap.reset();
      mStateCityOrder.reset();

      // Countries.
      if (mLlocBlockStarts) mLlocBlockStarts->clear();
      if (!mNoCountries) {
        mCntryAlphaRnums = std::make_unique<std::vector<uint32_t>>();
        mCntrySpellRnums = std::make_unique<std::vector<uint32_t>>();
        mCntryLlocRnums = std::make_unique<std::vector<uint32_t>>();
        mCntryCityOrder = std::make_unique<std::vector<uint32_t>>();
        MDR_ASSERT(fill_cntry_rnum_list(false) == 0);
      }
      step(314, pack_addr_lloc_tbl(p, 7));
      UpdateCallback(p);
      {
        uint32_t a = 0, b = 0;
        pack_cntry_alpha_tbls(p, a, b);
        steps(342, a, 412, b);
      }
      // The country zones, renumbered to the kept spellings: the header copied from the
      // source would otherwise keep the offset of the source's table.
      step(644, pack_cntry_zone_tbl(p));
      mCntryAlphaRnums.reset();
      mCntrySpellRnums.reset();
      mLlocAccCounts.reset();
      step(356, pack_cntry_city_tbl(p));
      UpdateCallback(p);
      mCntryCityMap.reset();
      step(370, pack_cntry_state_tbl(p));
      UpdateCallback(p);
      mCntryLlocRnums.reset();
      mLlocBlockStarts.reset();
      mLlocBlockStarts2.reset();
      mCntryCityOrder.reset();
      mCntryStateMap.reset();

      // Features.
      mFeatRnums = std::make_unique<std::vector<uint32_t>>();
      step(167, pack_feat_tbl(p));
      p += mNewHdr.size(498);  // the feature extension table follows the feature table
      UpdateCallback(p);
      step(181, pack_feat_ndx(p));
      UpdateCallback(p);
      {
        uint32_t g = 0, h = 0;
        pack_feat_grp_and_hdr_tbls(p, g, h);
        steps(141, h, 155, g);
      }
      UpdateCallback(p);
      mFeatRnums.reset();

      // The word delimiters and the address formats are carried whole, as in the second
      // layout: the header copied from the source would otherwise keep the source's offsets
      // of them, which point at unrelated bytes of this file.
      p += pack_word_delim_str(p);
      p += pack_addr_frmt_tbl(p);
      // This layout builds no name Bloom filters: the source's filter descriptors and their
      // delimiter offset would point at unrelated bytes of this file.
      std::fill(mNewHdr.bytes + 668, mNewHdr.bytes + 708, uint8_t{0});
    }

    {
      uint32_t a = 0, b = 0;
      pack_feat_flist_tbls(p, a, b);
      steps(272, b, 258, a);
    }
    UpdateCallback(p);

    step(43, pack_feat_list_tbl(p, 0));
    step(57, pack_feat_list_tbl(p, 4));
    step(71, pack_feat_list_tbl(p, 2));
    step(470, pack_feat_list_tbl(p, 3));
    step(484, pack_feat_list_tbl(p, 5));

    p += pack_phone_num_tbls(p, false);
    p += pack_phone_num_tbls(p, true);
    p += pack_phone_acode_tbl(p);
    UpdateCallback(p);

    // Token tables are carried whole; their descriptors keep the source's other fields.
    for (unsigned const at : {426u, 448u}) {
      uint32_t const first = mOldHdr.size(at);
      uint32_t const second = mOldHdr.u32(at + 14 + 4);
      uint32_t const written = at == 426 ? pack_prefix_token_tbls(p) : pack_suffix_token_tbls(p);
      MDR_ASSERT(written == first + second);
      std::memcpy(mNewHdr.bytes + at, mOldHdr.bytes + at, 22);
      mNewHdr.set_u32(at, p);
      mNewHdr.set_u32(at + 14, p + first);
      p += written;
    }

    step(246, pack_accel_tbls(p));
    p += pack_japan_addr_to_poi_tbl(p);
    p += pack_japan_addr_tbls(p);
    UpdateCallback(p);

    mNewHdr.set_u32(660, 0);
    mNewHdr.set_u32(664, 0);
    {
      pckd_mdr_hdr_type h = mNewHdr;
      htol_mdr_hdr(&h);
      WriteFileBytes(0, h.bytes, pckd_mdr_hdr_type::kSize);
    }
    if (mCallback != nullptr) {
      if (!mCallback(100, mCallbackData)) throw Abort_t();
    }
    release_scratch_lists();
    mOut.close();
  } catch (...) {
    release_scratch_lists();
    if (mOut.is_open()) mOut.close();
    throw;
  }
}

}  // namespace mdr
