// The folder-access page of a sandboxed program: an assistant page that lists the folders of
// the program's files that it cannot read, and asks the user, folder by folder, to allow
// access (choose the folder, which the sandbox bookmarks keep) or to deny it for this run.
// The page moves on only when every folder is allowed or denied; its third button quits the
// program. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TY_AssistantWindowController.h"

class TYFileMigrationViewController;
class TYSandboxBookmarks;

// The input: paths of files or folders.
using Links_t = std::vector<std::wstring>;

// One row: a folder and what the user did with it.
class TYFileMigrationPathItem {
 public:
  struct Color_t {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Color_t& other) const {
      return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
  };

  TYFileMigrationPathItem(std::wstring dirURL, TYFileMigrationViewController* viewCtlr);

  // The folder's file URL (escaped) and its path.
  const std::wstring& dirURL() const { return mDirURL; }
  std::wstring dirPath() const;
  bool userDenied() const { return mUserDenied; }
  void setUserDenied(bool denied);
  bool isReadAccessible() const { return mIsReadAccessible; }
  void setIsReadAccessible(bool readable);
  TYFileMigrationViewController* viewCtlr() const { return mViewCtlr; }

  // Derived from the two flags; the row's widgets follow them.
  bool didUserComplete() const { return mUserDenied || mIsReadAccessible; }
  bool showAccessUndoButton() const { return mUserDenied && !mIsReadAccessible; }
  // "allowed" when readable, else "denied" when denied, else empty (table "Tessy").
  std::wstring accessLabelString() const;
  // Readable: green (0.1953125, 0.80078125, 0.1953125); otherwise red.
  Color_t accessLabelColor() const;

  // The row's buttons.
  void allowButtonClicked();
  void denyButtonClicked();
  void accessUndoButtonClicked();

 private:
  std::wstring mDirURL;
  bool mUserDenied = false;
  bool mIsReadAccessible = false;
  TYFileMigrationViewController* mViewCtlr;
};

class TYFileMigrationViewController : public TYStandardAssistantViewController {
 public:
  // Whether the program may read the path (UTF-8); the system's access test unless a test
  // gives another (tests run as root, which passes every access test).
  using Readable_t = std::function<bool(const std::string& path)>;
  struct Settings_t {
    Readable_t isReadable;
    // Where allowed folders are kept; none: the process-wide bookmarks.
    TYSandboxBookmarks* bookmarks = nullptr;
  };

  // One row per folder of the links that exists and cannot be read (a file's own folder),
  // sorted by path in plain character order.
  TYFileMigrationViewController(const Links_t& links, const std::wstring& messageText, const std::wstring& title);
  TYFileMigrationViewController(const Links_t& links, const std::wstring& messageText, const std::wstring& title,
                                Settings_t settings);
  ~TYFileMigrationViewController() override;

  const std::wstring& messageStr() const { return mMessageStr; }
  const std::wstring& title() const { return mTitle; }
  const std::vector<std::shared_ptr<TYFileMigrationPathItem>>& pathItems() const { return mPathItems; }
  std::wstring allowButtonString() const;
  std::wstring denyButtonString() const;

  // Each row's readability is asked again.
  void updateAccessibilityOfPathItems();

  // The page protocol.
  std::wstring windowTitle() override { return mTitle; }
  bool sendsNotificationToContinue() override { return true; }
  // Refuses with an alert while a row is open; otherwise orders the window out and posts
  // that the page has finished.
  void continueBtnClicked() override;
  bool otherBtnIsEnabled() override { return true; }
  bool otherBtnIsHidden() override { return false; }
  std::wstring otherBtnTitle() override;
  // Asks the program to quit.
  void otherBtnClicked() override;

  // Used by the rows.
  TYSandboxBookmarks& bookmarks();
  // A row's flags changed: its widgets follow.
  void pathItemDidChange(const TYFileMigrationPathItem* item);
  // Expires when the page goes (answers that come later check it).
  std::weak_ptr<bool> lifetimeToken() const;

 protected:
  QWidget* loadView() override;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::wstring mMessageStr;
  std::wstring mTitle;
  std::vector<std::shared_ptr<TYFileMigrationPathItem>> mPathItems;
};
