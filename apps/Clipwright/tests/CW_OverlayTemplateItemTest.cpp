// Template items: their texts, and selecting one while the project's gauges are edited
// (the question, its cancel and its suppression box), applying it, and the lap-data
// start-time warning for a lap template on a project without laps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CW_GaugeManagerFixtures.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayPanelLinks.h"
#include "CW_PlaybackFakes.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_WidgetTypeNames.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Folders.h"

namespace cw_overlay_template_item_test {

namespace fx = cw::test::gauge_fixtures;
using hud::ValueDataType_t;

// The defaults entry that remembers the ticked box. Standard defaults outlive a test, so the
// fixture removes the key both before and after each one.
const char cSuppressKey[] = "Kavo-SuppressTemplateSelectionAlert";

// Implements three interfaces in one object, so that their calls land in a single list and the
// order between them can be checked. Questions are not answered here: the completion is stored,
// and the test calls it when it wants the answer to arrive.
struct Recorder_t : cw::OverlayPanelIntf_t, cw::OverlayPromptsIntf_t, cw::StartTimeAdjustIntf_t {
  void updateForDisplay() override { calls.push_back("updateForDisplay"); }
  void updateSaveTemplateButton() override { calls.push_back("updateSaveTemplateButton"); }
  void didEditWidgetDock() override { calls.push_back("didEditWidgetDock"); }
  void askTemplateOverride(std::function<void(long, bool)> completion) override {
    calls.push_back("askTemplateOverride");
    overrideCompletion = std::move(completion);
  }
  void showLapsStartTimeWarning(bool didSetActivityStart, std::function<void(long)> completion) override {
    // The flag becomes part of the recorded text, so comparing the list checks the argument as
    // well.
    calls.push_back(std::string("showLapsStartTimeWarning ") + (didSetActivityStart ? "set" : "unset"));
    lapsCompletion = std::move(completion);
  }
  void showTrimPanelForStartTimeAdjustment(const std::shared_ptr<ProjectInfo>& project,
                                           const std::shared_ptr<ClipInfo>& clip) override {
    calls.push_back("startTimeAdjust");
    adjustedProject = project;
    adjustedClip = clip;
  }
  std::vector<std::string> calls;
  std::function<void(long, bool)> overrideCompletion;
  std::function<void(long)> lapsCompletion;
  std::shared_ptr<ProjectInfo> adjustedProject;
  std::shared_ptr<ClipInfo> adjustedClip;
};

// Keeps the keys of heavy events. The tests read an empty list as proof that no template was
// applied.
struct HeavyUsage_t : tlx::test::UsageCollectorFake_t {
  void RecordHeavy(const std::wstring& key) override { events.push_back(key); }
  std::vector<std::wstring> events;
};

class OverlayTemplateItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    // The same recorder serves as all three links. They are plain pointers to a fixture member,
    // which is why TearDown clears them.
    cw::SetOverlayLinks({&recorder, &recorder, &recorder});
    usg::SetAnalyticsCollector(&usage);
    fnd::UserDefaults_t::Standard().RemoveObject(cSuppressKey);
    // Selecting an item has no effect outside edit mode, so the fixture starts with it on.
    delegate.editMode = true;
    delegate.project = std::make_shared<ProjectInfo>();
  }
  void TearDown() override {
    cw::SetOverlayLinks({});
    usg::SetAnalyticsCollector(nullptr);
    fnd::UserDefaults_t::Standard().RemoveObject(cSuppressKey);
    std::error_code ignored;
    // The error_code overload does not throw, so cleaning up cannot fail a test, whether or not
    // the folder was made.
    std::filesystem::remove_all(folder, ignored);
  }

  // A template of one gauge of the type.
  std::shared_ptr<OverlayTemplateItem> Template(ValueDataType_t type, const std::wstring& file = L"/t/My.cwt") {
    auto dock = std::make_unique<hud::WidgetDock_t>();
    // The gauge text names both types that the tests use, so one text serves either; the type
    // passed to AddWidget is what sets the templates apart.
    std::shared_ptr<hud::Widget_t> widget = fx::WidgetFromText(fx::TextGauge(200, 50, {"speed", "currentLapTime"}));
    dock->AddWidget(widget, type);
    return std::make_shared<OverlayTemplateItem>(std::move(dock), file);
  }

  // The project's gauges edited: its own gauges file exists.
  void EditProjectGauges() {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "widget_dock.cwk") << "{}";
    // The root path needs its closing slash, since it is joined with file names as text.
    delegate.project->setRootPath(base::string::FromUtf8(folder.string()) + L"/");
    // Confirms that the file written above makes the project count as edited. A fatal failure here
    // leaves only this helper, not the calling test.
    ASSERT_FALSE(delegate.project->widgetDockIsTemplate());
  }

  std::filesystem::path folder = std::filesystem::path(fx::Utf8(win::AppDataPath(L""))) / "cw-template-project";
  // Registers itself as the application delegate when constructed and withdraws when the fixture
  // is destroyed.
  cw_playback_fakes::FakeAppDelegate_t delegate;
  Recorder_t recorder;
  HeavyUsage_t usage;
};

TEST_F(OverlayTemplateItemTest, AnItemWithoutADockHasTheBlankThumbnailAndNoTexts) {
  // The path is normalised when stored: "/a/b/../Plain.cwt" reads back as "/a/Plain.cwt".
  OverlayTemplateItem item(nullptr, L"/a/b/../Plain.cwt");
  EXPECT_EQ(item.name(), L"");
  EXPECT_FALSE(item.toolTip().has_value());
  EXPECT_EQ(item.filePath(), L"/a/Plain.cwt");
  EXPECT_EQ(item.filename(), L"Plain.cwt");
  EXPECT_EQ(item.thumbnailPath(), win::AppResourcePath(L"TemplateThumbnail_Blank.png"));
  EXPECT_FALSE(item.thumbnailPath().empty());
  EXPECT_FALSE(item.colorSwatchImage().has_value());
  EXPECT_FALSE(item.isDownloaded());
  // Being downloaded is judged by location: a file anywhere below the downloaded templates folder
  // counts, here one level down in "x/".
  OverlayTemplateItem downloaded(nullptr, hud::DownloadedTemplatesPath() + L"x/Shared.cwt");
  EXPECT_TRUE(downloaded.isDownloaded());
}

TEST_F(OverlayTemplateItemTest, TheToolTipNamesTheDocksTypesOneALine) {
  const auto item = Template(ValueDataType_t::speed);
  ASSERT_TRUE(item->toolTip().has_value());
  std::wstring expected;
  // Rebuilds the text from the dock's own types in their order. Types without a localized name are
  // skipped, and the line break goes between names only.
  for (const hud::WidgetType_t& type : item->widgetDock()->SupportedWidgetTypes()) {
    const std::wstring name = app::LocalizedStringForWidgetType(type);
    if (name.empty()) continue;
    expected += (expected.empty() ? L"" : L"\n") + name;
  }
  // Guards the comparison below, which two empty strings would also pass.
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(*item->toolTip(), expected);
}

TEST_F(OverlayTemplateItemTest, SelectingOutsideEditModeOrDeselectingDoesNothing) {
  const auto item = Template(ValueDataType_t::speed);
  // Deselecting is tried while edit mode is still on, and selecting once it is off, so each
  // condition is tested by itself.
  item->setSelected(false);
  delegate.editMode = false;
  item->setSelected(true);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(usage.events.empty());
}

TEST_F(OverlayTemplateItemTest, AnUnchangedProjectTakesTheTemplateAtOnce) {
  const auto item = Template(ValueDataType_t::speed);
  // A project whose gauges still come from a template has no edits to lose, which is why no
  // question is expected.
  ASSERT_TRUE(delegate.project->widgetDockIsTemplate());
  item->setSelected(true);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"updateSaveTemplateButton"});
  EXPECT_EQ(usage.events, std::vector<std::wstring>{L"template_picked"});
}

TEST_F(OverlayTemplateItemTest, EditedGaugesAskFirstAndCancelPutsTheSelectionBack) {
  EditProjectGauges();
  const auto item = Template(ValueDataType_t::speed);
  item->setSelected(true);
  ASSERT_EQ(recorder.calls, std::vector<std::string>{"askTemplateOverride"});
  // Answer 0 is cancel and 1 is continue; the second argument is the state of the suppression box.
  // After a cancel the panel is redrawn, and nothing is applied.
  recorder.overrideCompletion(0, false);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"askTemplateOverride", "updateForDisplay"}));
  EXPECT_TRUE(usage.events.empty());
  EXPECT_FALSE(fnd::UserDefaults_t::Standard().BoolForKey(cSuppressKey));

  // Continue with the box ticked: applied, and never asked again.
  recorder.calls.clear();
  item->setSelected(true);
  recorder.overrideCompletion(1, true);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"askTemplateOverride", "updateSaveTemplateButton"}));
  EXPECT_TRUE(fnd::UserDefaults_t::Standard().BoolForKey(cSuppressKey));
  recorder.calls.clear();
  // The stored key now skips the question, and the template is applied within this call.
  item->setSelected(true);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"updateSaveTemplateButton"});
  // Two applications: the confirmed one and the one without a question. The cancelled attempt
  // added none.
  EXPECT_EQ(usage.events.size(), 2u);
}

TEST_F(OverlayTemplateItemTest, TheBoxTickedOnCancelAlsoSuppressesTheQuestion) {
  EditProjectGauges();
  const auto item = Template(ValueDataType_t::speed);
  item->setSelected(true);
  recorder.overrideCompletion(0, true);
  // The box is saved whatever the answer, while the template still depends on it.
  EXPECT_TRUE(fnd::UserDefaults_t::Standard().BoolForKey(cSuppressKey));
  EXPECT_TRUE(usage.events.empty());
}

TEST_F(OverlayTemplateItemTest, AnAnswerAfterTheItemIsGoneAppliesNothing) {
  EditProjectGauges();
  auto item = Template(ValueDataType_t::speed);
  item->setSelected(true);
  // Drops the test's reference while the question is open. The completion must not keep the item
  // alive, or the late answer would still apply the template and record an event.
  item.reset();
  recorder.overrideCompletion(1, false);
  EXPECT_TRUE(usage.events.empty());
}

TEST_F(OverlayTemplateItemTest, ALapTemplateWithoutLapDataOffersTheStartTimeAdjustment) {
  const auto item = Template(ValueDataType_t::currentLapTime);
  ASSERT_TRUE(item->widgetDock()->HasLapWidgets());
  // With no clip selected, the adjustment is offered for the project as a whole.
  delegate.clip = nullptr;
  // Called directly, past the selection and its question. The warning comes after the template has
  // been applied, as the order of the two calls shows.
  item->setTemplateAsWidgetDock();
  ASSERT_EQ(recorder.calls,
            (std::vector<std::string>{"updateSaveTemplateButton", "showLapsStartTimeWarning unset"}));
  // Answer 1001 closes the warning without a further call; 1000 opens the adjustment. The stored
  // completion can be run twice, so one warning covers both answers.
  recorder.lapsCompletion(1001);
  EXPECT_EQ(recorder.calls.size(), 2u);
  recorder.lapsCompletion(1000);
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls.back(), "startTimeAdjust");
  EXPECT_EQ(recorder.adjustedProject, delegate.project);

  // Without lap gauges there is no warning.
  recorder.calls.clear();
  Template(ValueDataType_t::speed)->setTemplateAsWidgetDock();
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"updateSaveTemplateButton"});
}

}  // namespace cw_overlay_template_item_test
