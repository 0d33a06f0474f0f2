/*
 * Exercises links between separate top-level widgets, made through ak calls and not through Qt
 * parenting, and the window levels kept for a widget. The steps in each test build on the last:
 * the links or level left by one call are the starting state of the next.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <vector>

#include "AK_ChildWindows.h"
#include "TLX_Application.h"

namespace ak_child_windows_test {

TEST(ChildWindows, ListedOnceForgottenWhenGoneAndMovedBetweenParents) {
  QWidget parent(nullptr, Qt::Window), other(nullptr, Qt::Window);
  QWidget first(nullptr, Qt::Window);
  auto second = std::make_unique<QWidget>(nullptr, Qt::Window);
  ak::AddChildWindow(&parent, &first);
  ak::AddChildWindow(&parent, &first);
  ak::AddChildWindow(&parent, second.get());
  EXPECT_EQ(ak::ChildWindows(&parent), (std::vector<QWidget*>{&first, second.get()}));
  EXPECT_EQ(ak::ParentWindow(&first), &parent);
  // Destroyed while still linked, with no RemoveChildWindow call; the list has to drop it by
  // itself or it would hold a dangling pointer.
  second.reset();
  EXPECT_EQ(ak::ChildWindows(&parent), std::vector<QWidget*>{&first});
  ak::AddChildWindow(&other, &first);  // a window has one parent
  EXPECT_TRUE(ak::ChildWindows(&parent).empty());
  EXPECT_EQ(ak::ParentWindow(&first), &other);
  ak::RemoveChildWindow(&other, &first);
  EXPECT_EQ(ak::ParentWindow(&first), nullptr);
}

TEST(ChildWindows, LevelsAboveNormalStayOnTop) {
  QWidget window(nullptr, Qt::Window);
  EXPECT_EQ(ak::WindowLevel(&window), ak::kNormalWindowLevel);
  ak::SetWindowLevel(&window, ak::kFloatingWindowLevel);
  EXPECT_EQ(ak::WindowLevel(&window), ak::kFloatingWindowLevel);
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Going back to normal must also clear the hint that the floating level set.
  ak::SetWindowLevel(&window, ak::kNormalWindowLevel);
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace ak_child_windows_test
