#include "HUD_OverlaySequence.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "BASE_ChkPtr.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_GraphPoints.h"
#include "HUD_WidgetDock.h"
#include "MEASUREMENT_Units.h"

namespace hud {

namespace hud_overlaysequence {

// Each drawing thread holds a bitmap of the export size and its own copies of the docks
// (about 8 MB a thread at 1920x1080, more while a frame is encoded), so the count is
// bounded even on machines with many cores.
constexpr unsigned cMaxAutomaticThreads = 6;

// Everything one frame needs, taken from the data source on the exporting thread.
struct Job_t {
  Job_t(uint64_t number, std::wstring path, double progress, ValueDataMap_t values, bool showGauges,
        std::shared_ptr<GraphPointsFactoryIntf_t> graphFactory, const measurement::UnitsIntf_t* units,
        base::memory::chk_unique_ptr<graphics::WriterIntf_t> writer)
      : number(number),
        path(std::move(path)),
        progress(progress),
        values(std::move(values)),
        showGauges(showGauges),
        graphFactory(std::move(graphFactory)),
        units(units),
        writer(std::move(writer)) {}

  uint64_t number;
  std::wstring path;
  double progress;
  ValueDataMap_t values;
  bool showGauges;
  std::shared_ptr<GraphPointsFactoryIntf_t> graphFactory;
  const measurement::UnitsIntf_t* units;
  base::memory::chk_unique_ptr<graphics::WriterIntf_t> writer;
};

// One thread's docks and bitmap: hands a frame's data to the docks, clears the bitmap,
// draws and writes it.
struct Drawer_t {
  std::unique_ptr<WidgetDock_t> gauges;
  std::unique_ptr<WidgetDock_t> titles;
  std::unique_ptr<graphics::BitmapIntf_t> bitmap;
  double width = 0;
  double height = 0;

  void Run(Job_t& job) {
    const bool drawGauges = gauges && job.showGauges;
    if (drawGauges) {
      gauges->GraphData(job.graphFactory, *job.units);
      gauges->ValueDataMap(job.values);
    }
    if (titles) titles->ValueDataMap(job.values);
    {
      std::unique_ptr<graphics::BitmapRenderLockIntf_t> lock = bitmap->RenderLock();
      if (!lock) throw std::logic_error("The overlay frame's bitmap could not be locked for drawing");
      graphics::RenderIntf_t& renderer = lock->Renderer();
      renderer.Clear(base::graphics::Color_t(0, 0, 0, 0));
      const base::graphics::Rect_t target(0, 0, width, height);
      if (drawGauges) gauges->Draw(renderer, target);
      if (titles) titles->Draw(renderer, target);
    }
    // A frame that cannot be written is logged by the writer and skipped.
    job.writer->WritePNG(*bitmap, job.path);
  }
};

// Frames handed out in order, drawn on the drawers' threads, and reported back in order
// on the exporting thread. Without threads of its own it draws each frame as it is handed
// over, on the exporting thread.
class Pipeline_t {
 public:
  Pipeline_t(std::vector<Drawer_t>& drawers, bool threaded) : mDrawers(drawers) {
    if (!threaded) return;
    mThreads.reserve(drawers.size());
    for (Drawer_t& drawer : drawers) mThreads.emplace_back([this, &drawer] { Work(drawer); });
  }

  ~Pipeline_t() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStopping = true;
      mQueue.clear();
    }
    mWork.notify_all();
    for (std::thread& thread : mThreads) thread.join();
  }

  Pipeline_t(const Pipeline_t&) = delete;
  Pipeline_t& operator=(const Pipeline_t&) = delete;

  // Draws the frame now, or queues it once fewer frames than twice the threads are on
  // their way, reporting finished frames meanwhile.
  void Submit(std::unique_ptr<Job_t> job, const OverlaySequence_t::Progress_t& progress) {
    if (mThreads.empty()) {
      mDrawers.front().Run(*job);
      if (progress) progress(job->progress);
      return;
    }
    std::unique_lock<std::mutex> lock(mMutex);
    // After a failure nothing new is started; reporting reaches the failure and throws.
    if (mFailed) ReportFinished(lock, progress, 0);
    ReportFinished(lock, progress, 2 * mThreads.size() - 1);
    mPending.emplace(job->number, Result_t{job->progress, false, nullptr});
    mQueue.push_back(std::move(job));
    lock.unlock();
    mWork.notify_one();
  }

  // Waits for every frame handed out and reports them; rethrows the first failure of a
  // drawing thread, in frame order.
  void Finish(const OverlaySequence_t::Progress_t& progress) {
    if (mThreads.empty()) return;
    std::unique_lock<std::mutex> lock(mMutex);
    ReportFinished(lock, progress, 0);
  }

 private:
  struct Result_t {
    double progress;
    bool done;
    std::exception_ptr error;
  };

  // Reports finished frames in order until at most `limit` remain unreported. After a
  // failure nothing more is reported: the remaining frames are awaited and the failure
  // is rethrown.
  void ReportFinished(std::unique_lock<std::mutex>& lock, const OverlaySequence_t::Progress_t& progress,
                      size_t limit) {
    for (;;) {
      if (!mPending.empty() && mPending.begin()->second.done) {
        auto next = mPending.begin();
        if (next->second.error) {
          mDone.wait(lock, [this] { return mBusy == 0 && mQueue.empty(); });
          std::exception_ptr error = next->second.error;
          mPending.clear();
          std::rethrow_exception(error);
        }
        const double value = next->second.progress;
        mPending.erase(next);
        if (progress) {
          lock.unlock();
          progress(value);
          lock.lock();
        }
        continue;
      }
      if (mPending.size() <= limit) return;
      mDone.wait(lock);
    }
  }

  void Work(Drawer_t& drawer) {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      mWork.wait(lock, [this] { return mStopping || !mQueue.empty(); });
      if (mStopping) return;
      std::unique_ptr<Job_t> job = std::move(mQueue.front());
      mQueue.pop_front();
      ++mBusy;
      lock.unlock();
      std::exception_ptr error;
      try {
        drawer.Run(*job);
      } catch (...) {
        error = std::current_exception();
      }
      // The writer and the frame's data go before the frame counts as done.
      const uint64_t number = job->number;
      job.reset();
      lock.lock();
      --mBusy;
      Result_t& result = mPending[number];
      result.done = true;
      result.error = error;
      if (error) {
        // The frames still queued come after the failed one: they are dropped unwritten.
        mFailed = true;
        for (const std::unique_ptr<Job_t>& queued : mQueue) mPending[queued->number].done = true;
        mQueue.clear();
      }
      mDone.notify_all();
    }
  }

  std::vector<Drawer_t>& mDrawers;
  std::vector<std::thread> mThreads;
  std::mutex mMutex;
  std::condition_variable mWork;
  std::condition_variable mDone;
  std::deque<std::unique_ptr<Job_t>> mQueue;
  // Frames handed out and not yet reported, by number.
  std::map<uint64_t, Result_t> mPending;
  size_t mBusy = 0;
  bool mStopping = false;
  bool mFailed = false;
};

bool HasWidgets(const std::unique_ptr<WidgetDock_t>& dock) { return dock && !dock->Widgets().empty(); }

}  // namespace hud_overlaysequence

std::wstring OverlayFramePath(const std::wstring& directory, uint64_t frameNumber) {
  std::wstring number = std::to_wstring(frameNumber);
  if (number.size() < 6) number.insert(0, 6 - number.size(), L'0');
  return directory + L"/PNG sequence/frame_" + number + L".png";
}

OverlaySequence_t::OverlaySequence_t(const OverlayExportSettingsIntf_t& settings,
                                     OverlayExportDataSourceIntf_t& dataSource)
    : mSettings(settings), mDataSource(dataSource) {}

void OverlaySequence_t::Export(const graphics::FactoryIntf_t& factory, const std::atomic<bool>& cancel,
                               const Progress_t& progress) {
  using namespace hud_overlaysequence;
  std::unique_ptr<WidgetDock_t> gauges = mDataSource.GetGaugesDock();
  std::unique_ptr<WidgetDock_t> titles = mDataSource.GetTitlesDock();
  if (!HasWidgets(gauges) && !HasWidgets(titles)) return;
  // The docks are the caller's copies: a gauge the editor has selected is not outlined
  // in the exported frames.
  if (gauges) gauges->DeselectAll();
  if (titles) titles->DeselectAll();

  const base::graphics::Size_t resolution = mSettings.GetResolution();
  const double frameRate = mSettings.GetFrameRate();
  const double duration = mSettings.GetDuration();
  const std::wstring directory = mSettings.GetDirectory();
  if (!(duration > 0)) return;
  // A rate that is not a positive number would never advance the time (or not sensibly).
  if (!(frameRate > 0) || !std::isfinite(frameRate)) return;
  const double step = 1.0 / frameRate;

  unsigned threads = mDrawingThreads;
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, cMaxAutomaticThreads);
  // No more threads than frames.
  const double frames = std::ceil(duration * frameRate) + 1;
  if (frames < threads) threads = static_cast<unsigned>(std::max(1.0, frames));

  std::vector<Drawer_t> drawers(threads);
  for (unsigned i = 0; i < threads; ++i) {
    Drawer_t& drawer = drawers[i];
    drawer.gauges = i + 1 == threads || !gauges ? std::move(gauges) : std::make_unique<WidgetDock_t>(*gauges);
    drawer.titles = i + 1 == threads || !titles ? std::move(titles) : std::make_unique<WidgetDock_t>(*titles);
    drawer.bitmap = factory.CreateBitmap(resolution.width, resolution.height);
    if (!drawer.bitmap) throw base::memory::bad_chk_unique_ptr();
    drawer.width = resolution.width;
    drawer.height = resolution.height;
  }

  // Once the caller's progress function has thrown, it is not called again.
  bool progressFailed = false;
  const Progress_t report = [&progress, &progressFailed](double value) {
    if (!progress || progressFailed) return;
    try {
      progress(value);
    } catch (...) {
      progressFailed = true;
      throw;
    }
  };
  Pipeline_t pipeline(drawers, threads > 1);
  std::exception_ptr error;
  try {
    double t = 0;
    uint64_t number = 1;
    do {
      if (cancel.load()) break;
      ValueDataMap_t values = mDataSource.GetValueDataMapAtTime(t);
      const bool showGauges = mDataSource.ShowGaugesAtTime(t);
      std::shared_ptr<GraphPointsFactoryIntf_t> graphFactory;
      if (drawers.front().gauges && showGauges) graphFactory = mDataSource.GetGraphFactoryAtTime(t);
      base::memory::chk_unique_ptr<graphics::WriterIntf_t> writer = factory.CreateWriter();
      t += step;
      pipeline.Submit(std::make_unique<Job_t>(number, OverlayFramePath(directory, number), t / duration,
                                              std::move(values), showGauges, std::move(graphFactory),
                                              &measurement::Units(), std::move(writer)),
                      report);
      ++number;
    } while (duration > t);
  } catch (...) {
    error = std::current_exception();
  }
  // The frames handed out are finished and reported even when a later one failed.
  try {
    pipeline.Finish(report);
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace hud
