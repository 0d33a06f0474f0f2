// City and address tables: the city table with its city groups (one city cut by map
// borders), the street and the city, state and country location tables with their prefix
// and suffix numbering, the location index, and the tables carried unchanged (token
// tables, word delimiters, address formats, the Japanese address-to-POI table).
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerCity {

// As a next-block start, kNone means no further block: record numbers stay below it, so the test o
// >= f is never met. As a previous label offset it matches no real one, so the first record counts
// as new.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kAll = 0xFFFFFFFFu;

// A city record waiting for its group to be written.
struct City_t {
  uint32_t map = 0;
  uint32_t number = 0;
  uint32_t label = 0;
  uint32_t lloc = 0;
};

// A location record waiting for its batch to be written.
struct Lloc_t {
  Trimmer_t::pckd_add_llctn_type rec;
  // The texts are kept until the batch is complete, since a prefix or suffix number depends on all
  // the other records with the same base name.
  std::string base, prefix, suffix;
};

// Writes the low width bytes of v, lowest byte first, and drops the rest: 0x1234 with width 2
// gives 34 12. The width must not exceed 4, because a shift by 32 or more is undefined for a
// 32-bit value.
void Put(uint8_t* to, uint32_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) to[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives the number of bits needed to hold n itself, so 5 gives 3 and 0 gives 0. A field for codes
// 0 to n is therefore sized from n, not from n + 1.
uint32_t SignificantBits(uint32_t n) {
  uint32_t b = 0;
  while (n != 0) {
    ++b;
    n >>= 1;
  }
  return b;
}

// A name text of the index's code page (151 bytes, NUL-terminated).
struct Text_t {
  char s[151] = {};
};

}  // namespace MDR_TrimmerCity

// Name order: the index's collation at every level when it has a sort file, else bytes.
struct Trimmer_t::ltstr_lvls {
  MDB_srt_wa_tag_type* area = nullptr;
  // A default-made order has no collation area and compares bytes, so maps that need the index's
  // collation must be given the comparator explicitly.
  ltstr_lvls() = default;
  explicit ltstr_lvls(MDB_srt_wa_tag_type* a) : area(a) {}
  bool operator()(std::string const& a, std::string const& b) const {
    if (area == nullptr) return std::strcmp(a.c_str(), b.c_str()) < 0;
    return mdb_chr_strncmp_lvls(area, a.c_str(), b.c_str(), MDR_TrimmerCity::kAll, 255) < 0;
  }
};

// Any nonzero result means failure; an unknown kind returns 1 without touching out.
unsigned Trimmer_t::get_lloc_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t rnum, uint8_t kind) {
  switch (kind) {
    case 2: return MDB_mdr_get_street(wa, out, rnum);
    case 5: return MDB_mdr_get_city_lloc(wa, out, rnum);
    case 6: return MDB_mdr_get_state_lloc(wa, out, rnum);
    case 7: return MDB_mdr_get_cntry_lloc(wa, out, rnum);
    default: return 1;
  }
}

uint32_t Trimmer_t::write_addr_city_records(std::vector<pckd_add_city_type>& recs, int pos, uint32_t cityIdxBytes) {
  // These limits keep a record at 4 + 4 + 3 + 4 = 15 bytes at most, which fits the 16-byte buffer
  // below.
  MDR_ASSERT(mNewMapIdxSz <= 4 && cityIdxBytes <= 4 && mCityLlocCntSz <= 4);
  uint32_t total = 0;
  uint8_t rec[16];
  for (pckd_add_city_type const& c : recs) {
    unsigned n = 0;
    MDR_TrimmerCity::Put(rec + n, c.mMapIdx, mNewMapIdxSz), n += mNewMapIdxSz;
    MDR_TrimmerCity::Put(rec + n, c.mCityIdx, cityIdxBytes), n += cityIdxBytes;
    MDR_TrimmerCity::Put(rec + n, c.mLabel, 3), n += 3;
    MDR_TrimmerCity::Put(rec + n, c.mLlocIdx, mCityLlocCntSz), n += mCityLlocCntSz;
    // Only the first record carries a position; the later ones pass -1 and follow on from the
    // write before.
    WriteFileBytes(total == 0 ? pos : -1, rec, n);
    total += n;
  }
  return total;
}

// Must run before the location tables: it fills mLlocBlockStarts, from which they learn where one
// city's block of locations ends and the next begins. It also records each kept city's new number
// for other tables. The city location list has to be filled before this call if cities are to get
// a location index.
uint32_t Trimmer_t::pack_addr_city_tbl(uint32_t pos) {
  namespace L = MDR_TrimmerCity;
  uint32_t const f = mOldHdr.flags(85);
  MDR_ASSERT((f & 0x8u) != 0);
  uint32_t newFlags = mNewHdr.flags(85) | 0x10u;
  std::vector<uint32_t> kept;
  fetch_rnums(kept, 3, 0);
  uint32_t const w = (f & 3u) + 1u;
  // The same sum as write_addr_city_records writes: city index of (f & 3) + 1 bytes plus a 3-byte
  // label, hence the 4, then map and location index. With f & 3 = 1, a 1-byte map index and a
  // 2-byte location index the record has 8 bytes.
  mNewHdr.set_u16(93, static_cast<uint16_t>((f & 3u) + 4u + mNewMapIdxSz + mCityLlocCntSz));
  if (mCityLlocCntSz == 0) newFlags &= ~0x100u;
  mCityRnumMap.clear();
  if (!mLlocBlockStarts) MDR_THROW("");
  if (!mNoCountries && !mCntryCityMap) MDR_THROW("");
  if (!mNoStates && !mStateCityMap) MDR_THROW("");
  bool const byIndex = (mNewHdr.flags(167) & 0x10u) != 0;
  bool const hasLloc = mOldHdr.size(286) != 0;

  pckd_acc_tbl_t acc;
  L::Text_t lastKey;
  std::vector<pckd_add_city_type> batch;
  uint32_t total = 0;
  size_t scan = 0;
  uint32_t prevName = 0, prevState = 0, prevCntry = 0;
  // Called when the next group begins, with that group's location index, and once more at the end
  // without the test. Take kept location records 10 and 40 and groups that started at 10, 20 and
  // 40: they get indexes 1, 2 and 2. The middle group lost its locations, so its 2 equals the next
  // group's and becomes 0.
  auto flush = [&](bool test, uint32_t nextLloc) {
    if (batch.empty()) return;
    if (test && batch.front().mLlocIdx == nextLloc) {
      // A group whose location block is the next group's has none of its own.
      for (pckd_add_city_type& c : batch) {
        MDR_ASSERT(c.mLlocIdx == nextLloc);
        c.mLlocIdx = 0;
      }
    }
    total += write_addr_city_records(batch, total == 0 ? static_cast<int>(pos) : -1, w);
    batch.clear();
  };
  for (size_t i = 0; i < kept.size(); ++i) {
    uint32_t const c = kept[i];
    MDB_mdr_ucity_type city;
    if (MDB_mdr_get_city(&mWa, &city, c) != 0) MDR_THROW("");
    // One entry per kept city, zeros included, holding record numbers of the input. The location
    // passes skip the zeros when they look for a block start.
    if (hasLloc) mLlocBlockStarts->push_back(city.lloc);
    uint32_t const newMap = new_map_index(city.map);
    // The key is the city's record number in the input; the value is its 1-based place in the
    // output or its number within the map, as the header flag selects.
    mCityRnumMap[c] = byIndex ? static_cast<uint32_t>(i + 1) : city.number;
    pckd_add_city_type rec;
    rec.mMapIdx = newMap;
    rec.mCityIdx = city.number;
    // The mask keeps the 22 offset bits and frees bit 23, which later marks the first record of a
    // group.
    rec.mLabel = city.map_lbl & 0x3FFFFFu;
    uint32_t name = 0, state = 0, cntry = 0;
    if (MDB_mdr_get_city_st_cntry(&mWa, city.map, c, &name, &state, &cntry, true) != 0) MDR_THROW("");
    if (!mSrtFlag) {
      L::Text_t text;
      if (MDB_mdr_get_lbl(&mWa, &name, 6, text.s, sizeof text.s, 0x800000u) != 0) MDR_THROW("");
      // An accelerator entry is made only where the first two characters change, and it points at
      // the 1-based number of the first city with that start.
      if (i == 0 || mdb_chr_strncmp_lvls(&mWa.srt, text.s, lastKey.s, 2, 0) != 0) {
        pckd_acc_type e;
        std::memcpy(e.mKey, text.s, std::min<size_t>(2, std::strlen(text.s)));
        e.mRnum = static_cast<uint32_t>(i + 1);
        acc.mEntries.push_back(e);
        lastKey = text;
      }
    }
    uint32_t lloc = 0;
    if ((f & 0x100u) && city.lloc != 0 && mCityLlocRnums) {
      // Finds the first kept location record at or after the city's old one, as a 1-based index; 0
      // means none. With kept records 10 and 40, an old start of 20 gives 2. The scan position
      // never moves back, so this relies on nonzero starts rising from city to city.
      std::vector<uint32_t> const& list = *mCityLlocRnums;
      while (scan < list.size() && city.lloc > list[scan]) ++scan;
      lloc = scan < list.size() ? static_cast<uint32_t>(scan + 1) : 0;
    }
    rec.mLlocIdx = lloc;
    // Pieces of one city cut by map borders agree in name, state and country and lie next to each
    // other, so comparing with the previous record is enough to find a group.
    bool const same = i != 0 && name == prevName && state == prevState && cntry == prevCntry;
    if (!same) {
      if (!mNoCountries) mCntryCityMap->emplace(cntry, static_cast<uint32_t>(i + 1));
      if (!mNoStates) mStateCityMap->emplace(LabelPair_t{cntry, state}, static_cast<uint32_t>(i + 1));
      rec.mLabel |= 1u << 23;
      // The finished group must go out before this record joins the batch, and it needs the new
      // group's location index to tell whether its own is shared.
      flush(true, lloc);
      prevName = name, prevState = state, prevCntry = cntry;
    }
    batch.push_back(rec);
  }
  flush(false, 0);
  if (!acc.mEntries.empty()) {
    acc.mFlags = get_acc_flags(static_cast<uint32_t>(kept.size()), 2, 2);
    acc.mKind = 0xFF;
    mAccTbls.push_back(std::move(acc));
    // The size is taken after the push, so the stored table number is 1-based and 0 is left to
    // mean no accelerator.
    newFlags |= static_cast<uint32_t>(mAccTbls.size()) << 5;
  }
  mNewHdr.set_u32(95, newFlags);
  return total;
}

// A dry run over the kept streets that sizes the body flags before any street is written. It finds
// the largest number of distinct prefixes, and of distinct suffixes, that any one base name has
// within a run of equal names. Returns 0 on success and 1 when a street or base name cannot be
// read or the fields need more than 32 bits. Progress advances through progressPos.
uint32_t Trimmer_t::GetBodyFlagsFieldSize(uint32_t& bytes, uint32_t& prefixBits, uint32_t& progressPos) {
  namespace L = MDR_TrimmerCity;
  std::vector<uint32_t> kept;
  fetch_rnums(kept, 2, 0);
  uint32_t lastLbl = L::kNone;
  std::string prevBase;
  bool havePrev = false;
  // Keyed by exact base name, while a run is bounded by the looser collation compare, so one run
  // can hold several spellings, each with its own sets.
  std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> run;
  size_t dp = 0, ds = 0;
  uint8_t lastPct = mEstimatedSize != 0 ? GetCompletionPercentage(progressPos) : 0;
  auto closeRun = [&]() {
    for (auto const& [base, fixes] : run) {
      dp = std::max(dp, fixes.first.size());
      ds = std::max(ds, fixes.second.size());
    }
    run.clear();
  };
  // The extra turn at i == kept.size() closes the last run, which no following name would end.
  for (size_t i = 0; i <= kept.size(); ++i) {
    if ((i & 1u) && mEstimatedSize != 0) {
      progressPos += 8;
      report_progress(progressPos, lastPct);
    }
    if (i == kept.size()) {
      closeRun();
      break;
    }
    MDB_mdr_ustreet_type s;
    if (MDB_mdr_get_street(&mWa, &s, kept[i]) != 0) return 1;
    // Neighbouring streets that share a name-data offset have the same texts and would add nothing
    // to the sets.
    if (s.lbl == lastLbl) continue;
    lastLbl = s.lbl;
    L::Text_t base, suffix, prefix;
    if (MDB_mdr_get_lbl(&mWa, &s, 8, base.s, sizeof base.s, 0x800006u) != 0) return 1;
    // A suffix or prefix that cannot be fetched counts as absent, unlike the base name, without
    // which sizing stops.
    if (MDB_mdr_get_lbl(&mWa, &s, 8, suffix.s, sizeof suffix.s, 0x840004u) != 0) suffix.s[0] = 0;
    if (MDB_mdr_get_lbl(&mWa, &s, 8, prefix.s, sizeof prefix.s, 0x820004u) != 0) prefix.s[0] = 0;
    if (havePrev && mdb_chr_strncmp_lvls(&mWa.srt, base.s, prevBase.c_str(), L::kAll, 0) != 0) closeRun();
    auto& entry = run[base.s];
    if (prefix.s[0] != 0) entry.first.insert(prefix.s);
    if (suffix.s[0] != 0) entry.second.insert(suffix.s);
    prevBase = base.s;
    havePrev = true;
  }
  uint32_t const p = L::SignificantBits(static_cast<uint32_t>(dp));
  uint32_t const sb = L::SignificantBits(static_cast<uint32_t>(ds));
  // One bit is added for the mark on a group's first record. Empty texts were left out of the
  // sets, so n texts need codes up to n at most: 3 prefixes and 5 suffixes take 2 + 3 + 1 = 6
  // bits, giving 1 byte with 2 prefix bits.
  uint32_t const totalBits = p + sb + 1;
  if (totalBits > 32) {
    bytes = prefixBits = 0;
    return 1;
  }
  bytes = (totalBits + 7) / 8;
  prefixBits = p;
  return 0;
}

// Takes the record size from the new street descriptor for every kind of location table, so that
// size must be set before the first batch. A record is the map index, a 3-byte label, the optional
// leading-byte count and the body flags; whatever the size leaves over stays zero.
uint32_t Trimmer_t::write_addr_lloc_records(std::vector<pckd_add_llctn_type>& batch, int pos, uint32_t bodyBytes) {
  uint32_t const rs = mNewHdr.rec_sz(113);
  bool const s5 = (mOldHdr.flags(113) & 0x20u) != 0;
  // The fields take at most 4 + 3 + 1 + 4 = 12 bytes, so the 16-byte minimum holds them even when
  // the record size is smaller.
  std::vector<uint8_t> rec(std::max<uint32_t>(rs, 16));
  uint32_t total = 0;
  for (pckd_add_llctn_type const& r : batch) {
    std::fill(rec.begin(), rec.end(), uint8_t{0});
    unsigned n = 0;
    MDR_TrimmerCity::Put(rec.data() + n, r.mMapIdx, mNewMapIdxSz), n += mNewMapIdxSz;
    MDR_TrimmerCity::Put(rec.data() + n, r.mLabel, 3), n += 3;
    if (s5) rec[n++] = r.mByte;
    MDR_TrimmerCity::Put(rec.data() + n, r.mBody, std::min<uint32_t>(bodyBytes, 4));
    WriteFileBytes(total == 0 ? pos : -1, rec.data(), rs);
    total += rs;
  }
  return total;
}

namespace MDR_TrimmerCity {

// The accelerator of one location pass and the counts of its blocks.
struct LlocAccel_t {
  pckd_acc_tbl_t table;
  // Counts the accelerator entries, not the records, of the current block. The last block has no
  // successor to close it, so its count is added by finish_lloc_accel.
  uint32_t blockCount = 0;
  Text_t lastKey;

  // Record t (0-based) with this base name: a new block closes the count of the block
  // before; an entry is made for the first record, a new block, or a name that differs
  // from the last key in its first 4 characters.
  void Step(MDB_srt_wa_tag_type* area, Text_t const& base, uint32_t t, bool newBlock, std::vector<uint32_t>& counts) {
    if (newBlock && blockCount != 0) {
      counts.push_back(blockCount);
      blockCount = 0;
    }
    if (t == 0 || newBlock || mdb_chr_strncmp_lvls(area, base.s, lastKey.s, 4, 0) != 0) {
      pckd_acc_type e;
      std::memcpy(e.mKey, base.s, std::min<size_t>(4, std::strlen(base.s)));
      e.mRnum = t + 1;
      table.mEntries.push_back(e);
      lastKey = base;
      ++blockCount;
    }
  }
};

}  // namespace MDR_TrimmerCity

// Reads input record o into s and fills all of r but the body flags. The caller keeps prevLbl and
// prevByte from call to call; first is the number at which the next block starts, and the caller
// must not advance it before this call.
void Trimmer_t::read_lloc_rec(uint8_t kind, uint32_t o, bool fromStreets, bool oneByte, uint32_t first, uint32_t& prevLbl,
                              uint8_t& prevByte, MDB_mdr_ustreet_type& s, pckd_add_llctn_type& r) {
  if (get_lloc_rec(&mWa, &s, o, kind) != 0) MDR_THROW("");
  if (fromStreets) {
    // The street number is saved because the next read overwrites s. From then on s describes the
    // street, and the caller takes name, prefix and suffix from it.
    uint32_t const street = s.street;
    if (MDB_mdr_get_street(&mWa, &s, street) != 0) MDR_THROW("");
  }
  r.mMapIdx = new_map_index(s.map);
  r.mByte = oneByte ? s.byte : 0;
  // A run of records with one name-data offset and one leading-byte count is marked once;
  // a new block marks its first record again.
  r.mLabel = s.map_lbl & 0x3FFFFFu;
  // If records 7, 8 and 9 share one name and first is 9, then 7 is marked as new, 8 is not, and 9
  // is marked again for its block.
  if (!(s.lbl == prevLbl && r.mByte == prevByte && o < first)) r.mLabel |= 1u << 23;
  prevLbl = s.lbl;
  prevByte = r.mByte;
}

void Trimmer_t::finish_lloc_accel(pckd_acc_tbl_t& table, uint32_t lastBlockCount, uint32_t n, uint8_t kind) {
  if (table.mEntries.empty()) return;
  table.mFlags = get_acc_flags(n, 4, 4);
  table.mKind = 0xFF;
  mAccTbls.push_back(std::move(table));
  if (lastBlockCount != 0) mLlocAccCounts->push_back(lastBlockCount);
  // The table's place in the list goes into the location table's flags.
  unsigned const shift = kind == 2 ? 2 : kind == 6 ? 13 : 18;
  unsigned const at = kind == 2 ? 123 : kind == 6 ? 310 : 324;
  // Adds to the flag word already in the new header, so the table's other flags must be written
  // before this. The number is 1-based: as second table, the states' accelerator adds 2 << 13 =
  // 0x4000. City locations build no accelerator and have no such field.
  if (kind != 5) mNewHdr.set_u32(at, mNewHdr.u32(at) | static_cast<uint32_t>(mAccTbls.size()) << shift);
}

// Writes the street table (kind 2) or the city, state or country location table (5, 6, 7) and
// returns its size in bytes. The street table has to come first, since the others take their
// record size and body-flag widths from its new descriptor. Input that already carries prefix and
// suffix numbers goes to pack_lloc_tbl_w_prior_pfx_sfx; otherwise the numbers are made here.
uint32_t Trimmer_t::pack_addr_lloc_tbl(uint32_t pos, uint8_t kind) {
  namespace L = MDR_TrimmerCity;
  if (!mLlocAccCounts) MDR_THROW("");
  mLlocAccCounts->clear();
  if (kind != 2 && kind != 5 && kind != 6 && kind != 7) MDR_THROW("");
  bool const s5 = (mNewHdr.flags(113) & 0x20u) != 0;
  uint32_t b = 0, p = 0;
  bool prior = false, fromStreets = false;
  std::vector<uint32_t>* kept = nullptr;
  uint32_t f = L::kNone;
  size_t blockPos = 0;
  unsigned flagsAt = 0;
  // Starts at index 1 because the first block begins with the table and needs no boundary. It
  // returns the start of the second block, or kNone when there is only one.
  auto firstNonZeroFrom1 = [](std::vector<uint32_t> const& v, size_t& at) {
    for (size_t i = 1; i < v.size(); ++i)
      if (v[i] != 0) {
        at = i;
        return v[i];
      }
    return L::kNone;
  };
  if (kind == 2) {
    if (mIsV2) return 0;
    uint32_t const sf = mOldHdr.flags(113);
    // A nonzero body-flag width in the input means its streets are already numbered.
    prior = ((sf >> 6) & 7u) != 0;
    uint32_t nf = mNewHdr.flags(113) | 0x2u;
    if (!mStreetRnums) MDR_THROW("");
    fetch_rnums(*mStreetRnums, 2, 0);
    mKeptCnt[2] = static_cast<uint32_t>(mStreetRnums->size());
    if (!prior) {
      uint32_t progress = pos;
      uint32_t const r = GetBodyFlagsFieldSize(b, p, progress);
      MDR_ASSERT(r == 0 && b >= 1 && b <= 4);
      // Clears bits 6 to 13, then stores the byte count in bits 6 to 8 and the prefix bits from
      // bit 9: 1 byte with 2 prefix bits gives 0x440.
      nf = (nf & ~0x3FC0u) | b << 6 | p << 9;
    }
    mNewHdr.set_u32(123, nf);
    uint32_t const rs = mOldHdr.rec_sz(113);
    uint32_t newRs = 0;
    if (rs != 0) {
      MDR_ASSERT(rs + mNewMapIdxSz >= mOldMapIdxSz);
      // For numbered input b is still 0 here, because the old size already includes the body
      // flags; b is read from the input only after this sum. Example: old size 8, map index shrunk
      // from 2 bytes to 1, 1 body byte and a 3-byte offset field dropped give 8 + 1 - 2 + 1 - 3 =
      // 5, that is 1 map, 3 label and 1 body byte.
      auto const r2 = static_cast<uint16_t>(rs + mNewMapIdxSz - mOldMapIdxSz + b);
      if (r2 != 0) {
        MDR_ASSERT(r2 >= mLblOffSz);
        newRs = r2 - mLblOffSz;
      }
    }
    mNewHdr.set_u16(121, static_cast<uint16_t>(newRs));
    kept = mStreetRnums.get();
    flagsAt = 123;
    if (prior) {
      b = (sf >> 6) & 7u;
      p = (sf >> 9) & 31u;
    }
  } else {
    unsigned const desc = kind == 5 ? 286u : kind == 6 ? 300u : 314u;
    if (kind == 6 && mNoStates) return 0;
    if (kind == 7 && mNoCountries) return 0;
    flagsAt = desc + 10;
    uint32_t const sf = mOldHdr.flags(desc);
    prior = ((sf >> 3) & 7u) != 0;
    uint32_t nf = mNewHdr.flags(desc);
    uint32_t const streetsBit = kind == 5 ? 0x800u : 0x1000u;
    // Without body flags of their own, such records only name a street, so the numbers come from
    // the street records.
    if (!prior && (sf & streetsBit)) {
      fromStreets = true;
      nf = 0;
    }
    mNewHdr.set_u16(desc + 8, mNewHdr.rec_sz(113));
    nf |= 0x2u;
    std::unique_ptr<std::vector<uint32_t>>& list = kind == 5 ? mCityLlocRnums : kind == 6 ? mStateLlocRnums : mCntryLlocRnums;
    if (!list) MDR_THROW("");
    // The list may have been filled earlier, for the city table's location indexes; it is fetched
    // only when still empty.
    if (list->empty()) fetch_rnums(*list, kind, 0);
    mKeptCnt[kind == 5 ? 4 : kind == 6 ? 5 : 6] = static_cast<uint32_t>(list->size());
    kept = list.get();
    if (kept->empty()) {
      mNewHdr.set_u32(flagsAt, nf);
      return 0;
    }
    if (!mLlocBlockStarts) MDR_THROW("");
    if (kind == 5) MDR_ASSERT(!mLlocBlockStarts->empty());
    f = firstNonZeroFrom1(*mLlocBlockStarts, blockPos);
    // Countries can have block starts in a second list, parallel to the first; the earlier
    // boundary of the two counts.
    if (kind == 7 && mLlocBlockStarts2 && !mLlocBlockStarts2->empty()) {
      MDR_ASSERT(mLlocBlockStarts2->size() == mLlocBlockStarts->size());
      size_t at2 = 0;
      f = std::min(f, firstNonZeroFrom1(*mLlocBlockStarts2, at2));
    }
    if (!prior) {
      // The widths are the streets', but this flag word keeps them at other places: bytes in bits
      // 3 to 5, prefix bits from bit 6. The example of 1 byte and 2 prefix bits gives 0x88 here.
      b = (mNewHdr.flags(113) >> 6) & 7u;
      p = (mNewHdr.flags(113) >> 9) & 31u;
      nf = (nf & ~0x7F8u) | b << 3 | p << 6;
    }
    if (s5) nf |= 0x4u;
    mNewHdr.set_u32(flagsAt, nf);
    if (kept->empty()) return 0;
    if (prior || fromStreets) {
      return pack_lloc_tbl_w_prior_pfx_sfx(pos, kind, kept, f, static_cast<uint32_t>(kept->size()), s5 ? 1 : 0,
                                           fromStreets ? 1 : 0);
    }
  }
  if (prior) return pack_lloc_tbl_w_prior_pfx_sfx(pos, kind, kept, f, static_cast<uint32_t>(kept->size()), s5 ? 1 : 0, 0);
  if (kept->empty()) return 0;

  // Main pass: batches of equal base names within one block, numbered by their prefixes and
  // suffixes and regrouped by base-name variant.
  bool const accel = (kind == 2 || kind == 6 || kind == 7) && !mSrtFlag && !mIsV2;
  L::LlocAccel_t acc;
  std::vector<pckd_add_llctn_type> batch;
  std::vector<L::Lloc_t> work;
  uint32_t total = 0;
  uint32_t prevLbl = L::kNone;
  uint8_t prevByte = 0;
  std::string prevBase;
  uint32_t progress = pos;
  uint8_t lastPct = GetCompletionPercentage(progress);
  ltstr_lvls const order(mWa.srt.file != nullptr ? &mWa.srt : nullptr);
  // Numbers and writes one batch. All records are entered first with number 0 and numbered
  // afterwards, because a text's number is its rank among all texts of the same base name in the
  // batch.
  auto flushBatch = [&]() {
    if (work.empty()) return;
    std::map<std::string, std::map<std::string, uint32_t, ltstr_lvls>> prefixes, suffixes;
    std::map<std::string, uint32_t, ltstr_lvls> groups(order);
    for (L::Lloc_t const& r : work) {
      // Each inner map is given the collation order here. The outer map compares bytes, so it
      // keeps spellings apart; the ranks that order the output come from groups.
      prefixes.try_emplace(r.base, order).first->second.emplace(r.prefix, 0);
      suffixes.try_emplace(r.base, order).first->second.emplace(r.suffix, 0);
      groups.emplace(r.base, 0);
    }
    auto number = [](auto& m) {
      uint32_t k = 0;
      for (auto& kv : m) kv.second = k++;
    };
    for (auto& kv : prefixes) number(kv.second);
    for (auto& kv : suffixes) number(kv.second);
    number(groups);
    batch.clear();
    for (L::Lloc_t const& r : work) {
      uint32_t const pi = prefixes.at(r.base).at(r.prefix);
      uint32_t const si = suffixes.at(r.base).at(r.suffix);
      MDR_ASSERT(pi == 0 || p != 0);
      pckd_add_llctn_type rec;
      rec.mMapIdx = r.rec.mMapIdx;
      rec.mLabel = r.rec.mLabel;
      rec.mByte = r.rec.mByte;
      // Bit 0 is left for the group mark, the next p bits hold the prefix and the rest the suffix.
      // With p = 2, prefix 1 and suffix 3 this is ((3 << 2) | 1) << 1 = 26, or 27 on a group's
      // first record.
      rec.mBody = ((si << p) | pi) << 1;
      rec.mGroup = groups.at(r.base);
      batch.push_back(rec);
    }
    // The sort must precede the marking below, which finds a group's first record by comparing
    // neighbours. Being stable, it leaves records that compare equal in their old order.
    std::stable_sort(batch.begin(), batch.end(), pckd_add_llctn_compare());
    for (size_t k = 0; k < batch.size(); ++k)
      if (k == 0 || batch[k].mGroup != batch[k - 1].mGroup) batch[k].mBody |= 1u;
    total += write_addr_lloc_records(batch, static_cast<int>(pos + total), b);
    batch.clear();
    work.clear();
  };
  uint32_t const n = static_cast<uint32_t>(kept->size());
  for (uint32_t t = 0; t <= n; ++t) {
    if (t == n) {
      flushBatch();
      break;
    }
    uint32_t const o = (*kept)[t];
    MDB_mdr_ustreet_type s;
    L::Lloc_t r;
    read_lloc_rec(kind, o, false, s5, f, prevLbl, prevByte, s, r.rec);
    L::Text_t base, suffix, prefix;
    MDR_ASSERT(MDB_mdr_get_lbl(&mWa, &s, 8, base.s, sizeof base.s, 0x800006u) == 0);
    unsigned const sst = MDB_mdr_get_lbl(&mWa, &s, 8, suffix.s, sizeof suffix.s, 0x840004u);
    // Status 3 is accepted as a missing part and becomes an empty text, which is numbered like any
    // other; other failures trip the assertion.
    MDR_ASSERT(sst == 0 || sst == 3);
    if (sst != 0) suffix.s[0] = 0;
    unsigned const pst = MDB_mdr_get_lbl(&mWa, &s, 8, prefix.s, sizeof prefix.s, 0x820004u);
    MDR_ASSERT(pst == 0 || pst == 3);
    if (pst != 0) prefix.s[0] = 0;
    // The test is >= because the record that opened the block may have been dropped: with f = 20
    // and kept records 18 and 23, the block starts at 23.
    bool const newBlock = o >= f;
    if (accel) acc.Step(&mWa.srt, base, t, newBlock, *mLlocAccCounts);
    if (newBlock || (t != 0 && mdb_chr_strncmp_lvls(&mWa.srt, base.s, prevBase.c_str(), L::kAll, 0) != 0)) {
      if (newBlock) {
        f = L::kNone;
        // Looks for the next start beyond this record, passing over zeros and over blocks that
        // kept no record. When none is left f stays kNone and no further block opens.
        while (mLlocBlockStarts && blockPos + 1 < mLlocBlockStarts->size()) {
          ++blockPos;
          if ((*mLlocBlockStarts)[blockPos] > o) {
            f = (*mLlocBlockStarts)[blockPos];
            break;
          }
        }
      }
      // The batch goes out before the current record is added, so that a batch never spans two
      // blocks or two base names.
      flushBatch();
    }
    r.base = base.s;
    r.prefix = prefix.s;
    r.suffix = suffix.s;
    work.push_back(std::move(r));
    prevBase = base.s;
    if (!(kind == 2 && !prior) || (t & 1u)) {
      progress += b + 5;
      report_progress(progress, lastPct);
    }
  }
  finish_lloc_accel(acc.table, acc.blockCount, n, kind);
  return total;
}

// Writes a table whose prefix and suffix numbers exist already. Input order and numbers are kept,
// so nothing is collected or sorted by text; a batch serves only to mark where a name begins. The
// caller has set the header flags, and f is the start of the second block or kNone.
uint32_t Trimmer_t::pack_lloc_tbl_w_prior_pfx_sfx(uint32_t pos, uint8_t kind, std::vector<uint32_t>* kept, uint32_t f,
                                                 uint32_t n, uint8_t s5, uint8_t fromStreets) {
  namespace L = MDR_TrimmerCity;
  if (!mLlocAccCounts) MDR_THROW("");
  mLlocAccCounts->clear();
  uint32_t b = 0, p = 0;
  uint32_t const sf = mOldHdr.flags(113);
  if (fromStreets) {
    b = (sf >> 6) & 7u;
    p = (sf >> 9) & 31u;
    if (mIsV2) {
      if (kind != 6 && kind != 7) MDR_THROW("");
      // In this case the street pass returned without setting a record size, so it is worked out
      // here: body flags, map index, optional leading byte and 3-byte label. It also goes into the
      // street descriptor, where write_addr_lloc_records reads it.
      auto const rs = static_cast<uint16_t>(b + mNewMapIdxSz + ((sf & 0x20u) ? 1 : 0) + 3);
      mNewHdr.set_u16(121, rs);
      mNewHdr.set_u16(kind == 6 ? 308 : 322, rs);
    } else if (kind != 5 && kind != 6 && kind != 7) {
      MDR_THROW("");
    }
    if (b == 0) MDR_THROW("");
  } else if (kind == 2) {
    b = (sf >> 6) & 7u;
    p = (sf >> 9) & 31u;
  } else if (kind == 5 || kind == 6 || kind == 7) {
    uint32_t const lf = mOldHdr.flags(kind == 5 ? 286 : kind == 6 ? 300 : 314);
    b = (lf >> 3) & 7u;
    p = (lf >> 6) & 31u;
  } else {
    MDR_THROW("");
  }
  // Body flags wider than 4 bytes, or a prefix field that leaves no room for the suffix, are
  // not a layout the output can carry.
  if (b > 4 || p > 30) MDR_THROW("");
  size_t blockPos = 0;
  if (kind != 2) {
    if (!mLlocBlockStarts) MDR_THROW("");
    // The caller passes only the boundary, not its place, so the place is looked up in both lists
    // for the forward scan to go on from there.
    if (mLlocBlockStarts->size() >= 2 && f != L::kNone) {
      bool found = false;
      for (size_t i = 0; i < mLlocBlockStarts->size() && !found; ++i) {
        if ((*mLlocBlockStarts)[i] == f ||
            (mLlocBlockStarts2 && i < mLlocBlockStarts2->size() && (*mLlocBlockStarts2)[i] == f)) {
          blockPos = i;
          found = true;
        }
      }
      MDR_ASSERT(found);
    }
  }
  bool const accel = (kind == 2 || kind == 6 || kind == 7) && !mSrtFlag && !mIsV2;
  L::LlocAccel_t acc;
  std::vector<pckd_add_llctn_type> batch;
  uint32_t total = 0;
  uint32_t prevLbl = L::kNone;
  uint8_t prevByte = 0;
  std::string prevBase;
  uint32_t progress = pos;
  uint8_t lastPct = GetCompletionPercentage(progress);
  auto flushBatch = [&]() {
    if (batch.empty()) return;
    total += write_addr_lloc_records(batch, static_cast<int>(pos + total), b);
    batch.clear();
  };
  for (uint32_t t = 0; t <= n; ++t) {
    if (t == n) {
      flushBatch();
      break;
    }
    uint32_t const o = (*kept)[t];
    MDB_mdr_ustreet_type s;
    pckd_add_llctn_type r;
    read_lloc_rec(kind, o, fromStreets != 0, s5 != 0, f, prevLbl, prevByte, s, r);
    L::Text_t base;
    MDR_ASSERT(MDB_mdr_get_lbl(&mWa, &s, 8, base.s, sizeof base.s, 0x800006u) == 0);
    bool const newBlock = o >= f;
    if (accel) acc.Step(&mWa.srt, base, t, newBlock, *mLlocAccCounts);
    // Level value 255 splits more finely than the 0 of the main pass: spelling variants of a name
    // get a batch each here, where the main pass collects them and regroups.
    if (newBlock || (t != 0 && mdb_chr_strncmp_lvls(&mWa.srt, base.s, prevBase.c_str(), L::kAll, 255) != 0)) {
      if (newBlock) {
        // The scan of the first list may move blockPos on, while the second list has to be
        // searched from the old place.
        size_t const oldPos = blockPos;
        f = L::kNone;
        if (mLlocBlockStarts) {
          for (size_t i = blockPos + 1; i < mLlocBlockStarts->size(); ++i)
            if ((*mLlocBlockStarts)[i] > o) {
              f = (*mLlocBlockStarts)[i];
              blockPos = i;
              break;
            }
        }
        if (mLlocBlockStarts2 && !mLlocBlockStarts2->empty()) {
          uint32_t f2 = L::kNone;
          for (size_t i = oldPos + 1; i < mLlocBlockStarts2->size(); ++i)
            if ((*mLlocBlockStarts2)[i] != 0) {
              f2 = (*mLlocBlockStarts2)[i];
              break;
            }
          f = std::min(f, f2);
        }
      }
      flushBatch();
    }
    uint32_t const prefix = s.low, suffix = s.high;
    MDR_ASSERT(prefix == 0 || p != 0);
    // The limit of 30 on p keeps this shift at 31 or below. With p = 3, prefix 2 and suffix 5 give
    // 4 + 80 = 84, and 85 on the batch's first record.
    r.mBody = (prefix << 1) | (suffix << (p + 1));
    if (batch.empty()) {
      r.mLabel |= 1u << 23;
      r.mBody |= 1u;
    }
    batch.push_back(r);
    prevBase = base.s;
    progress += b + 5;
    report_progress(progress, lastPct);
  }
  finish_lloc_accel(acc.table, acc.blockCount, n, kind);
  return total;
}

// Thins the street index to suit the kept streets and renumbers it. Each record is a key of k
// bytes followed by a street number. It needs mStreetRnums filled, so the street table comes
// first; with no streets or fewer than two index records it writes nothing.
uint32_t Trimmer_t::pack_addr_lloc_ndx(uint32_t pos) {
  uint32_t const ofs = mOldHdr.ofs(127), size = mOldHdr.size(127), r = mOldHdr.rec_sz(127), f = mOldHdr.flags(127);
  if (size == 0 || r == 0) return 0;
  uint32_t const n = size / r;
  uint32_t const kc = mStreetRnums ? static_cast<uint32_t>(mStreetRnums->size()) : 0;
  // Bytes for a street number, by the count of kept streets: 300 streets need 2.
  unsigned const w = kc < 0x100u ? 1 : kc < 0x10000u ? 2 : kc <= 0xFFFFFFu ? 3 : 4;
  uint32_t const k = (f >> 8) & 0xFFFFu;
  // With r at most 64 and k at most r, an output record has no more than 68 bytes and fits its
  // 72-byte buffer.
  if (k > r || r > 64) MDR_THROW("");
  mNewHdr.set_u16(135, static_cast<uint16_t>(k + w));
  uint8_t key0[64], rec[64], out[72];
  ReadFileBytes(static_cast<int>(ofs), key0, r);
  if (n < 2 || !mStreetRnums) return 0;
  // The wanted distance between entries, in kept streets, is 90 percent of the low flag byte times
  // 1024; a value of 4 gives 3686.
  auto const threshold = static_cast<uint32_t>((f & 0xFFu) * 1024u * 0.9);
  std::vector<uint32_t> const& streets = *mStreetRnums;
  bool firstPending = true;
  uint32_t a = 0;
  size_t s = 0;
  uint32_t written = 0;
  auto emit = [&](uint8_t const* key, uint32_t number) {
    std::memcpy(out, key, k);
    MDR_TrimmerCity::Put(out + k, number, w);
    WriteFileBytes(written == 0 ? static_cast<int>(pos) : -1, out, k + w);
    written += k + w;
  };
  for (uint32_t j = 1; j < n; ++j) {
    ReadFileBytes(static_cast<int>(ofs + j * r), rec, r);
    uint32_t v = 0;
    for (unsigned i = k; i < r && i < k + 4; ++i) v |= static_cast<uint32_t>(rec[i]) << (8 * (i - k));
    // Counts the kept streets passed since the last position. With streets 5, 9 and 20 and
    // position 0, old number 9 gives c = 1, so the entry's new number is 2. The binary search
    // relies on the street list being in ascending order.
    size_t const c = static_cast<size_t>(std::lower_bound(streets.begin() + static_cast<std::ptrdiff_t>(s), streets.end(), v) -
                                         (streets.begin() + static_cast<std::ptrdiff_t>(s)));
    s += c;
    // No kept street lies at or after this entry, so it has nothing to point at and the index
    // ends.
    if (s >= streets.size()) return written;
    a += static_cast<uint32_t>(c);
    if (a > threshold) {
      // The first key is held back until a second entry is due and then points at street 1, so the
      // index is either empty or has at least two entries.
      if (firstPending) {
        emit(key0, 1);
        firstPending = false;
      }
      emit(rec, static_cast<uint32_t>(s + 1));
      a = 0;
    }
  }
  return written;
}

// Both tables are written back to back from pos, and the result is their combined length. The
// second table's place and size are read from 14 and 18 bytes into the descriptor.
uint32_t Trimmer_t::pack_token_tbls(uint32_t pos, unsigned desc, mdb_mdr_tbl_type const& first) {
  // The first table record by record as the engine counts them, the second copied whole.
  uint32_t written = 0;
  std::vector<uint8_t> rec(first.rec_sz);
  for (uint32_t i = 0; i < first.cnt && first.rec_sz != 0; ++i) {
    ReadFileBytes(static_cast<int>(mOldHdr.ofs(desc) + i * first.rec_sz), rec.data(), first.rec_sz);
    WriteFileBytes(written == 0 ? static_cast<int>(pos) : -1, rec.data(), first.rec_sz);
    written += first.rec_sz;
  }
  return written + static_cast<uint32_t>(copy_tbl(static_cast<int>(mOldHdr.u32(desc + 14)),
                                                   static_cast<int>(mOldHdr.u32(desc + 18)),
                                                   static_cast<int>(pos + written)));
}

uint32_t Trimmer_t::pack_prefix_token_tbls(uint32_t pos) { return pack_token_tbls(pos, 426, mWa.prefix_tok); }
uint32_t Trimmer_t::pack_suffix_token_tbls(uint32_t pos) { return pack_token_tbls(pos, 448, mWa.suffix_tok); }

// Copies byte by byte because the string's length is stored nowhere here; the closing NUL is
// copied and counted, so "ab" returns 3. A source offset of 0 means no string and is kept as 0.
uint32_t Trimmer_t::pack_word_delim_str(uint32_t pos) {
  uint32_t const src = mOldHdr.u32(620);
  if (src == 0) {
    mNewHdr.set_u32(620, 0);
    return 0;
  }
  mNewHdr.set_u32(620, pos);
  uint32_t k = 0;
  for (;; ++k) {
    uint8_t c = 0;
    if (mdb_fread(mMdrFile, static_cast<int32_t>(src + k), &c, 1, nullptr) != 0) break;
    WriteFileBytes(static_cast<int>(pos + k), &c, 1);
    if (c == 0) return k + 1;
  }
  return k;
}

// Carries the table over in pieces of up to 4096 bytes: 10000 bytes go as 4096, 4096 and 1808. The
// 8 header bytes after the size are taken along unchanged.
uint32_t Trimmer_t::pack_addr_frmt_tbl(uint32_t pos) {
  mNewHdr.set_u32(624, pos);
  mNewHdr.set_u32(628, mOldHdr.u32(628));
  std::memcpy(mNewHdr.bytes + 632, mOldHdr.bytes + 632, 8);
  uint32_t left = mOldHdr.u32(628);
  uint32_t const src = mOldHdr.u32(624);
  uint32_t copied = 0;
  std::vector<uint8_t> buf(4096);
  while (left > 0) {
    uint32_t const c = std::min<uint32_t>(left, 4096);
    if (mdb_fread(mMdrFile, static_cast<int32_t>(src + copied), buf.data(), c, nullptr) != 0) break;
    WriteFileBytes(static_cast<int>(pos + copied), buf.data(), c);
    copied += c;
    left -= c;
  }
  return copied;
}

uint32_t Trimmer_t::pack_japan_addr_to_poi_tbl(uint32_t pos) {
  mNewHdr.set_u32(764, pos);
  mNewHdr.set_u32(768, mOldHdr.u32(768));
  return static_cast<uint32_t>(copy_tbl(static_cast<int>(mOldHdr.u32(764)), static_cast<int>(mOldHdr.u32(768)),
                                        static_cast<int>(pos)));
}

}  // namespace mdr
