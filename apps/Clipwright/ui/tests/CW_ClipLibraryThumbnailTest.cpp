#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BASE_Utf.h"
#include "CW_ClipLibraryItem.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_QuietClipLibraryHost.h"
#include "FND_UserDefaults.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipRecordFiles.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_Application.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"

namespace cw_clip_library_thumbnail_test {

namespace fs = std::filesystem;

using Host_t = cw_test::QuietClipLibraryHost_t;

// A library of many clips in a small window: only the cells on screen read their pictures,
// and a cell scrolled into view reads its own when it is drawn.
TEST(ClipLibraryThumbnails, OnlyTheCellsOnScreenReadTheirPictures) {
  tlx::test::TempFolder_t folder("library-thumbnails");
  const fs::path library = folder.Path() / "Library";
  fs::create_directories(library);
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
  const std::string records = base::string::ToUtf8(app::AppRawMovieInfosPath());
  fs::remove_all(records);

  tlx::test::PngFixture_t png;
  // Pictures under 200 high are made again from the movie: these are as the import saves them.
  png.width = 356;
  png.height = 200;
  png.kind = tlx::test::PngFixture_t::Kind_t::rgb;
  png.samples.assign(356 * 200 * 3, 0x80);
  constexpr int kClips = 120;
  for (int i = 0; i < kClips; ++i) {
    project_samples::ClipRecordFile_t clip;
    clip.name = "clip" + std::to_string(i);
    clip.created = 1425556800 + 86400.0 * (i % 30);
    clip.thumbnailPng = png.Bytes();
    ASSERT_FALSE(project_samples::WriteClipRecord(records, i + 1, clip).empty());
    std::ofstream(library / (clip.name + ".MP4")) << "movie";
  }

  {
    Host_t host;
    ClipLibraryViewController page(&host);
    page.loadView();
    QWidget* view = page.view();
    view->resize(800, 500);
    view->show();
    QApplication::processEvents();
    ASSERT_EQ(page.clipItems().size(), static_cast<size_t>(kClips));
    view->grab();
    QApplication::processEvents();
    size_t read = 0;
    for (const auto& item : page.clipItems()) read += item->thumbnailRead() ? 1 : 0;
    EXPECT_GT(read, 0u);
    EXPECT_LT(read, 40u);
    // The pictures read are real ones.
    for (const auto& item : page.clipItems()) {
      if (item->thumbnailRead()) {
        ASSERT_TRUE(item->thumbnail());
        break;
      }
    }
    // Asking an item not drawn reads its picture then.
    const auto& last = page.clipItems().back();
    EXPECT_FALSE(last->thumbnailRead());
    EXPECT_TRUE(last->thumbnail());
    EXPECT_TRUE(last->thumbnailRead());
  }
  fs::remove_all(records);
  fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
}

}  // namespace cw_clip_library_thumbnail_test
