// The address search within one tile: the key of a candidate against worked values, the
// kept results and their order, and searches over a built tile whose streets carry
// hand-chosen ranges, cities and postal codes (two streets of one name, a link without
// address data, a secondary stream); the point that matches a typed number; the rings of
// the address link cache.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "MDB_AddressLinkCache.h"
#include "MDB_AddressSearch.h"
#include "MDB_Lines.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrAddressSearch.h"
#include "MDB_NetLinks.h"
#include "MDB_PointAddresses.h"
#include "MDB_Search.h"
#include "TLX_AddressStreets.h"
#include "TLX_MapLabels.h"
#include "TLX_RoadNetFile.h"
#include "TLX_SearchIndex.h"
#include "UNT_AddressBits.h"
#include "UNT_MdrFolder.h"
#include "TLX_MapTileFolder.h"

namespace unt_address_search_test {

using namespace tlx::mapbuild;

MDB_ainfo_type Candidate(int32_t first, int32_t last, uint8_t parity, uint8_t fmt = 0) {
  MDB_ainfo_type c;
  c.nmbr = 0, c.first = first, c.last = last, c.parity = parity, c.fmt = fmt;
  c.city = 0xFFFFFFFF, c.pcode = 0xFFFFFFFF;
  for (uint32_t& x : c.xcity) x = 0xFFFFFFFF;
  return c;
}

TEST(UntAddressSearch, KeysOfCandidates) {
  constexpr uint32_t kFlags = MDB_ADR_KEY_NOT_POINT | MDB_ADR_KEY_NAME | MDB_ADR_KEY_CSC | MDB_ADR_KEY_PCODE;
  struct Case_t {
    char const* typed;
    int32_t first, last;
    uint8_t parity, fmt;
    int32_t nmbr;
    uint32_t key;  // without the flags above
  } const cases[] = {
      {"", 1, 19, 2, 0, 1, MDB_ADR_KEY_INEXACT | 1},         // an empty text is 0: distance from 0
      {"25", 21, 39, 2, 0, 25, 0},                           // odd inside odd
      {"26", 21, 39, 2, 0, 25, MDB_ADR_KEY_INEXACT | 1},     // even number in an odd range
      {"26", 39, 21, 2, 0, 25, MDB_ADR_KEY_INEXACT | 1},     // descending range
      {"45", 22, 40, 1, 0, 40, MDB_ADR_KEY_INEXACT | 5},     // above the range: its top
      {"3", 22, 40, 1, 0, 22, MDB_ADR_KEY_INEXACT | 19},     // below: its bottom
      {"7", 0, 0, 3, 0, 0, MDB_ADR_KEY_INEXACT | 0x4FFFFFF},  // empty range
      {"7", 1, 9, 0, 0, 0, MDB_ADR_KEY_INEXACT | 0x4FFFFFF},  // no parity
      {"0123", 100, 130, 3, 14, 123, 0},                     // the zero-padded reading fits
      {"12", 10, 14, 3, 14, 12, MDB_ADR_KEY_FORMAT},         // plain number, padded range
      // N12W345 as a grid number of class 0 against a range of class 1 (lowest bit apart).
      {"N12W345", 12345, 12345, 3, 8 | 1 << 5, 12345, MDB_ADR_KEY_CLASS},
      {"N12W345", 12345, 12345, 3, 8 | 2 << 5, 12345, MDB_ADR_KEY_FORMAT},
  };
  MDB_dsrd_adr_type d;
  for (Case_t const& c : cases) {
    dsrd_adr_type x;
    x.dsrd = &d;
    x.nmbr_cnt = mdb_decode_address_number(c.typed, x.nmbrs, 4);
    MDB_ainfo_type cand = Candidate(c.first, c.last, c.parity, c.fmt);
    uint32_t const key = dtrmn_adr_skey(&x, &cand);
    EXPECT_EQ(c.key | kFlags, key) << c.typed << " " << c.first << ".." << c.last;
    EXPECT_EQ(c.nmbr, cand.nmbr) << c.typed << " " << c.first << ".." << c.last;
  }
  // A lettered point range (26 x number + letter): below it the number is its plain lower
  // end, and from then on that is the range's first end for the interpretations that follow,
  // so a second reading inside the plain range is exact; the candidate keeps its range.
  {
    constexpr uint8_t kLettered = 0x11 | 3 << 5;
    constexpr uint32_t kPointFlags = MDB_ADR_KEY_NAME | MDB_ADR_KEY_CSC | MDB_ADR_KEY_PCODE;
    struct Lettered_t {
      int32_t n0, n1, nmbr;
      uint32_t key;
    } const lettered[] = {
        {100, 150, 150, 0},
        {150, 100, 100, 0},
        {300, 100, 300, 0},                           // the first is inside: nothing changes
        {600, 100, 20, MDB_ADR_KEY_INEXACT | 80},     // above: the top's plain number
    };
    for (Lettered_t const& c : lettered) {
      dsrd_adr_type x;
      x.dsrd = &d;
      x.nmbr_cnt = 2;
      x.nmbrs[0] = {kLettered, c.n0};
      x.nmbrs[1] = {kLettered, c.n1};
      MDB_ainfo_type cand = Candidate(26 * 10, 26 * 20, 3, kLettered);
      EXPECT_EQ(c.key | kPointFlags, dtrmn_adr_skey(&x, &cand)) << c.n0 << ", " << c.n1;
      EXPECT_EQ(c.nmbr, cand.nmbr) << c.n0 << ", " << c.n1;
      EXPECT_EQ(260, cand.first);
    }
  }
  // Locality, postal code, exact name and point address clear their bits.
  MDB_csc_type const places[] = {{7, 2}, {3, 1}};
  d.cscs = places, d.csc_cnt = 2, d.pcode = 5, d.exact = 1;
  dsrd_adr_type x;
  x.dsrd = &d;
  x.nmbr_cnt = mdb_decode_address_number("5", x.nmbrs, 4);
  x.exact_lnk = 1;
  MDB_ainfo_type cand = Candidate(1, 9, 2, 0x11);
  cand.city = 3, cand.pcode = 5;
  EXPECT_EQ(MDB_ADR_KEY_FORMAT, dtrmn_adr_skey(&x, &cand)) << "a plain 5 against a point-address range";
  cand.city = 4, cand.state = 7, cand.pcode = 6, cand.fmt = 0;
  EXPECT_EQ(MDB_ADR_KEY_NOT_POINT | MDB_ADR_KEY_PCODE, dtrmn_adr_skey(&x, &cand)) << "the state matches";
  // An additional city of the locality's number is the match returned.
  cand.xcity[2] = 1u << 30 | 3;
  EXPECT_EQ(4u, is_csc_in_address(&cand, &places[1]));
  EXPECT_EQ(1u, is_csc_in_address(&cand, &places[0]));
}

TEST(UntAddressSearch, KeptResults) {
  MDB_ainfo_type r[3];
  mdb_clear_ainfo(r, 3);
  EXPECT_EQ(-1, r[2].nmbr);
  EXPECT_EQ(0x7FFFFFFFu, r[2].key);
  EXPECT_EQ(0u, r[2].city);
  auto make = [](int32_t nmbr, uint32_t key, uint32_t city) {
    MDB_ainfo_type c = Candidate(nmbr, nmbr, 3);
    c.nmbr = nmbr, c.key = key, c.city = city, c.street = 9;
    return c;
  };
  MDB_ainfo_type const inexact = make(40, MDB_ADR_KEY_INEXACT | 5, 1);
  EXPECT_FALSE(insert_ainfo(r, 3, &inexact, 0, 0)) << "pass 0 keeps exact numbers only";
  // Keys with the flags of an interpolated number of no desired place (bits 28 to 30).
  MDB_ainfo_type const a = make(25, 0x70000100, 1), b = make(27, 0x70000100, 2), c = make(29, 0x70000080, 3);
  EXPECT_TRUE(insert_ainfo(r, 3, &a, 4, 0));
  EXPECT_TRUE(insert_ainfo(r, 3, &b, 5, 0));
  EXPECT_EQ(4, r[0].posn.lon & 0xFFFF) << "the remembered segment";
  EXPECT_TRUE(insert_ainfo(r, 3, &c, 6, 0));
  EXPECT_EQ(29, r[0].nmbr);
  EXPECT_EQ(25, r[1].nmbr) << "equal keys keep their order";
  EXPECT_EQ(27, r[2].nmbr);
  // Pass 1: an inexact number of a street, city and postal code with an exact result is
  // dropped (its key alone would put it first); one of another city goes in by key,
  // pushing the last out.
  EXPECT_FALSE(insert_ainfo(r, 3, &inexact, 0, 1));
  MDB_ainfo_type const other = make(41, 0x70000090, 4);
  EXPECT_TRUE(insert_ainfo(r, 3, &other, 0, 1));
  EXPECT_EQ(41, r[1].nmbr);
  EXPECT_EQ(25, r[2].nmbr);
  // Capacity 1: the best key, the first of equals.
  MDB_ainfo_type one[1];
  mdb_clear_ainfo(one, 1);
  EXPECT_TRUE(insert_ainfo(one, 1, &a, 0, 0));
  EXPECT_FALSE(insert_ainfo(one, 1, &b, 0, 0));
  EXPECT_TRUE(insert_ainfo(one, 1, &c, 0, 0));
  EXPECT_EQ(29, one[0].nmbr);
}

TEST(UntAddressSearch, PointMatchingTheTypedNumber) {
  mdb_adr_fmt_nmbr_type n[4];
  uint8_t const cnt = mdb_decode_address_number("5", n, 4);
  MDB_ainfo_type info = Candidate(1, 9, 2, 0x11);
  info.side = 1;
  uint32_t index = 0;
  for (uint8_t exact : {1, 0}) {
    ASSERT_EQ(0u, mdb_get_point_adr_match_idx(&info, n, cnt, 10, 15, exact, &index));
    EXPECT_EQ(17u, index) << int(exact);  // exact: 15 + 4 / 2 + 1 - 1; else 6 gives the same
  }
  // Outside the range the nearer end: 12 is nearest 9, the fifth point.
  mdb_adr_fmt_nmbr_type n12[4];
  uint8_t const c12 = mdb_decode_address_number("12", n12, 4);
  ASSERT_EQ(0u, mdb_get_point_adr_match_idx(&info, n12, c12, 10, 15, 0, &index));
  EXPECT_EQ(19u, index);
  info.side = 0, info.parity = 3;
  ASSERT_EQ(0u, mdb_get_point_adr_match_idx(&info, n, cnt, 10, 15, 1, &index));
  EXPECT_EQ(14u, index);
  info.fmt = 0x11 | 4 << 5;  // a lettered point address: always the first point
  ASSERT_EQ(0u, mdb_get_point_adr_match_idx(&info, n, cnt, 10, 15, 1, &index));
  EXPECT_EQ(10u, index);
  // The number to match: none of another format leaves the output alone.
  info.fmt = 0x11 | 7 << 5;
  int32_t v = -3;
  mdb_get_best_adr_num_to_match_with_point_adr(&info, n, cnt, &v);
  EXPECT_EQ(-3, v);
  info.fmt = 0x11;
  mdb_get_best_adr_num_to_match_with_point_adr(&info, n, cnt, &v);
  EXPECT_EQ(5, v);
}

TEST(UntAddressSearch, LinkCacheRings) {
  uint32_t const radii[] = {0xFFFFFFFFu, 1};
  Mdb::AddressLinkCache cache(scposn_type{0, 0}, true, radii, 2);
  ASSERT_EQ(2u, cache.getMaxNumSearchIterations());
  EXPECT_EQ(172478, cache.radii()[0]);  // 1 / 0.00062137 x 107.17318796639714 = 172478.86, truncated
  EXPECT_EQ(SEARCH_RADIUS_UNBOUNDED_SC_TYPE, cache.radii()[1]);
  EXPECT_EQ(0u, cache.getSearchIterationForDistance(1000));
  EXPECT_EQ(1u, cache.getSearchIterationForDistance(172479));
  EXPECT_EQ(0u, cache.getSearchIterationForDistance(172478));
  MDB_csc_type const city{3, 1};
  EXPECT_TRUE(cache.addLinkIdToCache(7, 0x20000011, 100, &city, 1));
  EXPECT_FALSE(cache.addLinkIdToCache(5, 0x12, 500000, nullptr, 0));
  EXPECT_FALSE(cache.addLinkIdToCache(7, 0x13, 500000, nullptr, 0));
  uint32_t const* ids = nullptr;
  uint32_t n = 0;
  EXPECT_EQ(3u, MDB_getMapIdsForIteration(&cache, &ids, &n)) << "not filled";
  cache.setIsCacheFilled(true);
  ASSERT_EQ(0u, MDB_getMapIdsForIteration(&cache, &ids, &n));
  ASSERT_EQ(1u, n);
  EXPECT_EQ(7u, ids[0]);
  MDB_dsrd_adr_type d;
  d.street = 12;
  ASSERT_EQ(0u, MDB_getDesiredAddressForMap(7, &cache, &d));
  EXPECT_EQ(0xFFFFFFFFu, d.street);
  ASSERT_EQ(1u, d.lnk_cnt);
  EXPECT_EQ(0x20000011u, d.lnks[0]);
  ASSERT_EQ(1u, d.csc_cnt);
  EXPECT_EQ(3u, d.cscs[0].id);
  EXPECT_TRUE(cache.checkThisIterationForLink(7, 0x20000011));
  EXPECT_FALSE(cache.checkThisIterationForLink(9, 0x20000011));
  // The next ring: the first is emptied; a ring past the last is refused.
  cache.setSearchIteration(1);
  ASSERT_EQ(0u, MDB_getMapIdsForIteration(&cache, &ids, &n));
  ASSERT_EQ(2u, n);
  EXPECT_EQ(5u, ids[0]);
  EXPECT_EQ(7u, ids[1]);
  EXPECT_DEATH(cache.setSearchIteration(2), "") << "an assertion";
  EXPECT_EQ(1u, cache.getSearchIteration());
  cache.setSearchIteration(0);
  EXPECT_EQ(3u, MDB_getMapIdsForIteration(&cache, &ids, &n)) << "the first ring was freed";
  // Without an unbounded ring a far link goes to ring 0; without iterations everything does.
  uint32_t const near_only[] = {1};
  Mdb::AddressLinkCache bounded(scposn_type{}, true, near_only, 1);
  EXPECT_TRUE(bounded.addLinkIdToCache(1, 2, 0x7FFFFFF0, nullptr, 0));
  Mdb::AddressLinkCache flat(scposn_type{}, false, radii, 2);
  EXPECT_EQ(0u, flat.getSearchIterationForDistance(1 << 30));
  EXPECT_TRUE(flat.checkThisIterationForLink(4, 4));
  uint8_t examine = 0;
  EXPECT_EQ(0u, MDB_addLinkToCache(nullptr, &flat, 1, 2, nullptr, nullptr, 0, nullptr, 0, &examine));
  EXPECT_EQ(1, examine);
  EXPECT_EQ(3u, MDB_getMapIdsForIteration(nullptr, &ids, &n));
}

class UntAddressSearchTile : public ::testing::Test {
 protected:
  static constexpr uint32_t kMainA = 0, kMainB = 1, kOak = 2;
  void SetUp() override { Build(true); }
  void Build(bool withList) {
    // The builder's sample (odd/even ranges, city, postal code): MAIN ST (A) links 0: 1-19 /
    // 2-20, c1, z5; 1: 21-39 / 22-40, c1, z5; 2: 61-79 / 62-80, c2, z6; 3: no address data;
    // the other MAIN ST (B) link 4: 101-119 / 102-120, c3, z7; OAK AVE links 5: 1-9 / 2-10,
    // c4, z8; 6: the same with z9 and a secondary range 51-59 / 52-60.
    adr::StreetTile_t t = adr::SampleStreetTile();
    t.withList = withList;
    adr::BuiltStreets_t const b = adr::BuildStreetTile(t);
    mLabels = b.labels;
    mOffsets = b.links;
    ASSERT_EQ(MDB_OK, mFolder.Open(b.built));
  }

 public:
  struct Found_t {
    uint32_t link;  // index into the tile's links
    int32_t nmbr;
  };

 protected:
  // Searches and lists the valid results as (link index, number).
  std::vector<Found_t> Search(MDB_dsrd_adr_type const& d, uint16_t capacity = 8, unsigned* status = nullptr,
                              std::vector<uint8_t>* found = nullptr) {
    mResults.assign(capacity, MDB_ainfo_type{});
    MDB_uline_type line;
    unsigned const s = MDB_adr_srch(&mFolder.Area(), &d, &line, 257, mResults.data(), capacity, 0,
                                    found ? found->data() : nullptr, found ? static_cast<uint32_t>(found->size()) : 0);
    if (status != nullptr) *status = s;
    else EXPECT_EQ(0u, s);
    std::vector<Found_t> out;
    for (MDB_ainfo_type const& r : mResults) {
      if (r.nmbr < 0) break;
      uint32_t link = 99;
      for (size_t i = 0; i < mOffsets.size(); ++i) {
        if (mOffsets[i] == r.lnk) link = static_cast<uint32_t>(i);
      }
      out.push_back({link, r.nmbr});
    }
    return out;
  }
  MDB_dsrd_adr_type Desired(char const* nmbr, uint32_t street = kMainA) {
    MDB_dsrd_adr_type d;
    d.nmbr = nmbr;
    d.street = mLabels[street];
    return d;
  }
  std::vector<scposn_type> Line(uint32_t link) { return unt_address_bits::LinePoints(mFolder.Area(), link); }

  TileFolder_t mFolder;
  std::vector<uint32_t> mOffsets;
  std::vector<uint32_t> mLabels;
  std::vector<MDB_ainfo_type> mResults;
};

bool operator==(UntAddressSearchTile::Found_t const& a, UntAddressSearchTile::Found_t const& b) {
  return a.link == b.link && a.nmbr == b.nmbr;
}
std::ostream& operator<<(std::ostream& o, UntAddressSearchTile::Found_t const& f) {
  return o << "(link " << f.link << ", " << f.nmbr << ")";
}
using F = UntAddressSearchTile::Found_t;

TEST_F(UntAddressSearchTile, NumbersOnAStreetOfTwoLabels) {
  // 25 lies on link 1; link 0 has the same city and postal code and gives way to it; the
  // other links of the name follow by distance, the link without numbers last.
  EXPECT_EQ((std::vector<F>{{1, 25}, {2, 61}, {4, 101}, {3, 0}}), Search(Desired("25")));
  MDB_ainfo_type const& hit = mResults[0];
  EXPECT_EQ(0u, hit.key & MDB_ADR_KEY_INEXACT);
  EXPECT_EQ(mLabels[kMainA], hit.street);
  // Side, range, parity, city, postal code, segment and point label of the hit.
  EXPECT_EQ((std::vector<int64_t>{0, 21, 39, 2, 1, 5, 0, -1}),
            (std::vector<int64_t>{hit.side, hit.first, hit.last, hit.parity, hit.city, hit.pcode, hit.seg, hit.pnt_lbl}));
  // Its place: 4/18 of the way along the link's line.
  std::vector<scposn_type> const pts = Line(1);
  ASSERT_EQ(2u, pts.size());
  EXPECT_NEAR(pts[0].lat + (pts[1].lat - pts[0].lat) * 4.0 / 18, hit.posn.lat, 3);
  EXPECT_NEAR(pts[0].lon + (pts[1].lon - pts[0].lon) * 4.0 / 18, hit.posn.lon, 3);
  EXPECT_GT(hit.ofs, 0);
  // The link without numbers sits at the middle of its line.
  std::vector<scposn_type> const mid = Line(3);
  EXPECT_NEAR((mid[0].lat + mid[1].lat) / 2.0, mResults[3].posn.lat, 3);

  // Between two links: the nearer range end first.
  EXPECT_EQ((std::vector<F>{{1, 40}, {2, 61}, {0, 20}, {4, 101}, {3, 0}}), Search(Desired("45")));
  // An empty number searches for 0.
  EXPECT_EQ((std::vector<F>{{0, 1}, {1, 21}, {2, 61}, {4, 101}, {3, 0}}), Search(Desired("")));
  // An exact number on the other street of the name ranks before inexact ones of the
  // street asked for; with the exact-name preference that street's exact numbers lead.
  MDB_dsrd_adr_type d = Desired("105");
  d.exact = 1;
  EXPECT_EQ((std::vector<F>{{4, 105}, {2, 80}, {1, 40}, {0, 20}, {3, 0}}), Search(d));
  EXPECT_EQ(0u, mResults[1].key & MDB_ADR_KEY_NAME);
  EXPECT_NE(0u, mResults[0].key & MDB_ADR_KEY_NAME);
  d = Desired("25");
  d.exact = 1;
  d.street = mLabels[kMainB];
  EXPECT_EQ((std::vector<F>{{1, 25}, {4, 101}, {2, 61}, {3, 0}}), Search(d))
      << "the exact-name street's inexact number passes the other's";
}

TEST_F(UntAddressSearchTile, LocalityAndPostalCode) {
  MDB_dsrd_adr_type d = Desired("25");
  MDB_csc_type const city2{2, 1};
  d.cscs = &city2, d.csc_cnt = 1;
  std::vector<uint8_t> found(8 * 4, 0);
  EXPECT_EQ((std::vector<F>{{2, 61}}), Search(d, 8, nullptr, &found));
  EXPECT_EQ(0u, mResults[0].key & MDB_ADR_KEY_CSC);
  // The found list: the map id with bit 31 for the inexact number, and the city.
  ASSERT_EQ(1u, mdb_adr_found_cnt(found.data(), static_cast<uint32_t>(found.size())));
  uint32_t words[2];
  std::memcpy(words, found.data(), 8);
  EXPECT_EQ(0x80002468u, words[0]);
  EXPECT_EQ(2u, words[1]);
  // A postal code: only its links; one that no segment carries gives nothing.
  d = Desired("25");
  d.pcode = 7;
  EXPECT_EQ((std::vector<F>{{4, 101}}), Search(d, 8, nullptr, &found));
  EXPECT_EQ(2u, mdb_adr_found_cnt(found.data(), static_cast<uint32_t>(found.size())));
  std::memcpy(words, found.data() + 8, 8);
  EXPECT_EQ(3u, words[1]) << "sorted after (map, 2)";
  d.pcode = 99;
  unsigned status = 9;
  EXPECT_EQ((std::vector<F>{}), Search(d, 8, &status));
  EXPECT_EQ(0u, status);
}

TEST_F(UntAddressSearchTile, CapacityAndSecondaryRanges) {
  // Two OAK AVE links of equal ranges: capacity 1 keeps the first found.
  EXPECT_EQ((std::vector<F>{{5, 5}}), Search(Desired("5", kOak), 1));
  EXPECT_EQ((std::vector<F>{{5, 5}, {6, 5}}), Search(Desired("5", kOak), 2));
  // 55 lies in the second link's secondary range.
  EXPECT_EQ((std::vector<F>{{6, 55}, {5, 10}}), Search(Desired("55", kOak), 4));
  EXPECT_EQ(1, mResults[0].sub_rng);
  EXPECT_EQ(51, mResults[0].first);
}

TEST_F(UntAddressSearchTile, ExplicitLinksStopAndMissingList) {
  // The caller's links, one pass: exact numbers only.
  uint32_t const links[] = {mOffsets[2], mOffsets[0]};
  MDB_dsrd_adr_type d = Desired("45");
  d.street = 0xFFFFFFFF;
  d.lnks = links, d.lnk_cnt = 2;
  EXPECT_EQ((std::vector<F>{}), Search(d)) << "45 lies on neither link";
  d.nmbr = "64";
  EXPECT_EQ((std::vector<F>{{2, 64}}), Search(d));
  EXPECT_EQ(1, mResults[0].side);
  // A link-cache hook whose second byte is 0 asks for both passes; once pass 0 met an exact
  // number, pass 1 is left out. (The cache here files every link in one ring.)
  uint32_t const radius = 0xFFFFFFFFu;
  Mdb::AddressLinkCache cache(scposn_type{}, false, &radius, 1);
  MDB_adr_lnk_cache_hook_type hook;
  hook.cache = &cache;
  d.cache = &hook;
  d.nmbr = "45";
  EXPECT_EQ((std::vector<F>{{2, 61}, {0, 20}}), Search(d));
  d.nmbr = "64";
  EXPECT_EQ((std::vector<F>{{2, 64}}), Search(d));
  d.cache = nullptr;
  // The progress callback stops the search.
  MDB_set_srch_prg_cb(&mFolder.Area(), [](uint8_t, uint8_t, void*) -> uint8_t { return 0; }, nullptr);
  unsigned status = 0;
  Search(Desired("25"), 8, &status);
  EXPECT_EQ(4u, status);
  MDB_set_srch_prg_cb(&mFolder.Area(), nullptr, nullptr);
  // A tile without a street-sorted list.
  Build(false);
  Search(Desired("25"), 8, &status);
  EXPECT_EQ(3u, status);
}

}  // namespace unt_address_search_test

namespace unt_address_search_test {

// Per-map results of the given keys (ascending), ended by an empty slot.
std::vector<MDB_ainfo_type> PerMap(std::vector<uint32_t> const& keys, uint16_t capacity) {
  std::vector<MDB_ainfo_type> r(capacity);
  for (size_t i = 0; i < keys.size(); ++i) r[i].nmbr = static_cast<int32_t>(keys[i]), r[i].key = keys[i];
  return r;
}

TEST(UntMdrAddressSearch, MergingPerMapResults) {
  std::vector<MDB_mdr_ainfo_type> found(5);
  // Seven good results over three maps, room for five: the five smallest keys, ascending;
  // of equal keys the later map's first.
  struct Map_t {
    uint32_t map;
    std::vector<uint32_t> keys;
  } const maps[] = {{1, {10, 30, 50}}, {2, {20, 30}}, {3, {5, 60}}};
  for (Map_t const& m : maps) {
    std::vector<MDB_ainfo_type> const r = PerMap(m.keys, 4);
    mdb_mdr_merge_ainfo(found.data(), 5, m.map, r.data(), 4);
  }
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (MDB_mdr_ainfo_type const& f : found) got.push_back({f.map, f.ainfo.key});
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{3, 5}, {1, 10}, {2, 20}, {2, 30}, {1, 30}}), got);
  // The first map's results are copied up to the found count.
  std::vector<MDB_mdr_ainfo_type> two(2);
  std::vector<MDB_ainfo_type> const r = PerMap({1, 2, 3}, 3);
  mdb_mdr_merge_ainfo(two.data(), 2, 9, r.data(), 3);
  EXPECT_EQ(9u, two[1].map);
  EXPECT_EQ(2u, two[1].ainfo.key);
}

}  // namespace unt_address_search_test

namespace unt_address_search_test {

// Second-format links with point addresses: MAIN ST with interpolated numbers 1-19 / 2-20
// and, on its first side, the points 1, 3, 5, 7 and 9 (format 0xB1); OAK AVE with the named
// points 11, 13 and 15 (format 0xD1, labels 50, 51 and 52). The links have no road geometry
// in this tile, so the last step, placing the results on the road, fails (1) and leaves the
// results found as they are.
class UntAddressSearchPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    LabelSection_t labels(9);
    mMain = labels.Add("MAIN ST");
    mOak = labels.Add("OAK AVE");
    mElm = labels.Add("ELM ST");
    mPine = labels.Add("PINE RD");
    auto link = [](uint32_t name, int32_t first, int32_t last, uint8_t fmt, std::optional<Bytes> groups,
                   std::vector<int32_t> const& seconds = {}) {
      adr::CompactHeader_t c;
      c.cityCount = 20, c.zipCount = 20;
      adr::Stream_t main;
      main.ranges = {adr::OddEven(1, 19, 2, 20)};
      c.numbers = adr::EncodeStream(main);
      adr::Range_t r;
      r.parity[0] = 2, r.first[0] = first, r.last[0] = last, r.fmt[0] = fmt;
      r.parity[1] = 0;
      adr::Stream_t pts;
      pts.extended = true;
      pts.ranges = {r};
      // Second numbers: one trail range a point (side A of format 17, class 2).
      if (!seconds.empty()) pts.ranges.front().itemEnd = false;
      for (size_t k = 0; k < seconds.size(); ++k) {
        adr::Range_t t;
        t.parity[0] = 3, t.first[0] = t.last[0] = seconds[k], t.fmt[0] = 0x11 | 2 << 5;
        t.parity[1] = 0;
        t.itemEnd = k + 1 == seconds.size();
        pts.ranges.push_back(t);
      }
      adr::PointBlock_t pb;
      pb.stream = adr::EncodeStream(pts);
      pb.geometry = {0};
      pb.labels = groups;
      c.points = pb;
      net::F2Link_t l;
      l.names = {{name, false}};
      l.address = adr::EncodeCompactHeader(c);
      return l;
    };
    net::Net_t model;
    model.zipCount = 20, model.cityCount = 20;
    // Label groups of one 8-bit id each (K = 0: no language codes).
    Bytes const groups = unt_address_bits::Pack({{0, 4}, {1, 1}, {50, 8}, {1, 1}, {51, 8}, {1, 1}, {52, 8}});
    model.f2 = {link(mMain, 1, 9, 0xB1, std::nullopt), link(mOak, 11, 15, 0xD1, groups),
                link(mElm, 21, 25, 0x91, std::nullopt), link(mPine, 31, 35, 0x11, std::nullopt, {101, 103, 105})};
    model.f2Locations = {{0, 0, 3, 4}, {0, 0, 3, 4}, {0, 0, 3, 4}, {0, 0, 3, 4}};
    net::NetFile_t file = net::BuildNetFile(model);
    // The street-sorted list: ELM ST, MAIN ST, OAK AVE, PINE RD.
    model.f2Locations[0].link = file.f2Offsets[2];
    model.f2Locations[1].link = file.f2Offsets[0];
    model.f2Locations[2].link = file.f2Offsets[1];
    model.f2Locations[3].link = file.f2Offsets[3];
    file = net::BuildNetFile(model);
    ASSERT_EQ(MDB_OK, unt_address_bits::OpenWithNet(mFolder, file.bytes, {{0, false, 24, 1}}, {}, labels.Data()));
    MDB_work_area_tag_type& area = mFolder.Area();
    area.lbl_recs[2].cnt = 20, area.lbl_recs[6].cnt = 20;
    area.nod.f2_node_len = 1;
  }
  std::vector<MDB_ainfo_type> Search(char const* nmbr, uint32_t street) {
    std::vector<MDB_ainfo_type> r(4);
    MDB_dsrd_adr_type d;
    d.nmbr = nmbr;
    d.street = street;
    MDB_uline_type line;
    EXPECT_EQ(1u, MDB_adr_srch(&mFolder.Area(), &d, &line, 257, r.data(), 4, 0, nullptr, 0));
    EXPECT_EQ(0xFFFF, r[0].seg) << "not placed";
    while (!r.empty() && r.back().nmbr < 0) r.pop_back();
    return r;
  }
  TileFolder_t mFolder;
  uint32_t mMain = 0, mOak = 0, mElm = 0, mPine = 0;
};

TEST_F(UntAddressSearchPoints, PointAddressesRankBeforeRanges) {
  // 5 is the third point of the first side: the point address alone (the interpolated 5 of
  // the same segment rates worse, and pass 1 finds the same point again).
  std::vector<MDB_ainfo_type> r = Search("5", mMain);
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(5, r[0].nmbr);
  EXPECT_EQ(0xB1, r[0].fmt);
  EXPECT_EQ(2, r[0].ofs) << "the point's index";
  EXPECT_EQ(0u, r[0].key & (MDB_ADR_KEY_NOT_POINT | MDB_ADR_KEY_INEXACT));
  EXPECT_EQ(4u, r[0].city) << "the street-sorted entry's city";
  // 6 is no point: the interpolated number of the even side.
  r = Search("6", mMain);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(6, r[0].nmbr);
  EXPECT_EQ(0, r[0].fmt);
  EXPECT_EQ(1, r[0].side);
  // A named point takes the label of its group.
  r = Search("13", mOak);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(13, r[0].nmbr);
  EXPECT_EQ(0xD1, r[0].fmt);
  EXPECT_EQ(1, r[0].ofs);
  EXPECT_EQ(51, r[0].pnt_lbl);
  // A lettered range without trail expands from the matched point (for a lettered range
  // always its first) into as many numbers as the side has points, in steps of 2 on an odd
  // side.
  r = Search("23", mElm);
  ASSERT_EQ(3u, r.size());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(23 + 2 * k, r[k].nmbr) << k;
    EXPECT_EQ(k, r[k].ofs) << k;
    EXPECT_EQ(0x91, r[k].fmt);
  }
  // Points with second numbers: the matched point carries its second number, and a typed
  // number that is another point's second number finds that point on its trail range.
  r = Search("33", mPine);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(33, r[0].nmbr);
  EXPECT_EQ(1, r[0].ofs);
  int32_t second = 0;
  std::memcpy(&second, r[0].pnt_detail, 4);
  EXPECT_EQ(103, second);
  EXPECT_EQ(0x51, r[0].pnt_detail[4]);
  // (101 is the first point's second number; the nearest point, the last, is not rated so.)
  r = Search("101", mPine);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(101, r[0].nmbr);
  EXPECT_EQ(0, r[0].ofs);
  EXPECT_EQ(0x51, r[0].fmt);
  EXPECT_EQ(0u, r[0].key & MDB_ADR_KEY_INEXACT);
}

// A point on each side of a segment whose sides lie in different cities, both cities
// desired: the two equal candidates keep their own side's city.
TEST(UntAddressSearchPointSides, EachSideKeepsItsCity) {
  LabelSection_t labels(9);
  uint32_t const birch = labels.Add("BIRCH LN");
  adr::CompactHeader_t c;
  c.cityCount = 20, c.zipCount = 20;
  adr::CompactList_t cities;
  cities.firstMode = 3;  // first side the entry's city (4), second side city 5
  cities.firstValue = 5;
  c.cities = cities;
  adr::Range_t r;
  for (int side = 0; side < 2; ++side) r.parity[side] = 3, r.first[side] = 41, r.last[side] = 45, r.fmt[side] = 0x11;
  adr::Stream_t pts;
  pts.extended = true;
  pts.ranges = {r};
  adr::PointBlock_t pb;
  pb.stream = adr::EncodeStream(pts);
  pb.geometry = {0};
  c.points = pb;
  net::F2Link_t l;
  l.names = {{birch, false}};
  l.address = adr::EncodeCompactHeader(c);
  net::Net_t model;
  model.zipCount = 20, model.cityCount = 20;
  model.f2 = {l};
  model.f2Locations = {{0, 0, 3, 4}};
  net::NetFile_t file = net::BuildNetFile(model);
  model.f2Locations[0].link = file.f2Offsets[0];
  file = net::BuildNetFile(model);
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, unt_address_bits::OpenWithNet(folder, file.bytes, {{0, false, 24, 1}}, {}, labels.Data()));
  MDB_work_area_tag_type& area = folder.Area();
  area.lbl_recs[2].cnt = 20, area.lbl_recs[6].cnt = 20;
  area.nod.f2_node_len = 1;
  MDB_csc_type const places[] = {{4, 1}, {5, 1}};
  MDB_dsrd_adr_type d;
  d.nmbr = "43";
  d.street = birch;
  d.cscs = places, d.csc_cnt = 2;
  std::vector<MDB_ainfo_type> res(4);
  MDB_uline_type line;
  // The link has no road geometry: placing the results fails and leaves them as found.
  EXPECT_EQ(1u, MDB_adr_srch(&area, &d, &line, 257, res.data(), 4, 0, nullptr, 0));
  ASSERT_EQ(43, res[0].nmbr);
  ASSERT_EQ(43, res[1].nmbr);
  EXPECT_EQ(res[0].key, res[1].key);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(res[k].side == 0 ? 4u : 5u, res[k].city) << "side " << int(res[k].side);
  }
  EXPECT_NE(res[0].side, res[1].side);
}

}  // namespace unt_address_search_test

namespace unt_address_search_test {

// The index's runs of equal postal codes (one record a map) and its address format records.
TEST(UntMdrAddressSearch, PostalCodeRunsAndAddressFormats) {
  namespace mdr = tlx::mapbuild::mdr;
  mdr::Product_t p;
  p.mapIds = {1, 2, 3};
  p.postalCodeFlags = 0x1 | 0x4;  // 2-byte numbers, index labels
  std::vector<std::pair<uint32_t, std::string>> const codes = {
      {1, "10115"}, {1, "80331"}, {2, "80331"}, {3, "80331"}, {2, "90402"}};
  uint32_t number = 1;
  for (auto const& [map, name] : codes) {
    p.names.push_back(name);
    p.postalCodes.push_back({map, number++, p.Label(p.names.size() - 1)});
  }
  p.addressFormats = 2;
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(p)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  struct Case_t {
    uint32_t n;
    unsigned code;
    uint32_t first, count;
  } const cases[] = {{3, 0, 2, 3}, {2, 0, 2, 3}, {1, 0, 1, 1}, {5, 0, 5, 1}, {0xFFFFFFFF, 1, 0, 0}, {6, 1, 0, 0}};
  for (Case_t const& c : cases) {
    uint32_t first = 0, count = 0;
    ASSERT_EQ(c.code, mdb_mdr_find_exact_pcode_matches(wa, c.n, &first, &count)) << c.n;
    if (c.code != 0) continue;
    EXPECT_EQ(c.first, first) << c.n;
    EXPECT_EQ(c.count, count) << c.n;
  }
  // Each map's own number of the run, as the index address search asks for it.
  for (uint32_t map : {1u, 2u, 3u}) {
    uint32_t n = 0;
    ASSERT_EQ(0u, mdb_mdr_get_tmap_id_for_map(wa, map, 2, 3, &n, 3, nullptr, nullptr, nullptr));
    EXPECT_EQ(map + 1, n);
  }
  uint64_t value = 9;
  EXPECT_EQ(0u, MDB_mdr_get_addr_frmt_info(wa, 2, &value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(3u, MDB_mdr_get_addr_frmt_info(wa, 0, &value));
  EXPECT_EQ(3u, MDB_mdr_get_addr_frmt_info(wa, 3, &value));
}

}  // namespace unt_address_search_test
