/*
 * Runs the panel that lists a project's titles and edits one of them. The edited title is shared
 * state: the table, the edit controls, the movie view's dock and the timeline marks are brought in
 * line with it, mostly through editTitleWidget. An edit goes from a control's signal to the title
 * widget, then to the preview, table or timeline where they are affected, and last to the action
 * manager for undo. Values set by code must not come back as edits, so signal blockers and two
 * flags guard those updates. Table rows are matched to titles by their index in a sorted list,
 * which must be rebuilt together with the table.
 */
#include "CW_TitleOptionsViewController.h"

#include <QAction>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "AV_MutableComposition.h"
#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "BASE_String.h"
#include "CW_PanelPlayer.h"
#include "CW_SecondsText.h"
#include "CW_TitleOptionsViewControllerViews.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "KAV_TimeText.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_ResourceString.h"

namespace cw_title_options {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }
QString QText(const wchar_t* key) { return QString::fromStdWString(Text(key)); }

// Seconds by which one press of the plus or minus button moves a title's start.
constexpr double cStartStep = 0.1;
constexpr double cMergeTimeout = 0.5;
constexpr char cProjectDurationChanged[] = "ProjectDurationChanged";

std::shared_ptr<ProjectInfo> Project() { return cw::SelectedProjectInfo(); }

ActionManager* Manager() { return cw::AppActionManager(); }

void SetRemoveFromVideoEnabled(bool enabled) {
  if (cw::AppDelegateIntf_t* app = cw::AppDelegate()) app->setRemoveFromVideoEnabled(enabled);
}

av::Time_t TimeWithSeconds(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

// The font families by their names, in the font database's order. Where one family comes from
// several foundries the database lists it once per foundry as "Family [Foundry]"; the title
// stores and draws the family name alone, so the pop-up lists that name once.
QStringList FontFamilies() {
  QStringList families;
  for (QString family : QFontDatabase::families()) {
    // "Courier [Foo]" becomes "Courier". The test is for a position above 0, so a name that begins
    // with the tag is not cut down to nothing.
    const qsizetype tag = family.indexOf(QStringLiteral(" ["));
    if (tag > 0 && family.endsWith(QLatin1Char(']'))) family.truncate(tag);
    // The first occurrence keeps its place, so the database's order survives the removal of
    // duplicates.
    if (!families.contains(family)) families.push_back(family);
  }
  return families;
}

// The pop-up item of a family: the item of that name, else the item of the family that the
// font system draws in its place (an alias such as "Arial" resolved to an installed family).
int FontFamilyIndex(const QComboBox& popUp, const QString& family) {
  const int index = popUp.findText(family);
  if (index >= 0 || family.isEmpty()) return index;
  // The result can still be -1 when the substitute isn't listed either; setting that index leaves
  // the pop-up with no family selected.
  return popUp.findText(QFontInfo(QFont(family)).family());
}

// Case-insensitive comparison of two texts, as the table orders equal starts.
int CompareCaseInsensitive(const std::wstring& a, const std::wstring& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const wint_t x = std::towlower(a[i]), y = std::towlower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common part the shorter text comes first: "Intro" against "intro 2" matches over
  // five characters, then 5 < 7 gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The panel reads a choice back by parsing its text, so the text made here has to be one that
// ParseSecondsText accepts.
void FillSecondsChoices(QComboBox* box, std::initializer_list<double> choices) {
  for (double seconds : choices) {
    box->addItem(QString::fromStdWString(LocalizedSecondsText(SecondsNumberText(seconds))), seconds);
  }
}

// Rewrites what the user typed in the standard form. Setting the text by code raises neither
// activated nor editingFinished, so the handlers for duration and fade don't run again.
void ShowSeconds(QComboBox* box, double seconds) {
  const QSignalBlocker blocker(box);
  box->setEditText(QString::fromStdWString(LocalizedSecondsText(SecondsNumberText(seconds))));
}

}  // namespace cw_title_options

namespace tt = cw_title_options;

// Copies the time and text as they are now. A later edit of the title doesn't reach the entry,
// which is why edits to either rebuild the list. Without a title the entry holds no widget.
SortedTitleWidget::SortedTitleWidget(const std::shared_ptr<hud::TitleWidget_t>& title) {
  if (!title) return;
  const hud::TitleDescription_t& description = title->Description();
  time = description.displayTime.start;
  timeStr = kav::StringWithCMTime(tt::TimeWithSeconds(time));
  text = description.text;
  titleWidget = title;
}

// The title's span is widened by its fade at both ends, and touching counts as overlap. A title at
// 10 s lasting 5 s with a 1 s fade covers 9 to 16 s: a clip from 16 to 20 s overlaps it, one from
// 17 to 20 s doesn't.
bool titleWidgetOverlapsClip(const hud::TitleWidget_t* title, ClipInfo& clip) {
  if (!title) return false;
  const double clipStart = av::GetSeconds(clip.timeRangeInMovie().start);
  const double clipEnd = av::GetSeconds(clip.endTimeInMovie());
  const auto& display = title->Description().displayTime;
  return clipEnd >= display.start - display.fade && clipStart <= display.start + display.duration + display.fade;
}

// ---- The views ----

QMenu* TitlesTableView::defaultMenu(QWidget* parent) {
  auto* menu = new QMenu(QStringLiteral("Contextual Menu"), parent);
  return menu;
}

// The position is in the viewport's coordinates, as rowAt expects. The row under the mouse is
// selected before the menu is built, because the remove command acts on the selection; below the
// last row the selection is cleared instead.
QMenu* TitlesTableView::menuForEvent(const QPoint& position) {
  if (window()) {
    const int row = rowAt(position.y());
    if (row >= 0) {
      // This raises itemSelectionChanged, so the panel has switched to this title before the menu
      // appears.
      selectRow(row);
    } else {
      clearSelection();
      setCurrentItem(nullptr);
    }
  }
  QMenu* menu = defaultMenu(this);
  // Without a selected row the menu stays empty, and contextMenuEvent then doesn't open it.
  if (!selectionModel()->selectedRows().isEmpty()) {
    QAction* remove = menu->addAction(tt::QText(L"remove_from_video"));
    QObject::connect(remove, &QAction::triggered, this, [this] {
      if (onRemoveFromVideo) onRemoveFromVideo();
    });
  }
  return menu;
}

void TitlesTableView::contextMenuEvent(QContextMenuEvent* event) {
  // The event's position is relative to the whole table, headers included, so it is converted to
  // the viewport first.
  QMenu* menu = menuForEvent(viewport()->mapFrom(this, event->pos()));
  if (!menu->actions().isEmpty()) menu->exec(event->globalPos());
  // exec returns once the menu has closed. The menu is a child of the table, so without this call
  // old menus would stay until the table goes.
  menu->deleteLater();
}

TitleColorWell::TitleColorWell(QWidget* parent) : QWidget(parent) { setFixedSize(44, 24); }

// Doesn't call onChange, so the panel can show a title's colour without that counting as an edit.
// A colour picked in the dialog does call it.
void TitleColorWell::setColor(const QColor& color) {
  mColor = color;
  update();
}

void TitleColorWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(isEnabled() ? QColor(40, 40, 40) : QColor(140, 140, 140));
  painter.setBrush(mColor);
  // A one-pixel outline reaches one pixel past the rectangle's width and height. Drawing 43 by 23
  // in the 44 by 24 widget keeps the right and bottom edges visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TitleColorWell::mousePressEvent(QMouseEvent*) {
  // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
  // colorSelected comes with an accepted colour; cancelling leaves the well and the title as they
  // were.
  auto* dialog = new QColorDialog(mColor, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
    setColor(chosen);
    if (onChange) onChange();
  });
  dialog->open();
}

// ---- The controller ----

TitleOptionsViewController& TitleOptionsViewController::sharedController() {
  static std::once_flag once;
  static TitleOptionsViewController* shared = nullptr;
  // The player is fetched at the first call, so it has to be available by then. The object lasts
  // for the rest of the run.
  std::call_once(once, [] { shared = new TitleOptionsViewController(cw::EditPanelPlayer()); });
  return *shared;
}

TitleOptionsViewController::TitleOptionsViewController(cw::PanelPlayerIntf_t& player)
    : mPlayer(player), mViews(std::make_unique<Views_t>()) {
  // The widgets are built before the observers are added, since the handlers reach straight into
  // them.
  loadView();
  notification::Center_t& center = notification::DefaultCenter();
  center.AddObserver(tt::cProjectDurationChanged, this, [this](const auto&) { projectDurationChanged(); });
  center.AddObserver(cTitleTimesChangedNotification, this, [this](const notification::Center_t::InfoPtr_t& info) {
    std::shared_ptr<ProjectInfo> project = tt::Project();
    // Other projects post the same notification; only the selected project's titles are in this
    // table.
    if (!project || !info || info->Sender() != project.get()) return;
    // The notification may come from another thread.
    QMetaObject::invokeMethod(mViews->view, [this] { titleTimesChanged(); }, Qt::QueuedConnection);
  });
}

TitleOptionsViewController::~TitleOptionsViewController() {
  // The observers go first, because their handlers use the view that is deleted next. The child
  // widgets are deleted with it.
  notification::DefaultCenter().RemoveObserver(this);
  delete mViews->view;
}

QWidget* TitleOptionsViewController::view() const { return mViews->view; }

// Creates the widgets, fills them, and connects the signals last, so the filling can't reach the
// edit handlers. The connections use the view as context and end with it.
void TitleOptionsViewController::loadView() {
  Views_t& v = *mViews;
  v.view = new QWidget;
  v.view->setObjectName("TitleOptionsView");
  auto* layout = new QHBoxLayout(v.view);

  auto* left = new QVBoxLayout;
  v.mTitlesTable = new TitlesTableView(0, 2, v.view);
  v.mTitlesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  v.mTitlesTable->setSelectionMode(QAbstractItemView::SingleSelection);
  v.mTitlesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v.mTitlesTable->verticalHeader()->hide();
  v.mTitlesTable->horizontalHeader()->setStretchLastSection(true);
  v.mTitlesTable->setStyleSheet(
      QStringLiteral("QTableWidget::item:selected { background: rgb(10, 143, 145); color: white; }"));
  v.mAddTitleButton = new QPushButton(v.view);
  left->addWidget(v.mTitlesTable, 1);
  left->addWidget(v.mAddTitleButton, 0, Qt::AlignLeft);
  layout->addLayout(left, 1);

  v.controls = new QWidget(v.view);
  auto* grid = new QGridLayout(v.controls);
  v.mTextLabel = new QLabel(v.controls);
  v.mTextField = new QLineEdit(v.controls);
  grid->addWidget(v.mTextLabel, 0, 0);
  grid->addWidget(v.mTextField, 0, 1, 1, 4);

  v.mStartTimeLabel = new QLabel(v.controls);
  v.mStartTimeSlider = new QSlider(Qt::Horizontal, v.controls);
  // The slider can't move until updateForDisplay or projectDurationChanged sets its maximum from
  // the movie's length.
  v.mStartTimeSlider->setRange(0, 0);
  v.mStartTimeDecButton = new QPushButton(QStringLiteral("\u2212"), v.controls);
  v.mStartTimeIncButton = new QPushButton(QStringLiteral("+"), v.controls);
  v.mStartTimeDecButton->setFixedWidth(28);
  v.mStartTimeIncButton->setFixedWidth(28);
  grid->addWidget(v.mStartTimeLabel, 1, 0);
  grid->addWidget(v.mStartTimeSlider, 1, 1, 1, 2);
  grid->addWidget(v.mStartTimeDecButton, 1, 3);
  grid->addWidget(v.mStartTimeIncButton, 1, 4);

  v.mFontLabel = new QLabel(v.controls);
  v.mFontsPopUp = new QComboBox(v.controls);
  v.mFontSizeComboBox = new QComboBox(v.controls);
  v.mFontSizeComboBox->setEditable(true);
  for (int size : {12, 14, 18, 24, 30, 36, 48, 60, 72, 96}) v.mFontSizeComboBox->addItem(QString::number(size));
  v.mFontColorWell = new TitleColorWell(v.controls);
  grid->addWidget(v.mFontLabel, 2, 0);
  grid->addWidget(v.mFontsPopUp, 2, 1);
  grid->addWidget(v.mFontSizeComboBox, 2, 2);
  grid->addWidget(v.mFontColorWell, 2, 3);

  v.mAlignmentControls = new QWidget(v.controls);
  auto* segments = new QHBoxLayout(v.mAlignmentControls);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  v.mAlignmentGroup = new QButtonGroup(v.mAlignmentControls);
  const QString marks[] = {QStringLiteral("\u2261 L"), QStringLiteral("\u2261 C"), QStringLiteral("\u2261 R")};
  for (int segment = 0; segment < 3; ++segment) {
    auto* button = new QToolButton(v.mAlignmentControls);
    button->setText(marks[segment]);
    button->setCheckable(true);
    // The button's id is its segment number, 0 to 2, which alignmentChanged casts straight to the
    // alignment enum. The buttons must therefore stay in the enum's order.
    v.mAlignmentGroup->addButton(button, segment);
    segments->addWidget(button);
  }
  v.mAlignmentGroup->setExclusive(true);
  grid->addWidget(v.mAlignmentControls, 2, 4);

  v.mDurationLabel = new QLabel(v.controls);
  v.mDurationComboBox = new QComboBox(v.controls);
  v.mDurationComboBox->setEditable(true);
  v.mFadeLengthLabel = new QLabel(v.controls);
  v.mFadeLengthComboBox = new QComboBox(v.controls);
  v.mFadeLengthComboBox->setEditable(true);
  grid->addWidget(v.mDurationLabel, 3, 0);
  grid->addWidget(v.mDurationComboBox, 3, 1);
  grid->addWidget(v.mFadeLengthLabel, 3, 2);
  grid->addWidget(v.mFadeLengthComboBox, 3, 3, 1, 2);
  layout->addWidget(v.controls, 2);

  // 2. Every font family, "Arial" selected when there is one.
  v.mFontsPopUp->clear();
  v.mFontsPopUp->addItems(tt::FontFamilies());
  // An installed substitute is accepted too. With neither listed, the pop-up keeps its own initial
  // choice.
  const int arial = tt::FontFamilyIndex(*v.mFontsPopUp, QStringLiteral("Arial"));
  if (arial >= 0) v.mFontsPopUp->setCurrentIndex(arial);
  // 3. Texts.
  v.mTextLabel->setText(tt::QText(L"text_colon"));
  v.mFontLabel->setText(tt::QText(L"font"));
  v.mDurationLabel->setText(tt::QText(L"duration"));
  v.mFadeLengthLabel->setText(tt::QText(L"fade_inout"));
  v.mAddTitleButton->setText(tt::QText(L"add_title"));
  v.mTitlesTable->setHorizontalHeaderLabels({tt::QText(L"time"), tt::QText(L"text")});
  // 4, 5. Seconds choices.
  tt::FillSecondsChoices(v.mDurationComboBox, {1, 5, 10, 15, 20});
  tt::FillSecondsChoices(v.mFadeLengthComboBox, {0.5, 1, 1.5, 2, 5});
  // 6. Start at 0 s, controls disabled under the overlay box.
  updateStartTimeTextForSeconds(0);
  v.mDisabledOverlayBox = new QWidget(v.controls);
  v.mDisabledOverlayBox->setObjectName("DisabledOverlayBox");
  v.mDisabledOverlayBox->setAttribute(Qt::WA_StyledBackground);
  v.mDisabledOverlayBox->setStyleSheet(QStringLiteral("#DisabledOverlayBox { background: rgba(60, 60, 60, 90); }"));
  // The box lies over the controls outside the grid layout, so nothing else would resize it with
  // them. The filter is a child of the box and is deleted with it, and returning false lets the
  // resize go on.
  struct Resizer_t : QObject {
    QWidget* box;
    explicit Resizer_t(QWidget* b) : QObject(b), box(b) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Resize) box->setGeometry(static_cast<QWidget*>(watched)->rect());
      return false;
    }
  };
  v.controls->installEventFilter(new Resizer_t(v.mDisabledOverlayBox));
  // Has to come after the box is made, because this call places and shows it.
  setEditControlsEnabled(false);

  QObject::connect(v.mAddTitleButton, &QPushButton::clicked, v.view, [this] { addTitleClicked(); });
  // textEdited is raised by typing but not by setText, so showing another title's text doesn't
  // record a change.
  QObject::connect(v.mTextField, &QLineEdit::textEdited, v.view, [this] { textChanged(); });
  QObject::connect(v.mFontSizeComboBox, &QComboBox::textActivated, v.view, [this] { fontSizeChanged(); });
  // editingFinished also comes when the field merely loses focus, and can follow a choice from the
  // list. fontSizeChanged therefore ignores a size equal to the title's.
  QObject::connect(v.mFontSizeComboBox->lineEdit(), &QLineEdit::editingFinished, v.view, [this] { fontSizeChanged(); });
  QObject::connect(v.mAlignmentGroup, &QButtonGroup::idClicked, v.view, [this] { alignmentChanged(); });
  QObject::connect(v.mFontsPopUp, &QComboBox::activated, v.view, [this] { fontFamilyChanged(); });
  v.mFontColorWell->onChange = [this] { fontColorChanged(); };
  // valueChanged is raised by code as well as by the user. Code that sets the slider's value or
  // maximum from here on must block its signals, or it would rewrite the title's start.
  QObject::connect(v.mStartTimeSlider, &QSlider::valueChanged, v.view, [this] { startTimeChanged(); });
  QObject::connect(v.mStartTimeIncButton, &QPushButton::clicked, v.view, [this] { incrementStartTime(); });
  QObject::connect(v.mStartTimeDecButton, &QPushButton::clicked, v.view, [this] { decrementStartTime(); });
  // Text that can't be parsed gives false, and the handlers below then leave the title unchanged.
  auto secondsOf = [](QComboBox* box, double& seconds) {
    return ParseSecondsText(box->currentText().toStdWString(), seconds);
  };
  QObject::connect(v.mDurationComboBox, &QComboBox::activated, v.view, [this, secondsOf] {
    double seconds = 0;
    if (secondsOf(mViews->mDurationComboBox, seconds)) setDuration(seconds);
  });
  // Leaving the field without a new number must not record a change, hence the comparison with the
  // current duration. The fade field below does the same.
  QObject::connect(v.mDurationComboBox->lineEdit(), &QLineEdit::editingFinished, v.view, [this, secondsOf] {
    double seconds = 0;
    if (secondsOf(mViews->mDurationComboBox, seconds) && seconds != mDuration) setDuration(seconds);
  });
  QObject::connect(v.mFadeLengthComboBox, &QComboBox::activated, v.view, [this, secondsOf] {
    double seconds = 0;
    if (secondsOf(mViews->mFadeLengthComboBox, seconds)) setFadeLength(seconds);
  });
  QObject::connect(v.mFadeLengthComboBox->lineEdit(), &QLineEdit::editingFinished, v.view, [this, secondsOf] {
    double seconds = 0;
    if (secondsOf(mViews->mFadeLengthComboBox, seconds) && seconds != mFadeLength) setFadeLength(seconds);
  });
  QObject::connect(v.mTitlesTable, &QTableWidget::itemSelectionChanged, v.view, [this] { tableViewSelectionDidChange(); });
  v.mTitlesTable->onRemoveFromVideo = [this] { removeFromVideo(); };
}

// ---- Helpers ----

double TitleOptionsViewController::movieLength() const {
  // Without a project or movie the length is 0. The slider's maximum then becomes 0, and
  // incrementStartTime refuses to step past it.
  std::shared_ptr<ProjectInfo> project = tt::Project();
  if (!project) return 0;
  std::shared_ptr<const av::MutableComposition_t> movie = project->movie();
  return movie ? av::GetSeconds(movie->duration()) : 0;
}

std::shared_ptr<hud::WidgetDock_t> TitleOptionsViewController::titlesDock() const {
  // Null while there is no movie view; callers have to check.
  cw::MovieViewIntf_t* movieView = mPlayer.movieView();
  return movieView ? movieView->titlesDock() : nullptr;
}

// A null title clears the dock's selection. The edited title isn't touched, so callers set both.
void TitleOptionsViewController::selectInDock(const std::shared_ptr<hud::TitleWidget_t>& title) {
  std::shared_ptr<hud::WidgetDock_t> dock = titlesDock();
  if (!dock) return;
  if (title) {
    dock->SelectExclusive(title);
  } else {
    dock->DeselectAll();
  }
}

// Changes the label alone; the slider has to be set separately.
void TitleOptionsViewController::updateStartTimeTextForSeconds(double seconds) {
  mViews->mStartTimeLabel->setText(QString::fromStdWString(win::ResourceString(
      L"Clipwright", L"start_time_param", __FILE__, __LINE__, kav::StringWithCMTime(tt::TimeWithSeconds(seconds)))));
}

void TitleOptionsViewController::setEditControlsEnabled(bool enabled) {
  Views_t& v = *mViews;
  // The table and the add button are left out on purpose: with no title being edited, they are the
  // way to pick or make one. The casts give the list the single element type it needs.
  for (QWidget* control :
       {static_cast<QWidget*>(v.mTextLabel), static_cast<QWidget*>(v.mTextField), static_cast<QWidget*>(v.mStartTimeLabel),
        static_cast<QWidget*>(v.mStartTimeSlider), static_cast<QWidget*>(v.mStartTimeDecButton),
        static_cast<QWidget*>(v.mStartTimeIncButton), static_cast<QWidget*>(v.mFontLabel),
        static_cast<QWidget*>(v.mFontsPopUp), static_cast<QWidget*>(v.mFontSizeComboBox),
        static_cast<QWidget*>(v.mFontColorWell), static_cast<QWidget*>(v.mDurationLabel),
        static_cast<QWidget*>(v.mDurationComboBox), static_cast<QWidget*>(v.mFadeLengthLabel),
        static_cast<QWidget*>(v.mFadeLengthComboBox), v.mAlignmentControls}) {
    control->setEnabled(enabled);
  }
  // The box is fitted here as well as in the resize filter, and raised when shown so that it
  // covers the controls.
  v.mDisabledOverlayBox->setGeometry(v.controls->rect());
  v.mDisabledOverlayBox->setVisible(!enabled);
  if (!enabled) v.mDisabledOverlayBox->raise();
}

// Call it after the title has been changed, as the edit methods do. Typing and start changes pass
// a token that is reused from one change to the next, along with the merge timeout; other changes
// pass neither and are recorded one by one.
void TitleOptionsViewController::recordTitleChange(const std::string* token) {
  std::shared_ptr<ProjectInfo> project = tt::Project();
  ActionManager* manager = tt::Manager();
  if (!project || !manager) return;
  const std::wstring undo = tt::Text(L"action_title_change_undo"), redo = tt::Text(L"action_title_change_redo");
  if (token) {
    manager->didUpdateTitlesForProject(project, undo, redo, tt::cMergeTimeout, *token);
  } else {
    manager->didUpdateTitlesForProject(project, undo, redo);
  }
}

// ---- Rows and selection ----

void TitleOptionsViewController::refreshTitlesTable() {
  // Without a project the old rows stay. Otherwise the list is read afresh from the titles
  // manager, which also picks up titles added or removed elsewhere.
  std::shared_ptr<ProjectInfo> project = tt::Project();
  if (!project) return;
  std::vector<SortedTitleWidget> rows;
  for (const auto& title : project->titlesManager().TitleWidgets()) rows.emplace_back(title);
  // Orders by start, then by text without regard to case. The sort is stable, so titles equal in
  // both keep the manager's order and don't swap rows between refreshes.
  std::stable_sort(rows.begin(), rows.end(), [](const SortedTitleWidget& a, const SortedTitleWidget& b) {
    if (a.time != b.time) return a.time < b.time;
    return tt::CompareCaseInsensitive(a.text, b.text) < 0;
  });
  // Row n of the table has to be entry n of this list, since a selected row is turned back into a
  // title by its index.
  mSortedTitleWidgets = std::move(rows);
  TitlesTableView* table = mViews->mTitlesTable;
  // Clearing and refilling would look like the user dropping the selection, which would end the
  // edit in progress. updateTableSelection puts the right row back afterwards.
  mIgnoreTableSelectionChanges = true;
  {
    const QSignalBlocker blocker(table);
    table->clearSelection();
    table->setRowCount(static_cast<int>(mSortedTitleWidgets.size()));
    for (size_t row = 0; row < mSortedTitleWidgets.size(); ++row) {
      const SortedTitleWidget& entry = mSortedTitleWidgets[row];
      // The table owns its items and deletes the one that was in the cell before.
      table->setItem(static_cast<int>(row), 0, new QTableWidgetItem(QString::fromStdWString(entry.timeStr)));
      table->setItem(static_cast<int>(row), 1, new QTableWidgetItem(QString::fromStdWString(entry.text)));
    }
  }
  mIgnoreTableSelectionChanges = false;
  updateTableSelection();
}

void TitleOptionsViewController::updateTableSelection() {
  TitlesTableView* table = mViews->mTitlesTable;
  mIgnoreTableSelectionChanges = true;
  {
    // Mutes the table's own signals only. The selection model still tells the table what to
    // repaint.
    const QSignalBlocker blocker(table);
    int found = -1;
    if (mEditedTitleWidget) {
      for (size_t row = 0; row < mSortedTitleWidgets.size(); ++row) {
        // Compares the widgets themselves, not their text or time, so two titles with the same
        // content are told apart. With no match the table ends up with nothing selected.
        if (mSortedTitleWidgets[row].titleWidget == mEditedTitleWidget) {
          found = static_cast<int>(row);
          break;
        }
      }
    }
    table->clearSelection();
    if (found >= 0) {
      table->selectRow(found);
      table->scrollToItem(table->item(found, 0));
    }
  }
  mIgnoreTableSelectionChanges = false;
}

void TitleOptionsViewController::tableViewSelectionDidChange() {
  // Set while code changes the rows or the selection; just the user's own choices go on from here.
  if (mIgnoreTableSelectionChanges) return;
  const QModelIndexList selected = mViews->mTitlesTable->selectionModel()->selectedRows();
  std::shared_ptr<hud::TitleWidget_t> title;
  if (!selected.isEmpty()) {
    const int row = selected.front().row();
    // An index outside the list leaves the title null, which is handled like an empty selection.
    if (row >= 0 && static_cast<size_t>(row) < mSortedTitleWidgets.size()) title = mSortedTitleWidgets[row].titleWidget;
  }
  editTitleWidget(title);
  selectInDock(title);
  if (title && tt::Project()) {
    // Moves the movie to the title's start. With no title chosen the movie stays where it is and
    // just the overlay is redrawn.
    mPlayer.setMovieTime(tt::TimeWithSeconds(title->Description().displayTime.start), false);
  } else {
    mPlayer.refreshTelemetryOverlayData();
  }
}

// Switches the panel to a title, or to none when null, and updates the remove command, the
// controls, the table and the timeline. The dock is left to the caller. Choosing a title forgets
// the automatically deselected one; passing null keeps it, which didAutoDeselectWidget relies on.
void TitleOptionsViewController::editTitleWidget(const std::shared_ptr<hud::TitleWidget_t>& title) {
  mEditedTitleWidget = title;
  if (title) {
    mAutoDeselectedTitleWidget.reset();
    tt::SetRemoveFromVideoEnabled(true);
  } else {
    tt::SetRemoveFromVideoEnabled(false);
  }
  updateForNewEditedTitleWidget();
  updateTableSelection();
  refreshTimelineOverlaySelection();
}

void TitleOptionsViewController::updateForNewEditedTitleWidget() {
  if (!mEditedTitleWidget) {
    // The controls are switched off but keep showing the last title's values.
    setEditControlsEnabled(false);
    return;
  }
  Views_t& v = *mViews;
  // setDuration and setFadeLength normally write to the title and record a change. While this flag
  // is up they just store and show the number, so selecting a title leaves no undo step.
  mIsUpdatingUiForNewEditedTitleWidget = true;
  setEditControlsEnabled(true);
  const hud::TitleDescription_t description = mEditedTitleWidget->Description();
  {
    const QSignalBlocker blocker(v.mStartTimeSlider);
    // The slider holds whole steps and clamps at its maximum, so its knob can differ slightly from
    // the title's start. With its signals blocked, that rounded value isn't written back.
    v.mStartTimeSlider->setValue(static_cast<int>(std::lround(description.displayTime.start * cTitleStartSliderSteps)));
  }
  updateStartTimeTextForSeconds(description.displayTime.start);
  v.mTextField->setText(QString::fromStdWString(description.text));
  int segment = static_cast<int>(description.horizontalAlignment);
  // A value without a button falls back to the first segment, so the lookup below can't return
  // null.
  if (segment < 0 || segment > 2) segment = 0;
  v.mAlignmentGroup->button(segment)->setChecked(true);
  {
    const QSignalBlocker blocker(v.mFontsPopUp);
    v.mFontsPopUp->setCurrentIndex(tt::FontFamilyIndex(*v.mFontsPopUp, QString::fromStdWString(description.fontFamily)));
  }
  const base::graphics::Color_t& color = description.fontColor;
  v.mFontColorWell->setColor(QColor(color.r, color.g, color.b, color.a));
  {
    const QSignalBlocker blocker(v.mFontSizeComboBox);
    v.mFontSizeComboBox->setEditText(QString::number(description.fontSize));
  }
  setDuration(description.displayTime.duration);
  setFadeLength(description.displayTime.fade);
  mIsUpdatingUiForNewEditedTitleWidget = false;
}

// ---- Edits ----

void TitleOptionsViewController::textChanged() {
  if (!mEditedTitleWidget) return;
  // The title is changed before the table is rebuilt, because the rows copy its text and titles
  // with equal starts are ordered by it.
  mEditedTitleWidget->Text(mViews->mTextField->text().toStdWString());
  mPlayer.refreshTelemetryOverlayData();
  refreshTitlesTable();
  // Made at the first edit and then reused, so successive keystrokes go to the action manager
  // under the same token.
  if (mTextChangeToken.empty()) mTextChangeToken = base::system::CreateStringGUID();
  recordTitleChange(&mTextChangeToken);
}

void TitleOptionsViewController::fontSizeChanged() {
  if (!mEditedTitleWidget) return;
  bool ok = false;
  const double size = mViews->mFontSizeComboBox->currentText().toDouble(&ok);
  // Written as a negated test, this also turns away NaN, for which size <= 0 would be false.
  // Rejected text stays in the box and the title keeps its size.
  if (!ok || !(size > 0) || size == mEditedTitleWidget->Description().fontSize) return;
  mEditedTitleWidget->FontSize(size);
  mPlayer.refreshTelemetryOverlayData();
  recordTitleChange(nullptr);
}

void TitleOptionsViewController::alignmentChanged() {
  if (!mEditedTitleWidget) return;
  // checkedId is -1 when no button is checked; that becomes 0, the first segment.
  const int segment = std::max(0, mViews->mAlignmentGroup->checkedId());
  mEditedTitleWidget->HorizontalAlignment(static_cast<base::graphics::HorizontalAlignment_t>(segment));
  recordTitleChange(nullptr);
}

void TitleOptionsViewController::fontFamilyChanged() {
  if (!mEditedTitleWidget) return;
  mEditedTitleWidget->FontFamily(mViews->mFontsPopUp->currentText().toStdWString());
  mPlayer.refreshTelemetryOverlayData();
  recordTitleChange(nullptr);
}

void TitleOptionsViewController::fontColorChanged() {
  if (!mEditedTitleWidget) return;
  const QColor color = mViews->mFontColorWell->color();
  // Turns a channel from 0..1 into a byte, dropping the fraction: 0.5 gives 127.5 and so 127. The
  // clamp keeps values outside that range from wrapping round in the byte.
  auto channel = [](float value) { return static_cast<uint8_t>(std::clamp(static_cast<int>(value * 255), 0, 255)); };
  mEditedTitleWidget->FontColor(base::graphics::Color_t(channel(color.redF()), channel(color.greenF()),
                                                        channel(color.blueF()), channel(color.alphaF())));
  mPlayer.refreshTelemetryOverlayData();
  recordTitleChange(nullptr);
}

// Shared by the slider and the two step buttons. It doesn't check the range: the slider has its
// limits, and the buttons test before calling.
void TitleOptionsViewController::setStartTime(double seconds) {
  if (!tt::Project() || !mEditedTitleWidget) return;
  updateStartTimeTextForSeconds(seconds);
  // The whole display time is copied, changed and written back, so the duration and fade stay as
  // they were.
  hud::TitleDescription_t::DisplayTime_t display = mEditedTitleWidget->Description().displayTime;
  display.start = seconds;
  mEditedTitleWidget->DisplayTime(display);
  mPlayer.setMovieTime(tt::TimeWithSeconds(seconds), false);
  // The start decides the row order and which clips are marked, so the table and timeline are
  // refreshed after the title has its new start.
  refreshTitlesTable();
  refreshTimelineOverlay();
  {
    // Unblocked, the slider would call startTimeChanged, which would replace a start lying between
    // two slider steps with the rounded one and run this method again.
    const QSignalBlocker blocker(mViews->mStartTimeSlider);
    mViews->mStartTimeSlider->setValue(static_cast<int>(std::lround(seconds * cTitleStartSliderSteps)));
  }
  if (mStartTimeChangeToken.empty()) mStartTimeChangeToken = base::system::CreateStringGUID();
  recordTitleChange(&mStartTimeChangeToken);
}

void TitleOptionsViewController::startTimeChanged() {
  setStartTime(static_cast<double>(mViews->mStartTimeSlider->value()) / cTitleStartSliderSteps);
}

void TitleOptionsViewController::incrementStartTime() {
  if (!mEditedTitleWidget) return;
  const double start = mEditedTitleWidget->Description().displayTime.start + tt::cStartStep;
  // A step past the end is refused, not shortened: in a 10 s movie a start of 9.95 s would become
  // 10.05 s, so the press does nothing.
  if (start <= movieLength()) setStartTime(start);
}

void TitleOptionsViewController::decrementStartTime() {
  if (!mEditedTitleWidget) return;
  const double start = mEditedTitleWidget->Description().displayTime.start - tt::cStartStep;
  // The same at the beginning: from 0.05 s a step would give -0.05 s, so the start stays put.
  if (start >= 0) setStartTime(start);
}

void TitleOptionsViewController::setDuration(double seconds) {
  // The stored value is set first, because durationOrFadeChanged reads it from the member. The
  // number is shown in the box even when no title is being edited.
  mDuration = seconds;
  tt::ShowSeconds(mViews->mDurationComboBox, seconds);
  if (!mIsUpdatingUiForNewEditedTitleWidget) durationOrFadeChanged(true);
}

void TitleOptionsViewController::setFadeLength(double seconds) {
  mFadeLength = seconds;
  tt::ShowSeconds(mViews->mFadeLengthComboBox, seconds);
  if (!mIsUpdatingUiForNewEditedTitleWidget) durationOrFadeChanged(false);
}

void TitleOptionsViewController::durationOrFadeChanged(bool duration) {
  if (!mEditedTitleWidget) return;
  // Starts from the title's current times and replaces one field, so a change of duration can't
  // overwrite the fade with the panel's copy, or the other way round.
  hud::TitleDescription_t::DisplayTime_t display = mEditedTitleWidget->Description().displayTime;
  (duration ? display.duration : display.fade) = duration ? mDuration : mFadeLength;
  mEditedTitleWidget->DisplayTime(display);
  mPlayer.refreshTelemetryOverlayData();
  // Both values count in titleWidgetOverlapsClip, so the clips marked for this title may change.
  refreshTimelineOverlay();
  recordTitleChange(nullptr);
}

void TitleOptionsViewController::addTitleClicked() {
  std::shared_ptr<ProjectInfo> project = tt::Project();
  std::shared_ptr<hud::WidgetDock_t> dock = titlesDock();
  if (!project || !dock) return;
  // The new title starts at the player's current time.
  const double time = av::GetSeconds(mPlayer.playerCurrentTime());
  // Set directly and not through editTitleWidget; the steps below do the matching updates. It has
  // to be set before refreshTitlesTable, which selects the row of the edited title.
  mEditedTitleWidget = project->titlesManager().AddDefaultTitleWidget(*dock, time);
  dock->SelectExclusive(mEditedTitleWidget);
  mPlayer.refreshTelemetryOverlayData();
  updateForNewEditedTitleWidget();
  refreshTitlesTable();
  refreshTimelineOverlay();
  if (ActionManager* manager = tt::Manager()) {
    manager->didUpdateTitlesForProject(project, tt::Text(L"action_add_title_undo"), tt::Text(L"action_add_title_redo"));
  }
  tt::SetRemoveFromVideoEnabled(true);
  usg::AnalyticsCollector().RecordHeavyUsageData(L"title_added");
}

void TitleOptionsViewController::removeFromVideo() {
  // Acts on the movie view's selection and not on the edited title. That works for a row chosen in
  // the table because tableViewSelectionDidChange selects the same title in the dock.
  if (cw::MovieViewIntf_t* movieView = mPlayer.movieView()) movieView->removeSelectedWidgets();
}

// ---- Showing and leaving ----

void TitleOptionsViewController::updateForDisplay() {
  if (!tt::Project()) return;
  {
    // The knob may be clamped by a new maximum, and that must not be taken for a change of the
    // title's start.
    const QSignalBlocker blocker(mViews->mStartTimeSlider);
    mViews->mStartTimeSlider->setMaximum(static_cast<int>(std::lround(movieLength() * cTitleStartSliderSteps)));
  }
  refreshTitlesTable();
  if (mShouldAutoselectTitleOnDisplay) {
    std::shared_ptr<hud::TitleWidget_t> visible;
    // The rows are sorted by start, so the visible title that starts first wins. If none is
    // visible, the null result clears the current edit; with the option off, the edited title is
    // left alone.
    for (const SortedTitleWidget& row : mSortedTitleWidgets) {
      if (row.titleWidget && row.titleWidget->IsVisible()) {
        visible = row.titleWidget;
        break;
      }
    }
    editTitleWidget(visible);
    selectInDock(mEditedTitleWidget);
    mPlayer.refreshTelemetryOverlayData();
    refreshTimelineOverlaySelection();
  }
}

void TitleOptionsViewController::close() {
  // Both references are let go, so a later reselection can't bring back a title from before the
  // panel closed. The controls aren't updated here and keep their state until a title is next
  // shown or cleared.
  mAutoDeselectedTitleWidget.reset();
  mEditedTitleWidget.reset();
  if (cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView()) timeline->clearTitleSelection();
  if (std::shared_ptr<hud::WidgetDock_t> dock = titlesDock()) dock->DeselectAll();
  mPlayer.refreshTelemetryOverlayData();
}

// ---- Timeline ----

void TitleOptionsViewController::refreshTimelineOverlay() {
  std::shared_ptr<ProjectInfo> project = tt::Project();
  if (!project) return;
  // The marks are brought up to date first and the selection is then applied to them.
  if (cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView()) timeline->updateTitlesForProjectInfo(project);
  refreshTimelineOverlaySelection();
}

void TitleOptionsViewController::refreshTimelineOverlaySelection() {
  cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView();
  if (!timeline) return;
  // Holds the indices of the clips the edited title overlaps. For a title covering 9 to 16 s with
  // its fades, over clips of 0-8, 8-12 and 12-20 s, the set is 1 and 2. It stays empty without an
  // edited title, which clears the marks' selection.
  std::set<size_t> indices;
  std::shared_ptr<ProjectInfo> project = tt::Project();
  if (mEditedTitleWidget && project) {
    const auto& clips = project->clips();
    for (size_t i = 0; i < clips.size(); ++i) {
      if (clips[i] && titleWidgetOverlapsClip(mEditedTitleWidget.get(), *clips[i])) indices.insert(i);
    }
  }
  timeline->setSelectedTitleIconClipIndices(indices);
}

void TitleOptionsViewController::selectFirstTitleInClipAtIndex(size_t clipIndex) {
  std::shared_ptr<ProjectInfo> project = tt::Project();
  if (!project) return;
  const auto& clips = project->clips();
  // Covers both an index past the end and an empty slot in the clip list.
  if (clipIndex >= clips.size() || !clips[clipIndex]) {
    std::fprintf(stderr, "WARNING: requested title selection for a clip index that doesn't exist!\n");
    return;
  }
  ClipInfo& clip = *clips[clipIndex];
  std::shared_ptr<hud::TitleWidget_t> title;
  // The list is in order of start, so the first overlapping entry is the title that starts
  // earliest. It is used as last built by refreshTitlesTable.
  for (const SortedTitleWidget& row : mSortedTitleWidgets) {
    if (titleWidgetOverlapsClip(row.titleWidget.get(), clip)) {
      title = row.titleWidget;
      break;
    }
  }
  // Goes to the later of the clip's start and the title's. For a clip at 20 s, a title from 18 s
  // gives 20 s and one from 23 s gives 23 s. Without a title the movie goes to the clip's start
  // and the selection is cleared.
  av::Time_t target = clip.timeRangeInMovie().start;
  if (title) {
    const av::Time_t start = tt::TimeWithSeconds(title->Description().displayTime.start);
    if (av::Compare(start, target) > 0) target = start;
  }
  editTitleWidget(title);
  mPlayer.setMovieTime(target, false);
  selectInDock(mEditedTitleWidget);
}

// ---- Movie-view selection ----

void TitleOptionsViewController::didDeselect(hud::WidgetDock_t& titlesDock) {
  // Another widget may have been deselected while the edited title is still selected in the dock;
  // editing then goes on.
  for (const auto& widget : titlesDock.GetSelected()) {
    if (mEditedTitleWidget && widget == mEditedTitleWidget) return;
  }
  editTitleWidget(nullptr);
  updateTableSelection();
}

void TitleOptionsViewController::didAutoDeselectWidget(const std::shared_ptr<hud::Widget_t>& widget) {
  auto title = std::dynamic_pointer_cast<hud::TitleWidget_t>(widget);
  // Widgets that aren't titles, and titles not being edited here, don't concern this panel.
  if (!title || title != mEditedTitleWidget) return;
  // Remembered so that reselectAutoDeselectedTitle can take up the edit again.
  mAutoDeselectedTitleWidget = title;
  editTitleWidget(nullptr);
  updateTableSelection();
}

void TitleOptionsViewController::reselectAutoDeselectedTitle() {
  // Waits until the title is visible again, and gives way if another title is being edited by
  // then.
  if (mEditedTitleWidget || !mAutoDeselectedTitleWidget || !mAutoDeselectedTitleWidget->IsVisible()) return;
  // A copy is needed: editTitleWidget takes its argument by reference and resets this member,
  // which would empty the argument while it is in use.
  std::shared_ptr<hud::TitleWidget_t> title = mAutoDeselectedTitleWidget;
  selectInDock(title);
  editTitleWidget(title);
  mAutoDeselectedTitleWidget.reset();
}

void TitleOptionsViewController::clearOptionsViewSelection() {
  // Clears the panel's own side only. Unlike editTitleWidget(nullptr), it leaves the timeline's
  // marks and the remove command as they are.
  mEditedTitleWidget.reset();
  updateForNewEditedTitleWidget();
  updateTableSelection();
}

// ---- Project changes ----

void TitleOptionsViewController::projectDurationChanged() {
  if (!tt::Project()) return;
  // A shorter movie can push the knob back to the new maximum. Blocking the signals keeps the
  // title's own start unchanged.
  const QSignalBlocker blocker(mViews->mStartTimeSlider);
  mViews->mStartTimeSlider->setMaximum(static_cast<int>(std::lround(movieLength() * cTitleStartSliderSteps)));
}

void TitleOptionsViewController::titleTimesChanged() {
  // This call was queued, so the project may have been closed since the notification was sent.
  if (!tt::Project()) return;
  // The rows hold copies of the times, so they are rebuilt and sorted again; the marks and the
  // label are then redone from the titles themselves.
  refreshTitlesTable();
  refreshTimelineOverlay();
  if (mEditedTitleWidget) updateStartTimeTextForSeconds(mEditedTitleWidget->Description().displayTime.start);
}
