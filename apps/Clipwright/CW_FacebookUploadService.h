// The Facebook upload service: the sign-in kept under "Kavo: Facebook" and accepted only
// when the account has granted "publish_actions", the account's name, the export's limits
// (larger for a verified account), and the upload: one multipart POST to the Graph API's
// "/me/videos" whose body (form fields, the movie, the closing boundary) is streamed from
// the movie file through a multi-stream writer, never held in memory. Everything runs on
// the thread that made the service (the main thread); requests complete on its run loop.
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
class MultiStreamWriter;
}  // namespace network
namespace oauth {
class Authentication_t;
struct Error_t;
}  // namespace oauth
namespace kc {
class KeychainIntf_t;
}
class SignInSheetIntf_t;

// The keychain item that keeps the Facebook sign-in.
inline constexpr char cFacebookKeychainItemName[] = "Kavo: Facebook";
// The permission the upload needs.
inline constexpr char cFacebookPublishPermission[] = "publish_actions";

class FacebookUploadService final : public FacebookUploadServiceInterface {
 public:
  // The keychain defaults to the program's own; the stored sign-in is restored from it into
  // the process's one authorization holder.
  explicit FacebookUploadService(NativeUploadServiceDelegate* delegate, kc::KeychainIntf_t* keychain = nullptr);
  ~FacebookUploadService() override;
  FacebookUploadService(const FacebookUploadService&) = delete;
  FacebookUploadService& operator=(const FacebookUploadService&) = delete;

  void setDelegate(UploadServiceDelegate* delegate) override;
  // Sign-ins are shown by the installed sign-in sheet maker (CW_SignInSheet.h); without one
  // a sign-in ends as failed.
  void authenticateForWindow(QWidget* window) override;
  void releaseAuthentication() override;
  bool isLoggedIn() override;
  bool isUploadInProgress() override { return mUploadInProgress; }
  void fetchUserNameWithHandler(UserNameHandler_t handler) override;
  void uploadFileAtUrl(const std::string& fileUrl) override;
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) override;
  void cancelUpload() override;
  std::vector<PrivacyTag_t> privacyTags() override;
  void checkRequiredPermissionsWithCompletionHandler(std::function<void(bool granted)> handler) override;

  // The end of a sign-in sheet: an error signs out and is passed on unchanged; otherwise the
  // permission check decides between success and error 308 (which signs out).
  void loginFinishedWithAuth(std::shared_ptr<oauth::Authentication_t> auth, const oauth::Error_t* error);

  // A fresh authentication object with the stored sign-in restored into it.
  std::shared_ptr<oauth::Authentication_t> authenticate();
  // The authentication object in the process's authorization holder.
  oauth::Authentication_t& auth();
  // The process's authorization holder (shared by every instance, made once).
  static std::shared_ptr<oauth::Authentication_t>& facebookApiService();

 private:
  using Request_t = std::shared_ptr<network::AsyncHttpRequest_t>;

  void Get(const std::wstring& address, std::function<void(const std::wstring& body, bool failed)> completion);
  void didSendBodyData(uint64_t totalBytesWritten);
  void connectionDidFinishLoading(const network::AsyncHttpResponse_t& response);
  void didFailWithError(UploadError_t error);
  void resetConnection();
  UploadError_t notLoggedInError() const;

  NativeUploadServiceDelegate* mDelegate = nullptr;
  kc::KeychainIntf_t* mKeychain = nullptr;
  bool mUploadInProgress = false;
  bool mAllDataUploaded = false;
  Request_t mUrlConnection;
  std::unique_ptr<network::MultiStreamWriter> mMultiStreamWriter;
  // The GET requests still out; cancelled with the service.
  std::vector<Request_t> mOneShots;
  // The sign-in sheet while it is shown.
  std::shared_ptr<SignInSheetIntf_t> mSignInWindowController;
  // Tells a sheet's completion whether the service still exists.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
