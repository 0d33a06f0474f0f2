// A popover that shows one message (plain or rich text) with an informative or a critical
// icon next to a rectangle of a view, sized to its text; and the popover additions that
// size any popover to the text field it holds. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "AK_Geometry.h"
#include "AK_Popover.h"

class QLabel;
class QWidget;

class GUITextPopoverController : public ak::PopoverDelegate_t {
 public:
  // The names of the two icons in the bundle's images.
  static constexpr char kInformativeIcon[] = "notif_icon_informative";
  static constexpr char kCriticalIcon[] = "notif_icon_critical";
  // The property that marks a label as an image view (never taken for the text field).
  static constexpr char kImageViewProperty[] = "guiImageView";

  GUITextPopoverController();
  ~GUITextPopoverController() override;

  // Sets the icon and the text and shows the popover at `edge` of `rect` (in `view`'s
  // y-up space). The attributed form takes rich text (HTML).
  void showTextPopover(const std::wstring& text, const ak::Rect_t& rect, QWidget* view, ak::RectEdge_t edge,
                       bool isCritical);
  void showAttributedTextPopover(const std::wstring& richText, const ak::Rect_t& rect, QWidget* view,
                                 ak::RectEdge_t edge, bool isCritical);
  void close();

  void popoverWillShow(ak::Popover_t& popover) override;
  // Grows or shrinks the popover by the difference between the text field's optimal size
  // for its width and its current size.
  void sizePopoverToFit();

  // The outlets.
  ak::Popover_t& popover() { return *mPopover; }
  QLabel* textField() const { return mTextField; }
  QLabel* imageView() const { return mImageView; }
  // The name of the icon shown.
  const char* iconName() const { return mIconName; }

 private:
  void Show(const std::wstring& text, bool rich, const ak::Rect_t& rect, QWidget* view, ak::RectEdge_t edge,
            bool isCritical);

  std::unique_ptr<ak::Popover_t> mPopover;
  QLabel* mTextField = nullptr;
  QLabel* mImageView = nullptr;
  const char* mIconName = kInformativeIcon;
};

struct NSPopoverTalvexAdditions {
  // Gives the field a flexible width and height and sets the popover's content size to
  // its content view's size plus the field's optimal size less its frame size, per axis.
  // Nothing for nullptr.
  static void resizeForTextFieldContents(ak::Popover_t& popover, QLabel* field);
  // The text field: the content view itself when it is one, else its first direct subview
  // that is one (a second one is logged); none found is logged and changes nothing. Text
  // fields are the labels that show no image.
  static void resizeToFitTextField(ak::Popover_t& popover);
};
