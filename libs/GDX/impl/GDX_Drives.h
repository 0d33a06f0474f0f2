// The process-wide cache of the mounted volumes, sorted into lists: units with a readable
// description file, removable media without one, units whose description file cannot be
// read, and volumes outside the allowed paths. The finders share one scan: a reset clears
// the cache, the next reader scans with its allowed paths and the later ones take that
// result until the next clear. The scan is the device services' (GDX_DeviceServices.h);
// the library's services sort iom's removable volumes with SortVolumes.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "GDX_DeviceServices.h"

namespace gdx {

// The groups of a scan.
inline constexpr int gcMassStorageGroup = 0;
inline constexpr int gcRemovableMediaGroup = 1;
inline constexpr int gcOtherMediaGroup = 2;
inline constexpr int gcInaccessibleDevicesGroup = 4;

// The description file of the volume at the root (which ends with "/").
std::wstring TalvexDeviceFilePath(const std::wstring& root);

// Sorts removable volumes (path with a trailing "/" -> name) into the groups: outside every
// allowed path (when the set is not empty) -> InaccessibleDevices; without a description
// file (its name compared without regard to case) -> RemovableMedia; a description file
// that parses -> MassStorage, one that does not -> InvalidMassStorage; a file error while
// checking drops the volume. An empty name is a failed assertion.
VolumeGroups_t SortVolumes(const VolumeGroup_t& volumes, const std::set<std::wstring>& allowedPaths);

// Whether the volume lies below one of the allowed paths (always, for an empty set):
// the normalised volume path + "/" starts with the normalised allowed path + "/".
bool IsAllowedVolume(const std::wstring& volumePath, const std::set<std::wstring>& allowedPaths);

class Drives_t {
 public:
  // Scans and adds the volumes to the lists; does not clear them first.
  void Find(const std::set<std::wstring>& allowedPaths);
  // Not found, every list empty.
  void Clear();
  bool Found() const;
  // Scans with the allowed paths unless found.
  void FindIfNeeded(const std::set<std::wstring>& allowedPaths);

  // The lists as they are.
  VolumeGroup_t MassStorage() const;
  VolumeGroup_t RemovableMedia() const;
  VolumeGroup_t OtherMedia() const;
  // Scanned with no allowed paths first when not found.
  VolumeGroup_t InvalidMassStorage();
  VolumeGroup_t InaccessibleDevices();

  // A group of the kept scan, scanning with no allowed paths first when not found.
  VolumeGroup_t Group(int group);
  // Older names: FindIfNeeded and Clear.
  void Scan(const std::set<std::wstring>& allowedPaths) { FindIfNeeded(allowedPaths); }
  void Reset() { Clear(); }

 private:
  VolumeGroup_t List(int group) const;

  mutable std::mutex mLock;
  bool mFound = false;
  VolumeGroups_t mGroups;
};

Drives_t& Drives();

}  // namespace gdx
