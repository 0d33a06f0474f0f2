// The designer's interval panel helpers over the markings of a group, and the place of a
// newly added picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "GRAPHICS_Factory.h"
#include "HUD_GaugeEditing.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_TestComponents.h"
#include "HUD_TextComponent.h"

namespace hud_gaugeediting_tests {

using base::graphics::Color_t;
using base::graphics::Rect_t;
using hud::test::ParseJson;
using Style_t = hud::Component_t::ColorStyle_t;

// Three markings, a plain text and a nested group holding a marking of its own.
std::unique_ptr<hud::GroupComponent_t> Dial() {
  // Of the five children, numbers 0, 2 and 4 are the direct markings, 1 is the caption and 3 is
  // the nested group. Caption and NestedMarking rely on these places. Font sizes 30 and 40 differ
  // from the markings' 12, so a helper that counted either text would be noticed.
  std::wstringstream errors;
  return std::make_unique<hud::GroupComponent_t>(ParseJson(R"({"components": [
      {"type": "text", "autoTextType": "intervalMarking", "fontSize": 12,
       "frame": {"x": 10, "y": 10, "width": 40, "height": 20}},
      {"type": "text", "textValue": "km/h", "fontSize": 30},
      {"type": "text", "autoTextType": "intervalMarking", "fontSize": 12,
       "frame": {"x": 60, "y": 10, "width": 40, "height": 20}},
      {"type": "group", "components": [{"type": "text", "autoTextType": "intervalMarking", "fontSize": 40}]},
      {"type": "text", "autoTextType": "intervalMarking", "fontSize": 12}]})"),
                                                 L"", errors);
}

// Collects the direct markings in child order. The nested group fails the cast and is not
// searched, and the caption has no automatic text type. The pointers belong to the group and are
// valid only while it holds the components.
std::vector<hud::TextComponent_t*> Markings(hud::GroupComponent_t& group) {
  std::vector<hud::TextComponent_t*> markings;
  for (const auto& child : group.Children()) {
    auto* text = dynamic_cast<hud::TextComponent_t*>(child.get());
    if (text != nullptr && text->AutoTextType()) markings.push_back(text);
  }
  return markings;
}

const hud::TextComponent_t& Caption(hud::GroupComponent_t& group) {
  return dynamic_cast<const hud::TextComponent_t&>(**std::next(group.Children().begin()));
}

const hud::TextComponent_t& NestedMarking(hud::GroupComponent_t& group) {
  // The fourth child must be the group and its first child a text; otherwise a cast throws.
  const auto& nested = dynamic_cast<const hud::GroupComponent_t&>(**std::next(group.Children().begin(), 3));
  return dynamic_cast<const hud::TextComponent_t&>(*nested.Children().front());
}

// The changes add up on one dial, each check looking at an attribute that was still equal before
// its own change.
TEST(HudIntervalEditing, EqualityOverTheDirectMarkingsOnly) {
  auto dial = Dial();
  // The caption and the nested marking differ, and do not count.
  EXPECT_TRUE(oly::AllIntervalFontSizesEqual(*dial));
  EXPECT_TRUE(oly::AllIntervalFontFamiliesEqual(*dial));
  EXPECT_TRUE(oly::AllIntervalHorizontalAlignmentsEqual(*dial));
  EXPECT_TRUE(oly::AllIntervalColorsEqual(*dial));
  // Half a point is enough to differ, so sizes are not compared as whole numbers.
  Markings(*dial)[1]->FontSize(12.5);
  EXPECT_FALSE(oly::AllIntervalFontSizesEqual(*dial));
  // NaN is not equal to itself, so the answer is no even though all three markings were given the
  // same value.
  for (auto* marking : Markings(*dial)) marking->FontSize(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(oly::AllIntervalFontSizesEqual(*dial));
  Markings(*dial)[2]->Transparency(0.5);
  EXPECT_FALSE(oly::AllIntervalTransparencyEqual(*dial));
  Markings(*dial)[0]->Color(Color_t(1, 2, 3, 255));
  EXPECT_FALSE(oly::AllIntervalColorsEqual(*dial));

  // Without markings every answer is yes, and the setters touch nothing.
  std::wstringstream errors;
  // The only text here has no automatic text type, so the group has no markings at all.
  hud::GroupComponent_t plain(ParseJson(R"({"components": [{"type": "text", "textValue": "x", "fontSize": 9}]})"),
                              L"", errors);
  EXPECT_TRUE(oly::AllIntervalFontSizesEqual(plain));
  EXPECT_TRUE(oly::AllIntervalColorStylesEqual(plain));
  EXPECT_TRUE(oly::AllIntervalVerticalAlignmentsEqual(plain));
  EXPECT_TRUE(oly::AllIntervalTransparencyEqual(plain));
  // The text keeps its size 9, since a plain text is not a marking.
  oly::SetFontSizeOnAllIntervalAttrs(plain, 50);
  EXPECT_EQ(dynamic_cast<const hud::TextComponent_t&>(*plain.Children().front()).FontSize(), 9);
}

TEST(HudIntervalEditing, SettersReachEveryDirectMarking) {
  // Text boxes are measured with the drawing layer's fonts.
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  auto dial = Dial();
  oly::SetFontSizeOnAllIntervalAttrs(*dial, 18);
  oly::SetFontFamilyOnAllIntervalAttrs(*dial, L"Serif");
  oly::SetTransparencyOnAllIntervalAttrs(*dial, 0.25);
  oly::SetValueDataTypeOnAllIntervalAttrs(*dial, hud::ValueDataType_t::speed);
  // The style and its colour are set together; both are checked below.
  oly::SetColorStyleOnAllIntervalAttrs(*dial, Style_t::accent, Color_t(10, 20, 30, 255));
  for (const auto* marking : Markings(*dial)) {
    EXPECT_EQ(marking->FontSize(), 18);
    EXPECT_EQ(marking->FontFamily(), L"Serif");
    EXPECT_EQ(marking->Transparency(), 0.25);
    EXPECT_EQ(marking->ValueDataType(), hud::ValueDataType_t::speed);
    EXPECT_EQ(marking->ColorStyle(), Style_t::accent);
    EXPECT_EQ(marking->Color().ARGB(), Color_t(10, 20, 30, 255).ARGB());
  }
  EXPECT_TRUE(oly::AllIntervalFontSizesEqual(*dial));
  EXPECT_TRUE(oly::AllIntervalColorStylesEqual(*dial));
  // The caption and the nested marking keep the sizes they were read with, so the setters neither
  // touch plain texts nor go down into groups.
  EXPECT_EQ(Caption(*dial).FontSize(), 30);
  EXPECT_EQ(NestedMarking(*dial).FontSize(), 40);
  // The markings have the accent style by now, so a custom colour passes them by and 10, 20, 30
  // stays.
  oly::SetCustomColorOnAllIntervalAttrs(*dial, Color_t(9, 9, 9, 255));  // not their style
  EXPECT_EQ(Markings(*dial)[0]->Color().ARGB(), Color_t(10, 20, 30, 255).ARGB());

  // A new alignment moves the anchor so that the text box stays where it was.
  hud::TextComponent_t* first = Markings(*dial)[0];
  // The box is measured after the font changes above, since these alter its size, and before the
  // alignments change.
  const Rect_t before = first->SelectionFrame();
  oly::SetHorizontalAlignmentOnAllIntervalAttrs(*dial, base::graphics::HorizontalAlignment_t::left);
  oly::SetVerticalAlignmentOnAllIntervalAttrs(*dial, base::graphics::VerticalAlignment_t::top);
  EXPECT_EQ(first->HorizontalAlignment(), base::graphics::HorizontalAlignment_t::left);
  EXPECT_EQ(first->VerticalAlignment(), base::graphics::VerticalAlignment_t::top);
  const Rect_t after = first->SelectionFrame();
  // The anchor is recalculated from measured text, so a tiny rounding difference is allowed.
  EXPECT_NEAR(after.x, before.x, 1e-6);
  EXPECT_NEAR(after.y, before.y, 1e-6);
  // With left and top alignment the anchor is the box's upper left corner, so the frame's origin
  // must now equal the old box's.
  EXPECT_NEAR(first->Frame().x, before.x, 1e-6);
  EXPECT_NEAR(first->Frame().y, before.y, 1e-6);
  // The expectations above do not end the test when they fail, so the factory is still taken down.
  hud::DestroyGraphicsFactory();
}

TEST(HudPicturePlacement, CentredAtItsSizeOrScaledIntoTheFrame) {
  const Rect_t frame(0, 0, 200, 200);
  // A picture that fits keeps its size: 100 x 50 leaves 100 and 150 free, half of which gives (50,
  // 75). A larger one shrinks by one factor for both sides: 400 x 100 is halved to 200 x 50 and
  // centred at y = 75. The tall case does the same with the sides exchanged, and 200 x 200 fills
  // the frame.
  const struct {
    double w, h;
    Rect_t expected;
  } cases[] = {{100, 50, Rect_t(50, 75, 100, 50)},
               {400, 100, Rect_t(0, 75, 200, 50)},
               {100, 400, Rect_t(75, 0, 50, 200)},
               {200, 200, Rect_t(0, 0, 200, 200)}};
  for (const auto& c : cases) {
    const Rect_t r = oly::DimensionsForImageCenteredAndScaledWithinFrame(frame, {c.w, c.h});
    // These values have exact binary forms, so they are compared without a tolerance.
    EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(r.height, c.expected.height) << c.w << "x" << c.h;
  }
}

}  // namespace hud_gaugeediting_tests
