/*
 * Signs in to Vimeo and uploads a movie as a chain of asynchronous requests: open a ticket, send
 * the file to the link the ticket named, ask how many bytes arrived, close the ticket, then set
 * title, description and privacy. Each step starts the next from its completion, and the outcome
 * goes to mDelegate, which may be null. mAuth supplies the access token for the requests. The
 * transfer itself is held in mUrlConnection; the other requests go through Send, where
 * mUploadGeneration lets cancelUpload discard late answers. The account queries share one
 * user-info request.
 */
#include "CW_VimeoUploadService.h"

#include <fstream>
#include <map>
#include <utility>

#include "AK_Error.h"
#include "BASE_Utf.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "OAUTH_Error.h"
#include "CW_SignInSheet.h"
#include "FND_FileUrl.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "KAV_OAuthCredential.h"
#include "KC_Keychain.h"
#include "NETWORK_AsyncHttpRequest.h"
#include "vimeo/NETWORK_VimeoHttpRequestUtils.h"
#include "OAUTH_Authentication.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"

namespace cw_vimeo_upload_service {

using base::string::FromUtf8;
using base::string::ToUtf8;

constexpr char kTable[] = "Clipwright";

std::wstring Text(const char* key) { return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__)); }
std::wstring Text(const char* key, const std::wstring& value) {
  return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__, ToUtf8(value)));
}

// The transport's failure (no answer from the site) as an error of the URL-loading domain.
UploadError_t TransportError(const network::AsyncHttpError_t& error) { return UploadTransportError(error); }

bool IsNetworkFailure(const UploadError_t& error) {
  return error && error->domain == FromUtf8(cVimeoUrlErrorDomain) &&
         (error->code == cVimeoUrlErrorTimedOut || error->code == cVimeoUrlErrorNetworkConnectionLost);
}

// The format is no printf format: the first "%s" and the first "%@" are replaced as plain text.
// "WARNING %s error: %@" with the operation "connection:didFailWithError:" and a null error
// becomes "WARNING connection:didFailWithError: error: (null)".
void Log(const char* format, const char* operation, const UploadError_t& error) {
  std::string line = format;
  const size_t at = line.find("%s");
  if (at != std::string::npos) line.replace(at, 2, operation);
  const size_t err = line.find("%@");
  if (err != std::string::npos) line.replace(err, 2, error ? ToUtf8(ak::ErrorDescription(*error)) : "(null)");
  win::Log(line);
}

// The scheme, host and port of an address ("https://host:443"); empty without a scheme.
std::wstring Origin(const std::wstring& url) {
  const size_t scheme = url.find(L"://");
  if (scheme == std::wstring::npos) return {};
  return url.substr(0, url.find_first_of(L"/?#", scheme + 3));
}

// A tag without a match of its own, such as cPrivacyTagUnlisted, falls to "only me", so an
// unforeseen value never makes a video more visible than asked.
std::wstring PrivacyView(PrivacyTag_t tag) {
  if (tag == cPrivacyTagPublic) return network::vimeo::cVideoUploadPrivacyValueAnyone;
  if (tag == cPrivacyTagFriends) return network::vimeo::cVideoUploadPrivacyValuePeopleIFollow;
  return network::vimeo::cVideoUploadPrivacyValueOnlyMe;
}

}  // namespace cw_vimeo_upload_service

using namespace cw_vimeo_upload_service;

// A null keychain selects the shared one. mAuth is set here and later replaced only by a non-null
// object, which is why the other methods use it without a check. Whether a kept sign-in was usable
// shows afterwards in isLoggedIn.
VimeoUploadService::VimeoUploadService(VimeoUploadServiceDelegate* delegate, kc::KeychainIntf_t* keychain)
    : mDelegate(delegate), mKeychain(keychain ? keychain : &kc::Keychain()) {
  mAuth = std::make_shared<oauth::Authentication_t>(L"Vimeo Service", ToUtf8(kav::GetVimeoTokenUrl()),
                                                    ToUtf8(kav::GetVimeoRedirectUrl()), ToUtf8(kav::GetVimeoClientId()),
                                                    ToUtf8(kav::GetVimeoClientSecret()));
  mAuth->SetScope(ToUtf8(network::vimeo::cPermissionScope));
  // The sign-in sends a fresh random state of its own; the fixed one is not used.
  mAuth->LoadFromKeychain(cVimeoKeychainItemName, *mKeychain);
}

// The handlers of these requests capture a bare `this`, so requests still under way are cancelled
// before the members go.
VimeoUploadService::~VimeoUploadService() {
  if (mUrlConnection) mUrlConnection->Cancel();
  for (const Request_t& request : mOneShots) request->Cancel();
}

// A delegate without the Vimeo interface becomes null here, and the service then runs on without
// reporting; hence the null checks before the delegate calls.
void VimeoUploadService::setDelegate(UploadServiceDelegate* delegate) {
  mDelegate = dynamic_cast<VimeoUploadServiceDelegate*>(delegate);
}

void VimeoUploadService::authenticateForWindow(QWidget* window) {
  mUploadInProgress = false;
  const SignInSheetMaker_t& maker = SignInSheetMaker();
  if (!maker) {
    // A program without sign-in sheets cannot sign in.
    releaseAuthentication();
    if (mDelegate) {
      mDelegate->authenticationFailedWithError(UploadServiceError(cUploadServiceUserLoginError,
                                                                  Text("service_login_error", L"Vimeo"),
                                                                  L"This program shows no sign-in window."));
    }
    return;
  }
  // A sign-in already shown keeps going; its outcome arrives as usual.
  if (mSignInSheet) return;
  SignInSheetRequest_t request;
  // The sign-in fills an authentication object of its own; it becomes the authorizer only
  // when it succeeded with the scopes the upload needs.
  request.auth = std::make_shared<oauth::Authentication_t>(L"Vimeo Service", ToUtf8(kav::GetVimeoTokenUrl()),
                                                           ToUtf8(kav::GetVimeoRedirectUrl()),
                                                           ToUtf8(kav::GetVimeoClientId()),
                                                           ToUtf8(kav::GetVimeoClientSecret()));
  request.auth->SetScope(ToUtf8(network::vimeo::cPermissionScope));
  request.authorizationPage = ToUtf8(kav::GetVimeoAuthUrl());
  request.keychainItemName = cVimeoKeychainItemName;
  request.clientIdSettingName = L"VideoSites/VimeoClientId";
  // mSignInSheet is the holder, so while it is set the check above turns away a second sheet. The
  // completion captures a bare `this`; handing over mAlive keeps it from running after the service
  // is gone.
  BeginSignInSheet(mSignInSheet, maker(request), window, mAlive,
                   [this](std::shared_ptr<oauth::Authentication_t> auth, std::optional<oauth::Error_t> error) {
                     // The pointer refers to the lambda's own optional and is valid only during
                     // this call.
                     loginFinishedWithAuth(std::move(auth), error ? &*error : nullptr);
                   });
}

// Decides whether the sheet's result replaces mAuth. Both failures release the earlier sign-in
// too, so after a failed attempt the service doesn't fall back to the old account.
void VimeoUploadService::loginFinishedWithAuth(std::shared_ptr<oauth::Authentication_t> auth,
                                               const oauth::Error_t* error) {
  if (error) {
    releaseAuthentication();
    if (mDelegate) mDelegate->authenticationFailedWithError(SignInPageError(*error));
    return;
  }
  // The granted scope is read from the token reply, because the site may grant less than was
  // requested. A missing authentication or a reply without "scope" gives an empty text, which goes
  // through the same test.
  const auto parameters = auth ? auth->TokenResponseParameters() : std::map<std::string, std::string>();
  const auto scope = parameters.find("scope");
  const std::wstring granted = scope == parameters.end() ? std::wstring() : FromUtf8(scope->second);
  if (!auth || !network::vimeo::IsAuthorizationScopeSufficient(granted)) {
    releaseAuthentication();
    const std::string product = ToUtf8(base::system::AppMetaData().ProductName());
    if (mDelegate) {
      mDelegate->authenticationFailedWithError(
          UploadServiceError(cUploadServicePermissionsRevoked,
                             FromUtf8(base::string::Resource(kTable, "upload_service_permissions_error_message",
                                                             __FILE__, __LINE__, "Vimeo", product))));
    }
    return;
  }
  // The replacement comes before the delegate call, so requests the page makes from
  // authenticationSuccess already carry the new token.
  mAuth = std::move(auth);
  if (mDelegate) mDelegate->authenticationSuccess();
}

// Clears the sign-in in all three places it leaves traces. The cached user info must go with it,
// or fetchUserNameWithHandler would answer the next account with the former account's name.
void VimeoUploadService::releaseAuthentication() {
  mAuth->Reset();
  mUserInfoString.clear();
  oauth::Authentication_t::RemoveFromKeychain(cVimeoKeychainItemName, *mKeychain);
}

bool VimeoUploadService::isLoggedIn() { return mAuth->CanAuthorize(); }

// Leaves out cPrivacyTagUnlisted, for which PrivacyView has no value of its own.
std::vector<PrivacyTag_t> VimeoUploadService::privacyTags() {
  return {cPrivacyTagPublic, cPrivacyTagFriends, cPrivacyTagPrivate};
}

VimeoUploadService::Request_t VimeoUploadService::NewRequest(const std::wstring& method, const std::wstring& address) {
  Request_t request = network::AsyncHttpRequest_t::Create(ToUtf8(method), ToUtf8(address));
  addAuthHeaderToUrlRequest(*request);
  return request;
}

// The link comes from the ticket reply, not from this program's constants. The access token is
// therefore added only when the link uses https or shares scheme, host and port with the user-info
// address; a plain http link to another host is requested without it.
VimeoUploadService::Request_t VimeoUploadService::NewUploadLinkRequest(const std::wstring& method) {
  Request_t request = network::AsyncHttpRequest_t::Create(ToUtf8(method), ToUtf8(mUploadLinkSecure));
  // rfind with position 0 can match only at the start, so this is a prefix test that doesn't scan
  // the rest of the link.
  const bool secure = mUploadLinkSecure.rfind(L"https://", 0) == 0;
  const bool ownHost = Origin(mUploadLinkSecure) == Origin(network::vimeo::cUserInfoUrl());
  if (secure || ownHost) addAuthHeaderToUrlRequest(*request);
  return request;
}

void VimeoUploadService::addAuthHeaderToUrlRequest(network::AsyncHttpRequest_t& request) const {
  std::wstring name;
  std::wstring value;
  network::vimeo::HttpRequestAuthorizationHeader(FromUtf8(mAuth->AccessToken()), name, value);
  request.AddHeader(ToUtf8(name), ToUtf8(value));
}

// Starts a request and keeps it in mOneShots until it is answered. The completion gets an error
// only for a transport failure; an HTTP status such as 403 arrives with a null error, so each
// completion has to check the status where it matters. Pass `uploadStep` as true for requests that
// belong to an upload, so that cancelUpload can silence them.
void VimeoUploadService::Send(const Request_t& request, bool uploadStep, Completion_t completion) {
  mOneShots.push_back(request);
  const uint64_t generation = mUploadGeneration;
  // The handler is stored with the request, so a strong pointer in it would make the request own
  // itself. The weak one is locked during the call, which keeps the request alive after it leaves
  // mOneShots.
  std::weak_ptr<network::AsyncHttpRequest_t> weak = request;
  request->Start([this, weak, uploadStep, generation, completion = std::move(completion)](
                     const network::AsyncHttpResponse_t& response, const network::AsyncHttpError_t& error) {
    const Request_t self = weak.lock();
    std::erase(mOneShots, self);
    // A ticket request sent at generation 3 is ignored if cancelUpload has raised the counter to 4
    // by the time it answers. Account requests pass regardless of the counter.
    if (uploadStep && generation != mUploadGeneration) return;
    completion(response, error.kind == network::AsyncHttpErrorKind_t::None ? nullptr : TransportError(error));
  });
}

// Asks the file system on each call. The exported file must keep its size until verification,
// which compares this value with the count the site reports.
uint64_t VimeoUploadService::uploadFileSize() const {
  return mUploadFilePath.empty() ? 0 : win::FileSize(FromUtf8(mUploadFilePath));
}

// An empty result stands for a reply that couldn't be parsed, and callers take it as "no valid
// account".
std::wstring VimeoUploadService::usernameFromUserInfoString(const std::wstring& userInfo) const {
  std::wstring name;
  std::wstring picture;
  if (!network::vimeo::ParseUserInformation(userInfo, name, picture)) return {};
  return name;
}

// ---- Account ----

void VimeoUploadService::getLatestUserInfoStringWithCompletionHandler(
    std::function<void(const std::wstring&, UploadError_t)> handler) {
  // Without a sign-in the handler runs at once, inside this call, with an empty text and no error.
  // fetchUserNameWithHandler then reports a parse failure, and
  // validateAuthenticationWithCompletionHandler an invalid sign-in.
  if (!isLoggedIn()) {
    handler(std::wstring(), nullptr);
    return;
  }
  Send(NewRequest(network::vimeo::cVideoUploadGetUserQuotaRequestMethod, network::vimeo::cUserInfoUrl()), false,
       [handler](const network::AsyncHttpResponse_t& response, UploadError_t error) {
         if (error) {
           handler(std::wstring(), error);
           return;
         }
         handler(FromUtf8(response.body), nullptr);
       });
}

void VimeoUploadService::fetchUserNameWithHandler(UserNameHandler_t handler) {
  // Shared by the cached and the fetched path. It reads mUserInfoString rather than a parameter,
  // so the reply must be stored before it runs.
  auto answer = [this, handler] {
    const std::wstring name = usernameFromUserInfoString(mUserInfoString);
    if (name.empty()) {
      handler(std::nullopt, UploadServiceError(cUploadServiceFetchUserInfoParseFailed));
    } else {
      handler(name, nullptr);
    }
  };
  if (!mUserInfoString.empty()) {
    answer();
    return;
  }
  getLatestUserInfoStringWithCompletionHandler([this, handler, answer](const std::wstring& reply, UploadError_t error) {
    if (error) {
      handler(std::nullopt, UploadServiceError(cUploadServiceFetchUserInfoFailed, {}, {}, error));
      return;
    }
    mUserInfoString = reply;
    answer();
  });
}

// Asks the site each time instead of using the cached reply, since a cached name can't show that
// access was withdrawn. The handler gets (true, false) for a valid sign-in, (false, false) for a
// refused one and (false, true) when no answer came.
void VimeoUploadService::validateAuthenticationWithCompletionHandler(
    std::function<void(bool valid, bool networkFailure)> handler) {
  getLatestUserInfoStringWithCompletionHandler([this, handler](const std::wstring& reply, UploadError_t error) {
    if (error) {
      // No answer from the site says nothing about the sign-in: it is kept, and the page
      // hears of a network failure.
      handler(false, true);
      return;
    }
    const bool valid = !usernameFromUserInfoString(reply).empty();
    if (!valid) releaseAuthentication();
    handler(valid, false);
  });
}

void VimeoUploadService::movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) {
  getLatestUserInfoStringWithCompletionHandler([this, handler](const std::wstring& reply, UploadError_t error) {
    MovieRestrictions_t restrictions;
    if (error) {
      // Without an answer the restrictions stay empty, so the page receives no limit rather than
      // an invented one.
      handler(restrictions);
      return;
    }
    mUserInfoString = reply;
    uint64_t freeBytes = 0;
    bool sd = false;
    bool hd = false;
    if (network::vimeo::ParseUserQuotaInformation(reply, freeBytes, sd, hd)) {
      restrictions[cMovieFileSizeRestriction] = fnd::PlistValue_t::Integer(static_cast<int64_t>(freeBytes));
      // The order matters because both lines write the same key. With neither hd nor sd allowed,
      // 480 is stored first and then replaced by 0; with only hd missing, 480 remains.
      if (!hd) restrictions[cMovieResolutionRestriction] = fnd::PlistValue_t::Integer(480);
      if (!sd) restrictions[cMovieResolutionRestriction] = fnd::PlistValue_t::Integer(0);
    }
    handler(restrictions);
  });
}

// ---- Upload ----

void VimeoUploadService::uploadFileAtUrl(const std::string& fileUrl) {
  // mUrlConnection stays set from the start of the transfer until the outcome is known,
  // verification and metadata included. A call in that time returns without telling the delegate.
  if (mUrlConnection) return;
  resetConnection();
  mUploadInProgress = true;
  mUploadFileUrl = fileUrl;
  mUploadFilePath = fnd::PathOfFileUrl(fileUrl);
  openUploadTicketWithHandler([this](UploadError_t error) {
    if (error) {
      mUploadInProgress = false;
      if (mDelegate) mDelegate->uploadFailedWithError(error);
      return;
    }
    startTransfer();
  });
}

// Asks the site for an upload ticket. Both addresses are stored only after the reply parsed in
// full, and before the handler runs, because startTransfer needs the link and
// closeUploadTicketWithHandler the completion address.
void VimeoUploadService::openUploadTicketWithHandler(std::function<void(UploadError_t)> handler) {
  Send(NewRequest(network::vimeo::cVideoUploadTicketHttpRequestMethod, network::vimeo::VideoTicketHttpRequestUri()),
       true, [this, handler](const network::AsyncHttpResponse_t& response, UploadError_t error) {
         if (error) {
           handler(error);
         } else if (response.status == 403) {
           // Status 403 is reported as missing space in the account, with the text as failure
           // reason and an empty description.
           handler(UploadServiceError(cUploadServiceUploadTicketNotAllowed, {},
                                      Text("vimeo_movie_file_size_no_space_restriction", L"Vimeo")));
         } else if (response.status != 201) {
           handler(UploadServiceError(cUploadServiceUnexpectedHttpStatusCode));
         } else {
           std::wstring complete;
           std::wstring link;
           if (!network::vimeo::VideoUploadTicketParseHttpRequestResponse(FromUtf8(response.body), complete, link)) {
             handler(UploadServiceError(cUploadServiceUploadTicketParseFailed));
             return;
           }
           mCompleteTicketUri = complete;
           mUploadLinkSecure = link;
           handler(nullptr);
         }
       });
}

// Sends the file. This request bypasses Send, because cancelling has to stop it through
// mUrlConnection rather than merely ignore its answer.
void VimeoUploadService::startTransfer() {
  // Read once, so that the Content-Length header and the length given to SetBodyStream agree.
  const uint64_t size = uploadFileSize();
  Request_t request = NewUploadLinkRequest(network::vimeo::cVideoUploadHttpRequestMethod);
  request->SetIdleTimeout(network::vimeo::cVideoUploadHttpRequestTimeoutSeconds);
  request->AddHeader(ToUtf8(network::vimeo::cContentLengthLabel), std::to_string(size));
  request->AddHeader(ToUtf8(network::vimeo::cContentTypeLabel), ToUtf8(network::vimeo::cMp4VideoContentType));
  // A new stream over the file whenever the transport must send the body from its start.
  const std::string path = mUploadFilePath;
  // The factory captures a copy of the path and not `this`, so it doesn't depend on the service's
  // members. A file that can't be opened gives a null stream.
  request->SetBodyStream(
      [path]() -> std::unique_ptr<std::istream> {
        auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*stream) return nullptr;
        return stream;
      },
      size);
  request->SetProgress([this](uint64_t written, uint64_t) { transferProgress(written); });
  // Stored before Start, so that resetConnection can reach the transfer from its first callback
  // on.
  mUrlConnection = request;
  if (mDelegate) mDelegate->setProgressIndeterminate(false);
  // The response is left unnamed on purpose of the protocol's next step: whether the bytes arrived
  // is decided by the separate count in transferFinished.
  request->Start([this](const network::AsyncHttpResponse_t&, const network::AsyncHttpError_t& error) {
    transferFinished(error);
  });
}

// With a file of 1000 bytes, 400 written is passed on as 400 of 1000. At 1000 the display turns
// indeterminate, because verification, closing the ticket and setting the metadata still follow
// and have no measure.
void VimeoUploadService::transferProgress(uint64_t written) {
  if (!mDelegate) return;
  mDelegate->progressUpdateBytesRead(written, uploadFileSize());
  if (written >= uploadFileSize()) mDelegate->setProgressIndeterminate(true);
}

void VimeoUploadService::transferFinished(const network::AsyncHttpError_t& error) {
  if (error.kind != network::AsyncHttpErrorKind_t::None) {
    const UploadError_t failure = TransportError(error);
    Log("WARNING %s error: %@", "connection:didFailWithError:", failure);
    // The state is cleared before the delegate hears of the failure, so a new upload started from
    // that call isn't turned away by the mUrlConnection check.
    mUploadInProgress = false;
    resetConnection();
    if (mDelegate) mDelegate->uploadFailedWithError(failure);
    return;
  }
  getBytesUploadedWithHandler([this](uint64_t received, UploadError_t verifyError) {
    const bool verified = !verifyError;
    // For a file of 1000 bytes, 1000 received is complete, while 600 is verified but incomplete.
    // After a verification error the count is 0 and `complete` is false whatever the size.
    const bool complete = verified && uploadFileSize() <= received;
    afterVerification(verified, complete, verifyError);
  });
}

// Asks how much of the file has arrived, using a request without a body to the same upload link.
void VimeoUploadService::getBytesUploadedWithHandler(std::function<void(uint64_t, UploadError_t)> handler) {
  Request_t request = NewUploadLinkRequest(network::vimeo::cVideoUploadVerifyRequestMethod);
  request->AddHeader(ToUtf8(network::vimeo::cContentLengthLabel), "0");
  std::wstring name;
  std::wstring value;
  network::vimeo::HttpRequestContentRangeHeader(name, value);
  request->AddHeader(ToUtf8(name), ToUtf8(value));
  Send(request, true, [handler](const network::AsyncHttpResponse_t& response, UploadError_t error) {
    // Here 308 is the expected answer, and its Range header carries the count; even a 200 becomes
    // an error. A transport error already present is kept, since it is the actual cause.
    if (!error && response.status != 308) error = UploadServiceError(cUploadServiceVerifyUploadInvalidResponse);
    if (error) {
      Log("WARNING %s error getting bytes uploaded: %@", "getBytesUploadedWithHandler:", error);
      handler(0, error);
      return;
    }
    handler(network::vimeo::VideoUploadVerifyParseHttpRangeHeaderValue(
                FromUtf8(response.Header(ToUtf8(network::vimeo::cRangeHeaderKey)))),
            nullptr);
  });
}

void VimeoUploadService::closeUploadTicketWithHandler(
    std::function<void(const std::optional<std::string>&, UploadError_t)> handler) {
  Request_t request = NewRequest(network::vimeo::cVideoUploadDeleteRequestMethod,
                                 network::vimeo::VideoUploadTicketDeleteHttpRequestUri(mCompleteTicketUri));
  Send(request, true, [this, handler](const network::AsyncHttpResponse_t& response, UploadError_t error) {
    // The flag drops as soon as the closing request is answered, before any metadata is sent.
    // mUrlConnection is still set then and goes on blocking a second upload.
    mUploadInProgress = false;
    if (error) {
      Log("%s Failed to release vimeo upload ticket. Error: %@", "closeUploadTicketWithHandler:", error);
      handler(std::nullopt, error);
      return;
    }
    const std::wstring id = network::vimeo::VideoUploadDeleteTicketParseHttpLocationHeaderValue(
        FromUtf8(response.Header(ToUtf8(network::vimeo::cLocationHeaderKey))));
    // No id with a null error means that an answer came but named no video; no id with an error
    // means that no answer came.
    handler(id.empty() ? std::nullopt : std::optional<std::string>(ToUtf8(id)), nullptr);
  });
}

// Closes the ticket whatever verification found, then picks the single outcome to report.
// `complete` implies `verified`, and a close error comes without a video id, so the order of the
// branches settles the remaining combinations.
void VimeoUploadService::afterVerification(bool verified, bool complete, UploadError_t verifyError) {
  closeUploadTicketWithHandler([this, verified, complete, verifyError](const std::optional<std::string>& videoId,
                                                                       UploadError_t closeError) {
    if (closeError && !videoId && complete) {
      // Every byte arrived, but the ticket that makes the video was not closed (no answer
      // came): reported as done, the page would call the video online and drop the export.
      resetConnection();
      if (mDelegate) mDelegate->uploadFailedWithError(closeError);
    } else if (!verified && videoId) {
      // The site named a video on closing the ticket: the movie is there, only the count of
      // its bytes could not be read.
      resetConnection();
      if (mDelegate) mDelegate->uploadCompleteWithVideoId(std::nullopt);
    } else if (!verified) {
      // Neither the count of bytes nor a video came back: nothing shows that the movie
      // arrived, so the upload is not reported as done (the page would drop the export).
      resetConnection();
      if (mDelegate) mDelegate->uploadFailedWithError(verifyError);
    } else if (complete) {
      // The connection is reset only when the metadata request has ended, to keep a second upload
      // out until then. An error at this point doesn't undo the upload: the delegate still gets a
      // completion, with the error beside it.
      updateVideoMetadataForVideoId(videoId.value_or(std::string()), [this, videoId](UploadError_t error) {
        resetConnection();
        if (!mDelegate) return;
        if (error) {
          mDelegate->uploadCompleteWithVideoIdPostUploadError(videoId, error);
        } else {
          mDelegate->uploadCompleteWithVideoId(videoId);
        }
      });
    } else {
      resetConnection();
      if (mDelegate) {
        // Verified but short, such as 600 of 1000 bytes. The missing bytes are reported even if
        // closing the ticket failed as well.
        mDelegate->uploadFailedWithError(
            UploadServiceError(cUploadServiceResponseParseFailed, {}, Text("upload_incomplete")));
      }
    }
  });
}

void VimeoUploadService::updateVideoMetadataForVideoId(const std::string& videoId,
                                                       std::function<void(UploadError_t)> handler) {
  const std::wstring title = mDelegate ? mDelegate->fileTitle() : std::wstring();
  const std::wstring description = mDelegate ? mDelegate->fileDescription() : std::wstring();
  // If the delegate has gone by now, the title and description are empty and the video is set to
  // private, the narrowest choice.
  const std::wstring privacy = PrivacyView(mDelegate ? mDelegate->filePrivacyTag() : cPrivacyTagPrivate);
  const std::string body = ToUtf8(network::vimeo::VideoEditVideoHttpRequestBody(title, description, privacy));
  Request_t request = NewRequest(network::vimeo::cVideoUploadEditVideoHttpRequestMethod,
                                 network::vimeo::VideoUploadEditVideoHttpRequestUri(FromUtf8(videoId)));
  // Counts the bytes of the converted UTF-8 text, not the characters of the wide one: a single "é"
  // counts as 2.
  request->AddHeader(ToUtf8(network::vimeo::cContentLengthLabel), std::to_string(body.size()));
  request->AddHeader(ToUtf8(network::vimeo::cContentTypeLabel), ToUtf8(network::vimeo::cRequestJsonContentType));
  request->SetBody(body);
  Send(request, true, [handler](const network::AsyncHttpResponse_t& response, UploadError_t error) {
    if (error) {
      handler(UploadServiceError(cUploadServiceUploadTicketParseFailed,
                                 Text("upload_complete_without_setting_metadata"), {}, error));
    } else if (response.status != 204) {
      // Any status but 204 counts as failure. There is no underlying error in this case, since the
      // site did answer.
      handler(
          UploadServiceError(cUploadServiceUploadTicketParseFailed, Text("upload_complete_without_setting_metadata")));
    } else {
      handler(nullptr);
    }
  });
}

// May be called repeatedly: once the pointer is empty, a further call does nothing.
void VimeoUploadService::resetConnection() {
  if (mUrlConnection) mUrlConnection->Cancel();
  mUrlConnection.reset();
}

void VimeoUploadService::cancelUpload() {
  // Raised first, so answers to ticket, verification, closing or metadata requests still under way
  // are dropped in Send. Those requests are not cancelled; they leave mOneShots when they answer.
  ++mUploadGeneration;
  resetConnection();
  mUploadInProgress = false;
  // Comes last, so an upload begun from this call starts with cleared state and the new
  // generation. The delegate is told even when no transfer was running.
  if (mDelegate) mDelegate->uploadCanceled();
}
