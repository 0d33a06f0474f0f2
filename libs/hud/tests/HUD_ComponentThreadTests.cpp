// Gauges are drawn on several threads at once (the window, thumbnails, export), each into
// its own bitmap with copies of the components. A copy holds copies of its source's
// manipulations, while a title's fade may be given new times from another thread as its
// component draws, so nothing a drawing pass reads there may change unguarded. Runs under
// ThreadSanitizer with the other threading tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_MovieTimeOpacityManipulation.h"
#include "HUD_TestComponents.h"
#include "HUD_TextComponent.h"
#include "HUD_TransformManipulation.h"

namespace hud_component_thread_tests {

using base::graphics::Color_t;
using base::graphics::Rect_t;
using hud::test::BoxComponent_t;
using Opacity_t = hud::MovieTimeOpacityManipulation_t;

class HudComponentThreads : public testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }
};

hud::ValueDataMap_t Frame(double movieTime, double value) {
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::movieTime].Value(movieTime);
  hud::ValueData_t& own = values[hud::ValueDataType_t::generic];
  own.Value(value);
  own.maximum = 10;
  return values;
}

TEST_F(HudComponentThreads, TwoCopiesDrawAtOnce) {
  // A bar turned upright by its value, fading with the movie time.
  std::wstringstream errors;
  BoxComponent_t source(Rect_t(10, 18, 20, 4), true);
  source.ValueDataType(hud::ValueDataType_t::generic);
  source.Color(Color_t(0, 0, 255, 255));
  auto opacity = std::make_shared<Opacity_t>(Opacity_t::DisplayTimes_t{{10, 5, 1}});
  source.Manipulations({std::make_shared<hud::TransformManipulation_t>(
                            hud::test::ParseJson(R"({"type": "dynamicRotate", "maxAngle": 90,
                                                     "pivotPointX": 20, "pivotPointY": 20})"),
                            errors),
                        opacity});
  ASSERT_EQ(errors.str(), L"");
  std::unique_ptr<hud::Component_t> copy = source.CloneComponent();
  ASSERT_NE(copy->Manipulations().back(), source.Manipulations().back());

  // The source at half opacity and lying flat, the copy opaque and upright.
  source.ValueDataMap(Frame(9.5, 0));
  copy->ValueDataMap(Frame(12, 10));
  constexpr int cDraws = 60;
  std::atomic<int> wrong{0};
  std::atomic<bool> stop{false};
  const auto draw = [&wrong](const hud::Component_t& component, int x, int y, uint32_t expected) {
    for (int i = 0; i < cDraws; ++i) {
      auto bitmap = hud::GraphicsFactory().CreateBitmap(40, 40);
      {
        auto render = bitmap->RenderLock();
        component.Draw(render->Renderer(), component.Frame());
      }
      auto pixels = bitmap->PixelLock();
      if (static_cast<uint32_t>(pixels->ColorAt(x, y).ARGB()) != expected) ++wrong;
      if (pixels->ColorAt(20, 20).a == 0) ++wrong;  // the pivot is always covered
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(draw, std::cref(source), 12, 20, 0x7F00007Fu);
  threads.emplace_back(draw, std::cref(*copy), 20, 12, 0xFF0000FFu);
  // Meanwhile the source's times are set again (to the same span).
  threads.emplace_back([&] {
    while (!stop) opacity->DisplayTimes({{10, 5, 1}});
  });
  threads[0].join();
  threads[1].join();
  stop = true;
  threads[2].join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(HudComponentThreads, TextCopiesSharingTheirModifiersDrawAtOnce) {
  // A title and its copy for export fade together through one modifiers object, while each
  // is drawn at its own movie time on its own thread: neither may draw with the other's
  // opacity.
  hud::TextComponent_t source(Rect_t(), base::graphics::Point_t(30, 20),
                              base::graphics::HorizontalAlignment_t::center);
  source.FontSize(30);
  source.TextValue(L"HI");
  source.Color(Color_t(0, 0, 255, 255));
  source.Manipulations({std::make_shared<Opacity_t>(Opacity_t::DisplayTimes_t{{10, 5, 1}})});
  const std::unique_ptr<hud::Component_t> copy = source.CloneComponent();
  ASSERT_EQ(copy->DrawingModifiers(), source.DrawingModifiers());
  source.ValueDataMap(Frame(9.5, 0));  // half faded in
  copy->ValueDataMap(Frame(12, 0));    // fully shown

  constexpr int cDraws = 40;
  std::atomic<int> wrong{0};
  const auto draw = [&wrong](const hud::Component_t& component, int expectedAlpha) {
    for (int i = 0; i < cDraws; ++i) {
      auto bitmap = hud::GraphicsFactory().CreateBitmap(60, 40);
      {
        auto render = bitmap->RenderLock();
        component.Draw(render->Renderer(), component.Frame());
      }
      auto pixels = bitmap->PixelLock();
      int alpha = 0;
      for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) alpha = std::max<int>(alpha, pixels->ColorAt(x, y).a);
      }
      if (alpha != expectedAlpha) ++wrong;
    }
  };
  std::thread other(draw, std::cref(*copy), 255);
  draw(source, 127);
  other.join();
  EXPECT_EQ(wrong, 0);
  // The modifiers hold the opacity of whichever pass ended last.
  const double last = std::dynamic_pointer_cast<hud::DrawingModifiers_t>(source.DrawingModifiers())->CurrentOpacity();
  EXPECT_TRUE(last == 0.5 || last == 1.0) << last;
}

TEST_F(HudComponentThreads, SharedModifiersAreWrittenUnderTheirLock) {
  // Components that share one modifiers object across threads fade together; their passes
  // must not race on its numbers.
  auto modifiers = std::make_shared<hud::DrawingModifiers_t>();
  const Opacity_t title({{10, 5, 1}});
  const hud::ValueDataMap_t values = Frame(9.5, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      hud::test::MatrixRenderer_t renderer;
      for (int i = 0; i < 500; ++i) {
        modifiers->BeginManipulation();
        title.Manipulate(renderer, modifiers, Rect_t(), hud::ValueData_t(), values);
        const uint8_t alpha = modifiers->ModifyColor(Color_t(0, 0, 0, 255)).a;
        EXPECT_LE(alpha, 255);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(modifiers->CurrentOpacity(), 0.5);
}

}  // namespace hud_component_thread_tests
