// The camera FIT transfer of a 10-hour activity (activity_36000 of
// tools/fit/make_fit_fixtures.py, 36,000 one-second records) against a plain copy of the
// same bytes plus one read of the file, timed in the same iteration.
//
// BM_FitTransfer: a camera whose "FIT" folder holds the activity connects; the FIT match
// sheet (its manager made over the empty FIT folder beforehand, untimed, as at start-up)
// and ClipImportRun::importFITWithDevice copy the file through a temporary name into
// "FIT/<unit id>/", flush it, rename it and index it ("fitmeta.kfm" written through a
// temporary file). The FIT folder is emptied (untimed) before each iteration. The
// references, in the same iteration and onto the same volume: a plain 1 MiB read and write
// loop of the file (also flushed with one fsync, as a second figure) and one read of it by
// fitex::ReadFitFiles_t::ReadTrackFromRecordFitFile. Counters: ratio = transfer / (plain
// copy + read), the goal at most 1.2; ratio_flushed = transfer / (flushed copy + read).
//
// The program works in a private folder under $TMPDIR (or /tmp): the data, settings and
// library folders are set there before anything else runs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BENCH_Sandbox.h"
#include "BASE_Utf.h"
#include "BENCH_FitSupport.h"
#include "CW_ApplicationTermination.h"
#include "CW_CameraVolumes.h"
#include "CW_ClipImportRun.h"
#include "CW_Device.h"
#include "CW_FitMatchSheetController.h"
#include "FITEX_ReadFitFiles.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "TY_IndeterminateProgressSheetController.h"

namespace clipwrightcore_fittransferbench {

namespace fs = std::filesystem;
constexpr char kUnitId[] = "3900000001";

// The private folder, with the data and settings folders pointed into it before main.
const bench::Sandbox_t gSandbox("fit");

struct Page_t : ImportPageIntf_t {
  void showMessageState(const std::wstring&) override {}
  void showProgressState() override {}
  void setProgressBar(bool, bool, double) override {}
  void setProgressStatusText(const std::wstring&) override {}
  void setProgressCountText(const std::wstring&) override {}
  void setRemoveButtonHidden(bool) override {}
  void setCancelButtonEnabled(bool) override {}
  void setCancelButtonTitle(const std::wstring&) override {}
  uint64_t byteSizeAvailableInLibrary() override { return UINT64_MAX / 2; }
  void didCancel() override {}
  void setAppIsModal(bool) override {}
  void beginSheet(const std::shared_ptr<ak::Alert_t>&, std::function<void(long)>) override {}
};

struct AppDelegate_t : AppDelegateTermination {
  void addApplicationTerminateDelegate(ApplicationTerminationDelegate*) override {}
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate*) override {}
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate*) override {}
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The camera with the activity in its FIT folder, made once.
const fs::path& Camera() {
  static const fs::path camera = [] {
    const fs::path root = gSandbox.root / "CAM";
    cw_camera_volumes::WriteText(root / "Talvex" / "TalvexDevice.xml",
                                 cw_camera_volumes::Description(cw_camera_volumes::UsualDataTypes(), "KAVO Veltra", kUnitId));
    fs::create_directories(root / "FIT");
    fs::copy_file(bench_fit::Activity36kPath(), root / "FIT" / "ACTIVITY.fit", fs::copy_options::overwrite_existing);
    return root;
  }();
  return camera;
}

// A plain 1 MiB read and write loop, optionally flushed at the end.
double PlainCopySeconds(const fs::path& from, const fs::path& to, bool flush) {
  std::vector<char> buffer(1 << 20);
  const auto start = std::chrono::steady_clock::now();
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("the plain copy cannot open its files");
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got <= 0 || ::write(out, buffer.data(), static_cast<size_t>(got)) != got) break;
  }
  if (flush) ::fsync(out);
  ::close(out);
  ::close(in);
  const double seconds = Seconds(start);
  fs::remove(to);
  return seconds;
}

double ReadSeconds(const fs::path& file) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<gdb::Track_t> track =
      fitex::ReadFitFiles_t().ReadTrackFromRecordFitFile(base::string::FromUtf8(file.string()));
  benchmark::DoNotOptimize(track.get());
  const double seconds = Seconds(start);
  if (!track) throw std::runtime_error("the activity could not be read");
  return seconds;
}

void BM_FitTransfer(benchmark::State& state) {
  const fs::path& camera = Camera();
  const fs::path source = camera / "FIT" / "ACTIVITY.fit";
  const fs::path fitFolder = base::string::ToUtf8(app::AppFITPath());
  const fs::path copied = fitFolder / kUnitId / "ACTIVITY.fit";
  const fs::path plainCopy = gSandbox.root / "data" / "plain-copy.fit";
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Integer(cFitMetaAppVersion), cFitMetaAppVersionKey);
  Page_t page;
  AppDelegate_t appDelegate;
  double transferSeconds = 0, copySeconds = 0, flushedSeconds = 0, readSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ignored;
    fs::remove_all(fitFolder, ignored);
    fs::create_directories(fitFolder);
    FitMatchSheetController sheet(std::unique_ptr<IndeterminateProgressSheetIntf_t>{});
    sheet.startupModalForWindow(nullptr);  // makes the manager over the empty folder
    app::SetFitMatchSheetController(&sheet);
    ClipImportRun run(page, appDelegate);
    run.setDevice(std::make_shared<Device>(camera.string()));
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    run.importFITWithDevice();
    transferSeconds += Seconds(start);

    state.PauseTiming();
    app::SetFitMatchSheetController(nullptr);
    if (!fs::exists(copied) || !fs::exists(fitFolder / "fitmeta.kfm")) {
      state.SkipWithError("the activity was not copied and indexed");
      break;
    }
    copySeconds += PlainCopySeconds(source, plainCopy, false);
    flushedSeconds += PlainCopySeconds(source, plainCopy, true);
    readSeconds += ReadSeconds(source);
    state.ResumeTiming();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["transfer_ms"] = 1000 * transferSeconds / iterations;
  state.counters["copy_ms"] = 1000 * copySeconds / iterations;
  state.counters["copy_flushed_ms"] = 1000 * flushedSeconds / iterations;
  state.counters["read_ms"] = 1000 * readSeconds / iterations;
  state.counters["ratio"] = transferSeconds / (copySeconds + readSeconds);
  state.counters["ratio_flushed"] = transferSeconds / (flushedSeconds + readSeconds);
}

BENCHMARK(BM_FitTransfer)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->UseRealTime();

}  // namespace clipwrightcore_fittransferbench
