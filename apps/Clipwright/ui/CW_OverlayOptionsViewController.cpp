/*
 * Runs the panel in which the user picks templates, gauges, graphs and colours for a video
 * overlay. The tab chosen in the segmented control decides which rows the outline gets, and the
 * selected outline row decides what the grids show. Row numbers link the two: they index the
 * category list and the colour rows, or lead through the outline map to a gauge group. The widgets
 * are built on the first call of view(), and until then most grid members are null. Grid cells
 * refer back to their items through small objects that this class owns beside the displayed lists,
 * so lists, cells and those objects are replaced together. Selecting a colour goes on to the
 * playback controller, while changes to the overlay come back through didEditWidgetDock().
 */
#include "CW_OverlayOptionsViewController.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <mutex>

#include "AK_Popover.h"
#include "BASE_String.h"
#include "CW_GaugeManager.h"
#include "CW_OverlayCatalogue.h"
#include "CW_MimePasteboard.h"
#include "CW_OverlayItemViews.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayPrompts.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_PlaybackViewController.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "GUI_CollectionView.h"
#include "GUI_ColorAdditions.h"
#include "GUI_SegmentedControl.h"
#include "GUI_TextPopoverController.h"
#include "HUD_ColorSwatch.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"
#include "PROJECT_ProjectInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_SystemInfo.h"

namespace cw_overlay_options {

// The user-defaults key that records that the note was acknowledged.
// saveTemplateNoteAcknowledged() writes it and updateSaveTemplateButton() reads it; under another
// key the note would appear again for users who already dismissed it.
constexpr const char* cDidShowSaveNewTemplateNote = "Kavo-DidShowSaveNewTemplateNote";

// The file and line handed over are those of this helper, not of its caller.
std::wstring Text(const wchar_t* key) { return base::string::Resource(L"Clipwright", key, __FILE__, __LINE__); }
QString QText(const wchar_t* key) { return QString::fromStdWString(Text(key)); }

// A grid cell: the thumbnail above its name.
QWidget* MakeItemView(const std::wstring& thumbnailPath, const QString& name, const QColor* fill = nullptr) {
  // Created without a parent; the callers hand the cell to a collection view item. The two labels
  // become children of the cell when the layout takes them in.
  auto* cell = new QWidget;
  auto* layout = new QVBoxLayout(cell);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  auto* image = new QLabel;
  image->setAlignment(Qt::AlignCenter);
  QPixmap picture(QString::fromStdWString(thumbnailPath));
  // A path that cannot be loaded gives a null pixmap. The cell then shows the fill colour if one
  // was given, or an empty image area above the name.
  if (!picture.isNull()) {
    // The picture is fitted into 120 by 80 without distortion: one of 240 by 240 becomes 80 by 80,
    // one of 240 by 80 becomes 120 by 40.
    image->setPixmap(picture.scaled(120, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  } else if (fill != nullptr) {
    // No preview could be written: the colour itself.
    QPixmap plain(120, 80);
    plain.fill(*fill);
    image->setPixmap(plain);
  }
  layout->addWidget(image, 1);
  auto* label = new QLabel(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  layout->addWidget(label);
  return cell;
}

// Gives a grid the height of its rows at the given width, so that every cell can be
// scrolled to.
void FitGridHeight(GUICollectionView& grid, double cellWidth, double cellHeight, int width) {
  QWidget* widget = grid.view();
  // A negative width counts as 0, because converting a negative quotient to size_t is undefined,
  // and at least one column is assumed so that the next line cannot divide by zero. A width of 530
  // with cells of 170 gives 3.1, so 3 columns; a width of 100 gives 0, raised to 1.
  const size_t perRow = std::max<size_t>(1, static_cast<size_t>(std::max(0, width) / cellWidth));
  // Division rounded up, so a partly filled last row counts. Seven cells at 3 per row give (7 + 2)
  // / 3 = 3 rows, at a cell height of 130 a minimum height of 390; an empty grid gets 0 rows.
  const size_t rows = (grid.count() + perRow - 1) / perRow;
  widget->setMinimumHeight(static_cast<int>(rows * cellHeight));
}

// The scroll view a grid scrolls in (the gauge grids share one), or null.
QScrollArea* ScrollViewOf(const GUICollectionView& grid) {
  // The search climbs through the ancestors because a scroll area puts its content under a
  // viewport widget, and the gauge grids sit one column widget deeper still. The direct parent is
  // therefore not the scroll area.
  for (QWidget* parent = grid.view() ? grid.view()->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(parent)) return scroll;
  }
  return nullptr;
}

// Scrolls so that the grid's cell at the index shows; to the top without an index.
void ScrollToItem(GUICollectionView& grid, std::optional<size_t> index) {
  QScrollArea* scroll = ScrollViewOf(grid);
  if (scroll == nullptr) return;
  // An index past the end is treated like no index, which also keeps itemAtIndex() within range. A
  // cell without a view leaves the scroll position as it is.
  if (!index || *index >= grid.count()) {
    scroll->ensureVisible(0, 0);
  } else if (QWidget* cell = grid.itemAtIndex(*index)->view()) {
    scroll->ensureWidgetVisible(cell);
  }
}

// Scrolls a grid so that its first selected cell shows; to the top without a selection.
void ScrollToSelection(GUICollectionView& grid) {
  const std::set<size_t>& selection = grid.selectionIndexes();
  // The set is ordered, so its first element is the lowest selected index.
  ScrollToItem(grid, selection.empty() ? std::nullopt : std::optional<size_t>(*selection.begin()));
}

// Frames the selected cells of a grid.
void HighlightSelection(GUICollectionView& grid) {
  for (size_t i = 0; i < grid.count(); ++i) {
    QWidget* cell = grid.itemAtIndex(i)->view();
    if (cell == nullptr) continue;
    // The style sheet selects by this object name, so the border is drawn around the cell and not
    // around the labels inside it.
    cell->setObjectName("OverlayGridCell");
    // A plain QWidget draws the border of its style sheet only with this attribute set.
    cell->setAttribute(Qt::WA_StyledBackground, true);
    // Unselected cells keep a transparent border of the same 2 pixels, so the content does not
    // shift when the selection changes.
    cell->setStyleSheet(grid.selectionIndexes().count(i) > 0
                            ? "#OverlayGridCell { border: 2px solid #2f8fdf; border-radius: 4px; }"
                            : "#OverlayGridCell { border: 2px solid transparent; }");
  }
}

// Keeps the plain text and drops the styling.
QString LabelText(const cw::StyledText_t& text) { return QString::fromStdWString(text.text); }

}  // namespace cw_overlay_options

OverlayBrowserIntf_t::~OverlayBrowserIntf_t() = default;
GpsLinkIntf_t::~GpsLinkIntf_t() = default;

// What a grid item represents: a template (told of its selection, which applies it), a
// gauge or a colour.
struct OverlayOptionsViewController::Rep_t : GUIRepresentedObject, GUISelectableItemRepresentedObject {
  // The code that fills the grids sets one of the three pointers and leaves the others null, which
  // is how a lookup by view tells what a cell stands for.
  std::shared_ptr<OverlayTemplateItem> templateItem;
  std::shared_ptr<OverlayGaugeItem> gaugeItem;
  std::shared_ptr<OverlayColorItem> colorItem;
  void setSelected(bool selected) override {
    // Null for gauges and colours, for which being selected has no effect here.
    if (templateItem) templateItem->setSelected(selected);
  }
};

// The outline's rows: what each tree item stands for.
struct OverlayOptionsViewController::Outline_t {
  // Holds entries for the Gauges and Graphs tabs; the rows of the other tabs are found by their
  // number. The keys point to items that the tree widget owns, so the map has to be emptied
  // whenever the tree is.
  std::map<const QTreeWidgetItem*, std::shared_ptr<OverlayGaugeGroupItem>> groups;
  // The Get More row, or null on a tab without one.
  const QTreeWidgetItem* marker = nullptr;
};

OverlayOptionsViewController& OverlayOptionsViewController::sharedController() {
  static std::mutex classLock;
  // The lock is held while the constructor runs and the mutex is not recursive. Code reached from
  // the constructor must therefore not call sharedController() on the same thread; the constructor
  // passes `this` on instead.
  std::lock_guard<std::mutex> guard(classLock);
  // Allocated once and not deleted here, so no destructor of the panel runs during static
  // destruction at exit.
  static OverlayOptionsViewController* panel = new OverlayOptionsViewController();
  return *panel;
}

OverlayOptionsViewController::OverlayOptionsViewController() : mOutline(std::make_unique<Outline_t>()) {
  if (cw::AppDelegateIntf_t* delegate = cw::AppDelegate()) {
    if (AppDelegateTermination* termination = delegate->termination()) {
      termination->addApplicationTerminateDelegate(this);
    }
  }
  // The current links are read, changed and written back, so that entries set by others are kept.
  cw::OverlayLinks_t links = cw::OverlayLinks();
  links.panel = this;
  // Prompts that are already installed stay in use. Otherwise the panel makes its own and remains
  // their owner, while the links hold a plain pointer to them.
  if (links.prompts == nullptr) {
    // The window is looked up when a prompt asks for it, not now. Creating the panel therefore
    // does not build its widgets, but asking for the prompt's window does.
    mPrompts = std::make_unique<cw::OverlayPrompts_t>([this] { return view()->window(); },
                                                      [] { return static_cast<QWidget*>(nullptr); });
    links.prompts = mPrompts.get();
  }
  cw::SetOverlayLinks(links);
  OverlayCatalogue::generateTemplates();
}

// Defined here because the unique pointers to Outline_t and Rep_t need the complete types in order
// to delete them.
OverlayOptionsViewController::~OverlayOptionsViewController() = default;

QWidget* OverlayOptionsViewController::view() {
  if (!mLoaded) loadView();
  return mView;
}

// Finds the content pane in the container that is not hidden, or null when there is none.
// Visibility is asked relative to the container, so the answer is right even while the panel's
// window is closed, when isVisible() would be false for each pane.
QWidget* OverlayOptionsViewController::contentView() const {
  if (mContainerView == nullptr) return nullptr;
  for (QObject* child : mContainerView->children()) {
    if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isVisibleTo(mContainerView)) return widget;
  }
  return nullptr;
}

void OverlayOptionsViewController::loadView() {
  using namespace cw_overlay_options;
  // Set before anything is built, so that a call of view() during the build returns the unfinished
  // widget instead of starting a second build.
  mLoaded = true;
  mView = new QWidget;
  mView->setObjectName("OverlayOptionsView");
  mView->resize(760, 420);
  auto* root = new QVBoxLayout(mView);
  root->setContentsMargins(8, 8, 8, 8);

  mSegmentedControl = std::make_unique<GUIDarkSegmentedControl>(mView);
  mSegmentedControl->setSegmentCount(4);
  mSegmentedControl->setAction([this](size_t segment) { segmentedControlClicked(static_cast<int>(segment)); });
  root->addWidget(mSegmentedControl->view(), 0, Qt::AlignHCenter);

  QSplitter* splitter = OverlayGaugesSplitView::make();
  root->addWidget(splitter, 1);
  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  mOutlineView = new QTreeWidget;
  mOutlineView->setHeaderHidden(true);
  mOutlineView->setRootIsDecorated(true);
  mOutlineView->setSelectionMode(QAbstractItemView::SingleSelection);
  // While reloadOutline() rebuilds the tree, the signal is dropped, because the handler would look
  // up rows in a half-filled outline.
  QObject::connect(mOutlineView, &QTreeWidget::itemSelectionChanged, mOutlineView, [this] {
    if (!mReloadingOutline) outlineSelectionChanged();
  });
  leftLayout->addWidget(mOutlineView, 1);
  auto* save = new QPushButton;
  mSaveTemplateButton = save;
  QObject::connect(save, &QPushButton::clicked, save, [this] { saveTemplateClicked(); });
  leftLayout->addWidget(save);
  splitter->addWidget(left);
  mContainerView = new QWidget;
  splitter->addWidget(mContainerView);
  splitter->setSizes({200, 560});
  // The divider cannot be dragged.
  splitter->handle(1)->setEnabled(false);

  // Each grid scrolls inside its content view.
  auto makeGrid = [this](std::unique_ptr<GUICollectionView>& grid, QWidget* parent, const ak::Size_t& size) {
    // The wrapper owns the shadow view, so it is kept in mScrollViews for as long as the panel
    // lives; the layouts know just the Qt scroll area.
    mScrollViews.push_back(std::make_unique<OverlayOptionsScrollView>(parent));
    QScrollArea* scroll = mScrollViews.back()->view();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The member being filled is recognised by its address. The template grid needs the class that
    // handles the Delete keys.
    if (&grid == &mTemplatesCollectionView) {
      grid = std::make_unique<OverlayTemplateCollectionView>();
    } else {
      grid = std::make_unique<NoEmptySelectionCollectionView>();
    }
    grid->setItemSize(size);
    // Places the grid's widget below the scroll area, which is what ScrollViewOf() relies on to
    // find it again.
    scroll->setWidget(grid->view());
    return static_cast<QWidget*>(scroll);
  };
  mTemplatesView = new QWidget(mContainerView);
  (new QVBoxLayout(mTemplatesView))->addWidget(makeGrid(mTemplatesCollectionView, mTemplatesView, {170, 130}));
  mGaugesView = new QWidget(mContainerView);
  {
    // The three sizes one below the other in one scrolling column, each grid as tall as its
    // rows: a scroll area of its own per size leaves each a strip too low for its cells'
    // names in the lower pane.
    mScrollViews.push_back(std::make_unique<OverlayOptionsScrollView>(mGaugesView));
    QScrollArea* scroll = mScrollViews.back()->view();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    mLargeTitleTextField = new QLabel;
    mMediumTitleTextField = new QLabel;
    mSmallTitleTextField = new QLabel;
    // Pairs each title with the address of the member that will own its grid, so the loop below
    // can fill the members themselves.
    const std::pair<QLabel*, std::unique_ptr<GUICollectionView>*> sizes[] = {
        {mLargeTitleTextField, &mLargeGaugesView}, {mMediumTitleTextField, &mMediumGaugesView},
        {mSmallTitleTextField, &mSmallGaugesView}};
    for (const auto& [title, grid] : sizes) {
      *grid = std::make_unique<NoEmptySelectionCollectionView>();
      (*grid)->setItemSize({170, 130});
      layout->addWidget(title);
      layout->addWidget((*grid)->view());
    }
    // Takes up the spare height, so that short grids stay together at the top instead of being
    // spread over the column.
    layout->addStretch(1);
    scroll->setWidget(column);
    (new QVBoxLayout(mGaugesView))->addWidget(scroll);
  }
  mGraphsContainerView = new QWidget(mContainerView);
  (new QVBoxLayout(mGraphsContainerView))->addWidget(makeGrid(mGraphsCollectionView, mGraphsContainerView, {170, 130}));
  mAppearanceView = new QWidget(mContainerView);
  (new QVBoxLayout(mAppearanceView))->addWidget(makeGrid(mColorsCollectionView, mAppearanceView, {170, 130}));
  mNoGPSView = new QWidget(mContainerView);
  {
    auto* layout = new QVBoxLayout(mNoGPSView);
    auto* text = new QLabel(QText(L"no_gps_data_for_overlays"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto* add = new QPushButton(QText(L"add_gps"));
    QObject::connect(add, &QPushButton::clicked, add, [this] { addGpsClicked(); });
    layout->addStretch(1);
    layout->addWidget(text);
    layout->addWidget(add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
  }
  // Children that are not explicitly hidden would appear together with the container.
  // contentView() also depends on at most one pane being unhidden.
  for (QWidget* content : {mTemplatesView, mGaugesView, mGraphsContainerView, mAppearanceView, mNoGPSView}) {
    content->hide();
  }

  // The one-time note beside the Save Template button.
  mSaveNewTemplateNotePopover = std::make_unique<ak::Popover_t>();
  auto* note = new QWidget;
  auto* noteLayout = new QVBoxLayout(note);
  mSaveNewTemplatePopoverTextField = new QLabel;
  mSaveNewTemplatePopoverTextField->setWordWrap(true);
  auto* gotIt = new QPushButton;
  mSaveNewTemplatePopoverButton = gotIt;
  QObject::connect(gotIt, &QPushButton::clicked, gotIt, [this] { saveTemplateNoteAcknowledged(); });
  noteLayout->addWidget(mSaveNewTemplatePopoverTextField);
  noteLayout->addWidget(gotIt, 0, Qt::AlignRight);
  mSaveNewTemplateNotePopover->setContentView(note);
  mGaugeDragNotePopover = std::make_unique<GUITextPopoverController>();

  // Runs before the observers below are set, so selections made during this first fill reach
  // neither of them. The outline is still empty here and selectedRow() is -1; reloadOutline() at
  // the end adds the rows.
  updateContainerViewContents();
  // The frame is redrawn first, then the colour is applied to the overlay through
  // colorsSelectionChanged().
  mColorsCollectionView->setSelectionIndexesObserver([this] {
    HighlightSelection(*mColorsCollectionView);
    colorsSelectionChanged();
  });
  mTemplatesCollectionView->setSelectionIndexesObserver([this] { HighlightSelection(*mTemplatesCollectionView); });

  mLargeTitleTextField->setText(QString::fromStdWString(base::string::Resource(L"Common", L"large", __FILE__, __LINE__)));
  mMediumTitleTextField->setText(
      QString::fromStdWString(base::string::Resource(L"Common", L"medium", __FILE__, __LINE__)));
  mSmallTitleTextField->setText(QString::fromStdWString(base::string::Resource(L"Common", L"small", __FILE__, __LINE__)));
  mSaveTemplateButton->setText(QText(L"save_template"));
  mSaveNewTemplatePopoverTextField->setText(QText(L"save_as_new_template_tip"));
  mSaveNewTemplatePopoverButton->setText(QText(L"got_it"));
  NSPopoverTalvexAdditions::resizeToFitTextField(*mSaveNewTemplateNotePopover);
  const QFontMetrics metrics(mSegmentedControl->view()->font());
  const wchar_t* labels[] = {L"template", L"gauges", L"graphs", L"appearance"};
  double total = 0;
  for (size_t i = 0; i < 4; ++i) {
    const std::wstring label = Text(labels[i]);
    mSegmentedControl->setLabel(label, i);
    // A segment is its label's width plus 18, and the control adds 1 per segment. Labels of 60,
    // 50, 50 and 90 give segments of 78, 68, 68 and 108, and a control 322 + 4 = 326 wide.
    const double width = metrics.horizontalAdvance(QString::fromStdWString(label)) + 18;
    mSegmentedControl->setWidth(width, i);
    total += width + 1;
  }
  mSegmentedControl->view()->setFixedSize(static_cast<int>(total), 24);
  mSegmentedControl->setSelected(true, 0);
  reloadOutline();
}

// ---- Outline ----

void OverlayOptionsViewController::reloadOutline() {
  using namespace cw_overlay_options;
  // The gauge and graph rows are the catalogue's groups: make the catalogue first (at once
  // when it exists; otherwise this waits for the launch generation or runs it), or a tab
  // opened before the catalogue was ready keeps an outline of the Get More row alone.
  if (mTab == kGaugesTab || mTab == kGraphsTab) GaugeManager::sharedManager().generateGauges();
  // Holds back outlineSelectionChanged() until the rows and the map match again. Clearing the tree
  // also clears its selection, so after a reload no row is selected and the grids are not
  // refreshed: the caller has to select a row and update the content.
  mReloadingOutline = true;
  // Groups the user opened stay open, so that the rows keep standing where they stood and
  // a reload reselects the same row.
  std::set<const OverlayGaugeGroupItem*> expanded;
  // Open groups are remembered by the address of the group, since the tree items are about to be
  // destroyed. The addresses are compared but not dereferenced, and a group that comes back as a
  // new object starts closed.
  for (const auto& [row, group] : mOutline->groups) {
    if (row->isExpanded()) expanded.insert(group.get());
  }
  // Deletes the tree items, which leaves the map's keys and the marker pointing at nothing; both
  // are reset at once.
  mOutlineView->clear();
  mOutline->groups.clear();
  mOutline->marker = nullptr;
  auto addMarker = [this](const wchar_t* key) {
    auto* row = new QTreeWidgetItem(mOutlineView);
    row->setFlags(Qt::ItemIsEnabled);  // the Get More row cannot be selected
    auto* button = new QPushButton(QText(key));
    QObject::connect(button, &QPushButton::clicked, button, [this] { getMoreButtonClicked(); });
    mOutlineView->setItemWidget(row, 0, button);
    mOutline->marker = row;
  };
  if (mTab == kTemplatesTab) {
    // These rows are not entered in the map. updateTemplatesView() uses the row number as an index
    // into the same sorted list, so the order here must stay that of the list, with the Get More
    // row after it.
    for (const std::wstring& category : OverlayCatalogue::sortedTemplateCategories()) {
      new QTreeWidgetItem(mOutlineView, QStringList(QString::fromStdWString(category)));
    }
    addMarker(L"get_more_templates");
  } else if (mTab == kGaugesTab || mTab == kGraphsTab) {
    GaugeManager& manager = GaugeManager::sharedManager();
    const GaugeManager::GroupItems_t groups = mTab == kGaugesTab ? manager.gaugeGroups() : manager.graphGroups();
    // A std::function rather than a plain lambda, so that the body can call itself for the child
    // groups.
    std::function<void(QTreeWidgetItem*, const std::shared_ptr<OverlayGaugeGroupItem>&)> addGroup;
    addGroup = [&](QTreeWidgetItem* parent, const std::shared_ptr<OverlayGaugeGroupItem>& group) {
      auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(mOutlineView);
      row->setText(0, QString::fromStdWString(group->name()));
      mOutline->groups[row] = group;
      for (const auto& child : group->children()) addGroup(row, child);
      if (expanded.count(group.get()) > 0) row->setExpanded(true);
    };
    for (const auto& group : groups) addGroup(nullptr, group);
    addMarker(mTab == kGaugesTab ? L"get_more_gauges" : L"get_more_graphs");
  } else if (mTab == kAppearanceTab) {
    // The order matters: rows 0, 1 and 2 are treated as accent, second accent and background
    // colour by the three appearance methods below.
    for (const wchar_t* key : {L"accent_color", L"accent_2_color", L"background_color"}) {
      new QTreeWidgetItem(mOutlineView, QStringList(QText(key)));
    }
  }
  mReloadingOutline = false;
}

// Walks the tree from top to bottom and counts the rows that no closed ancestor hides. With group
// A open over A1 and A2 and followed by B, the rows are A 0, A1 1, A2 2 and B 3; with A closed, B
// is row 1. A row number therefore holds only until a group opens or closes. A negative number or
// one past the end gives null.
QTreeWidgetItem* OverlayOptionsViewController::itemForRow(int row) const {
  if (row < 0 || mOutlineView == nullptr) return nullptr;
  int index = 0;
  for (QTreeWidgetItemIterator it(mOutlineView); *it; ++it) {
    // Rows are the visible items: every ancestor expanded.
    bool visible = true;
    for (QTreeWidgetItem* parent = (*it)->parent(); parent != nullptr; parent = parent->parent()) {
      if (!parent->isExpanded()) visible = false;
    }
    if (!visible) continue;
    if (index++ == row) return *it;
  }
  return nullptr;
}

// Asks for row after row until the item turns up. An item inside a closed group has no row, so the
// result is -1, as for an unknown item.
int OverlayOptionsViewController::rowForItem(const QTreeWidgetItem* item) const {
  for (int row = 0; QTreeWidgetItem* candidate = itemForRow(row); ++row) {
    if (candidate == item) return row;
  }
  return -1;
}

// Counts the Get More row too, but not the children of closed groups.
int OverlayOptionsViewController::numberOfRows() const {
  int rows = 0;
  while (itemForRow(rows) != nullptr) ++rows;
  return rows;
}

// -1 stands for no selection, for an outline that is not built yet, and for a selected item that a
// closed group hides.
int OverlayOptionsViewController::selectedRow() const {
  if (mOutlineView == nullptr) return -1;
  const QList<QTreeWidgetItem*> selected = mOutlineView->selectedItems();
  return selected.isEmpty() ? -1 : rowForItem(selected.front());
}

// Does nothing for a row that does not exist or for the Get More row. Otherwise the selection
// signal arrives before this returns, so the grids are already refilled for the new row. Choosing
// the row that is already selected sends no signal.
void OverlayOptionsViewController::selectRow(int row) {
  QTreeWidgetItem* item = itemForRow(row);
  if (item == nullptr || !(item->flags() & Qt::ItemIsSelectable)) return;
  mOutlineView->setCurrentItem(item);
}

bool OverlayOptionsViewController::isGetMoreRow(int row) const {
  const QTreeWidgetItem* item = itemForRow(row);
  // The test for null matters on the Appearance tab: the marker is null there, and a row that does
  // not exist would otherwise count as Get More.
  return item != nullptr && item == mOutline->marker;
}

// A missing row is looked up as null, which is not a key of the map, so it yields no group, just
// like the Get More row.
std::shared_ptr<OverlayGaugeGroupItem> OverlayOptionsViewController::groupForRow(int row) const {
  const auto found = mOutline->groups.find(itemForRow(row));
  return found == mOutline->groups.end() ? nullptr : found->second;
}

void OverlayOptionsViewController::segmentedControlClicked(int tab) {
  view();
  mTab = tab;
  // Keeps the control in step when the tab is changed by a direct call; a segment that is already
  // selected is left alone.
  if (!mSegmentedControl->isSelectedForSegment(static_cast<size_t>(tab))) {
    mSegmentedControl->setSelected(true, static_cast<size_t>(tab));
  }
  reloadOutline();
  selectRow(0);
  // The graph tab starts with its first group open, so that its children can be seen.
  if (mTab == kGraphsTab) {
    if (QTreeWidgetItem* first = itemForRow(0)) first->setExpanded(true);
  }
  // Selecting a row refills grids but does not swap panes. This call brings the new tab's pane to
  // the front, also when row 0 could not be selected.
  updateContainerViewContents();
}

void OverlayOptionsViewController::outlineSelectionChanged() {
  switch (mTab) {
    case kTemplatesTab:
      updateTemplatesView();
      // The user has just chosen the category, so the selection is looked for within it; passing
      // true would jump back to the category of the project's template.
      updateTemplateSelectionChangeCategory(false);
      break;
    case kGaugesTab:
      updateGaugesView();
      break;
    case kGraphsTab:
      updateGraphsView();
      break;
    case kAppearanceTab:
      updateAppearanceView();
      updateAppearanceSelection();
      break;
    default:
      break;
  }
}

void OverlayOptionsViewController::updateForDisplay() {
  view();
  // Read before the reload, which drops the selection. With categories in rows 0 to 4 and row 4
  // selected, removing one puts Get More in row 4; that row refuses selection, so the loop goes on
  // to row 3.
  const int row = selectedRow();
  reloadOutline();
  // A row that went away (a category with its last template) leaves the one before it
  // selected, so that the grid never keeps showing what was removed.
  for (int candidate = row; candidate >= 0 && selectedRow() < 0; --candidate) selectRow(candidate);
  updateContainerViewContents();
}

void OverlayOptionsViewController::didEditWidgetDock() {
  // The category the user is looking at stays; just the framed template changes to fit the edited
  // overlay.
  updateTemplateSelectionChangeCategory(false);
  updateSaveTemplateButton();
}

// ---- Content ----

void OverlayOptionsViewController::updateContainerViewContents() {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  std::shared_ptr<ProjectInfo> project = delegate ? delegate->selectedProjectInfo() : nullptr;
  // Without a project the pane, its content and the Save Template button stay as they were.
  if (!project) return;
  QWidget* chosen = nullptr;
  const gdb::Track_t* track = project->track();
  // A project without track data shows the Add GPS pane whichever tab is chosen.
  if (track == nullptr || track->empty()) {
    chosen = mNoGPSView;
  } else {
    switch (mTab) {
      case kTemplatesTab:
        updateTemplatesView();
        chosen = mTemplatesView;
        break;
      case kGaugesTab:
        // The groups and their gauges come from this catalogue, so it has to exist before the
        // grids are filled from it.
        GaugeManager::sharedManager().generateGauges();
        updateGaugesView();
        chosen = mGaugesView;
        break;
      case kGraphsTab:
        GaugeManager::sharedManager().generateGauges();
        updateGraphsView();
        chosen = mGraphsContainerView;
        break;
      case kAppearanceTab:
        OverlayCatalogue::generateColorThumbnails();
        updateAppearanceView();
        chosen = mAppearanceView;
        break;
      default:
        break;
    }
  }
  // Comes before the new pane is shown, because contentView() returns the first unhidden pane and
  // would otherwise have two to choose from.
  if (QWidget* shown = contentView()) shown->hide();
  if (chosen != nullptr) {
    // The panes are in no layout of the container, so the chosen one takes over the container's
    // size here.
    chosen->setGeometry(mContainerView->rect());
    chosen->show();
    // Selection and scrolling follow once the pane is filled, sized and shown. For templates this
    // may also move the outline to the category of the project's template.
    if (chosen == mTemplatesView) updateTemplateSelectionChangeCategory(true);
    if (chosen == mAppearanceView) updateAppearanceSelection();
  }
  updateSaveTemplateButton();
}

void OverlayOptionsViewController::setDisplayedTemplates(TemplateItems_t items) {
  using namespace cw_overlay_options;
  mDisplayedTemplates = std::move(items);
  // The cells go before the objects they refer to, since the grid items hold plain pointers to the
  // entries of mTemplateReps.
  mTemplatesCollectionView->removeAllItems();
  mTemplateReps.clear();
  for (const auto& item : mDisplayedTemplates) {
    auto rep = std::make_unique<Rep_t>();
    rep->templateItem = item;
    QWidget* cell = MakeItemView(item->thumbnailPath(), QString::fromStdWString(item->name()));
    if (item->toolTip()) cell->setToolTip(QString::fromStdWString(*item->toolTip()));
    OverlayTemplateItemView::attach(cell);
    // The item gets a plain pointer. Moving the unique pointer into the list afterwards does not
    // move the object, so that pointer stays valid. Cells are added in list order, so a grid index
    // is also an index into mDisplayedTemplates.
    mTemplatesCollectionView->addItem(std::make_unique<GUISelectableCollectionViewItem>(cell, rep.get()));
    mTemplateReps.push_back(std::move(rep));
  }
  cw_overlay_options::FitGridHeight(*mTemplatesCollectionView, 170, 130, mContainerView->width() - 30);
}

void OverlayOptionsViewController::updateTemplatesView() {
  const int row = selectedRow();
  const std::vector<std::wstring>& categories = OverlayCatalogue::sortedTemplateCategories();
  // No selection, or the Get More row just past the last category, leaves the grid as it is. A
  // category without an entry in the map empties it instead.
  if (row < 0 || row >= static_cast<int>(categories.size())) return;
  const auto list = OverlayCatalogue::categorizedTemplates().find(categories[static_cast<size_t>(row)]);
  setDisplayedTemplates(list == OverlayCatalogue::categorizedTemplates().end() ? TemplateItems_t() : list->second);
}

void OverlayOptionsViewController::clearTemplateSelection() {
  mTemplatesCollectionView->setSelectionIndexes({}, false);
  // With nothing selected this scrolls to the top.
  cw_overlay_options::ScrollToSelection(*mTemplatesCollectionView);
}

// Brings the template grid's selection in line with the project. With `changeCategory` it searches
// the templates of the whole catalogue and moves the outline to the match; without it, it looks
// just among the displayed ones. In both cases an overlay that is no longer the unchanged template
// ends with no template selected. Outside edit mode or on another tab nothing happens.
void OverlayOptionsViewController::updateTemplateSelectionChangeCategory(bool changeCategory) {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  if (delegate == nullptr || !delegate->isInEditMode() || mTab != kTemplatesTab) return;
  std::shared_ptr<ProjectInfo> project = delegate->selectedProjectInfo();
  if (!project) return;
  const std::wstring templateFilename = project->templateFilename().value_or(std::wstring());
  auto indexIn = [this](const std::shared_ptr<OverlayTemplateItem>& item) -> std::optional<size_t> {
    // Compares the shared pointers, so it finds this very item and not another with the same file
    // name.
    const auto at = std::find(mDisplayedTemplates.begin(), mDisplayedTemplates.end(), item);
    if (at == mDisplayedTemplates.end()) return std::nullopt;
    return static_cast<size_t>(at - mDisplayedTemplates.begin());
  };
  if (changeCategory) {
    const std::vector<std::wstring>& categories = OverlayCatalogue::sortedTemplateCategories();
    if (const auto& all = OverlayCatalogue::allTemplates()) {
      for (const auto& item : *all) {
        if (item->filename() != templateFilename || item->widgetDock() == nullptr) continue;
        // A template without a category is looked for in the first row. One whose category is not
        // in the outline is passed over, and the search goes on with the next match.
        int row = 0;
        if (!item->widgetDock()->Category().empty()) {
          const std::wstring category = item->widgetDock()->LocalizedCategory();
          const auto at = std::find(categories.begin(), categories.end(), category);
          if (at == categories.end()) continue;
          row = static_cast<int>(at - categories.begin());
        }
        // If this changes the row, the signal runs outlineSelectionChanged(), which enters this
        // method again with false. That call does not move the outline, so the nesting ends there.
        selectRow(row);
        // Needed although selectRow() may already have refilled the grid: when the row was
        // selected before, no signal came, and indexIn() would search an old list.
        updateTemplatesView();
        const std::optional<size_t> index = indexIn(item);
        if (!index) continue;
        if (project->widgetDockIsTemplate()) {
          mTemplatesCollectionView->setSelectionIndexes({*index}, false);
          cw_overlay_options::ScrollToSelection(*mTemplatesCollectionView);
        } else {
          clearTemplateSelection();
        }
        return;
      }
    }
    clearTemplateSelection();
    return;
  }
  if (!project->widgetDockIsTemplate()) {
    clearTemplateSelection();
    return;
  }
  for (size_t i = 0; i < mDisplayedTemplates.size(); ++i) {
    if (mDisplayedTemplates[i]->filename() == templateFilename) {
      mTemplatesCollectionView->setSelectionIndexes({i}, false);
      cw_overlay_options::ScrollToSelection(*mTemplatesCollectionView);
      return;
    }
  }
  // The project's template belongs to another category than the one shown.
  clearTemplateSelection();
}

void OverlayOptionsViewController::changeCategorySelectionForTemplateItem(
    const std::shared_ptr<OverlayTemplateItem>& item) {
  if (mTab != kTemplatesTab || !item || item->widgetDock() == nullptr) return;
  const std::vector<std::wstring>& categories = OverlayCatalogue::sortedTemplateCategories();
  const auto at = std::find(categories.begin(), categories.end(), item->widgetDock()->LocalizedCategory());
  if (at == categories.end()) return;
  selectRow(static_cast<int>(at - categories.begin()));
  // Searched after selectRow(), because a change of row replaces mDisplayedTemplates. The item is
  // scrolled into view here, not selected.
  const auto shown = std::find(mDisplayedTemplates.begin(), mDisplayedTemplates.end(), item);
  if (shown != mDisplayedTemplates.end()) {
    cw_overlay_options::ScrollToItem(*mTemplatesCollectionView,
                                     static_cast<size_t>(shown - mDisplayedTemplates.begin()));
  }
}

std::shared_ptr<OverlayTemplateItem> OverlayOptionsViewController::templateItemForView(const QWidget* view) const {
  // A view that belongs to no cell ends in a null pointer, which the cast passes on. The grid
  // itself exists once view() has run.
  auto* rep = dynamic_cast<Rep_t*>(mTemplatesCollectionView->representedObjectForView(view));
  return rep ? rep->templateItem : nullptr;
}

std::shared_ptr<OverlayTemplateItem> OverlayOptionsViewController::addTemplateAtPath(
    const std::optional<std::wstring>& path) {
  if (!path) return nullptr;
  std::shared_ptr<OverlayTemplateItem> item = OverlayCatalogue::addTemplateAtPath(path);
  // Builds the panel if necessary and rereads the categories, since the new template may have
  // brought one; the selected row is kept where possible.
  updateForDisplay();
  return item;
}

// ---- Gauges and graphs ----

void OverlayOptionsViewController::fillGaugeGrid(GUICollectionView& grid, const GaugeItems_t& items) {
  // Replaces the cells but merely appends to mGaugeReps, which the four gauge and graph grids
  // share. Clearing that list is up to the caller.
  grid.removeAllItems();
  for (const auto& item : items) {
    auto rep = std::make_unique<Rep_t>();
    rep->gaugeItem = item;
    QWidget* cell = cw_overlay_options::MakeItemView(item->thumbnailPath(),
                                                     cw_overlay_options::LabelText(item->attributedName()));
    // Taken before the cell is added, so it is the position the cell will have. The drag closure
    // keeps this number, not the gauge, and writeItemsAtIndexes() looks it up when the drag
    // starts; the grid and its list must therefore have the same order.
    const size_t index = grid.count();
    GUICollectionView* gridPointer = &grid;
    OverlayGaugesCollectionItemView::attach(cell, [this, gridPointer, index](cw::PasteboardIntf_t& pasteboard) {
      return writeItemsAtIndexes(gridPointer, {index}, pasteboard);
    });
    grid.addItem(std::make_unique<GUICollectionViewItem>(cell, rep.get()));
    mGaugeReps.push_back(std::move(rep));
  }
  cw_overlay_options::FitGridHeight(grid, 170, 130, mContainerView->width() - 30);
}

void OverlayOptionsViewController::updateGaugesView() {
  GaugeItems_t large, medium, small;
  // Without a group, as on the Get More row, the three lists stay empty and so clear their grids.
  if (std::shared_ptr<OverlayGaugeGroupItem> group = groupForRow(selectedRow())) {
    for (const hud::WidgetType_t& type : group->widgetTypes()) {
      for (const auto& item : GaugeManager::sharedManager().nonGraphGaugesForWidgetType(type)) {
        if (item->widget() == nullptr) continue;
        // Size 2 goes to the large grid, 1 to the medium one, and any other value to the small
        // one.
        const int size = item->widget()->WidgetSize();
        (size == 2 ? large : size == 1 ? medium : small).push_back(item);
      }
    }
    // Done before the lists are stored and shown, so that cells and stored lists agree on whatever
    // the preparation changes.
    GaugeManager::prepareGaugesForDisplay(large);
    GaugeManager::prepareGaugesForDisplay(medium);
    GaugeManager::prepareGaugesForDisplay(small);
  }
  mLargeGauges = std::move(large);
  mMediumGauges = std::move(medium);
  mSmallGauges = std::move(small);
  mGaugeReps.clear();
  fillGaugeGrid(*mLargeGaugesView, mLargeGauges);
  fillGaugeGrid(*mMediumGaugesView, mMediumGauges);
  fillGaugeGrid(*mSmallGaugesView, mSmallGauges);
  // The graph list has not changed, but its cells pointed to entries of mGaugeReps that were just
  // cleared, so this grid is rebuilt as well.
  fillGaugeGrid(*mGraphsCollectionView, mGraphGauges);
}

void OverlayOptionsViewController::updateGraphsView() {
  GaugeItems_t graphs;
  if (std::shared_ptr<OverlayGaugeGroupItem> group = groupForRow(selectedRow())) {
    for (const hud::WidgetType_t& type : group->widgetTypes()) {
      for (const auto& item : GaugeManager::sharedManager().graphsForWidgetType(type)) graphs.push_back(item);
    }
  }
  GaugeManager::prepareGaugesForDisplay(graphs);
  mGraphGauges = std::move(graphs);
  mGaugeReps.clear();
  // The gauge lists are those of the last updateGaugesView(); their grids are rebuilt because the
  // shared mGaugeReps was cleared.
  fillGaugeGrid(*mLargeGaugesView, mLargeGauges);
  fillGaugeGrid(*mMediumGaugesView, mMediumGauges);
  fillGaugeGrid(*mSmallGaugesView, mSmallGauges);
  fillGaugeGrid(*mGraphsCollectionView, mGraphGauges);
}

bool OverlayOptionsViewController::writeItemsAtIndexes(GUICollectionView* collectionView,
                                                       const std::set<size_t>& indexes,
                                                       cw::PasteboardIntf_t& pasteboard) {
  // The grid's address decides which list the indexes refer to. A grid that is none of the four
  // writes nothing and reports false.
  const GaugeItems_t* list = nullptr;
  if (collectionView == mLargeGaugesView.get()) list = &mLargeGauges;
  if (collectionView == mMediumGaugesView.get()) list = &mMediumGauges;
  if (collectionView == mSmallGaugesView.get()) list = &mSmallGauges;
  if (collectionView == mGraphsCollectionView.get()) list = &mGraphGauges;
  if (list == nullptr) return false;
  return GaugeManager::addGaugesFromArray(list, indexes, pasteboard);
}

std::pair<GUICollectionView*, std::optional<size_t>> OverlayOptionsViewController::collectionViewForGaugeItem(
    const std::shared_ptr<OverlayGaugeItem>& item) const {
  const std::pair<const GaugeItems_t*, GUICollectionView*> lists[] = {{&mSmallGauges, mSmallGaugesView.get()},
                                                                      {&mMediumGauges, mMediumGaugesView.get()},
                                                                      {&mLargeGauges, mLargeGaugesView.get()},
                                                                      {&mGraphGauges, mGraphsCollectionView.get()}};
  // Looks for the same object in the lists now on display; an item of a group that is not selected
  // gives a null grid and no index.
  for (const auto& [list, grid] : lists) {
    const auto at = std::find(list->begin(), list->end(), item);
    if (at != list->end()) return {grid, static_cast<size_t>(at - list->begin())};
  }
  return {nullptr, std::nullopt};
}

std::shared_ptr<OverlayGaugeItem> OverlayOptionsViewController::gaugeItemForView(const QWidget* view) const {
  for (GUICollectionView* grid : {mLargeGaugesView.get(), mMediumGaugesView.get(), mSmallGaugesView.get(),
                                  mGraphsCollectionView.get()}) {
    // The grids are null until the panel is built, so a call before that finds nothing instead of
    // failing.
    if (grid == nullptr) continue;
    if (auto* rep = dynamic_cast<Rep_t*>(grid->representedObjectForView(view))) return rep->gaugeItem;
  }
  return nullptr;
}

void OverlayOptionsViewController::changeCategorySelectionForGaugeItem(const std::shared_ptr<OverlayGaugeItem>& item) {
  if (mTab != kGaugesTab && mTab != kGraphsTab) return;
  GaugeManager& manager = GaugeManager::sharedManager();
  const GaugeManager::GroupItems_t groups = mTab == kGraphsTab ? manager.graphGroups() : manager.gaugeGroups();
  // The first top-level group that contains the item decides; a later group with the same gauge is
  // not considered.
  for (const auto& group : groups) {
    bool found = false;
    for (const hud::WidgetType_t& type : group->widgetTypes()) {
      const GaugeItems_t items =
          mTab == kGraphsTab ? manager.graphsForWidgetType(type) : manager.nonGraphGaugesForWidgetType(type);
      if (std::find(items.begin(), items.end(), item) != items.end()) found = true;
      if (found) break;
    }
    if (!found) continue;
    for (const auto& [row, rowGroup] : mOutline->groups) {
      if (rowGroup == group) {
        const int index = rowForItem(row);
        // selectRow() refills the grids through the selection signal but does not change
        // mOutline->groups, which this loop is still walking through.
        if (index >= 0) selectRow(index);
      }
    }
    break;
  }
  // Looked up after the row was selected, since the displayed lists, and with them the index, may
  // have been replaced.
  const auto [grid, index] = collectionViewForGaugeItem(item);
  if (grid != nullptr && index) cw_overlay_options::ScrollToItem(*grid, index);
}

void OverlayOptionsViewController::displayGaugeDragPopoverForItemView(QWidget* itemView) {
  if (itemView == nullptr) return;
  const std::wstring text =
      cw_overlay_options::Text(mTab == kGraphsTab ? L"click_and_drag_graph_tooltip" : L"click_and_drag_gauge_tooltip");
  // A rectangle of one point halfway down the cell's right edge, from which the note opens to the
  // right. For a cell of 170 by 130 it lies at 169, 65.
  const ak::Rect_t anchor{{static_cast<double>(itemView->width() - 1), itemView->height() / 2.0}, {1, 1}};
  mGaugeDragNotePopover->showTextPopover(text, anchor, itemView, ak::RectEdge_t::MaxX, false);
}

bool OverlayOptionsViewController::isGaugeDragNoteShown() const {
  return mGaugeDragNotePopover && mGaugeDragNotePopover->popover().isShown();
}

// ---- Colours ----

void OverlayOptionsViewController::fillColorGrid() {
  mColorsCollectionView->removeAllItems();
  mColorReps.clear();
  // With no colour row selected the grid is left empty.
  if (!mColors) return;
  for (const auto& item : *mColors) {
    auto rep = std::make_unique<Rep_t>();
    rep->colorItem = item;
    const QColor fill = NSColorTalvexAdditions::colorWithGraphicsColor(item->color().Color());
    QWidget* cell = cw_overlay_options::MakeItemView(item->thumbnailPath(),
                                                     cw_overlay_options::LabelText(item->label()), &fill);
    mColorsCollectionView->addItem(std::make_unique<GUICollectionViewItem>(cell, rep.get()));
    mColorReps.push_back(std::move(rep));
  }
  cw_overlay_options::FitGridHeight(*mColorsCollectionView, 170, 130, mContainerView->width() - 30);
}

void OverlayOptionsViewController::updateAppearanceView() {
  const int row = selectedRow();
  std::optional<ColorItems_t> colors;
  if (row == 0 || row == 1) colors = OverlayCatalogue::accentColorItems();
  if (row == 2) colors = OverlayCatalogue::bgColorItems();
  // The lists are equal when both are absent or both hold the same items. Rows 0 and 1 share the
  // accent list, so moving between them keeps the cells and merely needs a new selection.
  const bool same = colors.has_value() == mColors.has_value() && (!colors || *colors == *mColors);
  mColors = std::move(colors);
  // The count is compared too, so that a grid that does not match its list is rebuilt even when
  // the list did not change.
  if (!same || mColorsCollectionView->count() != (mColors ? mColors->size() : 0)) fillColorGrid();
}

void OverlayOptionsViewController::updateAppearanceSelection() {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  PlaybackViewController* player = delegate ? delegate->editPlaybackController() : nullptr;
  ProjectInfo* project = player ? player->projectInfo() : nullptr;
  if (project == nullptr || !project->widgetDock()) return;
  const hud::WidgetDock_t& dock = *project->widgetDock();
  std::optional<std::set<size_t>> selection;
  const int row = selectedRow();
  const auto& accent = OverlayCatalogue::accentColorItems();
  const auto& background = OverlayCatalogue::bgColorItems();
  if (row == 0 && accent) selection = OverlayCatalogue::indexSetForColor(dock.WidgetAccentColor(), *accent);
  if (row == 1 && accent) selection = OverlayCatalogue::indexSetForColor(dock.WidgetAccent2Color(), *accent);
  if (row == 2 && background) selection = OverlayCatalogue::indexSetForColor(dock.WidgetBackgroundColor(), *background);
  // A row without a colour list clears the selection instead of leaving the frame of the row shown
  // before.
  mColorsCollectionView->setSelectionIndexes(selection.value_or(std::set<size_t>()));
  cw_overlay_options::ScrollToSelection(*mColorsCollectionView);
}

void OverlayOptionsViewController::colorsSelectionChanged() {
  const std::set<size_t>& selection = mColorsCollectionView->selectionIndexes();
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  PlaybackViewController* player = delegate ? delegate->editPlaybackController() : nullptr;
  if (!selection.empty() && player != nullptr) {
    // One colour is applied at a time, the one with the lowest index.
    const size_t index = *selection.begin();
    const int row = selectedRow();
    const auto& accent = OverlayCatalogue::accentColorItems();
    const auto& background = OverlayCatalogue::bgColorItems();
    bool applied = false;
    // The row decides which of the overlay's colours is set. The index comes from the grid and is
    // checked against the catalogue's current list before use.
    if (row == 0 && accent && index < accent->size()) {
      player->updateWidgetDockAccentColor((*accent)[index]->color().Color());
      applied = true;
    } else if (row == 1 && accent && index < accent->size()) {
      player->updateWidgetDockAccent2Color((*accent)[index]->color().Color());
      applied = true;
    } else if (row == 2 && background && index < background->size()) {
      player->updateWidgetDockBackgroundColor((*background)[index]->color().Color());
      applied = true;
    }
    // Counted when a colour was handed to the player, not for an emptied selection or an index out
    // of range.
    if (applied) usg::AnalyticsCollector().RecordUsageData(L"gauge_appearance_changed");
  }
  // Whether the overlay still equals its template decides if the button shows, so this is asked
  // again after each selection change, even an empty one.
  updateSaveTemplateButton();
}

// ---- Save Template, Get More, Add GPS ----

void OverlayOptionsViewController::updateSaveTemplateButton() {
  if (mSaveTemplateButton == nullptr) return;
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  std::shared_ptr<ProjectInfo> project = delegate ? delegate->selectedProjectInfo() : nullptr;
  // Saving is offered in edit mode, for an overlay that differs from its template, in a project
  // where some clip has GPS or FIT data.
  const bool visible = delegate != nullptr && delegate->isInEditMode() && project && !project->widgetDockIsTemplate() &&
                       (project->anyClipsHaveGps() || project->anyClipsHaveFit());
  mSaveTemplateButton->setVisible(visible);
  // The window has to be visible because this also runs while the panel is being built, when the
  // note would have nothing to stand beside. The flag is stored by the Got It button, so a note
  // that closes in another way comes back at a later update.
  if (visible && !fnd::UserDefaults_t::Standard().BoolForKey(cw_overlay_options::cDidShowSaveNewTemplateNote) &&
      mSaveTemplateButton->window() != nullptr && mSaveTemplateButton->window()->isVisible() &&
      !mSaveNewTemplateNotePopover->isShown()) {
    const ak::Rect_t bounds{{0, 0}, {double(mSaveTemplateButton->width()), double(mSaveTemplateButton->height())}};
    mSaveNewTemplateNotePopover->showRelativeToRect(bounds, mSaveTemplateButton, ak::RectEdge_t::MinX);
  }
}

bool OverlayOptionsViewController::isSaveTemplateNoteShown() const {
  return mSaveNewTemplateNotePopover && mSaveNewTemplateNotePopover->isShown();
}

void OverlayOptionsViewController::saveTemplateNoteAcknowledged() {
  if (mSaveNewTemplateNotePopover) mSaveNewTemplateNotePopover->close();
  // Stored even when there is no popover to close, so the note does not return after this call.
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(true), cw_overlay_options::cDidShowSaveNewTemplateNote);
}

void OverlayOptionsViewController::getMoreButtonClicked() {
  if (mOverlayBrowser == nullptr) {
    win::Log(L"WARNING: the overlay browser is not available; Get More does nothing.");
    return;
  }
  // The tab decides which page of the browser opens; the Appearance tab has none.
  if (mTab == kTemplatesTab) mOverlayBrowser->showTemplates();
  if (mTab == kGaugesTab) mOverlayBrowser->showGauges();
  if (mTab == kGraphsTab) mOverlayBrowser->showGraphs();
}

void OverlayOptionsViewController::addGpsClicked() {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  if (delegate == nullptr) return;
  PlaybackViewController* player = delegate->editPlaybackController();
  // Stays null when there is no player; the link is then still asked for, with the project and no
  // clip.
  std::shared_ptr<ClipInfo> clip = player ? player->currentlyPlayingClip() : nullptr;
  std::shared_ptr<ProjectInfo> project = delegate->selectedProjectInfo();
  if (mGpsLink == nullptr) {
    win::Log(L"WARNING: the track editor is not available; no GPS log can be linked.");
    return;
  }
  mGpsLink->linkTrackFileForClip(project, clip);
}

// ---- Quitting ----

bool OverlayOptionsViewController::readyForApplicationTerminate() {
  // The catalogue's answer is passed on unchanged. Its callback looks up the application delegate
  // when it runs, not now, and reports this panel as ready; without a termination object it does
  // nothing.
  return OverlayCatalogue::readyForApplicationTerminate([this] {
    cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
    if (AppDelegateTermination* termination = delegate ? delegate->termination() : nullptr) {
      termination->delegateReadyForApplicationTerminate(this);
    }
  });
}
