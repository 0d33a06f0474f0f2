// The process-wide font cache used from several threads at once (also run under
// ThreadSanitizer): every thread gets the one shared font per name and size.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "GDI_Font.h"

namespace gdi_font_threads_test {

TEST(GdiFontThreads, FourThreadsShareTheCachedFonts) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  const double sizes[] = {8, 9, 10, 11, 12};
  std::vector<std::vector<const gdi::Font_t*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (const double size : sizes) {
          glo::SmartPtr_t<gdi::Font_t> font =
              gdi::FontCache().CreateOrRetrieveFont(gdi::FontDescription_t(L"DejaVu Sans", size + 100 * (round % 2)));
          if (round < 2) seen[t].push_back(font.Get());
          glo::SmartPtr_t<gdi::Font_t> copy = font;  // references taken and dropped on every thread
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
}

}  // namespace gdi_font_threads_test
