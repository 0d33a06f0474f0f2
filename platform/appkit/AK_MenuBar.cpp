#include "AK_MenuBar.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

namespace ak_menu_bar {
bool gVisible = true;
unsigned long gShowCount = 0;
}  // namespace ak_menu_bar

namespace ak {

void SetMenuBarVisible(bool visible) {
  ak_menu_bar::gVisible = visible;
  if (visible) ++ak_menu_bar::gShowCount;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<QMainWindow*>(widget);
    if (!window) continue;
    // menuWidget() does not make a menu bar for a window that has none.
    if (QWidget* bar = window->menuWidget()) bar->setVisible(visible);
  }
}

bool MenuBarVisible() { return ak_menu_bar::gVisible; }

unsigned long MenuBarShowCount() { return ak_menu_bar::gShowCount; }

}  // namespace ak
