// The clip library page over a library of 5,000 clips, against a plain parse of the same
// 5,000 record files.
//
// The library: 5,000 clip records written by the tests' record maker
// (project_samples::WriteClipRecord), each in its clip folder with a 356x200 "thumb.png",
// over 5,000 small movie files in the library folder, recorded on 400 different days of two
// years; made once per process. BM_ShowAll5000 makes the page, loads its view (every record
// read, the date tree built, the All folder's items put into the grid) and draws the page
// in an 1100x700 window on the off-screen platform; the page's destruction is not timed.
// Counters: `items` shown, `thumbnails_read` (items whose picture was read: only the cells
// drawn should read theirs). The reference, in the same process: BM_PlainParse5000 reads
// and parses the same 5,000 property lists with the foundation's reader and nothing else.
// BM_LoadRecords5000 is the page's first step alone: the clip-record folder walked and every
// record made (app::RawMovieInfosAtPath).
//
// The program works in a private folder under $TMPDIR (or /tmp): the data, settings and
// library folders are set there before anything else runs.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BENCH_Sandbox.h"
#include "AK_Application.h"
#include "BASE_Utf.h"
#include "CW_ClipLibraryItem.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_QuietClipLibraryHost.h"
#include "FND_Bundle.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipRecordFiles.h"
#include "TLX_PngFixture.h"

namespace clipwrightui_libraryloadbench {

namespace fs = std::filesystem;
constexpr int kClips = 5000;

// The private folder, with the data and settings folders pointed into it before main.
const bench::Sandbox_t gSandbox("library", bench::kSandboxOffscreen);

using Host_t = cw_test::QuietClipLibraryHost_t;

// The application object and the library, made on first use.
struct Library_t {
  Library_t() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<ak::Application_t>(argc, argv);
    fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
    const fs::path library = gSandbox.root / "Library";
    fs::create_directories(library);
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
    const std::string records = base::string::ToUtf8(app::AppRawMovieInfosPath());
    tlx::test::PngFixture_t png;
    png.width = 356;
    png.height = 200;
    png.kind = tlx::test::PngFixture_t::Kind_t::rgb;
    png.samples.resize(356 * 200 * 3);
    for (size_t i = 0; i < png.samples.size(); ++i) png.samples[i] = static_cast<uint8_t>(i * 7 / 3);
    const std::vector<uint8_t> picture = png.Bytes();
    for (int i = 0; i < kClips; ++i) {
      project_samples::ClipRecordFile_t clip;
      clip.name = "KAVO" + std::to_string(10000 + i);
      clip.created = 1420070400 + 86400.0 * (i % 400) * 1.8 + 60.0 * i;
      clip.logBeside = i % 2 == 0;
      clip.thumbnailPng = picture;
      const std::string info = project_samples::WriteClipRecord(records, i + 1, clip);
      if (info.empty()) std::fprintf(stderr, "could not write record %d\n", i);
      recordFiles.push_back(info);
      std::ofstream(library / (clip.name + ".MP4")) << "movie";
    }
  }
  std::unique_ptr<ak::Application_t> application;
  std::vector<std::string> recordFiles;
};

Library_t& TheLibrary() {
  // Never destroyed: a Qt application object torn down among the static destructors after
  // main crashes inside Qt, and the private folder would be left behind.
  static Library_t& library = *new Library_t;
  return library;
}

void BM_PlainParse5000(benchmark::State& state) {
  const Library_t& library = TheLibrary();
  for (auto _ : state) {
    size_t parsed = 0;
    for (const std::string& file : library.recordFiles) parsed += fnd::ReadPropertyListFile(file) ? 1 : 0;
    if (parsed != library.recordFiles.size()) state.SkipWithError("a record file did not parse");
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["records"] = static_cast<double>(library.recordFiles.size());
}
BENCHMARK(BM_PlainParse5000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The records alone, as the page reads them: found under the clip-record folder and made
// into clip records.
void BM_LoadRecords5000(benchmark::State& state) {
  TheLibrary();
  size_t count = 0;
  for (auto _ : state) count = app::RawMovieInfosAtPath(app::AppRawMovieInfosPath()).size();
  state.counters["records"] = static_cast<double>(count);
}
BENCHMARK(BM_LoadRecords5000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ShowAll5000(benchmark::State& state) {
  TheLibrary();
  Host_t host;
  size_t items = 0;
  size_t thumbnails = 0;
  for (auto _ : state) {
    auto page = std::make_unique<ClipLibraryViewController>(&host);
    page->loadView();
    QWidget* view = page->view();
    view->resize(1100, 700);
    view->show();
    QApplication::processEvents();
    view->grab();
    state.PauseTiming();
    items = page->clipItems().size();
    thumbnails = 0;
    for (const auto& item : page->clipItems()) thumbnails += item->thumbnailRead() ? 1 : 0;
    page.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["thumbnails_read"] = static_cast<double>(thumbnails);
}
BENCHMARK(BM_ShowAll5000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace clipwrightui_libraryloadbench
