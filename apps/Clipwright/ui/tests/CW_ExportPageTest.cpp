// The export page on the offscreen platform: its choices for projects of clips made by
// ffmpeg, its estimates and a video site's limits, the folder panel, exports that end well,
// are cancelled or stall on a held frame, the errors' translation and report decision, the
// quit question, and the navigation frame. Alerts are answered by the tests' alert driver.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "AK_Error.h"
#include "AV_MovieFixtures.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_UserFolders.h"
#include "BASE_Utf.h"
#include "CW_ExportDebugLog.h"
#include "CW_ExportUploadNavViewController.h"
#include "CW_ExportView.h"
#include "CW_QuitController.h"
#include "CW_ExportViewController.h"
#include "GLO_Time.h"
#include "GUI_ContainerView.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectError.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "CW_Spin.h"
#include "TLX_AlertDriver.h"
#include "TLX_SessionBus.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_SizeText.h"

namespace cw_export_page_test {

namespace fs = std::filesystem;
using project_test::Narrow;
using project_test::Wide;
using View_t = ExportPageViewsIntf_t::View_t;

std::wstring T(const std::string& key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}
std::wstring T(const std::string& key, const std::string& value) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__, value));
}

using cw_spin::Spin;
using cw_spin::SpinUntil;

// Keeps the usage rows the page records.
struct Usage_t : tlx::test::UsageCollectorFake_t {
  Usage_t() { usg::SetAnalyticsCollector(this); }
  ~Usage_t() override { usg::SetAnalyticsCollector(nullptr); }
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> rows;
  void Record(const std::wstring& key, const std::optional<std::wstring>& value) override { rows.emplace_back(key, value); }
  int Count(const std::wstring& key) const {
    int n = 0;
    for (const auto& row : rows) n += row.first == key;
    return n;
  }
  std::optional<std::wstring> Value(const std::wstring& key) const {
    for (const auto& row : rows) {
      if (row.first == key) return row.second;
    }
    return std::nullopt;
  }
};

struct Termination_t : AppDelegateTermination {
  std::vector<ApplicationTerminationDelegate*> added;
  int ready = 0;
  void addApplicationTerminateDelegate(ApplicationTerminationDelegate* d) override { added.push_back(d); }
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate*) override {}
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate*) override { ++ready; }
};

struct Host_t : ExportPageHostIntf_t {
  Termination_t termination_;
  std::vector<std::wstring> pushed;
  bool modal = false;
  int pops = 0;
  int quits = 0;
  std::vector<std::wstring> debugWindowShown;
  void setTopView(QWidget*, const std::wstring& title) override { pushed.push_back(title); }
  void setAppIsModal(bool m) override { modal = m; }
  void popPage() override { ++pops; }
  AppDelegateTermination* termination() override { return &termination_; }
  void requestQuit() override { ++quits; }
  void exportWillStart(const std::wstring& name, const std::shared_ptr<const av::MutableComposition_t>&,
                       const std::shared_ptr<const av::VideoComposition_t>&,
                       const std::shared_ptr<const av::AudioMix_t>&) override {
    debugWindowShown.push_back(name);
  }
};

// Holds the export at its first frame from the second on until released, so that a test
// finds it running however fast or slow the machine is.
struct FrameHold_t {
  std::mutex lock;
  std::condition_variable changed;
  bool held = false, released = false;
  void operator()(double seconds) {
    if (seconds < 1) return;
    std::unique_lock<std::mutex> guard(lock);
    held = true;
    changed.notify_all();
    changed.wait(guard, [this] { return released; });
  }
  bool Held() {
    std::lock_guard<std::mutex> guard(lock);
    return held;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> guard(lock);
      released = true;
    }
    changed.notify_all();
  }
  ~FrameHold_t() { Release(); }
};

struct UploadPage_t : ExportUploadPageIntf_t {
  std::wstring serviceName() override { return L"Vimeo"; }
  std::wstring localizedStringForMovieRestrictionKey(const std::string& key, uint64_t value) override {
    return Wide(key) + L" " + std::to_wstring(value);
  }
};

struct ExportPageTest : ::testing::Test {
  tlx::test::TempFolder_t folder{"cw_export_page_"};
  project_test::Library_t library{folder.Path() / "Library"};
  Usage_t usage;
  Host_t host;
  std::unique_ptr<ExportViewController> page = ExportView::makePage(&host);
  ExportView& views = *static_cast<ExportView*>(page->views());

  void SetUp() override {
    fs::create_directories(Narrow(app::AppProjectInfosPath()));
    page->setDebugLogFolder(Wide((folder.Path() / "data").string() + "/"));
    page->setFreeSpaceReader([](const std::string&) { return uint64_t{1} << 50; });
    page->setErrorReportSenderForTesting([this](ExportDebugLog&) { ++reports; });
  }
  int reports = 0;

  std::shared_ptr<RawMovieInfo> Record(const std::string& name, int width, int height, const std::string& rate,
                                       const std::string& seconds = "0.5", bool audio = false) {
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = width, spec.height = height, spec.rate = rate, spec.seconds = seconds, spec.audio = audio;
    auto record =
        RawMovieInfo::initWithMovieFile(Wide(project_test::MakeMovie(folder.Path() / "clips" / (name + ".mp4"), spec)));
    EXPECT_TRUE(record);
    if (record) record->serialize();
    return record;
  }
  std::vector<std::wstring> Titles(const std::vector<QAbstractButton*>& cells) {
    std::vector<std::wstring> titles;
    for (auto* cell : cells) titles.push_back(cell->text().toStdWString());
    return titles;
  }
  // "e" enabled, "d" disabled, upper case when on.
  static std::string States(const std::vector<QAbstractButton*>& cells) {
    std::string states;
    for (auto* cell : cells) states += cell->isChecked() ? (cell->isEnabled() ? 'E' : 'D') : (cell->isEnabled() ? 'e' : 'd');
    return states;
  }
};

// The resolutions offered for the project's largest clip (1080, 960, 720, 480).
TEST_F(ExportPageTest, ResolutionChoices) {
  struct Case_t {
    int width, height;
    const char* states;
    long selected;
  };
  for (const Case_t& c : std::vector<Case_t>{{1920, 1080, "Eeee", 1080},
                                            {1600, 900, "ddEe", 720},
                                            {2560, 1440, "Eeee", 1080},
                                            {640, 360, "dddE", 480}}) {
    SCOPED_TRACE(c.height);
    auto project = ProjectInfo::initWithRawMovieInfos({Record("r" + std::to_string(c.height), c.width, c.height, "30")});
    page->prepareExportForProject(project, std::string(), nullptr, {}, nullptr);
    EXPECT_EQ(States(views.videoResolutionMatrix()), c.states);
    EXPECT_EQ(page->selectedResolution(), c.selected);
  }
  // A clip below 480 lines keeps its own size.
  EXPECT_EQ(page->exportResolution().width, 640);
  EXPECT_EQ(page->exportResolution().height, 360);
  EXPECT_EQ(page->exportResolutionIdentifier(), L"360");
  EXPECT_EQ(Titles(views.videoResolutionMatrix()),
            (std::vector<std::wstring>{T("hd_1080p"), T("hd_960p"), T("hd_720p"), T("480p")}));
  auto wide = ProjectInfo::initWithRawMovieInfos({Record("wide", 640, 360, "30")});
  page->prepareExportForProject(wide, std::string(), nullptr, {}, nullptr);
  EXPECT_EQ(views.videoResolutionMatrix()[2]->toolTip().toStdString(), "1280 x 720");
  auto square = ProjectInfo::initWithRawMovieInfos({Record("four_three", 1440, 1080, "30")});
  page->prepareExportForProject(square, std::string(), nullptr, {}, nullptr);
  EXPECT_EQ(views.videoResolutionMatrix()[0]->toolTip().toStdString(), "1440 x 1080");
  // One cell width for both matrices.
  for (auto* cell : views.videoResolutionMatrix()) EXPECT_EQ(cell->minimumWidth(), views.videoResolutionMatrix()[0]->minimumWidth());
  for (auto* cell : views.videoFrameRateMatrix()) EXPECT_EQ(cell->minimumWidth(), views.videoResolutionMatrix()[0]->minimumWidth());
  // A click on another enabled cell changes the export size.
  views.videoResolutionMatrix()[2]->click();
  EXPECT_EQ(page->selectedResolution(), 720);
  EXPECT_DOUBLE_EQ(page->exportResolution().height, 720);
  EXPECT_DOUBLE_EQ(page->exportResolution().width, 960);
}

// The usage text of an export: its height, the clips and the music tracks.
TEST_F(ExportPageTest, ExportUsageText) {
  auto project = ProjectInfo::initWithRawMovieInfos(
      {Record("u1", 1920, 1080, "30", "0.2"), Record("u2", 1920, 1080, "30", "0.2"), Record("u3", 1280, 720, "30", "0.2")});
  av_movie_fixtures::MovieSpec_t sound;
  sound.video = false, sound.audio = true, sound.seconds = "1";
  const std::string music = project_test::MakeMovie(folder.Path() / "music" / "tune.m4a", sound);
  auto track = MusicInfo::initWithPath(Wide(music));
  ASSERT_TRUE(track);
  project->setMusicInfos({track});
  page->prepareExportForProject(project, std::string(), nullptr, {}, nullptr);
  EXPECT_EQ(page->exportUsageInfo(), L"1080|3|1");
  views.videoResolutionMatrix()[2]->click();
  EXPECT_EQ(page->exportUsageInfo(), L"720|3|1");
}

// The frame-rate row follows the clips' rates.
TEST_F(ExportPageTest, FrameRateChoices) {
  struct Case_t {
    std::vector<std::string> rates;
    std::vector<long> tags;
    const char* states;
    double selected;
  };
  const double ntsc30 = 30000.0 / 1001, ntsc60 = 60000.0 / 1001;
  int n = 0;
  for (const Case_t& c : std::vector<Case_t>{{{"30000/1001"}, {60, 30}, "dE", ntsc30},
                                            {{"30000/1001", "60000/1001"}, {60, 30}, "eE", ntsc30},
                                            {{"60000/1001"}, {60, 30}, "Ee", ntsc60},
                                            {{"24000/1001"}, {50, 25}, "dE", 25},
                                            {{"30"}, {60, 30}, "eE", ntsc30}}) {
    SCOPED_TRACE(c.rates.front());
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    for (const std::string& rate : c.rates) {
      records.push_back(Record(std::string("f").append(std::to_string(n++)), 160, 120, rate));
    }
    page->prepareExportForProject(ProjectInfo::initWithRawMovieInfos(records), std::string(), nullptr, {}, nullptr);
    std::vector<long> tags;
    for (const auto& cell : page->frameRateCells()) tags.push_back(cell.tag);
    EXPECT_EQ(tags, c.tags);
    EXPECT_EQ(States(views.videoFrameRateMatrix()), c.states);
    EXPECT_DOUBLE_EQ(page->selectedFrameRate(), c.selected);
    EXPECT_EQ(views.videoFrameRateMatrix()[0]->text().toStdWString(),
              T("fps_replacement", std::to_string(c.tags.front())));
  }
  testing::internal::CaptureStderr();
  EXPECT_DOUBLE_EQ(ExportViewController::frameRateForTag(7), ntsc30);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: unknown tag passed into frameRateForTag: 7"),
            std::string::npos);
}

// Sizes in powers of 1024 for an upload and 1000 for the computer, the upload time at
// 102400 bytes per second, and the site's limits in red without blocking the start.
TEST_F(ExportPageTest, EstimatesAndSiteLimits) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("est", 1280, 720, "30", "1")});
  double estimate = 1024000;
  page->setEstimatesForTesting([&](bool) { return estimate; });
  page->prepareExportForProject(project, std::string(), nullptr, {}, nullptr);
  ASSERT_EQ(page->supplementaryInfo().size(), 2u);
  EXPECT_NE(page->supplementaryInfo()[0].text.find(win::FileSizeString(1024000, win::eFileSizeSystem)), std::wstring::npos);

  UploadPage_t upload;
  const std::string temporary = (folder.Path() / "upload" / "Temp").string();
  page->prepareExportForProject(project, temporary, &upload, {}, nullptr);
  ASSERT_EQ(page->supplementaryInfo().size(), 3u);
  EXPECT_NE(page->supplementaryInfo()[0].text.find(win::FileSizeString(1024000, win::eFileSize1024)), std::wstring::npos);
  EXPECT_NE(page->supplementaryInfo()[1].text.find(glo::TimeSpan_t(10).DurationWithRounding(true)), std::wstring::npos);
  EXPECT_EQ(views.exportStartButton()->text().toStdWString(), T("continue"));
  EXPECT_EQ(views.exportTitle()->text().toStdWString(), T("export_video_to_param", "Vimeo"));

  auto reds = [&] {
    std::vector<std::wstring> lines;
    for (const auto& line : page->supplementaryInfo()) {
      if (line.red) lines.push_back(line.text);
    }
    return lines;
  };
  MovieRestrictions_t limits;
  limits[cMovieResolutionRestriction] = fnd::PlistValue_t::Integer(0);
  limits[cMovieFileSizeRestriction] = fnd::PlistValue_t::Integer(1);
  limits[cMovieDurationRestriction] = fnd::PlistValue_t::Integer(0);
  page->prepareExportForProject(project, temporary, &upload, limits, nullptr);
  EXPECT_EQ(reds(), (std::vector<std::wstring>{L"Movie Resolution Restriction 0"}));

  limits.clear();
  limits[cMovieFileSizeRestriction] = fnd::PlistValue_t::Integer(int64_t{1} << 30);
  limits[cMovieResolutionRestriction] = fnd::PlistValue_t::String("480");  // not a number: absent
  estimate = 1.2 * (1 << 30);
  std::string prepared;
  page->prepareExportForProject(project, temporary, &upload, limits, [&](const std::string& url) { prepared = url; });
  EXPECT_EQ(reds(), (std::vector<std::wstring>{L"Movie File Size Restriction 1073741824"}));
  EXPECT_NE(views.supplementaryInfoLabel()->text().indexOf(QStringLiteral("#ff0000")), -1);
  views.exportStartButton()->click();
  EXPECT_EQ(prepared, temporary + "/Temp.mp4");
}

// The platform's errors as the user sees them, and which failures are reported.
TEST_F(ExportPageTest, ErrorTranslationAndReportDecision) {
  auto err = [](const char* domain, long code, std::shared_ptr<const ak::Error_t> under = nullptr) {
    auto e = std::make_shared<ak::Error_t>();
    e->domain = Wide(domain);
    e->code = code;
    e->underlyingError = std::move(under);
    return std::shared_ptr<const ak::Error_t>(e);
  };
  auto s12417 = err(cOSStatusErrorDomain, -12417);
  auto other = err(cOSStatusErrorDomain, -50);
  auto corrupt = ExportViewController::translateError(err(cAVFoundationErrorDomain, -11800, s12417));
  EXPECT_EQ(corrupt->code, cExportErrorCorruptProject);
  EXPECT_EQ(corrupt->underlyingError, s12417);
  EXPECT_EQ(corrupt->localizedFailureReason, T("project_corruption_error"));
  EXPECT_EQ(ExportViewController::translateError(err(cAVFoundationErrorDomain, -11800, err(cOSStatusErrorDomain, -12917)))->code,
            cExportErrorCorruptProject);
  EXPECT_EQ(ExportViewController::translateError(err(cAVFoundationErrorDomain, -11800, other)), other);
  auto alone = err(cAVFoundationErrorDomain, -11800);
  EXPECT_EQ(ExportViewController::translateError(alone), alone);
  auto memory = ExportViewController::translateError(err(cAVFoundationErrorDomain, -11801, err(cOSStatusErrorDomain, -6662)));
  EXPECT_EQ(memory->code, cExportErrorReinterpretAllocationFailure);
  EXPECT_EQ(memory->localizedRecoverySuggestion, T("try_again_later"));
  EXPECT_EQ(ExportViewController::translateError(nullptr), nullptr);

  struct Case_t {
    std::shared_ptr<const ak::Error_t> e;
    bool ignored;
    const char* type;
    bool due;
  };
  const std::vector<Case_t> cases = {
      {err(cExportErrorDomain, 100), false, "ext4", false},
      {err(cExportErrorDomain, 113, err(cPOSIXErrorDomain, 28)), true, "ext4", false},
      {err(cExportErrorDomain, 113, err(cPOSIXErrorDomain, 28)), false, "ext4", true},
      {err(cExportErrorDomain, 113, err(cPOSIXErrorDomain, 27)), true, "msdos", false},
      {err(cExportErrorDomain, 113, err(cPOSIXErrorDomain, 27)), true, "ext4", true},
      {err(cAVFoundationErrorDomain, -11800, err(cAVFoundationErrorDomain, -11801)), false, "", false},
      {err(cProjectErrorDomain, 3), false, "", false},
      {err(cURLErrorDomain, -3000), false, "", false},
      {err(cAVFoundationErrorDomain, -11800, s12417), false, "", false},
      {nullptr, false, "", true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ExportViewController::errorReportIsDue(cases[i].e.get(), cases[i].ignored, cases[i].type), cases[i].due);
  }
  EXPECT_EQ(ExportViewController::analyticsFailText(nullptr), L"Export error. domain:(null) code:0");
  EXPECT_EQ(ExportViewController::analyticsFailText(err("dom", 7).get()), L"Export error. domain:dom code:7");
}

// Starting without a project: error 114 shown and handed to the handler without a URL.
TEST_F(ExportPageTest, StartWithoutProject) {
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, 0);
  std::shared_ptr<const ak::Error_t> error;
  std::string url = "x";
  page->startExportWithUploadServiceName(L"", [&](const std::string& u, std::shared_ptr<const ak::Error_t> e) {
    url = u;
    error = e;
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, cExportErrorMissingProject);
  EXPECT_TRUE(url.empty());
  ASSERT_TRUE(SpinUntil([&] { return seen->seen; }));
  EXPECT_EQ(seen->message, T("export_of_movie_failed"));
  EXPECT_FALSE(page->isExporting());
}

// A "/" in the project's name is proposed as "-": the proposal names one folder in the
// panel's folder, not a folder path below it.
TEST_F(ExportPageTest, TheProposedFolderNameHoldsNoFolderSeparator) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("c1", 320, 240, "30000/1001", "0.5")});
  ASSERT_TRUE(project);
  project->setName(L"Alps/Day 2");
  page->exportProject(project, nullptr);
  views.exportStartButton()->click();
  QFileDialog* panel = views.folderPanel();
  ASSERT_TRUE(panel);
  auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), QStringLiteral("Alps-Day 2"));
  panel->reject();
  ASSERT_TRUE(SpinUntil([&] { return usage.Count(L"video_file_export_cancelled") == 1; }));
}

// To the computer: the folder panel (cancel records and changes nothing), an export that
// ends well shows "video_exported" and reveals the folder; a saved project is exported from
// its own copy; the next export asks for a folder again.
TEST_F(ExportPageTest, ExportToComputer) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("c1", 320, 240, "30000/1001", "0.5", true),
                                                     Record("c2", 320, 240, "30000/1001", "0.5")});
  ASSERT_TRUE(project);
  project->setName(L"Trip");
  page->exportProject(project, nullptr);
  EXPECT_EQ(host.pushed.back(), T("movie_export"));
  EXPECT_EQ(views.exportStartButton()->text().toStdWString(), T("export"));
  EXPECT_EQ(views.exportTitle()->text().toStdWString(), T("export_video_to_mp4"));
  EXPECT_EQ(page->currentView(), View_t::settings);

  // The panel opens in the user's Videos folder.
  std::string videos = base::string::ToUtf8(base::system::UserVideosPath());
  ASSERT_FALSE(videos.empty());
  fs::create_directories(videos);
  videos.pop_back();
  views.exportStartButton()->click();
  QFileDialog* panel = views.folderPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->directory().absolutePath().toStdString(), videos);
  EXPECT_EQ(panel->windowTitle().toStdWString(), T("choose_a_folder_to_save_to"));
  EXPECT_EQ(panel->labelText(QFileDialog::Accept).toStdWString(), T("export"));
  EXPECT_EQ(panel->labelText(QFileDialog::FileName).toStdWString(), T("folder"));
  auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), QStringLiteral("Trip"));
  panel->reject();
  ASSERT_TRUE(SpinUntil([&] { return usage.Count(L"video_file_export_cancelled") == 1; }));
  EXPECT_FALSE(page->isExporting());

  views.exportStartButton()->click();
  panel = views.folderPanel();
  ASSERT_TRUE(panel);
  const fs::path target = folder.Path() / "Exports" / "Trip";
  fs::create_directories(target.parent_path());
  panel->setDirectory(QString::fromStdString(target.parent_path().string()));
  name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  name->setText(QStringLiteral("Trip"));
  QMetaObject::invokeMethod(panel, "accept");
  ASSERT_TRUE(SpinUntil([&] { return page->wasExportSuccessful(); }));
  // The progress view showed the title the movie writing gave it.
  EXPECT_EQ(views.navViewController().progressViewTitle()->text().toStdWString(), T("exporting_video_to_mp4"));
  EXPECT_EQ(page->currentView(), View_t::finish);
  EXPECT_EQ(views.finishTitleField()->text().toStdWString(), T("video_exported"));
  EXPECT_EQ(views.finishAltButton()->text().toStdWString(), T("show_in_finder"));
  EXPECT_TRUE(fs::exists(target / "Trip.mp4"));
  EXPECT_EQ(usage.Value(L"video_file_export_success"), std::optional<std::wstring>(L"240|2|0"));
  EXPECT_EQ(host.debugWindowShown, (std::vector<std::wstring>{L"Trip"}));
  EXPECT_EQ(reports, 0);
  // "show_in_finder" asks the desktop's file manager (on a session bus of the test's own)
  // to show the export folder.
  if (tlx::test::PrivateSessionBus_t::Available()) {
    const std::string oldBus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    {
      tlx::test::PrivateSessionBus_t bus(folder.Path());
      ASSERT_TRUE(bus.Started());
      ASSERT_TRUE(bus.Monitor("type='method_call',interface='org.freedesktop.FileManager1'"));
      // Nobody answers for the file manager here: the opener that follows is a stand-in
      // that notes what it was asked to open.
      const fs::path bin = folder.Path() / "bin";
      const fs::path opened = folder.Path() / "opened.txt";
      fs::create_directories(bin);
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
      ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
      views.finishAltButton()->click();
      // The toolkit keeps the first session bus a process connects to: when an earlier test
      // of this program made it, the call goes to that bus, which is gone, and the request
      // falls back to opening the folder that holds the export folder.
      auto openedText = [&] {
        std::ifstream in(opened);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      };
      ASSERT_TRUE(SpinUntil([&] { return bus.Seen().find("ShowItems") != std::string::npos || !openedText().empty(); }));
      if (bus.Seen().find("ShowItems") != std::string::npos) {
        EXPECT_NE(bus.Seen().find("file://" + target.string()), std::string::npos) << bus.Seen();
      } else {
        EXPECT_NE(openedText().find(target.parent_path().string()), std::string::npos) << openedText();
      }
      Spin(200);
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    if (oldBus.empty()) {
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      ::setenv("DBUS_SESSION_BUS_ADDRESS", oldBus.c_str(), 1);
    }
  }
  // "done" leaves the page.
  views.finishButton()->click();
  EXPECT_EQ(host.pops, 1);
  EXPECT_FALSE(host.modal);
  // A new export to the computer asks for a folder again.
  page->exportProject(project, nullptr);
  views.exportStartButton()->click();
  ASSERT_TRUE(views.folderPanel());
  views.folderPanel()->reject();
  Spin(50);
}

// A saved project is exported from a copy loaded from its file; an unsaved one as it is.
TEST_F(ExportPageTest, SavedProjectIsExportedFromItsOwnCopy) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("saved", 320, 240, "30")});
  page->prepareExportForProject(project, std::string(), nullptr, {}, nullptr);
  EXPECT_EQ(page->projectInfo(), project);
  project->setName(L"Saved");
  ASSERT_TRUE(project->serialize());
  page->prepareExportForProject(project, std::string(), nullptr, {}, nullptr);
  ASSERT_TRUE(page->projectInfo());
  EXPECT_NE(page->projectInfo(), project);
  EXPECT_EQ(page->projectInfo()->name(), L"Saved");
  EXPECT_EQ(page->projectInfo()->clips().size(), 1u);
}

// A failure to the computer shows the alert, is reported, and offers "retry" back to the
// settings; a failure for an upload names the site, removes the temporary folder and hands
// the error to the upload page's handler at "done".
TEST_F(ExportPageTest, FailuresEndOnTheFinishView) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("fail", 320, 240, "30", "2")});
  page->setInjectedFailureForTesting("append");
  const std::wstring failure = L"Export error. domain:" + Wide(cExportErrorDomain) + L" code:113";
  {
    const fs::path target = folder.Path() / "Failed";
    page->exportProject(project, nullptr);
    page->setDestinationURL(target.string());
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    tlx::test::AnswerNextAlert(seen, -1, 60000);
    page->startExportWithUploadServiceName(L"", nullptr);
    ASSERT_TRUE(SpinUntil([&] { return page->currentView() == View_t::finish; }));
    ASSERT_TRUE(SpinUntil([&] { return seen->seen; }));
    EXPECT_EQ(seen->message, T("export_of_movie_failed"));
    EXPECT_EQ(views.finishTitleField()->text().toStdWString(), T("the_movie_export_has_been_aborted"));
    EXPECT_EQ(views.finishAltButton()->text().toStdWString(), T("retry"));
    EXPECT_EQ(usage.Value(L"video_file_export_failure"), std::optional<std::wstring>(failure));
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(page->destinationURL().empty());
    EXPECT_TRUE(host.modal);
    views.finishAltButton()->click();
    EXPECT_EQ(page->currentView(), View_t::settings);
    EXPECT_FALSE(host.modal);
  }
  {
    UploadPage_t upload;
    const fs::path temporary = folder.Path() / "tmp" / "0A1B2C";
    fs::create_directories(temporary);
    std::string handedUrl;
    std::shared_ptr<const ak::Error_t> handedError;
    int handed = 0;
    page->prepareExportForProject(project, temporary.string(), &upload, {}, [&](const std::string&) {
      page->startExportWithUploadServiceName(L"Vimeo", [&](const std::string& url, std::shared_ptr<const ak::Error_t> e) {
        ++handed;
        handedUrl = url;
        handedError = e;
      });
    });
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    tlx::test::AnswerNextAlert(seen, -1, 60000);
    views.exportStartButton()->click();
    EXPECT_EQ(views.navViewController().progressViewTitle()->text().toStdWString(),
              T("step_12_preparing_video_for_param", "Vimeo"));
    ASSERT_TRUE(SpinUntil([&] { return page->currentView() == View_t::finish; }));
    EXPECT_EQ(views.finishTitleField()->text().toStdWString(), T("preparing_video_for_param_has_failed", "Vimeo"));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(handed, 0);
    SpinUntil([&] { return seen->seen; });
    views.finishButton()->click();
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(handedUrl, (temporary / "0A1B2C.mp4").string());
    ASSERT_TRUE(handedError);
    EXPECT_EQ(handedError->code, cExportErrorAppendBufferFailed);
    EXPECT_EQ(host.pops, 0);
  }
}

// Too little free space: the warning sheet's "cancel" writes nothing and keeps the
// settings; "continue" exports.
TEST_F(ExportPageTest, DestinationWarningSheet) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("warn", 320, 240, "30")});
  page->setFreeSpaceReader([](const std::string&) { return uint64_t{0}; });
  const fs::path target = folder.Path() / "Warned";
  for (int button : {0, 1}) {
    SCOPED_TRACE(button);
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    tlx::test::AnswerNextAlert(seen, button);
    page->exportProject(project, nullptr);
    page->setDestinationURL(target.string());
    page->startExportWithUploadServiceName(L"", nullptr);
    ASSERT_TRUE(SpinUntil([&] { return seen->seen; }));
    EXPECT_EQ(seen->buttons, (std::vector<std::wstring>{T("cancel"), T("continue")}));
    if (button == 0) {
      Spin(100);
      EXPECT_EQ(page->currentView(), View_t::settings);
      EXPECT_FALSE(page->isExporting());
      EXPECT_FALSE(fs::exists(target));
    } else {
      ASSERT_TRUE(SpinUntil([&] { return page->wasExportSuccessful(); }));
      EXPECT_TRUE(page->isDestinationDiskWarningIgnored());
      EXPECT_TRUE(fs::exists(target / "Warned.mp4"));
    }
  }
}

// A cancel while the export runs: no alert, nothing of this export stays (the folder it
// made is removed; a folder that existed keeps its items and an earlier export's movie).
TEST_F(ExportPageTest, CancelRemovesPartialOutput) {
  // Long enough that the export still runs when the cancel comes, however fast the machine.
  auto project = ProjectInfo::initWithRawMovieInfos({Record("k1", 320, 240, "30", "20", true)});
  const fs::path existing = folder.Path() / "Existing";
  fs::create_directories(existing);
  std::ofstream(existing / "notes.txt") << "mine";
  std::ofstream(existing / "Existing.mp4") << "earlier export";
  for (const fs::path& target : {folder.Path() / "Made", existing}) {
    SCOPED_TRACE(target.string());
    std::atomic<int> frames{0};
    page->setFrameObserverForTesting([&](double) { ++frames; });
    page->exportProject(project, nullptr);
    page->setDestinationURL(target.string());
    page->startExportWithUploadServiceName(L"", nullptr);
    ASSERT_TRUE(SpinUntil([&] { return frames.load() > 3; }));
    EXPECT_EQ(page->currentView(), View_t::progress);
    EXPECT_TRUE(host.modal);
    const int before = usage.Count(L"video_file_export_cancelled");
    views.navViewController().progressCancelButton()->click();
    // The run stopped when asked: the cancel did not give up on it as stalled.
    EXPECT_FALSE(page->exportHangDetected());
    ASSERT_TRUE(SpinUntil([&] { return page->currentView() == View_t::settings; }));
    Spin(100);
    EXPECT_FALSE(tlx::test::VisibleMessageBox());
    EXPECT_FALSE(host.modal);
    EXPECT_EQ(usage.Count(L"video_file_export_cancelled"), before + 1);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(page->destinationURL().empty());
    if (target == existing) {
      std::set<std::string> names;
      for (const auto& entry : fs::directory_iterator(existing)) names.insert(entry.path().filename().string());
      EXPECT_EQ(names, (std::set<std::string>{"Existing.mp4", "notes.txt"}));
      std::ifstream in(existing / "Existing.mp4");
      std::string text;
      std::getline(in, text);
      EXPECT_EQ(text, "earlier export");
    } else {
      EXPECT_FALSE(fs::exists(target));
    }
  }
}

// A frame of clip 2 held by the test: the cancel waits 2 s and reports error 103 naming
// clip 2; the next export runs on fresh threads and ends well; the released run changes
// nothing.
TEST_F(ExportPageTest, StalledExport) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("s1", 320, 240, "30", "1"), Record("s2", 320, 240, "30", "2")});
  std::mutex lock;
  std::condition_variable changed;
  bool release = false, held = false;
  page->setFrameObserverForTesting([&](double seconds) {
    if (seconds < 1.2) return;
    std::unique_lock<std::mutex> guard(lock);
    held = true;
    changed.notify_all();
    changed.wait(guard, [&] { return release; });
  });
  const fs::path target = folder.Path() / "Stall";
  page->exportProject(project, nullptr);
  page->setDestinationURL(target.string());
  page->startExportWithUploadServiceName(L"", nullptr);
  ASSERT_TRUE(SpinUntil([&] {
    std::lock_guard<std::mutex> guard(lock);
    return held;
  }));
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, -1, 10000);
  QElapsedTimer timer;
  timer.start();
  views.navViewController().progressCancelButton()->click();
  EXPECT_GE(timer.elapsed(), 1900);
  ASSERT_TRUE(SpinUntil([&] { return seen->seen; }));
  EXPECT_TRUE(page->exportHangDetected());
  EXPECT_EQ(seen->message, Wide(base::string::Resource("Clipwright",
                                                        "an_unexpected_error_occurred_while_trying_to_process_clip_d_param",
                                                        __FILE__, __LINE__, "2", "s2")));
  EXPECT_NE(seen->informative.find(T("write")), std::wstring::npos);
  EXPECT_NE(seen->informative.find(T("video")), std::wstring::npos);
  const std::wstring hang = L"Export error. domain:" + Wide(cExportErrorDomain) + L" code:103";
  EXPECT_EQ(usage.Value(L"video_file_export_cancelhang"), std::optional<std::wstring>(hang));
  EXPECT_EQ(usage.Count(L"video_file_export_cancelled"), 1);
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(page->currentView(), View_t::settings);
  EXPECT_FALSE(fs::exists(target));

  // The next export, on a fresh queue.
  page->setFrameObserverForTesting(nullptr);
  const fs::path next = folder.Path() / "Next";
  page->setDestinationURL(next.string());
  page->startExportWithUploadServiceName(L"", nullptr);
  ASSERT_TRUE(SpinUntil([&] { return page->wasExportSuccessful(); }));
  EXPECT_TRUE(fs::exists(next / "Next.mp4"));
  const auto rows = usage.rows.size();
  {
    std::lock_guard<std::mutex> guard(lock);
    release = true;
  }
  changed.notify_all();
  Spin(1000);
  EXPECT_EQ(usage.rows.size(), rows);
  EXPECT_EQ(page->currentView(), View_t::finish);
  EXPECT_TRUE(page->wasExportSuccessful());
  EXPECT_FALSE(fs::exists(target));
}

// The quit during an export asks first; "cancel" keeps exporting, the first button quits,
// and the page then cancels and tells the quit when its partial output is gone.
TEST_F(ExportPageTest, QuitDuringExport) {
  EXPECT_EQ(host.termination_.added.size(), 1u);
  EXPECT_TRUE(page->applicationCanTerminate());
  auto project = ProjectInfo::initWithRawMovieInfos({Record("q1", 320, 240, "30", "4")});
  // The export stays held until the quit has asked the page to stop it.
  FrameHold_t hold;
  page->setFrameObserverForTesting([&](double seconds) { hold(seconds); });
  const fs::path target = folder.Path() / "Quit";
  page->exportProject(project, nullptr);
  page->setDestinationURL(target.string());
  page->startExportWithUploadServiceName(L"", nullptr);
  ASSERT_TRUE(SpinUntil([&] { return hold.Held(); }));
  const std::string app = base::string::ToUtf8(base::system::AppMetaData_t().ProductName());
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, 1);
  EXPECT_FALSE(page->applicationCanTerminate());
  ASSERT_TRUE(SpinUntil([&] { return seen->seen; }));
  EXPECT_EQ(seen->message, T("close_during_export_dialog_message", app));
  EXPECT_EQ(seen->buttons, (std::vector<std::wstring>{Wide(base::string::Resource("crl", "quit_appname", __FILE__, __LINE__, app)),
                                                      T("cancel")}));
  Spin(50);
  EXPECT_EQ(host.quits, 0);
  EXPECT_TRUE(page->isExporting());

  auto again = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(again, 0);
  EXPECT_FALSE(page->applicationCanTerminate());
  ASSERT_TRUE(SpinUntil([&] { return host.quits == 1; }));
  EXPECT_TRUE(page->isWaitingForAppTerminate());
  EXPECT_TRUE(page->applicationCanTerminate());
  EXPECT_FALSE(page->readyForApplicationTerminate());
  hold.Release();
  ASSERT_TRUE(SpinUntil([&] { return host.termination_.ready == 1; }));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(page->isExporting());
}

// The whole quit through the editor's quit controller: the first quit asks and is refused;
// the user's "quit_appname" starts a second quit that waits until the page has cancelled
// the export and removed its partial output, then the process would end.
TEST_F(ExportPageTest, QuitControllerWaitsForTheCancelledExport) {
  // The export stays held until the quit waits for the page.
  FrameHold_t hold;
  struct QuitHost_t : Host_t {
    explicit QuitHost_t(FrameHold_t& hold) : hold(hold) {}
    FrameHold_t& hold;
    std::vector<std::string> steps;
    cw::QuitController quit{cw::QuitController::Hooks_t{[this] {
                                                          steps.push_back("waiting");
                                                          hold.Release();
                                                        },
                                                        [this] { steps.push_back("waited"); }, nullptr,
                                                        [this] { steps.push_back("will terminate"); },
                                                        [this] { steps.push_back("terminate"); }}};
    AppDelegateTermination* termination() override { return &quit; }
    void requestQuit() override { quit.requestQuit(); }
  } quitHost{hold};
  auto quitPage = ExportView::makePage(&quitHost);
  // A failed step leaves no held export behind for the page's end to wait on.
  const std::unique_ptr<FrameHold_t, void (*)(FrameHold_t*)> releaseFirst(&hold, [](FrameHold_t* h) { h->Release(); });
  quitPage->setDebugLogFolder(Wide((folder.Path() / "data").string() + "/"));
  quitPage->setFreeSpaceReader([](const std::string&) { return uint64_t{1} << 50; });
  ASSERT_EQ(quitHost.quit.delegates().size(), 1u);
  auto project = ProjectInfo::initWithRawMovieInfos({Record("qc", 320, 240, "30", "4")});
  quitPage->setFrameObserverForTesting([&](double seconds) { hold(seconds); });
  const fs::path target = folder.Path() / "QuitController";
  quitPage->exportProject(project, nullptr);
  quitPage->setDestinationURL(target.string());
  quitPage->startExportWithUploadServiceName(L"", nullptr);
  ASSERT_TRUE(SpinUntil([&] { return hold.Held(); }));
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, 0);
  EXPECT_FALSE(quitHost.quit.requestQuit());
  ASSERT_TRUE(SpinUntil([&] { return quitHost.steps == std::vector<std::string>{"waiting", "waited", "will terminate",
                                                                               "terminate"}; }))
      << quitHost.steps.size();
  EXPECT_TRUE(seen->seen);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(quitPage->isExporting());
}

// The navigation frame: its cancel without a delegate does nothing; the progress view
// comes back as it was.
TEST_F(ExportPageTest, NavigationFrame) {
  ExportUploadNavViewController nav;
  EXPECT_EQ(nav.progressCancelButton()->text().toStdWString(), T("cancel"));
  nav.progressCancelButton()->click();  // nothing happens
  nav.progressViewTitle()->setText(QStringLiteral("Working"));
  nav.progressViewIndicator()->setValue(42);
  QWidget other;
  nav.mainContainerView()->switchToView(nav.progressView(), false);
  nav.mainContainerView()->switchToView(&other, false);
  nav.mainContainerView()->switchToView(nav.progressView(), false);
  EXPECT_EQ(nav.mainContainerView()->currentView(), nav.progressView());
  EXPECT_EQ(nav.progressViewTitle()->text(), QStringLiteral("Working"));
  EXPECT_EQ(nav.progressViewIndicator()->value(), 42);
  other.setParent(nullptr);
}

}  // namespace cw_export_page_test
