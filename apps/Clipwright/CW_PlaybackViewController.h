// The controller of one player with the gauges in step: it plays a project (through its
// composition, video composition and audio mix) or one imported clip, keeps the movie
// view, the controls, the navigation bar and the map in step with the playhead (the tick,
// updateForMovieTime), and offers play, pause, frame-exact seeks, steps and volume to the
// controls, the edit panels and the shell. Two live as long as the program: the edit
// player (mode 2) and the pop-up player (modes 0, 1, 3).
//
// No window code here: the views and panels are reached through CW_PlaybackInterfaces.h,
// the player through av::Player_t. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "AV_Player.h"
#include "AV_Time.h"
#include "CW_PlaybackInterfaces.h"

namespace cg {
class Image_t;
}

class ClipInfo;
class MovieInfo;
class ProjectInfo;
class RawMovieInfo;

enum PlaybackMode_t : int {
  PlaybackModeRawMovie = 0,
  PlaybackModeProject = 1,
  PlaybackModeEdit = 2,
  PlaybackModeEditRawMovie = 3,
};

// Posted (sender: the new MovieInfo) each time a source has been loaded.
inline constexpr char cMovieInfoDidLoadNotification[] = "MovieInfoDidLoad";
inline constexpr char cUnitsPreferenceChangedNotification[] = "UnitsPreferenceChanged";

class PlaybackViewController : public cw::EditPlaybackIntf_t, private av::PlayerObserver_t {
 public:
  using PlayerFactory_t = std::function<std::shared_ptr<av::Player_t>()>;
  // Puts up an alert with the message (asynchronously, as a sheet on the window).
  using AlertPresenter_t = std::function<void(const std::wstring& message)>;

  // The periodic interval: one thirtieth of a second.
  static const av::Time_t scStandardFrameDuration;

  // `makePlayer` makes each player (the first at once, and one after a player failure).
  PlaybackViewController(PlayerFactory_t makePlayer, bool showNavBar);
  ~PlaybackViewController() override;
  PlaybackViewController(const PlaybackViewController&) = delete;
  PlaybackViewController& operator=(const PlaybackViewController&) = delete;

  // ---- The views around it (non-owning; set before the first source) ----
  void setMovieView(cw::MovieViewIntf_t* view);
  cw::MovieViewIntf_t* movieView() const override { return mMovieView; }
  void setControls(cw::PlaybackControlsIntf_t* controls) { mPlaybackControls = controls; }
  cw::PlaybackControlsIntf_t* controlsViewController() const { return mPlaybackControls; }
  void setNavBar(cw::PlaybackNavBarIntf_t* navBar) { mPlaybackNavBarCtlr = navBar; }
  void setMapViewController(cw::MapViewIntf_t* map) { mMapViewController = map; }
  cw::MapViewIntf_t* mapViewController() const override { return mMapViewController; }
  // The page that holds the player's views (its primary area and the movie/map split).
  void setPlaybackPage(cw::PlaybackPageIntf_t* page) { mPlaybackPage = page; }
  // The page's primary area shows the view (nullptr: the movie view).
  void setPrimaryView(QWidget* view) override;
  void beginSplitMovieAndMapEvenly() override;
  void endSplitMovieAndMapEvenly() override;
  void setAlertPresenter(AlertPresenter_t presenter) { mAlertPresenter = std::move(presenter); }
  // Whether the controller's view is in a window (the map waits for one).
  void setViewIsInWindow(bool inWindow) { mViewIsInWindow = inWindow; }

  // ---- Configuration ----
  void setMode(int mode);
  int mode() const { return mMode; }
  void setMovieInfo(std::shared_ptr<MovieInfo> info);
  const std::shared_ptr<MovieInfo>& movieInfo() const { return mMovieInfo; }
  // Told after each change of movieInfo (and so of projectInfo); returns an id for
  // removeMovieInfoObserver.
  uint64_t addMovieInfoObserver(std::function<void()> observer);
  void removeMovieInfoObserver(uint64_t id);
  ProjectInfo* projectInfo() const;
  std::shared_ptr<ProjectInfo> projectInfoRef() const;
  void setMovie(const av::PlayerSource_t& movie);
  // Lets go of the composition (the pop-up window closed): setMovie with nothing, without
  // alerting again about a movie that could not be built (that was said when it was loaded).
  void dropMovie();
  const av::PlayerSource_t& movie() const { return mMovie; }
  av::Player_t* player() const { return mPlayer.get(); }

  // ---- Transport ----
  void playMovie() override;
  void togglePlayback() override;
  void stopMovie();
  void restartMovie();
  bool isPlaying() const override { return mIsPlaying; }
  void setMovieTime(av::Time_t time) override;
  void setMovieTime(av::Time_t time, bool playWhenReady) override;
  void setMoviePercentage(double fraction);
  void setVolumePercentage(double volume);
  double playbackVolume() const { return mPlaybackVolume; }
  void stepMovieForward();
  void stepMovieBackward();
  void setIsDraggingMovieSlider(bool dragging);
  bool isDraggingMovieSlider() const { return mIsDraggingMovieSlider; }
  av::Time_t playerCurrentTime() const override;
  std::shared_ptr<ClipInfo> currentlyPlayingClip() const;
  std::shared_ptr<ClipInfo> selectedClip() const;
  std::shared_ptr<class MusicInfo> currentlyPlayingMusic() const;

  // ---- Refreshing after edits ----
  void refreshPlayerItem() override;
  void refreshAudioMix() override;
  void refreshMovie() override;
  void refreshMovieAndSetTime(av::Time_t time) override;
  void movieDidUpdate() override;
  void movieTrackDidChange() override;
  // Called at the end of every movieTrackDidChange (a log linked or removed), so that the
  // panels that depend on the track show the change at once.
  void setMovieTrackObserver(std::function<void()> observer) { mMovieTrackObserver = std::move(observer); }
  void statsTracksChanged() override;
  void refreshTelemetryOverlayData();

  // ---- Gauges and colours ----
  void setTelemetryOverlayWidgetDock(std::shared_ptr<hud::WidgetDock_t> dock, const std::optional<std::wstring>& filename);
  void updateWidgetDockAccentColor(const base::graphics::Color_t& color);
  void updateWidgetDockAccent2Color(const base::graphics::Color_t& color);
  void updateWidgetDockBackgroundColor(const base::graphics::Color_t& color);
  void updateWidgetDockAccentColor(const cw::OptionalColor_t& accent, const cw::OptionalColor_t& accent2,
                                   const cw::OptionalColor_t& background);
  bool telemetryOverlayHidden() const;
  void setTelemetryOverlayHidden(bool hidden) override;
  void removeSelectedWidgetsFromProjectInfo();

  // ---- The tick and the telemetry update ----
  void updateForCurrentMovieTime();
  void updateForMovieTime(const av::Time_t* time);
  void updateTrackPositionForCurrentMovieTime() override;
  void updateTrackPositionForMovieTime(const av::Time_t* time);
  void updatePlaybackSlidersForMovieTime(const av::Time_t* time);
  av::Time_t mapTrackTimeForMovieTime(const av::Time_t* time) const;
  MovieInfo* mapMovieInfo() const;
  std::shared_ptr<ClipInfo> mapClipInfo() const;
  void updateMapMovieInfo();
  void mapDidInitialize();
  void viewDidAttachToWindow();
  void viewWillDetachFromWindow() {}
  // The trim panel started or stopped adjusting a clip's track.
  void isAdjustingTrackChanged() { updateMapMovieInfo(); }
  // The picture layer's readyForDisplay changed.
  void readyForDisplayChanged();

  // ---- Frame capture ----
  // Saves the frame under the playhead, with its gauges and titles when the clip shows its
  // overlays, as a JPEG in the capture folder, tagged with the track's position there;
  // confirms with the shutter sound and the controls' popover, or alerts.
  void captureFrame();
  // The file to write for a capture at the time: Pictures/"Kavo" (or Pictures itself when
  // that cannot be a folder), named after the project (or clip) and the time, made unique.
  std::wstring frameExportUrlAtTime(const av::Time_t* time);
  // "hh-mm-ss-ms" with at least two digits each (5 ms gives "05", 123 ms "123").
  static std::wstring formatTimeForSeconds(double seconds);
  // Writes the image as a JPEG to the path (never over an existing file) and tags it with
  // the project's track position and altitude at the time; alerts and answers false when
  // the file could not be written.
  bool saveImage(const cg::Image_t* image, const std::wstring& exportUrl, const av::Time_t* time);
  // Plays a sound of the bundle's resources by file name; set by the window code. Without
  // one the controller plays through the application's sound player.
  using SoundPlayer_t = std::function<void(const std::string& name)>;
  void setSoundPlayer(SoundPlayer_t player) { mSoundPlayer = std::move(player); }
  // The application's sound player, installed by the application delegate (main thread).
  static void setApplicationSoundPlayer(SoundPlayer_t player);

  // ---- State read by the views and tests ----
  bool failedPlayerItemAutoRecovery() const { return mFailedPlayerItemAutoRecovery; }
  int64_t failedPlayerAutoRecovery() const { return mFailedPlayerAutoRecovery; }
  bool ignoreMovieRateChange() const { return mIgnoreMovieRateChange; }
  bool playMovieWhenReady() const { return mPlayMovieWhenReady; }
  const std::shared_ptr<ClipInfo>& previousClipInfo() const { return mPreviousClipInfo; }
  bool hasTimeObserver() const { return mMovieTimeObserver.has_value(); }

 private:
  // av::PlayerObserver_t
  void playerRateChanged() override;
  void playerStatusChanged() override;
  void playerItemStatusChanged() override;

  void initPlayer();
  void addTimeObserver();
  void removeTimeObserver();
  void setPlayerItem();
  void movieDidLoad();
  void movieChanged();
  void movieInfoChanged();
  void applyOverlayVisibilityRule();
  void showAlertWithMessageText(const std::wstring& message);
  // Shows the item in the playback composition debug window while that is enabled.
  void showCompositionDebugView();
  bool playerIsReady() const;
  av::Time_t currentItemDuration() const;
  bool isEditPlayer() const;
  cw::TrimPanelIntf_t* trimPanel() const;
  bool trimPanelIsAdjustingTrack() const;

  PlayerFactory_t mMakePlayer;
  cw::MovieViewIntf_t* mMovieView = nullptr;
  cw::PlaybackControlsIntf_t* mPlaybackControls = nullptr;
  cw::PlaybackNavBarIntf_t* mPlaybackNavBarCtlr = nullptr;
  cw::MapViewIntf_t* mMapViewController = nullptr;
  cw::PlaybackPageIntf_t* mPlaybackPage = nullptr;
  AlertPresenter_t mAlertPresenter;
  SoundPlayer_t mSoundPlayer;
  std::function<void()> mMovieTrackObserver;
  std::shared_ptr<av::Player_t> mPlayer;
  av::PlayerSource_t mMovie;
  std::shared_ptr<MovieInfo> mMovieInfo;
  bool mShowNavBar = false;
  bool mViewIsInWindow = false;
  int mMode = PlaybackModeEdit;
  double mPlaybackVolume = 1.0;
  std::optional<av::Player_t::TimeObserverToken_t> mMovieTimeObserver;
  av::Player_t* mTimeObserverPlayer = nullptr;
  bool mFailedPlayerItemAutoRecovery = false;
  int64_t mFailedPlayerAutoRecovery = 0;
  bool mPlayMovieWhenReady = false;
  bool mIgnoreMovieRateChange = false;
  bool mIsPlaying = false;
  bool mIsDraggingMovieSlider = false;
  std::optional<av::Time_t> mRefreshMovieCurrentTime;
  std::shared_ptr<ClipInfo> mPreviousClipInfo;
  std::recursive_mutex mLock;
  std::map<uint64_t, std::function<void()>> mMovieInfoObservers;
  uint64_t mNextObserverId = 0;
  // Cleared by the destructor, so that callbacks queued earlier do nothing afterwards.
  std::shared_ptr<PlaybackViewController*> mSelf;
};
