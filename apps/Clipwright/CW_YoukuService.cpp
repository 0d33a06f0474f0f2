#include "CW_YoukuService.h"

#include <json/json.h>

#include <cctype>
#include <exception>
#include <utility>

#include "AK_Error.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_SignInSheet.h"
#include "FND_FileUrl.h"
#include "KAV_OAuthCredential.h"
#include "KC_Keychain.h"
#include "NETWORK_AsyncHttpRequest.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_Error.h"
#include "WIN_SystemInfo.h"

namespace cw_youku_service {

using base::string::FromUtf8;
using base::string::ToUtf8;

constexpr char kTable[] = "Clipwright";
constexpr wchar_t kServiceName[] = L"Youku";
// The fixed text of errors 304 and 305: getting the access token failed.
constexpr wchar_t kAccessTokenFailed[] = L"\u83b7\u53d6\u5ba2\u6237AccessToken\u51fa\u9519.";
// The hosted page's calls on "console", as the bridge names them.
constexpr char kLog[] = "log";
constexpr char kStartExportVideo[] = "StartExportVideo";
constexpr char kUploadComplete[] = "UploadComplete";
constexpr char kCancelUpload[] = "CancelUpload";
constexpr char kValidationFailed[] = "ValidationFailed";
constexpr char kUploadFailed[] = "UploadFailed";

std::wstring YoukuText(const char* key) { return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__)); }
std::wstring YoukuText(const char* key, const std::wstring& value) {
  return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__, ToUtf8(value)));
}

// The standard reason phrase of an HTTP status, in lower case; "server error" or "client
// error" by class for the rest.
std::string YoukuStatusText(long status) {
  switch (status) {
    case 200: return "no error";
    case 201: return "created";
    case 204: return "no content";
    case 301: return "moved permanently";
    case 302: return "found";
    case 304: return "not modified";
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "request timed out";
    case 410: return "no longer exists";
    case 429: return "too many requests";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    default: break;
  }
  if (status >= 500) return "server error";
  if (status >= 400) return "client error";
  if (status >= 300) return "redirected";
  if (status >= 200) return "success";
  return "informational";
}

std::string YoukuJsonArray(const Json::Value& values) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, values);
}

// A JSON text from the page or the service; false when it does not parse, also when it
// nests deeper than the reader's limit, past which the reader throws.
bool YoukuParse(const std::string& text, bool collectComments, Json::Value& root) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = collectComments;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  try {
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception&) {
    return false;
  }
}

// The first argument of a bridge call as text: a text as it is, a number or truth value in
// its JSON form; nothing for none, null, an array or an object.
std::optional<std::string> YoukuTextArgument(const std::string& argumentsJson) {
  Json::Value arguments;
  if (!YoukuParse(argumentsJson, false, arguments)) return std::nullopt;
  if (!arguments.isArray() || arguments.empty()) return std::nullopt;
  const Json::Value& first = arguments[0u];
  if (first.isString()) return first.asString();
  if (first.isBool()) return std::string(first.asBool() ? "true" : "false");
  if (first.isNumeric()) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, first);
  }
  return std::nullopt;
}

// The address without its query and fragment.
std::string YoukuWithoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

bool YoukuStartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::string YoukuPercentEncoded(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace cw_youku_service

using namespace cw_youku_service;

std::vector<std::string> YoukuBridgeOperationNames() {
  return {kLog, kStartExportVideo, kUploadComplete, kCancelUpload, kValidationFailed, kUploadFailed};
}

std::optional<std::wstring> YoukuUserNameFromAnswer(const std::string& body) {
  if (body.empty()) return std::nullopt;
  Json::Value root;
  if (!YoukuParse(body, true, root)) return std::nullopt;
  if (!root.isObject()) return std::nullopt;
  const Json::Value name = root.get("name", Json::Value("unknown"));
  if (!name.isString()) return std::nullopt;
  return FromUtf8(name.asString());
}

YoukuEndpoints_t YoukuEndpoints_t::FromSettings() {
  YoukuEndpoints_t endpoints;
  endpoints.authorizationPage = ToUtf8(kav::GetYoukuAuthUrl());
  endpoints.tokenUrl = ToUtf8(kav::GetYoukuTokenUrl());
  endpoints.redirectUrl = ToUtf8(kav::GetYoukuRedirectUrl());
  endpoints.userInfoUrl = ToUtf8(kav::GetYoukuUserInfoUrl());
  endpoints.uploadPageUrl = ToUtf8(kav::GetYoukuUploadPageUrl());
  endpoints.clientId = ToUtf8(kav::GetYoukuClientId());
  endpoints.clientSecret = ToUtf8(kav::GetYoukuClientSecret());
  return endpoints;
}

YoukuService::YoukuService(WebUploadServiceDelegate* delegate, kc::KeychainIntf_t* keychain, YoukuEndpoints_t endpoints)
    : mDelegate(delegate), mKeychain(keychain ? keychain : &kc::Keychain()), mEndpoints(std::move(endpoints)) {
  mAuth = authenticate();
}

YoukuService::~YoukuService() {
  *mAlive = false;
  if (mUrlConnection) mUrlConnection->Cancel();
  for (const auto& request : mUserNameRequests) request->Cancel();
  if (mRefresh) mRefresh->Cancel();
}

void YoukuService::setDelegate(UploadServiceDelegate* delegate) {
  mDelegate = dynamic_cast<WebUploadServiceDelegate*>(delegate);
}

std::shared_ptr<oauth::Authentication_t> YoukuService::authenticate() {
  auto auth = std::make_shared<oauth::Authentication_t>(L"Youku Service", mEndpoints.tokenUrl, mEndpoints.redirectUrl,
                                                        mEndpoints.clientId, mEndpoints.clientSecret);
  auth->LoadFromKeychain(cYoukuKeychainItemName, *mKeychain);
  return auth;
}

// ---- Sign-in ----

void YoukuService::authenticateForWindow(QWidget* window) {
  mAuth->SetScope("read");
  if (mEndpoints.clientId.empty() || mEndpoints.clientSecret.empty()) {
    win::Log("WARNING authenticateForWindow: Youku requires a valid client ID and client secret to sign in.");
    return;
  }
  const SignInSheetMaker_t& maker = SignInSheetMaker();
  if (!maker) {
    if (mDelegate) {
      mDelegate->authenticationFailedWithError(UploadServiceError(cUploadServiceUserLoginError,
                                                                  YoukuText("service_login_error", kServiceName),
                                                                  L"This program shows no sign-in window."));
    }
    return;
  }
  // A sign-in already shown keeps going; its outcome arrives as usual.
  if (mSignInWindowController) return;
  SignInSheetRequest_t request;
  // The sheet fills an object of its own, kept in the keychain when the sign-in succeeds;
  // it sends a new random "state" and checks it on the way back.
  request.auth = std::make_shared<oauth::Authentication_t>(L"Youku Service", mEndpoints.tokenUrl,
                                                           mEndpoints.redirectUrl, mEndpoints.clientId,
                                                           mEndpoints.clientSecret);
  request.auth->SetScope("read");
  request.authorizationPage = mEndpoints.authorizationPage;
  request.keychainItemName = cYoukuKeychainItemName;
  request.clientIdSettingName = L"VideoSites/YoukuClientId";
  BeginSignInSheet(mSignInWindowController, maker(request), window, mAlive,
                   [this](std::shared_ptr<oauth::Authentication_t> auth, std::optional<oauth::Error_t> error) {
                     windowControllerFinishedWithAuth(std::move(auth), error ? &*error : nullptr);
                   });
}

void YoukuService::windowControllerFinishedWithAuth(std::shared_ptr<oauth::Authentication_t> auth,
                                                    const oauth::Error_t* error) {
  if (error || !auth) {
    if (mDelegate) {
      mDelegate->authenticationFailedWithError(error ? SignInPageError(*error) : UploadError_t());
    }
    return;
  }
  mAuth = std::move(auth);
  enableWebUploadButton(true);
  if (mDelegate) mDelegate->authenticationSuccess();
}

void YoukuService::releaseAuthentication() {
  oauth::Authentication_t::RemoveFromKeychain(cYoukuKeychainItemName, *mKeychain);
  mAuth = authenticate();
  enableWebUploadButton(false);
}

bool YoukuService::isLoggedIn() {
  return !mAuth->Tokens().refreshToken.empty() && !mAuth->Tokens().accessToken.empty();
}

UploadError_t YoukuService::notLoggedInError() const {
  return UploadServiceError(cUploadServiceNotLoggedIn, YoukuText("cannot_upload"),
                            YoukuText("not_logged_into_service", kServiceName));
}

void YoukuService::movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) {
  if (handler) handler(MovieRestrictions_t());
}

// ---- User name ----

void YoukuService::fetchUserNameWithHandler(UserNameHandler_t handler) {
  if (!handler) return;
  if (!isLoggedIn()) {
    handler(std::nullopt, notLoggedInError());
    return;
  }
  if (!mAuth->ShouldRefresh(oauth::Now())) {
    sendUserNameRequest(std::move(handler));
    return;
  }
  // The access token has run out: it is renewed first.
  static network::Factory_t factory;
  std::weak_ptr<bool> alive = mAlive;
  if (mRefresh) mRefresh->Cancel();
  mRefresh = oauth::RefreshTokens(mAuth, factory, cYoukuKeychainItemName,
                                  [this, alive, handler](std::optional<oauth::Error_t> error) {
                                    if (alive.expired()) return;
                                    mRefresh.reset();
                                    if (error) {
                                      handler(std::nullopt,
                                              UploadServiceError(cUploadServiceFetchUserInfoFailed,
                                                                 YoukuText("cannot_upload"), kAccessTokenFailed,
                                                                 SignInPageError(*error)));
                                      return;
                                    }
                                    sendUserNameRequest(handler);
                                  });
}

void YoukuService::sendUserNameRequest(UserNameHandler_t handler) {
  auto request = network::AsyncHttpRequest_t::Create("GET", mEndpoints.userInfoUrl + YoukuPercentEncoded(mEndpoints.clientId),
                                                     mEndpoints.tls);
  request->AddHeader("Authorization", mAuth->AuthorizationHeaderValue());
  mUserNameRequests.push_back(request);
  std::weak_ptr<bool> alive = mAlive;
  std::weak_ptr<network::AsyncHttpRequest_t> weak = request;
  // The answer is handled when it arrives; the main thread is never held up waiting.
  request->Start([this, alive, weak, handler](const network::AsyncHttpResponse_t& response,
                                              const network::AsyncHttpError_t& error) {
    if (alive.expired()) return;
    std::erase(mUserNameRequests, weak.lock());
    const UploadError_t sendingError =
        error.kind == network::AsyncHttpErrorKind_t::None ? nullptr : UploadTransportError(error);
    // The status of the answer is not examined: the body decides.
    const std::optional<std::wstring> name = sendingError ? std::nullopt : YoukuUserNameFromAnswer(response.body);
    if (sendingError || !name) {
      handler(name, UploadServiceError(cUploadServiceFetchUserInfoParseFailed, YoukuText("cannot_upload"),
                                       kAccessTokenFailed, sendingError));
      return;
    }
    handler(name, nullptr);
  });
}

// ---- The hosted page ----

UploadWebViewIntf_t* YoukuService::webView() const { return mDelegate ? mDelegate->webView() : nullptr; }

bool YoukuService::isHostedPageUrl(const std::string& url) const {
  if (!YoukuStartsWithNoCase(mEndpoints.uploadPageUrl, "https://")) return false;
  if (!YoukuStartsWithNoCase(url, "https://")) return false;
  return YoukuWithoutQuery(url) == YoukuWithoutQuery(mEndpoints.uploadPageUrl);
}

void YoukuService::webViewReady() {
  UploadWebViewIntf_t* view = webView();
  if (!view) {
    win::Log("WARNING webViewReady: the Youku page has no web view");
    return;
  }
  // The hosted page is trusted as the service's own requests are.
  if (!mEndpoints.tls.caFile.empty()) view->trustCertificates(mEndpoints.tls.caFile);
  std::weak_ptr<bool> alive = mAlive;
  view->setLoadFinishedHandler([this, alive](bool ok) {
    if (!alive.expired()) webViewDidFinishLoad(ok);
  });
  view->setScriptAlertHandler([this, alive](const std::string& message) {
    if (!alive.expired()) runJavaScriptAlertPanelWithMessage(message);
  });
  view->setFileChooser([this, alive]() -> std::vector<std::string> {
    if (alive.expired()) return {};
    return runOpenPanelForFileButton();
  });
  // The bridge lives on every page the view loads from now on, but only the hosted page's
  // calls reach the service.
  view->publishBridge(
      "console", YoukuBridgeOperationNames(),
      [this, alive](const std::string& operation, const std::string& arguments) {
        if (!alive.expired()) handleBridgeCall(operation, arguments);
      },
      [this, alive](const std::string& url) { return !alive.expired() && isHostedPageUrl(url); });
  loadSettingsViewWithTitle(std::wstring(), std::string(), nullptr);
}

void YoukuService::loadSettingsViewWithTitle(const std::wstring& title, const std::string& fileUrl,
                                             std::function<void(UploadError_t error)> handler) {
  mIsUploadInProgress = false;
  mTestUploadConnectionHandler = std::move(handler);
  mLoadSettingsTitle = title;
  mUploadFileUrl = fileUrl;
  UploadWebViewIntf_t* view = webView();
  if (!view) return;
  // A share's load waits until the page is on screen; the first load does not.
  if (!view->isInWindow() && (!fileUrl.empty() || mTestUploadConnectionHandler)) return;
  view->clearCache();
  view->loadUrl(mEndpoints.uploadPageUrl);
  // The reachability test: a request of its own for the same address.
  if (mUrlConnection) mUrlConnection->Cancel();
  auto connection = network::AsyncHttpRequest_t::Create("GET", mEndpoints.uploadPageUrl, mEndpoints.tls);
  mUrlConnection = connection;
  std::weak_ptr<bool> alive = mAlive;
  std::weak_ptr<network::AsyncHttpRequest_t> weak = connection;
  connection->Start([this, alive, weak](const network::AsyncHttpResponse_t& response,
                                        const network::AsyncHttpError_t& error) {
    if (alive.expired()) return;
    const auto self = weak.lock();
    if (!self || self != mUrlConnection) return;
    connectionFinished(response.status,
                       error.kind == network::AsyncHttpErrorKind_t::None ? nullptr : UploadTransportError(error));
  });
}

void YoukuService::connectionFinished(long status, UploadError_t transportError) {
  UploadError_t result;
  if (transportError) {
    result = UploadServiceError(cUploadServiceConnectionFailed, YoukuText("cannot_upload_to_service", kServiceName),
                                YoukuText("there_is_no_network_connection"), transportError);
  } else if (status != 200) {
    result = UploadServiceError(cUploadServiceConnectionFailed, YoukuText("cannot_upload"),
                                std::to_wstring(status) + L" " + FromUtf8(YoukuStatusText(status)));
  }
  mUrlConnection.reset();
  // The handler may load again and set a new one.
  std::function<void(UploadError_t)> handler = mTestUploadConnectionHandler;
  if (handler) handler(result);
}

void YoukuService::webViewDidFinishLoad(bool ok) {
  (void)ok;
  initializeUploadSettings();
}

void YoukuService::call(const std::string& function, const std::string& argumentsJson) {
  UploadWebViewIntf_t* view = webView();
  if (!view) return;
  // Nothing goes to a page other than the hosted one.
  if (!isHostedPageUrl(view->currentUrl())) {
    win::Log("WARNING " + function + ": the web view does not show the hosted upload page; not called");
    return;
  }
  view->callFunction(function, argumentsJson);
}

void YoukuService::initializeUploadSettings() {
  Json::Value title(Json::arrayValue);
  title.append(ToUtf8(mLoadSettingsTitle));
  call("initializeSetting", YoukuJsonArray(title));
  if (isLoggedIn() && !mAuth->AccessToken().empty()) {
    setAccessTokenAndClientId(mAuth->AccessToken(), mEndpoints.clientId);
    enableWebUploadButton(true);
  } else if (!isLoggedIn()) {
    enableWebUploadButton(false);
  }
}

void YoukuService::setAccessTokenAndClientId(const std::string& token, const std::string& clientId) {
  Json::Value arguments(Json::arrayValue);
  arguments.append(token);
  arguments.append(clientId);
  call("setAccessTokenAndClientId", YoukuJsonArray(arguments));
}

void YoukuService::enableWebUploadButton(bool enable) {
  Json::Value arguments(Json::arrayValue);
  arguments.append(enable);
  call("enableUploadButton", YoukuJsonArray(arguments));
}

void YoukuService::uploadFileAtUrl(const std::string& fileUrl) {
  if (fileUrl != mUploadFileUrl) {
    win::Log("WARNING uploadFileAtUrl: Dude, aFileUrl doesn't match URL for loadSettingsViewWithTitle:fileUrl:handler:");
  }
  mUploadFileUrl = fileUrl;
  mIsUploadInProgress = true;
  call("startUpload", "[]");
}

std::vector<std::string> YoukuService::runOpenPanelForFileButton() {
  if (mUploadFileUrl.empty()) return {};
  return {fnd::PathOfFileUrl(mUploadFileUrl)};
}

void YoukuService::runJavaScriptAlertPanelWithMessage(const std::string& message) {
  Json::Value arguments(Json::arrayValue);
  arguments.append(message);
  handleBridgeCall(kUploadFailed, YoukuJsonArray(arguments));
}

void YoukuService::handleBridgeCall(const std::string& operation, const std::string& argumentsJson) {
  if (operation == kLog) {
    win::Log("console.LOG: " + YoukuTextArgument(argumentsJson).value_or(std::string()));
    return;
  }
  if (operation == kStartExportVideo) {
    if (mDelegate) mDelegate->readyForExport();
    return;
  }
  if (operation == kUploadComplete) {
    mIsUploadInProgress = false;
    std::optional<std::string> videoId = YoukuTextArgument(argumentsJson);
    if (videoId && videoId->empty()) videoId.reset();
    if (mDelegate) mDelegate->uploadCompleteWithVideoId(videoId);
    return;
  }
  if (operation == kCancelUpload) {
    mIsUploadInProgress = false;
    if (mDelegate) mDelegate->uploadCanceled();
    return;
  }
  if (operation == kValidationFailed) {
    mIsUploadInProgress = false;
    if (mDelegate) {
      mDelegate->uploadFailedValidationWithError(
          UploadServiceError(cUploadServiceFailedValidation, YoukuText("upload_failed"),
                             FromUtf8(YoukuTextArgument(argumentsJson).value_or(""))));
    }
    return;
  }
  if (operation == kUploadFailed) {
    mIsUploadInProgress = false;
    if (mDelegate) {
      mDelegate->uploadFailedWithError(UploadServiceError(cUploadServiceFailedUpload,
                                                          YoukuText("service_upload_error", kServiceName),
                                                          FromUtf8(YoukuTextArgument(argumentsJson).value_or(""))));
    }
    return;
  }
  win::Log("WARNING the hosted upload page called an unknown operation; ignored");
}
