/*
 * Carries edits from the kind list, the slider and the text field to the transition selected on
 * the timeline, and carries that transition's state back into the controls. A kind change goes
 * through setTransition() straight to projectTransitionsChanged(); a duration change goes through
 * setCurrentDuration() and gets there later, through scheduleRebuild().
 * projectTransitionsChanged() ends in update(), which writes the controls again, so mIsUpdatingUI
 * keeps those writes from being taken for new edits. A waiting rebuild may fire after the panel is
 * gone or after a kind change has overtaken it, so it checks mAlive and mRebuildPending before
 * acting.
 */
#include "CW_TransitionOptionsViewController.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>
#include <mutex>

#include "AV_Time.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_PanelPlayer.h"
#include "CW_SecondsText.h"
#include "CW_TransitionOptionsViewControllerViews.h"
#include "FND_Bundle.h"
#include "FND_RunLoop.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TransitionInfo.h"
#include "WIN_ResourceString.h"
#include "BASE_Number.h"

namespace cw_transition_options {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }
QString QText(const wchar_t* key) { return QString::fromStdWString(Text(key)); }

// A rebuild waits until the duration has been still this long.
constexpr std::chrono::milliseconds cRebuildDelay{500};
// The playhead stops this far before a junction.
constexpr double cJunctionLead = 0.25;
// Below this difference the actual duration counts as the user's.
constexpr double cWarningTolerance = 0.01;

std::shared_ptr<ProjectInfo> Project() { return cw::SelectedProjectInfo(); }

ActionManager* Manager() { return cw::AppActionManager(); }

// The token under which the action manager holds the panel's waiting rebuild; one for the
// life of the process.
const std::string& RebuildToken() {
  static const std::string token = base::system::CreateStringGUID();
  return token;
}

// Gives 0, the "none" kind, for a null transition, for one without an effect and for one that is
// not a TransitionInfo. A nonzero result therefore proves the pointer is not null, which
// updateDurationWarning() relies on.
int KindOf(const std::shared_ptr<AbstractTransitionInfo>& transition) {
  if (!transition || !transition->hasTransition()) return 0;
  const TransitionInfo* concrete = dynamic_cast<const TransitionInfo*>(transition.get());
  return concrete ? concrete->type() : 0;
}

// A missing image gives an empty icon, so the row still appears with its title.
QIcon Image(const std::wstring& name) {
  const std::optional<std::string> path =
      fnd::Bundle_t::Main().PathForResource(base::string::ToUtf8(name), "png", "Images");
  return path ? QIcon(QString::fromStdString(*path)) : QIcon();
}

// Keeps the scale labels of the duration slider centred under the slider's ticks at -1, 0
// and 1 (0.1 s, 1 s and 10 s), wherever the layout puts the slider.
class ScaleLabels_t : public QObject {
 public:
  // The slider is the QObject parent and deletes this helper with itself. The labels are only
  // pointed to.
  ScaleLabels_t(QSlider* slider, std::array<std::pair<QLabel*, int>, 3> labels)
      : QObject(slider), mSlider(slider), mLabels(labels) {
    slider->installEventFilter(this);
  }
  // The label row's height, reserved under the slider by the layout.
  int height() const {
    int h = 0;
    for (const auto& entry : mLabels) h = std::max(h, entry.first->fontMetrics().height());
    return h;
  }
  // Asks the style where the handle would stand for each labelled value, without moving the
  // slider. The slider's range must be set before this runs, because the handle's place depends on
  // it.
  void place() const {
    QStyleOptionSlider option;
    option.initFrom(mSlider);
    option.orientation = mSlider->orientation();
    option.minimum = mSlider->minimum();
    option.maximum = mSlider->maximum();
    option.tickPosition = mSlider->tickPosition();
    option.tickInterval = mSlider->tickInterval();
    option.upsideDown = mSlider->invertedAppearance();
    option.subControls = QStyle::SC_SliderHandle;
    // The geometry is set in the coordinates of the slider's parent, so the labels must be
    // children of that same widget.
    QWidget* box = mSlider->parentWidget();
    const int top = mSlider->geometry().bottom() + 1;
    for (const auto& [label, value] : mLabels) {
      option.sliderPosition = option.sliderValue = value;
      const QRect handle = mSlider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, mSlider);
      const QSize size = label->sizeHint();
      // The tick of a value lies at the centre of the handle standing on it.
      int x = mSlider->mapTo(box, QPoint(handle.center().x(), 0)).x() - size.width() / 2;
      // Keeps the end labels inside the box: in a box 200 wide, a label 30 wide starts at 170 at
      // most. The inner max keeps the upper bound from falling below 0, which std::clamp does not
      // allow, when the label is wider than the box.
      x = std::clamp(x, 0, std::max(0, box->width() - size.width()));
      label->setGeometry(x, top, size.width(), size.height());
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == mSlider && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                               event->type() == QEvent::Show)) {
      place();
    }
    // The event is only observed; the slider still handles it.
    return false;
  }

 private:
  QSlider* mSlider;
  std::array<std::pair<QLabel*, int>, 3> mLabels;
};

}  // namespace cw_transition_options

namespace to = cw_transition_options;

// Each half is linear: -0.5 gives t = 0.5 and 0.1 + 0.9 * 0.5 = 0.55 s, while 0.5 gives 1 + 9 *
// 0.5 = 5.5 s. Both halves meet at 1 s, and values beyond -1 or 1 are held at 0.1 s or 10 s.
double TransitionDurationForSliderValue(double value) {
  double t, low, high;
  if (value < 0) {
    t = 1 - std::fabs(value), low = 0.1, high = 1;
  } else {
    t = value, low = 1, high = 10;
  }
  t = std::clamp(t, 0.0, 1.0);
  return low + (high - low) * t;
}

// The inverse within 0.1 s to 10 s: 0.55 s gives 0.45 / 0.9 - 1 = -0.5, and 5.5 s gives 4.5 / 9 =
// 0.5. Outside that range the duration cannot be recovered from the position: 20 s gives 1, which
// maps back to 10 s.
double TransitionSliderValueForDuration(double duration) {
  if (duration < 1) return std::clamp((duration - 0.1) / 0.9, 0.0, 1.0) - 1;
  return std::clamp((duration - 1) / 9, 0.0, 1.0);
}

void fadeOutClipFadeInClipFromTransitionIndex(ProjectInfo& project, size_t index, std::shared_ptr<ClipInfo>& fadeOutClip,
                                              std::shared_ptr<ClipInfo>& fadeInClip) {
  fadeOutClip.reset();
  fadeInClip.reset();
  const auto& clips = project.clips();
  const size_t n = clips.size();
  // Also catches SIZE_MAX, the timeline's index for "nothing selected", and leaves both clips
  // null. With three clips, index 1 gives clips 0 and 1, and index 3 gives only clip 2.
  if (index > n) return;
  if (index >= 1) fadeOutClip = clips[index - 1];
  if (index < n) fadeInClip = clips[index];
}

// ---- The views ----

void TransitionCollectionView::mousePressEvent(QMouseEvent* event) {
  if (!itemAt(event->position().toPoint())) {
    event->accept();
    return;
  }
  QListWidget::mousePressEvent(event);
}

void TransitionOptionsInputTextField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Deferred to the next turn of the event loop, because the mouse press that brings the focus is
  // handled after this event and would drop the selection again. With the field as context, the
  // call is discarded if the field is destroyed first.
  QTimer::singleShot(0, this, [this] { selectAll(); });
}

void TransitionOptionsInputTextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Return commits once in keyPressEvent() and again here when the focus moves to the parent, so
  // onCommit must bear being called twice for one edit.
  if (onCommit) onCommit();
}

void TransitionOptionsInputTextField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    if (onCommit) onCommit();
    if (QWidget* parent = parentWidget()) {
      // Queued so that the focus moves only after this key event is finished. The parent is the
      // context object, so the call is dropped if it is deleted meanwhile.
      QMetaObject::invokeMethod(parent, [parent] { parent->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// ---- The controller ----

TransitionOptionsViewController& TransitionOptionsViewController::sharedController() {
  static std::once_flag once;
  static TransitionOptionsViewController* shared = nullptr;
  // The panel is made on the first call and never deleted. It keeps the player by reference, so
  // the player must exist by then and stay for the life of the process.
  std::call_once(once, [] { shared = new TransitionOptionsViewController(cw::EditPanelPlayer()); });
  return *shared;
}

TransitionOptionsViewController::TransitionOptionsViewController(cw::PanelPlayerIntf_t& player)
    : mPlayer(player), mTransitionTypeRepObjs(availableTransitions()), mViews(std::make_unique<Views_t>()) {
  Views_t& v = *mViews;
  v.view = new QWidget;
  v.view->setObjectName("TransitionOptionsView");
  // A click on an empty part of the panel takes the focus away from the duration field, and that
  // commits the typed value.
  v.view->setFocusPolicy(Qt::ClickFocus);
  auto* layout = new QHBoxLayout(v.view);

  v.transitionTypeCollectionView = new TransitionCollectionView(v.view);
  v.transitionTypeCollectionView->setViewMode(QListView::IconMode);
  v.transitionTypeCollectionView->setFlow(QListView::LeftToRight);
  v.transitionTypeCollectionView->setWrapping(false);
  v.transitionTypeCollectionView->setIconSize(QSize(48, 36));
  v.transitionTypeCollectionView->setGridSize(QSize(96, 72));
  v.transitionTypeCollectionView->setMovement(QListView::Static);
  v.transitionTypeCollectionView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Rows follow the order of mTransitionTypeRepObjs, so a row number is also an index into it; the
  // selection handler, update() and updateCrossFadeTitle() depend on that. No signal is connected
  // yet, so filling the list edits nothing.
  for (const TransitionTypeRepObject& item : mTransitionTypeRepObjs) {
    auto* row = new QListWidgetItem(to::Image(item.imageName), QString::fromStdWString(item.title));
    row->setTextAlignment(Qt::AlignHCenter);
    v.transitionTypeCollectionView->addItem(row);
  }
  layout->addWidget(v.transitionTypeCollectionView, 1);

  auto* durationBox = new QWidget(v.view);
  auto* grid = new QGridLayout(durationBox);
  v.durationTitleLabel = new QLabel(durationBox);
  v.durationInputTextField = new TransitionOptionsInputTextField(durationBox);
  v.durationInputTextField->setMaximumWidth(90);
  v.durationSlider = new QSlider(Qt::Horizontal, durationBox);
  v.durationSlider->setRange(-cTransitionSliderSteps, cTransitionSliderSteps);
  v.minDurationLabel = new QLabel(durationBox);
  v.midDurationLabel = new QLabel(durationBox);
  v.maxDurationLabel = new QLabel(durationBox);
  v.durationSlider->setTickPosition(QSlider::TicksBelow);
  // One tick per unit puts the ticks at -1000, 0 and 1000, the values given to the labels below.
  v.durationSlider->setTickInterval(cTransitionSliderSteps);
  v.durationWarningView = new QWidget(durationBox);
  auto* warningLayout = new QHBoxLayout(v.durationWarningView);
  warningLayout->setContentsMargins(0, 0, 0, 0);
  auto* warningSign = new QLabel(QStringLiteral("\u26A0"), v.durationWarningView);
  v.actualDurationLabel = new QLabel(v.durationWarningView);
  warningLayout->addWidget(warningSign);
  warningLayout->addWidget(v.actualDurationLabel);
  grid->addWidget(v.durationTitleLabel, 0, 0);
  grid->addWidget(v.durationInputTextField, 0, 1);
  grid->addWidget(v.durationWarningView, 0, 2);
  grid->addWidget(v.durationSlider, 1, 0, 1, 3);
  // The scale labels sit under the slider's ticks, placed by `ScaleLabels_t` in a row the
  // layout keeps free for them.
  auto* scale = new to::ScaleLabels_t(v.durationSlider, {{{v.minDurationLabel, -cTransitionSliderSteps},
                                                          {v.midDurationLabel, 0},
                                                          {v.maxDurationLabel, cTransitionSliderSteps}}});
  grid->setRowMinimumHeight(2, scale->height());
  layout->addWidget(durationBox);

  // The view is the context of both connections, so they end when the destructor deletes it.
  QObject::connect(v.durationSlider, &QSlider::valueChanged, v.view, [this](int) { durationSliderChanged(); });
  QObject::connect(v.transitionTypeCollectionView, &QListWidget::currentRowChanged, v.view,
                   [this](int row) { transitionTypeSelectionChanged(row); });
  v.durationInputTextField->onCommit = [this] {
    double value = 0;
    // A negative duration would pull the clips apart and leave a gap in the movie: it is
    // refused, and the field shows the duration in force again.
    if (ParseSecondsText(mViews->durationInputTextField->text().toStdWString(), value) && value >= 0) {
      // Committing the value already in force flushes no tracks and schedules no rebuild.
      if (value != mCurrentDuration) setCurrentDuration(value);
    }
    // Needed after an accepted value too: on Return the field still has the focus, and
    // currentDurationDidChange() leaves a focused field alone.
    showDurationInField();
  };
  awakeFromNib();
}

TransitionOptionsViewController::~TransitionOptionsViewController() {
  // Expires the weak pointer held by a waiting rebuild. The action manager may still hold that
  // callback, and only the fallback timer can be cancelled here.
  mAlive.reset();
  if (mTransitionChangedTimer) mTransitionChangedTimer->Invalidate();
  // The field loses its focus while it goes: nothing is committed any more.
  mViews->durationInputTextField->onCommit = nullptr;
  // Takes all child widgets, the signal connections and the scale label helper with it.
  delete mViews->view;
}

QWidget* TransitionOptionsViewController::view() const { return mViews->view; }

void TransitionOptionsViewController::awakeFromNib() {
  Views_t& v = *mViews;
  mIsSettingUp = true;
  v.durationTitleLabel->setText(to::QText(L"duration_orig"));
  v.minDurationLabel->setText(QStringLiteral("0.1"));
  v.midDurationLabel->setText(QStringLiteral("1"));
  v.maxDurationLabel->setText(QStringLiteral("10"));
  for (QLabel* label : {v.minDurationLabel, v.midDurationLabel, v.maxDurationLabel}) label->adjustSize();
  v.durationWarningView->setToolTip(to::QText(L"the_actual_duration_that_will_be_used_for_playback"));
  v.durationWarningView->setVisible(false);
  setCurrentDuration(0.5);
  {
    // Without the blocker the selection handler could run, and it does not check mIsSettingUp: it
    // would put the "none" kind on whatever junction is selected on the timeline.
    const QSignalBlocker blocker(v.transitionTypeCollectionView);
    v.transitionTypeCollectionView->setCurrentRow(0);
  }
  mIsSettingUp = false;
}

std::vector<TransitionTypeRepObject> TransitionOptionsViewController::availableTransitions() {
  // The order is that of the rows, not of the type numbers: type 2 stands at position 1 and type 1
  // at position 5. "None" has to stay first, because set-up selects row 0 and update() falls back
  // to it.
  const struct {
    int type;
    const wchar_t* key;
    const wchar_t* image;
  } kinds[] = {
      {0, L"none_orig", L"Controls_EditVideo_Trans_None"},
      {2, L"slide_left", L"Controls_EditVideo_Trans_SlideLeft"},
      {3, L"slide_right", L"Controls_EditVideo_Trans_SlideRight"},
      {4, L"slide_up", L"Controls_EditVideo_Trans_SlideUp"},
      {5, L"slide_down", L"Controls_EditVideo_Trans_SlideDown"},
      {1, L"cross_fade", L"Controls_EditVideo_Trans_CrossFade"},
  };
  std::vector<TransitionTypeRepObject> items;
  for (const auto& kind : kinds) items.push_back({kind.type, to::Text(kind.key), kind.image});
  return items;
}

size_t TransitionOptionsViewController::transitionRepObjIndexOfType(int type) const {
  for (size_t i = 0; i < mTransitionTypeRepObjs.size(); ++i) {
    if (mTransitionTypeRepObjs[i].type == type) return i;
  }
  return SIZE_MAX;
}

std::wstring TransitionOptionsViewController::localizedStringWithSeconds(double seconds) {
  const std::string text = base::number::FormatC("%.2f", seconds);
  return localizedStringWithSecondsString(std::wstring(text.begin(), text.end()));
}

std::wstring TransitionOptionsViewController::localizedStringWithSecondsString(const std::wstring& number) {
  return LocalizedSecondsText(number);
}

// Asked of the timeline on each call and not kept, so every step works on the selection of that
// moment. Null also when there is no timeline.
std::shared_ptr<AbstractTransitionInfo> TransitionOptionsViewController::currentTransitionInfo() const {
  cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView();
  return timeline ? timeline->selectedTransitionInfo() : nullptr;
}

bool TransitionOptionsViewController::hasPendingRebuild() const { return mRebuildPending; }

void TransitionOptionsViewController::scheduleRebuild() {
  mRebuildPending = true;
  auto rebuild = [this, alive = std::weak_ptr<bool>(mAlive)] {
    // The alive test must come first, since reading mRebuildPending already needs the panel. A
    // cleared flag means that setTransition() has done the rebuild in the meantime.
    if (alive.expired() || !mRebuildPending) return;
    mRebuildPending = false;
    projectTransitionsChanged();
  };
  // Each change starts the wait anew, so dragging the slider ends in one rebuild and not one for
  // each step.
  if (mTransitionChangedTimer) mTransitionChangedTimer->Invalidate(), mTransitionChangedTimer.reset();
  // The action manager's merge timers are run at once when the user chooses Undo or Redo,
  // so that the undo takes back this very change and no late rebuild saves over the files
  // the undo has put back.
  if (ActionManager* manager = to::Manager()) {
    // The manager takes seconds as a floating-point number: 500 ms becomes 0.5.
    manager->setTimerFiredCompletionHandler(rebuild, std::chrono::duration<double>(to::cRebuildDelay).count(),
                                            to::RebuildToken());
  } else {
    mTransitionChangedTimer = fnd::RunLoop_t::Main().AddTimer(to::cRebuildDelay, false, rebuild);
  }
}

void TransitionOptionsViewController::showDurationInField() {
  mViews->durationInputTextField->setText(
      QString::fromStdWString(localizedStringWithSecondsString(SecondsNumberText(mCurrentDuration))));
}

// The value is kept as given, without clamping: 20 s typed into the field stays 20 s while the
// slider rests at its right end.
void TransitionOptionsViewController::setCurrentDuration(double seconds) {
  mCurrentDuration = seconds;
  currentDurationDidChange();
}

void TransitionOptionsViewController::currentDurationDidChange() {
  Views_t& v = *mViews;
  {
    // The slider holds whole steps, so its signal would bring back a rounded duration: 0.5 s sets
    // step -556, which reads as 0.4996 s and would replace the 0.5.
    const QSignalBlocker blocker(v.durationSlider);
    v.durationSlider->setValue(
        static_cast<int>(std::lround(TransitionSliderValueForDuration(mCurrentDuration) * cTransitionSliderSteps)));
  }
  // Text being typed is not overwritten; onCommit refreshes the field itself.
  if (!v.durationInputTextField->hasFocus()) showDurationInField();
  // The set-up value is the panel's own default, not the user's: it never reaches a
  // transition that happens to be selected meanwhile.
  if (mIsUpdatingUI || mIsSettingUp) return;
  if (std::shared_ptr<AbstractTransitionInfo> transition = currentTransitionInfo()) {
    // Stored even when the transition has no effect; the flush and the rebuild are needed only for
    // a real one.
    transition->setUserSpecifiedDuration(static_cast<float>(mCurrentDuration));
    if (transition->hasTransition()) {
      if (std::shared_ptr<ClipInfo> out = transition->fadeOutClip()) out->flushTrack();
      if (std::shared_ptr<ClipInfo> in = transition->fadeInClip()) in->flushTrack();
      scheduleRebuild();
    }
  }
  // Follows the slider at once, since the new duration is already stored before the rebuild.
  updateDurationWarning();
}

void TransitionOptionsViewController::durationSliderChanged() {
  // The cast comes before the division; in whole numbers only -1, 0 and 1 could result. Step -500
  // gives -0.5 and so 0.55 s.
  const double position = static_cast<double>(mViews->durationSlider->value()) / cTransitionSliderSteps;
  setCurrentDuration(TransitionDurationForSliderValue(position));
}

void TransitionOptionsViewController::transitionTypeSelectionChanged(int position) {
  // update() selects rows without blocking signals, so the flag is what stops it from replacing
  // the transition it is showing. Qt reports -1 when no row is current.
  if (mIsUpdatingUI || position < 0 || static_cast<size_t>(position) >= mTransitionTypeRepObjs.size()) return;
  std::shared_ptr<ClipInfo> out, in;
  cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView();
  std::shared_ptr<ProjectInfo> project = to::Project();
  // Without a timeline, a project or a selected junction both clips stay null; setTransition()
  // then changes no clip but still refreshes the controls.
  if (timeline && project) fadeOutClipFadeInClipFromTransitionIndex(*project, timeline->selectedTransitionIndex(), out, in);
  setTransition(mTransitionTypeRepObjs[position].type, static_cast<float>(mCurrentDuration), out, in);
}

void TransitionOptionsViewController::setTransition(int type, float duration, const std::shared_ptr<ClipInfo>& fadeOutClip,
                                                    const std::shared_ptr<ClipInfo>& fadeInClip) {
  // A pending duration rebuild is part of this one.
  mRebuildPending = false;
  // A rebuild waiting in the action manager is not withdrawn; the flag cleared above makes it
  // return without doing anything.
  if (mTransitionChangedTimer) mTransitionChangedTimer->Invalidate(), mTransitionChangedTimer.reset();
  std::shared_ptr<AbstractTransitionInfo> transition =
      TransitionInfoFactory::sharedFactory().createWithFadeOutClip(fadeOutClip, fadeInClip, type, duration);
  // Without a pair of clips the factory makes nothing; the clips keep what they have.
  if (transition) {
    // Both clips share one transition object, so a later duration change made through it holds for
    // both sides. At either end of the movie one of the clips is null and is skipped.
    if (fadeOutClip) {
      fadeOutClip->setTransitionOut(transition);
      fadeOutClip->flushTrack();
    }
    if (fadeInClip) {
      fadeInClip->setTransitionIn(transition);
      fadeInClip->flushTrack();
    }
  }
  // Runs even when no transition was made, so that its final update() puts the list back on the
  // kind really in force.
  projectTransitionsChanged();
}

void TransitionOptionsViewController::projectTransitionsChanged() {
  std::shared_ptr<ProjectInfo> project = to::Project();
  if (project) {
    if (ActionManager* manager = to::Manager()) {
      manager->didUpdateProjectInfo(project, to::Text(L"action_transition_change_undo"),
                                    to::Text(L"action_transition_change_redo"));
    }
    // The old movie is flushed before the player is given the project's movie, so that playback
    // shows the changed transition.
    project->flushMovie();
    mPlayer.setMovieOfProject(*project);
    project->clipsChanged();
    if (cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView()) {
      timeline->updateTransitionsForProjectInfo(project);
    }
  }
  // Comes after the new movie is set, because the junction's time is read from the changed clips.
  setMovieTimeFromSelectedTransition();
  mPlayer.movieTrackDidChange();
  // Cannot start another rebuild: under mIsUpdatingUI the duration and the row are shown but not
  // stored.
  update();
}

void TransitionOptionsViewController::setMovieTimeFromSelectedTransition() {
  cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView();
  if (!timeline) return;
  const size_t index = timeline->selectedTransitionIndex();
  if (index == SIZE_MAX) return;
  std::shared_ptr<AbstractTransitionInfo> transition = timeline->selectedTransitionInfo();
  std::shared_ptr<ClipInfo> out, in;
  // A selected transition names its own clip; a junction without one is resolved from its index.
  if (transition) {
    out = transition->fadeOutClip();
  } else if (std::shared_ptr<ProjectInfo> project = to::Project()) {
    fadeOutClipFadeInClipFromTransitionIndex(*project, index, out, in);
  }
  if (!out) {
    mPlayer.setMovieTime(av::gcTimeZero, false);
    return;
  }
  // An outgoing clip that ends at 10 s gives 9.75 s. With a real transition of 2 s the next line
  // moves this to 11.75 s.
  av::Time_t time = out->endTimeInMovie() - av::Time_t::MakeWithSeconds(to::cJunctionLead, 1000000000);
  if (transition && transition->hasTransition()) time = time + transition->durationTime();
  mPlayer.setMovieTime(time, false);
}

void TransitionOptionsViewController::update() {
  // Covers both writes below. Without it, showing a transition would replace it with a new one and
  // schedule a rebuild.
  mIsUpdatingUI = true;
  std::shared_ptr<AbstractTransitionInfo> transition = currentTransitionInfo();
  const size_t position = transitionRepObjIndexOfType(to::KindOf(transition));
  mViews->transitionTypeCollectionView->setCurrentRow(position == SIZE_MAX ? 0 : static_cast<int>(position));
  // Shows the duration the user asked for, not the limited one. For a junction without a
  // transition the last duration stays, and the next kind chosen there uses it.
  if (transition && transition->hasTransition()) setCurrentDuration(transition->userSpecifiedDuration());
  // Called here because currentDurationDidChange() returns before its own call while the controls
  // are being updated.
  updateDurationWarning();
  updateCrossFadeTitle();
  mIsUpdatingUI = false;
}

void TransitionOptionsViewController::updateDurationWarning() {
  std::shared_ptr<AbstractTransitionInfo> transition = currentTransitionInfo();
  // The kind test also guards the null pointer. With 2 s asked for and 1.5 s used the warning
  // shows; a difference of 0.005 s stays hidden.
  const bool show = to::KindOf(transition) != 0 &&
                    std::fabs(transition->userSpecifiedDuration() - transition->duration()) > to::cWarningTolerance;
  if (show) {
    mViews->actualDurationLabel->setText(QString::fromStdWString(localizedStringWithSeconds(transition->duration())));
  }
  mViews->durationWarningView->setVisible(show);
}

// The type 1 item is named after the clips it joins: both sides give a cross fade, an outgoing
// clip alone a fade-out. Anything else, including no transition at all, gives the fade-in title.
void TransitionOptionsViewController::updateCrossFadeTitle() {
  std::shared_ptr<AbstractTransitionInfo> transition = currentTransitionInfo();
  const wchar_t* key = L"fade_in";
  if (transition && transition->fadeOutClip() && transition->fadeInClip()) {
    key = L"cross_fade";
  } else if (transition && transition->fadeOutClip()) {
    key = L"fade_out";
  }
  const size_t position = transitionRepObjIndexOfType(1);
  if (position == SIZE_MAX) return;
  mTransitionTypeRepObjs[position].title = to::Text(key);
  if (QListWidgetItem* item = mViews->transitionTypeCollectionView->item(static_cast<int>(position))) {
    item->setText(QString::fromStdWString(mTransitionTypeRepObjs[position].title));
  }
}

void TransitionOptionsViewController::updateForDisplay() {
  if (cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView()) {
    timeline->setShowAllTransitions(true);
    // A junction that is already selected is kept; the playhead decides only when there is none.
    if (timeline->selectedTransitionIndex() == SIZE_MAX) {
      if (std::shared_ptr<ProjectInfo> project = to::Project()) {
        std::shared_ptr<ClipInfo> clip = project->clipAtTime(mPlayer.playerCurrentTime());
        // The junction after the clip: its one-based position.
        const int64_t after = clip ? project->oneBasedIndexOfClip(clip) : INT64_MAX;
        // In the second clip the one-based position is 2, which is the junction between clips[1]
        // and clips[2]. INT64_MAX stands for no clip under the playhead and leaves the selection
        // empty.
        if (after != INT64_MAX) timeline->setSelectedTransitionIndex(static_cast<size_t>(after));
      }
    }
  }
  update();
}

// A waiting rebuild is not cancelled, so a duration changed just before closing still gets its
// undo step and its movie.
void TransitionOptionsViewController::close() {
  if (cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView()) {
    timeline->setShowAllTransitions(false);
    timeline->clearTransitionSelection();
  }
}
