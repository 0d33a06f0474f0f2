// The bookmark store of an application sandbox: the device volumes the program may read.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace TY {}

class TYSandboxBookmarks {
 public:
  // The process-wide store.
  static TYSandboxBookmarks& sharedBookmarks();

  // Reopens the access that the user granted earlier to device volumes. Linux has no
  // application sandbox with security-scoped bookmarks: no access is ever kept, and there
  // is nothing to reopen, so this does nothing (also when the sandbox variable is set,
  // as in tests).
  void refreshBookmarksForDevices();

  // The device volume paths the program may read: those granted in this run through
  // addDeviceUrl.
  std::set<std::wstring> accessibleDevices() const;
  // In the sandbox only: a folder under a volume root ("/media/" or "/run/media/") that
  // is not known yet becomes readable. No bookmark survives the run (there is no
  // security-scoped bookmark here), so the grant is asked for again after a restart.
  void addDeviceUrl(const std::wstring& path);

 private:
  TYSandboxBookmarks() = default;

  mutable std::mutex mLock;
  std::set<std::wstring> mAccessibleDevices;  // guarded by mLock
};
