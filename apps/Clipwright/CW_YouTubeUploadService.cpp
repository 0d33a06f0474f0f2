/*
 * Signs in to YouTube, lists its video categories and uploads a movie, reporting sign-in and
 * upload outcomes to a delegate and category lists to a handler. The API client and the sign-in in
 * force live in one process-wide object, so every service instance works with the same account.
 * Queries first pass through withFreshAuthorization and then take the client from
 * youTubeService(), which stamps the current token on it. An upload runs from uploadFileAtUrl
 * through youTubeVideo and InsertVideo to uploadFinished. Callbacks that may come late hold a weak
 * pointer to mAlive and return without touching the service once it is gone.
 */
#include "CW_YouTubeUploadService.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "AK_Error.h"
#include "AK_TypeRegistry.h"
#include "BASE_String.h"
#include "BASE_StringCompare.h"
#include "BASE_Utf.h"
#include "CW_SignInSheet.h"
#include "CW_VimeoUploadService.h"  // the URL-loading error domain and codes
#include "FND_FileUrl.h"
#include "KAV_OAuthCredential.h"
#include "KC_Keychain.h"
#include "NETWORK_Http.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_Error.h"
#include "VID_YouTubeUtils.h"
#include "WIN_SystemInfo.h"
#include "youtube/NETWORK_YouTubeService.h"

namespace cw_youtube_upload_service {

using base::string::FromUtf8;
using base::string::ToUtf8;

constexpr char kTable[] = "Clipwright";
constexpr char kServiceName[] = "YouTube";
constexpr char kCategoryParts[] = "snippet,id";
constexpr char kVideoParts[] = "snippet,status";
constexpr char kDefaultMimeType[] = "video/mp4";
constexpr char kUnauthorized[] = "Unauthorized";

// Looks the key up in the program's text table and widens the UTF-8 result. The file and line
// handed on are those of this helper, not of its caller.
std::wstring Text(const char* key) { return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__)); }
std::wstring Text(const char* key, const char* value) {
  return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__, std::string(value)));
}

// The data API client's error as the service passes it on: the answer's status in the
// HTTP-status domain with the answer's error text under "error", or the transport's failure
// in the URL-loading domain.
UploadError_t ClientError(const network::youtube::ApiError_t& error) {
  auto result = std::make_shared<ak::Error_t>();
  using Kind_t = network::youtube::ApiError_t::Kind_t;
  // Only transport failures are mapped to URL-loading codes, with timed out and connection failed
  // told apart and the rest reported as unknown. Any other kind keeps the answer's status as its
  // code, so a 403 answer gives code 403 in the HTTP-status domain.
  if (error.kind == Kind_t::kTransport) {
    result->domain = FromUtf8(cVimeoUrlErrorDomain);
    result->code = error.transport == network::AsyncHttpErrorKind_t::TimedOut ? cVimeoUrlErrorTimedOut
                   : error.transport == network::AsyncHttpErrorKind_t::ConnectionFailed
                       ? cVimeoUrlErrorNetworkConnectionLost
                       : cVimeoUrlErrorUnknown;
  } else {
    result->domain = FromUtf8(cYouTubeHttpStatusErrorDomain);
    result->code = error.status;
  }
  result->localizedDescription = FromUtf8(error.description);
  // The key is present only when the answer carried an error text, so a reader of userInfo must
  // allow for its absence.
  if (!error.errorText.empty()) result->userInfo["error"] = fnd::PlistValue_t::String(error.errorText);
  return result;
}

// An identifier read as an integer the way a text's integer value is read: blanks, a
// sign and the leading digits; 0 when there are none.
long long IntegerValue(const std::string& text) {
  // For example, " -12ab" reads as -12 and "abc" as 0. Only one sign is taken, so "+-5" also reads
  // as 0.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // The check comes before the multiplication: a value of 1'000'000'000'000 may still take one
    // more digit and reach at most 10'000'000'000'009, which fits easily in a long long. The
    // digits after that are ignored.
    if (value > 1'000'000'000'000LL) break;  // far beyond any category; stops the growth
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

bool SameNoCase(const std::string& a, const char* b) {
  const std::string other(b);
  // The sizes are compared first because std::equal gets no end for the second range and would
  // otherwise read past a shorter one. The casts to unsigned char matter since tolower is
  // undefined for negative values other than EOF.
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// State that outlives any single service. An empty authorizationPage or tokenUrl means that the
// built-in address is used, and authorizer is null after a sign-out.
struct Shared_t {
  network::youtube::Service_t service;
  std::shared_ptr<oauth::Authentication_t> authorizer;
  std::string authorizationPage;
  std::string tokenUrl;
  network::Factory_t factory;
};

Shared_t& Shared() {
  // Built on the first call, so it does not depend on the order in which static objects of
  // different source files are set up.
  static Shared_t shared;
  return shared;
}

}  // namespace cw_youtube_upload_service

namespace cyus = cw_youtube_upload_service;
using base::string::FromUtf8;
using base::string::ToUtf8;

YouTubeService::YouTubeService(YouTubeUploadServiceDelegate* delegate, kc::KeychainIntf_t* keychain)
    : mDelegate(delegate), mKeychain(keychain ? keychain : &kc::Keychain()), mAlive(std::make_shared<bool>(true)) {
  // A stored sign-in is in force at once. Without one (or without a keyring), a sign-in made
  // earlier in this run stays in force: it is held for the run only.
  std::shared_ptr<oauth::Authentication_t> stored = authenticate();
  const auto& current = cyus::Shared().authorizer;
  // The held sign-in survives in one case only: the stored one cannot authorize and the held one
  // can. In every other case the stored object takes its place, even if it cannot authorize, so
  // that an authorizer object is there afterwards.
  if (stored->CanAuthorize() || !current || !current->CanAuthorize()) cyus::Shared().authorizer = std::move(stored);
}

YouTubeService::~YouTubeService() {
  // Requests still out are cancelled here. mAlive goes away with the members, so a callback that
  // arrives later finds its weak pointer expired.
  if (mUploadFileTicket) mUploadFileTicket->Cancel();
  if (mCategoryTicket) mCategoryTicket->Cancel();
  if (mRefresh) mRefresh->Cancel();
}

network::youtube::Service_t& YouTubeService::youTubeService() {
  // Call this anew for each query rather than keeping the reference for later: the header is set
  // at the time of the call, and a token renewed since would not be in it. Without an authorizer
  // the empty string replaces the header of the former sign-in.
  cyus::Shared_t& shared = cyus::Shared();
  // The authorizer's current token signs every query.
  shared.service.SetAuthorization(shared.authorizer ? shared.authorizer->AuthorizationHeaderValue() : std::string());
  return shared.service;
}

// Null after releaseAuthentication until a new sign-in succeeds or another service is constructed.
std::shared_ptr<oauth::Authentication_t> YouTubeService::authorizer() { return cyus::Shared().authorizer; }

void YouTubeService::SetSignInAddresses(const std::string& authorizationPage, const std::string& tokenUrl) {
  // Applies to all services of the run. The token address is read when authenticate() builds its
  // object, so a sign-in that already exists keeps the address it was built with.
  cyus::Shared().authorizationPage = authorizationPage;
  cyus::Shared().tokenUrl = tokenUrl;
}

void YouTubeService::setDelegate(UploadServiceDelegate* delegate) {
  // A delegate of another type becomes null here, and the methods that report to mDelegate check
  // for that.
  mDelegate = dynamic_cast<YouTubeUploadServiceDelegate*>(delegate);
}

std::shared_ptr<oauth::Authentication_t> YouTubeService::authenticate() {
  // Builds a separate object from the client settings and whatever the keychain holds; it does not
  // put it in force. The constructor and the sign-in sheet each decide what becomes of it.
  const std::string tokenUrl = cyus::Shared().tokenUrl.empty() ? ToUtf8(kav::GetYoutubeTokenUrl()) : cyus::Shared().tokenUrl;
  auto auth = oauth::GoogleAuthentication(tokenUrl, ToUtf8(kav::GetYoutubeRedirectUrl()),
                                          ToUtf8(kav::GetYoutubeClientId()), ToUtf8(kav::GetYoutubeClientSecret()),
                                          network::youtube::cFullScope);
  auth->LoadFromKeychain(cYouTubeKeychainItemName, *mKeychain);
  return auth;
}

void YouTubeService::authenticateForWindow(QWidget* window) {
  mUploadInProgress = false;
  const SignInSheetMaker_t& maker = SignInSheetMaker();
  if (!maker) {
    // A program without sign-in sheets cannot sign in; the stored sign-in stays.
    if (mDelegate) {
      mDelegate->authenticationFailedWithError(UploadServiceError(
          cUploadServiceUserLoginError, cyus::Text("cannot_upload"), L"This program shows no sign-in window."));
    }
    return;
  }
  SignInSheetRequest_t request;
  // The sheet works on an object of its own. The shared authorizer is replaced only in
  // loginFinishedWithAuth on success, so a failed sign-in leaves the present one in force.
  request.auth = authenticate();
  request.auth->Reset();  // a new sign-in, whatever is stored
  request.authorizationPage =
      cyus::Shared().authorizationPage.empty() ? ToUtf8(kav::GetYoutubeAuthUrl()) : cyus::Shared().authorizationPage;
  request.keychainItemName = cYouTubeKeychainItemName;
  request.clientIdSettingName = L"VideoSites/YoutubeClientId";
  BeginSignInSheet(mSignInWindowController, maker(request), window, mAlive,
                   [this](std::shared_ptr<oauth::Authentication_t> auth, std::optional<oauth::Error_t> error) {
                     // The pointer refers to the callback's own parameter and is valid only during
                     // this call, so loginFinishedWithAuth must not keep it.
                     loginFinishedWithAuth(std::move(auth), error ? &*error : nullptr);
                   });
}

void YouTubeService::loginFinishedWithAuth(std::shared_ptr<oauth::Authentication_t> auth, const oauth::Error_t* error) {
  // A missing auth without an error counts as a failure too, and the delegate then gets a blank
  // error object instead of null.
  if (error || !auth) {
    if (mDelegate) {
      mDelegate->authenticationFailedWithError(error ? SignInPageError(*error) : std::make_shared<ak::Error_t>());
    }
    return;
  }
  // Put in force before the delegate is told, so that the delegate can start a query from within
  // authenticationSuccess.
  cyus::Shared().authorizer = std::move(auth);
  if (mDelegate) mDelegate->authenticationSuccess();
}

// Signs out the whole run, not just this instance, since the authorizer is shared. Clearing the
// upload location keeps an upload begun under this sign-in from being continued under the next.
void YouTubeService::releaseAuthentication() {
  oauth::Authentication_t::RemoveFromKeychain(cYouTubeKeychainItemName, *mKeychain);
  cyus::Shared().authorizer.reset();
  mUploadLocationUrl.clear();
}

bool YouTubeService::isLoggedIn() {
  const auto& auth = cyus::Shared().authorizer;
  // The null check comes first because a sign-out leaves no authorizer at all.
  return auth && oauth::GoogleSignInNamesAccount(*auth);
}

UploadError_t YouTubeService::notLoggedInError() const {
  return UploadServiceError(cUploadServiceNotLoggedIn, cyus::Text("cannot_upload"), cyus::Text("not_logged_into_service", cyus::kServiceName));
}

void YouTubeService::fetchUserNameWithHandler(UserNameHandler_t handler) {
  if (!handler) return;
  const auto& auth = cyus::Shared().authorizer;
  if (auth && auth->CanAuthorize()) {
    const std::string& email = auth->Tokens().email;
    // A sign-in without an e-mail address gives no name and no error, while the missing sign-in
    // below gives no name and an error. Callers can tell the two apart only by the error.
    handler(email.empty() ? std::nullopt : std::optional<std::wstring>(FromUtf8(email)), nullptr);
    return;
  }
  handler(std::nullopt, notLoggedInError());
}

void YouTubeService::movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) {
  // Answers at once with default-constructed restrictions; no request is made.
  if (handler) handler(MovieRestrictions_t());
}

std::vector<PrivacyTag_t> YouTubeService::privacyTags() {
  return {cPrivacyTagPublic, cPrivacyTagUnlisted, cPrivacyTagPrivate};
}

// Renews a run-out access token first (when a refresh token is held); a failed renewal
// leaves the query to fail with the site's own answer.
void YouTubeService::withFreshAuthorization(std::function<void()> then) {
  // A copy of the shared pointer, not a reference, so the object stays alive here even if a
  // sign-out resets the shared one.
  const std::shared_ptr<oauth::Authentication_t> auth = cyus::Shared().authorizer;
  if (!auth || !auth->ShouldRefresh(oauth::Now())) {
    // With nothing to renew, the continuation runs before this method returns; otherwise it runs
    // later, from the renewal's completion. Callers must be ready for both.
    then();
    return;
  }
  std::weak_ptr<bool> alive = mAlive;
  mRefresh = oauth::RefreshTokens(auth, cyus::Shared().factory, cYouTubeKeychainItemName,
                                  [this, alive, then](std::optional<oauth::Error_t> error) {
                                    if (alive.expired()) return;
                                    // Dropped before the continuation runs, so that a renewal
                                    // started from there is not wiped out afterwards.
                                    mRefresh.reset();
                                    if (error) {
                                      win::Log("WARNING YouTube sign-in could not be renewed: " +
                                               ToUtf8(error->domain) + " " + std::to_string(error->code));
                                    }
                                    then();
                                  });
}

void YouTubeService::fetchCategoriesWithHandler(
    std::function<void(const std::optional<std::vector<VideoCategory_t>>&, UploadError_t)> handler) {
  if (!handler) return;
  if (!isLoggedIn()) {
    handler(std::nullopt, notLoggedInError());
    return;
  }
  char region[ULOC_COUNTRY_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  // A default locale of "de_DE" gives "DE"; one without a country gives an empty text, as does a
  // failed lookup.
  uloc_getCountry(uloc_getDefault(), region, sizeof region, &status);
  const std::string regionCode = U_SUCCESS(status) ? std::string(region) : std::string();
  const std::string hl = ToUtf8(vid::YouTubeVideoCategoryLangId());
  std::weak_ptr<bool> alive = mAlive;
  // The strings and the handler are captured by value because the query may start only after this
  // method has returned.
  withFreshAuthorization([this, alive, handler, regionCode, hl] {
    if (alive.expired()) return;
    mCategoryTicket = youTubeService().ListCategories(
        cyus::kCategoryParts, hl, regionCode,
        [this, alive, handler](const std::vector<network::youtube::Category_t>& list,
                               const std::optional<network::youtube::ApiError_t>& error) {
          if (alive.expired()) return;
          // Released before the handler is called, so a handler that fetches again keeps its new
          // ticket.
          mCategoryTicket.reset();
          categoriesArrived(list, error, handler);
        });
  });
}

void YouTubeService::categoriesArrived(
    const std::vector<network::youtube::Category_t>& list, const std::optional<network::youtube::ApiError_t>& error,
    const std::function<void(const std::optional<std::vector<VideoCategory_t>>&, UploadError_t)>& handler) {
  if (error) {
    handler(std::nullopt, cyus::ClientError(*error));
    return;
  }
  std::vector<VideoCategory_t> items;
  for (const network::youtube::Category_t& category : list) {
    // An id without leading digits reads as 0 and is kept. Of "22", "18" and "30", only "22"
    // passes the test below.
    const long long value = cyus::IntegerValue(category.id);
    // Categories above 29, and 18 and 21, take no new videos.
    if (value > 29 || value == 18 || value == 21) continue;
    items.push_back(VideoCategory_t{category.title, category.id});
  }
  // Titles that differ only in case are ordered by their exact text, so "Film" comes before
  // "film". Identical titles keep the order in which they arrived.
  std::stable_sort(items.begin(), items.end(), [](const VideoCategory_t& a, const VideoCategory_t& b) {
    const int order = base::string::NoCaseCompare(a.title, b.title);
    return order != 0 ? order < 0 : a.title < b.title;
  });
  // When nothing is left, the handler gets an empty list with no error; a missing list is kept for
  // failures.
  handler(items, nullptr);
}

std::string YouTubeService::MIMETypeForFilename(const std::string& fileName, const std::string& defaultType) {
  const std::string type = ak::PreferredMimeTypeForFileName(fileName);
  return type.empty() ? defaultType : type;
}

// Takes a snapshot of the delegate's answers when the upload starts, so later edits do not reach
// the video. Without a delegate the result is a private video with no other details.
network::youtube::Video_t YouTubeService::youTubeVideo() {
  network::youtube::Video_t video;
  const PrivacyTag_t privacy = mDelegate ? mDelegate->filePrivacyTag() : cPrivacyTagPrivate;
  // Any tag other than public and unlisted ends up as private, so an unexpected value does not
  // publish the movie.
  video.privacyStatus = privacy == cPrivacyTagPublic ? "public" : privacy == cPrivacyTagUnlisted ? "unlisted" : "private";
  if (!mDelegate) return video;
  video.title = mDelegate->fileTitle();
  const std::wstring description = mDelegate->fileDescription();
  if (!description.empty()) video.description = description;
  const std::wstring tags = mDelegate->fileTags();
  if (!tags.empty()) {
    // Cut at every comma; the blanks around the pieces stay.
    std::vector<std::wstring> pieces;
    // For example, "a, b," gives "a", " b" and "": empty pieces are kept. After a trailing comma,
    // start equals the text's length, which substr accepts and answers with an empty piece.
    size_t start = 0;
    for (;;) {
      const size_t comma = tags.find(L',', start);
      pieces.push_back(tags.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
      if (comma == std::wstring::npos) break;
      start = comma + 1;
    }
    video.tags = pieces;
  }
  const std::string category = mDelegate->fileCategory();
  if (!category.empty()) video.categoryId = category;
  return video;
}

void YouTubeService::uploadFileAtUrl(const std::string& fileUrl) {
  mUploadInProgress = true;
  const network::youtube::Video_t video = youTubeVideo();
  const std::string path = fnd::PathOfFileUrl(fileUrl);
  // "/movies/clip.mov" gives "clip.mov"; a path without a slash is used whole.
  const size_t slash = path.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);

  std::string why;
  network::youtube::UploadParameters_t upload;
  // The file is opened before any token renewal or request, so an unreadable movie is reported
  // while this method is still running.
  upload.file = network::youtube::UploadFile_t::Open(path, &why);
  if (!upload.file) {
    // Reported, so that the page leaves its progress stage.
    mUploadInProgress = false;
    auto fileError = std::make_shared<ak::Error_t>();
    fileError->domain = L"NSCocoaErrorDomain";
    fileError->code = 256;  // the file could not be read
    fileError->localizedDescription = FromUtf8(why);
    fileError->userInfo["NSFilePath"] = fnd::PlistValue_t::String(path);
    win::Log("WARNING uploadFileAtUrl: the movie could not be opened: " + why);
    if (mDelegate) {
      mDelegate->uploadFailedWithError(
          UploadServiceError(cUploadServiceFailedUpload, cyus::Text("service_upload_error", cyus::kServiceName), {}, fileError));
    }
    return;
  }
  upload.mimeType = MIMETypeForFilename(fileName, cyus::kDefaultMimeType);
  upload.uploadLocation = mUploadLocationUrl;

  YouTubeUploadServiceDelegate* const delegate = mDelegate;
  std::weak_ptr<bool> alive = mAlive;
  network::youtube::InsertCallbacks_t callbacks;
  callbacks.progress = [delegate, alive](uint64_t sent, uint64_t total) {
    if (!alive.expired() && delegate) delegate->progressUpdateBytesRead(sent, total);
  };
  // Keeps the location the client last reported; it is cleared when the upload finishes or the
  // user signs out.
  callbacks.locationChanged = [this, alive](const std::string& location) {
    if (!alive.expired()) mUploadLocationUrl = location;
  };
  callbacks.completion = [this, alive](const std::string& videoId, const std::string&,
                                       const std::optional<network::youtube::ApiError_t>& error) {
    if (!alive.expired()) uploadFinished(videoId, error);
  };
  // Marks this upload. If it gets 5 and a cancel during the token renewal raises the counter to 6,
  // the check below sees 5 against 6 and sends nothing. The ticket cannot serve for this, because
  // there is none until InsertVideo is called.
  const uint64_t generation = ++mUploadGeneration;
  // Mutable so that the opened file and the callbacks can be moved into the request. That leaves
  // them spent, which is acceptable because withFreshAuthorization runs its continuation at most
  // once.
  withFreshAuthorization([this, alive, generation, video, upload, callbacks]() mutable {
    if (alive.expired() || generation != mUploadGeneration) return;  // cancelled meanwhile
    mUploadFileTicket = youTubeService().InsertVideo(cyus::kVideoParts, video, std::move(upload), std::move(callbacks));
  });
}

void YouTubeService::uploadFinished(const std::string& videoId,
                                    const std::optional<network::youtube::ApiError_t>& error) {
  // All upload state is cleared before the delegate hears of the end, so a new upload started from
  // its callback is not undone here.
  mUploadFileTicket.reset();
  mUploadLocationUrl.clear();
  mUploadInProgress = false;
  if (!mDelegate) return;
  if (error) {
    const UploadError_t underlying = cyus::ClientError(*error);
    win::Log("WARNING YouTube upload failed: " + ToUtf8(underlying->domain) + " " + std::to_string(underlying->code) +
             " " + error->description);
    // The match is on the error text, in any case, and not on the status. It selects the message
    // about linking an account or creating a channel; other errors get the general upload message,
    // and both carry the underlying error.
    if (cyus::SameNoCase(error->errorText, cyus::kUnauthorized)) {
      mDelegate->uploadFailedWithError(UploadServiceError(
          cUploadServiceFailedUpload,
          cyus::Text("either_no_youtube_account_is_linked_to_this_googlecom_account_or_no_youtube_channel_has_been_created"),
          cyus::Text("in_order_to_upload_a_video_please_go_to_youtubecom_and_link_an_account_or_create_a_youtube_channel"),
          underlying));
    } else {
      mDelegate->uploadFailedWithError(
          UploadServiceError(cUploadServiceFailedUpload, cyus::Text("service_upload_error", cyus::kServiceName), {}, underlying));
    }
    return;
  }
  // A success without an id is reported too, so that the page leaves its progress stage.
  mDelegate->uploadCompleteWithVideoId(videoId.empty() ? std::nullopt : std::optional<std::string>(videoId));
}

void YouTubeService::cancelUpload() {
  if (mUploadFileTicket) mUploadFileTicket->Cancel();
  mUploadFileTicket.reset();
  // Stops an upload that is still waiting for its token renewal. The renewal itself runs on, but
  // its continuation finds the changed number and returns.
  ++mUploadGeneration;
  mUploadInProgress = false;
  // Sent on every call, even when no upload was running.
  if (mDelegate) mDelegate->uploadCanceled();
}
