/*
 * Turns a project or a single recorded movie into a source for the player and keeps the views
 * around the picture in step with the playhead. Setting the movie info loads gauges, titles and
 * source, and the source becomes a player item. Periodic ticks, rate changes and seeks then meet
 * in updateForMovieTime, which drives overlay, controls, map and edit panels. While
 * mIgnoreMovieRateChange is set, ticks and rate changes are dropped, so seeks and item swaps do
 * not disturb the remembered play state. Deferred callbacks reach the controller through mSelf,
 * which the destructor clears.
 */
#include "CW_PlaybackViewController.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "AV_AudioMix.h"
#include "AV_VideoComposition.h"
#include "BASE_String.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "KAV_ClipTrackInfo.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TELEMETRY_Laps.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_SystemInfo.h"
#include "BASE_Number.h"

namespace cw_playback_view_controller {

std::wstring Text(const char* table, const char* key) {
  return base::string::WStringWithNSString(base::string::Resource(table, key, __FILE__, __LINE__));
}

// "0:00" for a time without time scale, "m:ss" below one hour, "h:mm:ss" from one hour.
std::wstring StringWithTime(av::Time_t time) {
  // A time without a scale cannot be turned into seconds, so it is caught before GetSeconds.
  if (time.timescale <= 0) return L"0:00";
  const double seconds = av::GetSeconds(time);
  // Fractions are cut off, not rounded, and negative or NaN seconds fail the comparison and count
  // as 0. For example 3725.9 s gives 3725, which is shown as "1:02:05", and 59.9 s is shown as
  // "0:59".
  const long total = seconds > 0 ? static_cast<long>(seconds) : 0;
  wchar_t text[32];
  if (total < 3600) {
    std::swprintf(text, 32, L"%ld:%02ld", total / 60, total % 60);
  } else {
    std::swprintf(text, 32, L"%ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
  }
  return text;
}

// A null track gives null laps, so callers can pass a track they have not checked.
std::shared_ptr<telemetry::LapsData_t> LapsOf(const gdb::Track_t* track) {
  if (!track) return nullptr;
  return track->Extensions().GetExtension<telemetry::LapsData_t>(0);
}

bool TrackIsEmpty(const gdb::Track_t* track) { return !track || track->empty(); }

// Inherits the base constructors unchanged; movieInfoChanged builds one from the movie info's
// address alone, which observers can compare as the sender.
class SenderInfo_t : public notification::Info_t {
 public:
  using notification::Info_t::Info_t;
};

}  // namespace cw_playback_view_controller

namespace cpv = cw_playback_view_controller;

// The interval of the periodic time observer, so gauges, map and sliders are refreshed about 30
// times per second of playback.
const av::Time_t PlaybackViewController::scStandardFrameDuration = av::Time_t::Make(1, 30);

// mSelf is a shared cell holding the raw this pointer. It has to exist before initPlayer runs,
// because addTimeObserver copies it into the tick callback. Callbacks keep a weak reference to the
// cell and test both the cell and the pointer in it before they touch the controller.
PlaybackViewController::PlaybackViewController(PlayerFactory_t makePlayer, bool showNavBar)
    : mMakePlayer(std::move(makePlayer)), mShowNavBar(showNavBar),
      mSelf(std::make_shared<PlaybackViewController*>(this)) {
  initPlayer();
  notification::DefaultCenter().AddObserver(cUnitsPreferenceChangedNotification, this,
                                            [weak = std::weak_ptr<PlaybackViewController*>(mSelf)](const auto&) {
                                              // The work is deferred to the main run loop, and the
                                              // controller may be destroyed in the meantime, hence
                                              // the check inside the posted function.
                                              fnd::RunLoop_t::Main().Post([weak] {
                                                if (auto self = weak.lock(); self && *self) (*self)->statsTracksChanged();
                                              });
                                            });
  // The trim panel started or stopped adjusting a clip's track: the map's source changes.
  notification::DefaultCenter().AddObserver(cw::cIsAdjustingTrackChangedNotification, this,
                                            [this](const auto&) { isAdjustingTrackChanged(); });
  // The page of this player's own map is ready for tracks: the map gets its movie again.
  notification::DefaultCenter().AddObserver(cw::cMapDidInitializeNotification, this, [this](const auto& info) {
    // Other maps post the same notification, so the sender is compared with this controller's own
    // web view. The null test comes first because a map without a web view returns nullptr, which
    // must not match a notification without a sender.
    if (info && mMapViewController && mMapViewController->mapWebView() &&
        info->Sender() == mMapViewController->mapWebView()) {
      mapDidInitialize();
    }
  });
}

// Clearing the cell comes first, so a seek completion or posted function that still locks it finds
// null. The notification observers captured this directly and the player holds it as an observer,
// so they have to be removed before the members go.
PlaybackViewController::~PlaybackViewController() {
  *mSelf = nullptr;
  notification::DefaultCenter().RemoveObserver(this);
  removeTimeObserver();
  if (mPlayer) mPlayer->removeObserver(this);
}

// ---- Player and periodic observer ----

void PlaybackViewController::initPlayer() {
  // An existing player is kept. To get a new one, mPlayer has to be emptied first, as
  // playerStatusChanged does when it replaces a failed player.
  if (mPlayer) return;
  removeTimeObserver();
  mPlayer = mMakePlayer ? mMakePlayer() : nullptr;
  // Without a factory, or when it returns null, the controller stays without a player, which is
  // why the methods below test mPlayer.
  if (!mPlayer) return;
  mPlayer->addObserver(this);
  addTimeObserver();
}

void PlaybackViewController::addTimeObserver() {
  // At most one periodic observer is registered at a time, since a second token would overwrite
  // the first, which could then no longer be removed.
  if (mMovieTimeObserver || !mPlayer) return;
  std::weak_ptr<PlaybackViewController*> weak = mSelf;
  mMovieTimeObserver = mPlayer->addPeriodicTimeObserver(scStandardFrameDuration, [weak](av::Time_t) {
    auto self = weak.lock();
    // During a seek or an item swap the player may report passing times. Skipping those ticks
    // keeps the slider and gauges from jumping to them.
    if (!self || !*self || (*self)->mIgnoreMovieRateChange) return;
    (*self)->updateForCurrentMovieTime();
  });
  // The token belongs to the player that issued it, so removal must go to that player and not to
  // whatever mPlayer holds later. The pointer does not own the player: the observer has to be
  // removed before the player is released.
  mTimeObserverPlayer = mPlayer.get();
}

void PlaybackViewController::removeTimeObserver() {
  if (!mMovieTimeObserver) return;
  if (mTimeObserverPlayer) mTimeObserverPlayer->removeTimeObserver(*mMovieTimeObserver);
  mMovieTimeObserver.reset();
  mTimeObserverPlayer = nullptr;
}

// Replaces the item and leaves the player paused. It neither restores the time nor resumes
// playback; refreshPlayerItem does both around this call.
void PlaybackViewController::setPlayerItem() {
  if (!mPlayer) return;
  std::shared_ptr<av::PlayerItem_t> item;
  // An empty movie leaves the item null, which takes the previous picture out of the player.
  if (!mMovie.empty()) {
    item = mPlayer->makePlayerItem(mMovie);
    item->setSeekingWaitsForVideoCompositionRendering(false);
    // Only a project has a video composition and an audio mix; a raw movie is played as the plain
    // asset.
    if (ProjectInfo* project = projectInfo()) {
      item->setVideoComposition(project->videoCompositionForRenderSize(project->largestClipNaturalSize()));
      item->setAudioMix(project->audioMix());
    }
  }
  mPlayer->pause();
  mPlayer->replaceCurrentItemWithPlayerItem(item);
  // An observer that was active is registered afresh once the new item is in place. If none was
  // active, none is added here.
  if (mMovieTimeObserver) {
    removeTimeObserver();
    addTimeObserver();
  }
  showCompositionDebugView();
}

// Swaps the item while keeping the time and the play state. A player that is not ready cannot
// seek, so it just receives the item.
void PlaybackViewController::refreshPlayerItem() {
  if (!playerIsReady()) {
    setPlayerItem();
    return;
  }
  // Both values are read before the swap, because the swap pauses the player and the new item has
  // its own current time.
  const bool wasPlaying = isPlaying();
  const av::Time_t time = playerCurrentTime();
  // The pause inside setPlayerItem would otherwise reach playerRateChanged and record the movie as
  // stopped.
  mIgnoreMovieRateChange = true;
  setPlayerItem();
  mIgnoreMovieRateChange = false;
  // Inside refreshMovieAndSetTime both readings return the requested time: with 12 s requested
  // they compare equal, and the seek goes to 12 s wherever the new item stands. If the rebuilt
  // movie is shorter, setMovieTime limits the time to its end.
  if (av::Compare(playerCurrentTime(), time) <= 0) setMovieTime(time, wasPlaying);
}

// This is the status of the player, not of its current item, which is handled separately in
// playerItemStatusChanged.
bool PlaybackViewController::playerIsReady() const {
  return mPlayer && mPlayer->status() == av::PlayerStatus_t::readyToPlay;
}

av::Time_t PlaybackViewController::currentItemDuration() const {
  const auto item = mPlayer ? mPlayer->currentItem() : nullptr;
  return item ? item->duration() : av::gcTimeZero;
}

// ---- Configuration ----

void PlaybackViewController::setMovieView(cw::MovieViewIntf_t* view) { mMovieView = view; }

void PlaybackViewController::setPrimaryView(QWidget* view) {
  if (mPlaybackPage) mPlaybackPage->setPrimaryView(view);
}

void PlaybackViewController::beginSplitMovieAndMapEvenly() {
  if (mPlaybackPage) mPlaybackPage->beginSplitMovieAndMapEvenly();
}

void PlaybackViewController::endSplitMovieAndMapEvenly() {
  if (mPlaybackPage) mPlaybackPage->endSplitMovieAndMapEvenly();
}

// The mode is stored even without a navigation bar, because playMovie also reads it. Modes not
// listed in the switch leave the bar as it is.
void PlaybackViewController::setMode(int mode) {
  mMode = mode;
  if (!mPlaybackNavBarCtlr) return;
  switch (mode) {
    case PlaybackModeRawMovie: mPlaybackNavBarCtlr->showRawMovieControls(); break;
    case PlaybackModeProject: mPlaybackNavBarCtlr->showProjectControls(); break;
    case PlaybackModeEditRawMovie: mPlaybackNavBarCtlr->showEditModeRawMovieControls(); break;
    default: break;
  }
}

// Null for a raw movie as well as for no movie at all, so callers use it as the test for whether a
// project is being played.
ProjectInfo* PlaybackViewController::projectInfo() const { return dynamic_cast<ProjectInfo*>(mMovieInfo.get()); }

// The owning counterpart of projectInfo, for calls that need a shared pointer to the project.
std::shared_ptr<ProjectInfo> PlaybackViewController::projectInfoRef() const {
  return std::dynamic_pointer_cast<ProjectInfo>(mMovieInfo);
}

// The controller finishes loading the new info before observers hear of it, so they can already
// query the new state.
void PlaybackViewController::setMovieInfo(std::shared_ptr<MovieInfo> info) {
  mMovieInfo = std::move(info);
  movieInfoChanged();
  // The loop runs over a copy, so an observer may add or remove observers while being called. One
  // removed during the loop is still called this once.
  const auto observers = mMovieInfoObservers;
  for (const auto& [id, observer] : observers) observer();
}

uint64_t PlaybackViewController::addMovieInfoObserver(std::function<void()> observer) {
  mMovieInfoObservers[++mNextObserverId] = std::move(observer);
  return mNextObserverId;
}

void PlaybackViewController::removeMovieInfoObserver(uint64_t id) { mMovieInfoObservers.erase(id); }

void PlaybackViewController::setMovie(const av::PlayerSource_t& movie) {
  mMovie = movie;
  movieChanged();
}

// Empties the player without going through movieChanged, so no project error is shown for a movie
// that was dropped on purpose. The movie info itself stays set.
void PlaybackViewController::dropMovie() {
  mMovie = av::PlayerSource_t();
  movieDidLoad();
}

void PlaybackViewController::movieChanged() {
  ProjectInfo* project = projectInfo();
  // An empty movie alone is no error; the alert needs a project that also reports why it could not
  // be built. Loading continues afterwards in either case, so the player lets go of its old item.
  if (mMovie.empty() && project && project->movieError()) {
    const ProjectError_t& error = *project->movieError();
    std::wstring message = error.localizedDescription;
    if (!error.localizedRecoverySuggestion.empty()) message += L"\n" + error.localizedRecoverySuggestion;
    showAlertWithMessageText(message);
  }
  movieDidLoad();
}

void PlaybackViewController::movieDidLoad() {
  refreshPlayerItem();
  if (mPlaybackPage) mPlaybackPage->resetMouseMovedTimer();
  // The overlay rule depends on the loaded source and on the clip at the current time, so it is
  // applied after the item has been refreshed.
  applyOverlayVisibilityRule();
}

void PlaybackViewController::movieInfoChanged() {
  // Forgetting the clip makes the first clip of the new movie count as a change, so
  // updateForMovieTime selects its graph factory again.
  mPreviousClipInfo.reset();
  // A newly set movie gets its own recovery attempt. Recovery itself goes through setMovie, not
  // through here, and therefore does not reset its own flag.
  mFailedPlayerItemAutoRecovery = false;
  updateMapMovieInfo();

  std::shared_ptr<hud::WidgetDock_t> gauges;
  std::shared_ptr<hud::WidgetDock_t> titles;
  av::PlayerSource_t source;
  if (const std::shared_ptr<ProjectInfo> project = projectInfoRef()) {
    gauges = project->widgetDock();
    // A project without gauges receives an empty dock that it also keeps, so the view and the
    // project share one object and later colour changes find a dock to work on.
    if (!gauges) {
      gauges = std::make_shared<hud::WidgetDock_t>();
      project->setWidgetDock(gauges, std::wstring());
      project->removeProjectWidgetDockFiles();
    }
    titles = project->titlesDock();
    source.composition = project->movie();
  } else if (auto raw = std::dynamic_pointer_cast<RawMovieInfo>(mMovieInfo)) {
    // A raw movie stores no dock of its own, so the default template is loaded for it. Without
    // track data there is nothing to gauge, and the view is given a null dock.
    if (!cpv::TrackIsEmpty(raw->track())) {
      std::wostringstream errors;
      std::unique_ptr<hud::WidgetDock_t> dock = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
      // Template errors are logged but do not stop loading; whatever dock came back is still used.
      if (!errors.str().empty()) {
        win::Log(L"Playback controller loaded a Clipwright overlay template file '" + hud::cDefaultTemplateFilename +
                 L"' that contained some errors:\n" + errors.str());
      }
      gauges = std::move(dock);
    }
    source.asset = raw->movie();
  }
  // A null dock or track is passed on too, so nothing of the previous movie stays in the view.
  if (mMovieView) {
    mMovieView->setGaugesDock(gauges);
    mMovieView->setTitlesDock(titles);
    mMovieView->updateWithTrack(mMovieInfo ? mMovieInfo->backgroundTrack() : nullptr);
  }
  statsTracksChanged();
  if (mMovieInfo) {
    notification::DefaultCenter().PostNotification(cMovieInfoDidLoadNotification,
                                                   std::make_shared<cpv::SenderInfo_t>(mMovieInfo.get()));
  }
  setMovie(source);
  // Loading the source kept the playback time of the previous movie, since refreshPlayerItem seeks
  // back to it. This later seek makes the new movie start at zero.
  if (playerIsReady()) setMovieTime(av::gcTimeZero);
}

// ---- Transport ----

void PlaybackViewController::playMovie() {
  if (mPlaybackNavBarCtlr && mMovieInfo) {
    std::wstring title = mMovieInfo->name();
    // The title still names a movie that could not be loaded and adds the localized text in
    // brackets.
    if (mMovie.empty()) title += L" (" + cpv::Text("crl", "missing") + L")";
    mPlaybackNavBarCtlr->setTitle(title);
  }
  if (!isPlaying()) {
    // Playback is only requested here. readyForDisplayChanged starts the player once the view
    // shows a frame, so sound does not run ahead of the picture.
    mPlayMovieWhenReady = true;
    // The controller remembers the volume, and a player created after setVolumePercentage has not
    // received it yet.
    if (mPlayer) mPlayer->setVolume(static_cast<float>(mPlaybackVolume));
    // The picture may already show a frame of the current item; then nothing else will
    // report it ready.
    readyForDisplayChanged();
    if (mMode != PlaybackModeEdit && mPlaybackPage) mPlaybackPage->layOutMapForPlayback();
  }
}

void PlaybackViewController::togglePlayback() {
  if (!mPlayer) return;
  if (isPlaying()) {
    mPlayer->pause();
  } else if (av::Compare(playerCurrentTime(), currentItemDuration()) == 0) {
    // At the end of the item there is nothing left to play, so the movie starts over.
    setMovieTime(av::gcTimeZero, true);
  } else {
    mPlayer->play();
  }
}

void PlaybackViewController::stopMovie() {
  if (isPlaying() && mPlayer) mPlayer->pause();
}

void PlaybackViewController::restartMovie() { setMovieTime(av::gcTimeZero, true); }

// Keeps the present play state: a playing movie plays on after the seek, a paused one stays
// paused.
void PlaybackViewController::setMovieTime(av::Time_t time) { setMovieTime(time, isPlaying()); }

void PlaybackViewController::setMovieTime(av::Time_t time, bool playWhenReady) {
  const av::Time_t duration = mMovie.duration();
  // A request made before the player is ready is logged and dropped. It is not remembered for
  // later, so the caller has to ask again.
  if (!playerIsReady()) {
    win::Log(base::number::FormatC(
        "Couldn't set movie time because player not ready.  Status: %ld, movieTime: %f, movieDuration: %f",
        mPlayer ? static_cast<long>(mPlayer->status()) : 0L, av::GetSeconds(time), av::GetSeconds(duration)));
    return;
  }
  // With a movie of 90 s, a request for 95 s becomes 90 s, and the display update below sees the
  // limited time.
  if (av::Compare(time, duration) > 0) time = duration;
  // The seek completes later, so controls, gauges and map are moved to the target time first and
  // do not lag behind a drag.
  updateForMovieTime(&time);
  // Ticks and rate changes stay ignored until the completion handler clears the flag.
  mIgnoreMovieRateChange = true;
  std::weak_ptr<PlaybackViewController*> weak = mSelf;
  // Zero tolerance on both sides asks for exactly this time rather than a convenient frame nearby,
  // which frame-accurate trimming and the gauges depend on.
  mPlayer->seekToTime(time, av::gcTimeZero, av::gcTimeZero, [weak, playWhenReady](bool finished) {
    auto self = weak.lock();
    // An unfinished seek neither starts nor pauses the player and leaves the flag untouched.
    if (!self || !*self || !finished) return;
    PlaybackViewController& controller = **self;
    // While the slider is dragged the player stays paused between seeks; releasing the slider
    // decides whether it resumes.
    if (!controller.mIsDraggingMovieSlider) {
      // If the play state is about to change, the flag is cleared before play or pause so that
      // playerRateChanged records the change and updates the button. If the state stays the same,
      // the flag covers the call and the rate change goes unreported.
      if (playWhenReady != controller.mIsPlaying) controller.mIgnoreMovieRateChange = false;
      if (playWhenReady) {
        controller.mPlayer->play();
      } else {
        controller.mPlayer->pause();
      }
    }
    controller.mIgnoreMovieRateChange = false;
  });
}

// The fraction refers to the whole movie: 0.25 of a 120 s movie seeks to 30 s. Results beyond the
// end are limited in setMovieTime.
void PlaybackViewController::setMoviePercentage(double fraction) {
  setMovieTime(av::MultiplyByFloat64(mMovie.duration(), fraction));
}

void PlaybackViewController::setVolumePercentage(double volume) {
  mPlaybackVolume = volume;
  if (mPlayer) mPlayer->setVolume(static_cast<float>(volume));
}

void PlaybackViewController::stepMovieForward() {
  if (auto item = mPlayer ? mPlayer->currentItem() : nullptr) item->stepByCount(1);
}

void PlaybackViewController::stepMovieBackward() {
  if (auto item = mPlayer ? mPlayer->currentItem() : nullptr) item->stepByCount(-1);
}

void PlaybackViewController::setIsDraggingMovieSlider(bool dragging) {
  // Acts on the start of a drag; repeated calls with the same value do nothing. The pause is
  // hidden from playerRateChanged, so mIsPlaying still tells at release whether the movie was
  // playing before.
  if (dragging && !mIsDraggingMovieSlider) {
    mIgnoreMovieRateChange = true;
    if (mPlayer) mPlayer->pause();
    mIgnoreMovieRateChange = false;
  } else if (!dragging && mIsDraggingMovieSlider && isPlaying()) {
    // A drag released at the very end does not resume, as no movie is left to play.
    if (mPlayer && av::Compare(playerCurrentTime(), currentItemDuration()) != 0) mPlayer->play();
  }
  mIsDraggingMovieSlider = dragging;
}

av::Time_t PlaybackViewController::playerCurrentTime() const {
  // While the movie is being rebuilt, the requested time stands in for the player's, whose item is
  // being exchanged. Gauges, map and the refreshed item thereby agree on one time.
  if (mRefreshMovieCurrentTime) return *mRefreshMovieCurrentTime;
  if (playerIsReady()) return mPlayer->currentTime();
  return av::gcTimeZero;
}

std::shared_ptr<ClipInfo> PlaybackViewController::currentlyPlayingClip() const {
  ProjectInfo* project = projectInfo();
  return project ? project->clipAtTime(playerCurrentTime(), nullptr) : nullptr;
}

std::shared_ptr<ClipInfo> PlaybackViewController::selectedClip() const {
  // The selection belongs to the edit page, so any other player gets null here and is not affected
  // by it.
  if (!isEditPlayer()) return nullptr;
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  return app ? app->selectedClip() : nullptr;
}

std::shared_ptr<MusicInfo> PlaybackViewController::currentlyPlayingMusic() const {
  ProjectInfo* project = projectInfo();
  return project ? project->musicInfoAtTime(playerCurrentTime()) : nullptr;
}

// ---- Refreshing after edits ----

void PlaybackViewController::refreshAudioMix() {
  ProjectInfo* project = projectInfo();
  if (!playerIsReady() || !project) return;
  // The mix is exchanged on the current item, so changing a sound level needs neither a new item
  // nor a seek.
  if (auto item = mPlayer->currentItem()) item->setAudioMix(project->audioMix());
  showCompositionDebugView();
}

void PlaybackViewController::refreshMovie() { refreshMovieAndSetTime(playerCurrentTime()); }

void PlaybackViewController::refreshMovieAndSetTime(av::Time_t time) {
  // Set before the rebuild and cleared at the end, so that calls to playerCurrentTime in between
  // return this time, including those in refreshPlayerItem and movieDidUpdate.
  mRefreshMovieCurrentTime = time;
  if (ProjectInfo* project = projectInfo()) {
    // The project drops its built movie before it is asked for one, so that the composition
    // reflects the edited clips. A raw movie has nothing to rebuild and is left alone.
    project->flushMovie();
    av::PlayerSource_t source;
    source.composition = project->movie();
    setMovie(source);
    movieDidUpdate();
  }
  mRefreshMovieCurrentTime.reset();
}

void PlaybackViewController::movieDidUpdate() {
  if (mPlaybackPage) mPlaybackPage->updateSplitViewSubviews();
  updateForCurrentMovieTime();
  movieTrackDidChange();
}

void PlaybackViewController::movieTrackDidChange() {
  if (cw::TrimPanelIntf_t* trim = trimPanel()) trim->updateTrackEditView();
  updateMapMovieInfo();
  if (mMovieView) {
    // While the trim panel adjusts a track this is the selected clip's raw movie, so the gauges
    // draw the track being adjusted and not the project's.
    MovieInfo* map = mapMovieInfo();
    mMovieView->updateWithTrack(map ? map->backgroundTrack() : nullptr);
  }
  statsTracksChanged();
  applyOverlayVisibilityRule();
  if (mMovieTrackObserver) mMovieTrackObserver();
}

void PlaybackViewController::statsTracksChanged() {
  ProjectInfo* project = projectInfo();
  if (!project || !mMovieView) return;
  const auto factories = project->graphFactories();
  // A project without factories passes an empty list, which replaces the graphs of an earlier
  // state.
  mMovieView->updateWithGraphFactories(factories ? *factories : cw::GraphFactories_t());
}

void PlaybackViewController::refreshTelemetryOverlayData() {
  updateTrackPositionForCurrentMovieTime();
  if (!mMovieInfo || !mMovieView) return;
  mMovieView->updateWithTrack(mMovieInfo->backgroundTrack());
  if (projectInfo()) statsTracksChanged();
}

void PlaybackViewController::applyOverlayVisibilityRule() {
  if (!mMovieView) return;
  // The overlay needs a loaded movie with a track that is not empty, and the clip at the playhead
  // can still veto it. Without a clip, as for a raw movie, there is no veto.
  bool shown = !mMovie.empty() && mMovieInfo && !cpv::TrackIsEmpty(mMovieInfo->track());
  if (shown) {
    const std::shared_ptr<ClipInfo> clip = currentlyPlayingClip();
    shown = !clip || clip->showAllOverlays();
  }
  mMovieView->setOverlayHidden(!shown);
}

// ---- Gauges and colours ----

void PlaybackViewController::setTelemetryOverlayWidgetDock(std::shared_ptr<hud::WidgetDock_t> dock,
                                                           const std::optional<std::wstring>& filename) {
  if (const std::shared_ptr<ProjectInfo> project = projectInfoRef()) {
    project->setWidgetDock(dock, filename);
    cw::AppDelegateIntf_t* app = cw::AppDelegate();
    if (ActionManager* manager = app ? app->actionManager() : nullptr) {
      // The action manager is told which dock file is going while that file has not yet been
      // removed, so this must stay ahead of removeProjectWidgetDockFiles.
      const ActionManager::Paths_t removed{project->projectWidgetDockUrl()};
      manager->didUpdateProjectInfoFileUrlsRemoved(project, &removed,
                                                   cpv::Text("Clipwright", "action_select_template_undo"),
                                                   cpv::Text("Clipwright", "action_select_template_redo"));
    }
    project->removeProjectWidgetDockFiles();
  }
  if (mMovieView) mMovieView->setGaugesDock(dock);
  refreshTelemetryOverlayData();
}

void PlaybackViewController::updateWidgetDockAccentColor(const base::graphics::Color_t& color) {
  updateWidgetDockAccentColor(color, std::nullopt, std::nullopt);
}

void PlaybackViewController::updateWidgetDockAccent2Color(const base::graphics::Color_t& color) {
  updateWidgetDockAccentColor(std::nullopt, color, std::nullopt);
}

void PlaybackViewController::updateWidgetDockBackgroundColor(const base::graphics::Color_t& color) {
  updateWidgetDockAccentColor(std::nullopt, std::nullopt, color);
}

// An empty optional means that colour is left as it is, which lets the three single-colour methods
// share this code. Raw movies have no stored dock and are ignored.
void PlaybackViewController::updateWidgetDockAccentColor(const cw::OptionalColor_t& accent,
                                                         const cw::OptionalColor_t& accent2,
                                                         const cw::OptionalColor_t& background) {
  const std::shared_ptr<ProjectInfo> project = projectInfoRef();
  if (!project || !project->widgetDock()) return;
  hud::WidgetDock_t& dock = *project->widgetDock();
  bool changed = false;
  // Comparing the ARGB values keeps a repeated choice of the same colour from creating an undo
  // step or a redraw.
  if (accent && accent->ARGB() != dock.WidgetAccentColor().ARGB()) {
    dock.WidgetAccentColor(*accent);
    changed = true;
  }
  if (accent2 && accent2->ARGB() != dock.WidgetAccent2Color().ARGB()) {
    dock.WidgetAccent2Color(*accent2);
    changed = true;
  }
  if (background && background->ARGB() != dock.WidgetBackgroundColor().ARGB()) {
    dock.WidgetBackgroundColor(*background);
    changed = true;
  }
  if (!changed) return;
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  if (ActionManager* manager = app ? app->actionManager() : nullptr) {
    // The dock already carries the new colours when the change is recorded.
    manager->didUpdateGaugesForProject(project, cpv::Text("Clipwright", "action_overlay_color_change_undo"),
                                       cpv::Text("Clipwright", "action_overlay_color_change_redo"));
  }
  if (mMovieView) mMovieView->updateWidgetDockAccentColor(accent, accent2, background);
}

// Without a movie view the overlay counts as not hidden.
bool PlaybackViewController::telemetryOverlayHidden() const { return mMovieView && mMovieView->overlayHidden(); }

void PlaybackViewController::setTelemetryOverlayHidden(bool hidden) {
  if (mMovieView) mMovieView->setOverlayHidden(hidden);
}

void PlaybackViewController::removeSelectedWidgetsFromProjectInfo() {
  if (mMovieView) mMovieView->removeSelectedWidgets();
}

// ---- Observations ----

void PlaybackViewController::playerRateChanged() {
  // Ignored changes leave mIsPlaying as it was, which refreshes, seeks and slider drags rely on.
  if (mIgnoreMovieRateChange || !mPlayer) return;
  // The play state follows the player's actual rate, so a stop the controller did not ask for is
  // noticed too.
  mIsPlaying = mPlayer->rate() > 0;
  updateForCurrentMovieTime();
}

void PlaybackViewController::playerItemStatusChanged() {
  const auto item = mPlayer ? mPlayer->currentItem() : nullptr;
  if (!item) return;
  if (item->status() == av::PlayerItemStatus_t::failed) {
    // The rebuilt item has failed as well, so the user is told instead of trying again.
    if (mFailedPlayerItemAutoRecovery) {
      win::Log("Auto recovery failed.  The project movie cannot be loaded by the player.");
      showAlertWithMessageText(cpv::Text(
          "Clipwright", "an_error_occurred_while_editing_the_movie_one_or_more_clips_in_the_project_may_be_corrupted"));
    } else if (ProjectInfo* project = projectInfo()) {
      // Set before setMovie, so that a failure of the rebuilt item lands in the branch above and
      // not in another rebuild.
      mFailedPlayerItemAutoRecovery = true;
      win::Log(
          "An unknown error occurred while editing the movie that caused the AVPlayerItem to enter a failed state.  "
          "Attempting auto recovery.");
      project->flushMovie();
      av::PlayerSource_t source;
      source.composition = project->movie();
      setMovie(source);
    }
  } else if (item->status() == av::PlayerItemStatus_t::readyToPlay) {
    // Once an item has loaded, a later failure may be recovered again.
    mFailedPlayerItemAutoRecovery = false;
    if (mPlaybackPage) mPlaybackPage->updateSplitViewSubviews();
    if (mMovieView) mMovieView->playerItemIsReady();
  }
}

void PlaybackViewController::playerStatusChanged() {
  if (!mPlayer) return;
  if (mPlayer->status() == av::PlayerStatus_t::readyToPlay) {
    // The view receives the player once it is ready and is not given it again while it has a
    // layer.
    if (mMovieView && !mMovieView->hasPlayerLayer()) mMovieView->setPlayer(mPlayer.get());
    mFailedPlayerAutoRecovery = 0;
    return;
  }
  if (const auto error = mPlayer->error()) {
    win::Log(L"AVPlayer failed.  " + *error);
    usg::AnalyticsCollector().RecordUsageData(L"video_playback_failed");
  }
  ++mFailedPlayerAutoRecovery;
  // Failures are counted until a player becomes ready. The first one replaces the player, the
  // second is only logged and counted, and from the third on the user is asked to restart.
  if (mFailedPlayerAutoRecovery == 1) {
    removeTimeObserver();
    // The failed player goes once this call has returned to it.
    std::shared_ptr<av::Player_t> failed = std::move(mPlayer);
    failed->removeObserver(this);
    // The posted function does nothing itself; its captured pointer keeps the failed player alive
    // until the run loop has executed it, since the player may be the one calling this method.
    fnd::RunLoop_t::Main().Post([failed] {});
    // Moving the pointer out left mPlayer null, so initPlayer really creates a new player with
    // fresh observers. The view and the movie are then attached to it.
    initPlayer();
    if (mMovieView) mMovieView->setPlayer(mPlayer.get());
    refreshPlayerItem();
  } else if (mFailedPlayerAutoRecovery >= 3) {
    showAlertWithMessageText(
        cpv::Text("Clipwright", "an_error_with_the_video_player_occurred_you_will_need_to_restart_the_application"));
    usg::AnalyticsCollector().RecordUsageData(L"video_playback_failed");
  }
}

void PlaybackViewController::readyForDisplayChanged() {
  // The request is used up by the first start, so later frames becoming ready do not restart a
  // movie the user has paused.
  if (mMovieView && mMovieView->readyForDisplay() && mPlayMovieWhenReady && mPlayer) {
    mPlayer->play();
    mPlayMovieWhenReady = false;
  }
}

void PlaybackViewController::showAlertWithMessageText(const std::wstring& message) {
  std::weak_ptr<PlaybackViewController*> weak = mSelf;
  // Showing the alert from the run loop lets the player callback or loading step that reported the
  // problem finish first.
  fnd::RunLoop_t::Main().Post([weak, message] {
    auto self = weak.lock();
    if (!self || !*self) return;
    if ((*self)->mAlertPresenter) {
      (*self)->mAlertPresenter(message);
    } else {
      win::Log(L"WARNING: no window to show the alert: " + message);
    }
  });
}

// ---- The tick ----

bool PlaybackViewController::isEditPlayer() const {
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  // Identity with the delegate's edit controller decides, so without a delegate no player is the
  // edit player.
  return app && app->editPlaybackController() == this;
}

cw::TrimPanelIntf_t* PlaybackViewController::trimPanel() const { return cw::EditPanels().trim; }

bool PlaybackViewController::trimPanelIsAdjustingTrack() const {
  cw::TrimPanelIntf_t* trim = trimPanel();
  return trim && trim->isAdjustingTrack();
}

void PlaybackViewController::updateForCurrentMovieTime() {
  const av::Time_t time = playerCurrentTime();
  updateForMovieTime(&time);
}

void PlaybackViewController::updateForMovieTime(const av::Time_t* time) {
  // The mutex is recursive because the two update methods called below lock it again on the same
  // thread.
  std::lock_guard<std::recursive_mutex> lock(mLock);
  if (!mMovieInfo) return;
  ProjectInfo* project = projectInfo();
  const std::shared_ptr<ClipInfo> clip = project ? project->clipAtTime(*time, nullptr) : nullptr;

  if (mMovieView) {
    // The rule is applied on each update, since the playhead may have entered a clip that hides
    // its overlays.
    const bool shown = !cpv::TrackIsEmpty(mMovieInfo->track()) && (!clip || clip->showAllOverlays());
    mMovieView->setOverlayHidden(!shown);
  }

  cw::TrimPanelIntf_t* trim = trimPanel();
  cw::TrackEditPanelIntf_t* trackEdit = trim ? trim->trackEditViewController() : nullptr;
  const int state = isPlaying() ? 1 : 0;
  if (mPlaybackControls) mPlaybackControls->setPlayButtonState(state);
  if (trackEdit) trackEdit->setTogglePlaybackButtonState(state);
  // A paused player never hides its controls.
  if (!isPlaying() && mPlaybackPage) mPlaybackPage->pausedPlayerUpdated();

  updateTrackPositionForMovieTime(time);
  updatePlaybackSlidersForMovieTime(time);

  // This runs on every tick, so the graph is exchanged only when the playhead has moved to another
  // clip.
  if (project && clip != mPreviousClipInfo && mMovieView) {
    mMovieView->setCurrentGraphFactory(project->graphFactoryForClip(clip));
  }
  mPreviousClipInfo = clip;
}

void PlaybackViewController::updateTrackPositionForCurrentMovieTime() {
  const av::Time_t time = playerCurrentTime();
  updateTrackPositionForMovieTime(&time);
}

void PlaybackViewController::updateTrackPositionForMovieTime(const av::Time_t* time) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  // While a track is being adjusted this may be the selected clip's raw movie, and the project
  // test below then fails on purpose: the position is looked up in the raw track.
  MovieInfo* info = mapMovieInfo();
  if (!info) return;
  const av::Time_t t = *time;
  auto* project = dynamic_cast<ProjectInfo*>(info);
  const bool adjusting = trimPanelIsAdjustingTrack();
  const gdb::Track_t* infoTrack = info->track();

  std::shared_ptr<gdb::Track_t> statsTrack;
  const gdb::Track_t* track = nullptr;
  gdb::Track_t::const_iterator previous;
  gdb::Track_t::const_iterator next;
  float fraction = 0;
  double offset = 0;

  const std::shared_ptr<ClipInfo> clip = project ? project->clipAtTime(t, nullptr) : nullptr;
  if (clip) {
    const auto& trimmed = clip->trimmedTrackInfo();
    // A clip without usable track data shows empty values against the whole movie's statistics,
    // and the marker is hidden instead of staying at the last known place.
    if (!trimmed || cpv::TrackIsEmpty(trimmed->mTrack)) {
      if (mMovieView) {
        mMovieView->updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), infoTrack->Stats(), infoTrack->Stats(),
                                              cpv::LapsOf(infoTrack).get(), false, t);
      }
      if (mMapViewController) mMapViewController->hideMarker();
      return;
    }
    const av::Time_t m = mapTrackTimeForMovieTime(&t);
    // The iterators point into the track returned in statsTrack, which therefore has to live until
    // the end of this method.
    project->statsTrackpointsFromMovieTime(m, &statsTrack, &previous, &next, &fraction);
    track = statsTrack.get();
    offset = project->trimmedStatsTrackStartTimeForClip(clip);
  } else {
    track = infoTrack;
    // Both iterators start at the end, which the validity test below reads as no position found.
    previous = track->end();
    next = track->end();
    const av::Time_t m = mapTrackTimeForMovieTime(&t);
    info->trackpointsFromMovieTime(m, previous, next, fraction);
  }

  // The fraction places the playhead between the two points, 0 at the first and 1 at the second.
  // The track pointer is tested first, as its end is needed for the other tests.
  const bool valid = track && previous != track->end() && next != track->end() && fraction >= 0 && fraction <= 1;
  ProjectInfo* sourceProject = projectInfo();
  // Laps need an activity start set in the played project, and are left out while a track is being
  // aligned.
  const bool lapsWanted = !adjusting && sourceProject && sourceProject->didSetActivityStart();
  if (valid) {
    gdb::InterpolatedTrackStats_t stats =
        gdb::InterpolatedTrackStats(*track, previous, next, fraction, glo::TimeSpan_t(offset));
    if (adjusting && isEditPlayer()) {
      // The panel can be used without a null test because adjusting is true only when it exists.
      cw::TrackEditPanelIntf_t* trackEdit = trimPanel()->trackEditViewController();
      // While the start point is being chosen, the elapsed time is cleared so that none measured
      // from the old start is shown.
      if (trackEdit && trackEdit->isSettingStartPoint()) stats.ElapsedTime = glo::Optional_t<glo::TimeSpan_t>();
    }
    const std::shared_ptr<telemetry::LapsData_t> laps = lapsWanted ? cpv::LapsOf(track) : nullptr;
    const bool use3DSpeed = !previous->Accelerations.empty();
    if (mMovieView) {
      mMovieView->updateWithTrackpointStats(stats, infoTrack->Stats(), track->Stats(), laps.get(), use3DSpeed, t);
    }
    if (mMapViewController) {
      mMapViewController->updateTrackPosition(stats.Position);
      // There is a map clip only during adjustment, so in normal playback no separate segment is
      // drawn.
      if (const std::shared_ptr<ClipInfo> mapClip = mapClipInfo()) {
        const auto& trimmed = mapClip->trimmedTrackInfo();
        mMapViewController->displayTrackSegment(trimmed ? trimmed->mTrack : nullptr);
      }
    }
  } else {
    if (mMapViewController) mMapViewController->hideMarker();
    std::shared_ptr<telemetry::LapsData_t> laps;
    if (lapsWanted) laps = cpv::LapsOf(track ? track : infoTrack);
    if (mMovieView) {
      mMovieView->updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), infoTrack->Stats(), infoTrack->Stats(),
                                            laps.get(), false, t);
    }
  }
}

void PlaybackViewController::updatePlaybackSlidersForMovieTime(const av::Time_t* time) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  const av::Time_t duration = mMovie.duration();
  const double s = av::GetSeconds(*time);
  const double d = av::GetSeconds(duration);
  if (mPlaybackControls) {
    // At 30 s of 120 s the slider stands at 0.25 and the label reads "0:30 / 2:00". An empty movie
    // has no duration, and the test avoids dividing by it.
    mPlaybackControls->setSliderPercentage(s > 0 && d > 0 ? s / d : 0);
    mPlaybackControls->setSliderLabel(cpv::StringWithTime(*time) + L" / " + cpv::StringWithTime(duration));
  }
  // From here on the edit panels are moved, which a pop-up player must not do.
  if (!isEditPlayer()) return;
  ProjectInfo* project = projectInfo();
  const std::shared_ptr<ClipInfo> clip = project ? project->clipAtTime(*time, selectedClip()) : nullptr;
  const cw::EditPanels_t& panels = cw::EditPanels();
  if (panels.clipStrip) panels.clipStrip->selectClipWithoutPlaybackChange(clip);
  if (panels.trim) panels.trim->updateForPlaybackTime(*time);
  if (panels.music) panels.music->updateForPlaybackTime(*time);
  if (panels.trim) {
    if (cw::TrackEditPanelIntf_t* trackEdit = panels.trim->trackEditViewController()) {
      trackEdit->updateForPlaybackTime(*time);
    }
  }
}

av::Time_t PlaybackViewController::mapTrackTimeForMovieTime(const av::Time_t* time) const {
  MovieInfo* map = mapMovieInfo();
  // Conversion is needed only while a project plays and the map shows a clip's raw movie.
  // Otherwise movie and track share the same time.
  if (!projectInfo() || !dynamic_cast<RawMovieInfo*>(map)) return *time;
  const std::shared_ptr<ClipInfo> clip = currentlyPlayingClip();
  if (!clip) return *time;
  av::Time_t t = av::Subtract(*time, clip->timeRangeInMovie().start);
  t = av::Add(t, clip->startTime());
  // For example, at movie time 12 s, in a clip that begins at 10 s of the movie with a start time
  // of 3 s and rate 1, the result is 12 - 10 + 3 = 5 s. The rate multiplies the whole sum.
  return av::MultiplyByFloat64(t, clip->playbackRate());
}

MovieInfo* PlaybackViewController::mapMovieInfo() const {
  if (trimPanelIsAdjustingTrack()) {
    // Without a selected clip, as for a pop-up player, the lookup falls back to the player's own
    // movie.
    if (const std::shared_ptr<ClipInfo> clip = selectedClip()) return clip->rawMovieInfo().get();
  }
  return mMovieInfo.get();
}

std::shared_ptr<ClipInfo> PlaybackViewController::mapClipInfo() const {
  return trimPanelIsAdjustingTrack() ? selectedClip() : nullptr;
}

void PlaybackViewController::updateMapMovieInfo() {
  // While a track is being adjusted the map is left to the trim panel, so its drawing is not
  // replaced.
  if (trimPanelIsAdjustingTrack()) return;
  if (mMapViewController) mMapViewController->updateForMovieInfo(mapMovieInfo());
  updateTrackPositionForCurrentMovieTime();
}

void PlaybackViewController::mapDidInitialize() {
  // A map page that becomes ready before the view is in a window is passed over here;
  // viewDidAttachToWindow sends it the movie later.
  if (!mMovieInfo || cpv::TrackIsEmpty(mMovieInfo->track()) || !mViewIsInWindow) return;
  updateMapMovieInfo();
  updateForCurrentMovieTime();
}

void PlaybackViewController::viewDidAttachToWindow() {
  // Set before the update, so that a map page becoming ready from now on is served by
  // mapDidInitialize.
  mViewIsInWindow = true;
  updateMapMovieInfo();
}
