// Assistant windows: a small window that leads the user through a fixed sequence of pages
// with Continue and Back and an optional third button. The window controller owns the pages,
// swaps their views in one content area, resizes the window to each page with an animation,
// and makes its title and buttons follow the current page. A page is a view controller that
// adopts TYAssistantViewControllerProtocol; TYStandardAssistantViewController is a page base
// with neutral answers. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AK_ViewController.h"
#include "GUI_FadeWindowController.h"

class QPushButton;
class QWidget;

// Notification names. A page posts the first with itself (its protocol pointer) as sender;
// the second is posted with each new current page as sender; the last with the window
// controller as sender.
extern const char* const cAssistantViewControllerFinished;   // "AssistantViewControllerFinished"
extern const char* const cAssistantWindowControllerChanged;  // "AssistantWindowControllerChanged"
extern const char* const cAssistantFinished;                 // "AssistantFinished"

class TYAssistantViewControllerProtocol {
 public:
  virtual ~TYAssistantViewControllerProtocol();

  virtual std::wstring windowTitle() = 0;
  virtual bool continueBtnIsEnabled() = 0;
  virtual bool backBtnIsEnabled() = 0;
  virtual bool otherBtnIsEnabled() = 0;
  virtual bool backBtnIsHidden() = 0;
  virtual bool otherBtnIsHidden() = 0;
  virtual std::wstring otherBtnTitle() = 0;
  // False: Continue moves on at once; true: the page moves on by posting
  // cAssistantViewControllerFinished itself (postAssistantViewControllerFinished).
  virtual bool sendsNotificationToContinue() = 0;
  virtual void continueBtnClicked() = 0;
  virtual void backBtnClicked() = 0;
  virtual void otherBtnClicked() = 0;
  virtual void viewWillBeDisplayed() = 0;
  virtual void viewDidFinishDisplaying() = 0;

  // The page's results above changed: the window's title and buttons follow (observers of
  // the page's properties are told).
  void assistantPropertiesDidChange();
  // Posts cAssistantViewControllerFinished with this page as sender.
  void postAssistantViewControllerFinished();

  // Used by the window controller: one observer of the page's properties at a time.
  void setAssistantPropertiesObserver(std::function<void()> observer) { mObserver = std::move(observer); }

 private:
  std::function<void()> mObserver;
};

// A page with neutral answers: the title of "assistant" (table "Tessy"), Continue and Back
// enabled, Back shown, the other button disabled, hidden and untitled, Continue moving on at
// once, and notices that do nothing.
class TYStandardAssistantViewController : public ak::ViewController_t, public TYAssistantViewControllerProtocol {
 public:
  std::wstring windowTitle() override;
  bool continueBtnIsEnabled() override { return true; }
  bool backBtnIsEnabled() override { return true; }
  bool otherBtnIsEnabled() override { return false; }
  bool backBtnIsHidden() override { return false; }
  bool otherBtnIsHidden() override { return true; }
  std::wstring otherBtnTitle() override { return std::wstring(); }
  bool sendsNotificationToContinue() override { return false; }
  void continueBtnClicked() override {}
  void backBtnClicked() override {}
  void otherBtnClicked() override {}
  void viewWillBeDisplayed() override {}
  void viewDidFinishDisplaying() override {}
};

class TYAssistantWindowController : public GUIFadeWindowController {
 public:
  // Resize alignment flags (GUIUtilities::frameFromOldFrame): the default centres both ways.
  static constexpr uint64_t kDefaultResizeAlignment = 10;

  // No parent window; the final Continue title is the text of "close" (table "Tessy").
  TYAssistantWindowController();
  // A parent window (none: the screen) and a final Continue title (none: "close").
  TYAssistantWindowController(QWidget* parentWindow, const std::optional<std::wstring>& finalViewContinueButtonTitle);
  ~TYAssistantWindowController() override;

  // Adds a page: a view controller that adopts the page protocol (anything else, and none,
  // is ignored). Its view is made even-sized and fixed in size, centred in the content area.
  void addAssistantViewController(const std::shared_ptr<ak::ViewController_t>& page);
  // Adds each element that is a page; other elements are skipped.
  void addAssistantViewControllers(const std::vector<std::shared_ptr<ak::ViewController_t>>& pages);

  // Shows the assistant (nothing without pages); modal: returns when the modal run ends.
  void runAndIsModal(bool modal);
  // Makes the page current.
  void showView(TYAssistantViewControllerProtocol* page);

  // The buttons' actions. The other button's action reaches the current page.
  void continueBtnClicked();
  void backBtnClicked();
  void otherBtnClicked();

  // Properties that follow the current page.
  std::wstring continueBtnTitle() const;
  std::wstring backBtnTitle() const;
  bool backBtnIsHidden() const;
  std::wstring otherBtnTitle() const;
  std::wstring windowTitle() const;
  bool continueBtnIsEnabled() const;
  bool backBtnIsEnabled() const;
  bool otherBtnIsEnabled() const;
  bool otherBtnIsHidden() const;

  // Modal: the close box beeps and the window stays; otherwise it fades out.
  bool windowShouldClose() override;

  QWidget* parentWindow() const;
  std::vector<TYAssistantViewControllerProtocol*> viewControllers() const;
  TYAssistantViewControllerProtocol* currentViewController() const { return mCurrentViewController; }
  QWidget* currentView() const;
  const std::wstring& finalViewContinueButtonTitle() const { return mFinalViewContinueButtonTitle; }
  void setFinalViewContinueButtonTitle(const std::wstring& title);
  uint64_t windowResizeAlignment() const { return mWindowResizeAlignment; }
  void setWindowResizeAlignment(uint64_t alignment) { mWindowResizeAlignment = alignment; }

  // Outlets.
  QWidget* bottomBar();
  QWidget* currentViewParent();
  QPushButton* continueButton();
  QPushButton* backButton();
  QPushButton* otherButton();

  // True while the assistant runs modally.
  bool isRunningModal() const { return mRunningModal; }

 protected:
  QWidget* makeWindow() override;
  void awakeFromNib() override;
  void windowWillClose() override;

 private:
  struct Impl_t;
  struct Page_t {
    std::shared_ptr<ak::ViewController_t> controller;
    TYAssistantViewControllerProtocol* page = nullptr;
  };

  int IndexOf(const TYAssistantViewControllerProtocol* page) const;
  void SetCurrentViewController(TYAssistantViewControllerProtocol* page);
  void SwapViews(QWidget* oldView, QWidget* newView);
  void ScheduleMoveToNextPage();
  void MoveToNextPage();
  void ViewControllerFinished(void* sender);
  // The window's title and buttons follow the properties (the bindings of the layout).
  void RefreshControls();

  std::unique_ptr<Impl_t> mImpl;
  std::vector<Page_t> mViewControllers;
  TYAssistantViewControllerProtocol* mCurrentViewController = nullptr;
  std::wstring mFinalViewContinueButtonTitle;
  uint64_t mWindowResizeAlignment = kDefaultResizeAlignment;
  bool mRunningModal = false;
};
