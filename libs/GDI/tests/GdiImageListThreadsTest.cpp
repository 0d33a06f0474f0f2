// The shared image lists across threads: readers of a dynamic list while another thread
// adds to it, and one trail icon asked for by several threads at once. Run under
// ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_DynamicImageList.h"
#include "GDI_TrailImageList.h"

namespace gdi_image_list_threads_test {

constexpr int gcReaders = 4;
// Also used as an offset for a missing index: the last item is 199, so count + 200 is out of range
// whatever the count.
constexpr unsigned long gcImages = 200;

TEST(GdiImageListThreads, ReadersSeeWholeItemsWhileAnotherThreadAdds) {
  gdi::DynamicImageList_t list;
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < gcReaders; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        // The list may grow right after this, but it never shrinks here, so each index below the
        // count stays valid through the loop.
        const unsigned long count = list.Count();
        for (unsigned long i = 0; i < count; ++i) {
          const glo::SmartPtr_t<gdi::DynamicImageListItem_t> item = list.ImageItem(i);
          // Item i, once counted, is there whole: i + 1 pixels wide.
          ASSERT_TRUE(item);
          EXPECT_EQ(item->Image().Width(), static_cast<int>(i + 1));
        }
        EXPECT_FALSE(list.ImageItem(count + gcImages));
      }
    });
  }
  std::thread writer([&] {
    const gdi::Size_t maximum(150, 150);
    for (unsigned long i = 0; i < gcImages; ++i) {
      glo::AutoPtr<gdi::CoreGraphicsImage_t> image(
          new gdi::CoreGraphicsImage_t(cg::Image_t(static_cast<int>(i + 1), 1)));
      // Widths up to 150 fit the maximum and are stored unchanged. From i = 150 the image is 151
      // wide and would be shrunk, so no maximum is passed and the width stays i + 1 for the
      // readers' check.
      EXPECT_EQ(list.Add(image, i < 150 ? &maximum : nullptr), i);
    }
  });
  writer.join();
  // Set only after the writer has ended, so the readers can keep going through the whole of the
  // adding.
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(list.Count(), gcImages);
  EXPECT_EQ(list.ImageItem(gcImages - 1)->Image().Width(), static_cast<int>(gcImages));
}

TEST(GdiImageListThreads, OneTrailIconAskedForByManyThreadsIsFetchedOnce) {
  cg::Image_t icon(3, 3);
  bin::stringstream png;
  gdi::CoreGraphicsImage_t(std::move(icon)).ImageToPngStream(png, false);
  const std::string text = png.str();
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  // The search may run on any of the four threads, so the counter is atomic; the bytes are only
  // read.
  std::atomic<int> fetches{0};
  map::SetTrailIconSearch([&](uint32_t, uint32_t, std::vector<uint8_t>& out) {
    fetches.fetch_add(1);
    out = bytes;
    return true;
  });
  map::TrailImageList_t list;
  std::vector<std::thread> threads;
  for (int t = 0; t < gcReaders; ++t) {
    threads.emplace_back([&] {
      for (uint32_t icon = 0; icon < 20; ++icon) {
        // HasImage does the fetching; ImageItem requires an icon that is already cached, so the
        // order matters.
        EXPECT_TRUE(list.HasImage(1, icon));
        EXPECT_EQ(list.ImageItem(1, icon).Width(), 3);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The search refers to locals of this test and must be removed before they go.
  map::SetTrailIconSearch(nullptr);
  // Four threads ask for 20 icons each, 80 requests in all, yet each icon is fetched once.
  EXPECT_EQ(fetches.load(), 20);
}

}  // namespace gdi_image_list_threads_test
