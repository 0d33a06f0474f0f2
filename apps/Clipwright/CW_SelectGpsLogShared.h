// What the GPS log panel's background work shares with the panel, for its two source
// files; not for other users.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "CW_SelectGpsLogViewController.h"
#include "GDX_Device.h"
#include "GDX_Finder.h"

// What the background work shares with the controller; outlives it while work runs.
struct SelectGpsLogViewController::Shared_t {
  SelectGpsLogViewController* controller = nullptr;  // main thread only; null once destroyed
  BackgroundQueue_t queue;
  std::function<glo::SmartPtr_t<gdx::Finders_t>(const std::set<std::wstring>&)> makeFinders;
  std::function<VolumeMap_t()> inaccessibleDevices;
  // Serialises the device searches and the reading of the drive list.
  std::mutex scanLock;

  glo::SmartPtr_t<gdx::Finders_t> Finders() const;
  // Asks every finder in order; a finder that fails ends its own turn only. Call with the
  // scan lock held.
  gdx::SmartDevices_t FindLocked() const;
};

struct SelectGpsLogViewController::ReadResult_t {
  bool success = false;
  std::unique_ptr<gdb::Database_t> database;
  std::unique_ptr<TrackIdToFilePath_t> map;
};

