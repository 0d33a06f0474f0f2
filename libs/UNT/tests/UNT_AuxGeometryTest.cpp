// Huffman-coded auxiliary geometry: streams assembled by hand bit by bit (header, sign
// modes, refinement of the start point, extra values, the end pair) decoded against a
// table of the tile, and streams of the builder's writer read back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MDB_AuxGeometry.h"
#include "MDB_Geometry.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapTileFolder.h"

namespace unt_aux_geometry_test {

using namespace tlx::mapbuild;

Bytes Pack(std::string const& bits) {
  Bytes out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] = static_cast<uint8_t>(out[i / 8] | 0x80u >> (i % 8));
  return out;
}

std::string Code(Huffman_t const& t, uint32_t symbol) {
  std::string s;
  for (uint32_t i = t.CodeLength(symbol); i-- > 0;) s += ((t.Code(symbol) >> i) & 1) ? '1' : '0';
  return s;
}

// A table whose symbols reach past 8 bits: 0, 1 and 300.
Huffman_t WideTable() {
  Huffman_t::Options_t o;
  o.symbolBits = 16;
  return Huffman_t::FromLengths({{0, 1}, {1, 2}, {300, 2}}, o);
}

class UntAuxGeometry : public ::testing::Test {
 protected:
  // Decodes the stream from a start line; table 0 is the delta table, 1 the wide one.
  unsigned Decode(std::string const& bits, std::vector<scposn_type> start, uint8_t p, uint16_t opts,
                  uint8_t no_header, uint32_t table = 0) {
    Tile_t t = FullTile("AUX", {{0, false, 24, 1}});
    Bytes tables = linkgeo::DeltaTable().Record();
    Bytes const wide = WideTable().Record();
    tables.insert(tables.end(), wide.begin(), wide.end());
    t.huffmanTables = tables;
    Built_t built = Build(t);
    uint32_t const at = static_cast<uint32_t>(built.SubFile(".RGN").size());
    Bytes const stream = Pack(bits);
    built.Patch(".RGN", at, stream);
    EXPECT_EQ(MDB_OK, mFolder.Open(built));
    MDB_work_area_tag_type& area = mFolder.Area();
    area.rgn_flags = (table + 1) << 1;
    mLine = mdb_ual_type_tag{};
    mLine.pnts = start;
    mLine.bbox = {start.back().lat, start.back().lon, start.back().lat, start.back().lon};
    return mdb_fetch_aux_huff_geo_frmt2(&area, at + area.rgn_hdr_ofs, 24, p, static_cast<uint32_t>(stream.size()),
                                        &mLine, opts, no_header);
  }
  TileFolder_t mFolder;
  mdb_ual_type_tag mLine;
};

scposn_type const S{0x10000000, 0x08000000};
scposn_type const T{0x10000100, 0x08000200};

TEST_F(UntAuxGeometry, TheEndPairDependsOnThePointsAndTheHeader) {
  // Header: both sign modes 0, not extended. A pair (0, 0) on a line of one point repeats
  // the point; on a line of two points it ends the stream.
  ASSERT_EQ(MDB_OK, Decode("000" "0" "0" "0" "0", {S}, 0, 0x7FFF, 0));
  ASSERT_EQ(2u, mLine.pnts.size());
  EXPECT_EQ(S.lat, mLine.pnts[1].lat);
  EXPECT_EQ(S.lon, mLine.pnts[1].lon);
  // Without a header the pair ends a stream only on a line of more than two points.
  ASSERT_EQ(MDB_OK, Decode("0" "0" "0" "0", {S, T}, 0, 0x7FFF, 1));
  ASSERT_EQ(3u, mLine.pnts.size());
  EXPECT_EQ(T.lat, mLine.pnts[2].lat);
  // Fewer than two points wanted: nothing is decoded.
  ASSERT_EQ(MDB_OK, Decode("0" "0" "0" "0", {S}, 0, 1, 1));
  EXPECT_EQ(1u, mLine.pnts.size());
}

TEST_F(UntAuxGeometry, SignModesAndDeltas) {
  Huffman_t const d = linkgeo::DeltaTable();
  // Longitude mode 0 (3 with its sign bit 0), latitude mode -1 (5, negated without a sign
  // bit), longitude mode +1 on the second point; then the end pair.
  std::string const bits = std::string("0") + "11" + "0" + Code(d, 3) + "0" + Code(d, 5) + Code(d, 2) + "1" +
                           Code(d, 0) + Code(d, 0) + Code(d, 0);
  ASSERT_EQ(MDB_OK, Decode(bits, {S}, 0, 0x7FFF, 0));
  ASSERT_EQ(3u, mLine.pnts.size());
  EXPECT_EQ(S.lon + 3 * 256, mLine.pnts[1].lon);
  EXPECT_EQ(S.lat - 5 * 256, mLine.pnts[1].lat);
  EXPECT_EQ(S.lon + 3 * 256 - 2 * 256, mLine.pnts[2].lon);
  EXPECT_EQ(S.lat - 5 * 256, mLine.pnts[2].lat);
  EXPECT_EQ(S.lat, mLine.bbox.north);
  EXPECT_EQ(S.lat - 5 * 256, mLine.bbox.south);
  // A code cut off by the end of the stream ends it.
  ASSERT_EQ(MDB_OK, Decode("000" + Code(d, 3).substr(0, 4), {S}, 0, 0x7FFF, 0));
  EXPECT_EQ(1u, mLine.pnts.size());
}

TEST_F(UntAuxGeometry, ExtraValuesAndPrecision) {
  Huffman_t const d = linkgeo::DeltaTable();
  // Extended, presence bits, custom width 3. p = 3: the start point is refined by two codes
  // (1 and 2 at bit 32 - 24 - 3 = 5), then its value 5 merged into the latitude; the next
  // point's presence bit 0 gives the value 0 without reading one.
  std::string const bits = std::string("0") + "0" + "1" + "0" + "1" + "0" + "010" + Code(d, 1) + Code(d, 2) + "1" +
                           "101" + Code(d, 1) + "0" + Code(d, 0) + "0" + Code(d, 0) + Code(d, 0);
  ASSERT_EQ(MDB_OK, Decode(bits, {S}, 3, 0x8000 | 0x7FFF, 0));
  ASSERT_EQ(2u, mLine.pnts.size());
  EXPECT_EQ(S.lon | 1 << 5, mLine.pnts[0].lon);
  EXPECT_EQ(S.lat | 2 << 5 | 5, mLine.pnts[0].lat);
  EXPECT_EQ((S.lon | 1 << 5) + 32, mLine.pnts[1].lon);
  EXPECT_EQ(mLine.pnts[0].lat, mLine.pnts[1].lat);
  // Without bit 15 the values are read but not merged.
  ASSERT_EQ(MDB_OK, Decode(bits, {S}, 3, 0x7FFF, 0));
  EXPECT_EQ(S.lat | 2 << 5, mLine.pnts[0].lat);
  // A Huffman-coded value of 9 bits (300) with p = 8 cannot be merged: 1.
  Huffman_t const w = WideTable();
  std::string const wide = std::string("0") + "0" + "1" + "1" + "1" + "1" + Code(w, 0) + Code(w, 0) + Code(w, 300);
  EXPECT_EQ(MDB_FAIL, Decode(wide, {S}, 8, 0x8000 | 0x7FFF, 0, 1));
  std::string const narrow = std::string("0") + "0" + "1" + "1" + "1" + "1" + Code(w, 0) + Code(w, 0) + Code(w, 1);
  EXPECT_EQ(MDB_OK, Decode(narrow, {S}, 8, 0x8000 | 0x7FFF, 0, 1));
  EXPECT_EQ(S.lat | 1, mLine.pnts[0].lat);
}

TEST_F(UntAuxGeometry, WrittenStreamsReadBack) {
  // Random walks of 2 to 40 points, with and without a header, coded by the builder.
  std::mt19937 rng(127);
  for (int round = 0; round < 40; ++round) {
    bool const header = round % 2 == 0;
    std::vector<linkgeo::Point_t> pts{{S.lat, S.lon, false}};
    size_t const n = 2 + rng() % 39;
    int const sx = round % 3 == 0 ? 1 : round % 3 == 1 ? -1 : 0;
    while (pts.size() < n) {
      int dx = static_cast<int>(rng() % 64), dy = static_cast<int>(rng() % 64) - 32;
      if (sx != 0) dx *= sx;
      else dx -= 32;
      if (dx == 0 && dy == 0) continue;
      pts.push_back({pts.back().lat + dy * 256, pts.back().lon + dx * 256, false});
    }
    Bytes const stream = linkgeo::EncodeAuxGeometry(pts, linkgeo::DeltaTable(), 8, header);
    std::string bits;
    for (uint8_t b : stream)
      for (int i = 7; i >= 0; --i) bits += ((b >> i) & 1) ? '1' : '0';
    // Without a header the pair (0, 0) ends only a line of more than two points: the
    // stream is read as far as the points wanted.
    uint16_t const wanted = header ? 0x7FFF : static_cast<uint16_t>(pts.size());
    ASSERT_EQ(MDB_OK, Decode(bits, {S}, 0, wanted, header ? 0 : 1)) << round;
    ASSERT_EQ(pts.size(), mLine.pnts.size()) << round;
    for (size_t i = 0; i < pts.size(); ++i) {
      EXPECT_EQ(pts[i].lat, mLine.pnts[i].lat) << round << " " << i;
      EXPECT_EQ(pts[i].lon, mLine.pnts[i].lon) << round << " " << i;
    }
  }
}

}  // namespace unt_aux_geometry_test
