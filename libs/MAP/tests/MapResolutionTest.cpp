// Filter generation and map resolution: the engine resolution of a scale with and without
// the "Detail" setting, and the drawing and nearest filters of the kinds of tile less the
// hidden display features.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MAP_DisplaySettings.h"
#include "MAP_FilterTypes.h"
#include "MAP_SearchArea.h"
#include "MAP_Utilities.h"
#include "MAP_ZOrderFilters.h"
#include "MPL_Filter.h"
#include "TDB_ProductDir.h"
#include "TLX_TypFamily.h"
#include "WIN_ResourceString.h"

namespace map_resolution_test {

// Only the pixel scale is supplied, as the resolution functions under test are driven by that
// value alone.
struct Projector_t : map::GeoProjectorIntf_t {
  explicit Projector_t(double scale) : mScale(scale) {}
  double PixelScale() const override { return mScale; }
  double mScale;
};

// Sets the process-wide "Detail" for a test and puts it back.
class Detail_t {
 public:
  // The old value is read in the initializer list, before the body overwrites it. Swapping the two
  // would make the destructor restore the test's own value.
  explicit Detail_t(int detail) : mOld(map::DisplaySettings().DetailLevel()) { map::DisplaySettings().DetailLevel(detail); }
  ~Detail_t() { map::DisplaySettings().DetailLevel(mOld); }

 private:
  int mOld;
};

TEST(MapResolution, RawResolutionOfScales) {
  struct Case_t {
    double scale;
    int resolution;
  };
  double const inf = std::numeric_limits<double>::infinity();
  // The result is 31 less the whole part of the scale's base-2 logarithm, held between 0 and 32:
  // for 100 the logarithm is 6.6, so 31 - 6 = 25, the same as for 64. Zero, negative and NaN
  // scales, which have no usable logarithm, end at 32, and infinity ends at 0.
  Case_t const cases[] = {{1.0, 31},  {2.0, 30},   {0.5, 32},          {2147483648.0, 0}, {128.0, 24}, {64.0, 25},
                          {100.0, 25}, {0.0, 32},  {-1.0, 32},         {inf, 0},          {1e300, 0},
                          {std::nan(""), 32}};
  Detail_t const detail(4);  // not applied
  for (Case_t const& c : cases) {
    EXPECT_EQ(map::CalculateRawResolution(Projector_t(c.scale)), c.resolution) << c.scale;
  }
}

TEST(MapResolution, TheDetailSettingShiftsTheResolution) {
  struct Case_t {
    int detail;
    double scale;
    int resolution;
  };
  // The shift is not the setting itself: at scale 128, whose raw resolution is 24, detail 2 adds 2
  // and 7 adds 5, while -2 takes off 1 and -4 takes off 2. The limits 0 and 32 apply after the
  // shift, so detail 7 at scale 1 gives 31 + 5, cut to 32.
  Case_t const cases[] = {{2, 128.0, 26}, {-2, 128.0, 23}, {0, 128.0, 24}, {7, 128.0, 29}, {-4, 128.0, 22},
                          {7, 1.0, 32},   {-4, 2147483648.0, 0}, {4, 1.0, 32}, {1, 2.0, 31}};
  for (Case_t const& c : cases) {
    // Built and destroyed on each pass, so every case starts from the setting that was there
    // before the test.
    Detail_t const detail(c.detail);
    EXPECT_EQ(map::CalculateResolution(c.scale), c.resolution) << c.detail << " " << c.scale;
    EXPECT_EQ(map::CalculateResolution(Projector_t(c.scale)), c.resolution) << c.detail << " " << c.scale;
    // This variant gets the detail as an argument, while the two above read the process-wide
    // setting. All three have to agree.
    EXPECT_EQ(map::ResolutionForDetail(c.scale, c.detail), c.resolution);
  }
}

// A selection of the directory's placeholder product.
struct Selection_t {
  Selection_t() {
    // The placeholder must be allowed before the directory is read, because the next line
    // dereferences begin() and so needs at least one entry.
    tdb::ProductDir_t::AllowNoMap(true);
    selection.CurrentProduct(tdb::ProductDir().begin()->first);
  }
  tdb::ProductSelection_t selection;
};

// Line filters that are empty are dropped from the generated list, so its length is compared with
// this count and not with the size of the source table.
std::size_t NonEmpty(std::vector<mpl::Filter_t> const& filters) {
  std::size_t count = 0;
  for (mpl::Filter_t const& filter : filters) count += filter.empty() ? 0 : 1;
  return count;
}

struct ScaleInfo_t : map::ScaleInfoIntf_t {
  bool NotationOverride() const override { return override; }
  uint8_t SupportedResolution() const override { return supported; }
  bool HasScaleNotation() const override { return wanted; }
  // The name is legal because override is a keyword only after a member function's declarator.
  // Tests change these fields between calls to switch one reason for a notice at a time.
  bool override = false;
  uint8_t supported = 20;
  bool wanted = true;
};

TEST(MapResolution, TheScaleNoticeSaysWhyTheMapShowsLess) {
  // A pixel scale of 2^(31 - r) is the resolution r at "Detail" 0.
  auto notice = [](double resolution, ScaleInfo_t const& info, bool& isNotice) {
    // For resolution 22 the scale is 2^9 = 512, which converts back to 31 - 9 = 22. A fraction in
    // the argument would be cut off by the cast.
    return map::ScaleNotationText(Projector_t(std::ldexp(1.0, 31 - static_cast<int>(resolution))), info, isNotice);
  };
  Detail_t const normal(0);
  ScaleInfo_t info;
  bool isNotice = true;
  // One level beyond what the data supports plus one: the notice; at exactly that, none.
  EXPECT_EQ(win::ResourceString(L"map", L"IDS_MAP_36"), notice(22, info, isNotice));
  EXPECT_TRUE(isNotice);
  EXPECT_EQ(L"", notice(21, info, isNotice));
  // The flag was true after the call before, so this also shows that the function clears it and
  // does not merely set it.
  EXPECT_FALSE(isNotice);
  // With more detail the view's own resolution counts, without the detail term.
  {
    // Resolution 21 sits exactly on the limit for data that supports 20, so any upward shift from
    // the setting would bring the notice up here.
    Detail_t const more(map::DetailMore);
    EXPECT_EQ(L"", notice(21, info, isNotice));
  }
  // The view's override, then the detailed maps switched off.
  info.override = true;
  // Resolution 10 is far below the limit, so this text can come only from the override.
  EXPECT_EQ(win::ResourceString(L"map", L"IDS_MAP_288"), notice(10, info, isNotice));
  EXPECT_TRUE(isNotice);
  info.override = false;
  map::DisplaySettings().DetailedMaps(false);
  EXPECT_EQ(win::ResourceString(L"map", L"IDS_MAP_670"), notice(10, info, isNotice));
  // Put back by hand, as no guard object covers this setting. The checks since it was switched off
  // are EXPECTs, which carry on after a failure; an ASSERT there would leave the test and skip
  // this line.
  map::DisplaySettings().DetailedMaps(true);
  // A view that wants no notice gets none, whatever else holds.
  info.wanted = false;
  info.override = true;
  EXPECT_EQ(L"", notice(30, info, isNotice));
  EXPECT_FALSE(isNotice);
}

TEST(MapResolution, DrawingFiltersOfEachTileType) {
  Selection_t const s;
  struct Case_t {
    map::TileType_t tile;
    std::vector<mpl::Filter_t> const& areas;
    std::vector<mpl::Filter_t> const& lines;
  };
  Case_t const cases[] = {
      {map::StandardTile, map::DefaultAreaZOrderFilters(), map::DefaultLineZOrderFilters()},
      {map::MarineTile, map::MarineAreaZOrderFilters(), map::MarineLineZOrderFilters()},
      {map::FishingTile, map::FishingAreaZOrderFilters(), map::FishingLineZOrderFilters()},
  };
  for (Case_t const& c : cases) {
    // The lists start with a wrong number of entries, so the size checks below fail if generation
    // appends to old content and does not replace it.
    std::vector<mpl::Filter_t> areas(3, mpl::Filter_t(mpl::Filter_t::Inclusive));
    std::vector<mpl::Filter_t> lines(2, mpl::Filter_t(mpl::Filter_t::Inclusive));
    mpl::Filter_t point(mpl::Filter_t::Exclusive);
    point.insert(0x0001);
    map::GenerateFilters(s.selection, areas, lines, point, c.tile);
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(areas.size(), c.areas.size()) << c.tile;
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_TRUE(areas[i].Equals(c.areas[i])) << c.tile << " " << i;
    EXPECT_EQ(lines.size(), NonEmpty(c.lines)) << c.tile;
    EXPECT_TRUE(point.exclusive());
    if (c.tile == map::FishingTile) {
      // Of the ordinary points only stations, navaids, contour labels and fishing points.
      EXPECT_FALSE(point.has(0x002B, 0x01));
      // These two lookups are the reverse of the ones for the other tiles. The filter is
      // exclusive, so has() is true for whatever was not listed as left out.
      EXPECT_TRUE(point.has(0x013B, 0x00));
      EXPECT_TRUE(point.has(0x0107, 0x10));
    } else {
      EXPECT_TRUE(point.has(0x0001, 0x00)) << "the old content is dropped";
      EXPECT_TRUE(point.has(0x002B, 0x01));
      EXPECT_FALSE(point.has(0x013B, 0x01));
      EXPECT_FALSE(point.has(0x0107, 0x10));
    }
  }
}

TEST(MapResolution, AProductsTypeFileSetsTheAreaOrder) {
  using namespace tlx::mapbuild::typ;
  File_t file;
  // The {0, 0} entry separates two drawing levels: types 1 and 2 share the first filter and type 3
  // gets the second.
  file.drawOrder = {{1, 0}, {2, 0}, {0, 0}, {3, 0}};
  TypFamily_t const family(0x5D02, file);
  tdb::ProductSelection_t selection;
  selection.CurrentProduct(family.productId);
  std::vector<mpl::Filter_t> areas, lines;
  mpl::Filter_t point(mpl::Filter_t::Exclusive);
  map::GenerateFilters(selection, areas, lines, point, map::StandardTile);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_TRUE(areas[0].has(1) && areas[0].has(2) && !areas[0].has(3));
  EXPECT_TRUE(areas[1].has(3) && !areas[1].has(1));
}

// Writes the value of every feature and sub-feature of the program's display features and
// rebuilds them.
void ShowEveryFeature(bool shown) {
  map::DisplayFeatureSettings_t& features = map::DisplaySettings().FeatureSettings();
  for (map::DisplayFeature_t const& feature : features.DisplayFeatureList()) {
    // The copy starts with the new value and no sub-features. Each one is then added with its own
    // value changed, since setting the parent alone would leave the old values below it.
    map::DisplayFeature_t all(feature.DisplayFeatureType(), feature.ItemType(), feature.Name(), 0, shown);
    for (map::DisplayFeature_t sub : feature.SubTypes()) {
      sub.Value(shown);
      all.AddSubType(sub);
    }
    features.Update(all, map::DisplayFeatureSettings_t::Parent_t(), map::DisplayFeatureSettings_t::CurrentProfile());
  }
  map::DisplaySettings().BroadcastDisplayFeatureChange();
}

TEST(MapResolution, HiddenLinesAreDroppedAndHiddenAreasStayEmpty) {
  Selection_t const s;
  map::DisplayFeatureSettings_t const& features = map::DisplaySettings().FeatureSettings();
  ShowEveryFeature(false);
  std::vector<mpl::Filter_t> areas, lines;
  mpl::Filter_t point(mpl::Filter_t::Exclusive);
  map::GenerateFilters(s.selection, areas, lines, point, map::StandardTile);
  // Area entries keep their places, left without the hidden types; emptied line entries go.
  EXPECT_EQ(areas.size(), map::DefaultAreaZOrderFilters().size());
  EXPECT_LT(lines.size(), NonEmpty(map::DefaultLineZOrderFilters()));
  mpl::Filter_t const& hiddenAreas = features.AreaExclusiveFilter();
  // Without this check an empty set of hidden areas would let the loops below pass while testing
  // nothing.
  ASSERT_FALSE(hiddenAreas.empty());
  for (std::size_t i = 0; i < areas.size(); ++i) {
    for (mpl::FilterElement_t const& hidden : hiddenAreas) {
      for (unsigned sub = 0; sub < 32; ++sub) {
        // Entries left empty are skipped, because an empty inclusive filter means no restriction
        // and says nothing about a hidden type.
        if (hidden.has(static_cast<uint8_t>(sub)) && !areas[i].empty()) {
          EXPECT_FALSE(areas[i].has(hidden.Type(), static_cast<uint8_t>(sub))) << i << " " << hidden.Type();
        }
      }
    }
  }
  // The hidden areas of this menu are the land survey areas, which no drawing order holds:
  // the nearest query's survey entry loses them.
  mpl::Filter_t area(mpl::Filter_t::Inclusive), line(mpl::Filter_t::Inclusive), nearPoint(mpl::Filter_t::Inclusive);
  map::GenerateNearestFilters(s.selection, area, line, nearPoint, map::StandardTile);
  EXPECT_FALSE(area.has(0x0093, 0x08));
  for (mpl::Filter_t const& filter : lines) EXPECT_FALSE(filter.empty());
  EXPECT_FALSE(point.has(0x002B, 0x01));

  // Turning everything on again checks that the dropped lines return, and it also leaves the
  // process-wide settings shown for later tests.
  ShowEveryFeature(true);
  map::GenerateFilters(s.selection, areas, lines, point, map::StandardTile);
  EXPECT_EQ(lines.size(), NonEmpty(map::DefaultLineZOrderFilters()));
  EXPECT_TRUE(point.has(0x002B, 0x01));
}

TEST(MapResolution, NearestFiltersAddThePublicLandSurveyOnStandardTiles) {
  Selection_t const s;
  // All three start in the opposite mode, and the point filter with an entry, so the checks prove
  // that both mode and content are reset.
  mpl::Filter_t area(mpl::Filter_t::Exclusive), line(mpl::Filter_t::Exclusive), point(mpl::Filter_t::Exclusive);
  point.insert(0x0020);
  map::GenerateNearestFilters(s.selection, area, line, point, map::StandardTile);
  EXPECT_FALSE(area.exclusive());
  EXPECT_TRUE(area.has(0x0093, 0x08));
  EXPECT_FALSE(line.exclusive());
  EXPECT_FALSE(line.empty());
  EXPECT_FALSE(point.exclusive());
  EXPECT_TRUE(point.empty());  // passes every point

  // The filters still hold the standard tile's result, so the survey type must be gone because it
  // was cleared and not because it was never there.
  map::GenerateNearestFilters(s.selection, area, line, point, map::MarineTile);
  EXPECT_FALSE(area.empty());
  EXPECT_FALSE(area.has(0x0093, 0x08));
  EXPECT_TRUE(point.empty());

  map::GenerateNearestFilters(s.selection, area, line, point, map::FishingTile);
  // Fishing tiles are the case where the point filter carries entries: it lets 0x013B through and
  // keeps 0x002B out, like the drawing filter for that tile.
  EXPECT_FALSE(point.empty());
  EXPECT_TRUE(point.has(0x013B, 0x00));
  EXPECT_FALSE(point.has(0x002B, 0x01));
}

TEST(MapResolutionDeath, AStandardTileWithoutAProductAsserts) {
  tdb::ProductSelection_t const none;
  std::vector<mpl::Filter_t> areas, lines;
  mpl::Filter_t point(mpl::Filter_t::Exclusive);
  // Each death check runs its call in a child process, so the lists here stay untouched and the
  // second check still gets to run.
  EXPECT_DEATH(map::GenerateFilters(none, areas, lines, point, map::StandardTile), "");
  EXPECT_DEATH(map::GenerateFilters(none, areas, lines, point, map::TileType_t(3)), "");
}

}  // namespace map_resolution_test
