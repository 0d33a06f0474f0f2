#include "GDB_ImageBroadcaster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GDB_WaypointImages.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "GdbWaypointImagesTest.h"

namespace {

using gdb::Symbol_t;

// Everything that goes through the user's own custom-symbol folder is in this one test, so
// that no other test sees its files.
TEST(GdbImageBroadcaster, ListsPerThreadAreKeptUntilAClear) {
  gdb::ImageBroadcaster_t* broadcaster = gdb::ImageBroadcaster();
  ASSERT_EQ(broadcaster, gdb::ImageBroadcaster());
  broadcaster->ResetWaypointImageList();

  auto first = broadcaster->GetWaypointImageList();
  auto second = broadcaster->GetWaypointImageList();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get());

  glo::SmartPtr_t<gdb::WaypointImages_t> other;
  unsigned long otherCount = 0;
  std::thread([&] {
    other = broadcaster->GetWaypointImageList();
    otherCount = other->Count();
  }).join();
  EXPECT_NE(other.Get(), first.Get());
  EXPECT_EQ(otherCount, first->Count());
  other = nullptr;

  // A list that a caller holds stays valid after a reset; the next request builds anew.
  broadcaster->ResetWaypointImageList();
  auto fresh = broadcaster->GetWaypointImageList();
  EXPECT_NE(fresh.Get(), first.Get());
  EXPECT_EQ(first->SymbolToImageIndex(Symbol_t(100)), 100u);
  EXPECT_TRUE(first->ImageItem(Symbol_t(100)));

  // Swapping on a thread that never asked for its list: the list is built, the files are
  // swapped, and every thread's next list sees the new numbers.
  const std::filesystem::path folder(base::string::ToUtf8(fresh->CustomSymbolPath()));
  const std::filesystem::path seven = folder / "7.png";
  const auto png = gdb_test::SymbolPng(4, 4, 0xFF00FF00u);
  {
    std::FILE* file = std::fopen(seven.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
  }
  broadcaster->ResetWaypointImageList();
  std::thread([&] { broadcaster->ChangeWaypointImageListSymbol(Symbol_t(503), Symbol_t(507)); }).join();
  auto swapped = broadcaster->GetWaypointImageList();
  EXPECT_TRUE(swapped->CustomSymbolExists(Symbol_t(503)));
  EXPECT_FALSE(swapped->CustomSymbolExists(Symbol_t(507)));
  EXPECT_TRUE(std::filesystem::exists(folder / "3.png"));
  std::filesystem::remove(folder / "3.png");
  std::filesystem::remove(seven);
  broadcaster->ResetWaypointImageList();
}

TEST(GdbImageBroadcaster, DirectionAndFolderListsLoadOnDemand) {
  gdb::ImageBroadcaster_t* broadcaster = gdb::ImageBroadcaster();
  const gdb::DirectionImages_t& directions = broadcaster->GetDirectionImageList();
  const gdb::FolderImageList_t& folders = broadcaster->GetFolderImageList();
  EXPECT_EQ(&directions, &broadcaster->GetDirectionImageList());
  EXPECT_EQ(directions.Count(), 14u);
  EXPECT_EQ(folders.Count(), 17u);
  EXPECT_EQ(directions.GetImage(13)->Width(), 16);
  EXPECT_EQ(folders.GetImage(16)->Height(), 16);
  EXPECT_THROW(folders.GetImage(17), base::except::OutOfRange_t);
  EXPECT_THROW(directions.GetImage(14), base::except::OutOfRange_t);

  const gdb::FolderImageList_t* otherThreads = nullptr;
  std::thread([&] { otherThreads = &broadcaster->GetFolderImageList(); }).join();
  EXPECT_NE(otherThreads, &folders);
}

TEST(GdbImageBroadcaster, MissingResourceIsAnInvalidImageWhenAskedFor) {
  const gdi::ImageList_t missing(L"no_such_image_", L"", 2, L"tiff");
  EXPECT_THROW(missing.GetImage(0), gdi::InvalidImage_t);
}

}  // namespace
