// Marine class fields, lights with their flashes and sectors, navaids, text entities and
// chart metadata, read from bytes placed in built tiles: the worked cases as hand-assembled
// bytes, the builder's sample read back whole, and damaged data that must end in status codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "MDB_ChartMeta.h"
#include "MDB_Areas.h"
#include "MDB_Fields.h"
#include "MDB_Geometry.h"
#include "MDB_Marine.h"
#include "MDB_TextEntities.h"
#include "TLX_MapMarine.h"
#include "TLX_MapTileFolder.h"

namespace unt_marine_test {

using namespace tlx::mapbuild;

// What the readers put in a reference field that the data doesn't carry.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Hand-assembled RGN pieces.
Bytes const kDepth = {0x45};                          // c: metres, value 5, no data
// The ninth bits sit in the first byte, so 0x34 and 0x12 become 0x134 and 0x112.
Bytes const kRange = {0xA7, 0x34, 0x12};              // two bytes, range, both ninth bits set
// 0x09 is a length, 4 * 2 + 1, for the four bytes behind it. 0x6A packs the colour in its top
// three bits and the range in the low five: 3 << 5 | 10.
Bytes const kLightAllRound = {0xE0, 0x09, 0x00, 0x00, 0x00, 0x6A};  // colour 3, range 10
// Sector list (v bit 11): 900 colour 1 range 5, then 1800 (last) colour 2 range 7.
Bytes const kLightSectors = {0xE0, 0x13, 0x00, 0x08, 0x00, 0x84, 0x13, 0x05, 0x08, 0xA7, 0x07};
// 0x3F fills the low six bits, so the next byte is added: 63 + 16 = 79. In 0x45 the low six bits
// are 5 and the top two are 1, which means one repeat.
Bytes const kPhases = {0x3F, 0x10, 0x45};
// Navaid: length 10, flags bit 9 (a text), "ABCDEF" with bit 7 on all but the last byte.
Bytes const kNavaidText = {0x15, 0x00, 0x02, 0x00, 0x00, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0x46};
// A text-entity list: count size 2, count 2; "Hi" (kind 1) and ten bytes (kind 2).
Bytes const kEntities = {0x01, 0x02, 0x00, 0x09, 0x01, 0x00, 'H', 'i', 0x19, 0x02, 0x00,
                         '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// Gives a zeroed table of the given size with the bytes laid in at one offset. The copy isn't
// bounded, so at plus the number of bytes must not exceed size.
Bytes ChartBytes(uint32_t size, uint32_t at, Bytes const& bytes) {
  Bytes table(size, 0);
  std::copy(bytes.begin(), bytes.end(), table.begin() + at);
  return table;
}

// Two tiles: one with the RGN pieces, the text table and a chart table of 100 bytes in
// 30-byte records; one whose 46-byte chart record holds a coordinate and a date.
struct Fixture_t {
  TileFolder_t a, b;
  // Indexed in the order of the pieces list in the constructor; the cases use these indexes as
  // literals, so a new piece belongs at the end.
  std::vector<uint32_t> at;  // RGN positions of the pieces
  uint32_t textOffset = 0;

  Fixture_t() {
    std::vector<Bytes> const pieces = {kDepth, kRange, kLightAllRound, kLightSectors, kPhases, kNavaidText};
    MarineTile_t m = MarineTile({kEntities}, 0, 0, {}, 0, pieces);
    // 100 bytes hold three whole records of 30; the 10 bytes left over must not count as a fourth.
    m.tile.lblTables[14] = {100, 30, 0, Bytes(100, 0)};
    uint32_t base = 0;
    // EXPECT is used because a constructor can't contain a fatal ASSERT. Build also fills base,
    // which the loop below needs to turn the pieces' relative offsets into positions.
    EXPECT_EQ(a.Open(m.Build(&base)), MDB_OK);
    for (uint32_t p : m.rgnAt) at.push_back(base + p);
    textOffset = m.textOffsets[0];
    MarineTile_t n = MarineTile({}, 0, 0, {}, 0, {});
    // Coordinate 1 (offset 7) 0x800000, date 1 (offset 35) 0x37E3.
    n.tile.lblTables[14] = {46, 46, 0, ChartBytes(46, 7, {0x00, 0x00, 0x80})};
    // The date is stored low byte first. The low 12 bits of 0x37E3 are 0x7E3 = 2019 and the top
    // four are the month, 3; no day is stored, and it reads as 1.
    n.tile.lblTables[14].data[35] = 0xE3, n.tile.lblTables[14].data[36] = 0x37;
    EXPECT_EQ(b.Open(n.Build()), MDB_OK);
  }

  MDB_aux_info_tag_type Class(unsigned piece, uint8_t kind, uint16_t type, uint8_t subtype, unsigned* status) {
    MDB_aux_info_tag_type aux;
    // A copy, because the reader moves the position past the fields it has read and the cases
    // share the fixture.
    uint32_t pos = at[piece];
    *status = mdb_get_class_flds(&a.Area(), kind, type, subtype, &pos, &aux);
    return aux;
  }
};

using Values = std::vector<int64_t>;

TextEntity_t Plain(uint8_t kind, std::string const& text) {
  TextEntity_t e;
  e.kind = kind, e.text = text;
  return e;
}

TEST(UntMarine, WorkedCases) {
  Fixture_t f;
  struct Case_t {
    char const* name;
    // Returns the status codes and fields in one list, so a single comparison checks a case. In
    // the expected lists 0 is MDB_OK and 3 is MDB_NONE, the ordinary end of a walk.
    std::function<Values(Fixture_t&)> read;
    Values expected;
  };
  // Shared by reference among the lambdas. Each one that reports it first has it overwritten
  // through Class, so no status carries over from an earlier case.
  unsigned s = 0;
  Case_t const cases[] = {
      {"depth class c 0x45: unit 2, value 5",
       [&s](Fixture_t& x) {
         MDB_aux_info_tag_type aux = x.Class(0, kMdbClassKindArea, 0x83, 2, &s);
         return Values{s, aux.aux_class, aux.data.depth.dh_unit, aux.data.depth.dh_value};
       },
       {0, 2, 2, 5}},
      {"range bytes 0x34 0x12: 0x134 to 0x112",
       [&s](Fixture_t& x) {
         // The lower bound arrives in dh_value and the upper in dh_max; the data may hold them in
         // falling order, as here, and the reader doesn't swap them.
         MDB_aux_info_tag_type aux = x.Class(1, kMdbClassKindArea, 0x83, 3, &s);
         return Values{s, aux.aux_class, aux.data.depth.dh_value, aux.data.depth.dh_max};
       },
       {0, 13, 0x134, 0x112}},
      {"a light without a sector list: one sector 0 to 3600, then 3",
       [&s](Fixture_t& x) {
         MDB_aux_info_tag_type aux = x.Class(2, kMdbClassKindPoint, 0x101, 0, &s);
         MDB_light_sctr_sws_type w;
         MDB_light_sctr_type sc;
         Values v{s, MDB_get_1st_light_sctr(&x.a.Area(), &aux, &w, &sc)};
         v.insert(v.end(), {sc.sctr_start, sc.sctr_end, sc.sctr_colour, sc.sctr_range});
         v.push_back(MDB_get_nxt_light_sctr(&x.a.Area(), &w, &sc));
         return v;
       },
       {0, 0, 0, 3600, 3, 10, 3}},
      {"raw sectors 900, 1800: 900-1800, then 1800-900",
       [&s](Fixture_t& x) {
         MDB_aux_info_tag_type aux = x.Class(3, kMdbClassKindPoint, 0x101, 0, &s);
         MDB_light_sctr_sws_type w;
         MDB_light_sctr_type sc;
         // The sector fields may follow the call in the same braces because a braced list is
         // evaluated from left to right. As arguments of an ordinary function call they could be
         // read before sc is filled.
         Values v{s, MDB_get_1st_light_sctr(&x.a.Area(), &aux, &w, &sc), sc.sctr_start, sc.sctr_end, sc.sctr_colour,
                  sc.sctr_range};
         // A sector stores only its start. Its end is the next one's start, and the last one
         // closes the circle at the first: 1800 to 900.
         v.push_back(MDB_get_nxt_light_sctr(&x.a.Area(), &w, &sc));
         v.insert(v.end(), {sc.sctr_start, sc.sctr_end, sc.sctr_colour, sc.sctr_range});
         v.push_back(MDB_get_nxt_light_sctr(&x.a.Area(), &w, &sc));
         return v;
       },
       {0, 0, 900, 1800, 1, 5, 0, 1800, 900, 2, 7, 3}},
      {"phase 0x3F 0x10 gives 79; 0x45 gives 5 twice",
       [](Fixture_t& x) {
         uint32_t cursor = x.at[4];
         // saved and repeats carry a repeated value from one call to the next, so they must start
         // at 0 and stay with the same cursor.
         uint16_t saved = 0, value = 0;
         uint8_t repeats = 0;
         Values v;
         for (int i = 0; i < 3; ++i) {
           v.push_back(get_phase_field(&x.a.Area(), &cursor, &saved, &repeats, &value));
           v.push_back(value);
         }
         // Three values came out of three bytes: two for 79 and one for both fives, so the last
         // call moved the cursor no further.
         v.push_back(cursor - x.at[4]);
         return v;
       },
       {0, 79, 0, 5, 0, 5, 3}},
      {"a navaid text of 6 characters keeps 3",
       [](Fixture_t& x) {
         MDB_lcl_navaid_type nv;
         Values v{MDB_get_lcl_navaid(&x.a.Area(), x.at[5], &nv)};
         // nv_text has four chars, so this also checks the terminating zero after the three kept
         // letters.
         for (char ch : nv.nv_text) v.push_back(ch);
         v.push_back(nv.nv_ref_a == kNone);
         return v;
       },
       {0, 'A', 'B', 'C', 0, 1}},
      {"a list 0x01, 0x02 0x00 holds 2 entities; the third call returns 3",
       [](Fixture_t& x) {
         char buf[32];
         MDB_txt_unpck_ws_type ws;
         ws.tx_offset = x.textOffset, ws.tx_buf = buf, ws.tx_buf_size = sizeof buf;
         // The buffer is compared after the call has filled it, again thanks to the left-to-right
         // order of braces.
         Values v{MDB_get_1st_txt_entity(&x.a.Area(), &ws), ws.tx_count, ws.tx_kind, std::string(buf) == "Hi"};
         v.push_back(MDB_get_nxt_txt_entity(&x.a.Area(), &ws));
         v.push_back(ws.tx_kind);
         v.push_back(std::string(buf) == "0123456789");
         v.push_back(MDB_get_nxt_txt_entity(&x.a.Area(), &ws));
         return v;
       },
       {0, 2, 1, 1, 0, 2, 1, 3}},
      {"10 text bytes into a 4-byte buffer: 3, 3, 3, 1, tx_more after the first three",
       [](Fixture_t& x) {
         char buf[4];
         MDB_txt_unpck_ws_type ws;
         ws.tx_offset = x.textOffset, ws.tx_buf = buf, ws.tx_buf_size = sizeof buf;
         Values v;
         // Steps over the first entity so that the loop starts at the ten-byte one; its status is
         // covered by the case before.
         MDB_get_1st_txt_entity(&x.a.Area(), &ws);  // "Hi"
         std::string all;
         // A 4-byte buffer takes three characters and the terminator, so ten bytes need four
         // calls. tx_more is 1 while the entity has text left, and the next entity isn't started
         // until it is used up.
         for (int i = 0; i < 4; ++i) {
           v.push_back(MDB_get_nxt_txt_entity(&x.a.Area(), &ws));
           v.push_back(static_cast<int64_t>(std::string(buf).size()));
           v.push_back(ws.tx_more);
           all += buf;
         }
         v.push_back(all == "0123456789");
         v.push_back(MDB_get_nxt_txt_entity(&x.a.Area(), &ws));
         return v;
       },
       {0, 3, 1, 0, 3, 1, 0, 3, 1, 0, 1, 0, 1, 3}},
      {"a 100-byte table of 30-byte records holds records 1 to 3",
       [](Fixture_t& x) {
         Values v;
         // Record numbers start at 1, so 0 is refused just like 4, the number after the last whole
         // record.
         for (uint32_t n : {0u, 1u, 3u, 4u}) {
           MDB_chart_meta_tag_type m;
           m.cm_index = n;
           v.push_back(MDB_get_chart_metadata(&x.a.Area(), &m));
         }
         return v;
       },
       {3, 0, 0, 3}},
      {"coordinate bytes 0x00 0x00 0x80 give -2^31; date 0x37E3 gives 3/1/2019",
       [](Fixture_t& x) {
         // The coordinate's three bytes are the upper 24 bits of a 32-bit value: 0x800000 << 8 is
         // the smallest int32_t.
         MDB_chart_meta_tag_type m;
         m.cm_index = 1;
         Values v{MDB_get_chart_metadata(&x.b.Area(), &m), m.cm_coord1, m.cm_coord2};
         v.insert(v.end(), {m.cm_date1.month, m.cm_date1.year, m.cm_date1.day});
         return v;
       },
       {0, -2147483648LL, 0, 3, 2019, 1}},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(f), c.expected);
  }
}

// Ties the builder's encoders to the bytes assembled by hand. The tests below build their data
// with these encoders, so an error shared by encoder and reader would otherwise go unseen.
TEST(UntMarine, BuilderWritesTheHandAssembledBytes) {
  Light_t light;
  light.sectors = {{900, 1, 5}, {1800, 2, 7}};
  EXPECT_EQ(EncodeLight(light), kLightSectors);
  Light_t round;
  round.colour = 3, round.range = 10;
  EXPECT_EQ(EncodeLight(round), kLightAllRound);
  Navaid_t navaid;
  navaid.text = "ABCDEF";
  EXPECT_EQ(EncodeNavaid(navaid), kNavaidText);
  EXPECT_EQ(EncodeTextEntities({Plain(1, "Hi"), Plain(2, "0123456789")}, 2), kEntities);
  EXPECT_EQ(ClassField(0xA7, {0x34, 0x12}), kRange);
  // The two fives must be folded into the single byte 0x45.
  EXPECT_EQ(EncodePhases({79, 5, 5}), kPhases);
}

// The builder's sample read back: every class piece, the flash and sector walks with the
// colour nibbles, a navaid with two lights and their sectors, Huffman-coded entities, a text
// list and charts.
TEST(UntMarine, SampleReadsBack) {
  MarineSample_t const sample = SampleMarineTile();
  TileFolder_t folder;
  uint32_t base = 0;
  ASSERT_EQ(folder.Open(sample.tile.Build(&base)), MDB_OK);
  MDB_work_area_tag_type* wa = &folder.Area();
  std::vector<MDB_aux_info_tag_type> aux(sample.classPieces.size());
  for (std::size_t i = 0; i < sample.classPieces.size(); ++i) {
    auto const& p = sample.classPieces[i];
    uint32_t pos = base + sample.tile.rgnAt[i];
    ASSERT_EQ(mdb_get_class_flds(wa, p.kind, p.type, p.subtype, &pos, &aux[i]), MDB_OK) << i;
    // Checks that the reader uses up exactly the fields of a piece. The last class piece needs a
    // successor too, so rgnAt must have an entry behind it; the navaid is the last entry.
    EXPECT_EQ(pos, base + sample.tile.rgnAt[i + 1]) << "piece " << i << " steps to the next";
  }
  EXPECT_EQ(aux[2].aux_class, 2);
  EXPECT_EQ(aux[2].data.depth.dh_value, -1);
  // The sectored light: nine 0x123, reference, angle; three sectors with nibble colours 1, 2, 3.
  mdb_aux_light_type const& l = aux[3].data.light;
  EXPECT_EQ(aux[3].aux_class, 7);
  EXPECT_EQ(l.lt_code, 5);
  EXPECT_EQ(l.lt_nine, 0x123);
  EXPECT_EQ(l.lt_ref1, 0x10203u);
  EXPECT_EQ(l.lt_ref2, kNone);
  EXPECT_EQ(l.lt_angle, 450);
  EXPECT_EQ(l.lt_flash_cnt, 3);
  MDB_light_sctr_sws_type sw;
  MDB_light_sctr_type sc;
  std::vector<Values> sectors;
  // The loop stops at the first status other than MDB_OK, so a failure part way shows up as a list
  // that is too short.
  for (unsigned st = MDB_get_1st_light_sctr(wa, &aux[3], &sw, &sc); st == MDB_OK; st = MDB_get_nxt_light_sctr(wa, &sw, &sc))
    sectors.push_back({sc.sctr_start, sc.sctr_end, sc.sctr_colour, sc.sctr_range});
  EXPECT_EQ(sectors, (std::vector<Values>{{900, 1800, 1, 12}, {1800, 2700, 2, 40}, {2700, 900, 3, 0}}));
  MDB_light_flash_sws_type fw;
  MDB_light_flash_type fl;
  std::vector<Values> flashes;
  for (unsigned st = MDB_get_1st_light_flash(wa, &aux[3], &fw, &fl); st == MDB_OK; st = MDB_get_nxt_light_flash(wa, &fw, &fl))
    flashes.push_back({fl.phase1, fl.phase2});
  // Each flash pairs one value from each of two phase lists: 5, 5, 79 from the first and 1, 2, 190
  // from the second.
  EXPECT_EQ(flashes, (std::vector<Values>{{5, 1}, {5, 2}, {79, 190}}));
  // The plain light: colour 3, a range of two bytes, one flash.
  EXPECT_EQ(aux[4].data.light.lt_colour, 3);
  // 40 is more than the five range bits of the one-byte form can hold, whose limit is 31.
  EXPECT_EQ(aux[4].data.light.lt_range, 40);
  EXPECT_EQ(aux[4].data.light.lt_num1, 0x1234u);
  ASSERT_EQ(MDB_get_1st_light_flash(wa, &aux[4], &fw, &fl), MDB_OK);
  EXPECT_EQ(fl.phase1, 10);
  EXPECT_EQ(fl.phase2, 20);
  EXPECT_EQ(MDB_get_nxt_light_flash(wa, &fw, &fl), MDB_NONE);
  // The buoy: colour 5, light colour 2, reference, code 1 with a one-byte ninth-bit value.
  mdb_aux_buoy_type const& y = aux[5].data.buoy;
  EXPECT_EQ(aux[5].aux_class, 8);
  EXPECT_EQ(y.by_colour, 5);
  EXPECT_EQ(y.by_light_colour, 2);
  EXPECT_EQ(y.by_ref1, 0x332211u);
  EXPECT_EQ(y.by_code, 1);
  EXPECT_EQ(y.by_nine, 0x107);  // b bit 6 becomes bit 8
  EXPECT_EQ(y.by_flash_cnt, 1);
  ASSERT_EQ(MDB_get_1st_light_flash(wa, &aux[5], &fw, &fl), MDB_OK);
  EXPECT_EQ(fl.phase1, 4);
  EXPECT_EQ(fl.phase2, 6);
  EXPECT_EQ(MDB_get_1st_light_sctr(wa, &aux[5], &sw, &sc), MDB_NONE);  // buoys have no sectors
  // The danger: its kind byte gives kind 2 and a depth; value 0x1234 in feet.
  mdb_aux_danger_type const& d = aux[6].data.danger;
  EXPECT_EQ(d.dg_class, 5);
  EXPECT_EQ(d.dg_kind, 2);
  EXPECT_EQ(d.dg_subkind, 1);
  EXPECT_EQ(d.dg_unit, 2);
  EXPECT_EQ(d.dg_value, 0x1234u);
  EXPECT_EQ(aux[7].aux_class, 11);
  EXPECT_EQ(aux[7].data.value.aux_value, 0x1907u);  // c & 0x1F above the byte

  // The navaid and its lights.
  MDB_lcl_navaid_type nv;
  ASSERT_EQ(MDB_get_lcl_navaid(wa, base + sample.tile.rgnAt.back(), &nv), MDB_OK);
  EXPECT_EQ(nv.nv_buoy_colour, 0x12);
  EXPECT_EQ(nv.nv_ref_a, 0x345678u);
  EXPECT_EQ(nv.nv_ref_b, kNone);
  EXPECT_STREQ(nv.nv_text, "LIG");
  EXPECT_EQ(nv.nv_light_cnt, 2);
  EXPECT_EQ(nv.nv_tail, 0xBEEF);
  // The walk is seeded from the navaid just read: its light count and the position of the first
  // light, with 0 lights passed so far.
  MDB_lcl_navaid_light_sws_type lw{nv.nv_light_cnt, nv.nv_light_pos, 0};
  MDB_lcl_navaid_light_type nl;
  ASSERT_EQ(MDB_get_nxt_lcl_navaid_light(wa, &lw, &nl), MDB_OK);
  EXPECT_EQ(nl.nl_code, 7);
  EXPECT_EQ(nl.nl_value, 0x55u);
  EXPECT_EQ(nl.nl_nine, 0x1FF);
  EXPECT_EQ(nl.nl_lo, 5);
  EXPECT_EQ(nl.nl_mid, 1);
  EXPECT_EQ(nl.nl_hi, 3);
  MDB_lcl_navaid_light_sector_sws_type ssw{nl.nl_sector_cnt, nl.nl_sector_flag, nl.nl_sector_pos, 0, 0};
  MDB_lcl_navaid_light_sector_type ns;
  ASSERT_EQ(MDB_get_nxt_lcl_navaid_light_sector(wa, &ssw, &ns), MDB_OK);
  EXPECT_EQ(Values({ns.ns_start, ns.ns_end, ns.ns_colour}), Values({0, 3600, 4}));
  // The navaid walks answer a call past their last item with MDB_FAIL, whereas the class light
  // walks above end with MDB_NONE.
  EXPECT_EQ(MDB_get_nxt_lcl_navaid_light_sector(wa, &ssw, &ns), MDB_FAIL);
  ASSERT_EQ(MDB_get_nxt_lcl_navaid_light(wa, &lw, &nl), MDB_OK);
  EXPECT_EQ(nl.nl_nine, 0x1234);
  EXPECT_EQ(nl.nl_sector_cnt, 3);
  // The sector walk has to be seeded anew for each light, after nl is read and before the next
  // light overwrites it.
  ssw = {nl.nl_sector_cnt, nl.nl_sector_flag, nl.nl_sector_pos, 0, 0};
  std::vector<Values> got;
  while (MDB_get_nxt_lcl_navaid_light_sector(wa, &ssw, &ns) == MDB_OK)
    got.push_back({ns.ns_start, ns.ns_end, ns.ns_colour, ns.ns_value, ns.ns_byte, ns.ns_nine});
  // As with the class lights, the last sector ends at the start of the first, here 100.
  EXPECT_EQ(got, (std::vector<Values>{{100, 2000, 1, 0x10, 5, 0x22}, {2000, 3000, 2, 0, 1, 0x345}, {3000, 100, 3, 0x123, 1, 0}}));
  EXPECT_EQ(MDB_get_nxt_lcl_navaid_light(wa, &lw, &nl), MDB_FAIL);

  // Text entities: one plain, two Huffman-coded (default table and table byte), in chunks.
  char buf[6];
  MDB_txt_unpck_ws_type ws;
  ws.tx_offset = sample.tile.textOffsets[0], ws.tx_buf = buf, ws.tx_buf_size = sizeof buf;
  // Starts with one empty text that the chunks are appended to. When an entity is complete a new
  // empty one is added, so an extra one remains at the end and is dropped after the loop.
  std::vector<std::string> texts(1);
  std::vector<int> kinds;
  for (unsigned st = MDB_get_1st_txt_entity(wa, &ws); st == MDB_OK; st = MDB_get_nxt_txt_entity(wa, &ws)) {
    // An empty last text means that this chunk opens an entity, so its kind is noted once even
    // though the text arrives five characters at a time: the 23 characters of the first take five
    // calls.
    if (kinds.empty() || kinds.back() != ws.tx_kind || texts.back().empty()) kinds.push_back(ws.tx_kind);
    texts.back() += buf;
    if (!ws.tx_more) texts.emplace_back();
  }
  texts.pop_back();
  EXPECT_EQ(texts, (std::vector<std::string>{"Keep clear of the wreck", "Harbour entrance", "Anchorage"}));
  EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3}));
  // Without a buffer every call steps over one entity.
  MDB_txt_unpck_ws_type skip;
  skip.tx_offset = sample.tile.textOffsets[0];
  EXPECT_EQ(MDB_get_1st_txt_entity(wa, &skip), MDB_OK);
  EXPECT_EQ(MDB_get_nxt_txt_entity(wa, &skip), MDB_OK);
  EXPECT_EQ(MDB_get_nxt_txt_entity(wa, &skip), MDB_OK);
  EXPECT_EQ(MDB_get_nxt_txt_entity(wa, &skip), MDB_NONE);
  // The text list: key 4 found, an unknown key gives the first variant.
  uint32_t const listAt = mdb_get_txt_table(wa).txt_base + (sample.tile.textOffsets[1] << 1);
  uint32_t va = 0, vc = 0, vb = 0;
  // The outputs are passed in the order va, vc, vb; the check below lists them as va, vb, vc, so
  // don't align the two.
  ASSERT_EQ(MDB_get_txtlist_sz(wa, listAt, 4, &va, &vc, &vb), MDB_OK);
  EXPECT_EQ(Values({va, vb, vc}), Values({40, 400, 4000}));
  ASSERT_EQ(MDB_get_txtlist_sz(wa, listAt, 9, &va, &vc, &vb), MDB_OK);
  EXPECT_EQ(Values({va, vb, vc}), Values({10, 100, 1000}));
  // Exactly nine letters and the terminator.
  char plain[10];
  ASSERT_EQ(MDB_get_txtlist_text(wa, sample.tile.textOffsets[2], plain, sizeof plain, 0), MDB_OK);
  EXPECT_STREQ(plain, "Anchorage");
  // Charts: depth code 1 is metres, the stored day of date 3 as it stands.
  MDB_chart_meta_tag_type m;
  m.cm_index = 3;
  ASSERT_EQ(MDB_get_chart_metadata(wa, &m), MDB_OK);
  EXPECT_EQ(m.cm_kind, 1);
  EXPECT_EQ(m.cm_depth_unit, 2);
  EXPECT_EQ(m.cm_name_lbl, 0x123456u);
  EXPECT_EQ(m.cm_coord1, INT32_MIN);
  EXPECT_EQ(m.cm_coord2, 0x7FFFFF00);
  EXPECT_EQ(Values({m.cm_date2.month, m.cm_date2.year, m.cm_date3.month, m.cm_date3.day}), Values({5, 2020, 12, 30}));
  EXPECT_EQ(m.cm_value2, 0xABCDEFu);
  m.cm_index = 4;
  EXPECT_EQ(MDB_get_chart_metadata(wa, &m), MDB_NONE);
}

// Counts beyond their lists and entities beyond their table end in status codes. Each
// piece stands last in its sub-file so that any read past it would leave the file.
TEST(UntMarine, DamagedListsEndInStatusCodes) {
  struct Case_t {
    char const* name;
    Bytes rgn;
    Bytes text;
    // Takes the work area, the position of the piece and the text offset, and returns the status
    // that ended the walk. Each case uses one of the two locations and ignores the other.
    std::function<unsigned(MDB_work_area_tag_type*, uint32_t, uint32_t)> walk;
  };
  auto const readLight = [](MDB_work_area_tag_type* wa, uint32_t at, uint32_t) {
    MDB_aux_info_tag_type aux;
    // The broken list must be noticed while the class fields are read, before a sector or flash
    // walk starts.
    return mdb_get_class_flds(wa, kMdbClassKindPoint, 0x101, 0, &at, &aux);
  };
  auto const lights = [](MDB_work_area_tag_type* wa, uint32_t at, uint32_t) {
    MDB_lcl_navaid_type nv;
    if (unsigned const s = MDB_get_lcl_navaid(wa, at, &nv)) return s;
    MDB_lcl_navaid_light_sws_type w{nv.nv_light_cnt, nv.nv_light_pos, 0};
    MDB_lcl_navaid_light_type nl;
    unsigned s = MDB_OK;
    // The limits of 10 lights and 40 sectors keep a reader that never stops from hanging the test.
    // Reaching the light limit returns MDB_OK, which the final check rejects.
    for (int i = 0; i < 10 && s == MDB_OK; ++i) {
      s = MDB_get_nxt_lcl_navaid_light(wa, &w, &nl);
      MDB_lcl_navaid_light_sector_sws_type sw{nl.nl_sector_cnt, nl.nl_sector_flag, nl.nl_sector_pos, 0, 0};
      MDB_lcl_navaid_light_sector_type ns;
      unsigned t = MDB_OK;
      for (int k = 0; k < 40 && t == MDB_OK && s == MDB_OK; ++k) t = MDB_get_nxt_lcl_navaid_light_sector(wa, &sw, &ns);
      // The sectors of a light that was read must also end in MDB_FAIL. 99 reports a different
      // ending, including a walk that hits its limit.
      if (s == MDB_OK && t != MDB_FAIL) return 99u;
    }
    return s;
  };
  auto const entities = [](MDB_work_area_tag_type* wa, uint32_t, uint32_t offset) {
    char buf[8];
    MDB_txt_unpck_ws_type ws;
    ws.tx_offset = offset, ws.tx_buf = buf, ws.tx_buf_size = sizeof buf;
    unsigned s = MDB_get_1st_txt_entity(wa, &ws);
    for (int i = 0; i < 20 && s == MDB_OK; ++i) s = MDB_get_nxt_txt_entity(wa, &ws);
    return s;
  };
  Navaid_t tooManyLights;
  tooManyLights.lights = {NavaidLight_t{}};
  // The stated count replaces the real one: one light is written, five are announced.
  tooManyLights.lightCount = 5;
  Navaid_t tooManySectors;
  NavaidLight_t light;
  light.sectors = {{1, 0, 0, 100}, {2, 0, 0, 200}};
  light.sectorCount = 9;
  tooManySectors.lights = {light};
  Light_t open;
  open.sectors = {{900, 1, 5}, {1800, 2, 7}};
  Bytes openList = EncodeLight(open);
  // The second byte from the end is the high byte of the last sector's start: 0xA7 becomes 0x27.
  // The start 1800 and the colour 2 stay, but the list now has no end mark.
  openList[openList.size() - 2] &= 0x7F;  // the last sector loses its last bit
  Light_t shortFlashes;
  shortFlashes.flashCount = 5, shortFlashes.phases1 = {1}, shortFlashes.phases2 = {2};
  // The class and navaid cases fill rgn and the entity cases fill text; the other stays empty and
  // isn't added to the tile.
  Case_t const cases[] = {
      {"sector list without a last sector", openList, {}, readLight},
      {"flash count beyond its phase lists", EncodeLight(shortFlashes), {}, readLight},
      {"navaid light count beyond its lights", EncodeNavaid(tooManyLights), {}, lights},
      {"navaid sector count beyond its sectors", EncodeNavaid(tooManySectors), {}, lights},
      {"entity longer than the table", {}, EncodeTextEntities({{1, "abc", 0, nullptr, {}, 200}}), entities},
      {"entity count beyond the list", {}, EncodeTextEntities({Plain(1, "abc")}, 1, 3), entities},
      {"entity header cut short", {}, EncodeTextEntities({{1, "", 0, nullptr, {}, 1}}), entities},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    MarineTile_t m = MarineTile(c.text.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.text}, 0, 0, {}, 0,
                                c.rgn.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.rgn});
    TileFolder_t folder;
    uint32_t base = 0;
    ASSERT_EQ(folder.Open(m.Build(&base)), MDB_OK);
    // An empty list must not be indexed, so the text cases pass 0 here; their walk doesn't look at
    // it.
    uint32_t const at = m.rgnAt.empty() ? 0 : base + m.rgnAt[0];
    EXPECT_EQ(c.walk(&folder.Area(), at, m.textOffsets.empty() ? 0 : m.textOffsets[0]), MDB_FAIL);
  }
}

// The area reader hands its class fields to the marine readers: depth areas, a range and
// a chart identifier come with their class data.
TEST(UntMarine, ExtendedAreasCarryTheirMarineClassData) {
  Subdivision_t sub;
  sub.lon = 0x1000, sub.lat = -0x2000, sub.halfWidth = 0x400, sub.halfHeight = 0x400;
  auto area = [](uint8_t type, uint8_t subtype, Bytes classFields) {
    Feature_t f;
    f.type = type, f.subtype = subtype, f.points = {{0, 0}, {4, 0}, {4, 4}};
    f.classFields = std::move(classFields);
    return f;
  };
  // Extended areas are built with type 0x03 or 0x01 and read back as 0x83 and 0x81, the types
  // checked below.
  sub.extAreas = {area(0x03, 2, kDepth), area(0x03, 3, kRange), area(0x01, 4, ClassField(0x81 | 0x02, {0x07}))};
  Tile_t t = FullTile("MARINE", {{0, false, 24, 1}});
  t.year = 2005;
  t.subdivisions = {sub};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(t)), MDB_OK);
  std::vector<Values> got;
  for (uint32_t item = 1; item <= 3; ++item) {
    mdb_ual_type_tag r;
    // The location combines the subdivision number above bit 16, the extended-area mark and the
    // item number, which starts at 1.
    r.lctn = 1u << 16 | kMdbLctnExt | item;
    MDB_aux_info_tag_type aux;
    ASSERT_EQ(MDB_get_area(&folder.Area(), &r, 257, &aux), MDB_OK) << item;
    EXPECT_EQ(r.pnts.size(), 3u);
    got.push_back({r.type, aux.aux_class, aux.data.depth.dh_unit, aux.data.depth.dh_value, aux.data.depth.dh_max});
  }
  EXPECT_EQ(got[0], Values({0x83, 2, 2, 5, 0}));
  EXPECT_EQ(got[1], Values({0x83, 13, 0, 0x134, 0x112}));
  // Only the type and the class are compared, because class 11 keeps its content in data.value and
  // not in the depth fields collected above.
  EXPECT_EQ(got[2][0], 0x81);
  EXPECT_EQ(got[2][1], 11);
}

// A text read that runs past the sub-file's end leaves an empty text, not the bytes the
// failed read brought (a fuzz finding).
TEST(UntMarine, TextReadPastTheEndLeavesAnEmptyText) {
  MarineTile_t m = MarineTile({Bytes{'a', 'b', 'c'}}, 0, 0, {}, 0, {});
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(m.Build()), MDB_OK);
  char text[4096];
  // The buffer is filled with 'x' so that a zero in text[0] can only come from the failed call.
  std::fill(std::begin(text), std::end(text), 'x');
  EXPECT_EQ(MDB_get_txtlist_text(&folder.Area(), m.textOffsets[0], text, sizeof text, 0), MDB_FAIL);
  EXPECT_EQ(text[0], 0);
  // With a size of 4 the read takes the three letters and stays inside the file, so the same text
  // now succeeds.
  ASSERT_EQ(MDB_get_txtlist_text(&folder.Area(), m.textOffsets[0], text, 4, 0), MDB_OK);
  EXPECT_STREQ(text, "abc");
}

}  // namespace unt_marine_test
