#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "AFX_DontShowAgainMsgController.h"
#include "AK_Geometry.h"
#include "AK_Window.h"
#include "FND_UserDefaults.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"

namespace afx_dont_show_again_test {

using Controller_t = AFXDontShowAgainMsgController;

// Answers the next modal run of the controller's window as a user would: ticks the check box
// when asked and presses button 1 or 2. Notes whether the window was shown.
struct User_t {
  bool shown = false;
};

std::shared_ptr<User_t> Answer(Controller_t& controller, int button, bool tick) {
  auto user = std::make_shared<User_t>();
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, user, &controller, button, tick] {
    if (!controller.window().isVisible()) return;
    poll->stop();
    poll->deleteLater();
    user->shown = true;
    controller.dontShowAgainCheck()->setChecked(tick);
    (button == 2 ? controller.button2() : controller.button1())->click();
  });
  poll->start(5);
  return user;
}

class DontShowAgain : public ::testing::Test {
 protected:
  std::unique_ptr<fnd::UserDefaults_t> Defaults() {
    return std::make_unique<fnd::UserDefaults_t>(mFolder.Path().string(), "com.talvex.test");
  }
  tlx::test::TempFolder_t mFolder;
};

TEST_F(DontShowAgain, FirstRunShowsAndSilencingPersists) {
  auto defaults = Defaults();
  {
    Controller_t message("WarnAboutGaps", L"Gaps", L"The track has gaps.", std::nullopt, std::nullopt, false,
                         defaults.get());
    EXPECT_FALSE(message.isDisabled());
    // No button texts: the first reads "OK" from the table, the second is hidden.
    EXPECT_EQ(message.button1()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(message.button2()->isHidden());
    EXPECT_EQ(message.dontShowAgainCheck()->text(), QStringLiteral("Don't show me again"));
    auto user = Answer(message, 1, true);
    EXPECT_EQ(message.runModal(), 1000);
    EXPECT_TRUE(user->shown);
    EXPECT_TRUE(message.isDisabled());
  }
  // A later run, through defaults read again from the file: answered without showing.
  defaults.reset();
  defaults = Defaults();
  Controller_t again("WarnAboutGaps", L"Gaps", L"The track has gaps.", L"Fine", L"Show me", false, defaults.get());
  EXPECT_TRUE(again.isDisabled());
  EXPECT_EQ(again.runModal(), 1000);
  EXPECT_FALSE(again.window().isVisible());
  EXPECT_EQ(defaults->ObjectForKey("WarnAboutGapsReturn").has_value(), true);  // registered default only
  EXPECT_FALSE(defaults->PersistentDomainForName("com.talvex.test")->count("WarnAboutGapsReturn"));
}

TEST_F(DontShowAgain, RememberFormStoresTheAnswer) {
  auto defaults = Defaults();
  Controller_t ask("ReplaceClips", L"Replace", L"Replace the clips?", L"Keep", L"Replace", true, defaults.get());
  EXPECT_EQ(ask.dontShowAgainCheck()->text(), QStringLiteral("Remember this choice"));
  EXPECT_FALSE(ask.button2()->isHidden());
  // Without the tick the answer is stored but the message keeps showing.
  auto user = Answer(ask, 2, false);
  EXPECT_EQ(ask.runModal(), 1001);
  EXPECT_TRUE(user->shown);
  EXPECT_EQ(defaults->IntegerForKey("ReplaceClipsReturn"), 1001);
  EXPECT_FALSE(ask.isDisabled());
  user = Answer(ask, 1, false);
  EXPECT_EQ(ask.runModal(), 1000);
  EXPECT_TRUE(user->shown);
  // With the tick: false and the answer stored; the next run answers without showing.
  user = Answer(ask, 2, true);
  EXPECT_EQ(ask.runModal(), 1001);
  EXPECT_FALSE(defaults->BoolForKey("ReplaceClips"));
  EXPECT_EQ(defaults->IntegerForKey("ReplaceClipsReturn"), 1001);
  Controller_t later("ReplaceClips", L"Replace", L"Replace the clips?", L"Keep", L"Replace", true, defaults.get());
  EXPECT_EQ(later.runModal(), 1001);
  EXPECT_FALSE(later.window().isVisible());
}

TEST_F(DontShowAgain, WindowGrowsUpwardToItsMessage) {
  auto defaults = Defaults();
  Controller_t shortOne("Short", L"", L"One line.", std::nullopt, std::nullopt, false, defaults.get());
  std::wstring words;
  for (int i = 0; i < 60; ++i) words += L"several words ";
  Controller_t longOne("Long", L"", words, std::nullopt, std::nullopt, false, defaults.get());
  const ak::Rect_t small = ak::Frame(shortOne.window().widget());
  const ak::Rect_t large = ak::Frame(longOne.window().widget());
  EXPECT_GT(large.size.height, small.size.height);
  EXPECT_EQ(large.origin.y, small.origin.y);  // the bottom edge stays
  // The field grew with the window and the buttons stayed at the bottom.
  QLabel* field = longOne.messageDefaultField();
  EXPECT_FALSE(field->isHidden());
  EXPECT_TRUE(longOne.messageWithImageField()->isHidden());
  EXPECT_GE(field->height(), field->heightForWidth(field->width()) - 1);
  EXPECT_EQ(longOne.window().widget()->height() - longOne.button1()->geometry().bottom(),
            shortOne.window().widget()->height() - shortOne.button1()->geometry().bottom());

  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::red);
  Controller_t withImage("Img", &image, L"", L"Look.", std::nullopt, std::nullopt, false, defaults.get());
  EXPECT_TRUE(withImage.messageDefaultField()->isHidden());
  EXPECT_FALSE(withImage.messageWithImageField()->isHidden());
  EXPECT_FALSE(withImage.imageView()->pixmap().isNull());
}

}  // namespace afx_dont_show_again_test
