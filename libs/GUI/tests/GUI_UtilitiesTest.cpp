/*
 * Tests the static helpers of GUIUtilities, along with the colour conversion they are used with,
 * mostly through tables of inputs and expected results. The widget tests build small trees on the
 * stack, so a parent deletes its children at the end of the test. Lookups from a widget to its web
 * view go through a fake that reports a fixed focused element. The application-wide double-click
 * interval is put back after its test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include "AK_Geometry.h"
#include "GUI_ColorAdditions.h"
#include "GUI_TextAttributes.h"
#include "GUI_TextLayout.h"
#include "GUI_Utilities.h"
#include "GUI_WebView.h"
#include "TLX_Application.h"

namespace gui_utilities_test {

using ak::MakeRect;

TEST(FrameFromOldFrame, KeepsTheChosenEdgesInYUpFrames) {
  struct Case_t {
    unsigned flags;
    ak::Size_t size;
    ak::Rect_t expected;
  };
  // The old right edge is at 200 and the old top edge at 250. With no flag both should stay: a
  // height of 80 gives y = 250 - 80 = 170. Bits 0 and 1 choose the horizontal edge or centre, bits
  // 3 and 4 the vertical one. A growth of 20.7 is cut to 20, so x becomes 80 and the right edge
  // ends at 200.7.
  const ak::Rect_t old = MakeRect(100, 200, 100, 50);
  const Case_t cases[] = {
      {2, {111, 50}, MakeRect(95, 200, 111, 50)},     // 11 halved toward zero: left by 5
      {2, {89, 50}, MakeRect(105, 200, 89, 50)},      // -11 halved toward zero: right by 5
      {0, {120.7, 50}, MakeRect(80, 200, 120.7, 50)}, // the right edge stays (growth truncated)
      {3, {150, 50}, MakeRect(100, 200, 150, 50)},    // bit 0 wins over bit 1
      {0, {100, 80}, MakeRect(100, 170, 100, 80)},    // the top edge stays
      {24, {100, 80}, MakeRect(100, 200, 100, 80)},   // bit 4 wins over bit 3
      {8, {100, 75}, MakeRect(100, 188, 100, 75)},    // 25 halved: 12
      {10, {111, 75}, MakeRect(95, 188, 111, 75)},    // both centres
  };
  for (const Case_t& c : cases) {
    EXPECT_EQ(GUIUtilities::frameFromOldFrame(old, c.size, c.flags), c.expected) << c.flags << " " << c.size.width;
  }
}

TEST(ColorFromHexString, ReadsOneHexNumber) {
  // Parsing skips leading spaces, accepts 0x and stops at the first character that is no hex
  // digit. A leading # is such a character, so that text gives black, as do missing text and a
  // bare 0x. Nine digits exceed 32 bits and give white instead of the last six digits, 456789.
  struct Case_t {
    std::optional<std::wstring> text;
    int r, g, b;
  };
  const Case_t cases[] = {
      {L"FF8000", 255, 128, 0}, {L"#FF8000", 0, 0, 0},     {L"0x00ff7f", 0, 255, 127}, {L"  1a2b3czz", 0x1a, 0x2b, 0x3c},
      {L"nothing", 0, 0, 0},    {std::nullopt, 0, 0, 0},    {L"0x", 0, 0, 0},           {L"123456789", 255, 255, 255},
  };
  for (const Case_t& c : cases) {
    const base::graphics::Color_t color = GUIUtilities::colorFromHexString(c.text);
    EXPECT_EQ(color.r, c.r);
    EXPECT_EQ(color.g, c.g);
    EXPECT_EQ(color.b, c.b);
    EXPECT_EQ(color.a, 255);
  }
}

TEST(ColorWithGraphicsColor, KeepsEveryChannelAndAlpha) {
  // From the 32-bit value, so that a mix-up of the byte order shows.
  const base::graphics::Color_t color(static_cast<int32_t>(0x80FF4010u));
  const QColor converted = NSColorTalvexAdditions::colorWithGraphicsColor(color);
  EXPECT_EQ(converted.rgba(), 0x80FF4010u);
  // With alpha 0 the colour channels must still come through unchanged, not multiplied down to
  // zero.
  EXPECT_EQ(NSColorTalvexAdditions::colorWithGraphicsColor(base::graphics::Color_t(1, 2, 3, 0)).rgba(), 0x00010203u);
}

// A web view whose page has the given element focused.
class FakeWebView_t : public gui::WebView_t {
 public:
  // The widget goes to the base class, through which the lookup finds this object again; the
  // element is handed out unchanged, and nullopt stands for no focus.
  FakeWebView_t(QWidget* view, std::optional<gui::WebElement_t> element) : WebView_t(view), mElement(element) {}
  std::optional<gui::WebElement_t> ActiveElement() override { return mElement; }
  std::optional<gui::WebElement_t> mElement;
};

TEST(IsObjectEditableText, TextInputsOnly) {
  QWidget page;
  auto* editable = new QLineEdit(&page);
  auto* readOnly = new QLineEdit(&page);
  readOnly->setReadOnly(true);
  auto* label = new QLabel(QStringLiteral("Name"), &page);
  auto* date = new QDateEdit(&page);
  auto* button = new QPushButton(&page);
  auto* text = new QTextEdit(&page);
  auto* combo = new QComboBox(&page);
  EXPECT_TRUE(GUIUtilities::isObjectEditableText(editable));
  EXPECT_FALSE(GUIUtilities::isObjectEditableText(readOnly));
  EXPECT_FALSE(GUIUtilities::isObjectEditableText(label));
  // A date field counts as editable text although it is not a line edit itself.
  EXPECT_TRUE(GUIUtilities::isObjectEditableText(date));
  EXPECT_FALSE(GUIUtilities::isObjectEditableText(button));
  EXPECT_TRUE(GUIUtilities::isObjectEditableText(text));
  text->setReadOnly(true);
  EXPECT_FALSE(GUIUtilities::isObjectEditableText(text));
  // The same combo box changes its answer with setEditable: only the editable form has a text
  // input.
  EXPECT_FALSE(GUIUtilities::isObjectEditableText(combo));
  combo->setEditable(true);
  EXPECT_TRUE(GUIUtilities::isObjectEditableText(combo));
  EXPECT_FALSE(GUIUtilities::isObjectEditableText(nullptr));
}

TEST(IsObjectEditableText, WebViewsAskTheirFocusedElement) {
  struct Case_t {
    std::optional<gui::WebElement_t> element;
    bool editable;
  };
  // Tag and type are compared without regard to case. A TEXTAREA needs no type, an input needs the
  // type text, so password and an empty type are refused, and a div is refused even with that
  // type.
  const Case_t cases[] = {
      {gui::WebElement_t{L"TEXTAREA", L""}, true},  {gui::WebElement_t{L"input", L"Text"}, true},
      {gui::WebElement_t{L"INPUT", L"password"}, false}, {gui::WebElement_t{L"input", L""}, false},
      {gui::WebElement_t{L"div", L"text"}, false},  {std::nullopt, false},
  };
  for (const Case_t& c : cases) {
    QWidget webView;
    auto* document = new QWidget(&webView);  // a view inside the web view
    // Two levels below the web view's widget, so the lookup has to climb through the parents
    // rather than look at the direct one.
    auto* inner = new QWidget(document);
    // Declared after the widget it refers to, so it is destroyed first.
    FakeWebView_t web(&webView, c.element);
    EXPECT_EQ(GUIUtilities::webFrameFromWebDocumentView(inner), &web);
    EXPECT_EQ(GUIUtilities::isObjectEditableText(inner), c.editable);
    EXPECT_EQ(GUIUtilities::isObjectEditableText(&webView), c.editable);
  }
  QWidget elsewhere;
  EXPECT_EQ(GUIUtilities::webFrameFromWebDocumentView(&elsewhere), nullptr);
}

TEST(ReplaceOccurences, TextFieldsTabPagesAndSubviewsOnce) {
  QWidget root;
  auto* label = new QLabel(QStringLiteral("Hello %APP%, %APP%"), &root);
  auto* tabs = new QTabWidget(&root);
  auto* page = new QWidget;
  auto* inTab = new QLineEdit(QStringLiteral("%APP% settings"), page);
  tabs->addTab(page, QStringLiteral("One"));
  auto* nested = new QWidget(&root);
  auto* deep = new QLabel(QStringLiteral("%app% stays"), nested);
  // The new text contains the searched one, so a second pass over a field would give
  // "%APP%ClipwrightClipwright". The field in the tab is the risky one: it can be reached as part
  // of a tab page and also as a descendant of the tab widget.
  GUIUtilities::replaceOccurencesOf(L"%APP%", L"%APP%Clipwright", &root);
  EXPECT_EQ(label->text(), QStringLiteral("Hello %APP%Clipwright, %APP%Clipwright"));
  EXPECT_EQ(inTab->text(), QStringLiteral("%APP%Clipwright settings"));  // replaced once
  EXPECT_EQ(deep->text(), QStringLiteral("%app% stays"));                // case-sensitive
}

TEST(DoubleClickInterval, TheSystemsWhenThereIsOne) {
  // The interval belongs to the whole application, so it is saved and restored for the other
  // tests. Qt keeps milliseconds, the helper returns seconds: 321 becomes 0.321.
  const int saved = QApplication::doubleClickInterval();
  QApplication::setDoubleClickInterval(321);
  EXPECT_DOUBLE_EQ(GUIUtilities::doubleClickInterval(), 0.321);
  QApplication::setDoubleClickInterval(saved);
}

TEST(WillStringFit, ComparesTheTruncatedLaidOutHeight) {
  gui::TextAttributes_t attributes;
  attributes.fontSize = 13;
  const std::wstring text = L"A title that may need two lines in a narrow box";
  const QFont font = gui::FontFromAttributes(attributes, QApplication::font());
  // The text is measured at 150 - 32 = 118, since the helper takes 32 off the rectangle's width.
  // The height is truncated before the comparison: a text 33.8 high counts as 33 and fits a
  // rectangle of 33, but not one of 32.
  const double height = std::trunc(gui::WrappedTextHeight(QString::fromStdWString(text), font, 150 - 32));
  EXPECT_TRUE(GUIUtilities::willStringFit(text, attributes, MakeRect(0, 0, 150, height)));  // equal fits
  EXPECT_FALSE(GUIUtilities::willStringFit(text, attributes, MakeRect(0, 0, 150, height - 1)));
  // Wider rectangles need fewer lines.
  EXPECT_TRUE(GUIUtilities::willStringFit(text, attributes, MakeRect(0, 0, 2000, height / 2 + 1)));
}

TEST(CrossFade, ShowsTheIncomingViewAndHidesTheOutgoingOne) {
  QWidget parent;
  auto* out = new QWidget(&parent);
  auto* in = new QWidget(&parent);
  in->hide();
  // A child of a hidden parent never counts as visible, so the parent has to be shown for the
  // checks below to mean anything.
  parent.show();
  GUIUtilities::crossFadeView(out, in);  // blocks until the fade has ended
  EXPECT_TRUE(in->isVisible());
  EXPECT_FALSE(out->isVisible());
  // The effects used for the fade must be removed from both views, or they would go on affecting
  // how the views are drawn.
  EXPECT_EQ(in->graphicsEffect(), nullptr);
  EXPECT_EQ(out->graphicsEffect(), nullptr);
}

TEST(IsPointVisible, TheFrontWindowAtThePoint) {
  QWidget window;
  window.setGeometry(100, 100, 200, 100);
  window.show();
  // Lets the window system's events for the new window be handled before the window at a point is
  // looked up.
  QApplication::processEvents();
  EXPECT_TRUE(GUIUtilities::isPointVisible(ak::Point_t{50, 50}, &window));
  // 500 is well past the window's width of 200.
  EXPECT_FALSE(GUIUtilities::isPointVisible(ak::Point_t{500, 50}, &window));
}

}  // namespace gui_utilities_test
