/*
 * Hides and shows the application's menu bars around two real windows, one with a menu bar and one
 * without, and checks the flag, the widgets and the show counter after each step.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenuBar>

#include "AK_MenuBar.h"
#include "TLX_Application.h"

namespace ak_menu_bar_test {

TEST(MenuBar, HidesAndShowsTheMenuBarsOfMainWindows) {
  QMainWindow window;
  window.menuBar()->addMenu(QStringLiteral("File"));
  window.show();
  QMainWindow bare;  // no menu bar: none is made for it
  bare.show();
  const unsigned long shows = ak::MenuBarShowCount();
  ak::SetMenuBarVisible(false);
  EXPECT_FALSE(ak::MenuBarVisible());
  EXPECT_FALSE(window.menuBar()->isVisible());
  EXPECT_EQ(bare.menuWidget(), nullptr);
  ak::SetMenuBarVisible(true);
  // A show while the bars are already visible still counts, hence shows + 2.
  ak::SetMenuBarVisible(true);
  EXPECT_TRUE(ak::MenuBarVisible());
  EXPECT_TRUE(window.menuBar()->isVisible());
  EXPECT_EQ(ak::MenuBarShowCount(), shows + 2);
}

}  // namespace ak_menu_bar_test
