// The track edit panel on a real X server, saved as PNGs for a person to look at: the panel
// beside a clip with a log, then the track adjust mode of GPS sync with its realign view
// over the timeline, and the activity start with a start point before the clip (the
// beyond-clip note in place of the movie). The movie and the map are plain stand-ins; the
// records and settings live in a private folder that is removed at the end.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AV_MovieFixtures.h"
#include "BASE_Utf.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_ScreenshotSupport.h"
#include "CW_TrackEditViewController.h"
#include "CW_TrackEditViewControllerViews.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_ProgramArguments.h"

namespace cw_track_edit_screenshot {

namespace fs = std::filesystem;

// The label is returned without a parent. Adding it to a layout that is installed on a widget
// makes that widget its owner, so nobody deletes it by hand.
QLabel* StandIn(const char* text, const char* colour) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QString("background: %1; color: white; font-size: 18px;").arg(colour));
  label->setMinimumSize(200, 200);
  return label;
}

// The edit page: the primary area (movie or another view) and the map beside it.
class Page_t : public cw::EditPlaybackIntf_t {
 public:
  // Giving the layout its parent installs it there, and the two split methods rely on that when
  // they fetch it again through primaryArea's parent.
  explicit Page_t(QWidget* parent) {
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    primaryArea = new QWidget(parent);
    primaryStack = new QStackedLayout(primaryArea);
    movie = StandIn("movie", "#20303c");
    primaryStack->addWidget(movie);
    map = StandIn("map", "#2f5d3a");
    // A stretch of 3 to 2 shares 600 pixels as 360 for the movie side and 240 for the map, as far
    // as the minimum sizes allow. The order of these two calls fixes the indexes 0 and 1 used by
    // setStretch.
    layout->addWidget(primaryArea, 3);
    layout->addWidget(map, 2);
  }
  bool isPlaying() const override { return false; }
  void togglePlayback() override {}
  // The time setters of this class just store their argument in now, so the panel reads back the
  // last time it asked for although nothing plays.
  av::Time_t playerCurrentTime() const override { return now; }
  void setMovieTime(av::Time_t time) override { now = time; }
  cw::MovieViewIntf_t* movieView() const override { return nullptr; }
  cw::MapViewIntf_t* mapViewController() const override { return nullptr; }
  void setPrimaryView(QWidget* view) override {
    // Null stands for the movie, which is how a caller takes its own view away again.
    QWidget* shown = view ? view : movie;
    // indexOf gives -1 for a view not seen before. It is then added once, which also makes
    // primaryArea its parent; later calls only switch to it.
    if (primaryStack->indexOf(shown) < 0) primaryStack->addWidget(shown);
    primaryStack->setCurrentWidget(shown);
  }
  void beginSplitMovieAndMapEvenly() override {
    // The cast holds because the constructor put a QHBoxLayout on this very widget.
    auto* layout = static_cast<QHBoxLayout*>(primaryArea->parentWidget()->layout());
    layout->setStretch(0, 1), layout->setStretch(1, 1);
  }
  void endSplitMovieAndMapEvenly() override {
    auto* layout = static_cast<QHBoxLayout*>(primaryArea->parentWidget()->layout());
    // Back to the shares the constructor gave.
    layout->setStretch(0, 3), layout->setStretch(1, 2);
  }
  void updateTrackPositionForCurrentMovieTime() override {}
  void statsTracksChanged() override {}
  void movieTrackDidChange() override {}
  void setMovieTime(av::Time_t time, bool) override { now = time; }
  void playMovie() override {}
  void refreshMovie() override {}
  void refreshMovieAndSetTime(av::Time_t time) override { now = time; }
  void refreshAudioMix() override {}
  void refreshPlayerItem() override {}
  void movieDidUpdate() override {}
  void setTelemetryOverlayHidden(bool) override {}

  // Four seconds in, inside the 20 second movie that main makes.
  av::Time_t now = av::Time_t::Make(4, 1);
  // These pointers do not own: the widgets belong to their Qt parents and live as long as the
  // window does.
  QWidget* primaryArea = nullptr;
  QStackedLayout* primaryStack = nullptr;
  QLabel* movie = nullptr;
  QLabel* map = nullptr;
};

// Keeps one piece of state, the adjusting flag, which the panel can set and read back. The other
// methods do nothing or answer with null or false.
class Trim_t : public cw::TrimPanelIntf_t {
 public:
  bool isAdjustingTrack() const override { return adjusting; }
  cw::TrackEditPanelIntf_t* trackEditViewController() override { return nullptr; }
  void updateForPlaybackTime(av::Time_t) override {}
  void updateTrackEditView() override {}
  void setIsAdjustingTrack(bool value) override { adjusting = value; }
  void incrementClip() override {}
  void decrementClip() override {}
  void setClipPercentage(double) override {}
  void activateForProjectInfo(const std::shared_ptr<ProjectInfo>&, const std::shared_ptr<ClipInfo>&) override {}
  void deactivate() override {}
  void close() override {}
  void updateForPlaybackTime() override {}
  bool clearTrimEnabled() const override { return false; }
  void clearTrimClicked() override {}
  bool adjusting = false;
};

// The application delegate: the realign view covers the timeline area of the window.
class Delegate_t : public cw::AppDelegateIntf_t {
 public:
  PlaybackViewController* editPlaybackController() override { return nullptr; }
  std::shared_ptr<ProjectInfo> selectedProjectInfo() override { return nullptr; }
  std::shared_ptr<ClipInfo> selectedClip() override { return nullptr; }
  bool isInEditMode() override { return true; }
  ActionManager* actionManager() override { return nullptr; }
  cw::ClipLibraryIntf_t* clipLibraryViewController() override { return nullptr; }
  cw::VideoGalleryIntf_t* videoGalleryController() override { return nullptr; }
  void setRemoveFromVideoEnabled(bool) override {}
  void closePopUpPlayer() override {}
  AppDelegateTermination* termination() override { return nullptr; }
  uint64_t addSelectedProjectInfoObserver(SelectedProjectObserver_t) override { return 0; }
  void removeSelectedProjectInfoObserver(uint64_t) override {}
  void refreshThumbnailsForItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>&) override {}
  void setAppIsModal(bool) override {}
  void setBottomViewEnabled(bool) override {}
  // The change is immediate, without animation. A view is added to the stack the first time and
  // found there on later calls.
  void animateViewCoveringTimeline(QWidget* view) override {
    if (timelineStack->indexOf(view) < 0) timelineStack->addWidget(view);
    timelineStack->setCurrentWidget(view);
  }
  // The completion runs before this method returns, so a caller must be ready for that. It is
  // tested first because calling an empty std::function throws. The covering view stays in the
  // stack, hidden behind the timeline.
  void animateViewUncoveringTimeline(QWidget*, std::function<void()> completion) override {
    timelineStack->setCurrentWidget(timeline);
    if (completion) completion();
  }
  QWidget* mainWindow() override { return window; }

  // main fills these three before it registers the delegate, as the methods above use the stack
  // without a null test.
  QStackedLayout* timelineStack = nullptr;
  QWidget* timeline = nullptr;
  QWidget* window = nullptr;
};

// A record of the movie whose log "track.gpx" (a point every 10 s for 290 s, curving) lies in
// its clip folder, movie time zero 105 s into the log.
std::shared_ptr<RawMovieInfo> MakeRecord(const std::string& movie) {
  auto made = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movie));
  // Null is the sign of failure here and after the GPX file is written; main then stops with
  // status 1.
  if (!made) return nullptr;
  gdb::Track_t log;
  for (int i = 0; i < 30; ++i) {
    gdb::Trackpoint_t point;
    // The first coordinate grows by an even 20000 per point, the second with the square of i: 0,
    // 800, 3200, up to 672800 at i = 29. The growing steps bend the line.
    point.Position = geo::Position_t(500000000 + i * 20000, 100000000 + (i * i) * 800);
    point.Time.Value(glo::Time_t(1500000000L + 10L * i));
    log.push_back(point);
  }
  const gdb::TrackId_t id(gdb::Name_t(L"ride"), gdb::TrackType_t::Type_t{0});
  // The folder for the log may not exist yet, and it has to be there before the file is written.
  fs::create_directories(fs::path(base::string::ToUtf8(made->defaultGpxFileUrl())).parent_path());
  if (!kav::WriteGpxTrack(id, log, made->defaultGpxFileUrl())) return nullptr;
  made->setGpsFileUrl(made->defaultGpxFileUrl());
  // With this offset the 20 second movie covers 105 s to 125 s of the log, so the points at 110 s
  // and 120 s fall inside it and there is log left on both sides.
  made->setTrackTimeOffset(105.0);
  // Written after the log path and the offset are set, because the record returned is a new one
  // read from this file, not the object built above.
  made->serialize();
  return RawMovieInfo::initWithInfoFile(made->infoPath());
}

}  // namespace cw_track_edit_screenshot

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace shot = cw_track_edit_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_track_edit_screenshot",
      "usage: cw_track_edit_screenshot FOLDER\n"
      "Shows the track edit panel, its GPS sync and its activity start in a window on the X\n"
      "server and saves each as FOLDER/clipwright-track-<state>.png. Without a desktop:\n"
      "xvfb-run -a cw_track_edit_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_track_edit_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  const std::string privateHome = tlx::program::PrivateHome("cw_track_edit_screenshot");
  // An empty name ends the run before any setting is changed or any file is written.
  if (privateHome.empty()) return 1;
  const fs::path home = privateHome;
  fs::create_directories(home / "Clips");

  int savedCount = 0;
  // Starts above any real colour count, so that the first picture's count replaces it in std::min.
  int poorest = 1 << 30;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    // Set ahead of MakeRecord, so that what is stored under the library path lands in the private
    // folder.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String((home / "Clips").string()), "LibraryPath");
    av_movie_fixtures::MovieSpec_t spec;
    // 20 s at 10 frames a second makes 200 small frames, enough for a clip whose picture is never
    // shown.
    spec.width = 160, spec.height = 90, spec.rate = "10", spec.seconds = "20", spec.keyInterval = 50;
    const std::string movie = (home / "ride.mp4").string();
    if (!av_movie_fixtures::MakeMovie(spec, movie)) return 1;
    auto record = shot::MakeRecord(movie);
    if (!record) return 1;
    auto project = ProjectInfo::initWithRawMovieInfos({record});
    auto clip = project->clips().at(0);

    QWidget window;
    window.setWindowTitle("Track edit");
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    auto* pageArea = new QWidget(&window);
    shot::Page_t page(pageArea);
    // The page has stretch 1 and the panel, added to this row further down, has none, so the page
    // takes the width the panel leaves.
    top->addWidget(pageArea, 1);
    column->addLayout(top, 1);
    // The strip below the page. The delegate swaps the views in it, so the realign view appears
    // here in place of the timeline label.
    auto* timelineArea = new QWidget(&window);
    timelineArea->setFixedHeight(190);
    shot::Delegate_t delegate;
    delegate.window = &window;
    delegate.timelineStack = new QStackedLayout(timelineArea);
    delegate.timeline = shot::StandIn("timeline", "#444444");
    delegate.timelineStack->addWidget(delegate.timeline);
    column->addWidget(timelineArea);
    shot::Trim_t trim;
    // The trim panel and the delegate are registered before the track edit panel is created, so
    // they are in place for anything it asks of them. Both are locals handed over by address,
    // hence the clearing after exec().
    cw::SetEditPanels({nullptr, &trim, nullptr});
    cw::SetAppDelegate(&delegate);

    TrackEditViewController panel(page, nullptr);
    top->addWidget(panel.view());
    panel.updateForProjectInfo(project, clip);
    window.resize(1000, 620);
    window.show();

    struct Step_t {
      std::function<void()> act;
      const char* name;
    };
    // The steps run in this order on one panel, each from the state the one before left behind.
    // The name becomes part of the file name.
    const std::vector<Step_t> steps = {
        {[] {}, "panel"},
        {[&] {
           panel.gpsSyncClicked();
           // 112 lies 7 above the offset of 105 stored in the record.
           panel.setTrackSliderValue(112.0);
         },
         "gps-sync"},
        {[&] {
           // Leaves the GPS sync opened by the step before, so that the activity start does not
           // open on top of it.
           panel.trackRealignCancelClicked();
           panel.activityStartTimeClicked();
           panel.views().mStartPointTrackSlider->setValue(30000);
         },
         "activity-start"},
    };
    // The place in the run: the current step, the ticks since it acted, and whether it has acted
    // at all.
    size_t step = 0;
    int tries = 0;
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Tested first, so that steps is not read past its end. Three steps of eight ticks take 24
      // ticks, and the 25th ends the event loop.
      if (step >= steps.size()) {
        poll.stop();
        QCoreApplication::exit(0);
        return;
      }
      // A step acts once, on its first tick, and that tick already counts as the first try. The
      // picture is taken on the eighth, about 700 ms later.
      if (!acted) {
        steps[step].act();
        acted = true;
        tries = 0;
      }
      if (++tries < 8) return;  // let the window draw
      QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
      const int colours = cw_screenshot_support::DistinctColours(image);
      // The lowest count of the run is kept, so one nearly blank picture is enough to fail it.
      poorest = std::min(poorest, colours);
      const QString file = output + "/clipwright-track-" + steps[step].name + ".png";
      QDir().mkpath(output);
      if (image.save(file, "PNG")) ++savedCount;
      std::printf("%s: %d colours\n", qPrintable(file), colours);
      // Moving on and clearing acted makes the next tick start the next step.
      ++step;
      acted = false;
    });
    poll.start(100);
    QApplication::exec();
    // Cleared while the delegate and the trim panel still exist; after the block the registered
    // addresses would point at dead objects.
    cw::SetAppDelegate(nullptr);
    cw::SetEditPanels({});
    // The setting names a folder that is about to be removed.
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
  }
  // With an error code remove_all reports failure instead of throwing, so a folder that cannot be
  // removed does not change the exit status.
  std::error_code ignored;
  fs::remove_all(home, ignored);
  // Success needs all three files written and at least 8 colours in each. Counts of 40, 35 and 5
  // would give 1.
  return savedCount == 3 && poorest >= 8 ? 0 : 1;
}
