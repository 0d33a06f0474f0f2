/*
 * Runs the side panel that links a GPS log to a clip's recording and the adjust mode that shifts
 * the log against the video or picks the activity start. updateForProjectInfo sets the target; a
 * mode is then chosen with setCurrentControlsView and opened by enterTrackAdjustMode, in that
 * order, because slider, track and title lookups depend on the current controls view. Alignment
 * edits go into the project as they happen, whereas start edits stay pending until
 * updateProjectWithStartPoint. Done reports the result as one undo step, and Cancel restores the
 * values saved on entry. Linking copies the log into the clip folder and passes it to the clips
 * sharing that recording.
 */
#include "CW_TrackEditViewController.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AK_Alert.h"
#include "AV_TimeRange.h"
#include "BASE_Chrono.h"
#include "BASE_Utf.h"
#include "CW_FrameDuration.h"
#include "CW_LapsWarning.h"
#include "CW_TrackEditViewControllerViews.h"
#include "GDB_InterpolatedTrackStats.h"
#include "HUD_WidgetDock.h"
#include "KAV_ClipTrackInfo.h"
#include "KAV_TrackOffset.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_track_edit_view_controller {

namespace fs = std::filesystem;

// The sliders show track seconds in milliseconds and the clip fraction in ten-thousandths.
constexpr double cTrackSliderScale = 1000.0;
// Qt sliders hold integers, so each position is scaled and rounded: 12.3456 s of track becomes
// 12346, and a clip fraction of 0.25 becomes 2500. The exact doubles are kept in separate members.
constexpr double cVideoSliderScale = 10000.0;
// A step of the track position, in seconds of track time.
constexpr double cTrackStep = 0.1;
// Playback stops while the playhead is this close to the clip's end.
constexpr double cClipEndMargin = 0.2;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& p0) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, p0);
}
QString QText(const wchar_t* key) { return QString::fromStdWString(Text(key)); }

std::string Narrow(const std::wstring& text) { return base::string::ToUtf8(text); }

// The one empty track that stands for "no track"; it lives until exit.
const gdb::Track_t& EmptyTrack() {
  // Allocated once and not deleted, so references handed out by adjustmentTrack and rawStatsTrack
  // stay valid even while other static objects are being destroyed.
  static const gdb::Track_t* const empty = new gdb::Track_t;
  return *empty;
}

// Seconds from b to a, when both are known.
bool SecondsBetween(const glo::Optional_t<glo::Time_t>& a, const glo::Optional_t<glo::Time_t>& b, double& seconds) {
  // On false the output is left untouched, so callers must either start it at a usable value or
  // test the result. The sign matters: a at 10:01:00 and b at 10:00:00 give +60, the reverse gives
  // -60.
  if (!a.IsKnown() || !b.IsKnown()) return false;
  seconds = (a.Value() - b.Value()).Seconds();
  return true;
}

// The result is a plain pointer that the caller doesn't own. It is null without a clip or without
// trimmed track info, and the methods below fetch it anew rather than keep it.
const gdb::Track_t* TrimmedTrack(const std::shared_ptr<ClipInfo>& clip) {
  if (!clip) return nullptr;
  const auto& info = clip->trimmedTrackInfo();
  return info ? info->mTrack : nullptr;
}

// Looked up on each use and possibly null, so callers test the pointer and carry on without undo
// recording when there is no manager.
ActionManager* Manager() { return cw::AppActionManager(); }

cw::TrimPanelIntf_t* TrimPanel() { return cw::EditPanels().trim; }

// Records are matched by the path of their info file and not by pointer, because clips may hold
// separate RawMovieInfo objects for one recording. Two null records don't count as the same.
bool SameRecord(const std::shared_ptr<RawMovieInfo>& a, const std::shared_ptr<RawMovieInfo>& b) {
  return a && b && a->infoPath() == b->infoPath();
}

// Whether a new or removed log of the record clears a user start of the activity in the
// project (the clips of the record lose theirs), a change of the project's own file.
bool LinkClearsUserStarts(const std::shared_ptr<ProjectInfo>& project, const std::shared_ptr<RawMovieInfo>& record) {
  // The answer depends on starts that rawMovieTrackLinkUpdated clears, so it has to be asked
  // before that method's loop over the clips. Afterwards it would come out false.
  if (!project) return false;
  for (const auto& clip : project->clips()) {
    if (clip && SameRecord(clip->rawMovieInfo(), record) && clip->rawStatsTrackStartTime()->IsKnown()) return true;
  }
  return false;
}

// The files one step of linking changes beside the record: the old log, and the project's
// file when the step clears user starts, so that an undo brings those back too and the
// saved project (which the export reads) keeps what the edit page shows.
ActionManager::Paths_t LinkStepFiles(const std::wstring& oldLog, const std::shared_ptr<ProjectInfo>& project,
                                     const std::shared_ptr<RawMovieInfo>& record) {
  // Either entry may be missing. With no earlier log and no user start to clear the list is empty,
  // and the callers then pass a null pointer in place of it.
  ActionManager::Paths_t files;
  if (!oldLog.empty()) files.push_back(oldLog);
  if (LinkClearsUserStarts(project, record)) files.push_back(project->infoPath());
  return files;
}

// The path extension exactly as it stands ("fit", "FIT", or empty).
std::wstring Extension(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  const size_t dot = path.find_last_of(L'.');
  // A dot before the last slash belongs to a folder name: "/clips.v2/track" has no extension,
  // while "/clips.v2/run.fit" gives "fit".
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
  return path.substr(dot + 1);
}

std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Copies the file at `source` to a new file beside `destination` (a hidden name made with
// O_EXCL); true with its path in `temporary`. Nothing is left behind on failure.
bool CopyToTemporaryBeside(const std::wstring& source, const std::wstring& destination, std::string& temporary) {
  // The copy is made in the destination's own folder so that the later rename stays within one
  // file system and replaces the name in a single step. A destination without a slash uses the
  // current folder.
  const std::string dest = Narrow(destination);
  const size_t slash = dest.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : dest.substr(0, slash);
  std::string pattern = folder + "/.track-link-XXXXXX";
  // mkstemp overwrites the six X characters in place, so from here on the pattern holds the real
  // path of the file that was created. It is what gets unlinked on failure and returned on
  // success.
  const int out = ::mkstemp(pattern.data());
  if (out < 0) return false;
  const int in = ::open(Narrow(source).c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = in >= 0;
  std::vector<char> buffer(1 << 16);
  while (ok) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    // A read interrupted by a signal is simply repeated. Zero bytes means the end of the source,
    // which counts as success, so an empty source yields an empty copy; a negative result is a
    // failure.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    // write may accept fewer bytes than it was given, so the rest is sent again from where it
    // stopped. With 65536 bytes read and 40000 written, the next call sends the remaining 25536.
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      ok = put > 0;
      if (ok) done += put;
    }
  }
  if (in >= 0) ::close(in);
  // The data is flushed to disk before the caller deletes the old log. The result of close is
  // checked as well, since some file systems report a failed write only there.
  if (ok) ok = ::fsync(out) == 0;
  if (::close(out) != 0) ok = false;
  if (!ok) {
    ::unlink(pattern.c_str());
    return false;
  }
  temporary = pattern;
  return true;
}

// Deletes the file when it lies directly in the folder; errors are ignored.
void RemoveInFolder(const std::wstring& path, const std::wstring& folder) {
  if (path.empty()) return;
  // Both paths are normalised as text before the comparison, so "/clips/a/../a/run.gpx" counts as
  // lying in "/clips/a". Files in subfolders don't match, and symbolic links are not resolved. A
  // log the user keeps elsewhere is therefore left alone.
  const fs::path file = fs::path(Narrow(path)).lexically_normal();
  if (file.parent_path() != fs::path(Narrow(folder)).lexically_normal()) {
    win::Log(L"The log " + path + L" lies outside its clip folder; it is not deleted");
    return;
  }
  // The error_code form doesn't throw, so removing a file that is already gone does no harm.
  // linkTrackFileAtPath relies on this when the old log and the destination are the same path.
  std::error_code error;
  fs::remove(file, error);
}

std::wstring ClipFolder(const std::shared_ptr<RawMovieInfo>& record) {
  const std::wstring info = record->infoPath();
  const size_t slash = info.find_last_of(L'/');
  return slash == std::wstring::npos ? std::wstring(L".") : info.substr(0, slash);
}

QPushButton* Button(const QString& title, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  // Keeps the Enter key from pressing the button when the panel sits inside a dialog.
  button->setAutoDefault(false);
  return button;
}

QSlider* Slider(QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  // With a range of 0 to 0 the slider can't move until a real maximum is set. For the track
  // sliders that happens in updateControlsView, once the length of the track is known.
  slider->setRange(0, 0);
  return slider;
}

}  // namespace cw_track_edit_view_controller

using namespace cw_track_edit_view_controller;

TrackEditViewController::TrackEditViewController(cw::EditPlaybackIntf_t& playbackController,
                                                 std::unique_ptr<cw::GpsLogChooserIntf_t> chooser)
    : mPlaybackController(playbackController), mSelectGpsLogViewCtlr(std::move(chooser)), mViews(new Views_t) {
  // Three widgets are made without a parent here: the panel itself, the view that covers the
  // timeline and the notice shown in place of the movie. The last two are handed to other parts of
  // the window, so the destructor deletes each of the three by itself.
  Views_t& v = *mViews;
  v.view = new QWidget;
  v.view->setObjectName("TrackEditView");
  auto* rootLayout = new QVBoxLayout(v.view);
  rootLayout->setContentsMargins(0, 0, 0, 0);
  v.mTrackEditViewContainer = new QWidget(v.view);
  rootLayout->addWidget(v.mTrackEditViewContainer);
  auto* editStack = new QStackedLayout(v.mTrackEditViewContainer);

  // The offer to add a log.
  v.mNoTrackLinkedView = new QWidget;
  {
    auto* layout = new QVBoxLayout(v.mNoTrackLinkedView);
    v.addGpsLogButton = Button(QText(L"add_gps"), v.mNoTrackLinkedView);
    v.addGpsLogButton->setIconSize(QSize(20, 20));
    layout->addWidget(v.addGpsLogButton);
    layout->addStretch(1);
  }
  // The log's actions.
  v.mTrackLinkedView = new QWidget;
  {
    auto* layout = new QVBoxLayout(v.mTrackLinkedView);
    v.trackLinkedViewTitle = new QLabel(QText(L"gps_track"), v.mTrackLinkedView);
    v.gpsSyncButton = Button(QText(L"gps_sync_ellipses"), v.mTrackLinkedView);
    v.gpsSyncButton->setToolTip(QText(L"gps_sync_tooltip"));
    v.activityStartTimeButton = Button(QText(L"activity_start_time_ellipses"), v.mTrackLinkedView);
    v.activityStartTimeButton->setToolTip(QText(L"activity_start_tooltip"));
    v.replaceGpsLogButton =
        Button(QString::fromStdWString(win::ResourceString(L"Common", L"replace", __FILE__, __LINE__)), v.mTrackLinkedView);
    v.replaceGpsLogButton->setToolTip(QText(L"replace_gps_tooltip"));
    v.removeGpsLogButton = Button(QText(L"remove"), v.mTrackLinkedView);
    v.removeGpsLogButton->setToolTip(QText(L"remove_gps_tooltip"));
    layout->addWidget(v.trackLinkedViewTitle);
    layout->addWidget(v.gpsSyncButton);
    layout->addWidget(v.activityStartTimeButton);
    auto* row = new QHBoxLayout;
    row->addWidget(v.replaceGpsLogButton);
    row->addWidget(v.removeGpsLogButton);
    layout->addLayout(row);
    layout->addStretch(1);
  }
  editStack->addWidget(v.mNoTrackLinkedView);
  editStack->addWidget(v.mTrackLinkedView);
  // Stays hidden until update() has a recording and can tell whether to offer adding a log or to
  // show the actions for an existing one.
  v.mTrackEditViewContainer->setVisible(false);

  // The view over the timeline in track adjust mode.
  v.mTrackRealignView = new QWidget;
  v.mTrackRealignView->setObjectName("TrackRealignView");
  {
    auto* layout = new QVBoxLayout(v.mTrackRealignView);
    auto* top = new QHBoxLayout;
    v.controlsViewTitle = new QLabel(QText(L"gps_sync"), v.mTrackRealignView);
    QFont font = v.controlsViewTitle->font();
    font.setBold(true);
    v.controlsViewTitle->setFont(font);
    v.controlsViewCancelButton = Button(QText(L"cancel"), v.mTrackRealignView);
    v.controlsViewDoneButton = Button(QText(L"done"), v.mTrackRealignView);
    top->addWidget(v.controlsViewTitle, 1);
    top->addWidget(v.controlsViewCancelButton);
    top->addWidget(v.controlsViewDoneButton);
    layout->addLayout(top);

    v.mControlsViewContainer = new QWidget(v.mTrackRealignView);
    auto* controlsStack = new QStackedLayout(v.mControlsViewContainer);
    // Pass 0 builds the alignment controls and pass 1 the activity start controls. They share a
    // layout but have separate sliders, so each mode keeps its own value and maximum.
    for (int mode = 0; mode < 2; ++mode) {
      auto* controls = new QWidget;
      auto* grid = new QVBoxLayout(controls);
      auto* row = new QHBoxLayout;
      v.decrementTrackButton[mode] = Button(QStringLiteral("◀"), controls);
      v.incrementTrackButton[mode] = Button(QStringLiteral("▶"), controls);
      QSlider* slider = Slider(controls);
      if (mode == 0) {
        v.mTrackAlignControlsView = controls;
        v.mAlignTrackSlider = slider;
        v.trackAlignStep1Title = new QLabel(QText(L"align_step_1"), controls);
        v.trackAlignStep2Title = new QLabel(QText(L"align_step_2"), controls);
        v.trackAlignStep1Title->setWordWrap(true);
        v.trackAlignStep2Title->setWordWrap(true);
        grid->addWidget(v.trackAlignStep1Title);
        grid->addWidget(v.trackAlignStep2Title);
      } else {
        v.mStartPointControlsView = controls;
        v.mStartPointTrackSlider = slider;
        v.activityStartTimeViewTitle = new QLabel(QText(L"distance_duration_alignment_message_title"), controls);
        v.activityStartTimeViewDescription = new QLabel(QText(L"distance_duration_alignment_message"), controls);
        v.activityStartTimeViewDescription->setWordWrap(true);
        grid->addWidget(v.activityStartTimeViewTitle);
        grid->addWidget(v.activityStartTimeViewDescription);
      }
      row->addWidget(v.decrementTrackButton[mode]);
      row->addWidget(slider, 1);
      row->addWidget(v.incrementTrackButton[mode]);
      grid->addLayout(row);
      controlsStack->addWidget(controls);
    }
    layout->addWidget(v.mControlsViewContainer);
    v.mControlsViewContainer->setVisible(false);

    // The video controls.
    auto* video = new QHBoxLayout;
    v.togglePlaybackButton = Button(QStringLiteral("▶"), v.mTrackRealignView);
    v.decrementVideoButton = Button(QStringLiteral("|◀"), v.mTrackRealignView);
    v.incrementVideoButton = Button(QStringLiteral("▶|"), v.mTrackRealignView);
    v.mVideoSlider = Slider(v.mTrackRealignView);
    // The video slider covers the fraction 0 to 1 of the clip whatever its length, so unlike the
    // track sliders its range is fixed.
    v.mVideoSlider->setRange(0, static_cast<int>(cVideoSliderScale));
    video->addWidget(v.togglePlaybackButton);
    video->addWidget(v.decrementVideoButton);
    video->addWidget(v.mVideoSlider, 1);
    video->addWidget(v.incrementVideoButton);
    layout->addLayout(video);
  }

  // Shown in place of the movie while the start point lies outside the clip.
  v.mBeyondClipBoundsView = new QWidget;
  {
    auto* layout = new QVBoxLayout(v.mBeyondClipBoundsView);
    v.mBeyondClipBoundsTextField = new QLabel(v.mBeyondClipBoundsView);
    v.mBeyondClipBoundsTextField->setAlignment(Qt::AlignCenter);
    v.mBeyondClipBoundsTextField->setWordWrap(true);
    layout->addWidget(v.mBeyondClipBoundsTextField);
  }

  // Each control sends its action.
  QObject::connect(v.addGpsLogButton, &QPushButton::clicked, [this] { linkTrackFileClicked(); });
  QObject::connect(v.gpsSyncButton, &QPushButton::clicked, [this] { gpsSyncClicked(); });
  QObject::connect(v.activityStartTimeButton, &QPushButton::clicked, [this] { activityStartTimeClicked(); });
  QObject::connect(v.replaceGpsLogButton, &QPushButton::clicked, [this] { replaceTrackLinkClicked(); });
  QObject::connect(v.removeGpsLogButton, &QPushButton::clicked, [this] { removeTrackLinkClicked(); });
  QObject::connect(v.controlsViewCancelButton, &QPushButton::clicked, [this] { trackRealignCancelClicked(); });
  QObject::connect(v.controlsViewDoneButton, &QPushButton::clicked, [this] { trackRealignDoneClicked(); });
  QObject::connect(v.togglePlaybackButton, &QPushButton::clicked, [this] { togglePlaybackClicked(); });
  QObject::connect(v.incrementVideoButton, &QPushButton::clicked, [this] { incrementVideo(); });
  QObject::connect(v.decrementVideoButton, &QPushButton::clicked, [this] { decrementVideo(); });
  for (int mode = 0; mode < 2; ++mode) {
    QObject::connect(v.incrementTrackButton[mode], &QPushButton::clicked, [this] { incrementTrack(); });
    QObject::connect(v.decrementTrackButton[mode], &QPushButton::clicked, [this] { decrementTrack(); });
  }
  // The stored value is set before the action runs because trackSliderChanged reads the member and
  // not the widget. Moves made by this class block the slider's signals, so this handler answers
  // to the user's moves and not to those.
  QObject::connect(v.mAlignTrackSlider, &QSlider::valueChanged, [this](int value) {
    mAlignSliderValue = value / cTrackSliderScale;
    trackSliderChanged();
  });
  QObject::connect(v.mStartPointTrackSlider, &QSlider::valueChanged, [this](int value) {
    mStartPointSliderValue = value / cTrackSliderScale;
    trackSliderChanged();
  });
  // Same order as for the track sliders: a slider at 2500 stores 0.25 first, then
  // videoSliderChanged passes that fraction to the trim panel.
  QObject::connect(v.mVideoSlider, &QSlider::valueChanged, [this](int value) {
    mVideoSliderValue = value / cVideoSliderScale;
    videoSliderChanged();
  });
}

// The button and slider handlers capture this, so the widgets must go together with the
// controller. Deleting the three top widgets also deletes their children and ends those
// connections.
TrackEditViewController::~TrackEditViewController() {
  delete mViews->mTrackRealignView.data();
  delete mViews->mBeyondClipBoundsView.data();
  delete mViews->view.data();
}

QWidget* TrackEditViewController::view() const { return mViews->view; }

// ---- Retargeting and the log state ----

void TrackEditViewController::updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project,
                                                   const std::shared_ptr<ClipInfo>& clip) {
  // Retargeting is refused in adjust mode. The offset and start saved for Cancel belong to the
  // current clip, and a switch would write them into another one.
  if (mIsAdjustViewActive) return;
  mProjectInfo = project;
  mClipInfo = clip;
  mRawMovieInfo = clip ? clip->rawMovieInfo() : nullptr;
  // The cached raw stats track belongs to the previous clip, so it is dropped before update() can
  // use it.
  mRawStatsTrack.reset();
  update();
}

// `held` is the caller's member and records what the container shows. The view must already be a
// page of the container's stacked layout. A null view hides the container and leaves the stack's
// page as it was.
void TrackEditViewController::replaceSubview(QWidget* container, QWidget*& held, QWidget* view) {
  held = view;
  if (view) static_cast<QStackedLayout*>(container->layout())->setCurrentWidget(view);
  container->setVisible(view != nullptr);
}

void TrackEditViewController::update() {
  // Without a recording the panel keeps showing what it showed before.
  if (!mRawMovieInfo) return;
  const gdb::Track_t* track = mRawMovieInfo->track();
  QWidget* chosen = (!track || track->empty()) ? mViews->mNoTrackLinkedView : mViews->mTrackLinkedView;
  replaceSubview(mViews->mTrackEditViewContainer, mTrackEditSubview, chosen);
  updateControlsView();
}

// ---- Modes and sliders ----

void TrackEditViewController::setCurrentControlsView(QWidget* view) {
  if (view == mViews->mTrackAlignControlsView) {
    mViews->controlsViewTitle->setText(QText(L"gps_sync"));
  } else if (view == mViews->mStartPointControlsView) {
    mViews->controlsViewTitle->setText(QText(L"activity_start_time"));
  }
  // Only the choice is stored here. The page changes in updateControlsView, which compares this
  // member with mControlsSubview to notice that the activity start mode is being left.
  mCurrentControlsView = view;
}

QWidget* TrackEditViewController::currentTrackSlider() const {
  if (mCurrentControlsView == mViews->mTrackAlignControlsView) return mViews->mAlignTrackSlider;
  if (mCurrentControlsView == mViews->mStartPointControlsView) return mViews->mStartPointTrackSlider;
  return nullptr;
}

// Reads the stored double and not the widget, which would return the value rounded to a
// millisecond and limited to the slider's range. Outside both modes it gives 0.
double TrackEditViewController::trackSliderValue() const {
  if (mCurrentControlsView == mViews->mTrackAlignControlsView) return mAlignSliderValue;
  if (mCurrentControlsView == mViews->mStartPointControlsView) return mStartPointSliderValue;
  return 0;
}

void TrackEditViewController::setTrackSliderValue(double value) {
  double* stored = nullptr;
  QSlider* slider = nullptr;
  if (mCurrentControlsView == mViews->mTrackAlignControlsView) {
    stored = &mAlignSliderValue, slider = mViews->mAlignTrackSlider;
  } else if (mCurrentControlsView == mViews->mStartPointControlsView) {
    stored = &mStartPointSliderValue, slider = mViews->mStartPointTrackSlider;
  } else {
    return;
  }
  *stored = value;
  // Without the blocker the move would come back through valueChanged, replace the exact value
  // with the rounded one and run trackSliderChanged, which in alignment mode calls this method
  // again. A value that isn't finite is stored but doesn't move the slider.
  const QSignalBlocker block(slider);
  if (std::isfinite(value)) slider->setValue(static_cast<int>(std::lround(value * cTrackSliderScale)));
}

double TrackEditViewController::trackSliderMaxValue() const {
  if (mCurrentControlsView == mViews->mTrackAlignControlsView) return mAlignSliderMax;
  if (mCurrentControlsView == mViews->mStartPointControlsView) return mStartPointSliderMax;
  return 0;
}

void TrackEditViewController::setTrackSliderMaxValue(double value) {
  QSlider* slider = nullptr;
  if (mCurrentControlsView == mViews->mTrackAlignControlsView) {
    mAlignSliderMax = value, slider = mViews->mAlignTrackSlider;
  } else if (mCurrentControlsView == mViews->mStartPointControlsView) {
    mStartPointSliderMax = value, slider = mViews->mStartPointTrackSlider;
  } else {
    return;
  }
  // Lowering the maximum can also move the slider's position, which must not count as a move by
  // the user.
  const QSignalBlocker block(slider);
  // The bound keeps the scaled value inside a 32-bit int: 2e9 steps are 2,000,000 s, about 23 days
  // of track. For a longer, negative or non-finite length the slider keeps its earlier maximum,
  // though the member takes the new value.
  if (std::isfinite(value) && value >= 0 && value * cTrackSliderScale < 2e9) {
    slider->setMaximum(static_cast<int>(std::lround(value * cTrackSliderScale)));
  }
}

void TrackEditViewController::updateVideoSliderPercentage(double fraction) {
  mVideoSliderValue = fraction;
  // Blocked so that following the playhead doesn't send a new clip position back to the trim
  // panel.
  const QSignalBlocker block(mViews->mVideoSlider);
  if (std::isfinite(fraction)) mViews->mVideoSlider->setValue(static_cast<int>(std::lround(fraction * cVideoSliderScale)));
}

void TrackEditViewController::updateControlsView() {
  Views_t& v = *mViews;
  // Leaving the activity start for another mode commits a pending start point.
  if (mControlsSubview == v.mStartPointControlsView && mCurrentControlsView != v.mStartPointControlsView) {
    updateProjectWithStartPoint();
  }
  // Comes after the check above because it overwrites mControlsSubview, the only record of which
  // mode was on screen until now.
  if (mCurrentControlsView) replaceSubview(v.mControlsViewContainer, mControlsSubview, mCurrentControlsView);

  cw::TrimPanelIntf_t* trim = TrimPanel();
  // The rest concerns adjust mode alone. update() also calls this method while the panel merely
  // follows the selected clip, and it must then leave the map and the movie alone. It is why
  // enterTrackAdjustMode sets the trim panel's flag first.
  if (!trim || !trim->isAdjustingTrack()) return;
  const gdb::Track_t& track = adjustmentTrack();
  double span = 0;
  if (SecondsBetween(track.EndTime(), track.StartTime(), span)) setTrackSliderMaxValue(span);
  cw::MapViewIntf_t* map = mPlaybackController.mapViewController();
  if (map) map->updateForTrack(&track);

  // Stays true in alignment mode, and also when a start time is unknown, so the movie remains
  // visible unless the activity start is known to lie outside the clip.
  bool inClip = true;
  if (mCurrentControlsView == v.mStartPointControlsView && mProjectInfo && mClipInfo) {
    const double s = mProjectInfo->rawStatsTrackStartTimeForClip(mClipInfo);
    setTrackSliderValue(s);
    updateTrackPosForTrackSeconds(s);
    const gdb::Track_t* trimmed = TrimmedTrack(mClipInfo);
    if (rawStatsTrack().StartTime().IsKnown() && trimmed && trimmed->StartTime().IsKnown()) {
      inClip = offsetIntoRawTrackIsInClip(s);
    } else {
      win::Log(L"WARNING -[TrackEditViewController updateControlsView]: Attempted to edit start time for clip with "
               L"track with no start time.  Track alignment will not work as expected.");
    }
  }
  if (mClipInfo && map) map->displayTrackSegment(TrimmedTrack(mClipInfo));
  if (inClip) {
    mPlaybackController.setMovieTime(mPlaybackController.playerCurrentTime());
    mPlaybackController.setPrimaryView(nullptr);
  } else {
    v.mBeyondClipBoundsTextField->setText(QString::fromStdWString(beyondClipBoundsStringForRawTrackOffset(trackSliderValue())));
    mPlaybackController.setPrimaryView(v.mBeyondClipBoundsView);
  }
}

// Needs both conditions because mCurrentControlsView keeps its value after adjust mode has ended.
bool TrackEditViewController::isSettingStartPoint() const {
  return mRealignViewShown && mCurrentControlsView == mViews->mStartPointControlsView;
}

void TrackEditViewController::setTogglePlaybackButtonState(int state) {
  mViews->togglePlaybackButton->setText(state ? QStringLiteral("||") : QStringLiteral("▶"));
}

// ---- Track adjust mode ----

void TrackEditViewController::enterTrackAdjustMode() {
  // The controls view must be chosen before this call: adjustmentTrack and updateControlsView go
  // by it. The journal state set to false here is set to true again in commitTrackRealign or when
  // exitTrackAdjustMode finishes.
  if (ActionManager* manager = Manager()) manager->updateUndoJournalState(false);
  mIsAdjustViewActive = true;
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  if (app) {
    app->setAppIsModal(true);
    app->setBottomViewEnabled(false);
  }
  mPlaybackController.beginSplitMovieAndMapEvenly();
  if (cw::TrimPanelIntf_t* trim = TrimPanel()) trim->setIsAdjustingTrack(true);
  if (app) app->setRemoveFromVideoEnabled(false);
  if (mPlaybackController.isPlaying()) mPlaybackController.togglePlayback();
  if (cw::MapViewIntf_t* map = mPlaybackController.mapViewController()) map->updateForTrack(&adjustmentTrack());
  // The values that Cancel restores are taken before videoSliderChanged and updateControlsView
  // run, because the latter may commit a pending start point. The start is copied by value, so
  // later edits to the project don't reach it.
  mPreviousTrackOffsetValue = mRawMovieInfo ? mRawMovieInfo->trackTimeOffset().value_or(0.0) : 0.0;
  mPreviousStartTimeValue = (mProjectInfo && mClipInfo) ? *mProjectInfo->rawStatsTrackUserStartTimeForClip(mClipInfo)
                                                        : glo::Optional_t<double>();
  videoSliderChanged();
  updateControlsView();
  mRealignViewShown = true;
  if (app) app->animateViewCoveringTimeline(mViews->mTrackRealignView);
}

void TrackEditViewController::exitTrackAdjustMode() {
  if (cw::TrimPanelIntf_t* trim = TrimPanel()) trim->setIsAdjustingTrack(false);
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  if (app) app->setRemoveFromVideoEnabled(true);
  mRawStatsTrack.reset();
  mPlaybackController.setPrimaryView(nullptr);
  mPlaybackController.endSplitMovieAndMapEvenly();
  std::weak_ptr<int> alive = mAlive;
  // Runs once the covering view has gone, or at once when there is no application delegate. Until
  // then mIsAdjustViewActive stays true and updateForProjectInfo ignores new targets. The weak
  // pointer covers a controller that is destroyed during the animation.
  auto finished = [this, alive] {
    if (alive.expired()) return;
    if (cw::AppDelegateIntf_t* delegate = cw::AppDelegate()) {
      delegate->setAppIsModal(false);
      delegate->setBottomViewEnabled(true);
    }
    mIsAdjustViewActive = false;
    mRealignViewShown = false;
    if (ActionManager* manager = Manager()) manager->updateUndoJournalState(true);
  };
  if (app) {
    app->animateViewUncoveringTimeline(mViews->mTrackRealignView, finished);
  } else {
    finished();
  }
}

void TrackEditViewController::revertTrackRealignChanges() {
  // Dropped first so that a later updateControlsView doesn't commit the start the user has just
  // cancelled.
  mHasStartPointChanges = false;
  updateProjectClipsWithTrackTimeOffset(mPreviousTrackOffsetValue);
  if (mRawMovieInfo) mRawMovieInfo->setTrackTimeOffset(mPreviousTrackOffsetValue);
  mPlaybackController.updateTrackPositionForCurrentMovieTime();
  if (mProjectInfo && mClipInfo) {
    // The saved start is written back even when it is unknown, so that a clip without a user start
    // doesn't keep the one tried in adjust mode.
    mProjectInfo->setRawStartTimeForStatsTrack(mProjectInfo->statsTrackForClip(mClipInfo), &mPreviousStartTimeValue);
  }
  if (cw::MovieViewIntf_t* movieView = mPlaybackController.movieView(); movieView && mProjectInfo) {
    movieView->updateWithTrack(mProjectInfo->backgroundTrack());
  }
  mPlaybackController.statsTracksChanged();
}

void TrackEditViewController::trackRealignCancelClicked() {
  revertTrackRealignChanges();
  exitTrackAdjustMode();
}

void TrackEditViewController::trackRealignDoneClicked() {
  // Alignment needs no further work on Done, because each slider move has already written the
  // offset into the recording and its clips. Only the activity start can still be pending.
  if (mCurrentControlsView != mViews->mStartPointControlsView) {
    commitTrackRealign();
    return;
  }
  // Set even if the slider wasn't moved: pressing Done counts as confirming the start that is
  // shown.
  if (mProjectInfo) mProjectInfo->setDidSetActivityStart(true);
  updateProjectWithStartPoint();
  if (!mProjectInfo || mProjectInfo->hasLapsData()) {
    commitTrackRealign();
    return;
  }
  // Reached only when the project has no laps data. If lap widgets are on the dock, the warning
  // comes first and the commit waits until it is closed, whichever way that happens; adjust mode
  // stays open meanwhile.
  const auto& dock = mProjectInfo->widgetDock();
  if (dock && dock->HasLapWidgets()) {
    auto alert = ak::Alert_t::Make();
    alert->setMessageText(app::MessageForLapsDataStartTimeWarning(true));
    alert->addButtonWithTitle(win::ResourceString(L"crl", L"IDS_CRL_OK", __FILE__, __LINE__));
    cw::AppDelegateIntf_t* app = cw::AppDelegate();
    std::weak_ptr<int> alive = mAlive;
    alert->beginSheetModalForWidget(app ? app->mainWindow() : nullptr, [this, alive](long) {
      if (!alive.expired()) commitTrackRealign();
    });
    return;
  }
  commitTrackRealign();
}

void TrackEditViewController::commitTrackRealign() {
  ActionManager* manager = Manager();
  if (manager) {
    // Set back to true before the changes are reported. The edits made during adjust mode reach
    // the manager only here, so a whole session of slider moves becomes one undo step.
    manager->updateUndoJournalState(true);
    if (mProjectInfo) {
      ActionManager::Paths_t others;
      // The offset is stored with the recording and the start with the project, so the recording's
      // file is listed with the project's step and one undo covers both.
      if (mRawMovieInfo) others.push_back(mRawMovieInfo->infoPath());
      manager->didUpdateProjectInfo(mProjectInfo, &others, Text(L"action_gps_log_change_undo"),
                                    Text(L"action_gps_log_change_redo"));
    }
    if (mRawMovieInfo) manager->didUpdateRawMovieInfo(mRawMovieInfo);
  }
  exitTrackAdjustMode();
  mPlaybackController.statsTracksChanged();
  usg::AnalyticsCollector().RecordUsageData(L"track_realign_done");
}

// ---- Following playback ----

void TrackEditViewController::updateForCurrentClipTime(av::Time_t clipTime) {
  if (!mRawMovieInfo) return;
  // Turns a time within the clip into a position on the log. With clip time 4 s, clip start 10 s,
  // playback rate 2, recorded rate 1 and offset 5 s, the result is 14 × 2 + 5 = 33 s.
  // updateTrackTimeOffsetForCurrentMovieTime is the inverse.
  const double t = av::GetSeconds(mClipInfo ? av::Add(clipTime, mClipInfo->startTime()) : clipTime);
  if (std::isnan(t)) return;
  double x = t * mRawMovieInfo->recordedRate();
  if (mClipInfo) x *= mClipInfo->playbackRate();
  x += mRawMovieInfo->trackTimeOffset().value_or(0.0);
  if (mCurrentControlsView == mViews->mStartPointControlsView) {
    double shift = 0;
    // The start slider counts from the beginning of the raw stats track and not of this
    // recording's log. If the log begins 60 s after that track, 33 s on the log becomes 93 s on
    // the slider.
    if (SecondsBetween(mRawMovieInfo->track()->StartTime(), rawStatsTrack().StartTime(), shift)) x += shift;
  }
  setTrackSliderValue(x);
}

void TrackEditViewController::updateForPlaybackTime(av::Time_t movieTime) {
  if (!mClipInfo || !mIsAdjustViewActive || !mPlaybackController.isPlaying()) return;
  // Looks 0.2 s ahead so that playback stops before it runs into the next clip. For a clip ending
  // at 30.0 s, a playhead at 29.85 s gives 30.05 s, which is outside, so playback stops and the
  // playhead goes one frame duration before the end.
  const av::Time_t ahead = av::Add(movieTime, av::Time_t::MakeWithSeconds(cClipEndMargin, 1000000000));
  if (av::ContainsTime(mClipInfo->timeRangeInMovie(), ahead)) return;
  mPlaybackController.togglePlayback();
  const double rate = mRawMovieInfo ? mRawMovieInfo->playbackFrameRate() : 0.0;
  mPlaybackController.setMovieTime(av::Subtract(mClipInfo->endTimeInMovie(), app::FrameDuration(rate)));
}

// ---- GPS sync ----

const gdb::Track_t& TrackEditViewController::adjustmentTrack() {
  // Alignment works on the recording's own log, the activity start on the project's raw stats
  // track. The empty track stands in when there is none, so callers get a valid reference but must
  // expect unknown start and end times.
  if (mCurrentControlsView == mViews->mTrackAlignControlsView) {
    const gdb::Track_t* track = mRawMovieInfo ? mRawMovieInfo->track() : nullptr;
    return track ? *track : EmptyTrack();
  }
  if (mCurrentControlsView == mViews->mStartPointControlsView) return rawStatsTrack();
  return EmptyTrack();
}

void TrackEditViewController::gpsSyncClicked() {
  const gdb::Track_t* track = mRawMovieInfo ? mRawMovieInfo->track() : nullptr;
  // Syncing a log that already fits could only make it worse, so the user is asked first. Only the
  // second button, continue, goes on; any other answer leaves everything unchanged.
  if (track && kav::IsTrackPerfectlyAligned(*track, mRawMovieInfo->trackTimeOffset().value_or(0.0))) {
    auto alert = ak::Alert_t::Make();
    alert->setMessageText(Text(L"gps_sync_not_needed"));
    alert->addButtonWithTitle(Text(L"cancel"));
    alert->addButtonWithTitle(Text(L"continue"));
    std::weak_ptr<int> alive = mAlive;
    alert->beginSheetModalForWidget(mViews->view ? mViews->view->window() : nullptr, [this, alive](long code) {
      if (!alive.expired() && code == ak::kAlertSecondButtonReturn) startGpsSync();
    });
    return;
  }
  startGpsSync();
}

void TrackEditViewController::startGpsSync() {
  setCurrentControlsView(mViews->mTrackAlignControlsView);
  enterTrackAdjustMode();
}

void TrackEditViewController::updateTrackTimeOffsetForCurrentMovieTime(double trackSeconds) {
  if (!mClipInfo || !mRawMovieInfo) return;
  // Finds the offset that puts the given log position under the playhead. With the playhead at 24
  // s, the clip placed at 20 s and starting at 10 s, m is 14 s; at playback rate 2 and recorded
  // rate 1 it is 28 s, so log second 33 gives an offset of 5 s.
  double m = av::GetSeconds(mPlaybackController.playerCurrentTime()) - av::GetSeconds(mClipInfo->timeRangeInMovie().start) +
             av::GetSeconds(mClipInfo->startTime());
  m *= mClipInfo->playbackRate() * mRawMovieInfo->recordedRate();
  const double offset = trackSeconds - m;
  // The clips may hold their own copies of the record, so they are updated as well as
  // mRawMovieInfo. Both must be done before the track position is refreshed, or it would be
  // computed with the old offset.
  updateProjectClipsWithTrackTimeOffset(offset);
  mRawMovieInfo->setTrackTimeOffset(offset);
  mPlaybackController.updateTrackPositionForCurrentMovieTime();
  setTrackSliderValue(trackSeconds);
}

void TrackEditViewController::updateProjectClipsWithTrackTimeOffset(std::optional<double> offset) {
  if (!mProjectInfo) return;
  mProjectInfo->flushTrack();
  for (const auto& clip : mProjectInfo->clips()) {
    if (!clip || !SameRecord(clip->rawMovieInfo(), mRawMovieInfo)) continue;
    // The clip's track was derived with the old offset, so it is flushed along with the project's
    // track.
    clip->flushTrack();
    clip->rawMovieInfo()->setTrackTimeOffset(offset);
  }
}

void TrackEditViewController::updateTrackTimeOffsetWithRealignDelta(double delta) {
  if (!mRawMovieInfo) return;
  // The step is held between 0 and the length of the track. With a maximum of 100 s, a step of 0.1
  // from 99.95 gives 100, and a step back from 0.05 gives 0.
  double a = trackSliderValue() + delta;
  if (a > trackSliderMaxValue()) {
    a = trackSliderMaxValue();
  } else if (a < 0) {
    a = 0;
  }
  // Exactly equal: a step at a bound changes nothing (a NaN always differs).
  if (a != mAlignSliderValue) updateTrackTimeOffsetForCurrentMovieTime(a);
}

void TrackEditViewController::trackSliderChanged() {
  if (mCurrentControlsView == mViews->mTrackAlignControlsView) {
    // An alignment move takes effect in the project at once. A start move only shows the new
    // position and marks it as pending; updateProjectWithStartPoint writes it later.
    updateTrackTimeOffsetForCurrentMovieTime(mAlignSliderValue);
  } else if (mCurrentControlsView == mViews->mStartPointControlsView) {
    updateTrackPosForTrackSeconds(mStartPointSliderValue);
    mHasStartPointChanges = true;
  }
}

void TrackEditViewController::incrementTrack() {
  // For the activity start the value is stored first and then handled like a slider move. The
  // alignment branch goes through the method that limits the step to the track.
  if (mCurrentControlsView == mViews->mStartPointControlsView) {
    setTrackSliderValue(trackSliderValue() + cTrackStep);
    trackSliderChanged();
  } else {
    updateTrackTimeOffsetWithRealignDelta(cTrackStep);
  }
}

void TrackEditViewController::decrementTrack() {
  if (mCurrentControlsView == mViews->mStartPointControlsView) {
    setTrackSliderValue(trackSliderValue() - cTrackStep);
    trackSliderChanged();
  } else {
    updateTrackTimeOffsetWithRealignDelta(-cTrackStep);
  }
}

void TrackEditViewController::incrementVideo() {
  if (cw::TrimPanelIntf_t* trim = TrimPanel()) trim->incrementClip();
}

void TrackEditViewController::decrementVideo() {
  if (cw::TrimPanelIntf_t* trim = TrimPanel()) trim->decrementClip();
}

void TrackEditViewController::videoSliderChanged() {
  if (cw::TrimPanelIntf_t* trim = TrimPanel()) trim->setClipPercentage(mVideoSliderValue);
}

void TrackEditViewController::togglePlaybackClicked() { mPlaybackController.togglePlayback(); }

// ---- Positions on the adjustment track ----

void TrackEditViewController::updateTrackPosForTrackSeconds(double seconds) {
  const gdb::Track_t& track = adjustmentTrack();
  // Both iterators begin at end(), so if no surrounding points are filled in,
  // updateTrackPositionWithPrevTrackIterator sees end() and changes nothing.
  gdb::Track_t::const_iterator before = track.end();
  gdb::Track_t::const_iterator after = track.end();
  float fraction = 0;
  track.PointsSurroundingTimeOffset(glo::TimeSpan_t(seconds), before, after, fraction);
  updateTrackPositionWithPrevTrackIterator(before, after, fraction);
}

void TrackEditViewController::updateTrackPositionWithPrevTrackIndex(size_t prevIndex, size_t nextIndex,
                                                                     double percentage) {
  const gdb::Track_t& track = adjustmentTrack();
  const size_t count = gdb::Track_t::distance(track.begin(), track.end());
  // A position needs two points to interpolate between, and both indexes must lie on the track.
  // The iterators are then advanced one step at a time from the beginning, so the cost grows with
  // the index.
  if (count <= 1 || prevIndex >= count || nextIndex >= count) return;
  auto prev = track.begin();
  for (size_t i = 0; i < prevIndex; ++i) ++prev;
  auto next = track.begin();
  for (size_t i = 0; i < nextIndex; ++i) ++next;
  updateTrackPositionWithPrevTrackIterator(prev, next, static_cast<float>(percentage));
}

void TrackEditViewController::updateTrackPositionWithTrackIndex(size_t index) {
  const gdb::Track_t& track = adjustmentTrack();
  const size_t count = gdb::Track_t::distance(track.begin(), track.end());
  if (count <= 1 || index >= count) return;
  // The last point has no successor, so it is expressed as the far end of the last segment. With 5
  // points, index 2 becomes the pair 2 and 3 at 0, and index 4 becomes 3 and 4 at 1. The count
  // check above guarantees that index - 1 exists.
  if (index + 1 < count) {
    updateTrackPositionWithPrevTrackIndex(index, index + 1, 0);
  } else {
    updateTrackPositionWithPrevTrackIndex(index - 1, index, 1);
  }
}

void TrackEditViewController::updateTrackPositionWithPrevTrackIterator(gdb::Track_t::const_iterator prev,
                                                                       gdb::Track_t::const_iterator next,
                                                                       float percentage) {
  const gdb::Track_t& track = adjustmentTrack();
  const gdb::Track_t* trimmed = TrimmedTrack(mClipInfo);
  // Without known start times on both the adjustment track and the clip's trimmed track, a track
  // time can't be related to the movie, so nothing moves.
  if (!mRawMovieInfo || prev == track.end() || next == track.end() || !track.StartTime().IsKnown() || !mClipInfo ||
      !trimmed || !trimmed->StartTime().IsKnown()) {
    return;
  }
  const double reference = mProjectInfo ? mProjectInfo->trimmedStatsTrackStartTimeForClip(mClipInfo) : 0.0;
  const gdb::InterpolatedTrackStats_t stats =
      gdb::InterpolatedTrackStats(track, prev, next, percentage, glo::TimeSpan_t(reference));
  if (!stats.Time.IsKnown()) return;
  const double time = stats.Time.Value();
  // stats.Time is an absolute time, while the sliders and offsets count from the start of the
  // track. A point at 1115 s on a track starting at 1000 s gives s = 115.
  const double s = time - static_cast<double>(track.StartTime().Value().Seconds());
  if (mCurrentControlsView == mViews->mTrackAlignControlsView) {
    updateTrackTimeOffsetForCurrentMovieTime(s);
    mPlaybackController.setPrimaryView(nullptr);
    return;
  }
  if (mCurrentControlsView != mViews->mStartPointControlsView) return;
  if (offsetIntoRawTrackIsInClip(s)) {
    // Time since the clip's part of the track began is divided by both rates to get movie time.
    // For a point at 1115 s, a trimmed start of 1100 s, a start offset of 0 and a combined rate of
    // 2, the playhead goes 7.5 s past the clip's midOverlapStartTimeInMovie.
    double t = time - static_cast<double>(trimmed->StartTime().Value().Seconds()) - mClipInfo->trimmedTrackInfo()->mTrackStartOffset;
    t /= mClipInfo->playbackRate() * mRawMovieInfo->recordedRate();
    mPlaybackController.setMovieTime(
        av::Add(mClipInfo->midOverlapStartTimeInMovie(), av::Time_t::MakeWithSeconds(t, 1000000000)));
    mPlaybackController.setPrimaryView(nullptr);
  } else {
    // No movie frame belongs to this point, so the playhead stays put. The map marker and the
    // slider are set directly, and a notice telling how far outside the clip the point lies
    // replaces the movie.
    if (cw::MapViewIntf_t* map = mPlaybackController.mapViewController()) map->updateTrackPosition(stats.Position);
    setTrackSliderValue(s);
    mViews->mBeyondClipBoundsTextField->setText(QString::fromStdWString(beyondClipBoundsStringForRawTrackOffset(s)));
    mPlaybackController.setPrimaryView(mViews->mBeyondClipBoundsView);
  }
}

// ---- Activity start ----

const gdb::Track_t& TrackEditViewController::rawStatsTrack() {
  // Kept after the first request and dropped on retargeting and on leaving adjust mode. A missing
  // track is not remembered, so the project is asked again next time.
  if (mRawStatsTrack) return *mRawStatsTrack;
  if (mProjectInfo && mClipInfo) {
    mRawStatsTrack = mProjectInfo->rawStatsTrackForClip(mClipInfo);
    if (mRawStatsTrack) return *mRawStatsTrack;
  }
  return EmptyTrack();
}

void TrackEditViewController::activityStartTimeClicked() {
  setCurrentControlsView(mViews->mStartPointControlsView);
  enterTrackAdjustMode();
}

void TrackEditViewController::enterStartTimeAdjustModeForProject(const std::shared_ptr<ProjectInfo>& project,
                                                                  const std::shared_ptr<ClipInfo>& clip) {
  if (!project || !clip) {
    win::Log(L"WARNING -[TrackEditViewController enterStartTimeAdjustModeForProject:clip:] ProjectInfo or ClipInfo "
             L"is nil");
    return;
  }
  // Retargeting comes before the mode is entered, because entry saves the clip's present offset
  // and start for Cancel.
  updateForProjectInfo(project, clip);
  setCurrentControlsView(mViews->mStartPointControlsView);
  enterTrackAdjustMode();
}

double TrackEditViewController::rawTrackOffsetRelativeToClipBounds(double rawTrackSeconds) {
  if (!mClipInfo || !mRawMovieInfo) return 0;
  const gdb::Track_t* trimmed = TrimmedTrack(mClipInfo);
  double into = 0;
  if (!trimmed || !SecondsBetween(trimmed->StartTime(), adjustmentTrack().StartTime(), into)) return 0;
  // Gives the distance in seconds from the part of the track that the clip covers: negative before
  // it, positive after it, 0 inside. If that part begins at 100 s with no start offset and covers
  // 30 s, then 90 gives -10, 115 gives 0 and 140 gives 10. Both bounds count as inside.
  const double r = rawTrackSeconds - into - mClipInfo->trimmedTrackInfo()->mTrackStartOffset;
  const double covered = av::GetSeconds(mClipInfo->originalTrimmedDuration()) * mRawMovieInfo->recordedRate();
  if (r < 0) return r;
  if (r > covered) return r - covered;
  return 0;
}

bool TrackEditViewController::offsetIntoRawTrackIsInClip(double rawTrackSeconds) {
  // An exact comparison works because the method returns a literal 0 inside the clip. It also
  // returns 0 when the clip, the recording or a start time is missing, so such cases count as
  // inside.
  return rawTrackOffsetRelativeToClipBounds(rawTrackSeconds) == 0;
}

std::wstring TrackEditViewController::beyondClipBoundsStringForRawTrackOffset(double rawTrackSeconds) {
  // The sign only picks the wording and the span is shown as an absolute value: -75 gives the text
  // for before the start with a span of 75 s. Inside the clip the text is empty.
  const double a = rawTrackOffsetRelativeToClipBounds(rawTrackSeconds);
  if (a == 0) return L"";
  const std::wstring span = base::chrono::StringFromTimeSpan(
      base::chrono::TimeSpan_t(std::fabs(a)), base::chrono::eDaysShown, base::chrono::eSeconds, base::chrono::eHoursAlways);
  return Text(a < 0 ? L"param_before_start_of_clip" : L"param_after_end_of_clip", span);
}

void TrackEditViewController::updateProjectWithStartPoint() {
  // The flag makes repeated calls harmless: Done and a later change of mode both come here, but
  // the start is written once. An untouched slider writes nothing, so a derived start doesn't turn
  // into a user start.
  if (!mHasStartPointChanges) return;
  const glo::Optional_t<double> start(mStartPointSliderValue);
  if (mProjectInfo && mClipInfo) {
    mProjectInfo->setRawStartTimeForStatsTrack(mProjectInfo->statsTrackForClip(mClipInfo), &start);
  }
  if (cw::MovieViewIntf_t* movieView = mPlaybackController.movieView(); movieView && mProjectInfo) {
    movieView->updateWithTrack(mProjectInfo->backgroundTrack());
  }
  mHasStartPointChanges = false;
  if (mProjectInfo) mProjectInfo->flushTrack();
  mPlaybackController.statsTracksChanged();
}

// ---- Linking ----

void TrackEditViewController::linkTrackFileClicked() {
  if (!mRawMovieInfo) {
    win::Log(L"WARNING: -[TrackInfoViewController linkTrackFile:] called without a raw movie info");
    return;
  }
  linkTrackFile();
}

void TrackEditViewController::replaceTrackLinkClicked() { linkTrackFile(); }

void TrackEditViewController::linkTrackFile() {
  if (!mRawMovieInfo) {
    win::Log(L"WARNING: -[TrackInfoViewController linkTrackFile:] called without a raw movie info");
    return;
  }
  if (!mSelectGpsLogViewCtlr) return;
  // The chooser answers through a callback, so the controller may be gone by then; the weak
  // pointer is tested before this is used.
  std::weak_ptr<int> alive = mAlive;
  mSelectGpsLogViewCtlr->chooseGpsLogForRawMovie(mRawMovieInfo, [this, alive](const std::wstring& path) {
    if (!alive.expired()) linkTrackFileAtPath(path);
  });
}

void TrackEditViewController::linkTrackFileAtPath(const std::wstring& path) {
  if (path.empty() || !mRawMovieInfo) return;
  const std::shared_ptr<RawMovieInfo> record = mRawMovieInfo;
  const std::wstring dest = Extension(path) == L"fit" ? record->defaultFitFileUrl() : record->defaultGpxFileUrl();
  // The chosen log is copied into the clip folder first, so that a failed copy leaves the
  // record and its log as they were.
  std::string temporary;
  if (!CopyToTemporaryBeside(path, dest, temporary)) {
    win::Log(L"The log " + path + L" could not be copied into the clip folder; the clip keeps its log");
    showAlert(Text(L"gps_log_link_failed", FileName(path)));
    return;
  }
  // The old path is read before the record is changed, since it is needed for the undo step and
  // for the clean-up.
  const std::wstring old = record->gpsFileUrl();
  record->setGpsFileUrl(dest);
  ActionManager* manager = Manager();
  if (manager) {
    // The undo step is recorded while the old log is still on disk and the clips still have their
    // user starts. Deleting the file or clearing the starts first would leave nothing to list or
    // bring back.
    const ActionManager::Paths_t others = LinkStepFiles(old, mProjectInfo, record);
    manager->didUpdateRawMovieInfo(record, others.empty() ? nullptr : &others, Text(L"action_gps_log_add_undo"),
                                   Text(L"action_gps_log_add_redo"));
  }
  const std::wstring folder = ClipFolder(record);
  // Both names are cleared before the new log takes its place: a leftover at the destination, and
  // the old log, which may have the other format's name. The user may even have chosen the current
  // log, since its contents are already in the temporary copy.
  RemoveInFolder(dest, folder);
  RemoveInFolder(old, folder);
  if (::rename(temporary.c_str(), Narrow(dest).c_str()) != 0) {
    win::Log(L"The log could not be put in place as " + dest);
    ::unlink(temporary.c_str());
  }
  // The record read its log while it was linked, before the new file was in place: link
  // it again so that it reads the new log (with its automatic offset and FIT match), and
  // save it so (no further undo step).
  record->setGpsFileUrl(dest);
  record->track();
  if (manager) manager->didUpdateRawMovieInfo(record);
  rawMovieTrackLinkUpdated();
}

void TrackEditViewController::removeTrackLinkClicked() {
  if (!mRawMovieInfo) return;
  const gdb::Track_t* track = mRawMovieInfo->track();
  // With no log, or an empty one, there is nothing to remove, and no undo step is made.
  if (!track || track->empty()) return;
  const std::shared_ptr<RawMovieInfo> record = mRawMovieInfo;
  const std::wstring old = record->gpsFileUrl();
  record->setGpsFileUrl(L"");
  if (ActionManager* manager = Manager()) {
    // Same order as when linking: the step is recorded first, with the old log still present, and
    // only then is the file deleted.
    const ActionManager::Paths_t others = LinkStepFiles(old, mProjectInfo, record);
    manager->didUpdateRawMovieInfo(record, others.empty() ? nullptr : &others, Text(L"action_gps_log_remove_undo"),
                                   Text(L"action_gps_log_remove_redo"));
  }
  RemoveInFolder(old, ClipFolder(record));
  rawMovieTrackLinkUpdated();
}

void TrackEditViewController::rawMovieTrackLinkUpdated() {
  if (!mRawMovieInfo) return;
  // Runs before the clips are updated, so that the loop below copies the kavoFitFileUrl as it
  // stands after the match.
  if (app::FitMatchSheetControllerIntf_t* sheet = app::FitMatchSheetController()) sheet->matchRawMovieInfo(mRawMovieInfo);
  if (!mProjectInfo) return;
  // Must be taken before the loop, which clears the very starts it looks for.
  const bool clearsUserStarts = LinkClearsUserStarts(mProjectInfo, mRawMovieInfo);
  for (const auto& clip : mProjectInfo->clips()) {
    if (!clip || !SameRecord(clip->rawMovieInfo(), mRawMovieInfo)) continue;
    const std::shared_ptr<RawMovieInfo> record = clip->rawMovieInfo();
    // Clips with their own copy of the record get the new paths too. Their tracks are flushed and
    // their activity starts cleared, because both were based on the previous log.
    record->setGpsFileUrl(mRawMovieInfo->gpsFileUrl());
    record->setKavoFitFileUrl(mRawMovieInfo->kavoFitFileUrl());
    clip->flushTrack();
    clip->clearStatsTrackStartTime();
  }
  // The cleared starts are saved (the step that linked the log holds the project's file).
  if (clearsUserStarts) {
    if (ActionManager* manager = Manager()) manager->didUpdateProjectInfo(mProjectInfo);
  }
  // From here on the views are refreshed. The project's track is flushed first so that the clip
  // strip, the library and the player don't draw from the old log.
  mProjectInfo->flushTrack();
  if (cw::ClipStripPanelIntf_t* strip = cw::EditPanels().clipStrip) strip->reloadData();
  if (cw::AppDelegateIntf_t* app = cw::AppDelegate()) {
    if (cw::ClipLibraryIntf_t* library = app->clipLibraryViewController()) library->refreshItemForRawMovieInfo(mRawMovieInfo);
  }
  mPlaybackController.movieTrackDidChange();
}

void TrackEditViewController::showAlert(const std::wstring& message) {
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(message);
  alert->addButtonWithTitle(win::ResourceString(L"crl", L"IDS_CRL_OK", __FILE__, __LINE__));
  alert->beginSheetModalForWidget(mViews->view ? mViews->view->window() : nullptr, [](long) {});
}
