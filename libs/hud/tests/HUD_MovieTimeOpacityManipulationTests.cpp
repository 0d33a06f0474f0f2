// The movie-time opacity manipulation and the drawing modifiers it scales: fades at the
// ends of display times, visibility, and a pass starting again from full opacity.
#include <gtest/gtest.h>

#include <memory>

#include "HUD_DrawingModifiers.h"
#include "HUD_MovieTimeOpacityManipulation.h"
#include "HUD_TestComponents.h"

namespace hud_movietimeopacitymanipulation_tests {

using base::graphics::Color_t;
using base::graphics::Rect_t;
using hud::MovieTimeOpacityManipulation_t;
using DisplayTime_t = MovieTimeOpacityManipulation_t::DisplayTime_t;

hud::ValueDataMap_t AtMovieTime(double t) {
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::movieTime].Value(t);
  return values;
}

// The opacity the manipulation leaves on fresh modifiers, and whether it lets the
// component be drawn.
std::pair<double, bool> RunAt(const MovieTimeOpacityManipulation_t& manipulation, const hud::ValueDataMap_t& values) {
  auto modifiers = std::make_shared<hud::DrawingModifiers_t>();
  hud::test::MatrixRenderer_t renderer;
  manipulation.Manipulate(renderer, modifiers, Rect_t(), hud::ValueData_t(), values);
  return {modifiers->CurrentOpacity(), manipulation.IsVisiblePostManipulation(Rect_t(), hud::ValueData_t(), values)};
}

TEST(HudMovieTimeOpacity, FadesInAndOutAroundADisplayTime) {
  const MovieTimeOpacityManipulation_t title({{10, 5, 1}});
  const std::pair<double, double> cases[] = {{8.9, 0},   {9, 0},  {9.5, 0.5}, {9.75, 0.75}, {10, 1}, {12, 1},
                                             {15, 1},    {15.5, 0.5}, {16, 0},  {16.1, 0},    {-3, 0}};
  for (const auto& [t, opacity] : cases) {
    SCOPED_TRACE(t);
    const auto [seen, visible] = RunAt(title, AtMovieTime(t));
    EXPECT_NEAR(seen, opacity, 1e-9);
    EXPECT_EQ(visible, opacity > 0);
  }
}

TEST(HudMovieTimeOpacity, ShortFadesEmptySpansAndOverlaps) {
  // No fade still ramps over 0.01 s.
  EXPECT_NEAR(MovieTimeOpacityManipulation_t({{10, 5, 0}}).OpacityAt(9.995), 0.5, 1e-9);
  EXPECT_NEAR(MovieTimeOpacityManipulation_t({{10, 5, -2}}).OpacityAt(15.0025), 0.75, 1e-9);
  // A span of no length is never shown, and does not hide a later entry.
  const MovieTimeOpacityManipulation_t empty({{10, 0, 3}, {20, -1, 3}, {30, 2, 1}});
  EXPECT_EQ(empty.OpacityAt(10), 0);
  EXPECT_EQ(empty.OpacityAt(20), 0);
  EXPECT_EQ(empty.OpacityAt(31), 1);
  // The earlier entry of the list decides where two overlap.
  const MovieTimeOpacityManipulation_t overlap({{10, 5, 2}, {0, 100, 0}});
  EXPECT_NEAR(overlap.OpacityAt(9), 0.5, 1e-9);
  EXPECT_EQ(overlap.OpacityAt(50), 1);
  // Replacing the list takes effect at once.
  MovieTimeOpacityManipulation_t replaced({{10, 5, 1}});
  replaced.DisplayTimes({{100, 1, 1}});
  EXPECT_EQ(replaced.OpacityAt(12), 0);
  EXPECT_EQ(replaced.DisplayTimes().size(), 1u);
  EXPECT_EQ(replaced.DisplayTimes().front().start, 100);
}

TEST(HudMovieTimeOpacity, WithoutMovieTimeOrModifiersNothingChanges) {
  const MovieTimeOpacityManipulation_t title({{10, 5, 1}});
  hud::ValueDataMap_t unset;
  unset[hud::ValueDataType_t::movieTime] = hud::ValueData_t();  // present, no value
  unset[hud::ValueDataType_t::speed].Value(9.5);
  for (const hud::ValueDataMap_t& values : {hud::ValueDataMap_t(), unset}) {
    const auto [opacity, visible] = RunAt(title, values);
    EXPECT_EQ(opacity, 1.0);
    EXPECT_TRUE(visible);
  }
  hud::test::MatrixRenderer_t renderer;
  EXPECT_NO_THROW(title.Manipulate(renderer, nullptr, Rect_t(), hud::ValueData_t(), AtMovieTime(9.5)));
  // Not written with keys of its own, and not moved by the frame.
  MovieTimeOpacityManipulation_t moved({{10, 5, 1}});
  moved.UpdateForFramePositionChange(100, 100);
  EXPECT_EQ(moved.OpacityAt(12), 1);
  EXPECT_EQ(moved.JsonRepresentation()->size(), 0u);
}

TEST(HudDrawingModifiers, PassesStartFromFullOpacity) {
  hud::DrawingModifiers_t modifiers;
  modifiers.BeginManipulation();
  modifiers.OpacityMultiplier(0.5);
  modifiers.OpacityMultiplier(0.5);
  EXPECT_EQ(modifiers.CurrentOpacity(), 0.25);
  EXPECT_TRUE(modifiers.ModifiersChanged());
  EXPECT_EQ(modifiers.ModifyColor(Color_t(10, 20, 30, 255)).ARGB(), Color_t(10, 20, 30, 63).ARGB());
  modifiers.BeginManipulation();  // the same fade again: no change
  modifiers.OpacityMultiplier(0.25);
  EXPECT_FALSE(modifiers.ModifiersChanged());
  modifiers.BeginManipulation();
  EXPECT_EQ(modifiers.CurrentOpacity(), 1.0);
  EXPECT_TRUE(modifiers.ModifiersChanged());
  for (const double factor : {7.0, -1.0, std::nan("")}) modifiers.OpacityMultiplier(factor);
  EXPECT_EQ(modifiers.CurrentOpacity(), 0.0);  // kept within 0 ... 1
  // A copy goes on from where its source stands, on its own.
  hud::DrawingModifiers_t copy(modifiers);
  copy.BeginManipulation();
  EXPECT_EQ(copy.CurrentOpacity(), 1.0);
  EXPECT_EQ(modifiers.CurrentOpacity(), 0.0);
}

}  // namespace hud_movietimeopacitymanipulation_tests
