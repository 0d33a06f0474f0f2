// The views of the overlay panel's grids: the gauge cell (click tip, drag, and the menu
// that clones a gauge into the user's folder and opens it in the gauge designer, edits or
// deletes the user's gauges), the template cell's menu and the template grid's Delete key
// (deleting user and downloaded templates), a grid whose selection survives clicks into
// empty space, a scroll view whose top shadow fades in as its content scrolls, and the
// split view with a thin dark divider. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GUI_CollectionView.h"

class GUIGradientView;
class OverlayGaugeItem;
class OverlayTemplateItem;
class QMenu;
class QScrollArea;
class QSplitter;
class QWidget;

namespace cw {
class PasteboardIntf_t;
}

// The menu keys of a gauge: "clone_and_edit_gauge"; "edit_gauge" for a custom gauge;
// "delete_gauge" for a custom or downloaded one.
std::vector<std::string> GaugeMenuKeys(const OverlayGaugeItem& item);
// A template can be deleted when it has a file name that no file of the program's template
// folder has (compared without regard to case).
bool TemplateCanBeDeleted(const OverlayTemplateItem& item);

class OverlayGaugesCollectionItemView {
 public:
  // Attaches the behaviour to a gauge cell; `write` puts the cell's gauge on a drag's
  // pasteboard. Lives as long as the cell.
  static OverlayGaugesCollectionItemView* attach(QWidget* cell,
                                                 std::function<bool(cw::PasteboardIntf_t&)> write);
  static OverlayGaugesCollectionItemView* fromView(const QWidget* cell);
  ~OverlayGaugesCollectionItemView();

  QWidget* view() const { return mCell; }
  static bool acceptsFirstMouse() { return true; }
  // The context menu (each action's data is its key); empty without a gauge item.
  std::unique_ptr<QMenu> menuForEvent();
  void customizeGauge();
  void editGauge();
  void deleteGauge();
  // The name dialog's answer: none when cancelled.
  void nameChosenForObject(const std::shared_ptr<OverlayGaugeItem>& item, const std::optional<std::wstring>& name);

 private:
  class Filter_t;
  OverlayGaugesCollectionItemView(QWidget* cell, std::function<bool(cw::PasteboardIntf_t&)> write);
  std::shared_ptr<OverlayGaugeItem> item() const;

  QWidget* mCell;
  std::function<bool(cw::PasteboardIntf_t&)> mWrite;
};

// A template cell's menu: "delete_custom_template", enabled for user and downloaded templates.
class OverlayTemplateItemView {
 public:
  static std::unique_ptr<QMenu> defaultMenu();
  static std::unique_ptr<QMenu> menuForEvent(const QWidget* cell);
  static void deleteCustomTemplate(const QWidget* cell);
  // Shows the menu on right clicks of the cell.
  static void attach(QWidget* cell);
};

// A grid where a click into empty space is dropped, so the selection stays.
class NoEmptySelectionCollectionView : public GUICollectionView {
 public:
  explicit NoEmptySelectionCollectionView(QWidget* parent = nullptr);
  ~NoEmptySelectionCollectionView() override;
  // Whether a click at the point of the view (y downwards) reaches the grid.
  bool acceptsClickAt(double x, double y) const;
};

// The template grid: Delete (Backspace, the key labelled Delete on Apple keyboards) and
// Forward Delete ask to delete the first selected template unless it is the program's.
class OverlayTemplateCollectionView : public NoEmptySelectionCollectionView {
 public:
  explicit OverlayTemplateCollectionView(QWidget* parent = nullptr);
  ~OverlayTemplateCollectionView() override;
  // The Delete key is used up in every case; other keys go on (false).
  bool keyDown(int qtKey);
  // True when the delete question was asked.
  bool performKeyEquivalent(int qtKey);

 private:
  bool deleteSelected();
};

// A scroll view with a shadow along its top edge that fades in over the first 20 points
// of scrolling.
class OverlayOptionsScrollView {
 public:
  explicit OverlayOptionsScrollView(QWidget* parent = nullptr);
  ~OverlayOptionsScrollView();
  QScrollArea* view() const { return mScroll; }
  GUIGradientView* shadowGradientView() const { return mShadowGradientView.get(); }
  // Sets the shadow from the content's vertical scroll offset.
  void boundsDidChange();

 private:
  QScrollArea* mScroll;
  std::unique_ptr<GUIGradientView> mShadowGradientView;
};

// A split view with a one-point divider, drawn black below its first 15 points.
class OverlayGaugesSplitView {
 public:
  static QSplitter* make(QWidget* parent = nullptr);
  static constexpr int dividerThickness() { return 1; }
  static constexpr int cDividerInset = 15;
};
