/*
 * Builds the welcome page and plays its introductory video in a separate pop-up window that fades
 * in over the main window. A play click shows the loading row and loads the frame page, or
 * restarts the player if a load was requested before. The pop-up is shown only once the page
 * reports through the bridge object "app" that the video started; an end, an error or the close
 * button brings the actions row and fades it out. A skip is remembered in mUserSkipped, so a start
 * reported later is answered with a stop.
 */
#include "CW_WelcomeViewController.h"

#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include "FND_UserDefaults.h"
#include "USG_AppAnalyticsReg.h"
#include "WIN_Folders.h"
#include "WK_WebView.h"

namespace cw_welcome_view_controller {

constexpr char kDefaultVideoServer[] = "https://developer.talvex.com";
constexpr char kDefaultVideoId[] = "kavo-clipwright-intro";
constexpr int kFadeMs = 300;

// Tells the page when the main window moved or changed its size.
class FrameWatcher_t : public QObject {
 public:
  FrameWatcher_t(QObject* parent, std::function<void()> changed) : QObject(parent), mChanged(std::move(changed)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) mChanged();
    // The base class returns false, so the watched window still gets the event itself.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> mChanged;
};

// Percent-encodes the text for a query value.
std::string QueryValue(const std::string& text) {
  // "intro 1" becomes "intro%201"; an "&" becomes "%26" and so cannot begin another query
  // parameter.
  return QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(text))).toStdString();
}

}  // namespace cw_welcome_view_controller

namespace cwwvc = cw_welcome_view_controller;

WelcomeHostIntf_t::~WelcomeHostIntf_t() = default;

// An empty setting counts as a missing one, and slashes at the server's end are dropped because
// the path brings its own. Server "X/" and identifier "intro 1" give
// "X/apps/Mapstead/video_iframe.html?id=intro%201".
std::wstring WelcomeViewController::videoFrameUrl() {
  fnd::UserDefaults_t& defaults = fnd::UserDefaults_t::Standard();
  std::string server = defaults.StringForKey("WelcomeVideoServer").value_or("");
  if (server.empty()) server = cwwvc::kDefaultVideoServer;
  while (!server.empty() && server.back() == '/') server.pop_back();
  std::string id = defaults.StringForKey("WelcomeVideoId").value_or("");
  if (id.empty()) id = cwwvc::kDefaultVideoId;
  return QString::fromStdString(server + "/apps/Mapstead/video_iframe.html?id=" + cwwvc::QueryValue(id)).toStdWString();
}

// The view is made without a parent and the destructor deletes it, so a window that shows it must
// hand it back before it is destroyed itself. The host may be null; its requests are then left
// out.
WelcomeViewController::WelcomeViewController(WelcomeHostIntf_t* host)
    : mHost(host), mAlive(std::make_shared<bool>(true)) {
  mView = new QWidget();
  mView->setObjectName(QStringLiteral("WelcomeView"));
  auto* outer = new QVBoxLayout(mView);
  outer->addStretch(1);
  auto* title = new QLabel(QStringLiteral("Welcome to Clipwright"), mView);
  title->setAlignment(Qt::AlignCenter);
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 2);
  title->setFont(font);
  outer->addWidget(title);
  mTabView = new QStackedWidget(mView);
  outer->addWidget(mTabView);

  auto button = [](const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  auto* initial = new QWidget();
  auto* initialRow = new QHBoxLayout(initial);
  auto* play = button(QStringLiteral("Watch the introduction"), "PlayButton", initial);
  auto* importFirst = button(QStringLiteral("Import clips"), "ImportButton", initial);
  auto* skip = button(QStringLiteral("Skip"), "SkipButton", initial);
  initialRow->addStretch(1);
  initialRow->addWidget(play);
  initialRow->addWidget(importFirst);
  initialRow->addWidget(skip);
  initialRow->addStretch(1);
  // The order of the three addWidget calls on the stack fixes the indices 0, 1 and 2, which
  // showTab and currentTab convert straight from and to Tab_t. A new row in between needs a
  // matching change of the enum.
  mTabView->addWidget(initial);

  auto* loading = new QWidget();
  auto* loadingRow = new QHBoxLayout(loading);
  mProgress = new QProgressBar(loading);
  mProgress->setRange(0, 1);
  mProgress->setTextVisible(false);
  mSkipButton = button(QStringLiteral("Skip"), "LoadingSkipButton", loading);
  loadingRow->addStretch(1);
  loadingRow->addWidget(mProgress);
  loadingRow->addWidget(mSkipButton);
  loadingRow->addStretch(1);
  mTabView->addWidget(loading);

  auto* actions = new QWidget();
  auto* actionsRow = new QHBoxLayout(actions);
  auto* replay = button(QStringLiteral("Watch again"), "ReplayButton", actions);
  auto* importAfter = button(QStringLiteral("Import clips"), "ActionsImportButton", actions);
  actionsRow->addStretch(1);
  actionsRow->addWidget(replay);
  actionsRow->addWidget(importAfter);
  actionsRow->addStretch(1);
  mTabView->addWidget(actions);

  auto* bottom = new QHBoxLayout();
  mAnalyticsCheckbox = new QCheckBox(QStringLiteral("Send anonymous usage data to help improve Clipwright"), mView);
  // The box shows the choice stored in "AllowAppAnalytics", off until the user has allowed
  // usage data: leaving the page stores the box, so a box that started on would give a consent
  // the user never gave, or take back a "no" given on an earlier run.
  mAnalyticsCheckbox->setChecked(usg::AppAnalyticsReg().Get());
  auto* privacy = button(QStringLiteral("Privacy statement"), "PrivacyButton", mView);
  privacy->setFlat(true);
  bottom->addStretch(1);
  bottom->addWidget(mAnalyticsCheckbox);
  bottom->addWidget(privacy);
  bottom->addStretch(1);
  outer->addLayout(bottom);
  outer->addStretch(1);

  // The video's view: the web view and the pop-up's close button.
  mVideoView = new QWidget();
  mVideoView->setObjectName(QStringLiteral("WelcomeVideoView"));
  auto* videoLayout = new QVBoxLayout(mVideoView);
  auto* close = button(QStringLiteral("Close"), "VideoCloseButton", mVideoView);
  videoLayout->addWidget(close, 0, Qt::AlignRight);
  mWebViewOwner = std::make_unique<wk::WebView_t>(mVideoView);
  mWebView = mWebViewOwner.get();
  mWebView->Widget()->setMinimumSize(640, 360);
  videoLayout->addWidget(mWebView->Widget(), 1, Qt::AlignCenter);

  // The connections capture the bare pointer and last as long as the buttons, which go at the
  // latest in the destructor, with the view and the pop-up.
  QObject::connect(play, &QPushButton::clicked, [this] { playClicked(); });
  QObject::connect(replay, &QPushButton::clicked, [this] { replayClicked(); });
  QObject::connect(importFirst, &QPushButton::clicked, [this] { importClicked(); });
  QObject::connect(importAfter, &QPushButton::clicked, [this] { importClicked(); });
  QObject::connect(skip, &QPushButton::clicked, [this] { skipClicked(); });
  QObject::connect(mSkipButton, &QPushButton::clicked, [this] { skipClicked(); });
  QObject::connect(close, &QPushButton::clicked, [this] { videoCloseClicked(); });
  QObject::connect(privacy, &QPushButton::clicked, [this] { privacyPolicyClicked(); });

  // Comes last because it uses the web view, the video view and the check box made above.
  awakeFromNib();
}

WelcomeViewController::~WelcomeViewController() {
  *mAlive = false;
  // The animation is a child of the pop-up, so a null pop-up pointer means that mFade is gone as
  // well and must not be touched.
  if (mPopUpWindow && mFade) mFade->stop();
  // The host is still asked for its window here, so it has to outlive this object.
  if (mHost && mFrameWatcher) {
    if (QWidget* window = mHost->mainWindow()) window->removeEventFilter(mFrameWatcher);
  }
  delete mFrameWatcher;
  // The web view's widget lies in the video view, which the pop-up (or nothing) owns.
  mWebViewOwner.reset();
  // Takes the video view and its close button along; the pointer is null if the main window has
  // already deleted the pop-up.
  delete mPopUpWindow.data();
  delete mView;
}

void WelcomeViewController::awakeFromNib() {
  // A report from the page may arrive when the controller is going or gone. The flag is false from
  // the destructor's first line on, and the lock fails once the flag itself is freed, so in both
  // cases the handler returns before it uses "this".
  std::weak_ptr<bool> alive = mAlive;
  mWebView->PublishBridge("app", {"videoStarted", "videoHasEnded", "videoErrorOccurred", "invalidVideoParameters"},
                          [this, alive](const std::string& operation) {
                            auto living = alive.lock();
                            if (!living || !*living) return;
                            if (operation == "videoStarted") videoStarted();
                            if (operation == "videoHasEnded") videoHasEnded();
                            if (operation == "videoErrorOccurred") videoErrorOccurred();
                            if (operation == "invalidVideoParameters") invalidVideoParameters();
                          });
  // Overrides the stored choice the constructor has just shown; leaving the page with the box
  // untouched then stores "off".
  if (win::IsAppSandboxed()) mAnalyticsCheckbox->setChecked(false);

  QWidget* window = mHost ? mHost->mainWindow() : nullptr;
  // The pop-up: a borderless window of the main window, kept above it, dark at 0.8 alpha
  // (shown opaque where the window system does not blend windows).
  mPopUpWindow = new QWidget(window, Qt::Tool | Qt::FramelessWindowHint);
  mPopUpWindow->setObjectName(QStringLiteral("WelcomeVideoPopUp"));
  mPopUpWindow->setAttribute(Qt::WA_StyledBackground);
  // The rule names the object, so the dark background does not spread to the widgets inside.
  mPopUpWindow->setStyleSheet(QStringLiteral("#WelcomeVideoPopUp { background-color: rgba(38, 38, 38, 204); }"));
  auto* layout = new QVBoxLayout(mPopUpWindow);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mVideoView);
  mPopUpWindow->setWindowOpacity(0);
  mFade = new QPropertyAnimation(mPopUpWindow, "windowOpacity", mPopUpWindow);
  mFade->setDuration(cwwvc::kFadeMs);
  // Runs after fades in both directions: at the end of a fade-in the opacity is 1 and the window
  // stays. A fade cut short by stop() does not emit finished, so it cannot hide a pop-up that is
  // being shown again.
  QObject::connect(mFade, &QPropertyAnimation::finished, [this] {
    // A faded-out pop-up leaves the screen: without a compositing window manager a
    // transparent window would still cover the content.
    if (mPopUpWindow->windowOpacity() <= 0) mPopUpWindow->hide();
  });
  if (window) {
    // Has no parent, so the destructor deletes it. Without a main window there is no watcher, and
    // placePopUp leaves the geometry alone.
    mFrameWatcher = new cwwvc::FrameWatcher_t(nullptr, [this] { frameChanged(); });
    window->installEventFilter(mFrameWatcher);
  }
}

void WelcomeViewController::showTab(Tab_t tab) { mTabView->setCurrentIndex(tab); }

WelcomeViewController::Tab_t WelcomeViewController::currentTab() const {
  return static_cast<Tab_t>(mTabView->currentIndex());
}

void WelcomeViewController::placePopUp() {
  QWidget* window = mHost ? mHost->mainWindow() : nullptr;
  if (!window || !mPopUpWindow) return;
  // The main window's content area in screen coordinates: its whole width, below the
  // title bar.
  mPopUpWindow->setGeometry(window->geometry());
  mPopUpWindow->update();
}

// Starts from the present opacity, so a change of direction does not jump: closing at 0.4 runs
// from 0.4 to 0, again over the full 300 ms.
void WelcomeViewController::fadePopUp(double alpha) {
  mFade->stop();
  mFade->setStartValue(mPopUpWindow->windowOpacity());
  mFade->setEndValue(alpha);
  mFade->start();
}

void WelcomeViewController::playClicked() { playVideo(); }
void WelcomeViewController::replayClicked() { playVideo(); }

void WelcomeViewController::playVideo() {
  showTab(cLoadingTab);
  mProgress->setRange(0, 0);  // spinning
  // A skip holds for one attempt only; left set, it would stop the start that this click asks for.
  mUserSkipped = false;
  placePopUp();
  // A fade still running would overwrite the opacity set next.
  mFade->stop();
  // Transparent until the page reports the start; kept off the screen meanwhile (see the
  // fade's end).
  mPopUpWindow->setWindowOpacity(0);
  mPopUpWindow->hide();
  // The first play only requests the page, which reports its start by itself. Later plays keep
  // that page, start the player by script and rewind it to 0.
  if (!mHasLoadedVideo) {
    loadVideo();
  } else {
    mWebView->RunScript(L"startVideo();");
    mWebView->RunScript(L"player.seekTo( 0 );");
  }
}

void WelcomeViewController::loadVideo() {
  mWebView->LoadURL(videoFrameUrl());
  mHasLoadedVideo = true;
}

void WelcomeViewController::videoStarted() {
  // The skip came while the page was loading: the player is stopped and the pop-up stays hidden.
  if (mUserSkipped) {
    mWebView->RunScript(L"stopVideo();");
    return;
  }
  placePopUp();
  // Shown at opacity 0 first, so the window does not flash before the fade-in.
  mPopUpWindow->setWindowOpacity(0);
  mPopUpWindow->show();
  mPopUpWindow->raise();
  mPopUpWindow->activateWindow();
  fadePopUp(1);
  mProgress->setRange(0, 1);
}

void WelcomeViewController::videoHasEnded() { closeVideo(); }
void WelcomeViewController::videoErrorOccurred() { closeVideo(); }
void WelcomeViewController::invalidVideoParameters() { closeVideo(); }

// The common end of playing. A visible pop-up fades out and is hidden by the fade's finished
// handler; if the video failed before it started, the pop-up was never shown and there is nothing
// to fade.
void WelcomeViewController::closeVideo() {
  showTab(cActionsTab);
  mProgress->setRange(0, 1);
  if (mPopUpWindow->isVisible()) {
    fadePopUp(0);
  } else {
    mPopUpWindow->setWindowOpacity(0);
  }
}

void WelcomeViewController::videoCloseClicked() {
  mWebView->RunScript(L"stopVideo();");
  closeVideo();
}

void WelcomeViewController::skipClicked() {
  // Nothing is sent to the page here, as it may still be loading; videoStarted sends the stop.
  mUserSkipped = true;
  mProgress->setRange(0, 1);
  showTab(cActionsTab);
}

void WelcomeViewController::importClicked() {
  if (mHost) mHost->importMovies();
}

void WelcomeViewController::privacyPolicyClicked() {
  if (mHost) mHost->openUrl(usg::LocalizedPrivacyPolicyUrl());
}

void WelcomeViewController::frameChanged() {
  // A hidden pop-up can be left where it is, because videoStarted places it before showing it.
  if (mPopUpWindow && mPopUpWindow->isVisible()) placePopUp();
}

bool WelcomeViewController::videoPlayerIsVisible() const {
  // Still true during a fade-out, until the opacity reaches 0.
  return mPopUpWindow && mPopUpWindow->isVisible() && mPopUpWindow->windowOpacity() > 0;
}

void WelcomeViewController::viewWasPopped() {
  const bool allowed = mAnalyticsCheckbox->isChecked();
  usg::AppAnalyticsReg().Set(allowed);
  // The flag is never cleared: box off, on and off again over three calls sends one opt-out, while
  // the stored choice follows each call.
  if (!allowed && !mHasSentOptOut) {
    if (mHost) mHost->sendUsageReportOptout();
    mHasSentOptOut = true;
  }
}
