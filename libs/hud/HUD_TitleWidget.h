// A project title as a gauge: one text component whose visibility follows the movie time,
// built from a title description and kept in step with it. When the text, font, size or
// alignment change, the title is re-laid out so that its anchor point (the left-middle,
// centre or right-middle point of the text, by its alignment) stays where it was on the
// screen: the frame is always (0, 0, text width, text height) and the gauge's relative
// position absorbs the shift.
#pragma once

#include <memory>
#include <string>

#include "HUD_TitleDescription.h"
#include "HUD_Widget.h"

namespace hud {

class TextComponent_t;

class TitleWidget_t : public Widget_t {
 public:
  explicit TitleWidget_t(const TitleDescription_t& description);
  // A copy with its own movie-time manipulation, so that re-timing either leaves the
  // other (and its description) as it was.
  TitleWidget_t(const TitleWidget_t& other);
  ~TitleWidget_t() override;

  // ---- Widget_t ----
  // The frame cut to the rectangle; no drawing is needed to find it.
  base::graphics::Rect_t TrimmedFrame(const base::graphics::Rect_t& rect) const override;
  std::unique_ptr<Widget_t> CloneWidget() const override;
  // Whether the point (in the title's coordinates) lies on the text box while the title
  // is visible; coordinates are rounded to whole units, so the right and bottom edges hit.
  bool OverlapsWithPoint(const base::graphics::Point_t& point) const override;

  // ---- Editing; each marks the title for redisplay ----
  void Text(const std::wstring& text);
  void FontFamily(const std::wstring& family);
  void FontSize(const double& size);
  // Neither the frame nor the position changes.
  void FontColor(const base::graphics::Color_t& color);
  // The text stays where it is; the alignment decides which point stays fixed later on.
  void HorizontalAlignment(base::graphics::HorizontalAlignment_t alignment);
  void DisplayTime(const MovieTimeOpacityManipulation_t::DisplayTime_t& displayTime);

  // What the title shows.
  const TitleDescription_t& Description() const { return mDescription; }
  // Whether the title shows at the movie time it last received (also when none was).
  bool IsVisible() const;

  // The parts of the title; empty when not found.
  std::shared_ptr<TextComponent_t> TextComponent();
  std::shared_ptr<const TextComponent_t> TextComponent() const;
  std::shared_ptr<MovieTimeOpacityManipulation_t> MovieTimeManipulation();
  std::shared_ptr<const MovieTimeOpacityManipulation_t> MovieTimeManipulation() const;

 private:
  // Lays the text out again after a change so that `anchor` (in the title's coordinates
  // before the change) stays at the same place on the screen.
  void AnchorText(TextComponent_t& text, const base::graphics::Point_t& anchor);

  TitleDescription_t mDescription;
};

}  // namespace hud
