/*
 * Measures text, moves frames, fades views, replaces texts and answers questions about focus and
 * visibility. The public functions are static and build on the small helpers above them. A fade
 * first asks whether each widget can take an opacity effect, then runs one group of animations
 * whose end handler hides and cleans up. The editability test climbs from a widget to its
 * registered web view and asks the page for its focused element.
 */
#include "GUI_Utilities.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <cwctype>
#include <set>

#include "AK_Qt.h"
#include "FND_UserDefaults.h"
#include "GUI_TextLayout.h"
#include "GUI_WebView.h"

namespace gui {

// An empty family, or a size of 0 or less, keeps that part of the base font, so the attributes may
// set just one of the two.
QFont FontFromAttributes(const TextAttributes_t& attributes, const QFont& base) {
  QFont font = base;
  if (!attributes.fontFamily.empty()) font.setFamily(ak::ToQString(attributes.fontFamily));
  if (attributes.fontSize > 0) font.setPointSizeF(attributes.fontSize);
  return font;
}

QFont LabelFont(double pointSize) {
  QFont font = QApplication::font("QLabel");
  if (pointSize > 0) font.setPointSizeF(pointSize);
  return font;
}

double WrappedTextHeight(const QString& text, const QFont& font, double width) {
  QTextDocument document;
  document.setDocumentMargin(0);
  document.setDefaultFont(font);
  document.setPlainText(text);
  // QTextDocument takes -1 as no wrapping at all, so a negative width becomes 0 to keep the text
  // wrapped.
  document.setTextWidth(std::max(0.0, width));
  return document.size().height();
}

}  // namespace gui

namespace gui_utilities {

constexpr int kCrossFadeMs = 350;

// Fades one widget between two opacities; the effect goes when the animation ends.
QPropertyAnimation* Fade(QWidget* widget, double from, double to, int ms, QObject* owner) {
  // The widget owns the effect while the animation belongs to the given owner, so the two are
  // freed separately. setGraphicsEffect also deletes an effect the widget already had.
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(from);
  widget->setGraphicsEffect(effect);
  auto* animation = new QPropertyAnimation(effect, "opacity", owner);
  animation->setDuration(ms);
  animation->setStartValue(from);
  animation->setEndValue(to);
  return animation;
}

void Replace(const std::wstring& target, const std::wstring& replacement, QWidget* view, std::set<QWidget*>& seen) {
  // The view is marked before its subtree is walked. Tab pages are reached twice, through the tab
  // widget and again as its descendants, and the mark stops the second pass.
  if (!view || !seen.insert(view).second) return;
  const QString from = ak::ToQString(target);
  const QString to = ak::ToQString(replacement);
  // An empty target counts as contained in every string and would put the replacement between all
  // characters, so it replaces nothing.
  if (!from.isEmpty()) {
    if (auto* label = qobject_cast<QLabel*>(view)) {
      QString text = label->text();
      if (text.contains(from)) label->setText(text.replace(from, to));
    } else if (auto* field = qobject_cast<QLineEdit*>(view)) {
      QString text = field->text();
      // Setting a text resets the cursor and the undo history of a line edit, so a field without
      // the target is left alone. Inserted text is not searched again: "a" replaced by "aa" turns
      // "ba" into "baa".
      if (text.contains(from)) field->setText(text.replace(from, to));
    }
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(view)) {
    for (int i = 0; i < tabs->count(); ++i) Replace(target, replacement, tabs->widget(i), seen);
  }
  for (QObject* child : view->children()) {
    // Dialogs and other windows parented to the view are not part of its layout and keep their
    // texts.
    if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
      Replace(target, replacement, widget, seen);
    }
  }
}

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b) {
  const std::wstring other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(other[i])) return false;
  }
  return true;
}

}  // namespace gui_utilities

using namespace gui_utilities;

ak::Rect_t GUIUtilities::frameFromOldFrame(const ak::Rect_t& old, const ak::Size_t& size, unsigned alignment) {
  double dx = 0;
  // Going from width 100 to 131 is a growth of 31: the origin moves left by 15 for the centre and
  // by 31 without flags. Going to 69 gives -31, halved to -15, so the centre moves it right by 15.
  if (!(alignment & kKeepLeft)) {
    auto growth = static_cast<long long>(std::trunc(size.width - old.size.width));
    if (alignment & kKeepHorizontalCenter) growth /= 2;
    dx = static_cast<double>(growth);
  }
  double dy = 0;
  if (!(alignment & kKeepBottom)) {
    // With y up, taking the whole growth off the origin leaves the top edge where it was.
    auto growth = static_cast<long long>(std::trunc(size.height - old.size.height));
    if (alignment & kKeepVerticalCenter) growth /= 2;
    dy = static_cast<double>(growth);
  }
  return ak::Rect_t{{old.origin.x - dx, old.origin.y - dy}, size};
}

bool GUIUtilities::canFadeWithEffect(QWidget* widget) {
  if (!widget) return false;
  const auto drawsThroughTexture = [](const QWidget* w) {
    return w->inherits("QQuickWidget") || w->inherits("QOpenGLWidget") || w->inherits("QWebEngineView");
  };
  QWidget* window = widget->window();
  if (drawsThroughTexture(window)) return false;
  // The whole window is searched, not just the widget's subtree, and hidden widgets count too.
  const QList<QWidget*> inside = window->findChildren<QWidget*>();
  for (const QWidget* child : inside) {
    if (drawsThroughTexture(child)) return false;
  }
  return true;
}

void GUIUtilities::crossFadeView(QWidget* outgoing, QWidget* incoming) {
  crossFadeView(outgoing, incoming, AnimationBlockingMode_t::Blocking);
}

void GUIUtilities::crossFadeView(QWidget* outgoing, QWidget* incoming, AnimationBlockingMode_t mode) {
  auto* group = new QParallelAnimationGroup;
  QPointer<QWidget> in(incoming);
  QPointer<QWidget> out(outgoing);
  if (incoming) {
    incoming->show();
    if (canFadeWithEffect(incoming)) group->addAnimation(Fade(incoming, 0, 1, kCrossFadeMs, group));
  }
  if (outgoing && canFadeWithEffect(outgoing)) group->addAnimation(Fade(outgoing, 1, 0, kCrossFadeMs, group));
  // The guarded pointers turn null when a widget is destroyed during the fade. An outgoing widget
  // that could not fade has no animation in the group, but is still hidden here.
  QObject::connect(group, &QAbstractAnimation::finished, group, [in, out] {
    if (in) in->setGraphicsEffect(nullptr);
    if (out) {
      out->hide();
      out->setGraphicsEffect(nullptr);
    }
  });
  if (mode == AnimationBlockingMode_t::Blocking) {
    QEventLoop loop;
    QObject::connect(group, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    group->start();
    // A group without animations finishes inside start(), and a quit sent before the loop runs has
    // no effect, so entering the loop then would wait forever. Reading the state here is also why
    // the group is deleted by hand and not by start().
    if (group->state() == QAbstractAnimation::Running) loop.exec();
    delete group;
  } else {
    group->start(QAbstractAnimation::DeleteWhenStopped);
  }
}

void GUIUtilities::replaceOccurencesOf(const std::wstring& target, const std::wstring& replacement, QWidget* view) {
  std::set<QWidget*> seen;
  Replace(target, replacement, view, seen);
}

double GUIUtilities::doubleClickInterval() {
  if (QApplication::instance()) return QApplication::doubleClickInterval() / 1000.0;
  const double stored = fnd::UserDefaults_t::Standard().DoubleForKey("com.apple.mouse.doubleClickThreshold");
  return stored == 0 ? 1.0 : stored;
}

base::graphics::Color_t GUIUtilities::colorFromHexString(const std::optional<std::wstring>& hex) {
  unsigned long long value = 0;
  if (hex) {
    size_t i = 0;
    const std::wstring& text = *hex;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    // The prefix is skipped only when a hexadecimal digit follows it. Otherwise the 0 is read as
    // the number and parsing ends at the x.
    if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') && i + 2 < text.size() &&
        std::iswxdigit(text[i + 2])) {
      i += 2;
    }
    for (; i < text.size() && std::iswxdigit(text[i]); ++i) {
      const wchar_t c = text[i];
      const unsigned digit = c <= L'9' ? c - L'0' : (std::towlower(c) - L'a' + 10);
      // An overflowing number reads as the largest 32-bit value.
      value = std::min<unsigned long long>(value * 16 + digit, 0xFFFFFFFFull);
    }
  }
  // "0xFF8000" gives 255, 128 and 0. Bits above 23 are dropped, so a number cut to 0xFFFFFFFF
  // comes out white.
  return base::graphics::Color_t(static_cast<uint8_t>((value >> 16) & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
                                 static_cast<uint8_t>(value & 0xFF), 255);
}

bool GUIUtilities::isPointVisible(const ak::Point_t& point, QWidget* window) {
  if (!window) return false;
  const ak::Rect_t screen = ak::ConvertWindowRectToScreen(window, ak::Rect_t{point, {0, 0}});
  // Qt counts y downwards from the top of the primary screen, so the point is flipped before
  // topLevelAt sees it.
  const ak::Rect_t down = ak::FlipRect(screen, ak::PrimaryScreenHeight());
  QWidget* front = QApplication::topLevelAt(QPoint(static_cast<int>(down.origin.x), static_cast<int>(down.origin.y)));
  return front == window->window();
}

gui::WebView_t* GUIUtilities::webFrameFromWebDocumentView(QWidget* view) {
  for (QWidget* up = view; up; up = up->parentWidget()) {
    if (gui::WebView_t* web = gui::WebView_t::ForPlatformView(up)) return web;
  }
  return nullptr;
}

bool GUIUtilities::isObjectEditableText(QObject* object) {
  if (!object) return false;
  // Date fields are spin boxes too, so this test must come before the one for spin boxes, and a
  // read-only date field also gives true.
  if (qobject_cast<QDateTimeEdit*>(object)) return true;  // date fields are typed into
  if (auto* field = qobject_cast<QLineEdit*>(object)) return !field->isReadOnly();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(object)) return !spin->isReadOnly();
  if (auto* combo = qobject_cast<QComboBox*>(object)) return combo->isEditable();
  if (auto* text = qobject_cast<QTextEdit*>(object)) return !text->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) return !plain->isReadOnly();
  if (auto* widget = qobject_cast<QWidget*>(object)) {
    gui::WebView_t* web = webFrameFromWebDocumentView(widget);
    if (!web) return false;
    const std::optional<gui::WebElement_t> element = web->ActiveElement();
    if (!element) return false;
    // HTML pages report tag names in capitals, such as "INPUT", so case is ignored.
    if (EqualsIgnoringCase(element->tagName, L"textarea")) return true;
    return EqualsIgnoringCase(element->tagName, L"input") && EqualsIgnoringCase(element->type, L"text");
  }
  return false;
}

bool GUIUtilities::willStringFit(const std::wstring& string, const gui::TextAttributes_t& attributes,
                                 const ak::Rect_t& rect) {
  const QFont font = gui::FontFromAttributes(attributes, QApplication::font());
  // A rectangle 200 wide wraps the text at 168. A laid-out height of 40.6 still fits a rectangle
  // 40 high.
  const double height = gui::WrappedTextHeight(ak::ToQString(string), font, rect.size.width - 32);
  return rect.size.height >= std::trunc(height);
}
