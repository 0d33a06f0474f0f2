// The welcome page: shown instead of the gallery while the clip library is empty. It offers
// the introductory video, the import of clips, the privacy statement and the choice whether
// usage data may be sent. The video plays in the web page of a video site, in a pop-up over
// the main window's content; the page reports the player's state through the script bridge
// object "app", which offers exactly four operations.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QObject;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QPropertyAnimation;

namespace wk {
class WebView_t;
}

// What the page asks of the application.
class WelcomeHostIntf_t {
 public:
  virtual ~WelcomeHostIntf_t();
  // The main window the pop-up lies over; null while there is none.
  virtual QWidget* mainWindow() = 0;
  // The import of movie files the user chooses.
  virtual void importMovies() = 0;
  // Sends the usage reporter's opt-out report without waiting for it.
  virtual void sendUsageReportOptout() = 0;
  // Opens the address in the user's web browser.
  virtual void openUrl(const std::wstring& url) = 0;
};

class WelcomeViewController {
 public:
  // The frame page of the introductory video: "<server>/apps/Mapstead/video_iframe.html?id=<id>",
  // the server from the setting "WelcomeVideoServer" (else the maker's developer server over
  // HTTPS) and the identifier from "WelcomeVideoId" (else the built-in one).
  static std::wstring videoFrameUrl();

  explicit WelcomeViewController(WelcomeHostIntf_t* host);
  ~WelcomeViewController();
  WelcomeViewController(const WelcomeViewController&) = delete;
  WelcomeViewController& operator=(const WelcomeViewController&) = delete;

  QWidget* view() const { return mView; }

  // ---- Actions ----
  void playClicked();
  void replayClicked();
  void importClicked();
  void skipClicked();
  void videoCloseClicked();
  void privacyPolicyClicked();
  // The page is left: stores the usage choice and sends the opt-out once per run when the
  // box is off.
  void viewWasPopped();
  // True while the pop-up exists and is shown.
  bool videoPlayerIsVisible() const;

  // ---- The page's reports (the bridge's four operations) ----
  void videoStarted();
  void videoHasEnded();
  void videoErrorOccurred();
  void invalidVideoParameters();

  // Places the pop-up over the main window's content again (the window moved or resized).
  void frameChanged();

  // The three states of the page.
  enum Tab_t { cInitialTab = 0, cLoadingTab = 1, cActionsTab = 2 };
  Tab_t currentTab() const;
  QWidget* popUpWindow() const { return mPopUpWindow.data(); }

  // Outlets, for the program's composition and the tests.
  QStackedWidget* mTabView = nullptr;
  QWidget* mVideoView = nullptr;
  QPushButton* mSkipButton = nullptr;
  QProgressBar* mProgress = nullptr;
  QCheckBox* mAnalyticsCheckbox = nullptr;
  wk::WebView_t* mWebView = nullptr;

 private:
  void awakeFromNib();
  void playVideo();
  void loadVideo();
  void closeVideo();
  void placePopUp();
  void fadePopUp(double alpha);
  void showTab(Tab_t tab);

  WelcomeHostIntf_t* mHost;
  QWidget* mView = nullptr;
  // A window of the main window: gone with it when the main window goes first.
  QPointer<QWidget> mPopUpWindow;
  QObject* mFrameWatcher = nullptr;
  QPropertyAnimation* mFade = nullptr;
  std::unique_ptr<wk::WebView_t> mWebViewOwner;
  bool mHasLoadedVideo = false;
  bool mUserSkipped = false;
  bool mHasSentOptOut = false;
  std::shared_ptr<bool> mAlive;
};
