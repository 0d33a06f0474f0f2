#include "HUD_OverlaySequence.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "BASE_ChkPtr.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_AnimationStripManipulation.h"
#include "HUD_GraphPoints.h"
#include "HUD_GroupComponent.h"
#include "HUD_Widget.h"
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

// One thread's docks and bitmap: hands a frame's data to the docks, clears the bitmap and
// draws it.
struct Drawer_t {
  std::unique_ptr<WidgetDock_t> gauges;
  std::unique_ptr<WidgetDock_t> titles;
  std::unique_ptr<graphics::BitmapIntf_t> bitmap;
  double width = 0;
  double height = 0;

  void Draw(Job_t& job) {
    const bool drawGauges = gauges && job.showGauges;
    if (drawGauges) {
      gauges->GraphData(job.graphFactory, *job.units);
      gauges->ValueDataMap(job.values);
    }
    if (titles) titles->ValueDataMap(job.values);
    std::unique_ptr<graphics::BitmapRenderLockIntf_t> lock = bitmap->RenderLock();
    if (!lock) throw std::logic_error("The overlay frame's bitmap could not be locked for drawing");
    graphics::RenderIntf_t& renderer = lock->Renderer();
    renderer.Clear(base::graphics::Color_t(0, 0, 0, 0));
    const base::graphics::Rect_t target(0, 0, width, height);
    if (drawGauges) gauges->Draw(renderer, target);
    if (titles) titles->Draw(renderer, target);
  }
};

// Frames handed out in order and drawn (and, where the writer can, encoded) on the drawers'
// threads; the exporting thread writes and reports them in order. Without threads of its
// own it draws and writes each frame as it is handed over, on the exporting thread.
//
// The cancel flag decides where the sequence ends: seen right after a frame was handed
// over, that frame is the last; seen anywhere else (while the exporting thread waits for
// a frame, or after it wrote and reported one), the last frame written is. Frames after the
// last are dropped unwritten and unreported, also those already drawn. A failure ends the
// sequence before the failed frame.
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
    mDone.notify_all();
    mWork.notify_all();
    for (std::thread& thread : mThreads) thread.join();
  }

  Pipeline_t(const Pipeline_t&) = delete;
  Pipeline_t& operator=(const Pipeline_t&) = delete;

  // Writes and reports finished frames in order until there is room for one more frame
  // on its way (twice the threads). False once the sequence has its last frame.
  bool MakeRoom(const OverlaySequence_t::Progress_t& progress, const std::atomic<bool>& cancel) {
    if (mThreads.empty()) return !mLast;
    std::unique_lock<std::mutex> lock(mMutex);
    WriteFinished(lock, progress, cancel, 2 * mThreads.size() - 1);
    return !mLast;
  }

  // Draws and writes the frame now, or queues it.
  void Submit(std::unique_ptr<Job_t> job, const OverlaySequence_t::Progress_t& progress) {
    if (mThreads.empty()) {
      Drawer_t& drawer = mDrawers.front();
      drawer.Draw(*job);
      // A frame that cannot be written is logged by the writer and skipped.
      job->writer->WritePNG(*drawer.bitmap, job->path);
      mWritten = job->number;
      if (progress) progress(job->progress);
      return;
    }
    std::unique_lock<std::mutex> lock(mMutex);
    mPending.emplace(job->number, Result_t(job->progress));
    mQueue.push_back(std::move(job));
    lock.unlock();
    mWork.notify_one();
  }

  // The sequence ends with frame `last` (0: none), or with the last frame written when
  // that is later.
  void EndWith(uint64_t last) {
    std::lock_guard<std::mutex> lock(mMutex);
    EndAt(std::max(last, mWritten));
  }
  void EndWithTheLastWritten() { EndWith(0); }

  // Writes and reports the frames up to the last, and waits for the drawing threads to
  // let go of every frame; rethrows the first failure, in frame order.
  void Finish(const OverlaySequence_t::Progress_t& progress, const std::atomic<bool>& cancel) {
    if (mThreads.empty()) return;
    std::unique_lock<std::mutex> lock(mMutex);
    WriteFinished(lock, progress, cancel, 0);
  }

 private:
  struct Result_t {
    explicit Result_t(double progress) : progress(progress) {}
    double progress;
    // A drawing thread has it; it is dropped there when it is no longer wanted.
    bool drawing = false;
    bool done = false;
    std::exception_ptr error;
    // The drawn frame, waiting to be written; its drawing thread waits with it.
    std::unique_ptr<Job_t> job;
    std::unique_ptr<graphics::PreparedPNGIntf_t> png;
  };

  // Ends the sequence with frame `last`: the frames after it that are still queued or
  // already drawn are dropped; those being drawn are dropped by their threads.
  void EndAt(uint64_t last) {
    if (mLast && *mLast <= last) return;
    mLast = last;
    std::erase_if(mQueue, [last](const std::unique_ptr<Job_t>& job) { return job->number > last; });
    std::erase_if(mPending, [last](const auto& entry) { return entry.first > last && !entry.second.drawing; });
    mDone.notify_all();
  }

  // Writes and reports finished frames in order until at most `limit` remain on their way
  // (and none after the last). After a failure the frames after the failed one are
  // dropped, the drawing threads awaited and the failure rethrown.
  void WriteFinished(std::unique_lock<std::mutex>& lock, const OverlaySequence_t::Progress_t& progress,
                     const std::atomic<bool>& cancel, size_t limit) {
    for (;;) {
      if (!mPending.empty() && mPending.begin()->second.done && mPending.begin()->first <= mLast.value_or(UINT64_MAX)) {
        auto next = mPending.begin();
        const uint64_t number = next->first;
        if (next->second.error) {
          std::exception_ptr error = next->second.error;
          EndAt(number - 1);
          mDone.wait(lock, [this] { return mPending.empty(); });
          std::rethrow_exception(error);
        }
        // A cancel that came while this thread waited: the frames drawn ahead go unwritten.
        if (!mLast && cancel.load()) {
          EndAt(mWritten);
          continue;
        }
        std::unique_ptr<graphics::PreparedPNGIntf_t> png = std::move(next->second.png);
        const double value = next->second.progress;
        lock.unlock();
        try {
          // A frame that cannot be written is logged by the writer and skipped.
          png->Write();
          png.reset();
          lock.lock();
          mWritten = number;
          // The frame is done with: its drawing thread may go on.
          mPending.erase(number);
          mDone.notify_all();
          lock.unlock();
          if (progress) progress(value);
        } catch (...) {
          png.reset();
          if (!lock.owns_lock()) lock.lock();
          EndAt(mWritten);
          mPending.erase(number);
          mDone.notify_all();
          mDone.wait(lock, [this] { return mPending.empty(); });
          throw;
        }
        lock.lock();
        // A cancel while the frame was written or reported makes it the last.
        if (!mLast && cancel.load()) EndAt(number);
        continue;
      }
      if (mLast ? mPending.empty() : mPending.size() <= limit) return;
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
      const uint64_t number = job->number;
      mPending.at(number).drawing = true;
      lock.unlock();
      std::exception_ptr error;
      std::unique_ptr<graphics::PreparedPNGIntf_t> png;
      try {
        drawer.Draw(*job);
        png = job->writer->PreparePNG(*drawer.bitmap, job->path);
      } catch (...) {
        error = std::current_exception();
      }
      if (error) job.reset();
      lock.lock();
      if (mLast && number > *mLast) {
        // Dropped while it was drawn.
        png.reset();
        job.reset();
        mPending.erase(number);
        mDone.notify_all();
        continue;
      }
      Result_t& result = mPending.at(number);
      result.drawing = false;
      result.done = true;
      result.error = error;
      result.job = std::move(job);
      result.png = std::move(png);
      mDone.notify_all();
      // The prepared picture may still need the bitmap: it stays unchanged until the frame
      // is written or dropped.
      if (!error) mDone.wait(lock, [this, number] { return mStopping || !mPending.contains(number); });
      if (mStopping) return;
    }
  }

  std::vector<Drawer_t>& mDrawers;
  std::vector<std::thread> mThreads;
  std::mutex mMutex;
  std::condition_variable mWork;
  std::condition_variable mDone;
  std::deque<std::unique_ptr<Job_t>> mQueue;
  // Frames handed out and not yet written or dropped, by number.
  std::map<uint64_t, Result_t> mPending;
  // The last frame written, and the last of the sequence once known.
  uint64_t mWritten = 0;
  std::optional<uint64_t> mLast;
  bool mStopping = false;
};

bool HasWidgets(const std::unique_ptr<WidgetDock_t>& dock) { return dock && !dock->Widgets().empty(); }

// An animation strip keeps its frame from one draw to the next, and each drawer's copy of a
// dock holds its own: a strip's frames must be drawn by one drawer, in frame order.
bool HasAnimationStrips(const std::unique_ptr<WidgetDock_t>& dock) {
  if (!dock) return false;
  bool found = false;
  for (const WidgetDock_t::WidgetInfo_t& info : dock->Widgets()) {
    if (!info.Widget()) continue;
    info.Widget()->Group().ExecuteOnAllComponents([&found](Component_t& component) {
      for (const auto& manipulation : component.Manipulations()) {
        if (dynamic_cast<const AnimationStripManipulation_t*>(manipulation.get()) != nullptr) found = true;
      }
      return true;
    });
  }
  return found;
}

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
  if (HasAnimationStrips(gauges) || HasAnimationStrips(titles)) threads = 1;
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
  double t = 0;
  uint64_t number = 1;
  try {
    do {
      if (!pipeline.MakeRoom(report, cancel)) break;
      if (cancel.load()) {
        pipeline.EndWithTheLastWritten();
        break;
      }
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
      // Set while this frame was made: it is the last one.
      if (cancel.load()) {
        pipeline.EndWith(number);
        break;
      }
      ++number;
    } while (duration > t);
  } catch (...) {
    error = std::current_exception();
    // Nothing after the frames handed out before the failure.
    pipeline.EndWith(number - 1);
  }
  // The frames up to the last are written and reported even when a later one failed.
  try {
    pipeline.Finish(report, cancel);
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace hud
