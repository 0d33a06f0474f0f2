/*
 * Keeps the program-wide access points between the playback code and the windows around it: the
 * edit panels, the application delegate, the map view maker and the timeline view. Each is a
 * global with a setter and a function that reads or uses it, without a lock. SelectedProjectInfo
 * and AppActionManager go through the delegate and give null while none is set. The delegate
 * interface's own versions of its commands only log a warning.
 */
#include "CW_PlaybackInterfaces.h"

#include <utility>

#include "WIN_SystemInfo.h"

namespace cw {

MovieViewIntf_t::~MovieViewIntf_t() = default;
PlaybackControlsIntf_t::~PlaybackControlsIntf_t() = default;
PlaybackNavBarIntf_t::~PlaybackNavBarIntf_t() = default;
MapViewIntf_t::~MapViewIntf_t() = default;
PlaybackPageIntf_t::~PlaybackPageIntf_t() = default;
EditPlaybackIntf_t::~EditPlaybackIntf_t() = default;
TrackEditPanelIntf_t::~TrackEditPanelIntf_t() = default;
TrimPanelIntf_t::~TrimPanelIntf_t() = default;
ClipStripPanelIntf_t::~ClipStripPanelIntf_t() = default;
MusicPanelIntf_t::~MusicPanelIntf_t() = default;
ClipLibraryIntf_t::~ClipLibraryIntf_t() = default;
VideoGalleryIntf_t::~VideoGalleryIntf_t() = default;
AppDelegateIntf_t::~AppDelegateIntf_t() = default;

namespace cw_playback_interfaces {
// Returns normally after logging, so the caller gets no sign that the command did nothing. For
// "editProject" the text reads "the application delegate offers no editProject; nothing is done."
void NoCommand(const char* name) {
  win::Log(std::string("WARNING: the application delegate offers no ") + name + "; nothing is done.");
}
}  // namespace cw_playback_interfaces

// The parameters have no names because this version ignores them; the same holds for the commands
// below that take any.
void AppDelegateIntf_t::createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>&, const std::wstring&) {
  cw_playback_interfaces::NoCommand("createAndEditNewProjectWithRawMovie");
}
void AppDelegateIntf_t::addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>&) {
  cw_playback_interfaces::NoCommand("addRawMovieToEditedProject");
}
void AppDelegateIntf_t::editProject(const std::shared_ptr<ProjectInfo>&) {
  cw_playback_interfaces::NoCommand("editProject");
}
void AppDelegateIntf_t::exportToComputer() { cw_playback_interfaces::NoCommand("exportToComputer"); }
void AppDelegateIntf_t::uploadToYouTube() { cw_playback_interfaces::NoCommand("uploadToYouTube"); }
void AppDelegateIntf_t::uploadToYouku() { cw_playback_interfaces::NoCommand("uploadToYouku"); }
void AppDelegateIntf_t::uploadToFacebook() { cw_playback_interfaces::NoCommand("uploadToFacebook"); }
void AppDelegateIntf_t::uploadToVimeo() { cw_playback_interfaces::NoCommand("uploadToVimeo"); }
void AppDelegateIntf_t::uploadRawMovieToYouTube(const std::shared_ptr<RawMovieInfo>&) {
  cw_playback_interfaces::NoCommand("uploadRawMovieToYouTube");
}
void AppDelegateIntf_t::uploadRawMovieToYouku(const std::shared_ptr<RawMovieInfo>&) {
  cw_playback_interfaces::NoCommand("uploadRawMovieToYouku");
}
void AppDelegateIntf_t::uploadRawMovieToFacebook(const std::shared_ptr<RawMovieInfo>&) {
  cw_playback_interfaces::NoCommand("uploadRawMovieToFacebook");
}
void AppDelegateIntf_t::uploadRawMovieToVimeo(const std::shared_ptr<RawMovieInfo>&) {
  cw_playback_interfaces::NoCommand("uploadRawMovieToVimeo");
}

namespace cw_playback_interfaces {
EditPanels_t gEditPanels;
// Not owned. Whoever sets the delegate must keep it alive, or set null before it goes.
AppDelegateIntf_t* gAppDelegate = nullptr;
MapViewMaker_t gMapViewMaker;
TimelineOverlayViewIntf_t* gTimelineOverlayView = nullptr;
}  // namespace cw_playback_interfaces

// Gives a reference to the global itself, so a later SetEditPanels shows through a reference that
// a caller has kept.
const EditPanels_t& EditPanels() { return cw_playback_interfaces::gEditPanels; }
void SetEditPanels(const EditPanels_t& panels) { cw_playback_interfaces::gEditPanels = panels; }
AppDelegateIntf_t* AppDelegate() { return cw_playback_interfaces::gAppDelegate; }
// Null means either that no delegate is set or that the delegate returned no project; callers
// cannot tell which.
std::shared_ptr<ProjectInfo> SelectedProjectInfo() {
  AppDelegateIntf_t* app = AppDelegate();
  return app ? app->selectedProjectInfo() : nullptr;
}
ActionManager* AppActionManager() {
  AppDelegateIntf_t* app = AppDelegate();
  return app ? app->actionManager() : nullptr;
}
void SetAppDelegate(AppDelegateIntf_t* delegate) { cw_playback_interfaces::gAppDelegate = delegate; }
// Each call runs the maker again and passes ownership of the result to the caller. Calling an
// empty std::function would throw, hence the test; without a maker the result is null.
std::unique_ptr<MapViewIntf_t> MakeMapViewController() {
  return cw_playback_interfaces::gMapViewMaker ? cw_playback_interfaces::gMapViewMaker() : nullptr;
}
// Taken by value and moved, which saves a second copy of the callable.
void SetMapViewMaker(MapViewMaker_t maker) { cw_playback_interfaces::gMapViewMaker = std::move(maker); }
TimelineOverlayViewIntf_t::~TimelineOverlayViewIntf_t() = default;
TransitionsPanelIntf_t::~TransitionsPanelIntf_t() = default;
TitlesPanelIntf_t::~TitlesPanelIntf_t() = default;
// Null until SetTimelineView has been called, so callers must test it.
TimelineOverlayViewIntf_t* TimelineView() { return cw_playback_interfaces::gTimelineOverlayView; }
void SetTimelineView(TimelineOverlayViewIntf_t* view) { cw_playback_interfaces::gTimelineOverlayView = view; }

}  // namespace cw
