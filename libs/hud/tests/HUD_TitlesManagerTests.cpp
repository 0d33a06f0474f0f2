// The titles of a project: display times following edits of movie time, the titles
// file written in one step and read back (damaged files read without throwing), and
// titles put into and taken out of the titles dock.
#include <gtest/gtest.h>

#include <json/value.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "BASE_Utf.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GridLabel.h"
#include "HUD_TestComponents.h"
#include "HUD_TitleSamples.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "TLX_TestFolder.h"

namespace hud_titlesmanager_tests {

using base::graphics::Color_t;
using base::graphics::HorizontalAlignment_t;
using hud::RelativePosition_t;
using hud::TitleDescription_t;
using hud::TitlesManager_t;
using hud::TitleWidget_t;
using hud::WidgetDock_t;

class HudTitlesManager : public tlx::test::TempFolderTest_t {
 protected:
  HudTitlesManager() : TempFolderTest_t("hud_titles_") {}
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<hud::test::GridLabelFactory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }
};

std::shared_ptr<TitleWidget_t> TitleAt(double start, const std::wstring& text = L"T") {
  return std::make_shared<TitleWidget_t>(TitleDescription_t(text, L"serif", 20, Color_t(1, 2, 3, 255),
                                                            HorizontalAlignment_t::center, {start, 2.5, 0.75}));
}

// The manager's titles by text.
std::map<std::wstring, std::shared_ptr<TitleWidget_t>> ByText(const TitlesManager_t& manager) {
  std::map<std::wstring, std::shared_ptr<TitleWidget_t>> titles;
  for (const auto& widget : manager.TitleWidgets()) titles[widget->Description().text] = widget;
  return titles;
}

TEST_F(HudTitlesManager, StartTimesFollowEditsOfMovieTime) {
  enum Op_t { removed, added, moved };
  struct Case_t {
    const char* name;
    Op_t op;
    double a, b, c, d;  // start, duration (and new start, new duration for a move)
    std::vector<double> before, after;
  };
  const Case_t cases[] = {
      {"removal", removed, 10, 5, 0, 0, {8, 10, 12, 15, 20}, {8, 10, 10, 10, 15}},
      {"removal before 0", removed, -3, 10, 0, 0, {2}, {0}},
      {"insertion", added, 10, 3, 0, 0, {9.9, 10}, {9.9, 13}},
      {"span moved earlier", moved, 10, 5, 0, 5, {2, 10, 12}, {7, 0, 2}},
      {"span moved later", moved, 10, 5, 20, 5, {17, 25}, {12, 25}},
      // The titles of the clips a span jumps over go with those clips: moving later, up to
      // the new start plus the span's length on the timeline before the move; moving
      // earlier, from the new start itself on.
      {"span moved later past a clip", moved, 10, 5, 20, 5, {20, 22, 24.9}, {15, 17, 19.9}},
      {"span moved later by less than its length", moved, 0, 10, 5, 10, {3, 10, 14, 15}, {8, 0, 4, 15}},
      {"span moved to the front", moved, 10, 5, 0, 5, {0, 9.9}, {5, 14.9}},
      {"span made longer", moved, 10, 5, 10, 10, {12, 15, 5}, {14, 20, 5}},
      {"span made shorter", moved, 10, 5, 10, 2.5, {12, 15}, {11, 12.5}},
      {"empty span", moved, 10, 0, 20, 5, {12, 25}, {12, 25}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    TitlesManager_t manager;
    WidgetDock_t dock;
    std::vector<std::shared_ptr<TitleWidget_t>> titles;
    for (double start : c.before) {
      titles.push_back(TitleAt(start));
      manager.AddTitleWidget(dock, titles.back());
    }
    switch (c.op) {
      case removed:
        manager.AdjustTitleWidgetsForTimeRemovedFromMovie(c.a, c.b);
        break;
      case added:
        manager.AdjustTitleWidgetsForTimeAddedToMovie(c.a, c.b);
        break;
      case moved:
        manager.AdjustTitleWidgetsForTimeMovedInMovie(c.a, c.b, c.c, c.d);
        break;
    }
    for (size_t i = 0; i < titles.size(); ++i) {
      const auto& times = titles[i]->Description().displayTime;
      EXPECT_DOUBLE_EQ(times.start, c.after[i]) << "title at " << c.before[i];
      EXPECT_EQ(times.duration, 2.5);
      EXPECT_EQ(times.fade, 0.75);
      // What the title shows follows its description.
      EXPECT_DOUBLE_EQ(titles[i]->MovieTimeManipulation()->DisplayTimes().front().start, c.after[i]);
    }
  }
}

TEST_F(HudTitlesManager, TitlesFileRoundTrip) {
  TitlesManager_t manager;
  WidgetDock_t dock;
  const auto descriptions = hud::test::SampleTitleDescriptions();
  const auto positions = hud::test::SampleTitlePositions();
  for (size_t i = 0; i < descriptions.size(); ++i) {
    auto widget = std::make_shared<TitleWidget_t>(descriptions[i]);
    widget->RelativePosition(positions[i]);
    manager.AddTitleWidget(dock, widget);
  }
  const std::wstring path = PathOf("titles.jsn");
  ASSERT_TRUE(manager.Serialize(path));
  const Json::Value written = hud::test::ParseJson(ReadTextFile("titles.jsn"));
  ASSERT_TRUE(written["titles"].isArray());
  EXPECT_EQ(written["titles"].size(), 3u);
  EXPECT_TRUE(hud::test::SameJson(written, manager.JsonRepresentation()));

  const TitlesManager_t read(path);
  const auto titles = ByText(read);
  ASSERT_EQ(titles.size(), 3u);
  for (size_t i = 0; i < descriptions.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& widget = titles.at(descriptions[i].text);
    EXPECT_TRUE(hud::test::SameJson(widget->Description().JsonRepresentation(), descriptions[i].JsonRepresentation()));
    EXPECT_EQ(widget->RelativePosition(), positions[i]);
  }
  TitlesManager_t::TitleDescriptions_t listed{TitleDescription_t()};
  read.GetTitleDescriptions(listed);
  EXPECT_EQ(listed.size(), 3u);

  // An empty manager writes an empty list, replacing the file.
  ASSERT_TRUE(TitlesManager_t().Serialize(path));
  EXPECT_TRUE(hud::test::SameJson(hud::test::ParseJson(ReadTextFile("titles.jsn")),
                                  hud::test::ParseJson(R"({"titles": []})")));
}

TEST_F(HudTitlesManager, DamagedFilesGiveWhatCanBeReadAndALogLine) {
  struct Case_t {
    const char* file;
    size_t titles;
    const char* logged;  // part of the log; empty: nothing logged
  };
  const Case_t cases[] = {
      {"samples.jsn", 3, ""},
      {"empty.jsn", 0, ""},
      {"unplaced.jsn", 1, ""},
      {"titles-object.jsn", 0, "Value for key \"titles\" needs to be an array."},
      {"bad-keys.jsn", 3, "Invalid value for key 'text', expected a string."},
      {"top-array.jsn", 0, ""},
      {"comments.jsn", 1, ""},
      {"truncated.jsn", 0, "Failed to read json file:"},
      {"missing.jsn", 0, "File not found: "},
  };
  std::map<std::string, std::string> files;
  for (const auto& [name, text] : hud::test::SampleTitlesFiles()) files[name] = text;
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.file);
    if (files.count(c.file) != 0) MakeTextFile(c.file, files[c.file]);
    testing::internal::CaptureStdout();
    const TitlesManager_t manager(PathOf(c.file));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(manager.TitleWidgets().size(), c.titles);
    if (*c.logged == '\0') {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
  }
  // A title without a place sits at offsets 0 from the left and top edges.
  const TitlesManager_t unplaced(PathOf("unplaced.jsn"));
  EXPECT_EQ((*unplaced.TitleWidgets().begin())->RelativePosition(),
            (RelativePosition_t{0, 0, RelativePosition_t::eLeft | RelativePosition_t::eTop}));
  // Titles with bad keys take the defaults.
  const TitlesManager_t bad(PathOf("bad-keys.jsn"));
  for (const auto& widget : bad.TitleWidgets()) {
    EXPECT_EQ(widget->Description().text, L"");
    EXPECT_EQ(widget->Description().horizontalAlignment, HorizontalAlignment_t::center);
    EXPECT_EQ(widget->Description().displayTime.duration, 0);
  }
}

TEST_F(HudTitlesManager, FailedSaveIsReportedAndLeavesTheOldFile) {
  TitlesManager_t manager;
  WidgetDock_t dock;
  manager.AddTitleWidget(dock, TitleAt(3, L"Kept"));

  testing::internal::CaptureStdout();
  EXPECT_FALSE(manager.Serialize(PathOf("no-such-folder/titles.jsn")));
  // A folder in the file's place cannot be replaced.
  std::filesystem::create_directory(Path() / "titles.jsn");
  EXPECT_FALSE(manager.Serialize(PathOf("titles.jsn")));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Failed to write the titles file"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_directory(Path() / "titles.jsn"));
  std::filesystem::remove(Path() / "titles.jsn");

  // A save over an old file replaces it whole and leaves no temporary behind.
  MakeTextFile("titles.jsn", "old");
  ASSERT_TRUE(manager.Serialize(PathOf("titles.jsn")));
  EXPECT_EQ(ByText(TitlesManager_t(PathOf("titles.jsn"))).count(L"Kept"), 1u);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(HudTitlesManager, TitlesInTheDock) {
  TitlesManager_t manager;
  WidgetDock_t dock;
  // A new title in an empty dock: the default style, centred, at the movie time.
  const auto first = manager.AddDefaultTitleWidget(dock, 42.5);
  ASSERT_TRUE(first);
  const TitleDescription_t& made = first->Description();
  EXPECT_EQ(made.text, L"New Title");
  EXPECT_EQ(made.fontFamily, L"Arial");
  EXPECT_EQ(made.fontSize, 60);
  EXPECT_EQ(made.fontColor.ARGB(), Color_t(255, 255, 255, 255).ARGB());
  EXPECT_EQ(made.horizontalAlignment, HorizontalAlignment_t::center);
  EXPECT_EQ(made.displayTime.start, 42.5);
  EXPECT_EQ(made.displayTime.duration, 5);
  EXPECT_EQ(made.displayTime.fade, 1);
  // 9 characters of 10 units, 60 high.
  EXPECT_EQ(first->RelativePosition(),
            (RelativePosition_t{-45, -30, RelativePosition_t::eCenterX | RelativePosition_t::eCenterY}));
  ASSERT_EQ(dock.Widgets().size(), 1u);
  EXPECT_EQ(dock.Widgets().front().Widget(), first);
  EXPECT_EQ(first->ValueDataType(), hud::ValueDataType_t::movieTime);
  EXPECT_TRUE(manager.HasTitleWidget(first));

  // With a title selected, the new one copies its style, time and place.
  first->FontColor(Color_t(9, 8, 7, 255));
  first->RelativePosition({12, 34, 3});
  dock.SelectExclusive(first);
  const auto second = manager.AddDefaultTitleWidget(dock, 99);
  EXPECT_EQ(second->Description().displayTime.start, 42.5);
  EXPECT_EQ(second->Description().fontColor.ARGB(), Color_t(9, 8, 7, 255).ARGB());
  EXPECT_EQ(second->Description().text, L"New Title");
  EXPECT_EQ(second->RelativePosition(), first->RelativePosition());
  EXPECT_EQ(dock.Widgets().size(), 2u);

  // Removing: only what the manager holds.
  const auto stranger = TitleAt(1);
  dock.AddWidget(stranger, hud::ValueDataType_t::movieTime);
  testing::internal::CaptureStdout();
  manager.RemoveTitleWidget(dock, stranger);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("didn't create"), std::string::npos);
  EXPECT_EQ(dock.Widgets().size(), 3u);
  EXPECT_FALSE(manager.HasTitleWidget(stranger));
  EXPECT_FALSE(manager.HasTitleWidget(nullptr));
  manager.RemoveTitleWidget(dock, first);
  EXPECT_FALSE(manager.HasTitleWidget(first));
  EXPECT_EQ(dock.Widgets().size(), 2u);
  manager.AddTitleWidget(dock, nullptr);
  EXPECT_EQ(manager.TitleWidgets().size(), 1u);

  // A fresh dock gets every title, unselected, with the movie time delivered to each.
  WidgetDock_t titlesDock;
  titlesDock.AddWidget(TitleAt(0), hud::ValueDataType_t::movieTime);
  titlesDock.SelectExclusive(titlesDock.Widgets().front().Widget());
  manager.AddCurrentTitlesToWidgetDock(titlesDock);
  EXPECT_EQ(titlesDock.Widgets().size(), 2u);
  EXPECT_TRUE(titlesDock.GetSelected().empty());
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::movieTime].Value(100);
  titlesDock.ValueDataMap(values);
  EXPECT_FALSE(second->IsVisible());
  values[hud::ValueDataType_t::movieTime].Value(44);
  titlesDock.ValueDataMap(values);
  EXPECT_TRUE(second->IsVisible());
}

}  // namespace hud_titlesmanager_tests
