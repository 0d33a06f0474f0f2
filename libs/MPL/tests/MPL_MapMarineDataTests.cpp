// mpl::Map_t's elevation model over built tiles: elevations at positions in metres, the
// layer of the map's resolution, samples without height, the elevation range of the layer
// descriptions in metres and feet, and the probe for contour lines and spot elevations that
// leaves the map's search state as it was.
#include <gtest/gtest.h>

#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_WString.h"
#include "MDB_Fields.h"
#include "MDB_Geometry.h"
#include "MDB_Lines.h"
#include "MDB_LocalFields.h"
#include "MDB_Marine.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_HostPort.h"
#include "MPL_LabelValues.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"
#include "MPL_MapMarineData.h"
#include "MPL_TextEntitySearch.h"
#include "TLX_MapLabels.h"
#include "TLX_MapMarine.h"
#include "TLX_MapPlaces.h"
#include "MPL_OpenedMap.h"
#include "TLX_MapTileFolder.h"

namespace mpl_map_marine_data_tests {

using namespace tlx::mapbuild;
using dem::Dem_t;
using dem::Layer_t;

// A layer of one flat tile of 4 x 3 samples at the base height, north-west corner at
// (0x100000, 0), steps 0x1000.
Layer_t FlatLayer(int16_t base, uint8_t level = 0) {
  Layer_t l;
  l.level = level;
  l.tileW = l.lastW = 4, l.tileH = l.lastH = 3;
  dem::Tile_t t;
  t.base = base;
  l.tiles = {t};
  return l;
}

Tile_t MakeTile(std::optional<Dem_t> const& dem, std::vector<Feature_t> const& lines = {}) {
  Tile_t tile = FullTile("ELEV", {{0, false, 24, 1}, {1, false, 20, 1}, {2, false, 16, 1}});
  tile.dem = dem;
  tile.mapNumber = 0x4711;  // a map id of 0 is never closed by its work area
  Subdivision_t top, child, grandchild;
  child.parent = 0;
  grandchild.parent = 1;
  child.lines = lines;
  tile.subdivisions = {top, child, grandchild};
  return tile;
}

using Opened_t = mpl_test::OpenedMap_t;

geo::Position_t At(int32_t lat, int32_t lon) { return geo::Position_t(lat, lon); }

TEST(MplMapDem, ElevationsInMetresAtTheLayerOfTheResolution) {
  Dem_t d;
  d.layers = {FlatLayer(100, 0), FlatLayer(-20, 1)};
  Opened_t o(MakeTile(d));
  ASSERT_TRUE(o.map.HaveDemData());
  for (uint8_t const level : {0, 1}) {
    uint8_t const bits = o.map.WorkArea().lvl_bits[level];
    o.map.Resolution(bits);
    ASSERT_EQ(bits, o.map.Resolution());
    glo::Optional_t<double> const e = o.map.GetDemElevation(At(0x100000 - 0x1000, 0x1000));
    ASSERT_TRUE(e.IsKnown()) << int{level};
    EXPECT_DOUBLE_EQ(level == 0 ? 100.0 : -20.0, e.Value());
  }
  // Outside the layer: no value.
  EXPECT_FALSE(o.map.GetDemElevation(At(0x200000, 0x1000)).IsKnown());
}

TEST(MplMapDem, FeetAndSamplesWithoutHeight) {
  Dem_t d;
  d.unit = 1;
  int32_t const none = dem::kNoHeight;
  // Row 0: 1000 ft, 0; row 1: no height, 0.
  d.layers = {dem::RasterLayer({1000, 0, none, 0}, 2, 2, 2, 2, 0)};
  Opened_t o(MakeTile(d));
  glo::Optional_t<double> const high = o.map.GetDemElevation(At(0x100000, 0));
  ASSERT_TRUE(high.IsKnown());
  EXPECT_DOUBLE_EQ(78027 / 256.0, high.Value());  // 1000 ft in 1/256 metre, rounded
  EXPECT_FALSE(o.map.GetDemElevation(At(0x100000 - 0x1000, 0)).IsKnown());
}

TEST(MplMapDem, NoDemFileGivesNothing) {
  Opened_t o(MakeTile(std::nullopt));
  EXPECT_FALSE(o.map.HaveDemData());
  EXPECT_FALSE(o.map.GetDemElevation(At(0x100000, 0)).IsKnown());
  o.map.InitializeDem(o.map.Resolution());  // nothing to prepare, no assertion
  glo::Optional_t<int> low(5), high(6);
  o.map.GetDemElevationRange(low, high, false);
  EXPECT_EQ(5, low.Value());
  EXPECT_EQ(6, high.Value());
  o.map.GetDemElevationRange(low, high, true);
  EXPECT_FALSE(low.IsKnown());
  EXPECT_FALSE(high.IsKnown());
}

TEST(MplMapDem, ElevationRangeOfTheLayerDescriptions) {
  struct Case_t {
    uint32_t unit;
    int16_t minHgt, maxHgt;
    uint16_t near;
    int expectedLow, expectedHigh;
  };
  for (Case_t const c : {Case_t{1, -10, 100, 0, -781, 7803}, Case_t{0, -10, 100, 0, -2560, 25600},
                         Case_t{0, -8, 98, 2, -2560, 25600}, Case_t{1, 0, 1000, 0, 0, 78027}}) {
    Dem_t d;
    d.unit = c.unit;
    Layer_t l = FlatLayer(0);
    l.minHgt = c.minHgt, l.maxHgt = c.maxHgt, l.near = c.near;
    // A second level whose range lies inside the first and one of range 0 to 0, which does
    // not count.
    Layer_t inner = FlatLayer(0, 1);
    inner.minHgt = static_cast<int16_t>(c.minHgt + 1), inner.maxHgt = static_cast<int16_t>(c.maxHgt - 1);
    Layer_t zero = FlatLayer(0, 2);
    zero.minHgt = 0, zero.maxHgt = 0;
    d.layers = {l, inner, zero};
    Opened_t o(MakeTile(d));
    glo::Optional_t<int> low, high;
    o.map.GetDemElevationRange(low, high, false);
    ASSERT_TRUE(low.IsKnown() && high.IsKnown()) << c.minHgt;
    EXPECT_EQ(c.expectedLow, low.Value()) << c.unit << " " << c.minHgt;
    EXPECT_EQ(c.expectedHigh, high.Value()) << c.unit << " " << c.maxHgt;
    // Known outputs are widened, never narrowed.
    glo::Optional_t<int> wideLow(c.expectedLow - 1), wideHigh(c.expectedHigh + 1);
    o.map.GetDemElevationRange(wideLow, wideHigh, false);
    EXPECT_EQ(c.expectedLow - 1, wideLow.Value());
    EXPECT_EQ(c.expectedHigh + 1, wideHigh.Value());
    glo::Optional_t<int> narrowLow(c.expectedLow + 1), narrowHigh(c.expectedHigh - 1);
    o.map.GetDemElevationRange(narrowLow, narrowHigh, false);
    EXPECT_EQ(c.expectedLow, narrowLow.Value());
    EXPECT_EQ(c.expectedHigh, narrowHigh.Value());
    // One known output alone is replaced by the tile's range.
    glo::Optional_t<int> onlyLow(c.expectedLow - 100), noHigh;
    o.map.GetDemElevationRange(onlyLow, noHigh, false);
    EXPECT_EQ(c.expectedLow, onlyLow.Value());
    EXPECT_EQ(c.expectedHigh, noHigh.Value());
  }
}

TEST(MplMapDem, ElevationDataIsContourLinesOrSpotPoints) {
  Feature_t contour;
  contour.type = 0x21;
  contour.points = {{0, 0}, {8, 0}};
  Feature_t road = contour;
  road.type = 0x01;
  Opened_t withContour(MakeTile(std::nullopt, {contour}));
  EXPECT_TRUE(withContour.map.HaveElevationData());
  Opened_t withRoad(MakeTile(std::nullopt, {road}));
  EXPECT_FALSE(withRoad.map.HaveElevationData());
  // The answer belongs to the opening: a copy of the map carries it, the same map object
  // opened on the other tile answers for that one, and again for the first.
  mpl::Map_t const copied = withContour.map;
  EXPECT_TRUE(copied.HaveElevationData());
  withContour.map.Open(0x00120001, withRoad.database, L"ELEV", L"");
  EXPECT_FALSE(withContour.map.HaveElevationData());
  EXPECT_FALSE(withContour.map.HaveElevationData());
  withRoad.map.Open(0x00120001, withContour.database, L"ELEV", L"");
  EXPECT_TRUE(withRoad.map.HaveElevationData());
}

TEST(MplMapDem, ElevationDataProbeLeavesTheSearchStateAsItWas) {
  Feature_t contour;
  contour.type = 0x20;
  contour.points = {{0, 0}, {8, 0}};
  Opened_t o(MakeTile(std::nullopt, {contour}));
  MDB_work_area_tag_type& wa = o.map.WorkArea();
  mpl::Filter_t const lines(mpl::FilterElement_t(0x01, 0), mpl::Filter_t::Inclusive);
  mpl::Filter_t const points(mpl::FilterElement_t(0x2A, 3), mpl::Filter_t::Exclusive);
  mpl::Filter_t const areas(mpl::FilterElement_t(0x17, 0), mpl::Filter_t::Inclusive);
  for (uint8_t const level : {0, 1, 2}) {
    o.map.Resolution(wa.lvl_bits[level]);
    uint8_t const bits = o.map.Resolution();
    geo::Box_t const box(geo::Position_t(0x1000, 0x2000), geo::Position_t(-0x1000, -0x2000));
    o.map.BoundingBox(box);
    wa.line_filter = lines;
    wa.point_filter = points;
    wa.area_filter = areas;
    MDB_bbox_type const search = wa.srch_bbox, exclusion = wa.excl_bbox;
    uint8_t const current = wa.cur_lvl;
    EXPECT_TRUE(o.map.HaveElevationData());
    EXPECT_EQ(bits, o.map.Resolution());
    EXPECT_EQ(current, wa.cur_lvl);
    EXPECT_EQ(search.north, wa.srch_bbox.north);
    EXPECT_EQ(search.east, wa.srch_bbox.east);
    EXPECT_EQ(search.south, wa.srch_bbox.south);
    EXPECT_EQ(search.west, wa.srch_bbox.west);
    EXPECT_EQ(exclusion.north, wa.excl_bbox.north);
    EXPECT_EQ(exclusion.west, wa.excl_bbox.west);
    EXPECT_TRUE(lines.Equals(wa.line_filter));
    EXPECT_TRUE(points.Equals(wa.point_filter));
    EXPECT_TRUE(areas.Equals(wa.area_filter));
  }
}

// A tile whose RGN sub-file ends with local height/depth records, each a size, the flags
// byte (bit 0 height, bits 1-2 unit, bits 3-4 bytes - 1) and the value.
class HeightDepthTile_t {
 public:
  struct Record_t {
    uint8_t flags;
    uint32_t value;
  };
  HeightDepthTile_t(std::vector<Record_t> const& records, std::vector<std::string> const& labels = {}) {
    Tile_t tile = MakeTile(std::nullopt);
    LabelSection_t section(9);
    for (std::string const& text : labels) mLabels.push_back(section.Add(text));
    tile.labelData = section.Data();
    Built_t built = Build(tile);
    auto end = static_cast<uint32_t>(built.SubFile(".RGN").size());
    for (Record_t const& r : records) {
      uint32_t const size = ((r.flags >> 3) & 3u) + 1;
      Bytes field = EncodeVarSize(1 + size);
      field.push_back(r.flags);
      for (uint32_t i = 0; i < size; ++i) field.push_back(static_cast<uint8_t>(r.value >> (8 * i)));
      built.Patch(".RGN", end, field);
      mPositions.push_back(end);
      end += static_cast<uint32_t>(field.size());
    }
    mEnd = end;
    mOpened = std::make_unique<Opened_t>(tile, built);
  }
  mpl::Map_t const& Map() const { return mOpened->map; }
  uint32_t Position(std::size_t i) const { return mPositions.at(i); }
  uint32_t End() const { return mEnd; }
  uint32_t Label(std::size_t i) const { return mLabels.at(i); }

 private:
  std::vector<uint32_t> mPositions, mLabels;
  uint32_t mEnd = 0;
  std::unique_ptr<Opened_t> mOpened;
};

mpl::Line_t LineWith(uint16_t type, uint8_t subtype = 0, uint32_t local = 0xFFFFFFFF, uint8_t mode = 2) {
  mpl::Line_t line;
  line.record.ual.type = type;
  line.record.ual.subtype = subtype;
  line.record.ual.lcl_flds.mode = mode;
  line.record.ual.lcl_flds.hgtdepth_pos = local;
  return line;
}

mpl::Area_t AreaWith(uint32_t local, uint8_t mode = 0) {
  mpl::Area_t area;
  area.record.type = 0x28;
  area.record.lcl_flds.mode = mode;
  area.record.lcl_flds.hgtdepth_pos = local;
  return area;
}

mpl::Point_t PointOf(uint16_t type, uint8_t subtype, MDB_aux_info_tag_type const& aux = {}) {
  mpl::Point_t point;
  point.record.type = type;
  point.record.subtype = subtype;
  point.aux = aux;
  return point;
}

template <typename Feature>
Feature With(Feature feature, MDB_aux_info_tag_type const& aux) {
  feature.aux = aux;
  return feature;
}

void ExpectMetres(glo::Optional_t<double> const& actual, std::optional<double> const& expected, char const* what) {
  ASSERT_EQ(expected.has_value(), actual.IsKnown()) << what;
  if (expected) {
    EXPECT_NEAR(*expected, actual.Value(), 1e-9) << what;
  }
}

TEST(MplMapHeights, LocalHeightAndDepthRecordsInMetres) {
  // Height metres 15; height feet 10; depth tenths of metres 125; depth tenths of feet 300
  // in 2 bytes.
  HeightDepthTile_t t({{0x01 | (2 << 1), 15}, {0x01 | (0 << 1), 10}, {0x00 | (3 << 1), 125}, {(1 << 1) | 0x08, 300}});
  mpl::Map_t const& map = t.Map();
  struct Case_t {
    std::size_t record;
    std::optional<double> height, depth;
  };
  for (Case_t const c : {Case_t{0, 15.0, std::nullopt}, Case_t{1, 3.048, std::nullopt}, Case_t{2, std::nullopt, 12.5},
                         Case_t{3, std::nullopt, 30 * 0.3048}}) {
    mpl::Line_t const line = LineWith(0x01, 0, t.Position(c.record));
    ASSERT_TRUE(map.HasLocalHeightDepth(line));
    ExpectMetres(map.GetLineHeight(line, L""), c.height, "line height");
    ExpectMetres(map.GetLineDepth(line, L""), c.depth, "line depth");
    mpl::Area_t const area = AreaWith(t.Position(c.record));
    ASSERT_TRUE(map.HasLocalHeightDepth(area));
    ExpectMetres(map.GetAreaHeight(area), c.height, "area height");
    ExpectMetres(map.GetAreaDepth(area), c.depth, "area depth");
  }
  // A line's local class on an area is no local height.
  EXPECT_FALSE(map.GetAreaHeight(AreaWith(t.Position(0), 2)).IsKnown());
}

TEST(MplMapHeights, LocalHeightDepthRecords) {
  HeightDepthTile_t t({{0x01 | (2 << 1), 15}, {(1 << 1) | 0x08, 300}});
  mpl::Map_t const& map = t.Map();
  MDB_lcl_hgtdepth_type const height = map.GetLocalHeightDepth(LineWith(0x01, 0, t.Position(0)));
  EXPECT_EQ(0x05u, height.hd_flags);
  EXPECT_EQ(15u, height.hd_value);
  MDB_lcl_hgtdepth_type const depth = map.GetLocalHeightDepth(AreaWith(t.Position(1)));
  EXPECT_EQ(0x0Au, depth.hd_flags);
  EXPECT_EQ(300u, depth.hd_value);
  EXPECT_TRUE(map.HasLocalHeightDepth(LineWith(0x01, 0, t.Position(0))));
  // The local class must be that of the kind.
  EXPECT_FALSE(map.HasLocalHeightDepth(LineWith(0x01, 0, t.Position(0), 0)));
  EXPECT_FALSE(map.HasLocalHeightDepth(AreaWith(t.Position(0), 2)));
  EXPECT_FALSE(map.HasLocalHeightDepth(LineWith(0x01)));
  // A record past the file's end is an engine failure.
  EXPECT_THROW(map.GetLocalHeightDepth(LineWith(0x21, 0, t.End() + 1000)), mpl::MdbException_t);
}

TEST(MplMapHeights, UnreadableLocalRecordGivesNoHeight) {
  HeightDepthTile_t t({});
  mpl::Map_t const& map = t.Map();
  mpl::Line_t const line = LineWith(0x21, 0, t.End() + 1000);
  // The local record comes before the label, so the failure ends the lookup.
  EXPECT_FALSE(map.GetLineHeight(line, L"120").IsKnown());
  EXPECT_FALSE(map.GetAreaDepth(AreaWith(t.End() + 1000)).IsKnown());
}

TEST(MplMapHeights, LineLabelsByType) {
  HeightDepthTile_t t({});
  mpl::Map_t const& map = t.Map();
  std::optional<double> const parsedDepth7 = mpl::GetDepthFromLabel(L"7").Value();
  std::optional<double> const parsedHeight7 = mpl::GetElevationFromLabel(L"7").Value();
  std::optional<double> const parsedHeight120 = mpl::GetElevationFromLabel(L"120").Value();
  struct Case_t {
    uint16_t type;
    uint8_t subtype;
    wchar_t const* label;
    std::optional<double> height, depth;
  };
  Case_t const cases[] = {
      {0x23, 0, L"Fc 12.5 Meters", std::nullopt, 12.5},  // the chart form, not the depth parser
      {0x43, 0, L"Fc  3 Meters", std::nullopt, 3.0},
      {0x24, 0, L"7", parsedHeight7, parsedDepth7},  // contour and depth line alike
      {0x49, 4, L"7", std::nullopt, parsedDepth7},
      {0x49, 6, L"7", std::nullopt, std::nullopt},
      {0x49, 2, L"120", parsedHeight120, std::nullopt},
      {0x20, 0, L"120", parsedHeight120, std::nullopt},
      {0x22, 0, L"120", parsedHeight120, std::nullopt},  // a contour, not a depth line
      {0x26, 0, L"120", std::nullopt, std::nullopt},
      {0x23, 0, L"", std::nullopt, std::nullopt},
  };
  for (Case_t const& c : cases) {
    mpl::Line_t const line = LineWith(c.type, c.subtype);
    std::string const what = std::to_string(c.type) + "/" + std::to_string(c.subtype);
    ExpectMetres(map.GetLineHeight(line, c.label), c.height, ("height " + what).c_str());
    ExpectMetres(map.GetLineDepth(line, c.label), c.depth, ("depth " + what).c_str());
  }
}

TEST(MplMapHeights, PointLabelsAndSpotHeights) {
  HeightDepthTile_t t({}, {"PEAK", std::string("SUMMIT\x1F") + "1200"});
  mpl::Map_t const& map = t.Map();
  mpl::Point_t point = PointOf(0x63, 0);
  ExpectMetres(map.GetPointHeight(point, L"1200"), mpl::GetElevationFromLabel(L"1200").Value(), "0x63");
  EXPECT_FALSE(map.GetPointHeight(point, L"").IsKnown());
  EXPECT_FALSE(map.GetPointDepth(point, L"1200").IsKnown());
  point.record.type = 0x62;
  ExpectMetres(map.GetPointDepth(point, L"7"), mpl::GetDepthFromLabel(L"7").Value(), "0x62");
  EXPECT_FALSE(map.GetPointDepth(point, L"").IsKnown());
  // Spot points take the height after U+001F in their own label, not the label passed.
  point.record.type = 0x64;
  point.record.lbl = t.Label(0);
  EXPECT_FALSE(map.GetPointHeight(point, L"1200").IsKnown());
  point.record.type = 0x66;
  point.record.lbl = t.Label(1);
  ExpectMetres(map.GetPointHeight(point, L"PEAK"), mpl::GetElevationFromLabel(L"1200").Value(), "0x66");
  // Other types have none without a danger record.
  point.record.type = 0x67;
  EXPECT_FALSE(map.GetPointHeight(point, L"1200").IsKnown());
}

// Auxiliary records of a depth, height or range, and of an isolated danger.
MDB_aux_info_tag_type Aux(uint8_t kind, uint8_t unit, int32_t value) {
  MDB_aux_info_tag_type aux;
  aux.aux_class = kind;
  aux.data.depth.dh_unit = unit;
  aux.data.depth.dh_value = value;
  return aux;
}

MDB_aux_info_tag_type Danger(uint8_t dangerClass, uint8_t subkind, uint8_t unit, uint32_t value) {
  MDB_aux_info_tag_type aux;
  aux.aux_class = 9;
  aux.data.danger.dg_class = dangerClass;
  aux.data.danger.dg_subkind = subkind;
  aux.data.danger.dg_unit = unit;
  aux.data.danger.dg_value = value;
  return aux;
}


TEST(MplMapHeights, IsolatedDangers) {
  MDB_aux_info_tag_type const none;
  struct Case_t {
    uint16_t type;
    uint8_t subtype;
    MDB_aux_info_tag_type aux;
    bool height, depth;
  };
  Case_t const cases[] = {
      {0x104, 0, none, true, false},           {0x104, 3, none, true, false},
      {0x104, 8, none, true, false},           {0x104, 12, none, true, false},
      {0x104, 4, none, false, false},          {0x104, 13, none, false, false},
      {0x104, 31, none, false, false},         {0x104, 4, Danger(5, 2, 2, 9), true, false},
      {0x104, 4, Danger(5, 1, 2, 9), false, true}, {0x104, 4, Danger(4, 1, 2, 9), false, false},
      {0x105, 0, Danger(5, 2, 2, 9), false, false}, {0x105, 4, Danger(5, 1, 2, 9), false, false},
  };
  for (Case_t const& c : cases) {
    mpl::Point_t const point = PointOf(c.type, c.subtype, c.aux);
    EXPECT_EQ(c.height, mpl::IsIsoDangerHeight(point)) << c.type << "/" << int{c.subtype};
    EXPECT_EQ(c.depth, mpl::IsIsoDangerDepth(point)) << c.type << "/" << int{c.subtype};
  }
}

TEST(MplMapHeights, AuxiliaryRecordsComeFirst) {
  // A local depth record of 7 m that an auxiliary record overrides.
  HeightDepthTile_t t({{2 << 1, 7}});
  mpl::Map_t const& map = t.Map();
  MDB_aux_info_tag_type const height15 = Aux(3, 2, 15), depth10ft = Aux(2, 0, 10), range = Aux(13, 3, 125);
  mpl::Line_t const line = LineWith(0x23, 0, t.Position(0));
  ExpectMetres(map.GetLineHeight(With(line, height15), L"Fc 1 Meters"), 15.0, "line height");
  ExpectMetres(map.GetLineDepth(With(line, depth10ft), L"Fc 1 Meters"), 3.048, "line depth");
  ExpectMetres(map.GetLineDepth(With(line, height15), L""), 7.0, "line depth from the local record");
  mpl::Area_t const area = AreaWith(t.Position(0));
  ExpectMetres(map.GetAreaHeight(With(area, height15)), 15.0, "area height");
  ExpectMetres(map.GetAreaDepth(With(area, range)), 12.5, "area depth of a range");
  ExpectMetres(map.GetAreaDepth(With(area, depth10ft)), 3.048, "area depth");
  ExpectMetres(map.GetAreaHeight(With(area, range)), std::nullopt, "a range is no area height");
  // Points: the auxiliary value, then the danger record's value in its own unit.
  ExpectMetres(map.GetPointHeight(PointOf(0x2F, 0, height15), L""), 15.0, "point height");
  ExpectMetres(map.GetPointDepth(PointOf(0x2F, 0, depth10ft), L""), 3.048, "point depth");
  ExpectMetres(map.GetPointDepth(PointOf(0x2F, 0, range), L""), std::nullopt, "a range is no point depth");
  ExpectMetres(map.GetPointDepth(PointOf(0x104, 4, Danger(5, 1, 0, 20)), L""), 6.096, "danger depth");
  ExpectMetres(map.GetPointHeight(PointOf(0x104, 4, Danger(5, 2, 3, 45)), L"x"), 4.5, "danger height");
  // A danger height needs a label, as the other point heights do.
  ExpectMetres(map.GetPointHeight(PointOf(0x104, 4, Danger(5, 2, 3, 45)), L""), std::nullopt, "no label");
}

// The photo list of point information: photo_info's low 3 bits count 32-bit entries at
// photo_pos in the label sub-file; an entry past the file's end is skipped. (The tiles the
// builder makes hold no extended points, so each entry's point reads as an empty record.)
TEST(MplMapPhotos, PhotoCountIsTheLowThreeBitsAndUnreadableEntriesAreSkipped) {
  Tile_t const tile = MakeTile(std::nullopt);
  Built_t built = Build(tile);
  auto const at = static_cast<uint32_t>(built.SubFile(".LBL").size());
  built.Patch(".LBL", at, {0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00});
  Opened_t o(tile, built);
  struct Case_t {
    uint8_t info;
    uint32_t pos;
    std::size_t count;
  };
  for (Case_t const c : {Case_t{0, at, 0}, Case_t{9, at, 1}, Case_t{2, at, 2}, Case_t{3, at, 2}, Case_t{7, at + 4, 1},
                         Case_t{1, at + 8, 0}}) {
    MDB_upinfo_tag_type info;
    info.photo_info = c.info;
    info.photo_pos = c.pos;
    EXPECT_EQ(c.count, o.map.GetExtendedInfoPhotoIndices(info).size()) << int{c.info} << " " << c.pos - at;
  }
}

}  // namespace mpl_map_marine_data_tests

namespace mpl_map_marine_data_tests {

// The lights of the builder's marine sample through the map's ranges: a sectored light, a
// plain light with one flash, a buoy with a flash and no sectors.
TEST(MplMapLights, FlashesAndSectorsOfTheSample) {
  MarineSample_t sample = SampleMarineTile();
  sample.tile.tile.mapNumber = 0x4712;
  uint32_t base = 0;
  Built_t const built = sample.tile.Build(&base);
  Opened_t o(sample.tile.tile, built);
  MDB_work_area_tag_type& wa = o.map.WorkArea();
  std::vector<MDB_aux_info_tag_type> aux(6);
  for (std::size_t i = 3; i < aux.size(); ++i) {
    auto const& p = sample.classPieces[i];
    uint32_t pos = base + sample.tile.rgnAt[i];
    ASSERT_EQ(0u, mdb_get_class_flds(&wa, p.kind, p.type, p.subtype, &pos, &aux[i])) << i;
  }
  using Pair_t = std::pair<unsigned, unsigned>;
  auto flashes = [&](MDB_aux_info_tag_type const& a) {
    std::vector<Pair_t> out;
    for (MDB_light_flash_type const& f : o.map.FindLightFlashes(a)) out.emplace_back(f.phase1, f.phase2);
    return out;
  };
  auto sectors = [&](MDB_aux_info_tag_type const& a) {
    std::vector<Pair_t> out;
    for (MDB_light_sctr_type const& s : o.map.FindLightSectors(a)) out.emplace_back(s.sctr_start, s.sctr_end);
    return out;
  };
  EXPECT_EQ((std::vector<Pair_t>{{5, 1}, {5, 2}, {79, 190}}), flashes(aux[3]));
  EXPECT_EQ((std::vector<Pair_t>{{900, 1800}, {1800, 2700}, {2700, 900}}), sectors(aux[3]));
  EXPECT_EQ((std::vector<Pair_t>{{10, 20}}), flashes(aux[4]));
  EXPECT_EQ((std::vector<Pair_t>{{4, 6}}), flashes(aux[5]));
  EXPECT_TRUE(o.map.FindLightSectors(aux[5]).empty());  // buoys have no sectors
  // A record of no light class has neither.
  EXPECT_TRUE(o.map.FindLightFlashes(MDB_aux_info_tag_type{}).empty());
  EXPECT_TRUE(o.map.FindLightSectors(MDB_aux_info_tag_type{}).empty());
}

TEST(MplTextEntity, KindsUpToFourAreKept) {
  mpl::TextEntity_t entity;
  for (unsigned char kind = 0; kind <= 4; ++kind) {
    entity.Type(kind);
    EXPECT_EQ(kind, entity.Type());
  }
  EXPECT_DEATH(entity.Type(5), "");  // the assertion ends the process
}

}  // namespace mpl_map_marine_data_tests

namespace mpl_map_marine_data_tests {

// A marine tile whose RGN tail holds, in order: a clearance (flags with sizes 1 and 2 in
// slots 1 and 3), a clearance of length 0, a two-byte point symbol and a two-byte style
// (colour style 0x0F/0x05, fill style 0x3E). The field tables are those a map's RGN header
// gives: first size codes 1, the point table's fourth code 1.
class LocalFieldTile_t {
 public:
  LocalFieldTile_t() {
    MarineTile_t m = MarineTile({}, 0, 0, {}, 0,
                                {{0x0F, 0x02, 0x01, 0x00, 0x00, 0x7F, 0x34, 0x12}, {0x01}, {0x34, 0x12}, {0xC5, 0xFB}});
    m.tile.mapNumber = 0x4713;
    uint32_t base = 0;
    Built_t const built = m.Build(&base);
    for (uint32_t const at : m.rgnAt) mAt.push_back(base + at);
    mOpened = std::make_unique<Opened_t>(m.tile, built);
    MDB_work_area_tag_type& wa = mOpened->map.WorkArea();
    wa.ext_line_blk[5] = 0x1;
    wa.ext_area_blk[5] = 0x1;
    wa.ext_point_blk[5] = 0x1 << 6;
  }
  mpl::Map_t const& Map() const { return mOpened->map; }
  uint32_t At(std::size_t i) const { return mAt.at(i); }
  enum Piece_t : std::size_t { kClearance, kEmptyClearance, kSymbol, kStyle };

 private:
  std::vector<uint32_t> mAt;
  std::unique_ptr<Opened_t> mOpened;
};

MDB_lcl_field_type Fields(uint8_t mode, uint32_t style, uint32_t hgtdepth, uint32_t clear) {
  MDB_lcl_field_type f;
  f.mode = mode;
  f.style_pos = style;
  f.hgtdepth_pos = hgtdepth;
  f.clear_pos = clear;
  return f;
}

constexpr uint32_t kNone = 0xFFFFFFFF;

TEST(MplMapLocalFields, ClearancesOfPointsLinesAndAreas) {
  LocalFieldTile_t const t;
  mpl::Map_t const& map = t.Map();
  struct Case_t {
    uint32_t position;
    bool present, read;
    uint32_t first, third;
  };
  // An absent field reads as an empty record; a field of length 0 is refused.
  for (Case_t const c : {Case_t{t.At(t.kClearance), true, true, 0x7F, 0x1234},
                         Case_t{t.At(t.kEmptyClearance), true, false, 0, 0}, Case_t{kNone, false, true, 0, 0}}) {
    SCOPED_TRACE(c.position);
    mpl::Point_t point;
    point.record.lcl_flds = Fields(4, kNone, kNone, c.position);
    mpl::Line_t line;
    line.record.ual.lcl_flds = Fields(2, kNone, kNone, c.position);
    mpl::Area_t area;
    area.record.lcl_flds = Fields(0, kNone, kNone, c.position);
    EXPECT_EQ(c.present, map.HasLocalClearance(point));
    EXPECT_EQ(c.present, map.HasLocalClearance(line));
    EXPECT_EQ(c.present, map.HasLocalClearance(area));
    MDB_lcl_clear_info_tag_type p, l, a;
    p.clear_val1 = l.clear_val1 = a.clear_val1 = 0x55;
    EXPECT_EQ(c.read, map.GetLocalPointClearance(point, p));
    EXPECT_EQ(c.read, map.GetLocalLineClearance(line, l));
    EXPECT_EQ(c.read, map.GetLocalAreaClearance(area, a));
    if (c.read) {
      for (MDB_lcl_clear_info_tag_type const* r : {&p, &l, &a}) {
        EXPECT_EQ(c.first, r->clear_val1);
        EXPECT_EQ(0u, r->clear_val2);
        EXPECT_EQ(c.third, r->clear_val3);
        EXPECT_EQ(0u, r->clear_val4);
      }
    }
  }
}

TEST(MplMapLocalFields, NavaidsSymbolsAndFillStylesByLocalClass) {
  LocalFieldTile_t const t;
  mpl::Map_t const& map = t.Map();
  struct Case_t {
    uint8_t mode;
    uint32_t style, hgtdepth;
    bool navaid, symbol, fill;
  };
  uint32_t const symbol = t.At(t.kSymbol), style = t.At(t.kStyle);
  for (Case_t const c : {Case_t{4, style, symbol, true, true, false}, Case_t{4, kNone, kNone, false, false, false},
                         Case_t{2, style, symbol, false, false, false}, Case_t{0, style, symbol, false, false, true},
                         Case_t{0, kNone, symbol, false, false, false}}) {
    SCOPED_TRACE(int{c.mode});
    mpl::Point_t point;
    point.record.lcl_flds = Fields(c.mode, c.style, c.hgtdepth, kNone);
    mpl::Area_t area;
    area.record.lcl_flds = Fields(c.mode, c.style, c.hgtdepth, kNone);
    EXPECT_EQ(c.navaid, map.HasLocalNavaid(point));
    unsigned int value = 0xAAAA;
    EXPECT_EQ(c.symbol, map.GetLocalPointSymbol(point, value));
    EXPECT_EQ(c.symbol ? 0x1234u : 0xAAAAu, value);
    unsigned char fill = 0xAA;
    EXPECT_EQ(c.fill, map.GetLocalAreaFillStyle(area, fill));
    EXPECT_EQ(c.fill ? 0x3E : 0xAA, fill);
  }
  // Size codes the readers refuse: a point symbol of code 2, an area table's first code 0.
  MDB_work_area_tag_type& wa = map.WorkArea();
  wa.ext_point_blk[5] = 0x2 << 6;
  wa.ext_area_blk[5] = 0;
  mpl::Point_t point;
  point.record.lcl_flds = Fields(4, style, symbol, kNone);
  mpl::Area_t area;
  area.record.lcl_flds = Fields(0, style, symbol, kNone);
  unsigned int value = 0;
  unsigned char fill = 0;
  EXPECT_FALSE(map.GetLocalPointSymbol(point, value));
  EXPECT_FALSE(map.GetLocalAreaFillStyle(area, fill));
}

TEST(MplMapLocalFields, LineStyleOverrideWritesTheFirstTwoAuxiliaryBytes) {
  LocalFieldTile_t const t;
  mpl::Map_t const& map = t.Map();
  mpl::Line_t line;
  line.record.ual.lcl_flds = Fields(2, t.At(t.kStyle), kNone, kNone);
  line.aux.data.raw[2] = 0x77;
  ASSERT_TRUE(map.LineStyleOverride(line));
  EXPECT_EQ(0x0F, line.aux.data.raw[0]);
  EXPECT_EQ(0x05, line.aux.data.raw[1]);
  EXPECT_EQ(0x77, line.aux.data.raw[2]);
  // A line table whose first size code is not 1 has no colour style: the record stays.
  map.WorkArea().ext_line_blk[5] = 0;
  mpl::Line_t other = line;
  other.aux.data.raw[0] = 0x11;
  EXPECT_FALSE(map.LineStyleOverride(other));
  EXPECT_EQ(0x11, other.aux.data.raw[0]);
  // Without a style field the override is a broken precondition.
  mpl::Line_t plain;
  EXPECT_DEATH(map.LineStyleOverride(plain), "");
}

using Entities_t = std::vector<std::pair<std::string, uint32_t>>;

template <typename Range>
Entities_t Collect(Range const& range) {
  Entities_t out;
  for (mpl::TextEntity_t const& e : range) out.emplace_back(e.Text(), e.Type());
  return out;
}

TEST(MplMapTextEntities, TheSampleListPlainAndHuffmanCoded) {
  MarineSample_t sample = SampleMarineTile();
  sample.tile.tile.mapNumber = 0x4714;
  Opened_t o(sample.tile.tile, sample.tile.Build());
  Entities_t const expected = {{"Keep clear of the wreck", 1}, {"Harbour entrance", 2}, {"Anchorage", 3}};
  EXPECT_EQ(expected, Collect(o.map.FindTextEntities(sample.tile.textOffsets[0])));
}

// Texts longer than the workspace's buffer come in several chunks; the range joins them.
// Copies of the range and of its iterators each walk on their own.
TEST(MplMapTextEntities, LongTextsAndCopiesOfTheWalk) {
  std::string const a(600, 'a'), b = std::string(255, 'b') + "c", c = "end";
  MarineTile_t m = MarineTile({EncodeTextEntities({{0, a, 0, nullptr, {}, {}}, {4, b, 0, nullptr, {}, {}},
                                                   {2, c, 0, nullptr, {}, {}}})},
                              0, 0, {}, 0, {});
  m.tile.mapNumber = 0x4715;
  Opened_t o(m.tile, m.Build());
  Entities_t const expected = {{a, 0}, {b, 4}, {c, 2}};
  mpl::Map_t::TextEntityItems_t const range = o.map.FindTextEntities(m.textOffsets[0]);
  mpl::Map_t::TextEntityItems_t const copy = range;
  EXPECT_EQ(expected, Collect(range));
  EXPECT_EQ(expected, Collect(copy));
  auto first = range.begin();
  auto second = first;
  ++first;
  EXPECT_EQ(b, first->Text());
  EXPECT_EQ(a, second->Text());
  ++second;
  ++second;
  ++first;
  EXPECT_EQ(c, first->Text());
  EXPECT_EQ(c, second->Text());
  ++first;
  EXPECT_TRUE(first == range.end());
}

TEST(MplMapTextEntities, AnEntityBeyondTheTableThrowsAndAnEmptyListIsEmpty) {
  TextEntity_t tooLong{1, "short", 0, nullptr, {}, 5000};
  MarineTile_t m = MarineTile({EncodeTextEntities({}), EncodeTextEntities({{0, "fine", 0, nullptr, {}, {}}, tooLong})},
                              0, 0, {}, 0, {});
  m.tile.mapNumber = 0x4716;
  Opened_t o(m.tile, m.Build());
  EXPECT_TRUE(o.map.FindTextEntities(m.textOffsets[0]).empty());
  EXPECT_THROW(Collect(o.map.FindTextEntities(m.textOffsets[1])), mpl::MdbException_t);
}

// A kind the map layer does not know, first or later in the list, is a broken list: the
// walk throws as for an engine failure instead of ending the process.
TEST(MplMapTextEntities, AnUnknownKindThrows) {
  MarineTile_t m = MarineTile({EncodeTextEntities({{7, "first", 0, nullptr, {}, {}}}),
                               EncodeTextEntities({{4, "fine", 0, nullptr, {}, {}}, {5, "next", 0, nullptr, {}, {}}})},
                              0, 0, {}, 0, {});
  m.tile.mapNumber = 0x4718;
  Opened_t o(m.tile, m.Build());
  EXPECT_THROW(o.map.FindTextEntities(m.textOffsets[0]), mpl::MdbException_t);
  mpl::Map_t::TextEntityItems_t const range = o.map.FindTextEntities(m.textOffsets[1]);
  auto it = range.begin();
  EXPECT_EQ("fine", it->Text());
  EXPECT_THROW(++it, mpl::MdbException_t);
  EXPECT_TRUE(it == range.end());
}

TEST(MplMapPhotos, PhotoBytesOfTheIndex) {
  Tile_t tile = MakeTile(std::nullopt);
  tile.mapNumber = 0x4717;
  AddPhotoTable(tile, {{{1, 2, 3}, Bytes{4, 5}, 2u}, {{}, Bytes{6}, 0xFFFFFFFFu}, {{7, 8}, Bytes{9}, 1u}});
  Opened_t o(tile);
  struct Case_t {
    uint32_t index;
    bool ok;
    std::vector<uint8_t> bytes;
  };
  for (Case_t const& c : {Case_t{0, true, {1, 2, 3}}, Case_t{1, false, {}}, Case_t{2, true, {7, 8}},
                          Case_t{3, false, {}}, Case_t{0xFFFFFFFF, false, {}}}) {
    std::vector<uint8_t> data = {0xEE};
    EXPECT_EQ(c.ok, o.map.GetPhotoData(c.index, data)) << c.index;
    EXPECT_EQ(c.bytes, data) << c.index;
  }
}

}  // namespace mpl_map_marine_data_tests
