#include "TY_SandboxBookmarks.h"

#include "BASE_System.h"

TYSandboxBookmarks& TYSandboxBookmarks::sharedBookmarks() {
  static TYSandboxBookmarks store;
  return store;
}

void TYSandboxBookmarks::refreshBookmarksForDevices() {}

std::set<std::wstring> TYSandboxBookmarks::accessibleDevices() const {
  std::lock_guard<std::mutex> lock(mLock);
  return mAccessibleDevices;
}

void TYSandboxBookmarks::addDeviceUrl(const std::wstring& path) {
  if (!base::system::IsAppSandboxed()) return;
  if (path.rfind(L"/media/", 0) != 0 && path.rfind(L"/run/media/", 0) != 0) return;
  if (path.find(L"/..") != std::wstring::npos) return;
  std::lock_guard<std::mutex> lock(mLock);
  mAccessibleDevices.insert(path);
}
