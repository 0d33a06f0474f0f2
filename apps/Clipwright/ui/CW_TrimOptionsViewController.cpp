/*
 * Runs the panel that trims, splits, restores, speeds up and rotates one clip of a movie, with the
 * trim slider's knob marking the place of the cut. activateForProjectInfo hands over the project
 * and clip; player times then arrive through updateForPlaybackTime and move the knob, while a
 * dragged knob goes the other way, through setClipPercentage to the player. Edits of the clip's
 * length change the ClipInfo first and then go through didTrimAndSetMovieTime, which tells the
 * project, records the undo step, refreshes the movie and places the playhead. A pop-up with the
 * trim buttons floats over the knob, and short notes take its place.
 */
#include "CW_TrimOptionsViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "AK_Alert.h"
#include "AK_Geometry.h"
#include "AV_TimeRange.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_FrameDuration.h"
#include "CW_GpsLogChooser.h"
#include "CW_TrackEditViewController.h"
#include "CW_TrimOptionsViewControllerViews.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "GUI_ControlAdditions.h"
#include "GUI_PopUpWindowController.h"
#include "KAV_TimeText.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_SystemInfo.h"
#include "WIN_ResourceString.h"
#include "BASE_Number.h"

namespace cw_trim_options {

// A plain pointer that owns nothing; the destructor of the panel it points to sets it back to
// null.
TrimOptionsViewController* gSharedTrimPanel = nullptr;

// One nanosecond: the last frame before a boundary is the boundary minus this.
constexpr av::Time_t kTrimOneNanosecond = av::Time_t::Make(1, 1000000000);
// Units per second for frame steps, fine enough that dividing a step by the playback rate loses
// next to nothing.
constexpr int32_t kTrimNanoScale = 1000000000;
constexpr int kTrimNoteDelayMs = 100;
// The panel's own codes for the two delete keys. TrimKeyView_t translates Qt keys into them, and
// performKeyEquivalent compares against them, so both places must agree.
constexpr wchar_t kTrimDeleteCharacter = 127;
constexpr wchar_t kTrimForwardDeleteCharacter = 0xF728;

std::wstring TrimText(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }
std::wstring TrimText(const wchar_t* key, const std::wstring& p0) { return win::ResourceString(L"Clipwright", key, "", 0, p0); }
QString TrimQ(const std::wstring& text) { return QString::fromStdWString(text); }

// A speed step's text ("12.5") as a number, in the C locale as the steps are written.
double StepNumber(const std::wstring& step) {
  return base::number::StringToDouble(base::string::StringWithWString(step));
}

std::wstring TrimFormat(const char* format, double value) {
  return base::string::FromUtf8(base::number::FormatC(format, value));
}

// Gray from a level between 0 and 1, fully opaque. A level of 0.5 gives 127.5, which rounds to 128
// in all three channels; a level above 1 would not fit the 8-bit channel.
base::graphics::Color_t TrimWhite(double level) {
  const auto channel = static_cast<uint8_t>(std::lround(level * 255));
  return base::graphics::Color_t(channel, channel, channel, 255);
}

// The frequency token of volume drags: made once per run.
const std::string& VolumeFrequencyToken() {
  // A function-local static, so the GUID is made at the first volume change and later ones hand
  // the action manager the same token.
  static const std::string token = base::system::CreateStringGUID();
  return token;
}

// Delete keys pressed on the panel's box or its note go to the panel.
class TrimKeyView_t : public QWidget {
 public:
  TrimKeyView_t(TrimOptionsViewController* panel, QWidget* parent) : QWidget(parent), mPanel(panel) {
    // Lets the widget take the keyboard focus by click or Tab; without focus it would get no key
    // presses.
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // performKeyEquivalent looks at characters and not at Qt key codes, so Backspace and Delete
    // are turned into the two delete codes here. Other keys pass their own text, which may be
    // empty.
    std::wstring characters;
    if (event->key() == Qt::Key_Backspace) {
      characters = std::wstring(1, kTrimDeleteCharacter);
    } else if (event->key() == Qt::Key_Delete) {
      characters = std::wstring(1, kTrimForwardDeleteCharacter);
    } else {
      characters = event->text().toStdWString();
    }
    // An accepted event stops here. A key that the panel turns down goes to QWidget, which leaves
    // it for the parent widget.
    if (mPanel && mPanel->performKeyEquivalent(characters)) {
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  TrimOptionsViewController* mPanel;
};

// Keeps the trim pop-up over the knob while the panel's view or its window is resized or
// moved: watches the view and, once shown, its window.
class TrimFrameWatcher_t : public QObject {
 public:
  // The view is the watcher's QObject parent and deletes it, which is why buildViews can create
  // one without keeping a pointer.
  TrimFrameWatcher_t(QWidget* view, std::function<void()> changed) : QObject(view), mView(view), mChanged(std::move(changed)) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::ParentChange:
        // The window is known only once the view is shown or placed under a parent, and it may
        // change later, so both events look it up again. The filter also sits on the window, whose
        // own Show must not start this.
        if (watched == mView) watch(mView->window());
        break;
      case QEvent::Resize:
      case QEvent::Move:
        mChanged();
        break;
      default:
        break;
    }
    // The watcher only listens; returning true would keep resizes and moves from reaching the
    // widgets themselves.
    return false;
  }

 private:
  void watch(QWidget* window) {
    // A view that is its own window already carries the filter from the constructor.
    if (window == mWindow || window == mView) return;
    if (mWindow) mWindow->removeEventFilter(this);
    mWindow = window;
    if (mWindow) mWindow->installEventFilter(this);
  }

  QWidget* mView;
  // The window may be destroyed before the watcher. The pointer then reads null, and watch skips
  // removing the filter from it.
  QPointer<QWidget> mWindow;
  std::function<void()> mChanged;
};

void StyleTrimSlider(GUIScrubber& slider) {
  const GUIGradient_t gradient{TrimWhite(0.3), TrimWhite(0.5)};
  slider.cell()->setLeftGradient(gradient);
  slider.cell()->setRightGradient(gradient);
}

// The volume control of a clip: its level, or, at a speed whose sound the movie leaves out
// (any rate but 1 while the clip has no scaled audio), a disabled control that says so.
void ShowClipVolume(QLabel& text, GUIScrubber& slider, const ClipInfo& clip) {
  // Example: at rate 2 without scaled audio the control is disabled and explains why; at rate 1
  // the same clip shows its level, 0.75 as "75%".
  const bool dropped = clip.playbackRate() != 1.0 && !clip.scaledAudioSupported();
  slider.view()->setEnabled(!dropped);
  text.setEnabled(!dropped);
  slider.view()->setToolTip(TrimQ(TrimText(dropped ? L"clip_volume_no_sound_at_speed_tool_tip" : L"clip_volume")));
  text.setToolTip(dropped ? TrimQ(TrimText(L"clip_volume_no_sound_at_speed_tool_tip")) : QString());
  text.setText(dropped ? TrimQ(TrimText(L"clip_volume_no_sound_at_speed"))
                       : TrimQ(TrimFormat("%1.0f", clip.volume() * 100) + L"%"));
}

}  // namespace cw_trim_options

using namespace cw_trim_options;

TrimOptionsViewController* TrimOptionsViewController::sharedController() { return gSharedTrimPanel; }
void TrimOptionsViewController::setSharedController(TrimOptionsViewController* panel) { gSharedTrimPanel = panel; }

TrimOptionsViewController::TrimOptionsViewController(cw::EditPlaybackIntf_t& playbackController,
                                                     std::unique_ptr<cw::GpsLogChooserIntf_t> chooser)
    : mPlaybackController(playbackController), mViews(std::make_unique<Views_t>()) {
  // Must exist before buildViews, which puts this controller's view into the split view.
  mTrackEditViewController = std::make_unique<TrackEditViewController>(playbackController, std::move(chooser));
  buildViews();
}

// Takes the panel apart from the outside in: first the pop-ups that hang on the window, then the
// sliders and loose widgets, and the panel's view last.
TrimOptionsViewController::~TrimOptionsViewController() {
  if (gSharedTrimPanel == this) gSharedTrimPanel = nullptr;
  mNoteController.reset();
  mTrimOptionsPopUp.reset();
  // The sliders' widgets go with the panel's view.
  mViews->mTrimSlider.reset();
  mViews->mVolumeSlider.reset();
  mViews->mSpeedSlider.reset();
  // Without GPS data in the project the overlay switch has no parent, so deleting the panel's view
  // would not delete it.
  if (mViews->mToggleOverlaysButton && !mViews->mToggleOverlaysButton->parentWidget()) {
    delete mViews->mToggleOverlaysButton.data();
  }
  // updateTrimPopUp makes the pop-up only once the panel is visible, so this content view may
  // never have been handed to a pop-up.
  delete mViews->mTrimOptionsView.data();
  mTrackEditViewController.reset();
  delete mViews->view.data();
}

QWidget* TrimOptionsViewController::view() const { return mViews->view; }

// Builds the whole widget tree once, from the constructor. Widgets made with a parent go with
// v.view; the pop-up content and the overlay switch start without a parent and are dealt with in
// the destructor.
void TrimOptionsViewController::buildViews() {
  Views_t& v = *mViews;
  v.view = new QWidget;
  v.view->setObjectName("TrimOptionsView");
  auto* outer = new QVBoxLayout(v.view);
  outer->setContentsMargins(0, 0, 0, 0);
  // This box takes the keyboard focus and passes the delete keys to performKeyEquivalent.
  v.mTrimOptionsBox = new TrimKeyView_t(this, v.view);
  outer->addWidget(v.mTrimOptionsBox);
  auto* boxLayout = new QVBoxLayout(v.mTrimOptionsBox);
  boxLayout->setContentsMargins(6, 6, 6, 6);

  // The split view: the scrubber on the left, the log alignment panel on the right.
  v.mSplitView = new QSplitter(Qt::Horizontal, v.mTrimOptionsBox);
  v.mSplitView->setHandleWidth(0);
  v.mSplitView->setChildrenCollapsible(false);
  boxLayout->addWidget(v.mSplitView);

  v.mScrubberView = new QWidget;
  auto* scrubberLayout = new QVBoxLayout(v.mScrubberView);
  auto* timeRow = new QHBoxLayout;
  v.mPlayPauseButton = new QPushButton(QStringLiteral("▶"), v.mScrubberView);
  v.mPlayPauseButton->setCheckable(true);
  v.mDecrementButton = new QPushButton(QStringLiteral("◀"), v.mScrubberView);
  v.mIncrementButton = new QPushButton(QStringLiteral("▶|"), v.mScrubberView);
  v.mCurrentTimeText = new QLabel(v.mScrubberView);
  v.mTrimInfoText = new QLabel(v.mScrubberView);
  timeRow->addWidget(v.mPlayPauseButton);
  timeRow->addWidget(v.mDecrementButton);
  timeRow->addWidget(v.mIncrementButton);
  // Stretch 1 gives the spare width to the time text, which keeps the trim info at the right edge.
  timeRow->addWidget(v.mCurrentTimeText, 1);
  timeRow->addWidget(v.mTrimInfoText);
  scrubberLayout->addLayout(timeRow);
  // Room for the trim pop-up over the knob.
  scrubberLayout->addSpacing(36);
  v.mTrimSlider = std::make_unique<GUIScrubber>(v.mScrubberView);
  // The slider reports in two ways: as delegate the panel gets knobUpdated and keeps the pop-up
  // over the knob, while the action sends the chosen position to the player.
  v.mTrimSlider->setScrubberDelegate(this);
  v.mTrimSlider->setAction([this] { trimSliderMoved(); });
  v.mTrimSlider->view()->setMinimumWidth(200);
  scrubberLayout->addWidget(v.mTrimSlider->view());

  // Speed, volume, rotation and the overlay switch under the scrubber.
  v.mScrubberSubview = new QWidget(v.mScrubberView);
  auto* controls = new QHBoxLayout(v.mScrubberSubview);
  controls->setContentsMargins(0, 0, 0, 0);
  v.mSpeedTitleField = new QLabel(TrimQ(win::ResourceString(L"Common", L"speed")), v.mScrubberSubview);
  v.mSpeedSlider = std::make_unique<GUIScrubber>(v.mScrubberSubview);
  v.mSpeedText = new QLabel(v.mScrubberSubview);
  v.mVolumeTitleField = new QLabel(TrimQ(TrimText(L"volume")), v.mScrubberSubview);
  v.mVolumeSlider = std::make_unique<GUIScrubber>(v.mScrubberSubview);
  v.mVolumeText = new QLabel(v.mScrubberSubview);
  v.mMovieRotatedButton = new QToolButton(v.mScrubberSubview);
  v.mMovieRotatedButton->setCheckable(true);
  v.mMovieRotatedButton->setText(QStringLiteral("↻"));
  v.mTrackRotatedButton = new QToolButton(v.mScrubberSubview);
  v.mTrackRotatedButton->setCheckable(true);
  v.mTrackRotatedButton->setText(QStringLiteral("G"));
  controls->addWidget(v.mSpeedTitleField);
  controls->addWidget(v.mSpeedSlider->view(), 1);
  controls->addWidget(v.mSpeedText);
  controls->addWidget(v.mVolumeTitleField);
  controls->addWidget(v.mVolumeSlider->view(), 1);
  controls->addWidget(v.mVolumeText);
  controls->addWidget(v.mMovieRotatedButton);
  controls->addWidget(v.mTrackRotatedButton);
  scrubberLayout->addWidget(v.mScrubberSubview);

  v.mSplitView->addWidget(v.mScrubberView);
  v.mSplitView->addWidget(mTrackEditViewController->view());
  // The log alignment view keeps its size when the panel resizes.
  v.mSplitView->setStretchFactor(0, 1);
  v.mSplitView->setStretchFactor(1, 0);

  // The trim pop-up's content: trim left, split, trim right.
  v.mTrimOptionsView = new QWidget;
  auto* popUpLayout = new QHBoxLayout(v.mTrimOptionsView);
  popUpLayout->setContentsMargins(4, 4, 4, 4);
  v.mTrimLeftButton = new QPushButton(TrimQ(TrimText(L"trim_left")), v.mTrimOptionsView);
  v.mTrimLeftButton->setToolTip(TrimQ(TrimText(L"trim_left_tooltip")));
  v.mSplitButton = new QPushButton(TrimQ(TrimText(L"split")), v.mTrimOptionsView);
  v.mSplitButton->setToolTip(TrimQ(TrimText(L"split_tooltip")));
  v.mTrimRightButton = new QPushButton(TrimQ(TrimText(L"trim_right")), v.mTrimOptionsView);
  v.mTrimRightButton->setToolTip(TrimQ(TrimText(L"trim_right_tooltip")));
  popUpLayout->addWidget(v.mTrimLeftButton);
  popUpLayout->addWidget(v.mSplitButton);
  popUpLayout->addWidget(v.mTrimRightButton);
  // Fixes the content's size now, because initTrimPopUp reads the pop-up's size from this widget.
  v.mTrimOptionsView->adjustSize();

  // The view is the context object of these connections, so they end with it and no click can
  // reach a destroyed panel through them.
  QObject::connect(v.mTrimLeftButton, &QPushButton::clicked, v.view, [this] { trimLeftClicked(); });
  QObject::connect(v.mTrimRightButton, &QPushButton::clicked, v.view, [this] { trimRightClicked(); });
  QObject::connect(v.mSplitButton, &QPushButton::clicked, v.view, [this] { splitClicked(); });
  QObject::connect(v.mPlayPauseButton, &QPushButton::clicked, v.view, [this] { playPauseClicked(); });
  QObject::connect(v.mIncrementButton, &QPushButton::clicked, v.view, [this] { incrementClicked(); });
  QObject::connect(v.mDecrementButton, &QPushButton::clicked, v.view, [this] { decrementClicked(); });
  QObject::connect(v.mMovieRotatedButton, &QToolButton::clicked, v.view, [this] { rotateMovieButtonClicked(); });
  QObject::connect(v.mTrackRotatedButton, &QToolButton::clicked, v.view, [this] { rotateTrackButtonClicked(); });

  // Speed: seven steps on tick marks, "100" to begin with.
  v.mSpeedSlider->setMinValue(0);
  // Slider positions are indexes into speedSliderValues: seven steps give 0 to 6, and "100" sits
  // at 3. The lookup below relies on "100" being in the list, as its result is used directly.
  v.mSpeedSlider->setMaxValue(static_cast<double>(speedSliderValues().size() - 1));
  const auto normal = std::find(speedSliderValues().begin(), speedSliderValues().end(), L"100");
  v.mSpeedSlider->setDoubleValue(static_cast<double>(normal - speedSliderValues().begin()));
  v.mSpeedText->setText(TrimQ(*normal + L"%"));
  v.mSpeedSlider->view()->setToolTip(TrimQ(TrimText(L"clip_speed")));
  v.mSpeedSlider->setAction([this] { speedSliderMoved(); });
  // Volume: a factor of the clip's own level.
  v.mVolumeSlider->setMinValue(0);
  // 1 is the clip's unchanged level, so the range runs from 0% to 200%.
  v.mVolumeSlider->setMaxValue(2);
  v.mVolumeSlider->setDoubleValue(1);
  v.mVolumeSlider->view()->setToolTip(TrimQ(TrimText(L"clip_volume")));
  v.mVolumeSlider->setAction([this] { volumeSliderMoved(); });
  v.mMovieRotatedButton->setToolTip(TrimQ(TrimText(L"rotate_clip_180")));
  v.mTrackRotatedButton->setToolTip(TrimQ(TrimText(L"rotate_gforce_180")));

  // The overlay switch, placed only while the project has GPS data.
  v.mToggleOverlaysButton = new QToolButton;
  v.mToggleOverlaysButton->setObjectName("Controls_HideGauges");
  v.mToggleOverlaysButton->setCheckable(true);
  v.mToggleOverlaysButton->setText(QStringLiteral("◧"));
  v.mToggleOverlaysButton->setToolTip(TrimQ(TrimText(L"data_overlays_tooltip")));
  QObject::connect(v.mToggleOverlaysButton, &QToolButton::clicked, v.view, [this] { toggleOverlaysClicked(); });

  // Owned by the view, see its constructor. Resizes that arrive before a clip is set are ignored.
  new TrimFrameWatcher_t(v.view, [this] {
    if (mClipInfo) updateTrimPopUp();
  });
  StyleTrimSlider(*v.mTrimSlider);
  StyleTrimSlider(*v.mVolumeSlider);
  StyleTrimSlider(*v.mSpeedSlider);
  // No clip is set yet, so this disables the slider and the three trim buttons.
  updateTrimButtons();
}

// ---- Activation ----

void TrimOptionsViewController::activateForProjectInfo(const std::shared_ptr<ProjectInfo>& project,
                                                       const std::shared_ptr<ClipInfo>& clip) {
  // Runs before the early return, so the alignment panel hears of each call, even one with a null
  // project or the clip already shown.
  mTrackEditViewController->updateForProjectInfo(project, clip);
  // The same clip again keeps the knob and texts as they are. A null project or clip does not
  // clear the panel; that is the job of deactivate.
  if (!project || !clip || clip == mClipInfo) return;
  mProjectInfo = project;
  mClipInfo = clip;
  updateTrimText();
  updateTrimPopUp();
  mViews->mTrimSlider->setDoubleValue(0);
  // Comes after the knob is set to 0, because it derives mCanTrim from the knob. At 0 there is
  // nothing to cut, so mCanTrim is false and the first-use hint below can show.
  updateTrimButtons();
  updateSliders();
  updateFlipButtons();
  updateCurrentTimeText(av::gcTimeZero);
  auto& defaults = fnd::UserDefaults_t::Standard();
  // The hint appears once per user defaults: the flag is stored as soon as the hint is scheduled.
  // An activation during playback leaves the flag alone, so the hint waits for a later one.
  if (!mPlaybackController.isPlaying() && !defaults.BoolForKey(cTrimControlsTipShownKey)) {
    afterDelay([this] { showMoveSliderHint(); });
    defaults.SetObject(fnd::PlistValue_t::Boolean(true), cTrimControlsTipShownKey);
  }
}

// Lets go of project and clip and closes both pop-ups at once. With no clip, updateTrimButtons
// disables the controls, and the playback and edit methods return early or skip their work.
void TrimOptionsViewController::deactivate() {
  if (mNoteController) mNoteController->closeWithoutAnimation();
  if (mTrimOptionsPopUp) mTrimOptionsPopUp->closeWithoutAnimation();
  mProjectInfo.reset();
  mClipInfo.reset();
  mViews->mTrimInfoText->clear();
  updateTrimButtons();
}

// ---- Following playback ----

void TrimOptionsViewController::updateForPlaybackTime(av::Time_t time) {
  if (mProjectInfo && mClipInfo) {
    cw::AppDelegateIntf_t* app = cw::AppDelegate();
    // The selected clip goes along as the preferred answer for the time, and null does when there
    // is no app delegate.
    const auto priority = app ? app->selectedClip() : nullptr;
    if (mProjectInfo->clipAtTime(time, priority) == mClipInfo) {
      const av::Time_t clipTime = time - mClipInfo->timeRangeInMovie().start;
      const double length = av::GetSeconds(mClipInfo->trimmedDuration());
      // A clip of zero length would otherwise divide by zero; the knob then stays at the start.
      const double fraction = length > 0 ? av::GetSeconds(clipTime) / length : 0;
      mViews->mTrimSlider->setDoubleValue(fraction);
      updateCurrentTimeText(clipTime);
      // Must follow setDoubleValue, since mCanTrim is worked out from the knob's new position.
      updateTrimButtons();
      mTrackEditViewController->updateForCurrentClipTime(clipTime);
      // While the panel itself moves the playhead or refreshes the movie, the flag keeps the
      // alignment panel's video slider where it is. The knob and texts above still follow.
      if (!mIgnorePlaybackTimeUpdates) mTrackEditViewController->updateVideoSliderPercentage(fraction);
    }
  }
  // Done for a time outside the clip too. The button is checkable and flips itself when clicked,
  // so this brings it back in line with the player.
  mViews->mPlayPauseButton->setChecked(mPlaybackController.isPlaying());
}

void TrimOptionsViewController::updateForPlaybackTime() { updateForPlaybackTime(mPlaybackController.playerCurrentTime()); }

// The result counts from the clip's own start, not from the movie's; movieTimeForClipPercentage
// gives movie time. Without a clip it is zero.
av::Time_t TrimOptionsViewController::clipTimeForPercentageOfClip(float fraction) const {
  if (!mClipInfo) return av::gcTimeZero;
  return av::MultiplyByFloat64(mClipInfo->trimmedDuration(), fraction);
}

// Turns a fraction of the clip into a movie time that stays inside the clip. Example: for a clip
// from 10 s to 14 s, 0.5 gives 12 s, while 1 gives 14 s, which is already the end, and so becomes
// one nanosecond less.
av::Time_t TrimOptionsViewController::movieTimeForClipPercentage(double fraction) const {
  if (!mClipInfo) return av::gcTimeZero;
  const av::TimeRange_t range = mClipInfo->timeRangeInMovie();
  av::Time_t time = range.start + av::MultiplyByFloat64(mClipInfo->trimmedDuration(), fraction);
  const av::Time_t end = mClipInfo->endTimeInMovie();
  if (av::Compare(time, range.start) < 0) time = range.start;
  if (av::Compare(time, end) >= 0) time = end - kTrimOneNanosecond;
  return time;
}

double TrimOptionsViewController::trimSliderValue() const { return mViews->mTrimSlider->doubleValue(); }

void TrimOptionsViewController::setClipPercentage(double fraction) {
  if (!mClipInfo) return;
  const av::Time_t time = movieTimeForClipPercentage(fraction);
  // The player may report the new time back while it is being set; the flag keeps that report from
  // moving the alignment panel's slider.
  mIgnorePlaybackTimeUpdates = true;
  mPlaybackController.setMovieTime(time, false);
  mIgnorePlaybackTimeUpdates = false;
}

void TrimOptionsViewController::trimSliderMoved() { setClipPercentage(trimSliderValue()); }

// Steps the playhead one source frame forward, measured in movie time, and stops one nanosecond
// before the clip's end so that it does not slip into the next clip.
void TrimOptionsViewController::incrementClip() {
  if (!mClipInfo) return;
  av::Time_t step = app::FrameDuration(mClipInfo->rawMovieInfo() ? mClipInfo->rawMovieInfo()->playbackFrameRate() : 0);
  // A clip without a record passes frame rate 0. Where the frame length comes out as zero, the
  // step is a thirtieth of a second, so the button still moves the playhead.
  if (av::Compare(step, av::gcTimeZero) == 0) step = av::Time_t::Make(1, 30);
  // A source frame takes 1/rate of its length in the movie: at rate 2 a step of 1/30 s becomes
  // about 1/60 s. The step goes to nanosecond scale first, about 33333333 units, so the division
  // has room for the fraction.
  step = av::MultiplyByFloat64(av::ConvertScale(step, kTrimNanoScale, av::gcDefaultRounding), 1.0 / mClipInfo->playbackRate());
  av::Time_t time = mPlaybackController.playerCurrentTime() + step;
  const av::Time_t end = mClipInfo->endTimeInMovie();
  if (av::Compare(time, end) >= 0) time = end - kTrimOneNanosecond;
  mPlaybackController.setMovieTime(time);
}

// The mirror of incrementClip with the same step. The start belongs to the clip, so the time is
// held at the start itself, without a nanosecond's distance.
void TrimOptionsViewController::decrementClip() {
  if (!mClipInfo) return;
  av::Time_t step = app::FrameDuration(mClipInfo->rawMovieInfo() ? mClipInfo->rawMovieInfo()->playbackFrameRate() : 0);
  if (av::Compare(step, av::gcTimeZero) == 0) step = av::Time_t::Make(1, 30);
  step = av::MultiplyByFloat64(av::ConvertScale(step, kTrimNanoScale, av::gcDefaultRounding), 1.0 / mClipInfo->playbackRate());
  av::Time_t time = mPlaybackController.playerCurrentTime() - step;
  const av::Time_t start = mClipInfo->timeRangeInMovie().start;
  if (av::Compare(time, start) < 0) time = start;
  mPlaybackController.setMovieTime(time);
}

// Works out two separate things: the controls are enabled whenever there is a clip, while mCanTrim
// says whether the knob stands strictly inside it. The buttons stay clickable at either end on
// purpose of the hint, which the click handlers show when mCanTrim is false.
void TrimOptionsViewController::updateTrimButtons() {
  Views_t& v = *mViews;
  const bool active = mClipInfo != nullptr;
  v.mTrimSlider->view()->setEnabled(active);
  v.mTrimLeftButton->setEnabled(active);
  v.mTrimRightButton->setEnabled(active);
  v.mSplitButton->setEnabled(active);
  mCanTrim = false;
  if (!active) return;
  const av::Time_t at = clipTimeForPercentageOfClip(static_cast<float>(trimSliderValue()));
  mCanTrim = av::Compare(at, av::gcTimeZero) > 0 && av::Compare(at, mClipInfo->trimmedDuration()) < 0;
}

void TrimOptionsViewController::updateTrimText() {
  if (mClipInfo && mClipInfo->hasTrimming()) {
    // The untrimmed length as it would play at the current speed, to match the other times shown:
    // a 60 s original at rate 2 reads as 30 s.
    const av::Time_t full = av::MultiplyByFloat64(mClipInfo->originalDuration(), 1.0 / mClipInfo->playbackRate());
    mViews->mTrimInfoText->setText(TrimQ(TrimText(L"original_length_param", kav::StringWithCMTime(full))));
  } else {
    mViews->mTrimInfoText->clear();
  }
}

void TrimOptionsViewController::updateCurrentTimeText(av::Time_t clipTime) {
  if (!mClipInfo) return;
  mViews->mCurrentTimeText->setText(
      TrimQ(kav::StringWithCMTime(clipTime) + L" / " + kav::StringWithCMTime(mClipInfo->trimmedDuration())));
}

// The player offers a toggle here, so the check is needed; without it a paused movie would start.
void TrimOptionsViewController::pauseIfPlaying() {
  if (mPlaybackController.isPlaying()) mPlaybackController.togglePlayback();
}

// Runs the work after a short delay unless the panel is gone by then. The work holds a plain this,
// and the weak reference to mAlive, which expires with the panel, is what stops a late call.
void TrimOptionsViewController::afterDelay(std::function<void()> work) {
  std::weak_ptr<int> alive = mAlive;
  QTimer::singleShot(kTrimNoteDelayMs, [alive, work = std::move(work)] {
    if (alive.lock()) work();
  });
}

void TrimOptionsViewController::usage(const wchar_t* event) const {
  usg::AnalyticsCollector().RecordUsageData(event);
}

// ---- Edits ----

void TrimOptionsViewController::didTrimAndSetMovieTime(av::Time_t time, const char* undoKey, const char* redoKey) {
  // Stays on until the refresh is over, so times reported meanwhile do not move the alignment
  // panel's slider.
  mIgnorePlaybackTimeUpdates = true;
  updateTrimText();
  mProjectInfo->clipsChanged();
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  if (ActionManager* manager = app ? app->actionManager() : nullptr) {
    // The path of the project's titles goes into the same action as the project.
    const ActionManager::Paths_t others{mProjectInfo->projectTitlesUrl()};
    manager->didUpdateProjectInfo(mProjectInfo, &others, TrimText(base::string::FromUtf8(undoKey).c_str()),
                                  TrimText(base::string::FromUtf8(redoKey).c_str()));
  }
  mPlaybackController.refreshMovieAndSetTime(time);
  std::weak_ptr<int> alive = mAlive;
  // Places the pop-up on a later pass of the event loop instead of in the middle of the edit, with
  // the same guard as afterDelay.
  QTimer::singleShot(0, [this, alive] {
    if (alive.lock()) updateTrimPopUp();
  });
  updateTrimButtons();
  mIgnorePlaybackTimeUpdates = false;
  mViews->mTrimSlider->view()->update();
  if (auto* overlay = cw::TimelineView()) overlay->updateForProjectInfo(mProjectInfo);
  notification::DefaultCenter().PostNotification(cProjectDurationChangedNotification, nullptr);
}

// Cuts away what lies before the knob. Example: a 10 s clip starting at 20 s in the movie, with
// the knob at 0.25, loses 2.5 s; it still starts at 20 s, and the playhead goes there.
void TrimOptionsViewController::trimLeftClicked() {
  if (!mClipInfo || !mProjectInfo) return;
  if (!mCanTrim) {
    afterDelay([this] { showMoveSliderHint(); });
    return;
  }
  const double f = trimSliderValue();
  pauseIfPlaying();
  // Start and removed length must be read before trimLeftAtPercentage, which changes the duration
  // they are derived from.
  const av::Time_t start = mClipInfo->timeRangeInMovie().start;
  const av::Time_t removed = av::MultiplyByFloat64(mClipInfo->trimmedDuration(), f);
  mClipInfo->trimLeftAtPercentage(f);
  // The playhead is now at the clip's first frame. Set before didTrimAndSetMovieTime, which reads
  // the knob for mCanTrim and places the pop-up by it.
  mViews->mTrimSlider->setDoubleValue(0);
  didTrimAndSetMovieTime(start, "action_trimming_undo", "action_trimming_redo");
  mProjectInfo->timeRemoved(start, removed);
  afterDelay([this, removed] { showTrimUpdateNote(TrimText(L"removed_the_first_param_of_the_clip", kav::StringWithCMTime(removed))); });
  usage(L"video_trimed_left");
}

// Cuts away what lies after the knob. Example: a 10 s clip starting at 20 s, with the knob at
// 0.75, is cut at 27.5 s and loses 2.5 s. The playhead goes one nanosecond before the cut, to stay
// in the clip.
void TrimOptionsViewController::trimRightClicked() {
  if (!mClipInfo || !mProjectInfo) return;
  if (!mCanTrim) {
    afterDelay([this] { showMoveSliderHint(); });
    return;
  }
  const double f = trimSliderValue();
  pauseIfPlaying();
  const av::Time_t length = mClipInfo->trimmedDuration();
  const av::Time_t cut = mClipInfo->timeRangeInMovie().start + av::MultiplyByFloat64(length, f);
  const av::Time_t removed = av::MultiplyByFloat64(length, 1.0 - f);
  mClipInfo->trimRightAtPercentage(f);
  mViews->mTrimSlider->setDoubleValue(1);
  didTrimAndSetMovieTime(cut - kTrimOneNanosecond, "action_trimming_undo", "action_trimming_redo");
  // The cut is the clip's new end, and the removed stretch began there in the movie as it was
  // before the trim.
  mProjectInfo->timeRemoved(cut, removed);
  afterDelay([this, removed] { showTrimUpdateNote(TrimText(L"removed_the_last_param_of_the_clip", kav::StringWithCMTime(removed))); });
  usage(L"video_trimed_right");
}

// Makes two clips out of one: a 10 s clip with the knob at 0.4 becomes 4 s and 6 s. The total
// length stays the same, so unlike the trims it reports no removed time.
void TrimOptionsViewController::splitClicked() {
  if (!mClipInfo || !mProjectInfo) return;
  if (!mCanTrim) {
    afterDelay([this] { showMoveSliderHint(); });
    return;
  }
  const double f = trimSliderValue();
  // The copy is taken while the clip still has its full range; trimmed first, the copy would lack
  // the back part. A null result leaves the clip unchanged, with just a log entry.
  std::shared_ptr<ClipInfo> duplicate = mProjectInfo->duplicateClip(mClipInfo);
  if (!duplicate) {
    win::Log(L"WARNING: split couldn't duplicate the selected clip because it couldn't find it in the current movie "
             L"info.");
    return;
  }
  const av::Time_t splitTime = av::MultiplyByFloat64(mClipInfo->trimmedDuration(), f);
  const av::Time_t cut = mClipInfo->timeRangeInMovie().start + splitTime;
  // Both trims use the same fraction of the same range, so the front part ends exactly where the
  // duplicate begins. The panel stays on the front part, with the knob at its end.
  mClipInfo->trimRightAtPercentage(f);
  duplicate->trimLeftAtPercentage(f);
  mViews->mTrimSlider->setDoubleValue(1);
  didTrimAndSetMovieTime(cut - kTrimOneNanosecond, "action_split_undo", "action_split_redo");
  afterDelay([this, splitTime] { showTrimUpdateNote(TrimText(L"clip_was_split_at_param", kav::StringWithCMTime(splitTime))); });
  usage(L"video_splitted");
}

// Needs an app delegate in edit mode, and is false while the log is being aligned or when the clip
// has no trimming to clear.
bool TrimOptionsViewController::clearTrimEnabled() const {
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  return app && app->isInEditMode() && !mIsAdjustingTrack && mClipInfo && mClipInfo->hasTrimming();
}

// Gives the clip back its full range and keeps the playhead on the same picture. Example: a 10 s
// original starts at 2 s and runs 5 s, at 20 s in the movie, with the playhead at 23 s. The front
// regains 2 s, so the target is 25 s, and the end regains (10 - 5) - 2 = 3 s.
void TrimOptionsViewController::clearTrimClicked() {
  if (!mClipInfo || !mProjectInfo) return;
  pauseIfPlaying();
  const av::Time_t playhead = mPlaybackController.playerCurrentTime();
  // Start and duration are read before and after clearTrimming; their differences are what the two
  // ends regain.
  const av::Time_t s0 = mClipInfo->startTime();
  const av::Time_t d0 = mClipInfo->trimmedDuration();
  const av::Time_t clipStart = mClipInfo->timeRangeInMovie().start;
  mClipInfo->clearTrimming();
  const av::Time_t s1 = mClipInfo->startTime();
  const av::Time_t d1 = mClipInfo->trimmedDuration();
  // The frame under the playhead moves by what the front regained: the whole start offset
  // only when the movie skips no frames at its start.
  const av::Time_t front = s0 - s1;
  const av::Time_t target = playhead + front;
  didTrimAndSetMovieTime(target, "action_clear_trimming_undo", "action_clear_trimming_redo");
  const av::Time_t end = (d1 - d0) - front;
  // The end is reported first, because clipStart + d0 is a place in the old movie. With the front
  // added first, that place would have moved: in the example from 25 s to 27 s. An end that
  // regained nothing is not reported.
  if (av::Compare(end, av::gcTimeZero) != 0) mProjectInfo->timeAdded(clipStart + d0, end);
  if (av::Compare(front, av::gcTimeZero) != 0) mProjectInfo->timeAdded(clipStart, front);
  mPlaybackController.setMovieTime(target);
  afterDelay([this] { showTrimUpdateNote(TrimText(L"original_clip_restored")); });
  usage(L"video_trimed_cleared");
}

void TrimOptionsViewController::playPauseClicked() { mPlaybackController.togglePlayback(); }

// Closing the note can leave the focus nowhere useful, so the panel's window is brought to the
// front and made active again.
void TrimOptionsViewController::closeNotePopUpClicked() {
  if (mNoteController) mNoteController->close();
  if (QWidget* window = mViews->view->window()) {
    window->raise();
    window->activateWindow();
  }
}

// True means the key is used up. That holds for a delete key even when there is no clip strip to
// act on it. Only the first character counts, and while the log is being aligned the key is left
// to others.
bool TrimOptionsViewController::performKeyEquivalent(const std::wstring& characters) {
  if (characters.empty() || mIsAdjustingTrack) return false;
  if (characters[0] != kTrimDeleteCharacter && characters[0] != kTrimForwardDeleteCharacter) return false;
  if (auto* strip = cw::EditPanels().clipStrip) strip->removeSelectedClipFromProjectInfo();
  return true;
}

// ---- The log alignment panel ----

void TrimOptionsViewController::updateTrackEditView() {
  mTrackEditViewController->update();
  updateFlipButtons();
}

cw::TrackEditPanelIntf_t* TrimOptionsViewController::trackEditViewController() { return mTrackEditViewController.get(); }

void TrimOptionsViewController::setIsAdjustingTrack(bool adjusting) {
  // Set before the notification goes out, so an observer that asks the panel reads the new state.
  // It is posted on each call, even if the value stays the same.
  mIsAdjustingTrack = adjusting;
  // The players watch this: once the adjusting ends their map shows the whole source again.
  notification::DefaultCenter().PostNotification(cw::cIsAdjustingTrackChangedNotification,
                                                 std::make_shared<notification::Info_t>(this));
}

// ---- Speed, volume, rotation and the overlay switch ----

const std::vector<std::wstring>& TrimOptionsViewController::speedSliderValues() {
  static const std::vector<std::wstring> values = {L"12.5", L"25", L"50", L"100", L"200", L"400", L"800"};
  return values;
}

void TrimOptionsViewController::updateSliders() {
  if (!mClipInfo) return;
  Views_t& v = *mViews;
  // Finds the step by its text: rate 2 gives "200" at index 4. One decimal is used for 12.5 alone,
  // as the other steps are written without one.
  const double percent = mClipInfo->playbackRate() * 100;
  const std::wstring text = TrimFormat(percent == 12.5 ? "%1.1f" : "%1.0f", percent);
  const auto& steps = speedSliderValues();
  auto found = std::find(steps.begin(), steps.end(), text);
  if (found == steps.end()) {
    // A rate of no step shows the nearest step.
    found = std::min_element(steps.begin(), steps.end(), [percent](const std::wstring& a, const std::wstring& b) {
      return std::abs(StepNumber(a) - percent) < std::abs(StepNumber(b) - percent);
    });
  }
  v.mSpeedSlider->setDoubleValue(static_cast<double>(found - steps.begin()));
  v.mSpeedText->setText(TrimQ(*found + L"%"));
  v.mVolumeSlider->setDoubleValue(mClipInfo->volume());
  ShowClipVolume(*v.mVolumeText, *v.mVolumeSlider, *mClipInfo);
}

void TrimOptionsViewController::speedSliderMoved() {
  Views_t& v = *mViews;
  // The knob's place is taken before the rate changes, because it tells where the playhead belongs
  // in the rescaled clip.
  const double fraction = trimSliderValue();
  const auto& steps = speedSliderValues();
  // Rounds to the nearest tick and keeps the index inside the list: 3.6 becomes 4, the step "200".
  const auto index = static_cast<size_t>(
      std::clamp(std::lround(v.mSpeedSlider->doubleValue()), 0L, static_cast<long>(steps.size() - 1)));
  // Values on tick marks only.
  v.mSpeedSlider->setDoubleValue(static_cast<double>(index));
  const std::wstring& step = steps[index];
  v.mSpeedText->setText(TrimQ(step + L"%"));
  const double rate = StepNumber(step) / 100;
  // A drag that stays on the clip's current step ends here, without a new undo step or a movie
  // refresh. The closest steps differ by 0.125, so the 0.01 margin cannot hide a real change.
  if (!mClipInfo || !mProjectInfo || std::abs(rate - mClipInfo->playbackRate()) <= 0.01) return;
  pauseIfPlaying();
  // The old length and start are kept for timeScaled: a 10 s clip going from rate 1 to 2 is
  // reported as 10 s becoming 5 s from the same start.
  const av::Time_t d0 = mClipInfo->trimmedDuration();
  const av::Time_t start = mClipInfo->timeRangeInMovie().start;
  mClipInfo->setPlaybackRate(rate);
  ShowClipVolume(*v.mVolumeText, *v.mVolumeSlider, *mClipInfo);
  // The clip's new range in the movie, for the playhead at the same place in the clip.
  mProjectInfo->clipsChanged();
  didTrimAndSetMovieTime(movieTimeForClipPercentage(fraction), "action_speed_change_undo", "action_speed_change_redo");
  mProjectInfo->timeScaled(start, d0, mClipInfo->trimmedDuration());
}

void TrimOptionsViewController::volumeSliderMoved() {
  Views_t& v = *mViews;
  const double value = v.mVolumeSlider->doubleValue();
  // The label follows the slider even when there is no clip to change.
  v.mVolumeText->setText(TrimQ(TrimFormat("%1.0f", value * 100) + L"%"));
  if (!mClipInfo || !mProjectInfo) return;
  // Going through text rounds the level to two decimals, so the stored value agrees with the whole
  // percent on the label: 0.7349 is stored as 0.73 and shown as 73%.
  mClipInfo->setVolume(base::number::StringToDouble(base::string::StringWithWString(TrimFormat("%1.2f", value))));
  volumeUpdated();
}

// Needs a project, which volumeSliderMoved has checked. It reports a change that leaves the clip
// times alone, and records the undo step under the shared volume token.
void TrimOptionsViewController::volumeUpdated() {
  mProjectInfo->clipsChangedNonTimeRelated();
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  if (ActionManager* manager = app ? app->actionManager() : nullptr) {
    manager->didUpdateProjectInfo(mProjectInfo, TrimText(L"action_volume_change_undo"), TrimText(L"action_volume_change_redo"),
                                  0.5, VolumeFrequencyToken());
  }
  // A clip that supports audio but has no audio track needs the movie itself refreshed; in the
  // other cases refreshing the audio mix is enough.
  if (mClipInfo->audioSupported() && !mClipInfo->audioAVTrack()) {
    mIgnorePlaybackTimeUpdates = true;
    mPlaybackController.refreshMovie();
    mIgnorePlaybackTimeUpdates = false;
    mViews->mTrimSlider->view()->update();
  } else {
    mPlaybackController.refreshAudioMix();
  }
}

// Judges by the track's first point alone. A missing record, a missing track or an empty one
// counts as no data.
bool TrimOptionsViewController::clipHasAccelerationData(const ClipInfo& clip) {
  const auto record = clip.rawMovieInfo();
  const gdb::Track_t* track = record ? record->track() : nullptr;
  return track && !track->empty() && !track->begin()->Accelerations.empty();
}

// Without acceleration data the picture is turned at once. Otherwise the user is asked whether the
// data should turn with it, and an answer other than the two buttons changes nothing.
void TrimOptionsViewController::rotateMovieButtonClicked() {
  if (!mClipInfo || !mProjectInfo || !mClipInfo->rawMovieInfo()) return;
  if (!clipHasAccelerationData(*mClipInfo)) {
    turnMovie(false);
    return;
  }
  auto alert = ak::Alert_t::MakeLegacy(
      TrimText(L"rotate_track_acceleration_data"), TrimText(L"rotate"), TrimText(L"dont_rotate"), std::nullopt,
      TrimText(L"the_track_associated_with_this_clip_contains_acceleration_data_would_you_like_to_rotate_this_data_too"));
  std::weak_ptr<int> alive = mAlive;
  // The answer comes later, when the panel may be gone, hence the check of mAlive. The callback
  // holds the alert too, which keeps it alive until then.
  alert->beginSheetModalForWidget(mViews->view->window(), [this, alive, alert](long code) {
    if (!alive.lock()) return;
    if (code == ak::kAlertDefaultReturn) {
      turnMovie(true);
    } else if (code == ak::kAlertAlternateReturn) {
      turnMovie(false);
    }
  });
}

// Flips the picture by 180 degrees for the source movie, so the other clips cut from the same file
// turn as well. It checks the clip again, since deactivate may have run while the sheet was open.
void TrimOptionsViewController::turnMovie(bool alsoTrack) {
  if (!mClipInfo || !mClipInfo->rawMovieInfo()) return;
  const auto record = mClipInfo->rawMovieInfo();
  const bool rotated = !record->movieRotated();
  record->setMovieRotated(rotated);
  mViews->mMovieRotatedButton->setChecked(rotated);
  cw::ClipStripPanelIntf_t* strip = cw::EditPanels().clipStrip;
  // The clip strip's project comes first, with the panel's own as the fallback.
  std::shared_ptr<ProjectInfo> project = strip && strip->projectInfo() ? strip->projectInfo() : mProjectInfo;
  const std::wstring path = record->infoPath();
  for (const auto& clip : project->clips()) {
    const auto other = clip->rawMovieInfo();
    // Clips of one file may hold separate records, so they are matched by path. A differing record
    // is set to the new state, and the preview image is dropped for each match, including this
    // clip.
    if (!other || other->infoPath() != path) continue;
    if (other != record && other->movieRotated() != rotated) other->setMovieRotated(rotated);
    clip->flushPreviewImage();
  }
  if (strip) strip->reloadData();
  if (cw::AppDelegateIntf_t* app = cw::AppDelegate()) app->refreshThumbnailsForItemsContainingRawMovieInfo(record);
  // Read before the player item is refreshed, so that a movie that was running can be started
  // again.
  const bool wasPlaying = mPlaybackController.isPlaying();
  mPlaybackController.refreshPlayerItem();
  if (wasPlaying) mPlaybackController.playMovie();
  // The track has its own state and is flipped, not set equal to the picture: if it was already
  // rotated, it is now upright.
  if (alsoTrack) rotateTrackButtonClicked();
}

void TrimOptionsViewController::rotateTrackButtonClicked() {
  if (!mClipInfo || !mClipInfo->rawMovieInfo()) return;
  const auto record = mClipInfo->rawMovieInfo();
  const bool rotated = !record->trackRotated();
  record->setTrackRotated(rotated);
  mViews->mTrackRotatedButton->setChecked(rotated);
  // Drops the project's track so that it is worked out anew with the changed rotation.
  if (mProjectInfo) mProjectInfo->flushTrack();
  // A paused player is told explicitly that the movie changed; a running one is left to its
  // playback.
  if (!mPlaybackController.isPlaying()) mPlaybackController.movieDidUpdate();
}

// Brings the rotation buttons and the overlay switch in line with the clip's record. The object
// name carries the on or off state as blue or gray, next to the checked state.
void TrimOptionsViewController::updateFlipButtons() {
  if (!mClipInfo || !mClipInfo->rawMovieInfo()) return;
  Views_t& v = *mViews;
  const auto record = mClipInfo->rawMovieInfo();
  v.mMovieRotatedButton->setChecked(record->movieRotated());
  v.mMovieRotatedButton->setObjectName(record->movieRotated() ? "Controls_FlipData_blue" : "Controls_FlipData_gray");
  const bool hasData = clipHasAccelerationData(*mClipInfo);
  v.mTrackRotatedButton->setHidden(!hasData);
  if (hasData) {
    v.mTrackRotatedButton->setChecked(record->trackRotated());
    v.mTrackRotatedButton->setObjectName(record->trackRotated() ? "Controls_FlipG_blue" : "Controls_FlipG_gray");
  }
  if (mProjectInfo && mProjectInfo->anyClipsHaveGps()) {
    // Checking the parent keeps a switch that is already in the row from being inserted a second
    // time.
    if (v.mToggleOverlaysButton->parentWidget() != v.mScrubberSubview) addTogglesOverlaysButton();
    const bool shown = mClipInfo->showAllOverlays();
    v.mToggleOverlaysButton->setChecked(shown);
    v.mToggleOverlaysButton->setObjectName(shown ? "Controls_HideGauges_blue" : "Controls_HideGauges_gray");
  } else if (v.mToggleOverlaysButton->parentWidget()) {
    v.mScrubberSubview->layout()->removeWidget(v.mToggleOverlaysButton);
    // Taken out of both layout and parent, the switch survives for a later project with GPS data;
    // until it is placed again, the destructor is what deletes it.
    v.mToggleOverlaysButton->setParent(nullptr);
    v.mToggleOverlaysButton->hide();
  }
}

void TrimOptionsViewController::addTogglesOverlaysButton() {
  Views_t& v = *mViews;
  // The cast holds because buildViews gives this widget a QHBoxLayout.
  auto* layout = static_cast<QHBoxLayout*>(v.mScrubberSubview->layout());
  // Right after the picture rotation button, 3 points from it.
  const int at = layout->indexOf(v.mMovieRotatedButton) + 1;
  // The spacing goes in first and pushes the rest along, so the switch follows at the next index.
  // On the first placement the rotation button is at 6, the spacing goes to 7 and the switch to 8,
  // before the track button.
  layout->insertSpacing(at, 3);
  layout->insertWidget(at + 1, v.mToggleOverlaysButton, 0, Qt::AlignVCenter);
  v.mToggleOverlaysButton->show();
}

void TrimOptionsViewController::toggleOverlaysClicked() { toggleOverlays(); }

void TrimOptionsViewController::toggleOverlays() {
  if (!mClipInfo || !mProjectInfo) return;
  Views_t& v = *mViews;
  // The button is checkable and has already flipped when its click arrives, so this is the new
  // state. The player's setter takes the opposite sense, hidden instead of shown.
  const bool shown = v.mToggleOverlaysButton->isChecked();
  mPlaybackController.setTelemetryOverlayHidden(!shown);
  mClipInfo->setShowAllOverlays(shown);
  v.mToggleOverlaysButton->setObjectName(shown ? "Controls_HideGauges_blue" : "Controls_HideGauges_gray");
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  if (ActionManager* manager = app ? app->actionManager() : nullptr) {
    if (shown) {
      manager->didUpdateProjectInfo(mProjectInfo, TrimText(L"action_show_overlay_undo"), TrimText(L"action_show_overlay_redo"));
    } else {
      manager->didUpdateProjectInfo(mProjectInfo, TrimText(L"action_hide_overlay_undo"), TrimText(L"action_hide_overlay_redo"));
    }
  }
}

// ---- Notes and the trim pop-up ----

void TrimOptionsViewController::showMoveSliderHint() {
  // Asked again here because the hint usually comes after a delay, in which the knob may have
  // moved to a place where trimming works.
  if (!mCanTrim) showTrimCalloutNote(TrimText(L"move_this_slider_to_choose_where_to_trim_or_split_this_clip"));
}

void TrimOptionsViewController::showTrimCalloutNote(const std::wstring& text) { showNote(text, nullptr, nullptr); }

void TrimOptionsViewController::showTrimUpdateNote(const std::wstring& text) {
  const base::graphics::Color_t background = TrimWhite(0.3);
  const base::graphics::Color_t textColor = TrimWhite(0.9);
  showNote(text, &background, &textColor);
}

std::wstring TrimOptionsViewController::noteText() const {
  // Empty once the note is closed, even though the label may still hold its last text.
  return noteIsOpen() && mViews->mTrimNoteText ? mViews->mTrimNoteText->text().toStdWString() : std::wstring();
}

bool TrimOptionsViewController::noteIsOpen() const {
  return mNoteController && mNoteController->isWindowLoaded() && mNoteController->window()->isVisible();
}

// Replaces any open note with a new one over the knob. A null color leaves the pop-up's own
// background or the label's own text color in place.
void TrimOptionsViewController::showNote(const std::wstring& text, const base::graphics::Color_t* background,
                                         const base::graphics::Color_t* textColor) {
  Views_t& v = *mViews;
  if (mNoteController) mNoteController->closeWithoutAnimation();
  mNoteController.reset();
  // A new note view each time: the pop-up owns its content.
  auto* note = new TrimKeyView_t(this, nullptr);
  note->setObjectName("TrimNoteView");
  auto* layout = new QHBoxLayout(note);
  layout->setContentsMargins(8, 4, 8, 4);
  auto* label = new QLabel(TrimQ(text), note);
  label->setWordWrap(true);
  label->setFixedWidth(220);
  layout->addWidget(label);
  const ak::Size_t measured = NSControlTalvexAdditions::optimalSizeHeightFlexible(label);
  // The note takes the trim pop-up's place over the knob (the same frame rule): at least
  // as wide and as high as the pop-up, so that no strip of its buttons shows along an edge.
  const double width = std::max(mTrimOptionsPopUpSize.width, measured.width + 16 + 10);
  const double height = std::max(mTrimOptionsPopUpSize.height, measured.height + 8);
  label->setAlignment((measured.height > 21 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
  note->resize(static_cast<int>(width), static_cast<int>(height));
  if (textColor) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(textColor->r, textColor->g, textColor->b, textColor->a));
    label->setPalette(palette);
  }
  v.mTrimNoteView = note;
  v.mTrimNoteText = label;
  const ak::Point_t point = calloutPoint();
  const ak::Rect_t frame = popUpFrameForCalloutPoint(point, ak::Size_t{width, height}, sliderAreaOnScreen());
  mNoteController = std::make_unique<GUIPopUpWindowController>(note, frame, point, v.view->window(), true);
  if (background) mNoteController->setBackgroundColor(*background);
  mNoteController->showWindowWithoutAnimation();
  // The scroll area of the pop-up fills its content's background; the bubble draws it.
  note->setAutoFillBackground(false);
  // With the focus on the note, a delete key pressed while it is open still reaches the panel.
  note->setFocus();
}

// The point on the screen where the pop-ups' tips go: the middle of the knob, 2 below its top
// edge. Screen coordinates here grow upward.
ak::Point_t TrimOptionsViewController::calloutPoint() const {
  QWidget* slider = mViews->mTrimSlider->view();
  const ak::Rect_t knob = mViews->mTrimSlider->knobRectForValue();
  // The knob in the slider's y-up space, then on the screen.
  const ak::Rect_t up = ak::MakeRect(knob.origin.x, slider->height() - knob.origin.y - knob.size.height, knob.size.width,
                                     knob.size.height);
  const ak::Rect_t screen = ak::ConvertWindowRectToScreen(slider->window(), ak::ConvertRectToWindow(slider, up));
  return ak::Point_t{screen.origin.x + screen.size.width / 2, screen.origin.y + screen.size.height - 2};
}

ak::Rect_t TrimOptionsViewController::sliderAreaOnScreen() const {
  // The scrubber's parent, not the whole window, is the area in which the pop-ups must stay.
  QWidget* superview = mViews->mTrimSlider->view()->parentWidget();
  return ak::ConvertWindowRectToScreen(superview->window(), ak::ConvertRectToWindow(superview, ak::Bounds(superview)));
}

// Centers the frame on the point, 10 above it, and keeps it 10 away from the sides of the bounds.
// With bounds from 0 to 600 and a width of 200, a point at 50 would start at -50 and is moved to
// 10; a point at 580 is moved to 390. If both sides are too close, the left one decides.
ak::Rect_t TrimOptionsViewController::popUpFrameForCalloutPoint(const ak::Point_t& point, const ak::Size_t& size,
                                                                 const ak::Rect_t& bounds) {
  ak::Rect_t frame = ak::MakeRect(point.x - size.width / 2, point.y + 10, size.width, size.height);
  // An area without width gives no sides to keep to, so the frame stays centered.
  if (bounds.size.width <= 0) return frame;
  if (frame.MinX() - bounds.MinX() < 10) {
    frame.origin.x = bounds.MinX() + 10;
  } else if (bounds.MaxX() - frame.MaxX() < 10) {
    frame.origin.x = bounds.MaxX() - 10 - size.width;
  }
  return frame;
}

// Called on first need from updateTrimPopUp, when the view is visible. The frame at 0, 0 is just a
// start; updateTrimPopUp sets the real place right after.
void TrimOptionsViewController::initTrimPopUp() {
  Views_t& v = *mViews;
  mTrimOptionsPopUpSize = ak::Size_t{static_cast<double>(v.mTrimOptionsView->width()),
                                     static_cast<double>(v.mTrimOptionsView->height())};
  mTrimOptionsPopUp = std::make_unique<GUIPopUpWindowController>(
      v.mTrimOptionsView, ak::MakeRect(0, 0, mTrimOptionsPopUpSize.width, mTrimOptionsPopUpSize.height),
      ak::Point_t{0, 0}, v.view->window(), false);
  // Keeps the keyboard focus in the panel when the pop-up appears, so the keys still work there.
  mTrimOptionsPopUp->setCanBecomeKeyWindow(false);
  mTrimOptionsPopUp->setBackgroundColor(TrimWhite(0.3));
}

// Creates, places and shows the trim pop-up as needed. It does nothing while the panel is hidden
// or has no clip, so callers may use it at any time.
void TrimOptionsViewController::updateTrimPopUp() {
  Views_t& v = *mViews;
  if (!v.view || !v.view->isVisible() || !mClipInfo) return;
  if (!mTrimOptionsPopUp) initTrimPopUp();
  const ak::Point_t point = calloutPoint();
  const ak::Rect_t frame = popUpFrameForCalloutPoint(point, mTrimOptionsPopUpSize, sliderAreaOnScreen());
  // The window moves only if the tip still falls within its width. Near an edge the frame is held
  // 10 inside: with a frame from 10 to 210 and the knob at 5, the window stays put and the tip
  // alone is updated.
  if (point.x > frame.MinX() && point.x < frame.MaxX()) mTrimOptionsPopUp->setWindowRect(frame);
  mTrimOptionsPopUp->setCalloutPoint(point);
  mTrimOptionsPopUp->updatePopUp();
  if (!mTrimOptionsPopUp->window()->isVisible()) mTrimOptionsPopUp->showWindowWithoutAnimation();
  v.mTrimOptionsView->setAutoFillBackground(false);
}

void TrimOptionsViewController::knobUpdated(GUIScrubber* scrubber) {
  // Compares the sender, so that a scrubber other than the trim slider does not move the pop-up.
  if (scrubber == mViews->mTrimSlider.get() && mClipInfo) updateTrimPopUp();
}
