// The search index's records over the writer's sample product of three maps (every record
// of every table read back as written, ranges, zones, finders, map numbers and ids), and
// the layouts the sample does not use, each over a small product or hand-made bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "MDB_MdrFile.h"
#include "MDB_MdrRecords.h"
#include "TLX_SearchIndex.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_records_test {

namespace mdr = tlx::mapbuild::mdr;
using Bytes = std::vector<uint8_t>;

// Each TEST_F gets a fixture object of its own, so the sample is built and opened afresh and
// nothing a test does to its work area reaches the next one. The product stays beside the opened
// folder as the list of expected values. Vectors count from 0 and index records from 1, so element
// i of a product table is compared with record i + 1.
class MdbMdrRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    mProduct = mdr::SampleProduct();
    // A failed ASSERT in SetUp keeps the test body from running, so a test can use Wa() without
    // checking again that the folder opened.
    ASSERT_EQ(0u, mFolder.Open(mdr::Build(mProduct)));
  }
  // The area belongs to mFolder, so the pointer is good only as long as the fixture object lives.
  MDB_mdr_work_area_type* Wa() { return &mFolder.Area(); }

  mdr::Product_t mProduct;
  unt_test::MdrFolder_t mFolder;
};

// The four tables are read in one loop because each has a record for numbers 1 to 3. For the
// country records both edges are then tried: 0 and 4 must answer 1.
TEST_F(MdbMdrRecords, CountriesStatesAndTheirLists) {
  ASSERT_EQ(3u, Wa()->cntry.cnt);
  for (uint32_t i = 0; i < 3; ++i) {
    MDB_mdr_ucountry_type c;
    ASSERT_EQ(0u, MDB_mdr_get_country(Wa(), &c, i + 1));
    EXPECT_EQ(mProduct.countries[i].map, c.map);
    EXPECT_EQ(mProduct.countries[i].number, c.number);
    EXPECT_EQ(mProduct.countries[i].label, c.lbl);
    MDB_mdr_ustate_type s;
    ASSERT_EQ(0u, MDB_mdr_get_state(Wa(), &s, i + 1));
    EXPECT_EQ(mProduct.states[i].map, s.map);
    EXPECT_EQ(mProduct.states[i].number, s.number);
    EXPECT_EQ(mProduct.states[i].country, s.country);
    EXPECT_EQ(mProduct.states[i].label, s.lbl);
    MDB_mdr_ucntry_alpha_type ca;
    ASSERT_EQ(0u, MDB_mdr_get_cntry_alpha(Wa(), &ca, i + 1));
    EXPECT_EQ(mProduct.countryLists[i].map, ca.map);
    EXPECT_EQ(mProduct.countryLists[i].mapLabel, ca.map_lbl);
    MDB_mdr_ustate_alpha_type sa;
    ASSERT_EQ(0u, MDB_mdr_get_state_alpha(Wa(), &sa, i + 1));
    EXPECT_EQ(mProduct.stateLists[i].map, sa.map);
    EXPECT_EQ(mProduct.stateLists[i].country, sa.country);
    EXPECT_EQ(mProduct.stateLists[i].mapLabel, sa.map_lbl);
  }
  MDB_mdr_ucountry_type c;
  EXPECT_EQ(1u, MDB_mdr_get_country(Wa(), &c, 0));
  EXPECT_EQ(1u, MDB_mdr_get_country(Wa(), &c, 4));
  MDB_mdr_ustate_alpha_type sa;
  EXPECT_EQ(1u, MDB_mdr_get_state_alpha(Wa(), &sa, 4));
}

// Serves country and state spellings alike through their common record type. The first state and
// the second locality are compared for countries only, so a state reader may leave them at any
// value without failing here.
void ExpectSpelling(mdr::Spelling_t const& w, MDB_mdr_uspelling_type const& r, bool country, uint32_t n) {
  EXPECT_EQ(w.list, r.list) << n;
  EXPECT_EQ(w.label, r.lbl) << n;
  // Locality and base exclude each other: a base spelling reads back its locality and base 0, an
  // alias its base and locality 0. The value the product holds for the other one is expected to be
  // lost.
  EXPECT_EQ(w.isBase ? w.locality : 0u, r.lloc) << n;
  EXPECT_EQ(w.isBase ? 0u : w.base, r.base) << n;
  EXPECT_EQ(w.cityFirst, r.city_first) << n;
  if (country) {
    EXPECT_EQ(w.stateFirst, r.state_first) << n;
  }
  EXPECT_EQ(w.accPos, r.acc_pos) << n;
  EXPECT_EQ(w.isBase, r.is_base != 0) << n;
  EXPECT_EQ(w.everyLanguage, r.every_lang != 0) << n;
  EXPECT_EQ(w.language, r.lang) << n;
  EXPECT_EQ(w.finder, r.pcode_fndr) << n;
  if (country) {
    EXPECT_EQ(w.locality2, r.lloc2) << n;
  }
  EXPECT_EQ(w.content, r.content) << n;
}

// Reads both spelling tables record by record, then checks the readers that go from an alias to
// its base and those that answer from the content bits.
TEST_F(MdbMdrRecords, SpellingsReadBackAsWritten) {
  for (uint32_t i = 0; i < mProduct.countrySpellings.size(); ++i) {
    MDB_mdr_ucntry_alpha_spl_type s;
    ASSERT_EQ(0u, MDB_mdr_get_cntry_alpha_spl(Wa(), &s, i + 1));
    ExpectSpelling(mProduct.countrySpellings[i], s, true, i + 1);
  }
  for (uint32_t i = 0; i < mProduct.stateSpellings.size(); ++i) {
    MDB_mdr_ustate_alpha_spl_type s;
    ASSERT_EQ(0u, MDB_mdr_get_state_alpha_spl(Wa(), &s, i + 1));
    ExpectSpelling(mProduct.stateSpellings[i], s, false, i + 1);
    // One address format record: the field is absent and the number 1.
    EXPECT_EQ(1u, s.adr_fmt);
  }
  // An alias reads as its base.
  MDB_mdr_ucntry_alpha_spl_type base;
  // Country spelling 2 is an alias of spelling 4, which is element 3 of the vector, so the label
  // must be that of element 3 and not of element 1.
  ASSERT_EQ(0u, mdb_mdr_get_base_cntry(Wa(), &base, 2));
  EXPECT_EQ(mProduct.countrySpellings[3].label, base.lbl);
  MDB_mdr_ustate_alpha_spl_type state;
  // The same step for states: spelling 1 leads to spelling 2, element 1 of the vector.
  ASSERT_EQ(0u, mdb_mdr_get_base_state(Wa(), &state, 1));
  EXPECT_EQ(mProduct.stateSpellings[1].label, state.lbl);
  // Content bits come from the base spelling.
  struct Case_t { uint32_t n; uint8_t city, pcode; };
  for (Case_t c : {Case_t{1, 1, 0}, {3, 1, 1}, {4, 1, 0}}) {
    // Both start at 9, a value that no case expects, so a reader that returned 0 without storing
    // its answer would be noticed.
    uint8_t city = 9, pcode = 9;
    ASSERT_EQ(0u, MDB_mdr_cntry_has_city(Wa(), c.n, &city));
    ASSERT_EQ(0u, MDB_mdr_cntry_has_pcode(Wa(), c.n, &pcode));
    EXPECT_EQ(c.city, city) << c.n;
    EXPECT_EQ(c.pcode, pcode) << c.n;
  }
  uint8_t flag = 9;
  ASSERT_EQ(0u, MDB_mdr_state_has_pcode(Wa(), 4, &flag));
  EXPECT_EQ(1, flag);
  // State spelling 1 exists, as the loop above has read it; with a null result pointer the call
  // must answer 1.
  EXPECT_EQ(1u, MDB_mdr_state_has_city(Wa(), 1, nullptr));
  EXPECT_EQ(1u, MDB_mdr_cntry_has_city(Wa(), 6, &flag));
}

TEST_F(MdbMdrRecords, IdTablesAndBitRecords) {
  // The five id readers share one signature, so one lambda takes each of them as a function
  // pointer. A failed ASSERT returns from the lambda only, and the remaining tables are still
  // checked.
  auto check = [this](unsigned (*get)(MDB_mdr_work_area_type*, uint32_t, uint32_t*), std::vector<uint32_t> const& ids) {
    for (uint32_t i = 0; i < ids.size(); ++i) {
      uint32_t id = 0;
      ASSERT_EQ(0u, get(Wa(), i + 1, &id));
      EXPECT_EQ(ids[i], id) << i;
    }
    uint32_t id = 5;
    // The number just past the end must answer 1 and also clear the id, which is why id starts at
    // 5 here. For an empty table this is record 1.
    EXPECT_EQ(1u, get(Wa(), static_cast<uint32_t>(ids.size()) + 1, &id));
    EXPECT_EQ(0u, id);
    EXPECT_EQ(1u, get(Wa(), 0, &id));
  };
  check(&MDB_mdr_get_cntry_city_id, mProduct.countryCities);
  check(&MDB_mdr_get_cntry_state_id, mProduct.countryStates);
  check(&MDB_mdr_get_state_city_id, mProduct.stateCities);
  check(&MDB_mdr_get_state_pcode_fndr_id, mProduct.stateFinders);
  check(&MDB_mdr_get_cntry_pcode_fndr_id, mProduct.countryFinders);
}

TEST_F(MdbMdrRecords, RangesOfCountriesAndStates) {
  // Country state ranges: France 1 to 1; Germany, the last with states, to the table's end.
  struct Case_t { uint32_t spelling; unsigned status; uint32_t first, last; };
  // Three cases have no range, and each has its own status: spelling 1 answers 3, the number
  // 0xFFFFFFFF answers 0 and spelling 9 answers 1. All three set both bounds to 0xFFFFFFFF; as the
  // bounds start at 0, the reader must write them even when it fails.
  for (Case_t c : {Case_t{3, 0, 1, 1}, {4, 0, 2, 3}, {1, 3, 0xFFFFFFFF, 0xFFFFFFFF},
                   {0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF}, {9, 1, 0xFFFFFFFF, 0xFFFFFFFF}}) {
    uint32_t first = 0, last = 0;
    EXPECT_EQ(c.status, mdb_mdr_get_cntry_state_range(Wa(), c.spelling, &first, &last)) << c.spelling;
    EXPECT_EQ(c.first, first) << c.spelling;
    EXPECT_EQ(c.last, last) << c.spelling;
  }
  // State spelling ranges: one state list record each; the alias spans none.
  struct Span_t { uint32_t spelling; unsigned status; uint32_t first, count; };
  // This reader gives a first record and a count, not a first and a last as the country reader
  // does: spelling 3 gives 2 and 1, which is list record 2 alone. The alias fails with 1, yet its
  // first record is still set.
  for (Span_t c : {Span_t{1, 1, 1, 0}, {2, 0, 1, 1}, {3, 0, 2, 1}, {4, 0, 3, 1}}) {
    uint32_t first = 0, count = 0;
    EXPECT_EQ(c.status, mdb_mdr_get_state_spell_range(Wa(), c.spelling, &first, &count)) << c.spelling;
    EXPECT_EQ(c.first, first);
    EXPECT_EQ(c.count, count);
  }
}

TEST_F(MdbMdrRecords, CountryListsOfSpellingsAndZones) {
  struct Case_t { uint32_t spelling; unsigned status; std::vector<uint32_t> maps; };
  // The spelling's list records are compared by their map numbers: spelling 4 has those of maps 1
  // and 2, spelling 5 those of all three. Spelling 1 answers 1 and leaves a null list with count
  // 0.
  for (Case_t const& c : {Case_t{3, 0, {3}}, {4, 0, {1, 2}}, {1, 1, {}}, {5, 0, {1, 2, 3}}}) {
    MDB_mdr_ucntry_alpha_type* list = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(c.status, mdb_mdr_get_cntry_alpha_range(Wa(), c.spelling, &list, &count)) << c.spelling;
    std::vector<uint32_t> maps;
    for (uint32_t i = 0; i < count; ++i) maps.push_back(list[i].map);
    EXPECT_EQ(c.maps, maps) << c.spelling;
    if (c.spelling == 5) {
      uint32_t first = 9, last = 9;
      // The list of spelling 5 holds maps 1, 2 and 3. Map 2 is found in it; map 7 is in none of
      // its records, and that is status 3, not the 1 of a bad record number.
      EXPECT_EQ(0u, mdb_mdr_get_tmap_cntry_ids_for_maps(Wa(), 2, list, count, &first, &last));
      EXPECT_EQ(1u, first);
      EXPECT_EQ(1u, last);
      EXPECT_EQ(3u, mdb_mdr_get_tmap_cntry_ids_for_maps(Wa(), 7, list, count, &first, &last));
    }
    // The reader allocates the list and the caller frees it with std::free. The list of the failed
    // case is null, for which free does nothing.
    std::free(list);
  }
  uint32_t pair[2] = {9, 9};
  ASSERT_EQ(0u, MDB_mdr_get_cntry_zone(Wa(), 2, pair));
  EXPECT_EQ(5u, pair[0]);
  EXPECT_EQ(3u, pair[1]);
  // The zone reader answers 3 for numbers it has no zone for, 0 included, where the record readers
  // answer 1.
  EXPECT_EQ(3u, MDB_mdr_get_cntry_zone(Wa(), 3, pair));
  EXPECT_EQ(3u, MDB_mdr_get_cntry_zone(Wa(), 0, pair));
}

TEST_F(MdbMdrRecords, CitiesReadBackAsWritten) {
  ASSERT_EQ(mProduct.cities.size(), Wa()->city.cnt);
  for (uint32_t i = 0; i < mProduct.cities.size(); ++i) {
    mdr::City_t const& w = mProduct.cities[i];
    MDB_mdr_ucity_type c;
    ASSERT_EQ(0u, MDB_mdr_get_city(Wa(), &c, i + 1));
    EXPECT_EQ(w.map, c.map) << i;
    EXPECT_EQ(w.number, c.number) << i;
    EXPECT_EQ(w.flagged, c.flagged != 0) << i;
    EXPECT_EQ(w.mapLabel, c.map_lbl) << i;
    EXPECT_EQ(w.region, c.region) << i;
    EXPECT_EQ(w.label, c.lbl) << i;
    // As with spellings, a base city keeps its locality and an alias its base, and the other field
    // reads 0.
    EXPECT_EQ(w.isBase ? w.locality : 0u, c.lloc) << i;
    EXPECT_EQ(w.isBase ? 0u : w.base, c.base) << i;
    EXPECT_EQ(w.regionSpelling, c.region_spl) << i;
    EXPECT_EQ(w.isBase, c.is_base != 0) << i;
    EXPECT_EQ(w.flag6, c.flag6 != 0) << i;
    // Only the low six bits of the value are kept, so a product value of 0x45 would read back as
    // 0x05.
    EXPECT_EQ(w.value & 0x3F, c.value) << i;
  }
  MDB_mdr_ucity_type c;
  // c has no initial value, so the "no label" mark after the refused number shows that the reader
  // sets the record even when it answers 1.
  EXPECT_EQ(1u, MDB_mdr_get_city(Wa(), &c, 11));
  EXPECT_EQ(kMdbMdrNoLabel, c.lbl);
  // The Neustadts (records 4 to 6) as one locality, ordered by map.
  struct Case_t { uint32_t map, number, first, count; uint8_t flag; };
  // The arguments 4 and 3 are the first record and the number of records to search. Map 1 owns
  // records 4 and 5, so first is 4 and count 2; map 2 owns record 6. Map 3 owns none, which is
  // still status 0: the caller must look for the number 0xFFFFFFFF to see that nothing was found.
  for (Case_t k : {Case_t{1, 5, 4, 2, 0}, {2, 3, 6, 1, 0}, {3, 0xFFFFFFFF, 0, 0, 0}}) {
    uint32_t number = 0, first = 0, count = 0;
    uint8_t flag = 9;
    ASSERT_EQ(0u, mdb_mdr_get_tmap_id_for_map(Wa(), k.map, 4, 3, &number, 1, &flag, &first, &count));
    EXPECT_EQ(k.number, number) << k.map;
    // With no match only the number and the status are checked, so nothing is promised here about
    // first, count and flag.
    if (k.number == 0xFFFFFFFF) continue;
    EXPECT_EQ(k.first, first);
    EXPECT_EQ(k.count, count);
    EXPECT_EQ(k.flag, flag);
  }
  uint32_t number = 0;
  // The sixth argument chooses the table that is searched: 1 above was cities, 3 is postal codes,
  // and 2 below is refused with status 1. The last three results are optional and may be null.
  EXPECT_EQ(0u, mdb_mdr_get_tmap_id_for_map(Wa(), 3, 5, 2, &number, 3, nullptr, nullptr, nullptr));
  EXPECT_EQ(5u, number);  // 75001, the first postal code of map 3 in that range
  EXPECT_EQ(0u, mdb_mdr_get_tmap_id_for_map(Wa(), 1, 2, 2, &number, 10, nullptr, nullptr, nullptr));
  EXPECT_EQ(1u, number);
  EXPECT_EQ(1u, mdb_mdr_get_tmap_id_for_map(Wa(), 1, 1, 1, &number, 2, nullptr, nullptr, nullptr));
}

// Compares the fields of the full layout. The street number and flags of a compact record are not
// among them, and the caller checks those itself.
void ExpectStreet(mdr::Street_t const& w, MDB_mdr_ustreet_type const& r, uint32_t i) {
  EXPECT_EQ(w.map, r.map) << i;
  EXPECT_EQ(w.mapLabel, r.map_lbl) << i;
  EXPECT_EQ(w.label, r.lbl) << i;
  EXPECT_EQ(w.byte, r.byte) << i;
  EXPECT_EQ(w.flag, r.flag != 0) << i;
  EXPECT_EQ(w.low, r.low) << i;
  EXPECT_EQ(w.high, r.high) << i;
}

// Streets and the city, state and country localities are all read into the same record type, but
// by different readers and from tables of different layouts.
TEST_F(MdbMdrRecords, StreetsAndLocalitiesReadBackAsWritten) {
  for (uint32_t i = 0; i < mProduct.streets.size(); ++i) {
    MDB_mdr_ustreet_type s;
    ASSERT_EQ(0u, MDB_mdr_get_street(Wa(), &s, i + 1));
    ExpectStreet(mProduct.streets[i], s, i);
  }
  for (uint32_t i = 0; i < mProduct.cityLocalities.size(); ++i) {
    MDB_mdr_ustreet_type s;
    ASSERT_EQ(0u, MDB_mdr_get_city_lloc(Wa(), &s, i + 1));
    ExpectStreet(mProduct.cityLocalities[i], s, i);
  }
  for (uint32_t i = 0; i < mProduct.compactStateLocalities.size(); ++i) {
    MDB_mdr_ustreet_type s;
    ASSERT_EQ(0u, MDB_mdr_get_state_lloc(Wa(), &s, i + 1));
    // The state localities of the sample are compact records, so only the street number and the
    // flags are compared.
    EXPECT_EQ(mProduct.compactStateLocalities[i].street, s.street) << i;
    EXPECT_EQ(mProduct.compactStateLocalities[i].flags, s.flags) << i;
  }
  for (uint32_t i = 0; i < mProduct.countryLocalities.size(); ++i) {
    MDB_mdr_ustreet_type s;
    ASSERT_EQ(0u, MDB_mdr_get_cntry_lloc(Wa(), &s, i + 1));
    ExpectStreet(mProduct.countryLocalities[i], s, i);
  }
  // The described-table form over the state locality table.
  mdb_mdr_tbl_type const& t = Wa()->state_lloc;
  MDB_mdr_ustreet_type s;
  // Here the caller describes the table by its offset, record size, count and flags instead of
  // leaving the choice to the reader. Record 6 is the last one, as 7 is refused below.
  ASSERT_EQ(0u, MDB_mdr_get_cntrystate_lloc(Wa(), t.ofs, t.rec_sz, t.cnt, t.flags, &s, 6));
  EXPECT_EQ(6u, s.street);
  EXPECT_EQ(1, s.flags);
  EXPECT_EQ(1u, MDB_mdr_get_street(Wa(), &s, 16));
  EXPECT_EQ(kMdbMdrNoLabel, s.lbl);
  EXPECT_EQ(1u, MDB_mdr_get_state_lloc(Wa(), &s, 7));
  uint32_t v = 7;
  // The sample's city localities are whole records, so the reader of bit-packed ones must refuse
  // them and clear v from 7 to 0. StoredFieldsUnpack has the opposite case, a bit-packed table
  // refused by the record reader.
  EXPECT_EQ(1u, MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(Wa(), &v, 0, 8, 0));
  EXPECT_EQ(0u, v);
}

TEST_F(MdbMdrRecords, FeaturesTypesAndGroups) {
  for (uint32_t i = 0; i < mProduct.features.size(); ++i) {
    mdr::Feature_t const& w = mProduct.features[i];
    MDB_mdr_ufeat_type f;
    // With false the record is given as it is stored. MDB_mdr_get_feat goes on along the next
    // numbers instead, so next could not be compared record by record through it.
    ASSERT_EQ(0u, MDB_mdr_get_feat_ex(Wa(), &f, i + 1, false));
    EXPECT_EQ(w.map, f.map) << i;
    EXPECT_EQ(w.point, f.point) << i;
    EXPECT_EQ(w.city, f.city) << i;
    EXPECT_EQ(w.label, f.lbl) << i;
    EXPECT_EQ(w.next, f.next) << i;
    EXPECT_EQ(w.further, f.further) << i;
    // A nonzero indirect is the number, from 1, of a feature label record, and the map label,
    // flags and value then come from there. With 0 they are the feature's own.
    if (w.indirect != 0) {
      mdr::FeatureLabel_t const& l = mProduct.featureLabels[w.indirect - 1];
      EXPECT_EQ(l.mapLabel, f.map_lbl) << i;
      EXPECT_EQ(l.flag7, f.flag7 != 0) << i;
      EXPECT_EQ(l.flag6, f.flag6 != 0) << i;
      EXPECT_EQ(l.value, f.value) << i;
    } else {
      EXPECT_EQ(w.mapLabel, f.map_lbl) << i;
      EXPECT_EQ(w.flag7, f.flag7 != 0) << i;
      EXPECT_EQ(w.value, f.value) << i;
    }
  }
  // The tower's French name follows to its record.
  MDB_mdr_ufeat_type f;
  ASSERT_EQ(0u, MDB_mdr_get_feat(Wa(), &f, 7));
  // Record 7 is asked for, but the label expected is that of record 4, element 3, where its chain
  // ends.
  EXPECT_EQ(mProduct.features[3].label, f.lbl);
  EXPECT_EQ(0x80000123u, f.map_lbl);
  EXPECT_EQ(1u, MDB_mdr_get_feat(Wa(), &f, 8));
  EXPECT_EQ(kMdbMdrNoLabel, f.lbl);

  struct Case_t { uint32_t feature; uint8_t type, subtype; uint32_t group; };
  // The search runs against the order of the table. Group records lie by type, 1 to 3 for 0x2C and
  // 4 to 7 for 0x2F, and each names one feature, so features 1 and 3 share type and subtype but
  // have groups 1 and 2.
  for (Case_t c : {Case_t{1, 0x2C, 1, 1}, {3, 0x2C, 1, 2}, {5, 0x2C, 2, 3}, {2, 0x2F, 4, 4}, {4, 0x2F, 5, 5},
                   {6, 0x2F, 5, 6}, {7, 0x2F, 6, 7}}) {
    uint8_t type = 0, subtype = 0;
    uint32_t group = 0;
    ASSERT_EQ(0u, MDB_mdr_get_grp_stype_for_feat_id(Wa(), c.feature, &type, &subtype, &group)) << c.feature;
    EXPECT_EQ(c.type, type) << c.feature;
    EXPECT_EQ(c.subtype, subtype) << c.feature;
    EXPECT_EQ(c.group, group) << c.feature;
  }
  MDB_mdr_feat_grp_type g;
  ASSERT_EQ(0u, MDB_mdr_get_feat_grp_rec(Wa(), &g, 3));
  EXPECT_EQ(1, g.flag);
  // The same link seen from the other side: feature 5 was found in group 3, and group record 3
  // names feature 5.
  EXPECT_EQ(5u, g.feature);
  EXPECT_EQ(1u, MDB_mdr_get_feat_grp_rec(Wa(), &g, 8));
  uint8_t type = 0, subtype = 0;
  uint32_t group = 0;
  EXPECT_EQ(1u, MDB_mdr_get_grp_stype_for_feat_id(Wa(), 8, &type, &subtype, &group));
}

TEST_F(MdbMdrRecords, PostalCodesFindersAndMaps) {
  for (uint32_t i = 0; i < mProduct.postalCodes.size(); ++i) {
    MDB_mdr_upcode_type c;
    ASSERT_EQ(0u, MDB_mdr_get_pcode(Wa(), &c, i + 1));
    EXPECT_EQ(mProduct.postalCodes[i].map, c.map);
    EXPECT_EQ(mProduct.postalCodes[i].number, c.number);
    EXPECT_EQ(mProduct.postalCodes[i].label, c.lbl);
  }
  for (uint32_t i = 0; i < mProduct.finders.size(); ++i) {
    mdr::Finder_t const& w = mProduct.finders[i];
    // Blocks are numbered from 0, unlike records, so w.block indexes the vector directly. The
    // reader joins the finder with its block and returns the map, value and region of the block in
    // the same record.
    mdr::FinderBlock_t const& b = mProduct.finderBlocks[w.block];
    MDB_mdr_upcode_fndr_type f;
    ASSERT_EQ(0u, MDB_mdr_get_pcode_fndr(Wa(), &f, i + 1));
    EXPECT_EQ(w.block, f.block);
    EXPECT_EQ(w.value, f.value);
    EXPECT_EQ(w.label, f.lbl);
    EXPECT_EQ(w.flag, f.flag != 0);
    EXPECT_EQ(b.map, f.map);
    EXPECT_EQ(b.value, f.blk_value);
    EXPECT_EQ(b.region, f.region_spl);
  }
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t id = 0, n = 0;
    ASSERT_EQ(0u, MDB_mdr_map_rnum_to_id(Wa(), i + 1, &id));
    EXPECT_EQ(mProduct.mapIds[i], id);
    ASSERT_EQ(0u, MDB_mdr_map_id_to_rnum(Wa(), id, &n));
    EXPECT_EQ(i + 1, n);
  }
  // Ids that are not in the table answer 3 with the number 0xFFFFFFFF. The other direction
  // differs: a map number past the end answers 1 with id 0.
  for (uint32_t id : {0u, 1000u, 1004u, 0xFFFFFFFFu}) {
    uint32_t n = 0;
    EXPECT_EQ(3u, MDB_mdr_map_id_to_rnum(Wa(), id, &n)) << id;
    EXPECT_EQ(0xFFFFFFFFu, n);
  }
  uint32_t id = 9;
  EXPECT_EQ(1u, MDB_mdr_map_rnum_to_id(Wa(), 4, &id));
  EXPECT_EQ(0u, id);
}

// Small products for the layouts the sample leaves out.
unsigned OpenProduct(unt_test::MdrFolder_t& folder, mdr::Product_t const& p) { return folder.Open(mdr::Build(p)); }

// With no flags a city record is only map, number and map label. The values chosen fill their one
// and three bytes, so a field read too narrow would show. What is not stored gets a default: no
// label, a base city, base 0.
TEST(MdbMdrRecordLayouts, CityTableWithFlagsZero) {
  mdr::Product_t p;
  p.mapIds = {7, 8};
  mdr::City_t c;
  c.map = 2, c.number = 0xAB, c.mapLabel = 0x123456;
  p.cities = {c};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, OpenProduct(folder, p));
  EXPECT_EQ(5u, folder.Area().city.rec_sz);  // map 1 + number 1 + label 3
  MDB_mdr_ucity_type r;
  ASSERT_EQ(0u, MDB_mdr_get_city(&folder.Area(), &r, 1));
  EXPECT_EQ(2u, r.map);
  EXPECT_EQ(0xABu, r.number);
  EXPECT_EQ(0x123456u, r.map_lbl);
  EXPECT_EQ(kMdbMdrNoLabel, r.lbl);
  EXPECT_EQ(1, r.is_base);
  EXPECT_EQ(0u, r.base);
}

TEST(MdbMdrRecordLayouts, AliasCityWithoutLocalityFieldsHasBaseZero) {
  mdr::Product_t p;
  p.mapIds = {7};
  // This flag stores whether a city is a base but adds no field for the number of its base. The 5
  // below is therefore lost, and the alias reads back with base 0.
  p.cityFlags = 0x1000;
  mdr::City_t c;
  c.isBase = false, c.base = 5;
  p.cities = {c};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, OpenProduct(folder, p));
  MDB_mdr_ucity_type r;
  ASSERT_EQ(0u, MDB_mdr_get_city(&folder.Area(), &r, 1));
  EXPECT_EQ(0, r.is_base);
  EXPECT_EQ(0u, r.base);
}

TEST(MdbMdrRecordLayouts, AliasSpellingWithBaseZeroIsItsOwnBase) {
  mdr::Product_t p;
  p.mapIds = {7};
  p.countryLists = {{1, 1, 0}};
  p.countrySpellingFlags = 0x1 | 0x2 | 0x80;
  mdr::Spelling_t s;
  s.list = 1, s.label = 0, s.isBase = false, s.base = 0, s.language = 3;
  p.countrySpellings = {s};
  p.names = {"X"};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, OpenProduct(folder, p));
  MDB_mdr_ucntry_alpha_spl_type r;
  // Base 0 names no record, so the search for the base stops at the alias and returns it with
  // status 0. is_base stays 0, and the caller can still tell that it got an alias.
  ASSERT_EQ(0u, mdb_mdr_get_base_cntry(&folder.Area(), &r, 1));
  EXPECT_EQ(0, r.is_base);
  EXPECT_EQ(3, r.lang);
  EXPECT_EQ(1u, r.list);
  // No content bytes: has cities answers 0 without reading.
  uint8_t flag = 9;
  // Number 99 is far past the only spelling and still gives status 0, because the missing content
  // field decides before the number is looked at.
  EXPECT_EQ(0u, MDB_mdr_cntry_has_city(&folder.Area(), 99, &flag));
  EXPECT_EQ(0, flag);
}

TEST(MdbMdrRecordLayouts, ZoneRecordWithoutFieldsAndAddressFormatFields) {
  mdr::Product_t p;
  p.mapIds = {7};
  p.zoneFlags = 0;
  p.zones = {{4, 5}};
  p.stateLists = {{1, 1, 1, 0}};
  p.stateSpellingFlags = 0x100;
  mdr::Spelling_t s;
  s.list = 1, s.addressFormat = 2;
  p.stateSpellings = {s};
  // The address format flag is set in all three rounds, but the field exists only when there is a
  // choice. With 0 or 1 formats the record is 1 byte and the format reads as that count; with 3 it
  // is 2 bytes and the stored 2 comes back.
  for (uint32_t formats : {0u, 1u, 3u}) {
    p.addressFormats = formats;
    unt_test::MdrFolder_t folder;
    ASSERT_EQ(0u, OpenProduct(folder, p));
    uint32_t pair[2] = {9, 9};
    // The zone 4, 5 is written without its fields, so the record exists and reads with status 0,
    // but both numbers are 0.
    ASSERT_EQ(0u, MDB_mdr_get_cntry_zone(&folder.Area(), 1, pair));
    EXPECT_EQ(0u, pair[0]);
    EXPECT_EQ(0u, pair[1]);
    MDB_mdr_ustate_alpha_spl_type r;
    ASSERT_EQ(0u, MDB_mdr_get_state_alpha_spl(&folder.Area(), &r, 1));
    EXPECT_EQ(formats == 0 ? 0u : (formats == 1 ? 1u : 2u), r.adr_fmt) << formats;
    EXPECT_EQ(formats == 3 ? 2u : 1u, folder.Area().state_spl.rec_sz);
  }
}

TEST(MdbMdrRecordLayouts, FourBytePointIdsAndLabels) {
  mdr::Product_t p;
  p.mapIds = {7};
  p.featureFlags = 0x100 | 0x200;
  mdr::Feature_t f;
  // The id is 0x12348ABC and needs all four bytes: a 3-byte id has one byte for the index, as in
  // the hand-made records below, and could not hold 0x8ABC.
  f.point = 0x1234 << 16 | 0x8000 | 0xABC;  // subdivision 0x1234, bit 15, point index 0xABC
  f.mapLabel = 0x80ABCDEF;
  p.features = {f};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, OpenProduct(folder, p));
  MDB_mdr_ufeat_type r;
  ASSERT_EQ(0u, MDB_mdr_get_feat(&folder.Area(), &r, 1));
  EXPECT_EQ(0x1234u << 16 | 0x8000 | 0xABC, r.point);
  EXPECT_EQ(0x80ABCDEFu, r.map_lbl);
  EXPECT_EQ(kMdbMdrNoLabel, r.lbl);
  EXPECT_EQ(1, r.flag7);
  EXPECT_EQ(1, r.flag6);
}

// Hand-made records: the stored bytes, then what the readers make of them.
TEST(MdbMdrRecordLayouts, StoredFieldsUnpack) {
  mdr::File_t f;
  f.headerLength = 554;
  mdr::Table_t maps;
  // A single map keeps map numbers one byte wide, which the feature and street bytes below rely
  // on: each of their records starts with map 1.
  maps.data = {1, 0, 0, 0}, maps.recSize = 4;
  f.tables[29] = maps;
  // Feature: map 1; point id 05 34 12 (index 5, subdivision 0x1234); label 0xC00005 (bit 23
  // moves to 31, bit 22 marks label record 5 with flags 0x800); then a second, direct one
  // with label 0x800010.
  mdr::Table_t feats;
  feats.data = {1, 0x05, 0x34, 0x12, 0x05, 0x00, 0xC0, 1, 0x01, 0x00, 0x00, 0x10, 0x00, 0x80};
  feats.recSize = 7, feats.flags = 0x800;
  f.tables[167] = feats;
  mdr::Table_t labels;
  // Each label record is a 3-byte label and a flag byte. The five flag bytes differ, so reading a
  // neighbour of record 5 would give another value.
  labels.data = {1, 0, 0x80, 0x41, 2, 0, 0x80, 0x42, 3, 0, 0x80, 0x43, 4, 0, 0x80, 0x44, 5, 0, 0x80, 0x45};
  labels.recSize = 4;
  f.tables[498] = labels;
  // City locality: bit-packed (both flags), 32-bit fields from bit 4 of the table.
  mdr::Table_t loc;
  loc.data = {0xF0, 0x21, 0x43, 0x65, 0x87, 0x09, 0, 0, 0, 0};
  loc.recSize = 1, loc.flags = 0x20000 | 0x40000;
  f.tables[286] = loc;
  // State locality, compact with both flags: 0b101 is flags 0b01 and street 1.
  mdr::Table_t state;
  state.data = {0x05, 0x00}, state.recSize = 2, state.flags = 0x1000 | 0x10000 | 0x20000;
  f.tables[300] = state;
  // Street: map, label, a 1-byte combined field with k = 3: 0b1011'0111 is flag 1, low 3
  // bits 0b011, the rest 0b1011.
  mdr::Table_t street;
  street.data = {1, 0, 0, 0, 0xB7}, street.recSize = 5, street.flags = (1u << 6) | (3u << 9);
  f.tables[113] = street;
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(f)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  MDB_mdr_ufeat_type r;
  ASSERT_EQ(0u, MDB_mdr_get_feat(wa, &r, 1));
  EXPECT_EQ(0x12340005u, r.point);
  EXPECT_EQ(0x80000005u, r.map_lbl);  // from label record 5: 05 00 80
  EXPECT_EQ(0, r.flag7);
  EXPECT_EQ(1, r.flag6);
  // The flag byte of label record 5 is 0x45, or 0b0100'0101: bit 7 is clear, bit 6 is set, and the
  // low bits are 5.
  EXPECT_EQ(5, r.value);
  ASSERT_EQ(0u, MDB_mdr_get_feat(wa, &r, 2));
  // The stored label 0x800010 has bit 22 clear, so it is used directly, and its bit 23 moves to
  // bit 31, which gives 0x80000010.
  EXPECT_EQ(0x80000010u, r.map_lbl);
  EXPECT_EQ(0x00000001u, r.point);
  uint32_t whole = 0;
  struct Case_t { uint32_t p, b, i, value; };
  // Field i of b bits starts at bit 8 * p + b * i, counted from the lowest bit of the first byte.
  // {0, 4, 1} starts at bit 4 and takes the upper half of 0xF0, 0xF; {0, 16, 1} starts at bit 16
  // and takes the bytes 43 65, 0x6543; {1, 32, 0} skips one byte and takes 21 43 65 87.
  for (Case_t c : {Case_t{0, 32, 0, 0x654321F0}, {1, 32, 0, 0x87654321}, {0, 4, 1, 0xF}, {0, 8, 1, 0x21},
                   {0, 16, 1, 0x6543}}) {
    ASSERT_EQ(0u, MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &whole, c.p, c.b, c.i));
    EXPECT_EQ(c.value, whole) << c.p << " " << c.b << " " << c.i;
  }
  // The result has 32 bits, so a width of 33 is refused.
  EXPECT_EQ(1u, MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &whole, 0, 33, 0));
  MDB_mdr_ustreet_type s;
  EXPECT_EQ(1u, MDB_mdr_get_city_lloc(wa, &s, 1));
  ASSERT_EQ(0u, MDB_mdr_get_state_lloc(wa, &s, 1));
  EXPECT_EQ(1, s.flags);
  EXPECT_EQ(1u, s.street);
  ASSERT_EQ(0u, MDB_mdr_get_street(wa, &s, 1));
  // The combined byte unpacks from its lowest bit: 0xB7 & 1 is the flag 1, the remaining 0x5B
  // gives low as 0x5B & 7 = 3 and high as 0x5B >> 3 = 0xB.
  EXPECT_EQ(1, s.flag);
  EXPECT_EQ(3u, s.low);
  EXPECT_EQ(0xBu, s.high);
}

// Bit fields that start inside a byte: a 31-bit field of the bit-packed city locality index
// spanning five bytes, and a finder's 32-bit index label at bit 9.
TEST(MdbMdrRecordLayouts, BitFieldsOffAByteBoundaryAreReadWhole) {
  mdr::File_t f;
  f.headerLength = 772;
  mdr::Table_t loc;
  // Index 1 starts at bit 7 of byte 3, and 7 + 31 is 38 bits, more than one 32-bit word holds.
  // Index 0 is all ones, so any of its bits left in index 1 would spoil the even value 0x12345678.
  uint64_t const fields = uint64_t{0x12345678} << 31 | 0x7FFFFFFF;  // index 0, then index 1 at bit 31
  for (unsigned i = 0; i < 8; ++i) loc.data.push_back(static_cast<uint8_t>(fields >> (8 * i)));
  loc.recSize = 1, loc.flags = 0x20000 | 0x40000;
  f.tables[286] = loc;
  // A label area of 16 MiB (its descriptor only) makes index labels 4 bytes wide.
  mdr::Table_t labels;
  labels.data = {0};
  // The size in the descriptor is set apart from the single data byte. 0x1000000 is the first size
  // that three bytes cannot express.
  labels.size = 0x1000000;
  f.tables[223] = labels;
  // One block (a 1-bit block index), 8-bit value 0xA5, 32-bit label 0xDEADBEEF, flag 1.
  uint64_t const finder = uint64_t{0} | uint64_t{0xA5} << 1 | uint64_t{0xDEADBEEF} << 9 | uint64_t{1} << 41;
  mdr::Table_t finders;
  for (unsigned i = 0; i < 6; ++i) finders.data.push_back(static_cast<uint8_t>(finder >> (8 * i)));
  // Finder and block tables give record size and table size in bits: 42 bits are one record, and
  // the last six bits of the six data bytes are unused.
  finders.recSize = 42, finders.size = 42, finders.flags = 0x3;
  f.tables[512] = finders;
  // The block: map 1 of one map (1 bit), a 1-bit value, no region bits.
  mdr::Table_t blocks;
  // 0x3 is both fields set: bit 0 is map 1 and bit 1 the value 1.
  blocks.data = {0x3};
  blocks.recSize = 2, blocks.size = 2;
  f.tables[526] = blocks;
  mdr::Table_t maps;
  maps.data = {9, 0, 0, 0}, maps.recSize = 4;
  f.tables[29] = maps;
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(f)));
  ASSERT_EQ(4, folder.Area().lbl_sz);
  uint32_t v = 0;
  ASSERT_EQ(0u, MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(&folder.Area(), &v, 0, 31, 1));
  EXPECT_EQ(0x12345678u, v);
  ASSERT_EQ(0u, MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(&folder.Area(), &v, 0, 31, 0));
  EXPECT_EQ(0x7FFFFFFFu, v);
  MDB_mdr_upcode_fndr_type r;
  ASSERT_EQ(0u, MDB_mdr_get_pcode_fndr(&folder.Area(), &r, 1));
  EXPECT_EQ(0u, r.block);
  EXPECT_EQ(0xA5, r.value);
  EXPECT_EQ(0xDEADBEEFu, r.lbl);
  EXPECT_EQ(1, r.flag);
  EXPECT_EQ(1u, r.map);
  EXPECT_EQ(1u, r.blk_value);
}

TEST(MdbMdrRecordLayouts, MapIdAboveEveryIdReadsNoFurtherThanTheLastRecord) {
  // The map table is the last thing in the file: a read past it would fail with 1.
  mdr::File_t f;
  f.headerLength = 43;
  mdr::Table_t maps;
  for (uint32_t id : {10u, 20u, 30u}) {
    for (unsigned i = 0; i < 4; ++i) maps.data.push_back(static_cast<uint8_t>(id >> (8 * i)));
  }
  maps.recSize = 4;
  f.tables[29] = maps;
  Bytes const b = mdr::Build(f);
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(b));
  // The test rests on this: three 4-byte records end exactly at the end of the file, so a read of
  // a fourth could not succeed.
  ASSERT_EQ(b.size(), folder.Area().map.ofs + 12u);
  // 31 and 0xFFFFFFFF lie above every id, 5 below and 15 between two. All must answer 3, not
  // found; a search that went on to a fourth record would answer 1 instead.
  for (uint32_t id : {31u, 0xFFFFFFFFu, 5u, 15u}) {
    uint32_t n = 0;
    EXPECT_EQ(3u, MDB_mdr_map_id_to_rnum(&folder.Area(), id, &n)) << id;
    EXPECT_EQ(0xFFFFFFFFu, n);
  }
  uint32_t n = 0;
  EXPECT_EQ(0u, MDB_mdr_map_id_to_rnum(&folder.Area(), 30, &n));
  EXPECT_EQ(3u, n);
}

// Found by fuzzing: a country list table whose descriptor claims billions of records made
// the list array of a spelling as large; the records must lie in the file.
TEST(MdbMdrRecordLayouts, CountryListArrayNeedsItsRecordsInTheFile) {
  mdr::Product_t p;
  p.mapIds = {7};
  p.countryLists = {{1, 1, 0}};
  p.countrySpellingFlags = 0x1;
  mdr::Spelling_t s;
  s.list = 1;
  p.countrySpellings = {s};
  p.names = {"X"};
  // Layout gives the tables before they become bytes, so the same file can be built twice, first
  // as it is and then with only the size of one descriptor changed.
  mdr::File_t f = mdr::Layout(p);
  unt_test::MdrFolder_t sound;
  ASSERT_EQ(0u, sound.Open(mdr::Build(f)));
  MDB_mdr_ucntry_alpha_type* list = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(0u, mdb_mdr_get_cntry_alpha_range(&sound.Area(), 1, &list, &count));
  EXPECT_EQ(1u, count);
  std::free(list);
  f.tables[342].size = 0xFFFFFFF0;  // about 800 million 5-byte records
  unt_test::MdrFolder_t claimed;
  ASSERT_EQ(0u, claimed.Open(mdr::Build(f)));
  ASSERT_GT(claimed.Area().cntry_alpha.cnt, 100000000u);
  // list still holds the freed pointer and count still 1 from the call before, so the null and the
  // 0 below must come from this call. A caller may therefore free the list after a failure too.
  EXPECT_EQ(1u, mdb_mdr_get_cntry_alpha_range(&claimed.Area(), 1, &list, &count));
  EXPECT_EQ(nullptr, list);
  EXPECT_EQ(0u, count);
}

// Found by fuzzing: a feature whose next feature is itself, in a table that claims billions
// of records, kept the reader going round; a chain ends after the records the file holds.
TEST(MdbMdrRecordLayouts, FeatureChainThatTurnsInACircle) {
  mdr::Product_t p;
  p.mapIds = {7};
  p.featureFlags = 1u << 14;
  mdr::Feature_t a, b;
  // Record 1 leads to 2 and 2 back to 1, so the chain has no end of its own. The claimed count is
  // no useful limit either, as it would allow more than 100 million steps.
  a.next = 2, b.next = 1;
  p.features = {a, b};
  mdr::File_t f = mdr::Layout(p);
  f.tables[167].size = 0xFFFFFFF0;
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(f)));
  ASSERT_GT(folder.Area().feat.cnt, 100000000u);
  MDB_mdr_ufeat_type r;
  EXPECT_EQ(1u, MDB_mdr_get_feat(&folder.Area(), &r, 1));
  // The records themselves are readable: without following the chain, record 1 is returned with
  // its next number 2. Only following the circle fails.
  ASSERT_EQ(0u, MDB_mdr_get_feat_ex(&folder.Area(), &r, 1, false));
  EXPECT_EQ(2u, r.next);
}

TEST(MdbMdrRecordLayouts, FinderTableWithoutBlocks) {
  mdr::Product_t p;
  p.mapIds = {7};
  p.finders = {{0, 1}, {0, 2}};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, OpenProduct(folder, p));
  // The table opens and counts its two finders; only the reads fail. Each finder takes its map,
  // value and region from a block, and there is none to take them from.
  ASSERT_EQ(2u, folder.Area().pcode_fndr.cnt);
  for (uint32_t n : {1u, 2u}) {
    MDB_mdr_upcode_fndr_type r;
    EXPECT_EQ(1u, MDB_mdr_get_pcode_fndr(&folder.Area(), &r, n));
  }
}

}  // namespace unt_mdr_records_test
