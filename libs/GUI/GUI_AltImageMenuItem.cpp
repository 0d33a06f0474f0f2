/*
 * Swaps the icon of menu entries while they are highlighted. An item stores its own address in a
 * dynamic property of its QAction, so the shared delegate, which gets only QActions from Qt's
 * signals, can find the item again. Actions without that property are passed over. Once attached,
 * the delegate needs no further calls.
 */
#include "GUI_AltImageMenuItem.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QVariant>

#include "AK_Qt.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"

namespace gui_alt_image_menu_item {
constexpr const char* kItemProperty = "gui_altImageMenuItem";
}  // namespace gui_alt_image_menu_item

// With a null menu the action has no parent and is added nowhere. Show runs during construction,
// so it uses this class's ImagePath even if a derived class overrides it.
GUIAltImageMenuItem::GUIAltImageMenuItem(QMenu* menu, const std::wstring& title, const std::wstring& imageName)
    : mAction(new QAction(ak::ToQString(title), menu)), mImageName(imageName) {
  mAction->setProperty(gui_alt_image_menu_item::kItemProperty, QVariant::fromValue(static_cast<void*>(this)));
  if (menu) menu->addAction(mAction);
  Show(imageName);
}

// An invalid QVariant removes the property, so FromAction gives nullptr for an action that
// outlives its item.
GUIAltImageMenuItem::~GUIAltImageMenuItem() {
  if (mAction) mAction->setProperty(gui_alt_image_menu_item::kItemProperty, QVariant());
}

GUIAltImageMenuItem* GUIAltImageMenuItem::FromAction(const QAction* action) {
  if (!action) return nullptr;
  return static_cast<GUIAltImageMenuItem*>(action->property(gui_alt_image_menu_item::kItemProperty).value<void*>());
}

std::optional<std::string> GUIAltImageMenuItem::ImagePath(const std::wstring& name) const {
  return fnd::Bundle_t::Main().PathForResource(base::string::ToUtf8(name), "png");
}

void GUIAltImageMenuItem::Show(const std::wstring& name) {
  mImageName = name;
  const std::optional<std::string> path = ImagePath(name);
  mAction->setIcon(path ? QIcon(QString::fromStdString(*path)) : QIcon());
}

void GUIAltImageMenuItem::useAltImage() {
  if (mIsUsingAltImage) return;
  mDefaultImageName = mImageName;
  // For "pin" this looks for "pin-alt". If there is no such image the icon stays, but the flag is
  // still set, and useDefaultImage then just shows "pin" again.
  const std::wstring alternative = mImageName + L"-alt";
  if (ImagePath(alternative)) Show(alternative);
  mIsUsingAltImage = true;
}

void GUIAltImageMenuItem::useDefaultImage() {
  if (!mIsUsingAltImage) return;
  Show(mDefaultImageName);
  mIsUsingAltImage = false;
}

GUIAltImageMenuDelegate& GUIAltImageMenuDelegate::sharedDelegate() {
  static GUIAltImageMenuDelegate shared;
  return shared;
}

void GUIAltImageMenuDelegate::attach(QMenu* menu) {
  // The menu is the context object, so both connections end with it.
  QObject::connect(menu, &QMenu::hovered, menu, [this, menu](QAction* action) { menuWillHighlightItem(menu, action); });
  QObject::connect(menu, &QMenu::aboutToHide, menu, [this, menu] { menuDidClose(menu); });
}

void GUIAltImageMenuDelegate::menuWillHighlightItem(QMenu* menu, QAction* item) {
  for (QAction* action : menu->actions()) {
    if (GUIAltImageMenuItem* alt = GUIAltImageMenuItem::FromAction(action)) {
      if (action == item) {
        alt->useAltImage();
      } else {
        alt->useDefaultImage();
      }
    }
  }
}

void GUIAltImageMenuDelegate::menuDidClose(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (GUIAltImageMenuItem* alt = GUIAltImageMenuItem::FromAction(action)) alt->useDefaultImage();
  }
}

void GUISetAllItemsEnabled(QMenu* menu, bool enabled) {
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    if (action->objectName().startsWith(QLatin1Char('_'))) continue;
    action->setEnabled(enabled);
  }
}
