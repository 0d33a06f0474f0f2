// Small application helpers: menus built from item lists (in the given order, by title or by
// tag), and fitting a window beside a drawer on the screen. Menu items are actions; an item's
// tag is the integer in its data. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "AK_Geometry.h"

class QAction;
class QMenu;

// Sorting of menu items by a key: "title" (the item's text) or "tag".
struct AFXSortDescriptor {
  std::string key;
  bool ascending = true;
};

class AFXMacUtils {
 public:
  // A new menu (owned by the caller) with an empty title holding the items in order.
  static QMenu* menuWithItems(const std::vector<QAction*>& items);
  // Sorts `items` in place with the descriptor, then menuWithItems.
  static QMenu* sortedMenuWithItems(std::vector<QAction*>& items, const AFXSortDescriptor& descriptor);
  static QMenu* alphabeticallySortedMenuWithItems(std::vector<QAction*>& items);
  static QMenu* tagSortedMenuWithItems(std::vector<QAction*>& items);

  // The frame to give a window (screen coordinates) so that it and a drawer of
  // `drawerSize.width` fit in the main screen's visible frame.
  static ak::Rect_t getFrameForDrawerFit(const ak::Size_t& drawerSize, const ak::Rect_t& startFrame);
  // The same against a given visible frame.
  static ak::Rect_t FrameForDrawerFit(const ak::Size_t& drawerSize, const ak::Rect_t& startFrame,
                                      const ak::Rect_t& visibleFrame);
};
