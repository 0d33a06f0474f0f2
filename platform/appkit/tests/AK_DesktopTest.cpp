/*
 * Checks what the Qt-backed desktop reports about live widgets and which programs it agrees to
 * start. The win helpers answer through whichever desktop SetDesktop installed last, while the
 * other checks call the object directly. That installed pointer is shared by the whole process, so
 * the test resets it before its local desktops are destroyed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>

#include "AK_Desktop.h"
#include "TLX_Application.h"

namespace {

class Delegate_t : public win::WINMainWindowProtocol {
 public:
  win::WindowHandle_t mainWindow() override { return window; }
  QMainWindow* window = nullptr;
};

TEST(QtDesktop, TheHelpersFindTheDelegatesWindowAndItsSheets) {
  QMainWindow window;
  Delegate_t delegate;
  delegate.window = &window;
  ak::QtDesktop_t desktop(&delegate);
  win::SetDesktop(&desktop);
  window.show();
  EXPECT_EQ(win::MainWindow(), &window);
  EXPECT_FALSE(win::IsAppModal());
  EXPECT_FALSE(desktop.HasAttachedSheet(&window));

  // A window-modal dialog of the window is its sheet.
  QDialog sheet(&window);
  // Modality is set before show, since Qt applies a change to a visible window only after it is
  // hidden and shown again.
  sheet.setWindowModality(Qt::WindowModal);
  sheet.show();
  EXPECT_TRUE(desktop.HasAttachedSheet(&window));
  EXPECT_TRUE(win::IsAppModal());
  sheet.hide();
  EXPECT_FALSE(desktop.HasAttachedSheet(&window));

  // Without a delegate: the toolkit's visible main window.
  ak::QtDesktop_t bare(nullptr);
  win::SetDesktop(&bare);
  EXPECT_EQ(bare.ApplicationMainWindow(), &window);
  win::SetDesktop(nullptr);
}

TEST(QtDesktop, OnlyProgramsThatCanBeStartedAreLaunchable) {
  ak::QtDesktop_t desktop(nullptr);
  EXPECT_TRUE(desktop.LaunchApplication(L"sh"));
  EXPECT_TRUE(desktop.LaunchApplication(L"/bin/sh"));
  EXPECT_FALSE(desktop.LaunchApplication(L"no-such-program-here"));
  EXPECT_FALSE(desktop.OpenFile(L"/tmp/x", L"no-such-program-here", true));
}

}  // namespace
