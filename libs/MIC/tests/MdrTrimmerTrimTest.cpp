// Whole trims of indexes made by the test map builder. The oracle is metamorphic and shares
// no code with the trimmer: what the search-index readers find in the trimmed index equals
// what they find in the original on the kept maps, and a trim to all maps finds what the
// original finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreets.h"
#include "MDR_Trimmer.h"
#include "MPL_Exception.h"
#include "MdrTestSupport.h"

namespace {

using mdr_test_support::Bytes;
using mdr_test_support::OpenMdr_t;
namespace mb = tlx::mapbuild::mdr;

using Answers_t = std::map<std::string, std::vector<std::string>>;
using Keep_t = std::set<uint32_t>;  // map ids; empty: no filter

// The answers of an index, as the readers give them: every city, street, postal code, point
// of interest, feature type, state and country (alpha records), every spelling with the
// alpha records it stands for, and every spelling's cities and states through the cross
// tables. Record numbers are replaced by what they stand for (map id and the map's own
// values), so that a trimmed index and its original can be compared. In the original
// (trimmed = false) only records of kept maps count; groups and spellings left empty drop.
class Reader_t {
 public:
  Reader_t(MDB_mdr_work_area_type& wa, Keep_t keep, bool trimmed) : mWa(wa), mKeep(std::move(keep)), mTrimmed(trimmed) {}

  Answers_t Read() {
    Answers_t a;
    for (uint32_t n = 1; n <= mWa.map.cnt; ++n) {
      uint32_t const id = MapId(n);
      if (Kept(id)) a["maps"].push_back(std::to_string(id));
    }
    for (uint32_t n = 1; n <= mWa.city.cnt; ++n) {
      std::string const c = City(n);
      if (!c.empty()) a["cities"].push_back(c);
    }
    if (SecondLayout()) {
      // A city's localities are one list for the run of its records.
      for (uint32_t n = 1; n <= mWa.city.cnt; ++n) {
        MDB_mdr_ucity_type c;
        Ok(MDB_mdr_get_city(&mWa, &c, n));
        if ((c.map_lbl & 0x800000) == 0) continue;
        auto const [key, block] = RunLocalities(n);
        if (!key.empty() && !block.empty()) a["city localities"].push_back(key + " -> " + block);
      }
    } else {
      for (uint32_t n = 1; n <= mWa.city.cnt; ++n) {
        std::string const c = City(n);
        if (c.empty()) continue;
        std::string const block = CityLocalities(n);
        if (!block.empty()) a["city localities"].push_back(c + " -> " + block);
      }
    }
    // The second layout reaches its streets through the state or country localities only.
    for (uint32_t n = 1; !SecondLayout() && n <= mWa.street.cnt; ++n) {
      MDB_mdr_ustreet_type s;
      Ok(MDB_mdr_get_street(&mWa, &s, n));
      if (Kept(MapId(s.map))) a["streets"].push_back(Key(s.map, s.map_lbl & 0x3FFFFF));
    }
    for (uint32_t n = 1; n <= mWa.pcode.cnt; ++n) {
      MDB_mdr_upcode_type c;
      Ok(MDB_mdr_get_pcode(&mWa, &c, n));
      if (Kept(MapId(c.map))) a["postal codes"].push_back(Key(c.map, c.number));
    }
    for (uint32_t n = 1; n <= mWa.feat.cnt; ++n) {
      std::string const f = Feature(n);
      if (!f.empty()) a["features"].push_back(f);
    }
    for (uint32_t h = 1; h <= mWa.feat_hdr.cnt; ++h) {
      MDB_mdr_feat_hdr_type hdr, next;
      Ok(MDB_mdr_get_feat_hdr_rec(&mWa, &hdr, h));
      uint32_t end = mWa.feat_grp.cnt + 1;
      if (h < mWa.feat_hdr.cnt) Ok(MDB_mdr_get_feat_hdr_rec(&mWa, &next, h + 1)), end = next.first_grp;
      std::vector<std::string> members;
      for (uint32_t g = hdr.first_grp; g < end; ++g) {
        MDB_mdr_feat_grp_type grp;
        Ok(MDB_mdr_get_feat_grp_rec(&mWa, &grp, g));
        std::string const f = Feature(grp.feature);
        if (!f.empty()) members.push_back(std::to_string(grp.subtype) + ":" + f);
      }
      if (!members.empty()) a["feature types"].push_back(std::to_string(hdr.type) + " " + Join(members));
    }
    for (uint32_t n = 1; n <= mWa.state_alpha.cnt; ++n) {
      std::string const s = StateAlpha(n);
      if (!s.empty()) a["states"].push_back(s);
    }
    for (uint32_t n = 1; n <= mWa.cntry_alpha.cnt; ++n) {
      std::string const s = CountryAlpha(n);
      if (!s.empty()) a["countries"].push_back(s);
    }
    for (bool const country : {false, true}) {
      uint32_t const count = country ? mWa.cntry_spl.cnt : mWa.state_spl.cnt;
      std::string const what = country ? "country" : "state";
      for (uint32_t n = 1; n <= count; ++n) {
        std::string const alpha = SpellingAlpha(country, n);
        if (alpha.empty()) continue;
        a[what + " spellings"].push_back(alpha);
        std::string const locations = SpellingLocalities(country, n);
        if (!locations.empty()) a[what + " locations"].push_back(alpha + " -> " + locations);
        std::string const cities = SpellingCities(country, n);
        if (!cities.empty()) a[what + " cities"].push_back(alpha + " -> " + cities);
        if (country) {
          std::string const states = CountryStates(n);
          if (!states.empty()) a["country states"].push_back(alpha + " -> " + states);
        }
      }
    }
    return a;
  }

 private:
  static void Ok(unsigned status) { ASSERT_EQ(status, 0u); }
  static std::string Join(std::vector<std::string> v) {
    std::string s;
    for (std::string const& x : v) s += (s.empty() ? "" : ",") + x;
    return s;
  }
  uint32_t MapId(uint32_t n) {
    uint32_t id = 0;
    EXPECT_EQ(MDB_mdr_map_rnum_to_id(&mWa, n, &id), 0u) << n;
    return id;
  }
  bool Kept(uint32_t id) const { return mTrimmed || mKeep.empty() || mKeep.count(id) != 0; }
  std::string Key(uint32_t map, uint64_t value) { return std::to_string(MapId(map)) + "/" + std::to_string(value); }

  std::string City(uint32_t n) {
    MDB_mdr_ucity_type c;
    Ok(MDB_mdr_get_city(&mWa, &c, n));
    if (!Kept(MapId(c.map))) return {};
    return Key(c.map, c.number) + "/" + std::to_string(c.map_lbl & 0x3FFFFF);
  }
  // A city cut by map borders with the records that continue it: in a trimmed index the
  // records after it without the group mark, in the original those with the same label.
  std::string CityGroup(uint32_t n) {
    std::vector<std::string> members;
    MDB_mdr_ucity_type first;
    Ok(MDB_mdr_get_city(&mWa, &first, n));
    for (uint32_t k = n; k <= mWa.city.cnt; ++k) {
      MDB_mdr_ucity_type c;
      Ok(MDB_mdr_get_city(&mWa, &c, k));
      if (k != n && (mTrimmed ? (c.map_lbl & 0x800000u) != 0 : c.lbl != first.lbl)) break;
      std::string const s = City(k);
      if (!s.empty()) members.push_back(s);
    }
    return Join(members);
  }
  // The kept city localities of a city's block: from its first to the next city's first.
  std::string CityLocalities(uint32_t n) {
    MDB_mdr_ucity_type c;
    Ok(MDB_mdr_get_city(&mWa, &c, n));
    if (c.lloc == 0) return {};
    uint32_t end = mWa.city_lloc.cnt + 1;
    for (uint32_t k = n + 1; k <= mWa.city.cnt; ++k) {
      MDB_mdr_ucity_type next;
      Ok(MDB_mdr_get_city(&mWa, &next, k));
      if (next.lloc != 0) {
        end = next.lloc;
        break;
      }
    }
    std::vector<std::string> members;
    for (uint32_t l = c.lloc; l < end; ++l) {
      MDB_mdr_ustreet_type s;
      Ok(MDB_mdr_get_city_lloc(&mWa, &s, l));
      if (Kept(MapId(s.map))) members.push_back(Key(s.map, s.map_lbl & 0x3FFFFF));
    }
    return Join(members);
  }
  bool SecondLayout() const { return (mWa.map.flags & 0x2) != 0; }
  // The street a locality record stands for, as map id and the map's label.
  std::string LocalityStreet(uint32_t n, uint8_t kind, MDB_mdr_city_lloc_blk_info_type const* block = nullptr) {
    MDB_mdr_ustreet_type s;
    EXPECT_EQ(MDB_mdr_get_lloc_rec(&mWa, &s, n, kind, block != nullptr, block), 0u) << n;
    if (!Kept(MapId(s.map))) return {};
    return Key(s.map, s.map_lbl & 0x3FFFFF);
  }
  // The second layout: the run of records from a name start, keyed by its first kept
  // record; in a trimmed index the list of the run is the bit list of its first record, in
  // the original the blocks of all its records.
  std::pair<std::string, std::string> RunLocalities(uint32_t n) {
    std::string key;
    std::vector<std::string> members;
    if (mTrimmed) {
      key = City(n);
      MDB_mdr_city_lloc_blk_info_type block;
      if (MDB_mdr_get_city_lloc_blk_info(&mWa, n, &block) != 0) return {key, {}};
      for (uint32_t i = 1; i <= block.count; ++i) {
        std::string const street = LocalityStreet(i, MDB_MDR_LIST_CITY, &block);
        if (!street.empty()) members.push_back(street);
      }
      return {key, Join(members)};
    }
    for (uint32_t k = n; k <= mWa.city.cnt; ++k) {
      MDB_mdr_ucity_type c;
      Ok(MDB_mdr_get_city(&mWa, &c, k));
      if (k != n && (c.map_lbl & 0x800000) != 0) break;
      if (key.empty()) key = City(k);
      if (c.lloc == 0) continue;
      uint32_t end = mWa.city_lloc.cnt + 1;
      for (uint32_t j = k + 1; j <= mWa.city.cnt; ++j) {
        MDB_mdr_ucity_type next;
        Ok(MDB_mdr_get_city(&mWa, &next, j));
        if (next.lloc != 0) {
          end = next.lloc;
          break;
        }
      }
      for (uint32_t l = c.lloc; l < end; ++l) {
        std::string const street = LocalityStreet(l, MDB_MDR_LIST_CITY);
        if (!street.empty()) members.push_back(street);
      }
    }
    return {key, Join(members)};
  }
  // The streets of a spelling's block of state or country localities.
  std::string SpellingLocalities(bool country, uint32_t n) {
    MDB_mdr_uspelling_type const s = Spelling(country, n);
    if (s.lloc == 0) return {};
    uint32_t const count = country ? mWa.cntry_spl.cnt : mWa.state_spl.cnt;
    uint32_t end = (country ? mWa.cntry_lloc.cnt : mWa.state_lloc.cnt) + 1;
    for (uint32_t k = n + 1; k <= count; ++k)
      if (uint32_t const f = Spelling(country, k).lloc; f != 0) {
        end = f;
        break;
      }
    std::vector<std::string> members;
    for (uint32_t l = s.lloc; l < end; ++l) {
      std::string const street = LocalityStreet(l, country ? MDB_MDR_LIST_COUNTRY : MDB_MDR_LIST_STATE);
      if (!street.empty()) members.push_back(street);
    }
    return Join(members);
  }
  std::string Feature(uint32_t n) {
    MDB_mdr_ufeat_type f;
    Ok(MDB_mdr_get_feat_ex(&mWa, &f, n, false));
    if (!Kept(MapId(f.map))) return {};
    return Key(f.map, f.point) + "/" + std::to_string(f.map_lbl);
  }
  std::string StateAlpha(uint32_t n) {
    MDB_mdr_ustate_alpha_type s;
    Ok(MDB_mdr_get_state_alpha(&mWa, &s, n));
    if (!Kept(MapId(s.map))) return {};
    return Key(s.map, s.number) + "/" + std::to_string(s.country) + "/" + std::to_string(s.map_lbl & 0x3FFFFF);
  }
  std::string CountryAlpha(uint32_t n) {
    MDB_mdr_ucntry_alpha_type s;
    Ok(MDB_mdr_get_cntry_alpha(&mWa, &s, n));
    if (!Kept(MapId(s.map))) return {};
    return Key(s.map, s.number) + "/" + std::to_string(s.map_lbl & 0x3FFFFF);
  }
  MDB_mdr_uspelling_type Spelling(bool country, uint32_t n) {
    MDB_mdr_uspelling_type s;
    unsigned const st = country ? MDB_mdr_get_cntry_alpha_spl(&mWa, &s, n) : MDB_mdr_get_state_alpha_spl(&mWa, &s, n);
    EXPECT_EQ(st, 0u);
    return s;
  }
  std::string SpellingAlpha(bool country, uint32_t n) {
    uint32_t const count = country ? mWa.cntry_spl.cnt : mWa.state_spl.cnt;
    uint32_t const alphas = country ? mWa.cntry_alpha.cnt : mWa.state_alpha.cnt;
    uint32_t const end = n < count ? Spelling(country, n + 1).list : alphas + 1;
    std::vector<std::string> members;
    for (uint32_t a = Spelling(country, n).list; a < end; ++a) {
      std::string const s = country ? CountryAlpha(a) : StateAlpha(a);
      if (!s.empty()) members.push_back(s);
    }
    return Join(members);
  }
  // The entries first .. (next spelling's first, or the table's end) - 1 of a cross table.
  template <class Field, class Read>
  std::vector<uint32_t> Entries(bool country, uint32_t n, uint32_t tableCount, Field field, Read read) {
    uint32_t const count = country ? mWa.cntry_spl.cnt : mWa.state_spl.cnt;
    uint32_t const first = field(Spelling(country, n));
    if (first == 0) return {};
    uint32_t end = tableCount + 1;
    for (uint32_t k = n + 1; k <= count; ++k)
      if (uint32_t const f = field(Spelling(country, k)); f != 0) {
        end = f;
        break;
      }
    std::vector<uint32_t> ids;
    for (uint32_t e = first; e < end; ++e) {
      uint32_t id = 0;
      EXPECT_EQ(read(&mWa, e, &id), 0u);
      ids.push_back(id);
    }
    return ids;
  }
  std::string SpellingCities(bool country, uint32_t n) {
    auto const ids = Entries(
        country, n, country ? mWa.cntry_city.cnt : mWa.state_city.cnt,
        [](MDB_mdr_uspelling_type const& s) { return s.city_first; },
        country ? &MDB_mdr_get_cntry_city_id : &MDB_mdr_get_state_city_id);
    std::vector<std::string> groups;
    for (uint32_t const id : ids) {
      std::string const g = CityGroup(id);
      if (!g.empty()) groups.push_back("[" + g + "]");
    }
    return Join(groups);
  }
  std::string CountryStates(uint32_t n) {
    auto const ids = Entries(
        true, n, mWa.cntry_state.cnt, [](MDB_mdr_uspelling_type const& s) { return s.state_first; },
        &MDB_mdr_get_cntry_state_id);
    std::vector<std::string> states;
    for (uint32_t const id : ids) {
      std::string const s = SpellingAlpha(false, id);
      if (!s.empty()) states.push_back("[" + s + "]");
    }
    return Join(states);
  }

  MDB_mdr_work_area_type& mWa;
  Keep_t mKeep;
  bool mTrimmed;
};

// The answer families every trim to all maps of the schemas must give, by layout.
std::vector<std::string> const kFirstLayoutFamilies{
    "maps", "cities", "city localities", "streets", "postal codes", "features", "feature types", "states",
    "countries", "state spellings", "country spellings", "state cities", "country cities", "country states"};
std::vector<std::string> const kStateFormFamilies{"maps", "cities", "city localities", "postal codes",
                                                  "features", "feature types", "states", "state spellings",
                                                  "state locations", "state cities"};
std::vector<std::string> const kCountryFormFamilies{
    "maps", "cities", "city localities", "postal codes", "features", "feature types", "countries",
    "country spellings", "country locations", "country cities"};

// Trims the source to the map ids and compares the answers; the size estimate made before
// the trim is never below the size written. The written size.
std::size_t CheckTrim(OpenMdr_t& src, std::vector<uint32_t> const& ids, bool all,
                      std::vector<std::string> const& families = kFirstLayoutFamilies) {
  SCOPED_TRACE(::testing::Message() << ids.size() << " maps kept");
  mdr::Trimmer_t t(src.wa);
  std::vector<int> pcts;
  auto cb = [](uint8_t pct, void* d) {
    static_cast<std::vector<int>*>(d)->push_back(pct);
    return true;
  };
  try {
    t.TrimMdr(src.PathOf("OUT.MDR"), ids, cb, &pcts);
  } catch (mdr::Exception_t const& e) {
    ADD_FAILURE() << e.File() << ":" << e.Line() << " " << e.what();
    return 0;
  }
  EXPECT_EQ(t.mAllMapsKept, all);
  EXPECT_FALSE(pcts.empty());
  if (pcts.empty()) return 0;
  EXPECT_EQ(pcts.front(), 0);
  EXPECT_EQ(pcts.back(), 100);
  EXPECT_LE(*std::max_element(pcts.begin(), pcts.end()), 100);
  Bytes const written = src.ReadFile("OUT.MDR");
  {
    mdr::Trimmer_t estimating(src.wa);
    EXPECT_GE(estimating.EstimateSize(ids), written.size());
    if (all) { EXPECT_DOUBLE_EQ(estimating.mKeptMapRatio, 1.0); }
  }
  OpenMdr_t out(written, "OUT");
  EXPECT_EQ(out.status, 0u);
  if (out.status != 0) return 0;
  Keep_t const keep(ids.begin(), ids.end());
  Answers_t const expected = Reader_t(src.wa, keep, false).Read();
  Answers_t const got = Reader_t(out.wa, {}, true).Read();
  if (all) {
    // Every search family has answers, so none is compared empty to empty.
    for (std::string const& family : families)
      EXPECT_FALSE(expected.count(family) == 0 || expected.at(family).empty()) << family;
  }
  for (auto const& [family, answers] : expected) EXPECT_EQ(got.count(family) ? got.at(family) : std::vector<std::string>{}, answers) << family;
  for (auto const& [family, answers] : got) EXPECT_TRUE(expected.count(family)) << family;
  return written.size();
}

TEST(MdrTrimmerTrim, SmallSchemaAnswersAreTheOriginalsOnTheKeptMaps) {
  mb::Product_t const p = mb::TrimSchema(4, 2);
  EXPECT_EQ(p.streets.size(), 20u);
  EXPECT_EQ(p.features.size(), 30u);
  OpenMdr_t src(mb::BuildWithRecordNumbers(p, 12));
  ASSERT_EQ(src.status, 0u);
  CheckTrim(src, {70001, 70002, 70003, 70004}, true);
  for (auto const& ids : std::vector<std::vector<uint32_t>>{{70001, 70003}, {70002}, {70004, 70003}, {70001, 70002}})
    CheckTrim(src, ids, false);
}

// The word-delimiter string and the address-format table of a first-layout source are
// carried into the trimmed index, which points at its own copies and reads them back.
TEST(MdrTrimmerTrim, FirstLayoutCarriesDelimitersAndAddressFormats) {
  mb::Product_t p = mb::TrimSchema(4, 2);
  p.delims = " -";
  p.addressFormats = 1;
  Bytes index = mb::BuildWithRecordNumbers(p, 12);
  auto u32 = [](Bytes const& b, unsigned at) {
    return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
           uint32_t{b.at(at + 3)} << 24;
  };
  uint32_t const formats = u32(index, 624);
  ASSERT_EQ(u32(index, 628), 4u);
  for (unsigned i = 0; i < 4; ++i) index.at(formats + i) = static_cast<uint8_t>(0xA1 + i);
  OpenMdr_t src(index);
  ASSERT_EQ(src.status, 0u);
  CheckTrim(src, {70002, 70003}, false);
  Bytes const out = src.ReadFile("OUT.MDR");
  OpenMdr_t trimmed(out, "OUT");
  ASSERT_EQ(trimmed.status, 0u);
  char text[16] = {};
  ASSERT_EQ(MDB_mdr_get_delims(&trimmed.wa, text, sizeof text), 0u);
  EXPECT_STREQ(text, " -");
  uint32_t const at = u32(out, 624);
  ASSERT_EQ(u32(out, 628), 4u);
  ASSERT_LE(at + 4u, out.size());
  EXPECT_EQ(u32(out, at), 0xA4A3A2A1u);
  for (unsigned i = 632; i < 640; ++i) EXPECT_EQ(out.at(i), index.at(i)) << i;
}

// The country zones of a first-layout source: the trimmed index lists the zone records whose
// two spellings it keeps, in its own spelling numbers, instead of pointing at the source's.
TEST(MdrTrimmerTrim, FirstLayoutCarriesCountryZones) {
  mb::Product_t p = mb::TrimSchema(4, 2);
  ASSERT_GE(p.countrySpellings.size(), 1u);
  p.zoneFlags = 0x3;
  p.zones = {{1, 1}};
  OpenMdr_t src(mb::BuildWithRecordNumbers(p, 12));
  ASSERT_EQ(src.status, 0u);
  ASSERT_EQ(src.wa.cntry_zone.cnt, 1u);
  CheckTrim(src, {70001, 70003}, false);
  OpenMdr_t out(src.ReadFile("OUT.MDR"), "OUT");
  ASSERT_EQ(out.status, 0u);
  ASSERT_EQ(out.wa.cntry_zone.cnt, 1u);
  uint32_t zone[2] = {};
  ASSERT_EQ(MDB_mdr_get_cntry_zone(&out.wa, 1, zone), 0u);
  EXPECT_EQ(zone[0], 1u);
  EXPECT_EQ(zone[1], 1u);
}

// A first-layout source with Bloom filter descriptors and a Bloom delimiter string: the
// first layout's trim builds no filters, so the trimmed index declares none instead of
// pointing at the source's, and opens and reads back as the source does.
TEST(MdrTrimmerTrim, FirstLayoutDeclaresNoSourceBloomFilters) {
  Bytes index = mb::BuildWithRecordNumbers(mb::TrimSchema(4, 2), 12);
  auto const at = static_cast<uint32_t>(index.size());
  index.resize(index.size() + 64, 0x33);
  for (char const c : std::string(" -")) index.push_back(static_cast<uint8_t>(c));
  index.push_back(0);
  auto put = [&index](unsigned pos, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i) index[pos + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(668, at), put(672, 64), put(676, 6);  // a 7-bit city filter
  put(704, at + 64);
  OpenMdr_t src(index);
  ASSERT_EQ(src.status, 0u);
  ASSERT_STREQ(src.wa.bloom_delims, " -");
  CheckTrim(src, {70002, 70004}, false);
  Bytes const out = src.ReadFile("OUT.MDR");
  for (unsigned pos = 668; pos < 708; ++pos) EXPECT_EQ(out.at(pos), 0u) << pos;
}

// 20 random subsets of the 1,000-map family: up to 40 % of its maps, in random order.
void CheckRandomSubsets(OpenMdr_t& src, std::vector<uint32_t> const& mapIds, unsigned seed,
                        std::vector<std::string> const& families) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 20; ++round) {
    std::vector<uint32_t> ids;
    std::uniform_int_distribution<int> pick(1, 40);
    int const percent = pick(rng);
    for (uint32_t id : mapIds)
      if (std::uniform_int_distribution<int>(1, 100)(rng) <= percent) ids.push_back(id);
    if (ids.empty()) ids.push_back(mapIds[static_cast<size_t>(round)]);
    std::shuffle(ids.begin(), ids.end(), rng);
    CheckTrim(src, ids, false, families);
  }
}

TEST(MdrTrimmerTrim, FamilyOf1000MapsOnRandomSubsets) {
  mb::Product_t const p = mb::TrimSchema(1000, 12);
  OpenMdr_t src(mb::BuildWithRecordNumbers(p));
  ASSERT_EQ(src.status, 0u);
  CheckRandomSubsets(src, p.mapIds, 142, kFirstLayoutFamilies);
}

TEST(MdrTrimmerTrim, SecondLayoutFamilyOf1000MapsOnRandomSubsets) {
  for (bool const countries : {false, true}) {
    SCOPED_TRACE(countries ? "country form" : "state form");
    mb::Product_t const p = mb::SecondLayoutSchema(1000, 12, countries);
    OpenMdr_t src(mb::BuildSecondLayout(p));
    ASSERT_EQ(src.status, 0u);
    CheckTrim(src, p.mapIds, true, countries ? kCountryFormFamilies : kStateFormFamilies);
    CheckRandomSubsets(src, p.mapIds, countries ? 144 : 143, countries ? kCountryFormFamilies : kStateFormFamilies);
  }
}

// The level of a name's entry in the Bloom filter whose descriptor (offset, size, mask
// bits - 1) is at header position at: the djb2 hash of the name cut to the mask, two 4-bit
// entries a byte, the even one high; the level in the entry's low two bits.
unsigned BloomLevel(Bytes const& index, unsigned at, std::string const& name) {
  auto u32 = [&index](unsigned p) {
    return uint32_t{index.at(p)} | uint32_t{index.at(p + 1)} << 8 | uint32_t{index.at(p + 2)} << 16 |
           uint32_t{index.at(p + 3)} << 24;
  };
  uint32_t const table = u32(at), size = u32(at + 4), bits = (u32(at + 8) & 0x1F) + 1;
  uint32_t h = 5381;
  for (unsigned char c : name) h = h * 33 + c;
  h &= bits == 32 ? 0xFFFFFFFFu : (uint32_t{1} << bits) - 1;
  if (h / 2 >= size) return 99;
  uint8_t const e = index.at(table + h / 2);
  return ((h % 2 == 0) ? e >> 4 : e) & 3;
}

// The second layout, in state form and country form: the small schema on all maps and
// subsets; the trimmed index's city filter and its state or country filter mark every kept
// name at the whole-name level.
TEST(MdrTrimmerTrim, SecondLayoutAnswersAreTheOriginalsOnTheKeptMaps) {
  for (bool const countries : {false, true}) {
    SCOPED_TRACE(countries ? "country form" : "state form");
    mb::Product_t const p = mb::SecondLayoutSchema(4, 2, countries);
    std::map<uint32_t, std::string> names;
    for (std::size_t k = 0; k < p.names.size(); ++k) names[p.Label(k)] = p.names[k];
    OpenMdr_t src(mb::BuildSecondLayout(p));
    ASSERT_EQ(src.status, 0u);
    {
      mdr::Trimmer_t t(src.wa);
      ASSERT_TRUE(t.mIsV2);
      ASSERT_EQ(t.mNoStates, countries);
      ASSERT_EQ(t.mNoCountries, !countries);
    }
    CheckTrim(src, {70001, 70002, 70003, 70004}, true, countries ? kCountryFormFamilies : kStateFormFamilies);
    for (auto const& ids : std::vector<std::vector<uint32_t>>{{70002}, {70004, 70003}, {70001, 70003}})
      CheckTrim(src, ids, false, countries ? kCountryFormFamilies : kStateFormFamilies);
    // The last trim kept maps 1 and 3.
    Bytes const out = src.ReadFile("OUT.MDR");
    std::set<std::string> cities, regions;
    for (mb::City_t const& c : p.cities)
      if (c.map == 1 || c.map == 3) cities.insert(names.at(c.label));
    for (mb::State_t const& st : p.states)
      if (st.map == 1 || st.map == 3) regions.insert(names.at(st.label));
    if (countries) regions = {"LANDIA"};
    ASSERT_EQ(cities.size(), 3u);
    for (std::string const& city : cities) EXPECT_EQ(BloomLevel(out, 668, city), 3u) << city;
    for (std::string const& region : regions) EXPECT_EQ(BloomLevel(out, countries ? 692 : 680, region), 3u) << region;
  }
}

// Second layout with parent and extra fields, and groups of two types so that the group
// order is not the feature order: every written feature carries its own extra byte.
TEST(MdrTrimmerTrim, SecondLayoutFeaturesKeepTheirOwnExtendedData) {
  mb::Product_t p = mb::SecondLayoutSchema(4, 2, false);
  p.featureFlags |= (1u << 14) | (1u << 17);
  for (mb::Feature_t& f : p.features) f.further = (f.point & 0x7F) + 1;
  // One child: the second feature of map 3 names the first as its parent.
  std::vector<std::size_t> map3;
  for (std::size_t i = 0; i < p.features.size(); ++i)
    if (p.features[i].map == 3) map3.push_back(i);
  ASSERT_GE(map3.size(), 2u);
  p.features[map3[1]].next = static_cast<uint32_t>(map3[0] + 1);
  uint32_t const parentPoint = p.features[map3[0]].point, childPoint = p.features[map3[1]].point;
  for (mb::FeatureGroup_t& g : p.featureGroups) g.subtype = static_cast<uint8_t>(g.feature % 2 + 1);
  std::stable_sort(p.featureGroups.begin(), p.featureGroups.end(),
                   [](mb::FeatureGroup_t const& a, mb::FeatureGroup_t const& b) { return a.subtype < b.subtype; });
  OpenMdr_t src(mb::BuildSecondLayout(p));
  ASSERT_EQ(src.status, 0u);
  for (uint32_t n = 1; n <= src.wa.feat.cnt; ++n) {
    MDB_mdr_ufeat_type f;
    ASSERT_EQ(MDB_mdr_get_feat_ex(&src.wa, &f, n, false), 0u);
    ASSERT_EQ(f.further, (f.point & 0x7F) + 1) << n;
  }
  mdr::Trimmer_t t(src.wa);
  t.TrimMdr(src.PathOf("OUT.MDR"), {70001, 70003, 70004}, nullptr, nullptr);
  OpenMdr_t out(src.ReadFile("OUT.MDR"), "OUT");
  ASSERT_EQ(out.status, 0u);
  ASSERT_GT(out.wa.feat.cnt, 2u);
  uint32_t parent = 0, childsParent = 0;
  for (uint32_t n = 1; n <= out.wa.feat.cnt; ++n) {
    MDB_mdr_ufeat_type f;
    ASSERT_EQ(MDB_mdr_get_feat_ex(&out.wa, &f, n, false), 0u);
    EXPECT_EQ(f.further, (f.point & 0x7F) + 1) << n;
    if (f.map == 2 && f.point == parentPoint) parent = n;
    if (f.map == 2 && f.point == childPoint) childsParent = f.next;
    else EXPECT_EQ(f.next, 0u) << n;
  }
  EXPECT_NE(parent, 0u);
  EXPECT_EQ(childsParent, parent);
}

// A trim that also writes the fast name-lookup file: the search index comes out as without
// it, and the file's header describes its own feature table (record size and flags).
TEST(MdrTrimmerTrim, FastLookupFileLeavesTheIndexAsItIs) {
  mb::Product_t p = mb::SecondLayoutSchema(4, 2, false);
  OpenMdr_t src(mb::BuildSecondLayout(p));
  ASSERT_EQ(src.status, 0u);
  std::vector<uint32_t> const ids{70001, 70003};
  Bytes plain, withFbn;
  {
    mdr::Trimmer_t t(src.wa);
    t.TrimMdr(src.PathOf("plain.mdr"), ids, nullptr, nullptr);
    plain = src.ReadFile("plain.mdr");
  }
  mdr::Trimmer_t t(src.wa);
  t.SetTrimOptions(mdr::TrimWithFbn);
  t.TrimMdr(src.PathOf("out.mdr"), ids, nullptr, nullptr);
  withFbn = src.ReadFile("out.mdr");
  ASSERT_EQ(plain.size(), withFbn.size());
  // Only the creation time may differ.
  for (std::size_t i = 0; i < plain.size(); ++i)
    if (i < 14 || i > 20) {
      ASSERT_EQ(plain[i], withFbn[i]) << i;
    }
  Bytes const fbn = src.ReadFile("out.fbn");
  ASSERT_GE(fbn.size(), 177u);
  auto u16 = [&fbn](unsigned at) { return uint32_t{fbn.at(at)} | uint32_t{fbn.at(at + 1)} << 8; };
  auto u32 = [&u16](unsigned at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(u32(27), 177u);
  EXPECT_EQ(u32(31), 4u * ids.size());
  EXPECT_NE(u32(71), 0u);
  ASSERT_NE(u16(75), 0u);
  EXPECT_EQ(u32(71) % u16(75), 0u);
  EXPECT_EQ(u32(41), u32(67) + u32(71) + u32(85));
}

// A second-layout source with its own Bloom word-delimiter string: the trimmed index names
// the string it writes after its filters, not the source's offset, and reads back with it.
TEST(MdrTrimmerTrim, SecondLayoutPointsAtItsOwnBloomDelimiters) {
  for (bool const countries : {false, true}) {
    SCOPED_TRACE(countries ? "country form" : "state form");
    Bytes index = mb::BuildSecondLayout(mb::SecondLayoutSchema(4, 2, countries));
    auto const sourceAt = static_cast<uint32_t>(index.size());
    for (char const c : std::string(" -")) index.push_back(static_cast<uint8_t>(c));
    index.push_back(0);
    for (unsigned i = 0; i < 4; ++i) index[704 + i] = static_cast<uint8_t>(sourceAt >> (8 * i));
    OpenMdr_t src(index);
    ASSERT_EQ(src.status, 0u);
    ASSERT_STREQ(src.wa.bloom_delims, " -");
    CheckTrim(src, {70002, 70004}, false, countries ? kCountryFormFamilies : kStateFormFamilies);
    Bytes const out = src.ReadFile("OUT.MDR");
    OpenMdr_t trimmed(out, "OUT");
    ASSERT_EQ(trimmed.status, 0u);
    ASSERT_NE(trimmed.wa.bloom_delims, nullptr);
    EXPECT_STREQ(trimmed.wa.bloom_delims, ", -'/.&\\\"");
    auto u32 = [&out](unsigned p) {
      return uint32_t{out.at(p)} | uint32_t{out.at(p + 1)} << 8 | uint32_t{out.at(p + 2)} << 16 |
             uint32_t{out.at(p + 3)} << 24;
    };
    EXPECT_EQ(u32(704), u32(668) + u32(672));  // right after the city filter
  }
}

}  // namespace

namespace {

// Damaged indexes: every third byte of the small schema in turn turned to its complement or
// to 0xFF (header and tables alike), trimmed to two maps. Only an index, the trimmer's own
// exceptions or the host's refusal to load a map the damaged index names may come out; the
// sanitizers of the test build catch a read or write outside a buffer.
TEST(MdrTrimmerTrim, DamagedIndexesEndInAnIndexOrAnException) {
  Bytes const good = mb::BuildWithRecordNumbers(mb::TrimSchema(4, 2), 12);
  int written = 0, refused = 0;
  for (std::size_t at = 0; at < good.size(); at += 3) {
    for (int form = 0; form < 2; ++form) {
      Bytes bytes = good;
      bytes[at] = form == 0 ? static_cast<uint8_t>(~bytes[at]) : 0xFF;
      OpenMdr_t src(bytes);
      if (src.status != 0) continue;
      try {
        mdr::Trimmer_t t(src.wa);
        t.TrimMdr(src.PathOf("OUT.MDR"), {70001, 70004}, nullptr, nullptr);
        ++written;
      } catch (mdr::Exception_t const&) {
        ++refused;
      } catch (mpl::MapException_t const&) {
        ++refused;
      }
    }
  }
  EXPECT_GT(written, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace

// Features with every optional field (wide positions and labels, the flags byte, reference
// and extra fields) and an extension record each: the estimate counts all of it, so it is
// not below the index written, and the trimmed index reads back the kept features.
TEST(MdrTrimmerTrim, FeaturesWithEveryFieldAreEstimatedInFull) {
  mb::Product_t p = mb::TrimSchema(40, 4);
  p.featureFlags |= 0x100 | 0x200 | 0x400 | 0x800 | (3u << 14) | (3u << 17);
  for (mb::Feature_t& f : p.features) {
    p.featureLabels.push_back(mb::FeatureLabel_t{f.mapLabel});
    f.indirect = static_cast<uint32_t>(p.featureLabels.size());
  }
  OpenMdr_t src(mb::BuildWithRecordNumbers(p, 12));
  ASSERT_EQ(src.status, 0u);
  std::vector<uint32_t> every;
  for (uint32_t m = 1; m <= 40; ++m) every.push_back(70000 + m);
  CheckTrim(src, every, true);
  CheckTrim(src, {70001, 70003, 70004}, false);
}

// The source's own accelerator numbers in the street, city and feature flags name tables
// of the source: the trimmed index writes its own tables, and its flags name those alone, exactly
// as for a source without such numbers.
TEST(MdrTrimmerTrim, AcceleratorNumbersNameTheTrimmedTables) {
  auto trimmedFlags = [](uint32_t sourceAccel) {
    mb::Product_t p = mb::TrimSchema(4, 2);
    p.cityFlags |= sourceAccel << 5;
    p.featureFlags |= sourceAccel << 5;
    p.streetFlags |= sourceAccel << 2;
    OpenMdr_t src(mb::BuildWithRecordNumbers(p, 12));
    EXPECT_EQ(src.status, 0u);
    mdr::Trimmer_t t(src.wa);
    t.TrimMdr(src.PathOf("OUT.MDR"), {70001, 70003}, nullptr, nullptr);
    OpenMdr_t out(src.ReadFile("OUT.MDR"), "OUT");
    EXPECT_EQ(out.status, 0u);
    return std::vector<uint32_t>{out.wa.street.flags & 0x1Cu, out.wa.city.flags & 0xE0u, out.wa.feat.flags & 0xE0u};
  };
  auto const plain = trimmedFlags(0);
  for (uint32_t const number : plain) EXPECT_NE(number, 0u);
  for (uint32_t const accel : {1u, 2u, 7u}) EXPECT_EQ(trimmedFlags(accel), plain) << accel;
}

// 255 kept features (34 maps of seven or eight): the feature-type list index closes with the
// position one past the last list entry, 256, which needs a second byte; every record of
// the index, the closing one included, reads back the position it was written with.
TEST(MdrTrimmerTrim, TypeListIndexHoldsThePositionPastTheLastFeature) {
  mb::Product_t const p = mb::TrimSchema(34, 2);
  ASSERT_EQ(p.features.size(), 255u);
  OpenMdr_t src(mb::BuildWithRecordNumbers(p, 12));
  ASSERT_EQ(src.status, 0u);
  std::vector<uint32_t> every;
  for (uint32_t m = 1; m <= 34; ++m) every.push_back(70000 + m);
  EXPECT_GT(CheckTrim(src, every, true), 0u);
  Bytes const written = src.ReadFile("OUT.MDR");
  OpenMdr_t out(written, "OUT");
  ASSERT_EQ(out.status, 0u);
  mdb_mdr_tbl_type const& ndx = out.wa.ftype_ndx;
  uint32_t const width = (ndx.flags & 3u) + 1u;
  ASSERT_EQ(ndx.rec_sz, 2u + width);
  ASSERT_GE(ndx.sz, 2u * ndx.rec_sz);
  ASSERT_LE(uint64_t{ndx.ofs} + ndx.sz, written.size());
  uint32_t const last = ndx.ofs + ndx.sz - ndx.rec_sz;
  EXPECT_EQ(written[last] | written[last + 1] << 8, 0xFFFF);
  uint32_t position = 0;
  for (uint32_t b = 0; b < width; ++b) position |= uint32_t{written[last + 2 + b]} << (8 * b);
  EXPECT_EQ(position, out.wa.ftype_list.sz / out.wa.ftype_list.rec_sz + 1);
  EXPECT_EQ(position, 256u);
}

// Trims that keep the maps 1 to k, with k chosen so that a table of the trimmed index holds
// exactly 255 or 256 records (or the maps themselves number 255 or 256): every record-number
// and map-index width changes there, and the answers must still be the originals.
TEST(MdrTrimmerTrim, KeptCountsAtTheOneByteLimit) {
  auto trimAround = [](mb::Product_t const& p, OpenMdr_t& src, std::vector<std::string> const& families) {
    std::set<uint32_t> ks{255, 256};
    auto addFor = [&ks, &p](auto const& records) {
      for (uint32_t want : {255u, 256u}) {
        for (uint32_t k = 1; k <= p.mapIds.size(); ++k) {
          auto const n = std::count_if(records.begin(), records.end(), [k](auto const& r) { return r.map <= k; });
          if (static_cast<uint32_t>(n) >= want) {
            ks.insert(k);
            break;
          }
        }
      }
    };
    addFor(p.cities), addFor(p.streets), addFor(p.postalCodes), addFor(p.features), addFor(p.finderBlocks);
    addFor(p.cityLocalities), addFor(p.stateLocalities), addFor(p.countryLocalities);
    for (uint32_t const k : ks) {
      if (k > p.mapIds.size()) continue;
      SCOPED_TRACE(::testing::Message() << "maps 1 to " << k);
      CheckTrim(src, std::vector<uint32_t>(p.mapIds.begin(), p.mapIds.begin() + k), k == p.mapIds.size(), families);
    }
  };
  {
    mb::Product_t const p = mb::TrimSchema(300, 12);
    OpenMdr_t src(mb::BuildWithRecordNumbers(p));
    ASSERT_EQ(src.status, 0u);
    trimAround(p, src, kFirstLayoutFamilies);
  }
  for (bool const countries : {false, true}) {
    SCOPED_TRACE(countries ? "country form" : "state form");
    mb::Product_t const p = mb::SecondLayoutSchema(300, 12, countries);
    OpenMdr_t src(mb::BuildSecondLayout(p));
    ASSERT_EQ(src.status, 0u);
    trimAround(p, src, countries ? kCountryFormFamilies : kStateFormFamilies);
  }
}
