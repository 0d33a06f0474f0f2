// A stack of page views in one container view, with a title bar above it that holds a back
// button (titled with the previous page's title), a title label and an optional action view
// per page at its right end. Pushing slides the new page in from the right, popping slides
// back, and a new base page replaces the whole stack with a fade-in. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

// One page: its view, title and optional action view. The item keeps its views while they
// are off screen and deletes them with itself when nothing shows them.
class GUIStackItem {
 public:
  GUIStackItem(QWidget* view, std::wstring title, QWidget* actionView);
  ~GUIStackItem();
  GUIStackItem(const GUIStackItem&) = delete;
  GUIStackItem& operator=(const GUIStackItem&) = delete;

  QWidget* view() const;
  const std::wstring& title() const { return mTitle; }
  QWidget* actionView() const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::wstring mTitle;
};

// Hears of every switch; every operation is optional.
class GUINavigationDelegate {
 public:
  virtual ~GUINavigationDelegate() = default;
  // Before a push or pop animation starts.
  virtual void navigationViewWillSwitchFromTo(QWidget* /*oldView*/, QWidget* /*newView*/) {}
  // After it, once the old view is removed.
  virtual void navigationViewDidSwitchFromTo(QWidget* /*oldView*/, QWidget* /*newView*/) {}
  virtual void willShowNewBaseView(QWidget* /*view*/) {}
  // 0.3 s after the new base page was shown.
  virtual void didShowNewBaseView(QWidget* /*view*/) {}
};

class GUINavigationViewController {
 public:
  static constexpr int kTitleBarHeight = 32;

  // Makes the page container (`view()`) and the title bar (`titleBar()`); the window that
  // uses the controller places both.
  explicit GUINavigationViewController(QWidget* parent = nullptr);
  ~GUINavigationViewController();
  GUINavigationViewController(const GUINavigationViewController&) = delete;
  GUINavigationViewController& operator=(const GUINavigationViewController&) = delete;

  QWidget* view() const;
  QWidget* titleBar() const;
  QPushButton* backButton() const { return mBackButton; }
  QLabel* titleLabel() const { return mTitleLabel; }
  GUINavigationDelegate* delegate() const { return mDelegate; }
  void setDelegate(GUINavigationDelegate* delegate) { mDelegate = delegate; }

  // Nothing while modal or when the view is already on top.
  void push(QWidget* view, const std::wstring& title);
  void push(QWidget* view, const std::wstring& title, QWidget* actionView);
  // The removed page, or nullptr (modal, or fewer than two pages).
  std::shared_ptr<GUIStackItem> pop();
  // Replaces the stack with the page, faded in. Nothing while modal.
  void showNewBaseView(QWidget* view, const std::wstring& title, QWidget* actionView);
  // The back button's action: pop.
  void backClicked();

  QWidget* currentView() const;
  QWidget* baseView() const;
  const std::vector<std::shared_ptr<GUIStackItem>>& stack() const { return mStack; }

  bool isModal() const { return mIsModal; }
  // While modal, push, pop and new base pages are ignored; the back button and the top
  // page's action view are hidden.
  void setIsModal(bool modal);
  void setTitleHidden(bool hidden);
  void setBackButtonHidden(bool hidden);
  void setActionViewHidden(bool hidden);

  // The slide's duration in seconds (the single-precision 0.4).
  static double slideAnimationDuration() { return static_cast<double>(0.4f); }
  // The back button's opacity (0 hidden by fading, 1 shown).
  double backButtonAlpha() const;

 private:
  void AddActionView(QWidget* actionView);
  void AnimateTitle(double offset);
  void RefreshBackButton();
  void After(double seconds, std::function<void()> block);

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  QPushButton* mBackButton = nullptr;
  QLabel* mTitleLabel = nullptr;
  GUINavigationDelegate* mDelegate = nullptr;
  std::vector<std::shared_ptr<GUIStackItem>> mStack;
  bool mIsModal = false;
};
