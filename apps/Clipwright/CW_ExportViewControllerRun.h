// One export run of the export controller, shared by its writing path and its page (the
// cancel and the stall detection). Included by the controller's sources only.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AV_AssetReader.h"
#include "AV_AssetWriter.h"
#include "AV_MutableComposition.h"
#include "CG_DrawnTiles.h"
#include "CG_Image.h"
#include "CW_ExportDebugLog.h"
#include "CW_ExportViewController.h"
#include "GRAPHICS_KeptParts.h"
#include "HUD_WidgetDock.h"

// One export run: what the frame loops share. The loops capture the run, so a loop of an
// earlier run that is still queued never touches a later run's reader or writer.
struct ExportViewController::Run_t {
  std::shared_ptr<ExportDebugLog> log;
  std::shared_ptr<const av::MutableComposition_t> movie;
  std::shared_ptr<av::AssetReader_t> reader;
  std::shared_ptr<av::AssetWriter_t> writer;
  std::vector<std::shared_ptr<av::AssetReaderOutput_t>> outputs;
  std::vector<double> progress;
  double totalDuration = 0;
  std::unique_ptr<hud::WidgetDock_t> gaugesDock;
  std::unique_ptr<hud::WidgetDock_t> titlesDock;
  // The frames' overlay, drawn into apart from the frame and blended into it where it holds
  // drawn tiles; kept from frame to frame.
  cg::Image_t overlay;
  cg::DrawnTiles_t overlayTiles;
  // What each gauge drew into the overlay at the last frame, for the gauges whose drawing
  // begins as it did then.
  graphics::KeptParts_t keptParts;
  std::string temporaryFolder;
  std::shared_future<bool> gpxTask;
  std::string gpxTemporaryPath;
  int64_t framesAppended = 0;
  std::function<void(double)> frameObserver;
  std::mutex lock;
  bool finished = false;
  // Set when a cancel found the run stalled and the page went on without it: when its
  // blocked pass wakes, the run stops without writing, reporting or touching the page.
  std::atomic<bool> abandoned{false};
  // Passes of the frame loops in progress on the work queue.
  std::atomic<int> activePasses{0};
};
