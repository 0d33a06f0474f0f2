// A table cell showing an optional icon, a name and, while a task runs, a progress bar behind
// the name. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "AK_Geometry.h"
#include "GUI_ButtonRenderer.h"
#include "GUI_CustomButton.h"

class QImage;
class QPainter;

// The dictionary form of the cell's value: "NameKey", "ProgressKey" and "ImageKey".
struct GUIProgressCellValue_t {
  std::optional<std::wstring> name;
  std::optional<unsigned> progress;
  std::shared_ptr<const QImage> image;
};

class GUIProgressTextFieldCell {
 public:
  using Value_t = std::variant<std::monostate, std::wstring, GUIProgressCellValue_t>;
  struct Frames_t {
    std::optional<ak::Rect_t> imageFrame;
    ak::Rect_t textFrame;
  };

  // A dictionary takes the progress when it has one and the image (none when absent), and
  // switches to the small size while a task runs; a text is shown as it is; any other value
  // is ignored.
  void setObjectValue(const Value_t& value);
  void setStringValue(const std::wstring& text) { setObjectValue(text); }
  const std::wstring& stringValue() const { return mText; }
  unsigned progressPercentage() const { return mProgressPercentage; }
  const std::shared_ptr<const QImage>& image() const { return mImage; }
  GUIControlSize_t controlSize() const { return mControlSize; }
  // A bar shows while the progress is at most 99.
  bool showsProgress() const { return mProgressPercentage <= 99; }

  // The image's and the text's frames in a cell frame, for an image of the size (in points).
  static Frames_t FramesFor(const ak::Rect_t& cellFrame, const std::optional<ak::Size_t>& imageSize);
  // The image's size in points: divided by the screen's scale factor.
  std::optional<ak::Size_t> imageSizeInPoints() const;
  // The filled part of the bar in a text frame.
  ak::Rect_t progressFillRect(const ak::Rect_t& textFrame) const;
  // The bar's track colours (top, bottom) on a dark (selected) or light background.
  static std::pair<GUIColor_t, GUIColor_t> TrackColors(bool darkBackground);
  static std::pair<GUIColor_t, GUIColor_t> FillColors();

  void drawWithFrame(QPainter& painter, const ak::Rect_t& frame, bool darkBackground, bool drawsBackground,
                     const GUIColor_t& backgroundColor);

 private:
  unsigned mProgressPercentage = 100;
  std::shared_ptr<const QImage> mImage;
  std::wstring mText;
  GUIControlSize_t mControlSize = GUIControlSize_t::Regular;
};
