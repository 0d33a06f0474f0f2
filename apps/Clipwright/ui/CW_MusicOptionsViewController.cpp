/*
 * Builds and drives the panel that lists a project's music tracks, plays and scrubs the selected
 * one, sets its volume, and adds, reorders or removes tracks. User actions come in through the
 * table, the buttons and two scrubber delegates; they change the shared project or call the host,
 * and the table is then rebuilt from the project's list. Playback time flows the other way: it
 * picks the row, the knob and the time text. Two flags stop these directions from feeding each
 * other, one for selections that must not seek and one for seeks that must not select. Imports
 * copy files on a worker thread but touch the project and the widgets in blocks run on the main
 * thread.
 */
#include "CW_MusicOptionsViewController.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialog>
#include <QDragMoveEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "AK_Alert.h"
#include "BASE_FsPath.h"
#include "PROJECT_AppRecords.h"
#include "BASE_ObjectConveniences.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_FrameDuration.h"
#include "CW_MusicImport.h"
#include "CW_MusicTracks.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GUI_Scrubber.h"
#include "KAV_TimeText.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_Pasteboard.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"
#include "TY_SandboxBookmarks.h"
#include "BASE_Number.h"

namespace cw_music_options_view_controller {

// Not an owner. The constructor sets it last, so the newest panel wins, and the destructor clears
// it only if it still points to the panel being destroyed.
MusicOptionsViewController* gShared = nullptr;

// The file and line handed on are those of this helper, so they are the same for each caller of
// one overload.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& p0) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, p0);
}
std::wstring Text(const wchar_t* key, const std::wstring& p0, const std::wstring& p1) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, p0, p1);
}
QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// The token under which the volume changes of one drag become one undo step; one for the
// life of the process.
const std::string& VolumeChangeToken() {
  static const std::string token = base::system::CreateStringGUID();
  return token;
}

constexpr double kQuietTime = 0.5;
// Background for rows whose track starts after the end of the video; see reloadTable.
const QColor kDarkRow = QColor::fromRgbF(0.15f, 0.15f, 0.15f, 1.0f);

// The panel's box: Delete and Forward Delete remove the selected track.
class MusicOptionsBox : public QWidget {
 public:
  // A plain QWidget takes no keyboard focus. StrongFocus lets the box get it by click or Tab, and
  // so receive the keys handled below.
  explicit MusicOptionsBox(MusicOptionsViewController& owner) : mOwner(owner) { setFocusPolicy(Qt::StrongFocus); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
      mOwner.removeSelectedMusicFromProjectInfo();
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  MusicOptionsViewController& mOwner;
};

// The track table: rows dragged out under the private type and dropped between rows.
class MusicTracksTable : public QTableWidget {
 public:
  explicit MusicTracksTable(MusicOptionsViewController& owner) : mOwner(owner) {}

 protected:
  QStringList mimeTypes() const override { return {QString::fromStdString(win::PasteboardKavoMusicInfo())}; }
  // Qt passes one item per selected cell, so a row selected across four columns arrives four
  // times. Sorting and then removing neighbours that are equal turns 2,2,2,2,0,0,0,0 into 0,2.
  QMimeData* mimeData(const QList<QTableWidgetItem*>& items) const override {
    std::vector<std::size_t> rows;
    for (const QTableWidgetItem* item : items) rows.push_back(static_cast<std::size_t>(item->row()));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return mOwner.writeRowsToMimeData(rows);
  }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  void dragMoveEvent(QDragMoveEvent* event) override {
    // The base class works out the drop indicator's position during this call, so it has to run
    // before the position is read.
    QTableWidget::dragMoveEvent(event);
    // A drop on a row is refused; above (or below) one it is a move.
    if (dropIndicatorPosition() == QAbstractItemView::OnItem) event->ignore();
  }
  bool dropMimeData(int row, int, const QMimeData* data, Qt::DropAction) override {
    // Qt gives a negative row when the drop is not tied to a place between rows. It is turned into
    // the row count, which puts the dragged tracks at the end.
    return mOwner.acceptDrop(data, row < 0 ? static_cast<std::size_t>(rowCount()) : static_cast<std::size_t>(row));
  }

 private:
  MusicOptionsViewController& mOwner;
};

// Tells the panel of a knob the user moved. The scrubber reports a moved knob when it
// draws it, also after the panel set the value itself; a value already seen (set by the
// panel, or handled) is not reported again, so the panel's own updates never come back
// as seeks or volume edits.
class ScrubberDelegate : public GUIScrubberDelegate {
 public:
  explicit ScrubberDelegate(std::function<void()> moved) : mMoved(std::move(moved)) {}
  void knobUpdated(GUIScrubber* scrubber) override {
    // The comparison is exact. After the panel sets 0.4 through SetQuietly, a drawn knob at 0.4 is
    // ignored, while a drag to 0.5 is passed on once.
    if (scrubber->doubleValue() == mSeen) return;
    // Stored before the callback runs, so a redraw that the callback causes finds the value
    // already seen.
    mSeen = scrubber->doubleValue();
    mMoved();
  }
  void seen(double value) { mSeen = value; }

 private:
  std::function<void()> mMoved;
  // Lies outside the 0 to 1 range of both scrubbers, so the first report gets through unless the
  // panel has set a value quietly before it.
  double mSeen = -1;
};

// Sets a knob without the change coming back as a user's move. The value marked as seen is read
// back from the scrubber, so knobUpdated later compares the scrubber's own number with itself.
void SetQuietly(GUIScrubber& scrubber, ScrubberDelegate& delegate, double value) {
  scrubber.setDoubleValue(value);
  delegate.seen(scrubber.doubleValue());
}

}  // namespace cw_music_options_view_controller

namespace cwmov = cw_music_options_view_controller;

// The raw pointers belong to Qt's parent tree or are deleted by hand in the destructor. The
// scrubbers and their delegates are owned here, and the scrubbers hold plain pointers to the
// delegates, so these must be detached before they go.
struct MusicOptionsViewController::Views_t {
  cwmov::MusicOptionsBox* box = nullptr;
  QSplitter* splitView = nullptr;
  cwmov::MusicTracksTable* table = nullptr;
  QWidget* addMusicView = nullptr;
  QWidget* addMoreMusicView = nullptr;
  // The one of the two lower views that sits in the splitter. The other has no parent at that
  // time, which matters for its deletion.
  QWidget* currentView = nullptr;
  QLabel* currentTimeText = nullptr;
  QLabel* volumeText = nullptr;
  std::unique_ptr<GUIScrubber> playScrubber;
  std::unique_ptr<GUIScrubber> volumeScrubber;
  std::unique_ptr<cwmov::ScrubberDelegate> playDelegate;
  std::unique_ptr<cwmov::ScrubberDelegate> volumeDelegate;
  QPushButton* incrementButton = nullptr;
  QPushButton* decrementButton = nullptr;
  QPushButton* playPauseButton = nullptr;
  QWidget* disabledOverlayBox = nullptr;
  QDialog* progressSheet = nullptr;
  QLabel* importStatus = nullptr;
  QProgressBar* importProgress = nullptr;
  QPushButton* importCancel = nullptr;
  // Null until addMusic first runs; each later call deletes the old dialog and stores a new one.
  QFileDialog* chooser = nullptr;
};

// Creates every widget up front, including the lower view that is not shown. The connections use
// the sender as context object, so they end with the widget, and their lambdas hold this panel by
// plain pointer.
MusicOptionsViewController::MusicOptionsViewController(cw::MusicPanelHostIntf_t& host)
    : mHost(host), mViews(std::make_unique<Views_t>()), mAlive(std::make_shared<bool>(true)) {
  Views_t& v = *mViews;
  v.box = new cwmov::MusicOptionsBox(*this);
  v.box->setObjectName("MusicOptionsView");
  auto* layout = new QVBoxLayout(v.box);
  layout->setContentsMargins(0, 0, 0, 0);
  v.splitView = new QSplitter(Qt::Vertical, v.box);
  v.splitView->setHandleWidth(0);
  v.splitView->setChildrenCollapsible(false);
  layout->addWidget(v.splitView);

  v.table = new cwmov::MusicTracksTable(*this);
  v.table->setColumnCount(4);
  v.table->setHorizontalHeaderLabels({"#", "Name", "Artist", "Time"});
  v.table->verticalHeader()->hide();
  v.table->horizontalHeader()->setStretchLastSection(false);
  v.table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  v.table->setSelectionBehavior(QAbstractItemView::SelectRows);
  v.table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  v.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v.table->setDragEnabled(true);
  v.table->setAcceptDrops(true);
  v.table->setDropIndicatorShown(true);
  v.table->setDragDropMode(QAbstractItemView::DragDrop);
  v.table->setDefaultDropAction(Qt::MoveAction);
  v.table->setContextMenuPolicy(Qt::CustomContextMenu);
  v.table->setStyleSheet(
      "QTableWidget { background: rgb(38,38,38); color: rgb(230,230,230); gridline-color: transparent; }"
      "QTableWidget::item:selected { background: rgb(10,143,145); }"
      "QHeaderView::section { color: rgb(230,230,230); border: none; border-bottom: 1px solid rgb(20,20,20);"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(77,77,77), stop:1 rgb(51,51,51)); }");
  v.splitView->addWidget(v.table);
  QObject::connect(v.table, &QTableWidget::itemSelectionChanged, v.table, [this] { selectionChanged(); });
  QObject::connect(v.table, &QWidget::customContextMenuRequested, v.table, [this](const QPoint& at) {
    // The position is in the viewport's coordinates, which is why the viewport also maps it to the
    // screen below. A click under the last row gives -1 and opens no menu.
    const int row = mViews->table->rowAt(at.y());
    if (row < 0) return;
    QMenu menu;
    QAction* remove = menu.addAction(cwmov::Q(cwmov::Text(L"delete")));
    // A dismissed menu returns null, which differs from the action, so nothing is deleted. The
    // clicked row is passed on, whether or not it is the selected one.
    if (menu.exec(mViews->table->viewport()->mapToGlobal(at)) == remove) deleteMenuItemClicked(row);
  });

  // The view shown while the project has no music.
  v.addMusicView = new QWidget();
  auto* addLayout = new QVBoxLayout(v.addMusicView);
  auto* addButton = new QPushButton(cwmov::Q(cwmov::Text(L"add_music")), v.addMusicView);
  addButton->setObjectName("addMusicButton");
  QObject::connect(addButton, &QPushButton::clicked, addButton, [this] { addMusicButtonClicked(); });
  addLayout->addStretch();
  addLayout->addWidget(addButton, 0, Qt::AlignHCenter);
  addLayout->addStretch();

  // The view shown once it has some: the selected track's controls.
  v.addMoreMusicView = new QWidget();
  // The track's controls and "Add Music…" share one row, so the lower view needs no more
  // height than the controls and the button stays on the page when the page is short.
  auto* moreLayout = new QHBoxLayout(v.addMoreMusicView);
  auto* controls = new QWidget(v.addMoreMusicView);
  auto* grid = new QHBoxLayout(controls);
  v.decrementButton = new QPushButton(QStringLiteral("\u23EA"), controls);
  v.playPauseButton = new QPushButton(QStringLiteral("\u23EF"), controls);
  // A click flips the checked state by itself. updateForPlaybackTime later sets it to what the
  // player is really doing.
  v.playPauseButton->setCheckable(true);
  v.incrementButton = new QPushButton(QStringLiteral("\u23E9"), controls);
  v.playScrubber = std::make_unique<GUIScrubber>(controls);
  // The knob holds a fraction of the selected track, from 0 at its start to 1 at its end, not a
  // time.
  v.playScrubber->setMinValue(0);
  v.playScrubber->setMaxValue(1);
  v.currentTimeText = new QLabel(controls);
  v.volumeScrubber = std::make_unique<GUIScrubber>(controls);
  v.volumeScrubber->setMinValue(0);
  v.volumeScrubber->setMaxValue(1);
  // Gives awakeFromNib its first volume text, 100%. A report of this value reaches
  // volumeSliderMoved, which does not change a track while none is selected.
  v.volumeScrubber->setDoubleValue(1);
  v.volumeText = new QLabel(controls);
  for (QWidget* w : {static_cast<QWidget*>(v.decrementButton), static_cast<QWidget*>(v.playPauseButton),
                     static_cast<QWidget*>(v.incrementButton), v.playScrubber->view(), static_cast<QWidget*>(v.currentTimeText),
                     v.volumeScrubber->view(), static_cast<QWidget*>(v.volumeText)}) {
    grid->addWidget(w);
  }
  // The numbers are positions in the list above: 3 is the play scrubber and 5 the volume scrubber.
  // They share the spare width three to one, so a widget added earlier in the list shifts both.
  grid->setStretch(3, 3);
  grid->setStretch(5, 1);
  // Kept out of the layout so that it can cover the other controls. disableOptionsControls gives
  // it its size each time it is shown.
  v.disabledOverlayBox = new QWidget(controls);
  v.disabledOverlayBox->setStyleSheet("background: rgba(0,0,0,90);");
  v.disabledOverlayBox->hide();
  auto* moreButton = new QPushButton(cwmov::Q(cwmov::Text(L"add_music")), v.addMoreMusicView);
  moreButton->setObjectName("addMoreMusicButton");
  QObject::connect(moreButton, &QPushButton::clicked, moreButton, [this] { addMusicButtonClicked(); });
  moreLayout->addWidget(controls, 1);
  moreLayout->addWidget(moreButton, 0, Qt::AlignVCenter);
  QObject::connect(v.decrementButton, &QPushButton::clicked, v.decrementButton, [this] { decrementClicked(); });
  QObject::connect(v.incrementButton, &QPushButton::clicked, v.incrementButton, [this] { incrementClicked(); });
  QObject::connect(v.playPauseButton, &QPushButton::clicked, v.playPauseButton, [this] { playPauseClicked(); });
  // The delegates must exist before awakeFromNib, because showing the first lower view moves the
  // play knob through SetQuietly, which uses its delegate.
  v.playDelegate = std::make_unique<cwmov::ScrubberDelegate>([this] { musicSliderMoved(); });
  v.volumeDelegate = std::make_unique<cwmov::ScrubberDelegate>([this] { volumeSliderMoved(); });
  v.playScrubber->setScrubberDelegate(v.playDelegate.get());
  v.volumeScrubber->setScrubberDelegate(v.volumeDelegate.get());

  // The import sheet.
  v.progressSheet = new QDialog(v.box);
  v.progressSheet->setWindowModality(Qt::WindowModal);
  auto* sheetLayout = new QVBoxLayout(v.progressSheet);
  v.importStatus = new QLabel(v.progressSheet);
  v.importProgress = new QProgressBar(v.progressSheet);
  v.importCancel = new QPushButton(v.progressSheet);
  sheetLayout->addWidget(v.importStatus);
  sheetLayout->addWidget(v.importProgress);
  sheetLayout->addWidget(v.importCancel, 0, Qt::AlignRight);
  QObject::connect(v.importCancel, &QPushButton::clicked, v.importCancel, [this] { cancelMusicImportClicked(); });

  // Comes after all widgets are made, since it reads the scrubbers and puts one of the lower views
  // into the splitter.
  awakeFromNib();
  cwmov::gShared = this;
}

MusicOptionsViewController::~MusicOptionsViewController() {
  *mAlive = false;
  // Cancelling shortens the wait that follows. mImporting turns false in the import's last
  // main-thread block, so the run loop has to turn for that block to run. A bare join here would
  // deadlock with a thread waiting for the main thread.
  if (mImport) mImport->cancel();
  // The import's thread may wait for the main thread; it is run until the thread is done.
  while (mImporting.load()) fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now() + std::chrono::milliseconds(10));
  // Needed even after the loop has ended: destroying a std::thread that is still joinable ends the
  // process.
  if (mImportThread.joinable()) mImportThread.join();
  if (cwmov::gShared == this) cwmov::gShared = nullptr;
  mViews->playScrubber->setScrubberDelegate(nullptr);
  mViews->volumeScrubber->setScrubberDelegate(nullptr);
  // A lower view outside the splitter has no parent, so deleting the box would not reach it. The
  // one inside the splitter is deleted along with the box.
  if (mViews->addMusicView->parent() == nullptr) delete mViews->addMusicView;
  if (mViews->addMoreMusicView->parent() == nullptr) delete mViews->addMoreMusicView;
  mViews->playScrubber.reset();
  mViews->volumeScrubber.reset();
  delete mViews->box;
}

// Null before a panel exists and after the registered one is destroyed.
MusicOptionsViewController* MusicOptionsViewController::sharedController() { return cwmov::gShared; }

QWidget* MusicOptionsViewController::view() const { return mViews->box; }
QTableWidget* MusicOptionsViewController::musicTracksTable() const { return mViews->table; }
GUIScrubber* MusicOptionsViewController::playScrubber() const { return mViews->playScrubber.get(); }
GUIScrubber* MusicOptionsViewController::volumeScrubber() const { return mViews->volumeScrubber.get(); }
QLabel* MusicOptionsViewController::currentTimeText() const { return mViews->currentTimeText; }
QLabel* MusicOptionsViewController::volumeText() const { return mViews->volumeText; }
QAbstractButton* MusicOptionsViewController::playPauseButton() const { return mViews->playPauseButton; }
QAbstractButton* MusicOptionsViewController::incrementButton() const { return mViews->incrementButton; }
QAbstractButton* MusicOptionsViewController::decrementButton() const { return mViews->decrementButton; }
QWidget* MusicOptionsViewController::disabledOverlayBox() const { return mViews->disabledOverlayBox; }
QWidget* MusicOptionsViewController::addMusicView() const { return mViews->addMusicView; }
QWidget* MusicOptionsViewController::addMoreMusicView() const { return mViews->addMoreMusicView; }
QWidget* MusicOptionsViewController::currentView() const { return mViews->currentView; }
QDialog* MusicOptionsViewController::musicImportProgressSheet() const { return mViews->progressSheet; }
QLabel* MusicOptionsViewController::musicImportStatus() const { return mViews->importStatus; }
QFileDialog* MusicOptionsViewController::fileChooser() const { return mViews->chooser; }
// Tells of the latest import, also after it has ended, until the next one replaces mImport. False
// if none was ever started.
bool MusicOptionsViewController::musicImportCancelled() const { return mImport && mImport->cancelled(); }

void MusicOptionsViewController::awakeFromNib() {
  // The constructor already calls this, so a further call does nothing.
  if (mAwakeFromNibWasCalled) return;
  mAwakeFromNibWasCalled = true;
  const GUIGradient_t gradient{base::graphics::Color_t(77, 77, 77, 255), base::graphics::Color_t(128, 128, 128, 255)};
  mViews->playScrubber->cell()->setVideoSectionGradient(gradient);
  mViews->volumeScrubber->cell()->setLeftGradient(gradient);
  mViews->volumeScrubber->cell()->setRightGradient(gradient);
  if (mViews->currentView == nullptr) showAddMusicView();
  setFormattedVolumeText(mViews->volumeScrubber->doubleValue());
  mViews->importCancel->setText(cwmov::Q(cwmov::Text(L"cancel")));
}

// Lists the track lengths in the project's order, so position i belongs to row i. The timing
// functions in cw::music take this list to turn a time into a track and a track into its start.
// Empty without a project or without tracks.
std::vector<av::Time_t> MusicOptionsViewController::durations() const {
  std::vector<av::Time_t> lengths;
  if (!mProjectInfo) return lengths;
  for (const auto& music : mProjectInfo->musicInfos()) lengths.push_back(music->trackDuration());
  return lengths;
}

void MusicOptionsViewController::showMusicForProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  // Rows and lower view are rebuilt only for a different project. For the same one, the selection
  // and the playback state are refreshed.
  if (project != mProjectInfo) {
    mProjectInfo = project;
    // Cleared before reloadTable, which compares it with the track in the kept row. With the old
    // track gone the two differ, and the controls are switched to the new project's track.
    mMusicInfo.reset();
    mMusicInfoProjectStartTime = av::gcTimeZero;
    const bool hasMusic = mProjectInfo && !mProjectInfo->musicInfos().empty();
    if (hasMusic && mViews->currentView != mViews->addMoreMusicView) showAddMoreMusicView();
    if (!hasMusic && mViews->currentView != mViews->addMusicView) showAddMusicView();
    reloadTable();
  }
  redrawForSelection();
  // Must come before the update below, because updateForPlaybackTime returns at once unless this
  // panel is the host's secondary view.
  mHost.setSecondaryView(kSecondaryView);
  updateForCurrentPlaybackTime();
}

void MusicOptionsViewController::reloadTable() {
  QTableWidget* table = mViews->table;
  // Rebuilding the rows would otherwise raise selection signals, and selectionChanged could move
  // the player while the table is half filled.
  QSignalBlocker blocker(table);
  // Remembers just the first selected row, so a selection of several rows shrinks to one after a
  // reload.
  const int selected = table->selectionModel() && !table->selectionModel()->selectedRows().empty()
                           ? table->selectionModel()->selectedRows().front().row()
                           : -1;
  table->clearContents();
  const std::size_t count = mProjectInfo ? mProjectInfo->musicInfos().size() : 0;
  table->setRowCount(static_cast<int>(count));
  for (std::size_t row = 0; row < count; ++row) {
    const std::shared_ptr<MusicInfo>& music = mProjectInfo->musicInfos()[row];
    char number[24];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(row + 1));
    const QString texts[4] = {QString::fromLatin1(number), cwmov::Q(music->trackName()), cwmov::Q(music->artistName()),
                              cwmov::Q(kav::StringWithCMTime(music->trackDuration()))};
    const bool overlaps = musicInfoAtIndexOverlapsVideo(row);
    for (int column = 0; column < 4; ++column) {
      auto* item = new QTableWidgetItem(texts[column]);
      // Cells can be selected and dragged but not dropped on or edited; dropped rows go between
      // rows.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
      if (!overlaps) item->setBackground(cwmov::kDarkRow);
      table->setItem(static_cast<int>(row), column, item);
    }
  }
  // With the last of four rows selected, index 3, and one track removed, the count is 3, so no row
  // is selected again.
  if (selected < 0 || static_cast<std::size_t>(selected) >= count) return;
  // Signals are still blocked here, so selecting the row again has no effect beyond the highlight.
  // Whether the controls need an update is decided below.
  table->selectRow(selected);
  blocker.unblock();
  // The kept row may now hold another track (rows moved up after a removal, another
  // project): the controls follow the highlighted track, without moving the player.
  if (mProjectInfo->musicInfos()[static_cast<std::size_t>(selected)] != mMusicInfo) {
    // The old value is put back rather than true, because removeMusicAtRowFromProjectInfo calls
    // this method with the flag already off.
    const bool updatePlayback = mSelectionShouldUpdatePlayback;
    mSelectionShouldUpdatePlayback = false;
    selectionChanged();
    mSelectionShouldUpdatePlayback = updatePlayback;
  }
}

void MusicOptionsViewController::updateForCurrentPlaybackTime() {
  // The player's time is that of the project only in edit mode, so outside it the panel is left as
  // it is and a warning is logged.
  if (mHost.isInEditMode()) {
    updateForPlaybackTime(mHost.playerCurrentTime());
  } else {
    win::Log(L"WARNING: showing music tab for project info outside of edit mode.");
  }
}

// Follows the player: picks the track under the given time, selects its row if needed, then places
// the knob, the time text and the play button. It must cause no seek itself, or playback would
// keep jumping.
void MusicOptionsViewController::updateForPlaybackTime(av::Time_t time) {
  // The flag is off while selectionChanged parks the player at the end of the video.
  if (!mShouldUpdateForPlayback || mHost.secondaryView() != kSecondaryView) return;
  const std::vector<av::Time_t> lengths = durations();
  if (!lengths.empty()) {
    const std::size_t index = cw::music::TrackIndexAtTime(lengths, time);
    mHost.setTimelineSelectedMusicTrack(static_cast<int64_t>(index));
    const auto rows = mViews->table->selectionModel()->selectedRows();
    // Selects only when the selection is not exactly this one row, so the usual tick within a
    // track leaves the table alone. The row count is checked too, as the table may lag behind the
    // project's list.
    if ((rows.size() != 1 || rows.front().row() != static_cast<int>(index)) &&
        index < static_cast<std::size_t>(mViews->table->rowCount())) {
      // Without this, crossing from one track into the next would count as a user's choice and
      // seek to that track's start.
      mSelectionShouldUpdatePlayback = false;
      selectMusicTrackIndex(index);
      mSelectionShouldUpdatePlayback = true;
    }
  }
  // Selecting the row above has already updated mMusicInfo and its start time through
  // selectionChanged, so the position is worked out for the track now playing.
  if (mMusicInfo) {
    const std::size_t count = lengths.size();
    const bool isLast = count > 0 && mProjectInfo->musicInfos().back() == mMusicInfo;
    const av::Time_t duration = mMusicInfo->trackDuration();
    const cw::music::TrackPosition_t position =
        cw::music::PositionInTrack(time, mMusicInfoProjectStartTime, duration, isLast);
    // Set quietly, or each playback tick would come back through musicSliderMoved as a seek.
    cwmov::SetQuietly(*mViews->playScrubber, *mViews->playDelegate, position.fraction);
    mViews->currentTimeText->setText(
        cwmov::Q(kav::StringWithCMTime(position.position) + L" / " + kav::StringWithCMTime(duration)));
  }
  const bool playing = mHost.isPlaying();
  if (mViews->playPauseButton->isChecked() != playing) mViews->playPauseButton->setChecked(playing);
}

void MusicOptionsViewController::selectMusicTrackIndex(std::size_t index) {
  if (index >= static_cast<std::size_t>(mViews->table->rowCount())) return;
  selectRow(index);
}

// The old selection is cleared with signals blocked, so listeners hear of the new row and not of
// an empty selection in between. It also means that a row already selected still raises the signal
// when chosen again. The caller must pass a row that exists.
void MusicOptionsViewController::selectRow(std::size_t row) {
  QTableWidget* table = mViews->table;
  table->scrollToItem(table->item(static_cast<int>(row), 0));
  {
    const QSignalBlocker blocker(table);
    table->clearSelection();
  }
  table->selectRow(static_cast<int>(row));
}

// An index past the end is logged and ignored, as is any index without a project, where the count
// is 0.
void MusicOptionsViewController::goToStartOfMusicTrackIndex(std::size_t index) {
  const std::size_t count = mProjectInfo ? mProjectInfo->musicInfos().size() : 0;
  if (index >= count) {
    char text[160];
    std::snprintf(text, sizeof text, "WARNING: goToStartOfMusicTrackIndex: %lu is out of bounds [0...%lu].",
                  static_cast<unsigned long>(index), static_cast<unsigned long>(count));
    win::Log(std::string(text));
    return;
  }
  mHost.setMovieTime(cw::music::StartOfTrack(durations(), index));
}

bool MusicOptionsViewController::musicInfoAtIndexOverlapsVideo(std::size_t index) {
  if (!mHost.isInEditMode() || !mProjectInfo) return false;
  // A track that starts exactly at the end still counts as overlapping. With a 60 second movie, a
  // start at 60 gives true and one at 61 gives false.
  return av::Compare(mProjectInfo->startTimeOfMusicAtIndex(index), mHost.movieDuration()) <= 0;
}

// Makes the first selected row the current track and matches the timeline, the player and the
// controls to it. It runs from the table's signal, and directly from reloadTable. With no row
// selected, the previous track stays current.
void MusicOptionsViewController::selectionChanged() {
  const auto rows = mViews->table->selectionModel()->selectedRows();
  const int row = rows.empty() ? -1 : rows.front().row();
  const std::size_t count = mProjectInfo ? mProjectInfo->musicInfos().size() : 0;
  if (row >= 0 && static_cast<std::size_t>(row) < count) {
    const std::size_t r = static_cast<std::size_t>(row);
    const bool overlaps = musicInfoAtIndexOverlapsVideo(r);
    // The track and its start time belong together and are set before the player is moved, so an
    // update made during the seek already works with the new track.
    mMusicInfo = mProjectInfo->musicInfos()[r];
    mMusicInfoProjectStartTime = cw::music::StartOfTrack(durations(), r);
    mHost.setTimelineSelectedMusicTrack(row);
    if (mSelectionShouldUpdatePlayback) {
      if (overlaps) {
        goToStartOfMusicTrackIndex(r);
      } else if (mHost.isInEditMode()) {
        // The track starts after the video and cannot be heard: the player waits at the end.
        mShouldUpdateForPlayback = false;
        // Playback is toggled only if running, since the same call would otherwise start it.
        // Updates are off meanwhile; otherwise the time at the video's end would select the track
        // lying there in place of the one the user chose.
        if (mHost.isPlaying()) mHost.togglePlayback();
        mHost.setMovieTime(mHost.movieDuration());
        mShouldUpdateForPlayback = true;
      }
    }
    if (overlaps) {
      enableOptionsControls();
    } else {
      disableOptionsControls();
    }
  }
  redrawForSelection();
}

// Passes -1, which is no track's index, so the timeline no longer marks a row of this panel.
void MusicOptionsViewController::close() { mHost.setTimelineSelectedMusicTrack(-1); }

// Shows the current track's share of the video and its volume, and leaves the display as it was
// when no track is current.
void MusicOptionsViewController::redrawForSelection() {
  if (!mMusicInfo) return;
  if (mHost.isInEditMode()) {
    // Gives the point in the knob's range up to which the track lies within the video; the
    // scrubber paints the section from 0 to there.
    const double end = cw::music::VideoSectionEnd(mMusicInfoProjectStartTime, mMusicInfo->trackDuration(),
                                                  mHost.movieDuration());
    mViews->playScrubber->cell()->setVideoSection(0, end);
    mViews->playScrubber->setNeedsDisplayInRect({});
  }
  setFormattedVolumeText(mMusicInfo->volume());
  // Set quietly, because merely selecting a track must not write its volume back or register an
  // undo step.
  cwmov::SetQuietly(*mViews->volumeScrubber, *mViews->volumeDelegate, mMusicInfo->volume());
}

void MusicOptionsViewController::showAddMusicView() {
  Views_t& v = *mViews;
  // Taking the parent away removes the old view from the splitter without deleting it, so it can
  // be shown again later. From then on the destructor has to delete it.
  if (v.currentView != nullptr) v.currentView->setParent(nullptr);
  v.splitView->addWidget(v.addMusicView);
  v.currentView = v.addMusicView;
  disableOptionsControls();
}

void MusicOptionsViewController::showAddMoreMusicView() {
  Views_t& v = *mViews;
  if (v.currentView != nullptr) v.currentView->setParent(nullptr);
  v.splitView->addWidget(v.addMoreMusicView);
  v.currentView = v.addMoreMusicView;
  enableOptionsControls();
}

void MusicOptionsViewController::enableOptionsControls() {
  Views_t& v = *mViews;
  v.disabledOverlayBox->hide();
  for (QWidget* w : {static_cast<QWidget*>(v.incrementButton), static_cast<QWidget*>(v.decrementButton),
                     static_cast<QWidget*>(v.playPauseButton), v.playScrubber->view(), v.volumeScrubber->view()}) {
    w->setEnabled(true);
  }
}

void MusicOptionsViewController::disableOptionsControls() {
  Views_t& v = *mViews;
  v.currentTimeText->clear();
  // Set quietly, or putting the knob back to 0 would seek to the start of the current track.
  cwmov::SetQuietly(*v.playScrubber, *v.playDelegate, 0);
  // Sized to its parent at the moment of showing and then raised, so that it lies over the
  // controls.
  v.disabledOverlayBox->setGeometry(v.disabledOverlayBox->parentWidget()->rect());
  v.disabledOverlayBox->show();
  v.disabledOverlayBox->raise();
  for (QWidget* w : {static_cast<QWidget*>(v.incrementButton), static_cast<QWidget*>(v.decrementButton),
                     static_cast<QWidget*>(v.playPauseButton), v.playScrubber->view(), v.volumeScrubber->view()}) {
    w->setEnabled(false);
  }
}

// Gives the length of one frame of the clip under the player, for stepping and scrubbing. It falls
// back to 1/30 second without a project, a clip or a movie record, and also when the record's
// frame rate yields zero.
av::Time_t MusicOptionsViewController::frameDuration() {
  av::Time_t frame = av::gcTimeZero;
  if (mProjectInfo) {
    if (auto clip = mProjectInfo->clipAtTime(mHost.playerCurrentTime())) {
      if (auto record = clip->rawMovieInfo()) frame = app::FrameDuration(record->playbackFrameRate());
    }
  }
  if (av::Compare(frame, av::gcTimeZero) == 0) frame = av::Time_t::Make(1, 30);
  return frame;
}

void MusicOptionsViewController::addMusicButtonClicked() { addMusic(); }

void MusicOptionsViewController::decrementClicked() {
  if (!mMusicInfo) return;
  mHost.setMovieTime(cw::music::StepBack(mHost.playerCurrentTime(), mMusicInfoProjectStartTime));
}

void MusicOptionsViewController::incrementClicked() {
  if (!mMusicInfo) return;
  mHost.setMovieTime(cw::music::StepForward(mHost.playerCurrentTime(), mMusicInfoProjectStartTime,
                                            mMusicInfo->trackDuration(), frameDuration()));
}

void MusicOptionsViewController::playPauseClicked() { mHost.togglePlayback(); }

void MusicOptionsViewController::musicSliderMoved() {
  // Marks the knob's value as handled even when this is called without the delegate, so the next
  // redraw does not report it a second time.
  mViews->playDelegate->seen(mViews->playScrubber->doubleValue());
  if (!mMusicInfo || !mHost.isInEditMode()) return;
  mHost.setMovieTime(cw::music::ScrubTime(mMusicInfoProjectStartTime, mMusicInfo->trackDuration(),
                                          mViews->playScrubber->doubleValue(), frameDuration()));
}

void MusicOptionsViewController::setFormattedVolumeText(double volume) {
  // The volume is a fraction and the text a whole percentage: 0.756 is shown as 76%.
  mViews->volumeText->setText(QString::fromStdString(base::number::FormatC("%1.0f%%", volume * 100)));
}

void MusicOptionsViewController::volumeSliderMoved() {
  mViews->volumeDelegate->seen(mViews->volumeScrubber->doubleValue());
  if (!mMusicInfo) return;
  const double value = mViews->volumeScrubber->doubleValue();
  setFormattedVolumeText(value);
  // The track is changed before the action manager is told, so the project it receives already
  // holds the new volume. The sound is refreshed last, also when there is no action manager.
  mMusicInfo->setVolume(value);
  if (ActionManager* manager = mHost.actionManager()) {
    manager->didUpdateProjectInfo(mProjectInfo, cwmov::Text(L"action_music_volume_change_undo"),
                                  cwmov::Text(L"action_music_volume_change_redo"), cwmov::kQuietTime,
                                  cwmov::VolumeChangeToken());
  }
  mHost.refreshAudioMix();
}

void MusicOptionsViewController::deleteMenuItemClicked(int64_t clickedRow) { removeMusicAtRowFromProjectInfo(clickedRow); }

// Removes one track, that of the first selected row, even if several rows are selected.
void MusicOptionsViewController::removeSelectedMusicFromProjectInfo() {
  const auto rows = mViews->table->selectionModel()->selectedRows();
  if (rows.empty()) return;
  removeMusicAtRowFromProjectInfo(rows.front().row());
}

// Takes the track out of the project, refreshes the movie, timeline and table, registers the undo
// step, and deletes the file if the project allows it. A row outside the list is ignored.
void MusicOptionsViewController::removeMusicAtRowFromProjectInfo(int64_t row) {
  if (!mProjectInfo || row < 0 || static_cast<std::size_t>(row) >= mProjectInfo->musicInfos().size()) return;
  // The reload below may put another track into the selected row, and that must not send the
  // player to its start.
  mSelectionShouldUpdatePlayback = false;
  // A copy of the pointer, not a reference into the list: the track's path is still needed after
  // the project has dropped it.
  const std::shared_ptr<MusicInfo> music = mProjectInfo->musicInfos()[static_cast<std::size_t>(row)];
  const bool mayDelete = mProjectInfo->removeMusicInfo(music);
  // Forgetting the removed track lets reloadTable see that the kept row holds another one, and
  // keeps the controls from editing a track no longer in the project.
  if (mMusicInfo == music) mMusicInfo.reset();
  mHost.refreshMovie();
  mHost.updateTimelineForProjectInfo(mProjectInfo);
  reloadTable();
  updateForCurrentPlaybackTime();
  if (ActionManager* manager = mHost.actionManager()) {
    // The path is given to the action manager before the file is deleted below.
    const ActionManager::Paths_t removed = {music->trackURL()};
    manager->didUpdateProjectInfoFileUrlsRemoved(mProjectInfo, &removed, cwmov::Text(L"action_remove_music_undo"),
                                                 cwmov::Text(L"action_remove_music_redo"));
  }
  if (mayDelete) {
    std::error_code error;
    // This overload reports through the error code instead of throwing. A file that is already
    // gone is not an error, so no warning is logged for it.
    std::filesystem::remove(base::file::FsPath(music->trackURL()), error);
    if (error) {
      win::Log(L"WARNING MusicOptionsViewController::removeMusicAtRowFromProjectInfo Failed to remove music file " +
               music->trackURL() + L". " + base::string::FromUtf8(error.message()) + L". ");
    }
  }
  if (mProjectInfo->musicInfos().empty()) showAddMusicView();
  mSelectionShouldUpdatePlayback = true;
}

// Shared last step of reordering, by moveMusicAtIndex and acceptDrop. It stores the new order,
// rebuilds the rows, registers the undo step and selects the given row. The callers must have
// checked that there is a project.
void MusicOptionsViewController::commitMusicInfos(std::vector<std::shared_ptr<MusicInfo>> infos, std::size_t selectedRow) {
  mProjectInfo->loadMusicInfos(infos);
  mHost.updateTimelineForProjectInfo(mProjectInfo);
  reloadTable();
  if (ActionManager* manager = mHost.actionManager()) {
    manager->didUpdateProjectInfo(mProjectInfo, cwmov::Text(L"action_music_change_undo"),
                                  cwmov::Text(L"action_music_change_redo"));
  }
  // Comes after the reload, so the index refers to the new order. The selection counts as a user's
  // choice, so the player moves to the start of that track, or to the video's end if the track
  // starts after it.
  selectMusicTrackIndex(selectedRow);
  mProjectInfo->flushMovie();
  mHost.refreshMovie();
}

void MusicOptionsViewController::moveMusicAtIndex(std::size_t from, std::size_t to) {
  if (!mProjectInfo) return;
  std::vector<std::shared_ptr<MusicInfo>> infos = mProjectInfo->musicInfos();
  // Works on a copy of the list. An empty result means there is nothing to commit, and the project
  // stays untouched; otherwise it holds the row to select.
  const std::optional<std::size_t> at = cw::music::MoveAtIndexToIndex(infos, from, to);
  if (!at) return;
  commitMusicInfos(std::move(infos), *at);
}

// Packs the row numbers as an XML property list under the private type, which acceptDrop reads
// back. Only positions travel, not tracks, so they mean something just for the list as it stands.
// The returned object is the caller's to own.
QMimeData* MusicOptionsViewController::writeRowsToMimeData(const std::vector<std::size_t>& rows) const {
  fnd::PlistArray_t numbers;
  for (std::size_t row : rows) numbers.push_back(fnd::PlistValue_t::Integer(static_cast<int64_t>(row)));
  auto* data = new QMimeData();
  const std::string bytes = fnd::SerializePropertyList(fnd::PlistValue_t::Array(std::move(numbers)), fnd::PlistFormat_t::kXml);
  data->setData(QString::fromStdString(win::PasteboardKavoMusicInfo()), QByteArray(bytes.data(), static_cast<int>(bytes.size())));
  return data;
}

// Returns true on every path, also when the data is of another type or unreadable; in those cases
// the list is left alone.
bool MusicOptionsViewController::acceptDrop(const QMimeData* data, std::size_t row) {
  const QString type = QString::fromStdString(win::PasteboardKavoMusicInfo());
  if (data == nullptr || !data->hasFormat(type) || !mProjectInfo) return true;
  const QByteArray bytes = data->data(type);
  // The parser is given a view into bytes, and numbers points into value, so both must stay in
  // scope until the loop is done.
  const std::optional<fnd::PlistValue_t> value = fnd::ParsePropertyList(std::string_view(bytes.constData(), bytes.size()));
  const fnd::PlistArray_t* numbers = value ? value->GetArray() : nullptr;
  if (numbers == nullptr) return true;
  std::vector<std::shared_ptr<MusicInfo>> infos = mProjectInfo->musicInfos();
  std::vector<std::size_t> rows;
  for (const fnd::PlistValue_t& number : *numbers) {
    // Drops entries that are not integers or name no track. With three tracks, 2, 5, -1, 0, 2
    // leaves 2, 0, 2, which the sort and unique below turn into 0, 2.
    if (const int64_t* n = number.GetInteger(); n != nullptr && *n >= 0 && static_cast<std::size_t>(*n) < infos.size()) {
      rows.push_back(static_cast<std::size_t>(*n));
    }
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) return true;
  // Reorders the copied list in place and returns the row to select once it is committed.
  const std::size_t first = cw::music::DropRows(infos, rows, row);
  commitMusicInfos(std::move(infos), first);
  return true;
}

// ---- Adding music ----

void MusicOptionsViewController::addMusic() {
  QWidget* parent = mHost.sheetWindow() != nullptr ? mHost.sheetWindow() : mViews->box;
  // A dialog left from an earlier call is deleted first, so at most one exists; deleting null is
  // harmless on the first call.
  delete mViews->chooser;
  auto* chooser = new QFileDialog(parent);
  mViews->chooser = chooser;
  chooser->setFileMode(QFileDialog::ExistingFiles);
  chooser->setOption(QFileDialog::DontUseNativeDialog, true);
  QStringList patterns;
  for (const std::wstring& ext : app::AppAllowedMusicFileExtensions()) {
    const QString e = cwmov::Q(ext);
    // Both cases are listed for file systems that tell them apart: an extension mp3 gives *.mp3
    // and *.MP3.
    patterns << "*." + e << "*." + e.toUpper();
  }
  chooser->setNameFilter(patterns.join(' '));
  chooser->setLabelText(QFileDialog::Accept, cwmov::Q(cwmov::Text(L"import")));
  const std::optional<std::string> last = fnd::UserDefaults_t::Standard().StringForKey(cw::cLastMusicFolderKey);
  // Without a remembered folder the dialog opens in the user's music folder.
  chooser->setDirectory(last ? QString::fromStdString(*last) : QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
  chooser->setWindowModality(Qt::WindowModal);
  // The dialog may be a child of the host's window and so outlive this panel. The handlers hold a
  // weak pointer and check it before they touch any member.
  std::weak_ptr<bool> alive = mAlive;
  QObject::connect(chooser, &QFileDialog::finished, chooser, [this, alive, chooser](int result) {
    if (alive.expired() || result != QDialog::Accepted) return;
    const QString folder = chooser->directory().absolutePath();
    if (!folder.isEmpty()) {
      fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(folder.toStdString()), cw::cLastMusicFolderKey);
    }
    // In an application sandbox the chosen files are kept readable for later runs.
    std::vector<std::wstring> paths;
    // The paths are copied out, because the later block may run after the dialog has been deleted.
    for (const QString& file : chooser->selectedFiles()) paths.push_back(file.toStdWString());
    for (const std::wstring& path : paths) TYSandboxBookmarks::sharedBookmarks().addFileUrl(path);
    // The search starts from a later block, once this handler has returned, since it may open a
    // sheet of its own. The panel can be gone by then, hence the second check.
    NSObjectAdditions::performBlock([this, alive, paths] {
      if (!alive.expired()) findMusicAtUrls(paths);
    }, 0.1);
  });
  chooser->open();
}

// Three outcomes: no music found shows an alert, a number up to and including the threshold is
// imported at once, and a larger one is imported after the user agrees.
void MusicOptionsViewController::findMusicAtUrls(const std::vector<std::wstring>& paths) {
  const std::vector<std::wstring> found = cw::MusicUrlsAtUrls(paths);
  if (found.empty()) {
    showAlertWithMessageText(cwmov::Text(L"no_music_files_were_found"));
  } else if (found.size() <= cw::cMusicImportConfirmationThreshold) {
    addMusicAtUrls(found);
  } else {
    auto alert = ak::Alert_t::MakeLegacy(
        cwmov::Text(L"i_music_files_were_found_to_be_imported_do_you_want_to_continue", std::to_wstring(found.size())),
        cwmov::Text(L"continue"), cwmov::Text(L"cancel"), std::nullopt, std::wstring());
    std::weak_ptr<bool> alive = mAlive;
    QWidget* parent = mHost.sheetWindow() != nullptr ? mHost.sheetWindow() : mViews->box;
    alert->beginSheetModalForWidget(parent, [this, alive, found](long code) {
      // Any answer but the default button drops the import.
      if (alive.expired() || code != ak::kAlertDefaultReturn) return;
      NSObjectAdditions::performBlock([this, alive, found] {
        if (!alive.expired()) addMusicAtUrls(found);
      }, 0.1);
    });
  }
}

void MusicOptionsViewController::showImportProgressView(const std::wstring& text) {
  // A range from 0 to 0 makes Qt show a busy bar without a percentage; the count is given in the
  // status text.
  mViews->importProgress->setRange(0, 0);
  mViews->importStatus->setText(cwmov::Q(text));
  mViews->progressSheet->open();
}

void MusicOptionsViewController::terminateImportProgressView() { mViews->progressSheet->hide(); }

void MusicOptionsViewController::showAlertWithMessageText(const std::wstring& text) {
  auto alert = ak::Alert_t::MakeLegacy(text, std::nullopt, std::nullopt, std::nullopt, std::wstring());
  alert->beginSheetModalForWidget(mHost.sheetWindow() != nullptr ? mHost.sheetWindow() : mViews->box, [](long) {});
}

void MusicOptionsViewController::cancelMusicImportClicked() {
  // This asks the import to stop but does not wait for it. mImporting stays true until the
  // thread's last block has run, so a new import is refused until then.
  if (mImport) mImport->cancel();
  terminateImportProgressView();
}

// Starts the worker thread that copies the files. The call is ignored without a project, without
// paths or while another import is running.
void MusicOptionsViewController::addMusicAtUrls(const std::vector<std::wstring>& paths) {
  if (!mProjectInfo || mImporting.load() || paths.empty()) return;
  // The previous thread has finished its work but stays joinable until joined, and assigning to a
  // joinable std::thread ends the process.
  if (mImportThread.joinable()) mImportThread.join();
  // Set before the thread starts, so that its closing block cannot clear the flag first and leave
  // it stuck at true.
  mImporting.store(true);
  mImport = std::make_shared<cw::MusicImport_t>();
  showImportProgressView(cwmov::Text(L"importing_music_tracks_dd", L"0", std::to_wstring(paths.size())));
  // The import keeps the project it began with, so its tracks do not land in another one if the
  // panel switches meanwhile.
  const std::shared_ptr<ProjectInfo> project = mProjectInfo;
  const std::wstring folder = base::file::WidePath(base::file::FsPath(project->infoPath()).parent_path());
  std::weak_ptr<bool> alive = mAlive;
  std::shared_ptr<cw::MusicImport_t> import = mImport;
  // Everything is captured by value, because the thread runs on after this method has returned. It
  // uses the panel only inside main-thread blocks.
  mImportThread = std::thread([this, alive, import, project, folder, paths] {
    auto urls = std::make_shared<std::vector<std::wstring>>();
    cw::MusicImport_t::Hooks_t hooks;
    hooks.progress = [this, alive](std::size_t k, std::size_t n) {
      // Posted without waiting, as the copying need not pause for a status text.
      NSObjectAdditions::performBlockOnMainThread([this, alive, k, n] {
        if (alive.expired()) return;
        mViews->importStatus->setText(
            cwmov::Q(cwmov::Text(L"importing_music_tracks_dd", std::to_wstring(k), std::to_wstring(n))));
      }, false);
    };
    hooks.trackAdded = [project, folder, urls](const std::wstring& name) {
      // The track table reads the project's list: tracks are appended on the main thread.
      NSObjectAdditions::performBlockOnMainThread([project, folder, urls, name] {
        // A file that yields no track is skipped, so urls lists just what was really added. The
        // worker waits for this block, which keeps the tracks in order and urls free from access
        // by two threads at once.
        if (auto music = MusicInfo::initWithMusicFilePath(name, folder)) {
          project->addMusicInfo(music);
          urls->push_back(music->trackURL());
        }
      }, true);
    };
    hooks.failed = [this, alive](const std::wstring& source) {
      NSObjectAdditions::performBlockOnMainThread([this, alive, source] {
        if (alive.expired()) return;
        terminateImportProgressView();
        showAlertWithMessageText(cwmov::Text(L"an_error_occurred_copying_the_file_param", source));
      }, false);
    };
    import->run(paths, folder, hooks);
    // A run that stopped early registers what it added too, so the list and the saved
    // project agree.
    NSObjectAdditions::performBlockOnMainThread([this, alive, urls, project] {
      // Registers the tracks only if the panel still shows the project they were added to, and
      // only if there are some. The worker waits here, so this is done before the closing block is
      // posted.
      if (!alive.expired() && !urls->empty() && project == mProjectInfo) musicAdded(*urls);
    }, true);
    // Not waited for, so the thread can end on its own. Clearing mImporting comes last: it allows
    // a new import and lets the destructor's loop finish.
    NSObjectAdditions::performBlockOnMainThread([this, alive] {
      if (!alive.expired()) terminateImportProgressView();
      mImporting.store(false);
    }, false);
  });
}

// Brings the panel, the undo history, the timeline and the movie up to date with tracks that are
// already in the project's list. It adds none itself.
void MusicOptionsViewController::musicAdded(const std::vector<std::wstring>& trackUrls) {
  if (!mProjectInfo) return;
  // The movie is flushed before refreshMovie at the end, so the refresh takes in the new tracks.
  mProjectInfo->flushMovie();
  reloadTable();
  updateForCurrentPlaybackTime();
  if (ActionManager* manager = mHost.actionManager()) {
    manager->didUpdateProjectInfoFileUrlsAdded(mProjectInfo, &trackUrls, cwmov::Text(L"action_add_music_undo"),
                                               cwmov::Text(L"action_add_music_redo"));
  }
  // The first music in a project replaces the lone add button with the track controls. If they are
  // already shown, the view is not inserted again.
  if (!mProjectInfo->musicInfos().empty() && mViews->currentView != mViews->addMoreMusicView) showAddMoreMusicView();
  mHost.updateTimelineForProjectInfo(mProjectInfo);
  mHost.refreshMovie();
}
