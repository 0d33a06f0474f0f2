// The overlay alone, for other video editors: the project's gauges and titles drawn on a
// transparent background, one PNG file per video frame, written into "PNG sequence" under
// the export destination after a movie export.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "BASE_Geometry.h"
#include "HUD_Manipulation.h"

namespace graphics {
class FactoryIntf_t;
}

namespace hud {

class GraphPointsFactoryIntf_t;
class WidgetDock_t;

// What the export was asked for.
class OverlayExportSettingsIntf_t {
 public:
  virtual ~OverlayExportSettingsIntf_t() = default;
  // The export destination folder.
  virtual std::wstring GetDirectory() const = 0;
  // Seconds of movie.
  virtual double GetDuration() const = 0;
  // Frames per second.
  virtual double GetFrameRate() const = 0;
  // Pixels.
  virtual base::graphics::Size_t GetResolution() const = 0;
};

// The project's side of the export: its docks and the data of each frame. Asked only on
// the thread that runs OverlaySequence_t::Export, in frame order.
class OverlayExportDataSourceIntf_t {
 public:
  virtual ~OverlayExportDataSourceIntf_t() = default;
  // Copies owned by the caller; null when the project has none.
  virtual std::unique_ptr<WidgetDock_t> GetGaugesDock() = 0;
  virtual std::unique_ptr<WidgetDock_t> GetTitlesDock() = 0;
  // False where the clip playing at that movie time hides its overlays.
  virtual bool ShowGaugesAtTime(double seconds) = 0;
  virtual ValueDataMap_t GetValueDataMapAtTime(double seconds) = 0;
  virtual std::shared_ptr<GraphPointsFactoryIntf_t> GetGraphFactoryAtTime(double seconds) = 0;
};

// "<directory>/PNG sequence/frame_<number>.png", the number counted from 1 and padded
// with zeros to at least six digits.
std::wstring OverlayFramePath(const std::wstring& directory, uint64_t frameNumber);

class OverlaySequence_t {
 public:
  using Progress_t = std::function<void(double)>;

  // Neither is owned; both must outlive the export.
  OverlaySequence_t(const OverlayExportSettingsIntf_t& settings, OverlayExportDataSourceIntf_t& dataSource);

  // How many threads draw and write frames: 1 does everything on the calling thread, 0
  // (the default) one per core up to a small limit.
  void DrawingThreads(unsigned count) { mDrawingThreads = count; }
  unsigned DrawingThreads() const { return mDrawingThreads; }

  // Writes the frames at 0, one frame step, two steps, ... while the duration is greater
  // than the time reached, and blocks until the last one is written. `factory` makes the
  // bitmaps and the writers. `cancel` stops the export at the frame during which it was
  // set, whatever the thread count: that frame is written and reported, no later one is
  // (frames drawn ahead are dropped), and the files written stay. `progress` gets,
  // after each frame written and in frame order, the time reached divided by the
  // duration. Nothing is written, and progress is never called, when neither dock holds a
  // gauge, the duration is not positive or the frame rate is not a positive number. A
  // file that cannot be written is logged by the writer and skipped. When the factory
  // gives no writer, base::memory::bad_chk_unique_ptr is thrown once the frames before
  // are written.
  void Export(const graphics::FactoryIntf_t& factory, const std::atomic<bool>& cancel,
              const Progress_t& progress);

 private:
  const OverlayExportSettingsIntf_t& mSettings;
  OverlayExportDataSourceIntf_t& mDataSource;
  unsigned mDrawingThreads = 0;
};

}  // namespace hud
