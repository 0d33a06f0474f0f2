// The traffic-file reader on the hand-assembled golden file and on files of the test map
// builder: width rules, header lengths, record numbers, labels, map shares, map-info sizes,
// the map of a list without indices, the two codings of road references, and damaged files.
#include <gtest/gtest.h>

#include "TLX_TrfFamily.h"
#include "TrfTestSupport.h"

namespace trf_reader_test {

using trf::TRF_Reader_t;
using trf_test_support::Bytes;
using trf_test_support::OpenTrf_t;
namespace fam = tlx::mapbuild::trf;

void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(TrfReader, WidthRules) {
  struct {
    uint32_t v, bits, bytes;
  } const cases[] = {{0, 1, 1},         {1, 1, 1},         {2, 2, 1},          {3, 2, 1},       {4, 3, 1},
                     {255, 8, 1},       {256, 9, 2},       {65535, 16, 2},     {65536, 17, 3},  {0xFFFFFF, 24, 3},
                     {0x1000000, 25, 4}, {0xFFFFFFFF, 32, 4}};
  for (auto const& c : cases) {
    EXPECT_EQ(TRF_Reader_t::GetRequiredBits(c.v), c.bits) << c.v;
    EXPECT_EQ(TRF_Reader_t::GetRequiredBytes(c.v), c.bytes) << c.v;
  }
}

TEST(TrfReader, GoldenFileWhole) {
  OpenTrf_t trf(trf_test_support::GoldenFile());
  trf_test_support::Dump_t d;
  trf_test_support::ReadAll(trf.wa, d);
  EXPECT_EQ(d.hdr.hdr_len, 73);
  EXPECT_EQ(std::string(d.hdr.kind, 10), "TALVEX TRF");
  EXPECT_EQ(d.hdr.bytes_14[0], 0xA1);
  EXPECT_EQ(d.hdr.bytes_14[6], 0xA7);
  EXPECT_EQ(d.hdr.bytes_39[1], 0xB2);
  EXPECT_EQ(d.hdr.info_tbl_size, 37u);
  EXPECT_EQ(d.hdr.flags, 6u);
  EXPECT_EQ(d.mapIds, (std::vector<uint32_t>{0x11, 0x22}));
  ASSERT_EQ(d.countries.size(), 1u);
  auto const& c = d.countries[0];
  EXPECT_EQ(c.rec.extended_country_code, 0x2A);
  EXPECT_EQ(c.rec.location_table_number, 5);
  EXPECT_EQ(c.rec.country_code, 9);
  EXPECT_EQ(c.rec.info_coordinate_bits, 8);
  EXPECT_EQ(c.rec.point_offset, 0u);  // relative to the location section
  EXPECT_EQ(c.rec.road_info_offset, 27u);
  ASSERT_EQ(c.points.size(), 2u);
  ASSERT_EQ(c.roads.size(), 1u);
  ASSERT_EQ(c.areas.size(), 1u);
  EXPECT_EQ(c.points[0]->location_id, 0x0101);
  EXPECT_EQ(c.points[1]->info_offset, 12u);
  EXPECT_EQ(c.points[1]->coord_2, 0x88u);

  auto const& p0 = *c.pointInfos[0];
  EXPECT_EQ(p0.flags, 0x0F);
  EXPECT_EQ(p0.area_ref, 1u);
  EXPECT_EQ(p0.road_ref, 1u);
  EXPECT_EQ(p0.pos_loc_ref, trf::kNone);
  EXPECT_EQ(p0.label_lang_code, 1);
  ASSERT_EQ(p0.labels.size(), 1u);
  EXPECT_EQ((*p0.labels[0])->lang_id, 2);
  EXPECT_EQ(trf_test_support::LabelText(trf.wa, (*p0.labels[0])->label_id), "Alpha");
  ASSERT_EQ(p0.map_infos.size(), 1u);
  auto const& m = p0.map_infos[0];
  EXPECT_EQ(m.map_index, 0u);  // found by its place in the info table
  EXPECT_EQ(m.direction, 1);
  EXPECT_EQ(m.link_id, 0xA5u);
  EXPECT_EQ(m.start_aseg_idx, 3u);
  EXPECT_EQ(m.end_aseg_idx, 9u);
  EXPECT_EQ(m.bbox_1, 1u);
  EXPECT_EQ(m.bbox_2, 2u);
  EXPECT_EQ(m.bbox_3, 3u);
  EXPECT_EQ(m.bbox_4, 4u);
  EXPECT_EQ(p0.map_info_flags, 0x20C6);

  auto const& p1 = *c.pointInfos[1];
  EXPECT_EQ(p1.pos_loc_ref, 1u);
  EXPECT_EQ(trf_test_support::LabelText(trf.wa, (*p1.labels[0])->label_id), "Beta");
  ASSERT_EQ(p1.map_infos.size(), 2u);
  EXPECT_EQ(p1.map_infos[0].map_index, 0u);
  EXPECT_EQ(p1.map_infos[0].end_aseg_idx, 15u);
  EXPECT_EQ(p1.map_infos[0].bbox_4, 8u);
  EXPECT_EQ(p1.map_infos[1].map_index, 1u);
  EXPECT_EQ(p1.map_infos[1].link_id, 0xFFu);
  EXPECT_EQ(p1.map_infos[1].bbox_4, 15u);

  auto const& r = *c.roadInfos[0];
  EXPECT_EQ(r.loc_ref, 2u);  // stored as index + 2
  EXPECT_EQ(r.ext_flags, 0);
  EXPECT_EQ(r.parent_road_ref, trf::kNone);
  EXPECT_EQ(trf_test_support::LabelText(trf.wa, (*r.main_labels[0])->label_id), "Main");
  auto const& a = *c.areaInfos[0];
  EXPECT_EQ(a.nec_lat, 0x10u);
  EXPECT_EQ(a.sec_lon, 0x40u);
  EXPECT_EQ(trf_test_support::LabelText(trf.wa, (*a.labels[0])->label_id), "Zone");

  EXPECT_EQ(TRF_Reader_t::GetInfoBytesForMapId(trf.wa, {0x11}), 12u);
  EXPECT_EQ(TRF_Reader_t::GetInfoBytesForMapId(trf.wa, {0x22}), 25u);  // to the end of the info table
  EXPECT_EQ(TRF_Reader_t::GetInfoBytesForMapId(trf.wa, {0x22, 0x11}), 37u);
  EXPECT_EQ(TRF_Reader_t::GetInfoBytesForMapId(trf.wa, {0x33}), 0u);
}

TEST(TrfReader, HeaderLengths) {
  Bytes shorter = trf_test_support::GoldenFile();
  shorter[0] = 40;
  OpenTrf_t a(shorter);
  trf::trf_pckd_trf_hdr_type h;
  TRF_Reader_t::ReadHeader(a.wa, h);
  EXPECT_EQ(h.hdr_len, 40);
  EXPECT_EQ(h.lbl_sect_size, 22u);  // bytes 35-38 are inside
  EXPECT_EQ(h.bytes_39[0], 0xB1);  // byte 39 is the last one inside
  EXPECT_EQ(h.bytes_39[1], 0);
  EXPECT_EQ(h.info_tbl_off, 0u);
  EXPECT_EQ(h.flags, 0u);

  Bytes longer = trf_test_support::GoldenFile();
  longer[0] = 100;
  OpenTrf_t b(longer);
  TRF_Reader_t::ReadHeader(b.wa, h);
  EXPECT_EQ(h.hdr_len, 100);
  EXPECT_EQ(h.flags, 6u);
  EXPECT_EQ(h.map_tbl_size, 10u);
}

TEST(TrfReader, RecordNumbersAndLabels) {
  OpenTrf_t trf(trf_test_support::GoldenFile());
  trf::BitReader_t bits;
  // The area and road references of point 0's info record: two zero bytes.
  ASSERT_TRUE(bits.Init(trf.wa->file, 95 + 1));
  EXPECT_EQ(TRF_Reader_t::ReadVariableLengthRecordNum(bits, 300), 1u);
  EXPECT_EQ(bits.BytePosition(), 98u);
  ASSERT_TRUE(bits.Init(trf.wa->file, 95 + 1));
  EXPECT_EQ(TRF_Reader_t::ReadVariableLengthRecordNum(bits, 255), 1u);
  EXPECT_EQ(bits.BytePosition(), 97u);

  // The same list read twice is one entry held by both lists.
  trf::LabelSet_t set;
  trf::LabelList_t first, second;
  uint8_t code = 0;
  for (auto* list : {&first, &second}) {
    ASSERT_TRUE(bits.Init(trf.wa->file, 95 + 3));
    TRF_Reader_t::ReadLabelLangRecords(trf.wa, bits, code, *list, set, TRF_Reader_t::kPlainLabel, true);
    EXPECT_EQ(bits.BytePosition(), 95u + 5);
  }
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(first, second);
  // The same label in a second language is a second entry.
  EXPECT_TRUE(set.insert(new trf::InfoRecordBase_t::LabelLang_t(1, 6)).second);
  auto const again = set.insert(new trf::InfoRecordBase_t::LabelLang_t(2, 6));
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first, first[0]);
  EXPECT_EQ(set.size(), 2u);
  EXPECT_THROW(TRF_Reader_t::ReadLabelLangRecords(trf.wa, bits, code, first, set, 2, true), trf::Assert_t);
}

TEST(TrfReader, MapSharesCountMapIdZeroAndNoMapsGiveZero) {
  fam::Family_t f = fam::MakeFamily({1, 12, 3, 7});
  f.zeroMapFirst = true;
  f.countries[0].points[0].maps.clear();  // on no map: in the range of map id 0
  f.countries[0].points[0].explicitIndex = false;
  OpenTrf_t trf(fam::BuildFamily(f));
  uint8_t const* t = trf.wa->map_table;
  ASSERT_NE(t, nullptr);
  uint32_t const rec = trf.wa->map_record_size;
  uint32_t const width = TRF_Reader_t::GetRequiredBytes(trf.wa->info_data_size);
  auto start = [&](uint32_t k) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i) v |= uint32_t{t[k * rec + i]} << (8 * i);
    return v;
  };
  EXPECT_GT(start(1), 0u);
  EXPECT_EQ(TRF_Reader_t::GetInfoBytesForMapId(trf.wa, {}), start(1));
  EXPECT_EQ(TRF_Reader_t::GetInfoBytesForMapId(trf.wa, {f.mapIds[1]}), start(1) + start(3) - start(2));
  EXPECT_EQ(TRF_Reader_t::GetInfoBytesForMapId(trf.wa, {f.mapIds[2]}), start(1) + trf.wa->info_data_size - start(3));

  Bytes none = trf_test_support::GoldenFile();
  Put32(none, 65, 0);  // an empty map table
  OpenTrf_t empty(none);
  EXPECT_EQ(TRF_Reader_t::GetInfoBytesForMapId(empty.wa, {0x11, 0}), 0u);
}

// A family of one country whose points lie on the given maps, one map info each.
fam::Family_t OnMaps(std::vector<uint32_t> const& maps, uint32_t map_count) {
  fam::Family_t f = fam::MakeFamily({1, static_cast<uint32_t>(maps.size()), map_count, 3});
  for (std::size_t i = 0; i < maps.size(); ++i) {
    auto& p = f.countries[0].points[i];
    p.maps.resize(1);
    p.maps[0].map = maps[i];
    p.explicitIndex = false;
  }
  return f;
}

TEST(TrfReader, MapOfAListWithoutIndices) {
  // Map 1 and map 3 have no records: their ranges are empty.
  std::vector<uint32_t> const maps{0, 0, 2, 2, 4, 5, 5};
  OpenTrf_t trf(fam::BuildFamily(OnMaps(maps, 6)));
  trf_test_support::Dump_t d;
  trf_test_support::ReadAll(trf.wa, d);
  auto const& c = d.countries[0];
  ASSERT_EQ(c.pointInfos.size(), maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    ASSERT_EQ(c.pointInfos[i]->map_infos.size(), 1u);
    EXPECT_EQ(c.pointInfos[i]->map_infos[0].map_index, maps[i]) << i;
  }
  EXPECT_EQ(trf.wa->map_table_lock, nullptr);  // given back after each search
  // A position before the first map's range has no map.
  trf::MapSearchKey_t key{trf.wa->info_data_offset - 1, trf.wa};
  trf.wa->map_table_lock = trf.wa->map_table;
  EXPECT_EQ(trf::FindMapBscf(&key, 0), 1);
  EXPECT_THROW(trf::FindMapBscf(&key, 6), trf::Assert_t);
  trf.wa->map_table_lock = nullptr;
}

TEST(TrfReader, MapInfoRecordSizes) {
  struct {
    bool explicit_coding;
    uint8_t link_bits, aseg_bits, box_bits;
    uint32_t target;  // record size in bytes, reached with padding in the explicit coding
    uint16_t code;     // bits 11-14 expected
  } const cases[] = {{true, 12, 6, 10, 15, 14}, {true, 12, 6, 10, 16, 15}, {true, 12, 6, 10, 40, 15},
                     {false, 32, 16, 15, 16, 15}, {false, 12, 6, 10, 9, 8}, {false, 48, 16, 32, 27, 15}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.target);
    fam::Family_t f = OnMaps({0, 1}, 2);
    f.flags = c.explicit_coding ? 3u : 1u;
    f.linkIdBits = c.link_bits, f.asegBits = c.aseg_bits, f.boxBits = c.box_bits;
    auto& p = f.countries[0].points[1];
    p.maps.push_back(p.maps[0]);  // two map infos: the second is read after the padding
    p.maps[1].link = 0x5A5;
    p.maps[1].box[3] = 1;
    p.explicitIndex = true;
    uint32_t const fields = 2 + 2 + c.link_bits + 2u * c.aseg_bits + 4u * c.box_bits;
    p.padding = c.explicit_coding ? c.target - (fields + 7) / 8 : 0;
    ASSERT_EQ((fields + 7) / 8 + p.padding, c.target);
    OpenTrf_t trf(fam::BuildFamily(f));
    trf_test_support::Dump_t d;
    trf_test_support::ReadAll(trf.wa, d);
    auto const& info = *d.countries[0].pointInfos[1];
    EXPECT_EQ((info.map_info_flags >> 11) & 0xF, c.code);
    // The old coding checks the extra byte against the fields and keeps nothing of it.
    EXPECT_EQ(info.map_info_size_ext, c.explicit_coding && c.code == 15 ? c.target - 16 : 0);
    ASSERT_EQ(info.map_infos.size(), 2u);
    EXPECT_EQ(info.map_infos[1].link_id, p.maps[1].link);
    EXPECT_EQ(info.map_infos[1].bbox_4, 1u);
    EXPECT_EQ(info.map_infos[1].map_index, 1u);
  }
}

TEST(TrfReader, OldCodingRefusesADisagreeingSize) {
  fam::Family_t f = OnMaps({0, 1}, 2);
  f.flags = 3;
  f.countries[0].points[0].padding = 2;  // explicit sizes are larger than the fields
  Bytes bytes = fam::BuildFamily(f);
  bytes[69] = 1;  // read as the old coding
  OpenTrf_t trf(bytes);
  trf_test_support::Dump_t d;
  try {
    trf_test_support::ReadAll(trf.wa, d);
    FAIL() << "read";
  } catch (trf::Assert_t const& e) {
    EXPECT_EQ(e.Message(), "Invalid map info size in source TRF file");
    EXPECT_NE(std::string(e.what()).find("\nAt "), std::string::npos);
  }
}

TEST(TrfReader, RoadReferenceCodings) {
  Bytes bytes = trf_test_support::GoldenFile();
  bytes[95 + 27 + 1] = 5;  // the road's location reference
  for (uint8_t flags : {6, 7}) {
    bytes[69] = flags;
    OpenTrf_t trf(bytes);
    trf_test_support::Dump_t d;
    trf_test_support::ReadAll(trf.wa, d);
    EXPECT_EQ(d.countries[0].roadInfos[0]->loc_ref - 1, flags == 6 ? 3u : 5u);
  }
}

TEST(TrfReader, MapIndexShift) {
  trf::InfoRecordBase_t::MapInfo_t m;
  m.new_map_index = 4;
  trf::trf_pckd_trf_hdr_type hdr;
  hdr.link_id_bits = 8;
  std::vector<unsigned char> bytes;
  trf::BitBuffer_t bits(&bytes);
  m.Write(bits, 1, 5, false, hdr);
  EXPECT_EQ(bytes.size(), m.GetMapInfoSize(1, hdr, 5) - 0u);
  try {
    m.Write(bits, 1, 5, true, hdr);
    FAIL() << "written";
  } catch (trf::Assert_t const& e) {
    EXPECT_EQ(e.Message(), "Map index too large!");
  }
}

// One byte of the golden file damaged: info offsets that reach exactly the end of the info
// table (95 + 37), and a first map whose range begins after the map infos of point 0 (at
// 102) that lie in it. Each gives its own message while the file is read.
TEST(TrfReader, DamagedFilesGiveTheirMessages) {
  struct {
    std::size_t at;
    uint8_t value;
    char const* message;
  } const cases[] = {
      {132 + 5 + 2, 37, "Offset out of range while reading info table record"},      // point 1: 95 + 0 + 37
      {132 + 10 + 2, 10, "Offset out of range while reading in road info record"},  // road: 95 + 27 + 10
      {132 + 13 + 2, 6, "Invalid offset while reading in area info record"},        // area: 95 + 31 + 6
      {148, 8, "Problem locating map id by binary search"},                         // map 0 from 103
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.message);
    Bytes bytes = trf_test_support::GoldenFile();
    bytes[c.at] = c.value;
    OpenTrf_t trf(bytes);
    trf_test_support::Dump_t d;
    try {
      trf_test_support::ReadAll(trf.wa, d);
      ADD_FAILURE() << "read";
    } catch (trf::Assert_t const& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(trf.wa->map_table_lock, nullptr);  // the map table given back after a failed search
  }
  // One byte less is inside the table: point 1's record then starts at the last byte, 0xC4.
  Bytes bytes = trf_test_support::GoldenFile();
  bytes[132 + 5 + 2] = 36;
  OpenTrf_t trf(bytes);
  trf::LabelSet_t labels;
  trf_cntry_tbl_rec_type country;
  TRF_Reader_t::ReadCountryRec(trf.wa, 0, country);
  trf::LocationRecord_t point;
  point.Init(trf.wa, country, 1);
  trf::InfoTableRecord_t info;
  try {
    info.Init(trf.wa, country, point, labels);
  } catch (trf::Assert_t const&) {
  }
  EXPECT_EQ(info.flags, 0xC4);
}

}  // namespace trf_reader_test
