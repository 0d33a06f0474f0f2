// The transitions panel: the piecewise duration scale, the delayed rebuild with one undo
// step after a run of duration changes, a kind change applied at once, the warning when
// the clips shorten the transition, the cross-fade item's title and the playhead at the
// junction, the junction chosen on display, and the kind collection and duration field
// under synthetic mouse and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QListWidget>
#include <QPixmap>
#include <QSlider>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "AV_MutableComposition.h"
#include "CW_EditPanelSupport.h"
#include "CW_TransitionOptionsViewController.h"
#include "CW_TransitionOptionsViewControllerViews.h"

namespace cw_transitions_panel_test {

using namespace cw_edit_panel_support;

TEST(TransitionDurationScale, SliderAndDurationMapPiecewise) {
  const struct {
    double slider, duration;
  } cases[] = {{-1, 0.1}, {-0.5, 0.55}, {0, 1}, {0.5, 5.5}, {1, 10}};
  for (const auto& c : cases) {
    EXPECT_NEAR(TransitionDurationForSliderValue(c.slider), c.duration, 1e-9) << c.slider;
    EXPECT_NEAR(TransitionSliderValueForDuration(c.duration), c.slider, 1e-9) << c.duration;
  }
  // Outside the scale: the slider at its end, values clamped the other way.
  EXPECT_DOUBLE_EQ(TransitionSliderValueForDuration(20), 1);
  EXPECT_DOUBLE_EQ(TransitionSliderValueForDuration(0.01), -1);
  EXPECT_DOUBLE_EQ(TransitionDurationForSliderValue(3), 10);
  EXPECT_DOUBLE_EQ(TransitionDurationForSliderValue(-3), 0.1);
}

class TransitionsPanel : public EditPanelFixture {
 protected:
  void SetUp() override {
    EditPanelFixture::SetUp();
    MakeProject({10, 10, 10});
  }
  std::unique_ptr<TransitionOptionsViewController> Panel() {
    return std::make_unique<TransitionOptionsViewController>(player);
  }
  // Gives the junction a real transition of that kind and duration without the panel.
  void SetKind(size_t index, int type, float duration) {
    std::shared_ptr<ClipInfo> out, in;
    fadeOutClipFadeInClipFromTransitionIndex(*project, index, out, in);
    auto transition = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(out, in, type, duration);
    ASSERT_TRUE(transition);
    if (out) out->setTransitionOut(transition);
    if (in) in->setTransitionIn(transition);
  }
  // A panel editing a 1 s cross-fade between the first two clips.
  std::unique_ptr<TransitionOptionsViewController> CrossFadePanel() {
    SetKind(1, 1, 1.0f);
    timeline.selected = 1;
    auto panel = Panel();
    panel->update();
    return panel;
  }
  // Types the text into the duration field and presses Return.
  static void TypeDuration(TransitionOptionsViewController& panel, const char* text) {
    auto& field = *panel.views().durationInputTextField;
    field.setText(text);
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&field, &ret);
  }
  static int Row(TransitionOptionsViewController& panel) {
    return panel.views().transitionTypeCollectionView->currentRow();
  }
  static bool WarningShown(TransitionOptionsViewController& panel) {
    return !panel.views().durationWarningView->isHidden();
  }
};

// "the collection view shows `transitionTypeRepObjs` (thumbnail and title)", the thumbnail
// being the image of the kind's name "among the application's images"; "the three scale
// labels show 0.1, 1 and 10" under the slider that runs "from −1 to 1": each label stands
// under its tick, so a click of the slider's absolute-set button under a label's centre
// moves the slider to that label's value.
TEST_F(TransitionsPanel, EachKindShowsItsPictureAndTheScaleLabelsSitUnderTheirTicks) {
  auto panel = Panel();
  QListWidget* kinds = panel->views().transitionTypeCollectionView;
  ASSERT_EQ(kinds->count(), 6);
  for (int i = 0; i < kinds->count(); ++i) {
    const QPixmap picture = kinds->item(i)->icon().pixmap(kinds->iconSize());
    EXPECT_FALSE(picture.isNull()) << kinds->item(i)->text().toStdString();
  }

  QWidget* view = panel->view();
  QSlider* slider = panel->views().durationSlider;
  const Qt::MouseButton absolute =
      (slider->style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons) & Qt::LeftButton) ? Qt::LeftButton
                                                                                          : Qt::MiddleButton;
  const struct {
    QLabel* label;
    const char* text;
    int value;
  } scale[] = {{panel->views().minDurationLabel, "0.1", -slider->maximum()},
               {panel->views().midDurationLabel, "1", 0},
               {panel->views().maxDurationLabel, "10", slider->maximum()}};
  for (int width : {900, 640}) {
    view->resize(width, 160);
    view->show();
    Pump(std::chrono::milliseconds(50));
    // One slider step per pixel is about (range / width); two pixels of slack.
    const int slack = 2 * (slider->maximum() - slider->minimum()) / std::max(1, slider->width());
    for (const auto& s : scale) {
      EXPECT_EQ(s.label->text().toStdString(), s.text);
      const QRect label(s.label->mapTo(view, QPoint(0, 0)), s.label->size());
      const QRect track(slider->mapTo(view, QPoint(0, 0)), slider->size());
      EXPECT_TRUE(view->rect().contains(label)) << s.text;
      EXPECT_GE(label.top(), track.bottom()) << s.text << ": the label lies under the slider";
      // The handle's middle can reach the slider's ends only as far as half a handle in.
      slider->setValue(s.value > 0 ? slider->minimum() : slider->maximum());
      const QPoint at = slider->mapFrom(view, QPoint(label.center().x(), track.center().y()));
      QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), absolute, absolute, Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), absolute, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(slider, &press);
      QApplication::sendEvent(slider, &release);
      EXPECT_NEAR(slider->value(), s.value, slack) << s.text << " at width " << width;
    }
  }
}

TEST_F(TransitionsPanel, SetUpValuesNeverReachTheSelectedTransition) {
  SetKind(1, 1, 2.0f);
  timeline.selected = 1;
  auto panel = Panel();
  EXPECT_DOUBLE_EQ(panel->currentDuration(), 0.5);
  EXPECT_FLOAT_EQ(timeline.selectedTransitionInfo()->userSpecifiedDuration(), 2.0f);
  Pump(std::chrono::milliseconds(700));
  EXPECT_EQ(UndoSteps(), 0u);
  EXPECT_EQ(player.movieSets, 0);
}

TEST_F(TransitionsPanel, ADragGivesOneRebuildAndOneStepHalfASecondAfterTheRelease) {
  SetKind(1, 1, 1.0f);
  timeline.selected = 1;
  auto panel = Panel();
  panel->update();
  QSlider* slider = panel->views().durationSlider;
  // Two seconds of slider events, 50 ms apart. A machine so loaded that half a second
  // passed between two of them gave the panel its quiet: then nothing can be judged here.
  QElapsedTimer sinceLast;
  for (int i = 0; i < 40; ++i) {
    sinceLast.start();
    slider->setValue(i * 10);
    Pump(std::chrono::milliseconds(50));
    if (sinceLast.elapsed() >= 450) GTEST_SKIP() << "the machine paused for " << sinceLast.elapsed() << " ms";
    ASSERT_EQ(UndoSteps(), 0u) << "step " << i;
  }
  EXPECT_NEAR(panel->currentDuration(), TransitionDurationForSliderValue(0.39), 1e-9);
  EXPECT_NEAR(timeline.selectedTransitionInfo()->userSpecifiedDuration(), panel->currentDuration(), 1e-6);
  EXPECT_TRUE(panel->hasPendingRebuild());
  EXPECT_EQ(player.movieSets, 0);
  // The step comes half a second after the last event, not before.
  Pump(std::chrono::milliseconds(300));
  if (sinceLast.elapsed() < 450) { EXPECT_EQ(UndoSteps(), 0u); }
  ASSERT_TRUE(PumpUntil([&] { return UndoSteps() > 0; }));
  EXPECT_GE(sinceLast.elapsed(), 500);
  EXPECT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(NewestUndoText(), Text(L"action_transition_change_undo"));
  EXPECT_EQ(player.movieSets, 1);
  EXPECT_EQ(timeline.transitionUpdates, 1);

  // Another kind: one step at once, the clips share the new transition.
  panel->views().transitionTypeCollectionView->setCurrentRow(1);  // slide left
  EXPECT_EQ(UndoSteps(), 2u);
  auto transition = timeline.selectedTransitionInfo();
  ASSERT_TRUE(transition);
  EXPECT_EQ(dynamic_cast<const TransitionInfo&>(*transition).type(), 2);
  EXPECT_EQ(project->clips()[0]->transitionOut(), project->clips()[1]->transitionIn());
  EXPECT_EQ(player.movieSets, 2);
}

// Undo chosen while a duration change still waits for its quiet time takes back that
// change: the step is recorded first, and no late rebuild saves over what the undo put back.
TEST_F(TransitionsPanel, UndoRightAfterADurationChangeTakesBackThatChange) {
  auto panel = CrossFadePanel();
  project->setName(L"Renamed");
  manager.didUpdateProjectInfo(project, L"Undo Rename", L"Redo Rename");
  panel->views().durationSlider->setValue(500);  // 5.5 s
  ASSERT_TRUE(panel->hasPendingRebuild());
  manager.undoManager()->Undo();
  EXPECT_FALSE(panel->hasPendingRebuild());
  Pump(std::chrono::milliseconds(700));
  auto saved = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->name(), L"Renamed");
  ASSERT_TRUE(saved->clips()[0]->transitionOut());
  EXPECT_FLOAT_EQ(saved->clips()[0]->transitionOut()->userSpecifiedDuration(), 1.0f);
  EXPECT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(manager.undoManager()->LocalizedRedoString(), Text(L"action_transition_change_redo"));
}

TEST_F(TransitionsPanel, TypedDurationBeyondTheScaleIsStoredAndTheWarningShowsTheActualOne) {
  auto panel = CrossFadePanel();
  auto& field = *panel->views().durationInputTextField;
  TypeDuration(*panel, "20");
  EXPECT_DOUBLE_EQ(panel->currentDuration(), 20);
  EXPECT_FLOAT_EQ(timeline.selectedTransitionInfo()->userSpecifiedDuration(), 20.0f);
  EXPECT_EQ(panel->views().durationSlider->value(), panel->views().durationSlider->maximum());
  EXPECT_EQ(field.text().toStdWString(), win::ResourceString(L"Clipwright", L"params", "", 0, std::wstring(L"20")));
  // Ten-second clips: 45 % of either is 4.5 s.
  EXPECT_TRUE(WarningShown(*panel));
  EXPECT_EQ(panel->views().actualDurationLabel->text().toStdWString(),
            TransitionOptionsViewController::localizedStringWithSeconds(4.5));
  PumpUntil([&] { return UndoSteps() > 0; });
  EXPECT_EQ(UndoSteps(), 1u);
}

// A negative duration would pull the clips apart and leave a gap in the movie: the field
// refuses it and shows the duration in force again.
TEST_F(TransitionsPanel, ATypedNegativeDurationIsRefused) {
  auto panel = CrossFadePanel();
  auto& field = *panel->views().durationInputTextField;
  TypeDuration(*panel, "-2");
  EXPECT_DOUBLE_EQ(panel->currentDuration(), 1);
  EXPECT_FLOAT_EQ(timeline.selectedTransitionInfo()->userSpecifiedDuration(), 1.0f);
  EXPECT_EQ(field.text().toStdWString(), win::ResourceString(L"Clipwright", L"params", "", 0, std::wstring(L"1")));
  EXPECT_FALSE(panel->hasPendingRebuild());
  project->flushMovie();
  ASSERT_TRUE(project->movie());
  EXPECT_NEAR(av::GetSeconds(project->movie()->duration()), 29, 1e-6) << "three 10 s clips, two of them overlapping by 1 s";
}

TEST_F(TransitionsPanel, NoneTransitionShowsNoWarningWhateverItsValue) {
  SetKind(2, 0, 30.0f);
  timeline.selected = 2;
  auto panel = Panel();
  panel->update();
  EXPECT_EQ(Row(*panel), 0);
  EXPECT_FALSE(WarningShown(*panel));
  // The none kind leaves the last duration in place.
  EXPECT_DOUBLE_EQ(panel->currentDuration(), 0.5);
}

TEST_F(TransitionsPanel, EndJunctionsTitleTheCrossFadeItemAndPlaceThePlayhead) {
  auto panel = Panel();
  const int crossFade = static_cast<int>(panel->transitionRepObjIndexOfType(1));
  ASSERT_EQ(crossFade, 5);
  auto title = [&] { return panel->views().transitionTypeCollectionView->item(crossFade)->text().toStdWString(); };

  timeline.selected = 0;
  panel->update();
  panel->setMovieTimeFromSelectedTransition();
  EXPECT_EQ(title(), Text(L"fade_in"));
  ASSERT_FALSE(player.seeks.empty());
  EXPECT_DOUBLE_EQ(player.seeks.back(), 0);

  timeline.selected = 3;
  panel->update();
  panel->setMovieTimeFromSelectedTransition();
  EXPECT_EQ(title(), Text(L"fade_out"));
  EXPECT_NEAR(player.seeks.back(), av::GetSeconds(project->clips()[2]->endTimeInMovie()) - 0.25, 1e-9);

  // Between two clips with a real transition: the lead plus the actual duration.
  SetKind(1, 1, 2.0f);
  timeline.selected = 1;
  panel->update();
  panel->setMovieTimeFromSelectedTransition();
  EXPECT_EQ(title(), Text(L"cross_fade"));
  EXPECT_NEAR(player.seeks.back(), av::GetSeconds(project->clips()[0]->endTimeInMovie()) - 0.25 + 2.0, 1e-6);
}

TEST_F(TransitionsPanel, DisplayWithNothingSelectedSelectsTheJunctionAfterTheClipUnderThePlayhead) {
  auto panel = Panel();
  player.now = Seconds(15);
  panel->updateForDisplay();
  EXPECT_TRUE(timeline.showAll);
  EXPECT_EQ(timeline.selected, 2u);
  // A selection made before stays.
  timeline.selected = 0;
  panel->updateForDisplay();
  EXPECT_EQ(timeline.selected, 0u);
  panel->close();
  EXPECT_FALSE(timeline.showAll);
  EXPECT_EQ(timeline.selected, SIZE_MAX);
  EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(TransitionsPanel, AClickOnEmptySpaceKeepsTheKind) {
  SetKind(1, 4, 1.0f);
  timeline.selected = 1;
  auto panel = Panel();
  panel->view()->resize(900, 140);
  panel->view()->show();
  panel->update();
  auto* collection = panel->views().transitionTypeCollectionView;
  ASSERT_EQ(collection->currentRow(), 3);
  const QPoint empty(collection->viewport()->width() - 2, collection->viewport()->height() - 2);
  ASSERT_EQ(collection->itemAt(empty), nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, empty, collection->viewport()->mapToGlobal(empty), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(collection->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, empty, collection->viewport()->mapToGlobal(empty), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(collection->viewport(), &release);
  EXPECT_EQ(collection->currentRow(), 3);
  EXPECT_EQ(collection->selectedItems().size(), 1);
  EXPECT_EQ(UndoSteps(), 0u);

  // A click on an item chooses that kind.
  const QPoint onItem = collection->visualItemRect(collection->item(5)).center();
  QMouseEvent pressItem(QEvent::MouseButtonPress, onItem, collection->viewport()->mapToGlobal(onItem), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(collection->viewport(), &pressItem);
  EXPECT_EQ(collection->currentRow(), 5);
  EXPECT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(dynamic_cast<const TransitionInfo&>(*timeline.selectedTransitionInfo()).type(), 1);
}

TEST_F(TransitionsPanel, AKindWithoutAJunctionRebuildsNothingButStillRecords) {
  auto panel = Panel();
  auto before = project->clips()[0]->transitionOut();
  panel->views().transitionTypeCollectionView->setCurrentRow(5);
  EXPECT_EQ(project->clips()[0]->transitionOut(), before);
  EXPECT_EQ(UndoSteps(), 1u);
}

}  // namespace cw_transitions_panel_test
