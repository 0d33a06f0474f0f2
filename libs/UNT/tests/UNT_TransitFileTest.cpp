// The transit data file: a file assembled by hand from the header table and the record
// layouts, the header length's effect on the bounds, the version gate, the map table cache,
// the field widths of the layout words, name and stop list limits, labels and the stop,
// access and strand readers over the builder's sample timetable.
#include <gtest/gtest.h>

#include <cstring>

#include "MDB_TransitFile.h"
#include "UNT_TransitFileFixture.h"

namespace unt_transit_file_test {

namespace tt = tlx::mapbuild::transit;
using unt_transit_fixture::TransitFolder_t;

void Put(tt::Bytes& b, std::size_t at, uint64_t v, unsigned width) {
  if (b.size() < at + width) b.resize(at + width, 0);
  for (unsigned i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One map, one stop, one access, one line, one company and one label, laid out by hand.
tt::Bytes GoldenFile() {
  tt::Bytes b(182, 0);
  Put(b, 0, 182, 2);
  std::memcpy(b.data() + 2, "ANYTAG....", 10);
  Put(b, 12, 1, 2);
  b[35] = 0x20;                                  // label mask
  Put(b, 40, 0x01000000, 4), Put(b, 44, 0x02000000, 4), Put(b, 48, 0x00800000, 4), Put(b, 52, 0x01800000, 4);
  Put(b, 66, 222, 4), Put(b, 70, 13, 4);         // lines
  Put(b, 74, 0x10, 2);                           // stop layout: 1-byte index and key, reverse index
  Put(b, 76, 202, 4), Put(b, 80, 9, 4), Put(b, 84, 9, 2);
  Put(b, 86, 0, 2);                              // access layout: 1-byte fields
  Put(b, 88, 211, 4), Put(b, 92, 11, 4), Put(b, 96, 11, 2);
  Put(b, 126, 4, 2);                             // forward segment unit
  Put(b, 128, 182, 4), Put(b, 132, 20, 4), Put(b, 136, 20, 2);
  Put(b, 138, 0x04, 2);                          // names: 1-byte references, 2-byte label lengths
  Put(b, 142, 239, 4), Put(b, 146, 5, 4);
  Put(b, 164, 235, 4), Put(b, 168, 4, 4);        // companies
  tt::Bytes const records = {
      0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0,  // map table
      0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x03, 0x42, 0x00,                    // stop
      0x05, 0x01, 0x01, 0x1E, 0x07, 0x03, 0x02, 0x01, 0x06, 0x05, 0x04,        // access
      0x0B, 0x05, 0x09, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0xAA, 0xBB, 0xCC, 0x00,  // line
      0x00, 0x05, 0x03, 0x00,                                                  // company
      0x03, 0x00, 0x41, 0x42, 0x43,                                            // label "abc" under mask 0x20
  };
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

TEST(TransitFile, GoldenRecords) {
  TransitFolder_t folder;
  ASSERT_EQ(folder.Open(GoldenFile()), MDB_OK);
  _MDB_multi_nod_wa_type const& wa = folder.wa;
  EXPECT_EQ(wa.fileSize, 244u);
  EXPECT_EQ(wa.bounds.east, 0x02000000);  // a 182-byte header keeps the bounds
  EXPECT_EQ(wa.mapTableCount, 1u);
  _MDB_multi_stop_node_type stop;
  ASSERT_EQ(RTE_get_stop_info(&wa, 1, 0, &stop), MDB_OK);
  EXPECT_EQ(stop.stopId, 1u);
  EXPECT_EQ(stop.mapId, 0x11223344u);
  EXPECT_EQ(stop.lat, 0x12345600);
  EXPECT_EQ(static_cast<uint32_t>(stop.lon), 0xABCDEF00u);
  EXPECT_EQ(stop.poiKey, 0x42u);
  EXPECT_EQ(stop.fwdSegmentOffset, 8u);  // index 3, unit 4
  EXPECT_EQ(stop.revSegmentOffset, 0xFFFFFFFFu);
  EXPECT_EQ(RTE_get_stop_info(&wa, 0, 0, &stop), MDB_FAIL);
  EXPECT_EQ(RTE_get_stop_info(&wa, 2, 0, &stop), MDB_FAIL);  // past the end of the file
  RTE_multi_access_node_type access;
  ASSERT_EQ(RTE_get_access_info(&wa, 1, 0x11223344u, &access), MDB_OK);
  EXPECT_EQ(access.accessFlags, 0x0105u);
  EXPECT_EQ(access.accessCost, 30u);
  EXPECT_EQ(access.accessExtra, 7u);
  EXPECT_EQ(access.stopOffset, 0u);
  EXPECT_EQ(access.lat, 0x01020300);
  EXPECT_EQ(access.lon, 0x04050600);
  EXPECT_EQ(RTE_get_access_info(&wa, 1, 5, &access), MDB_NONE);
  MDB_multi_line_info_type line;
  ASSERT_EQ(MDB_get_multi_line_info(0, &wa, &line), MDB_OK);
  EXPECT_EQ(line.lineType, 5);
  EXPECT_EQ(line.lineFlags, 0x0B);
  EXPECT_EQ(line.names[0].language, 1);
  EXPECT_EQ(line.names[1].language, 2);
  EXPECT_EQ(line.names[2].label, 0xFFFFFFFFu);
  EXPECT_EQ(line.shortName.language, 1);
  EXPECT_EQ(line.colour[0], 0xAA);
  EXPECT_EQ(line.colour[2], 0xCC);
  EXPECT_EQ(line.systemRef, 0xFFFFFFFFu);
  EXPECT_EQ(line.companyRef, 0u);
  MDB_multi_company_info_type company;
  ASSERT_EQ(MDB_get_multi_company_info(line.companyRef, &wa, &company), MDB_OK);
  EXPECT_EQ(company.names[0].language, 3);
  EXPECT_EQ(company.moreNames[0].label, 0xFFFFFFFFu);
  MDB_multi_system_info_type system;
  EXPECT_EQ(MDB_get_multi_system_info(0, &wa, &system), MDB_NONE);  // no system section
  uint8_t text[4] = {9, 9, 9, 9};
  ASSERT_EQ(MDB_get_multi_lbl(0, &wa, text, sizeof text), MDB_OK);
  EXPECT_EQ(std::memcmp(text, "abc\0", 4), 0);
  // Exactly the room: every byte is the label's, no terminator.
  ASSERT_EQ(MDB_get_multi_lbl(0, &wa, text, 3), MDB_OK);
  EXPECT_EQ(std::memcmp(text, "abc", 3), 0);
  EXPECT_EQ(MDB_get_multi_lbl(0, &wa, text, 2), MDB_NO_ROOM);
  EXPECT_EQ(text[0], 0);

  MDB_multi_part_num_type part;
  ASSERT_EQ(MDB_get_multimodal_part_num(wa.file, &part), MDB_OK);
  EXPECT_EQ(std::memcmp(part.tag, "ANYTAG....", 10), 0);  // the tag is not checked
  EXPECT_EQ(part.version, 1);
}

TEST(TransitFile, BuilderWritesTheGoldenRecords) {
  tt::File_t f;
  f.maps = {0x11223344u};
  tt::Stop_t s;
  s.lat = 0x12345600, s.lon = static_cast<int32_t>(0xABCDEF00u), s.poiKey = 0x42;
  f.stops = {s};
  tt::Access_t a;
  a.flags = 0x0105, a.stop = 0, a.cost = 30, a.extra = 7, a.lat = 0x01020300, a.lon = 0x04050600;
  f.accesses = {a};
  tt::Layout_t layout;
  tt::Bytes const built = tt::Build(f, &layout);
  tt::Bytes const golden = GoldenFile();
  ASSERT_EQ(layout.stopRecordSize, 9u);
  // The stop record (its forward index aside: the golden one points at a list) and the access.
  tt::Bytes stop(built.begin() + layout.stopOffset, built.begin() + layout.stopOffset + 9);
  stop[6] = 0x03;
  EXPECT_EQ(stop, tt::Bytes(golden.begin() + 202, golden.begin() + 211));
  EXPECT_EQ(tt::Bytes(built.begin() + layout.stopOffset + 9, built.begin() + layout.stopOffset + 20),
            tt::Bytes(golden.begin() + 211, golden.begin() + 222));
}

TEST(TransitFile, HeaderLengthBoundsAndVersion) {
  TransitFolder_t folder;
  tt::File_t f = tt::SampleTimetable();
  f.bounds[0] = 100, f.bounds[1] = 2000000, f.bounds[2] = -100, f.bounds[3] = -2000000;
  for (auto [length, east, west] : {std::tuple{150, 3070000, -3070000}, std::tuple{151, 2000000, -2000000},
                                    std::tuple{182, 2000000, -2000000}, std::tuple{100, 3070000, -3070000}}) {
    f.headerLength = static_cast<uint16_t>(length);
    ASSERT_EQ(folder.Open(f), MDB_OK) << length;
    EXPECT_EQ(folder.wa.bounds.east, east) << length;
    EXPECT_EQ(folder.wa.bounds.west, west) << length;
    EXPECT_EQ(folder.wa.bounds.north, 100) << length;
  }
  f.headerLength = 182;
  f.version = 2;
  EXPECT_EQ(folder.Open(f), MDB_FAIL);
  EXPECT_EQ(folder.wa.stopOffset, 0u);  // nothing else was read
  f.version = 0;
  EXPECT_EQ(folder.Open(f), MDB_OK);
  EXPECT_EQ(MDB_close_multimodal_wa(&folder.wa), MDB_OK);
  EXPECT_EQ(folder.wa.file, nullptr);
  EXPECT_EQ(folder.wa.stopOffset, 0u);
  EXPECT_EQ(MDB_close_multimodal_wa(&folder.wa), MDB_OK);  // closing twice
}

TEST(TransitFile, MapTableCacheAndFile) {
  TransitFolder_t folder;
  tt::File_t f = tt::SampleTimetable();
  f.maps = {11, 12, 13, 14, 15, 16};
  f.mapTableRecordSize = 24;  // room beyond the 20 bytes read
  ASSERT_EQ(folder.Open(f), MDB_OK);
  ASSERT_EQ(folder.wa.mapTableCount, 6u);
  // The cache answers 0-3: a changed cache entry shows; 4 and 5 come from the file.
  folder.wa.mapTableCache[3].mapId = 99;
  _MDB_multi_map_table_type r;
  uint32_t const want[] = {11, 12, 13, 99, 15, 16};
  for (uint32_t i = 0; i < 6; ++i) {
    ASSERT_EQ(MDB_get_multimodal_map_info(&folder.wa, &r, i), MDB_OK) << i;
    EXPECT_EQ(r.mapId, want[i]) << i;
  }
  EXPECT_EQ(MDB_get_multimodal_map_info(&folder.wa, &r, 6), MDB_NONE);
  uint8_t found = 0;
  EXPECT_EQ(MDB_is_multi_rte_map(&folder.wa, 16, &found), MDB_OK);
  EXPECT_EQ(found, 1);
  found = 0;
  MDB_is_multi_rte_map(&folder.wa, 14, &found);  // hidden by the changed cache entry
  EXPECT_EQ(found, 0);
  // All the sample's stops belong to the first map.
  EXPECT_EQ(r.mapStopSize, 0u);
  ASSERT_EQ(MDB_get_multimodal_map_info(&folder.wa, &r, 0), MDB_OK);
  EXPECT_EQ(r.mapStopSize, 6u * folder.wa.stopRecordSize);
}

TEST(TransitFile, LayoutWidthsStopsAccessesStrands) {
  TransitFolder_t folder;
  for (tt::Bytes const& bytes : tt::SampleFiles()) {
    ASSERT_EQ(folder.Open(bytes), MDB_OK);
    _MDB_multi_nod_wa_type const& wa = folder.wa;
    tt::File_t const model = tt::SampleTimetable();
    bool const has_reverse = wa.stopLayout & 0x10;
    for (uint32_t id = 1; id <= model.stops.size(); ++id) {
      _MDB_multi_stop_node_type stop;
      ASSERT_EQ(RTE_get_stop_info(&wa, id, 0, &stop), MDB_OK);
      EXPECT_EQ(stop.lat, model.stops[id - 1].lat);
      EXPECT_EQ(stop.lon, model.stops[id - 1].lon);
      EXPECT_EQ(stop.mapId, model.maps[0]);
      EXPECT_NE(stop.fwdSegmentOffset, 0xFFFFFFFFu);
      // Without bit 4 of the stop layout no stop has a reverse list.
      if (!has_reverse) {
        EXPECT_EQ(stop.revSegmentOffset, 0xFFFFFFFFu);
      }
      _MDB_multi_stop_node_type by_poi;
      ASSERT_EQ(RTE_get_stop_info_by_poi(&wa, model.stops[id - 1].poiKey, model.maps[0], &by_poi), MDB_OK);
      EXPECT_EQ(by_poi.stopId, id);
    }
    _MDB_multi_stop_node_type stop;
    EXPECT_EQ(RTE_get_stop_info_by_poi(&wa, 35, model.maps[0], &stop), MDB_NONE);
    EXPECT_EQ(RTE_get_stop_info_by_poi(&wa, 30, 777, &stop), MDB_NONE);
    RTE_multi_access_node_type access;
    ASSERT_EQ(RTE_get_access_info(&wa, 2, model.maps[0], &access), MDB_OK);
    EXPECT_EQ(access.stopOffset, 5u * wa.stopRecordSize);
    EXPECT_EQ(access.accessCost, 60u);
    EXPECT_EQ(access.lat, model.accesses[1].lat);
    ASSERT_EQ(rte_get_access_info_by_offset(&wa, wa.accessRecordSize, &access), MDB_OK);
    EXPECT_EQ(access.accessId, 2u);
    // Strands in order, each naming the next.
    RTE_multi_strand_type strand;
    uint32_t id = 0, next = 0;
    for (tt::Strand_t const& s : model.strands) {
      ASSERT_EQ(RTE_get_strand_info(id, &wa, &strand, &next), MDB_OK);
      ASSERT_EQ(strand.stopCount, s.stops.size());
      for (std::size_t k = 0; k < s.stops.size(); ++k) EXPECT_EQ(strand.stops[k], s.stops[k] * wa.stopRecordSize);
      MDB_multi_line_info_type line;
      ASSERT_EQ(MDB_get_multi_line_info(strand.lineId, &wa, &line), MDB_OK);
      EXPECT_EQ(line.names[0].label != 0xFFFFFFFFu, true);
      id = next;
    }
    EXPECT_EQ(RTE_get_strand_info(id, &wa, &strand, &next), MDB_NONE);
    // Names through their labels, under the file's mask.
    MDB_multi_line_info_type line;
    ASSERT_EQ(MDB_get_multi_line_info(0, &wa, &line), MDB_OK);
    char text[16] = {};
    ASSERT_EQ(MDB_get_multi_lbl(line.names[0].label, &wa, reinterpret_cast<uint8_t*>(text), sizeof text), MDB_OK);
    EXPECT_STREQ(text, "Line A");
    ASSERT_EQ(MDB_get_multi_lbl(line.shortName.label, &wa, reinterpret_cast<uint8_t*>(text), sizeof text), MDB_OK);
    EXPECT_STREQ(text, "A");
    MDB_multi_system_info_type system;
    if (wa.systemOffset != 0) {
      ASSERT_EQ(MDB_get_multi_system_info(line.systemRef, &wa, &system), MDB_OK);
      ASSERT_EQ(MDB_get_multi_lbl(system.names[0].label, &wa, reinterpret_cast<uint8_t*>(text), sizeof text), MDB_OK);
      EXPECT_STREQ(text, "City Transit");
    } else {
      EXPECT_EQ(MDB_get_multi_system_info(line.systemRef, &wa, &system), MDB_NONE);  // a short header has none
    }
  }
}

TEST(TransitFile, ListLimits) {
  TransitFolder_t folder;
  tt::File_t f = tt::SampleTimetable();
  f.lines[1].names = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  f.strands[1].stops.assign(256, 2);
  tt::Layout_t layout;
  ASSERT_EQ(folder.Open(f, &layout), MDB_OK);
  MDB_multi_line_info_type line;
  EXPECT_EQ(MDB_get_multi_line_info(layout.lineIds[1], &folder.wa, &line), MDB_OK);
  EXPECT_EQ(line.names[3].language, 4);
  auto* strand = new RTE_multi_strand_type;
  EXPECT_EQ(RTE_get_strand_info(layout.strandIds[1], &folder.wa, strand, nullptr), MDB_OK);
  EXPECT_EQ(strand->stopCount, 256);
  f.lines[1].names.push_back({5, 0});  // five names
  f.strands[1].stops.push_back(1);     // 257 stops
  ASSERT_EQ(folder.Open(f, &layout), MDB_OK);
  EXPECT_EQ(MDB_get_multi_line_info(layout.lineIds[1], &folder.wa, &line), MDB_NO_ROOM);
  EXPECT_EQ(RTE_get_strand_info(layout.strandIds[1], &folder.wa, strand, nullptr), MDB_NO_ROOM);
  delete strand;
  EXPECT_EQ(MDB_get_multi_line_info(folder.wa.lineSize, &folder.wa, &line), MDB_NONE);
}

TEST(TransitFile, CutFilesFailInsideTheBitBuffer) {
  TransitFolder_t folder;
  tt::Bytes bytes = tt::SampleFiles()[0];
  tt::Layout_t layout;
  tt::Build(tt::SampleTimetable(), &layout);
  bytes.resize(layout.stopOffset + 2 * layout.stopRecordSize + 3);  // inside the third stop
  ASSERT_EQ(folder.Open(bytes), MDB_OK);
  _MDB_multi_stop_node_type stop;
  EXPECT_EQ(RTE_get_stop_info(&folder.wa, 2, 0, &stop), MDB_OK);
  EXPECT_EQ(RTE_get_stop_info(&folder.wa, 3, 0, &stop), MDB_FAIL);
  EXPECT_EQ(RTE_get_stop_info(&folder.wa, 4, 0, &stop), MDB_FAIL);
}

TEST(TransitFile, StraightDistance) {
  // Along a meridian: 2^31 semicircles are 20038297 m; the octagon is exact on an axis.
  EXPECT_EQ(rte_multi_straight_distance(0, 0, 1 << 20, 0, 1u << 31), 9784u);
  // A diagonal: (7a/4 + b) / 2 = 1.375a for a = b.
  EXPECT_EQ(rte_multi_straight_distance(0, 0, 1 << 20, 1 << 20, 1u << 31), 13453u);
  EXPECT_EQ(rte_multi_straight_distance(1 << 20, 1 << 20, 0, 0, 1u << 31), 13453u);
  // Half the cosine halves the east-west part.
  EXPECT_EQ(rte_multi_straight_distance(0, 0, 0, 1 << 21, 1u << 30), 9784u);
}

}  // namespace unt_transit_file_test
