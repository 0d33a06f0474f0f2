// The video sites offered for sharing and the menu built from them: the share buttons of
// the playback bar and of the edit view, and the context menus of gallery and library
// items, all offer the same list. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CW_SharingServiceType.h"

class QMenu;

// A site offered for sharing: its name (the menu item's title), the name of its logo in
// the application's images, and its sharing-service type (0 YouTube, 1 Youku, 2 Facebook,
// 3 Vimeo).
class SharingService {
 public:
  std::wstring name;
  std::string icon;
  // The logo is drawn at 14 by 14 points; false: at its stored size.
  bool iconIsScaled = true;
  SharingServiceType type = 0;
};

namespace app {

// Youku (only while the China-specific features are on), YouTube, Facebook, Vimeo; the
// condition is evaluated at every call.
std::vector<std::shared_ptr<SharingService>> SupportedSharingServices();

// What a chosen item runs, with the item's tag (the service type).
using SharingAction_t = std::function<void(int64_t type)>;

// One item per service, in the list's order, titled with its name, tagged with its type
// (the QAction's data) and showing its logo. With an action, the items run it; without,
// they run the application delegate's upload of the selected project to their site (a
// type outside 0 to 3 logs a warning and gets no action). The caller owns the menu.
std::unique_ptr<QMenu> MenuForSharingServices(const std::vector<std::shared_ptr<SharingService>>& services,
                                              SharingAction_t action);
std::unique_ptr<QMenu> MenuForSharingServices(const std::vector<std::shared_ptr<SharingService>>& services);

}  // namespace app
