// The small views of the clip library page: the segmented cell that draws its labels for a
// dark background, the split view without a divider, and the item view whose selection
// colour the overlay catalogue's item views share. Main thread only.
#pragma once

#include <cstddef>

#include "GUI_CollectionView.h"
#include "GUI_SegmentedControl.h"

class QSplitter;
class QWidget;

class ClipLibrarySegmentedCell : public GUICustomSegmentedCell {
 public:
  // The background style of the dark interior.
  static constexpr int kDarkBackgroundStyle = 1;
  // Every segment's labels are drawn as on a dark background.
  int interiorBackgroundStyleForSegment(size_t) const { return kDarkBackgroundStyle; }
};

// The page's split view: its divider takes no room, and every subview follows a resize.
class ClipCollectionSplitView {
 public:
  static constexpr int kDividerThickness = 0;
  // A horizontal split view inside `parent`.
  static QSplitter* Make(QWidget* parent);
  static int dividerThickness() { return kDividerThickness; }
};

// A collection item view that fills its whole bounds with the selection colour while selected.
class SelectableItemView : public GUISelectableItemView {
 public:
  using GUISelectableItemView::GUISelectableItemView;
  // The selection colour: red 0.04, green 0.56, blue 0.57, opaque.
  static constexpr double kSelectionRed = 0.04;
  static constexpr double kSelectionGreen = 0.56;
  static constexpr double kSelectionBlue = 0.57;
  void drawSelectionBackgroundInRect(QPainter& painter, const ak::Rect_t& dirty) override;
};
