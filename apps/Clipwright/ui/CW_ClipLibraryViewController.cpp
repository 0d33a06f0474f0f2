/*
 * Runs the clip library page, with a tree of folders on the left and the grid of clips on the
 * right. The records read from disk are the source of both: their recording dates become year,
 * month and day folders, and choosing a folder filters the records into the items that
 * setClipItems hands to the grid. mSelectedIndexPath remembers the chosen folder while the tree is
 * rebuilt or a panel covers the grid. Notifications about imports, changed records and a new
 * library path lead into the same steps. Sheets, timers and posted work test mAlive before they
 * touch the page.
 */
#include "CW_ClipLibraryViewController.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <map>

#include "AK_Alert.h"
#include "AK_Qt.h"
#include "AK_Workspace.h"
#include "CW_AppPalette.h"
#include "BASE_FileManager.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Pasteboard.h"
#include "CW_ClipLibraryItem.h"
#include "CW_ClipLibraryViews.h"
#include "CW_TreePathObject.h"
#include "FND_RunLoop.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_clip_library_view_controller {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

// A plain existence test of a path: something is there.
bool PathExists(const std::wstring& path) {
  // stat follows symbolic links and accepts folders as well as files. A path that has no system
  // form comes back empty and counts as nothing there.
  const std::string system = base::file::platform::SystemPath(path);
  struct stat status {};
  return !system.empty() && ::stat(system.c_str(), &status) == 0;
}

// The index of the entry whose record file path equals the record's, or npos.
template <typename List_t, typename Path_t>
size_t IndexOfPath(const List_t& list, const std::wstring& infoPath, Path_t pathOf) {
  // `pathOf` reads the path from an entry, so one search serves the lists of records and the list
  // of items. Null entries are skipped, and the first match wins.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] && pathOf(*list[i]) == infoPath) return i;
  }
  return std::numeric_limits<size_t>::max();
}
// The same value that IndexOfPath returns for "no match". It is the largest size_t, which no index
// into a list can reach.
constexpr size_t kNotFound = std::numeric_limits<size_t>::max();

std::wstring Text(const wchar_t* key, const std::wstring& p0) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, p0);
}
std::wstring Text(const wchar_t* key, const std::wstring& p0, const std::wstring& p1) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, p0, p1);
}

std::wstring ProductName() { return base::system::AppMetaData().ProductName(); }

// A recording date split into year, month and day in the computer's time zone.
struct DateParts_t {
  int year = 0;
  int month = 0;
  int day = 0;
};
std::optional<DateParts_t> SplitDate(double date) {
  // The date counts seconds since 1970. NaN and infinity are turned away first, since converting
  // them to time_t is undefined.
  if (!std::isfinite(date)) return std::nullopt;
  const auto seconds = static_cast<std::time_t>(std::floor(date));
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return std::nullopt;
  // localtime_r counts years from 1900 and months from 0. The first of June 2015 arrives as 115,
  // 5, 1 and leaves as 2015, 6, 1.
  return DateParts_t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The full name of the month (1 to 12) in the user's language.
std::wstring MonthName(int month) { return QLocale().monthName(month, QLocale::LongFormat).toStdWString(); }

// Texts compared as numbers ("2" before "10"); texts that are no number come after, by text.
bool NumericLess(const std::wstring& a, const std::wstring& b) {
  // A shorter number is the smaller one, and equal lengths compare digit by digit: "9" before "10"
  // by length, "10" before "12" by text. This holds for the day and month keys because
  // std::to_wstring writes them without leading zeros.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}
bool CaseInsensitiveLess(const std::wstring& a, const std::wstring& b) {
  // Used for the year keys. Years of four digits sort by text just as they do by value.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
  });
}

// The lower-case extension of a path ("" when none).
std::wstring LowerExtension(const std::wstring& path) {
  // The file name is cut out first, so a dot in a folder name is not mistaken for an extension:
  // "/trip.2015/clip" has none. A leading dot does not count either, so ".mov" has none, while
  // "Ride.MP4" gives "mp4".
  const std::wstring name = std::filesystem::path(path).filename().wstring();
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return {};
  std::wstring extension = name.substr(dot + 1);
  for (auto& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return extension;
}

bool IsAcceptedMovie(const std::wstring& path) {
  const std::wstring extension = LowerExtension(path);
  if (extension.empty()) return false;
  for (const std::wstring& allowed : app::AppAllowedMovieFileExtensions()) {
    // The allowed extension goes through the same function as a made-up file name, so both sides
    // are lower-cased by the same rule and "MOV" in the list matches "ride.mov".
    if (LowerExtension(L"x." + allowed) == extension) return true;
  }
  return false;
}

// The clip folder of a record file, when it may be deleted as a whole: a direct child of
// the clip-records folder, as the import makes them. A record file lying anywhere else
// (directly in the records folder, or deeper) is deleted alone, so that a stray record
// never takes the records folder or a folder of other clips with it.
std::optional<std::wstring> DeletableClipFolder(const std::wstring& infoPath) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Both paths are resolved first, so that links and ".." cannot make a folder look like a child
  // of the records folder when it is not. The error-code form reports a failure without throwing,
  // and a failure means "do not delete the folder".
  const fs::path records = fs::weakly_canonical(fs::path(base::string::ToUtf8(app::AppRawMovieInfosPath())), error);
  if (error) return std::nullopt;
  const fs::path folder = fs::weakly_canonical(fs::path(base::string::ToUtf8(infoPath)).parent_path(), error);
  if (error || folder.empty() || !folder.has_filename()) return std::nullopt;
  // With the records in "/lib/records", the file "/lib/records/a/info" allows deleting
  // "/lib/records/a". For "/lib/records/info" the folder is the records folder itself, and for
  // "/lib/records/a/b/info" its parent is "a"; both give none.
  if (folder.parent_path() != records || folder == records) return std::nullopt;
  return base::string::FromUtf8(folder.string());
}

// The folder at the index path of the tree, or none.
std::shared_ptr<TreePathObject> NodeAt(const std::vector<std::shared_ptr<TreePathObject>>& roots,
                                       const std::vector<int>& path) {
  // `level` points at the list that the next index refers to: first the roots, then the children
  // of the node just found. {3, 0} is the first child of the fourth root. An empty path or an
  // index outside its list gives null.
  const std::vector<std::shared_ptr<TreePathObject>>* level = &roots;
  std::shared_ptr<TreePathObject> node;
  for (int index : path) {
    if (index < 0 || static_cast<size_t>(index) >= level->size()) return nullptr;
    node = (*level)[static_cast<size_t>(index)];
    level = &node->children();
  }
  return node;
}

// The outline of the library's folders: a context click selects the row under the pointer
// and shows the folder menu.
class ClipLibraryOutlineView : public QTreeWidget {
 public:
  explicit ClipLibraryOutlineView(QWidget* parent) : QTreeWidget(parent) {}
  // Asked for the menu at a place in the outline. Null from it, or no function at all, shows no
  // menu.
  std::function<std::unique_ptr<QMenu>(int x, int y)> menuForEvent;

  // A new menu titled "Contextual Menu" whose items are enabled as they are made.
  static std::unique_ptr<QMenu> defaultMenu() {
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Contextual Menu"));
    return menu;
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (!menuForEvent) return;
    const QPoint at = viewport()->mapFrom(this, event->pos());
    // exec returns after the menu has closed, so the menu can be freed at the end of this
    // statement.
    if (std::unique_ptr<QMenu> menu = menuForEvent(at.x(), at.y())) menu->exec(event->globalPos());
  }
  // The selection fills the whole row, emphasized while the outline has the focus in the
  // active window; the item itself is then drawn without the style's selection.
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    const bool emphasized = hasFocus() && window()->isActiveWindow();
    // The rectangle starts at 0 and is as wide as the viewport, so the selection also covers the
    // indentation of month and day rows. It is painted before the row so that icon and text lie on
    // top.
    LibraryOutlineRowView::drawSelectionInRect(
        *painter, QRect(0, option.rect.y(), viewport()->width(), option.rect.height()), selected, emphasized);
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_Selected;
    QTreeWidget::drawRow(painter, plain, index);
  }
};

// The container of the clip grid: takes drops of movie files to import them.
class ClipCollectionContainerView : public QWidget {
 public:
  // Qt delivers no drag or drop events to a widget that does not accept drops.
  explicit ClipCollectionContainerView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }
  std::function<bool(const QMimeData&)> performDrop;

 protected:
  // Entering and moving are answered by the same test, so the pointer shows the same offer all the
  // while it is over the container.
  void dragEnterEvent(QDragEnterEvent* event) override { Answer(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { Answer(event); }
  void dropEvent(QDropEvent* event) override {
    // performDrop reports whether the drop was taken. When it returns false the event is ignored,
    // and the drag's source learns that nothing was copied.
    if (event->mimeData() && performDrop && performDrop(*event->mimeData())) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }

 private:
  static void Answer(QDropEvent* event) {
    if (event->mimeData() && ClipLibraryViewController::draggingOffersCopy(*event->mimeData())) {
      // The action is set to copy before the event is accepted, whatever the source proposed. A
      // source that offered a move thus does not remove its files afterwards.
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
};

// Follows the width of the grid's scroll area, which decides how many rows the grid needs.
class ResizeFilter_t : public QObject {
 public:
  explicit ResizeFilter_t(std::function<void()> resized) : mResized(std::move(resized)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && mResized) mResized();
    // The filter just listens: the event goes on to the viewport, which still has to lay out its
    // content.
    return QObject::eventFilter(watched, event);
  }
  std::function<void()> mResized;
};

}  // namespace cw_clip_library_view_controller

namespace cwlvc = cw_clip_library_view_controller;

ClipLibraryHostIntf_t::~ClipLibraryHostIntf_t() = default;

// As in the other defaults of this interface, a call without a receiver is logged and otherwise
// has no effect.
void ClipLibraryHostIntf_t::importMoviesFromFileUrls(const std::vector<std::wstring>& moviePaths) {
  win::Log(L"WARNING: ClipLibraryHostIntf_t::importMoviesFromFileUrls: no import page for " +
           std::to_wstring(moviePaths.size()) + L" movies");
}
ClipLibraryHostIntf_t::ProjectInfos_t ClipLibraryHostIntf_t::getAllProjectInfos() {
  win::Log(L"WARNING: ClipLibraryHostIntf_t::getAllProjectInfos: no video gallery");
  return {};
}
void ClipLibraryHostIntf_t::getDependentMovieProjectInfos(ProjectInfos_t&, ClipInfos_t&, const RawMovieInfo&) {
  win::Log(L"WARNING: ClipLibraryHostIntf_t::getDependentMovieProjectInfos: no video gallery");
}
// Null here and false from isInEditMode lead removeClipsFromProjects to treat each project as one
// that is not being edited.
std::shared_ptr<ProjectInfo> ClipLibraryHostIntf_t::selectedProjectInfo() { return nullptr; }
bool ClipLibraryHostIntf_t::isInEditMode() { return false; }
void ClipLibraryHostIntf_t::removeClipAtIndexFromProjectInfo(size_t) {
  win::Log(L"WARNING: ClipLibraryHostIntf_t::removeClipAtIndexFromProjectInfo: no clip strip");
}
ActionManager* ClipLibraryHostIntf_t::actionManager() { return nullptr; }

// Holds the page's widgets and the outline's state. A QPointer turns null by itself when Qt
// deletes its widget, which is why the methods below test these members before they use them.
struct ClipLibraryViewController::Impl_t {
  QPointer<QWidget> view;
  // Weak: the view may go with a window that holds it before the page goes.
  QPointer<QLabel> clipLibraryTitle;
  QPointer<QWidget> clipOutlineHeaderView;
  QPointer<QTreeWidget> clipOutlineView;
  QPointer<QStackedWidget> secondaryViewBox;
  QPointer<cwlvc::ClipCollectionContainerView> clipCollectionContainerView;
  QPointer<QScrollArea> clipCollectionScrollView;
  QPointer<QWidget> noClipsView;
  QPointer<QLabel> libraryEmptyTextField;
  // The rows of the outline and the folders they show.
  std::map<QTreeWidgetItem*, std::shared_ptr<TreePathObject>> rows;
  // The tree controller's selection index path (empty: none).
  IndexPath_t treeSelection;
  // True while the page itself changes the outline's rows or selection. The handler of
  // itemSelectionChanged returns early then; otherwise each rebuild would look like a choice by
  // the user and load the clips again.
  bool settingSelection = false;
  // Kept so that the destructor can stop a pending retry of
  // showPreferencesWhenMainWindowIsVisible.
  std::shared_ptr<fnd::RunLoopTimer_t> preferencesTimer;
};

ClipLibraryViewController::ClipLibraryViewController(ClipLibraryHostIntf_t* host)
    : mHost(host), mImpl(std::make_unique<Impl_t>()) {
  // The two fixed folders are made once and put into each new tree, unlike the date folders.
  // updateTreeContents relies on that when it compares pointers to tell whether the selected
  // folder is a fixed one.
  mAllMoviesNode = std::make_shared<TreePathObject>(allFolderName());
  mRecentlyImportedMoviesNode = std::make_shared<TreePathObject>(recentlyImportedFolderName());
  // The observers are registered under `this`, and the destructor removes them with that same key.
  // Without the removal a later notification would call into a destroyed page.
  auto& center = notification::DefaultCenter();
  center.AddObserver(cVideoImportStartedName, this, [this](const notification::Center_t::InfoPtr_t&) {
    videoImportStarted();
  });
  center.AddObserver(cVideoImportCompleteName, this, [this](const notification::Center_t::InfoPtr_t&) {
    videoImportComplete();
  });
  center.AddObserver(cLibraryPathChanged, this, [this](const notification::Center_t::InfoPtr_t&) {
    libraryPathChanged();
  });
  center.AddObserver(cRawMovieChanged, this, [this](const notification::Center_t::InfoPtr_t& info) {
    rawMovieChanged(info);
  });
}

// The order matters. The flag turns false first, so that callbacks still waiting do nothing; then
// the observers and the timer go, then the borrowed panels leave the box, and last the grid and
// the view are destroyed.
ClipLibraryViewController::~ClipLibraryViewController() {
  *mAlive = false;
  notification::DefaultCenter().RemoveObserver(this);
  if (mImpl->preferencesTimer) mImpl->preferencesTimer->Invalidate();
  // The observers hold `this`, and a node is shared, so it could outlive the page. Clearing them
  // keeps a later change of icon from reaching a page that is gone.
  for (const auto& node : {mAllMoviesNode, mRecentlyImportedMoviesNode}) node->setIconObserver(nullptr);
  if (mImpl->secondaryViewBox) {
    // The panels' views belong to their controllers: give them back before the box goes.
    for (int i = mImpl->secondaryViewBox->count() - 1; i >= 0; --i) {
      // The walk runs backwards because each removal shifts the indexes of the widgets behind it.
      // The container is skipped: it belongs to the page and goes with the view.
      QWidget* widget = mImpl->secondaryViewBox->widget(i);
      if (widget == mImpl->clipCollectionContainerView) continue;
      // Taking a widget out of the stack does not change its parent. Without setParent(nullptr)
      // the panel would still be deleted together with the page's view.
      mImpl->secondaryViewBox->removeWidget(widget);
      widget->hide();
      widget->setParent(nullptr);
    }
  }
  // The grid's widget lives inside the page's view: the grid goes first, taking it along.
  mClipCollectionView.reset();
  // The pointer is already null when a window that held the view has deleted it, and deleting null
  // does nothing.
  delete mImpl->view.data();
}

QWidget* ClipLibraryViewController::view() const { return mImpl->view.data(); }

// ---- The view ----

void ClipLibraryViewController::loadView() {
  // The view is built once; later calls return here. The widgets have to exist before the records
  // are loaded at the end, because loading fills the outline and the grid.
  if (mImpl->view) return;
  auto* view = new QWidget;
  view->setObjectName("ClipLibraryView");
  mImpl->view = view;
  view->setStyleSheet(
      "QWidget#ClipLibraryView { background: #2b2b2b; }"
      "QLabel { color: #dcdcdc; }"
      "QTreeWidget { background: #232323; color: #dcdcdc; border: none; }"
      "QTreeWidget::item:selected { background: transparent; color: white; }"
      "QScrollArea, QScrollArea > QWidget > QWidget { background: #2b2b2b; border: none; }"
      // The no-clips view lies on the page's dark grey, so that its light text reads.
      "QWidget#noClipsView { background: #2b2b2b; }");
  auto* layout = new QHBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Outline and grid side by side in a split view without a divider; both follow a resize.
  QSplitter* split = ClipCollectionSplitView::Make(view);
  layout->addWidget(split);

  // The left side: title, header and outline.
  auto* left = new QWidget(view);
  // The left side keeps its 200 pixels. With stretch 0 here and 1 for the right side, a wider
  // window gives its extra width to the grid.
  left->setFixedWidth(200);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(0);
  mImpl->clipOutlineHeaderView = new QWidget(left);
  auto* headerLayout = new QVBoxLayout(mImpl->clipOutlineHeaderView);
  headerLayout->setContentsMargins(10, 8, 10, 8);
  mImpl->clipLibraryTitle = new QLabel(mImpl->clipOutlineHeaderView);
  QFont titleFont = mImpl->clipLibraryTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() + 1);
  mImpl->clipLibraryTitle->setFont(titleFont);
  headerLayout->addWidget(mImpl->clipLibraryTitle);
  auto* outline = new cwlvc::ClipLibraryOutlineView(left);
  outline->menuForEvent = [this](int x, int y) { return outlineMenuForContextClickAt(x, y); };
  mImpl->clipOutlineView = outline;
  mImpl->clipOutlineView->setHeaderHidden(true);
  mImpl->clipOutlineView->setColumnCount(1);
  mImpl->clipOutlineView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Top-level rows get no expand marks; ReloadOutline opens them itself.
  mImpl->clipOutlineView->setRootIsDecorated(false);
  leftLayout->addWidget(mImpl->clipOutlineHeaderView);
  leftLayout->addWidget(mImpl->clipOutlineView, 1);
  split->addWidget(left);
  split->setStretchFactor(0, 0);

  // The right side: the box with the grid's container, which also holds the no-clips view.
  mImpl->secondaryViewBox = new QStackedWidget(view);
  mImpl->clipCollectionContainerView = new cwlvc::ClipCollectionContainerView(mImpl->secondaryViewBox);
  mImpl->clipCollectionContainerView->performDrop = [this](const QMimeData& data) { return performDragOperation(data); };
  auto* containerLayout = new QGridLayout(mImpl->clipCollectionContainerView);
  containerLayout->setContentsMargins(0, 0, 0, 0);
  mImpl->clipCollectionScrollView = new QScrollArea(mImpl->clipCollectionContainerView);
  // The scroll area sizes the grid to its viewport but respects the minimum height. That is why
  // ClipItemsDidChange sets a minimum height and not a size: the grid grows past the viewport and
  // can be scrolled.
  mImpl->clipCollectionScrollView->setWidgetResizable(true);
  mImpl->clipCollectionScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mClipCollectionView = std::make_unique<ClipLibraryCollectionView>();
  mClipCollectionView->setDragWriter([this](const GUICollectionView& grid, const std::set<size_t>& indexes,
                                            QMimeData& data) {
    return collectionViewWriteItemsAtIndexes(&grid, indexes, data);
  });
  // A plain click plays the clip under the pointer; a context click offers the clip's menu.
  mClipCollectionView->setClickHandler([this](const ak::Point_t& at) { clipLibraryClickedAtPos(at); });
  mClipCollectionView->view()->setContextMenuPolicy(Qt::CustomContextMenu);
  // `view` is the connection's context object, so the connection ends with the page's view.
  QObject::connect(mClipCollectionView->view(), &QWidget::customContextMenuRequested, view, [this](const QPoint& at) {
    const QPoint global = mClipCollectionView->view()->mapToGlobal(at);
    // Qt counts y down from the top of the screen, the hit test counts it up from the bottom. On a
    // screen 1080 high, y 200 becomes 880.
    std::unique_ptr<QMenu> menu = itemMenuForContextClickAt({double(global.x()), ak::PrimaryScreenHeight() - global.y()});
    if (menu && !menu->isEmpty()) menu->exec(global);
  });
  mImpl->clipCollectionScrollView->setWidget(mClipCollectionView->view());
  auto* resize = new cwlvc::ResizeFilter_t([this] { ClipItemsDidChange(); });
  // The filter gets the scroll area as parent, so Qt frees it. It watches the viewport because the
  // viewport's width, without the scroll bar, decides the number of columns.
  resize->setParent(mImpl->clipCollectionScrollView);
  mImpl->clipCollectionScrollView->viewport()->installEventFilter(resize);
  mImpl->noClipsView = new QWidget(mImpl->clipCollectionContainerView);
  mImpl->noClipsView->setObjectName(QStringLiteral("noClipsView"));
  mImpl->noClipsView->setAttribute(Qt::WA_StyledBackground, true);
  auto* noClipsLayout = new QVBoxLayout(mImpl->noClipsView);
  mImpl->libraryEmptyTextField = new QLabel(mImpl->noClipsView);
  mImpl->libraryEmptyTextField->setAlignment(Qt::AlignCenter);
  mImpl->libraryEmptyTextField->setWordWrap(true);
  noClipsLayout->addWidget(mImpl->libraryEmptyTextField);
  // Scroll area and no-clips view share cell 0, 0 of the layout, so one lies over the other.
  // raise() puts the message on top, and ClipItemsDidChange shows or hides it.
  containerLayout->addWidget(mImpl->clipCollectionScrollView, 0, 0);
  containerLayout->addWidget(mImpl->noClipsView, 0, 0);
  mImpl->noClipsView->raise();
  mImpl->secondaryViewBox->addWidget(mImpl->clipCollectionContainerView);
  split->addWidget(mImpl->secondaryViewBox);
  split->setStretchFactor(1, 1);

  QObject::connect(mImpl->clipOutlineView, &QTreeWidget::itemSelectionChanged, view, [this] {
    // Changes made by the page itself are not choices of the user and must not load clips.
    if (mImpl->settingSelection) return;
    // A selection made by the user: the tree controller's selection follows the outline.
    mImpl->treeSelection.clear();
    const QList<QTreeWidgetItem*> selected = mImpl->clipOutlineView->selectedItems();
    if (!selected.isEmpty()) {
      // The path is built from the selected row up to its root, each index put in front. The first
      // month of the third root gives 0, then 2 before it: {2, 0}.
      for (QTreeWidgetItem* item = selected.front(); item; item = item->parent()) {
        const int index = item->parent() ? item->parent()->indexOfChild(item)
                                         : mImpl->clipOutlineView->indexOfTopLevelItem(item);
        mImpl->treeSelection.insert(mImpl->treeSelection.begin(), index);
      }
    }
    outlineViewSelectionIsChanging();
  });
  for (const auto& node : {mAllMoviesNode, mRecentlyImportedMoviesNode}) {
    node->setIconObserver([this](TreePathObject&) { RefreshIcons(); });
  }

  // Texts and the outline at its top. (The grid shows its items at once: it has no animations
  // to turn off.)
  mImpl->libraryEmptyTextField->setText(ak::ToQString(cwlvc::Text(L"library_empty")));
  mImpl->clipLibraryTitle->setText(ak::ToQString(cwlvc::Text(L"clip_library")));
  ReloadOutline();
  mImpl->clipOutlineView->verticalScrollBar()->setValue(0);
  mImpl->clipOutlineView->scrollToTop();
  mSelectedIndexPath = treeSelectionIndexPath();
  setSecondaryView(kClipCollection);
  loadMovieInfosFromDisk();
  std::weak_ptr<bool> alive = mAlive;
  // The scroll is posted, so it runs after the work already under way, when the grid has its
  // height. The page may be gone by then, hence the flag.
  fnd::RunLoop_t::Main().Post([this, alive] {
    if (auto living = alive.lock(); living && *living) scrollToLibraryStart();
  });
}

void ClipLibraryViewController::scrollToLibraryStart() {
  if (!mImpl->clipCollectionScrollView) return;
  mImpl->clipCollectionScrollView->verticalScrollBar()->setValue(0);
}

// ---- The records ----

void ClipLibraryViewController::loadMovieInfosFromDisk() {
  // The question about the library folder comes up when at least one record belongs to the library
  // and none of those movies is found. The loop can stop at the first movie found, since that one
  // already rules the question out.
  const RawMovieInfos_t infos = app::RawMovieInfosAtPath(app::AppRawMovieInfosPath());
  bool anyInLibrary = false;
  bool anyInLibraryFound = false;
  for (const auto& info : infos) {
    if (!info->isInLibrary()) continue;
    anyInLibrary = true;
    if (cwlvc::PathExists(info->moviePath())) {
      anyInLibraryFound = true;
      break;
    }
  }
  if (anyInLibrary && !anyInLibraryFound) {
    auto alert = ak::Alert_t::MakeLegacy(cwlvc::Text(L"all_videos_in_the_library_folder_are_missing"),
                                         cwlvc::Text(L"change_library_folder"), cwlvc::Text(L"ignore"), std::nullopt,
                                         cwlvc::Text(L"do_you_want_to_change_the_default_library_folder"));
    // runModal waits for the answer. Whatever it is, the records are shown afterwards, including
    // those whose movies are missing.
    if (alert->runModal() == ak::kAlertDefaultReturn) showPreferencesWhenMainWindowIsVisible();
  }
  setRawMovieInfos(infos);
}

void ClipLibraryViewController::showPreferencesWhenMainWindowIsVisible() {
  if (!mHost) {
    win::Log(L"WARNING: ClipLibraryViewController::showPreferencesWhenMainWindowIsVisible: no application to ask");
    return;
  }
  if (!mHost->isMainWindowVisible()) {
    std::weak_ptr<bool> alive = mAlive;
    // Each call that finds the main window hidden arms one more wait of 500 milliseconds, so this
    // goes on until the window shows. The timer is kept in mImpl for the destructor to stop.
    mImpl->preferencesTimer = fnd::RunLoop_t::Main().AddTimer(std::chrono::milliseconds(500), false, [this, alive] {
      if (auto living = alive.lock(); living && *living) showPreferencesWhenMainWindowIsVisible();
    });
    return;
  }
  mHost->showPreferences();
}

// A record counts as imported by hand when it has a movie base path, else as imported from a
// device, so the total equals the sum of the two. The step is 1 when a record is added and -1 when
// it is removed, and the record must give the same answer both times.
void ClipLibraryViewController::CountRecord(const RawMovieInfo& info, int64_t step) {
  mTotalClipsCount += step;
  if (!info.movieBasePath().empty()) {
    mManualImportedClipsCount += step;
  } else {
    mDeviceImportedClipsCount += step;
  }
}

// Replaces the whole library. The counts come first because noClipsViewShown reads them when the
// items are set, and the dates come before the tree that is built from them. Folder {0}, which
// holds all clips, is selected last and loads the grid. `infos` must not contain null.
void ClipLibraryViewController::setRawMovieInfos(const RawMovieInfos_t& infos) {
  mRawMovieInfos = infos;
  mRecentlyImportedRawMovieInfos.clear();
  mTotalClipsCount = 0;
  mManualImportedClipsCount = 0;
  mDeviceImportedClipsCount = 0;
  for (const auto& info : mRawMovieInfos) {
    CountRecord(*info, 1);
    if (info->isNew()) mRecentlyImportedRawMovieInfos.push_back(info);
  }
  RebuildDatesDictionary();
  updateTreeContents();
  SelectFolderAtPath({0});
  PostMovieListDidChange();
}

void ClipLibraryViewController::addItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) {
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::addItemForRawMovieInfo: no record");
    return;
  }
  mRawMovieInfos.push_back(info);
  // The clip joins the list of the last import and, below, the items on display. While an import
  // runs that is the same list, since videoImportStarted has selected folder {1}.
  mRecentlyImportedRawMovieInfos.push_back(info);
  CountRecord(*info, 1);
  // The date enters the dictionary now; its folders appear when the import completes.
  if (const auto date = info->movieCreationDate()) updateDatesDictionaryWithCreationDate(*date);
  // The list is copied, changed and handed to setClipItems, so that the grid, its height and the
  // no-clips view follow each change.
  ClipItems_t items = mClipItems;
  items.push_back(ClipLibraryItem::initWithRawMovieInfo(*info));
  setClipItems(std::move(items));
  PostMovieListDidChange();
}

void ClipLibraryViewController::removeItemForRawMovieInfoPath(const std::wstring& infoPath) {
  const auto recordPath = [](const RawMovieInfo& info) { return info.infoPath(); };
  if (size_t i = cwlvc::IndexOfPath(mRawMovieInfos, infoPath, recordPath); i != cwlvc::kNotFound) {
    // The counts are lowered before the record is erased, because CountRecord reads from it which
    // of the counts to change.
    CountRecord(*mRawMovieInfos[i], -1);
    mRawMovieInfos.erase(mRawMovieInfos.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (size_t i = cwlvc::IndexOfPath(mRecentlyImportedRawMovieInfos, infoPath, recordPath); i != cwlvc::kNotFound) {
    mRecentlyImportedRawMovieInfos.erase(mRecentlyImportedRawMovieInfos.begin() + static_cast<std::ptrdiff_t>(i));
  }
  const auto itemPath = [](const ClipLibraryItem& item) { return item.rawMovieInfoURL(); };
  if (size_t i = cwlvc::IndexOfPath(mClipItems, infoPath, itemPath); i != cwlvc::kNotFound) {
    ClipItems_t items = mClipItems;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    setClipItems(std::move(items));
    // Sent when a clip on display went. A record outside the shown folder changes the lists and
    // the tree without this message.
    PostMovieListDidChange();
  }
  // The dictionary is built anew because a day does not know how many clips it stands for: another
  // clip may have been recorded on the same day, and then the folder has to stay.
  RebuildDatesDictionary();
  updateTreeContents();
}

void ClipLibraryViewController::RebuildDatesDictionary() {
  mDatesDictionary.clear();
  for (const auto& info : mRawMovieInfos) {
    if (!info) continue;
    if (const auto date = info->movieCreationDate()) updateDatesDictionaryWithCreationDate(*date);
  }
}

void ClipLibraryViewController::refreshItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) {
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::refreshItemForRawMovieInfo: no record");
    return;
  }
  const std::wstring infoPath = info->infoPath();
  const auto recordPath = [](const RawMovieInfo& record) { return record.infoPath(); };
  if (size_t i = cwlvc::IndexOfPath(mRawMovieInfos, infoPath, recordPath); i != cwlvc::kNotFound) {
    // The changed record replaces the old object and moves to the end of the list. The grid's
    // order does not depend on this for clips with different dates, as loadClipsForTreeNode sorts
    // by date.
    mRawMovieInfos.erase(mRawMovieInfos.begin() + static_cast<std::ptrdiff_t>(i));
    mRawMovieInfos.push_back(info);
  }
  const auto itemPath = [](const ClipLibraryItem& item) { return item.rawMovieInfoURL(); };
  if (size_t i = cwlvc::IndexOfPath(mClipItems, infoPath, itemPath); i != cwlvc::kNotFound) {
    ClipItems_t items = mClipItems;
    // The new item takes the old one's index, so the clip keeps its place in the grid.
    items[i] = ClipLibraryItem::initWithRawMovieInfo(*info);
    setClipItems(std::move(items));
    PostMovieListDidChange();
  }
}

void ClipLibraryViewController::PostMovieListDidChange() {
  notification::DefaultCenter().PostNotification(cMovieListDidChange, std::make_shared<notification::Info_t>(nullptr));
}

// ---- Stepping through the clips shown ----

bool ClipLibraryViewController::isFirstClip(const RawMovieInfo& info) const {
  // Clips are compared by record path and not by object, since the caller may hold a record that
  // was loaded separately from disk.
  return !mClipItems.empty() && mClipItems.front()->rawMovieInfoURL() == info.infoPath();
}

bool ClipLibraryViewController::isLastClip(const RawMovieInfo& info) const {
  return !mClipItems.empty() && mClipItems.back()->rawMovieInfoURL() == info.infoPath();
}

std::optional<std::wstring> ClipLibraryViewController::rawMoviePathAfter(const RawMovieInfo& info) const {
  const auto itemPath = [](const ClipLibraryItem& item) { return item.rawMovieInfoURL(); };
  const size_t i = cwlvc::IndexOfPath(mClipItems, info.infoPath(), itemPath);
  // There is no next clip when this one is the last, and none when it is not among the clips
  // shown. "Next" follows the grid's order within the chosen folder.
  if (i == cwlvc::kNotFound || i + 1 >= mClipItems.size()) return std::nullopt;
  return mClipItems[i + 1]->rawMovieInfoURL();
}

std::optional<std::wstring> ClipLibraryViewController::rawMoviePathBefore(const RawMovieInfo& info) const {
  const auto itemPath = [](const ClipLibraryItem& item) { return item.rawMovieInfoURL(); };
  const size_t i = cwlvc::IndexOfPath(mClipItems, info.infoPath(), itemPath);
  // The test for 0 has to come before i - 1, which would wrap around to the largest size_t.
  if (i == cwlvc::kNotFound || i == 0) return std::nullopt;
  return mClipItems[i - 1]->rawMovieInfoURL();
}

// ---- The secondary view ----

bool ClipLibraryViewController::isClipCollectionView(const QObject* dragSource) const {
  const QWidget* grid = mClipCollectionView ? mClipCollectionView->view() : nullptr;
  // The source of a drag may be a widget inside the grid, so its parents are searched upwards
  // until the grid turns up. Without a grid the loop does not start and the answer is false.
  for (const QObject* object = dragSource; grid && object; object = object->parent()) {
    if (object == grid) return true;
  }
  return false;
}

// The answer is worked out from the widget on display, so no stored value can drift away from it.
// `content` is not null past the first test, so a panel that the host does not have, which gives
// null, matches nothing.
int32_t ClipLibraryViewController::secondaryView() const {
  QWidget* content = mImpl->secondaryViewBox ? mImpl->secondaryViewBox->currentWidget() : nullptr;
  if (!content) return kOtherView;
  const auto panel = [this](int32_t kind) { return mHost ? mHost->panelView(kind) : nullptr; };
  if (content == panel(kTrimPanel)) return kTrimPanel;
  if (content == mImpl->clipCollectionContainerView) return kClipCollection;
  if (content == panel(kMusicPanel)) return kMusicPanel;
  if (content == panel(kOverlaysPanel)) return kOverlaysPanel;
  if (content == panel(kTransitionsPanel)) return kTransitionsPanel;
  if (content == panel(kTitlesPanel)) return kTitlesPanel;
  return kOtherView;
}

void ClipLibraryViewController::setSecondaryView(int32_t kind) { setSecondaryView(kind, false); }

void ClipLibraryViewController::setSecondaryView(int32_t kind, bool forceViewUpdate) {
  // The kind on display is read before anything changes, because it decides which panel has to be
  // closed.
  const int32_t current = secondaryView();
  if (!forceViewUpdate && kind == current) return;
  if (!mHost) win::Log(L"WARNING: ClipLibraryViewController::setSecondaryView: no application to show the panels");
  if (mHost) {
    // The old panel is closed before the new view is set up. The trim panel also refreshes the
    // clip strip.
    if (current == kTrimPanel) {
      mHost->closePanel(kTrimPanel);
      mHost->updateClipStrip();
    } else if (current == kTransitionsPanel || current == kMusicPanel || current == kTitlesPanel) {
      mHost->closePanel(current);
    }
    // Removing from the video is switched off for each change of view and on again below for the
    // trim and music panels, so the other views need no reset of their own.
    mHost->setRemoveFromVideoEnabled(false);
  }
  QWidget* content = nullptr;
  int32_t segment = kClipCollection;
  if (kind >= kTrimPanel && kind <= kOverlaysPanel) {
    content = mHost ? mHost->panelView(kind) : nullptr;
    // The outline shows no selection while a panel covers the grid. mSelectedIndexPath is left
    // alone, so the other branch can select the same folder again when the grid returns.
    setTreeSelectionIndexPath({});
    if (mHost) {
      if (kind == kTrimPanel || kind == kMusicPanel) mHost->setRemoveFromVideoEnabled(true);
      if (kind == kTransitionsPanel || kind == kTitlesPanel || kind == kOverlaysPanel) mHost->updatePanelForDisplay(kind);
    }
    segment = kind;
  } else {
    content = mImpl->clipCollectionContainerView;
    setTreeSelectionIndexPath(mSelectedIndexPath);
  }
  if (mHost) mHost->selectModeSegment(segment);
  if (mImpl->secondaryViewBox && content) {
    // A panel enters the stack the first time it is shown and stays there. The stack becomes its
    // parent, which is why the destructor hands the panels back. Without a widget to show, the
    // stack keeps its current page.
    if (mImpl->secondaryViewBox->indexOf(content) < 0) mImpl->secondaryViewBox->addWidget(content);
    mImpl->secondaryViewBox->setCurrentWidget(content);
  }
}

// ---- The folders ----

std::wstring ClipLibraryViewController::allFolderName() const { return cwlvc::Text(L"all"); }

std::wstring ClipLibraryViewController::recentlyImportedFolderName() const { return cwlvc::Text(L"last_import"); }

void ClipLibraryViewController::setTreeContents(std::vector<std::shared_ptr<TreePathObject>> contents) {
  mTreeContents = std::move(contents);
  ReloadOutline();
}

void ClipLibraryViewController::updateDatesDictionaryWithCreationDate(double date) {
  const auto parts = cwlvc::SplitDate(date);
  if (!parts) return;
  // The keys are plain numbers as text: 3 June 2015 is stored as "2015", "6" and "3". A second
  // clip of that day adds nothing new, so each day gives one folder.
  mDatesDictionary[std::to_wstring(parts->year)][std::to_wstring(parts->month)].insert(std::to_wstring(parts->day));
}

// Builds the tree anew from the dates and then repairs the selection. The fixed folders keep their
// objects; the year, month and day folders are new ones each time.
void ClipLibraryViewController::updateTreeContents() {
  enum class Level_t { kYear, kMonth, kDay, kFixed };
  IndexPath_t path = mSelectedIndexPath;
  Level_t level = Level_t::kYear;
  // The length of the path tells the level: {2, 0, 1} is a day, {2, 0} a month, {2} a year. {0}
  // and {1} are the fixed folders, which do not vanish.
  if (path.size() == 2) {
    level = Level_t::kMonth;
  } else if (path.size() == 3) {
    level = Level_t::kDay;
  } else if (path == IndexPath_t{0} || path == IndexPath_t{1}) {
    level = Level_t::kFixed;
  }
  const int64_t oldYears = mTotalYearsCount;
  const int64_t oldMonths = mTotalMonthsCount;
  const int64_t oldDays = mTotalDaysCount;
  mTotalYearsCount = 0;
  mTotalMonthsCount = 0;
  mTotalDaysCount = 0;

  std::vector<std::shared_ptr<TreePathObject>> roots{mAllMoviesNode, mRecentlyImportedMoviesNode};
  std::vector<std::wstring> years;
  for (const auto& entry : mDatesDictionary) years.push_back(entry.first);
  std::sort(years.begin(), years.end(), cwlvc::CaseInsensitiveLess);
  // The sorted list is read from its end, so the newest year comes first; months and days below do
  // the same.
  for (auto year = years.rbegin(); year != years.rend(); ++year) {
    auto yearNode = std::make_shared<TreePathObject>(*year);
    const auto& monthsOfYear = mDatesDictionary.at(*year);
    std::vector<std::wstring> months;
    for (const auto& entry : monthsOfYear) months.push_back(entry.first);
    std::sort(months.begin(), months.end(), cwlvc::NumericLess);
    for (auto month = months.rbegin(); month != months.rend(); ++month) {
      // The key is known to be a number because updateDatesDictionaryWithCreationDate wrote it
      // with std::to_wstring. The node gets the month's name as its title, and the number is not
      // kept in the tree.
      const int number = std::stoi(*month);
      auto monthNode = std::make_shared<TreePathObject>(cwlvc::MonthName(number));
      std::vector<std::wstring> days(monthsOfYear.at(*month).begin(), monthsOfYear.at(*month).end());
      std::sort(days.begin(), days.end(), cwlvc::NumericLess);
      for (auto day = days.rbegin(); day != days.rend(); ++day) {
        monthNode->addChild(std::make_shared<TreePathObject>(*day));
        ++mTotalDaysCount;
      }
      yearNode->addChild(std::move(monthNode));
      ++mTotalMonthsCount;
    }
    roots.push_back(std::move(yearNode));
    ++mTotalYearsCount;
  }
  // Starts at 2, past the two fixed folders, which got their observers in loadView. The function
  // calls itself through a reference, which is fine because it is not used after this loop; the
  // observers hold `this` alone.
  for (size_t i = 2; i < roots.size(); ++i) {
    const std::function<void(TreePathObject&)> observe = [this, &observe](TreePathObject& node) {
      node.setIconObserver([this](TreePathObject&) { RefreshIcons(); });
      for (const auto& child : node.children()) observe(*child);
    };
    observe(*roots[i]);
  }
  setTreeContents(std::move(roots));

  // Where folders of the selected level went, the selection moves up a level.
  const IndexPath_t before = path;
  // The three tests run from day to year, so one removal can climb several levels. From {2, 0, 1},
  // a lost day gives {2, 0}, a month lost with it gives {2}, and a lost year gives {0}, the folder
  // of all clips.
  if (level == Level_t::kDay && mTotalDaysCount < oldDays) {
    path.pop_back();
    level = Level_t::kMonth;
  }
  if (level == Level_t::kMonth && mTotalMonthsCount < oldMonths) {
    path.pop_back();
    level = Level_t::kYear;
  }
  if (level == Level_t::kYear && mTotalYearsCount < oldYears) path = {0};
  mSelectedIndexPath = path;
  if (path != before) {
    // A moved selection shows its folder's clips at once.
    SelectFolderAtPath(path);
    return;
  }
  // The path stayed the same, so the row is just selected again and the clips on display are not
  // loaded anew.
  setTreeSelectionIndexPath(path);
  // The date folders were made anew: the one at the selection takes over the open state.
  const auto node = cwlvc::NodeAt(mTreeContents, path);
  const auto isFixed = [this](const std::shared_ptr<TreePathObject>& n) {
    return n == mAllMoviesNode || n == mRecentlyImportedMoviesNode;
  };
  // The old folder object is still held by mSelectedNode though it has left the tree. Its open
  // state moves to the new object at the same path, or the row would show a closed folder while
  // its clips are on display.
  if (mSelectedNode && node && node != mSelectedNode && !isFixed(mSelectedNode) && !isFixed(node)) {
    mSelectedNode->setIsOpen(false);
    node->setIsOpen(true);
    mSelectedNode = node;
    RefreshIcons();
  }
}

TreePathObject* ClipLibraryViewController::nodeAtIndexPath(const IndexPath_t& path) const {
  return cwlvc::NodeAt(mTreeContents, path).get();
}

std::wstring ClipLibraryViewController::folderPath(const TreePathObject& node) {
  // Puts the titles from the root down, joined by "/": a day folder gives a text such as
  // "2015/June/3". It serves as a name in messages and is not a path on disk.
  std::wstring path = node.title();
  for (const TreePathObject* parent = node.parentTreePathObject(); parent; parent = parent->parentTreePathObject()) {
    path = parent->title() + L"/" + path;
  }
  return path;
}

void ClipLibraryViewController::SelectFolderAtPath(const IndexPath_t& path) {
  // Like a choice in the outline, except that a panel shown in the grid's place stays.
  setTreeSelectionIndexPath(path);
  mSelectedIndexPath = path;
  // The old folder is closed before the new one is opened. When both are the same, it ends up
  // open. A path that leads to no folder leaves the grid's clips as they are.
  if (mSelectedNode) mSelectedNode->setIsOpen(false);
  const std::shared_ptr<TreePathObject> node = cwlvc::NodeAt(mTreeContents, path);
  if (!node) return;
  loadClipsForTreeNode(node.get());
  node->setIsOpen(true);
  mSelectedNode = node;
}

void ClipLibraryViewController::loadClipsForTreeNode(TreePathObject* node) {
  if (!node || node->title().empty()) return;
  RawMovieInfos_t taken;
  // The fixed folders are recognized by their titles, the same texts they were made with in the
  // constructor.
  if (node->title() == allFolderName()) {
    taken = mRawMovieInfos;
  } else if (node->title() == recentlyImportedFolderName()) {
    taken = mRecentlyImportedRawMovieInfos;
  } else {
    // A date folder: its place in the tree says which parts of the date it names.
    std::optional<std::wstring> year, month, day;
    const TreePathObject* parent = node->parentTreePathObject();
    const TreePathObject* grandparent = parent ? parent->parentTreePathObject() : nullptr;
    // The depth gives the meaning: two ancestors make the node a day, one a month, none a year.
    // Parts that stay empty are not compared, so a year folder takes the clips of all its months.
    if (grandparent) {
      year = grandparent->title();
      month = parent->title();
      day = node->title();
    } else if (parent) {
      year = parent->title();
      month = node->title();
    } else {
      year = node->title();
    }
    for (const auto& info : mRawMovieInfos) {
      const auto date = info->movieCreationDate();
      const auto parts = date ? cwlvc::SplitDate(*date) : std::nullopt;
      // A clip without a usable date is in none of the date folders.
      if (!parts) continue;
      if (year && *year != std::to_wstring(parts->year)) continue;
      // The month is compared by name, since the name is all that the node keeps. Both names come
      // from MonthName, so they agree in language and spelling.
      if (month && *month != cwlvc::MonthName(parts->month)) continue;
      if (day && *day != std::to_wstring(parts->day)) continue;
      taken.push_back(info);
    }
  }
  ClipItems_t items;
  items.reserve(taken.size());
  for (const auto& info : taken) items.push_back(ClipLibraryItem::initWithRawMovieInfo(*info));
  // Oldest first; a clip without a recording date comes before every dated one.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    // Minus infinity lies below each finite date, which puts clips without a date first. The sort
    // is stable, so clips with equal dates keep the order of the records.
    const double left = a->rawMovieCreationDate().value_or(-std::numeric_limits<double>::infinity());
    const double right = b->rawMovieCreationDate().value_or(-std::numeric_limits<double>::infinity());
    return left < right;
  });
  setClipItems(std::move(items));
}

ClipLibraryViewController::IndexPath_t ClipLibraryViewController::treeSelectionIndexPath() const {
  return mImpl->treeSelection;
}

void ClipLibraryViewController::setTreeSelectionIndexPath(const IndexPath_t& path) {
  // Stored even when there is no outline yet; ReloadOutline applies the stored path once rows
  // exist.
  mImpl->treeSelection = path;
  if (!mImpl->clipOutlineView) return;
  mImpl->settingSelection = true;
  mImpl->clipOutlineView->clearSelection();
  QTreeWidgetItem* item = nullptr;
  for (size_t level = 0; level < path.size(); ++level) {
    // Goes down one level for each index. Qt gives null for an index outside the range, and from
    // then on the result stays null, so a path that is right just in its first part selects
    // nothing.
    item = level == 0 ? mImpl->clipOutlineView->topLevelItem(path[0]) : (item ? item->child(path[level]) : nullptr);
  }
  if (item) {
    item->setSelected(true);
  } else {
    // A path that names no row selects nothing.
    mImpl->treeSelection.clear();
  }
  mImpl->settingSelection = false;
}

void ClipLibraryViewController::outlineViewSelectionIsChanging() {
  const IndexPath_t selection = treeSelectionIndexPath();
  // The remembered folder has to change before setSecondaryView is called below, because that
  // method selects mSelectedIndexPath again. The other way round it would jump back to the
  // previous folder.
  if (!selection.empty()) mSelectedIndexPath = selection;
  if (mSelectedNode) mSelectedNode->setIsOpen(false);
  const std::shared_ptr<TreePathObject> node = cwlvc::NodeAt(mTreeContents, selection);
  if (!node) return;
  // Choosing a folder while a panel is open brings the grid back, unlike SelectFolderAtPath, which
  // leaves the panel in place.
  if (secondaryView() != kClipCollection) setSecondaryView(kClipCollection);
  loadClipsForTreeNode(node.get());
  node->setIsOpen(true);
  mSelectedNode = node;
}

void ClipLibraryViewController::ReloadOutline() {
  QTreeWidget* outline = mImpl->clipOutlineView;
  if (!outline) return;
  // clear() can report a changed selection, which the flag keeps from being taken for a choice of
  // the user.
  mImpl->settingSelection = true;
  outline->clear();
  // The rows have just been deleted by clear(), so the map's keys must go before RefreshIcons runs
  // over them.
  mImpl->rows.clear();
  const std::function<QTreeWidgetItem*(const std::shared_ptr<TreePathObject>&)> makeRow =
      [&](const std::shared_ptr<TreePathObject>& node) {
        auto* row = new QTreeWidgetItem(QStringList(ak::ToQString(node->title())));
        mImpl->rows[row] = node;
        for (const auto& child : node->children()) row->addChild(makeRow(child));
        return row;
      };
  for (const auto& node : mTreeContents) outline->addTopLevelItem(makeRow(node));
  // Every top-level row open, visited from the last to the first.
  for (int i = outline->topLevelItemCount() - 1; i >= 0; --i) outline->topLevelItem(i)->setExpanded(true);
  mImpl->settingSelection = false;
  RefreshIcons();
  // The new rows carry no selection, so the stored path is applied to them. If it names no row any
  // more, it is dropped.
  setTreeSelectionIndexPath(mImpl->treeSelection);
}

// Runs after each rebuild and whenever a folder's icon changes, and sets the picture of each row
// from its folder's current state.
void ClipLibraryViewController::RefreshIcons() {
  if (!mImpl->clipOutlineView) return;
  QStyle* style = mImpl->clipOutlineView->style();
  // The two pictures are made once for all rows (the style loads each from its resources).
  const QIcon openIcon = style->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style->standardIcon(QStyle::SP_DirClosedIcon);
  for (const auto& [row, node] : mImpl->rows) {
    // The folder pictures by the icon's name: open while its clips are shown.
    const bool open = node->icon() == L"Folder_open";
    row->setIcon(0, open ? openIcon : closedIcon);
  }
}

// ---- The clips shown ----

void ClipLibraryViewController::setClipItems(ClipItems_t items) {
  // The item list and the grid are set together, so cell i shows mClipItems[i]. The hit test and
  // the drag writer rely on this when they use the grid's indexes on the list.
  mClipItems = std::move(items);
  if (mClipCollectionView) mClipCollectionView->setClipItems(mClipItems);
  ClipItemsDidChange();
}

// Also runs on each resize of the viewport, since another width can change the number of columns
// and with it the height.
void ClipLibraryViewController::ClipItemsDidChange() {
  if (mImpl->noClipsView) mImpl->noClipsView->setVisible(noClipsViewShown());
  if (!mClipCollectionView || !mImpl->clipCollectionScrollView) return;
  // The grid is as high as its rows at the scroll area's width.
  const double width = mImpl->clipCollectionScrollView->viewport()->width();
  // At least one column, so that the division below works even when the viewport is narrower than
  // a cell. The number of rows is rounded up: 900 wide gives 5 columns, and 12 clips then need (12
  // + 4) / 5 = 3 rows, 408 high. No clips give height 0.
  const auto columns = static_cast<size_t>(std::max(1.0, std::floor(width / double(ClipLibraryCollectionView::kCellWidth))));
  const size_t rows = (mClipItems.size() + columns - 1) / columns;
  mClipCollectionView->view()->setMinimumHeight(static_cast<int>(rows) * ClipLibraryCollectionView::kCellHeight);
}

// An empty folder alone does not bring up the message; the library as a whole must have no clips.
// An empty "last import" beside other clips shows an empty grid.
bool ClipLibraryViewController::noClipsViewShown() const { return mClipItems.empty() && mTotalClipsCount == 0; }

// ---- Actions and handlers ----

void ClipLibraryViewController::importMovies() {
  if (!mHost) {
    win::Log(L"WARNING: ClipLibraryViewController::importMovies: no application to show the import page");
    return;
  }
  mHost->importMovies();
}

void ClipLibraryViewController::videoImportStarted() {
  // The list of the last import starts over and its folder is selected, so the grid is empty at
  // first and fills as addItemForRawMovieInfo delivers the clips.
  mRecentlyImportedRawMovieInfos.clear();
  SelectFolderAtPath({1});
}

// The dates of the new clips are already in the dictionary; this turns them into folders in one
// step at the end of the import.
void ClipLibraryViewController::videoImportComplete() { updateTreeContents(); }

void ClipLibraryViewController::libraryPathChanged() { loadMovieInfosFromDisk(); }

void ClipLibraryViewController::rawMovieChanged(const notification::Center_t::InfoPtr_t& info) {
  // A notification with other content, or without a record path, is ignored. The record is read
  // again from disk, and one that cannot be read leaves the old item in place.
  const auto changed = std::dynamic_pointer_cast<RawMovieChangedInfo_t>(info);
  if (!changed || !changed->rawMovieInfoPath()) return;
  if (auto record = RawMovieInfo::initWithInfoFile(*changed->rawMovieInfoPath())) refreshItemForRawMovieInfo(record);
}

// ---- The outline's context menu ----

QTreeWidget* ClipLibraryViewController::outlineView() const { return mImpl->clipOutlineView.data(); }

std::unique_ptr<QMenu> ClipLibraryViewController::outlineMenuForContextClickAt(int x, int y) {
  QTreeWidget* outline = mImpl->clipOutlineView;
  if (!outline) return nullptr;
  // The row under the pointer becomes the selection, and its folder is shown; a click on
  // empty space keeps the selection.
  if (QTreeWidgetItem* row = outline->itemAt(x, y)) {
    IndexPath_t path;
    for (QTreeWidgetItem* item = row; item; item = item->parent()) {
      const int index = item->parent() ? item->parent()->indexOfChild(item) : outline->indexOfTopLevelItem(item);
      path.insert(path.begin(), index);
    }
    // A context click on the row that is already selected does not load its clips again.
    if (path != treeSelectionIndexPath()) SelectFolderAtPath(path);
  }
  if (treeSelectionIndexPath().empty()) return nullptr;
  std::unique_ptr<QMenu> menu = cwlvc::ClipLibraryOutlineView::defaultMenu();
  QAction* action = menu->addAction(ak::ToQString(cwlvc::Text(L"delete_unused_clips")));
  action->setEnabled(true);
  action->setObjectName(QStringLiteral("delete_unused_clips"));
  std::weak_ptr<bool> alive = mAlive;
  // The entry works on the row that is selected when it is chosen, which is the one selected
  // above.
  QObject::connect(action, &QAction::triggered, [this, alive] {
    if (auto living = alive.lock(); living && *living) deleteUnusedRawMoviesForSelectedRow();
  });
  return menu;
}

// ---- Removing clips ----

QWidget* ClipLibraryViewController::SheetWindow() const {
  // Null when the view is gone; the sheets are then started without a parent window.
  return mImpl->view ? mImpl->view->window() : nullptr;
}

// Deletes in up to two questions: first whether to delete the clip at all, naming the projects
// that use it, then what happens to the movie file. Nothing is changed until the last of them has
// been answered.
void ClipLibraryViewController::deleteRawMovieForItem(const ClipLibraryItem& item) {
  const std::shared_ptr<RawMovieInfo> info = RawMovieInfo::initWithInfoFile(item.rawMovieInfoURL());
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::deleteRawMovieForItem: cannot read the record " +
             item.rawMovieInfoURL());
    return;
  }
  // The lists are shared so that the handlers still have them after this method has returned: a
  // sheet answers later.
  auto projects = std::make_shared<ClipLibraryHostIntf_t::ProjectInfos_t>();
  auto clips = std::make_shared<ClipLibraryHostIntf_t::ClipInfos_t>();
  if (mHost) mHost->getDependentMovieProjectInfos(*projects, *clips, *info);
  std::wstring informative;
  if (projects->empty()) {
    informative = cwlvc::Text(L"this_cannot_be_undone");
  } else {
    informative = cwlvc::Text(L"this_cannot_be_undone_and_the_following_videos_will_be_affected");
    for (const auto& project : *projects) informative += L"\n  \u2022 " + project->name();
  }
  const std::wstring product = cwlvc::ProductName();
  auto alert = ak::Alert_t::MakeLegacy(cwlvc::Text(L"delete_clip_confirmation", info->name(), product),
                                       cwlvc::Text(L"delete_clip"), cwlvc::Text(L"cancel"), std::nullopt, informative);
  std::weak_ptr<bool> alive = mAlive;
  alert->beginSheetModalForWidget(SheetWindow(), [this, alive, info, projects, clips, product](long code) {
    auto living = alive.lock();
    if (!living || !*living || code != ak::kAlertDefaultReturn) return;
    // The second question is skipped when there is no movie to move to the trash: the file is
    // missing or does not belong to the library. The record goes, and a movie outside the library
    // stays where it is.
    if (!(info->movieExists() && info->isInLibrary())) {
      removeClipsFromProjects(*clips, *projects);
      removeRawMovie(info, false);
      return;
    }
    auto trash = ak::Alert_t::MakeLegacy(cwlvc::Text(L"move_to_trash_confirmation", product),
                                         cwlvc::Text(L"move_to_trash"), cwlvc::Text(L"cancel"),
                                         cwlvc::Text(L"keep_file"),
                                         cwlvc::Text(L"only_library_files_moved_to_trash", product));
    trash->beginSheetModalForWidget(SheetWindow(), [this, alive, info, projects, clips](long answer) {
      auto stillLiving = alive.lock();
      if (!stillLiving || !*stillLiving) return;
      // The default button moves the file to the trash and the third button keeps it. Cancel, or
      // any other way to close the sheet, deletes nothing.
      if (answer != ak::kAlertDefaultReturn && answer != ak::kAlertOtherReturn) return;
      // The projects give up their clips first, so that no project refers to a record that has
      // already been deleted.
      removeClipsFromProjects(*clips, *projects);
      removeRawMovie(info, answer == ak::kAlertDefaultReturn);
    });
  });
}

void ClipLibraryViewController::removeClipsFromProjects(const std::vector<std::shared_ptr<ClipInfo>>& clips,
                                                        const std::vector<std::shared_ptr<ProjectInfo>>& projects) {
  const std::shared_ptr<ProjectInfo> current = mHost ? mHost->selectedProjectInfo() : nullptr;
  const bool editing = mHost && mHost->isInEditMode();
  ActionManager* manager = mHost ? mHost->actionManager() : nullptr;
  for (const auto& project : projects) {
    if (!project) continue;
    // The edited project loses its clips through the clip strip, as undoable steps whose
    // history is then emptied. Outside edit mode the selected project is a project like any
    // other, so that it keeps no clip whose record is gone.
    if (project == current && editing) {
      removeClipsFromCurrentProject(clips);
      continue;
    }
    for (const auto& clip : clips) {
      const auto& projectClips = project->clips();
      // `clips` holds the affected clips of all the projects together, so those that belong to
      // another project are passed over.
      if (std::find(projectClips.begin(), projectClips.end(), clip) == projectClips.end()) continue;
      // The clip's time range is read and reported to the project while the clip is still part of
      // it; the clip is removed after that.
      const av::TimeRange_t range = clip->timeRangeInMovie();
      project->timeRemoved(range.start, range.duration);
      project->removeClip(clip);
    }
    // One write per project, after all its clips are out.
    if (manager) {
      manager->didUpdateProjectInfo(project);
    } else {
      win::Log(L"WARNING: ClipLibraryViewController::removeClipsFromProjects: no action manager to write " +
               project->name());
    }
  }
}

void ClipLibraryViewController::removeClipsFromCurrentProject(const std::vector<std::shared_ptr<ClipInfo>>& clips) {
  if (!mHost || !mHost->isInEditMode()) return;
  const std::shared_ptr<ProjectInfo> project = mHost->selectedProjectInfo();
  if (!project) return;
  size_t i = 0;
  // The index stays put after a removal because the next clip has moved into its place. Of A, B
  // and C with A and B to go, index 0 is removed twice, then C is kept and the walk ends.
  while (i < project->clips().size()) {
    const auto& clip = project->clips()[i];
    if (std::find(clips.begin(), clips.end(), clip) != clips.end()) {
      const size_t before = project->clips().size();
      mHost->removeClipAtIndexFromProjectInfo(i);
      // A strip that removed nothing would hold the walk here for good.
      if (project->clips().size() >= before) ++i;
    } else {
      ++i;
    }
  }
  if (ActionManager* manager = mHost->actionManager()) {
    if (const auto undo = manager->undoManager()) {
      // An undo step would bring back a clip whose record is deleted right after this, so both
      // directions are emptied.
      undo->ClearUndo();
      undo->ClearRedo();
    }
  }
}

void ClipLibraryViewController::removeRawMovie(const std::shared_ptr<RawMovieInfo>& info, bool moveToTrash) {
  removeRawMovies({info}, moveToTrash);
}

void ClipLibraryViewController::removeRawMovies(const RawMovieInfos_t& infos, bool moveToTrash) {
  // A copy taken before the loop, as removeItemForRawMovieInfoPath shortens the list. The counts
  // below need all the records as they were, including the ones being removed.
  const RawMovieInfos_t all = allRawMovieInfos();
  for (const auto& info : infos) {
    if (!info) continue;
    const std::wstring infoPath = info->infoPath();
    // The record's own folder is deleted with everything in it when DeletableClipFolder allows it,
    // otherwise just the record file.
    if (const auto folder = cwlvc::DeletableClipFolder(infoPath)) {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(base::string::ToUtf8(*folder)), ignored);
    } else {
      win::Log(L"WARNING: ClipLibraryViewController::removeRawMovies: the record " + infoPath +
               L" is not in a clip folder of its own; only the record file is deleted");
      std::error_code ignored;
      std::filesystem::remove(std::filesystem::path(base::string::ToUtf8(infoPath)), ignored);
    }
    removeItemForRawMovieInfoPath(infoPath);
  }
  if (!moveToTrash) return;
  // Counts how many records use each movie and takes off the ones being removed. With two records
  // on the same movie, removing one leaves 1 and the file stays; removing both leaves 0 and it may
  // go.
  std::map<std::wstring, int64_t> references;
  for (const auto& info : all) {
    if (info) ++references[info->moviePath()];
  }
  for (const auto& info : infos) {
    if (!info) continue;
    if (auto found = references.find(info->moviePath()); found != references.end()) --found->second;
  }
  const std::wstring library = app::LibraryPath();
  std::vector<std::wstring> trash;
  for (const auto& [moviePath, count] : references) {
    if (count > 0) continue;
    // A movie goes to the trash when it still exists and lies within the library folder; files
    // elsewhere are left alone even if no record uses them any more.
    if (!win::FileExists(moviePath) || !win::IsPathWithinFolder(moviePath, library)) continue;
    trash.push_back(moviePath);
  }
  if (trash.empty()) return;
  std::weak_ptr<bool> alive = mAlive;
  // The result arrives later through this handler, and a missing error text means success.
  ak::RecycleFiles(trash, [this, alive](const std::optional<std::wstring>& error) {
    auto living = alive.lock();
    if (living && *living && error) ShowTrashError(*error);
  });
}

void ClipLibraryViewController::ShowTrashError(const std::wstring& error) {
  win::Log(L"ERROR: ClipLibraryViewController: moving to the trash failed: " + error);
  auto alert = ak::Alert_t::MakeLegacy(error, std::nullopt, std::nullopt, std::nullopt, std::wstring());
  alert->setAlertStyle(ak::AlertStyle_t::Critical);
  alert->beginSheetModalForWidget(SheetWindow(), [](long) {});
}

// Looks through the clips on display, which are those of the selected folder. The folder itself
// supplies the name for the messages.
void ClipLibraryViewController::deleteUnusedRawMoviesForSelectedRow() {
  TreePathObject* node = nodeAtIndexPath(treeSelectionIndexPath());
  if (!node) return;
  const std::wstring path = folderPath(*node);
  const ClipLibraryHostIntf_t::ProjectInfos_t projects = mHost ? mHost->getAllProjectInfos()
                                                               : ClipLibraryHostIntf_t::ProjectInfos_t{};
  auto unused = std::make_shared<RawMovieInfos_t>();
  for (const auto& item : mClipItems) {
    // A clip counts as used when one project refers to its record file, and then it is left out of
    // the deletion.
    const bool used = std::any_of(projects.begin(), projects.end(), [&item](const auto& project) {
      return project && project->usesRawMovieInfoAtUrl(item->rawMovieInfoURL());
    });
    if (used) continue;
    if (auto info = RawMovieInfo::initWithInfoFile(item->rawMovieInfoURL())) {
      unused->push_back(info);
    } else {
      win::Log(L"WARNING: ClipLibraryViewController::deleteUnusedRawMoviesForSelectedRow: cannot read the record " +
               item->rawMovieInfoURL());
    }
  }
  if (unused->empty()) {
    auto alert = ak::Alert_t::MakeLegacy(cwlvc::Text(L"param_contains_no_unused_clips", path), std::nullopt,
                                         std::nullopt, std::nullopt, std::wstring());
    alert->beginSheetModalForWidget(SheetWindow(), [](long) {});
    return;
  }
  const std::wstring product = cwlvc::ProductName();
  std::wstring informative =
      cwlvc::Text(L"this_will_delete_u_clips_and_their_gps_logs", std::to_wstring(unused->size()));
  // The number of shown clips less the unused ones: 12 shown and 9 unused give 3. The sentence
  // about used clips is added when the number is above 0.
  const auto used = static_cast<int64_t>(mClipItems.size()) - static_cast<int64_t>(unused->size());
  if (used > 0) {
    informative += L" " + cwlvc::Text(L"the_u_clips_currently_used_in_your_videos_will_not_be_deleted",
                                      std::to_wstring(used));
  }
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(cwlvc::Text(L"bulk_delete_confirmation", path, product));
  alert->setInformativeText(informative);
  // The order in which the buttons are added decides the codes tested below: the first one
  // deletes. In the second alert the first moves to the trash, the second keeps the files and the
  // third cancels.
  alert->addButtonWithTitle(cwlvc::Text(L"delete_clips"));
  alert->addButtonWithTitle(cwlvc::Text(L"cancel"));
  std::weak_ptr<bool> alive = mAlive;
  alert->beginSheetModalForWidget(SheetWindow(), [this, alive, unused, product](long code) {
    auto living = alive.lock();
    if (!living || !*living || code != ak::kAlertFirstButtonReturn) return;
    // One movie that exists and belongs to the library is enough to ask about the trash. Without
    // one the records are removed at once.
    const bool anyInLibrary = std::any_of(unused->begin(), unused->end(), [](const auto& info) {
      return info->movieExists() && info->isInLibrary();
    });
    if (!anyInLibrary) {
      removeRawMovies(*unused, false);
      return;
    }
    auto trash = ak::Alert_t::Make();
    trash->setMessageText(cwlvc::Text(L"unused_clips_move_to_trash_confirmation", product));
    trash->setInformativeText(cwlvc::Text(L"only_library_files_moved_to_trash", product));
    trash->addButtonWithTitle(cwlvc::Text(L"move_to_trash"));
    trash->addButtonWithTitle(cwlvc::Text(L"keep_files"));
    trash->addButtonWithTitle(cwlvc::Text(L"cancel"));
    trash->beginSheetModalForWidget(SheetWindow(), [this, alive, unused](long answer) {
      auto stillLiving = alive.lock();
      if (!stillLiving || !*stillLiving) return;
      if (answer == ak::kAlertFirstButtonReturn) removeRawMovies(*unused, true);
      if (answer == ak::kAlertSecondButtonReturn) removeRawMovies(*unused, false);
    });
  });
}

// ---- Drag and drop ----

QWidget* ClipLibraryViewController::clipCollectionContainerView() const {
  return mImpl->clipCollectionContainerView.data();
}

bool ClipLibraryViewController::collectionViewWriteItemsAtIndexes(const GUICollectionView* collectionView,
                                                                   const std::set<size_t>& indexes,
                                                                   QMimeData& pasteboard) {
  // The indexes refer to mClipItems, so a request from any other grid is turned down.
  if (!collectionView || collectionView != mClipCollectionView.get()) return false;
  for (size_t index : indexes) {
    if (index >= mClipItems.size()) continue;
    ClipLibraryItem& item = *mClipItems[index];
    item.refreshRawMovieFileExists();
    pasteboard.clear();
    const QUrl url = QUrl::fromLocalFile(ak::ToQString(item.rawMovieInfoURL()));
    pasteboard.setData(QString::fromStdString(win::PasteboardKavoMovieInfo()), url.toString(QUrl::FullyEncoded).toUtf8());
    // Returns after the first valid index, so a drag carries one clip: the one with the lowest
    // index, as a set is sorted. Indexes past the end of the list are skipped.
    return true;
  }
  return false;
}

std::vector<std::wstring> ClipLibraryViewController::fileUrlsFromPasteboard(const QMimeData& pasteboard) {
  std::vector<std::wstring> paths;
  if (!pasteboard.hasUrls()) return paths;
  for (const QUrl& url : pasteboard.urls()) {
    // Addresses that are not local files are left out. The order of the drag is kept, and repeats
    // are sorted out in acceptedMovieFiles.
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
  }
  return paths;
}

std::vector<std::wstring> ClipLibraryViewController::acceptedMovieFiles(const std::vector<std::wstring>& filePaths) {
  std::vector<std::wstring> movies;
  for (const std::wstring& path : filePaths) {
    if (!cwlvc::IsAcceptedMovie(path)) continue;
    // A folder named like a movie is no movie.
    if (QFileInfo(ak::ToQString(path)).isDir()) continue;
    // A path given twice is taken once, at its first place, so the same movie is not imported
    // twice from one drop.
    if (std::find(movies.begin(), movies.end(), path) == movies.end()) movies.push_back(path);
  }
  return movies;
}

bool ClipLibraryViewController::draggingOffersCopy(const QMimeData& pasteboard) {
  // The offer uses the same filter as the drop, so a drag that is offered a copy has at least one
  // movie to import. Other files in the drag do not spoil it; they are left out.
  return !acceptedMovieFiles(fileUrlsFromPasteboard(pasteboard)).empty();
}

bool ClipLibraryViewController::performDragOperation(const QMimeData& pasteboard) {
  const std::vector<std::wstring> movies = acceptedMovieFiles(fileUrlsFromPasteboard(pasteboard));
  // False makes the container ignore the drop, both when nothing usable is in it and when there is
  // no host to import it.
  if (movies.empty()) return false;
  if (!mHost) {
    win::Log(L"WARNING: ClipLibraryViewController::performDragOperation: no application to import the movies");
    return false;
  }
  mHost->importMoviesFromFileUrls(movies);
  return true;
}
