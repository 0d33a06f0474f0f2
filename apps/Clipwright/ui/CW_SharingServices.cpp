/*
 * Builds the list of video sites and turns such a list into a QMenu. SupportedSharingServices
 * assembles the entries; MenuForSharingServices adds an item per entry and wires its click either
 * to the caller's action or to an application delegate upload chosen by type. No state is kept
 * between calls, so list and menu are made anew each time.
 */
#include "CW_SharingServices.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

#include "AK_Qt.h"
#include "BASE_String.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_PreferencesViewController.h"
#include "FND_Bundle.h"
#include "WIN_SystemInfo.h"

namespace cw_sharing_services {

std::shared_ptr<SharingService> Service(const wchar_t* name, const char* icon, bool scaled, int64_t type) {
  auto service = std::make_shared<SharingService>();
  service->name = name;
  service->icon = icon;
  service->iconIsScaled = scaled;
  service->type = type;
  return service;
}

// The logo from the application's images; none when the image is not there.
QIcon Logo(const SharingService& service) {
  const auto path = fnd::Bundle_t::Main().PathForResource(service.icon, "png", "Images");
  // A missing file, or one that QPixmap cannot read, ends in an empty icon, so the menu item still
  // appears with its name alone.
  if (!path) return QIcon();
  QPixmap pixmap(QString::fromStdString(*path));
  if (pixmap.isNull()) return QIcon();
  if (service.iconIsScaled) pixmap = pixmap.scaled(14, 14, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return QIcon(pixmap);
}

// The application delegate's upload of the selected project to the site of the type.
std::function<void()> ProjectUpload(int64_t type) {
  // The delegate is looked up when the item is clicked, not when the menu is built, and a click
  // without one does nothing. An unknown type yields an empty function, which the menu builder
  // tests for.
  switch (type) {
    case app::kSharingServiceYouTube:
      return [] { if (auto* d = cw::AppDelegate()) d->uploadToYouTube(); };
    case app::kSharingServiceYouku:
      return [] { if (auto* d = cw::AppDelegate()) d->uploadToYouku(); };
    case app::kSharingServiceFacebook:
      return [] { if (auto* d = cw::AppDelegate()) d->uploadToFacebook(); };
    case app::kSharingServiceVimeo:
      return [] { if (auto* d = cw::AppDelegate()) d->uploadToVimeo(); };
    default: return nullptr;
  }
}

}  // namespace cw_sharing_services

namespace css = cw_sharing_services;

std::vector<std::shared_ptr<SharingService>> app::SupportedSharingServices() {
  std::vector<std::shared_ptr<SharingService>> services;
  if (PreferencesViewController::isChineseSpecificFeatureEnabled()) {
    services.push_back(css::Service(L"Youku", "youku_icon_16", false, kSharingServiceYouku));
  }
  services.push_back(css::Service(L"YouTube", "YouTube-icon-color", true, kSharingServiceYouTube));
  services.push_back(css::Service(L"Facebook", "FB-f-logo__blue", true, kSharingServiceFacebook));
  services.push_back(css::Service(L"Vimeo", "Vimeo-Icon-14", true, kSharingServiceVimeo));
  return services;
}

std::unique_ptr<QMenu> app::MenuForSharingServices(const std::vector<std::shared_ptr<SharingService>>& services,
                                                   SharingAction_t action) {
  auto menu = std::make_unique<QMenu>();
  for (const auto& service : services) {
    // A null entry is skipped, so the menu can have fewer items than the list.
    if (!service) continue;
    QAction* item = menu->addAction(css::Logo(*service), ak::ToQString(service->name));
    item->setData(QVariant::fromValue<qlonglong>(service->type));
    if (action) {
      // The type is copied into the closure, since the menu may outlive the list it was built
      // from.
      const int64_t type = service->type;
      QObject::connect(item, &QAction::triggered, [action, type] { action(type); });
    } else if (auto upload = css::ProjectUpload(service->type)) {
      QObject::connect(item, &QAction::triggered, std::move(upload));
    } else {
      win::Log(L"WARNING MenuForSharingServices Sharing service " + service->name + L" not supported");
    }
  }
  return menu;
}

std::unique_ptr<QMenu> app::MenuForSharingServices(const std::vector<std::shared_ptr<SharingService>>& services) {
  // The empty action is what selects the delegate uploads.
  return MenuForSharingServices(services, nullptr);
}
