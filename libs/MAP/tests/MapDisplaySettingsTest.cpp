// The map display settings and display features in scratch settings keys: defaults written
// on a first run, every stored value of the wrong range repaired at creation, the three
// kinds of notification with batches, the detail table; the features built from the
// search categories with their stored values, the exclusive filters of hidden features,
// per-profile storage and the hash of the values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "BASE_Utf.h"
#include "GdbFakeProfileManager.h"
#include "MAP_ApplicationOptions.h"
#include "MAP_DisplaySettings.h"
#include "MAP_FilterTypes.h"
#include "MPL_SearchParameters.h"
#include "WIN_RegKey.h"

namespace map_display_settings_test {

using Bytes = std::vector<uint8_t>;
using map::DisplayFeature_t;
using map::DisplaySettings_t;
using Parent_t = map::DisplayFeatureSettings_t::Parent_t;

// The bytes are copied as they lie in memory, so a test can compare a stored value byte for byte,
// width included, without reading it through the class under test.
Bytes I(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
// Comparing bytes also works for a NaN, which as a float is not equal even to itself.
Bytes F(float v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
Bytes D(double v) {
  Bytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}
// Takes a byte rather than a bool, so that the tests can store 2, 7 or 255 where a switch is
// expected.
Bytes B(uint8_t v) { return Bytes{v}; }

// A fresh key of its own below the settings key, with nothing stored.
win::RegKey_t FreshKey(std::wstring const& name) {
  // The subkey is deleted before it is opened, so values left by an earlier run or an earlier case
  // of a loop cannot pass for defaults. Two tests must not share a name if one needs what it
  // stored.
  win::RegKey_t const parent(win::SettingsKey(), L"MapDisplaySettingsTest");
  parent.DeleteSubKey(name);
  return win::RegKey_t(parent, name);
}

// The buffer starts as 0xEE bytes: if the read leaves it untouched, the result differs from a
// stored I(0) or B(0) instead of matching it by chance. The size is the one the caller expects.
Bytes Stored(win::RegKey_t const& key, std::wstring const& name, std::size_t size) {
  Bytes bytes(size, 0xEE);
  key.GetBinaryValue(name, bytes.data(), static_cast<uint32_t>(size));
  return bytes;
}

struct Value_t {
  wchar_t const* name;
  Bytes value;
};

// The fifteen values with their defaults as stored.
std::vector<Value_t> const kDefaults = {
    {L"DisplayServices", I(0)},       {L"DisplaySectors", B(1)},        {L"Detail", I(0)},
    {L"RenderingQuality", I(0)},      {L"LabelQuantity", I(0)},         {L"IconSize", I(1)},
    {L"ElevationExaggeration", I(100)}, {L"NavaidType", I(0)},          {L"SafetyContourDepth", D(1.0)},
    {L"DemShading", B(1)},            {L"TideLevelCurrentArrow", B(1)}, {L"RouteLineWidth", F(6.0f)},
    {L"TrackLineWidth", F(4.0f)},     {L"SmoothLines", B(0)},           {L"InvertPitch", B(0)}};

TEST(MapDisplaySettings, AFirstRunWritesAllFifteenDefaults) {
  win::RegKey_t const key = FreshKey(L"First");
  DisplaySettings_t const settings(key);
  for (Value_t const& value : kDefaults) {
    // Existence is asserted apart from the content, so a default that is used but not written
    // fails here under its own name.
    ASSERT_TRUE(key.ValueExists(value.name)) << base::string::ToUtf8(value.name);
    EXPECT_EQ(Stored(key, value.name, value.value.size()), value.value) << base::string::ToUtf8(value.name);
  }
  EXPECT_EQ(settings.DetailLevel(), 0);
  EXPECT_EQ(settings.IconSize(), DisplaySettings_t::IconNormal);
  EXPECT_FLOAT_EQ(settings.RouteLineWidth(), 6.0f);
  EXPECT_TRUE(settings.DetailedMaps());
}

TEST(MapDisplaySettings, StoredValuesOutOfRangeAreRepairedAndWritten) {
  struct Case_t {
    wchar_t const* name;
    Bytes stored;
    Bytes expected;
  };
  // Each ordered comparison with a NaN is false, so a check for "below 2 or above 8" would let it
  // through. The case below needs a check that accepts only what is proven to lie within the
  // range.
  float const nan = std::nanf("");
  // Most values out of range fall back to the default, but Detail has gaps inside its range: 1
  // becomes 2, 3 becomes 4 and -3 becomes -4, a step away from zero, while 9 and -5 lie outside
  // and become 0. The pairs around a limit fix it as inclusive: an exaggeration of 200 stays and
  // 201 becomes 100, a track width of 8.0 stays and 9.0 becomes 4.0.
  Case_t const cases[] = {
      {L"DisplayServices", I(3), I(0)},
      {L"DisplayServices", I(-1), I(0)},
      {L"DisplayServices", I(2), I(2)},
      {L"DisplaySectors", B(2), B(1)},
      {L"DisplaySectors", B(0), B(0)},
      {L"Detail", I(3), I(4)},
      {L"Detail", I(1), I(2)},
      {L"Detail", I(-3), I(-4)},
      {L"Detail", I(9), I(0)},
      {L"Detail", I(-5), I(0)},
      {L"Detail", I(5), I(5)},
      {L"Detail", I(7), I(7)},
      {L"RenderingQuality", I(2), I(0)},
      {L"RenderingQuality", I(-1), I(-1)},
      {L"LabelQuantity", I(-2), I(0)},
      {L"IconSize", I(4), I(1)},
      {L"IconSize", I(-2), I(1)},
      {L"IconSize", I(3), I(3)},
      {L"ElevationExaggeration", I(201), I(100)},
      {L"ElevationExaggeration", I(-1), I(100)},
      {L"ElevationExaggeration", I(200), I(200)},
      {L"NavaidType", I(2), I(0)},
      {L"NavaidType", I(1), I(1)},
      {L"SafetyContourDepth", D(-50.0), D(-50.0)},
      {L"DemShading", B(7), B(1)},
      {L"TideLevelCurrentArrow", B(255), B(1)},
      {L"RouteLineWidth", F(1.9f), F(6.0f)},
      {L"RouteLineWidth", F(nan), F(6.0f)},
      {L"TrackLineWidth", F(1.5f), F(4.0f)},
      {L"TrackLineWidth", F(9.0f), F(4.0f)},
      {L"TrackLineWidth", F(2.0f), F(2.0f)},
      {L"TrackLineWidth", F(8.0f), F(8.0f)},
      {L"SmoothLines", B(2), B(0)},
      {L"SmoothLines", B(1), B(1)},
      {L"InvertPitch", B(3), B(0)},
  };
  for (Case_t const& c : cases) {
    // Each case starts from an empty key holding just the one bad or good value, so the check of
    // the other fourteen also shows that a repair does not spill over.
    win::RegKey_t const key = FreshKey(L"Repair");
    key.SetBinaryValue(c.name, c.stored.data(), static_cast<uint32_t>(c.stored.size()));
    // Only the constructor matters here: it reads, repairs and writes back, and the object is not
    // used afterwards.
    DisplaySettings_t const settings(key);
    EXPECT_EQ(Stored(key, c.name, c.expected.size()), c.expected) << base::string::ToUtf8(c.name);
    // Every other value keeps its default.
    for (Value_t const& value : kDefaults) {
      // One side is made a wstring so that the texts are compared, not the addresses of two
      // literals.
      if (std::wstring(value.name) == c.name) continue;
      EXPECT_EQ(Stored(key, value.name, value.value.size()), value.value) << base::string::ToUtf8(value.name);
    }
  }
}

TEST(MapDisplaySettings, RepairedValuesAreTheOnesInUse) {
  win::RegKey_t const key = FreshKey(L"InUse");
  // The temporary vector lives until the end of the full expression, so the pointer is valid for
  // the length of the call.
  key.SetBinaryValue(L"IconSize", I(4).data(), 4);
  key.SetBinaryValue(L"Detail", I(3).data(), 4);
  key.SetBinaryValue(L"DisplaySectors", B(2).data(), 1);
  DisplaySettings_t settings(key);
  EXPECT_EQ(settings.DetailLevel(), 4);
  EXPECT_TRUE(settings.Sectors());
  // The stored 4 was repaired to 1, the normal size, whose factor is 1, so 20 stays 20.
  EXPECT_FLOAT_EQ(settings.ScaleToIconSize(20.0f), 20.0f);
  // The factor grows by a quarter for each size: -1 gives 0.5, 0 gives 0.75, 1 gives 1, 2 gives
  // 1.25 and 3 gives 1.5. The sizes start at -1, hence the index size + 1.
  float const expected[] = {10.0f, 15.0f, 20.0f, 25.0f, 30.0f};
  for (int size = -1; size <= 3; ++size) {
    settings.IconSize(DisplaySettings_t::IconSize_t(size));
    EXPECT_FLOAT_EQ(settings.ScaleToIconSize(20.0f), expected[size + 1]) << size;
  }
}

// Counts each kind of notification separately, so a test can show both that the right kind came
// and that the others did not. The optional callback lets a test act from inside a notification.
struct Recorder_t : map::DisplaySettingsListener_t {
  void DetailLevelChanged() override { ++detail; }
  void DisplaySettingsChanged() override {
    // Counted before the callback runs, so a callback that throws or removes its listener still
    // leaves the call on record.
    ++general;
    if (onGeneral) onGeneral();
  }
  void OverlaySettingsChanged() override { ++overlay; }
  int detail = 0;
  int general = 0;
  int overlay = 0;
  std::function<void()> onGeneral;
};

TEST(MapDisplaySettings, EachSetterSendsItsKindOfNotificationOnlyOnAChange) {
  win::RegKey_t const key = FreshKey(L"Setters");
  DisplaySettings_t settings(key);
  Recorder_t r;
  settings.AddListener(&r);
  // Added twice on purpose: the counts below still rise by one for a change, and a single
  // RemoveListener at the end stops them.
  settings.AddListener(&r);
  // These three set the values that the first run has just stored, so nothing changes and nobody
  // is told.
  settings.Sectors(true);
  settings.SafetyContourDepth(1.0);
  settings.TrackLineWidth(4.0f);
  EXPECT_EQ(r.general + r.overlay + r.detail, 0);

  settings.Sectors(false);
  settings.RenderingQuality(DisplaySettings_t::QualityHigher);
  EXPECT_EQ(r.general, 2);
  settings.TrackLineWidth(5.0f);
  settings.SmoothLines(true);
  EXPECT_EQ(r.overlay, 2);
  settings.DetailLevel(-2);
  EXPECT_EQ(r.detail, 1);
  // The detail level has its own notification and does not count as a general change as well.
  EXPECT_EQ(r.general, 2);
  EXPECT_EQ(Stored(key, L"Detail", 4), I(-2));
  EXPECT_EQ(Stored(key, L"TrackLineWidth", 4), F(5.0f));
  // A feature change rebuilds the features and tells as a general change.
  settings.Services(DisplaySettings_t::HideServices);
  EXPECT_EQ(r.general, 3);
  EXPECT_FALSE(settings.FeatureSettings().PointExclusiveFilter().empty());

  // This one is stored but told to no listener: the sum stays at the six notifications counted so
  // far.
  settings.InvertPitch(true);
  EXPECT_EQ(Stored(key, L"InvertPitch", 1), B(1));
  EXPECT_EQ(r.general + r.overlay + r.detail, 3 + 2 + 1);

  // DetailedMaps starts as true, so the first call is a change and the second is not: one
  // notification for the two.
  settings.DetailedMaps(false);
  settings.DetailedMaps(false);
  EXPECT_EQ(r.general, 4);
  settings.RemoveListener(&r);
  settings.Sectors(true);
  EXPECT_EQ(r.general, 4);
}

TEST(MapDisplaySettings, AnExaggerationOutOfRangeStoresTheDefaultAndStillTells) {
  win::RegKey_t const key = FreshKey(L"Exaggeration");
  DisplaySettings_t settings(key);
  Recorder_t r;
  settings.AddListener(&r);
  // 250 is above the limit of 200, so 100 is taken. That was the value already, yet the listener
  // is told, unlike with the plain 100 below, which changes nothing.
  settings.ElevationExaggeration(250);
  EXPECT_EQ(settings.ElevationExaggeration(), 100);
  EXPECT_EQ(r.general, 1);
  settings.ElevationExaggeration(100);
  EXPECT_EQ(r.general, 1);
  settings.ElevationExaggeration(150);
  EXPECT_EQ(Stored(key, L"ElevationExaggeration", 4), I(150));
  settings.RemoveListener(&r);
}

TEST(MapDisplaySettings, ABatchSendsOneNotificationAndTheDetailAtOnce) {
  win::RegKey_t const key = FreshKey(L"Batch");
  DisplaySettings_t settings(key);
  Recorder_t r;
  settings.AddListener(&r);
  // From here three general changes are held back and sent as one. The detail level does not wait
  // for the end of the batch.
  settings.BeginUpdate();
  settings.Sectors(false);
  settings.DemShading(false);
  settings.LabelQuantity(DisplaySettings_t::LabelsMore);
  settings.DetailLevel(4);
  EXPECT_EQ(r.detail, 1);
  EXPECT_EQ(r.general, 0);
  // A second BeginUpdate does not nest, so the first EndUpdate already closes the batch and sends.
  // Code that wraps a batch in another one gets its notification at the inner end.
  settings.BeginUpdate();  // not counted
  settings.EndUpdate();
  EXPECT_EQ(r.general, 1);
  // With no batch open and nothing held back, a further EndUpdate sends nothing.
  settings.EndUpdate();
  EXPECT_EQ(r.general, 1);

  // A general and an overlay-only change: the general one now, the overlay one later.
  settings.BeginUpdate();
  settings.Sectors(true);
  settings.RouteLineWidth(3.0f);
  settings.EndUpdate();
  EXPECT_EQ(r.general, 2);
  EXPECT_EQ(r.overlay, 0);
  settings.BeginUpdate();
  // The batch itself is empty: what it sends is the overlay change left over from the batch
  // before. Until some later batch ends, that change stays untold.
  settings.EndUpdate();
  EXPECT_EQ(r.overlay, 1);
  EXPECT_EQ(r.general, 2);
  settings.RemoveListener(&r);
}

TEST(MapDisplaySettings, AListenerMayRemoveItselfOrFailDuringAPass) {
  win::RegKey_t const key = FreshKey(L"Pass");
  DisplaySettings_t settings(key);
  Recorder_t first, second;
  // Removes both listeners from inside the pass, so the pass must cope with its list shrinking
  // under it and must not call a listener that was removed before its turn.
  first.onGeneral = [&] {
    settings.RemoveListener(&first);
    settings.RemoveListener(&second);
  };
  // The copy refers to the same two recorders, so the outcome does not depend on which one is told
  // first.
  second.onGeneral = first.onGeneral;
  settings.AddListener(&first);
  settings.AddListener(&second);
  settings.Sectors(false);
  // Whichever was told first removed both.
  EXPECT_EQ(first.general + second.general, 1);
  settings.Sectors(true);
  EXPECT_EQ(first.general + second.general, 1);

  // A failing listener ends the pass silently.
  Recorder_t failing;
  failing.onGeneral = [] { throw glo::Exception_t("test", 1, L"listener failed"); };
  settings.AddListener(&failing);
  // The exception must not reach the caller of a setter. The count below shows that the listener
  // was really called and did throw.
  EXPECT_NO_THROW(settings.Sectors(false));
  EXPECT_EQ(failing.general, 1);
  settings.RemoveListener(&failing);
}

TEST(MapDisplaySettings, TheDetailTable) {
  // Indexes run from -3 to 3; one outside, such as 4, gives level 0. The other way round, a level
  // without a row, such as 5, gives index 0, although the store accepts a Detail of 5 as it is.
  EXPECT_EQ(map::MapDetailByIndex(4), 0);
  EXPECT_EQ(map::MapDetailByIndex(-3), -4);
  EXPECT_EQ(map::MapDetailByIndex(1), 2);
  EXPECT_EQ(map::IndexForMapDetail(map::MapDetailLevels_t(5)), 0);
  EXPECT_EQ(map::IndexForMapDetail(map::DetailMost), 3);
  EXPECT_EQ(map::IndexForMapDetail(map::DetailLeast), -3);
  auto const& table = map::MapDetailTable();
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table.begin()->first, -4);
  EXPECT_EQ(table.at(map::DetailNormal), L"Normal");
  // With position 0, rfind can match only at the start, so this fails for a label that still
  // begins with IDS_, the usual prefix of string resource names, instead of being readable text.
  for (auto const& [level, label] : table) EXPECT_NE(label.rfind(L"IDS_", 0), 0u) << level;
}

TEST(MapDisplaySettings, OnlyTheMapProgramsAreMapApplications) {
  struct Case_t {
    wchar_t const* name;
    bool map;
  };
  // The name is searched for inside the text and without regard to case, so characters around it
  // do no harm, but a space within it does.
  for (Case_t c : {Case_t{L"Mapstead", true}, {L"QuayMark Pro", true}, {L"myMAPSTEADx", true}, {L"Clipwright", false},
                   {L"Map stead", false}, {L"", false}}) {
    EXPECT_EQ(map::ApplicationOptions_t(c.name).IsMapApplication(), c.map) << base::string::ToUtf8(c.name);
  }
  EXPECT_FALSE(map::ApplicationOptions().IsMapApplication());
}

// The features of the program's map search categories.
std::vector<mpl::ItemLabel_t> TopLabels() {
  mpl::ItemLabels_t fixed, sorted;
  mpl::MdbSearchParameters().GetDisplayFilterLabels(fixed, sorted);
  // The fixed labels stay in front of the sorted ones; the two lists together are the candidates
  // for top-level features.
  fixed.insert(fixed.end(), sorted.begin(), sorted.end());
  return fixed;
}

// Whether the value of the feature is stored, as one byte 1.
void ExpectStoredTrue(win::RegKey_t const& root, DisplayFeature_t const& feature, Parent_t const& parent) {
  // The key path is the feature type, then the group, and the value is named after the item. A
  // top-level feature is its own group: item 201 of type 2 is the value 201 in 2\201, while item
  // 328 below 226 is the value 328 in 2\226.
  int const group = parent.IsKnown() ? parent.Value() : feature.ItemType();
  win::RegKey_t const key(root, std::to_wstring(feature.DisplayFeatureType()) + L"\\" + std::to_wstring(group));
  std::wstring const name = std::to_wstring(feature.ItemType());
  // An ASSERT in a helper returns from the helper only, so the calling test goes on with its next
  // feature.
  ASSERT_TRUE(key.ValueExists(name)) << base::string::ToUtf8(key.Path() + L"\\" + name);
  EXPECT_EQ(Stored(key, name, 1), B(1));
}

TEST(MapDisplayFeatures, AnEmptyStoreShowsEveryFeatureAndWritesTrueForEach) {
  win::RegKey_t const key = FreshKey(L"Features");
  map::DisplayFeatureSettings_t const features(key);
  auto const& list = features.DisplayFeatureList();
  std::size_t expected = 0;
  // Only labels with a class up to LandSurvey become features, so the others must not be counted.
  for (mpl::ItemLabel_t const& label : TopLabels()) expected += label.itemClass <= mpl::LandSurvey ? 1 : 0;
  ASSERT_EQ(list.size(), expected);
  // Keeps the loop below from passing on an empty or nearly empty list; the count of sub-features
  // after it does the same for the inner loop.
  ASSERT_GT(list.size(), 10u);
  win::RegKey_t const root(key, L"DisplayFeature");
  std::size_t subs = 0;
  for (DisplayFeature_t const& feature : list) {
    EXPECT_TRUE(feature.Value());
    ExpectStoredTrue(root, feature, Parent_t());
    for (DisplayFeature_t const& sub : feature.SubTypes()) {
      EXPECT_TRUE(sub.Value());
      EXPECT_EQ(sub.DisplayFeatureType(), feature.DisplayFeatureType());
      ExpectStoredTrue(root, sub, Parent_t(feature.ItemType()));
      ++subs;
    }
  }
  EXPECT_GT(subs, 50u);
  // The exclusive filters name what is hidden, so with every feature shown they hold nothing.
  EXPECT_TRUE(features.AreaExclusiveFilter().empty());
  EXPECT_TRUE(features.LineExclusiveFilter().empty());
  EXPECT_TRUE(features.PointExclusiveFilter().empty());
}

// Searches one level only; for a sub-feature, pass the SubTypes of its parent. The result points
// into the list given, so use it before that list is rebuilt, and it is null when the item is
// absent.
DisplayFeature_t const* Find(map::DisplayFeatures_t const& list, int item) {
  for (DisplayFeature_t const& feature : list) {
    if (feature.ItemType() == item) return &feature;
  }
  return nullptr;
}

TEST(MapDisplayFeatures, FeatureImagesComeFromTheirFirstTypes) {
  win::RegKey_t const key = FreshKey(L"Images");
  map::DisplayFeatureSettings_t const features(key);
  for (DisplayFeature_t const& feature : features.DisplayFeatureList()) {
    if (feature.DisplayFeatureType() != DisplayFeature_t::Point) {
      // Area and line features all share this one index; only point features have images of their
      // own.
      EXPECT_EQ(feature.ImageIndex(), 76);
    }
  }
  // Lodging (225): its "All" entry (261) stands for it, whose first type is 43 = 0x2B
  // with subtype 0; the lodging row's default is 16. Marine (226): its "All" entry's first
  // type is 0x12, whose row gives 135.
  DisplayFeature_t const* lodging = Find(features.DisplayFeatureList(), 225);
  ASSERT_NE(lodging, nullptr);
  EXPECT_EQ(lodging->ImageIndex(), 16);
  EXPECT_EQ(Find(features.DisplayFeatureList(), 226)->ImageIndex(), 135);
  // A sub-feature's own types: lodging's 323 is 0x2B subtype 3, of index 3.
  DisplayFeature_t const* hotels = Find(lodging->SubTypes(), 323);
  ASSERT_NE(hotels, nullptr);
  EXPECT_EQ(hotels->ImageIndex(), 3);
}

TEST(MapDisplayFeatures, HiddenFeaturesGoIntoTheExclusiveFilters) {
  win::RegKey_t const key = FreshKey(L"Hidden");
  map::DisplayFeatureSettings_t features(key);
  mpl::MdbSearchParameters_t const& parameters = mpl::MdbSearchParameters();
  // A top-level feature without sub-items (201) hides its own filter.
  ASSERT_TRUE(Find(features.DisplayFeatureList(), 201)->SubTypes().empty());
  // SetDisplay only writes the stored value. The list and the filters change when
  // BuildDisplayFeatures reads the store again.
  features.SetDisplay(DisplayFeature_t::Point, Parent_t(), mpl::Items_t(201), false, 0);
  // A top-level feature with sub-items (226) stored false hides nothing by itself.
  ASSERT_FALSE(Find(features.DisplayFeatureList(), 226)->SubTypes().empty());
  features.SetDisplay(DisplayFeature_t::Point, Parent_t(), mpl::Items_t(226), false, 0);
  EXPECT_TRUE(features.PointExclusiveFilter().empty());  // not before the rebuild
  features.BuildDisplayFeatures();
  // A top-level feature without sub-items is paired with itself to get its filter; a sub-feature
  // is paired with its parent, as 226 with 328 further down.
  mpl::Filter_t expected = parameters.GenerateDisplayFilter(mpl::Items_t(201), mpl::Items_t(201));
  expected.make_exclusive();
  EXPECT_TRUE(features.PointExclusiveFilter().Equals(expected));
  // The stored false does show in the feature's own value, even though it adds nothing to the
  // filter.
  EXPECT_FALSE(Find(features.DisplayFeatureList(), 226)->Value());

  // A sub-feature (navaids, 328 below 226) hides its filter of the pair.
  features.SetDisplay(DisplayFeature_t::Point, Parent_t(mpl::Items_t(226)), mpl::Items_t(328), false, 0);
  features.BuildDisplayFeatures();
  mpl::Filter_t navaids = parameters.GenerateDisplayFilter(mpl::Items_t(226), mpl::Items_t(328));
  navaids.make_exclusive();
  // Adding one exclusive filter to another joins what they hide, so the result now leaves out both
  // 201 and the navaids.
  expected += navaids;
  EXPECT_TRUE(features.PointExclusiveFilter().Equals(expected));

  // On an exclusive filter, has() answers whether a type still passes: false for the hidden
  // navaid, true for a type nobody hid.
  EXPECT_FALSE(features.PointExclusiveFilter().has(0x0016, 0x01));  // a navaid type
  EXPECT_TRUE(features.PointExclusiveFilter().has(0x0050, 0x00));
  EXPECT_TRUE(features.AreaExclusiveFilter().empty());
  EXPECT_TRUE(features.LineExclusiveFilter().empty());

  // Update writes a feature and all its sub-features.
  DisplayFeature_t const& marine = *Find(features.DisplayFeatureList(), 226);
  // Built anew without sub-features, because those in the list are const: each is copied, set to
  // true and added. The reference to the old feature is last used before the rebuild.
  DisplayFeature_t shown(marine.DisplayFeatureType(), marine.ItemType(), marine.Name(), 0, true);
  for (DisplayFeature_t sub : marine.SubTypes()) {
    sub.Value(true);
    shown.AddSubType(sub);
  }
  features.Update(shown, Parent_t(), 0);
  features.BuildDisplayFeatures();
  EXPECT_TRUE(Find(features.DisplayFeatureList(), 226)->Value());
  // Back to 201 alone: Update has also overwritten the false stored for sub-feature 328.
  expected = parameters.GenerateDisplayFilter(mpl::Items_t(201), mpl::Items_t(201));
  expected.make_exclusive();
  EXPECT_TRUE(features.PointExclusiveFilter().Equals(expected));
}

TEST(MapDisplayFeatures, AStoredByteOtherThanZeroOrOneReadsAsShown) {
  win::RegKey_t const key = FreshKey(L"Byte");
  // The value is planted before the settings are created, as they read and repair the store in
  // their constructor. The 2 in the path is the point type.
  win::RegKey_t const feature(key, L"DisplayFeature\\2\\201");
  feature.SetBinaryValue(L"201", B(5).data(), 1);
  map::DisplayFeatureSettings_t const features(key);
  EXPECT_TRUE(Find(features.DisplayFeatureList(), 201)->Value());
  EXPECT_EQ(Stored(feature, L"201", 1), B(1));
  EXPECT_TRUE(features.PointExclusiveFilter().empty());
}

TEST(MapDisplayFeatures, HiddenServicesAddTheServiceFilter) {
  win::RegKey_t const key = FreshKey(L"Services");
  key.SetBinaryValue(L"DisplayServices", I(2).data(), 4);
  map::DisplayFeatureSettings_t const features(key);
  // No feature is hidden in this fresh key, so the service filter is all that the point filter
  // holds.
  EXPECT_TRUE(features.PointExclusiveFilter().Equals(map::ServiceFilter()));
  win::RegKey_t const damaged = FreshKey(L"ServicesDamaged");
  damaged.SetBinaryValue(L"DisplayServices", I(5).data(), 4);
  // No DisplaySettings_t is made on this key, so the feature settings must repair the 5
  // themselves, and before they build the filter.
  map::DisplayFeatureSettings_t const repaired(damaged);
  EXPECT_EQ(Stored(damaged, L"DisplayServices", 4), I(0));
  EXPECT_TRUE(repaired.PointExclusiveFilter().empty());
}

TEST(MapDisplayFeatures, TheMarineSwitchesAreFeaturesOfTheCurrentProfile) {
  win::RegKey_t const key = FreshKey(L"Marine");
  DisplaySettings_t settings(key);
  Recorder_t r;
  settings.AddListener(&r);
  EXPECT_TRUE(settings.Navaids());
  // Written past the setter: Navaids() sees the new value at once, without a rebuild, but no
  // listener hears of it.
  settings.FeatureSettings().SetDisplay(DisplayFeature_t::Point, Parent_t(mpl::Items_t(226)), mpl::Items_t(328),
                                        false, 0);
  EXPECT_FALSE(settings.Navaids());
  EXPECT_EQ(r.general, 0);
  settings.Navaids(true);
  EXPECT_TRUE(settings.Navaids());
  EXPECT_EQ(r.general, 1);
  settings.Navaids(true);
  EXPECT_EQ(r.general, 1);
  // Stored as the value 328 in the child key 2\226.
  win::RegKey_t const stored(key, L"DisplayFeature\\2\\226");
  EXPECT_EQ(Stored(stored, L"328", 1), B(1));
  // The chart borders are item 378 below 236 among the line features, hence the 1 in the path
  // where the navaids have a 2.
  settings.ChartBorders(false);
  EXPECT_EQ(Stored(win::RegKey_t(key, L"DisplayFeature\\1\\236"), L"378", 1), B(0));
  EXPECT_EQ(r.general, 2);
  settings.RemoveListener(&r);
}

TEST(MapDisplayFeatures, AnExistingProfileKeepsItsValuesBelowItsOwnKey) {
  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t const installed(profiles);
  profiles.CurrentProfile(7);
  win::RegKey_t const key = FreshKey(L"Profile");
  win::RegKey_t const profileKey(win::SettingsKey(), L"Profiles\\7");
  // This key lies outside the test's own fresh key, so what an earlier run left there has to be
  // deleted by hand.
  profileKey.DeleteSubKey(L"DisplayFeature");
  map::DisplayFeatureSettings_t features(key);
  // With an existing profile current, nothing may be written below the key that was passed in.
  EXPECT_FALSE(key.SubKeyExists(L"DisplayFeature"));
  win::RegKey_t const root(profileKey, L"DisplayFeature");
  ExpectStoredTrue(root, features.DisplayFeatureList().front(), Parent_t());

  features.SetDisplay(DisplayFeature_t::Point, Parent_t(), mpl::Items_t(201), false, 7);
  // Another profile's list reads its own values; the object's list stays.
  auto const forSeven = features.DisplayFeaturesForProfile(7);
  // The list for a profile is built from the store on request, so it has the new value while the
  // object's own list waits for its rebuild.
  EXPECT_FALSE(Find(*forSeven, 201)->Value());
  auto const forOne = features.DisplayFeaturesForProfile(1);
  EXPECT_TRUE(Find(*forOne, 201)->Value());
  EXPECT_TRUE(Find(features.DisplayFeatureList(), 201)->Value());
  features.BuildDisplayFeatures();
  EXPECT_FALSE(Find(features.DisplayFeatureList(), 201)->Value());

  // A profile that does not exist reads and writes below the settings key's root.
  features.SetDisplay(DisplayFeature_t::Point, Parent_t(), mpl::Items_t(201), false, 999);
  EXPECT_EQ(Stored(win::RegKey_t(key, L"DisplayFeature\\2\\201"), L"201", 1), B(0));
  // Resetting a profile that does not exist must leave the shared values below the settings key in
  // place, although SetDisplay with the same number writes there.
  features.ResetDisplayFeaturesForProfile(999);
  EXPECT_TRUE(key.SubKeyExists(L"DisplayFeature"));

  features.ResetDisplayFeaturesForProfile(7);
  EXPECT_FALSE(profileKey.SubKeyExists(L"DisplayFeature"));
  // With the profile's key gone, the false stored for 201 is forgotten and the default, shown, is
  // back.
  EXPECT_TRUE(Find(*features.DisplayFeaturesForProfile(7), 201)->Value());

  // A custom profile keeps its values below the data key.
  int const custom = profiles.CreateProfile(L"Mine", L"", pro::Hiking);
  features.SetDisplay(DisplayFeature_t::Line, Parent_t(mpl::Items_t(236)), mpl::Items_t(378), false, custom);
  win::RegKey_t const customKey(win::DataKey(), L"Profiles\\" + std::to_wstring(custom) + L"\\DisplayFeature\\1\\236");
  EXPECT_EQ(Stored(customKey, L"378", 1), B(0));
}

TEST(MapDisplayFeatures, TheHashPacksFourValuesADigit) {
  using map::DisplayFeaturesHash;
  // Even an empty list gives one digit, made up of padding alone.
  EXPECT_EQ(DisplayFeaturesHash(map::DisplayFeatures_t()), L"f");
  auto point = [](bool value) { return DisplayFeature_t(DisplayFeature_t::Point, mpl::Items_t(1), L"", 0, value); };
  // Sub-features first, then the feature: true, false, true, then true.
  map::DisplayFeatures_t list = {DisplayFeature_t(DisplayFeature_t::Point, mpl::Items_t(2), {point(true), point(false)},
                                                  L"", 0, true),
                                 point(true)};
  // The first value is the lowest bit: 1 for the first sub-feature, 0 for the second, 4 for their
  // parent and 8 for the next feature make 13, which is d.
  EXPECT_EQ(DisplayFeaturesHash(list), L"d");
  // Nine values: 0b0001 0b0010, then one value padded with ones.
  map::DisplayFeatures_t nine;
  for (bool value : {true, false, false, false, false, true, false, false, false}) nine.push_back(point(value));
  // The ninth value is false, so bit 0 is 0 and the three padding bits are ones: 0b1110 is e.
  EXPECT_EQ(DisplayFeaturesHash(nine), L"12e");
  nine.pop_back();
  // Eight values fill two digits exactly, and no digit of padding follows.
  EXPECT_EQ(DisplayFeaturesHash(nine), L"12");

  win::RegKey_t const key = FreshKey(L"Hash");
  map::DisplayFeatureSettings_t features(key);
  std::wstring const all = features.DisplayFeaturesHash();
  EXPECT_EQ(all, DisplayFeaturesHash(features.DisplayFeatureList()));
  // With all values true each digit is f, the last one too, because the padding consists of ones.
  EXPECT_EQ(all.find_first_not_of(L'f'), std::wstring::npos);
  // The first feature has no sub-features: its value is bit 0 of the first digit.
  DisplayFeature_t const first = features.DisplayFeatureList().front();
  ASSERT_TRUE(first.SubTypes().empty());
  features.SetDisplay(first.DisplayFeatureType(), Parent_t(), first.ItemType(), false, 0);
  EXPECT_EQ(features.DisplayFeaturesHash(), all);  // values count from the next rebuild
  features.BuildDisplayFeatures();
  std::wstring const hidden = features.DisplayFeaturesHash();
  // Clearing bit 0 turns 0b1111 into 0b1110, and no other digit may move.
  EXPECT_EQ(hidden[0], L'e');
  EXPECT_EQ(hidden.substr(1), all.substr(1));
}

}  // namespace map_display_settings_test
