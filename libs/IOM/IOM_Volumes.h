// The mounted volumes as the device library sees them. A disk is one mounted volume with
// the block device behind it: its mount path, its name, whether its medium is removable
// and its place in the device tree. The scan reads the machine's state from the volume
// source (the kernel's mount table and sysfs unless a test sets files of its own). None
// of this throws: what cannot be read leaves a volume out or an answer empty.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DEV_BlockVolumes.h"

namespace iom {

struct Disk_t {
  std::wstring volumePath;  // the mount path, without a trailing "/"
  std::wstring volumeName;  // the file system's label; empty when it has none
  bool removable = false;
  std::wstring devicePath;  // the block device's place in the device tree
};
using Disks_t = std::vector<Disk_t>;
// Volume path (with a trailing "/") -> display name.
using VolumeMap_t = std::map<std::wstring, std::wstring>;

// The description file of a unit, relative to its volume root; found whatever the case of
// its letters.
inline constexpr char kTalvexDeviceXmlRelativePath[] = "Talvex/TalvexDevice.XML";

// Where the scan reads the machine's state; process-wide, for tests.
void SetVolumeSource(const dev::VolumeSourcePaths_t& paths);
dev::VolumeSourcePaths_t VolumeSource();
// How many times the mounted volumes were read since the process started.
unsigned long ScanCount();

// Every mounted volume whose medium is removable: volume path + "/" -> its name, or the
// path's last component when it has none. A mount without a disk is skipped and the
// later ones are still scanned.
VolumeMap_t FindAllRemovableVolumes();
// The medium is removable, has a path, and holds the description file.
bool IsTalvexMassStorage(const Disk_t& disk);
Disks_t FindAllTalvexDevices();
std::optional<Disk_t> FindFirstTalvexDevice();
// The removable volumes without a description file.
Disks_t FindAllRemovableMedia();
// The volume path without a trailing "/".
std::wstring GetTalvexDevicePath(const Disk_t& disk);
// The volume name, else the path without a leading "/Volumes/".
std::wstring GetTalvexDeviceName(const Disk_t& disk);
// The path of the description file (the name as found on the volume when it exists).
std::wstring GetTalvexDeviceXMLPath(const Disk_t& disk);
// The USB device the disk hangs under; empty for a disk that is not on USB.
std::wstring GetUSBLocationId(const Disk_t& disk);
// The described units on the same USB unit as the removable medium at the path (which
// ends with "/"), and the reverse.
Disks_t FindAllMStorsForMediaAtVolume(const std::wstring& path);
Disks_t FindAllMediaForDeviceAtVolume(const std::wstring& path);

// folder + "/" + relative where each component of relative may differ from the one on
// disk in the case of its ASCII letters; empty when no such item exists. The exact name
// is preferred where it exists. UTF-8 paths.
std::string ExistingPathIgnoringCase(const std::string& folder, const std::string& relative);

}  // namespace iom
