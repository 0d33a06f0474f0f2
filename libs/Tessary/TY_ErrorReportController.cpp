#include "TY_ErrorReportController.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "AK_Alert.h"
#include "AK_Qt.h"
#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "ERR_ClientError.h"
#include "ERR_CrashLog.h"
#include "ERR_Helpers.h"
#include "FND_AtomicFile.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "GLO_Blackbox.h"
#include "NETWORK_AsyncHttpRequest.h"
#include "NET_ServerSession.h"
#include "NET_UriParam.h"
#include "THR_Cancel.h"
#include "UPD_PcSoftwareUpdate.h"
#include "UPD_ServerSession.h"
#include "UPD_Settings.h"
#include "UPD_Update.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace ty_error_report_controller {

std::atomic<TYErrorReportController*> gReporter{nullptr};
std::atomic<long long> gPostTimeoutSeconds{60};

constexpr wchar_t kDefaultDispatchAddress[] = L"https://www.talvex.com/emailDispatch/servlet/EmailDispatch";
constexpr wchar_t kDefaultDownloadPage[] = L"https://www.talvex.com/software/";
constexpr char kFrameKey[] = "NSWindow Frame TYErrorReportController";

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Tessy", key, __FILE__, __LINE__); }
QString QText(const wchar_t* key) { return ak::ToQString(Text(key)); }

std::wstring Setting(const wchar_t* name, const std::wstring& fallback) {
  try {
    return win::TextSetting(win::SettingsKey(), name, fallback);
  } catch (...) {
    return fallback;
  }
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// The host of an "scheme://host[:port]/..." address (brackets of an IPv6 host removed).
std::wstring HostOf(const std::wstring& address) {
  const size_t start = address.find(L"://");
  if (start == std::wstring::npos) return std::wstring();
  std::wstring rest = address.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of(L"/?#"));
  if (const size_t at = rest.rfind(L'@'); at != std::wstring::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == L'[') return rest.substr(1, rest.find(L']') - 1);
  return rest.substr(0, rest.find(L':'));
}

// A report goes out encrypted: https, or plain http only to this machine (tests).
bool IsSafeDispatchAddress(const std::wstring& address) {
  const std::wstring lower = Lower(address);
  if (lower.rfind(L"https://", 0) == 0) return !HostOf(address).empty();
  return lower.rfind(L"http://", 0) == 0 && net::IsLoopbackHost(HostOf(address));
}

std::wstring LastPathComponent(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// "a.b.c.d" as four numbers; what is missing or unreadable reads 0.
base::system::Version_t ReadVersion(const std::wstring& text) {
  uint16_t parts[4] = {0, 0, 0, 0};
  std::wistringstream in(text);
  std::wstring part;
  for (int i = 0; i < 4 && std::getline(in, part, L'.'); ++i) {
    try {
      parts[i] = static_cast<uint16_t>(std::min<unsigned long>(std::stoul(part), 0xFFFF));
    } catch (const std::exception&) {
    }
  }
  return base::system::Version_t(parts[0], parts[1], parts[2], parts[3]);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes;
}

// A dialog that only its buttons end: Escape and the window manager's close do nothing
// (the window shows no close button).
class Dialog_t : public QDialog {
 public:
  using QDialog::QDialog;
  void reject() override {}
  void ForceDone(int code) { QDialog::done(code); }
};

void HideTitleBarButtons(QDialog* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

}  // namespace ty_error_report_controller

namespace tyerc = ty_error_report_controller;

struct TYErrorReportController::Windows_t {
  QPointer<tyerc::Dialog_t> reportWindow;
  QPointer<tyerc::Dialog_t> updatesNotifyWindow;
  QDialog* window = nullptr;  // the controller's window: one of the two
  QLabel* errorDescriptionTextField = nullptr;
  QLabel* reportErrorMsg = nullptr;
  QLabel* userEmailLabel = nullptr;
  QLineEdit* userEmail = nullptr;
  QLabel* userDescriptionLabel = nullptr;
  QPlainTextEdit* userDescription = nullptr;
  QPushButton* reportLaterButton = nullptr;
  QPushButton* dontReportButton = nullptr;
  QPushButton* reportButton = nullptr;
  QLabel* updatesNotifyMsg = nullptr;
  QLabel* urlTextField = nullptr;
  QPushButton* updatesNotifyOkButton = nullptr;
  bool ended = false;
};

const char* const TYErrorReportController::cUserEmailKey = "UserEmail";
const wchar_t* const TYErrorReportController::cDispatchAddressSetting = L"ErrorReportDispatchAddress";
const wchar_t* const TYErrorReportController::cDownloadPageSetting = L"SoftwareDownloadPageAddress";

// ---- Initialisers ------------------------------------------------------------------------

void TYErrorReportController::initFromRunningProgram() {
  const base::system::AppMetaData_t& meta = base::system::AppMetaData();
  mApplicationName = meta.ProductName();
  mVersionNumber = base::system::StringFromVersion(meta.Version());
  mPartNumber = meta.PartNumber();
  mWindows = std::make_unique<Windows_t>();
  initialize();
}

std::string TYErrorReportController::pendingReportPath() const { return err::PendingReportPath(mApplicationName); }

// Writes the pending report file (made empty for a report still to be composed); a file
// that cannot be written is logged, and the report then finds no pending file.
void TYErrorReportController::createPendingReport(const std::string& bytes) {
  const std::string path = pendingReportPath();
  std::error_code error;
  if (path.empty() ||
      (std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error), error.value() != 0)) {
    win::Log(L"Error report: the application support folder cannot be made.");
    return;
  }
  std::string message;
  if (!fnd::WriteFileAtomically(path, bytes, &message, 0600)) win::Log("Error report: " + message);
}

TYErrorReportController::TYErrorReportController() { initFromRunningProgram(); }

TYErrorReportController::TYErrorReportController(const base::except::Exception_t& exception,
                                                 const std::wstring& additionalInfo) {
  initFromRunningProgram();
  mFileName = tyerc::LastPathComponent(base::string::FromUtf8(exception.File()));
  mLineNum = exception.Line();
  mHasErrorReportXml = true;
  createPendingReport(std::string());
  mExtraInfo = additionalInfo + L"\n\nException reason:\n" + exception.Message() + L"\n\nStack:\n" +
               exception.StackTrace() + L"\n\nBlackbox:\n" + base::string::FromUtf8(glo::Blackbox().CurrentText());
}

TYErrorReportController::TYErrorReportController(const err::ClientError_t& record) {
  initFromRunningProgram();
  mFileName = record.Filename();
  mLineNum = record.Linenumber();
  mHasErrorReportXml = true;
  createPendingReport(record.Xml());
}

TYErrorReportController::TYErrorReportController(const std::wstring& title, const std::wstring& errorDescription,
                                                 const std::wstring& additionalInfo,
                                                 const std::vector<std::string>& filesToAttach) {
  initFromRunningProgram();
  mFileName = title;
  mHasErrorReportXml = true;
  createPendingReport(std::string());
  mErrorDescription = errorDescription;
  mExtraInfo = additionalInfo;
  mFilesToAttach = filesToAttach;
}

TYErrorReportController::~TYErrorReportController() {
  if (!mWindows) return;
  delete mWindows->reportWindow.data();
  delete mWindows->updatesNotifyWindow.data();
}

void TYErrorReportController::initialize() {
  fnd::UserDefaults_t::Standard().RegisterDefaults({{cUserEmailKey, fnd::PlistValue_t::String(std::string())}});
}

std::chrono::seconds TYErrorReportController::postTimeout() {
  return std::chrono::seconds(tyerc::gPostTimeoutSeconds.load());
}
void TYErrorReportController::setPostTimeout(std::chrono::seconds timeout) {
  tyerc::gPostTimeoutSeconds = std::max<long long>(1, timeout.count());
}

// ---- Class methods -----------------------------------------------------------------------

void TYErrorReportController::run() {
  if (isVersionVerifiable()) runModal();
}

void TYErrorReportController::setSharedReporter(TYErrorReportController* reporter) { tyerc::gReporter = reporter; }

void TYErrorReportController::reportCrash() {
  if (TYErrorReportController* reporter = tyerc::gReporter.load()) {
    reporter->crashReport();
    return;
  }
  TYErrorReportController controller;
  controller.run();
}

void TYErrorReportController::reportWithException(const base::except::Exception_t& exception,
                                                  const std::wstring& additionalInfo) {
  TYErrorReportController controller(exception, additionalInfo);
  controller.run();
}

void TYErrorReportController::reportWithClientError(const err::ClientError_t& record) {
  TYErrorReportController controller(record);
  controller.run();
}

void TYErrorReportController::reportWithTitle(const std::wstring& title, const std::wstring& errorDescription,
                                              const std::wstring& additionalInfo) {
  reportWithTitle(title, errorDescription, additionalInfo, {});
}

void TYErrorReportController::reportWithTitle(const std::wstring& title, const std::wstring& errorDescription,
                                              const std::wstring& additionalInfo,
                                              const std::vector<std::string>& filesToAttach) {
  if (TYErrorReportController* reporter = tyerc::gReporter.load()) {
    reporter->report(title, errorDescription, additionalInfo, filesToAttach);
    return;
  }
  TYErrorReportController controller(title, errorDescription, additionalInfo, filesToAttach);
  controller.run();
}

void TYErrorReportController::report(const std::wstring& title, const std::wstring& errorDescription,
                                     const std::wstring& additionalInfo,
                                     const std::vector<std::string>& filesToAttach) {
  TYErrorReportController controller(title, errorDescription, additionalInfo, filesToAttach);
  controller.run();
}

void TYErrorReportController::crashReport() {
  TYErrorReportController controller;
  controller.run();
}

// ---- Version check -----------------------------------------------------------------------

bool TYErrorReportController::isVersionVerifiable() {
  try {
    const base::system::Version_t running = tyerc::ReadVersion(mVersionNumber);
    // The part number of the running system's generation first, then the program's own.
    std::vector<std::wstring> partNumbers;
    const std::vector<std::wstring> endings = upd::SystemPartNumberEndings();
    if (!endings.empty()) partNumbers.push_back(upd::AdjustPartNumber(mPartNumber, endings.front()));
    partNumbers.push_back(mPartNumber);

    xml::Vector_t<updpc2::Request_t> requests;
    for (const std::wstring& partNumber : partNumbers) {
      requests.push_back(updpc2::Request_t(
          updpc2::PartNumber_t(partNumber),
          updpc2::Version_t(running.Major(), running.Minor(), running.Build(), running.Revision(),
                            updpc2::BuildType_t(L"Release")),
          0));
    }
    upd::ServerSession_t session;
    const thr::CancelRequestedFunctor_t never;
    const updpc2::Responses_t answer = session.PostUpdateRequestsNoProgress(updpc2::Requests_t(requests), never);
    if (answer.responses.empty()) return false;
    for (const updpc2::Update_t& update : answer.responses.front().updates) {
      const upd::UpdateFile_t file(update);
      if (file.buildType == L"Release" && running.LessThan(file.version)) mIsLatestVersion = false;
    }
    return true;
  } catch (...) {
    win::Log(L"Error report: the running version could not be checked with the update service; no report is "
             L"offered.");
    return false;
  }
}

// ---- Window ------------------------------------------------------------------------------

QDialog* TYErrorReportController::window() {
  if (!mWindows->window) awakeFromNib();
  return mWindows->window;
}

void TYErrorReportController::awakeFromNib() {
  Windows_t& w = *mWindows;

  // The report window.
  auto* report = new tyerc::Dialog_t;
  report->setObjectName(QStringLiteral("TYErrorReport"));
  report->setWindowModality(Qt::ApplicationModal);
  report->setWindowTitle(tyerc::QText(L"error_detected"));
  w.reportWindow = report;
  auto* layout = new QVBoxLayout(report);
  w.errorDescriptionTextField = new QLabel(report);
  w.errorDescriptionTextField->setObjectName(QStringLiteral("errorDescriptionTextField"));
  w.errorDescriptionTextField->setWordWrap(true);
  w.errorDescriptionTextField->setTextFormat(Qt::PlainText);
  QFont bold = w.errorDescriptionTextField->font();
  bold.setBold(true);
  w.errorDescriptionTextField->setFont(bold);
  w.reportErrorMsg = new QLabel(tyerc::QText(L"report_crash_msg"), report);
  w.reportErrorMsg->setObjectName(QStringLiteral("reportErrorMsg"));
  w.reportErrorMsg->setWordWrap(true);
  w.userEmailLabel = new QLabel(tyerc::QText(L"user_email"), report);
  w.userEmail = new QLineEdit(report);
  w.userEmail->setObjectName(QStringLiteral("userEmail"));
  w.userDescriptionLabel = new QLabel(tyerc::QText(L"problem_description"), report);
  w.userDescription = new QPlainTextEdit(report);
  w.userDescription->setObjectName(QStringLiteral("userDescription"));
  w.userDescription->setMinimumSize(440, 140);
  auto* buttons = new QHBoxLayout;
  w.reportLaterButton = new QPushButton(tyerc::QText(L"report_later"), report);
  w.reportLaterButton->setObjectName(QStringLiteral("reportLaterButton"));
  w.dontReportButton = new QPushButton(tyerc::QText(L"dont_report"), report);
  w.dontReportButton->setObjectName(QStringLiteral("dontReportButton"));
  w.reportButton = new QPushButton(tyerc::QText(L"report"), report);
  w.reportButton->setObjectName(QStringLiteral("reportButton"));
  w.reportButton->setDefault(true);
  buttons->addWidget(w.reportLaterButton);
  buttons->addStretch(1);
  buttons->addWidget(w.dontReportButton);
  buttons->addWidget(w.reportButton);
  layout->addWidget(w.errorDescriptionTextField);
  layout->addWidget(w.reportErrorMsg);
  layout->addWidget(w.userEmailLabel);
  layout->addWidget(w.userEmail);
  layout->addWidget(w.userDescriptionLabel);
  layout->addWidget(w.userDescription, 1);
  layout->addLayout(buttons);
  QObject::connect(w.reportButton, &QPushButton::clicked, report, [this] { onClickReport(); });
  QObject::connect(w.reportLaterButton, &QPushButton::clicked, report, [this] { onClickReportLater(); });
  QObject::connect(w.dontReportButton, &QPushButton::clicked, report, [this] { onClickDonotReport(); });

  // The out-of-date notice.
  auto* notice = new tyerc::Dialog_t;
  notice->setObjectName(QStringLiteral("TYErrorReportUpdatesNotify"));
  notice->setWindowModality(Qt::ApplicationModal);
  notice->setWindowTitle(tyerc::QText(L"error_detected"));
  w.updatesNotifyWindow = notice;
  auto* noticeLayout = new QVBoxLayout(notice);
  w.updatesNotifyMsg = new QLabel(tyerc::QText(L"software_out_of_date"), notice);
  w.updatesNotifyMsg->setObjectName(QStringLiteral("updatesNotifyMsg"));
  w.updatesNotifyMsg->setWordWrap(true);
  w.updatesNotifyMsg->setMinimumWidth(360);
  w.urlTextField = new QLabel(notice);
  w.urlTextField->setObjectName(QStringLiteral("urlTextField"));
  w.updatesNotifyOkButton = new QPushButton(tyerc::QText(L"ok"), notice);
  w.updatesNotifyOkButton->setObjectName(QStringLiteral("updatesNotifyOkButton"));
  w.updatesNotifyOkButton->setDefault(true);
  auto* noticeButtons = new QHBoxLayout;
  noticeButtons->addStretch(1);
  noticeButtons->addWidget(w.updatesNotifyOkButton);
  noticeLayout->addWidget(w.updatesNotifyMsg);
  noticeLayout->addWidget(w.urlTextField);
  noticeLayout->addLayout(noticeButtons);
  QObject::connect(w.updatesNotifyOkButton, &QPushButton::clicked, notice, [this] { onOKClicked(); });

  // The description of the error, when there is one.
  if (mErrorDescription.empty()) {
    layout->removeWidget(w.errorDescriptionTextField);
    delete w.errorDescriptionTextField;
    w.errorDescriptionTextField = nullptr;
  } else {
    w.errorDescriptionTextField->setText(ak::ToQString(mErrorDescription));
  }

  if (mIsLatestVersion) {
    w.reportLaterButton->setVisible(!mHasErrorReportXml);  // the choice exists for crashes only
    const std::optional<std::string> stored = fnd::UserDefaults_t::Standard().StringForKey(cUserEmailKey);
    w.userEmail->setText(QString::fromStdString(stored.value_or(std::string())));
    w.window = report;
  } else {
    // The download page as a link whose text is the address without its scheme.
    const std::wstring page =
        tyerc::Setting(cDownloadPageSetting, std::wstring(tyerc::kDefaultDownloadPage) + mApplicationName);
    std::wstring shown = page;
    if (const size_t scheme = shown.find(L"://"); scheme != std::wstring::npos) shown = shown.substr(scheme + 3);
    w.urlTextField->setTextFormat(Qt::RichText);
    w.urlTextField->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(ak::ToQString(page).toHtmlEscaped(), ak::ToQString(shown).toHtmlEscaped()));
    w.urlTextField->setTextInteractionFlags(Qt::TextBrowserInteraction);
    w.urlTextField->setOpenExternalLinks(true);
    w.window = notice;
  }
  tyerc::HideTitleBarButtons(report);
  tyerc::HideTitleBarButtons(notice);

  // The report window's frame is kept between runs.
  if (std::optional<fnd::PlistData_t> frame = fnd::UserDefaults_t::Standard().DataForKey(tyerc::kFrameKey)) {
    report->restoreGeometry(QByteArray(reinterpret_cast<const char*>(frame->data()), static_cast<int>(frame->size())));
  }
}

void TYErrorReportController::runModal() {
  QDialog* dialog = window();
  if (!dialog) return;
  mWindows->ended = false;
  dialog->exec();
}

void TYErrorReportController::endModal() {
  Windows_t& w = *mWindows;
  w.ended = true;
  if (w.reportWindow && w.window == w.reportWindow.data()) {
    const QByteArray frame = w.reportWindow->saveGeometry();
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Data(frame.constData(), static_cast<size_t>(frame.size())),
                                              tyerc::kFrameKey);
  }
  if (auto* dialog = static_cast<tyerc::Dialog_t*>(w.window)) {
    dialog->ForceDone(QDialog::Accepted);
    dialog->close();
  }
}

// ---- Actions -----------------------------------------------------------------------------

void TYErrorReportController::onClickReport() {
  Windows_t& w = *mWindows;
  if (w.window) w.window->lower();

  mUserDescriptionStr = w.userDescription ? ak::ToWString(w.userDescription->toPlainText()) : std::wstring();
  if (!mExtraInfo.empty()) mUserDescriptionStr += L"\n\nExtra info:\n" + mExtraInfo + L"\n";
  mUserDescriptionStr += L"\n\nInstalled Map Products:\n\n" + err::ProductsString();

  err::Files_t attachments;
  for (const std::string& file : mFilesToAttach) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) attachments.emplace_back(std::wstring(), base::string::FromUtf8(file));
  }

  const std::wstring email = w.userEmail ? ak::ToWString(w.userEmail->text()) : std::wstring();
  // A crash report has no pending file of its own: one found now was left by an earlier
  // prepared report (kept by the out-of-date notice, say) and would be sent in place of the
  // crash report's text.
  if (!mHasErrorReportXml) {
    std::error_code ignored;
    std::filesystem::remove(pendingReportPath(), ignored);
  }
  bool converted = false;
  try {
    converted = err::CrashLogToXmlConverter(mPartNumber, mApplicationName, mVersionNumber, mFileName, mLineNum, email,
                                            mUserDescriptionStr, attachments);
  } catch (const base::except::Exception_t& e) {
    // A part number off the pattern: the prepared report stays as it was, nothing is sent.
    win::Log(std::string("Error report not written: ") + e.what());
  }
  if (converted) postXMLFile();

  if (!email.empty()) fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(base::string::ToUtf8(email)), cUserEmailKey);
  endModal();
}

void TYErrorReportController::onClickReportLater() {
  err::DeleteExistingCrashLog(mApplicationName);
  endModal();
}

void TYErrorReportController::onClickDonotReport() {
  if (mHasErrorReportXml) {
    std::error_code ignored;
    std::filesystem::remove(pendingReportPath(), ignored);
  }
  endModal();
}

void TYErrorReportController::onOKClicked() { endModal(); }

// ---- Post --------------------------------------------------------------------------------

std::wstring TYErrorReportController::dispatchAddress() {
  const std::wstring address = tyerc::Setting(cDispatchAddressSetting, tyerc::kDefaultDispatchAddress);
  return tyerc::IsSafeDispatchAddress(address) ? address : std::wstring();
}

bool TYErrorReportController::postXMLFile() {
  const std::string pending = pendingReportPath();
  std::wstring subject = mApplicationName + L" " + mVersionNumber;
  if (mLineNum != 0) subject += L" " + tyerc::LastPathComponent(mFileName) + L" " + std::to_wstring(mLineNum);
  const std::string body = tyerc::ReadFile(pending).value_or(std::string());
  // Both fields are form-encoded, so that no text of the report can add fields of its own.
  const std::string form =
      "body=" + net::UrlEncodeString(body) + "&subject=" + net::UrlEncodeString(base::string::ToUtf8(subject));

  const std::wstring address = tyerc::Setting(cDispatchAddressSetting, tyerc::kDefaultDispatchAddress);
  std::string failure;
  if (!tyerc::IsSafeDispatchAddress(address)) {
    failure = "the dispatch address is no https address";
  } else {
    std::shared_ptr<network::AsyncHttpRequest_t> request =
        network::AsyncHttpRequest_t::Create("POST", base::string::ToUtf8(address));
    request->AddHeader("Content-Length", std::to_string(form.size()));
    request->AddHeader("Content-Type", "application/x-www-form-urlencoded");
    request->SetBody(form);
    const std::chrono::seconds timeout = postTimeout();
    request->SetIdleTimeout(static_cast<double>(timeout.count()));
    network::AsyncHttpResponse_t answer;
    network::AsyncHttpError_t error;
    if (!network::StartAndWait(*request, std::chrono::steady_clock::now() + timeout, answer, error)) {
      failure = "no answer in time";
    } else if (error.kind != network::AsyncHttpErrorKind_t::None) {
      failure = error.description.empty() ? std::string("the request failed") : error.description;
    } else if (answer.status < 200 || answer.status > 299) {
      failure = "the endpoint answered with status " + std::to_string(answer.status);
    }
  }

  // A pending file left behind would stand in for the next crash report: it goes either way.
  std::error_code ignored;
  std::filesystem::remove(pending, ignored);

  if (failure.empty()) return true;
  win::Log("Error report not sent: " + failure);
  std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::Make();
  alert->setMessageText(tyerc::Text(L"error_report_not_sent"));
  alert->setInformativeText(tyerc::Text(L"error_report_not_sent_info"));
  alert->addButtonWithTitle(tyerc::Text(L"ok"));
  alert->runModal();
  return false;
}

// ---- Outlets -----------------------------------------------------------------------------

QLabel* TYErrorReportController::errorDescriptionTextField() const { return mWindows->errorDescriptionTextField; }
QLabel* TYErrorReportController::reportErrorMsg() const { return mWindows->reportErrorMsg; }
QLineEdit* TYErrorReportController::userEmail() const { return mWindows->userEmail; }
QPlainTextEdit* TYErrorReportController::userDescription() const { return mWindows->userDescription; }
QPushButton* TYErrorReportController::reportLaterButton() const { return mWindows->reportLaterButton; }
QPushButton* TYErrorReportController::dontReportButton() const { return mWindows->dontReportButton; }
QPushButton* TYErrorReportController::reportButton() const { return mWindows->reportButton; }
QDialog* TYErrorReportController::updatesNotifyWindow() const { return mWindows->updatesNotifyWindow.data(); }
QLabel* TYErrorReportController::updatesNotifyMsg() const { return mWindows->updatesNotifyMsg; }
QLabel* TYErrorReportController::urlTextField() const { return mWindows->urlTextField; }
QPushButton* TYErrorReportController::updatesNotifyOkButton() const { return mWindows->updatesNotifyOkButton; }
