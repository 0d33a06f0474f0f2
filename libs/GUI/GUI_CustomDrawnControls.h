// Small controls that draw themselves: a button that looks like a web link, a cell with a
// small image left of its text, a box with rounded corners, and a split view whose dividers
// are gradient bars with a round grip. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "AK_Geometry.h"
#include "BASE_Geometry.h"
#include "GUI_ButtonRenderer.h"

class QImage;
class QPainter;
class QSplitter;
class QWidget;

class GUIHyperlinkButton {
 public:
  using Color_t = base::graphics::Color_t;
  // The colour of a link without a font colour.
  static Color_t DefaultLinkColor() { return Color_t(0, 0, 255, 255); }

  explicit GUIHyperlinkButton(const std::wstring& title, QWidget* parent = nullptr);
  ~GUIHyperlinkButton();
  GUIHyperlinkButton(const GUIHyperlinkButton&) = delete;
  GUIHyperlinkButton& operator=(const GUIHyperlinkButton&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;
  const std::optional<Color_t>& fontColor() const { return mFontColor; }
  void setFontColor(const std::optional<Color_t>& color);
  const std::optional<Color_t>& highlightFontColor() const { return mHighlightFontColor; }
  void setHighlightFontColor(const std::optional<Color_t>& color);
  // The title's colour: the highlight colour while pressed (when set), else the font colour
  // or blue.
  Color_t titleColor(bool highlighted) const;
  // The web address a click opens through the desktop's URL handler (win::OpenLink);
  // empty: a click opens nothing.
  const std::wstring& urlString() const { return mUrlString; }
  void setUrlString(const std::wstring& url) { mUrlString = url; }
  // What a click does (also called by the button's widget).
  void clicked();

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::optional<Color_t> mFontColor;
  std::optional<Color_t> mHighlightFontColor;
  std::wstring mUrlString;
};

// A text cell with a small image left of its text, for outline and table views. Copies of the
// cell share its image.
class GUIImageAndTextCell {
 public:
  // The image shown left of the text (none: no image).
  void setImage(std::shared_ptr<const QImage> image) { mImage = std::move(image); }
  const std::shared_ptr<const QImage>& image() const { return mImage; }
  // The image's size in points: its pixels over its device pixel ratio (none: no image).
  std::optional<ak::Size_t> imageSize() const;
  void setStringValue(const std::wstring& text) { mText = text; }
  const std::wstring& stringValue() const { return mText; }
  // The image's frame: 3 points in, centred vertically (rounded up); zero without an image.
  ak::Rect_t imageFrameForCellFrame(const ak::Rect_t& frame) const;
  // The part left for editing: the frame without 3 + image width points on the left.
  ak::Rect_t editFrame(const ak::Rect_t& frame) const;
  // Where the text is drawn: the rest moved 2 points right (and 2 down in an outline view).
  ak::Rect_t textFrame(const ak::Rect_t& frame, bool inOutlineView) const;
  ak::Size_t cellSize(const ak::Size_t& textSize) const;
  // Draws the cell in a frame of a top-down view: the image upright at its own size, 3 points
  // in from the left at the frame's top (on the background colour when the cell draws its
  // background), and the text in the text frame with the painter's pen and font.
  void drawWithFrame(QPainter& painter, const ak::Rect_t& frame, bool inOutlineView, bool drawsBackground,
                     const GUIColor_t& backgroundColor) const;

 private:
  std::shared_ptr<const QImage> mImage;
  std::wstring mText;
};

class GUIRoundedRectBox {
 public:
  using Color_t = base::graphics::Color_t;

  explicit GUIRoundedRectBox(QWidget* parent = nullptr);
  ~GUIRoundedRectBox();
  GUIRoundedRectBox(const GUIRoundedRectBox&) = delete;
  GUIRoundedRectBox& operator=(const GUIRoundedRectBox&) = delete;

  QWidget* view() const;
  void awakeFromNib() { setCornerRadius(7); }
  long cornerRadius() const { return mCornerRadius; }
  void setCornerRadius(long radius);
  void setFillColor(const Color_t& color);
  void setBorderColor(const Color_t& color);
  const Color_t& fillColor() const { return mFillColor; }
  const Color_t& borderColor() const { return mBorderColor; }

 private:
  friend class GUIRoundedRectWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  long mCornerRadius = 0;
  Color_t mFillColor{255, 255, 255, 255};
  Color_t mBorderColor{128, 128, 128, 255};
};

class GUIGradientSplitView {
 public:
  // The divider's layout for a divider rectangle.
  struct DividerLayout_t {
    ak::Rect_t gradientRect;
    ak::Rect_t dimpleRect;
    double angle;  // 0: left to right; 90: bottom to top
  };

  // `vertical`: panes side by side.
  explicit GUIGradientSplitView(bool vertical, QWidget* parent = nullptr);
  ~GUIGradientSplitView();
  GUIGradientSplitView(const GUIGradientSplitView&) = delete;
  GUIGradientSplitView& operator=(const GUIGradientSplitView&) = delete;

  QSplitter* splitter() const;
  bool isVertical() const { return mVertical; }

  GUIColor_t gradientStartColor = GUIColor_t::White(0.98);
  GUIColor_t gradientEndColor = GUIColor_t::White(0.9);
  GUIColor_t borderColor = GUIColor_t::White(2.0 / 3);
  bool insetGradient = true;
  bool drawDimple = true;

  double dividerThickness() const { return mThickness; }
  void setDividerThickness(double thickness);
  DividerLayout_t dividerLayout(const ak::Rect_t& r) const;
  // Draws a divider in the rectangle; the gradient's colours are fixed at the first draw.
  void drawDividerInRect(QPainter& painter, const ak::Rect_t& r);
  // The divider gradient's colours once drawn.
  const std::optional<std::pair<GUIColor_t, GUIColor_t>>& gradient() const { return mGradient; }

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  bool mVertical;
  double mThickness = 8;
  std::optional<std::pair<GUIColor_t, GUIColor_t>> mGradient;
};
