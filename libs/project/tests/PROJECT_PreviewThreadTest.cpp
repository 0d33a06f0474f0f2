// Clip previews drawn on the task pool at the same time, while the main thread draws the
// strip's own items: every clip gets its item, and items of equal clips are equal pixel
// for pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FND_RunLoop.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ClipPreviewImage.h"
#include "PROJECT_ProjectInfoIntf.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_TestFolder.h"

namespace project_preview_thread_tests {

namespace fs = std::filesystem;

// Starts the preview of eight clips that share one movie record, one picture and one duration,
// then compares the results byte by byte with the first. Project_t is a minimal project that gives
// the clips a root folder and ignores time range calls. The input files must be written before the
// clips are made, and the results arrive only while the test turns the main run loop.
class Project_t : public ProjectInfoIntf_t {
 public:
  explicit Project_t(std::wstring root) : root(std::move(root)) {}
  void validateClipTimeRangesIfNeeded() override {}
  void invalidateClipTimeRanges() override {}
  std::wstring rootPath() const override { return root; }
  std::wstring root;
};

// Copies character by character without converting the encoding, so both helpers suit only ASCII
// paths.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(ClipPreviewThreads, PreviewsDrawnTogetherOffTheMainThread) {
  tlx::test::TempFolder_t folder{"project_preview_threads_"};
  auto project = std::make_shared<Project_t>(Wide(folder.Path().string()) + L"/");
  // A record with a linked log, so that the badge is drawn as well.
  const std::wstring recordPath = app::AppRawMovieInfosPath() + L"threads/movie.plist";
  fs::create_directories(fs::path(Narrow(recordPath)).parent_path());
  fnd::PlistDictionary_t record;
  record["Name"] = fnd::PlistValue_t::String("threads");
  record["GpsFilePath"] = fnd::PlistValue_t::String("track.gpx");
  ASSERT_TRUE(fnd::WritePropertyListFile(Narrow(recordPath), fnd::PlistValue_t::Dictionary(record),
                                         fnd::PlistFormat_t::kXml));
  auto info = RawMovieInfo::initWithInfoFile(recordPath);
  ASSERT_TRUE(info);

  cg::Image_t picture(64, 36);
  // The largest values are 63 * 4 = 252 and 35 * 7 = 245, so neither channel wraps, and
  // neighbouring pixels differ, which makes a misplaced row or column visible.
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 64; ++x) picture.Row(y)[x] = cg::PackPixel({uint8_t(x * 4), uint8_t(y * 7), 90, 255});
  const std::vector<uint8_t> png = cg::EncodePNG(picture);

  constexpr int kClips = 8;
  std::vector<std::shared_ptr<ClipInfo>> clips;
  for (int i = 0; i < kClips; ++i) {
    const std::string name = project_test::PreviewName(i);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // clip is created.
    std::ofstream(folder.Path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    fnd::PlistDictionary_t d;
    d["MovieId"] = fnd::PlistValue_t::String("threads");
    d["PreviewFilename"] = fnd::PlistValue_t::String(name);
    d["TrimmedDuration"] = fnd::PlistValue_t::Dictionary(
        {{"TimeValue", fnd::PlistValue_t::Integer(65)}, {"TimeScale", fnd::PlistValue_t::Integer(1)}});
    // Hands over the record already loaded, so that the clips share one object; MovieId matches
    // the folder name in recordPath.
    auto clip = ClipInfo::initWithDictionary(d, project, false, {{recordPath, info}});
    ASSERT_TRUE(clip);
    clips.push_back(clip);
  }
  // Sized up front so that each callback fills its own slot, in whatever order the previews
  // finish.
  std::vector<std::shared_ptr<ClipPreviewImage>> items(kClips);
  int delivered = 0;
  for (int i = 0; i < kClips; ++i) {
    // The index is captured by value because it changes with the loop; items and delivered are
    // captured by reference. The counter is a plain int, so callbacks must run on this thread,
    // from RunOnce below.
    clips[i]->previewImageAsync([&, i](std::shared_ptr<ClipPreviewImage> item) {
      items[i] = std::move(item);
      ++delivered;
    });
  }
  // The strip's own items are drawn on the main thread meanwhile.
  auto hint = ClipPreviewImage::initDragTargetImage();
  auto filler = ClipPreviewImage::initEmptyFillerImage();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Each pass gives RunOnce a limit 20 ms ahead, so the 60 s deadline is checked again even when
  // nothing arrives.
  while (delivered < kClips && std::chrono::steady_clock::now() < deadline) {
    fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(20));
  }
  ASSERT_EQ(delivered, kClips);
  ASSERT_TRUE(hint && filler);
  const cg::Image_t& first = *items[0]->imageRepresentation();
  for (int i = 1; i < kClips; ++i) {
    ASSERT_TRUE(items[i]);
    const cg::Image_t& other = *items[i]->imageRepresentation();
    // Equal heights keep other.Row(y) in range below.
    ASSERT_EQ(other.Height(), first.Height());
    for (int y = 0; y < first.Height(); ++y) {
      // Compares four bytes per pixel row by row, leaving out any padding between rows.
      ASSERT_EQ(std::memcmp(first.Row(y), other.Row(y), size_t(first.Width()) * 4), 0) << "clip " << i << " row " << y;
    }
  }
}

}  // namespace project_preview_thread_tests
