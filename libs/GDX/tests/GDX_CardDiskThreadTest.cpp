// Several threads reading one card product: each thread gets its own disk of the card
// image, a thread asking again gets the same one.
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "Card/GDX_CardCacheFiles.h"
#include "Card/GDX_CardInstallations.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "GDX_CardTestSupport.h"
#include "MPL_MapsDatabase.h"
#include "TLX_TestFolder.h"

namespace gdx_card_disk_thread_test {

// Puts one product over a four-file-slot-free card image and lets four threads use it at the same
// moment. The threads write their results into array slots of their own index, so they need no
// lock among themselves. The comparisons run on the main thread after the joins.
TEST(GdxCardDiskThreads, EachThreadOpensItsOwnDisk) {
  tlx::test::TempFolder_t folder("gdx_card_threads_");
  gdx_card_test::WriteCardImage((folder.Path() / "card.img").string(), {"00000100.TRE", "00000100.RGN"});
  const std::wstring image = folder.PathOf("card.img");
  gdx::Card::Product_t product(0xC0000601, tdb::eLocalFileSystem, image);
  product.Read(gdx::Card::CardCacheFilename(folder.PathOf(""), 0xC0000601, L".card"));
  gdx_card_test::Describe(product, 0xC0000601, image);

  constexpr std::size_t kThreads = 4;
  std::array<const dsk::Disk_t*, kThreads> first{}, second{};
  std::array<std::size_t, kThreads> files{};
  std::array<std::thread, kThreads> threads;
  for (std::size_t i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    threads[i] = std::thread([&, i] {
      glo::AutoPtr<thr::CancelRequested_t> cancel;
      const glo::SmartPtr_t<dsk::Disk_t> disk = product.Disk(cancel);
      first[i] = disk.Get();
      second[i] = product.Disk(cancel).Get();
      files[i] = product.MapDatabase(0x100, cancel)->FindAllFiles().size();
      // FileExists adds 10 when it is true, so one number checks two things: three files of map
      // 0x100 plus a found RGN give 13.
      files[i] += 10 * disk->GetPartition(0)->RootDirectory().FileExists(L"00000100.RGN");
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < kThreads; ++i) {
    EXPECT_EQ(first[i], second[i]);
    EXPECT_EQ(files[i], 3u + 10u);
    // Pairing with lower indices compares two threads once, six pairs for four threads.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]);
  }
}

}  // namespace gdx_card_disk_thread_test
