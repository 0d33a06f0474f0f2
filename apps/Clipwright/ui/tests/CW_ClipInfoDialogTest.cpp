/*
 * Opens the clip information dialog over records written to disk and checks what it shows, reveals
 * and exports. The fixture's Record() writes a property list with the wanted movie, log and FIT
 * file and loads it; a controller made from that record is then driven through its segmented
 * control and its commands. The log and FIT files hold plain text, so tracks come from the
 * installed reader, where a test registers them under "gpx:" or "fit:" plus the file's path. That
 * has to happen after Record(), which sets logPath, and before the window loads and hands the log
 * to the map. A fake map writes its calls, in order, to the fixture's mapCalls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AK_Qt.h"
#include "AK_Window.h"
#include "BASE_Utf.h"
#include "CW_ClipInfoWindowController.h"
#include "CW_PlaybackInterfaces.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "GLO_Time.h"
#include "GUI_SegmentedControl.h"
#include "KAV_CameraFiles.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_AlertDriver.h"
#include "TLX_Application.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_TestFolder.h"

namespace cw_clip_info_dialog_test {

namespace fs = std::filesystem;
using Controller_t = GetInfoDialogWindowController;
using V = fnd::PlistValue_t;

// Tests and files use UTF-8 std::string, the dialog std::wstring; these two convert between them.
std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }
std::string Narrow(const std::wstring& text) { return base::string::ToUtf8(text); }
std::wstring Shown(const QLabel* label) { return ak::ToWString(label->text()); }

// The web map as the dialog sees it: a plain view that notes what it was told.
class FakeMap_t : public cw::MapViewIntf_t {
 public:
  // The call list is borrowed and has to outlive the map; the view is the map's own.
  explicit FakeMap_t(std::vector<std::string>* calls) : mCalls(calls), mView(std::make_unique<QWidget>()) {}
  void updateForMovieInfo(MovieInfo*) override { mCalls->push_back("movie"); }
  void updateTrackPosition(const geo::Position_t&) override { mCalls->push_back("position"); }
  void hideMarker() override { mCalls->push_back("hideMarker"); }
  void displayTrackSegment(const gdb::Track_t*) override { mCalls->push_back("segment"); }
  QWidget* view() override { return mView.get(); }
  void updateForTrack(const gdb::Track_t* track) override {
    // The point count tells which track arrived: one of 61 points notes "track:61". A null track
    // and an empty one both note "track:none".
    mCalls->push_back(track && !track->empty() ? "track:" + std::to_string(std::distance(track->begin(), track->end())) : "track:none");
  }
  void zoomToFitTrack() override { mCalls->push_back("zoom"); }
  // Its view stands in for the web view that sends the page's ready notice.
  const void* mapWebView() const override { return mView.get(); }

 private:
  std::vector<std::string>* mCalls;
  std::unique_ptr<QWidget> mView;
};

// What Record() writes. The defaults give a movie without the camera's box, no log and no FIT
// file, so a test sets just the fields it is about.
struct Clip_t {
  std::string movieName = "CLIP0042.MP4";
  std::string cameraText;  // the camera's box, none when empty
  bool movieThere = true;
  bool log = false;
  bool fit = false;
  double created = 1425556800;  // 2015-03-05 12:00:00 UTC
  // Goes into the record, not the movie; the clip page shows 29.97 as "30 fps".
  double playbackRate = 29.97;
};

class ClipInfoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be set before a controller is made. The maker captures the fixture, which is why
    // TearDown takes it away again.
    cw::SetMapViewMaker([this] { return std::make_unique<FakeMap_t>(&mapCalls); });
    movies = folder.Path() / "Movies";
    fs::create_directories(movies);
    // The application's own records folder, not one in the temporary folder, so TearDown has to
    // remove it itself.
    records = Narrow(app::AppRawMovieInfosPath());
    fitFolder = Narrow(app::AppFITPath());
  }
  void TearDown() override {
    // The dialog goes first, while the maker, the file viewer and the call list it may use are
    // still in place.
    controller.reset();
    cw::SetMapViewMaker(nullptr);
    Controller_t::SetFileViewer(nullptr);
    fs::remove_all(records);
  }

  // Writes the clip's record (and its movie, log and FIT file) and loads it.
  std::shared_ptr<RawMovieInfo> Record(const Clip_t& clip) {
    // The folder name is fixed, so a second call in one test overwrites the first record's
    // property list. Files of the earlier call stay on disk, but a list that does not name them
    // gives a record without them.
    const std::string clipFolder = records + "00000000-0000-4000-8000-000000000042.localized";
    fs::create_directories(clipFolder);
    // The duration is value over scale: 61 / 1 is 61 seconds, shown as "1:01". The time offset of
    // 12.5 is what the GPS page shows as the adjustment.
    fnd::PlistDictionary_t d{{"Type", V::String("RawMovie")},
                             {"Name", V::String("Ride")},
                             {"MovieBasePath", V::String(movies.string())},
                             {"MovieFilename", V::String(clip.movieName)},
                             {"CreationDate", V::Date({clip.created})},
                             {"PlaybackFrameRate", V::Real(clip.playbackRate)},
                             {"TrackTimeOffset", V::Real(12.5)},
                             {"MovieDuration", V::Dictionary({{"MovieTimeValue", V::Integer(61)},
                                                              {"MovieTimeScale", V::Integer(1)}})}};
    if (clip.log) {
      // Named relative to the clip's own folder, unlike the FIT file below, whose path is relative
      // to the application's FIT folder.
      d["GpsFilePath"] = V::String("track.gpx");
      std::ofstream(clipFolder + "/track.gpx") << "log";
    }
    if (clip.fit) {
      fs::create_directories(fitFolder + "/cam");
      std::ofstream(fitFolder + "/cam/ride.fit") << "fit file bytes";
      d["KavoFitFilePath"] = V::String("cam/ride.fit");
    }
    if (clip.movieThere) {
      std::ofstream movie(movies / clip.movieName, std::ios::binary);
      // Without the camera's box the movie still has a size to show, but no camera settings.
      if (clip.cameraText.empty()) {
        movie << "a movie without the camera's box";
      } else {
        const auto bytes = kav_camera_files::CameraFile(clip.cameraText);
        movie.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      }
    }
    const std::string info = clipFolder + "/movie.plist";
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(fnd::WritePropertyListFile(info, V::Dictionary(d), fnd::PlistFormat_t::kXml));
    auto record = RawMovieInfo::initWithInfoFile(Wide(info));
    // The path as the record gives it is the key the reader is asked with, so a test takes it from
    // here instead of building it. It changes with each loaded record: register the track before
    // the next call.
    if (record) logPath = record->gpsFileUrl();
    return record;
  }

  // Leaves no moment between the record and its controller to register a track. Tests that need
  // one call Record() and make the controller themselves.
  Controller_t& Open(const Clip_t& clip) {
    controller = Controller_t::initWithRawMovie(Record(clip));
    EXPECT_TRUE(controller);
    controller->showWindow();
    return *controller;
  }

  // Goes through the control, as a user's click does: segment 0 is the clip page, 1 the GPS page.
  void Click(size_t segment) { controller->infoSegmentedControl()->performClick(segment); }

  // Asks for the widget's own hidden flag. isVisible() would also be false for a field whose page
  // or window is not showing, and so could not tell which fields the dialog hid.
  static bool Showing(const QWidget* widget) { return !widget->isHidden(); }

  tlx::test::TempFolder_t folder{"clip-info"};
  fs::path movies;
  std::string records;
  std::string fitFolder;
  std::wstring logPath;
  std::vector<std::string> mapCalls;
  // Maps a key to a function that makes the track, so every read gets a new one.
  project_test::InstalledReader_t reader;
  std::unique_ptr<Controller_t> controller;
};

TEST_F(ClipInfoDialog, TitleDropsSlashesAndSegmentsFitTheirLabels) {
  Clip_t clip;
  clip.movieName = "a/b:c.MP4";
  // The slash would make "a" a folder that does not exist, so no movie is written under this name.
  clip.movieThere = false;
  auto record = Record(clip);
  ASSERT_TRUE(record);
  record->setMovieFileName(L"a/b:c.MP4");
  controller = Controller_t::initWithRawMovie(record);
  // The slash goes and the colon stays: "a/b:c.MP4" becomes "ab:c.MP4".
  EXPECT_EQ(controller->windowTitle(), L"ab:c.MP4");
  EXPECT_EQ(controller->window()->title(), L"ab:c.MP4");
  // No record gives no controller, rather than an empty dialog.
  EXPECT_EQ(Controller_t::initWithRawMovie(nullptr), nullptr);

  GUISegmentedControl& segments = *controller->infoSegmentedControl();
  ASSERT_EQ(segments.segmentCount(), 2u);
  // Measured in the control's own font, as another font would give other widths. A label 30 wide
  // expects a segment of 48.
  const QFontMetricsF metrics(segments.view()->font());
  for (size_t i = 0; i < 2; ++i) {
    const QString label = ak::ToQString(segments.label(i));
    EXPECT_FALSE(label.isEmpty());
    EXPECT_DOUBLE_EQ(segments.widthForSegment(i), metrics.horizontalAdvance(label) + 18);
  }
  EXPECT_EQ(segments.label(0), L"Clip");
  EXPECT_EQ(segments.label(1), L"GPS Info");
}

TEST_F(ClipInfoDialog, ClipPageShowsTheCameraSettingsAndRereadsThemAtEverySwitch) {
  Clip_t clip;
  clip.cameraText = "KAVO7_HD_1920_1080_29.97";
  Controller_t& dialog = Open(clip);
  const auto& o = dialog.outlets();
  EXPECT_EQ(dialog.shownPage(), o.mClipView);
  EXPECT_TRUE(o.mInfoSegmentedControl->isSelectedForSegment(0));
  // Mode, resolution and recording rate come from the text in the movie's box, with 29.97 rounded
  // to 30. The playback rate comes from the record.
  EXPECT_EQ(Shown(o.mResolutionValueLabel), L"1920 x 1080");
  EXPECT_EQ(Shown(o.mRecordFrameRateValueLabel), L"30 fps");
  EXPECT_EQ(Shown(o.mPlaybackFramerateValueLabel), L"30 fps");
  EXPECT_EQ(Shown(o.mVideoModeValueLabel), L"HD");
  EXPECT_EQ(Shown(o.mClipLength), L"1:01");
  // Taken from the file, since its length depends on the box built around the text. The SI format
  // counts in thousands, not in 1024s.
  const auto size = fs::file_size(movies / clip.movieName);
  EXPECT_EQ(Shown(o.mSizeValueLabel), ak::ToWString(QLocale().formattedDataSize(qint64(size), 1, QLocale::DataSizeSIFormat)));
  EXPECT_EQ(o.mBrowseLabel->text().toStdString(), (movies / clip.movieName).string());
  EXPECT_TRUE(o.mBrowseLabel->font().underline());
  // The eight fields that depend on the camera's box; they show or hide together. The size field
  // is not among them.
  const QWidget* videoFields[] = {o.mVideoModeLabel,       o.mVideoModeValueLabel,   o.mResolutionLabel,
                                  o.mResolutionValueLabel, o.mRecordFrameRateLabel,  o.mRecordFrameRateValueLabel,
                                  o.mPlaybackFrameRateLabel, o.mPlaybackFramerateValueLabel};
  for (const QWidget* field : videoFields) EXPECT_TRUE(Showing(field));

  // The movie loses its box while the GPS page shows: back on the clip page the eight
  // fields are gone.
  Click(1);
  EXPECT_EQ(dialog.shownPage(), o.mNoGpsView);
  EXPECT_FALSE(Showing(o.mClipView));
  // Leaves a file of five bytes. Both the hidden fields and the new size below show that the
  // switch reads the movie again and keeps nothing from the first reading.
  std::ofstream(movies / clip.movieName, std::ios::trunc) << "plain";
  Click(0);
  EXPECT_EQ(dialog.shownPage(), o.mClipView);
  EXPECT_TRUE(Showing(o.mClipView));
  EXPECT_FALSE(Showing(o.mNoGpsView));
  for (const QWidget* field : videoFields) EXPECT_FALSE(Showing(field));
  EXPECT_TRUE(Showing(o.mSizeValueLabel));
  EXPECT_EQ(Shown(o.mSizeValueLabel), ak::ToWString(QLocale().formattedDataSize(5, 1, QLocale::DataSizeSIFormat)));
}

TEST_F(ClipInfoDialog, MissingMovieShowsZeroBytesAndBrowseSaysSo) {
  Clip_t clip;
  clip.movieThere = false;
  Controller_t& dialog = Open(clip);
  const auto& o = dialog.outlets();
  // A missing file counts as zero bytes; the size field is not left empty.
  EXPECT_EQ(Shown(o.mSizeValueLabel), ak::ToWString(QLocale().formattedDataSize(0, 1, QLocale::DataSizeSIFormat)));
  EXPECT_FALSE(Showing(o.mResolutionValueLabel));

  std::vector<std::wstring> revealed;
  Controller_t::SetFileViewer([&](const std::wstring& path) { revealed.push_back(path); });
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  // Set up before the click, so the answer is ready whether the alert holds browseClicked() or
  // opens later. The loop below turns events until the alert is seen, or gives up after 60
  // seconds.
  tlx::test::AnswerNextAlert(seen, -1);
  dialog.browseClicked();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!seen->seen && std::chrono::steady_clock::now() < deadline) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(revealed.empty());
  ASSERT_TRUE(seen->seen);
  EXPECT_EQ(seen->message, L"This clip's movie file is missing.");
  EXPECT_EQ(seen->informative, L"\"" + Wide((movies / clip.movieName).string()) + L"\" could not be found.");

  // Once the movie is there, browsing reveals it.
  std::ofstream(movies / clip.movieName) << "movie";
  // The same dialog looks for the file again at this click, so it needs no reopening.
  dialog.browseClicked();
  EXPECT_EQ(revealed, std::vector<std::wstring>{Wide((movies / clip.movieName).string())});
}

TEST_F(ClipInfoDialog, RecordingDateIsTheLocalTimeWhereTheLogStartsElseTheCreationDate) {
  const long start = 1425524400;  // 2015-03-05 03:00:00 UTC
  Clip_t clip;
  clip.log = true;
  auto record = Record(clip);
  (*reader).tracks[L"gpx:" + logPath] = [=] { return project_test::MakeTrack(start, 5); };
  // Five hours behind UTC: the log's start at 03:00 on 5 March becomes 22:00 on 4 March. The
  // expected text formats the shifted time as UTC, which keeps the machine's own zone out of it.
  tlx::test::FakeTimeZone_t zone(-5 * 3600);
  controller = Controller_t::initWithRawMovie(record);
  EXPECT_EQ(controller->recordingDateText(),
            glo::Time_t(start - 5 * 3600).ToStringUtc(glo::Time_t::eShortDate, glo::Time_t::eShortTime));
  ASSERT_FALSE(zone.Questions().empty());
  // The zone is asked for with the log's first point, both its time and its place, not with the
  // movie's creation date.
  EXPECT_EQ(zone.Questions().front().utcTime, start);
  EXPECT_EQ(zone.Questions().front().position, project_test::MakeTrack(start, 1)->begin()->Position);

  // A log without any time has no start time: the movie's creation date shows.
  Clip_t untimed;
  untimed.log = true;
  auto second = Record(untimed);
  (*reader).tracks[L"gpx:" + logPath] = [] {
    // The points have a position but no time. The track is therefore not empty, and it is the
    // missing time alone that leads to the creation date.
    auto track = std::make_unique<gdb::Track_t>();
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(500000000, 100000000);
    track->push_back(point);
    track->push_back(point);
    return track;
  };
  controller = Controller_t::initWithRawMovie(second);
  EXPECT_EQ(controller->recordingDateText(),
            glo::Time_t(long(untimed.created)).ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eShortTime));
}

TEST_F(ClipInfoDialog, GpsPageShowsTheLogWithTheMapTheFitBlockAloneOrTheNoGpsPage) {
  Clip_t both;
  both.log = true;
  both.fit = true;
  auto record = Record(both);
  (*reader).tracks[L"gpx:" + logPath] = [] { return project_test::MakeTrack(1425524400, 61); };
  (*reader).tracks[L"fit:" + record->kavoFitFileUrl()] = [] { return project_test::MakeTrack(1425524000, 121); };
  controller = Controller_t::initWithRawMovie(record);
  controller->showWindow();
  const auto& o = controller->outlets();
  // The map got the log when the window loaded, and sits in its area.
  EXPECT_EQ(mapCalls, (std::vector<std::string>{"track:61", "zoom"}));
  EXPECT_EQ(controller->mapViewController()->view()->parentWidget(), o.mSecondaryView);
  Click(1);
  // The switch to the GPS page gives the map the log a second time and then hides the marker, so
  // the list holds the loading round followed by this one.
  EXPECT_EQ(mapCalls, (std::vector<std::string>{"track:61", "zoom", "track:61", "zoom", "hideMarker"}));
  EXPECT_EQ(controller->shownPage(), o.mGpsView);
  EXPECT_FALSE(Showing(o.mClipView));
  EXPECT_TRUE(Showing(o.mSecondaryView));
  const QWidget* logBlock[] = {o.mLogLabel,         o.mLengthLabel,     o.mLengthValueLabel,     o.mDurationLabel,
                               o.mDurationValueLabel, o.mAdjustmentLabel, o.mAdjustmentValueLabel, o.mExportGpsLabel};
  const QWidget* fitBlock[] = {o.mExportKavoFitLabel, o.mFitLenghtLabel,      o.mFitDurationLabel,
                               o.mKavoFitLabel,       o.mFitLengthValueLabel, o.mFitDurationValueLabel};
  for (const QWidget* field : logBlock) EXPECT_TRUE(Showing(field));
  for (const QWidget* field : fitBlock) EXPECT_TRUE(Showing(field));
  EXPECT_EQ(Shown(o.mAdjustmentValueLabel), L"12.5");
  // One minute of log and two of FIT file, 60 and 120 legs of about 111 m north.
  EXPECT_EQ(Shown(o.mDurationValueLabel), glo::TimeSpan_t(60).DurationWithRounding(false));
  EXPECT_EQ(Shown(o.mFitDurationValueLabel), glo::TimeSpan_t(120).DurationWithRounding(false));
  EXPECT_FALSE(Shown(o.mLengthValueLabel).empty());
  // Compares the two lengths with each other instead of with fixed texts, which would tie the test
  // to a unit and a number format.
  EXPECT_NE(Shown(o.mLengthValueLabel), Shown(o.mFitLengthValueLabel));
  EXPECT_TRUE(o.mExportGpsLabel->font().underline());
  EXPECT_TRUE(o.mExportKavoFitLabel->font().underline());

  // A camera FIT file without a log: the FIT block alone, no map.
  Clip_t fitOnly;
  fitOnly.fit = true;
  // The log file of the first record still lies in the folder, but this record does not name it.
  // The FIT path is the same as before, so the track registered for it above still answers.
  controller = Controller_t::initWithRawMovie(Record(fitOnly));
  controller->showWindow();
  Click(1);
  // The outlets in o belong to the dialog just replaced and must not be used any more.
  const auto& f = controller->outlets();
  EXPECT_EQ(controller->shownPage(), f.mGpsView);
  EXPECT_FALSE(Showing(f.mSecondaryView));
  const QWidget* fitLogBlock[] = {f.mLogLabel,         f.mLengthLabel,     f.mLengthValueLabel,     f.mDurationLabel,
                                  f.mDurationValueLabel, f.mAdjustmentLabel, f.mAdjustmentValueLabel, f.mExportGpsLabel};
  for (const QWidget* field : fitLogBlock) EXPECT_FALSE(Showing(field));
  EXPECT_TRUE(Showing(f.mFitDurationValueLabel));
  EXPECT_TRUE(Showing(f.mKavoFitLabel));

  // Neither: the no-GPS page, with its text.
  controller = Controller_t::initWithRawMovie(Record(Clip_t{}));
  // No track needs registering here, as the record names neither a log nor a FIT file.
  controller->showWindow();
  Click(1);
  EXPECT_EQ(controller->shownPage(), controller->outlets().mNoGpsView);
  EXPECT_FALSE(Showing(controller->outlets().mGpsView));
  EXPECT_EQ(Shown(controller->outlets().mNoGpsLabel), L"This clip has no GPS information.");
  Click(0);
  EXPECT_EQ(controller->shownPage(), controller->outlets().mClipView);
  EXPECT_FALSE(Showing(controller->outlets().mNoGpsView));
}

// The map's page ignores what it is told before it is ready: its ready notice gives the
// map the log and the fit again; another map's notice, or one after the dialog is gone,
// does nothing.
TEST_F(ClipInfoDialog, TheMapsPageReadyNoticeGivesTheMapTheLogAgain) {
  Clip_t clip;
  clip.log = true;
  auto record = Record(clip);
  (*reader).tracks[L"gpx:" + logPath] = [] { return project_test::MakeTrack(1425524400, 61); };
  controller = Controller_t::initWithRawMovie(record);
  controller->showWindow();
  Click(1);
  // Drops the calls of loading and switching, so that what follows comes from the notices alone.
  mapCalls.clear();
  // The notice carries the address of the web view that became ready, by which a dialog can tell
  // its own map from another.
  auto ready = [](const void* sender) {
    notification::DefaultCenter().PostNotification(cw::cMapDidInitializeNotification,
                                                   std::make_shared<notification::Info_t>(const_cast<void*>(sender)));
  };
  int otherMap = 0;
  ready(&otherMap);
  EXPECT_TRUE(mapCalls.empty());
  ready(controller->mapViewController()->mapWebView());
  // One round of track and zoom, without the hideMarker that a page switch adds; the page on show
  // stays as it was.
  EXPECT_EQ(mapCalls, (std::vector<std::string>{"track:61", "zoom"}));
  EXPECT_EQ(controller->shownPage(), controller->outlets().mGpsView);
  // Saved while the map exists; after the reset it serves as a bare address and is not
  // dereferenced here.
  const void* sender = controller->mapViewController()->mapWebView();
  controller.reset();
  mapCalls.clear();
  ready(sender);
  EXPECT_TRUE(mapCalls.empty());
}

// The file panel shown as a sheet of the dialog, waited for.
QFileDialog* WaitForPanel() {
  // Turns events until a visible file panel turns up and gives null after 60 seconds, which
  // callers have to check. It takes the first one it finds, so an earlier panel has to be closed
  // before the next is awaited.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()) return panel;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return nullptr;
}

std::string Contents(const fs::path& path) {
  // Binary, so that the bytes compare as they are. A file that cannot be opened reads as an empty
  // text, which fails against the expected contents.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(ClipInfoDialog, ExportCopiesTheFileByteForByteAndNeverReplacesOne) {
  Clip_t clip;
  clip.log = true;
  clip.fit = true;
  Controller_t& dialog = Open(clip);
  // The clip has a log, but no track is registered for it, so the name is built from the creation
  // date.
  const std::wstring date = glo::Time_t(long(clip.created)).ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eShortTime);
  std::wstring fileDate = date;
  // A slash cannot stand in a file name: a date shown as 3/5/15 is expected as 3-5-15.
  std::replace(fileDate.begin(), fileDate.end(), L'/', L'-');
  EXPECT_EQ(dialog.exportFileName(L"gpx"), L"CLIP0042_" + fileDate + L".gpx");

  // The FIT file, saved where the user chooses.
  dialog.exportKavoFitFile();
  QFileDialog* panel = WaitForPanel();
  ASSERT_TRUE(panel);
  ASSERT_EQ(panel->selectedFiles().size(), 1);
  // Compares just the end of the path, as the folder the panel opens in is not what is tested.
  EXPECT_TRUE(panel->selectedFiles().front().endsWith("/" + ak::ToQString(L"CLIP0042_" + fileDate + L".fit")))
      << panel->selectedFiles().front().toStdString();
  EXPECT_EQ(panel->nameFilters(), QStringList{"*.fit"});
  EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
  const fs::path target = folder.Path() / "copy.fit";
  panel->selectFile(QString::fromStdString(target.string()));
  // accept() is protected in QFileDialog; calling it by name through the meta-object reaches it
  // all the same.
  QMetaObject::invokeMethod(panel, "accept");
  QApplication::processEvents();
  EXPECT_EQ(Contents(target), "fit file bytes");

  // A name of another type is saved with the source's own extension.
  dialog.exportKavoFitFile();
  panel = WaitForPanel();
  ASSERT_TRUE(panel);
  panel->selectFile(QString::fromStdString((folder.Path() / "other.txt").string()));
  QMetaObject::invokeMethod(panel, "accept");
  QApplication::processEvents();
  // The extension is added, not exchanged: "other.txt" becomes "other.txt.fit", and nothing is
  // written under the name as typed.
  EXPECT_EQ(Contents(folder.Path() / "other.txt.fit"), "fit file bytes");
  EXPECT_FALSE(fs::exists(folder.Path() / "other.txt"));

  // The log onto an existing file: the error alert, the file as it was.
  const fs::path existing = folder.Path() / "existing.gpx";
  std::ofstream(existing) << "keep me";
  dialog.exportGpsLog();
  panel = WaitForPanel();
  ASSERT_TRUE(panel);
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  // Set up before the panel is accepted, since the alert may come during that call.
  tlx::test::AnswerNextAlert(seen, -1);
  panel->selectFile(QString::fromStdString(existing.string()));
  QMetaObject::invokeMethod(panel, "accept");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!seen->seen && std::chrono::steady_clock::now() < deadline) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(seen->seen);
  // The old text shows that the file was neither replaced nor emptied before the copy failed.
  EXPECT_EQ(Contents(existing), "keep me");

  // A cancelled panel copies nothing.
  dialog.exportGpsLog();
  panel = WaitForPanel();
  ASSERT_TRUE(panel);
  // A name is chosen first, so that it is the cancelling, not a missing name, that prevents the
  // copy.
  panel->selectFile(QString::fromStdString((folder.Path() / "cancelled.gpx").string()));
  panel->reject();
  QApplication::processEvents();
  EXPECT_FALSE(fs::exists(folder.Path() / "cancelled.gpx"));
}

}  // namespace cw_clip_info_dialog_test
