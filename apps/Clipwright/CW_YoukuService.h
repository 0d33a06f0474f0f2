// The Youku upload service. The settings and the upload itself belong to a page hosted on
// the maker's developer site, shown in the Youku page's web view: the service signs the
// user in (OAuth 2, kept under "Kavo: Youku"), loads the hosted page and tests that it can
// be reached, hands it the project's title, the access token and the exported movie, and
// turns the page's reports on its object "console" into the upload page's outcomes.
//
// The bridge and the token are given only to a page loaded over https from the hosted-page
// address: a page reached by navigating elsewhere can neither call the program nor learn
// the token. Everything runs on the main thread; requests complete on its run loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CW_UploadInterfaces.h"
#include "NETWORK_Http.h"  // TlsOptions_t

namespace network {
class AsyncHttpRequest_t;
}
namespace oauth {
class Authentication_t;
class TokenRequest_t;
struct Error_t;
}  // namespace oauth
namespace kc {
class KeychainIntf_t;
}
class SignInSheetIntf_t;

// The keychain item that keeps the Youku sign-in.
inline constexpr char cYoukuKeychainItemName[] = "Kavo: Youku";

// The names the hosted page may call on "console", in the order of the bridge's table.
std::vector<std::string> YoukuBridgeOperationNames();

// The account's name in a user-information answer: the member "name" of the top object
// ("unknown" when it is missing); nothing when the text is no JSON object or the name is no
// text.
std::optional<std::wstring> YoukuUserNameFromAnswer(const std::string& body);

// The addresses the service talks to; by default those of the program's settings.
struct YoukuEndpoints_t {
  std::string authorizationPage;
  std::string tokenUrl;
  std::string redirectUrl;
  std::string userInfoUrl;    // the client id is appended
  std::string uploadPageUrl;  // the hosted page
  std::string clientId;
  std::string clientSecret;
  // The TLS trust of the service's own requests (the reachability test, the user name).
  network::TlsOptions_t tls;

  static YoukuEndpoints_t FromSettings();
};

class YoukuService final : public WebUploadServiceInterface {
 public:
  // The keychain defaults to the program's own; the stored sign-in is restored from it.
  explicit YoukuService(WebUploadServiceDelegate* delegate, kc::KeychainIntf_t* keychain = nullptr,
                        YoukuEndpoints_t endpoints = YoukuEndpoints_t::FromSettings());
  ~YoukuService() override;
  YoukuService(const YoukuService&) = delete;
  YoukuService& operator=(const YoukuService&) = delete;

  // ---- UploadServiceInterface ----
  void setDelegate(UploadServiceDelegate* delegate) override;
  void authenticateForWindow(QWidget* window) override;
  void releaseAuthentication() override;
  bool isLoggedIn() override;
  void fetchUserNameWithHandler(UserNameHandler_t handler) override;
  bool isUploadInProgress() override { return mIsUploadInProgress; }
  void uploadFileAtUrl(const std::string& fileUrl) override;
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) override;

  // ---- WebUploadServiceInterface ----
  void loadSettingsViewWithTitle(const std::wstring& title, const std::string& fileUrl,
                                 std::function<void(UploadError_t error)> handler) override;
  void webViewReady() override;

  // ---- Its own ----
  // A new authentication object with the client's settings, restored from the keychain.
  std::shared_ptr<oauth::Authentication_t> authenticate();
  // The end of the sign-in sheet.
  void windowControllerFinishedWithAuth(std::shared_ptr<oauth::Authentication_t> auth, const oauth::Error_t* error);
  const std::string& youkuUploadUrl() const { return mEndpoints.uploadPageUrl; }
  // True for a page loaded over https from the hosted-page address.
  bool isHostedPageUrl(const std::string& url) const;
  // The calls into the hosted page.
  void initializeUploadSettings();
  void setAccessTokenAndClientId(const std::string& token, const std::string& clientId);
  void enableWebUploadButton(bool enable);
  // A call of the page on "console": the operation and its arguments as a JSON array text
  // (of any values). Unknown operations are refused; arguments of another kind than the
  // operation takes are read as text where they can be, else as none.
  void handleBridgeCall(const std::string& operation, const std::string& argumentsJson);
  // The web view's reports.
  void webViewDidFinishLoad(bool ok);
  void runJavaScriptAlertPanelWithMessage(const std::string& message);
  std::vector<std::string> runOpenPanelForFileButton();

  oauth::Authentication_t& auth() { return *mAuth; }
  const std::wstring& loadSettingsTitle() const { return mLoadSettingsTitle; }
  const std::string& uploadFileUrl() const { return mUploadFileUrl; }
  bool hasTestUploadConnectionHandler() const { return static_cast<bool>(mTestUploadConnectionHandler); }
  bool reachabilityTestRunning() const { return static_cast<bool>(mUrlConnection); }

 private:
  UploadError_t notLoggedInError() const;
  void connectionFinished(long status, UploadError_t transportError);
  void sendUserNameRequest(UserNameHandler_t handler);
  UploadWebViewIntf_t* webView() const;
  void call(const std::string& function, const std::string& argumentsJson);

  WebUploadServiceDelegate* mDelegate = nullptr;
  kc::KeychainIntf_t* mKeychain = nullptr;
  YoukuEndpoints_t mEndpoints;
  std::shared_ptr<oauth::Authentication_t> mAuth;
  bool mIsUploadInProgress = false;
  std::shared_ptr<network::AsyncHttpRequest_t> mUrlConnection;
  std::vector<std::shared_ptr<network::AsyncHttpRequest_t>> mUserNameRequests;
  std::shared_ptr<oauth::TokenRequest_t> mRefresh;
  std::string mUploadFileUrl;
  std::function<void(UploadError_t)> mTestUploadConnectionHandler;
  std::wstring mLoadSettingsTitle;
  std::shared_ptr<SignInSheetIntf_t> mSignInWindowController;
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
