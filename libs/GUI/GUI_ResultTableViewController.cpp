/*
 * Shows a list of results in a child window and turns keys and clicks into calls of a delegate.
 * The table view passes its events to the controller, and the controller's rowSelected() decides
 * from the selected row whether a value, the "more" row or the review-service row was meant. The
 * model keeps no rows of its own: it asks the controller on each request, so changes of the values
 * or the extra rows must be followed by Reload(). One view with its table lives as long as the
 * controller and moves into a new window at each showAtPoint().
 */
#include "GUI_ResultTableViewController.h"

#include <QAbstractTableModel>
#include <QDesktopServices>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "AK_ChildWindows.h"
#include "AK_Qt.h"
#include "BASE_String.h"
#include "BASE_System.h"

namespace gui_result_table {

// An empty family or a size of 0 or less leaves the application font's own setting. Both the
// model's font role and WidthOf() go through here, so the measured width belongs to the font the
// rows are drawn with.
QFont FontOf(const gui::TextAttributes_t& attributes) {
  QFont font = QGuiApplication::font();
  if (!attributes.fontFamily.empty()) font.setFamily(ak::ToQString(attributes.fontFamily));
  if (attributes.fontSize > 0) font.setPointSizeF(attributes.fontSize);
  return font;
}

std::wstring GuiText(const wchar_t* key) { return base::string::Resource(L"gui", key, __FILE__, __LINE__); }

}  // namespace gui_result_table

// The list's table: turns Return, Enter, Tab, Escape and Up on the first row into calls of
// its controller, and chooses the clicked row.
class GUIKeyPressTableView : public QTableView {
 public:
  GUIKeyPressTableView(GUIResultTableViewController* owner, QWidget* parent) : QTableView(parent), mOwner(owner) {}
  // Set to nullptr by the controller's destructor; the handlers below check it, since events can
  // still reach the table after that.
  GUIResultTableViewController* mOwner;

 protected:
  bool event(QEvent* event) override {
    // Tab would move the focus before keyPressEvent saw it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      // Returning true marks the key as handled, so the base class does not move the focus as
      // well.
      return true;
    }
    return QTableView::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (!mOwner) return QTableView::keyPressEvent(event);
    switch (event->key()) {
      case Qt::Key_Enter:
      case Qt::Key_Return:
      case Qt::Key_Tab:
        mOwner->rowSelected();
        return;
      case Qt::Key_Escape:
        mOwner->cancel();
        return;
      case Qt::Key_Up:
        // With no selection selectedRow() is -1, so the key goes on to the base class; only a
        // selected row 0 leaves the list upwards.
        if (mOwner->selectedRow() == 0) {
          mOwner->upPressedOnFirstRow();
          return;
        }
        break;
      default:
        break;
    }
    QTableView::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The base class must run first: it selects the clicked row, and rowSelected() acts on the
    // selection, not on the mouse position.
    QTableView::mousePressEvent(event);
    if (mOwner) mOwner->rowSelected();
  }
};

// A one-column, flat model over the controller's rows. It holds only a plain pointer to the
// controller, which owns it, and caches nothing.
class GUIResultTableModel : public QAbstractTableModel {
 public:
  explicit GUIResultTableModel(GUIResultTableViewController* owner) : mOwner(owner) {}
  GUIResultTableViewController* mOwner;

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(mOwner->numberOfRows());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // Built anew for each role of each row, and dependent on the current selection through the
    // text colour, so objectValue() should stay cheap.
    const GUIResultCellValue_t cell = mOwner->objectValue(static_cast<size_t>(index.row()));
    switch (role) {
      case Qt::DisplayRole:
        return ak::ToQString(cell.text);
      case Qt::FontRole:
        return gui_result_table::FontOf(cell.attributes);
      case Qt::ForegroundRole:
        if (cell.attributes.foregroundColor) {
          const auto& c = *cell.attributes.foregroundColor;
          return QColor(c.r, c.g, c.b, c.a);
        }
        return {};
      case Qt::TextAlignmentRole:
        return cell.rightAligned ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
      default:
        return {};
    }
  }
  // Makes the table ask for the row count and contents again. A reset also drops the selection, so
  // selectedRow() is -1 afterwards.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // Covers all rows, because both the row losing the selection and the one gaining it change
  // colour. An empty list has no last index to name, hence the check.
  void Changed() {
    if (rowCount(QModelIndex()) > 0) emit dataChanged(index(0, 0), index(rowCount(QModelIndex()) - 1, 0));
  }
};

// The widgets are held by QPointer because Qt parents can delete them first; the pointers then
// read as null instead of dangling. The model and the window belong to the controller alone.
struct GUIResultTableViewController::Impl_t {
  QPointer<QWidget> view;
  QPointer<GUIKeyPressTableView> table;
  std::unique_ptr<GUIResultTableModel> model;
  std::unique_ptr<GUIGlassWindow> window;
  QPointer<QWidget> parentWindow;
};

GUIResultTableViewController::GUIResultTableViewController(GUIResultTableDelegateProtocol* delegate)
    : mImpl(std::make_unique<Impl_t>()), mDelegate(delegate) {
  // Created without a parent: the view belongs to the controller until showAtPoint() puts it into
  // a window's layout, which makes that window its Qt parent.
  mImpl->view = new QWidget;
  auto* layout = new QVBoxLayout(mImpl->view);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* table = new GUIKeyPressTableView(this, mImpl->view);
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(static_cast<int>(kRowHeight));
  // A style's own minimum section size could be larger than kRowHeight and stretch the rows;
  // FrameFor() counts on rows of exactly that height.
  table->verticalHeader()->setMinimumSectionSize(1);
  table->setShowGrid(false);
  table->setFrameShape(QFrame::NoFrame);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(table);
  mImpl->table = table;
  mImpl->model = std::make_unique<GUIResultTableModel>(this);
  table->setModel(mImpl->model.get());
  // Must come after setModel(), which gives the table a new selection model. The model is the
  // connection's context object, so the connection ends when the model is destroyed.
  QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, mImpl->model.get(),
                   [this] { tableViewSelectionDidChange(); });
}

// Takes things apart in a fixed order: the table is cut off from the controller and the model, the
// window leaves its parent, the view is taken out of the window, and only then are window and view
// deleted. Resetting the window while it still held the view would delete the view with it.
GUIResultTableViewController::~GUIResultTableViewController() {
  if (mImpl->table) {
    mImpl->table->mOwner = nullptr;
    mImpl->table->setModel(nullptr);
  }
  if (mImpl->window && mImpl->parentWindow) ak::RemoveChildWindow(mImpl->parentWindow, mImpl->window->window());
  // The view is the window's content while there is a window: deleted with it.
  if (mImpl->view && mImpl->view->parentWidget()) mImpl->view->setParent(nullptr);
  mImpl->window.reset();
  delete mImpl->view.data();
}

QWidget* GUIResultTableViewController::view() const { return mImpl->view.data(); }
QWidget* GUIResultTableViewController::table() const { return mImpl->table.data(); }
QWidget* GUIResultTableViewController::window() const { return mImpl->window ? mImpl->window->window() : nullptr; }

void GUIResultTableViewController::showAtPoint(const ak::Point_t& point, QWidget* parent) {
  // An earlier window is replaced, not moved. The view has to leave it before it is destroyed, as
  // the same view is used again in the new window.
  if (mImpl->window) {
    QWidget* old = mImpl->window->window();
    if (mImpl->parentWindow) ak::RemoveChildWindow(mImpl->parentWindow, old);
    mImpl->view->setParent(nullptr);
    old->close();
    mImpl->window.reset();
  }
  // Starts with an empty frame at the point. RefreshFrame() keeps the top edge, here point.y, and
  // grows the window downwards from it.
  mImpl->window = std::make_unique<GUIGlassWindow>(point.x, point.y, 0, 0);
  mImpl->window->setGlassWindowDelegate(this);
  QWidget* window = mImpl->window->window();
  // A plain backdrop under the rows; the window system draws the window's shadow.
  window->setAttribute(Qt::WA_TranslucentBackground, false);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mImpl->view);
  mImpl->parentWindow = parent;
  if (parent) ak::AddChildWindow(parent, window);
  RefreshFrame();
  mImpl->window->orderFront();
  // The table is reused between windows and would otherwise keep the scroll position of the
  // previous showing.
  if (numberOfRows() > 0) mImpl->table->scrollTo(mImpl->model->index(0, 0));
}

void GUIResultTableViewController::setValues(std::vector<GUIResultValue_t> values) {
  mValues = std::move(values);
  Reload();
  RefreshFrame();
}

void GUIResultTableViewController::setShowMoreEnabled(bool enabled) {
  mShowMoreEnabled = enabled;
  Reload();
}

void GUIResultTableViewController::setHasYelpResults(bool has) {
  mHasYelpResults = has;
  Reload();
}

void GUIResultTableViewController::Reload() { mImpl->model->Reset(); }

// Without values there are no rows at all, not even the extra ones. With 3 values and both extras
// there are 5: rows 0 to 2 are values, row 3 is "more" and row 4 the review service.
size_t GUIResultTableViewController::numberOfRows() const {
  if (mValues.empty()) return 0;
  return mValues.size() + (mShowMoreEnabled ? 1 : 0) + (mHasYelpResults ? 1 : 0);
}

GUIResultCellValue_t GUIResultTableViewController::objectValue(size_t row) const {
  GUIResultCellValue_t cell;
  const size_t count = mValues.size();
  if (row < count) {
    const GUIResultValue_t& value = mValues[row];
    cell.text = value.string;
    cell.attributes = value.attributes;
    // Selected text reads white.
    if (value.attributed && selectedRow() == static_cast<long>(row)) {
      cell.attributes.foregroundColor = base::graphics::Color_t(255, 255, 255, 255);
    }
  } else if (mShowMoreEnabled && row == count) {
    cell.text = gui_result_table::GuiText(L"more");
  } else if (mHasYelpResults) {
    cell.text = gui_result_table::GuiText(L"reviews_by") + L" ";
    cell.rightAligned = true;
    cell.imageName = L"yelp-minilogo";
  }
  return cell;
}

double GUIResultTableViewController::WidthOf(const GUIResultValue_t& value) {
  return QFontMetricsF(gui_result_table::FontOf(value.attributes)).horizontalAdvance(ak::ToQString(value.string));
}

// Works in coordinates with y up, so the top edge is origin.y + height. At most 11 value rows
// count towards the height; further ones are reached by scrolling. For example, 20 values and
// "more" give 12 rows, or 228 high; with the top at 500 the bottom is 272. If the visible bottom
// is 300, the height becomes 272 - 300 + 228 = 200 and y 300, so the top stays at 500.
ak::Rect_t GUIResultTableViewController::FrameFor(const ak::Rect_t& current, size_t valueCount, bool showMore,
                                                  bool yelp, double widestValue, double visibleBottom) {
  const size_t rows = std::min(valueCount, kMaxValueRows) + (showMore ? 1 : 0) + (yelp ? 1 : 0);
  double height = valueCount == 0 ? 0 : kRowHeight * static_cast<double>(rows);
  const double width = widestValue + 20;
  double y = current.origin.y + current.size.height - height;
  if (visibleBottom > y) {
    height = y - visibleBottom + height;
    y = visibleBottom;
  }
  return ak::MakeRect(current.origin.x, y, width, height);
}

void GUIResultTableViewController::RefreshFrame() {
  if (!mImpl->window) return;
  double widest = 0;
  for (const auto& value : mValues) {
    // Such values are left out of the width; if there are no others, the widest stays 0 and the
    // list is 20 wide.
    if (!value.attributed) {
      base::system::Log(1, "%s", "GUI_ResultTableView doesn't support non-attributed strings at this time.");
      continue;
    }
    widest = std::max(widest, WidthOf(value));
  }
  double visibleBottom = 0;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect visible = screen->availableGeometry();
    // Turns Qt's top-down bottom edge into a y-up one: on a screen 1080 high with an available
    // area from 25 to 1040, the visible bottom is 40.
    visibleBottom = ak::PrimaryScreenHeight() - (visible.y() + visible.height());
  }
  QWidget* window = mImpl->window->window();
  const ak::Rect_t frame =
      FrameFor(ak::Frame(window), mValues.size(), mShowMoreEnabled, mHasYelpResults, widest, visibleBottom);
  // A minimum size would keep the window larger than a short or empty list needs, so it is cleared
  // before the frame is set.
  window->setMinimumSize(0, 0);
  ak::SetFrame(window, frame);
  window->update();
}

// The table allows a single selected row, so the first index is the whole selection.
long GUIResultTableViewController::selectedRow() const {
  if (!mImpl->table || !mImpl->table->selectionModel()) return -1;
  const QModelIndexList rows = mImpl->table->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void GUIResultTableViewController::selectRow(long row) {
  if (row < 0) {
    mImpl->table->clearSelection();
  } else {
    mImpl->table->selectRow(static_cast<int>(row));
  }
}

void GUIResultTableViewController::makeTableFirstResponder() {
  mImpl->table->setFocus();
  selectRow(0);
}

// Only hides the window; it stays in place until the next showAtPoint() or the destructor.
// Clearing the selection reports no highlight, as the selected row is then -1.
void GUIResultTableViewController::close() {
  mImpl->table->clearSelection();
  if (mImpl->window) mImpl->window->orderOut();
}

// The delegate is told before the list is hidden. It must not delete the controller during the
// call, because close() still runs on it.
void GUIResultTableViewController::cancel() {
  if (mDelegate) mDelegate->userCanceled();
  close();
}

// With 3 values and both extras, row 3 calls moreSelected() and row 4 opens the site; with "more"
// off, row 3 opens the site. The "more" test has to come first, since its row also satisfies
// selected >= count. A value row closes the list only when the delegate returns true, and with no
// selection (-1) nothing happens.
void GUIResultTableViewController::rowSelected() {
  const long selected = selectedRow();
  const long count = static_cast<long>(mValues.size());
  if (mShowMoreEnabled && selected == count) {
    if (mDelegate) mDelegate->moreSelected();
    close();
  } else if (mHasYelpResults && selected >= count) {
    openReviewServiceSite();
    close();
  } else if (selected >= 0 && mDelegate && mDelegate->rowSelected(static_cast<size_t>(selected))) {
    close();
  }
}

// Drops the selection but leaves the list showing; what follows is up to the delegate.
void GUIResultTableViewController::upPressedOnFirstRow() {
  mImpl->table->clearSelection();
  if (mDelegate) mDelegate->upPressedOnFirstRow();
}

// Runs for selections made by key, mouse or selectRow(). Only value rows are reported, so moving
// onto an extra row or clearing the selection sends no rowHighlighted().
void GUIResultTableViewController::tableViewSelectionDidChange() {
  mImpl->model->Changed();  // the selected value's colour changes
  const long selected = selectedRow();
  if (mDelegate && selected >= 0 && selected < static_cast<long>(mValues.size())) {
    mDelegate->rowHighlighted(static_cast<size_t>(selected));
  }
}

void GUIResultTableViewController::openReviewServiceSite() {
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(kReviewServiceAddress)));
}
