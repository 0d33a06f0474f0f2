// The program's update check from start to end: it asks the update service whether a
// newer build of the running program exists, shows the offer or the outcome on sheets of
// the parent window, downloads the offered package with a progress bar, checks its
// signature and hands it to the desktop's package installer, then asks the program to quit.
//
// A silent check (a release build, started by the program) shows nothing while it looks,
// says nothing when it finds nothing or fails, downloads an offer without asking and asks
// only before installing. An attended check (a beta build, or asked for by the user) shows
// a progress sheet, the offer sheet and alerts. The check and the download run on threads
// of their own; everything that touches windows or notifications runs on the main thread.
// The program never runs what it downloaded: a package whose signature verifies against
// the maker's shipped public key, and whose signed manifest names it and a version newer
// than the running one and equal to the offer's (UPD_PackageManifest.h), goes to the
// desktop's handler for its type.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "THR_Cancel.h"
#include "UPD_Update.h"

class QDialog;
class QLabel;
class QObject;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;
class QWidget;

namespace net {
enum Phase_t : int32_t;
}
namespace thr {
template <class P>
class PhasedProgress_t;
}

// Posted at every end of a check or of an offer; may come from the main thread only.
inline constexpr char cUpdateCheckComplete[] = "UpdateCheckComplete";
inline constexpr char cUpdateCheckCanceled[] = "UpdateCheckCanceled";
inline constexpr char cUpdateDownloadStarted[] = "UpdateDownloadStarted";
inline constexpr char cUpdateSheetWasDisplayed[] = "UpdateSheetWasDisplayed";

class UPDAutoUpdateController {
 public:
  // Mode 1 for a release build, 0 otherwise; the part numbers of the running system.
  UPDAutoUpdateController(QWidget* parentWindow, bool automatic);
  // The same, showing `productName` in the texts.
  UPDAutoUpdateController(QWidget* parentWindow, bool automatic, const std::wstring& productName);
  // The mode as given; no part numbers are built, so its check asks for nothing.
  UPDAutoUpdateController(int mode, QWidget* parentWindow, bool automatic);
  virtual ~UPDAutoUpdateController();
  UPDAutoUpdateController(const UPDAutoUpdateController&) = delete;
  UPDAutoUpdateController& operator=(const UPDAutoUpdateController&) = delete;

  // Starts a check on a thread of its own and returns at once (a check asked for while one
  // runs, or while an offer is downloaded, is ignored).
  void checkForUpdates();
  bool isDownloadingUpdate() const { return mIsDownloadingUpdate; }
  bool automatic() const { return mAutoUpdate; }
  // Whether the next check is one the program started (true) or one the user asked for;
  // ignored while a check runs.
  void setAutomatic(bool automatic) {
    if (!mChecking) mAutoUpdate = automatic;
  }
  QWidget* parentWindow() const;
  int mode() const { return mMode; }
  const std::vector<std::wstring>& partNumbers() const { return mPartNumbers; }

  // The offer sheet's buttons, the progress sheet's cancel and the more-information OK.
  void installNow();
  void installNextRun();
  void cancel();
  void onOKClicked();

  // The sheets and windows (made when the controller is made).
  QDialog* offerSheet() const { return mMainWindow; }
  QDialog* progressSheet() const { return mProgressWindow; }
  QDialog* moreInfoWindow() const { return mMoreInfoWindow; }
  QLabel* progressText() const { return mProgressText; }
  QProgressBar* progressBar() const { return mProgress; }

  // The part numbers a check asks for, in order.
  void setPartNumbers(std::vector<std::wstring> partNumbers) { mPartNumbers = std::move(partNumbers); }
  // The build the offers are judged against (the running program's by default).
  void setRunningBuild(const upd::RunningBuild_t& running) { mRunning = running; }
  // The time-outs of the service and the download (60000 and 120000 ms by default), and
  // the pause of an attended check before it asks (2000 ms).
  void setTimeouts(unsigned connectionMs, unsigned transferMs);
  void setCheckPause(unsigned milliseconds) { mCheckPauseMs = milliseconds; }

  // The download folder: the caches folder "SoftwareUpdates" of the program.
  static std::wstring DownloadFolder();
  // The file name a download is stored under: the last component of the location's path,
  // decoded; empty when it is empty, ".", ".." or holds a separator.
  static std::wstring DownloadName(const std::wstring& location);
  // The package type the program accepts (the user default "UpdatePackageType", "deb"
  // when unset), and whether a file name has it (compared without regard to case).
  static std::wstring PackageType();
  static bool IsInstallable(const std::wstring& fileName);

 protected:
  // Asks the application to quit.
  virtual void terminateApplication();
  // The shipped public key (resource "UpdateSigningKey.pem").
  virtual std::string signingKeyPath() const;

 private:
  // Empty when the downloaded package at the path may install the offered file; otherwise
  // why not.
  std::optional<std::wstring> checkPackage(const std::string& package, const upd::UpdateFile_t& offered) const;
  void buildWindows();
  bool attended() const { return mMode != 1 || !mAutoUpdate; }
  void post(const char* name);
  void startProgressWindow();
  void endProgressWindow();
  void endOfferSheet();
  void setProgressAnimation(bool animate);
  // On the main thread, later.
  void onMainThread(std::function<void()> function);

  void loadApplicationUpdates();
  std::unique_ptr<upd::Update_t> newestApplicationUpdate();
  void loadApplicationUpdatesComplete();

  void startDownload();
  void downloadApplicationUpdateInBackground();
  std::wstring downloadApplicationUpdate(const upd::Update_t& update);
  void downloadApplicationUpdateComplete(const std::wstring& path);
  void downloadFailed();
  void timerDidFire();
  void stopTimer();
  void displayModalDownloadedUpdateWindow();
  // Recycles the leftovers of earlier updates, checks the package again and hands it to
  // the desktop's installer, then asks the program to quit; on failure the package is
  // deleted and the cancel question is asked.
  void installPackageAndQuit(const std::wstring& path);
  void installPackageChecked(const std::wstring& path);

  QWidget* mParent = nullptr;
  std::unique_ptr<QObject> mContext;
  // Watches the windows, which the parent window owns and may delete first.
  struct Windows_t;
  std::unique_ptr<Windows_t> mWindows;
  QDialog* mMainWindow = nullptr;
  QLabel* mMainText = nullptr;
  QTextBrowser* mWebView = nullptr;
  QTextBrowser* mWebView2 = nullptr;
  QDialog* mMoreInfoWindow = nullptr;
  QProgressBar* mProgress = nullptr;
  QLabel* mProgressText = nullptr;
  QDialog* mProgressWindow = nullptr;
  QPushButton* mCancelButton = nullptr;
  QPushButton* mInstallNowButton = nullptr;
  QPushButton* mInstallNextRunButton = nullptr;
  QTimer* mTimer = nullptr;

  int mMode = 0;
  std::unique_ptr<upd::Update_t> mApplicationUpdate;
  std::mutex mMonitor;  // guards mNetProgress between the download thread and the timer
  std::unique_ptr<thr::PhasedProgress_t<net::Phase_t>> mNetProgress;
  std::wstring mProductName;
  bool mAutoUpdate = false;
  std::atomic<bool> mIsDownloadingUpdate{false};
  std::atomic<bool> mChecking{false};
  std::vector<std::wstring> mPartNumbers;
  upd::RunningBuild_t mRunning;
  unsigned mConnectionMs = 60000;
  unsigned mTransferMs = 120000;
  unsigned mCheckPauseMs = 2000;
  // Set when the controller goes away (the program quits): a running download and the
  // pause before a check end at once instead of holding the quit until they finish.
  thr::CancelRequestedFunctor_t mStop;
  std::thread mCheckThread;
  std::thread mDownloadThread;
};
