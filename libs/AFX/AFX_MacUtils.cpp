#include "AFX_MacUtils.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <cmath>

QMenu* AFXMacUtils::menuWithItems(const std::vector<QAction*>& items) {
  auto* menu = new QMenu(QString());
  for (QAction* item : items) menu->addAction(item);
  return menu;
}

QMenu* AFXMacUtils::sortedMenuWithItems(std::vector<QAction*>& items, const AFXSortDescriptor& descriptor) {
  auto less = [&descriptor](const QAction* a, const QAction* b) {
    if (descriptor.key == "tag") return a->data().toLongLong() < b->data().toLongLong();
    return QString::compare(a->text(), b->text()) < 0;
  };
  if (descriptor.ascending) {
    std::stable_sort(items.begin(), items.end(), less);
  } else {
    std::stable_sort(items.begin(), items.end(), [&less](const QAction* a, const QAction* b) { return less(b, a); });
  }
  return menuWithItems(items);
}

QMenu* AFXMacUtils::alphabeticallySortedMenuWithItems(std::vector<QAction*>& items) {
  return sortedMenuWithItems(items, AFXSortDescriptor{"title", true});
}

QMenu* AFXMacUtils::tagSortedMenuWithItems(std::vector<QAction*>& items) {
  return sortedMenuWithItems(items, AFXSortDescriptor{"tag", true});
}

ak::Rect_t AFXMacUtils::FrameForDrawerFit(const ak::Size_t& drawerSize, const ak::Rect_t& startFrame,
                                          const ak::Rect_t& visibleFrame) {
  const double available = std::trunc(visibleFrame.size.width - drawerSize.width - 10);
  const double width = std::min(available, startFrame.size.width);
  const double rightMost = std::trunc(std::trunc(visibleFrame.origin.x) + available - width);
  if (startFrame.origin.x >= rightMost ||
      (startFrame.size.width > available && startFrame.origin.x < visibleFrame.origin.x)) {
    return ak::MakeRect(rightMost, startFrame.origin.y, width, startFrame.size.height);
  }
  return startFrame;
}

ak::Rect_t AFXMacUtils::getFrameForDrawerFit(const ak::Size_t& drawerSize, const ak::Rect_t& startFrame) {
  ak::Rect_t visible;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    visible = ak::MakeRect(area.x(), ak::PrimaryScreenHeight() - (area.y() + area.height()), area.width(),
                           area.height());
  }
  return FrameForDrawerFit(drawerSize, startFrame, visible);
}
