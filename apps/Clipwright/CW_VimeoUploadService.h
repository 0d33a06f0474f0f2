// The Vimeo upload service: the sign-in kept under "Kavo: Vimeo", the account's name and
// quota (turned into the export's restrictions), and the ticketed streaming upload: open a
// ticket, stream the file with one PUT, verify the bytes received, close the ticket (which
// names the video) and set the video's title, description and privacy. Everything runs on
// the thread that made the service (the main thread); the requests complete on its run loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CW_UploadInterfaces.h"

namespace network {
class AsyncHttpRequest_t;
struct AsyncHttpResponse_t;
struct AsyncHttpError_t;
}  // namespace network
namespace oauth {
class Authentication_t;
struct Error_t;
}  // namespace oauth
namespace kc {
class KeychainIntf_t;
}
class SignInSheetIntf_t;

// The keychain item that keeps the Vimeo sign-in.
inline constexpr char cVimeoKeychainItemName[] = "Kavo: Vimeo";
// The domain of the transport's errors: no answer came from the site.
inline constexpr const char* cVimeoUrlErrorDomain = cUploadUrlErrorDomain;
inline constexpr long cVimeoUrlErrorTimedOut = cUploadUrlErrorTimedOut;
inline constexpr long cVimeoUrlErrorNetworkConnectionLost = cUploadUrlErrorNetworkConnectionLost;
inline constexpr long cVimeoUrlErrorUnknown = cUploadUrlErrorUnknown;

class VimeoUploadService final : public VimeoUploadServiceInterface {
 public:
  // The keychain defaults to the program's own; the stored sign-in is restored from it.
  // Sign-ins are shown by the installed sign-in sheet maker (CW_SignInSheet.h).
  explicit VimeoUploadService(VimeoUploadServiceDelegate* delegate, kc::KeychainIntf_t* keychain = nullptr);
  ~VimeoUploadService() override;
  VimeoUploadService(const VimeoUploadService&) = delete;
  VimeoUploadService& operator=(const VimeoUploadService&) = delete;

  void setDelegate(UploadServiceDelegate* delegate) override;
  void authenticateForWindow(QWidget* window) override;
  void releaseAuthentication() override;
  bool isLoggedIn() override;
  void fetchUserNameWithHandler(UserNameHandler_t handler) override;
  bool isUploadInProgress() override { return mUploadInProgress; }
  void uploadFileAtUrl(const std::string& fileUrl) override;
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) override;
  void cancelUpload() override;
  std::vector<PrivacyTag_t> privacyTags() override;
  void validateAuthenticationWithCompletionHandler(std::function<void(bool valid, bool networkFailure)> handler) override;

  // One user-information request: the reply text (UTF-8 decoded, whatever the status) or
  // the transport's error; an empty text at once when not signed in.
  void getLatestUserInfoStringWithCompletionHandler(std::function<void(const std::wstring&, UploadError_t)> handler);

  // The end of a sign-in: an error signs out and is passed on; granted scopes that lack
  // one of "public", "upload", "edit" sign out with error 308; otherwise `auth` becomes
  // the authorizer and the delegate hears of the success.
  void loginFinishedWithAuth(std::shared_ptr<oauth::Authentication_t> auth, const oauth::Error_t* error);

  // The authorizer of the API's requests.
  oauth::Authentication_t& auth() { return *mAuth; }
  const std::wstring& userInfoString() const { return mUserInfoString; }

 private:
  using Request_t = std::shared_ptr<network::AsyncHttpRequest_t>;
  using Completion_t = std::function<void(const network::AsyncHttpResponse_t&, UploadError_t transportError)>;

  Request_t NewRequest(const std::wstring& method, const std::wstring& address);
  // A request to the ticket's upload link: it carries the sign-in only over HTTPS or to the
  // API's own host, never in the clear to an address the answer named.
  Request_t NewUploadLinkRequest(const std::wstring& method);
  // Starts a one-shot request; its completion runs unless the upload was cancelled since.
  void Send(const Request_t& request, bool uploadStep, Completion_t completion);
  void addAuthHeaderToUrlRequest(network::AsyncHttpRequest_t& request) const;
  uint64_t uploadFileSize() const;
  std::wstring usernameFromUserInfoString(const std::wstring& userInfo) const;

  void openUploadTicketWithHandler(std::function<void(UploadError_t)> handler);
  void startTransfer();
  void transferProgress(uint64_t written);
  void transferFinished(const network::AsyncHttpError_t& error);
  void getBytesUploadedWithHandler(std::function<void(uint64_t, UploadError_t)> handler);
  void closeUploadTicketWithHandler(std::function<void(const std::optional<std::string>&, UploadError_t)> handler);
  void updateVideoMetadataForVideoId(const std::string& videoId, std::function<void(UploadError_t)> handler);
  // `verifyError` is the verification's failure (null when it answered).
  void afterVerification(bool verified, bool complete, UploadError_t verifyError);
  void resetConnection();

  VimeoUploadServiceDelegate* mDelegate = nullptr;
  kc::KeychainIntf_t* mKeychain = nullptr;
  std::shared_ptr<oauth::Authentication_t> mAuth;
  std::wstring mUserInfoString;
  std::string mUploadFileUrl;
  std::string mUploadFilePath;
  std::wstring mCompleteTicketUri;
  std::wstring mUploadLinkSecure;
  bool mUploadInProgress = false;
  // The streaming transfer while it runs.
  Request_t mUrlConnection;
  // The one-shot requests still out; cancelled with the service.
  std::vector<Request_t> mOneShots;
  // Counts cancels: a step's completion from before a cancel starts nothing.
  uint64_t mUploadGeneration = 0;
  // The sign-in sheet while it is shown.
  std::shared_ptr<SignInSheetIntf_t> mSignInSheet;
  // Sign-in outcomes that arrive after the service went do nothing.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
