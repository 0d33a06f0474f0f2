#include "impl/GDX_Drives.h"

namespace gdx {

void Drives_t::Scan(const std::set<std::wstring>& allowedPaths) {
  std::lock_guard<std::mutex> guard(mLock);
  if (mScanned) return;
  mGroups = DeviceServices().ScanVolumes(allowedPaths);
  mScanned = true;
}

void Drives_t::Reset() {
  std::lock_guard<std::mutex> guard(mLock);
  mScanned = false;
  mGroups.clear();
}

VolumeGroup_t Drives_t::InvalidMassStorage() { return Group(gcInvalidMassStorageGroup); }

VolumeGroup_t Drives_t::Group(int group) {
  Scan({});
  std::lock_guard<std::mutex> guard(mLock);
  auto it = mGroups.find(group);
  return it == mGroups.end() ? VolumeGroup_t() : it->second;
}

Drives_t& Drives() {
  static Drives_t drives;
  return drives;
}

}  // namespace gdx
