// Menu items that show an alternative image while highlighted, with the shared menu delegate
// that switches them, and enabling or disabling a whole menu at once. The alternative image
// of an image named N is the image named N followed by "-alt". Main thread only.
#pragma once

#include <optional>
#include <string>

class QAction;
class QMenu;

class GUIAltImageMenuItem {
 public:
  // An item of `menu` showing the image named `imageName` (found among the resources).
  GUIAltImageMenuItem(QMenu* menu, const std::wstring& title, const std::wstring& imageName);
  virtual ~GUIAltImageMenuItem();
  GUIAltImageMenuItem(const GUIAltImageMenuItem&) = delete;
  GUIAltImageMenuItem& operator=(const GUIAltImageMenuItem&) = delete;

  QAction* action() const { return mAction; }
  // The item behind an action made by this class, or nullptr.
  static GUIAltImageMenuItem* FromAction(const QAction* action);

  // The name of the image shown now.
  const std::wstring& imageName() const { return mImageName; }
  bool isUsingAltImage() const { return mIsUsingAltImage; }
  void useAltImage();
  void useDefaultImage();

 protected:
  // The file of the image with the name, or nothing when there is no such image.
  virtual std::optional<std::string> ImagePath(const std::wstring& name) const;

 private:
  void Show(const std::wstring& name);

  QAction* mAction;
  std::wstring mImageName;
  std::wstring mDefaultImageName;
  bool mIsUsingAltImage = false;
};

// The one delegate of menus holding alternative-image items.
class GUIAltImageMenuDelegate {
 public:
  static GUIAltImageMenuDelegate& sharedDelegate();
  // Makes the shared delegate follow the menu's highlighting and closing.
  void attach(QMenu* menu);
  // The highlighted item shows its alternative image, every other one its default image.
  void menuWillHighlightItem(QMenu* menu, QAction* item);
  // Every item shows its default image.
  void menuDidClose(QMenu* menu);

 private:
  GUIAltImageMenuDelegate() = default;
};

// Enables or disables every item of the menu, except items whose action name (the action's
// object name) begins with "_", which keep their state.
void GUISetAllItemsEnabled(QMenu* menu, bool enabled);
