// Small helpers several views need: resizing a frame while keeping an edge or the centre in
// place, cross-fading two views, replacing a text throughout a view tree, the double-click
// interval, colours from hexadecimal texts, visibility and editability tests and whether a
// text fits a rectangle. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "AK_Geometry.h"
#include "BASE_Geometry.h"

class QObject;
class QWidget;

namespace gui {
struct TextAttributes_t;
class WebView_t;
}  // namespace gui

// How a view animation runs: the caller waits until it has ended, or it runs on while the
// caller goes on.
enum class AnimationBlockingMode_t { Blocking, Nonblocking, NonblockingThreaded };

class GUIUtilities {
 public:
  // Alignment flags of frameFromOldFrame (frames have y up).
  static constexpr unsigned kKeepLeft = 1;
  static constexpr unsigned kKeepHorizontalCenter = 2;  // ignored with kKeepLeft
  static constexpr unsigned kKeepVerticalCenter = 8;
  static constexpr unsigned kKeepBottom = 16;  // wins over kKeepVerticalCenter

  // The rectangle of the new size whose origin is the old one minus (dx, dy): dx is 0 when
  // the left edge is kept, else the width growth truncated to a whole number (halved toward
  // zero for the centre); dy likewise with the bottom edge and the vertical centre. Without
  // the flags of an axis the right, or the top, edge stays.
  static ak::Rect_t frameFromOldFrame(const ak::Rect_t& old, const ak::Size_t& size, unsigned alignment);

  // Shows `incoming` and fades it in while `outgoing` fades out (and is hidden at the end),
  // in 0.35 s; the first form waits until the fade has ended.
  // Whether the widget can fade through an opacity effect: not when its window holds a
  // widget that draws through a texture (a web view, a Qt Quick or OpenGL widget), since the
  // toolkit then fails painting the effect's pixmap (it crashes). Such widgets are shown at
  // once.
  static bool canFadeWithEffect(QWidget* widget);
  static void crossFadeView(QWidget* outgoing, QWidget* incoming);
  static void crossFadeView(QWidget* outgoing, QWidget* incoming, AnimationBlockingMode_t mode);

  // Replaces every occurrence of `target` (literal, case-sensitive) in the text fields of
  // the view tree under `view`, the pages of tab views included. Each view is visited once.
  static void replaceOccurencesOf(const std::wstring& target, const std::wstring& replacement, QWidget* view);

  // The system's double-click interval in seconds; without an application object the user
  // default "com.apple.mouse.doubleClickThreshold", or 1 when that is 0 or missing.
  static double doubleClickInterval();

  // An opaque colour from one hexadecimal number (an optional "0x" prefix; red in bits
  // 16-23, green 8-15, blue 0-7). A text that does not start with one, and none, give black.
  static base::graphics::Color_t colorFromHexString(const std::optional<std::wstring>& hex);

  // Whether the frontmost window at the point (in the window's y-up space) is the window.
  static bool isPointVisible(const ak::Point_t& point, QWidget* window);

  // Whether keyboard input to the object would edit text: an editable text field, combo box
  // or number field, a date field, an editable text view, or a web view whose focused element
  // is a text area or a text input.
  static bool isObjectEditableText(QObject* object);
  // The web view the view belongs to (it or one of its superviews), or nullptr.
  static gui::WebView_t* webFrameFromWebDocumentView(QWidget* view);

  // Whether the text, laid out with the attributes in a rectangle 32 points narrower than
  // `rect` that may not grow horizontally, is no higher than `rect` (the laid-out height
  // truncated to whole points).
  static bool willStringFit(const std::wstring& string, const gui::TextAttributes_t& attributes,
                            const ak::Rect_t& rect);
};
