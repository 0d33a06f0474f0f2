/*
 * Checks that popovers take their size from the text they hold. The first test shows one
 * controller twice, with a long plain text and then a short rich one, and compares the field and
 * the popover after each show. The second drives the resize helpers directly on a hand-built
 * content view, where the growth can be worked out from the starting frames. Both measure the
 * label with the same optimal-size call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "AK_Autoresizing.h"
#include "AK_Popover.h"
#include "GUI_ControlAdditions.h"
#include "GUI_TextPopoverController.h"
#include "TLX_Application.h"

namespace gui_popover_test {

TEST(TextPopover, ShowsTheIconAndSizesToTheText) {
  QWidget anchor;
  anchor.setGeometry(200, 200, 300, 200);
  anchor.show();
  GUITextPopoverController controller;
  std::wstring text;
  // Twelve repeats make the text far taller than the later one-word message, so the shrink checked
  // below is a real change.
  for (int i = 0; i < 12; ++i) text += L"The clip could not be imported. ";
  controller.showTextPopover(text, ak::MakeRect(10, 10, 20, 20), &anchor, ak::RectEdge_t::MaxY, true);
  EXPECT_TRUE(controller.popover().isShown());
  EXPECT_STREQ(controller.iconName(), "notif_icon_critical");
  EXPECT_FALSE(controller.imageView()->pixmap().isNull());
  QLabel* field = controller.textField();
  EXPECT_EQ(field->text().toStdWString(), text);
  // Sized before it showed: the field (which follows the content) holds the whole text.
  const ak::Size_t optimal = NSControlTalvexAdditions::optimalSizeHeightFlexible(field);
  EXPECT_EQ(field->height(), optimal.height);
  EXPECT_EQ(controller.popover().contentSize().height, controller.popover().contentView()->height());
  const double tall = controller.popover().contentSize().height;

  // The same controller and the field pointer taken above serve the second show, so a height or
  // text format left over from the first would be noticed here.
  controller.close();
  controller.showAttributedTextPopover(L"<b>Done</b>", ak::MakeRect(10, 10, 20, 20), &anchor, ak::RectEdge_t::MinY,
                                       false);
  EXPECT_STREQ(controller.iconName(), "notif_icon_informative");
  EXPECT_EQ(field->textFormat(), Qt::RichText);
  EXPECT_LT(controller.popover().contentSize().height, tall);  // shrinks again
  controller.close();
  EXPECT_FALSE(controller.popover().isShown());
}

TEST(PopoverAdditions, ResizesForTheFirstTextFieldAndWarnsOnce) {
  ak::Popover_t popover;
  auto* content = new QWidget;
  content->resize(200, 60);
  auto* first = new QLabel(QStringLiteral("A first message that is long enough to need several lines here."));
  first->setWordWrap(true);
  first->setGeometry(10, 10, 120, 20);
  ak::AddSubview(content, first);
  auto* second = new QLabel(QStringLiteral("Second"));
  second->setGeometry(10, 35, 120, 20);
  ak::AddSubview(content, second);
  auto* third = new QLabel(QStringLiteral("Third"));
  ak::AddSubview(content, third);
  popover.setContentView(content);

  // Measured before the resize, while the field is still 120 × 20. The popover must change by the
  // difference from that frame: an optimal height of 80, say, gives 60 + 80 - 20 = 120.
  const ak::Size_t optimal = NSControlTalvexAdditions::optimalSizeHeightFlexible(first);
  testing::internal::CaptureStdout();
  NSPopoverTalvexAdditions::resizeToFitTextField(popover);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(popover.contentSize().height, 60 + optimal.height - 20);
  EXPECT_EQ(popover.contentSize().width, 200 + optimal.width - 120);
  EXPECT_EQ(ak::AutoresizingMask(first), ak::kViewWidthSizable | ak::kViewHeightSizable);
  EXPECT_EQ(first->height(), optimal.height);  // the field follows the content
  const std::string warning =
      "WARNING: -[NSPopover resizeToFitText] found multiple child NSTextFields. You should call "
      "resizeForTextFieldContents: instead.";
  EXPECT_THAT(log, testing::HasSubstr(warning));
  // Three labels must still give a single warning. The check above is needed too, as this one
  // would also pass with no warning at all.
  EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos);

  ak::Popover_t empty;
  auto* plain = new QWidget;
  plain->resize(50, 50);
  empty.setContentView(plain);
  testing::internal::CaptureStdout();
  NSPopoverTalvexAdditions::resizeToFitTextField(empty);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr("WARNING: -[NSPopover(TalvexAdditions) resizeToFitTextField] failed to find an "
                                 "NSTextField in the provided popover."));
  EXPECT_EQ(empty.contentSize().height, 50);
  // A null field is accepted and leaves the size as it was.
  NSPopoverTalvexAdditions::resizeForTextFieldContents(empty, nullptr);
  EXPECT_EQ(empty.contentSize().height, 50);
}

}  // namespace gui_popover_test
