// The second layout's city tables: the kept cities with their spelling entry, the bit lists
// of their location records inside their state's or country's location block, the city
// accelerator, the country-city and state-city relations, the city Bloom filter and the
// Bloom word-delimiter string.
#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include "MDB_Collation.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreets.h"
#include "MDR_BitListBuffer.h"
#include "MDR_BloomFilter.h"
#include "MDR_Trimmer.h"
#include "MDR_V2Fields.h"

namespace mdr {

namespace MDR_TrimmerV2City {

// Stands for no label: the default in Identity_t, and in country mode the state label that
// spelling entries are matched against.
constexpr uint32_t kNone = 0xFFFFFFFF;
// Bit 23 of the 24-bit tile label, set on the first record of a run of equal cities. Source tile
// labels are masked to 22 bits before it is added, so the two cannot collide.
constexpr uint32_t kNameStart = 0x800000;

// One kept city record, as it is written.
struct v2_city_type {
  uint32_t mMapIdx = 0;
  uint32_t mOldCityRnum = 0;
  uint32_t mLabel = 0;
  // Position in mV2ScSpell plus 1. Aliases, and main cities for which no spelling is looked up,
  // hold 1.
  uint32_t mSpellIdx = 0;
  uint32_t mTileLabel = 0;  // 24 bits
  // For a main city, the byte offset of its list from the start of the list table. For an alias,
  // the old number of its main city, which is replaced by the new number once all records are
  // written.
  uint32_t mLlocOffset = 0;
  uint8_t mCityFlags = 0;
  uint8_t mIsMain = 0;
  uint8_t mFlag6 = 0;
  uint32_t mAddrFmt = 0;
};

// What makes two city records the same city.
struct Identity_t {
  // The defaults equal no stored city: flags of 255 lie outside the range below 64 that the
  // packing loop asserts.
  uint32_t name = kNone, state = kNone, country = kNone;
  uint8_t flags = 255, main = 255;
  bool operator==(Identity_t const&) const = default;
};

using v2_fields::Append;
using v2_fields::Label;
using v2_fields::Width;

}  // namespace MDR_TrimmerV2City

// Scans mV2ScSpell for the first entry with both labels and bit 0x80 in its spelling flags, and
// returns its 0-based index. Finding none throws, so callers must ask just for regions that have a
// kept spelling.
unsigned int Trimmer_t::get_sc_spl_match_for_city(unsigned int stateLbl, unsigned int cntryLbl) {
  uint32_t const key = mNoStates ? MDR_TrimmerV2City::kNone : stateLbl;
  for (std::size_t i = 0; i < mV2ScSpell.size(); ++i) {
    auto const& e = mV2ScSpell[i];
    if (e.mStateLbl == key && e.mCntryLbl == cntryLbl && (e.mSpellFlags & 0x80)) return static_cast<unsigned>(i);
  }
  MDR_THROW("");
}

// Writes the location lists from pos on, then the city records, patches the aliases, and ends with
// the Bloom filter. The location ranges in mV2ScSpell must be set first, because list values are
// relative to them. Records are collected in memory since the width of their offset field depends
// on the final list size. Returns the bytes of the lists and sets cityBytes to those of the
// records; the filter is in neither, so the caller takes the end from the stream.
unsigned int Trimmer_t::pack_v2_city_and_city_lloc_tbls(unsigned int pos, unsigned int& cityBytes) {
  namespace C = MDR_TrimmerV2City;
  MDB_mdr_work_area_type* const wa = &mWa;
  bloom_filter_t bloom(bloom_filter_t::get_default_city_mask_sz());
  uint32_t const srcFlags = mOldHdr.flags(85);
  unsigned addrWidth = 0;
  if ((srcFlags & 0x2000) && mOldHdr.u32(632) != 0) addrWidth = C::Width(mOldHdr.u32(628) / mOldHdr.u32(632));
  uint32_t const keyLen = get_acc_elem_cnt_needed(mKeptCnt[0]);
  cityBytes = 0;

  std::vector<uint32_t> kept;
  fetch_rnums(kept, 3, 0);
  if (!mCityLlocRnums) mCityLlocRnums = std::make_unique<std::vector<uint32_t>>();
  fetch_rnums(*mCityLlocRnums, 5, 0);
  bool const countries = mNoStates;
  std::vector<uint32_t> const* spells = countries ? mCntrySpellRnums.get() : mStateSpellRnums.get();
  unsigned const spellWidth = C::Width(spells != nullptr ? static_cast<uint32_t>(spells->size()) : 0);
  uint8_t const llocKind = countries ? MDB_MDR_LIST_COUNTRY : MDB_MDR_LIST_STATE;
  std::vector<uint32_t> const* keptLloc = countries ? mCntryLlocRnums.get() : mStateLlocRnums.get();
  // The low two bits are kept because they give the label width, which is still computed from the
  // source flags when records are written. 0x2000 is set just when an address format field is
  // written.
  uint32_t newFlags = (srcFlags & 0x203) | 0xC10 | (srcFlags & 0x1000) | (addrWidth != 0 ? 0x2000 : 0);
  mCityRnumMap.clear();

  // Zone relation: member country label -> zone label.
  std::multimap<uint32_t, uint32_t> zones;
  // A failed read ends the collection and keeps the zones gathered so far.
  if (uint32_t const zoneRec = mOldHdr.u32(652); zoneRec != 0) {
    uint32_t const count = mOldHdr.u32(648) / zoneRec;
    for (uint32_t z = 1; z <= count; ++z) {
      uint32_t f[2] = {0, 0};
      if (MDB_mdr_get_cntry_zone(wa, z, f) != 0) break;
      MDB_mdr_ucntry_alpha_spl_type member, zone;
      if (MDB_mdr_get_cntry_alpha_spl(wa, &member, f[1]) != 0 || MDB_mdr_get_cntry_alpha_spl(wa, &zone, f[0]) != 0)
        break;
      zones.emplace(member.lbl, zone.lbl);
    }
  }

  // The identity of a source city (its name, state and country labels).
  auto identity = [wa](MDB_mdr_ucity_type const& c, uint32_t r) {
    C::Identity_t id;
    uint32_t name = 0, state = 0, country = 0;
    // A flagged city is looked up by map and region and takes its own label as name; another is
    // looked up by map and city number, which yields the name too.
    unsigned const s = c.flagged ? MDB_mdr_get_city_st_cntry(wa, c.map, c.region, &name, &state, &country, false)
                                 : MDB_mdr_get_city_st_cntry(wa, c.map, r, &name, &state, &country, true);
    if (s != 0) MDR_THROW("");
    id.name = c.flagged ? c.lbl : name;
    id.state = state, id.country = country, id.flags = c.value, id.main = c.is_base;
    return id;
  };

  pckd_acc_tbl_t accel;
  accel.mKind = 0xFF;
  std::string lastKey;
  std::vector<C::v2_city_type> cities;
  cities.reserve(kept.size());
  C::Identity_t previous;
  uint32_t total = 0;  // bytes of the location lists
  std::size_t llocAt = 0;
  uint32_t const cityCount = wa->city.cnt;
  // The callback advances total with each block it writes, so total is both the write position and
  // the size so far.
  BitListBuffer_t lists([this, pos, &total](unsigned char const* data, unsigned count) {
    WriteFileBytes(static_cast<int>(pos + total), data, count);
    total += count;
  });

  for (std::size_t g = 0; g < kept.size(); ++g) {
    uint32_t const r = kept[g];
    MDB_mdr_ucity_type c;
    if (MDB_mdr_get_city(wa, &c, r) != 0) MDR_THROW("");
    // Done before the duplicate check below, so repeated records of a city get an entry as well.
    mCityRnumMap[r] = (mNewHdr.u32(177) & 0x10) ? static_cast<uint32_t>(g + 1) : c.lbl;
    C::Identity_t const id = identity(c, r);
    C::v2_city_type city;
    city.mMapIdx = mMapIdxMap.count(c.map) ? mMapIdxMap.at(c.map) : 0;
    city.mOldCityRnum = r;
    unsigned const labelWidth = (srcFlags & 3) + 1;
    // The flag takes the top bit of the label field: with (srcFlags & 3) = 1 the field has 2 bytes
    // and the flag is 0x8000.
    city.mLabel = c.number | (c.flagged ? uint32_t{1} << (8 * labelWidth - 1) : 0);
    // The two upper bits of the written flag byte are taken by mIsMain and mFlag6.
    MDR_ASSERT(c.value < 64);
    city.mCityFlags = c.value, city.mIsMain = c.is_base, city.mFlag6 = c.flag6, city.mAddrFmt = c.adr_fmt;
    // A change of state alone adds nothing to the filter, since its entries are made from name and
    // country.
    if (!c.flagged && (id.name != previous.name || id.country != previous.country)) {
      std::string const country = C::Label(wa, id.country, 0x800080);
      std::string const base = C::Label(wa, id.name, 0x900000);
      std::string const plain = C::Label(wa, id.name, 0x800000);
      bloom.process_string(plain, country);
      if (base != plain) bloom.process_string(base, country);
    }
    // A record equal to the one before shares its spelling and list and lacks the name-start bit.
    // It skips the relations and the accelerator, so those name just the first record of a run.
    // This relies on equal cities being adjacent.
    if (id == previous && !cities.empty()) {
      city.mSpellIdx = cities.back().mSpellIdx;
      city.mLlocOffset = cities.back().mLlocOffset;
      city.mTileLabel = c.map_lbl & 0x3FFFFF;
      cities.push_back(city);
      continue;
    }
    previous = id;
    auto const number = static_cast<uint32_t>(g + 1);
    if (!mNoCountries && mCntryCityMap) {
      mCntryCityMap->emplace(id.country, number);
      auto const [first, last] = zones.equal_range(id.country);
      // A city is also listed under each zone its country belongs to.
      for (auto it = first; it != last; ++it) mCntryCityMap->emplace(it->second, number);
    }
    if (!mNoStates && mStateCityMap) mStateCityMap->emplace(LabelPair_t{id.country, id.state}, number);
    if (!mSrtFlag && keyLen != 0) {
      std::string const name = C::Label(wa, id.name, 0x800000);
      // An entry is added when the first keyLen characters collate differently from the last
      // entry's name. With keyLen 4, PARISH after PARIS adds nothing, while PARMA adds an entry.
      if (g == 0 || mdb_chr_strncmp_lvls(&wa->srt, lastKey.c_str(), name.c_str(), keyLen, 0) != 0) {
        pckd_acc_type e;
        std::memcpy(e.mKey, name.data(), std::min<std::size_t>({name.size(), keyLen, sizeof e.mKey}));
        e.mRnum = number;
        accel.mEntries.push_back(e);
        lastKey = name;
      }
    }
    city.mTileLabel = (c.map_lbl & 0x3FFFFF) | C::kNameStart;
    // An alias has no list of its own; c.base is parked in the offset until the new numbers are
    // known.
    if (!c.is_base) {
      city.mSpellIdx = 1;
      city.mLlocOffset = c.base;
      cities.push_back(city);
      continue;
    }
    uint32_t u = 0;
    bool found = false;
    if (c.region != 0 && (countries ? id.country != 0 : id.state != 0)) {
      u = get_sc_spl_match_for_city(id.state, id.country);
      found = true;
    }
    // List values are positions inside a spelling's block, so a city with a list but no spelling
    // cannot be written.
    if (!found && c.lloc != 0) MDR_THROW("");
    city.mSpellIdx = u + 1;
    city.mLlocOffset = total;
    if (c.lloc != 0) {
      // The list ends before the next main city that starts a name and has a list.
      uint64_t end = uint64_t{wa->city_lloc.cnt} + 1;
      // Walks the source numbers, not the kept ones, because a dropped city's list also marks
      // where this one ends.
      for (uint32_t n = r + 1; n <= cityCount; ++n) {
        MDB_mdr_ucity_type next;
        if (MDB_mdr_get_city(wa, &next, n) != 0) MDR_THROW("");
        if ((next.map_lbl & C::kNameStart) && next.lloc != 0 && next.is_base) {
          end = next.lloc;
          break;
        }
      }
      auto const& e = mV2ScSpell.at(u);
      uint32_t lastLbl = C::kNone;
      int lastByte = -1;
      // llocAt runs on from city to city and is not reset, so mCityLlocRnums must be ascending and
      // the cities must come in the order of their lists.
      while (llocAt < mCityLlocRnums->size() && (*mCityLlocRnums)[llocAt] < end) {
        uint32_t const n = (*mCityLlocRnums)[llocAt++];
        MDB_mdr_ustreet_type cl, loc;
        if (MDB_mdr_get_city_lloc(wa, &cl, n) != 0) MDR_THROW("");
        if (MDB_mdr_get_lloc_rec(wa, &loc, cl.street, llocKind, 0, nullptr) != 0) MDR_THROW("");
        // Neighbouring records that resolve to the same label and byte are written once.
        if (loc.lbl == lastLbl && loc.byte == lastByte) continue;
        lastLbl = loc.lbl, lastByte = loc.byte;
        uint32_t i = 0;
        // This call also sets i, so MDR_ASSERT must evaluate its argument.
        MDR_ASSERT(keptLloc != nullptr && find_old_rnum_idx(*keptLloc, cl.street, i));
        // Both i and mLlocFirst count from 1. For a block with first 41 and count 10, i = 45 is
        // stored as 4 in 4 bits; a position outside 41 to 50 throws.
        if (i < e.mLlocFirst || i - e.mLlocFirst >= e.mLlocCnt) MDR_THROW("");
        lists.append(i - e.mLlocFirst, e.mLlocBits);
      }
      // The next city takes its offset from total, so this list has to be out of the buffer first.
      lists.finish();
    }
    cities.push_back(city);
  }
  UpdateCallback(pos + total);

  if (!accel.mEntries.empty()) {
    accel.mFlags = get_acc_flags(mKeptCnt[0], static_cast<uint16_t>(keyLen), static_cast<uint16_t>(keyLen));
    accel.mWord2 = 0;
    mAccTbls.push_back(std::move(accel));
    auto const number = static_cast<uint32_t>(mAccTbls.size());
    // The number counts from 1 and goes into bits 5 to 7 of the flags: table 3 gives 0x60, and 8
    // would spill into bit 8.
    if (number >= 8) MDR_THROW("City table: the city accelerator table number exceeds 7");
    newFlags |= number << 5;
  }
  unsigned const offsetWidth = C::Width(total);
  mNewHdr.set_u32(95, newFlags);
  mNewHdr.set_u32(296, 0x60000);

  // The city records, after the lists.
  std::map<uint32_t, uint32_t> mainNumber;            // old main city -> new number
  std::vector<std::pair<uint32_t, uint32_t>> aliases;  // offset field position -> old main city
  uint32_t at = pos + total;
  std::vector<uint8_t> rec;
  for (std::size_t k = 0; k < cities.size(); ++k) {
    auto const& c = cities[k];
    rec.clear();
    C::Append(rec, c.mMapIdx, mNewMapIdxSz);
    C::Append(rec, c.mLabel, (srcFlags & 3) + 1);
    C::Append(rec, c.mTileLabel, 3);
    // File position of the offset field, kept for patching. With a 2-byte map index and a 2-byte
    // label it is at + 7.
    uint32_t const offsetAt = at + static_cast<uint32_t>(rec.size());
    C::Append(rec, c.mLlocOffset, offsetWidth);
    C::Append(rec, c.mSpellIdx, spellWidth);
    // Flags 5 on a main city with mFlag6 set give 0xC5.
    if (newFlags & 0x1000) rec.push_back(static_cast<uint8_t>(c.mCityFlags | (c.mIsMain ? 0x80 : 0) | (c.mFlag6 ? 0x40 : 0)));
    if (addrWidth != 0) C::Append(rec, c.mAddrFmt, addrWidth);
    if (c.mIsMain) mainNumber[c.mOldCityRnum] = static_cast<uint32_t>(k + 1);
    else aliases.emplace_back(offsetAt, c.mLlocOffset);
    WriteFileBytes(k == 0 ? static_cast<int>(at) : -1, rec.data(), static_cast<unsigned>(rec.size()));
    // The first record's size holds for the whole table, as no field width changes within the
    // loop.
    if (k == 0) mNewHdr.set_u16(93, static_cast<uint16_t>(rec.size()));
    at += static_cast<uint32_t>(rec.size());
    cityBytes += static_cast<uint32_t>(rec.size());
  }

  // Aliases point at their main city's new number; a main city that was not kept is
  // replaced by the next kept main city, which must be the same city.
  for (auto const& [fieldAt, oldMain] : aliases) {
    uint32_t number = 0;
    if (auto const it = mainNumber.find(oldMain); it != mainNumber.end()) {
      number = it->second;
    } else {
      // If old main city 120 was dropped and the next kept one is 121, the alias gets the new
      // number of 121, provided both have the same identity; otherwise this throws.
      auto const next = mainNumber.upper_bound(oldMain);
      if (next == mainNumber.end()) MDR_THROW("");
      MDB_mdr_ucity_type a, b;
      if (MDB_mdr_get_city(wa, &a, oldMain) != 0 || MDB_mdr_get_city(wa, &b, next->first) != 0) MDR_THROW("");
      if (!(identity(a, oldMain) == identity(b, next->first))) MDR_THROW("");
      number = next->second;
    }
    // A number wider than the field would be cut on the device.
    if (offsetWidth < 4 && number >= (uint32_t{1} << (8 * offsetWidth)))
      MDR_THROW("City table: a main city number does not fit the location-list offset field");
    std::vector<uint8_t> field;
    C::Append(field, number, offsetWidth);
    WriteFileBytes(static_cast<int>(fieldAt), field.data(), offsetWidth);
  }
  // Patching moved the stream back into the records, and the filter is written at the stream
  // position.
  mOut.seekp(at);
  if (!mOut) MDR_THROW("");
  mCityLlocRnums.reset();

  int const ones = std::popcount(bloom.mask);
  if (ones == 0) MDR_THROW("Invalid city Bloom filter mask size");
  // The mask is stored as its count of set bits less one, in the low five bits: 16 set bits give
  // 15. An empty mask would wrap around, hence the check above.
  mNewHdr.set_u32(676, (mNewHdr.u32(676) & ~0x1Fu) | static_cast<uint32_t>(ones - 1));
  mNewHdr.set_u32(668, at);
  uint32_t const bloomBytes = bloom.to_file(mOut);
  if (mOut.bad() || mOut.fail()) MDR_THROW("");
  mNewHdr.set_u32(672, bloomBytes);
  at += bloomBytes;
  // Zero means that no filter has written the string yet. It is stored with its terminating zero.
  if (mNewHdr.u32(704) == 0) {
    std::size_t const n = std::strlen(bloom_filter_t::m_delim_str);
    if (n == 0) MDR_THROW("Invalid Bloom filter word delimiter string");
    mNewHdr.set_u32(704, at);
    WriteFileBytes(-1, bloom_filter_t::m_delim_str, static_cast<unsigned>(n + 1));
  }
  return total;
}

}  // namespace mdr
