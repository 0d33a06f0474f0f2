// Navaids of chart points over built marine tiles: the lights with their sectors, the light
// colour of the first sector, navaids without lights, engine failures and the order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "GLO_WString.h"
#include "MDB_Fields.h"
#include "MDB_Marine.h"
#include "MDB_Points.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"
#include "MPL_MapsDatabase.h"
#include "MPL_Navaid.h"
#include "TLX_MapMarine.h"
#include "TLX_MapTileFolder.h"
#include "WIN_Encoding.h"

namespace mpl_navaid_tests {

using namespace tlx::mapbuild;

// A marine tile of the given RGN pieces opened as a map; at holds where each piece starts.
struct Opened_t {
  TileFolder_t folder;
  mpl::MapsDatabase_t database;
  mpl::Map_t map;
  std::vector<uint32_t> at;
  Opened_t(std::vector<Bytes> const& pieces, uint16_t mapNumber) {
    MarineTile_t tile = MarineTile({}, 0, 0, {}, 0, pieces);
    tile.tile.mapNumber = mapNumber;  // a map id of 0 is never closed by its work area
    // Build reports where the RGN part begins in the finished file and rgnAt counts from there, so
    // the sum is the offset from the start of the file, the form that PointAt hands on.
    uint32_t base = 0;
    // The file must stand in the folder before Map_t::Open looks for it through the database.
    folder.Place(tile.Build(&base));
    for (uint32_t p : tile.rgnAt) at.push_back(base + p);
    database = mpl::MapsDatabase_t(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(folder.PathOf(""))));
    map.Open(0x00120001, database, glo::wstring(tile.tile.name.c_str(), win::AsciiEncoding()), L"");
  }
  // Makes a point with nothing but a type and the offset of its navaid record. The offset goes in
  // unchecked, so the failure test can also pass 0 or 0xFFFFFFFF.
  mpl::Point_t PointAt(uint32_t offset) const {
    mpl::Point_t point;
    point.record.type = 0x101;
    point.record.lcl_flds.style_pos = offset;
    return point;
  }
};

// One sector per colour, in the order given. Each sector starts 900 after the one before it: three
// colours start at 0, 900 and 1800. An empty list gives a light without sectors.
NavaidLight_t Light(std::vector<uint8_t> const& colours) {
  NavaidLight_t light;
  light.code = 3;
  uint16_t start = 0;
  for (uint8_t const colour : colours) {
    light.sectors.push_back({colour, 0, 0, start, 0, 0});
    start = static_cast<uint16_t>(start + 900);
  }
  return light;
}

Bytes NavaidBytes(uint8_t buoyColour, std::vector<NavaidLight_t> const& lights) {
  Navaid_t navaid;
  navaid.buoyColour = buoyColour;
  navaid.lights = lights;
  return EncodeNavaid(navaid);
}

// Widened to unsigned so that the result compares directly with a plain list of expected colours,
// and a mismatch prints as numbers and not as characters.
std::vector<unsigned> SectorColours(mpl::Navaid_t::Light_t const& light) {
  std::vector<unsigned> out;
  for (MDB_lcl_navaid_light_sector_type const& s : light.sectors) out.push_back(s.ns_colour);
  return out;
}

TEST(MplNavaid, LightsWithTheirSectors) {
  struct Case_t {
    char const* name;
    std::vector<std::vector<uint8_t>> lights;  // sector colours per light
    // The first sector's colour of the first light, or 0 where the navaid has no lights.
    unsigned lightColour;
  };
  std::vector<Case_t> const cases = {
      {"three and one sectors", {{5, 2, 3}, {4}}, 5},
      {"one light of one sector", {{6}}, 6},
      {"one and two sectors", {{1}, {2, 7}}, 1},
      {"no lights", {}, 0},
  };
  std::vector<Bytes> pieces;
  for (Case_t const& c : cases) {
    std::vector<NavaidLight_t> lights;
    for (auto const& colours : c.lights) lights.push_back(Light(colours));
    // The buoy colour is 0x10 plus the index of the case, 0x10 to 0x13, because pieces.size() is
    // read before the new piece is added. A record read at a neighbour's offset would therefore
    // show the wrong colour.
    pieces.push_back(NavaidBytes(static_cast<uint8_t>(0x10 + pieces.size()), lights));
  }
  Opened_t o(pieces, 0x4721);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Case_t const& c = cases[i];
    mpl::Navaid_t const navaid(o.map, o.PointAt(o.at[i]));
    EXPECT_EQ(navaid.BuoyColor(), 0x10 + i) << c.name;
    EXPECT_EQ(navaid.LocalNavaid().nv_buoy_colour, 0x10 + i) << c.name;
    EXPECT_EQ(navaid.LightColor(), c.lightColour) << c.name;
    // Has to stop the test on a mismatch, since the loop below indexes GetLights() by the expected
    // count.
    ASSERT_EQ(navaid.GetLights().size(), c.lights.size()) << c.name;
    for (std::size_t k = 0; k < c.lights.size(); ++k) {
      mpl::Navaid_t::Light_t const& light = navaid.GetLights()[k];
      EXPECT_EQ(light.light.nl_sector_cnt, c.lights[k].size()) << c.name << " light " << k;
      EXPECT_EQ(SectorColours(light), std::vector<unsigned>(c.lights[k].begin(), c.lights[k].end()))
          << c.name << " light " << k;
    }
  }
}

TEST(MplNavaid, EngineFailuresThrowWithTheStatus) {
  Navaid_t tooManySectors;
  NavaidLight_t light = Light({1});
  // Claims four sectors while the light holds one.
  light.sectorCount = 4;
  tooManySectors.lights = {light};
  Navaid_t tooManyLights;
  tooManyLights.lights = {Light({2})};
  // Claims three lights while one is given.
  tooManyLights.lightCount = 3;
  // Each damaged record stands last, so a read past its lights leaves the sub-file.
  for (Navaid_t const& damaged : {tooManySectors, tooManyLights}) {
    // The map is opened outside EXPECT_THROW, so a failure to open it cannot pass for the expected
    // exception.
    Opened_t o({EncodeNavaid(damaged)}, 0x4722);
    EXPECT_THROW(mpl::Navaid_t(o.map, o.PointAt(o.at[0])), mpl::MdbException_t);
  }
  // The record in this tile is well formed, so an exception below comes from the offset alone.
  Opened_t o({NavaidBytes(1, {Light({2})})}, 0x4723);
  for (uint32_t const offset : {0u, 0xFFFFFFFFu}) {
    try {
      mpl::Navaid_t const navaid(o.map, o.PointAt(offset));
      // Reached only if the constructor returns. ADD_FAILURE records the failure and lets the loop
      // go on to the other offset.
      ADD_FAILURE() << "no exception for offset " << offset;
    } catch (mpl::MdbException_t const& e) {
      EXPECT_EQ(e.SubId(), "1") << offset;
    }
  }
}

TEST(MplNavaid, OrderByOffsetThenLightColour) {
  // Records of equal size, so the second map holds its navaid at the same offset.
  Opened_t a({NavaidBytes(1, {Light({3})}), NavaidBytes(1, {Light({2})})}, 0x4724);
  Opened_t b({NavaidBytes(1, {Light({5})}), NavaidBytes(1, {Light({1})})}, 0x4725);
  // The comparisons between the two maps rest on equal offsets; without them the colour would not
  // decide.
  ASSERT_EQ(a.at, b.at);
  mpl::Navaid_t const a0(a.map, a.PointAt(a.at[0])), a1(a.map, a.PointAt(a.at[1]));
  mpl::Navaid_t const b0(b.map, b.PointAt(b.at[0])), b1(b.map, b.PointAt(b.at[1]));
  EXPECT_TRUE(a0.LessThan(b0)) << "same offset, colour 3 before 5";
  EXPECT_FALSE(b0.LessThan(a0));
  // A strict order: a navaid does not come before itself, as sorting and ordered containers
  // require.
  EXPECT_FALSE(a0.LessThan(a0));
  // b0 has colour 5 and a1 colour 2, so an order by colour first would give the opposite answer.
  EXPECT_TRUE(b0.LessThan(a1)) << "the lower offset first, whatever the colour";
  EXPECT_TRUE(b1.LessThan(a1)) << "same offset, colour 1 before 2";
  EXPECT_FALSE(a1.LessThan(b0));
}

}  // namespace mpl_navaid_tests
