/*
 * Builds a title as a group holding one text component with a movie-time fade, and lays it out
 * anew after edits. A setter changes the live component or fade first and then records the same
 * value in mDescription, so the description can be saved without asking the parts. Setters that
 * change the text's size take the anchor point from the old frame, and AnchorText then measures
 * the new text and shifts the relative position. If the needed part is not found, the setter logs
 * it and leaves the description alone, but still asks for redisplay.
 */
#include "HUD_TitleWidget.h"

#include <cmath>
#include <list>

#include "BASE_System.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_FontFamilies.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_TextComponent.h"

namespace hud {

namespace hud_titlewidget {

using base::graphics::HorizontalAlignment_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using base::graphics::Size_t;

const std::wstring cNoTextComponent = L"WARNING: hud::TitleWidget_t was unable to find a TextComponent!";
const std::wstring cNoManipulation = L"WARNING: hud::TitleWidget was unable to find a movie time opacity manipulation!";

// The typographic size of the text set in the first available of the fonts.
Size_t MeasureText(const std::wstring& text, const std::list<std::wstring>& fontNames, double fontSize) {
  // Builds a throwaway font and label just to read the bounds. New and edited titles are both
  // measured here, so equal text and font give equal boxes.
  const graphics::FactoryIntf_t& factory = GraphicsFactory();
  const std::unique_ptr<graphics::FontIntf_t> font = factory.CreateFont(fontNames, static_cast<float>(fontSize));
  const std::unique_ptr<graphics::LabelIntf_t> label =
      factory.CreateLabel(text, *font, base::graphics::Color_t(0, 0, 0, 255), graphics::LabelAttributes_t());
  return label->TypographicsBounds().Size();
}

// The point of the frame that the alignment keeps in place: the middle of the left edge,
// the centre or the middle of the right edge.
Point_t AnchorPointForFrame(const Rect_t& frame, HorizontalAlignment_t alignment) {
  // For a frame of (0, 0, 200, 40) this gives (0, 20) for left, (100, 20) for centre and (200, 20)
  // for right. The height is always halved, so a change of text height spreads evenly up and down.
  switch (alignment) {
    case HorizontalAlignment_t::left:
      return Point_t(frame.x, frame.y + frame.height / 2);
    case HorizontalAlignment_t::center:
      return frame.Center();
    case HorizontalAlignment_t::right:
      return Point_t(frame.x + frame.width, frame.y + frame.height / 2);
  }
  // Reached only when the alignment is none of the cases above.
  return Point_t(0, 0);
}

// The group of one text component that fades with the movie time.
GroupComponent_t MakeGroup(const TitleDescription_t& description) {
  // The size has to be known first, because both the box and the anchor inside it follow from it.
  const Size_t size = MeasureText(description.text, FontNamesForFamily(description.fontFamily), description.fontSize);
  const Rect_t box(0, 0, size.width, size.height);
  auto text = std::make_shared<TextComponent_t>(box, AnchorPointForFrame(box, description.horizontalAlignment),
                                                description.horizontalAlignment);
  text->TextValue(description.text);
  text->FontFamily(description.fontFamily);
  text->FontSize(description.fontSize);
  text->ColorStyle(Component_t::ColorStyle_t::custom);
  text->CustomColor(description.fontColor);
  // Each title gets a manipulation of its own, with a single display time, so re-timing one title
  // does not touch another.
  text->Manipulations({std::make_shared<MovieTimeOpacityManipulation_t>(
      MovieTimeOpacityManipulation_t::DisplayTimes_t{description.displayTime})});
  return GroupComponent_t(box, {text});
}

}  // namespace hud_titlewidget

// The base is built before mDescription exists; MakeGroup is a free function that works from the
// argument alone, so the order does no harm.
TitleWidget_t::TitleWidget_t(const TitleDescription_t& description)
    : Widget_t(hud_titlewidget::MakeGroup(description)), mDescription(description) {}

// The copied text holds a copy of its fade: a title's display time is its own.
TitleWidget_t::TitleWidget_t(const TitleWidget_t& other) : Widget_t(other), mDescription(other.mDescription) {}

TitleWidget_t::~TitleWidget_t() = default;

base::graphics::Rect_t TitleWidget_t::TrimmedFrame(const base::graphics::Rect_t& rect) const {
  // Intersect changes its object in place, so it works on a copy and the title's own frame stays
  // whole.
  base::graphics::Rect_t frame = Frame();
  frame.Intersect(rect);
  return frame;
}

std::unique_ptr<Widget_t> TitleWidget_t::CloneWidget() const { return std::make_unique<TitleWidget_t>(*this); }

bool TitleWidget_t::OverlapsWithPoint(const base::graphics::Point_t& point) const {
  // A title that is faded out at the current movie time cannot be hit.
  if (!IsVisible()) return false;
  const base::graphics::Rect_t frame = Frame();
  // std::round takes halves away from zero.
  const double x = std::round(point.x - frame.x);
  // With a frame at 0 and a width of 100.4, x = 100.4 rounds to 100 and hits, while 100.5 rounds
  // to 101 and misses. On the other side -0.4 rounds to zero and still hits.
  const double y = std::round(point.y - frame.y);
  return 0 <= x && x <= std::round(frame.width) && 0 <= y && y <= std::round(frame.height);
}

void TitleWidget_t::Text(const std::wstring& text) {
  if (auto component = TextComponent()) {
    // The anchor must come from the frame as it is before the change; AnchorText replaces that
    // frame.
    const auto anchor = hud_titlewidget::AnchorPointForFrame(Frame(), component->HorizontalAlignment());
    component->TextValue(text);
    AnchorText(*component, anchor);
    mDescription.text = text;
  } else {
    base::system::Log(1, hud_titlewidget::cNoTextComponent);
  }
  NeedsDisplay(true);
}

void TitleWidget_t::FontFamily(const std::wstring& family) {
  if (auto component = TextComponent()) {
    const auto anchor = hud_titlewidget::AnchorPointForFrame(Frame(), component->HorizontalAlignment());
    // A new family can change the height as well as the width, so this needs the same re-layout as
    // new text.
    component->FontFamily(family);
    AnchorText(*component, anchor);
    mDescription.fontFamily = family;
  } else {
    base::system::Log(1, hud_titlewidget::cNoTextComponent);
  }
  NeedsDisplay(true);
}

void TitleWidget_t::FontSize(const double& size) {
  if (auto component = TextComponent()) {
    const auto anchor = hud_titlewidget::AnchorPointForFrame(Frame(), component->HorizontalAlignment());
    component->FontSize(size);
    AnchorText(*component, anchor);
    mDescription.fontSize = size;
  } else {
    base::system::Log(1, hud_titlewidget::cNoTextComponent);
  }
  NeedsDisplay(true);
}

void TitleWidget_t::FontColor(const base::graphics::Color_t& color) {
  if (auto component = TextComponent()) {
    // The style is set along with the colour, as in MakeGroup. Colour has no effect on the
    // measured size, so AnchorText is not called.
    component->ColorStyle(Component_t::ColorStyle_t::custom);
    component->CustomColor(color);
    mDescription.fontColor = color;
  } else {
    base::system::Log(1, hud_titlewidget::cNoTextComponent);
  }
  NeedsDisplay(true);
}

void TitleWidget_t::HorizontalAlignment(base::graphics::HorizontalAlignment_t alignment) {
  if (auto component = TextComponent()) {
    component->HorizontalAlignment(alignment);
    base::graphics::Rect_t frame = component->Frame();
    frame.x = hud_titlewidget::AnchorPointForFrame(frame, alignment).x;
    component->Frame(frame);
    component->NeedsDisplay(true);
    // Unlike in the other setters, the anchor is taken with the new alignment, since the size
    // stays the same. Going from left to right at width 200, the anchor is x = 200 and AnchorText
    // finds left = 200 - 200 = 0, so the position does not shift.
    AnchorText(*component, hud_titlewidget::AnchorPointForFrame(Frame(), alignment));
    mDescription.horizontalAlignment = alignment;
  } else {
    base::system::Log(1, hud_titlewidget::cNoTextComponent);
  }
  NeedsDisplay(true);
}

void TitleWidget_t::DisplayTime(const MovieTimeOpacityManipulation_t::DisplayTime_t& displayTime) {
  if (auto manipulation = MovieTimeManipulation()) {
    // Replaces the whole list, so the title keeps exactly one display time.
    manipulation->DisplayTimes({displayTime});
    mDescription.displayTime = displayTime;
  } else {
    base::system::Log(1, hud_titlewidget::cNoManipulation);
  }
  NeedsDisplay(true);
}

bool TitleWidget_t::IsVisible() const {
  const auto text = TextComponent();
  const auto manipulation = MovieTimeManipulation();
  // Without a text or a fade there is nothing that could hide the title, so it counts as visible
  // and can still be hit.
  if (!text || !manipulation) return true;
  return manipulation->IsVisiblePostManipulation(text->Frame(), text->ValueData(), text->ValueDataMap());
}

std::shared_ptr<TextComponent_t> TitleWidget_t::TextComponent() {
  // Searched on every call instead of stored, so a copied title finds its own text and not that of
  // its source.
  for (const auto& child : Group().Children()) {
    if (auto text = std::dynamic_pointer_cast<TextComponent_t>(child)) return text;
  }
  return nullptr;
}

std::shared_ptr<const TextComponent_t> TitleWidget_t::TextComponent() const {
  // The cast only reuses the search above; the caller still gets a pointer to const.
  return const_cast<TitleWidget_t*>(this)->TextComponent();
}

std::shared_ptr<MovieTimeOpacityManipulation_t> TitleWidget_t::MovieTimeManipulation() {
  // The fade hangs on the text component, so without a text there is no fade either.
  const auto text = TextComponent();
  if (!text) return nullptr;
  for (const auto& manipulation : text->Manipulations()) {
    if (auto fade = std::dynamic_pointer_cast<MovieTimeOpacityManipulation_t>(manipulation)) return fade;
  }
  return nullptr;
}

std::shared_ptr<const MovieTimeOpacityManipulation_t> TitleWidget_t::MovieTimeManipulation() const {
  return const_cast<TitleWidget_t*>(this)->MovieTimeManipulation();
}

void TitleWidget_t::AnchorText(TextComponent_t& text, const base::graphics::Point_t& anchor) {
  using base::graphics::HorizontalAlignment_t;
  // Reads text, family, size and alignment back from the component, so the setter must have stored
  // the new value before calling.
  const base::graphics::Size_t size =
      hud_titlewidget::MeasureText(text.TextValue(), FontNamesForFamily(text.FontFamily()), text.FontSize());
  const base::graphics::Rect_t frame = Frame();

  // Where the new text box has to start for the anchor to stay put.
  const double top = frame.Center().y - size.height / 2;
  // The old left edge stands if no case below applies.
  double left = frame.x;
  switch (text.HorizontalAlignment()) {
    case HorizontalAlignment_t::left:
      left = anchor.x;
      break;
    case HorizontalAlignment_t::center:
      left = anchor.x - size.width / 2;
      break;
    case HorizontalAlignment_t::right:
      left = anchor.x - size.width;
      break;
  }

  // The box moves to the title's origin; the position takes the shift instead.
  RelativePosition_t position = RelativePosition();
  // A centred 200 x 40 title growing to 400 x 80 has its anchor at (100, 20), so left is 100 - 200
  // = -100 and top is 20 - 40 = -20. Both are added to the offsets, and the centre stays put on
  // the screen.
  position.xOffset += left;
  position.yOffset += top;
  RelativePosition(position);

  const base::graphics::Rect_t box(0, 0, size.width, size.height);
  // With the shift now in the position, the frame starts at (0, 0) again and the next edit
  // measures from there.
  Group().Frame(box);
  // The text's frame starts at the anchor as seen in the new box, not at the box's corner: (200,
  // 40) in the example above.
  text.Frame(base::graphics::Rect_t(anchor.x - left, anchor.y - top, size.width, size.height));
  text.NeedsDisplay(true);
}

}  // namespace hud
