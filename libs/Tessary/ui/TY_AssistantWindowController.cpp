#include "TY_AssistantWindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "AK_Application.h"
#include "AK_Autoresizing.h"
#include "AK_ChildWindows.h"
#include "AK_Geometry.h"
#include "AK_Modal.h"
#include "AK_Qt.h"
#include "FND_RunLoop.h"
#include "GUI_ControlAdditions.h"
#include "GUI_Utilities.h"
#include "NOTIFICATION_Center.h"
#include "WIN_Desktop.h"
#include "WIN_ResourceString.h"

const char* const cAssistantViewControllerFinished = "AssistantViewControllerFinished";
const char* const cAssistantWindowControllerChanged = "AssistantWindowControllerChanged";
const char* const cAssistantFinished = "AssistantFinished";

namespace ty_assistant_window {

constexpr int kBottomBarHeight = 52;
constexpr int kButtonMargin = 14;
constexpr int kButtonHeight = 32;
constexpr int kSwapAnimationMs = 250;
// sizeToFitWithAlignment: the right and top edges stay (no horizontal or vertical flag).
constexpr unsigned kKeepRightAndTop = 4;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Tessy", key, __FILE__, __LINE__); }

// The main window's becoming and ceasing to be the active window: the assistant floats while
// the main window is active, and stands just above it otherwise.
class MainWindowWatcher_t : public QObject {
 public:
  explicit MainWindowWatcher_t(QWidget* assistant) : mAssistant(assistant) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (mAssistant && mAssistant->isVisible()) {
      if (event->type() == QEvent::WindowDeactivate) {
        ak::SetWindowLevel(mAssistant, ak::kNormalWindowLevel);
        mAssistant->raise();
      } else if (event->type() == QEvent::WindowActivate) {
        ak::SetWindowLevel(mAssistant, ak::kFloatingWindowLevel);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> mAssistant;
};

// An even, fixed size for a page's view: its set size (or, for a view never sized that lays
// out its contents, the size its layout asks for), an odd width or height grown by one.
void MakeEvenSized(QWidget* view) {
  QSize size = view->size();
  if (!view->testAttribute(Qt::WA_Resized) && view->layout()) size = view->sizeHint();
  size.setWidth(std::max(0, size.width()) + (size.width() % 2 != 0 ? 1 : 0));
  size.setHeight(std::max(0, size.height()) + (size.height() % 2 != 0 ? 1 : 0));
  view->setFixedSize(size);
}

// Puts a page's view (a subview of the content area) in its middle, with flexible margins on
// all four sides.
void CentreInContentArea(QWidget* content, QWidget* view) {
  if (!content || !view) return;
  const ak::Size_t area = ak::Frame(content).size;
  ak::SetFrame(view, ak::MakeRect((area.width - view->width()) / 2, (area.height - view->height()) / 2, view->width(),
                                  view->height()));
  ak::SetAutoresizingMask(view, ak::kViewMinXMargin | ak::kViewMaxXMargin | ak::kViewMinYMargin | ak::kViewMaxYMargin);
}

}  // namespace ty_assistant_window

// ---- Pages ----

TYAssistantViewControllerProtocol::~TYAssistantViewControllerProtocol() = default;

void TYAssistantViewControllerProtocol::assistantPropertiesDidChange() {
  // A copy: the observer may replace itself.
  const std::function<void()> observer = mObserver;
  if (observer) observer();
}

void TYAssistantViewControllerProtocol::postAssistantViewControllerFinished() {
  notification::DefaultCenter().PostNotification(cAssistantViewControllerFinished,
                                                 std::make_shared<notification::Info_t>(this));
}

std::wstring TYStandardAssistantViewController::windowTitle() { return ty_assistant_window::Text(L"assistant"); }

// ---- The window controller ----

struct TYAssistantWindowController::Impl_t {
  QPointer<QWidget> parentWindow;
  QPointer<QWidget> bottomBar;
  QPointer<QWidget> contentArea;
  QPointer<QPushButton> continueButton;
  QPointer<QPushButton> backButton;
  QPointer<QPushButton> otherButton;
  QPointer<QWidget> currentView;
  QPointer<QPropertyAnimation> animation;
  QPointer<QWidget> watchedMainWindow;
  std::unique_ptr<ty_assistant_window::MainWindowWatcher_t> watcher;
  // The titles last shown, so that a button is sized again only when its title changes.
  std::optional<std::wstring> shownContinueTitle;
  std::optional<std::wstring> shownBackTitle;
  std::optional<std::wstring> shownOtherTitle;
  // Scheduled moves check it: they do nothing once the controller is gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

TYAssistantWindowController::TYAssistantWindowController() : mImpl(std::make_unique<Impl_t>()) {
  mFinalViewContinueButtonTitle = ty_assistant_window::Text(L"close");
  notification::DefaultCenter().AddObserver(cAssistantViewControllerFinished, this,
                                            [this](const notification::Center_t::InfoPtr_t& info) {
                                              ViewControllerFinished(info ? info->Sender() : nullptr);
                                            });
}

TYAssistantWindowController::TYAssistantWindowController(QWidget* parentWindow,
                                                         const std::optional<std::wstring>& finalTitle)
    : TYAssistantWindowController() {
  mImpl->parentWindow = parentWindow ? parentWindow->window() : nullptr;
  if (finalTitle) mFinalViewContinueButtonTitle = *finalTitle;
}

TYAssistantWindowController::~TYAssistantWindowController() {
  *mImpl->alive = false;
  notification::DefaultCenter().RemoveObserver(this);
  for (Page_t& page : mViewControllers) page.page->setAssistantPropertiesObserver(nullptr);
  if (mImpl->animation) mImpl->animation->stop();
  if (mImpl->watchedMainWindow && mImpl->watcher) mImpl->watchedMainWindow->removeEventFilter(mImpl->watcher.get());
  // The pages' views leave the window before it goes, since their pages own them.
  for (Page_t& page : mViewControllers) {
    if (page.controller->isViewLoaded()) ak::RemoveFromSuperview(page.controller->view());
  }
  mCurrentViewController = nullptr;
  mViewControllers.clear();
}

QWidget* TYAssistantWindowController::makeWindow() {
  using namespace ty_assistant_window;
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setObjectName(QStringLiteral("TYAssistantWindow"));
  const int width = 420;
  const int contentHeight = 240;
  window->resize(width, contentHeight + kBottomBarHeight);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("mCurrentViewParent"));
  ak::AddSubview(window, content);
  ak::SetFrame(content, ak::MakeRect(0, kBottomBarHeight, width, contentHeight));
  ak::SetAutoresizingMask(content, ak::kViewWidthSizable | ak::kViewHeightSizable);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("mBottomBar"));
  ak::AddSubview(window, bar);
  ak::SetFrame(bar, ak::MakeRect(0, 0, width, kBottomBarHeight));
  ak::SetAutoresizingMask(bar, ak::kViewWidthSizable | ak::kViewMaxYMargin);
  const double buttonY = (kBottomBarHeight - kButtonHeight) / 2.0;
  auto makeButton = [&](const char* name, unsigned mask, double x) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    ak::AddSubview(bar, button);
    ak::SetFrame(button, ak::MakeRect(x, buttonY, 90, kButtonHeight));
    ak::SetAutoresizingMask(button, mask);
    return button;
  };
  mImpl->continueButton = makeButton("mContinueBtn", ak::kViewMinXMargin, width - kButtonMargin - 90);
  mImpl->continueButton->setDefault(true);
  mImpl->backButton = makeButton("mBackButton", ak::kViewMinXMargin, width - kButtonMargin - 180);
  mImpl->otherButton = makeButton("mOtherButton", ak::kViewMaxXMargin, kButtonMargin);
  QObject::connect(mImpl->continueButton.data(), &QPushButton::clicked, window, [this] { continueBtnClicked(); });
  QObject::connect(mImpl->backButton.data(), &QPushButton::clicked, window, [this] { backBtnClicked(); });
  QObject::connect(mImpl->otherButton.data(), &QPushButton::clicked, window, [this] { otherBtnClicked(); });
  mImpl->bottomBar = bar;
  mImpl->contentArea = content;
  return window;
}

void TYAssistantWindowController::awakeFromNib() {
  GUIFadeWindowController::awakeFromNib();
  QWidget* shown = window();
  ak::SetWindowLevel(shown, ak::kFloatingWindowLevel);
  // The assistant follows the main window's becoming and ceasing to be active.
  if (auto* main = static_cast<QWidget*>(win::MainWindow())) {
    mImpl->watchedMainWindow = main->window();
    mImpl->watcher = std::make_unique<ty_assistant_window::MainWindowWatcher_t>(shown);
    mImpl->watchedMainWindow->installEventFilter(mImpl->watcher.get());
  }
  RefreshControls();
}

QWidget* TYAssistantWindowController::parentWindow() const { return mImpl->parentWindow.data(); }
QWidget* TYAssistantWindowController::currentView() const { return mImpl->currentView.data(); }

QWidget* TYAssistantWindowController::bottomBar() {
  window();
  return mImpl->bottomBar.data();
}
QWidget* TYAssistantWindowController::currentViewParent() {
  window();
  return mImpl->contentArea.data();
}
QPushButton* TYAssistantWindowController::continueButton() {
  window();
  return mImpl->continueButton.data();
}
QPushButton* TYAssistantWindowController::backButton() {
  window();
  return mImpl->backButton.data();
}
QPushButton* TYAssistantWindowController::otherButton() {
  window();
  return mImpl->otherButton.data();
}

std::vector<TYAssistantViewControllerProtocol*> TYAssistantWindowController::viewControllers() const {
  std::vector<TYAssistantViewControllerProtocol*> pages;
  for (const Page_t& page : mViewControllers) pages.push_back(page.page);
  return pages;
}

void TYAssistantWindowController::setFinalViewContinueButtonTitle(const std::wstring& title) {
  mFinalViewContinueButtonTitle = title;
  RefreshControls();
}

int TYAssistantWindowController::IndexOf(const TYAssistantViewControllerProtocol* page) const {
  for (size_t i = 0; i < mViewControllers.size(); ++i) {
    if (mViewControllers[i].page == page) return static_cast<int>(i);
  }
  return -1;
}

void TYAssistantWindowController::addAssistantViewController(const std::shared_ptr<ak::ViewController_t>& controller) {
  if (!controller) return;
  auto* page = dynamic_cast<TYAssistantViewControllerProtocol*>(controller.get());
  if (!page) return;
  QWidget* view = controller->view();
  if (view) ty_assistant_window::MakeEvenSized(view);
  mViewControllers.push_back({controller, page});
  // The page's other button title (and its other results) are followed while it is current.
  page->setAssistantPropertiesObserver([this, page] {
    if (page == mCurrentViewController) RefreshControls();
  });
}

void TYAssistantWindowController::addAssistantViewControllers(
    const std::vector<std::shared_ptr<ak::ViewController_t>>& pages) {
  for (const auto& page : pages) {
    if (dynamic_cast<TYAssistantViewControllerProtocol*>(page.get())) addAssistantViewController(page);
  }
}

// ---- Properties that follow the current page ----

std::wstring TYAssistantWindowController::continueBtnTitle() const {
  if (!mViewControllers.empty() && mCurrentViewController == mViewControllers.back().page)
    return mFinalViewContinueButtonTitle;
  return ty_assistant_window::Text(L"continue");
}

std::wstring TYAssistantWindowController::backBtnTitle() const { return ty_assistant_window::Text(L"back"); }

bool TYAssistantWindowController::backBtnIsHidden() const {
  if (!mCurrentViewController) return true;
  if (IndexOf(mCurrentViewController) == 0) return true;
  return mCurrentViewController->backBtnIsHidden();
}

std::wstring TYAssistantWindowController::otherBtnTitle() const {
  return mCurrentViewController ? mCurrentViewController->otherBtnTitle() : std::wstring();
}
std::wstring TYAssistantWindowController::windowTitle() const {
  return mCurrentViewController ? mCurrentViewController->windowTitle() : std::wstring();
}
bool TYAssistantWindowController::continueBtnIsEnabled() const {
  return mCurrentViewController && mCurrentViewController->continueBtnIsEnabled();
}
bool TYAssistantWindowController::backBtnIsEnabled() const {
  return mCurrentViewController && mCurrentViewController->backBtnIsEnabled();
}
bool TYAssistantWindowController::otherBtnIsEnabled() const {
  return mCurrentViewController && mCurrentViewController->otherBtnIsEnabled();
}
bool TYAssistantWindowController::otherBtnIsHidden() const {
  return !mCurrentViewController || mCurrentViewController->otherBtnIsHidden();
}

void TYAssistantWindowController::RefreshControls() {
  if (!isWindowLoaded()) return;
  using namespace ty_assistant_window;
  QWidget* shown = window();
  shown->setWindowTitle(ak::ToQString(windowTitle()));
  QPushButton* continueBtn = mImpl->continueButton.data();
  QPushButton* backBtn = mImpl->backButton.data();
  QPushButton* otherBtn = mImpl->otherButton.data();
  if (!continueBtn || !backBtn || !otherBtn) return;
  const std::wstring continueTitle = continueBtnTitle();
  const std::wstring backTitle = backBtnTitle();
  const std::wstring otherTitle = otherBtnTitle();
  bool backChanged = backTitle != mImpl->shownBackTitle;
  if (continueTitle != mImpl->shownContinueTitle) {
    continueBtn->setText(ak::ToQString(continueTitle));
    NSControlTalvexAdditions::sizeToFitWithAlignment(continueBtn, kKeepRightAndTop, 15, 0);
    mImpl->shownContinueTitle = continueTitle;
    backChanged = true;  // Back stands against Continue
  }
  if (backChanged) {
    backBtn->setText(ak::ToQString(backTitle));
    ak::Rect_t frame = ak::Frame(backBtn);
    frame.origin.x = ak::Frame(continueBtn).origin.x - frame.size.width;
    ak::SetFrame(backBtn, frame);
    NSControlTalvexAdditions::sizeToFitWithAlignment(backBtn, kKeepRightAndTop, 15, 0);
    mImpl->shownBackTitle = backTitle;
  }
  if (otherTitle != mImpl->shownOtherTitle) {
    otherBtn->setText(ak::ToQString(otherTitle));
    NSControlTalvexAdditions::sizeToFitWithAlignment(otherBtn, GUIUtilities::kKeepLeft, 15, 0);
    mImpl->shownOtherTitle = otherTitle;
  }
  continueBtn->setEnabled(continueBtnIsEnabled());
  backBtn->setEnabled(backBtnIsEnabled());
  backBtn->setHidden(backBtnIsHidden());
  otherBtn->setEnabled(otherBtnIsEnabled());
  otherBtn->setHidden(otherBtnIsHidden());
}

// ---- Showing and moving between pages ----

void TYAssistantWindowController::runAndIsModal(bool modal) {
  if (mViewControllers.empty()) return;
  QWidget* shown = window();
  // Centred on the parent window, or else on the main screen.
  ak::Rect_t reference;
  if (mImpl->parentWindow) {
    reference = ak::Frame(mImpl->parentWindow.data());
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect geometry = screen->geometry();
    reference = ak::MakeRect(geometry.x(), 0, geometry.width(), geometry.height());
  }
  const ak::Size_t size = ak::Frame(shown).size;
  ak::SetFrame(shown, GUIUtilities::frameFromOldFrame(reference, size, kDefaultResizeAlignment));
  if (!mCurrentViewController) SetCurrentViewController(mViewControllers.front().page);
  if (!modal) {
    showWindow();
    return;
  }
  if (mImpl->parentWindow && ak::ParentWindow(shown) != mImpl->parentWindow.data())
    ak::AddChildWindow(mImpl->parentWindow.data(), shown);
  // Titled only: no close, minimise or zoom buttons while it runs modally.
  if (!shown->isVisible()) {
    const ak::Rect_t frame = ak::Frame(shown);
    shown->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ak::SetWindowLevel(shown, ak::kFloatingWindowLevel);
    shown->setWindowModality(Qt::ApplicationModal);
    ak::SetFrame(shown, frame);
  }
  mRunningModal = true;
  showWindowWithoutAnimation();
  std::shared_ptr<bool> alive = mImpl->alive;
  // A page may end the program (its Quit button): the run ends with it.
  const unsigned long terminations = ak::Application_t::TerminationCount();
  ak::RunModalUntil([this, alive, terminations] {
    return !*alive || !mRunningModal || ak::Application_t::TerminationCount() != terminations;
  });
  if (*alive && mRunningModal) mRunningModal = false;  // the run could not start
}

void TYAssistantWindowController::showView(TYAssistantViewControllerProtocol* page) {
  if (IndexOf(page) < 0) return;
  SetCurrentViewController(page);
}

void TYAssistantWindowController::SetCurrentViewController(TYAssistantViewControllerProtocol* page) {
  if (page == mCurrentViewController) return;
  mCurrentViewController = page;
  if (!page) return;
  page->viewWillBeDisplayed();
  notification::DefaultCenter().PostNotification(cAssistantWindowControllerChanged,
                                                 std::make_shared<notification::Info_t>(page));
  if (page != mCurrentViewController) return;  // an observer moved on
  window();
  const int index = IndexOf(page);
  QWidget* newView = index >= 0 ? mViewControllers[static_cast<size_t>(index)].controller->view() : nullptr;
  QWidget* oldView = mImpl->currentView.data();
  mImpl->currentView = newView;
  RefreshControls();
  if (oldView != newView) SwapViews(oldView, newView);
}

void TYAssistantWindowController::SwapViews(QWidget* oldView, QWidget* newView) {
  QWidget* shown = window();
  QWidget* content = mImpl->contentArea.data();
  if (!content) return;
  if (mImpl->animation) mImpl->animation->stop();
  const ak::Rect_t windowFrame = ak::Frame(shown);
  const ak::Size_t contentSize = ak::Frame(content).size;
  const ak::Size_t viewSize =
      newView ? ak::Size_t{static_cast<double>(newView->width()), static_cast<double>(newView->height())}
              : ak::Size_t{};
  const ak::Size_t newSize{windowFrame.size.width - contentSize.width + viewSize.width,
                           windowFrame.size.height - contentSize.height + viewSize.height};
  const ak::Rect_t newFrame = GUIUtilities::frameFromOldFrame(windowFrame, newSize, mWindowResizeAlignment);
  auto place = [content](QWidget* view) {
    if (!view) return;
    ak::AddSubview(content, view);
    ty_assistant_window::CentreInContentArea(content, view);
  };
  if (!oldView || !shown->isVisible()) {
    // The first page, or a window not on screen: the new frame at once, no animation.
    ak::SetFrame(shown, newFrame);
    if (oldView) ak::RemoveFromSuperview(oldView);
    place(newView);
    return;
  }
  if (oldView) ak::RemoveFromSuperview(oldView);
  place(newView);
  auto* animation = new QPropertyAnimation(shown, "geometry", shown);
  animation->setDuration(ty_assistant_window::kSwapAnimationMs);
  animation->setStartValue(shown->geometry());
  const ak::Rect_t down = ak::FlipRect(newFrame, ak::PrimaryScreenHeight());
  animation->setEndValue(QRect(static_cast<int>(down.origin.x), static_cast<int>(down.origin.y),
                               static_cast<int>(down.size.width), static_cast<int>(down.size.height)));
  mImpl->animation = animation;
  std::shared_ptr<bool> alive = mImpl->alive;
  QObject::connect(animation, &QPropertyAnimation::finished, shown, [this, alive, newFrame] {
    if (!*alive) return;
    QWidget* finished = window();
    ak::SetFrame(finished, newFrame);
    // The animation resizes the content area in whole-point steps, and the margins of the
    // view in it drift by their rounding: the view is put back in the middle of the area.
    if (QWidget* view = mImpl->currentView.data(); view && view->parentWidget() == mImpl->contentArea.data())
      ty_assistant_window::CentreInContentArea(mImpl->contentArea.data(), view);
    if (mCurrentViewController) mCurrentViewController->viewDidFinishDisplaying();
    finished->activateWindow();
    if (QWidget* view = mImpl->currentView.data()) {
      if (QWidget* next = view->nextInFocusChain(); next && next != view) next->setFocus(Qt::TabFocusReason);
    }
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TYAssistantWindowController::continueBtnClicked() {
  TYAssistantViewControllerProtocol* page = mCurrentViewController;
  if (!page) return;
  page->continueBtnClicked();
  if (!page->sendsNotificationToContinue()) ScheduleMoveToNextPage();
}

void TYAssistantWindowController::backBtnClicked() {
  TYAssistantViewControllerProtocol* page = mCurrentViewController;
  if (!page) return;
  page->backBtnClicked();
  const int index = IndexOf(page);
  if (index > 0) SetCurrentViewController(mViewControllers[static_cast<size_t>(index - 1)].page);
}

void TYAssistantWindowController::otherBtnClicked() {
  if (mCurrentViewController) mCurrentViewController->otherBtnClicked();
}

void TYAssistantWindowController::ViewControllerFinished(void* sender) {
  if (!sender || sender != static_cast<void*>(mCurrentViewController)) return;
  ScheduleMoveToNextPage();
}

void TYAssistantWindowController::ScheduleMoveToNextPage() {
  // After the button action or the page's notice has returned.
  std::shared_ptr<bool> alive = mImpl->alive;
  fnd::RunLoop_t::Main().Post([this, alive] {
    if (*alive) MoveToNextPage();
  });
}

void TYAssistantWindowController::MoveToNextPage() {
  const int index = IndexOf(mCurrentViewController);
  if (index < 0) return;
  if (static_cast<size_t>(index) + 1 >= mViewControllers.size()) {
    if (mRunningModal) {
      mRunningModal = false;
      ak::WakeModalRuns();
    }
    close();
    notification::DefaultCenter().PostNotification(cAssistantFinished, std::make_shared<notification::Info_t>(this));
    return;
  }
  SetCurrentViewController(mViewControllers[static_cast<size_t>(index) + 1].page);
}

bool TYAssistantWindowController::windowShouldClose() {
  if (mRunningModal) {
    ak::Beep();
    return false;
  }
  return GUIFadeWindowController::windowShouldClose();
}

void TYAssistantWindowController::windowWillClose() {
  QWidget* closing = isWindowLoaded() ? window() : nullptr;
  if (closing && mImpl->parentWindow && ak::ParentWindow(closing) == mImpl->parentWindow.data())
    ak::RemoveChildWindow(mImpl->parentWindow.data(), closing);
}
