// The city and street readers decode a record by the field layout they keep in the work area;
// the general readers lay the fields out by the table's flags on every call. Both must give
// the same status and fields for every record: over the writer's indexes with every flag
// combination it makes, and over table descriptors changed by hand between reads (flags,
// widths and counts the writer does not combine), read from the blocks and without them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "MDB_MdrFile.h"
#include "MDB_MdrRecords.h"
#include "TLX_SearchIndex.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_prepared_records_test {

namespace mdr = tlx::mapbuild::mdr;

::testing::AssertionResult SameCity(MDB_mdr_work_area_type* wa, uint32_t n) {
  MDB_mdr_ucity_type a, g;
  unsigned const s = MDB_mdr_get_city(wa, &a, n);
  unsigned const t = mdb_mdr_get_city_by_flags(wa, &g, n);
  bool const same = s == t && a.map == g.map && a.number == g.number && a.map_lbl == g.map_lbl &&
                    a.region == g.region && a.lbl == g.lbl && a.flagged == g.flagged && a.lloc == g.lloc &&
                    a.lloc_pos == g.lloc_pos && a.region_spl == g.region_spl && a.base == g.base &&
                    a.is_base == g.is_base && a.flag6 == g.flag6 && a.value == g.value && a.adr_fmt == g.adr_fmt;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "city " << n << " flags 0x" << std::hex << wa->city.flags << std::dec
                                       << ": status " << s << "/" << t << ", number " << a.number << "/" << g.number
                                       << ", lbl " << a.lbl << "/" << g.lbl << ", lloc " << a.lloc << "/" << g.lloc
                                       << ", base " << a.base << "/" << g.base << ", adr " << a.adr_fmt << "/"
                                       << g.adr_fmt;
}

::testing::AssertionResult SameStreet(MDB_mdr_work_area_type* wa, uint32_t n) {
  MDB_mdr_ustreet_type a, g;
  unsigned const s = MDB_mdr_get_street(wa, &a, n);
  unsigned const t = mdb_mdr_get_street_by_flags(wa, &g, n);
  bool const same = s == t && a.map == g.map && a.map_lbl == g.map_lbl && a.lbl == g.lbl && a.byte == g.byte &&
                    a.flag == g.flag && a.low == g.low && a.high == g.high && a.flags == g.flags &&
                    a.street == g.street;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "street " << n << " flags 0x" << std::hex << wa->street.flags << std::dec
                                       << ": status " << s << "/" << t << ", map " << a.map << "/" << g.map
                                       << ", lbl " << a.lbl << "/" << g.lbl << ", low " << a.low << "/" << g.low
                                       << ", high " << a.high << "/" << g.high;
}

// Every record, 0 and one past the last; with the blocks and by the plain read.
void CompareAll(MDB_mdr_work_area_type* wa) {
  for (bool blocks : {true, false}) {
    mdb_file_type const file = wa->read_buf.file;
    if (!blocks) wa->read_buf.file = nullptr;
    for (uint32_t n = 0; n <= wa->city.cnt + 1; ++n) ASSERT_TRUE(SameCity(wa, n));
    for (uint32_t n = 0; n <= wa->street.cnt + 1; ++n) ASSERT_TRUE(SameStreet(wa, n));
    wa->read_buf.file = file;
  }
}

// Records with every field random: widths beyond a field's are cut by the writer.
mdr::Product_t RandomProduct(std::mt19937& rng, uint32_t maps, uint32_t cities, uint32_t streets) {
  mdr::Product_t p;
  for (uint32_t i = 0; i < maps; ++i) p.mapIds.push_back(100 + i);
  auto r = [&] { return static_cast<uint32_t>(rng()); };
  for (uint32_t i = 0; i < cities; ++i) {
    mdr::City_t c;
    c.map = r(), c.number = r(), c.mapLabel = r(), c.region = r(), c.label = r(), c.flagged = r() & 1;
    c.locality = r(), c.localityPos = r(), c.regionSpelling = r(), c.base = r();
    c.isBase = r() & 1, c.flag6 = r() & 1, c.value = static_cast<uint8_t>(r()), c.addressFormat = r();
    p.cities.push_back(c);
  }
  for (uint32_t i = 0; i < streets; ++i) {
    mdr::Street_t s;
    s.map = r(), s.mapLabel = r(), s.label = r(), s.byte = static_cast<uint8_t>(r()), s.flag = r() & 1;
    s.low = r(), s.high = r();
    p.streets.push_back(s);
  }
  return p;
}

TEST(MdbMdrPreparedRecords, EveryFlagCombinationOfTheWriter) {
  std::mt19937 rng(123);
  // The city fields' flags: number width (bits 0-1), region, label, locality number,
  // flagged number, region spelling, locality position, base byte, address format.
  uint32_t const cityBits[] = {0x4, 0x8, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};
  int tables = 0;
  for (uint32_t combo = 0; combo < 256; ++combo) {
    uint32_t cityFlags = combo & 3;  // with the number widths cycling over the combinations
    for (unsigned b = 0; b < 8; ++b) {
      if ((combo >> b) & 1) cityFlags |= cityBits[b];
    }
    cityFlags = (cityFlags & ~3u) | ((combo / 7) & 3);
    // Streets: label, byte, combined bytes 0 to 7 and its low part's bits.
    uint32_t const bytes = combo & 7, k = (combo * 5) % 32;
    uint32_t const streetFlags = ((combo >> 3) & 1) | (((combo >> 4) & 1) << 5) | (bytes << 6) | (k << 9);
    mdr::Product_t p = RandomProduct(rng, combo % 5 == 0 ? 300 : 3, 40 + combo % 60, 40 + combo % 70);
    p.cityFlags = cityFlags;
    p.streetFlags = streetFlags;
    p.addressFormats = combo % 3 == 0 ? 1 : combo % 3 == 1 ? 2 : 300;
    unt_test::MdrFolder_t folder;
    ASSERT_EQ(0u, folder.Open(mdr::Build(p))) << combo;
    MDB_mdr_work_area_type* wa = &folder.Area();
    ASSERT_EQ(p.cities.size(), wa->city.cnt);
    ASSERT_EQ(p.streets.size(), wa->street.cnt);
    SCOPED_TRACE(combo);
    CompareAll(wa);
    if (HasFatalFailure()) return;
    ++tables;
  }
  EXPECT_EQ(256, tables);
}

// One index of long random records, its descriptors then changed by hand between reads: the
// kept layout must follow every value it depends on.
TEST(MdbMdrPreparedRecords, TableDescriptorsChangedByHand) {
  std::mt19937 rng(7);
  mdr::Product_t p = RandomProduct(rng, 3, 700, 700);
  p.cityFlags = 0x3 | 0x4 | 0x8 | 0x100 | 0x400 | 0x1000 | 0x2000;
  p.streetFlags = 0x1 | 0x20 | (7u << 6) | (3u << 9);
  p.addressFormats = 70000;
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(p)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  // Taken after a first read, so that the kept layouts are those of the opened descriptors
  // and each case below changes only what it names.
  ASSERT_TRUE(SameCity(wa, 1));
  ASSERT_TRUE(SameStreet(wa, 1));
  MDB_mdr_work_area_type const opened = *wa;
  uint32_t const fileSize = wa->read_buf.size;
  auto const check = [&](char const* what) {
    SCOPED_TRACE(what);
    for (int i = 0; i < 40; ++i) {
      uint32_t const n = rng() % (wa->city.cnt + 2);
      ASSERT_TRUE(SameCity(wa, n));
      ASSERT_TRUE(SameStreet(wa, rng() % (wa->street.cnt + 2)));
    }
  };
  // Every city flag word of the 14 bits the readers look at, and the street flags' bits.
  for (uint32_t f = 0; f < 0x4000; ++f) {
    wa->city.flags = f;
    wa->street.flags = (f & 0x21) | ((f >> 2) & 0x1FC0) | (f & 0x3E00);
    for (uint32_t n : {1u, 2u, 255u, 700u}) {
      ASSERT_TRUE(SameCity(wa, n));
      ASSERT_TRUE(SameStreet(wa, n));
    }
  }
  *wa = opened;
  check("as opened");
  struct Case_t {
    char const* what;
    uint8_t mapWidth, labelWidth;
    uint32_t cities, cityLocalities, cityLocalityBytes, stateSpellings, countrySpellings, addressFormats;
  };
  Case_t const cases[] = {
      {"map numbers of 2 bytes", 2, 3, 700, 0, 0, 0, 0, 70000},
      {"labels of 4 bytes", 1, 4, 700, 0, 0, 0, 0, 70000},
      {"map numbers of 4 bytes, labels of 4", 4, 4, 700, 0, 0, 0, 0, 70000},
      {"more localities than cities", 1, 3, 700, 70000, 0, 0, 0, 70000},
      {"locality positions of 3 bytes", 1, 3, 700, 0, 0x10000, 0, 0, 70000},
      {"country spellings when no state has one", 1, 3, 700, 0, 0, 0, 300, 70000},
      {"state spellings before the countries'", 1, 3, 700, 0, 0, 0x1000000, 3, 70000},
      {"one address format", 1, 3, 700, 0, 0, 0, 0, 1},
      {"no address format", 1, 3, 700, 0, 0, 0, 0, 0},
      {"a city count of 3 bytes", 1, 3, 0x10000, 0, 0, 0, 0, 70000},
      {"labels wider than a field can be", 1, 9, 700, 0, 0, 0, 0, 70000},
      {"map numbers wider than a field can be", 12, 3, 700, 0, 0, 0, 0, 70000},
  };
  for (Case_t const& c : cases) {
    for (uint32_t flags : {opened.city.flags, opened.city.flags ^ 0x900u, 0x200u | 0x800u | 0x1000u, 0x2400u}) {
      *wa = opened;
      wa->map_rnum_sz = c.mapWidth, wa->lbl_sz = c.labelWidth;
      wa->city.flags = flags;
      wa->city.cnt = c.cities;
      wa->city_lloc.cnt = c.cityLocalities, wa->city_lloc.sz = c.cityLocalityBytes;
      wa->state_spl.cnt = c.stateSpellings, wa->cntry_spl.cnt = c.countrySpellings;
      wa->adr_fmt.cnt = c.addressFormats;
      check(c.what);
      if (HasFatalFailure()) return;
    }
  }
  // Records that run past the file's end, and a record size that puts records across the
  // blocks' ends at every place.
  *wa = opened;
  wa->city.cnt = wa->street.cnt = fileSize;
  for (mdb_mdr_tbl_type const* t : {&wa->city, &wa->street}) {
    uint32_t const last = (fileSize - t->ofs) / t->rec_sz;  // the last record that starts in the file
    for (uint32_t n = last - 2; n < last + 3; ++n) {
      ASSERT_TRUE(SameCity(wa, n));
      ASSERT_TRUE(SameStreet(wa, n));
    }
  }
  *wa = opened;
  for (uint32_t recSize : {1u, 7u, 13u, 31u}) {
    wa->city.rec_sz = wa->street.rec_sz = recSize;
    for (uint32_t n = 1; n <= 700; ++n) {
      ASSERT_TRUE(SameCity(wa, n));
      ASSERT_TRUE(SameStreet(wa, n));
    }
  }
}

}  // namespace unt_mdr_prepared_records_test
