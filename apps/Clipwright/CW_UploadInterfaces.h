// How the three kinds of sharing object meet: an upload page (the screen that signs in,
// renders the movie within the site's limits, collects title, description and privacy and
// shows progress and the outcome), an upload service (the object that talks to the site)
// and a data source (the site's name, the addresses of its video pages and the limits of
// its text fields). Every handler and delegate call arrives on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CW_ExportViewControllerInterface.h"
#include "CW_SharingServiceType.h"

class QWidget;
namespace ak {
struct Error_t;
}
namespace network {
struct AsyncHttpError_t;
}

// A visibility level of the native services, carried as a 32-bit integer.
using PrivacyTag_t = int32_t;
inline constexpr PrivacyTag_t cPrivacyTagPublic = 0;    // anyone may watch
inline constexpr PrivacyTag_t cPrivacyTagUnlisted = 1;  // only people who have the link
inline constexpr PrivacyTag_t cPrivacyTagPrivate = 2;   // only the account owner
inline constexpr PrivacyTag_t cPrivacyTagFriends = 3;   // the owner's friends or the people the owner follows

// Errors of the upload page itself.
inline constexpr char cUploadErrorDomain[] = "com.talvex.clipwright.upload";
inline constexpr long cUploadNetworkConnectionError = 400;

// Errors raised by the services and by the page's sign-in handling.
inline constexpr char cUploadServiceErrorDomain[] = "com.talvex.clipwright.upload.service";
inline constexpr long cUploadServiceNotLoggedIn = 300;
inline constexpr long cUploadServiceFailedUpload = 301;
inline constexpr long cUploadServiceFailedValidation = 302;
inline constexpr long cUploadServiceConnectionFailed = 303;
inline constexpr long cUploadServiceFetchUserInfoFailed = 304;
inline constexpr long cUploadServiceFetchUserInfoParseFailed = 305;
inline constexpr long cUploadServiceUserLoginError = 306;
inline constexpr long cUploadServiceResponseParseFailed = 307;
inline constexpr long cUploadServicePermissionsRevoked = 308;
inline constexpr long cUploadServiceUploadTicketParseFailed = 309;
inline constexpr long cUploadServiceVerifyUploadInvalidResponse = 310;
inline constexpr long cUploadServiceUploadTicketNotAllowed = 311;
inline constexpr long cUploadServiceUnexpectedHttpStatusCode = 312;

// The limits of YouTube's text fields, in bytes of UTF-8 and in tags.
inline constexpr uint32_t cMaxTitleLength = 100;
inline constexpr uint32_t cMaxDescriptionLength = 500;
inline constexpr uint32_t cMaxTagsSize = 500;
inline constexpr uint64_t cMinTagsTokenCount = 1;
inline constexpr uint64_t cMaxTagsTokenCount = 30;

using UploadError_t = std::shared_ptr<const ak::Error_t>;

// The domain of the transport's errors (no answer came from the site), with its codes.
inline constexpr char cUploadUrlErrorDomain[] = "NSURLErrorDomain";
inline constexpr long cUploadUrlErrorTimedOut = -1001;
inline constexpr long cUploadUrlErrorNetworkConnectionLost = -1005;
inline constexpr long cUploadUrlErrorUnknown = -1;

// The transport's failure as an error of that domain, its description the transport's own
// (host names at most, never an address's query).
UploadError_t UploadTransportError(const network::AsyncHttpError_t& error);

// An error of the services' domain (cUploadServiceErrorDomain) with the code, texts and the
// error that caused it.
UploadError_t UploadServiceError(long code, std::wstring description = {}, std::wstring reason = {},
                                 UploadError_t underlying = nullptr);

// ---- What a service tells its page ----

class UploadServiceDelegate {
 public:
  virtual ~UploadServiceDelegate();
  virtual void authenticationSuccess() = 0;
  // The error may be null (the sign-in was abandoned).
  virtual void authenticationFailedWithError(UploadError_t error) = 0;
  // The site's id of the new video, or nothing when the site gave none.
  virtual void uploadCompleteWithVideoId(const std::optional<std::string>& videoId) = 0;
  virtual void uploadFailedWithError(UploadError_t error) = 0;
  virtual void uploadCanceled() = 0;
};

class NativeUploadServiceDelegate : public virtual UploadServiceDelegate {
 public:
  virtual void progressUpdateBytesRead(uint64_t bytesRead, uint64_t totalDataLength) = 0;
  // True while the service cannot measure progress.
  virtual void setProgressIndeterminate(bool indeterminate) = 0;
  virtual std::wstring fileTitle() = 0;
  virtual std::wstring fileDescription() = 0;
  virtual PrivacyTag_t filePrivacyTag() = 0;
};

class VimeoUploadServiceDelegate : public virtual NativeUploadServiceDelegate {
 public:
  // The transfer finished; the error is that of a later step (title, description or
  // privacy), or null.
  virtual void uploadCompleteWithVideoIdPostUploadError(const std::optional<std::string>& videoId,
                                                        UploadError_t postUploadError) = 0;
};

class YouTubeUploadServiceDelegate : public virtual NativeUploadServiceDelegate {
 public:
  virtual std::wstring fileTags() = 0;
  // The category id of the chosen item of the category menu.
  virtual std::string fileCategory() = 0;
};

// What a web upload service asks of the web view that shows the site's hosted page. The
// program's view runs the page in the web engine; tests give a stand-in. Main thread only.
class UploadWebViewIntf_t {
 public:
  virtual ~UploadWebViewIntf_t();
  // Starts loading the page at the address; the load-finished handler tells when it ended.
  virtual void loadUrl(const std::string& url) = 0;
  // The address of the page shown now.
  virtual std::string currentUrl() const = 0;
  // True while the view lies in a window.
  virtual bool isInWindow() const = 0;
  // Empties the view's HTTP cache, so that the next load fetches the page anew.
  virtual void clearCache() = 0;
  // Calls the page's global function with the arguments, a JSON array text; the values
  // reach the page as JSON, never as script text.
  virtual void callFunction(const std::string& function, const std::string& argumentsJson) = 0;
  // Adds the operations to the page's object `name` (kept with its own members), for pages
  // loaded from now on: a call runs `handler` with the operation and its arguments as a JSON
  // array text, later, on the main thread. Calls from pages the filter refuses are dropped.
  virtual void publishBridge(const std::string& name, const std::vector<std::string>& operations,
                             std::function<void(const std::string& operation, const std::string& argumentsJson)> handler,
                             std::function<bool(const std::string& pageUrl)> pageFilter) = 0;
  // Runs when a load of the main frame ended (loaded or failed).
  virtual void setLoadFinishedHandler(std::function<void(bool ok)> handler) = 0;
  // The page's script alerts go to the handler; no panel is shown.
  virtual void setScriptAlertHandler(std::function<void(const std::string& message)> handler) = 0;
  // A file button of the page receives the chooser's paths; no panel is shown.
  virtual void setFileChooser(std::function<std::vector<std::string>()> chooser) = 0;
  // Trusts the certificates of the PEM file for the view's pages besides the system's.
  virtual void trustCertificates(const std::string& pemFile) = 0;
};

class WebUploadServiceDelegate : public virtual UploadServiceDelegate {
 public:
  // The hosted page asks for the movie to be exported now.
  virtual void readyForExport() = 0;
  virtual void uploadFailedValidationWithError(UploadError_t error) = 0;
  // The web view in which the service shows its hosted page.
  virtual UploadWebViewIntf_t* webView() = 0;
};

// ---- What a service offers ----

// The account's name, or the error; exactly one is set.
using UserNameHandler_t = std::function<void(const std::optional<std::wstring>& userName, UploadError_t error)>;
using MovieRestrictionsHandler_t = std::function<void(const MovieRestrictions_t& restrictions)>;

class UploadServiceInterface {
 public:
  virtual ~UploadServiceInterface();
  // The delegate is not owned; services receive it at creation and keep it.
  virtual void setDelegate(UploadServiceDelegate* delegate) = 0;
  // The outcome arrives as authenticationSuccess or authenticationFailedWithError.
  virtual void authenticateForWindow(QWidget* window) = 0;
  // Forgets the stored sign-in (the keyring item and the one in memory).
  virtual void releaseAuthentication() = 0;
  virtual bool isLoggedIn() = 0;
  virtual void fetchUserNameWithHandler(UserNameHandler_t handler) = 0;
  virtual bool isUploadInProgress() = 0;
  // The exported movie's file URL; the outcome arrives through the delegate.
  virtual void uploadFileAtUrl(const std::string& fileUrl) = 0;
  virtual void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) = 0;
};

class NativeUploadServiceInterface : public virtual UploadServiceInterface {
 public:
  // Stops the transfer, then tells the delegate uploadCanceled.
  virtual void cancelUpload() = 0;
  // The visibility levels in menu order.
  virtual std::vector<PrivacyTag_t> privacyTags() = 0;
};

class FacebookUploadServiceInterface : public virtual NativeUploadServiceInterface {
 public:
  // True when the account has granted the permission to publish videos.
  virtual void checkRequiredPermissionsWithCompletionHandler(std::function<void(bool granted)> handler) = 0;
};

class VimeoUploadServiceInterface : public virtual NativeUploadServiceInterface {
 public:
  virtual void validateAuthenticationWithCompletionHandler(
      std::function<void(bool valid, bool networkFailure)> handler) = 0;
};

// One item of YouTube's category menu.
struct VideoCategory_t {
  std::wstring title;
  std::string id;
};

class YouTubeUploadServiceInterface : public virtual NativeUploadServiceInterface {
 public:
  // The categories, or the error; exactly one is set.
  virtual void fetchCategoriesWithHandler(
      std::function<void(const std::optional<std::vector<VideoCategory_t>>& categories, UploadError_t error)>
          handler) = 0;
};

class WebUploadServiceInterface : public virtual UploadServiceInterface {
 public:
  // The handler's error is null when the hosted page answered with status 200.
  virtual void loadSettingsViewWithTitle(const std::wstring& title, const std::string& fileUrl,
                                         std::function<void(UploadError_t error)> handler) = 0;
  // The delegate's web view now exists.
  virtual void webViewReady() = 0;
};

// ---- What a site's data source answers ----

class UploadViewControllerDataSource {
 public:
  virtual ~UploadViewControllerDataSource();
  // The site's name as shown to the user.
  virtual std::wstring uploadServiceName() const = 0;
  // The address of the video's page; empty when the id does not make a valid address.
  virtual std::string uploadServiceVideoUrl(const std::string& videoId) const = 0;
};

class NativeUploadViewControllerDataSource : public virtual UploadViewControllerDataSource {
 public:
  // Byte limits of the UTF-8 form of the texts.
  virtual uint32_t maxTitleLength() const = 0;
  virtual uint32_t maxDescriptionLength() const = 0;
  virtual std::string uploadServiceVideoManagerUrl() const = 0;
  // The characters that title and description must not contain, or nothing.
  virtual std::optional<std::wstring> invalidMetadataCharacterSet() const = 0;
};

class FacebookUploadViewControllerDataSource : public virtual NativeUploadViewControllerDataSource {};

class YouTubeUploadViewControllerDataSource : public virtual NativeUploadViewControllerDataSource {
 public:
  virtual uint32_t maxTagsSize() const = 0;
  virtual uint64_t minTagsTokenCount() const = 0;
  virtual uint64_t maxTagsTokenCount() const = 0;
};

// ---- The four sites' data sources ----

class YouTubeUploadViewControllerData : public YouTubeUploadViewControllerDataSource {
 public:
  std::wstring uploadServiceName() const override;
  std::string uploadServiceVideoUrl(const std::string& videoId) const override;
  uint32_t maxTitleLength() const override;
  uint32_t maxDescriptionLength() const override;
  std::string uploadServiceVideoManagerUrl() const override;
  std::optional<std::wstring> invalidMetadataCharacterSet() const override;
  uint32_t maxTagsSize() const override;
  uint64_t minTagsTokenCount() const override;
  uint64_t maxTagsTokenCount() const override;
};

class YoukuUploadViewControllerData : public UploadViewControllerDataSource {
 public:
  std::wstring uploadServiceName() const override;
  std::string uploadServiceVideoUrl(const std::string& videoId) const override;
};

class FacebookUploadViewControllerData : public FacebookUploadViewControllerDataSource {
 public:
  std::wstring uploadServiceName() const override;
  std::string uploadServiceVideoUrl(const std::string& videoId) const override;
  uint32_t maxTitleLength() const override;
  uint32_t maxDescriptionLength() const override;
  std::string uploadServiceVideoManagerUrl() const override;
  std::optional<std::wstring> invalidMetadataCharacterSet() const override;
};

class VimeoUploadViewControllerData : public NativeUploadViewControllerDataSource {
 public:
  std::wstring uploadServiceName() const override;
  std::string uploadServiceVideoUrl(const std::string& videoId) const override;
  uint32_t maxTitleLength() const override;
  uint32_t maxDescriptionLength() const override;
  std::string uploadServiceVideoManagerUrl() const override;
  std::optional<std::wstring> invalidMetadataCharacterSet() const override;
};

// A new data source of the site of the type; null for a type outside 0 to 3.
std::unique_ptr<UploadViewControllerDataSource> CreateUploadViewControllerData(SharingServiceType type);

// ---- The service factory ----

// The one factory of upload services; it cannot be made or copied elsewhere.
class UploadServiceFactory {
 public:
  static UploadServiceFactory& sharedFactory();
  UploadServiceFactory(const UploadServiceFactory&) = delete;
  UploadServiceFactory& operator=(const UploadServiceFactory&) = delete;

  // The service of the type for the delegate, which must adopt the delegate interface of
  // the type's site; the caller owns it. Null, with a warning in the log, for a type
  // outside 0 to 3 or a delegate that lacks the interface.
  std::unique_ptr<UploadServiceInterface> createForSharingService(SharingServiceType type,
                                                                  UploadServiceDelegate* delegate);

 private:
  UploadServiceFactory() = default;
};
