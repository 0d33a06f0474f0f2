/*
 * Turns a scan of the block volumes into answers about disks: which are removable, which carry the
 * description file and which share a USB device. The queries start from MountedDisks, which reads
 * the mounts afresh on each call, so two queries in a row may see different disks.
 * IsTalvexMassStorage splits the removable volumes into units and media, and SameUnit joins the
 * two groups by USB id. The shared state is the source paths, under a mutex, and an atomic scan
 * counter.
 */
#include "IOM_Volumes.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "BASE_String.h"

namespace iom_volumes {

namespace fs = std::filesystem;

// Guards gSource only. VolumeSource returns a copy, so a scan runs without holding the lock.
std::mutex gLock;
dev::VolumeSourcePaths_t gSource;
std::atomic<unsigned long> gScans{0};

// Folds A to Z only, whatever the locale. The bytes of other UTF-8 letters stay as they are, so
// names that differ in the case of an accented letter do not match.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Every mounted volume that has a disk, in table order.
iom::Disks_t MountedDisks() {
  ++gScans;
  const std::vector<dev::BlockVolume_t> volumes = dev::ScanBlockVolumes(iom::VolumeSource());
  iom::Disks_t disks;
  std::set<std::string> seen;
  for (const dev::BlockVolume_t& volume : volumes) {
    if (!volume.hasDisk) continue;  // no disk: skipped, the scan goes on
    // A volume mounted a second time (a bind mount, another mount of the same device) is
    // one volume: it counts once, under its first mount.
    if (!seen.insert(volume.devicePath).second) continue;
    iom::Disk_t disk;
    std::string path = volume.mountPoint;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // "/media/card/" arrives here as "/media/card", while the root mount "/" becomes an empty
    // path. The removable queries skip empty paths, so the root file system is not listed by them.
    disk.volumePath = base::string::WStringWithNSString(path == "/" ? std::string() : path);
    disk.volumeName = base::string::WStringWithNSString(volume.label);
    disk.removable = volume.removable;
    disk.devicePath = base::string::WStringWithNSString(volume.devicePath);
    disks.push_back(std::move(disk));
  }
  return disks;
}

std::wstring LastComponent(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

iom::Disks_t SameUnit(const std::wstring& path, const iom::Disks_t& among, const iom::Disks_t& candidates) {
  for (const iom::Disk_t& disk : among) {
    // The stored path has no trailing slash, so "/media/card" matches "/media/card/" and not
    // "/media/card".
    if (iom::GetTalvexDevicePath(disk) + L"/" != path) continue;
    const std::wstring id = iom::GetUSBLocationId(disk);
    // Without this test a disk that is not on USB would match all candidates that also have an
    // empty id.
    if (id.empty()) return {};
    iom::Disks_t result;
    for (const iom::Disk_t& candidate : candidates) {
      if (iom::GetUSBLocationId(candidate) == id) result.push_back(candidate);
    }
    return result;
  }
  return {};
}

}  // namespace iom_volumes

namespace iom {

void SetVolumeSource(const dev::VolumeSourcePaths_t& paths) {
  std::lock_guard<std::mutex> guard(iom_volumes::gLock);
  iom_volumes::gSource = paths;
}

dev::VolumeSourcePaths_t VolumeSource() {
  std::lock_guard<std::mutex> guard(iom_volumes::gLock);
  return iom_volumes::gSource;
}

unsigned long ScanCount() { return iom_volumes::gScans.load(); }

VolumeMap_t FindAllRemovableVolumes() {
  VolumeMap_t volumes;
  for (const Disk_t& disk : iom_volumes::MountedDisks()) {
    if (!disk.removable || disk.volumePath.empty()) continue;
    const std::wstring path = disk.volumePath + L"/";
    const std::wstring name = disk.volumeName.empty() ? iom_volumes::LastComponent(disk.volumePath) : disk.volumeName;
    if (!name.empty()) volumes[path] = name;
  }
  return volumes;
}

bool IsTalvexMassStorage(const Disk_t& disk) {
  if (!disk.removable || disk.volumePath.empty()) return false;
  return !ExistingPathIgnoringCase(base::string::StringWithWString(disk.volumePath), kTalvexDeviceXmlRelativePath)
              .empty();
}

Disks_t FindAllTalvexDevices() {
  Disks_t found;
  for (const Disk_t& disk : iom_volumes::MountedDisks()) {
    if (IsTalvexMassStorage(disk)) found.push_back(disk);
  }
  return found;
}

std::optional<Disk_t> FindFirstTalvexDevice() {
  Disks_t found = FindAllTalvexDevices();
  // front() on an empty vector is undefined, so this test must come first.
  if (found.empty()) return std::nullopt;
  return found.front();
}

Disks_t FindAllRemovableMedia() {
  Disks_t found;
  for (const Disk_t& disk : iom_volumes::MountedDisks()) {
    if (disk.removable && !disk.volumePath.empty() && !IsTalvexMassStorage(disk)) found.push_back(disk);
  }
  return found;
}

std::wstring GetTalvexDevicePath(const Disk_t& disk) { return disk.volumePath; }

std::wstring GetTalvexDeviceName(const Disk_t& disk) {
  if (!disk.volumeName.empty()) return disk.volumeName;
  static const std::wstring kVolumes = L"/Volumes/";
  // rfind from position 0 can match only at the start, which makes this a prefix test:
  // "/Volumes/UNIT" gives "UNIT", "/media/u/UNIT" stays whole.
  if (disk.volumePath.rfind(kVolumes, 0) == 0) return disk.volumePath.substr(kVolumes.size());
  return disk.volumePath;
}

std::wstring GetTalvexDeviceXMLPath(const Disk_t& disk) {
  if (disk.volumePath.empty()) return {};
  const std::string root = base::string::StringWithWString(disk.volumePath);
  const std::string found = ExistingPathIgnoringCase(root, kTalvexDeviceXmlRelativePath);
  // With no file found the usual spelling is returned, so a non-empty result does not prove that
  // the file exists.
  return base::string::WStringWithNSString(found.empty() ? root + "/" + kTalvexDeviceXmlRelativePath : found);
}

std::wstring GetUSBLocationId(const Disk_t& disk) {
  return base::string::WStringWithNSString(dev::UsbDeviceOfDevicePath(base::string::StringWithWString(disk.devicePath)));
}

Disks_t FindAllMStorsForMediaAtVolume(const std::wstring& path) {
  // Each argument scans the mounts by itself, so one call raises ScanCount by two.
  return iom_volumes::SameUnit(path, FindAllRemovableMedia(), FindAllTalvexDevices());
}

Disks_t FindAllMediaForDeviceAtVolume(const std::wstring& path) {
  return iom_volumes::SameUnit(path, FindAllTalvexDevices(), FindAllRemovableMedia());
}

// Resolves one component at a time: for "talvex/gpx" under "/m", current may go from "/m" to
// "/m/Talvex" to "/m/Talvex/GPX".
std::string ExistingPathIgnoringCase(const std::string& folder, const std::string& relative) {
  namespace fs = std::filesystem;
  std::string current = folder;
  while (current.size() > 1 && current.back() == '/') current.pop_back();
  std::size_t start = 0;
  while (start < relative.size()) {
    const std::size_t slash = relative.find('/', start);
    const std::size_t end = slash == std::string::npos ? relative.size() : slash;
    const std::string component = relative.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    // A parent step is refused, so relative cannot climb above folder.
    if (component == "..") return {};
    std::error_code error;
    const std::string exact = current + "/" + component;
    // symlink_status looks at the link itself, so a dangling link is accepted here and turned into
    // an empty answer by the last test, which follows links.
    if (fs::exists(fs::symlink_status(exact, error))) {
      current = exact;
      continue;
    }
    const std::string wanted = iom_volumes::Lower(component);
    std::string match;
    fs::directory_iterator it(current, error);
    if (error) return {};
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) return {};
      const std::string name = it->path().filename().string();
      if (iom_volumes::Lower(name) == wanted) {
        // Where several names differ only in case, the first one the iterator yields wins, and
        // that order is unspecified.
        match = name;
        break;
      }
    }
    if (match.empty()) return {};
    current += "/" + match;
  }
  std::error_code error;
  // With an empty relative the loop does not run, and this tests folder itself.
  return fs::exists(current, error) ? current : std::string();
}

}  // namespace iom
