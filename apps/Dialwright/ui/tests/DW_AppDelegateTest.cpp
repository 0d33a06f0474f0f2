// The designer's application delegate in its window: start-up, titles, the window rules,
// opening, saving and reloading with the save question, element creation and the preview
// settings. Menus, buttons, popovers and dialogs are driven as a user would.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AK_OpenPanel.h"
#include "AK_Popover.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "DW_AppDelegate.h"
#include "DW_Controls.h"
#include "DW_MimeApps.h"
#include "DW_Notifications.h"
#include "DW_RenderView.h"
#include "DW_UiTestSupport.h"
#include "FND_Bundle.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "GLO_CrashHandler.h"
#include "FND_UserDefaults.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_TextComponent.h"
#include "HUD_ValueData.h"
#include "NOTIFICATION_Center.h"
#include "TLX_AlertDriver.h"
#include "TLX_PngFixture.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"
#include "TY_AnalyticsReporter.h"
#include "TY_ErrorReportController.h"

namespace dw_app_delegate_test {

namespace fs = std::filesystem;

// Expectations are looked up by key like the titles themselves, so they hold in whatever language
// the resources are in.
std::string Crl(const char* key) { return base::string::Resource("crl", key, __FILE__, __LINE__); }

// The elements list as far as the delegate drives it, recording what it is told.
class FakeElementsTable_t : public app::ElementsTableIntf_t {
 public:
  // Does nothing and is not recorded in calls either.
  void deleteSelectedComponent() override {}
  // The row count follows the top-level components of the gauge, and a null gauge empties the
  // table. A gauge with three components gives 3 rows and the entry "update:gauge".
  void updateElementsTableWithWidget(hud::EditableWidget_t* gauge) override {
    calls.push_back(gauge ? "update:gauge" : "update:none");
    rows = gauge ? static_cast<int>(gauge->Group().Children().size()) : 0;
  }
  void selectIntervalComponent() override { calls.push_back("selectIntervalComponent"); }
  int selectedRow() const override { return stored; }
  // Moves both selections together. A test can assign selected alone to give tableSelectedRow a
  // value that selectedRow does not have.
  void setSelectedRow(int row) override {
    stored = row;
    selected = row;
  }
  int numberOfRows() const override { return rows; }
  int tableSelectedRow() const override { return selected; }
  // Only records the request: stored and selected stay as they are, so a test reads the row from
  // the text, such as "extend:1".
  void selectRowExtendingSelection(int row) override { calls.push_back("extend:" + std::to_string(row)); }
  std::vector<std::string> calls;
  // Both selections start at -1, so a later 0 shows that a row was really set.
  int stored = -1;
  int selected = -1;
  int rows = 0;
};

class FakeUpload_t : public ManualUploadControllerIntf_t {
 public:
  // A missing URL is recorded as empty text, which keeps the list one of plain strings.
  void showForHudView(hud::View_t* view, const std::optional<std::string>& url) override {
    shown.emplace_back(view, url.value_or(""));
  }
  void setBgImage(const QImage& image) override { background = image; }
  std::vector<std::pair<hud::View_t*, std::string>> shown;
  QImage background;
};

// Makes a PNG of one even value with four samples for each pixel: 10 by 10 takes 400 samples. The
// cast comes first so that the product is computed in size_t and not in int.
std::vector<uint8_t> Png(int width, int height) {
  tlx::test::PngFixture_t png;
  png.width = width;
  png.height = height;
  png.samples.assign(static_cast<size_t>(width) * height * 4, 200);
  return png.Bytes();
}

// Gives each test its own folder, defaults store and XDG directories, so neither the user's
// settings nor another test's are touched. The delegate is handed plain pointers to mDefaults,
// mTable and mUpload. They are declared before mDelegate, and members are destroyed in reverse
// order, so they outlive it.
class DelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store lies in the folder that XDG_CONFIG_HOME is pointed at below.
    mDefaults = std::make_unique<fnd::UserDefaults_t>((mFolder.Path() / "config").string(), "com.talvex.dialwright");
    // The old values are copied, since a later setenv may invalidate what getenv returned. An
    // empty optional marks a variable that was not set, which is different from one set to empty
    // text.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
      const char* old = std::getenv(name);
      mSavedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    ::setenv("XDG_CONFIG_HOME", (mFolder.Path() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (mFolder.Path() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (mFolder.Path() / "none").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (mFolder.Path() / "none").c_str(), 1);
    // Counts each announced change of the gauge, including those that Edit posts itself.
    notification::DefaultCenter().AddObserver(cGaugeValuesDidChangeNotification, this,
                                              [this](const auto&) { ++mValueChanges; });
    // The designer's own information dictionary, beside the editor's.
    fnd::Bundle_t::SetMainInfoFileName("Dialwright-Info.plist");
  }
  void TearDown() override {
    // The prepared answer, the notification centre and the main information file name are shared
    // by the whole process, so each has to be put back here or the next test would inherit it.
    ak::OpenPanel_t::SetAnswerForTesting(nullptr);
    notification::DefaultCenter().RemoveObserver(this);
    // The delegate goes while the XDG variables and the information file name are still the
    // test's, so nothing it does at its end reaches the user's own folders.
    mDelegate.reset();
    fnd::Bundle_t::SetMainInfoFileName("Info.plist");
    for (const auto& [name, value] : mSavedEnv) {
      // A variable that was unset before is removed again. Setting it to empty text would leave a
      // different environment behind.
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

  // Builds a delegate and takes it through start-up in the order load, show, launch. The reference
  // holds until mDelegate is reset or replaced. When called again without a reset, the new
  // delegate is constructed before the old one is destroyed, so tests that restart reset first.
  AppDelegate& Start(bool launch = true) {
    AppDelegate::Settings_t settings;
    settings.defaults = mDefaults.get();
    // A quit only counts here. The delegate lives on afterwards, which lets one test go through
    // several quits.
    settings.terminate = [this] { ++mTerminations; };
    settings.elementsTable = &mTable;
    settings.manualUploadController = &mUpload;
    mDelegate = std::make_unique<AppDelegate>(settings);
    mDelegate->awakeFromNib();
    mDelegate->window()->show();
    // Without the launch a test can look at the window as it is before any last file reopens, or
    // prepare something and launch by itself.
    if (launch) mDelegate->applicationDidFinishLaunching();
    return *mDelegate;
  }
  // Runs what the main loop has posted (a deferred open, a sheet).
  static void Drain() {
    // Each turn serves the main run loop and then Qt's events, because work from one can post to
    // the other. Several turns let a short chain of such posts run out.
    for (int i = 0; i < 5; ++i) {
      fnd::RunLoop_t::Main().RunOnce(std::chrono::steady_clock::now());
      QApplication::processEvents();
    }
  }
  // Writes a gauge file into the test's folder and returns its path in UTF-8, the form in which
  // the delegate takes and reports paths.
  std::string Gauge(const std::string& name, const char* json = dw_test::cGaugeWithText) {
    return base::string::ToUtf8(mFolder.MakeTextFile(name, json));
  }
  std::string Template(const std::string& name) {
    return base::string::ToUtf8(mFolder.MakeTextFile(name, dw_test::cTemplateWithGauge));
  }
  // Prepares the open panel's answer, so call it before the action that opens the panel. The
  // lambda keeps its own copy of the paths, as it runs after this function has returned. The paths
  // are filled in for Cancel too, so a cancelled panel checks that the delegate goes by the
  // response.
  static void Answer(std::vector<std::wstring> paths, long response = ak::kModalResponseOK) {
    ak::OpenPanel_t::SetAnswerForTesting([paths, response](const ak::OpenPanel_t&, std::vector<std::wstring>& urls) {
      urls = paths;
      return response;
    });
  }
  // Answers the next message box with the button of that index.
  static std::shared_ptr<tlx::test::SeenAlert_t> AnswerAlert(int index) {
    // Must be called before the action that asks, because a modal box does not return until it is
    // answered. In the save question 0 is Save, 1 is Cancel and 2 is Don't save. The result is
    // shared, since it is filled in only when the box appears.
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    tlx::test::AnswerNextAlert(seen, index);
    return seen;
  }
  // Announces a change without making one: the delegate enables Save, while the components stay as
  // loaded.
  void Edit() {
    notification::DefaultCenter().PostNotification(cGaugeValuesDidChangeNotification,
                                                   std::make_shared<notification::Info_t>(nullptr));
  }
  // Belongs to the file that is open, so fetch it again after opening or reloading. ComponentCount
  // uses it unchecked and needs an open gauge.
  hud::EditableWidget_t* Widget() { return mDelegate->renderView()->getWidget(); }
  size_t ComponentCount() { return Widget()->Group().Children().size(); }

  tlx::test::TempFolder_t mFolder;
  std::unique_ptr<fnd::UserDefaults_t> mDefaults;
  std::vector<std::pair<std::string, std::optional<std::string>>> mSavedEnv;
  FakeElementsTable_t mTable;
  FakeUpload_t mUpload;
  std::unique_ptr<AppDelegate> mDelegate;
  int mTerminations = 0;
  int mValueChanges = 0;
};

// ---- Start-up ----

TEST_F(DelegateTest, AFirstStartShowsNothingAndRegistersOnlyTheTwoScaleDefaults) {
  AppDelegate& delegate = Start();
  EXPECT_EQ(delegate.renderView()->getHudView(), nullptr);
  EXPECT_FALSE(delegate.saveButton()->isEnabled());
  EXPECT_FALSE(delegate.addComponentButton()->isEnabled());
  EXPECT_EQ(mDefaults->ObjectForKey("lastFileUrl"), std::nullopt);
  // The domain may not exist at all on a first start, which also counts as the key not having been
  // written.
  EXPECT_FALSE(mDefaults->PersistentDomainForName("com.talvex.dialwright").has_value() &&
               mDefaults->PersistentDomainForName("com.talvex.dialwright")->count("lastFileUrl"));
  // The presence of the key is checked first, because a false from BoolForKey could not be told
  // from a missing key.
  ASSERT_TRUE(mDefaults->ObjectForKey("widgetScaleToFit"));
  EXPECT_FALSE(mDefaults->BoolForKey("widgetScaleToFit"));
  EXPECT_TRUE(mDefaults->BoolForKey("templateScaleToFit"));
  for (const char* key : {"widgetBackground", "templateBackground", "enableManualUpload",
                          "suppressMakeDefaultAppAlert", "gaugeTextEditorApp"}) {
    EXPECT_EQ(mDefaults->ObjectForKey(key), std::nullopt) << key;
  }
  // First start: gauges at actual size, templates scaled to fit.
  EXPECT_TRUE(delegate.menuItem("actualSizeMenuItem")->isChecked());
  // The same launch now shows a template, so the scale in use has to change from the gauge's
  // default, false, to the template's, true.
  delegate.openFileUrl(Template("first.cwt"));
  EXPECT_TRUE(delegate.renderView()->scaleToFit());
  EXPECT_TRUE(delegate.menuItem("scaleToFitMenuItem")->isChecked());
  // The window is the desktop helpers' main window.
  EXPECT_EQ(delegate.mainWindow(), delegate.window());
}

// Records the crash reports offered: whether the usage reporter knew of the crash then, and
// whether the last file had been reopened yet.
struct CrashReporter_t : TYErrorReportController {
  // Takes a question instead of a value, since the answer matters at the moment of the report and
  // not when the reporter is made.
  explicit CrashReporter_t(std::function<bool()> lastFileOpen) : mLastFileOpen(std::move(lastFileOpen)) {}
  void crashReport() override {
    // Copies what holds at this instant. After the launch has finished, the last file would be
    // open in either order.
    ++reports;
    reporterKnew = TYAnalyticsReporter::sharedInstance().hasCrashed();
    lastFileOpenThen = mLastFileOpen();
  }
  std::function<bool()> mLastFileOpen;
  int reports = 0;
  bool reporterKnew = false;
  // Starts at true, the value the test rejects, so the later check cannot pass unless crashReport
  // has run.
  bool lastFileOpenThen = true;
};

TEST_F(DelegateTest, ACrashOfThePreviousRunIsOfferedBeforeTheLastFileReopens) {
  // The fixture does not cover this variable, so the test saves it here and restores it at the
  // end.
  const char* oldCache = std::getenv("XDG_CACHE_HOME");
  const std::string savedCache = oldCache ? oldCache : "";
  ::setenv("XDG_CACHE_HOME", (mFolder.Path() / "cache").c_str(), 1);
  const std::string path = Gauge("last.cwg");
  mDefaults->SetObject(fnd::PlistValue_t::String(path), "lastFileUrl");
  // The reporter's lambda reads this variable by reference. It stays null until a delegate exists,
  // and the lambda answers false for null.
  AppDelegate* started = nullptr;
  CrashReporter_t reporter([&] { return started != nullptr && started->currentUrl() == path; });
  TYErrorReportController::setSharedReporter(&reporter);
  TYAnalyticsReporter::sharedInstance().setHasCrashed(false);

  // Without a crash report the launch goes straight on to the last file.
  AppDelegate& first = Start(false);
  // Set between construction and launch, because the report is offered during
  // applicationDidFinishLaunching and the lambda must then ask the right delegate.
  started = &first;
  first.applicationDidFinishLaunching();
  EXPECT_EQ(reporter.reports, 0);
  EXPECT_FALSE(TYAnalyticsReporter::sharedInstance().hasCrashed());
  EXPECT_EQ(first.currentUrl(), path);

  // Asked for only after XDG_CACHE_HOME has been changed, so that the crash file is not put among
  // the user's real ones.
  const std::filesystem::path crashes = glo::CrashReportFolder();
  std::filesystem::create_directories(crashes);
  const std::string product = base::string::ToUtf8(base::system::AppMetaData().ProductName());
  std::ofstream(crashes / (product + "_20261201T101010Z.crash")) << "crash";
  // From here until started is set again it refers to a delegate that is gone. Start is called
  // without the launch, so no report can ask through it in between.
  mDelegate.reset();
  AppDelegate& second = Start(false);
  started = &second;
  second.applicationDidFinishLaunching();
  EXPECT_EQ(reporter.reports, 1);
  // The usage reporter has to know of the crash before the report is offered, and the last file
  // must wait until after it.
  EXPECT_TRUE(reporter.reporterKnew);
  EXPECT_FALSE(reporter.lastFileOpenThen);
  EXPECT_EQ(second.currentUrl(), path);

  // The reporter is a local object, so the shared pointer must let go of it before the test
  // returns.
  TYErrorReportController::setSharedReporter(nullptr);
  TYAnalyticsReporter::sharedInstance().setHasCrashed(false);
  std::filesystem::remove(crashes / (product + "_20261201T101010Z.crash"));
  if (oldCache) {
    ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
  } else {
    ::unsetenv("XDG_CACHE_HOME");
  }
}

TEST_F(DelegateTest, ALastFileThatWasDeletedTitlesTheWindowShowsTheReadingErrorAndKeepsTheKey) {
  // A space and a letter outside ASCII: both must reach the title and the stored key unchanged.
  const std::string path = (mFolder.Path() / "gone ü.cwg").string();
  mDefaults->SetObject(fnd::PlistValue_t::String(path), "lastFileUrl");
  AppDelegate& delegate = Start();
  EXPECT_EQ(delegate.window()->windowTitle().toStdString(), "gone ü.cwg");
  EXPECT_TRUE(delegate.errorPopover().isShown());
  EXPECT_FALSE(delegate.errorPopoverTextField()->text().isEmpty());
  // A file that cannot be read stays the last file, so the next start tries it again.
  EXPECT_EQ(mDefaults->StringForKey("lastFileUrl"), path);
  EXPECT_EQ(delegate.currentUrl(), path);
}

TEST_F(DelegateTest, ManualUploadIsOfferedBelowAdvancedEditingOnlyWhenEnabled) {
  // Three cases: stored true, stored false and no key at all. The last must behave like false.
  for (const std::optional<bool> enabled : {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
    if (enabled) mDefaults->SetObject(fnd::PlistValue_t::Boolean(*enabled), "enableManualUpload");
    else mDefaults->RemoveObject("enableManualUpload");
    AppDelegate& delegate = Start(false);
    const auto actions = delegate.fileMenu()->actions();
    // indexOf gives -1 for an action that is not in the menu, which would make the next check look
    // at the first item instead of the one below.
    const auto at = actions.indexOf(delegate.menuItem("advancedEditingMenuItem"));
    ASSERT_GE(at, 0);
    const bool offered = at + 1 < actions.size() && actions[at + 1]->text() == "Manual Upload";
    EXPECT_EQ(offered, enabled.value_or(false));
    if (offered) {
      EXPECT_EQ(actions[at + 1]->shortcut(), QKeySequence("Ctrl+U"));
      actions[at + 1]->trigger();  // nothing is loaded: nothing is shown
      EXPECT_TRUE(mUpload.shown.empty());
      delegate.openFileUrl(Gauge("upload.cwg"));
      actions[at + 1]->trigger();
      ASSERT_EQ(mUpload.shown.size(), 1u);
      // The view and the URL passed on must be those of the file opened a moment ago, not of the
      // time the menu was built.
      EXPECT_EQ(mUpload.shown[0].first, delegate.renderView()->getHudView());
      EXPECT_EQ(mUpload.shown[0].second, *delegate.currentUrl());
    }
    // The next round needs a new delegate, so that its menu is built under the changed setting.
    mDelegate.reset();
  }
}

TEST_F(DelegateTest, EveryMenuItemButtonAndLabelCarriesTheTextOfItsKey) {
  AppDelegate& delegate = Start(false);
  const std::string name = "Dialwright";
  const std::vector<std::pair<std::string, std::string>> items = {
      {"dialwrightMenu", name},
      {"aboutDialwrightMenuItem", base::string::Resource("crl", "IDS_CRL_SIMPLE_ABOUTBOX_TITLE", __FILE__, __LINE__, name)},
      {"hideDialwrightMenuItem", base::string::Resource("crl", "hide_appname", __FILE__, __LINE__, name)},
      {"showAllMenuItem", Crl("show_all")},
      {"quitDialwrightMenuItem", base::string::Resource("crl", "quit_appname", __FILE__, __LINE__, name)},
      {"fileMenu", Crl("IDS_CRL_134")}, {"openMenuItem", Crl("open_ellipsis")}, {"saveMenuItem", Crl("save_short")},
      {"advancedEditingMenuItem", Crl("advanced_editing")},
      {"chooseTextEditorMenuItem", Crl("choose_text_editor_ellipsis")},
      {"chooseGraphicsEditorMenuItem", Crl("choose_graphics_editor_ellipsis")}, {"closeMenuItem", Crl("close")},
      {"addMenuItem", Crl("add")}, {"componentMenu", Crl("component")}, {"textMenuItem", Crl("text")},
      {"graphicMenuItem", Crl("graphic")}, {"intervalsMenuItem", Crl("intervals")},
      {"trackLineMenuItem", Crl("track_line")}, {"graphLineMenuItem", Crl("graph_line")},
      {"arrangeMenuItem", Crl("arrange")}, {"bringToFrontMenuItem", Crl("bring_to_front")},
      {"bringForwardMenuItem", Crl("bring_forward")}, {"sendBackwardMenuItem", Crl("send_backward")},
      {"sendToBackMenuItem", Crl("send_to_back")}, {"viewMenu", Crl("IDS_CRL_136")},
      {"actualSizeMenuItem", Crl("actual_size")}, {"scaleToFitMenuItem", Crl("scale_to_fit")},
      {"noBackgroundImageMenuItem", Crl("no_background_image")},
      {"previewBackgroundImageMenuItem", Crl("preview_background_image_ellipsis")}, {"windowMenu", Crl("window")},
      {"minimizeMenuItem", Crl("minimize")}, {"zoomMenuItem", Crl("zoom")},
      {"bringAllToFrontMenuItem", Crl("bring_all_to_front")}, {"helpMenu", Crl("help")},
      {"documentationMenuItem", Crl("documentation")}};
  // The outlet names are the fixed handles and the titles come from the resources, so an item
  // wired to the wrong key shows up by its outlet name.
  for (const auto& [outlet, text] : items) {
    ASSERT_NE(delegate.menuItem(outlet), nullptr) << outlet;
    EXPECT_EQ(delegate.menuItem(outlet)->text().toStdString(), text) << outlet;
    // Catches a lookup that gives back its key. For "componentMenu" the key "component" equals the
    // first nine letters of the outlet and fails, while a title beginning with a capital passes.
    EXPECT_NE(text, outlet.substr(0, text.size())) << "a key without text: " << outlet;
  }
  EXPECT_TRUE(delegate.menuItem("hideDialwrightMenuItem")->text().contains("Dialwright"));
  const std::vector<std::pair<QAbstractButton*, std::string>> buttons = {
      {delegate.saveButton(), Crl("save_short")},
      {delegate.addComponentButton(), Crl("add_component")},
      {delegate.closeButton(), Crl("close")},
      {delegate.createTextElementButton(), Crl("text_short")},
      {delegate.createGraphicElementButton(), Crl("graphic_short")},
      {delegate.createTrackLineElementButton(), Crl("track_line_short")},
      {delegate.createIntervalsElementButton(), Crl("intervals_short")},
      {delegate.createGraphElementButton(), Crl("graph_line_short")},
      {delegate.cancelCreateElementButton(), Crl("IDS_CRL_CANCEL")}};
  for (const auto& [button, text] : buttons) EXPECT_EQ(button->text().toStdString(), text);
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"gaugeComponentsLabel", base::string::Resource("Dialwright", "gauge_objects", __FILE__, __LINE__)},
      {"gaugePreviewLabel", base::string::Resource("Dialwright", "gauge_preview", __FILE__, __LINE__)},
      {"valueTypeLabel", Crl("value_type")}, {"colorLabel", Crl("color")},
      {"backgroundLabel", base::string::Resource("hud", "background", __FILE__, __LINE__)},
      {"accentLabel", base::string::Resource("hud", "accent", __FILE__, __LINE__)},
      {"minLabel", Crl("IDS_CRL_MIN")}, {"maxLabel", Crl("IDS_CRL_MAX")}};
  for (const auto& [outlet, text] : labels) {
    ASSERT_NE(delegate.label(outlet), nullptr) << outlet;
    EXPECT_EQ(delegate.label(outlet)->text().toStdString(), text) << outlet;
    EXPECT_NE(text, outlet) << outlet;
  }
  // The track-line and graph-line popover buttons are not offered; their menu items are.
  for (QPushButton* hidden : {delegate.createTrackLineElementButton(), delegate.createGraphElementButton()}) {
    EXPECT_FALSE(hidden->isEnabled());
    EXPECT_TRUE(hidden->isHidden());
  }
  for (const char* item : {"trackLineMenuItem", "graphLineMenuItem"}) {
    EXPECT_TRUE(delegate.menuItem(item)->isEnabled());
    EXPECT_TRUE(delegate.menuItem(item)->isVisible());
  }
}

// ---- Window rules ----

TEST_F(DelegateTest, TheErrorPopoverGrowsWithItsTextAndTheInputAreaIsCentredAndAtMost500Wide) {
  AppDelegate& delegate = Start(false);
  // Both heights are taken before any message, as the base from which the growth is measured.
  const int viewHeight = delegate.errorPopoverView()->height();
  const int fieldHeight = delegate.errorPopoverTextField()->height();
  std::string text;
  // Twelve lines are enough to make the popover grow by more than 100.
  for (int i = 0; i < 12; ++i) text += "Line " + std::to_string(i) + " of the reading errors\n";
  delegate.displayErrorMessage(text);
  EXPECT_TRUE(delegate.errorPopover().isShown());
  const double grown = delegate.errorPopover().contentSize().height;
  EXPECT_GT(grown, viewHeight + 100);
  // The popover grows by as much as its text field does. A field that goes from 20 to 180 adds 160
  // to the height of the view.
  EXPECT_EQ(grown, viewHeight + delegate.errorPopoverTextField()->height() - fieldHeight);
  delegate.closeErrorPopover();
  EXPECT_FALSE(delegate.errorPopover().isShown());

  QWidget* host = delegate.inputView()->parentWidget();
  host->resize(400, host->height());
  // A host narrower than 500 is filled completely, starting at its left edge.
  EXPECT_EQ(delegate.inputView()->x(), 0);
  EXPECT_EQ(delegate.inputView()->width(), 400);
  host->resize(800, host->height());
  // Of 800 the area takes its limit of 500, and the rest is shared between both sides: (800 - 500)
  // / 2 = 150.
  EXPECT_EQ(delegate.inputView()->x(), 150);
  EXPECT_EQ(delegate.inputView()->width(), 500);
}

TEST_F(DelegateTest, ClosingTheWindowIsARequestToQuit) {
  AppDelegate& delegate = Start(false);
  // close returns false because the close event was refused, so the window stays open whatever
  // becomes of the quit.
  EXPECT_FALSE(delegate.window()->close());  // the quit decides, not the window
  EXPECT_EQ(mTerminations, 1);
  delegate.closeButton()->click();
  delegate.menuItem("quitDialwrightMenuItem")->trigger();
  // One from the window, one from the close button and one from the menu item: each way asks
  // exactly once.
  EXPECT_EQ(mTerminations, 3);
}

// ---- The document ----

TEST_F(DelegateTest, OpeningAnotherGaugeAfterAnEditAsksAndDontSaveLeavesTheFirstFileAsItWas) {
  AppDelegate& delegate = Start();
  const std::string first = Gauge("first.cwg");
  const std::string second = Gauge("second.cwg", dw_test::cEmptyGauge);
  // The panel is answered without a prepared message box, so a save question at this point would
  // leave the test waiting.
  Answer({base::string::FromUtf8(first)});
  delegate.openButton()->click();  // nothing edited: no question
  EXPECT_EQ(delegate.currentUrl(), first);
  EXPECT_EQ(delegate.window()->windowTitle(), "first.cwg");
  EXPECT_EQ(mDefaults->StringForKey("lastFileUrl"), first);
  EXPECT_FALSE(delegate.saveButton()->isEnabled());
  EXPECT_TRUE(delegate.addComponentButton()->isEnabled());

  delegate.createTextElement();
  EXPECT_TRUE(delegate.saveButton()->isEnabled());
  // The panel's answer and the box's answer are both prepared before the trigger, as the single
  // action goes through both.
  Answer({base::string::FromUtf8(second)});
  auto seen = AnswerAlert(2);
  delegate.menuItem("openMenuItem")->trigger();
  ASSERT_TRUE(seen->seen);
  EXPECT_EQ(seen->message, base::string::FromUtf8(base::string::Resource("crl", "do_you_want_to_save", __FILE__, __LINE__,
                                                                    std::string("first.cwg"))));
  EXPECT_EQ(seen->informative, base::string::FromUtf8(Crl("changes_will_be_lost")));
  // The order matters here: the other tests choose their answers by these positions.
  EXPECT_EQ(seen->buttons, (std::vector<std::wstring>{base::string::FromUtf8(Crl("save_short")),
                                                      base::string::FromUtf8(Crl("IDS_CRL_CANCEL")),
                                                      base::string::FromUtf8(Crl("dont_save"))}));
  // The new text element existed only in memory, so the file must still hold exactly what was
  // written at the start.
  EXPECT_EQ(mFolder.ReadTextFile("first.cwg"), dw_test::cGaugeWithText);
  EXPECT_EQ(delegate.currentUrl(), second);
  EXPECT_FALSE(delegate.saveButton()->isEnabled());
}

TEST_F(DelegateTest, CancelInTheQuestionOfAFileFromTheFileManagerOpensNothing) {
  AppDelegate& delegate = Start();
  const std::string first = Gauge("first.cwg");
  delegate.openFileUrl(first);
  Edit();
  auto seen = AnswerAlert(1);
  // The result says only that the request was accepted. It is true even though the user cancels
  // and the file is not opened.
  EXPECT_TRUE(delegate.applicationOpenFile(Gauge("other.cwg")));
  Drain();
  EXPECT_TRUE(seen->seen);
  EXPECT_EQ(delegate.currentUrl(), first);
  EXPECT_TRUE(delegate.saveButton()->isEnabled());

  // Nothing edited: the open comes on a later turn of the main loop.
  delegate.saveButton()->setEnabled(false);
  const std::string other = Gauge("other.cwg");
  EXPECT_TRUE(delegate.applicationOpenFile(other));
  // Still the first file: the request has returned, but the loop has not yet turned.
  EXPECT_EQ(delegate.currentUrl(), first);
  Drain();
  EXPECT_EQ(delegate.currentUrl(), other);
}

TEST_F(DelegateTest, AFileGivenByARelativePathOpensByItsFullPath) {
  // As typed in a terminal: the file, its folder for pictures and saving, and the path
  // reopened at the next start must not depend on the folder the program was started in.
  AppDelegate& delegate = Start();
  Gauge("relative.cwg");
  // The working folder belongs to the whole process, so it is remembered and put back.
  const fs::path started = fs::current_path();
  fs::current_path(mFolder.Path());
  // Built from current_path and not from mFolder, because the system may report the folder with
  // its links resolved.
  const std::string full = (fs::current_path() / "relative.cwg").string();
  EXPECT_TRUE(delegate.applicationOpenFile("./relative.cwg"));
  // Put back before Drain on purpose. The deferred open then runs in another folder, where a path
  // kept as "./relative.cwg" would lead to nothing.
  fs::current_path(started);
  Drain();
  EXPECT_EQ(delegate.currentUrl(), full);
  EXPECT_EQ(mDefaults->StringForKey("lastFileUrl"), delegate.currentUrl());
  EXPECT_TRUE(delegate.renderView()->isWidget());
}

TEST_F(DelegateTest, ATemplateTakesTheElementsBoxOutAndAGaugePutsItBack) {
  AppDelegate& delegate = Start();
  QWidget* box = delegate.componentsBox();
  QLayout* layout = delegate.mainView()->layout();
  // The position is asserted first, since the end of the test means little unless the box began in
  // first place.
  ASSERT_EQ(layout->indexOf(box), 0);
  delegate.openFileUrl(Gauge("a.cwg"));
  EXPECT_EQ(box->parentWidget(), delegate.mainView());
  delegate.openFileUrl(Template("t.cwt"));
  // Taken out means both: no parent widget and no place in the layout. A box that was merely
  // hidden would keep both.
  EXPECT_EQ(box->parentWidget(), nullptr);
  EXPECT_EQ(layout->indexOf(box), -1);
  EXPECT_FALSE(delegate.addComponentButton()->isEnabled());
  // The table is told that there is no gauge, so it cannot go on showing the elements of the
  // previous one.
  EXPECT_EQ(mTable.calls.back(), "update:none");
  delegate.openFileUrl(Gauge("b.cwg"));
  EXPECT_EQ(box->parentWidget(), delegate.mainView());
  // Back in first place. Appending it would put the box behind the preview.
  EXPECT_EQ(layout->indexOf(box), 0);
  EXPECT_TRUE(box->isVisibleTo(delegate.window()));
  EXPECT_EQ(mTable.calls.back(), "update:gauge");
  // Opening a gauge selects its first row.
  EXPECT_EQ(mTable.stored, 0);
}

TEST_F(DelegateTest, SavingCopiesPicturesFromAnotherFolderBesideTheGauge) {
  AppDelegate& delegate = Start();
  fs::create_directories(mFolder.Path() / "elsewhere");
  // The picture lies only in the other folder, so a copy beside the gauge can come from nothing
  // but the save.
  mFolder.MakeFile("elsewhere/pic.png", Png(10, 10));
  const std::string path = Gauge("pics.cwg", R"({"frame": {"x": 0, "y": 0, "width": 100, "height": 100},
    "components": [{"type": "image", "frame": {"x": 0, "y": 0, "width": 10, "height": 10}, "imagePath": "pic.png"}]})");
  delegate.openFileUrl(path);
  auto* image = dynamic_cast<hud::ImageComponent_t*>(Widget()->Group().Children().front().get());
  ASSERT_NE(image, nullptr);
  // Points the component at the other folder while its image path stays "pic.png". The folder ends
  // with a slash, as BaseFolder reports it below.
  image->BaseImagePath(base::string::FromUtf8((mFolder.Path() / "elsewhere").string() + "/"));
  // Enables Save. A click on a disabled button would do nothing and the test would fail for the
  // wrong reason.
  Edit();
  delegate.saveButton()->click();
  EXPECT_FALSE(delegate.saveButton()->isEnabled());
  EXPECT_TRUE(fs::exists(mFolder.Path() / "pic.png"));
  // After the copy the component reads from the gauge's own folder, and the saved path stays
  // relative.
  EXPECT_EQ(image->BaseFolder(), base::string::FromUtf8(mFolder.Path().string() + "/"));
  EXPECT_NE(mFolder.ReadTextFile("pics.cwg").find("\"imagePath\" : \"pic.png\""), std::string::npos);
}

TEST_F(DelegateTest, AReloadKeepsTitleAndKeyAndReselectsOnlyARowThatStillExists) {
  AppDelegate& delegate = Start();
  const std::string path = Gauge("reload.cwg");
  delegate.openFileUrl(path);
  // A title that opening would never produce, so a reload that sets the title again is noticed.
  delegate.window()->setWindowTitle("kept");
  Edit();
  // The gauge has a single row, so row 3 does not exist after the reload.
  mTable.selected = 3;
  mTable.calls.clear();
  // No answer is prepared: the reload drops the edit without the save question, which would
  // otherwise hold the test here.
  delegate.reloadClicked();
  EXPECT_EQ(delegate.window()->windowTitle(), "kept");
  EXPECT_EQ(mDefaults->StringForKey("lastFileUrl"), path);
  EXPECT_FALSE(delegate.saveButton()->isEnabled());
  EXPECT_EQ(std::count(mTable.calls.begin(), mTable.calls.end(), "extend:3"), 0);  // one row only
  // One element from the file and two new ones make 3. They are saved first because the reload
  // reads the file and would lose them.
  delegate.createTextElement();
  delegate.createTextElement();
  delegate.saveButton()->click();
  mTable.selected = 1;
  mTable.calls.clear();
  delegate.reloadFile();
  EXPECT_EQ(mTable.rows, 3);
  // Row 1 exists among the 3, so it is selected again, and only after the table has been filled.
  EXPECT_EQ(mTable.calls.back(), "extend:1");
}

TEST_F(DelegateTest, QuittingWithUnsavedChangesAsksAndEachAnswerDoesItsPart) {
  AppDelegate& delegate = Start();
  delegate.openFileUrl(Gauge("quit.cwg"));
  delegate.createTextElement();
  auto seen = AnswerAlert(1);  // Cancel
  delegate.menuItem("quitDialwrightMenuItem")->trigger();
  EXPECT_TRUE(seen->seen);
  // Cancel stops the quit and keeps the edit, which the next two rounds need.
  EXPECT_EQ(mTerminations, 0);
  EXPECT_TRUE(delegate.saveButton()->isEnabled());

  seen = AnswerAlert(2);  // Don't save
  delegate.window()->close();
  // The file stays as it was, but the delegate lives on with the element unsaved. That is why the
  // third quit asks once more.
  EXPECT_EQ(mTerminations, 1);
  EXPECT_EQ(mFolder.ReadTextFile("quit.cwg"), dw_test::cGaugeWithText);

  seen = AnswerAlert(0);  // Save
  delegate.terminate();
  EXPECT_EQ(mTerminations, 2);
  // The new element carries the localized word for text, so finding that word shows that the
  // element was written.
  EXPECT_NE(mFolder.ReadTextFile("quit.cwg").find(Crl("text")), std::string::npos);
  EXPECT_FALSE(delegate.saveButton()->isEnabled());
}

TEST_F(DelegateTest, SaveInTheQuestionOfATemplateWritesNothingAndLetsTheQuitGoOn) {
  AppDelegate& delegate = Start();
  const std::string path = Template("gone.cwt");
  delegate.openFileUrl(path);
  ASSERT_TRUE(delegate.renderView()->isWidgetDock());
  // Moved away by another program: the document counts as modified.
  fs::remove(path);
  // Called directly, as if the change of the file had just been noticed.
  delegate.promptToHandleCwgFileChange();
  ASSERT_TRUE(delegate.saveButton()->isEnabled());
  auto question = AnswerAlert(0);  // Save
  delegate.terminate();
  EXPECT_TRUE(question->seen);
  EXPECT_EQ(mTerminations, 1);
  // If Save wrote the template, the file would exist again here. The quit goes on all the same.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(DelegateTest, AFailedSaveIsShownAndStopsTheQuitThatAskedForIt) {
  AppDelegate& delegate = Start();
  const std::string path = Gauge("refused.cwg");
  delegate.openFileUrl(path);
  delegate.createTextElement();
  // The file system refuses: a folder stands where the file must go.
  fs::remove(path);
  // A folder in the file's place makes the write fail for any user. Taking away write permission
  // would not stop root.
  fs::create_directory(path);
  auto question = AnswerAlert(0);  // Save
  delegate.terminate();
  EXPECT_TRUE(question->seen);
  // Save was chosen but did not succeed, so quitting now would lose the element.
  EXPECT_EQ(mTerminations, 0);
  EXPECT_TRUE(delegate.saveButton()->isEnabled());
  // Prepared only after terminate has returned, because the message about the failure comes on a
  // later turn of the loop.
  auto failure = AnswerAlert(0);
  ASSERT_TRUE(tlx::test::WaitFor([&] {
    Drain();
    return failure->seen;
  }));
  // The message must name the file. The rest of its wording is left open.
  EXPECT_NE(failure->message.find(L"refused.cwg"), std::wstring::npos);

  // The Save button on its own: the same message, Save stays enabled.
  failure = AnswerAlert(0);
  delegate.saveButton()->click();
  ASSERT_TRUE(tlx::test::WaitFor([&] {
    Drain();
    return failure->seen;
  }));
  EXPECT_TRUE(delegate.saveButton()->isEnabled());
}

TEST_F(DelegateTest, TheMakeDefaultQuestionWritesTheUsersListOrIsSuppressedForGood) {
  AppDelegate& delegate = Start();
  const fs::path list = mFolder.Path() / "config" / "mimeapps.list";
  // Cancel with the suppression box ticked: no handler changes and no question comes again.
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  // The box has to be ticked before the button is clicked, so this timer does the answering
  // itself. It fires inside the event loop that the modal box runs.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, seen] {
    QMessageBox* box = tlx::test::VisibleMessageBox();
    if (!box) return;
    poll->stop();
    // The timer is still emitting its own signal, so it is deleted later and not at once.
    poll->deleteLater();
    tlx::test::Describe(box, *seen);
    ASSERT_NE(box->checkBox(), nullptr);
    box->checkBox()->setChecked(true);
    box->buttons()[1]->click();
  });
  poll->start(5);
  delegate.showMakeDefaultAlertIfNecessary();
  ASSERT_TRUE(seen->seen);
  EXPECT_EQ(seen->message, base::string::FromUtf8(base::string::Resource(
                               "crl", "make_the_default_app_for_all_clipwright_gauge_and_template_files", __FILE__,
                               __LINE__, std::string("Dialwright"))));
  // Cancel must not even create the list file.
  EXPECT_FALSE(fs::exists(list));
  EXPECT_TRUE(mDefaults->BoolForKey("suppressMakeDefaultAppAlert"));
  auto again = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(again, 1, 100);
  delegate.showMakeDefaultAlertIfNecessary();
  // The condition is never true, so this waits the full 200 ms and gives an unwanted question time
  // to appear.
  tlx::test::WaitFor([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_FALSE(again->seen);

  // Make Default: the designer's desktop entry becomes the default of both types.
  mDefaults->RemoveObject("suppressMakeDefaultAppAlert");
  again = AnswerAlert(0);
  delegate.showMakeDefaultAlertIfNecessary();
  EXPECT_TRUE(again->seen);
  // The lookup reads the same XDG folders that the fixture redirected, so the user's real default
  // applications are neither read nor changed.
  EXPECT_EQ(app::DefaultApplicationForType(app::cGaugeMimeType), app::cDialwrightDesktopId);
  EXPECT_EQ(app::DefaultApplicationForType(app::cTemplateMimeType), app::cDialwrightDesktopId);
  // The desktop entry is installed as well as chosen, since a default that names an entry nobody
  // can find would start nothing.
  std::ifstream entry(mFolder.Path() / "data" / "applications" / app::cDialwrightDesktopId);
  std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("MimeType=application/x-dialwright-gauge;application/x-dialwright-template;"), std::string::npos);
  // The command begins with a quoted absolute path, so it depends neither on the search path nor
  // on spaces in the folder's name.
  EXPECT_NE(text.find("Exec=\"/"), std::string::npos);
  // Now the designer is the default: nothing is asked.
  auto none = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(none, 1, 100);
  delegate.showMakeDefaultAlertIfNecessary();
  tlx::test::WaitFor([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_FALSE(none->seen);
}

// ---- Elements ----

TEST_F(DelegateTest, ElementsAreAddedAtTheCentreOnlyToAGaugeEachAnnouncedOnce) {
  AppDelegate& delegate = Start();
  delegate.openFileUrl(Template("t.cwt"));
  // With a template open both the popover and the menu item must do nothing: no element, no
  // announcement, nothing to save.
  delegate.createObjectClicked();
  delegate.menuItem("textMenuItem")->trigger();
  EXPECT_FALSE(delegate.createObjectPopover().isShown());
  EXPECT_EQ(mValueChanges, 0);
  EXPECT_FALSE(delegate.saveButton()->isEnabled());

  delegate.openFileUrl(Gauge("g.cwg"));  // 200 x 100
  delegate.addComponentButton()->click();
  EXPECT_TRUE(delegate.createObjectPopover().isShown());
  delegate.createTextElementButton()->click();
  EXPECT_FALSE(delegate.createObjectPopover().isShown());
  // One text from the file plus the new one. New elements are added at the end, which is why back
  // finds them.
  ASSERT_EQ(ComponentCount(), 2u);
  auto* text = dynamic_cast<hud::TextComponent_t*>(Widget()->Group().Children().back().get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->TextValue(), base::string::FromUtf8(Crl("text")));
  // Half of 200 and half of 100: the frame's position is the middle of the gauge.
  EXPECT_EQ(text->Frame().x, 100);
  EXPECT_EQ(text->Frame().y, 50);
  EXPECT_EQ(mValueChanges, 1);
  EXPECT_TRUE(delegate.saveButton()->isEnabled());

  mTable.calls.clear();
  delegate.menuItem("intervalsMenuItem")->trigger();
  // The table is filled before the interval element is selected, as its row does not exist
  // earlier.
  EXPECT_EQ(mTable.calls, (std::vector<std::string>{"update:gauge", "selectIntervalComponent"}));
  delegate.menuItem("trackLineMenuItem")->trigger();
  delegate.menuItem("graphLineMenuItem")->trigger();
  // Two so far, plus intervals, track line and graph line, make 5. The announcements go from 1 to
  // 4, one for each element.
  EXPECT_EQ(ComponentCount(), 5u);
  EXPECT_EQ(mValueChanges, 4);
  EXPECT_EQ(Widget()->Group().Children().back()->Frame().x, 100);

  delegate.addComponentButton()->click();
  delegate.cancelCreateElementButton()->click();
  EXPECT_FALSE(delegate.createObjectPopover().isShown());
}

TEST_F(DelegateTest, APictureIsCopiedIntoTheGaugeFolderAndFittedIntoTheGauge) {
  AppDelegate& delegate = Start();
  // Kept in a named string because Gauge takes a plain character pointer, which must stay valid
  // during the call.
  const std::string square = R"({"frame": {"x": 0, "y": 0, "width": 200, "height": 200}, "components": []})";
  delegate.openFileUrl(Gauge("square.cwg", square.c_str()));
  fs::create_directories(mFolder.Path() / "outside");
  const std::wstring wide = mFolder.MakeFile("outside/x.png", Png(400, 100));
  const std::wstring small = mFolder.MakeFile("outside/small.png", Png(50, 50));

  Answer({wide});
  delegate.menuItem("graphicMenuItem")->trigger();
  ASSERT_EQ(ComponentCount(), 1u);
  auto* image = dynamic_cast<hud::ImageComponent_t*>(Widget()->Group().Children().back().get());
  ASSERT_NE(image, nullptr);
  // The path is relative to the gauge's folder, so the gauge and its pictures can be moved
  // together.
  EXPECT_EQ(image->ImagePath(), L"images/x.png");
  EXPECT_EQ(image->BaseFolder(), base::string::FromUtf8(mFolder.Path().string() + "/"));
  // A picture of 400 by 100 is halved to fit the width of 200, which gives 200 by 50. It is
  // centred in the height: (200 - 50) / 2 = 75.
  const auto frame = image->Frame();
  EXPECT_EQ(frame.x, 0);
  EXPECT_EQ(frame.y, 75);
  EXPECT_EQ(frame.width, 200);
  EXPECT_EQ(frame.height, 50);
  EXPECT_EQ(mValueChanges, 1);
  EXPECT_EQ(mTable.calls.back(), "update:gauge");

  Answer({small});
  delegate.createGraphicElement();
  const auto placed = Widget()->Group().Children().back()->Frame();
  // A picture that already fits keeps its size and is not enlarged. Its position is (200 - 50) / 2
  // = 75 both ways.
  EXPECT_EQ(placed.x, 75);
  EXPECT_EQ(placed.y, 75);
  EXPECT_EQ(placed.width, 50);
  EXPECT_EQ(placed.height, 50);

  // The same outside picture again: a second copy; one already inside: no copy.
  Answer({wide});
  delegate.createGraphicElement();
  // "x.png" is taken by the first copy and must not be overwritten, as the first element still
  // shows it.
  EXPECT_TRUE(fs::exists(mFolder.Path() / "images" / "x 2.png"));
  Answer({base::string::FromUtf8((mFolder.Path() / "images" / "x.png").string())});
  delegate.createGraphicElement();
  EXPECT_EQ(dynamic_cast<hud::ImageComponent_t*>(Widget()->Group().Children().back().get())->ImagePath(),
            L"images/x.png");
  // A picture chosen from inside the folder is used where it is. A further copy would have been
  // named "x 3.png".
  EXPECT_FALSE(fs::exists(mFolder.Path() / "images" / "x 3.png"));
  // The wide, the small, the wide again and the one from inside: 4 elements and 4 announcements.
  EXPECT_EQ(ComponentCount(), 4u);
  EXPECT_EQ(mValueChanges, 4);

  // Cancelled: nothing.
  Answer({wide}, ak::kModalResponseCancel);
  delegate.createGraphicElement();
  EXPECT_EQ(ComponentCount(), 4u);
}

TEST_F(DelegateTest, APictureThatCannotBeCopiedOrReadIsShownAsAnErrorAndAddsNothing) {
  AppDelegate& delegate = Start();
  delegate.openFileUrl(Gauge("g.cwg"));
  const size_t before = ComponentCount();
  // Not a PNG.
  const std::wstring bogus = mFolder.MakeTextFile("bogus.png", "not a picture");
  Answer({bogus});
  // The message is shown on a later turn, so the wait below keeps both loops running until it has
  // been seen.
  auto seen = AnswerAlert(0);
  delegate.createGraphicElement();
  ASSERT_TRUE(tlx::test::WaitFor([&] {
    Drain();
    return seen->seen;
  }));
  EXPECT_FALSE(seen->message.empty());
  // The failure must leave no half-made element behind and announce no change.
  EXPECT_EQ(ComponentCount(), before);
  EXPECT_EQ(mValueChanges, 0);

  // The copy fails: the target name is taken by a folder for every free name.
  fs::create_directories(mFolder.Path() / "images");
  fs::create_directories(mFolder.Path() / "outside");
  const std::wstring picture = mFolder.MakeFile("outside/p.png", Png(4, 4));
  fs::create_directory(mFolder.Path() / "images" / "p.png");
  // Together with "p.png" this takes 254 names. They are folders, so a copy can neither use nor
  // replace them.
  for (int i = 2; i <= 254; ++i) fs::create_directory(mFolder.Path() / "images" / ("p " + std::to_string(i) + ".png"));
  Answer({picture});
  seen = AnswerAlert(0);
  delegate.createGraphicElement();
  ASSERT_TRUE(tlx::test::WaitFor([&] {
    Drain();
    return seen->seen;
  }));
  EXPECT_EQ(ComponentCount(), before);
  EXPECT_EQ(mValueChanges, 0);
  // Neither failure changed the gauge, so there is nothing to save.
  EXPECT_FALSE(delegate.saveButton()->isEnabled());
}

TEST_F(DelegateTest, TheValueTypePopUpListsTheGaugesTypesAndIgnoresAnUnknownTitle) {
  AppDelegate& delegate = Start();
  delegate.openFileUrl(Gauge("g.cwg"));  // the speed kind
  QComboBox* popUp = delegate.valueTypePopUpButton();
  EXPECT_TRUE(popUp->isEnabled());
  // The gauge has a single text element, so its one value type is the only entry.
  ASSERT_EQ(popUp->count(), 1);
  // The title is turned back into its type, which works in any language. The check against 0 rules
  // out a title that was not recognised.
  const int speed = static_cast<int>(hud::ValueData_t::TypeFromLocalizedTitle(popUp->itemText(0).toStdWString()));
  EXPECT_NE(speed, 0);
  EXPECT_EQ(delegate.renderView()->valueType(), speed);
  // An entry added by hand whose title belongs to no value type.
  popUp->addItem("No such kind");
  popUp->setCurrentIndex(1);
  // Called directly because setCurrentIndex does not count as a user's choice and sends no
  // activated signal.
  delegate.valueTypeSelectionDidChange();
  EXPECT_EQ(delegate.renderView()->valueType(), speed);
  delegate.openFileUrl(Gauge("e.cwg", dw_test::cEmptyGauge));
  // No elements, no types: the old entries must go, and the pop-up with nothing to choose is
  // disabled.
  EXPECT_EQ(popUp->count(), 0);
  EXPECT_FALSE(popUp->isEnabled());
}

// ---- Preview settings ----

TEST_F(DelegateTest, ScaleAndBackgroundAreKeptPerKindAndOnlyForWhatIsOpen) {
  AppDelegate& delegate = Start();
  const std::wstring picture = mFolder.MakeFile("bg.png", Png(8, 8));
  // Nothing open: the background items change no default.
  Answer({picture});
  // A picture is ready to be chosen, so an unchanged default shows that the command was ignored
  // and not merely cancelled.
  delegate.menuItem("previewBackgroundImageMenuItem")->trigger();
  delegate.menuItem("noBackgroundImageMenuItem")->trigger();
  Drain();
  EXPECT_EQ(mDefaults->ObjectForKey("widgetBackground"), std::nullopt);
  EXPECT_EQ(mDefaults->ObjectForKey("templateBackground"), std::nullopt);

  const std::string gauge = Gauge("g.cwg");
  const std::string templ = Template("t.cwt");
  delegate.openFileUrl(gauge);
  // The registered default for gauges, before the user has chosen anything.
  EXPECT_FALSE(delegate.renderView()->scaleToFit());
  delegate.menuItem("scaleToFitMenuItem")->trigger();
  EXPECT_TRUE(delegate.renderView()->scaleToFit());
  EXPECT_TRUE(mDefaults->BoolForKey("widgetScaleToFit"));
  Answer({picture});
  delegate.menuItem("previewBackgroundImageMenuItem")->trigger();
  Drain();
  ASSERT_TRUE(mDefaults->StringForKey("widgetBackground"));
  EXPECT_FALSE(delegate.renderView()->bgImage().isNull());
  // The upload controller gets the same background as the preview.
  EXPECT_FALSE(mUpload.background.isNull());
  EXPECT_TRUE(delegate.menuItem("previewBackgroundImageMenuItem")->isChecked());
  EXPECT_TRUE(delegate.menuItem("noBackgroundImageMenuItem")->isEnabled());

  delegate.openFileUrl(templ);
  EXPECT_TRUE(delegate.renderView()->scaleToFit());  // the template's own setting
  // The gauge has a background by now. It must not be carried over to the template, which has none
  // stored.
  EXPECT_TRUE(delegate.renderView()->bgImage().isNull());
  EXPECT_TRUE(delegate.menuItem("noBackgroundImageMenuItem")->isChecked());
  EXPECT_FALSE(delegate.menuItem("noBackgroundImageMenuItem")->isEnabled());
  delegate.menuItem("actualSizeMenuItem")->trigger();
  // Now the two settings differ, which shows that each kind has its own key.
  EXPECT_FALSE(mDefaults->BoolForKey("templateScaleToFit"));
  EXPECT_TRUE(mDefaults->BoolForKey("widgetScaleToFit"));
  Answer({picture});
  // The second way to choose a background, here with the window given by the caller. It has to
  // store under the template's key.
  delegate.chooseCustomBackgroundWithWindow(delegate.window());
  Drain();
  ASSERT_TRUE(mDefaults->StringForKey("templateBackground"));
  delegate.menuItem("noBackgroundImageMenuItem")->trigger();
  // Removing the background deletes the key of the open kind. The gauge's key stays.
  EXPECT_EQ(mDefaults->ObjectForKey("templateBackground"), std::nullopt);
  EXPECT_TRUE(mDefaults->StringForKey("widgetBackground").has_value());

  delegate.openFileUrl(gauge);
  EXPECT_TRUE(delegate.renderView()->scaleToFit());
  EXPECT_FALSE(delegate.renderView()->bgImage().isNull());

  // The picture moved away: no background, the item checked and disabled, the URL kept.
  const auto stored = mDefaults->StringForKey("widgetBackground");
  fs::rename(base::string::ToUtf8(picture), mFolder.Path() / "moved.png");
  // Opening the same gauge again makes the delegate read the background anew.
  delegate.openFileUrl(gauge);
  EXPECT_TRUE(delegate.renderView()->bgImage().isNull());
  EXPECT_TRUE(delegate.menuItem("noBackgroundImageMenuItem")->isChecked());
  EXPECT_FALSE(delegate.menuItem("noBackgroundImageMenuItem")->isEnabled());
  EXPECT_FALSE(delegate.menuItem("previewBackgroundImageMenuItem")->isChecked());
  // Keeping the URL lets the background return once the picture is back in its place.
  EXPECT_EQ(mDefaults->StringForKey("widgetBackground"), stored);
}

TEST_F(DelegateTest, AColourChosenInAWellIsStoredAsFourFloatsAndRestoredAtTheNextStart) {
  AppDelegate& delegate = Start();
  delegate.openFileUrl(Gauge("g.cwg"));
  ColorWell* accent = delegate.renderView()->accentColorWell();
  // Four different roles but only three values: the alpha equals the green, so red, green and blue
  // are what would show a wrong order.
  accent->chooseColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f));
  const auto stored = mDefaults->ArrayForKey("accentColorKey");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 4u);
  const double expected[] = {0.25, 0.5, 0.75, 0.5};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE((*stored)[i].GetReal(), nullptr);
    // The tolerance leaves room for channels rounded to 8 bits: 0.5 becomes 128 / 255 = 0.50196,
    // which is off by just under 0.002.
    EXPECT_NEAR(*(*stored)[i].GetReal(), expected[i], 0.002);
  }
  // A damaged entry is skipped: that well keeps the colour of the interface.
  mDefaults->SetObject(fnd::PlistValue_t::Array({fnd::PlistValue_t::String("red")}), "backgroundColorKey");
  mDelegate.reset();
  // No launch is needed: the stored colours are already in the wells after loading.
  AppDelegate& again = Start(false);
  const QColor restored = again.renderView()->accentColorWell()->color();
  EXPECT_NEAR(restored.redF(), 0.25, 0.002);
  EXPECT_NEAR(restored.greenF(), 0.5, 0.002);
  EXPECT_NEAR(restored.blueF(), 0.75, 0.002);
  EXPECT_NEAR(restored.alphaF(), 0.5, 0.002);
  // The damaged background entry must not keep the accent colour beside it from being restored.
  EXPECT_EQ(again.renderView()->backgroundColorWell()->color(), QColor(20, 24, 32));
}

}  // namespace dw_app_delegate_test
