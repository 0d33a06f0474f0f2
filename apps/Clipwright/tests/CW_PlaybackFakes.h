// Recording fakes for the playback tests: a scriptable player (statuses, rates, seeks that
// the test completes, periodic callbacks that the test fires), and recording stand-ins of
// the movie view, the controls, the navigation bar, the map, the edit panels and the
// application delegate. Header-only.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AV_Player.h"
#include "AV_Time.h"
#include "CW_PlaybackInterfaces.h"
#include "GEO_Position.h"
#include "HUD_WidgetDock.h"
#include "TLX_DecimalText.h"

namespace cw_playback_fakes {

// Fixed three decimals make logged times comparable as text: 3 seconds becomes "3.000".
inline std::string Seconds(av::Time_t t) { return tlx::test::Fixed(av::GetSeconds(t), 3); }

// Writes to the log of the player that made it, so steps and audio mixes appear in sequence with
// plays and seeks. The log is borrowed, so the item must not be used after its player is gone.
class FakeItem_t : public av::PlayerItem_t {
 public:
  FakeItem_t(const av::PlayerSource_t& source, std::vector<std::string>* log) : mSource(source), mLog(log) {}
  // Stays unknown until the player's setItemStatus changes it; nothing becomes ready by itself.
  av::PlayerItemStatus_t status() const override { return mStatus; }
  std::optional<std::wstring> error() const override { return std::nullopt; }
  // Taken from the source, so that clamping and labels work with the real length of the clip or
  // project under test.
  av::Time_t duration() const override { return mSource.duration(); }
  const av::PlayerSource_t& source() const override { return mSource; }
  void stepByCount(int64_t count) override { mLog->push_back("step " + std::to_string(count)); }
  // Stored without a log entry, unlike the audio mix, so a test that compares a whole log sees
  // only the mix.
  void setVideoComposition(std::shared_ptr<const av::VideoComposition_t> c) override { mVideoComposition = c; }
  std::shared_ptr<const av::VideoComposition_t> videoComposition() const override { return mVideoComposition; }
  void setAudioMix(std::shared_ptr<const av::AudioMix_t> mix) override {
    mAudioMix = mix;
    mLog->push_back("audioMix");
  }
  std::shared_ptr<const av::AudioMix_t> audioMix() const override { return mAudioMix; }
  void setSeekingWaitsForVideoCompositionRendering(bool waits) override { seekingWaits = waits; }

  av::PlayerItemStatus_t mStatus = av::PlayerItemStatus_t::unknown;
  // Starts as true, so a test that finds false knows that the controller turned it off.
  bool seekingWaits = true;

 private:
  av::PlayerSource_t mSource;
  std::vector<std::string>* mLog;
  std::shared_ptr<const av::VideoComposition_t> mVideoComposition;
  std::shared_ptr<const av::AudioMix_t> mAudioMix;
};

// Every call that moves the player is logged ("play", "pause", "seek 3.000", "replace").
class FakePlayer_t : public av::Player_t {
 public:
  // A seek asked for but not finished: its target, and the callback owed to whoever asked.
  struct Seek_t {
    av::Time_t time;
    SeekCompletion_t completion;
  };

  std::shared_ptr<av::PlayerItem_t> makePlayerItem(const av::PlayerSource_t& source) override {
    return std::make_shared<FakeItem_t>(source, &log);
  }
  // Puts the playhead back to zero, as for a newly loaded item. Clearing the item counts as a
  // replacement too, with its own log text. Pending seeks and the rate stay as they were, and no
  // observer is told.
  void replaceCurrentItemWithPlayerItem(std::shared_ptr<av::PlayerItem_t> item) override {
    log.push_back(item ? "replace" : "replace none");
    mItem = std::move(item);
    mTime = av::gcTimeZero;
    ++itemsReplaced;
  }
  std::shared_ptr<av::PlayerItem_t> currentItem() const override { return mItem; }
  // The cast holds for items that came from makePlayerItem. Without a current item the result is
  // null.
  FakeItem_t* fakeItem() const { return static_cast<FakeItem_t*>(mItem.get()); }
  av::PlayerStatus_t status() const override { return mStatus; }
  std::optional<std::wstring> error() const override { return mError; }
  double rate() const override { return mRate; }
  // Logs before comparing, so a repeated order is visible to the test although nothing changes: a
  // rate of 0 set at rate 0 adds "pause" and notifies no one.
  void setRate(double rate) override {
    log.push_back(rate > 0 ? "play" : "pause");
    if (rate == mRate) return;
    mRate = rate;
    // Runs over the live list, so observers must not be added or removed from within this
    // callback.
    for (auto* observer : observers) observer->playerRateChanged();
  }
  float volume() const override { return mVolume; }
  void setVolume(float volume) override { mVolume = volume; }
  av::Time_t currentTime() const override { return mTime; }
  // Only queues the request and ignores the tolerances. The playhead stays put until completeSeek,
  // which lets a test look at the state while a seek is running.
  void seekToTime(av::Time_t time, av::Time_t, av::Time_t, SeekCompletion_t completion) override {
    log.push_back("seek " + Seconds(time));
    seeks.push_back({time, std::move(completion)});
  }
  // The interval is ignored, as tick() alone fires the callbacks. Tokens start at 1, so 0 is never
  // handed out.
  TimeObserverToken_t addPeriodicTimeObserver(av::Time_t, std::function<void(av::Time_t)> callback) override {
    timeObservers[++mNextToken] = std::move(callback);
    return mNextToken;
  }
  void removeTimeObserver(TimeObserverToken_t token) override { timeObservers.erase(token); }
  void addObserver(av::PlayerObserver_t* observer) override { observers.push_back(observer); }
  void removeObserver(av::PlayerObserver_t* observer) override {
    // Removes each entry of this observer, even if it was registered more than once.
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
  }

  // ---- Script ----
  void setStatus(av::PlayerStatus_t status, std::optional<std::wstring> error = std::nullopt) {
    mStatus = status;
    mError = std::move(error);
    // Runs over a copy, so an observer may register or unregister itself from within the callback,
    // for instance when a failure makes the controller change players.
    for (auto* observer : std::vector<av::PlayerObserver_t*>(observers)) observer->playerStatusChanged();
  }
  void setItemStatus(av::PlayerItemStatus_t status) {
    // Needs a current item. The new status is in place before the observers hear of it, since they
    // read it from the item.
    fakeItem()->mStatus = status;
    for (auto* observer : std::vector<av::PlayerObserver_t*>(observers)) observer->playerItemStatusChanged();
  }
  // Completes the oldest pending seek; a finished seek moves the playhead there.
  void completeSeek(bool finished) {
    // At least one seek must be pending. It is taken off the queue before its completion runs,
    // because the completion may start another seek, which is appended to the same vector.
    Seek_t seek = std::move(seeks.front());
    seeks.erase(seeks.begin());
    // The playhead moves before the completion is called, so code in the completion already reads
    // the new time. An unfinished seek leaves it where it was.
    if (finished) mTime = seek.time;
    seek.completion(finished);
  }
  // Moves the playhead without a log entry or callback; the controller learns of it at the next
  // tick().
  void setTime(av::Time_t time) { mTime = time; }
  void tick() {
    // Works on a copy, so a callback may add or remove observers while the loop runs.
    auto copy = timeObservers;
    for (auto& [token, callback] : copy) callback(mTime);
  }

  std::vector<std::string> log;
  // In the order of the requests; completeSeek takes from the front.
  std::vector<Seek_t> seeks;
  std::map<TimeObserverToken_t, std::function<void(av::Time_t)>> timeObservers;
  // Borrowed pointers: observers must unregister before they go.
  std::vector<av::PlayerObserver_t*> observers;
  int itemsReplaced = 0;

 private:
  std::shared_ptr<av::PlayerItem_t> mItem;
  av::PlayerStatus_t mStatus = av::PlayerStatus_t::unknown;
  std::optional<std::wstring> mError;
  double mRate = 0;
  float mVolume = 1;
  av::Time_t mTime = av::gcTimeZero;
  TimeObserverToken_t mNextToken = 0;
};

// One statistics update, copied by value so that a test can examine it later. Of the laps data
// only its presence is kept, which avoids holding on to a pointer.
struct StatsCall_t {
  gdb::InterpolatedTrackStats_t stats;
  gdb::TrackSegment_t::Stats_t projectStats;
  gdb::TrackSegment_t::Stats_t statsTrackStats;
  bool hasLaps = false;
  bool use3DSpeed = false;
  av::Time_t time;
};

// Remembers what the controller shows. Docks and the track keep their latest value, while
// statistics and graph factories keep the full history, because tests count those updates.
class FakeMovieView_t : public cw::MovieViewIntf_t {
 public:
  void setPlayer(av::Player_t* p) override {
    player = p;
    // Counts each call, so handing over the same player again also shows.
    ++playerLayersMade;
  }
  bool hasPlayerLayer() const override { return player != nullptr; }
  // Set by the test. Changing the flag tells no one; the test has to call the controller's
  // readyForDisplayChanged itself.
  bool readyForDisplay() const override { return ready; }
  void playerItemIsReady() override { ++itemReadyCalls; }
  void setGaugesDock(std::shared_ptr<hud::WidgetDock_t> dock) override { gauges = std::move(dock); }
  void setTitlesDock(std::shared_ptr<hud::WidgetDock_t> dock) override { titles = std::move(dock); }
  const std::shared_ptr<hud::WidgetDock_t>& gaugesDock() const override { return gauges; }
  const std::shared_ptr<hud::WidgetDock_t>& titlesDock() const override { return titles; }
  void updateWithTrack(const gdb::Track_t* t) override { track = t; }
  // Keeps the number of factories only.
  void updateWithGraphFactories(const cw::GraphFactories_t& f) override { factories = f.size(); }
  void setCurrentGraphFactory(std::shared_ptr<hud::GraphPointsFactoryIntf_t> f) override {
    currentFactories.push_back(std::move(f));
  }
  void setOverlayHidden(bool hidden) override { overlayHiddenFlag = hidden; }
  bool overlayHidden() const override { return overlayHiddenFlag; }
  void updateWithTrackpointStats(const gdb::InterpolatedTrackStats_t& stats,
                                 const gdb::TrackSegment_t::Stats_t& projectTrackStats,
                                 const gdb::TrackSegment_t::Stats_t& statsTrackStats,
                                 const telemetry::LapsData_t* lapsData, bool use3DSpeed, av::Time_t movieTime) override {
    statsCalls.push_back({stats, projectTrackStats, statsTrackStats, lapsData != nullptr, use3DSpeed, movieTime});
  }
  void updateWidgetDockAccentColor(const cw::OptionalColor_t&, const cw::OptionalColor_t&,
                                   const cw::OptionalColor_t& background) override {
    ++colourUpdates;
    lastBackground = background;
  }
  void removeSelectedWidgets() override {}

  av::Player_t* player = nullptr;
  int playerLayersMade = 0;
  bool ready = false;
  int itemReadyCalls = 0;
  std::shared_ptr<hud::WidgetDock_t> gauges;
  std::shared_ptr<hud::WidgetDock_t> titles;
  const gdb::Track_t* track = nullptr;
  size_t factories = 0;
  std::vector<std::shared_ptr<hud::GraphPointsFactoryIntf_t>> currentFactories;
  bool overlayHiddenFlag = false;
  std::vector<StatsCall_t> statsCalls;
  int colourUpdates = 0;
  cw::OptionalColor_t lastBackground;
};

// Sliders keep their history, so a test can tell one update from several, while the label and the
// button keep the last value. A play state of -1 and an empty controlsEnabled mean that the
// controller has not set them yet.
class FakeControls_t : public cw::PlaybackControlsIntf_t {
 public:
  void setPlayButtonState(int state) override { playState = state; }
  void setSliderPercentage(double f) override { fractions.push_back(f); }
  void setSliderLabel(const std::wstring& text) override { label = text; }
  void updateControlsState(bool enabled) override { controlsEnabled = enabled; }
  void setFrameCaptureLastUrl(const std::wstring& path) override { lastCapture = path; }
  void showFrameCapturePopover(const std::wstring& text) override { popovers.push_back(text); }
  int playState = -1;
  std::wstring lastCapture;
  std::vector<std::wstring> popovers;
  std::vector<double> fractions;
  std::wstring label;
  std::optional<bool> controlsEnabled;
};

// Notes which set of controls was requested, one word for each method, so a single comparison
// covers both the choice and the number of calls.
class FakeNavBar_t : public cw::PlaybackNavBarIntf_t {
 public:
  void showRawMovieControls() override { calls.push_back("raw"); }
  void showProjectControls() override { calls.push_back("project"); }
  void showEditModeRawMovieControls() override { calls.push_back("editRaw"); }
  void setTitle(const std::wstring& t) override { title = t; }
  std::vector<std::string> calls;
  std::wstring title;
};

// Sources and tracks are kept as pointers to be compared by identity; marker moves, hides and
// segments are merely counted. Tests compare counts before and after an action, since earlier
// updates have already raised them.
class FakeMap_t : public cw::MapViewIntf_t {
 public:
  void updateForMovieInfo(MovieInfo* info) override { movieInfos.push_back(info); }
  void updateTrackPosition(const geo::Position_t&) override { ++positions; }
  void hideMarker() override { ++hides; }
  void displayTrackSegment(const gdb::Track_t*) override { ++segments; }
  // There is no widget behind the fake.
  QWidget* view() override { return nullptr; }
  void updateForTrack(const gdb::Track_t* track) override { tracks.push_back(track); }
  void zoomToFitTrack() override { ++zooms; }
  std::vector<MovieInfo*> movieInfos;
  std::vector<const gdb::Track_t*> tracks;
  int zooms = 0;
  int positions = 0;
  int hides = 0;
  int segments = 0;
};

// The toggle state starts at -1, which neither playing (1) nor paused (0) uses.
class FakeTrackEdit_t : public cw::TrackEditPanelIntf_t {
 public:
  bool isSettingStartPoint() const override { return settingStart; }
  void setTogglePlaybackButtonState(int state) override { toggleState = state; }
  void updateForPlaybackTime(av::Time_t) override { calls->push_back("trackEdit"); }
  bool settingStart = false;
  int toggleState = -1;
  // Has to be set before a playback time arrives, as the pointer is used unchecked; FakePanels_t
  // sets it.
  std::vector<std::string>* calls = nullptr;
};

class FakeTrim_t : public cw::TrimPanelIntf_t {
 public:
  bool isAdjustingTrack() const override { return adjusting; }
  // The inner panel is a member, so the pointer is never null and stays valid as long as this
  // object.
  cw::TrackEditPanelIntf_t* trackEditViewController() override { return &trackEdit; }
  // Writes the same word as the overload without a time, so the list shows that the panel was
  // updated but not by which of the two.
  void updateForPlaybackTime(av::Time_t) override { calls->push_back("trim"); }
  void updateTrackEditView() override { ++trackEditUpdates; }
  void setIsAdjustingTrack(bool value) override { adjusting = value; }
  // One counter for both directions: a step forward and a step back cancel out to 0.
  void incrementClip() override { ++clipSteps; }
  void decrementClip() override { --clipSteps; }
  void setClipPercentage(double fraction) override { clipPercentages.push_back(fraction); }
  void activateForProjectInfo(const std::shared_ptr<ProjectInfo>& project,
                              const std::shared_ptr<ClipInfo>& clip) override {
    activeProject = project;
    activeClip = clip;
  }
  void deactivate() override {
    // Releases the shared project and clip, so that the fake does not keep them alive.
    activeProject.reset();
    activeClip.reset();
  }
  void close() override { deactivate(); }
  void updateForPlaybackTime() override { calls->push_back("trim"); }
  bool clearTrimEnabled() const override { return canClearTrim; }
  void clearTrimClicked() override { ++trimClears; }
  std::shared_ptr<ProjectInfo> activeProject;
  std::shared_ptr<ClipInfo> activeClip;
  bool canClearTrim = false;
  int trimClears = 0;
  bool adjusting = false;
  int trackEditUpdates = 0;
  int clipSteps = 0;
  std::vector<double> clipPercentages;
  FakeTrackEdit_t trackEdit;
  std::vector<std::string>* calls = nullptr;
};

// Records the clip that the playhead selects. The call goes into the shared list as well, so its
// place among the other panels can be checked.
class FakeClipStrip_t : public cw::ClipStripPanelIntf_t {
 public:
  void selectClipWithoutPlaybackChange(const std::shared_ptr<ClipInfo>& clip) override {
    calls->push_back("clipStrip");
    selected = clip;
  }
  void reloadData() override { ++reloads; }
  void removeSelectedClipFromProjectInfo() override { ++removals; }
  std::shared_ptr<ProjectInfo> projectInfo() override { return project; }
  std::shared_ptr<ClipInfo> selected;
  int reloads = 0;
  int removals = 0;
  std::shared_ptr<ProjectInfo> project;
  std::vector<std::string>* calls = nullptr;
};

// Only playback times are recorded; the editing methods do nothing.
class FakeMusic_t : public cw::MusicPanelIntf_t {
 public:
  void updateForPlaybackTime(av::Time_t) override { calls->push_back("music"); }
  void showMusicForProjectInfo(const std::shared_ptr<ProjectInfo>&) override {}
  void selectMusicTrackIndex(size_t) override {}
  void moveMusicAtIndex(size_t, size_t) override {}
  void removeSelectedMusicFromProjectInfo() override {}
  std::vector<std::string>* calls = nullptr;
};

// The edit panels, installed while the object lives; `calls` lists them in call order.
struct FakePanels_t {
  FakePanels_t() {
    // All four fakes write to one list, which is what makes the order between panels visible. The
    // pointers lead into this object, so it must not be copied or moved.
    trim.calls = trim.trackEdit.calls = clipStrip.calls = music.calls = &calls;
    // The track edit panel is not installed by itself: it is reached through the trim panel.
    cw::SetEditPanels({&clipStrip, &trim, &music});
  }
  // Withdraws the panels before the members that they point to are destroyed.
  ~FakePanels_t() { cw::SetEditPanels({}); }
  std::vector<std::string> calls;
  FakeTrim_t trim;
  FakeClipStrip_t clipStrip;
  FakeMusic_t music;
};

// The application delegate, installed while the object lives.
class FakeAppDelegate_t : public cw::AppDelegateIntf_t {
 public:
  // Only one may live at a time: the destructor sets the delegate to null, whichever object was
  // installed last.
  FakeAppDelegate_t() { cw::SetAppDelegate(this); }
  ~FakeAppDelegate_t() override { cw::SetAppDelegate(nullptr); }
  // Decides which role a controller plays: the one returned here is the edit player, and with null
  // a controller acts as a pop-up player.
  PlaybackViewController* editPlaybackController() override { return edit; }
  std::shared_ptr<ProjectInfo> selectedProjectInfo() override { return project; }
  std::shared_ptr<ClipInfo> selectedClip() override { return clip; }
  bool isInEditMode() override { return editMode; }
  ActionManager* actionManager() override { return manager; }
  cw::ClipLibraryIntf_t* clipLibraryViewController() override { return library; }
  cw::VideoGalleryIntf_t* videoGalleryController() override { return gallery; }
  void setRemoveFromVideoEnabled(bool) override {}
  void closePopUpPlayer() override {}
  AppDelegateTermination* termination() override { return nullptr; }
  void setAppIsModal(bool modal) override { appIsModal = modal; }
  void setBottomViewEnabled(bool enabled) override { bottomViewEnabled = enabled; }
  void animateViewCoveringTimeline(QWidget* view) override { coveringView = view; }
  // The uncovering animation ends when the test says so (finishUncovering), or at once.
  void animateViewUncoveringTimeline(QWidget*, std::function<void()> completion) override {
    // Cleared before the completion runs or is put aside, so that code in the completion finds the
    // timeline uncovered.
    coveringView = nullptr;
    if (holdUncovering) {
      pendingUncovering = std::move(completion);
    } else if (completion) {
      completion();
    }
  }
  void finishUncovering() {
    // Moved out and cleared before the call, because a moved-from std::function has no defined
    // content and the completion may itself start another uncovering. Without a pending one the
    // call does nothing.
    auto completion = std::move(pendingUncovering);
    pendingUncovering = nullptr;
    if (completion) completion();
  }
  QWidget* mainWindow() override { return window; }
  uint64_t addSelectedProjectInfoObserver(SelectedProjectObserver_t observer) override {
    // Identifiers start at 1, so 0 is never a valid one.
    projectObservers[++nextId] = std::move(observer);
    return nextId;
  }
  void removeSelectedProjectInfoObserver(uint64_t id) override { projectObservers.erase(id); }
  void refreshThumbnailsForItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override {
    thumbnailRefreshes.push_back(info);
  }
  std::vector<std::shared_ptr<RawMovieInfo>> thumbnailRefreshes;
  // The way to change the project with notice. Assigning the member directly, as fixtures do,
  // tells no observer.
  void selectProject(std::shared_ptr<ProjectInfo> next) {
    auto old = project;
    // The new project is in place before the observers run, so selectedProjectInfo() agrees with
    // their second argument. The old one stays alive through the local copy.
    project = std::move(next);
    // A copy, so that observers may unregister during the loop.
    auto copy = projectObservers;
    for (auto& [id, observer] : copy) observer(old, project);
  }

  PlaybackViewController* edit = nullptr;
  std::shared_ptr<ProjectInfo> project;
  std::shared_ptr<ClipInfo> clip;
  bool editMode = false;
  ActionManager* manager = nullptr;
  cw::ClipLibraryIntf_t* library = nullptr;
  cw::VideoGalleryIntf_t* gallery = nullptr;
  std::map<uint64_t, SelectedProjectObserver_t> projectObservers;
  uint64_t nextId = 0;
  bool appIsModal = false;
  bool bottomViewEnabled = true;
  QWidget* coveringView = nullptr;
  // False lets uncovering finish within the call; true holds the completion until
  // finishUncovering().
  bool holdUncovering = false;
  std::function<void()> pendingUncovering;
  QWidget* window = nullptr;
};

}  // namespace cw_playback_fakes
