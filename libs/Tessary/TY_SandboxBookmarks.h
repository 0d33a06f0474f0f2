// The bookmark store of an application sandbox: the device volumes the program may read.
#pragma once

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

 private:
  TYSandboxBookmarks() = default;
};
