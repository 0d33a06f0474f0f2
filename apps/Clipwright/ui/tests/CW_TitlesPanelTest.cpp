// The titles panel: the table's order, the start steps at the movie's ends, typing merged
// into one undo step, the clips a title marks on the timeline (fades included), a click on
// a clip's title icon, the automatic choice on display, the style edits' overlay refreshes,
// and adding a title.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>

#include <cstdio>
#include <string>

#include "BASE_String.h"
#include "CW_EditPanelSupport.h"
#include "CW_TitleOptionsViewController.h"
#include "CW_TitleOptionsViewControllerViews.h"
#include "AV_MutableComposition.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "NOTIFICATION_Center.h"

namespace cw_titles_panel_test {

using namespace cw_edit_panel_support;

class TitlesPanel : public EditPanelFixture {
 protected:
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    EditPanelFixture::SetUp();
    movieView.titles = std::make_shared<hud::WidgetDock_t>();
    MakeProject({10, 10, 10, 10});
    panel = std::make_unique<TitleOptionsViewController>(player);
  }
  void TearDown() override {
    panel.reset();
    movieView.titles.reset();
    project.reset();
    app.project.reset();
    timeline.project.reset();
    hud::DestroyGraphicsFactory();
  }

  std::shared_ptr<hud::TitleWidget_t> AddTitle(const std::wstring& text, double start, double duration = 2,
                                               double fade = 0.5) {
    const hud::TitleDescription_t description(text, L"Arial", 24, base::graphics::Color_t(255, 255, 255, 255),
                                              base::graphics::HorizontalAlignment_t::center, {start, duration, fade});
    auto title = std::make_shared<hud::TitleWidget_t>(description);
    project->titlesManager().AddTitleWidget(*movieView.titles, title);
    return title;
  }
  // The dock's titles learn the movie time, as the movie view's tick gives it.
  void MovieTimeIs(double seconds) {
    hud::ValueDataMap_t values;
    values[hud::ValueDataType_t::movieTime].Value(seconds);
    movieView.titles->ValueDataMap(values);
    player.now = Seconds(seconds);
  }
  bool ControlsEnabled() const { return panel->views().mTextField->isEnabled(); }

  std::unique_ptr<TitleOptionsViewController> panel;
};

TEST_F(TitlesPanel, RowsAreInTimeOrderThenCaseInsensitiveText) {
  AddTitle(L"beta", 5);
  AddTitle(L"zeta", 2);
  AddTitle(L"Alpha", 5);
  AddTitle(L"alpha 2", 5);
  panel->refreshTitlesTable();
  std::vector<std::wstring> texts;
  for (const auto& row : panel->sortedTitleWidgets()) texts.push_back(row.text);
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"zeta", L"Alpha", L"alpha 2", L"beta"}));
  EXPECT_EQ(panel->views().mTitlesTable->rowCount(), 4);
  EXPECT_EQ(panel->views().mTitlesTable->item(1, 1)->text(), QString("Alpha"));
}

TEST_F(TitlesPanel, StartStepsStopAtTheMovieEnds) {
  const double length = av::GetSeconds(project->movie()->duration());
  ASSERT_NEAR(length, 40, 0.2);
  auto title = AddTitle(L"end", length - 0.05);
  panel->editTitleWidget(title);
  panel->incrementStartTime();
  EXPECT_DOUBLE_EQ(title->Description().displayTime.start, length - 0.05);
  EXPECT_EQ(UndoSteps(), 0u);
  panel->decrementStartTime();
  EXPECT_NEAR(title->Description().displayTime.start, length - 0.15, 1e-9);
  EXPECT_NEAR(player.seeks.back(), length - 0.15, 1e-6);

  auto early = AddTitle(L"start", 0.05);
  panel->editTitleWidget(early);
  panel->decrementStartTime();
  EXPECT_DOUBLE_EQ(early->Description().displayTime.start, 0.05);
  panel->incrementStartTime();
  EXPECT_NEAR(early->Description().displayTime.start, 0.15, 1e-9);
  // Duration and fade stay.
  EXPECT_DOUBLE_EQ(early->Description().displayTime.duration, 2);
  EXPECT_DOUBLE_EQ(early->Description().displayTime.fade, 0.5);
}

TEST_F(TitlesPanel, QuickTypingIsOneUndoStepAfterAHalfSecondOfQuiet) {
  auto title = AddTitle(L"", 3);
  panel->editTitleWidget(title);
  QLineEdit* field = panel->views().mTextField;
  // A machine so loaded that half a second passed between two keys gave the panel its
  // quiet: then the one step cannot be judged here.
  QElapsedTimer sinceLast;
  bool quick = true;
  for (const QString& key : {QString("H"), QString("e"), QString("y")}) {
    quick = quick && (!sinceLast.isValid() || sinceLast.elapsed() < 450);
    sinceLast.start();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(field, &press);
    Pump(std::chrono::milliseconds(100));
  }
  quick = quick && sinceLast.elapsed() < 450;
  EXPECT_EQ(title->Description().text, L"Hey");
  EXPECT_EQ(panel->views().mTitlesTable->item(0, 1)->text(), QString("Hey"));
  if (!quick) GTEST_SKIP() << "the machine paused for half a second between two keys";
  EXPECT_EQ(UndoSteps(), 0u);
  EXPECT_GE(player.overlayRefreshes, 3);
  ASSERT_TRUE(PumpUntil([&] { return UndoSteps() > 0; }));
  EXPECT_GE(sinceLast.elapsed(), 500);
  EXPECT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(NewestUndoText(), Text(L"action_title_change_undo"));
}

TEST_F(TitlesPanel, TheEditedTitleMarksEveryClipItsFadesReach) {
  auto inside = AddTitle(L"inside", 4, 2, 0.5);
  auto fading = AddTitle(L"fading", 8, 1.5, 0.6);  // fades out until 10.1 s, into clip 1
  panel->editTitleWidget(inside);
  EXPECT_EQ(timeline.titleIcons, (std::set<size_t>{0}));
  panel->editTitleWidget(fading);
  EXPECT_EQ(timeline.titleIcons, (std::set<size_t>{0, 1}));
  panel->editTitleWidget(nullptr);
  EXPECT_TRUE(timeline.titleIcons.empty());
  EXPECT_FALSE(titleWidgetOverlapsClip(nullptr, *project->clips()[0]));
}

TEST_F(TitlesPanel, AClipIconClickEditsItsFirstTitleAndMovesThePlayhead) {
  auto across = AddTitle(L"across", 8, 4, 0);   // clips 0 and 1
  auto later = AddTitle(L"later", 25, 2, 0);    // clip 2
  panel->refreshTitlesTable();
  const struct {
    size_t clip;
    std::shared_ptr<hud::TitleWidget_t> title;
    double seek;
  } cases[] = {{1, across, 10}, {0, across, 8}, {2, later, 25}, {3, nullptr, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    panel->selectFirstTitleInClipAtIndex(c.clip);
    EXPECT_EQ(panel->editedTitleWidget(), c.title);
    EXPECT_NEAR(player.seeks.back(), c.seek, 1e-6);
    const auto selected = movieView.titles->GetSelected();
    EXPECT_EQ(selected.size(), c.title ? 1u : 0u);
    EXPECT_EQ(ControlsEnabled(), c.title != nullptr);
  }
  // An index past the clips changes nothing.
  panel->selectFirstTitleInClipAtIndex(1);
  const size_t seeks = player.seeks.size();
  panel->selectFirstTitleInClipAtIndex(4);
  EXPECT_EQ(panel->editedTitleWidget(), across);
  EXPECT_EQ(player.seeks.size(), seeks);
}

TEST_F(TitlesPanel, DisplayEditsTheFirstTitleVisibleAtThePlayheadOrNothing) {
  auto title = AddTitle(L"shown", 12, 3, 0.5);
  MovieTimeIs(30);
  panel->updateForDisplay();
  EXPECT_EQ(panel->editedTitleWidget(), nullptr);
  EXPECT_FALSE(ControlsEnabled());
  EXPECT_FALSE(panel->views().mDisabledOverlayBox->isHidden());
  EXPECT_NEAR(panel->views().mStartTimeSlider->maximum(), 40 * cTitleStartSliderSteps, 200);

  MovieTimeIs(13);
  panel->updateForDisplay();
  EXPECT_EQ(panel->editedTitleWidget(), title);
  EXPECT_TRUE(ControlsEnabled());
  EXPECT_TRUE(panel->views().mDisabledOverlayBox->isHidden());
  EXPECT_EQ(panel->views().mTextField->text(), QString("shown"));
  EXPECT_DOUBLE_EQ(panel->duration(), 3);
  EXPECT_DOUBLE_EQ(panel->fadeLength(), 0.5);
  // Filling the controls changed nothing in the title and recorded nothing.
  EXPECT_EQ(UndoSteps(), 0u);

  // Chosen in the movie view before: kept.
  panel->close();
  EXPECT_EQ(panel->editedTitleWidget(), nullptr);
  EXPECT_TRUE(movieView.titles->GetSelected().empty());
  panel->setShouldAutoselectTitleOnDisplay(false);
  panel->editTitleWidget(title);
  MovieTimeIs(30);
  panel->updateForDisplay();
  EXPECT_EQ(panel->editedTitleWidget(), title);
}

TEST_F(TitlesPanel, StyleEditsRefreshTheOverlayExceptTheAlignment) {
  auto title = AddTitle(L"style", 3);
  panel->editTitleWidget(title);
  auto& v = panel->views();
  int refreshes = player.overlayRefreshes;
  v.mAlignmentGroup->button(2)->click();
  EXPECT_EQ(title->Description().horizontalAlignment, base::graphics::HorizontalAlignment_t::right);
  EXPECT_EQ(player.overlayRefreshes, refreshes);
  EXPECT_EQ(UndoSteps(), 1u);

  v.mFontSizeComboBox->setEditText("48");
  panel->fontSizeChanged();
  EXPECT_DOUBLE_EQ(title->Description().fontSize, 48);
  EXPECT_EQ(player.overlayRefreshes, refreshes + 1);
  EXPECT_EQ(UndoSteps(), 2u);

  v.mFontColorWell->setColor(QColor(255, 0, 128, 255));
  panel->fontColorChanged();
  EXPECT_EQ(title->Description().fontColor.r, 255);
  EXPECT_EQ(title->Description().fontColor.g, 0);
  EXPECT_EQ(title->Description().fontColor.b, 128);
  EXPECT_EQ(player.overlayRefreshes, refreshes + 2);

  // A chosen duration keeps start and fade and redraws the title marks.
  const int titleUpdates = timeline.titleUpdates;
  v.mDurationComboBox->setCurrentIndex(3);  // 15 s
  emit v.mDurationComboBox->activated(3);
  EXPECT_DOUBLE_EQ(title->Description().displayTime.duration, 15);
  EXPECT_DOUBLE_EQ(title->Description().displayTime.start, 3);
  EXPECT_DOUBLE_EQ(title->Description().displayTime.fade, 0.5);
  EXPECT_EQ(timeline.titleUpdates, titleUpdates + 1);
  EXPECT_EQ(UndoSteps(), 4u);
  EXPECT_EQ(NewestUndoText(), Text(L"action_title_change_undo"));
}

TEST_F(TitlesPanel, AddingATitleRecordsItsStepAndItsUsage) {
  player.now = Seconds(6);
  panel->views().mAddTitleButton->click();
  auto title = panel->editedTitleWidget();
  ASSERT_TRUE(title);
  EXPECT_TRUE(project->titlesManager().HasTitleWidget(title));
  EXPECT_DOUBLE_EQ(title->Description().displayTime.start, 6);
  EXPECT_EQ(movieView.titles->GetSelected().size(), 1u);
  EXPECT_EQ(panel->sortedTitleWidgets().size(), 1u);
  EXPECT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(NewestUndoText(), Text(L"action_add_title_undo"));
  EXPECT_EQ(usage.keys, (std::vector<std::wstring>{L"title_added"}));
  EXPECT_TRUE(ControlsEnabled());

  // Without a project nothing happens.
  app.project = nullptr;
  panel->addTitleClicked();
  EXPECT_EQ(project->titlesManager().TitleWidgets().size(), 1u);
  EXPECT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(usage.keys.size(), 1u);
}

TEST_F(TitlesPanel, ATableClickEditsTheTitleAndSeeksToItsStart) {
  AddTitle(L"first", 2);
  auto second = AddTitle(L"second", 7);
  panel->refreshTitlesTable();
  panel->views().mTitlesTable->selectRow(1);
  EXPECT_EQ(panel->editedTitleWidget(), second);
  EXPECT_NEAR(player.seeks.back(), 7, 1e-9);
  ASSERT_EQ(movieView.titles->GetSelected().size(), 1u);
  EXPECT_EQ(movieView.titles->GetSelected().front(), second);
  // The movie view deselected it: the panel lets it go.
  movieView.titles->DeselectAll();
  panel->didDeselect(*movieView.titles);
  EXPECT_EQ(panel->editedTitleWidget(), nullptr);
  EXPECT_TRUE(panel->views().mTitlesTable->selectionModel()->selectedRows().isEmpty());
}

}  // namespace cw_titles_panel_test

namespace cw_titles_panel_test {

TEST_F(TitlesPanel, ProjectNotificationsRefreshTheTableAndTheSlider) {
  auto title = AddTitle(L"moved", 12);
  panel->editTitleWidget(title);
  panel->refreshTitlesTable();
  hud::TitleDescription_t::DisplayTime_t display = title->Description().displayTime;
  display.start = 4;
  title->DisplayTime(display);
  // Another project's change is not this panel's business.
  auto other = ProjectInfo::init();
  notification::DefaultCenter().PostNotification("TitleTimesChanged", std::make_shared<notification::Info_t>(other.get()));
  Pump(std::chrono::milliseconds(50));
  EXPECT_DOUBLE_EQ(panel->sortedTitleWidgets().front().time, 12);
  notification::DefaultCenter().PostNotification("TitleTimesChanged",
                                                 std::make_shared<notification::Info_t>(project.get()));
  Pump(std::chrono::milliseconds(50));
  EXPECT_DOUBLE_EQ(panel->sortedTitleWidgets().front().time, 4);
  EXPECT_EQ(panel->views().mStartTimeLabel->text().toStdWString(),
            win::ResourceString(L"Clipwright", L"start_time_param", "", 0, std::wstring(L"0:04")));

  panel->views().mStartTimeSlider->setMaximum(5);
  notification::DefaultCenter().PostNotification("ProjectDurationChanged", std::make_shared<notification::Info_t>(nullptr));
  EXPECT_NEAR(panel->views().mStartTimeSlider->maximum(), 40 * cTitleStartSliderSteps, 200);
}

TEST_F(TitlesPanel, TheContextMenuSelectsTheRowUnderTheMouseAndOffersRemoval) {
  AddTitle(L"one", 2);
  auto two = AddTitle(L"two", 5);
  panel->view()->resize(900, 260);
  panel->view()->show();
  panel->refreshTitlesTable();
  auto* table = panel->views().mTitlesTable;
  const QPoint onRow = table->visualItemRect(table->item(1, 1)).center();
  std::unique_ptr<QMenu> menu(table->menuForEvent(onRow));
  EXPECT_EQ(menu->title(), QString("Contextual Menu"));
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().front()->text().toStdWString(), Text(L"remove_from_video"));
  EXPECT_EQ(panel->editedTitleWidget(), two);
  // Below the rows: no row and no command.
  std::unique_ptr<QMenu> empty(table->menuForEvent(QPoint(5, table->viewport()->height() - 3)));
  EXPECT_TRUE(empty->actions().isEmpty());
  EXPECT_EQ(panel->editedTitleWidget(), nullptr);
}

// "The font pop-up is emptied, filled with every available font family of the shared font
// manager in the order given, and "Arial" is selected (when present)"; filling the controls,
// the "font pop-up selects the item titled with the font family". The items are family names
// (no "Family [Foundry]" tags), and a family that is drawn through an alias ("Arial" here is
// drawn by the family fontconfig matches for it) shows that family rather than an empty box.
TEST_F(TitlesPanel, TheFontBoxShowsTheTitlesFamilyByName) {
  // fontconfig names the family it draws for a name, independently of Qt.
  const auto matched = [](const char* name) {
    std::string family;
    const std::string command = std::string("fc-match -f '%{family[0]}' '") + name + "' 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) family += buffer;
      pclose(pipe);
    }
    return QString::fromStdString(family);
  };
  const QString arial = matched("Arial");
  if (arial.isEmpty()) GTEST_SKIP() << "fc-match is not installed";
  QComboBox* box = panel->views().mFontsPopUp;
  ASSERT_GT(box->count(), 0);
  for (int i = 0; i < box->count(); ++i) {
    EXPECT_FALSE(box->itemText(i).contains(QStringLiteral(" ["))) << box->itemText(i).toStdString();
    EXPECT_EQ(box->findText(box->itemText(i)), i) << "listed twice: " << box->itemText(i).toStdString();
  }
  // Before "Add Title": the set-up's choice of "Arial".
  EXPECT_EQ(box->currentText(), arial);

  struct Case_t {
    const wchar_t* family;
    QString shown;
  };
  const Case_t cases[] = {{L"DejaVu Serif", QStringLiteral("DejaVu Serif")}, {L"Arial", arial}};
  double start = 1;
  for (const Case_t& c : cases) {
    auto title = AddTitle(L"ride", start += 3);
    title->FontFamily(c.family);
    panel->editTitleWidget(title);
    EXPECT_EQ(box->currentText(), c.shown) << base::string::ToUtf8(c.family);
  }
  // The title added by "Add Title" keeps the default family and the box names it.
  panel->views().mAddTitleButton->click();
  ASSERT_TRUE(panel->editedTitleWidget());
  EXPECT_EQ(panel->editedTitleWidget()->Description().fontFamily, L"Arial");
  EXPECT_EQ(box->currentText(), arial);
}

}  // namespace cw_titles_panel_test
