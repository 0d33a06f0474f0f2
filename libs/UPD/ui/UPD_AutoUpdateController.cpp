/*
 * Asks the update service for a newer build of the running program, offers it on a sheet,
 * downloads the package with its signature files, checks it and hands it to the system. The check
 * and the download each run on a worker thread and pass their outcome to the main thread by a
 * queued call; sheets, alerts and notifications are handled there. mApplicationUpdate carries the
 * offer from the check through to the installation. In mode 1, a release build, the user may put
 * the update off; in mode 0 the choice is to update or to quit.
 */
#include "UPD_AutoUpdateController.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cwctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AK_Alert.h"
#include "AK_Application.h"
#include "AK_Workspace.h"
#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "NET_BinaryHttpFile.h"
#include "NET_HttpExceptions.h"
#include "NOTIFICATION_Center.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "UPD_PackageManifest.h"
#include "UPD_PackageSignature.h"
#include "UPD_PcSoftwareUpdate.h"
#include "UPD_ServerSession.h"
#include "UPD_Settings.h"
#include "WIN_DebugServer.h"
#include "WIN_Desktop.h"
#include "WIN_Folders.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"
#include "XML_Exception.h"

namespace upd_autoupdatecontroller {

const wchar_t* const kTable = L"upd";
// Bounds the download of each signature file; the manifest has its own limit, kMaxManifestBytes.
constexpr uint64_t kMaxSignatureBytes = 64 * 1024;

std::wstring Text(const wchar_t* key) { return win::ResourceString(kTable, key); }
std::wstring Text(const wchar_t* key, const std::vector<std::wstring>& arguments) {
  return win::ResourceString(kTable, key, "", 0, arguments);
}
QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// Change descriptions come from the network: shown as rich text that loads nothing, and a
// link opens in the system's browser on a click, for http and https only.
class ChangeNotes_t : public QTextBrowser {
 public:
  explicit ChangeNotes_t(QWidget* parent) : QTextBrowser(parent) {
    // The browser would otherwise follow a link itself and replace the notes. The click is still
    // signalled, and the handler below decides what is opened.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    QObject::connect(this, &QTextBrowser::anchorClicked, [](const QUrl& url) {
      const QString scheme = url.scheme().toLower();
      if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) QDesktopServices::openUrl(url);
    });
  }
  // An empty answer for every resource means that images and style sheets named in the notes are
  // fetched neither from the network nor from disk.
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// A sheet on which Escape and the window's close button answer as one of its buttons
// does; the sheet closes only when that answer closes it (a beta build's "continue_update"
// keeps the offer open, and the progress sheet stays while its check or download runs).
class Sheet_t : public QDialog {
 public:
  Sheet_t(QWidget* parent, std::function<void()> answer) : QDialog(parent, Qt::Sheet), mAnswer(std::move(answer)) {}
  // The base class's reject is not called, so the sheet stays open unless the answer itself ends
  // it through done(), which does not come back here.
  void reject() override {
    if (mAnswer) mAnswer();
  }

 private:
  std::function<void()> mAnswer;
};

void MakeFolders(const std::string& folder) {
  // The error code form keeps a failure from throwing; the error is not passed on.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// The files that travel beside a package, under its name with these endings.
const char* const kBesideEndings[] = {".sig", ".manifest", ".manifest.sig"};

// The package and the files beside it.
void RemovePackage(const std::string& package) {
  // Results are ignored, because a download can end before all of these files exist.
  unlink(package.c_str());
  // For "App.deb" these are "App.deb.sig", "App.deb.manifest" and "App.deb.manifest.sig".
  for (const char* ending : kBesideEndings) unlink((package + ending).c_str());
}

}  // namespace upd_autoupdatecontroller

using namespace upd_autoupdatecontroller;

// Guarded pointers to the three dialogs: each turns null when the parent window deletes its
// dialog, so the destructor can delete what is left without deleting a dialog twice.
struct UPDAutoUpdateController::Windows_t {
  QPointer<QDialog> offer;
  QPointer<QDialog> progress;
  QPointer<QDialog> moreInfo;
};

UPDAutoUpdateController::UPDAutoUpdateController(QWidget* parentWindow, bool automatic)
    : UPDAutoUpdateController(parentWindow, automatic, base::system::AppMetaData().ProductName()) {}

// Builds the part numbers to ask for by replacing the last two characters of the program's own
// number with each system ending: "ABC-DEFGH-00" and "12" give "ABC-DEFGH-12". Their order
// matters, since newestApplicationUpdate takes the first one that has an update. A number shorter
// than two characters adds none.
UPDAutoUpdateController::UPDAutoUpdateController(QWidget* parentWindow, bool automatic,
                                                 const std::wstring& productName)
    : UPDAutoUpdateController(base::system::AppMetaData().IsRelease() ? 1 : 0, parentWindow, automatic) {
  mProductName = productName;
  const std::wstring own = base::system::AppMetaData().PartNumber();
  if (own.size() >= 2) {
    const std::wstring prefix = own.substr(0, own.size() - 2);
    for (const std::wstring& ending : upd::SystemPartNumberEndings()) mPartNumbers.push_back(prefix + ending);
  }
}

// mContext is the receiver of the queued calls and of the button connections. It belongs to the
// thread that constructs the controller, so that has to be the main thread.
UPDAutoUpdateController::UPDAutoUpdateController(int mode, QWidget* parentWindow, bool automatic)
    : mParent(parentWindow),
      mContext(std::make_unique<QObject>()),
      mMode(mode),
      mProductName(base::system::AppMetaData().ProductName()),
      mAutoUpdate(automatic),
      mRunning(upd::RunningBuild_t::Current()) {
  buildWindows();
}

UPDAutoUpdateController::~UPDAutoUpdateController() {
  // The stop flag goes up before the joins so that a running download can end early. The joins
  // come before anything is destroyed, because both threads use this object's members. Calls still
  // queued are dropped by Qt when mContext is deleted with the members.
  mStop.Set();
  if (mCheckThread.joinable()) mCheckThread.join();
  if (mDownloadThread.joinable()) mDownloadThread.join();
  stopTimer();
  // The sheets are children of the parent window when there is one; those the parent has
  // not taken with it go with the controller.
  delete mWindows->offer.data();
  delete mWindows->progress.data();
  delete mWindows->moreInfo.data();
}

QWidget* UPDAutoUpdateController::parentWindow() const { return mParent; }

// To be called before a check starts: the worker threads read these values when they open their
// connections, for the check and for the download alike.
void UPDAutoUpdateController::setTimeouts(unsigned connectionMs, unsigned transferMs) {
  mConnectionMs = connectionMs;
  mTransferMs = transferMs;
}

void UPDAutoUpdateController::buildWindows() {
  // Escape answers as the offer's other button.
  mMainWindow = new Sheet_t(mParent, [this] {
    // While a download runs, Escape on the offer does nothing.
    if (!mIsDownloadingUpdate) installNextRun();
  });
  mMainWindow->setObjectName(QStringLiteral("updateOfferSheet"));
  mMainWindow->setWindowModality(Qt::WindowModal);
  mMainWindow->setWindowTitle(Q(mProductName));
  auto* mainLayout = new QVBoxLayout(mMainWindow);
  mMainText = new QLabel(mMainWindow);
  mMainText->setObjectName(QStringLiteral("updateOfferText"));
  mMainText->setWordWrap(true);
  // A product name is inserted into this text; as plain text, markup in it is shown and not
  // interpreted.
  mMainText->setTextFormat(Qt::PlainText);
  mainLayout->addWidget(mMainText);
  mWebView = new ChangeNotes_t(mMainWindow);
  mWebView->setObjectName(QStringLiteral("updateChangeNotes"));
  mWebView->setMinimumSize(460, 200);
  mainLayout->addWidget(mWebView);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // This caption is set again for each offer by loadApplicationUpdatesComplete: cancel in mode 1,
  // quit in mode 0. The other button becomes "download" in mode 1 and keeps "install now" in mode
  // 0.
  mInstallNextRunButton = new QPushButton(Q(Text(L"cancel")), mMainWindow);
  mInstallNextRunButton->setObjectName(QStringLiteral("updateInstallNextRun"));
  mInstallNextRunButton->setToolTip(Q(Text(L"install_the_update_next_time_you_launch_param", {mProductName})));
  mInstallNowButton = new QPushButton(Q(Text(L"install_now")), mMainWindow);
  mInstallNowButton->setObjectName(QStringLiteral("updateInstallNow"));
  mInstallNowButton->setToolTip(Q(Text(L"install_the_new_version_of_param_immediately", {mProductName})));
  mInstallNowButton->setDefault(true);
  buttons->addWidget(mInstallNextRunButton);
  buttons->addWidget(mInstallNowButton);
  mainLayout->addLayout(buttons);
  QObject::connect(mInstallNowButton, &QPushButton::clicked, mContext.get(), [this] { installNow(); });
  QObject::connect(mInstallNextRunButton, &QPushButton::clicked, mContext.get(), [this] { installNextRun(); });

  // Escape answers as the progress sheet's cancel button, while that is enabled.
  mProgressWindow = new Sheet_t(mParent, [this] {
    if (mCancelButton->isEnabled()) cancel();
  });
  mProgressWindow->setObjectName(QStringLiteral("updateProgressSheet"));
  mProgressWindow->setWindowModality(Qt::WindowModal);
  auto* progressLayout = new QVBoxLayout(mProgressWindow);
  mProgressText = new QLabel(mProgressWindow);
  mProgressText->setObjectName(QStringLiteral("updateProgressText"));
  mProgressText->setWordWrap(true);
  mProgressText->setMinimumWidth(360);
  progressLayout->addWidget(mProgressText);
  mProgress = new QProgressBar(mProgressWindow);
  mProgress->setObjectName(QStringLiteral("updateProgressBar"));
  progressLayout->addWidget(mProgress);
  mCancelButton = new QPushButton(Q(Text(L"cancel")), mProgressWindow);
  mCancelButton->setObjectName(QStringLiteral("updateCancel"));
  progressLayout->addWidget(mCancelButton, 0, Qt::AlignRight);
  QObject::connect(mCancelButton, &QPushButton::clicked, mContext.get(), [this] { cancel(); });

  // A plain dialog and not a Sheet_t: closing it answers nothing, it only returns to the question
  // that opened it.
  mMoreInfoWindow = new QDialog(mParent);
  mMoreInfoWindow->setObjectName(QStringLiteral("updateMoreInfo"));
  auto* infoLayout = new QVBoxLayout(mMoreInfoWindow);
  mWebView2 = new ChangeNotes_t(mMoreInfoWindow);
  mWebView2->setObjectName(QStringLiteral("updateChangeNotes2"));
  mWebView2->setMinimumSize(460, 260);
  infoLayout->addWidget(mWebView2);
  // The guarded pointers are taken once all three dialogs exist.
  mWindows = std::make_unique<Windows_t>(Windows_t{mMainWindow, mProgressWindow, mMoreInfoWindow});
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, mMoreInfoWindow);
  infoLayout->addWidget(ok);
  QObject::connect(ok, &QDialogButtonBox::accepted, mContext.get(), [this] { onOKClicked(); });
}

void UPDAutoUpdateController::onMainThread(std::function<void()> function) {
  // The call is queued even when made on the main thread, so the function runs later, from the
  // event loop, and never inside the caller.
  QMetaObject::invokeMethod(mContext.get(), std::move(function), Qt::QueuedConnection);
}

void UPDAutoUpdateController::post(const char* name) {
  notification::DefaultCenter().PostNotification(name, std::make_shared<notification::Info_t>(this));
}

void UPDAutoUpdateController::startProgressWindow() {
  // A sheet needs a visible parent. Without one neither the sheet nor its notification appears,
  // while the check or download goes on.
  if (mParent == nullptr || !mParent->isVisible()) return;
  mProgressWindow->open();
  post(cUpdateSheetWasDisplayed);
}

void UPDAutoUpdateController::endProgressWindow() {
  // done() bypasses the sheet's answer, so closing it here does not ask the user to cancel. The
  // visibility test lets this be called again on a closed sheet, as an attended check that finds
  // nothing does.
  if (mProgressWindow->isVisible()) mProgressWindow->done(QDialog::Accepted);
}

void UPDAutoUpdateController::endOfferSheet() {
  if (mMainWindow->isVisible()) {
    // The dialog's own signals are held back while it closes, so no listener takes this for an
    // answer of the user.
    QSignalBlocker quiet(mMainWindow);
    mMainWindow->done(QDialog::Accepted);
  }
}

void UPDAutoUpdateController::setProgressAnimation(bool animate) {
  if (animate) {
    // A range of 0 to 0 is Qt's busy indicator. timerDidFire reads a maximum of 0 as the sign that
    // the bar is in this state.
    mProgress->setRange(0, 0);
  } else {
    mProgress->setRange(0, 100);
  }
}

// ---- The check ----

void UPDAutoUpdateController::checkForUpdates() {
  // One check at a time, and none while the offer of the last one is being downloaded.
  if (mIsDownloadingUpdate || mChecking.exchange(true)) return;
  // The earlier thread has already queued its outcome, so this join is short. It is needed,
  // because assigning to a std::thread that is still joinable ends the program.
  if (mCheckThread.joinable()) mCheckThread.join();
  if (attended()) {
    std::wstring text = Text(L"checking_for_updates");
    if (mMode == 0) text += Text(L"nduring_the_beta_phase_of_param_this_is_mandatory", {mProductName});
    mProgressText->setText(Q(text));
    setProgressAnimation(true);
    // A check cannot be cancelled from the sheet, and Escape follows the button's state;
    // installNow enables it for the download.
    mCancelButton->setEnabled(false);
    startProgressWindow();
  }
  mCheckThread = std::thread([this] { loadApplicationUpdates(); });
}

void UPDAutoUpdateController::loadApplicationUpdates() {
  if (attended() && mCheckPauseMs > 0) mStop.Wait(mCheckPauseMs);
  // The program is quitting: nothing is asked any more, and nobody waits for the outcome.
  if (mStop()) return;
  try {
    // A shared pointer, because the std::function that carries the result must be copyable and a
    // lambda holding a unique_ptr is not.
    std::shared_ptr<upd::Update_t> found(newestApplicationUpdate());
    onMainThread([this, found] {
      mApplicationUpdate = found ? std::make_unique<upd::Update_t>(*found) : nullptr;
      // Cleared before the outcome is announced, so that whoever receives cUpdateCheckComplete can
      // start another check.
      mChecking = false;
      loadApplicationUpdatesComplete();
    });
  } catch (const xml::ParseException_t& e) {
    // An answer that cannot be parsed is logged with its place and the check ends without an
    // alert, attended or not; the handler below is the one that tells the user.
    win::DebugServer_t& log = win::DebugServer();
    log.PrintStr("\n AutoupdateController: Caught xml::ParseException_t");
    log.PrintStr((L"\nFilename: " + base::string::FromUtf8(e.File())).c_str());
    log.PrintStr((L"\nLine: " + std::to_wstring(e.Line())).c_str());
    log.PrintStr((L"\nReason: " + e.Message() + L"\n").c_str());
    onMainThread([this] {
      mApplicationUpdate.reset();
      mChecking = false;
      if (attended()) endProgressWindow();
      post(cUpdateCheckComplete);
    });
  } catch (const std::exception& e) {
    win::Log(std::string("Update check failed: ") + e.what());
    onMainThread([this] {
      mApplicationUpdate.reset();
      mChecking = false;
      // The progress sheet goes first, so that the alert never stands over it. An attended
      // check says that it failed: one the user asked for, and a beta build's check, whose
      // update is mandatory. A silent check (a release build's own) leaves the failure in
      // the log.
      if (attended()) {
        endProgressWindow();
        std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::Make();
        alert->setMessageText(Text(L"checking_for_updates_failed"));
        alert->setInformativeText(
            Text(L"we_were_unable_to_detect_if_any_new_updates_are_available_please_visit_portalvu_to_check_for_any_updates"));
        alert->addButtonWithTitle(std::wstring());
        alert->runModal();
      }
      // Posted after the alert has been answered, so listeners continue only then.
      post(cUpdateCheckComplete);
    });
  }
}

// Asks for all part numbers in one message and returns the update of the first, in the order of
// mPartNumbers, that has one. With endings 12, 11 and 10, an update for 11 is taken when 12 has
// none, and 10 is not looked at. Null means that nothing newer was offered; failures are thrown.
std::unique_ptr<upd::Update_t> UPDAutoUpdateController::newestApplicationUpdate() {
  xml::Vector_t<updpc2::Request_t> requests;
  const base::system::Version_t& v = mRunning.version;
  for (const std::wstring& partNumber : mPartNumbers) {
    requests.push_back(updpc2::Request_t(
        updpc2::PartNumber_t(partNumber),
        updpc2::Version_t(v.Major(), v.Minor(), v.Build(), v.Revision(), updpc2::BuildType_t(mRunning.buildType)), 0));
  }
  upd::ServerSession_t session(mConnectionMs, mTransferMs);
  thr::CancelRequestedFunctor_t never;
  const updpc2::Responses_t answer = session.PostUpdateRequestsNoProgress(updpc2::Requests_t(requests), never);
  // The service has to answer each part number, even with no updates. A different count makes this
  // a failed check rather than "up to date".
  if (answer.responses.size() != mPartNumbers.size()) {
    BASE_THROW(glo::Exception_t, L"The update service answered " + std::to_wstring(answer.responses.size()) +
                                     L" part numbers for " + std::to_wstring(mPartNumbers.size()) + L" asked.");
  }
  for (const std::wstring& partNumber : mPartNumbers) {
    for (const updpc2::Response_t& response : answer.responses) {
      // Responses are matched by part number and not by position, so the order of the answer does
      // not matter.
      if (response.requestedPartNumber.Value() != partNumber) continue;
      auto update = std::make_unique<upd::Update_t>(response, partNumber, mRunning);
      if (update->ProductUpdatesSize() != 0) return update;
      // Only the first response for a part number counts; with no update in it the search moves on
      // to the next number.
      break;
    }
  }
  return nullptr;
}

void UPDAutoUpdateController::loadApplicationUpdatesComplete() {
  if (attended()) endProgressWindow();
  // An update without a file has nothing to download and is treated as no update.
  if (mApplicationUpdate && !mApplicationUpdate->Updates().files.empty()) {
    const upd::UpdateFile_t& file = mApplicationUpdate->Updates().files.front();
    // The offered size is in kilobytes: 10240 becomes 10485760 bytes. The cast comes first so that
    // the product is formed in 64 bits; in 32 bits it would wrap from 4194304 KB on.
    const std::wstring sizeText = win::FileSizeString(static_cast<uint64_t>(file.size) * 1024);
    const std::wstring timeText = upd::GetEstimatedDownloadTimeString(file.size, true);
    const std::wstring product = mApplicationUpdate->ProductName();
    if (mMode == 1) {
      mMainText->setText(Q(Text(
          L"a_new_version_of_param_is_available_its_file_size_is_param_and_is_estimated_to_take_param_to_download_using_a_dk_dsl_connection",
          {product, sizeText, timeText, L"256"})));
      mInstallNextRunButton->setText(Q(Text(L"cancel")));
      mInstallNowButton->setText(Q(Text(L"download")));
    } else {
      mMainText->setText(Q(Text(
          L"a_new_version_of_param_is_available_its_file_size_is_param_and_is_estimated_to_take_param_to_download_using_a_dk_dsl_connectionnnparam",
          {product, sizeText, timeText, L"256",
           Text(L"during_the_beta_phase_of_param_it_is_essential_that_the_application_is_up_to_date_therefore_this_update_must_be_completed_before_continuing",
                {product})})));
      mInstallNextRunButton->setText(Q(Text(L"quit")));
    }
    mWebView->setHtml(Q(file.changeDescription));
    mWebView2->setHtml(Q(file.changeDescription));
    // An unattended check shows no offer. In mode 1 the user is first asked when the package has
    // been downloaded and checked.
    if (!attended()) {
      startDownload();
      return;
    }
    // The offer and later the progress sheet hang on the parent window, so a hidden one is shown
    // first.
    if (mParent != nullptr && !mParent->isVisible()) {
      mParent->show();
      mParent->raise();
      mParent->activateWindow();
    }
    mMainWindow->open();
    return;
  }
  // An automatic check that finds nothing says so only by notification; the alert below is for a
  // check the user started.
  if (mAutoUpdate) {
    post(cUpdateCheckComplete);
    return;
  }
  endProgressWindow();
  std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::Make();
  alert->setMessageText(Text(L"software_is_up_to_date"));
  alert->setInformativeText(Text(L"there_are_no_updates_currently_available_for_this_software"));
  alert->addButtonWithTitle(std::wstring());
  alert->runModal();
  post(cUpdateCheckComplete);
}

// ---- Answers to the offer ----

void UPDAutoUpdateController::installNow() {
  // Text, bar and button are set before the sheet opens, since it still shows the state of the
  // check.
  mProgressText->setText(Q(Text(L"downloading_update")));
  setProgressAnimation(true);
  mCancelButton->setEnabled(true);
  endOfferSheet();
  startProgressWindow();
  // Any earlier timer goes first, so that only one polls.
  stopTimer();
  mTimer = new QTimer(mContext.get());
  QObject::connect(mTimer, &QTimer::timeout, mContext.get(), [this] { timerDidFire(); });
  // The worker thread touches no widget; the main thread reads its progress ten times a second
  // instead.
  mTimer->start(100);
  startDownload();
}

void UPDAutoUpdateController::installNextRun() {
  // A beta build cannot put the update off, so the same button leads to the question about
  // quitting. In mode 1 the offer closes with nothing downloaded, and the check counts as
  // complete.
  if (mMode == 0) {
    cancel();
    return;
  }
  endOfferSheet();
  post(cUpdateCheckComplete);
}

// Asks whether to quit and is also where a failed installation ends. Any answer but the default
// button leaves the sheets and a running download as they are. Otherwise the sheets close and both
// notifications go out before the program terminates, while there are still listeners to hear
// them.
void UPDAutoUpdateController::cancel() {
  std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::MakeLegacy(
      Text(L"are_you_sure_you_want_to_cancel"), Text(L"quit"), Text(L"continue_update"), std::nullopt,
      Text(L"this_application_must_be_updated_before_continuing_while_this_application_is_in_beta_you_must_have_the_latest_version_to_ensure_stability"));
  if (alert->runModal() != ak::kAlertDefaultReturn) return;
  endOfferSheet();
  endProgressWindow();
  post(cUpdateCheckCanceled);
  post(cUpdateCheckComplete);
  terminateApplication();
}

void UPDAutoUpdateController::onOKClicked() {
  mMoreInfoWindow->done(QDialog::Accepted);
}

void UPDAutoUpdateController::terminateApplication() { ak::Application_t::Terminate(0); }

std::string UPDAutoUpdateController::signingKeyPath() const {
  return base::string::ToUtf8(upd::PackageSigningKeyPath());
}

// Ties the package to the offer: its signed manifest is checked against the offered version and
// build type and against the running version. The result is the reason for a refusal; an empty
// optional means accepted.
std::optional<std::wstring> UPDAutoUpdateController::checkPackage(const std::string& package,
                                                                  const upd::UpdateFile_t& offered) const {
  return upd::CheckSignedPackage(package, signingKeyPath(), offered.version, offered.buildType, mRunning.version);
}

// ---- The download ----

std::wstring UPDAutoUpdateController::DownloadFolder() { return win::ApplicationCachePath(L"SoftwareUpdates"); }

std::wstring UPDAutoUpdateController::DownloadName(const std::wstring& location) {
  const QUrl url(Q(location), QUrl::StrictMode);
  if (!url.isValid()) return std::wstring();
  const QString path = url.path(QUrl::FullyEncoded);
  // The path is split while still encoded, so an encoded slash does not count as a separator here.
  const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const std::wstring name = QUrl::fromPercentEncoding(last.toUtf8()).toStdWString();
  // The tests look at the decoded name, because decoding can bring in a slash: "a%2Fb.deb" becomes
  // "a/b.deb" and is refused. With "." and ".." refused as well, the name cannot lead out of the
  // download folder.
  if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"/\\") != std::wstring::npos ||
      name.find(L'\0') != std::wstring::npos)
    return std::wstring();
  return name;
}

// The user default overrides the type; when it is absent or empty, "deb" applies.
std::wstring UPDAutoUpdateController::PackageType() {
  const std::optional<std::string> type = fnd::UserDefaults_t::Standard().StringForKey("UpdatePackageType");
  return type && !type->empty() ? base::string::FromUtf8(*type) : std::wstring(L"deb");
}

// Compares what follows the last dot, without regard to case: "App_1.2.DEB" matches "deb".
// "App.deb.sig" ends in "sig" and does not, so the files beside a package are not taken for
// packages.
bool UPDAutoUpdateController::IsInstallable(const std::wstring& fileName) {
  const size_t dot = fileName.rfind(L'.');
  return dot != std::wstring::npos && Lower(fileName.substr(dot + 1)) == Lower(PackageType());
}

void UPDAutoUpdateController::startDownload() {
  // Set before the thread starts: from here checkForUpdates refuses to run, which keeps
  // mApplicationUpdate unchanged while the worker reads it.
  mIsDownloadingUpdate = true;
  post(cUpdateDownloadStarted);
  // Withdrawn at the start, so a download that fails or is cut short does not leave the mark of an
  // earlier one.
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(false), "UpdateDownloadComplete");
  if (mDownloadThread.joinable()) mDownloadThread.join();
  mDownloadThread = std::thread([this] { downloadApplicationUpdateInBackground(); });
}

void UPDAutoUpdateController::downloadApplicationUpdateInBackground() {
  // Runs on the download thread. Exceptions must not leave it, since one that escapes a thread
  // ends the program; a failure is logged and handled on the main thread.
  try {
    BASE_ASSERT(mApplicationUpdate != nullptr);
    const std::wstring path = downloadApplicationUpdate(*mApplicationUpdate);
    onMainThread([this, path] { downloadApplicationUpdateComplete(path); });
  } catch (const std::exception& e) {
    win::Log(std::string("Update download failed: ") + e.what());
    onMainThread([this] { downloadFailed(); });
  }
}

// Fetches the offer's first file and the files beside it, and returns the local path only when the
// package has passed its check. Each failure is thrown to downloadApplicationUpdateInBackground.
std::wstring UPDAutoUpdateController::downloadApplicationUpdate(const upd::Update_t& update) {
  BASE_ASSERT(!update.Updates().files.empty());
  const upd::UpdateFile_t& file = update.Updates().files.front();
  const QUrl url(Q(file.location), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // The address comes from the service's answer: it must name a host and use http or https before
  // a connection is made.
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    BASE_THROW(net::InvalidFileUrl_t, file.location);
  const std::wstring name = DownloadName(file.location);
  if (name.empty()) BASE_THROW(net::InvalidFileUrl_t, file.location);
  // A port in the address wins; otherwise the scheme decides between 443 and 80.
  const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
  const base::system::AppMetaData_t& app = base::system::AppMetaData();
  const net::HttpConnection_t connection(app.ProductName(), app.FormattedVersion(), url.host().toStdWString(), port);
  // Only the path is requested, without a query and without its leading slash, so the endings of
  // the files beside the package can be appended directly.
  std::wstring resource = url.path(QUrl::FullyEncoded).toStdWString();
  if (!resource.empty() && resource[0] == L'/') resource.erase(0, 1);

  const std::wstring folder = DownloadFolder();
  MakeFolders(base::string::ToUtf8(folder));
  const std::string destination = base::string::ToUtf8(folder + name);
  {
    // The main thread's timer may be reading the old object, so it is replaced under the lock that
    // timerDidFire also takes.
    std::lock_guard<std::mutex> guard(mMonitor);
    mNetProgress = std::make_unique<thr::PhasedProgress_t<net::Phase_t>>(0, net::ePhaseConnecting, 0);
  }
  // Only the controller going away stops the transfer: the user's cancel asks, then quits.
  net::BinaryHttpFile_t request(connection, resource, mConnectionMs, mTransferMs);
  // The offered size in kilobytes, with one kilobyte for its rounding.
  request.SetMaxBytes(static_cast<uint64_t>(file.size) * 1024 + 1024);
  request.SendRequest(mStop);
  request.ReadFile(destination, *mNetProgress, mStop);

  // The package signature, the signed manifest and its signature lie beside the package,
  // under its address with their endings.
  try {
    for (const char* ending : kBesideEndings) {
      const std::wstring suffix = base::string::FromUtf8(ending);
      // These small transfers have a progress object of their own; the sheet goes on showing that
      // of the package.
      thr::PhasedProgress_t<net::Phase_t> besideProgress;
      net::BinaryHttpFile_t besideRequest(connection, resource + suffix, mConnectionMs, mTransferMs);
      besideRequest.SetMaxBytes(suffix == L".manifest" ? upd::kMaxManifestBytes : kMaxSignatureBytes);
      besideRequest.SendRequest(mStop);
      besideRequest.ReadFile(destination + ending, besideProgress, mStop);
    }
  } catch (...) {
    // Without all of its companions the package could not be checked, so the whole set goes and
    // the error continues as a failed download.
    RemovePackage(destination);
    throw;
  }
  // Checked before the path is returned, so a refused package is never offered for installation.
  if (const std::optional<std::wstring> refused = checkPackage(destination, file)) {
    RemovePackage(destination);
    BASE_THROW(glo::Exception_t, *refused + L" The package was deleted.");
  }
  return base::string::FromUtf8(destination);
}

void UPDAutoUpdateController::stopTimer() {
  // Does nothing without a timer, and the reset to null allows repeated calls.
  if (mTimer != nullptr) {
    mTimer->stop();
    delete mTimer;
    mTimer = nullptr;
  }
}

void UPDAutoUpdateController::downloadFailed() {
  // The worker's last act was to queue this call, so the join returns soon.
  if (mDownloadThread.joinable()) mDownloadThread.join();
  if (attended()) {
    std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::Make();
    alert->setMessageText(Text(L"download_failed"));
    alert->setInformativeText(Text(L"please_manually_download_the_new_version_of_param_from_portalvu", {mProductName}));
    alert->addButtonWithTitle(std::wstring());
    alert->runModal();
    endProgressWindow();
  }
  // Reset only after the alert has been answered; until then a new check is refused. The
  // notification comes last, when another check can start.
  mIsDownloadingUpdate = false;
  stopTimer();
  post(cUpdateCheckComplete);
}

void UPDAutoUpdateController::timerDidFire() {
  std::lock_guard<std::mutex> guard(mMonitor);
  // Until the worker has set up its progress object there is nothing to show.
  if (!mNetProgress) return;
  mProgressText->setText(Q(Text(L"downloading_update_param_remaining", {mNetProgress->PhaseRemainingTime()})));
  // A percentage exists only while bytes arrive; in other phases the bar is busy. The range
  // changes only when the phase does, so the animation is not restarted at each tick.
  if (mNetProgress->Phase() == net::ePhaseReceiving) {
    if (mProgress->maximum() == 0) setProgressAnimation(false);
    mProgress->setValue(static_cast<int>(mNetProgress->ExactPercentComplete()));
  } else if (mProgress->maximum() != 0) {
    setProgressAnimation(true);
  }
}

void UPDAutoUpdateController::downloadApplicationUpdateComplete(const std::wstring& path) {
  if (mDownloadThread.joinable()) mDownloadThread.join();
  mIsDownloadingUpdate = false;
  if (attended()) {
    endProgressWindow();
    stopTimer();
  }
  fnd::UserDefaults_t& defaults = fnd::UserDefaults_t::Standard();
  defaults.SetObject(
      fnd::PlistValue_t::String(base::string::ToUtf8(base::system::StringFromVersion(mApplicationUpdate->Version()))),
      "UpdateVersion");
  post(cUpdateCheckComplete);
  // Mode 1 records the package and then asks. The file name has to be stored before the question,
  // which reads it back from the user defaults. Mode 0 installs without asking.
  if (mMode == 1) {
    defaults.SetObject(fnd::PlistValue_t::Boolean(true), "UpdateDownloadComplete");
    defaults.SetObject(fnd::PlistValue_t::String(base::string::ToUtf8(path)), "UpdateDownloadFilename");
    displayModalDownloadedUpdateWindow();
  } else {
    installPackageAndQuit(path);
  }
}

void UPDAutoUpdateController::displayModalDownloadedUpdateWindow() {
  // "More info" shows the notes and asks again; the other answers leave the loop.
  for (;;) {
    std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::MakeLegacy(
        Text(L"update_available"), Text(L"install_now"), Text(L"more_info"), Text(L"install_later"),
        Text(L"a_newer_version_of_param_has_been_downloaded_from_portalvu", {mProductName}));
    const long answer = alert->runModal();
    if (answer == ak::kAlertDefaultReturn) {
      const std::optional<std::string> path = fnd::UserDefaults_t::Standard().StringForKey("UpdateDownloadFilename");
      // A missing entry becomes an empty path, which installPackageChecked refuses because it does
      // not lie in the download folder.
      installPackageAndQuit(base::string::FromUtf8(path.value_or(std::string())));
      return;
    }
    if (answer == ak::kAlertAlternateReturn) {
      mMoreInfoWindow->exec();
      continue;
    }
    post(cUpdateCheckComplete);
    return;
  }
}

// Moves other packages in the same folder to the trash first and installs only when that has
// worked. Files that are not packages of the wanted type stay where they are.
void UPDAutoUpdateController::installPackageAndQuit(const std::wstring& path) {
  const std::filesystem::path package(base::string::ToUtf8(path));
  const std::string folder = package.parent_path().string();
  std::vector<std::wstring> leftovers;
  std::error_code error;
  // A folder that cannot be read ends the loop without an exception; the checks in
  // installPackageChecked then decide.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (it->path() == package || !IsInstallable(base::string::FromUtf8(entry))) continue;
    leftovers.push_back(base::string::FromUtf8(it->path().string()));
  }
  if (leftovers.empty()) {
    installPackageChecked(path);
    return;
  }
  ak::RecycleFiles(leftovers, [this, path](const std::optional<std::wstring>& failure) {
    if (failure) {
      win::Log(L"Update: earlier packages could not be moved to the trash: " + *failure);
      // The new package goes too when the old ones could not be moved, and the user is asked about
      // quitting.
      RemovePackage(base::string::ToUtf8(path));
      cancel();
      return;
    }
    installPackageChecked(path);
  });
}

void UPDAutoUpdateController::installPackageChecked(const std::wstring& path) {
  const std::string bytes = base::string::ToUtf8(path);
  const std::wstring folder = DownloadFolder();
  struct stat info {};
  // Only a package directly inside the download folder is handed over or deleted.
  const std::wstring name = path.rfind(folder, 0) == 0 ? path.substr(folder.size()) : std::wstring();
  // The folder's path ends in a slash, so the rest is a bare name: "App.deb" passes, while
  // "sub/App.deb" lies deeper and is refused.
  const bool inFolder = !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring::npos;
  // Checked again as it is handed over: the package has waited in the folder, and only
  // the offer it was downloaded for (its version and build type) may install it.
  std::optional<std::wstring> refused;
  // lstat does not follow symbolic links, so a link in the folder fails the test for a regular
  // file even when it points to one.
  if (!inFolder || lstat(bytes.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !IsInstallable(path)) {
    refused = L"The package is no installable file of the download folder.";
  } else if (mApplicationUpdate == nullptr || mApplicationUpdate->Updates().files.empty()) {
    // mApplicationUpdate is null after a failed check or one that found nothing; the package then
    // has no version to be compared with.
    refused = L"No offer names the package.";
  } else {
    refused = checkPackage(bytes, mApplicationUpdate->Updates().files.front());
  }
  // The package is opened only when nothing was refused. If opening fails, the log entry has no
  // reason after the path.
  if (refused || !win::OpenFile(path, std::wstring(), true)) {
    win::Log(L"Update: the package was not handed over: " + path + (refused ? L": " + *refused : std::wstring()));
    // A path outside the download folder is left alone, whatever the reason for the refusal.
    if (inFolder) RemovePackage(bytes);
    cancel();
    return;
  }
  // Reached only after the package was handed over; each failure above returns through cancel
  // instead.
  terminateApplication();
}
