/*
 * Builds the bar of playback buttons and sliders and connects it to the playback controller.
 * Clicks and slider moves go out to the controller or to the installed actions, while the
 * controller pushes the play state, position, time label and map state back in. Previous and Next
 * work on the clip library or the video gallery, depending on the controller's mode. Observers of
 * the movie, the selected project and that project's clips keep the buttons enabled or disabled to
 * match.
 */
#include "CW_PlaybackControlsViewController.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include "AK_Popover.h"
#include "AK_Qt.h"
#include "BASE_String.h"
#include "CW_PlaybackViewController.h"
#include "GUI_Scrubber.h"
#include "GUI_TextPopoverController.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_SystemInfo.h"

namespace cw_playback_controls {

std::wstring Text(const char* key) {
  return base::string::WStringWithNSString(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

// A colour of channels 0 to 1.
base::graphics::Color_t Rgb(double r, double g, double b, double a = 1) {
  // Adding a half before the cut rounds to the nearest step: 0.5 gives 127.5, then 128, and 1
  // gives 255.5, cut to 255. Nothing is clamped, so channels have to lie within 0 to 1.
  auto c = [](double v) { return static_cast<uint8_t>(v * 255 + 0.5); };
  return base::graphics::Color_t(c(r), c(g), c(b), c(a));
}
base::graphics::Color_t White(double w, double a = 1) { return Rgb(w, w, w, a); }

QPushButton* Button(const char* text, QWidget* parent, bool checkable = false) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setCheckable(checkable);
  // A click on a control leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace cw_playback_controls

namespace cpc = cw_playback_controls;

// Turns the mouse events on the sliders into their actions, after the slider has taken the
// new value (queued), with the kind of event as the application reported it.
class PlaybackControlsViewController::EventFilter_t : public QObject {
 public:
  explicit EventFilter_t(PlaybackControlsViewController* owner) : owner(owner) {}
  // Set to null by the owner's destructor. The filter belongs to the view, which can outlive the
  // owner when it has a parent, so both the filter and its queued calls test this first.
  PlaybackControlsViewController* owner;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!owner) return false;
    const bool position = object == owner->mPlaybackSlider->view();
    const bool volume = object == owner->mVolumeSlider->view();
    if (!position && !volume) return false;
    std::optional<SliderEvent_t> kind;
    if (event->type() == QEvent::MouseButtonPress) {
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) kind = SliderEvent_t::leftMouseDown;
    } else if (event->type() == QEvent::MouseMove) {
      // A move event is caused by no single button, so the held buttons are tested here, where
      // press and release ask which button changed.
      if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) kind = SliderEvent_t::leftMouseDragged;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) kind = SliderEvent_t::leftMouseUp;
    }
    if (!kind) return false;
    // Becomes null if the filter is destroyed before the queued call runs; the owner is tested
    // separately because it can go first.
    QPointer<EventFilter_t> self(this);
    const SliderEvent_t k = *kind;
    // A filter sees the event before the slider does, so a direct call would still read the
    // slider's previous value.
    QMetaObject::invokeMethod(
        this,
        [self, position, k] {
          if (!self || !self->owner) return;
          if (position) {
            self->owner->playbackSliderMoved(k);
          } else if (k != SliderEvent_t::leftMouseUp) {
            // The release is left out for the volume, since the press and drags before it have
            // already set it. The position slider needs the release to end its drag.
            self->owner->volumeSliderMoved();
          }
        },
        Qt::QueuedConnection);
    // The event is never consumed; otherwise the slider would not move.
    return false;
  }
};

// Creates and lays out the widgets first, then connects them, and registers the observers last,
// because their callbacks change widgets that have to exist by then. The playback controller may
// be null.
PlaybackControlsViewController::PlaybackControlsViewController(PlaybackViewController* playbackController,
                                                               const std::string& nibName, QWidget* parent)
    : mPlaybackController(playbackController), mView(new QWidget(parent)) {
  mView->setObjectName(QString::fromStdString(nibName));
  auto* layout = new QHBoxLayout(mView);
  layout->setContentsMargins(8, 4, 8, 4);
  mPrevButton = cpc::Button("Previous", mView);
  mPlayButton = cpc::Button("", mView, true);
  mPlayButton->setText(ak::ToQString(cpc::Text("play")));
  mNextButton = cpc::Button("Next", mView);
  mPlaybackSlider = std::make_unique<GUIScrubber>(mView);
  mPlaybackSlider->view()->setMinimumWidth(120);
  mPlaybackTimeLabel = new QLabel(mView);
  mVolumeText = new QLabel(QStringLiteral("Volume"), mView);
  // The caption is shown only in the pop-up variant, which is told by its name.
  mVolumeText->setVisible(nibName == "PopUpPlaybackControls");
  mVolumeSlider = std::make_unique<GUIScrubber>(mView);
  mVolumeSlider->view()->setFixedWidth(80);
  // Places the slider only. The player's volume is set from the mouse events, so nothing is sent
  // to it here.
  mVolumeSlider->setDoubleValue(1.0);
  mMapToggleButton = cpc::Button("Map", mView, true);
  mFrameCaptureButton = cpc::Button("Still", mView);
  mPlayFullScreenButton = cpc::Button("Full Screen", mView);
  mExitFullScreenButton = cpc::Button("Exit Full Screen", mView);
  mExitFullScreenButton->setVisible(false);
  layout->addWidget(mPrevButton);
  layout->addWidget(mPlayButton);
  layout->addWidget(mNextButton);
  layout->addWidget(mPlaybackSlider->view(), 1);
  layout->addWidget(mPlaybackTimeLabel);
  layout->addWidget(mVolumeText);
  layout->addWidget(mVolumeSlider->view());
  layout->addWidget(mMapToggleButton);
  layout->addWidget(mFrameCaptureButton);
  layout->addWidget(mPlayFullScreenButton);
  layout->addWidget(mExitFullScreenButton);
  mPlaybackSlider->view()->setFixedHeight(20);
  mVolumeSlider->view()->setFixedHeight(20);

  QObject::connect(mPlayButton, &QPushButton::clicked, [this] { playClicked(); });
  QObject::connect(mNextButton, &QPushButton::clicked, [this] { nextClicked(); });
  QObject::connect(mPrevButton, &QPushButton::clicked, [this] { previousClicked(); });
  QObject::connect(mMapToggleButton, &QPushButton::clicked, [this] { mapToggleClicked(); });
  QObject::connect(mFrameCaptureButton, &QPushButton::clicked, [this] { frameCaptureClicked(); });
  QObject::connect(mPlayFullScreenButton, &QPushButton::clicked, [this] { playFullScreenClicked(); });
  QObject::connect(mExitFullScreenButton, &QPushButton::clicked, [this] { exitFullScreenClicked(); });
  mEventFilter = new EventFilter_t(this);
  // Being a child of the view, the filter is deleted together with it.
  mEventFilter->setParent(mView);
  mPlaybackSlider->view()->installEventFilter(mEventFilter);
  mVolumeSlider->view()->installEventFilter(mEventFilter);

  // Preparing the controls.
  initSliders();
  mPlaybackTimeLabel->clear();
  mFrameCaptureButton->setToolTip(ak::ToQString(cpc::Text("still_image_button_tool_tip")));

  // The popover after a capture: its text, and buttons that open the photo or its folder.
  mFrameCapturePopover = std::make_unique<ak::Popover_t>();
  auto* popoverView = new QWidget;
  auto* popoverLayout = new QHBoxLayout(popoverView);
  mFrameCapturePopoverTextField = new QLabel(popoverView);
  mFrameCapturePopoverTextField->setWordWrap(true);
  mFrameCapturePopoverButton = cpc::Button("", popoverView);
  mFrameCapturePopoverButton->setText(ak::ToQString(cpc::Text("view")));
  mFrameCapturePopoverShowInFinderButton = cpc::Button("", popoverView);
  mFrameCapturePopoverShowInFinderButton->setText(ak::ToQString(cpc::Text("show_in_finder")));
  popoverLayout->addWidget(mFrameCapturePopoverTextField, 1);
  popoverLayout->addWidget(mFrameCapturePopoverButton);
  popoverLayout->addWidget(mFrameCapturePopoverShowInFinderButton);
  mFrameCapturePopover->setContentView(popoverView);
  QObject::connect(mFrameCapturePopoverButton, &QPushButton::clicked, [this] { viewStillFrameFileClicked(); });
  QObject::connect(mFrameCapturePopoverShowInFinderButton, &QPushButton::clicked,
                   [this] { showInFinderButtonClicked(); });

  if (mPlaybackController) {
    // The id is kept for the destructor, which takes zero to mean that nothing was registered.
    mMovieInfoObserverId = mPlaybackController->addMovieInfoObserver([this] { updateNavigationButtons(); });
  }
  if (cw::AppDelegateIntf_t* app = cw::AppDelegate()) {
    mSelectedProjectObserverId = app->addSelectedProjectInfoObserver(
        [this](const std::shared_ptr<ProjectInfo>& oldValue, const std::shared_ptr<ProjectInfo>& newValue) {
          selectedProjectInfoChanged(oldValue, newValue);
        });
  }
  // The observers report later changes, so the first state of Previous and Next is set here.
  updateNavigationButtons();
}

// The observers go first, so that no callback reaches an object that is being taken apart. The
// filter is then cut off from its owner before the sliders are destroyed, because it compares each
// event's target with their views.
PlaybackControlsViewController::~PlaybackControlsViewController() {
  if (mPlaybackController && mMovieInfoObserverId) mPlaybackController->removeMovieInfoObserver(mMovieInfoObserverId);
  // The delegate is asked for again, not remembered, as it may be gone by now.
  if (cw::AppDelegateIntf_t* app = cw::AppDelegate(); app && mSelectedProjectObserverId) {
    app->removeSelectedProjectInfoObserver(mSelectedProjectObserverId);
  }
  stopObservingClips();
  mEventFilter->owner = nullptr;
  mPlaybackSlider.reset();
  mVolumeSlider.reset();
  // A view with a parent is deleted by that parent; deleting it only without one avoids doing so
  // twice.
  if (!mView->parent()) delete mView;
}

QWidget* PlaybackControlsViewController::view() const { return mView; }

void PlaybackControlsViewController::initSliders() {
  GUIScrubberCell* position = mPlaybackSlider->cell();
  position->setLeftGradient({cpc::Rgb(0.4, 0.6, 1.0), cpc::Rgb(0.1, 0.4, 0.9)});
  position->setRightGradient({cpc::White(0.3), cpc::White(0.5)});
  position->setOutlineColor(cpc::Rgb(0, 0, 0, 0.4));
  GUIScrubberCell* volume = mVolumeSlider->cell();
  volume->setLeftGradient({cpc::White(0.65), cpc::White(0.45)});
  volume->setRightGradient({cpc::White(0.3), cpc::White(0.5)});
  volume->setOutlineColor(cpc::Rgb(0, 0, 0, 0.4));
  mPlaybackSlider->view()->update();
  mVolumeSlider->view()->update();
}

// ---- Pushed by the playback controller ----

void PlaybackControlsViewController::setPlayButtonState(int state) {
  // Setting the checked state does not emit clicked, so a state pushed by the controller does not
  // come back as another toggle.
  mPlayButton->setChecked(state != 0);
  // The label names what the next click will do: "pause" while playing, "play" otherwise.
  mPlayButton->setText(ak::ToQString(cpc::Text(state != 0 ? "pause" : "play")));
}

void PlaybackControlsViewController::setSliderPercentage(double fraction) {
  // While the user's own move is being passed on, a position pushed back by the controller must
  // not shift the slider under the pointer.
  if (!mMovingSlider) mPlaybackSlider->setDoubleValue(fraction);
  // Previous depends on the current time.
  mPrevButton->setEnabled(isPrevEnabled());
}

void PlaybackControlsViewController::setSliderLabel(const std::wstring& text) {
  mPlaybackTimeLabel->setText(ak::ToQString(text));
}

// The button is checked while the map is hidden, not while it is shown.
void PlaybackControlsViewController::setMapIsHidden(bool hidden) { mMapToggleButton->setChecked(hidden); }

void PlaybackControlsViewController::setIsMapButtonEnabled(bool enabled) { mMapToggleButton->setEnabled(enabled); }

void PlaybackControlsViewController::fullScreenStateChanged(bool fullScreen) {
  mPlayFullScreenButton->setVisible(!fullScreen);
  mExitFullScreenButton->setVisible(fullScreen);
}

// Previous, Next and the map button are not touched: the first two follow updateNavigationButtons
// and the map button has its own setter.
void PlaybackControlsViewController::updateControlsState(bool enabled) {
  mFrameCaptureButton->setEnabled(enabled);
  mPlayFullScreenButton->setEnabled(enabled);
  mPlaybackSlider->view()->setEnabled(enabled);
  mPlayButton->setEnabled(enabled);
  mVolumeSlider->view()->setEnabled(enabled);
}

// ---- Observable values ----

bool PlaybackControlsViewController::inClipMode() const {
  // Without a controller the edit mode is assumed, so navigation goes by the video gallery.
  const int mode = mPlaybackController ? mPlaybackController->mode() : PlaybackModeEdit;
  return mode == PlaybackModeRawMovie || mode == PlaybackModeEditRawMovie;
}

// Asks the clip library in clip mode and the gallery otherwise. Without a delegate, or without the
// list concerned, there is nowhere to go and the answer is no.
bool PlaybackControlsViewController::isNextEnabled() const {
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  MovieInfo* movie = mPlaybackController ? mPlaybackController->movieInfo().get() : nullptr;
  if (!app) return false;
  if (inClipMode()) {
    cw::ClipLibraryIntf_t* library = app->clipLibraryViewController();
    return library && !library->isLastClip(movie);
  }
  cw::VideoGalleryIntf_t* gallery = app->videoGalleryController();
  return gallery && !gallery->isLastVideo(movie);
}

bool PlaybackControlsViewController::isPrevEnabled() const {
  // Past two seconds Previous restarts the movie, so it is enabled even on the first one. The
  // limit has to match the one in previousClicked, or the button would be enabled for the wrong
  // action.
  if (mPlaybackController && av::GetSeconds(mPlaybackController->playerCurrentTime()) > 2.0) return true;
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  MovieInfo* movie = mPlaybackController ? mPlaybackController->movieInfo().get() : nullptr;
  if (!app) return false;
  if (inClipMode()) {
    cw::ClipLibraryIntf_t* library = app->clipLibraryViewController();
    return library && !library->isFirstClip(movie);
  }
  cw::VideoGalleryIntf_t* gallery = app->videoGalleryController();
  return gallery && !gallery->isFirstVideo(movie);
}

// Runs when the movie changes. In between, setSliderPercentage refreshes only Previous, the one
// that depends on the time.
void PlaybackControlsViewController::updateNavigationButtons() {
  mNextButton->setEnabled(isNextEnabled());
  mPrevButton->setEnabled(isPrevEnabled());
}

// ---- Actions ----

void PlaybackControlsViewController::playClicked() {
  if (mPlaybackController) mPlaybackController->togglePlayback();
}

// Calling an empty std::function would throw, so an action that was not installed is only logged
// under the given name.
void PlaybackControlsViewController::runAction(const std::function<void()>& action, const char* name) {
  if (action) {
    action();
  } else {
    win::Log(std::string("WARNING: the playback view offers no ") + name + " yet");
  }
}

void PlaybackControlsViewController::playFullScreenClicked() { runAction(mActions.playFullScreen, "full screen"); }
void PlaybackControlsViewController::exitFullScreenClicked() { runAction(mActions.exitFullScreen, "full screen"); }
void PlaybackControlsViewController::mapToggleClicked() { runAction(mActions.toggleMap, "map"); }
void PlaybackControlsViewController::frameCaptureClicked() {
  // An installed action takes the place of the controller's own capture. Unlike the other actions,
  // this one has a fallback and so logs nothing.
  if (mActions.captureFrame) {
    mActions.captureFrame();
  } else if (mPlaybackController) {
    mPlaybackController->captureFrame();
  }
}

void PlaybackControlsViewController::showFrameCapturePopover(const std::wstring& text) {
  // The text has to be in place before the popover is resized to fit it.
  mFrameCapturePopoverTextField->setText(ak::ToQString(text));
  NSPopoverTalvexAdditions::resizeToFitTextField(*mFrameCapturePopover);
  const QRect bounds = mFrameCaptureButton->rect();
  // The rectangle is in the capture button's own coordinates, hence the origin at zero.
  mFrameCapturePopover->showRelativeToRect(ak::MakeRect(0, 0, bounds.width(), bounds.height()), mFrameCaptureButton,
                                           ak::RectEdge_t::MinY);
}

// Handles press, drag and release alike by seeking to the slider's value. A press on its own seeks
// without marking a drag.
void PlaybackControlsViewController::playbackSliderMoved(SliderEvent_t event) {
  if (!mPlaybackController) return;
  // Raised only around the calls to the controller; it makes setSliderPercentage leave the slider
  // alone if it is called during them.
  mMovingSlider = true;
  if (event == SliderEvent_t::leftMouseDragged) mPlaybackController->setIsDraggingMovieSlider(true);
  // The drag is ended before the last seek, so the controller handles that one as an ordinary
  // seek.
  if (event == SliderEvent_t::leftMouseUp) mPlaybackController->setIsDraggingMovieSlider(false);
  mPlaybackController->setMoviePercentage(mPlaybackSlider->doubleValue());
  mMovingSlider = false;
}

void PlaybackControlsViewController::volumeSliderMoved() {
  if (mPlaybackController) mPlaybackController->setVolumePercentage(mVolumeSlider->doubleValue());
}

// Does the work of Next and Previous. The neighbour is looked up as a path, loaded from its file
// and then played; when there is none, the movie shown stays.
void PlaybackControlsViewController::switchMovie(bool forward) {
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  if (!app || !mPlaybackController) return;
  MovieInfo* movie = mPlaybackController->movieInfo().get();
  if (!inClipMode()) {
    cw::VideoGalleryIntf_t* gallery = app->videoGalleryController();
    const auto path = gallery ? (forward ? gallery->projectPathAfter(movie) : gallery->projectPathBefore(movie))
                              : std::nullopt;
    // No path means there is no gallery or no neighbour in that direction.
    if (!path) return;
    auto project = ProjectInfo::initWithInfoFile(*path);
    if (!project) return;
    mPlaybackController->setMovieInfo(project);
    mPlaybackController->playMovie();
    // A project without clips has nothing to play, so its controls are disabled.
    updateControlsState(!project->clips().empty());
  } else {
    cw::ClipLibraryIntf_t* library = app->clipLibraryViewController();
    const auto path = library ? (forward ? library->rawMoviePathAfter(movie) : library->rawMoviePathBefore(movie))
                              : std::nullopt;
    // Null both when there is no neighbouring clip and when its file could not be loaded; in
    // either case the player keeps its movie.
    std::shared_ptr<RawMovieInfo> clip = path ? RawMovieInfo::initWithInfoFile(*path) : nullptr;
    if (clip) {
      mPlaybackController->setMovieInfo(clip);
      mPlaybackController->playMovie();
    }
    // Next always enables the controls; previous only when it found a clip.
    if (forward || clip) updateControlsState(true);
  }
}

void PlaybackControlsViewController::nextClicked() { switchMovie(true); }

void PlaybackControlsViewController::previousClicked() {
  if (!mPlaybackController) return;
  // At 2.5 seconds the movie starts over; at 1.5, or at exactly 2, the previous one is opened.
  if (av::GetSeconds(mPlaybackController->playerCurrentTime()) > 2.0) {
    mPlaybackController->restartMovie();
    return;
  }
  switchMovie(false);
}

void PlaybackControlsViewController::viewStillFrameFileClicked() {
  // The popover closes even when there is no photo to open.
  mFrameCapturePopover->close();
  if (mFrameCaptureLastUrl.empty()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(ak::ToQString(mFrameCaptureLastUrl)));
}

void PlaybackControlsViewController::showInFinderButtonClicked() {
  mFrameCapturePopover->close();
  if (mFrameCaptureLastUrl.empty()) return;
  // The file manager has no portable "select this file": open its folder.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ak::ToQString(mFrameCaptureLastUrl)).absolutePath()));
}

// ---- Observing ----

void PlaybackControlsViewController::stopObservingClips() {
  // An id of zero means nothing is observed, so a second call does no harm.
  if (!mObservingClipsId) return;
  // The project is held weakly. If it is already gone there is no observer left to remove, but the
  // id is still cleared below.
  if (auto project = mObservedProject.lock()) project->removeClipsObserver(mObservingClipsId);
  mObservingClipsId = 0;
  mObservedProject.reset();
}

void PlaybackControlsViewController::selectedProjectInfoChanged(const std::shared_ptr<ProjectInfo>& oldValue,
                                                                const std::shared_ptr<ProjectInfo>& newValue) {
  // Losing the selection or selecting the same project again changes nothing, so the observer of
  // the last project stays in place.
  if (!newValue || newValue == oldValue) return;
  stopObservingClips();
  // The callback is kept by the project itself, so a strong pointer in it would keep the project
  // alive for good.
  std::weak_ptr<ProjectInfo> weak = newValue;
  mObservingClipsId = newValue->addClipsObserver([this, weak](bool before) {
    // The observer is told both before and after a change; only afterwards does the clip list show
    // the new state.
    if (before) return;
    if (auto project = weak.lock()) updateControlsState(!project->clips().empty());
  });
  mObservedProject = newValue;
  // The observer reports only later changes, so the state for the clips already there is set at
  // once.
  updateControlsState(!newValue->clips().empty());
}
