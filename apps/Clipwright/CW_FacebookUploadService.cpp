/*
 * Signs an account in to Facebook, asks the site about that account, and posts a movie to it as
 * one streamed form. A sign-in travels from the sheet through loginFinishedWithAuth to a
 * permission query, and only a granted permission leaves it in the process-wide holder that auth()
 * reads. The small queries go through Get, which owns them in mOneShots until they complete, while
 * the upload has its own request in mUrlConnection beside the writer that feeds it. An upload
 * leaves its running state through resetConnection, which cancels the request before it frees the
 * writer, and the delegate is told afterwards. The callbacks hold a bare pointer to the service,
 * so requests must not outlive it.
 */
#include "CW_FacebookUploadService.h"

#include <mutex>
#include <utility>

#include "AK_Error.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_SignInSheet.h"
#include "FND_FileUrl.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "KAV_OAuthCredential.h"
#include "KC_Keychain.h"
#include "NETWORK_AsyncHttpRequest.h"
#include "NETWORK_MultiStreamWriter.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_Error.h"
#include "WIN_SystemInfo.h"
#include "facebook/NETWORK_FacebookHttpRequestUtils.h"

namespace cw_facebook_upload_service {

using base::string::FromUtf8;
using base::string::ToUtf8;

constexpr char kTable[] = "Clipwright";
constexpr wchar_t kServiceName[] = L"Facebook";
// The platform's default time-out of the small GET requests.
constexpr double kDefaultRequestTimeoutSeconds = 60;

std::wstring Text(const char* key) { return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__)); }

// Public and friends have values of their own; every other tag falls through to the self-only
// value, so an unknown tag never widens who can see the video.
std::wstring PrivacyValue(PrivacyTag_t tag) {
  if (tag == cPrivacyTagPublic) return network::facebook::cVideoUploadPrivacyEveryone;
  if (tag == cPrivacyTagFriends) return network::facebook::cVideoUploadPrivacyAllFriends;
  return network::facebook::cVideoUploadPrivacySelf;
}

// The last component of a path: the site learns the movie's name, not the user's folders.
std::string BaseName(const std::string& path) {
  // "/movies/ride.mp4" has its last slash at 7, so substr(8) gives "ride.mp4"; a path without a
  // slash is returned whole, and one that ends in a slash gives an empty name.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A reply body as wide text; a body that is not UTF-8 counts as empty.
std::wstring ReplyText(const std::string& body) {
  std::wstring text;
  if (!base::string::TryFromUtf8(body, text)) text.clear();
  return text;
}

}  // namespace cw_facebook_upload_service

namespace cfus = cw_facebook_upload_service;
using base::string::FromUtf8;
using base::string::ToUtf8;

// Returned by reference so that a sign-in or a sign-out can replace the object itself, which every
// instance then sees at its next auth() call.
std::shared_ptr<oauth::Authentication_t>& FacebookUploadService::facebookApiService() {
  // A function-local static is made once, even when the first calls race.
  static std::shared_ptr<oauth::Authentication_t> holder;
  return holder;
}

FacebookUploadService::FacebookUploadService(NativeUploadServiceDelegate* delegate, kc::KeychainIntf_t* keychain)
    : mDelegate(delegate), mKeychain(keychain ? keychain : &kc::Keychain()) {
  // Replaces whatever the holder had, also for services made earlier. mKeychain is already set
  // here by the initializer list, and authenticate() needs it.
  facebookApiService() = authenticate();
}

FacebookUploadService::~FacebookUploadService() {
  // The callbacks of these requests capture the bare this, so they are cancelled before the
  // members go. A sheet still on screen is handled by mAlive instead.
  if (mUrlConnection) mUrlConnection->Cancel();
  for (const Request_t& request : mOneShots) request->Cancel();
}

std::shared_ptr<oauth::Authentication_t> FacebookUploadService::authenticate() {
  auto auth = std::make_shared<oauth::Authentication_t>(
      L"Facebook Service", ToUtf8(kav::GetFacebookTokenUrl()), ToUtf8(kav::GetFacebookRedirectUrl()),
      ToUtf8(kav::GetFacebookClientId()), ToUtf8(kav::GetFacebookClientSecret()));
  // The result is not looked at: with nothing stored the object is still returned, and
  // isLoggedIn() finds out through CanAuthorize().
  auth->LoadFromKeychain(cFacebookKeychainItemName, *mKeychain);
  return auth;
}

// Makes the object when the holder is empty. The reference is good only until the holder is
// assigned again, so do not keep it across releaseAuthentication() or a finished sign-in.
oauth::Authentication_t& FacebookUploadService::auth() {
  std::shared_ptr<oauth::Authentication_t>& holder = facebookApiService();
  if (!holder) holder = authenticate();
  return *holder;
}

void FacebookUploadService::setDelegate(UploadServiceDelegate* delegate) {
  // A delegate of another kind becomes null here, as does a null one. Every later use checks
  // mDelegate, so the service then works on without reporting.
  mDelegate = dynamic_cast<NativeUploadServiceDelegate*>(delegate);
}

bool FacebookUploadService::isLoggedIn() { return auth().CanAuthorize(); }

std::vector<PrivacyTag_t> FacebookUploadService::privacyTags() {
  return {cPrivacyTagPublic, cPrivacyTagFriends, cPrivacyTagPrivate};
}

UploadError_t FacebookUploadService::notLoggedInError() const {
  return UploadServiceError(
      cUploadServiceNotLoggedIn, cfus::Text("cannot_upload"),
      FromUtf8(base::string::Resource(cfus::kTable, "not_logged_into_service", __FILE__, __LINE__,
                                      ToUtf8(cfus::kServiceName))));
}

// ---- Sign-in ----

void FacebookUploadService::authenticateForWindow(QWidget* window) {
  mUploadInProgress = false;
  const SignInSheetMaker_t& maker = SignInSheetMaker();
  if (!maker) {
    // A program without sign-in sheets cannot sign in.
    win::Log("WARNING authenticateForWindow: this program shows no sign-in window");
    oauth::Error_t error;
    error.description = L"This program shows no sign-in window.";
    // Takes the path of a failed sheet, so the stored sign-in is removed here as well.
    loginFinishedWithAuth(nullptr, &error);
    return;
  }
  // A sign-in already shown keeps going; its outcome arrives as usual.
  if (mSignInWindowController) return;
  // The sheet fills the tokens into the current authentication object.
  std::shared_ptr<oauth::Authentication_t> current = facebookApiService();
  // The new object must go into the holder as well as into current: the permission check after the
  // sheet reads its token through auth(), not from the object the sheet hands back.
  if (!current) current = facebookApiService() = authenticate();
  // Set before the request is handed to the maker, so that the sign-in asks for the permission
  // that is checked afterwards.
  current->SetScope(cFacebookPublishPermission);
  SignInSheetRequest_t request;
  request.auth = current;
  request.authorizationPage = ToUtf8(kav::GetFacebookAuthUrl()) + "?display=popup";
  request.keychainItemName = cFacebookKeychainItemName;
  request.clientIdSettingName = L"VideoSites/FacebookClientId";
  request.keepSignInTitle = cfus::Text("stay_signed_in_to_this_account");
  BeginSignInSheet(mSignInWindowController, maker(request), window, mAlive,
                   [this](std::shared_ptr<oauth::Authentication_t> auth, std::optional<oauth::Error_t> error) {
                     // The pointer refers to the lambda's own parameter and dies with this call,
                     // so loginFinishedWithAuth must use the error before it returns and not keep
                     // it.
                     loginFinishedWithAuth(std::move(auth), error ? &*error : nullptr);
                   });
}

void FacebookUploadService::loginFinishedWithAuth(std::shared_ptr<oauth::Authentication_t> auth,
                                                  const oauth::Error_t* error) {
  if (error) {
    // Signed out before the delegate hears of it, so a delegate that asks isLoggedIn() from its
    // callback sees the fresh object and not the failed sign-in.
    releaseAuthentication();
    if (mDelegate) mDelegate->authenticationFailedWithError(SignInPageError(*error));
    return;
  }
  std::weak_ptr<bool> alive = mAlive;
  checkRequiredPermissionsWithCompletionHandler([this, alive, auth](bool granted) {
    if (!alive.lock()) return;
    // Both are needed: a granted permission without an authentication object goes on to the
    // sign-out below and is reported as revoked permissions.
    if (granted && auth) {
      facebookApiService() = auth;
      if (mDelegate) mDelegate->authenticationSuccess();
      return;
    }
    releaseAuthentication();
    const std::string product = ToUtf8(base::system::AppMetaData().ProductName());
    if (mDelegate) {
      mDelegate->authenticationFailedWithError(
          UploadServiceError(cUploadServicePermissionsRevoked,
                             FromUtf8(base::string::Resource(cfus::kTable, "upload_service_permissions_error_message",
                                                             __FILE__, __LINE__, ToUtf8(cfus::kServiceName), product))));
    }
  });
}

// The order matters: authenticate() reads the keychain item, so making the new object before the
// removal would restore the very sign-in that is being dropped.
void FacebookUploadService::releaseAuthentication() {
  oauth::Authentication_t::RemoveFromKeychain(cFacebookKeychainItemName, *mKeychain);
  facebookApiService() = authenticate();
}

// ---- Requests of the account ----

void FacebookUploadService::Get(const std::wstring& address,
                                std::function<void(const std::wstring& body, bool failed)> completion) {
  // The method constant is named after the permissions query, but the name and verified queries
  // are sent with it too.
  Request_t request = network::AsyncHttpRequest_t::Create(ToUtf8(network::facebook::cVideoUploadPermissionsHttpRequestMethod),
                                                          ToUtf8(address));
  request->SetIdleTimeout(cfus::kDefaultRequestTimeoutSeconds);
  // Stored before Start, so the completion finds the request in the list whenever it runs.
  mOneShots.push_back(request);
  // The completion holds its own request weakly; a shared pointer would make the request own a
  // callback that owns the request, and neither would be freed.
  std::weak_ptr<network::AsyncHttpRequest_t> weak = request;
  request->Start([this, weak, completion = std::move(completion)](const network::AsyncHttpResponse_t& response,
                                                                  const network::AsyncHttpError_t& error) {
    std::erase(mOneShots, weak.lock());
    // Only a transport error counts as failed. A reply with a status such as 400 still reaches the
    // completion with its body, and the parser has to judge it.
    const bool failed = error.kind != network::AsyncHttpErrorKind_t::None;
    completion(failed ? std::wstring() : cfus::ReplyText(response.body), failed);
  });
}

void FacebookUploadService::checkRequiredPermissionsWithCompletionHandler(std::function<void(bool granted)> handler) {
  const std::wstring address =
      network::facebook::VideoUploadPermissionsUrl(FromUtf8(auth().AccessToken()), FromUtf8(auth().ClientId()));
  // The failed flag is ignored, so after a transport error the parser judges an empty body. The
  // handler has no way to tell that from a real answer.
  Get(address, [handler](const std::wstring& body, bool) {
    if (handler) handler(network::facebook::VideoUploadParseHttpPermissionsResponse(body));
  });
}

// The handler tells three outcomes apart: no name plus an error when not signed in, an empty name
// without an error when the request failed, and otherwise the name parsed from the reply.
void FacebookUploadService::fetchUserNameWithHandler(UserNameHandler_t handler) {
  if (!handler) return;
  if (!auth().CanAuthorize()) {
    handler(std::nullopt, notLoggedInError());
    return;
  }
  const std::wstring address =
      network::facebook::VideoUploadUserProfileNameUrl(FromUtf8(auth().AccessToken()), FromUtf8(auth().ClientId()));
  Get(address, [handler](const std::wstring& body, bool failed) {
    if (failed) {
      handler(std::wstring(), nullptr);
      return;
    }
    handler(network::facebook::VideoUploadParseUserProfileNameRequestResponse(body), nullptr);
  });
}

void FacebookUploadService::movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) {
  const std::wstring address =
      network::facebook::VideoUploadVerifiedUrl(FromUtf8(auth().AccessToken()), FromUtf8(auth().ClientId()));
  Get(address, [handler](const std::wstring& body, bool) {
    // Both limits follow from this one answer, so size and duration always belong to the same kind
    // of account. A failed request is parsed as an empty body.
    const bool verified = network::facebook::VideoUploadParseVerifiedRequestResponse(body);
    MovieRestrictions_t restrictions;
    restrictions[cMovieFileSizeRestriction] =
        fnd::PlistValue_t::Real(verified ? network::facebook::cVideoUploadVerifiedSizeLimit
                                         : network::facebook::cVideoUploadUnverifiedSizeLimit);
    restrictions[cMovieDurationRestriction] =
        fnd::PlistValue_t::Real(verified ? network::facebook::cVideoUploadVerifiedTimeLimitSeconds
                                         : network::facebook::cVideoUploadUnverifiedTimeLimitSeconds);
    if (handler) handler(restrictions);
  });
}

// ---- Upload ----

void FacebookUploadService::uploadFileAtUrl(const std::string& fileUrl) {
  // The connection, not mUploadInProgress, decides whether an upload is running. A second call
  // during one returns without a report to the delegate.
  if (mUrlConnection) return;
  resetConnection();
  mUploadInProgress = true;
  mAllDataUploaded = false;

  const std::wstring address =
      network::facebook::VideoUploadHttpRequestUri(FromUtf8(auth().AccessToken()), FromUtf8(auth().ClientId()));
  Request_t request =
      network::AsyncHttpRequest_t::Create(ToUtf8(network::facebook::cVideoUploadHttpRequestMethod), ToUtf8(address));
  request->SetIdleTimeout(network::facebook::cVideoUploadHttpRequestTimeoutSeconds);
  request->AddHeader("Content-type", ToUtf8(network::facebook::cVideoUploadHttpRequestContentType));

  mMultiStreamWriter = network::MultiStreamWriter::Create();
  // The delegate's texts are read once, here; edits made on the page after this point do not reach
  // the body.
  const std::wstring title = mDelegate ? mDelegate->fileTitle() : std::wstring();
  const std::wstring description = mDelegate ? mDelegate->fileDescription() : std::wstring();
  const std::string path = fnd::PathOfFileUrl(fileUrl);
  const std::wstring fileName = FromUtf8(cfus::BaseName(path));
  // Without a delegate nobody has chosen an audience, so the video is posted as private.
  const std::wstring privacy = cfus::PrivacyValue(mDelegate ? mDelegate->filePrivacyTag() : cPrivacyTagPrivate);

  // A text holding the boundary line would end its form field early and could add fields
  // of its own: such a body is not sent.
  const std::wstring boundaryLine = network::scBoundaryCap + network::scBoundary;
  // The privacy value needs no check, as PrivacyValue returns one of three constants.
  for (const std::wstring* text : {&title, &description, &fileName}) {
    if (text->find(boundaryLine) == std::wstring::npos) continue;
    resetConnection();
    // Cleared before the delegate is called, so that isUploadInProgress() already answers false
    // inside its callback. The other endings keep the same order.
    mUploadInProgress = false;
    if (mDelegate) {
      mDelegate->uploadFailedWithError(UploadServiceError(cUploadServiceFailedUpload, cfus::Text("upload_failed"),
                                                          cfus::Text("upload_text_holds_form_boundary")));
    }
    return;
  }

  const std::wstring prefix = network::facebook::VideoUploadHttpRequestBodyPrefix(
      title, description, fileName, privacy, network::facebook::cMp4VideoContentType);
  // The parts form the body in the order they are added: form fields, movie, closing boundary. The
  // suffix must stay last.
  mMultiStreamWriter->addData(ToUtf8(prefix));
  if (!mMultiStreamWriter->addFileURL(fileUrl)) {
    // Without the movie the body would hold the form fields alone: nothing is sent.
    resetConnection();
    mUploadInProgress = false;
    if (mDelegate) {
      mDelegate->uploadFailedWithError(UploadServiceError(cUploadServiceFailedUpload, cfus::Text("upload_failed"),
                                                          cfus::Text("failed_to_read_file")));
    }
    return;
  }
  mMultiStreamWriter->addData(ToUtf8(network::facebook::VideoUploadHttpRequestBodySuffix()));

  // The first body, and a new one from the first part whenever the transport must send the
  // body again.
  network::MultiStreamWriter* writer = mMultiStreamWriter.get();
  // The provider holds a bare pointer to the writer, so the writer must live as long as the
  // request can ask for a body; resetConnection keeps to that.
  request->SetBodyInputStream([writer]() -> std::shared_ptr<fnd::InputStream_t> {
    // An earlier pass may have left the writer open partway through the parts; it is closed so
    // that the next stream starts anew.
    writer->close();
    return writer->openForInputStream();
  });
  request->SetProgress([this](uint64_t written, uint64_t) { didSendBodyData(written); });
  // Set before Start, so that callbacks and a repeated uploadFileAtUrl find the upload registered.
  mUrlConnection = request;
  if (mDelegate) mDelegate->setProgressIndeterminate(false);
  request->Start([this](const network::AsyncHttpResponse_t& response, const network::AsyncHttpError_t& error) {
    if (error.kind != network::AsyncHttpErrorKind_t::None) {
      didFailWithError(UploadTransportError(error));
    } else {
      connectionDidFinishLoading(response);
    }
  });
}

void FacebookUploadService::didSendBodyData(uint64_t totalBytesWritten) {
  const int64_t length = mMultiStreamWriter ? mMultiStreamWriter->length() : 0;
  if (mDelegate) mDelegate->progressUpdateBytesRead(totalBytesWritten, static_cast<uint64_t>(length));
  // The length covers the form fields as well as the movie. With a body of 1000 bytes, 400 written
  // only moves the progress; at 1000 the flag is set and the bar turns indeterminate while the
  // reply is awaited.
  if (length <= static_cast<int64_t>(totalBytesWritten)) {
    mAllDataUploaded = true;
    if (mDelegate) mDelegate->setProgressIndeterminate(true);
  }
}

void FacebookUploadService::connectionDidFinishLoading(const network::AsyncHttpResponse_t& response) {
  // A video id in the reply's body means the video is there, whatever the status.
  std::wstring videoId;
  const bool found = network::facebook::VideoUploadParseHttpRequestResponse(cfus::ReplyText(response.body), videoId);
  const bool allDataUploaded = mAllDataUploaded;
  // Without an id, a refusal (a status outside 2xx) is a failure even after the whole body
  // went out: reported as done, the page would call the video online and drop the export.
  const bool refused = response.status < 200 || response.status > 299;
  resetConnection();
  mUploadInProgress = false;
  if (!mDelegate) return;
  // A 400 reply with an id is a success, a 200 without one is a success only if the whole body
  // went out, and a 400 without one is a failure.
  if (found) {
    mDelegate->uploadCompleteWithVideoId(ToUtf8(videoId));
  } else if (allDataUploaded && !refused) {
    mDelegate->uploadCompleteWithVideoId(std::nullopt);
  } else {
    mDelegate->uploadFailedWithError(UploadServiceError(cUploadServiceResponseParseFailed, cfus::Text("upload_failed")));
  }
}

void FacebookUploadService::didFailWithError(UploadError_t error) {
  const bool allDataUploaded = mAllDataUploaded;
  resetConnection();
  mUploadInProgress = false;
  // The domain, code and description only: the request's address holds the token.
  win::Log("connection error: " + ToUtf8(error->domain) + " " + std::to_string(error->code) + " " +
           ToUtf8(error->localizedDescription));
  if (!mDelegate) return;
  // Once the whole body is out, a broken connection loses only the reply. The site may have the
  // video, so the upload ends as complete without an id rather than as failed.
  if (allDataUploaded) {
    mDelegate->uploadCompleteWithVideoId(std::nullopt);
  } else {
    mDelegate->uploadFailedWithError(error);
  }
}

// Cancel comes before the writer is released, because the request's body provider points into it.
// Both flags are left alone: callers clear mUploadInProgress themselves, and mAllDataUploaded is
// reset only by the next upload.
void FacebookUploadService::resetConnection() {
  if (mUrlConnection) mUrlConnection->Cancel();
  mUrlConnection.reset();
  mMultiStreamWriter.reset();
}

// The delegate hears of the cancel even when no upload was running.
void FacebookUploadService::cancelUpload() {
  resetConnection();
  mUploadInProgress = false;
  if (mDelegate) mDelegate->uploadCanceled();
}
