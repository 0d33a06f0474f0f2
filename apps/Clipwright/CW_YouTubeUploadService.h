// The YouTube upload service: the Google sign-in kept under "Kavo: YouTube" (the account's
// e-mail address names who is signed in), the video categories the user may choose from,
// and the upload of an exported movie as a new video with title, description, tags,
// category and privacy through the data API's resumable upload, which resumes at the
// stored upload address after a cancel. Everything runs on the thread that made the
// service (the main thread); the queries complete on its run loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CW_UploadInterfaces.h"

namespace network::youtube {
class Service_t;
class Ticket_t;
struct ApiError_t;
struct Category_t;
struct Video_t;
}  // namespace network::youtube
namespace oauth {
class TokenRequest_t;
class Authentication_t;
struct Error_t;
}  // namespace oauth
namespace kc {
class KeychainIntf_t;
}
class SignInSheetIntf_t;

// The keychain item that keeps the YouTube sign-in.
inline constexpr char cYouTubeKeychainItemName[] = "Kavo: YouTube";
// The domain of the errors of the data API's answers (the code is the HTTP status).
inline constexpr char cYouTubeHttpStatusErrorDomain[] = "com.google.HTTPStatus";

class YouTubeService final : public YouTubeUploadServiceInterface {
 public:
  // The keychain defaults to the program's own; a stored sign-in becomes the authorizer.
  explicit YouTubeService(YouTubeUploadServiceDelegate* delegate, kc::KeychainIntf_t* keychain = nullptr);
  ~YouTubeService() override;
  YouTubeService(const YouTubeService&) = delete;
  YouTubeService& operator=(const YouTubeService&) = delete;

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
  void fetchCategoriesWithHandler(
      std::function<void(const std::optional<std::vector<VideoCategory_t>>&, UploadError_t)> handler) override;

  // A Google authentication object with the stored sign-in, when there is one.
  std::shared_ptr<oauth::Authentication_t> authenticate();
  // The end of the sign-in sheet: an error is passed on and keeps the previous sign-in;
  // otherwise `auth` becomes the authorizer and the delegate hears of the success.
  void loginFinishedWithAuth(std::shared_ptr<oauth::Authentication_t> auth, const oauth::Error_t* error);
  UploadError_t notLoggedInError() const;
  // The video to upload, from the delegate's answers.
  network::youtube::Video_t youTubeVideo();
  // The registry's media type for the name's extension, or `defaultType`.
  static std::string MIMETypeForFilename(const std::string& fileName, const std::string& defaultType);

  // The data API's service object of the process, shared by every instance.
  static network::youtube::Service_t& youTubeService();
  // The current authorizer of the process (null when signed out).
  static std::shared_ptr<oauth::Authentication_t> authorizer();
  // The resume address of the last upload (empty when none).
  const std::string& uploadLocationUrl() const { return mUploadLocationUrl; }

  // Points the sign-in at other addresses (a loopback server in tests); empty texts restore
  // the settings' addresses.
  static void SetSignInAddresses(const std::string& authorizationPage, const std::string& tokenUrl);

 private:
  void withFreshAuthorization(std::function<void()> then);
  void categoriesArrived(const std::vector<network::youtube::Category_t>& list,
                         const std::optional<network::youtube::ApiError_t>& error,
                         const std::function<void(const std::optional<std::vector<VideoCategory_t>>&, UploadError_t)>&
                             handler);
  void uploadFinished(const std::string& videoId, const std::optional<network::youtube::ApiError_t>& error);

  YouTubeUploadServiceDelegate* mDelegate = nullptr;
  kc::KeychainIntf_t* mKeychain = nullptr;
  bool mUploadInProgress = false;
  std::string mUploadLocationUrl;
  std::shared_ptr<network::youtube::Ticket_t> mUploadFileTicket;
  std::shared_ptr<network::youtube::Ticket_t> mCategoryTicket;
  std::shared_ptr<SignInSheetIntf_t> mSignInWindowController;  // the current or last sheet
  std::shared_ptr<oauth::TokenRequest_t> mRefresh;  // a token refresh under way
  uint64_t mUploadGeneration = 0;  // counts uploads and cancels
  std::shared_ptr<bool> mAlive;    // lets late callbacks see that the service has gone
};
