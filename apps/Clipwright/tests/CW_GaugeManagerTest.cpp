// The gauge catalogue over the built-in gauges and custom and downloaded folders made here:
// category keys, items per supported type, thumbnails and their sizes, the logo highlight,
// the order for display, failed files, the drag item, and the gauge items' names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageFile.h"
#include "CW_GaugeManager.h"
#include "CW_GaugeManagerFixtures.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayPanelLinks.h"
#include "FND_PropertyList.h"
#include "GLO_Exception.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_ValueData.h"
#include "HUD_Widget.h"
#include "HUD_WidgetFolders.h"
#include "HUD_WidgetTypeGroup.h"
#include "PROJECT_WidgetTypeNames.h"
#include "WIN_Pasteboard.h"

namespace cw_gauge_manager_test {

namespace fs = std::filesystem;
using hud::ValueDataType_t;
using hud::WidgetType_t;
namespace fx = cw::test::gauge_fixtures;

// Generates a catalogue from the fixture files and the built-in gauges, then checks its keys,
// items, pictures and names. The tests of the main suite share one manager, made once after the
// files are written, and treat its catalogue as read-only: lists to be reordered or thinned are
// local ones. The item tests build their objects directly and need no catalogue. The failure tests
// make a manager of their own, and the one that loads files also sets up and empties the folders
// itself.
std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }

// Records what the catalogue writes to a drag's pasteboard.
struct RecordingPasteboard_t : cw::PasteboardIntf_t {
  void clearContents() override {
    // Counted separately from the entries, so a test can tell a pasteboard left alone from one
    // cleared and filled again.
    ++clears;
    entries.clear();
  }
  void setPropertyList(const std::string& type, const fnd::PlistValue_t& value) override { entries[type] = value; }
  int clears = 0;
  std::map<std::string, fnd::PlistValue_t> entries;
};

class GaugeManagerTest : public ::testing::Test {
 protected:
  // The order matters: the factory is registered and the files are in place before the one
  // generation. Files written later would not be in the catalogue, since nothing here observes
  // changes.
  static void SetUpTestSuite() {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    fx::ResetUserFolders();
    fx::WriteFixtureGauges();
    manager = new GaugeManager();
    manager->generateGauges();
  }
  static void TearDownTestSuite() {
    // The manager is a plain pointer owned by the suite, so it is deleted here, before its folders
    // are emptied.
    delete manager;
    manager = nullptr;
    fx::ResetUserFolders();
  }

  // Returns the first item with this relative path, or null. The pointer is borrowed: it outlives
  // a temporary list because the shared catalogue also holds the item. A custom and a built-in
  // file can have the same relative path, as with Speed.cwg, and tests that need a certain one
  // search for themselves.
  static const OverlayGaugeItem* Find(const GaugeManager::Items_t& items, const std::wstring& relative) {
    for (const auto& item : items) {
      if (item->relativePath() == relative) return item.get();
    }
    return nullptr;
  }

  static GaugeManager* manager;
};

GaugeManager* GaugeManagerTest::manager = nullptr;

TEST_F(GaugeManagerTest, HasOneKeyPerDataTypeExceptGenericAndTheTwoKinds) {
  std::set<std::wstring> expected;
  for (ValueDataType_t type : hud::ValueData_t::Types()) {
    // The key carries the number of the type: gForceLat, which is 11, gives "ValueDataType:11".
    if (type != ValueDataType_t::generic) expected.insert(L"ValueDataType:" + std::to_wstring(static_cast<int>(type)));
  }
  expected.insert(L"NonValueDataType:1");
  expected.insert(L"NonValueDataType:2");
  std::set<std::wstring> keys;
  for (const auto& [key, items] : manager->catalogue()) keys.insert(key);
  // Comparing whole sets also catches an extra key, not just a missing one.
  EXPECT_EQ(keys, expected);
  EXPECT_FALSE(manager->gaugeGroups().empty());
  EXPECT_FALSE(manager->graphGroups().empty());
}

// The outline rows copy the whole tree of groups: names, own and nested types, children.
void ExpectSameTree(const std::list<hud::WidgetTypeGroup_t>& groups, const GaugeManager::GroupItems_t& items) {
  // Sizes are compared first because the loop indexes the rows by the position of the group. In a
  // nested call the assertion leaves that level only, and the outer levels go on.
  ASSERT_EQ(items.size(), groups.size());
  size_t i = 0;
  for (const hud::WidgetTypeGroup_t& group : groups) {
    const OverlayGaugeGroupItem& item = *items[i++];
    EXPECT_EQ(item.name(), group.Name());
    EXPECT_EQ(item.hasChildren(), !group.ChildGroups().empty());
    std::vector<std::wstring> expected;
    std::vector<std::wstring> actual;
    // The keys are gathered in order, so types that are the same but listed differently fail too.
    for (const auto& type : group.Types()) expected.push_back(type.KeyString());
    for (const auto& type : item.widgetTypes()) actual.push_back(type.KeyString());
    EXPECT_EQ(actual, expected) << Utf8(group.Name());
    // The recursion ends at a group without children, where both lists are empty.
    ExpectSameTree(group.ChildGroups(), item.children());
  }
}

TEST_F(GaugeManagerTest, TheOutlineRowsMirrorTheTypeGroups) {
  ExpectSameTree(hud::WidgetTypeDisplayGroups(), manager->gaugeGroups());
  ExpectSameTree(hud::GraphWidgetTypeDisplayGroups(), manager->graphGroups());
  // If no group had children, the comparison above would pass without ever testing a nested level.
  bool nested = false;
  for (const auto& item : manager->gaugeGroups()) nested = nested || item->hasChildren();
  EXPECT_TRUE(nested);
}

TEST_F(GaugeManagerTest, AGaugeOfThreeTypesGivesThreeItemsWithTheirOwnThumbnails) {
  std::set<std::wstring> thumbnails;
  for (ValueDataType_t type : {ValueDataType_t::speed, ValueDataType_t::heartRate, ValueDataType_t::cadence}) {
    const auto items = manager->gaugesForWidgetType(WidgetType_t(type));
    const OverlayGaugeItem* item = Find(items, L"Three.cwg");
    ASSERT_NE(item, nullptr) << static_cast<int>(type);
    EXPECT_EQ(item->DataType(), static_cast<int>(type));
    EXPECT_TRUE(item->isCustomGauge());
    EXPECT_TRUE(fs::is_regular_file(Utf8(item->thumbnailPath())));
    // Searching backwards from position 0 can match only at the start, so this tests that the path
    // begins with the thumbnail folder.
    EXPECT_EQ(item->thumbnailPath().rfind(GaugeManager::tempGaugeThumbFolderPath(), 0), 0u);
    thumbnails.insert(item->thumbnailPath());
  }
  // A set drops duplicates: two types sharing one picture file would leave fewer than 3.
  EXPECT_EQ(thumbnails.size(), 3u);
  // Only under its types' keys.
  EXPECT_EQ(Find(manager->gaugesForWidgetType(WidgetType_t(ValueDataType_t::power)), L"Three.cwg"), nullptr);
}

TEST_F(GaugeManagerTest, UnlistedAndEmptyGaugesGiveNoItems) {
  // Every key is searched, because a file that cannot be read has no type under which to expect
  // it.
  for (const auto& [key, items] : manager->catalogue()) {
    EXPECT_EQ(Find(items, L"Hidden.cwg"), nullptr) << Utf8(key);
    EXPECT_EQ(Find(items, L"Broken.cwg"), nullptr) << Utf8(key);
  }
}

TEST_F(GaugeManagerTest, ThumbnailsFitTheBoxOfTheSizeClass) {
  struct Case_t {
    const wchar_t* file;
    ValueDataType_t type;
    int width, height;
  };
  // Small 200 x 50: s = 0.7; medium 300 x 150: s = 152 / 300.
  for (const Case_t& c : {Case_t{L"Three.cwg", ValueDataType_t::speed, 140, 35},
                          Case_t{L"sub/Medium.cwg", ValueDataType_t::power, 152, 76}}) {
    const OverlayGaugeItem* item = Find(manager->gaugesForWidgetType(WidgetType_t(c.type)), c.file);
    ASSERT_NE(item, nullptr) << Utf8(c.file);
    const cg::Image_t image = cg::LoadImageFile(Utf8(item->thumbnailPath()), 0);
    // Measured on the decoded picture. 200 x 50 at 0.7 gives 140 x 35; 300 x 150 at 152 / 300
    // gives 152 x 76, so the proportions are kept.
    EXPECT_EQ(image.Width(), c.width) << Utf8(c.file);
    EXPECT_EQ(image.Height(), c.height) << Utf8(c.file);
  }
}

TEST_F(GaugeManagerTest, ALogoThumbnailHasTheHighlightLaidOver) {
  const OverlayGaugeItem* item =
      Find(manager->gaugesForWidgetType(WidgetType_t(hud::NonDataWidgetType_t::logo)), L"Logo.cwg");
  ASSERT_NE(item, nullptr);
  const cg::Image_t image = cg::LoadImageFile(Utf8(item->thumbnailPath()), 0);
  // Makes sure there is a real picture before its middle pixel is read.
  ASSERT_GT(image.Width(), 10);
  // The logo is black; (240, 240, 255) at 25 of 255 over it gives about (24, 24, 25).
  const cg::Pixel_t p = cg::UnpackPixel(image.Row(image.Height() / 2)[image.Width() / 2]);
  EXPECT_EQ(p.a, 255);
  // 240 * 25 / 255 is about 23.5, and 255 * 25 / 255 is 25. The tolerance of 3 leaves room for
  // rounding in scaling and blending.
  EXPECT_NEAR(p.r, 24, 3);
  EXPECT_NEAR(p.g, 24, 3);
  EXPECT_NEAR(p.b, 25, 3);
}

TEST_F(GaugeManagerTest, ADataThumbnailShowsItsSampleValue) {
  // The text gauge draws its value in white; a thumbnail with nothing but the empty plate
  // would hold no white pixel.
  const OverlayGaugeItem* item = Find(manager->gaugesForWidgetType(WidgetType_t(ValueDataType_t::speed)), L"Three.cwg");
  ASSERT_NE(item, nullptr);
  const cg::Image_t image = cg::LoadImageFile(Utf8(item->thumbnailPath()), 0);
  int white = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const cg::Pixel_t p = cg::UnpackPixel(image.Row(y)[x]);
      // The limit of 200 also accepts slightly softened glyph edges, but not the dark plate.
      if (p.a > 200 && p.r > 200 && p.g > 200 && p.b > 200) ++white;
    }
  }
  EXPECT_GT(white, 10);
  // Each type's thumbnail shows that type's sample value, so the three differ.
  std::vector<std::vector<uint32_t>> pictures;
  for (ValueDataType_t type : {ValueDataType_t::speed, ValueDataType_t::heartRate, ValueDataType_t::cadence}) {
    const OverlayGaugeItem* one = Find(manager->gaugesForWidgetType(WidgetType_t(type)), L"Three.cwg");
    ASSERT_NE(one, nullptr);
    const cg::Image_t picture = cg::LoadImageFile(Utf8(one->thumbnailPath()), 0);
    std::vector<uint32_t> pixels;
    // Copies row by row, and just the width of each, so nothing beyond the visible pixels enters
    // the comparison.
    for (int y = 0; y < picture.Height(); ++y) pixels.insert(pixels.end(), picture.Row(y), picture.Row(y) + picture.Width());
    pictures.push_back(std::move(pixels));
  }
  // All three pairs are needed, since the first and third could be equal while both differ from
  // the second. The pictures come from one gauge of one size, so a difference lies in what was
  // drawn.
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
  EXPECT_NE(pictures[0], pictures[2]);
}

TEST_F(GaugeManagerTest, TheSamePathInTwoFoldersGivesItemsFromBothCustomFirstWhenPrepared) {
  // A local list, because preparing for display works on the list it is given.
  GaugeManager::Items_t items = manager->gaugesForWidgetType(WidgetType_t(ValueDataType_t::speed));
  int builtIn = 0;
  int custom = 0;
  for (const auto& item : items) {
    if (item->relativePath() != L"Speed.cwg") continue;
    // The conditional picks one of the two counters, and that one is incremented.
    ++(item->isCustomGauge() ? custom : builtIn);
  }
  EXPECT_EQ(builtIn, 1);
  EXPECT_EQ(custom, 1);
  // Side by side (a list of just the two) both stay: they are two files.
  GaugeManager::Items_t pair;
  for (const auto& item : items) {
    if (item->relativePath() == L"Speed.cwg") pair.push_back(item);
  }
  GaugeManager::prepareGaugesForDisplay(pair);
  ASSERT_EQ(pair.size(), 2u);
  // The custom file comes first although both have the same relative path, and neither counts as a
  // repeat of the other.
  EXPECT_TRUE(pair[0]->isCustomGauge());
  EXPECT_FALSE(pair[1]->isCustomGauge());
  GaugeManager::prepareGaugesForDisplay(items);
  ASSERT_FALSE(items.empty());
  EXPECT_TRUE(items.front()->isCustomGauge());
  // Custom, then downloaded, then built-in.
  int rank = 0;
  for (const auto& item : items) {
    // Turns the origin into a rank that may never fall along the list: 0, 0, 1, 2 passes, while 0,
    // 2, 1 fails at the last item.
    const int now = item->isCustomGauge() ? 0 : item->isDownloadedGauge() ? 1 : 2;
    EXPECT_GE(now, rank) << Utf8(item->relativePath());
    rank = now;
  }
}

TEST_F(GaugeManagerTest, PreparingDropsAnItemWhoseTypesCoverALaterOneOfTheSameFile) {
  // Joins the lists of three types, so the same file appears once per type, each time as a
  // different item.
  GaugeManager::Items_t merged;
  for (ValueDataType_t type : {ValueDataType_t::speed, ValueDataType_t::heartRate, ValueDataType_t::cadence}) {
    for (const auto& item : manager->gaugesForWidgetType(WidgetType_t(type))) {
      if (item->relativePath() == L"Three.cwg") merged.push_back(item);
    }
  }
  ASSERT_EQ(merged.size(), 3u);
  GaugeManager::prepareGaugesForDisplay(merged);
  // Each item of Three.cwg has its own single type, so none covers another.
  EXPECT_EQ(merged.size(), 3u);
  // Two items of Cornering.cwg: {speed, 14, 15} and the same file again: the earlier one
  // goes.
  GaugeManager::Items_t twice;
  const OverlayGaugeItem* cornering =
      Find(manager->gaugesForWidgetType(WidgetType_t(ValueDataType_t::speed)), L"Cornering.cwg");
  ASSERT_NE(cornering, nullptr);
  // The list takes shared pointers while Find gives a plain one, so the owning pointer is looked
  // up again here.
  for (const auto& item : manager->gaugesForWidgetType(WidgetType_t(ValueDataType_t::speed))) {
    if (item.get() == cornering) {
      twice.push_back(item);
      twice.push_back(item);
    }
  }
  GaugeManager::prepareGaugesForDisplay(twice);
  // Two equal items cover each other, yet exactly one must remain, not none.
  EXPECT_EQ(twice.size(), 1u);
}

TEST_F(GaugeManagerTest, GraphsAndOtherGaugesAreTold) {
  const WidgetType_t elevation(ValueDataType_t::elevation);
  // Neither file is among the fixtures, so the check relies on the built-in gauges. A graph must
  // be missing from the other list, not merely present in its own.
  EXPECT_NE(Find(manager->graphsForWidgetType(elevation), L"ElevationGraph.cwg"), nullptr);
  EXPECT_EQ(Find(manager->nonGraphGaugesForWidgetType(elevation), L"ElevationGraph.cwg"), nullptr);
  EXPECT_NE(Find(manager->nonGraphGaugesForWidgetType(elevation), L"Altitude.cwg"), nullptr);
}

TEST_F(GaugeManagerTest, CountsTheUsersGaugeFiles) {
  // Three.cwg, Speed.cwg, sub/Medium.cwg, Logo.cwg (custom) and Cornering.cwg (downloaded).
  EXPECT_EQ(manager->customGaugesCount(), 5u);
}

TEST_F(GaugeManagerTest, TheDragItemIsTheFirstIndexInsideTheList) {
  const GaugeManager::Items_t items = manager->gaugesForWidgetType(WidgetType_t(ValueDataType_t::speed));
  // The indexes used below go up to 3, so fewer than four items would change what is tested.
  ASSERT_GE(items.size(), 4u);
  RecordingPasteboard_t pasteboard;
  // Three indexes are given, but the pasteboard receives one gauge, that of index 1.
  ASSERT_TRUE(GaugeManager::addGaugesFromArray(&items, {1, 2, 3}, pasteboard));
  EXPECT_EQ(pasteboard.clears, 1);
  ASSERT_EQ(pasteboard.entries.size(), 1u);
  // The keys are written out as text, so a change to the strings the program writes shows up here.
  const fnd::PlistValue_t& value = pasteboard.entries.at("Pasteboard Kavo Gauge Item");
  const fnd::PlistDictionary_t* entries = value.GetDictionary();
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 2u);
  // The getter gives null when the value is not an integer, so the pointer is checked before it is
  // read.
  const int64_t* type = entries->at("Pasteboard Kavo Gauge Item ValueDataType Key").GetInteger();
  const std::string* file = entries->at("Pasteboard Kavo Gauge Item Filename Key").GetString();
  ASSERT_NE(type, nullptr);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(*type, static_cast<int64_t>(ValueDataType_t::speed));
  EXPECT_EQ(*file, Utf8(items[1]->relativePath()));

  // No index inside the list: NO, and the pasteboard stays as it was.
  EXPECT_FALSE(GaugeManager::addGaugesFromArray(&items, {items.size(), items.size() + 7}, pasteboard));
  EXPECT_FALSE(GaugeManager::addGaugesFromArray(&items, {}, pasteboard));
  EXPECT_FALSE(GaugeManager::addGaugesFromArray(nullptr, {0}, pasteboard));
  // Still 1 from the successful call: a refused drag does not even clear what was there.
  EXPECT_EQ(pasteboard.clears, 1);
  EXPECT_EQ(pasteboard.entries.size(), 1u);
}

TEST_F(GaugeManagerTest, ADownloadedGaugeIsNamedAfterItsFileAndTheTypesItShows) {
  const OverlayGaugeItem* item =
      Find(manager->gaugesForWidgetType(WidgetType_t(ValueDataType_t::speed)), L"Cornering.cwg");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isDownloadedGauge());
  EXPECT_FALSE(item->isCustomGauge());
  // The gauge shows the left and right G-forces, and the name gives the pair once, as gForceLat.
  // The file's name stands on a line of its own before the types.
  const std::wstring expected = L"Cornering\n " + app::LocalizedStringForWidgetType(WidgetType_t(ValueDataType_t::speed)) +
                                L" / " + app::LocalizedStringForWidgetType(WidgetType_t(ValueDataType_t::gForceLat));
  EXPECT_EQ(item->name(), expected);
  const cw::StyledText_t& styled = item->attributedName();
  EXPECT_EQ(styled.text, expected);
  EXPECT_TRUE(styled.centered);
  ASSERT_EQ(styled.runs.size(), 1u);
  EXPECT_EQ(styled.runs[0].start, 0u);
  // "Cornering" has 9 characters, so the bold coloured run covers the file's name and stops before
  // the line break.
  EXPECT_EQ(styled.runs[0].length, 9u);
  EXPECT_TRUE(styled.runs[0].bold);
  EXPECT_EQ(styled.runs[0].fontSize, 9);
  ASSERT_TRUE(styled.runs[0].color.has_value());
  EXPECT_EQ(styled.runs[0].color->r, 255);
  EXPECT_EQ(styled.runs[0].color->g, 180);
  EXPECT_EQ(styled.runs[0].color->b, 0);
  // A built-in gauge has no prefix.
  const OverlayGaugeItem* builtIn = nullptr;
  for (const auto& candidate : manager->gaugesForWidgetType(WidgetType_t(ValueDataType_t::speed))) {
    // The custom Speed.cwg has the same relative path and must be passed over.
    if (candidate->relativePath() == L"Speed.cwg" && !candidate->isCustomGauge()) builtIn = candidate.get();
  }
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(builtIn->name().find(L'\n'), std::wstring::npos);
  EXPECT_TRUE(builtIn->attributedName().runs.empty());
}

// ---- Gauge item names without a catalogue ----

TEST(OverlayGaugeItemTest, LeftAndRightGForcesAreNamedOnce) {
  // Runs outside the fixture, so it cannot count on the suite's set-up having registered the
  // factory.
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const auto name = [](const std::string& gauge, ValueDataType_t type) {
    std::unique_ptr<hud::Widget_t> widget = fx::WidgetFromText(gauge);
    // The item gets a folder that does not exist, so the name has to come from the loaded gauge
    // and the given type.
    OverlayGaugeItem item(widget, L"G.cwg", L"/nowhere/", L"", WidgetType_t(type));
    return item.name();
  };
  const auto title = [](ValueDataType_t type) { return app::LocalizedStringForWidgetType(WidgetType_t(type)); };
  // 14 and 15 without 11: once, under the name of 11.
  EXPECT_EQ(name(fx::GaugeWithAuxiliaries({"gForceLeft", "gForceRight"}), ValueDataType_t::speed),
            title(ValueDataType_t::speed) + L" / " + title(ValueDataType_t::gForceLat));
  // With 11 present, 14 and 15 are not named.
  EXPECT_EQ(name(fx::GaugeWithAuxiliaries({"gForceLeft", "gForceLat", "gForceRight"}), ValueDataType_t::speed),
            title(ValueDataType_t::speed) + L" / " + title(ValueDataType_t::gForceLat));
  // Only one of them: its own name.
  EXPECT_EQ(name(fx::GaugeWithAuxiliaries({"gForceLeft"}), ValueDataType_t::speed),
            title(ValueDataType_t::speed) + L" / " + title(ValueDataType_t::gForceLeft));
  // The item's own type leads, then the types the gauge always shows.
  EXPECT_EQ(name(fx::GaugeWithAuxiliaries({"heartRate"}), ValueDataType_t::time),
            title(ValueDataType_t::time) + L" / " + title(ValueDataType_t::heartRate));
  // A name already shown is not repeated (time and precise time share one name).
  EXPECT_EQ(name(fx::GaugeWithAuxiliaries({"timePrecise"}), ValueDataType_t::time), title(ValueDataType_t::time));
  // If the titles were empty, the comparisons above could agree without proving anything.
  EXPECT_FALSE(title(ValueDataType_t::gForceLeft).empty());
}

TEST(OverlayColorItemTest, LabelsContrastWithTheSwatch) {
  struct Case_t {
    base::graphics::Color_t swatch;
    uint8_t text;
    uint8_t shadow;
  };
  // Pure yellow (luminance 0.93), pure blue (0.07), mid grey just below and above 0.5.
  for (const Case_t& c : {Case_t{{255, 255, 0, 255}, 0, 255}, Case_t{{0, 0, 255, 255}, 255, 0},
                          Case_t{{127, 127, 127, 255}, 255, 0}, Case_t{{128, 128, 128, 255}, 0, 255}}) {
    // The two greys lie on either side of the switch: 127 / 255 is about 0.498 and gets white
    // text, 128 / 255 is about 0.502 and gets black. The shadow takes the opposite shade each
    // time.
    const OverlayColorItem item(hud::ColorSwatch_t(c.swatch), L"/thumb");
    const cw::StyledText_t label = item.label();
    ASSERT_TRUE(label.color.has_value());
    ASSERT_TRUE(label.shadow.has_value());
    EXPECT_EQ(label.color->r, c.text);
    EXPECT_EQ(label.color->b, c.text);
    EXPECT_EQ(label.shadow->color.r, c.shadow);
    EXPECT_EQ(label.shadow->blurRadius, 3);
    EXPECT_TRUE(label.centered);
    EXPECT_EQ(label.text, hud::ColorSwatch_t(c.swatch).Label());
  }
}

// ---- Failures ----

TEST(GaugeManagerFailureTest, AFileThatThrowsIsLoggedAndTheOthersLoad) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  fx::ResetUserFolders();
  fx::WriteFixtureGauges();
  GaugeManager manager;
  // The custom path already ends in a slash, so the name is simply appended. The result must equal
  // the path given to the loader character for character, or nothing would throw.
  const std::wstring bad = hud::CustomWidgetsPath() + L"Three.cwg";
  // The path is captured by value: the manager keeps the loader and, declared earlier, outlives
  // the local string.
  manager.setWidgetLoader([bad](const std::wstring& path) -> std::unique_ptr<hud::Widget_t> {
    if (path == bad) throw glo::Exception_t(__FILE__, __LINE__, L"the gauge is damaged");
    return hud::MakeWidget(path);
  });
  // Only the generation is captured, and the text is fetched before any check, so failure messages
  // of the test itself are not swallowed.
  testing::internal::CaptureStderr();
  manager.generateGauges();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Clipwright overlay gauge file '" + Utf8(bad) + "' failed to load:\nthe gauge is damaged"),
            std::string::npos)
      << log;
  const auto speed = manager.gaugesForWidgetType(WidgetType_t(ValueDataType_t::speed));
  bool three = false;
  bool cornering = false;
  for (const auto& item : speed) {
    three = three || item->relativePath() == L"Three.cwg";
    cornering = cornering || item->relativePath() == L"Cornering.cwg";
  }
  EXPECT_FALSE(three);
  // A gauge from the other folder is present, so the exception ended the loading of one file and
  // not the whole generation.
  EXPECT_TRUE(cornering);
  // No fixture cleans up for this test, so it empties the folders itself.
  fx::ResetUserFolders();
}

// Asking before any generation is allowed: the lookups give empty results rather than failing.
TEST(GaugeManagerFailureTest, BeforeTheFirstGenerationThereIsNoCatalogue) {
  GaugeManager manager;
  EXPECT_FALSE(manager.hasCatalogue());
  EXPECT_TRUE(manager.gaugesForWidgetType(WidgetType_t(ValueDataType_t::speed)).empty());
  EXPECT_TRUE(manager.catalogue().empty());
}

}  // namespace cw_gauge_manager_test
