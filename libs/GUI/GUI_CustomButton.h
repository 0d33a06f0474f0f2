// Buttons and pop-up buttons of the dark user interface, drawn by a button renderer: the
// cells with their ready-made dark variants, and a button that pads its natural width.
// Main thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AK_Geometry.h"
#include "GUI_ButtonRenderer.h"

class QPainter;
class QWidget;

enum class GUIControlSize_t { Regular, Small, Mini };

class GUICustomButtonCell {
 public:
  // The platform's dark grey, for the titles of disabled controls.
  static GUIColor_t DarkGray() { return GUIColor_t::White(1.0 / 3); }

  GUICustomButtonCell();
  virtual ~GUICustomButtonCell();

  GUIButtonRenderer& buttonRenderer() { return *mButtonRenderer; }
  void setButtonRenderer(std::unique_ptr<GUIButtonRenderer> renderer) { mButtonRenderer = std::move(renderer); }

  // The title's colour: the renderer's text colour when enabled, dark grey otherwise.
  GUIColor_t titleColor(bool enabled) const;
  // Where the title is drawn: one point higher for the regular size.
  virtual ak::Rect_t titleFrame(const ak::Rect_t& frame, GUIControlSize_t size) const;
  ak::Rect_t imageFrame(const ak::Rect_t& frame) const;
  // The cell's size from the platform's.
  virtual ak::Size_t cellSize(const ak::Size_t& platformSize) const { return platformSize; }

  // Draws bezel and title in the frame of a top-down view.
  void drawWithFrame(QPainter& painter, const ak::Rect_t& frame, const std::wstring& title, bool enabled,
                     bool highlighted, GUIControlSize_t size);

 protected:
  std::unique_ptr<GUIButtonRenderer> mButtonRenderer;
};

// The dark presets: grey 0.29 to 0.15, radius 3, text 0.9, black border.
void GUIApplyDarkPreset(GUIButtonRenderer& renderer, bool backButton);

class GUIDarkButtonCell : public GUICustomButtonCell {
 public:
  GUIDarkButtonCell();
};

class GUIDarkBackButtonCell : public GUICustomButtonCell {
 public:
  GUIDarkBackButtonCell();
  // Three points further right than a plain button's title.
  ak::Rect_t titleFrame(const ak::Rect_t& frame, GUIControlSize_t size) const override;
  // 14 points wider than the platform's size.
  ak::Size_t cellSize(const ak::Size_t& platformSize) const override;
};

class GUICustomPopUpButtonCell {
 public:
  using Triangle_t = std::array<ak::Point_t, 3>;

  GUICustomPopUpButtonCell();
  virtual ~GUICustomPopUpButtonCell();

  GUIButtonRenderer& buttonRenderer() { return *mButtonRenderer; }
  void setButtonRenderer(std::unique_ptr<GUIButtonRenderer> renderer) { mButtonRenderer = std::move(renderer); }
  GUIColor_t titleColor(bool enabled) const;
  // The bezel's frame: the cell frame inset by 1.
  static ak::Rect_t BezelFrame(const ak::Rect_t& frame);
  // The arrows at the right end: one down-pointing triangle for a pull-down, two opposite
  // ones for a pop-up (in the frame's top-down coordinates).
  static std::vector<Triangle_t> Arrows(const ak::Rect_t& frame, bool pullsDown);

  void drawWithFrame(QPainter& painter, const ak::Rect_t& frame, const std::wstring& title, bool enabled,
                     bool highlighted, bool pullsDown);

 protected:
  std::unique_ptr<GUIButtonRenderer> mButtonRenderer;
};

class GUIDarkPopUpButtonCell : public GUICustomPopUpButtonCell {
 public:
  GUIDarkPopUpButtonCell();
};

class GUICustomButton {
 public:
  GUICustomButton(std::unique_ptr<GUICustomButtonCell> cell, const std::wstring& title, QWidget* parent = nullptr);
  ~GUICustomButton();
  GUICustomButton(const GUICustomButton&) = delete;
  GUICustomButton& operator=(const GUICustomButton&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;
  GUICustomButtonCell& cell() { return *mCell; }
  const std::optional<double>& widthPadding() const { return mWidthPadding; }
  void setWidthPadding(const std::optional<double>& padding) { mWidthPadding = padding; }
  GUIControlSize_t controlSize() const { return mControlSize; }
  void setControlSize(GUIControlSize_t size) { mControlSize = size; }
  // The platform's natural size for the title.
  ak::Size_t platformSize() const;
  // The natural size widened by the padding, or by 20 (regular), 10 (small) or 0 (mini).
  ak::Size_t intrinsicContentSize() const;

 private:
  friend class GUICustomButtonWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::unique_ptr<GUICustomButtonCell> mCell;
  std::optional<double> mWidthPadding;
  GUIControlSize_t mControlSize = GUIControlSize_t::Regular;
};
