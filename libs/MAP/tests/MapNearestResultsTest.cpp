// The nearest results of points and intersections: the intersection's joined name and its
// fixed answers, the interface's failing defaults, a point's symbol and address parts read
// once from a built tile's point information (a failed read is not repeated).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GDI_CoreGraphicsImage.h"
#include "GDI_DynamicImageList.h"
#include "MAP_ImageBroadcaster.h"
#include "MAP_MapAddressNearestResult.h"
#include "MAP_MapIntersectionNearestResult.h"
#include "MAP_MapPointNearestResult.h"
#include "MAP_Symbol.h"
#include "MDB_Points.h"
#include "MPL_Exception.h"
#include "MPL_OpenedMap.h"
#include "TLX_MapLabels.h"
#include "WIN_ResourceString.h"

namespace map_nearest_results_test {

using namespace tlx::mapbuild;

MDB_tmap_id_type MapId(uint8_t seed) {
  MDB_tmap_id_type id;
  for (std::size_t i = 0; i < id.bytes.size(); ++i) id.bytes[i] = static_cast<uint8_t>(seed + i);
  return id;
}

geo::Position_t Where() { return geo::Position_t(geo::Semicircle_t(0x123456), geo::Semicircle_t(-0x654321)); }

TEST(MapIntersectionNearestResult, NamesJoinedByTheConjunction) {
  std::wstring const conjunction = win::ResourceString(L"map", L"IDS_MAP_40");
  EXPECT_EQ(L"and", conjunction);
  struct Case_t {
    std::vector<std::wstring> names;
    std::wstring name;
  };
  for (Case_t const& c : {Case_t{{}, L""}, Case_t{{L"Main St"}, L"Main St"}, Case_t{{L"Main St", L"Elm St"}, L"Main St and Elm St"},
                          Case_t{{L"A", L"B", L"C"}, L"A and B and C"}}) {
    map::MapIntersectionNearestResult_t const r(c.names, Where(), MapId(3));
    EXPECT_EQ(c.name, r.Name());
  }
  map::MapIntersectionNearestResult_t const r({L"Main St", L"Elm St"}, Where(), MapId(3));
  map::MapNearestResultIntf_t const& result = r;
  EXPECT_EQ(0xFFFFFFFFu, result.FeatureId());
  EXPECT_EQ(0, result.Type());
  EXPECT_EQ(0, result.SubType());
  EXPECT_EQ(MapId(3).bytes, result.TmapId().bytes);
  EXPECT_FALSE(result.HasExtendedInfo());
  EXPECT_FALSE(result.HasImage());
  EXPECT_FALSE(result.HasProperties());
  EXPECT_FALSE(result.Depth().IsKnown());
  EXPECT_FALSE(result.Elevation().IsKnown());
  ASSERT_TRUE(result.NearestPosition().IsKnown());
  EXPECT_TRUE(result.NearestPosition().Value().Equals(Where()));
}

TEST(MapIntersectionNearestResultDeathTest, UnsupportedOperationsFail) {
  map::MapIntersectionNearestResult_t const r({L"Main St"}, Where(), MapId(1));
  map::MapNearestResultIntf_t const& result = r;
  EXPECT_DEATH((void)result.Street(), "");
  EXPECT_DEATH((void)result.Phone(), "");
  EXPECT_DEATH((void)result.PostalCodeIsBeforeCity(), "");
  EXPECT_DEATH(result.DisplayProperties(), "");
  EXPECT_DEATH((void)result.Image(), "");
  EXPECT_DEATH((void)result.ImageRect(), "");
}

void Put24(Bytes& b, uint32_t v) {
  for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A tile whose point-information table holds one record at offset 0: a name, the house
// number 12-3 with a unit, the street MAIN ST and a phone number.
Tile_t InfoTile() {
  Tile_t t = FullTile("RESULTS", {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = 0x3211;
  LabelSection_t labels(9);
  uint32_t const street = labels.Add("MAIN ST");
  uint32_t const name = labels.Add("CITY PARK");
  t.labelData = labels.Data();
  Bytes rec;
  Put24(rec, name);
  rec.insert(rec.end(), {0x8D, 0x78, 0x2B, 0x44, 0x81});
  Put24(rec, street);
  rec.insert(rec.end(), {0x8C, 0x17, 0xA3});
  t.lblTables[5] = {static_cast<uint32_t>(rec.size()), 0, 0x13, rec};
  t.subdivisions = {Subdivision_t{}};
  return t;
}

mpl::Point_t Point(uint16_t type, uint32_t info) {
  mpl::Point_t p;
  MDB_init_pnt(&p.record, 0x10001);
  p.record.type = type;
  p.record.subtype = 2;
  p.record.posn = {0x2345, -0x6789};
  p.record.pinfo = info;
  return p;
}

using mpl_test::NoLabelFile_t;

TEST(MapPointNearestResult, AddressPartsAreReadOnce) {
  mpl_test::OpenedMap_t o(InfoTile());
  glo::Optional_t<double> const elevation(12.5);
  map::MapPointNearestResult_t const r(o.map, L"City Park", Point(0x2A, 0), elevation, glo::Optional_t<double>(), MapId(9));
  EXPECT_EQ(L"City Park", r.Name());
  EXPECT_EQ(0x10001u, r.FeatureId());
  EXPECT_EQ(0x2A, r.Type());
  EXPECT_EQ(2, r.SubType());
  EXPECT_EQ(MapId(9).bytes, r.TmapId().bytes);
  EXPECT_EQ(12.5, r.Elevation().Value());
  EXPECT_FALSE(r.Depth().IsKnown());
  ASSERT_TRUE(r.NearestPosition().IsKnown());
  EXPECT_EQ(0x2345, r.NearestPosition().Value().Lat());
  EXPECT_EQ(-0x6789, r.NearestPosition().Value().Lon());
  EXPECT_EQ(o.map.PostalCodeIsBeforeCity(), r.PostalCodeIsBeforeCity());
  ASSERT_TRUE(r.HasExtendedInfo());
  // The street line comes title-cased, number first on this tile; the phone is the
  // record's; nothing names a city or postal code.
  EXPECT_EQ(0u, r.Street().find(L"12-3 Main St")) << r.Street();
  EXPECT_FALSE(r.Phone().empty());
  EXPECT_TRUE(r.City().empty());
  EXPECT_TRUE(r.Zip().empty());
  // Asked again without a label file: the parts come from the result, not the map.
  {
    NoLabelFile_t const gone(o.map);
    EXPECT_EQ(0u, r.Street().find(L"12-3 Main St"));
  }

  // A read that fails leaves the parts empty and is not tried again once the map could
  // answer.
  map::MapPointNearestResult_t const failed(o.map, L"City Park", Point(0x2A, 0), elevation, elevation, MapId(9));
  {
    NoLabelFile_t const gone(o.map);
    EXPECT_TRUE(failed.Phone().empty());
  }
  EXPECT_TRUE(failed.Street().empty());
  EXPECT_TRUE(failed.Country().empty());

  // Without point information: no extended information and six empty parts, even with the
  // label file gone.
  map::MapPointNearestResult_t const bare(o.map, L"", Point(0x2A, 0xFFFFFFFF), elevation, elevation, MapId(9));
  EXPECT_FALSE(bare.HasExtendedInfo());
  NoLabelFile_t const gone(o.map);
  for (std::wstring const* part : {&bare.Street(), &bare.City(), &bare.State(), &bare.Zip(), &bare.Country(), &bare.Phone()})
    EXPECT_TRUE(part->empty());
}

// The tile with a postal-code table whose record 1 names the label "80331".
Tile_t PostalTile() {
  Tile_t t = FullTile("ADDRESS", {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = 0x3212;
  LabelSection_t labels(9);
  uint32_t const code = labels.Add("80331");
  t.labelData = labels.Data();
  t.lblTables[7] = {0, 3, 0, {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8), 0}};
  t.subdivisions = {Subdivision_t{}};
  return t;
}

TEST(MapAddressNearestResult, TheStreetIsTheNameAndThePlaceIsReadFromTheMap) {
  mpl_test::OpenedMap_t o(PostalTile());
  MDB_nrst_adrs_type address;
  mdb_clear_nrst_adr(&address);
  address.side[0].zip = 1;
  MDB_nrst_linfo_type line;
  line.posn = {0x1234, -0x4321};
  mpl::Line_t const road{};
  map::MapAddressNearestResult_t const r(o.map, L"12 Main St", address, line, road, MapId(4));
  EXPECT_EQ(r.FeatureId(), 0xFFFFFFFFu);
  EXPECT_EQ(r.Type(), 0);
  EXPECT_EQ(r.SubType(), 0);
  EXPECT_TRUE(r.HasExtendedInfo());
  EXPECT_TRUE(r.HasProperties());
  EXPECT_FALSE(r.HasImage());
  ASSERT_TRUE(r.NearestPosition().IsKnown());
  EXPECT_EQ(r.NearestPosition().Value().Lat(), 0x1234);
  // A failed read passes the map's error on and is tried again on the next request.
  {
    NoLabelFile_t const gone(o.map);
    EXPECT_THROW((void)r.Zip(), mpl::MdbException_t);
  }
  EXPECT_EQ(r.Zip(), L"80331");
  EXPECT_EQ(r.Street(), r.Name());
  EXPECT_TRUE(r.Phone().empty());
  EXPECT_TRUE(r.City().empty());  // no city on this side
  map::MapNearestResultIntf_t const& result = r;
  EXPECT_DEATH((void)result.Image(), "");
  EXPECT_DEATH((void)result.ImageRect(), "");
}

TEST(MapPointNearestResult, SymbolImageOfThePoint) {
  mpl_test::OpenedMap_t o(InfoTile());
  map::ImageList_t& list = map::ImageBroadcaster().GetMapImageList();
  // A point type without a symbol and one with.
  uint16_t without = 0, with = 0;
  for (uint16_t type = 1; type < 0x80 && (without == 0 || with == 0); ++type) {
    int const index = map::LookupSymbolImage(o.map, Point(type, 0xFFFFFFFF), list);
    if (index == 0 && without == 0) without = type;
    if (index > 0 && with == 0 && list.ImageItem(static_cast<unsigned long>(index)).Get() != nullptr) with = type;
  }
  ASSERT_NE(0, without);
  ASSERT_NE(0, with);
  map::MapPointNearestResult_t const none(o.map, L"", Point(without, 0xFFFFFFFF), {}, {}, MapId(1));
  EXPECT_FALSE(none.HasImage());
  map::MapPointNearestResult_t const some(o.map, L"", Point(with, 0xFFFFFFFF), {}, {}, MapId(1));
  ASSERT_TRUE(some.HasImage());
  gdi::CoreGraphicsImage_t const& image = some.Image();
  gdi::Rect_t const rect = some.ImageRect();
  EXPECT_EQ(0, rect.x);
  EXPECT_EQ(0, rect.y);
  EXPECT_EQ(static_cast<double>(image.Width()), rect.width);
  EXPECT_EQ(static_cast<double>(image.Height()), rect.height);
}

}  // namespace map_nearest_results_test
