#include "TY_SandboxBookmarks.h"

TYSandboxBookmarks& TYSandboxBookmarks::sharedBookmarks() {
  static TYSandboxBookmarks store;
  return store;
}

void TYSandboxBookmarks::refreshBookmarksForDevices() {}
