/*
 * Gives the gauge and template cells, their grids, the scroll view and the split view their mouse,
 * key, menu and drawing behaviour. Mostly this hangs on event filters that are children of the
 * widget they watch, so they live exactly as long as it does. A cell is not told which item it
 * shows: the shared panel controller is asked for the item whenever a menu or an action needs it,
 * and the answer may be null. Gauge actions then clone, open or delete the gauge's file, while
 * template deletion is handed back to the panel. Questions and alerts go through the panel's
 * installed dialogs when there are any, otherwise through the standard ones.
 */
#include "CW_OverlayItemViews.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "AK_Alert.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_GaugeFileActions.h"
#include "CW_MimePasteboard.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayOptionsViewController.h"
#include "GUI_GradientView.h"
#include "HUD_WidgetDockFile.h"
#include "HUD_WidgetFolders.h"
#include "TY_NameCallbackDialogController.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_SystemInfo.h"

namespace cw_overlay_item_views {

// The file and line passed on are those of this helper, not of its caller.
std::wstring Text(const wchar_t* key, const wchar_t* table = L"Clipwright") {
  return base::string::Resource(table, key, __FILE__, __LINE__);
}

// The squared distance a click may move and still be a click, not a drag.
constexpr double cClickSlopSquared = 25;

OverlayOptionsViewController& Panel() { return OverlayOptionsViewController::sharedController(); }

// The key serves twice: it looks up the visible title and is stored as the action's data, so an
// entry can be recognised whatever the language. The menu is the context of the connection, which
// therefore ends with the menu.
void AddAction(QMenu& menu, const std::string& key, std::function<void()> action, bool enabled = true) {
  QAction* item = menu.addAction(QString::fromStdWString(Text(base::string::FromUtf8(key).c_str())));
  item->setData(QString::fromStdString(key));
  item->setEnabled(enabled);
  QObject::connect(item, &QAction::triggered, &menu, std::move(action));
}

// An alert with one button on the window, or through the panel's installed dialogs.
void ShowAlert(QWidget* over, const std::wstring& message) {
  // An installed alert handler replaces the sheet altogether, and the window is then not used.
  if (const TemplateDialogs_t* dialogs = Panel().dialogs(); dialogs && dialogs->alert) {
    dialogs->alert(message);
    return;
  }
  auto alert = ak::Alert_t::MakeLegacy(message, std::nullopt, std::nullopt, std::nullopt, std::wstring());
  alert->beginSheetModalForWidget(over ? over->window() : nullptr, nullptr);
}

}  // namespace cw_overlay_item_views

// Decides the entries and their order. A built-in gauge can only be cloned, a downloaded one can
// also be deleted, and a custom one has all three entries. Editing is kept to custom gauges, so
// the others are changed by way of a clone.
std::vector<std::string> GaugeMenuKeys(const OverlayGaugeItem& item) {
  std::vector<std::string> keys{"clone_and_edit_gauge"};
  if (item.isCustomGauge()) keys.push_back("edit_gauge");
  if (item.isCustomGauge() || item.isDownloadedGauge()) keys.push_back("delete_gauge");
  return keys;
}

// A template whose filename resolves within the application's own templates folder is part of the
// program and stays. One without a filename cannot be deleted either.
bool TemplateCanBeDeleted(const OverlayTemplateItem& item) {
  const std::wstring filename = item.filename();
  return !filename.empty() && !hud::AbsolutePathForWidgetDockFilename(filename, hud::AppTemplatesPath());
}

// ---- Gauge cell ----

// The cell's mouse: Control-click opens the menu, a click that moves at most 5 points
// shows the drag tip, a drag beyond that drags the gauge; right clicks open the menu.
class OverlayGaugesCollectionItemView::Filter_t : public QObject {
 public:
  // The cell owns this filter as its QObject parent, and the filter owns the item view, so one
  // deletion of the cell frees all three. The default context menu policy is what makes Qt send
  // the ContextMenu event handled below.
  Filter_t(QWidget* cell, std::unique_ptr<OverlayGaugesCollectionItemView> owner)
      : QObject(cell), mOwner(std::move(owner)) {
    cell->installEventFilter(this);
    cell->setContextMenuPolicy(Qt::DefaultContextMenu);
  }
  OverlayGaugesCollectionItemView* owner() const { return mOwner.get(); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        // Tested before tracking starts, so a Control-click can turn into neither a drag nor a
        // tip.
        if (press->button() == Qt::LeftButton && (press->modifiers() & Qt::ControlModifier)) {
          showMenu(press->globalPosition().toPoint());
          return true;
        }
        if (press->button() != Qt::LeftButton) return false;
        mPressed = press->globalPosition();
        mTracking = true;
        mDragging = false;
        // The press is only noted here and passed on, so the cell still handles it as usual.
        return false;
      }
      case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (!mTracking || mDragging || !(move->buttons() & Qt::LeftButton)) return false;
        // Moving 3 across and 4 down gives 9 + 16 = 25, still a click; 4 and 4 give 32 and start a
        // drag.
        if (SquaredDistance(move->globalPosition(), mPressed) <= cw_overlay_item_views::cClickSlopSquared) return false;
        // Set before the data is written, so a refused write is not tried again on each further
        // move, and the release that follows does not count as a click. The next press clears it.
        mDragging = true;
        auto* data = new QMimeData;
        cw::MimePasteboard_t pasteboard(*data);
        // No QDrag exists yet to own the data, so a refusal has to delete it here. Further down
        // setMimeData hands it to the drag.
        if (!mOwner->mWrite || !mOwner->mWrite(pasteboard)) {
          delete data;
          return false;
        }
        QPointer<QWidget> cell = mOwner->mCell;
        auto* drag = new QDrag(cell);
        drag->setMimeData(data);
        // The picture keeps the cell's proportions inside 96 by 72: a cell of 200 by 100 is drawn
        // at 96 by 48.
        drag->setPixmap(cell->grab().scaled(96, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Runs its own event loop until the drop, in which other code may change the panel.
        // Nothing of the filter or the cell is used after it returns.
        drag->exec(Qt::CopyAction);
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* release = static_cast<QMouseEvent*>(event);
        // Once a drag has begun, coming back to the starting point does not make it a click again,
        // because mDragging stays set.
        const bool click = mTracking && !mDragging &&
                           SquaredDistance(release->globalPosition(), mPressed) <= cw_overlay_item_views::cClickSlopSquared;
        mTracking = false;
        mDragging = false;
        if (click) cw_overlay_item_views::Panel().displayGaugeDragPopoverForItemView(mOwner->mCell);
        return false;
      }
      case QEvent::ContextMenu:
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      default:
        return false;
    }
  }

 private:
  static double SquaredDistance(const QPointF& a, const QPointF& b) {
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
  }
  void showMenu(const QPoint& at) {
    std::unique_ptr<QMenu> menu = mOwner->menuForEvent();
    // The menu is empty when the panel knows no gauge for the cell; nothing is popped up then.
    if (menu->actions().isEmpty()) return;
    // popup returns at once while the menu is still open, so the unique_ptr must let go of it.
    // From here the menu deletes itself on closing.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(at);
  }

  std::unique_ptr<OverlayGaugesCollectionItemView> mOwner;
  QPointF mPressed;
  bool mTracking = false;
  bool mDragging = false;
};

OverlayGaugesCollectionItemView::OverlayGaugesCollectionItemView(QWidget* cell,
                                                                 std::function<bool(cw::PasteboardIntf_t&)> write)
    : mCell(cell), mWrite(std::move(write)) {}

OverlayGaugesCollectionItemView::~OverlayGaugesCollectionItemView() = default;

// The returned pointer is borrowed: the filter installed on the cell owns the object, and it is
// gone once the cell is deleted.
OverlayGaugesCollectionItemView* OverlayGaugesCollectionItemView::attach(
    QWidget* cell, std::function<bool(cw::PasteboardIntf_t&)> write) {
  std::unique_ptr<OverlayGaugesCollectionItemView> view(new OverlayGaugesCollectionItemView(cell, std::move(write)));
  auto* filter = new Filter_t(cell, std::move(view));
  return filter->owner();
}

// Finds what attach installed by searching the cell's direct children. Gives null for a null cell
// or one that was never attached.
OverlayGaugesCollectionItemView* OverlayGaugesCollectionItemView::fromView(const QWidget* cell) {
  if (cell == nullptr) return nullptr;
  // The filter class has no meta-object of its own, so look for it by its C++ type.
  for (QObject* child : cell->children()) {
    if (auto* filter = dynamic_cast<Filter_t*>(child)) return filter->owner();
  }
  return nullptr;
}

std::shared_ptr<OverlayGaugeItem> OverlayGaugesCollectionItemView::item() const {
  return cw_overlay_item_views::Panel().gaugeItemForView(mCell);
}

std::unique_ptr<QMenu> OverlayGaugesCollectionItemView::menuForEvent() {
  auto menu = std::make_unique<QMenu>();
  const std::shared_ptr<OverlayGaugeItem> gauge = item();
  if (!gauge) return menu;
  // Every key that GaugeMenuKeys can return needs a branch in this loop. Without one the entry
  // would carry an empty std::function, which throws when it is called.
  for (const std::string& key : GaugeMenuKeys(*gauge)) {
    std::function<void()> action;
    if (key == "clone_and_edit_gauge") action = [this] { customizeGauge(); };
    if (key == "edit_gauge") action = [this] { editGauge(); };
    if (key == "delete_gauge") action = [this] { deleteGauge(); };
    cw_overlay_item_views::AddAction(*menu, key, action);
  }
  return menu;
}

void OverlayGaugesCollectionItemView::customizeGauge() {
  using cw_overlay_item_views::Text;
  const std::shared_ptr<OverlayGaugeItem> gauge = item();
  if (!gauge) {
    win::Log(L"Error: Couldn't find the gauge item for the gauge that is being customized!");
    return;
  }
  // Both ways of asking end in this one handler. It holds the gauge itself, so the clone is made
  // from the gauge that was asked about even if the cell shows another by then.
  auto answer = [this, gauge](const std::optional<std::wstring>& name) { nameChosenForObject(gauge, name); };
  if (const TemplateDialogs_t* dialogs = cw_overlay_item_views::Panel().dialogs(); dialogs && dialogs->askName) {
    dialogs->askName(Text(L"new_gauge"), Text(L"gauge_name_prompt", L"Kavo"), Text(L"ok"), answer);
  } else {
    TYNameCallbackDialogController dialog(mCell->window());
    dialog.modalPromptForName(Text(L"new_gauge"), Text(L"gauge_name_prompt", L"Kavo"), Text(L"ok"), gauge,
                              [answer](const std::shared_ptr<void>&, const std::optional<std::wstring>& name) {
                                answer(name);
                              });
  }
  usg::AnalyticsCollector().RecordUsageData(L"dialwright_launched", L"gauge_cloned");
}

// A missing or empty name ends the matter without a copy, and so does a clone that fails.
// Otherwise the new file is announced first and then opened in the designer, both by the path that
// the cloning returned.
void OverlayGaugesCollectionItemView::nameChosenForObject(const std::shared_ptr<OverlayGaugeItem>& gauge,
                                                          const std::optional<std::wstring>& name) {
  if (!gauge || !name || name->empty()) return;
  const std::optional<std::wstring> clone = cw::CloneGaugeFile(gauge->filePath(), *name);
  if (!clone) return;
  cw::PostGaugeFileNotification(cw::cCustomGaugeAddedToFileSystemNotification, *clone);
  cw::OpenInGaugeDesigner(*clone);
}

void OverlayGaugesCollectionItemView::editGauge() {
  const std::shared_ptr<OverlayGaugeItem> gauge = item();
  if (!gauge) {
    win::Log(L"Error: Couldn't find the gauge item for the gauge that is being edited!");
    return;
  }
  cw::OpenInGaugeDesigner(gauge->filePath());
  usg::AnalyticsCollector().RecordUsageData(L"dialwright_launched", L"gauge_edited");
}

void OverlayGaugesCollectionItemView::deleteGauge() {
  using cw_overlay_item_views::Text;
  const std::shared_ptr<OverlayGaugeItem> gauge = item();
  if (!gauge) {
    win::Log(L"Error: Couldn't find the gauge item for the gauge that is being edited!");
    return;
  }
  QPointer<QWidget> cell = mCell;
  QWidget* window = mCell->window();
  // Shared by the installed dialog and the alert. The captured gauge stays alive while the
  // question is open, and an error from the deletion is shown on the window, not on the cell.
  auto remove = [gauge, window](bool confirmed) {
    if (!confirmed) return;
    cw::DeleteGaugeFile(*gauge, [window](const std::optional<std::wstring>& error) {
      if (error) cw_overlay_item_views::ShowAlert(window, *error);
    });
  };
  const std::wstring message = Text(L"are_you_sure_you_want_to_delete_this_gauge");
  if (const TemplateDialogs_t* dialogs = cw_overlay_item_views::Panel().dialogs(); dialogs && dialogs->confirmDelete) {
    dialogs->confirmDelete(message, std::wstring(), remove);
    return;
  }
  const std::wstring first = gauge->isDownloadedGauge() ? Text(L"IDS_CRL_42", L"crl") : Text(L"move_to_trash");
  // The question is the alert's message, shown in its body: a window title may go unseen.
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(message);
  // The order of the two buttons matters: the handler below takes the first button's return code
  // as the consent to delete, and any other code as a refusal.
  alert->addButtonWithTitle(first);
  alert->addButtonWithTitle(Text(L"IDS_CRL_CANCEL", L"crl"));
  alert->beginSheetModalForWidget(window, [remove](long code) { remove(code == ak::kAlertFirstButtonReturn); });
}

// ---- Template cell ----

std::unique_ptr<QMenu> OverlayTemplateItemView::defaultMenu() {
  auto menu = std::make_unique<QMenu>(QStringLiteral("Contextual Menu"));
  return menu;
}

std::unique_ptr<QMenu> OverlayTemplateItemView::menuForEvent(const QWidget* cell) {
  std::unique_ptr<QMenu> menu = defaultMenu();
  const std::shared_ptr<OverlayTemplateItem> item = cw_overlay_item_views::Panel().templateItemForView(cell);
  if (item) {
    // The menu may outlive the cell, so the action holds a guarded pointer and does nothing once
    // the cell is gone.
    QPointer<const QWidget> target = cell;
    cw_overlay_item_views::AddAction(
        *menu, "delete_custom_template",
        [target] {
          if (target) deleteCustomTemplate(target);
        },
        TemplateCanBeDeleted(*item));
  }
  return menu;
}

// Looks the item up afresh, so it acts on the template the cell shows at this moment and does
// nothing if there is none.
void OverlayTemplateItemView::deleteCustomTemplate(const QWidget* cell) {
  if (std::shared_ptr<OverlayTemplateItem> item = cw_overlay_item_views::Panel().templateItemForView(cell)) {
    cw_overlay_item_views::Panel().deleteCustomTemplate(item);
  }
}

// With this policy Qt emits a signal in place of the context menu event. Its position is in the
// cell's coordinates and has to be mapped to the screen before the menu is popped up.
void OverlayTemplateItemView::attach(QWidget* cell) {
  cell->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(cell, &QWidget::customContextMenuRequested, cell, [cell](const QPoint& at) {
    std::unique_ptr<QMenu> menu = menuForEvent(cell);
    if (menu->actions().isEmpty()) return;
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(cell->mapToGlobal(at));
  });
}

// ---- Grids ----

namespace cw_overlay_item_views {

// Drops presses on empty space of the grid, and hands key presses of the template grid to it.
class GridFilter_t : public QObject {
 public:
  GridFilter_t(QWidget* view, NoEmptySelectionCollectionView* grid, OverlayTemplateCollectionView* templates)
      : QObject(view), mGrid(grid), mTemplates(templates) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      const QPointF p = static_cast<QMouseEvent*>(event)->position();
      // Returning true swallows the press before the grid sees it, which keeps a click between the
      // cells from clearing the selection.
      return !mGrid->acceptsClickAt(p.x(), p.y());
    }
    if (event->type() == QEvent::KeyPress && mTemplates) {
      return mTemplates->keyDown(static_cast<QKeyEvent*>(event)->key());
    }
    // Qt asks with this event whether the focused widget wants a key before it tries shortcuts.
    // Accepting it makes Delete and Backspace arrive as ordinary key presses, handled above, even
    // where a shortcut uses the same key.
    if (event->type() == QEvent::ShortcutOverride && mTemplates) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        event->accept();
        return true;
      }
    }
    return false;
  }

 private:
  NoEmptySelectionCollectionView* mGrid;
  OverlayTemplateCollectionView* mTemplates;
};

}  // namespace cw_overlay_item_views

NoEmptySelectionCollectionView::NoEmptySelectionCollectionView(QWidget* parent) : GUICollectionView(parent) {
  new cw_overlay_item_views::GridFilter_t(view(), this, nullptr);
}

NoEmptySelectionCollectionView::~NoEmptySelectionCollectionView() = default;

// Qt measures y from the top and the grid from the bottom, hence the flip: in a view 300 high, y =
// 10 becomes 290. An index of count() or more means that no item lies there.
bool NoEmptySelectionCollectionView::acceptsClickAt(double x, double y) const {
  return IndexAt(ak::Point_t{x, static_cast<double>(view()->height()) - y}) < count();
}

// The base constructor has already installed a filter that ignores keys; this second one adds
// them. The view needs the focus from a click, or no key press would reach it.
OverlayTemplateCollectionView::OverlayTemplateCollectionView(QWidget* parent) : NoEmptySelectionCollectionView(parent) {
  view()->setFocusPolicy(Qt::ClickFocus);
  new cw_overlay_item_views::GridFilter_t(view(), this, this);
}

OverlayTemplateCollectionView::~OverlayTemplateCollectionView() = default;

// Acts on the first selected index only. That index is used in the panel's list of displayed
// templates, so it is checked against that list's size as well as the grid's count. True means
// that the deletion was passed to the panel, not that it has finished.
bool OverlayTemplateCollectionView::deleteSelected() {
  if (selectionIndexes().empty()) return false;
  const size_t index = *selectionIndexes().begin();
  const auto& shown = cw_overlay_item_views::Panel().displayedTemplates();
  if (index >= count() || index >= shown.size() || !TemplateCanBeDeleted(*shown[index])) return false;
  cw_overlay_item_views::Panel().deleteCustomTemplate(shown[index]);
  return true;
}

// Uses up both keys even when nothing could be deleted, whereas performKeyEquivalent claims them
// only when a deletion was passed on.
bool OverlayTemplateCollectionView::keyDown(int qtKey) {
  if (qtKey != Qt::Key_Backspace && qtKey != Qt::Key_Delete) return false;
  deleteSelected();
  return true;
}

bool OverlayTemplateCollectionView::performKeyEquivalent(int qtKey) {
  if (qtKey != Qt::Key_Backspace && qtKey != Qt::Key_Delete) return false;
  return deleteSelected();
}

// ---- Scroll view ----

OverlayOptionsScrollView::OverlayOptionsScrollView(QWidget* parent)
    : mScroll(new QScrollArea(parent)), mShadowGradientView(std::make_unique<GUIGradientView>(mScroll)) {
  QWidget* shadow = mShadowGradientView->view();
  // The strip lies over the top of the content, so clicks on it must fall through to what is
  // underneath.
  shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
  shadow->setGeometry(0, 0, mScroll->width(), 6);
  shadow->raise();
  QObject::connect(mScroll->verticalScrollBar(), &QScrollBar::valueChanged, mScroll, [this](int) { boundsDidChange(); });
  // The shadow spans the top edge whatever the scroll view's width.
  class Resize_t : public QObject {
   public:
    Resize_t(QScrollArea* scroll, QWidget* shadow) : QObject(scroll), mShadow(shadow) { scroll->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Resize && mShadow) {
        mShadow->setGeometry(0, 0, static_cast<QWidget*>(watched)->width(), 6);
        mShadow->raise();
      }
      // The resize is only observed; the scroll area still has to lay itself out.
      return false;
    }
    QPointer<QWidget> mShadow;
  };
  new Resize_t(mScroll, shadow);
  boundsDidChange();
}

OverlayOptionsScrollView::~OverlayOptionsScrollView() = default;

void OverlayOptionsScrollView::boundsDidChange() {
  const double y = mScroll->verticalScrollBar()->value();
  // The shadow fades in over the first 20 units of scrolling: at 0 it is invisible, at 5 the alpha
  // is 0.25, stored as 64, and from 20 on it is fully opaque at its upper colour.
  const double alpha = std::clamp(y / 20.0, 0.0, 1.0);
  mShadowGradientView->setStartColor(
      base::graphics::Color_t(0, 0, 0, static_cast<uint8_t>(std::lround(alpha * 255))));
  mShadowGradientView->setEndColor(base::graphics::Color_t(0, 0, 0, 0));
}

// ---- Split view ----

namespace cw_overlay_item_views {

class DividerHandle_t : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int inset = OverlayGaugesSplitView::cDividerInset;
    // The line starts below the inset and runs to the bottom. A handle shorter than the inset gets
    // a height of 0 instead of a negative one.
    painter.fillRect(QRect(0, inset, width(), std::max(0, height() - inset)), Qt::black);
  }
};

class Splitter_t : public QSplitter {
 public:
  explicit Splitter_t(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setHandleWidth(OverlayGaugesSplitView::dividerThickness());
  }

 protected:
  // QSplitter calls this for each handle it needs as widgets are added, which is how the custom
  // drawing gets in.
  QSplitterHandle* createHandle() override { return new DividerHandle_t(orientation(), this); }
};

}  // namespace cw_overlay_item_views

QSplitter* OverlayGaugesSplitView::make(QWidget* parent) { return new cw_overlay_item_views::Splitter_t(parent); }
