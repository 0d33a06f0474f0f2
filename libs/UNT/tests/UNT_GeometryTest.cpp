// Geometry decoding: coordinate bitstreams, record headers, subdivision boxes, vertex
// requests and refinement, each against bytes assembled by hand from the record and stream
// layouts, and the builder's encoder checked against the same bytes.
#include <gtest/gtest.h>

#include <vector>

#include "GEO_Box.h"
#include "MDB_Areas.h"
#include "MDB_Geometry.h"
#include "MDB_Lines.h"
#include "MDB_Points.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapTileFolder.h"

namespace {

using namespace tlx::mapbuild;

constexpr uint32_t kUnit = 1u << 8;  // one level unit at 24 bits, in engine units
constexpr int32_t kInvalid = static_cast<int32_t>(0xBFFFFFFFu);

Tile_t OneSubdivision(Subdivision_t sub, uint8_t bits = 24) {
  Tile_t t = FullTile("GEOM", {{0, false, bits, 1}});
  t.year = 2005;
  t.treHeaderLength = 188;
  t.rgnHeaderLength = 125;
  t.mapNumber = 0x77;
  t.subdivisions = {std::move(sub)};
  return t;
}

Subdivision_t Centre(int32_t lon = 0x1000, int32_t lat = -0x2000) {
  Subdivision_t s;
  s.lon = lon, s.lat = lat, s.halfWidth = 0x400, s.halfHeight = 0x400;
  return s;
}

scposn_type At(Subdivision_t const& s, int32_t dlon, int32_t dlat) {
  return {static_cast<int32_t>(static_cast<uint32_t>(s.lat) * kUnit + static_cast<uint32_t>(dlat) * kUnit),
          static_cast<int32_t>(static_cast<uint32_t>(s.lon) * kUnit + static_cast<uint32_t>(dlon) * kUnit)};
}

// Reads item 1 of the subdivision's classic (or extended) areas.
unsigned ReadOne(TileFolder_t& folder, mdb_ual_type_tag* r, uint16_t request, bool extended = false, uint32_t item = 1) {
  r->lctn = (1u << 16) | (extended ? kMdbLctnExt : 0) | item;
  return MDB_get_area(&folder.Area(), r, request, nullptr);
}

struct StreamCase_t {
  char const* name;
  Bytes hex;                   // the stream: width byte, then the bits
  std::vector<Delta_t> deltas;  // what it encodes
  Stream_t options;            // the builder options that give the same bytes
};

Stream_t Forced(Stream_t::Sign_t lon, Stream_t::Sign_t lat) {
  Stream_t s;
  s.lonWidth = 0, s.latWidth = 0, s.lonSign = lon, s.latSign = lat;
  return s;
}

// Widths index 0: 2 bits, or 3 in two's complement (escape 0b100 = -4 adds 3).
std::vector<StreamCase_t> const kStreams = {
    // signs 0 0 | lon 100 (escape) 010 (2) | lat 000: 5 = 2 + 3
    {"one escape", {0x00, 0x50, 0x00}, {{5, 0}}, Forced(Stream_t::kTwos, Stream_t::kTwos)},
    // lon 100 100 010: 8 = 2 + 2 x 3
    {"two escapes", {0x00, 0x90, 0x02}, {{8, 0}}, Forced(Stream_t::kTwos, Stream_t::kTwos)},
    // lon 100 110 (-2): -5 = -2 - 3
    {"negative escape", {0x00, 0xD0, 0x00}, {{-5, 0}}, Forced(Stream_t::kTwos, Stream_t::kTwos)},
    // lon one sign, negative (1 1), lat two's complement (0) | lon 11 (3) | lat 000
    {"all longitudes west", {0x00, 0x1B}, {{-3, 0}}, Forced(Stream_t::kOneSign, Stream_t::kTwos)},
    // lon one sign positive, lat two's complement | 10 100 | 11 111 | three padding bits,
    // enough for a longitude but not a latitude delta
    {"padding", {0x00, 0x29, 0x1F}, {{1, 1}, {3, -1}}, Stream_t{}},
};

TEST(UntGeometry, RecordCopyAndBox) {
  mdb_ual_type_tag src;
  src.type = 0x8D;
  src.lctn = 0x00020003;
  src.bbox = {400, 300, -200, -100};
  src.pnts = {{1, 2}, {3, 4}, {5, 6}};
  mdb_ual_type_tag dst;
  dst.pnts = {{9, 9}};
  MDB_ual_copy(&dst, &src);
  src.pnts[0].lat = 7;
  EXPECT_EQ(0x8D, dst.type);
  EXPECT_EQ(0x00020003u, dst.lctn);
  ASSERT_EQ(3u, dst.pnts.size());
  EXPECT_EQ(1, dst.pnts[0].lat);
  MDB_ual_copy(&dst, &dst);
  EXPECT_EQ(3u, dst.pnts.size());
  geo::Box_t const box = dst.BoundingBox();
  EXPECT_EQ(400, box.North());
  EXPECT_EQ(300, box.East());
  EXPECT_EQ(-200, box.South());
  EXPECT_EQ(-100, box.West());
}

TEST(UntGeometry, BitstreamsAgainstHandAssembledBytes) {
  for (StreamCase_t const& c : kStreams) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeBitstream(c.deltas, c.options, false), c.hex);
    Subdivision_t sub = Centre();
    Feature_t f;
    f.type = 0x0D;
    f.points = {{0x10, -0x10}};
    for (Delta_t d : c.deltas) f.points.push_back({f.points.back().lon + d.lon, f.points.back().lat + d.lat});
    f.rawStream = c.hex;
    sub.areas = {f};
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(Build(OneSubdivision(sub))), MDB_OK);
    mdb_ual_type_tag r;
    ASSERT_EQ(ReadOne(folder, &r, 257), MDB_OK);
    ASSERT_EQ(r.pnts.size(), f.points.size());
    for (std::size_t k = 0; k < f.points.size(); ++k) {
      scposn_type const want = At(sub, f.points[k].lon, f.points[k].lat);
      EXPECT_EQ(r.pnts[k].lat, want.lat) << k;
      EXPECT_EQ(r.pnts[k].lon, want.lon) << k;
    }
  }
}

TEST(UntGeometry, ClassicRecordWithOneByteLengthHasANineByteHeader) {
  Subdivision_t sub = Centre();
  Feature_t f;
  f.type = 0x0D;
  f.label = 0x123456;
  f.points = {{0x10, -0x10}, {0x11, -0x0F}, {0x14, -0x10}};
  sub.areas = {f};
  Tile_t const tile = OneSubdivision(sub);
  Built_t const built = Build(tile);
  // type (bit 7 clear), label, longitude 0x0010, latitude -0x0010, length - 1, stream.
  Bytes const record = {0x0D, 0x56, 0x34, 0x12, 0x10, 0x00, 0xF0, 0xFF, 0x02, 0x00, 0x29, 0x1F};
  Bytes const& rgn = built.SubFile(".RGN");
  ASSERT_GE(rgn.size(), tile.rgnHeaderLength + record.size());
  EXPECT_EQ(Bytes(rgn.begin() + tile.rgnHeaderLength, rgn.begin() + tile.rgnHeaderLength + record.size()), record);
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), MDB_OK);
  mdb_ual_type_tag r;
  ASSERT_EQ(ReadOne(folder, &r, 257), MDB_OK);
  EXPECT_EQ(r.type, 0x0D);
  EXPECT_EQ(r.lbl, 0x123456u);
  ASSERT_EQ(r.pnts.size(), 3u);
  EXPECT_EQ(r.pnts[2].lon, At(sub, 0x14, 0).lon);
  EXPECT_EQ(r.bbox.north, At(sub, 0, -0x0F).lat);
  EXPECT_EQ(r.bbox.south, At(sub, 0, -0x10).lat);
  EXPECT_EQ(r.bbox.east, At(sub, 0x14, 0).lon);
  EXPECT_EQ(r.bbox.west, At(sub, 0x10, 0).lon);
  // A long stream takes the two-byte length and sets bit 7.
  f.points.clear();
  for (int k = 0; k < 200; ++k) f.points.push_back({k * 100, (k % 2) * 3000});
  sub.areas = {f};
  Built_t const wide = Build(OneSubdivision(sub));
  EXPECT_EQ(wide.SubFile(".RGN")[tile.rgnHeaderLength] & 0x80, 0x80);
  ASSERT_EQ(folder.Open(wide), MDB_OK);
  ASSERT_EQ(ReadOne(folder, &r, 0x7FFF), MDB_OK);
  EXPECT_EQ(r.pnts.size(), 200u);
  EXPECT_EQ(r.pnts[199].lon, At(sub, 19900, 0).lon);
}

TEST(UntGeometry, HalfWidthZeroAtSixteenBitsSpansTheCircle) {
  Subdivision_t sub = Centre(0x10000, 0);
  sub.halfWidth = 0;
  Feature_t f;
  f.type = 0x0D;
  f.points = {{0, 0}, {1, 1}};
  sub.areas = {f};
  Tile_t const tile = OneSubdivision(sub, 16);
  Built_t const built = Build(tile);
  // The 14-byte record: data offset 0 with the area bit, centre, half-width 0 with the
  // last-of-chain bit, half-height 0x400; then the end of the data (an 11-byte record).
  Bytes const record = {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                        0x00, 0x80, 0x00, 0x04, 0x0B, 0x00, 0x00, 0x00};
  Bytes const& tre = built.SubFile(".TRE");
  uint32_t at = 0;
  for (Field_t const& field : built.Fields())
    if (field.subFile == ".TRE" && field.name.rfind("subdivision table", 0) == 0) at = field.offset;
  ASSERT_NE(at, 0u);
  EXPECT_EQ(Bytes(tre.begin() + at, tre.begin() + at + record.size()), record);
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), MDB_OK);
  MDB_bbox_type box;
  ASSERT_EQ(MDB_get_rgn_bbox(&folder.Area(), &box, 1), MDB_OK);
  EXPECT_EQ(static_cast<uint32_t>(box.east), static_cast<uint32_t>(box.west) - 1);
  EXPECT_EQ(box.west, static_cast<int32_t>(0x01000000u - 0x80000000u));
}

TEST(UntGeometry, VertexRequestsOfOneAndZero) {
  Subdivision_t sub = Centre();
  Feature_t f;
  f.type = 0x0D;
  f.points = {{3, 4}, {5, 6}, {9, 9}};
  sub.areas = {f};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(OneSubdivision(sub))), MDB_OK);
  mdb_ual_type_tag r;
  ASSERT_EQ(ReadOne(folder, &r, 1), MDB_OK);
  ASSERT_EQ(r.pnts.size(), 1u);
  scposn_type const first = At(sub, 3, 4);
  EXPECT_EQ(r.bbox.north, first.lat);
  EXPECT_EQ(r.bbox.south, first.lat);
  EXPECT_EQ(r.bbox.east, first.lon);
  EXPECT_EQ(r.bbox.west, first.lon);
  ASSERT_EQ(ReadOne(folder, &r, 0), MDB_OK);
  EXPECT_TRUE(r.pnts.empty());
  EXPECT_EQ(r.bbox.north, kInvalid);
  EXPECT_EQ(r.bbox.south, kInvalid);
  EXPECT_EQ(r.type, 0x0D);
}

// A tile whose most detailed level carries 2 refinement bits, full-delta coded.
Tile_t Refined(Subdivision_t sub, uint32_t coding = 0) {
  Tile_t t = OneSubdivision(std::move(sub));
  t.extOffsetFlags = 2u << 11;
  t.rgnFlags = 1;
  t.refinementCoding = coding;
  return t;
}

TEST(UntGeometry, RefinementOneVertexShortRemovesTheLastVertex) {
  // Corrections (1,1), (1,1): the builder widens the longitude to 3 bits so that the
  // padding cannot read as a third correction.
  Bytes const block = {0x01, 0x95, 0x12};
  EXPECT_EQ(EncodeRefinementFull({{1, 1}, {1, 1}}), block);
  Subdivision_t sub = Centre();
  Feature_t f;
  f.type = 0x0D;
  f.points = {{0, 0}, {4, 0}, {4, 4}};
  f.refinement = block;
  sub.areas = {f};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(Refined(sub))), MDB_OK);
  mdb_ual_type_tag r;
  ASSERT_EQ(ReadOne(folder, &r, 257), MDB_OK);
  ASSERT_EQ(folder.Area().refn_bits, 2);
  ASSERT_EQ(r.pnts.size(), 2u);
  uint32_t const fine = 1u << (32 - 26);
  EXPECT_EQ(r.pnts[1].lon, static_cast<int32_t>(static_cast<uint32_t>(At(sub, 4, 0).lon) + fine));
  EXPECT_EQ(r.pnts[1].lat, static_cast<int32_t>(static_cast<uint32_t>(At(sub, 4, 0).lat) + fine));
  EXPECT_EQ(r.bbox.east, r.pnts[1].lon);
  // The n-bit coding: one correction of 2 bits each way (shifted by 8 - 2), then the end.
  sub.areas[0].refinement = EncodeRefinementNbit({{1, -1}, {-2 + 1, 0}, {0, 1}}, 2);
  ASSERT_EQ(folder.Open(Build(Refined(sub, 1))), MDB_OK);
  ASSERT_EQ(ReadOne(folder, &r, 257), MDB_OK);
  ASSERT_EQ(r.pnts.size(), 3u);
  EXPECT_EQ(r.pnts[0].lon, static_cast<int32_t>(static_cast<uint32_t>(At(sub, 0, 0).lon) + (1u << 6)));
  EXPECT_EQ(r.pnts[0].lat, static_cast<int32_t>(static_cast<uint32_t>(At(sub, 0, 0).lat) - (1u << 6)));
  EXPECT_EQ(r.pnts[2].lat, static_cast<int32_t>(static_cast<uint32_t>(At(sub, 4, 4).lat) + (1u << 6)));
  // Codings 2 and 3 are refused.
  for (uint32_t coding : {2u, 3u}) {
    ASSERT_EQ(folder.Open(Build(Refined(sub, coding))), MDB_OK);
    EXPECT_EQ(ReadOne(folder, &r, 257), MDB_FAIL);
  }
}

// Classic points refine from their packed corrections in the extra-resolution area, which
// lies after the areas' refinement blocks: 2 refinement bits give 3-bit corrections, 6 bits
// an item, indexed points first, each correction shifted left by 6.
TEST(UntGeometry, ClassicPointsRefineFromTheExtraResolutionArea) {
  Subdivision_t sub = Centre();
  Feature_t f;
  f.type = 0x0D;
  f.points = {{0, 0}, {4, 0}, {4, 4}};
  f.refinement = EncodeRefinementFull({{1, 1}, {1, 1}, {1, 1}});
  sub.areas = {f};
  sub.indexedPoints = {Point_t{0x20, 0, 10, 10}};
  sub.points = {Point_t{0x21, 0, -5, 3}};
  // item 1: lon +1 (001), lat -1 (111); item 2: lon -2 (110), lat +3 (011)
  sub.pointRefinement = {0xB9, 0x07};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(Refined(sub))), MDB_OK);
  struct Case {
    uint32_t item;
    int32_t dlon, dlat;  // offsets in level units
    int32_t clon, clat;  // corrections
  };
  for (Case const& c : {Case{1, 10, 10, 1, -1}, Case{2, -5, 3, -2, 3}}) {
    MDB_upnt_type p;
    MDB_init_pnt(&p, (1u << 16) | c.item);
    ASSERT_EQ(MDB_get_pnt(&folder.Area(), &p, nullptr), MDB_OK) << c.item;
    ASSERT_EQ(folder.Area().refn_bits, 2);
    scposn_type const coarse = At(sub, c.dlon, c.dlat);
    EXPECT_EQ(p.posn.lon, static_cast<int32_t>(static_cast<uint32_t>(coarse.lon) + (static_cast<uint32_t>(c.clon) << 6)))
        << c.item;
    EXPECT_EQ(p.posn.lat, static_cast<int32_t>(static_cast<uint32_t>(coarse.lat) + (static_cast<uint32_t>(c.clat) << 6)))
        << c.item;
  }
}

TEST(UntGeometry, ARefinedVertexAtTheAntimeridianIsTheEastEdge) {
  Subdivision_t sub = Centre(-0x800000, 0);
  Feature_t f;
  f.type = 0x0D;
  f.points = {{0, 0}, {-0x10, 0x10}, {-0x10, -0x10}};
  f.refinement = EncodeRefinementFull({{0, 0}, {0, 0}, {0, 0}});
  sub.areas = {f};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(Refined(sub))), MDB_OK);
  mdb_ual_type_tag r;
  ASSERT_EQ(ReadOne(folder, &r, 257), MDB_OK);
  ASSERT_EQ(r.pnts.size(), 3u);
  EXPECT_EQ(r.pnts[0].lon, INT32_MIN);
  EXPECT_EQ(r.bbox.east, INT32_MIN);
  EXPECT_EQ(r.bbox.west, static_cast<int32_t>(0x80000000u - 0x10u * kUnit));
}

Feature_t Extended(uint8_t type, std::vector<Delta_t> points, std::optional<uint32_t> label = {}) {
  Feature_t f;
  f.type = type;
  f.points = std::move(points);
  f.label = label;
  return f;
}

TEST(UntGeometry, ExtendedLabelWithTopByteOf0x40OrMoreReadsAsZero) {
  Subdivision_t sub = Centre();
  sub.extAreas = {Extended(0x0D, {{0, 0}, {2, 2}}, 0x401234), Extended(0x0D, {{0, 0}, {2, 2}}, 0x3F1234),
                  Extended(0x0D, {{0, 0}, {2, 2}})};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(OneSubdivision(sub))), MDB_OK);
  mdb_ual_type_tag r;
  uint32_t const want[] = {0, 0x3F1234, 0};
  for (uint32_t item = 1; item <= 3; ++item) {
    ASSERT_EQ(ReadOne(folder, &r, 257, true, item), MDB_OK);
    EXPECT_EQ(r.lbl, want[item - 1]) << item;
    EXPECT_EQ(r.type, 0x8D);
  }
}

// A subdivision whose location record lies past the end of a short TRE file: every read that
// needs the record fails alike, the second as the first, rather than the failed read counting
// as loaded and later reads taking its cleared offsets for an empty subdivision.
TEST(UntGeometry, AnUnreadableLocationRecordIsNotTakenAsRead) {
  Subdivision_t sub = Centre();
  Feature_t classic = Extended(0x0D, {{0, 0}, {2, 2}});
  sub.areas = {classic};
  sub.extAreas = {Extended(0x0D, {{0, 0}, {2, 2}})};
  Built_t built = Build(OneSubdivision(sub));
  uint32_t table = 0;
  {
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(built), MDB_OK);
    table = folder.Area().ext_ofs_ofs;
    ASSERT_NE(table, 0u);
    ASSERT_NE(folder.Area().ext_ofs_flags & 1, 0u);
    mdb_ual_type_tag r;
    ASSERT_EQ(ReadOne(folder, &r, 257, true), MDB_OK);
  }
  built.Truncate(".TRE", table + 1);
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), MDB_OK);
  mdb_ual_type_tag r;
  // The classic read loads the subdivision without its location record; its section table
  // then needs the record.
  unsigned const first = ReadOne(folder, &r, 257);
  EXPECT_NE(first, MDB_OK);
  EXPECT_NE(first, MDB_NONE);
  EXPECT_EQ(ReadOne(folder, &r, 257), first);
  unsigned const extended = ReadOne(folder, &r, 257, true);
  EXPECT_NE(extended, MDB_OK);
  EXPECT_NE(extended, MDB_NONE);
  EXPECT_EQ(ReadOne(folder, &r, 257, true), extended);
}

// A map whose extended geometry is Huffman-coded (RGN flags bits 1-4 name the table): the
// line's stream starts with a header (both sign modes 0, no extra values), the area's has
// none. Deltas (3, -5) and (2, 0) in level units, then the pair (0, 0) that ends them; a sign
// bit (1 negative) follows each magnitude that is not 0.
TEST(UntGeometry, HuffmanCodedExtendedLinesAndAreas) {
  Huffman_t const table = linkgeo::DeltaTable();
  auto code = [&table](uint32_t symbol) {
    std::string bits;
    for (uint32_t i = table.CodeLength(symbol); i-- > 0;) bits += ((table.Code(symbol) >> i) & 1) ? '1' : '0';
    return bits;
  };
  auto pack = [](std::string const& bits) {  // most significant bit first
    Bytes out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
      if (bits[i] == '1') out[i / 8] = static_cast<uint8_t>(out[i / 8] | 0x80u >> (i % 8));
    return out;
  };
  std::string const deltas = code(3) + "0" + code(5) + "1" + code(2) + "0" + code(0) + code(0) + code(0);
  Subdivision_t sub = Centre();
  Feature_t line = Extended(0x05, {{1, 2}});
  line.rawStream = pack("000" + deltas);
  Feature_t polygon = Extended(0x0D, {{1, 2}});
  polygon.rawStream = pack(deltas);
  sub.extLines = {line};
  sub.extAreas = {polygon};
  Tile_t t = OneSubdivision(sub);
  t.huffmanTables = table.Record();
  t.rgnFlags |= 1u << 1;  // the first table
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(t)), MDB_OK);
  std::vector<scposn_type> const want = {At(sub, 1, 2), At(sub, 4, -3), At(sub, 6, -3)};
  auto check = [&want](mdb_ual_type_tag const& r) {
    ASSERT_EQ(r.pnts.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(r.pnts[k].lat, want[k].lat) << k;
      EXPECT_EQ(r.pnts[k].lon, want[k].lon) << k;
    }
    EXPECT_EQ(r.bbox.north, want[0].lat);
    EXPECT_EQ(r.bbox.south, want[1].lat);
    EXPECT_EQ(r.bbox.east, want[2].lon);
    EXPECT_EQ(r.bbox.west, want[0].lon);
  };
  MDB_uline_type road;
  road.ual.lctn = (1u << 16) | kMdbLctnExt | 1;
  ASSERT_EQ(MDB_get_line(&folder.Area(), &road, 0x7FFF, nullptr), MDB_OK);
  EXPECT_EQ(road.ual.type, 0x45);
  check(road.ual);
  mdb_ual_type_tag r;
  ASSERT_EQ(ReadOne(folder, &r, 0x7FFF, true), MDB_OK);
  EXPECT_EQ(r.type, 0x8D);
  check(r);
  // One vertex asked: the first, without reading the stream.
  ASSERT_EQ(ReadOne(folder, &r, 1, true), MDB_OK);
  ASSERT_EQ(r.pnts.size(), 1u);
  EXPECT_EQ(r.pnts[0].lon, want[0].lon);
}

TEST(UntGeometry, ExtendedReaderKeepsRefinementInStepWhateverTheOrderAndRequest) {
  Subdivision_t sub = Centre();
  for (int k = 0; k < 4; ++k) {
    Feature_t f = Extended(static_cast<uint8_t>(0x0D + k), {{k, 0}, {k + 4, 0}, {k + 4, 4}, {k, 4}});
    f.refinement = EncodeRefinementFull({{k + 1, 0}, {0, k + 1}, {1, 1}, {-1, -1}});
    sub.extAreas.push_back(f);
  }
  Built_t const built = Build(Refined(sub));
  auto read = [&built](std::vector<std::pair<uint32_t, uint16_t>> const& steps) {
    TileFolder_t folder;
    EXPECT_EQ(folder.Open(built), MDB_OK);
    std::vector<std::vector<scposn_type>> out(5);
    for (auto [item, request] : steps) {
      mdb_ual_type_tag r;
      EXPECT_EQ(ReadOne(folder, &r, request, true, item), MDB_OK);
      if (request != 0) out[item] = r.pnts;
    }
    return out;
  };
  auto const inOrder = read({{1, 257}, {2, 257}, {3, 257}, {4, 257}});
  ASSERT_EQ(inOrder[1].size(), 4u);
  uint32_t const fine = 1u << 6;
  EXPECT_EQ(inOrder[2][0].lon, static_cast<int32_t>(static_cast<uint32_t>(At(sub, 1, 0).lon) + 2 * fine));
  auto const shuffled = read({{3, 257}, {1, 257}, {4, 257}, {2, 257}});
  auto const mixed = read({{1, 0}, {2, 257}, {3, 0}, {4, 257}, {1, 257}, {3, 257}});
  for (uint32_t item = 1; item <= 4; ++item) {
    SCOPED_TRACE(item);
    auto same = [](std::vector<scposn_type> const& a, std::vector<scposn_type> const& b) {
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](scposn_type x, scposn_type y) {
               return x.lat == y.lat && x.lon == y.lon;
             });
    };
    EXPECT_TRUE(same(shuffled[item], inOrder[item]));
    EXPECT_TRUE(same(mixed[item], inOrder[item]));
  }
}

// Streams of every length from one byte up, of deltas of mixed widths, read back exactly:
// the last bytes of a stream are read through its zero-padded tail. Extended areas with a
// label behind them, one of them with a stream longer than a record's read span.
TEST(UntGeometry, StreamsOfEveryLengthReadBack) {
  uint32_t state = 99;
  auto next = [&state](int range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(2 * range + 1)) - range;
  };
  Subdivision_t sub = Centre();
  std::vector<std::vector<Delta_t>> shapes;
  for (int n = 1; n <= 40; ++n) {
    std::vector<Delta_t> points = {{0, 0}};
    for (int k = 1; k < n; ++k) {
      int const range = (k % 3 == 0) ? 300 : (k % 3 == 1) ? 5 : 40;
      points.push_back({points.back().lon + next(range), points.back().lat + next(range)});
    }
    shapes.push_back(points);
  }
  std::vector<Delta_t> wide = {{0, 0}};
  for (int k = 0; k < 700; ++k) wide.push_back({wide.back().lon + next(200), wide.back().lat + next(200)});
  shapes.push_back(wide);
  for (auto const& points : shapes) {
    Feature_t f;
    f.type = 0x0D;
    f.points = points;
    sub.areas.push_back(f);
    sub.extAreas.push_back(Extended(0x0D, points, 0x123456));
  }
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(OneSubdivision(sub))), MDB_OK);
  for (bool extended : {false, true}) {
    for (uint32_t item = 1; item <= shapes.size(); ++item) {
      SCOPED_TRACE(testing::Message() << (extended ? "extended " : "classic ") << item);
      auto const& points = shapes[item - 1];
      mdb_ual_type_tag r;
      ASSERT_EQ(ReadOne(folder, &r, 0x7FFF, extended, item), MDB_OK);
      ASSERT_EQ(r.pnts.size(), points.size());
      for (std::size_t k = 0; k < points.size(); ++k) {
        scposn_type const want = At(sub, points[k].lon, points[k].lat);
        ASSERT_EQ(r.pnts[k].lat, want.lat) << k;
        ASSERT_EQ(r.pnts[k].lon, want.lon) << k;
      }
      if (extended) { EXPECT_EQ(r.lbl, 0x123456u); }
    }
  }
}

TEST(UntGeometry, VariableSizeFieldsRoundTrip) {
  struct Case_t {
    Bytes bytes;
    uint32_t value;
  };
  Case_t const cases[] = {{{0x0B}, 5}, {{0x22, 0x03}, 200}, {{0x04, 0x71, 0x02}, 20000},
                          {{0x08, 0x00, 0x00, 0x01}, (1u << 21) + 1}};
  for (Case_t const& c : cases) {
    uint32_t v = 0;
    EXPECT_EQ(mdb_decode_var_fld_size(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &v), c.bytes.size());
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(EncodeVarSize(c.value), c.bytes);
    EXPECT_EQ(mdb_decode_var_fld_size(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()) - 1, &v), 0u);
  }
}

}  // namespace
