#include "impl/GDX_Drives.h"

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "GDX_Exception.h"
#include "IOM_Volumes.h"
#include "WIN_Error.h"
#include "WIN_FileCopy.h"
#include "GDX_DeviceConstants.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"

namespace gdx {

std::wstring TalvexDeviceFilePath(const std::wstring& root) { return root + gcTalvexDeviceXmlRelativePath; }

bool IsAllowedVolume(const std::wstring& volumePath, const std::set<std::wstring>& allowedPaths) {
  if (allowedPaths.empty()) return true;
  const std::wstring volume = win::NormalizePath(volumePath + L"/");
  for (const std::wstring& allowed : allowedPaths) {
    if (volume.rfind(win::NormalizePath(allowed + L"/"), 0) == 0) return true;
  }
  return false;
}

VolumeGroups_t SortVolumes(const VolumeGroup_t& volumes, const std::set<std::wstring>& allowedPaths) {
  VolumeGroups_t groups;
  for (const auto& [path, name] : volumes) {
    BASE_ASSERT(!name.empty());
    if (!IsAllowedVolume(path, allowedPaths)) {
      groups[gcInaccessibleDevicesGroup][path] = name;
      continue;
    }
    try {
      const std::string root = base::string::StringWithWString(path);
      const std::string file = iom::ExistingPathIgnoringCase(root, base::string::StringWithWString(gcTalvexDeviceXmlRelativePath));
      if (file.empty()) {
        groups[gcRemovableMediaGroup][path] = name;
        continue;
      }
      // Parsed to know that it can be; the reader itself is not kept.
      TalvexDeviceFileFactory_t().GetDeviceFile(base::string::WStringWithNSString(file));
      groups[gcMassStorageGroup][path] = name;
    } catch (const InvalidTalvexDeviceFile_t&) {
      groups[gcInvalidMassStorageGroup][path] = name;
    } catch (const win::Error_t&) {
      // A file error while checking the volume: it stands in no list.
    }
  }
  return groups;
}

void Drives_t::Find(const std::set<std::wstring>& allowedPaths) {
  VolumeGroups_t scanned = DeviceServices().ScanVolumes(allowedPaths);
  std::lock_guard<std::mutex> guard(mLock);
  for (auto& [group, volumes] : scanned) {
    for (auto& [path, name] : volumes) mGroups[group][path] = name;
  }
  mFound = true;
}

void Drives_t::Clear() {
  std::lock_guard<std::mutex> guard(mLock);
  mFound = false;
  mGroups.clear();
}

bool Drives_t::Found() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mFound;
}

void Drives_t::FindIfNeeded(const std::set<std::wstring>& allowedPaths) {
  if (!Found()) Find(allowedPaths);
}

VolumeGroup_t Drives_t::List(int group) const {
  std::lock_guard<std::mutex> guard(mLock);
  auto it = mGroups.find(group);
  return it == mGroups.end() ? VolumeGroup_t() : it->second;
}

VolumeGroup_t Drives_t::MassStorage() const { return List(gcMassStorageGroup); }
VolumeGroup_t Drives_t::RemovableMedia() const { return List(gcRemovableMediaGroup); }
VolumeGroup_t Drives_t::OtherMedia() const { return List(gcOtherMediaGroup); }

VolumeGroup_t Drives_t::InvalidMassStorage() { return Group(gcInvalidMassStorageGroup); }
VolumeGroup_t Drives_t::InaccessibleDevices() { return Group(gcInaccessibleDevicesGroup); }

VolumeGroup_t Drives_t::Group(int group) {
  FindIfNeeded({});
  return List(group);
}

Drives_t& Drives() {
  static Drives_t drives;
  return drives;
}

}  // namespace gdx
