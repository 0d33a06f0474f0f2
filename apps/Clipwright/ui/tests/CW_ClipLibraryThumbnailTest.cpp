#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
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

constexpr int kClips = 120;

// A library of 120 clips with pictures, in the test's folder.
void WriteLibrary(const fs::path& root) {
  const fs::path library = root / "Library";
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
  for (int i = 0; i < kClips; ++i) {
    project_samples::ClipRecordFile_t clip;
    clip.name = "clip" + std::to_string(i);
    clip.created = 1425556800 + 86400.0 * (i % 30);
    clip.thumbnailPng = png.Bytes();
    ASSERT_FALSE(project_samples::WriteClipRecord(records, i + 1, clip).empty());
    std::ofstream(library / (clip.name + ".MP4")) << "movie";
  }
}

// A library of many clips in a small window: only the cells on screen read their pictures,
// and a cell scrolled into view reads its own when it is drawn.
TEST(ClipLibraryThumbnails, OnlyTheCellsOnScreenReadTheirPictures) {
  tlx::test::TempFolder_t folder("library-thumbnails");
  WriteLibrary(folder.Path());
  const std::string records = base::string::ToUtf8(app::AppRawMovieInfosPath());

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

// The grid has cells only for the clips in view: scrolling to the end shows the last clips
// in reused cells (each cell showing the clip of its frame, its picture read when drawn),
// and the selection stays with the clips, not with the cells.
TEST(ClipLibraryThumbnails, ScrollingShowsTheClipsInViewAndKeepsTheSelection) {
  tlx::test::TempFolder_t folder("library-scrolling");
  WriteLibrary(folder.Path());
  const std::string records = base::string::ToUtf8(app::AppRawMovieInfosPath());
  {
    Host_t host;
    ClipLibraryViewController page(&host);
    page.loadView();
    QWidget* view = page.view();
    view->resize(800, 500);
    view->show();
    QApplication::processEvents();
    ASSERT_EQ(page.clipItems().size(), static_cast<size_t>(kClips));
    const QList<QScrollArea*> scrolls = view->findChildren<QScrollArea*>();
    ASSERT_EQ(scrolls.size(), 1);
    QScrollArea* scroll = scrolls.front();
    ClipLibraryCollectionView& grid = *page.clipCollectionView();

    // The cells with clips, each the clip of its index, and every clip in view has one.
    auto cellsShown = [&] {
      std::set<size_t> shown;
      const QRect visible(QPoint(0, scroll->verticalScrollBar()->value()), scroll->viewport()->size());
      for (size_t i = 0; i < grid.count(); ++i) {
        QWidget* cell = grid.itemAtIndex(i)->view();
        const ak::Rect_t frame = grid.frameForItemAtIndex(i);
        const QRect area(int(frame.origin.x), grid.view()->height() - int(frame.origin.y + frame.size.height),
                         int(frame.size.width), int(frame.size.height));
        if (visible.intersects(area)) { EXPECT_NE(cell, nullptr) << i; }
        if (!cell) continue;
        EXPECT_EQ(grid.representedObjectForView(cell), page.clipItems()[i].get()) << i;
        EXPECT_EQ(cell->geometry(), area) << i;
        shown.insert(i);
      }
      return shown;
    };
    const std::set<size_t> atTop = cellsShown();
    ASSERT_FALSE(atTop.empty());
    EXPECT_EQ(*atTop.begin(), 0u);
    EXPECT_LT(atTop.size(), 40u);
    const size_t cellWidgets = grid.view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();

    grid.setSelectionIndexes({2, static_cast<size_t>(kClips - 1)});
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const std::set<size_t> atEnd = cellsShown();
    ASSERT_FALSE(atEnd.empty());
    EXPECT_EQ(*atEnd.rbegin(), static_cast<size_t>(kClips - 1));
    EXPECT_EQ(atEnd.count(0), 0u);
    EXPECT_EQ(grid.itemAtIndex(2)->view(), nullptr);
    EXPECT_EQ(grid.selectionIndexes(), (std::set<size_t>{2, static_cast<size_t>(kClips - 1)}));
    // The cells were reused: about as many widgets as before.
    EXPECT_LE(grid.view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), cellWidgets + 8);

    // The last clip's cell draws it, reading its picture; the clips between the two ends
    // were never drawn.
    view->grab();
    EXPECT_TRUE(page.clipItems().back()->thumbnailRead());
    EXPECT_FALSE(page.clipItems()[kClips / 2]->thumbnailRead());
  }
  fs::remove_all(records);
  fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
}

}  // namespace cw_clip_library_thumbnail_test
