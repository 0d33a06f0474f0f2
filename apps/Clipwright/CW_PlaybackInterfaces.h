// What the playback controller calls on the views and panels around it: the movie view,
// the controls under the picture, the navigation bar, the web map, the edit panels that
// follow the playhead, and the application delegate. Each is implemented by its own view
// or panel (tests use recording fakes); the controller holds non-owning pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "BASE_Geometry.h"
#include "GDB_InterpolatedTrackStats.h"
#include "GDB_TrackSegment.h"

namespace av {
class Player_t;
}
namespace gdb {
class Track_t;
}
namespace geo {
class Position_t;
}
namespace hud {
class TitleWidget_t;
class Widget_t;
class WidgetDock_t;
class GraphPointsFactoryIntf_t;
}  // namespace hud
namespace telemetry {
class LapsData_t;
}
class AbstractTransitionInfo;
class ActionManager;
class AppDelegateTermination;
class QWidget;
class RawMovieInfo;
class ClipInfo;
class MovieInfo;
class ProjectInfo;
class PlaybackViewController;
class QWidget;

namespace cw {

using GraphFactories_t = std::vector<std::shared_ptr<hud::GraphPointsFactoryIntf_t>>;
using OptionalColor_t = std::optional<base::graphics::Color_t>;

// The view that shows the picture and draws the gauges and titles over it.
class MovieViewIntf_t {
 public:
  virtual ~MovieViewIntf_t();
  // The picture of this player is shown from now on (the player layer); null: none.
  virtual void setPlayer(av::Player_t* player) = 0;
  virtual bool hasPlayerLayer() const = 0;
  // Whether the picture layer shows a frame of the current item.
  virtual bool readyForDisplay() const = 0;
  virtual void playerItemIsReady() = 0;
  virtual void setGaugesDock(std::shared_ptr<hud::WidgetDock_t> dock) = 0;
  virtual void setTitlesDock(std::shared_ptr<hud::WidgetDock_t> dock) = 0;
  virtual const std::shared_ptr<hud::WidgetDock_t>& gaugesDock() const = 0;
  virtual const std::shared_ptr<hud::WidgetDock_t>& titlesDock() const = 0;
  virtual void updateWithTrack(const gdb::Track_t* track) = 0;
  virtual void updateWithGraphFactories(const GraphFactories_t& factories) = 0;
  virtual void setCurrentGraphFactory(std::shared_ptr<hud::GraphPointsFactoryIntf_t> factory) = 0;
  virtual void setOverlayHidden(bool hidden) = 0;
  virtual bool overlayHidden() const = 0;
  virtual void updateWithTrackpointStats(const gdb::InterpolatedTrackStats_t& stats,
                                         const gdb::TrackSegment_t::Stats_t& projectTrackStats,
                                         const gdb::TrackSegment_t::Stats_t& statsTrackStats,
                                         const telemetry::LapsData_t* lapsData, bool use3DSpeed,
                                         av::Time_t movieTime) = 0;
  virtual void updateWidgetDockAccentColor(const OptionalColor_t& accent, const OptionalColor_t& accent2,
                                           const OptionalColor_t& background) = 0;
  virtual void removeSelectedWidgets() = 0;
};

// The controls under the picture, as the controller pushes its state to them.
class PlaybackControlsIntf_t {
 public:
  virtual ~PlaybackControlsIntf_t();
  virtual void setPlayButtonState(int state) = 0;
  virtual void setSliderPercentage(double fraction) = 0;
  virtual void setSliderLabel(const std::wstring& text) = 0;
  virtual void updateControlsState(bool enabled) = 0;
  // The last still-image capture, which the popover's buttons show.
  virtual void setFrameCaptureLastUrl(const std::wstring& path) = 0;
  // Shows the text in the popover under the still-image button.
  virtual void showFrameCapturePopover(const std::wstring& text) = 0;
};

// The navigation bar of the pop-up player.
class PlaybackNavBarIntf_t {
 public:
  virtual ~PlaybackNavBarIntf_t();
  virtual void showRawMovieControls() = 0;
  virtual void showProjectControls() = 0;
  virtual void showEditModeRawMovieControls() = 0;
  virtual void setTitle(const std::wstring& title) = 0;
};

// The web map beside the picture.
class MapViewIntf_t {
 public:
  virtual ~MapViewIntf_t();
  virtual void updateForMovieInfo(MovieInfo* info) = 0;
  virtual void updateTrackPosition(const geo::Position_t& position) = 0;
  virtual void hideMarker() = 0;
  virtual void displayTrackSegment(const gdb::Track_t* track) = 0;
  // The map's view, to be placed in a window by its owner (nullptr while it has none).
  virtual QWidget* view() = 0;
  // Forgets the selected clip and draws this bare track (an empty track clears the map);
  // the map keeps its own copy.
  virtual void updateForTrack(const gdb::Track_t* track) = 0;
  // Fits the shown track into the map.
  virtual void zoomToFitTrack() = 0;
  // The web view inside the map: the sender of the map's "MapDidInitialize" notification
  // (nullptr for a map without one).
  virtual const void* mapWebView() const { return nullptr; }
};

// Posted by a map (sender: its web view, mapWebView) when its page is ready for tracks.
inline constexpr char cMapDidInitializeNotification[] = "MapDidInitialize";

// Posted by the trim panel (sender: the panel) each time it is told that a clip's track is
// or is no longer being adjusted; the players then show their own source on the map again.
inline constexpr char cIsAdjustingTrackChangedNotification[] = "IsAdjustingTrackChanged";

// The edit playback page around the player: its primary area and the split between the
// movie and the map.
class PlaybackPageIntf_t {
 public:
  virtual ~PlaybackPageIntf_t();
  // Shows the view in the primary area, sized to it; nullptr: the movie view.
  virtual void setPrimaryView(QWidget* view) = 0;
  // The map beside the movie at an even split, and back to the usual split.
  virtual void beginSplitMovieAndMapEvenly() = 0;
  virtual void endSplitMovieAndMapEvenly() = 0;
  // The map pane is present only when it has something to show (after an item became
  // ready and after the movie was rebuilt).
  virtual void updateSplitViewSubviews() {}
  // A pop-up player starts: the map closed but available when the source has a track.
  virtual void layOutMapForPlayback() {}
  // The idle-mouse timer starts again (a new source was loaded).
  virtual void resetMouseMovedTimer() {}
  // A tick of a paused player: controls and cursor shown, the idle timer re-armed.
  virtual void pausedPlayerUpdated() {}
};

// What the edit panels ask of the edit playback controller (PlaybackViewController).
class EditPlaybackIntf_t {
 public:
  virtual ~EditPlaybackIntf_t();
  virtual bool isPlaying() const = 0;
  virtual void togglePlayback() = 0;
  virtual av::Time_t playerCurrentTime() const = 0;
  virtual void setMovieTime(av::Time_t time) = 0;
  virtual MovieViewIntf_t* movieView() const = 0;
  virtual MapViewIntf_t* mapViewController() const = 0;
  // Shows the view in the page's primary area; nullptr: the movie view.
  virtual void setPrimaryView(QWidget* view) = 0;
  virtual void beginSplitMovieAndMapEvenly() = 0;
  virtual void endSplitMovieAndMapEvenly() = 0;
  // Gauges and map marker follow the current movie time again.
  virtual void updateTrackPositionForCurrentMovieTime() = 0;
  virtual void statsTracksChanged() = 0;
  virtual void movieTrackDidChange() = 0;
  // Seeks without starting to play when `playWhenReady` is false.
  virtual void setMovieTime(av::Time_t time, bool playWhenReady) = 0;
  virtual void playMovie() = 0;
  // Rebuilds the movie after a change of the clips (and then seeks to `time`).
  virtual void refreshMovie() = 0;
  virtual void refreshMovieAndSetTime(av::Time_t time) = 0;
  // Only the sound levels changed.
  virtual void refreshAudioMix() = 0;
  // The picture of a clip changed (its rotation): a new player item of the same movie.
  virtual void refreshPlayerItem() = 0;
  // Draws the gauges for the current time again.
  virtual void movieDidUpdate() = 0;
  virtual void setTelemetryOverlayHidden(bool hidden) = 0;
};

// Makes a web map with its own track information panel, as the clip information dialog
// asks for one; installed at start-up by the application. Null while none is installed:
// the asker then shows no map.
using MapViewMaker_t = std::function<std::unique_ptr<MapViewIntf_t>()>;
std::unique_ptr<MapViewIntf_t> MakeMapViewController();
void SetMapViewMaker(MapViewMaker_t maker);

// The track editor inside the trim panel (log alignment).
class TrackEditPanelIntf_t {
 public:
  virtual ~TrackEditPanelIntf_t();
  virtual bool isSettingStartPoint() const = 0;
  virtual void setTogglePlaybackButtonState(int state) = 0;
  virtual void updateForPlaybackTime(av::Time_t time) = 0;
  // The map's marker was dragged between the two points of the adjusted track.
  virtual void updateTrackPositionWithPrevTrackIndex(size_t prevIndex, size_t nextIndex, double percentage) {
    (void)prevIndex, (void)nextIndex, (void)percentage;
  }
  // Retargets the panel to the clip of the project, and opens the log chooser for it.
  virtual void updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project, const std::shared_ptr<ClipInfo>& clip) {
    (void)project, (void)clip;
  }
  virtual void linkTrackFile() {}
};

class TrimPanelIntf_t {
 public:
  virtual ~TrimPanelIntf_t();
  virtual bool isAdjustingTrack() const = 0;
  virtual TrackEditPanelIntf_t* trackEditViewController() = 0;
  virtual void updateForPlaybackTime(av::Time_t time) = 0;
  virtual void updateTrackEditView() = 0;
  virtual void setIsAdjustingTrack(bool adjusting) = 0;
  // One video frame forward or back within the clip.
  virtual void incrementClip() = 0;
  virtual void decrementClip() = 0;
  // Seeks the edit playback to that fraction of the clip.
  virtual void setClipPercentage(double fraction) = 0;
  // The clip of the project to edit (the clip strip's selection); the same clip again only
  // updates the log alignment panel.
  virtual void activateForProjectInfo(const std::shared_ptr<ProjectInfo>& project,
                                      const std::shared_ptr<ClipInfo>& clip) = 0;
  // Closes the panel's pop-ups and forgets its clip.
  virtual void deactivate() = 0;
  virtual void close() = 0;
  // Follows the edit player's current time.
  virtual void updateForPlaybackTime() = 0;
  // Whether the active clip's trim can be cleared now, and clearing it.
  virtual bool clearTrimEnabled() const = 0;
  virtual void clearTrimClicked() = 0;
};

class ClipStripPanelIntf_t {
 public:
  virtual ~ClipStripPanelIntf_t();
  virtual void selectClipWithoutPlaybackChange(const std::shared_ptr<ClipInfo>& clip) = 0;
  // Reloads the strip, keeping the selection where it is still valid.
  virtual void reloadData() = 0;
  // Removes the selected clip from the strip's project as one undo step.
  virtual void removeSelectedClipFromProjectInfo() = 0;
  // The project the strip shows (null when none).
  virtual std::shared_ptr<ProjectInfo> projectInfo() = 0;
};

// The music panel: it follows the edit player, the main window shows it for segment 3 and
// removes its selected track, and the timeline's music bars select, move and remove tracks.
class MusicPanelIntf_t {
 public:
  virtual ~MusicPanelIntf_t();
  virtual void updateForPlaybackTime(av::Time_t time) = 0;
  virtual void showMusicForProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void selectMusicTrackIndex(std::size_t index) = 0;
  // Reorders the project's music: the track at `from` goes before the one now at `to`
  // (`to` may be the number of tracks); the panel rebuilds the timeline afterwards.
  virtual void moveMusicAtIndex(std::size_t from, std::size_t to) = 0;
  virtual void removeSelectedMusicFromProjectInfo() = 0;
};

// The edit panels that follow the edit player's playhead; each is installed when it exists.
struct EditPanels_t {
  ClipStripPanelIntf_t* clipStrip = nullptr;
  TrimPanelIntf_t* trim = nullptr;
  MusicPanelIntf_t* music = nullptr;
  class TransitionsPanelIntf_t* transitions = nullptr;
  class TitlesPanelIntf_t* titles = nullptr;
};
const EditPanels_t& EditPanels();
void SetEditPanels(const EditPanels_t& panels);

// The clip library page and the video gallery, as the controls ask them for neighbours.
class ClipLibraryIntf_t {
 public:
  virtual ~ClipLibraryIntf_t();
  virtual bool isFirstClip(MovieInfo* movie) = 0;
  virtual bool isLastClip(MovieInfo* movie) = 0;
  virtual std::optional<std::wstring> rawMoviePathAfter(MovieInfo* movie) = 0;
  virtual std::optional<std::wstring> rawMoviePathBefore(MovieInfo* movie) = 0;
  // The clip's item shows the record as it is now (its log among others).
  virtual void refreshItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) = 0;
};

class VideoGalleryIntf_t {
 public:
  virtual ~VideoGalleryIntf_t();
  virtual bool isFirstVideo(MovieInfo* movie) = 0;
  virtual bool isLastVideo(MovieInfo* movie) = 0;
  virtual std::optional<std::wstring> projectPathAfter(MovieInfo* movie) = 0;
  virtual std::optional<std::wstring> projectPathBefore(MovieInfo* movie) = 0;
};

// The application delegate as playback sees it; installed at start-up like app::Editor().
class AppDelegateIntf_t {
 public:
  virtual ~AppDelegateIntf_t();
  virtual PlaybackViewController* editPlaybackController() = 0;
  virtual std::shared_ptr<ProjectInfo> selectedProjectInfo() = 0;
  virtual std::shared_ptr<ClipInfo> selectedClip() = 0;
  virtual bool isInEditMode() = 0;
  virtual ActionManager* actionManager() = 0;
  virtual ClipLibraryIntf_t* clipLibraryViewController() = 0;
  virtual VideoGalleryIntf_t* videoGalleryController() = 0;
  virtual void setRemoveFromVideoEnabled(bool enabled) = 0;
  virtual void closePopUpPlayer() = 0;
  virtual AppDelegateTermination* termination() = 0;
  // YES: the navigation is modal and the mode control disabled; NO undoes both.
  virtual void setAppIsModal(bool modal) = 0;
  // NO covers the bottom area of the main window; YES uncovers it.
  virtual void setBottomViewEnabled(bool enabled) = 0;
  // Slides the view in over the timeline area (the clip strip taken out), and out again,
  // calling `completion` when the animation has ended.
  virtual void animateViewCoveringTimeline(QWidget* view) = 0;
  virtual void animateViewUncoveringTimeline(QWidget* view, std::function<void()> completion) = 0;
  // The main window, for sheets; null when there is none.
  virtual QWidget* mainWindow() = 0;
  // Observers of selectedProjectInfo: told with the old and the new value. Returns an id
  // for removeSelectedProjectInfoObserver.
  using SelectedProjectObserver_t =
      std::function<void(const std::shared_ptr<ProjectInfo>& oldValue, const std::shared_ptr<ProjectInfo>& newValue)>;
  virtual uint64_t addSelectedProjectInfoObserver(SelectedProjectObserver_t observer) = 0;
  virtual void removeSelectedProjectInfoObserver(uint64_t id) = 0;
  // Every thumbnail showing a clip of the record is drawn again (its picture turned).
  virtual void refreshThumbnailsForItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) = 0;
  // What the pop-up player's navigation bar hands the shell. Each default logs that the
  // delegate offers no such command.
  // A new project holding the clip, named so, opened for editing.
  virtual void createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>& info,
                                                   const std::wstring& name);
  // The clip appended to the project being edited.
  virtual void addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>& info);
  virtual void editProject(const std::shared_ptr<ProjectInfo>& project);
  // Exports the selected project.
  virtual void exportToComputer();
  // Uploads the selected project, or the clip, to a video site.
  virtual void uploadToYouTube();
  virtual void uploadToYouku();
  virtual void uploadToFacebook();
  virtual void uploadToVimeo();
  virtual void uploadRawMovieToYouTube(const std::shared_ptr<RawMovieInfo>& info);
  virtual void uploadRawMovieToYouku(const std::shared_ptr<RawMovieInfo>& info);
  virtual void uploadRawMovieToFacebook(const std::shared_ptr<RawMovieInfo>& info);
  virtual void uploadRawMovieToVimeo(const std::shared_ptr<RawMovieInfo>& info);
};
// The installed delegate, null when none.
AppDelegateIntf_t* AppDelegate();
void SetAppDelegate(AppDelegateIntf_t* delegate);
// The installed delegate's selected project and undo manager; null without a delegate.
std::shared_ptr<ProjectInfo> SelectedProjectInfo();
ActionManager* AppActionManager();

// The timeline over the clip strip, as the edit panels use it: all its marks (music,
// transitions, titles) rebuilt after an edit, the transition marks (one per junction, clip
// count + 1) with their selection, and the title icons of the clips. Implemented by the
// timeline overlay view.
class TimelineOverlayViewIntf_t {
 public:
  virtual ~TimelineOverlayViewIntf_t();
  virtual void setShowAllTransitions(bool show) = 0;
  virtual bool showAllTransitions() const = 0;
  // Index of the selected transition mark; SIZE_MAX when none.
  virtual size_t selectedTransitionIndex() const = 0;
  // The transition of the selected mark (null when none, or when its junction has none).
  virtual std::shared_ptr<AbstractTransitionInfo> selectedTransitionInfo() const = 0;
  // An index outside the list is ignored.
  virtual void setSelectedTransitionIndex(size_t index) = 0;
  virtual void clearTransitionSelection() = 0;
  virtual void updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void updateTransitionsForProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void updateTitlesForProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  // The title icons of exactly these clips are drawn selected.
  virtual void setSelectedTitleIconClipIndices(const std::set<size_t>& clipIndices) = 0;
  virtual void clearTitleSelection() = 0;
};
// The installed timeline view, null when none.
TimelineOverlayViewIntf_t* TimelineView();
void SetTimelineView(TimelineOverlayViewIntf_t* view);

// The transitions panel, as the clip library page shows and leaves it and the timeline
// window calls it after a click on a transition.
class TransitionsPanelIntf_t {
 public:
  virtual ~TransitionsPanelIntf_t();
  virtual void updateForDisplay() = 0;
  virtual void close() = 0;
  virtual void update() = 0;
  virtual void setMovieTimeFromSelectedTransition() = 0;
};

// The titles panel, as the clip library page, the timeline window and the movie view call it.
class TitlesPanelIntf_t {
 public:
  virtual ~TitlesPanelIntf_t();
  virtual void updateForDisplay() = 0;
  virtual void close() = 0;
  virtual void selectFirstTitleInClipAtIndex(size_t clipIndex) = 0;
  virtual void editTitleWidget(const std::shared_ptr<hud::TitleWidget_t>& title) = 0;
  virtual void clearOptionsViewSelection() = 0;
  virtual void refreshTitlesTable() = 0;
  virtual void didDeselect(hud::WidgetDock_t& titlesDock) = 0;
  virtual void didAutoDeselectWidget(const std::shared_ptr<hud::Widget_t>& widget) = 0;
  virtual void reselectAutoDeselectedTitle() = 0;
  virtual void setShouldAutoselectTitleOnDisplay(bool autoselect) = 0;
};

}  // namespace cw
