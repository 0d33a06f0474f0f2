#include "CW_ClipLibraryViewController.h"

#include <QApplication>
#include <QGridLayout>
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
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include "AK_Alert.h"
#include "AK_Qt.h"
#include "BASE_FileManager.h"
#include "CW_ClipLibraryItem.h"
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
  const std::string system = base::file::platform::SystemPath(path);
  struct stat status {};
  return !system.empty() && ::stat(system.c_str(), &status) == 0;
}

// The index of the entry whose record file path equals the record's, or npos.
template <typename List_t, typename Path_t>
size_t IndexOfPath(const List_t& list, const std::wstring& infoPath, Path_t pathOf) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] && pathOf(*list[i]) == infoPath) return i;
  }
  return std::numeric_limits<size_t>::max();
}
constexpr size_t kNotFound = std::numeric_limits<size_t>::max();

// Follows the width of the grid's scroll area, which decides how many rows the grid needs.
class ResizeFilter_t : public QObject {
 public:
  explicit ResizeFilter_t(std::function<void()> resized) : mResized(std::move(resized)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && mResized) mResized();
    return QObject::eventFilter(watched, event);
  }
  std::function<void()> mResized;
};

}  // namespace cw_clip_library_view_controller

namespace cwlvc = cw_clip_library_view_controller;

ClipLibraryHostIntf_t::~ClipLibraryHostIntf_t() = default;

struct ClipLibraryViewController::Impl_t {
  QPointer<QWidget> view;
  // Weak: the view may go with a window that holds it before the page goes.
  QPointer<QLabel> clipLibraryTitle;
  QPointer<QWidget> clipOutlineHeaderView;
  QPointer<QTreeWidget> clipOutlineView;
  QPointer<QStackedWidget> secondaryViewBox;
  QPointer<QWidget> clipCollectionContainerView;
  QPointer<QScrollArea> clipCollectionScrollView;
  QPointer<QWidget> noClipsView;
  QPointer<QLabel> libraryEmptyTextField;
  // The rows of the outline and the folders they show.
  std::map<QTreeWidgetItem*, std::shared_ptr<TreePathObject>> rows;
  // The tree controller's selection index path (empty: none).
  IndexPath_t treeSelection;
  bool settingSelection = false;
  std::shared_ptr<fnd::RunLoopTimer_t> preferencesTimer;
};

ClipLibraryViewController::ClipLibraryViewController(ClipLibraryHostIntf_t* host)
    : mHost(host), mImpl(std::make_unique<Impl_t>()) {
  mAllMoviesNode = std::make_shared<TreePathObject>(allFolderName());
  mRecentlyImportedMoviesNode = std::make_shared<TreePathObject>(recentlyImportedFolderName());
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

ClipLibraryViewController::~ClipLibraryViewController() {
  *mAlive = false;
  notification::DefaultCenter().RemoveObserver(this);
  if (mImpl->preferencesTimer) mImpl->preferencesTimer->Invalidate();
  for (const auto& node : {mAllMoviesNode, mRecentlyImportedMoviesNode}) node->setIconObserver(nullptr);
  if (mImpl->secondaryViewBox) {
    // The panels' views belong to their controllers: give them back before the box goes.
    for (int i = mImpl->secondaryViewBox->count() - 1; i >= 0; --i) {
      QWidget* widget = mImpl->secondaryViewBox->widget(i);
      if (widget == mImpl->clipCollectionContainerView) continue;
      mImpl->secondaryViewBox->removeWidget(widget);
      widget->hide();
      widget->setParent(nullptr);
    }
  }
  // The grid's widget lives inside the page's view: the grid goes first, taking it along.
  mClipCollectionView.reset();
  delete mImpl->view.data();
}

QWidget* ClipLibraryViewController::view() const { return mImpl->view.data(); }

// ---- The view ----

void ClipLibraryViewController::loadView() {
  if (mImpl->view) return;
  auto* view = new QWidget;
  view->setObjectName("ClipLibraryView");
  mImpl->view = view;
  view->setStyleSheet(
      "QWidget#ClipLibraryView { background: #2b2b2b; }"
      "QLabel { color: #dcdcdc; }"
      "QTreeWidget { background: #232323; color: #dcdcdc; border: none; }"
      "QTreeWidget::item:selected { background: #0a8f91; color: white; }"
      "QScrollArea, QScrollArea > QWidget > QWidget { background: #2b2b2b; border: none; }");
  auto* layout = new QHBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The left side: title, header and outline.
  auto* left = new QWidget(view);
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
  mImpl->clipOutlineView = new QTreeWidget(left);
  mImpl->clipOutlineView->setHeaderHidden(true);
  mImpl->clipOutlineView->setColumnCount(1);
  mImpl->clipOutlineView->setSelectionMode(QAbstractItemView::SingleSelection);
  mImpl->clipOutlineView->setRootIsDecorated(false);
  leftLayout->addWidget(mImpl->clipOutlineHeaderView);
  leftLayout->addWidget(mImpl->clipOutlineView, 1);
  layout->addWidget(left);

  // The right side: the box with the grid's container, which also holds the no-clips view.
  mImpl->secondaryViewBox = new QStackedWidget(view);
  mImpl->clipCollectionContainerView = new QWidget(mImpl->secondaryViewBox);
  auto* containerLayout = new QGridLayout(mImpl->clipCollectionContainerView);
  containerLayout->setContentsMargins(0, 0, 0, 0);
  mImpl->clipCollectionScrollView = new QScrollArea(mImpl->clipCollectionContainerView);
  mImpl->clipCollectionScrollView->setWidgetResizable(true);
  mImpl->clipCollectionScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mClipCollectionView = std::make_unique<ClipLibraryCollectionView>();
  mImpl->clipCollectionScrollView->setWidget(mClipCollectionView->view());
  auto* resize = new cwlvc::ResizeFilter_t([this] { ClipItemsDidChange(); });
  resize->setParent(mImpl->clipCollectionScrollView);
  mImpl->clipCollectionScrollView->viewport()->installEventFilter(resize);
  mImpl->noClipsView = new QWidget(mImpl->clipCollectionContainerView);
  mImpl->noClipsView->setAutoFillBackground(true);
  auto* noClipsLayout = new QVBoxLayout(mImpl->noClipsView);
  mImpl->libraryEmptyTextField = new QLabel(mImpl->noClipsView);
  mImpl->libraryEmptyTextField->setAlignment(Qt::AlignCenter);
  mImpl->libraryEmptyTextField->setWordWrap(true);
  noClipsLayout->addWidget(mImpl->libraryEmptyTextField);
  containerLayout->addWidget(mImpl->clipCollectionScrollView, 0, 0);
  containerLayout->addWidget(mImpl->noClipsView, 0, 0);
  mImpl->noClipsView->raise();
  mImpl->secondaryViewBox->addWidget(mImpl->clipCollectionContainerView);
  layout->addWidget(mImpl->secondaryViewBox, 1);

  QObject::connect(mImpl->clipOutlineView, &QTreeWidget::itemSelectionChanged, view, [this] {
    if (mImpl->settingSelection) return;
    // A selection made by the user: the tree controller's selection follows the outline.
    mImpl->treeSelection.clear();
    const QList<QTreeWidgetItem*> selected = mImpl->clipOutlineView->selectedItems();
    if (!selected.isEmpty()) {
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
    mImpl->preferencesTimer = fnd::RunLoop_t::Main().AddTimer(std::chrono::milliseconds(500), false, [this, alive] {
      if (auto living = alive.lock(); living && *living) showPreferencesWhenMainWindowIsVisible();
    });
    return;
  }
  mHost->showPreferences();
}

void ClipLibraryViewController::CountRecord(const RawMovieInfo& info, int64_t step) {
  mTotalClipsCount += step;
  if (!info.movieBasePath().empty()) {
    mManualImportedClipsCount += step;
  } else {
    mDeviceImportedClipsCount += step;
  }
}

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
  updateTreeContents();
  setTreeSelectionIndexPath({0});
  loadClipsForTreeNode(mAllMoviesNode.get());
  PostMovieListDidChange();
}

void ClipLibraryViewController::addItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) {
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::addItemForRawMovieInfo: no record");
    return;
  }
  mRawMovieInfos.push_back(info);
  mRecentlyImportedRawMovieInfos.push_back(info);
  CountRecord(*info, 1);
  ClipItems_t items = mClipItems;
  items.push_back(ClipLibraryItem::initWithRawMovieInfo(*info));
  setClipItems(std::move(items));
  PostMovieListDidChange();
}

void ClipLibraryViewController::removeItemForRawMovieInfoPath(const std::wstring& infoPath) {
  const auto recordPath = [](const RawMovieInfo& info) { return info.infoPath(); };
  if (size_t i = cwlvc::IndexOfPath(mRawMovieInfos, infoPath, recordPath); i != cwlvc::kNotFound) {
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
    PostMovieListDidChange();
  }
  updateTreeContents();
}

void ClipLibraryViewController::refreshItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) {
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::refreshItemForRawMovieInfo: no record");
    return;
  }
  const std::wstring infoPath = info->infoPath();
  const auto recordPath = [](const RawMovieInfo& record) { return record.infoPath(); };
  if (size_t i = cwlvc::IndexOfPath(mRawMovieInfos, infoPath, recordPath); i != cwlvc::kNotFound) {
    mRawMovieInfos.erase(mRawMovieInfos.begin() + static_cast<std::ptrdiff_t>(i));
    mRawMovieInfos.push_back(info);
  }
  const auto itemPath = [](const ClipLibraryItem& item) { return item.rawMovieInfoURL(); };
  if (size_t i = cwlvc::IndexOfPath(mClipItems, infoPath, itemPath); i != cwlvc::kNotFound) {
    ClipItems_t items = mClipItems;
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
  return !mClipItems.empty() && mClipItems.front()->rawMovieInfoURL() == info.infoPath();
}

bool ClipLibraryViewController::isLastClip(const RawMovieInfo& info) const {
  return !mClipItems.empty() && mClipItems.back()->rawMovieInfoURL() == info.infoPath();
}

std::optional<std::wstring> ClipLibraryViewController::rawMoviePathAfter(const RawMovieInfo& info) const {
  const auto itemPath = [](const ClipLibraryItem& item) { return item.rawMovieInfoURL(); };
  const size_t i = cwlvc::IndexOfPath(mClipItems, info.infoPath(), itemPath);
  if (i == cwlvc::kNotFound || i + 1 >= mClipItems.size()) return std::nullopt;
  return mClipItems[i + 1]->rawMovieInfoURL();
}

std::optional<std::wstring> ClipLibraryViewController::rawMoviePathBefore(const RawMovieInfo& info) const {
  const auto itemPath = [](const ClipLibraryItem& item) { return item.rawMovieInfoURL(); };
  const size_t i = cwlvc::IndexOfPath(mClipItems, info.infoPath(), itemPath);
  if (i == cwlvc::kNotFound || i == 0) return std::nullopt;
  return mClipItems[i - 1]->rawMovieInfoURL();
}

// ---- The secondary view ----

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
  const int32_t current = secondaryView();
  if (!forceViewUpdate && kind == current) return;
  if (!mHost) win::Log(L"WARNING: ClipLibraryViewController::setSecondaryView: no application to show the panels");
  if (mHost) {
    if (current == kTrimPanel) {
      mHost->closePanel(kTrimPanel);
      mHost->updateClipStrip();
    } else if (current == kTransitionsPanel || current == kMusicPanel || current == kTitlesPanel) {
      mHost->closePanel(current);
    }
    mHost->setRemoveFromVideoEnabled(false);
  }
  QWidget* content = nullptr;
  int32_t segment = kClipCollection;
  if (kind >= kTrimPanel && kind <= kOverlaysPanel) {
    content = mHost ? mHost->panelView(kind) : nullptr;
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

void ClipLibraryViewController::updateTreeContents() {
  // The outline holds the two fixed folders.
  mTotalYearsCount = 0;
  mTotalMonthsCount = 0;
  mTotalDaysCount = 0;
  setTreeContents({mAllMoviesNode, mRecentlyImportedMoviesNode});
  setTreeSelectionIndexPath(mSelectedIndexPath);
}

void ClipLibraryViewController::loadClipsForTreeNode(TreePathObject* node) {
  if (!node || node->title().empty()) return;
  RawMovieInfos_t taken;
  if (node->title() == allFolderName()) {
    taken = mRawMovieInfos;
  } else if (node->title() == recentlyImportedFolderName()) {
    taken = mRecentlyImportedRawMovieInfos;
  }
  ClipItems_t items;
  items.reserve(taken.size());
  for (const auto& info : taken) items.push_back(ClipLibraryItem::initWithRawMovieInfo(*info));
  // Oldest first; a clip without a recording date comes before every dated one.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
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
  mImpl->treeSelection = path;
  if (!mImpl->clipOutlineView) return;
  mImpl->settingSelection = true;
  mImpl->clipOutlineView->clearSelection();
  QTreeWidgetItem* item = nullptr;
  for (size_t level = 0; level < path.size(); ++level) {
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
  if (!selection.empty()) mSelectedIndexPath = selection;
  if (mSelectedNode) mSelectedNode->setIsOpen(false);
  std::shared_ptr<TreePathObject> node;
  const std::vector<std::shared_ptr<TreePathObject>>* level = &mTreeContents;
  for (int index : selection) {
    if (index < 0 || static_cast<size_t>(index) >= level->size()) {
      node = nullptr;
      break;
    }
    node = (*level)[static_cast<size_t>(index)];
    level = &node->children();
  }
  if (!node) return;
  if (secondaryView() != kClipCollection) setSecondaryView(kClipCollection);
  loadClipsForTreeNode(node.get());
  node->setIsOpen(true);
  mSelectedNode = node;
}

void ClipLibraryViewController::ReloadOutline() {
  QTreeWidget* outline = mImpl->clipOutlineView;
  if (!outline) return;
  mImpl->settingSelection = true;
  outline->clear();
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
  setTreeSelectionIndexPath(mImpl->treeSelection);
}

void ClipLibraryViewController::RefreshIcons() {
  if (!mImpl->clipOutlineView) return;
  QStyle* style = mImpl->clipOutlineView->style();
  for (const auto& [row, node] : mImpl->rows) {
    // The folder pictures by the icon's name: open while its clips are shown.
    const bool open = node->icon() == L"Folder_open";
    row->setIcon(0, style->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
  }
}

// ---- The clips shown ----

void ClipLibraryViewController::setClipItems(ClipItems_t items) {
  mClipItems = std::move(items);
  if (mClipCollectionView) mClipCollectionView->setClipItems(mClipItems);
  ClipItemsDidChange();
}

void ClipLibraryViewController::ClipItemsDidChange() {
  if (mImpl->noClipsView) mImpl->noClipsView->setVisible(noClipsViewShown());
  if (!mClipCollectionView || !mImpl->clipCollectionScrollView) return;
  // The grid is as high as its rows at the scroll area's width.
  const double width = mImpl->clipCollectionScrollView->viewport()->width();
  const auto columns = static_cast<size_t>(std::max(1.0, std::floor(width / double(ClipLibraryCollectionView::kCellWidth))));
  const size_t rows = (mClipItems.size() + columns - 1) / columns;
  mClipCollectionView->view()->setMinimumHeight(static_cast<int>(rows) * ClipLibraryCollectionView::kCellHeight);
}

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
  mRecentlyImportedRawMovieInfos.clear();
  setTreeSelectionIndexPath({1});
  loadClipsForTreeNode(mRecentlyImportedMoviesNode.get());
}

void ClipLibraryViewController::videoImportComplete() { updateTreeContents(); }

void ClipLibraryViewController::libraryPathChanged() { loadMovieInfosFromDisk(); }

void ClipLibraryViewController::rawMovieChanged(const notification::Center_t::InfoPtr_t& info) {
  const auto changed = std::dynamic_pointer_cast<RawMovieChangedInfo_t>(info);
  if (!changed || !changed->rawMovieInfoPath()) return;
  if (auto record = RawMovieInfo::initWithInfoFile(*changed->rawMovieInfoPath())) refreshItemForRawMovieInfo(record);
}
