// The process-wide scan of mounted volumes, sorted into groups keyed by volume path with
// the volume's name. The scan is made on first use and redone after a volume finder
// resets it.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "GDX_DeviceServices.h"

namespace gdx {

class Drives_t {
 public:
  // Scans (only below the allowed paths when the set is not empty) unless a scan is kept.
  void Scan(const std::set<std::wstring>& allowedPaths);
  // Forgets the kept scan.
  void Reset();
  // The volumes whose description file cannot be read, volume path -> name; scans with no
  // path restriction first when no scan is kept.
  VolumeGroup_t InvalidMassStorage();
  // A group of the kept scan (scanning first as above).
  VolumeGroup_t Group(int group);

 private:
  std::mutex mLock;
  bool mScanned = false;
  VolumeGroups_t mGroups;
};

Drives_t& Drives();

}  // namespace gdx
