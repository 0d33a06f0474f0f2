// The clip strip's view: an icon-mode list of thumbnail cells in one row, single
// selection, reorder by drag, and clip records dropped from the clip library. A press on a
// clip opens the trim panel, a press on empty space is ignored (the selection stays), and a
// context click over a clip offers to clear its trimming or remove it from the video. The
// clip strip panel (EditClipsViewController) is its data source and delegate.
//
// Source files of the user-interface code only: brings the Qt headers.
#pragma once

#include <QListView>
#include <QStyledItemDelegate>

#include <cstddef>
#include <memory>
#include <optional>

#include "CW_AppPalette.h"

class EditClipsViewController;
class QMenu;

class EditClipsIKImageBrowserView : public QListView {
 public:
  static constexpr size_t kNotFound = static_cast<size_t>(-1);

  EditClipsIKImageBrowserView(EditClipsViewController& panel, QWidget* parent = nullptr);
  ~EditClipsIKImageBrowserView() override;

  // The browser reloads its items from the panel.
  void reloadData();
  // The cell frame of the item in content coordinates (x and y from the content's top left,
  // whatever the scrolling); empty past the item count.
  QRect itemFrameAtIndex(size_t index) const;
  // The item under a point of the viewport, or none.
  std::optional<size_t> indexOfItemAtPoint(const QPoint& viewportPoint) const;
  // Where a clip dropped at a point of the viewport goes: before the cell under it when the
  // point lies in the cell's left half, else after it; none beside every cell.
  std::optional<size_t> indexAtLocationOfDroppedItem(const QPoint& viewportPoint) const;

  // The context menu for a click at a global point, or none (see menuForEvent in the cpp).
  static std::unique_ptr<QMenu> defaultMenu();
  std::unique_ptr<QMenu> menuForEvent(const QPoint& globalPoint);
  size_t contextMenuIndex() const { return mContextMenuIndex; }
  void clearTrimming();
  void removeFromProjInfo();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  // Delete and Backspace remove the selected clip.
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class Model_t;
  EditClipsViewController& mPanel;
  Model_t* mModel;
  size_t mContextMenuIndex = kNotFound;
};

// Draws one cell: the clip's picture centred at the top, its title below in white bold
// with a dark shadow, and, when selected, a flat highlight one point around the picture in
// the application's selection colour while the trim panel is open, the timeline colour
// otherwise.
class EditClipsIKimageBrowserCell : public QStyledItemDelegate {
 public:
  EditClipsIKimageBrowserCell(EditClipsViewController& panel, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The picture's frame in a cell frame.
  static QRectF imageFrame(const QRectF& cellFrame);
  // The selection layer's bounds: a square as wide as the picture, centred on it.
  static QRectF selectionFrame(const QRectF& imageFrame);
  // The highlight inside the selection bounds: one point wider on each side, and inset
  // vertically by (picture width - picture height) / 2 - 1.
  static QRectF highlightFrame(const QRectF& selectionBounds, const QRectF& imageFrame);
  // The highlight colour for a secondary view of the clip library page.
  static cw::PaletteColor_t selectionColorForSecondaryView(int secondaryView);

 private:
  EditClipsViewController& mPanel;
};
