// The second layout of the search index: the packing order of its tables, the ranges each
// kept state or country spelling holds into the kept location, lead location and postal-code
// finder lists, and the bit helpers the second-layout packers share.
#include <algorithm>
#include <map>

#include "MDB_MdrFile.h"
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerV2 {

// Header positions of the descriptors written here.
enum : unsigned {
  kCityTbl = 85, kCityLlocTbl = 286, kStateLlocTbl = 300, kCntryLlocTbl = 314, kStateAlphaTbl = 328,
  kCntryAlphaTbl = 342, kCntryCityTbl = 356, kCntryStateTbl = 370, kStateCityTbl = 384, kStateSpellTbl = 398,
  kCntrySpellTbl = 412, kPcodeFndrTbl = 512, kPcodeFndrBlkTbl = 526, kStatePcodeFndrTbl = 540,
  kCntryPcodeFndrTbl = 554, kLeadTotal = 640, kCntryZoneTbl = 644, kBloomDelims = 704
};

uint32_t WholeBytes(uint32_t bits) { return bits / 8 + (bits % 8 != 0 ? 1 : 0); }

// The kept records of list from position k on that lie below end: their count (counting
// stops at the first that does not).
uint32_t KeptBelow(std::vector<uint32_t> const* list, std::size_t k, uint64_t end) {
  if (list == nullptr) return 0;
  uint32_t n = 0;
  while (k + n < list->size() && (*list)[k + n] < end) ++n;
  return n;
}

// One range of a spelling: first (1-based in the kept list, 0 none) and count from the
// running index k, which then moves past the range.
void TakeRange(std::vector<uint32_t> const* list, std::size_t& k, uint32_t firstOld, uint32_t countOld,
               uint32_t& first, uint32_t& count) {
  uint32_t const n = KeptBelow(list, k, uint64_t{firstOld} + countOld);
  first = n == 0 ? 0 : static_cast<uint32_t>(k + 1);
  count = n;
  k += n;
}

// The location and finder ranges of every spelling, the location ranges continuing the kept
// location list from position k, then every alias's position of its main spelling (0 when
// that spelling was not kept).
void LocationAndAliasPasses(std::vector<Trimmer_t::v2_sc_spell_type>& spells, std::vector<uint32_t> const* lloc,
                            std::size_t k, std::vector<uint32_t> const* finders) {
  std::map<uint32_t, uint32_t> mainIdx;
  std::size_t f = 0;
  for (std::size_t i = 0; i < spells.size(); ++i) {
    auto& e = spells[i];
    if (e.mMainSpellRec == 0) mainIdx[e.mSpellRec] = static_cast<uint32_t>(i + 1);
    if (e.mLlocCntOld != 0) {
      TakeRange(lloc, k, e.mLlocFirstOld, e.mLlocCntOld, e.mLlocFirst, e.mLlocCnt);
      if (e.mLlocCnt == 1) e.mLlocBits = 1;
      else if (e.mLlocCnt >= 2) e.mLlocBits = Trimmer_t::get_bit_size(e.mLlocCnt);
    }
    if (e.mPfCntOld != 0) {
      TakeRange(finders, f, e.mPfFirstOld, e.mPfCntOld, e.mPfFirst, e.mPfCnt);
    } else {
      e.mPfFirst = 0, e.mPfCnt = 0;
    }
  }
  for (auto& e : spells) {
    if (e.mMainSpellRec == 0) continue;
    auto const it = mainIdx.find(e.mMainSpellRec);
    e.mMainSpellIdx = it != mainIdx.end() ? it->second : 0;
  }
}

}  // namespace MDR_TrimmerV2

void Trimmer_t::bit_pack_buffer(unsigned char* buf, unsigned int* byteIdx, unsigned char* bitPos, unsigned int nBits,
                                unsigned int value) {
  unsigned const used = *bitPos;
  unsigned const free = 8u - used;
  if (used == 0) buf[*byteIdx] = 0;
  if (nBits > free) {
    unsigned const more = (nBits - free + 7) / 8;
    for (unsigned i = 1; i <= more; ++i) buf[*byteIdx + i] = 0;
  }
  if (nBits == 0) return;
  uint64_t rest = nBits < 32 ? value & ((uint64_t{1} << nBits) - 1) : value;
  unsigned left = nBits;
  unsigned const first = left < free ? left : free;
  buf[*byteIdx] = static_cast<unsigned char>(buf[*byteIdx] | ((rest & ((1u << first) - 1u)) << used));
  rest >>= first;
  left -= first;
  unsigned idx = *byteIdx;
  unsigned pos = used + first;
  if (pos == 8) {
    ++idx;
    pos = 0;
  }
  while (left > 0) {
    unsigned const n = left < 8 ? left : 8;
    buf[idx] = static_cast<unsigned char>(rest & ((1u << n) - 1u));
    rest >>= n;
    left -= n;
    if (n == 8) {
      ++idx;
    } else {
      pos = n;
    }
  }
  *byteIdx = idx;
  *bitPos = static_cast<unsigned char>(pos);
}

unsigned char Trimmer_t::get_bit_size(unsigned int n) {
  if (n == 0) return 32;
  if (n == 1) return 1;
  unsigned char bits = 0;
  for (uint32_t v = n - 1; v != 0; v >>= 1) ++bits;
  return bits;
}

void Trimmer_t::set_v2_cntry_ranges() {
  namespace v2 = MDR_TrimmerV2;
  std::vector<uint32_t> const* lloc = mCntryLlocRnums.get();
  mNewHdr.set_u32(v2::kLeadTotal, 0);
  std::size_t k = 0;
  uint32_t total = 0;
  for (auto& e : mV2ScSpell) {
    if (e.mLeadFirstOld == 0) continue;
    v2::TakeRange(lloc, k, e.mLeadFirstOld, e.mLeadCntOld, e.mLeadFirst, e.mLeadCnt);
    total += e.mLeadCnt;
    mNewHdr.set_u32(v2::kLeadTotal, total);
  }
  v2::LocationAndAliasPasses(mV2ScSpell, lloc, k, mCntryPcodeFndrList.get());
}

void Trimmer_t::set_v2_state_ranges() {
  MDR_TrimmerV2::LocationAndAliasPasses(mV2ScSpell, mStateLlocRnums.get(), 0, mStatePcodeFndrList.get());
}

void Trimmer_t::do_v2_packing(unsigned int* pos) {
  namespace v2 = MDR_TrimmerV2;
  if (mNoStates == mNoCountries) MDR_THROW("");
  uint32_t p = *pos;
  auto streamPos = [this]() {
    auto const at = mOut.tellp();
    if (at < 0) MDR_THROW("");
    return static_cast<uint32_t>(at);
  };
  auto empty = [this, &p](unsigned at) { mNewHdr.set_tbl(at, p, 0); };
  mLlocBlockStarts = std::make_unique<std::vector<uint32_t>>();
  mLlocBlockStarts2 = std::make_unique<std::vector<uint32_t>>();
  empty(v2::kCntryStateTbl);
  // The header copied from the source still holds the source's offset of the Bloom word
  // delimiters, which points nowhere useful in this file: the first filter written here
  // writes the string and sets the offset.
  mNewHdr.set_u32(v2::kBloomDelims, 0);
  bool const countries = mNoStates;
  if (countries) {
    empty(v2::kStateAlphaTbl), empty(v2::kStateSpellTbl), empty(v2::kStateLlocTbl), empty(v2::kStateCityTbl);
    mNewHdr.set_u16(v2::kStateLlocTbl + 8, 0);
    mCntryCityMap = std::make_unique<std::multimap<uint32_t, uint32_t>>();
    mCntryAlphaRnums = std::make_unique<std::vector<uint32_t>>();
    mCntrySpellRnums = std::make_unique<std::vector<uint32_t>>();
    mCntryLlocRnums = std::make_unique<std::vector<uint32_t>>();
    mCntryCityOrder = std::make_unique<std::vector<uint32_t>>();
    if (fill_cntry_rnum_list(true) != 0) MDR_THROW("");
    uint32_t const size = pack_addr_lloc_tbl(p, 7);
    mNewHdr.set_tbl(v2::kCntryLlocTbl, p, size);
    p += size;
  } else {
    empty(v2::kCntryAlphaTbl), empty(v2::kCntrySpellTbl), empty(v2::kCntryLlocTbl), empty(v2::kCntryCityTbl);
    mNewHdr.set_u16(v2::kCntryLlocTbl + 8, 0);
    mStateAlphaRnums = std::make_unique<std::vector<uint32_t>>();
    mStateSpellRnums = std::make_unique<std::vector<uint32_t>>();
    mStateLlocRnums = std::make_unique<std::vector<uint32_t>>();
    mStateCityMap = std::make_unique<std::multimap<LabelPair_t, uint32_t>>();
    mStateCityOrder = std::make_unique<std::vector<LabelPair_t>>();
    if (fill_state_rnum_list(true) != 0) MDR_THROW("");
    uint32_t const size = pack_addr_lloc_tbl(p, 6);
    mNewHdr.set_tbl(v2::kStateLlocTbl, p, size);
    p += size;
  }
  UpdateCallback(p);

  // Postal-code finder tables: sizes in bits, each table on whole bytes.
  auto bits = [this, &p](unsigned at, uint32_t n) {
    mNewHdr.set_tbl(at, p, n);
    p += v2::WholeBytes(n);
  };
  bits(v2::kPcodeFndrBlkTbl, pack_pcode_fndr_blk_tbl(p));
  mPcodeFndrRnums = std::make_unique<std::vector<uint32_t>>();
  bits(v2::kPcodeFndrTbl, pack_pcode_fndr_tbl(p));
  mCntryPcodeFndrList = std::make_unique<std::vector<uint32_t>>();
  mStatePcodeFndrList = std::make_unique<std::vector<uint32_t>>();
  bits(v2::kCntryPcodeFndrTbl, pack_cntry_pcode_fndr_tbl(p));
  bits(v2::kStatePcodeFndrTbl, pack_state_pcode_fndr_tbl(p));
  mPcodeFndrRnums.reset();
  UpdateCallback(p);

  if (countries) set_v2_cntry_ranges();
  else set_v2_state_ranges();
  mV2AccBytes = create_blocked_sc_accel_tbl();

  // City location bit lists, then the city records and the Bloom filters after them.
  uint32_t cityBytes = 0;
  uint32_t const llocBytes = pack_v2_city_and_city_lloc_tbls(p, cityBytes);
  mNewHdr.set_tbl(v2::kCityLlocTbl, p, llocBytes);
  mNewHdr.set_u16(v2::kCityLlocTbl + 8, 0);
  p += llocBytes;
  mNewHdr.set_tbl(v2::kCityTbl, p, cityBytes);
  p = streamPos();
  UpdateCallback(p);

  uint32_t alphaBytes = 0, spellBytes = 0;
  if (countries) {
    pack_v2_cntry_alpha_and_spell_tbls(p, alphaBytes, spellBytes);
    mNewHdr.set_tbl(v2::kCntryAlphaTbl, p, alphaBytes);
    mNewHdr.set_tbl(v2::kCntrySpellTbl, p + alphaBytes, spellBytes);
    p = streamPos();
    uint32_t const size = pack_cntry_city_tbl(p);
    mNewHdr.set_tbl(v2::kCntryCityTbl, p, size);
    p += size;
    uint16_t const recSize = mNewHdr.rec_sz(v2::kCntryCityTbl);
    if (recSize != 0) {
      MDR_ASSERT(recSize == mCntryCityRefSz);
      uint32_t const entries = size / recSize;
      uint32_t const larger = entries > mKeptCnt[0] ? entries : mKeptCnt[0];
      uint8_t width = 0;
      if (mdb_mdr_get_rnum_fld_sz(larger, &width) != 0 || width != recSize) MDR_THROW("");
    }
    UpdateCallback(p);
    pack_v2_feature_tbls(p);
    UpdateCallback(p);
    uint32_t const zone = pack_cntry_zone_tbl(p);
    mNewHdr.set_tbl(v2::kCntryZoneTbl, p, zone);
    p += zone;
    mCntryCityMap.reset(), mCntryAlphaRnums.reset(), mCntrySpellRnums.reset(), mCntryLlocRnums.reset();
    mCntryCityOrder.reset();
  } else {
    pack_v2_state_alpha_and_spell_tbls(p, alphaBytes, spellBytes);
    mNewHdr.set_tbl(v2::kStateAlphaTbl, p, alphaBytes);
    mNewHdr.set_tbl(v2::kStateSpellTbl, p + alphaBytes, spellBytes);
    p = streamPos();
    uint32_t const size = pack_state_city_tbl(p);
    mNewHdr.set_tbl(v2::kStateCityTbl, p, size);
    p += size;
    UpdateCallback(p);
    pack_v2_feature_tbls(p);
    mStateAlphaRnums.reset(), mStateSpellRnums.reset(), mStateLlocRnums.reset(), mStateCityMap.reset();
    mStateCityOrder.reset();
  }
  UpdateCallback(p);
  mCntryPcodeFndrList.reset(), mStatePcodeFndrList.reset(), mLlocBlockStarts2.reset();
  p += pack_word_delim_str(p);
  p += pack_addr_frmt_tbl(p);
  *pos = p;
}

}  // namespace mdr
