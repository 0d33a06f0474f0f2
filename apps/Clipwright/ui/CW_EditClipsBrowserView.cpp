/*
 * Shows the project's clips as one scrolling row of cells and turns mouse, key and drag events
 * into calls on the panel. The model, the delegate and the view hold no clips themselves: they ask
 * the panel by index, so the panel must outlive them and reloadData() must follow a change in its
 * items. Selection changes reach the panel through the selection model's signal. The panel may
 * report more items than there are clips, and ClipCount() separates real clips from such extra
 * rows when flags, presses and menus are decided.
 */
#include "CW_EditClipsBrowserView.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <string>
#include <unordered_map>

#include "AK_Qt.h"
#include "CG_Image.h"
#include "CW_EditClipsViewController.h"
#include "CW_PlaybackInterfaces.h"
#include "PROJECT_ClipPreviewImage.h"
#include "PROJECT_ProjectInfo.h"
#include "WIN_ResourceString.h"

namespace cw_edit_clips_browser_view {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }

size_t ClipCount(EditClipsViewController& panel) {
  const std::shared_ptr<ProjectInfo>& project = panel.projectInfo();
  return project ? project->clips().size() : 0;
}

QColor ToQColor(const cw::PaletteColor_t& c) { return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha); }

constexpr int kTitleHeight = 16;

// A cell's title drawn once: white bold 11-point text over its dark shadow, shortened in
// the middle to the width. The strip draws the same titles on every repaint and scroll.
QImage TitleImage(const std::wstring& text, const QSize& size) {
  // Shared by all strips without a lock, so it belongs to the GUI thread. The limit is tested
  // before the reference below is taken, since clear() would leave that reference dangling; a call
  // that finds 4097 titles starts over with an empty map.
  static std::unordered_map<std::wstring, QImage> cache;
  if (cache.size() > 4096) cache.clear();
  // A title not seen before yields a null image here. The text alone is the key, so the same title
  // at a new size replaces the old picture.
  QImage& image = cache[text];
  if (!image.isNull() && image.size() == size) return image;
  image = QImage(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(11);
  painter.setFont(font);
  const QRectF frame(0, 0, size.width(), size.height() - 1);
  const QString shown = painter.fontMetrics().elidedText(ak::ToQString(text), Qt::ElideMiddle, size.width());
  painter.setPen(QColor(0, 0, 0, 200));
  painter.drawText(frame.translated(0, 1), Qt::AlignHCenter | Qt::AlignTop, shown);
  painter.setPen(Qt::white);
  painter.drawText(frame, Qt::AlignHCenter | Qt::AlignTop, shown);
  return image;
}

}  // namespace cw_edit_clips_browser_view

namespace ecbv = cw_edit_clips_browser_view;

// The browser's items as the panel counts them; the cells ask the panel for the items.
class EditClipsIKImageBrowserView::Model_t : public QAbstractListModel {
 public:
  explicit Model_t(EditClipsViewController& panel, QObject* parent) : QAbstractListModel(parent), mPanel(panel) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(mPanel.numberOfItemsInImageBrowser());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const std::shared_ptr<ClipPreviewImage> item = mPanel.imageBrowserItemAtIndex(static_cast<size_t>(index.row()));
    return item ? ak::ToQString(item->imageTitle()) : QString();
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // The invalid index stands for the space beside the cells. Rows past the last clip are enabled
    // but can be neither selected nor dragged.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    const size_t row = static_cast<size_t>(index.row());
    if (row >= ecbv::ClipCount(mPanel)) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  }
  // A reset drops the selection and the current item without emitting selectionChanged, so the
  // panel hears nothing of it through the connection made in the constructor.
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  EditClipsViewController& mPanel;
};

EditClipsIKImageBrowserView::EditClipsIKImageBrowserView(EditClipsViewController& panel, QWidget* parent)
    : QListView(parent), mPanel(panel), mModel(new Model_t(panel, this)) {
  setObjectName("EditClipsIKImageBrowserView");
  setModel(mModel);
  setItemDelegate(new EditClipsIKimageBrowserCell(panel, this));
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(false);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setSpacing(0);
  setGridSize(QSize(EditClipsViewController::kCellPitch, EditClipsViewController::kCellHeight));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionRectVisible(false);
  // setMovement(Static) switches dragging and drop acceptance off, so these calls have to come
  // after it.
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DragDrop);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  // A clear background: the panel's box shows through.
  // (A palette, not a style sheet: style sheets make every cell's painting slower.)
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  setPalette(palette);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  // Must follow setModel(), which installs the selection model connected to here; another
  // setModel() call would leave this connection behind.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection&, const QItemSelection&) { mPanel.imageBrowserSelectionDidChange(); });
}

EditClipsIKImageBrowserView::~EditClipsIKImageBrowserView() = default;

void EditClipsIKImageBrowserView::reloadData() {
  mModel->reset();
  // Lays the cells out at once instead of waiting for the event loop, so that frames asked for
  // right after a reload match the new items.
  doItemsLayout();
}

QRect EditClipsIKImageBrowserView::itemFrameAtIndex(size_t index) const {
  if (index >= static_cast<size_t>(mModel->rowCount({}))) return {};
  const QRect visual = visualRect(mModel->index(static_cast<int>(index), 0));
  if (!visual.isValid()) return {};
  // visualRect() is relative to the viewport. With the strip scrolled by 200, a cell seen at x =
  // 30 gets the content position 230.
  return visual.translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

std::optional<size_t> EditClipsIKImageBrowserView::indexOfItemAtPoint(const QPoint& viewportPoint) const {
  const QModelIndex index = indexAt(viewportPoint);
  if (!index.isValid()) return std::nullopt;
  return static_cast<size_t>(index.row());
}

std::optional<size_t> EditClipsIKImageBrowserView::indexAtLocationOfDroppedItem(const QPoint& viewportPoint) const {
  const std::optional<size_t> under = indexOfItemAtPoint(viewportPoint);
  if (!under) return std::nullopt;
  const QRect cell = visualRect(mModel->index(static_cast<int>(*under), 0));
  // A cell over x 100 to 179 has its centre at 139: if it is item 2, a drop at 138 gives 2 and one
  // at 139 gives 3. The result can thus equal the item count.
  return viewportPoint.x() < cell.center().x() ? *under : *under + 1;
}

// ---- Context menu ----

std::unique_ptr<QMenu> EditClipsIKImageBrowserView::defaultMenu() {
  auto menu = std::make_unique<QMenu>();
  menu->setTitle("Contextual Menu");
  return menu;
}

// Leaves the index of the clicked clip in mContextMenuIndex for the menu's actions, or kNotFound
// when it returns null. The caller owns the menu, which has no Qt parent.
std::unique_ptr<QMenu> EditClipsIKImageBrowserView::menuForEvent(const QPoint& globalPoint) {
  const QPoint point = viewport()->mapFromGlobal(globalPoint);
  const size_t clips = ecbv::ClipCount(mPanel);
  mContextMenuIndex = kNotFound;
  // Item 0 is tested even when the project has no clips; edges count as inside.
  for (size_t i = 0;; ++i) {
    const QRect frame = visualRect(mModel->index(static_cast<int>(i), 0));
    // QRect::right() is left + width - 1, so the added 1 brings in the far edge: a cell at 0 with
    // width 80 takes x from 0 to 80. On an edge shared by two cells the lower index wins, as the
    // scan stops at its first hit.
    if (frame.isValid() && point.x() >= frame.left() && point.x() <= frame.right() + 1 && point.y() >= frame.top() &&
        point.y() <= frame.bottom() + 1) {
      mContextMenuIndex = i;
      break;
    }
    if (i + 1 >= clips) break;
  }
  if (mContextMenuIndex == kNotFound) return nullptr;
  if (clips == 0 || mContextMenuIndex >= clips) {
    mContextMenuIndex = kNotFound;
    return nullptr;
  }
  std::unique_ptr<QMenu> menu = defaultMenu();
  cw::TrimPanelIntf_t* trim = cw::EditPanels().trim;
  QAction* clear = menu->addAction(ak::ToQString(ecbv::Text(L"clear_trimming")));
  clear->setEnabled(trim && trim->clearTrimEnabled());
  clear->setObjectName("clearTrimming");
  connect(clear, &QAction::triggered, this, [this] { clearTrimming(); });
  QAction* remove = menu->addAction(ak::ToQString(ecbv::Text(L"remove_from_video")));
  remove->setObjectName("removeFromProjInfo");
  connect(remove, &QAction::triggered, this, [this] { removeFromProjInfo(); });
  return menu;
}

void EditClipsIKImageBrowserView::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu = menuForEvent(event->globalPos());
  // exec() returns when the menu closes, so the menu lives through its actions. The event is
  // accepted even without a menu, which keeps it from going on to the parent widget.
  if (menu) menu->exec(event->globalPos());
  event->accept();
}

void EditClipsIKImageBrowserView::clearTrimming() {
  cw::TrimPanelIntf_t* trim = cw::EditPanels().trim;
  // Asked again here because this can also be called without the menu.
  if (!trim || !trim->clearTrimEnabled()) return;
  trim->clearTrimClicked();
  mContextMenuIndex = kNotFound;
}

void EditClipsIKImageBrowserView::removeFromProjInfo() {
  if (mContextMenuIndex == kNotFound) return;
  mPanel.removeSelectedClipFromProjectInfo();
  mContextMenuIndex = kNotFound;
}

// ---- Mouse and dragging ----

void EditClipsIKImageBrowserView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // The context click is handled by contextMenuEvent; it does not select.
    event->accept();
    return;
  }
  const std::optional<size_t> index = indexOfItemAtPoint(event->position().toPoint());
  if (!index || *index >= ecbv::ClipCount(mPanel)) {
    // Empty space: neither clears the selection nor starts a rubber band.
    event->accept();
    return;
  }
  // The panel is called before the base class handles the press, so the comparison below is with
  // the selection as it stood before. A press on the clip already selected causes no
  // selectionChanged, and clickedCurrentlySelectedClip() is how the panel learns of it.
  mPanel.beginEditingSelectedClip();
  const std::set<size_t> selected = mPanel.selectionIndexes();
  if (!selected.empty() && *selected.begin() == *index) mPanel.clickedCurrentlySelectedClip();
  QListView::mousePressEvent(event);
}

void EditClipsIKImageBrowserView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
    const std::set<size_t> selected = mPanel.selectionIndexes();
    // Both keys are consumed even when nothing is selected.
    if (!selected.empty()) mPanel.imageBrowserRemoveItemsAtIndexes(selected);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void EditClipsIKImageBrowserView::startDrag(Qt::DropActions) {
  auto data = std::make_unique<QMimeData>();
  // With nothing written no drag starts, and the unique_ptr frees the data. Otherwise QDrag takes
  // over ownership at release().
  if (mPanel.imageBrowserWriteItemsAtIndexes(mPanel.selectionIndexes(), *data) == 0) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data.release());
  const QModelIndex current = currentIndex();
  if (current.isValid()) {
    const QRect cell = visualRect(current);
    QPixmap picture(cell.size());
    picture.fill(Qt::transparent);
    viewport()->render(&picture, QPoint(), QRegion(cell));
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(cell.width() / 2, cell.height() / 2));
  }
  // The result is not used: a move inside the strip is carried out by the panel in dropEvent(), so
  // no rows are removed here, as the base class would do after a move.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void EditClipsIKImageBrowserView::dragEnterEvent(QDragEnterEvent* event) {
  // The base class is not called, so the model's drop flags play no part: the strip's own drags
  // are accepted whatever they carry, other data only if draggingEntered() agrees. dragMoveEvent()
  // repeats the test because Qt asks again as the pointer moves.
  if (event->source() == this || EditClipsViewController::draggingEntered(*event->mimeData())) {
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void EditClipsIKImageBrowserView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() == this || EditClipsViewController::draggingEntered(*event->mimeData())) {
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void EditClipsIKImageBrowserView::dropEvent(QDropEvent* event) {
  const QPoint point = event->position().toPoint();
  std::optional<size_t> target = indexAtLocationOfDroppedItem(point);
  bool done = false;
  if (event->source() == this) {
    // A reorder inside the strip; a drop beside every cell moves the clip to the end.
    done = mPanel.imageBrowserMoveItemsAtIndexes(mPanel.selectionIndexes(), target.value_or(ecbv::ClipCount(mPanel)));
  } else {
    // A drop from outside beside every cell passes the empty target on, where the reorder above
    // substitutes the clip count, 5 for five clips.
    done = mPanel.performDragOperation(*event->mimeData(), target);
  }
  if (done) {
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

// ---- The cell ----

EditClipsIKimageBrowserCell::EditClipsIKimageBrowserCell(EditClipsViewController& panel, QObject* parent)
    : QStyledItemDelegate(parent), mPanel(panel) {}

QSize EditClipsIKimageBrowserCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(EditClipsViewController::kCellWidth, EditClipsViewController::kCellHeight);
}

// Centres the picture in the space left above the title. In a cell 100 high, a picture 51 high
// starts at (100 - 16 - 51) / 2 = 16.5, cut to 16.
QRectF EditClipsIKimageBrowserCell::imageFrame(const QRectF& cellFrame) {
  const double width = ClipPreviewImage::cWidth;
  const double height = ClipPreviewImage::cHeight;
  // Whole points, so that the highlight's edges fall on pixels.
  const double top = cellFrame.top() + std::floor((cellFrame.height() - ecbv::kTitleHeight - height) / 2);
  return QRectF(cellFrame.left() + std::floor((cellFrame.width() - width) / 2), top, width, height);
}

// A picture 80 by 45 at (10, 20) has its centre at y = 42.5, so the square runs from y = 2.5 to
// 82.5.
QRectF EditClipsIKimageBrowserCell::selectionFrame(const QRectF& image) {
  return QRectF(image.left(), image.center().y() - image.width() / 2, image.width(), image.width());
}

// For a picture 80 by 45 at (10, 20), dy is 35 / 2 - 1 = 16.5. That trims the square to y 19 to 66
// and widens it to x 9 to 91, one point beyond the picture on all four sides.
QRectF EditClipsIKimageBrowserCell::highlightFrame(const QRectF& bounds, const QRectF& image) {
  const double dy = (image.width() - image.height()) * 0.5 - 1;
  return bounds.adjusted(-1, dy, 1, -dy);
}

cw::PaletteColor_t EditClipsIKimageBrowserCell::selectionColorForSecondaryView(int secondaryView) {
  return secondaryView == EditClipsViewController::kTrimPanel ? cw::appSelectionColor() : cw::timelineForegroundColor();
}

void EditClipsIKimageBrowserCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const std::shared_ptr<ClipPreviewImage> item = mPanel.imageBrowserItemAtIndex(static_cast<size_t>(index.row()));
  if (!item) return;
  const QRectF cell = option.rect;
  const QRectF image = imageFrame(cell);
  // The view hands the same painter to other cells, so its state is put back at the end. The
  // highlight is filled first and the picture covers its middle, leaving a thin rim visible.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  if (option.state & QStyle::State_Selected) {
    const int secondary = mPanel.host() ? mPanel.host()->secondaryView() : 0;
    painter->fillRect(highlightFrame(selectionFrame(image), image), ecbv::ToQColor(selectionColorForSecondaryView(secondary)));
  }
  if (const std::shared_ptr<const cg::Image_t> picture = item->imageRepresentation()) {
    // Borrows the pixels without copying them; `picture` keeps their owner alive until drawImage()
    // is done.
    const QImage wrapped(picture->Data(), picture->Width(), picture->Height(), picture->Stride(),
                         QImage::Format_ARGB32_Premultiplied);
    painter->drawImage(image, wrapped);
  }
  if (!item->imageTitle().empty()) {
    const QRectF title(cell.left() + 2, image.bottom() + 2, cell.width() - 4, ecbv::kTitleHeight);
    painter->drawImage(title.topLeft(), ecbv::TitleImage(item->imageTitle(), title.size().toSize()));
  }
  painter->restore();
}
