// A window's frame kept under its autosave name: the place and size it was left at, and its
// maximised state, come back on a new window of that name; other names are left alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <string>

#include "AK_Window.h"
#include "FND_UserDefaults.h"
#include "TLX_Application.h"

namespace ak_window_frame_autosave_test {

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class WindowFrameAutosave : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"Main", "Other"}) fnd::UserDefaults_t::Standard().RemoveObject(ak::FrameAutosaveKey(name));
  }
};

TEST_F(WindowFrameAutosave, TheFrameTheUserLeftComesBackOnANewWindowOfTheName) {
  const QRect left(70, 60, 420, 310);
  {
    QWidget first(nullptr, Qt::Window);
    first.resize(200, 150);
    EXPECT_FALSE(ak::SetFrameAutosaveName(&first, "Main"));  // nothing kept yet
    EXPECT_EQ(first.size(), QSize(200, 150));
    first.show();
    Settle();
    first.setGeometry(left);
    Settle();
    first.hide();
  }
  QWidget again(nullptr, Qt::Window);
  again.resize(200, 150);
  ASSERT_TRUE(ak::SetFrameAutosaveName(&again, "Main"));
  again.show();
  Settle();
  EXPECT_EQ(again.geometry(), left);
  // Another name has no frame kept.
  QWidget other(nullptr, Qt::Window);
  other.resize(200, 150);
  EXPECT_FALSE(ak::SetFrameAutosaveName(&other, "Other"));
  EXPECT_EQ(other.size(), QSize(200, 150));
}

TEST_F(WindowFrameAutosave, AMaximisedWindowComesBackMaximised) {
  {
    QWidget first(nullptr, Qt::Window);
    ak::SetFrameAutosaveName(&first, "Main");
    first.showMaximized();
    Settle();
    ASSERT_TRUE(first.isMaximized());
    first.hide();
  }
  QWidget again(nullptr, Qt::Window);
  ASSERT_TRUE(ak::SetFrameAutosaveName(&again, "Main"));
  again.show();
  Settle();
  EXPECT_TRUE(again.isMaximized());
}

}  // namespace ak_window_frame_autosave_test
