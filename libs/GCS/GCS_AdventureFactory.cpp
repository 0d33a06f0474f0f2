/*
 * Turns calls on adventures into protobuf transactions, sends them through one server session and
 * reports the outcomes to a client interface. A request passes through Start, which admits it when
 * the state is Ready, then a Send step that checks preconditions and posts it. The answer comes
 * back through ResponseReceived, which returns the state to Ready and lets HandleAnswer update
 * mAdventure and call the client. Creating and updating can fall back on each other: a create
 * refused as a duplicate is retried as an update, and an update refused for its id is retried as a
 * create. Preview tracks take a separate path through a downloader of their own, outside this
 * state machine. StartSession has to come first, because Start refuses while the state is
 * NoSession.
 */
#include "GCS_AdventureFactory.h"

#include <exception>

#include "ADV_Adventure.h"
#include "ADV_AdventureSummary.h"
#include "ADV_Constants.h"
#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GCS_AdventureRequests.h"
#include "GCS_Registry.h"
#include "GCS_Utilities.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "NET_ServerSession.h"
#include "THR_ProgressReporter.h"
#include "WIN_ResourceString.h"
#include "adventure.pb.h"
#include "transaction.pb.h"

namespace gcs_adventurefactory {

namespace pa = CSM::Proto::Adventures;

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gcs", key); }

// A transaction holding one adventure request, filled by `fill`.
template <class Fill_t>
CSM::Proto::TransactionRequest AdventureRequest(Fill_t fill) {
  // `fill` has run by the time this returns, so the callers' lambdas may capture their locals by
  // reference.
  CSM::Proto::TransactionRequest request;
  fill(*request.add_service_request()->mutable_adventures_request());
  return request;
}

// Folds the server's result into the client's status: 1 gives 0, 5 gives 1, 6 gives 2, and 2 to 4
// as well as unknown values give 3. HandleAnswer and FailRequest pass the same 3 when there is no
// usable answer, so a client handles these cases alike.
gcs::DisplayNameStatus_t MapDisplayNameResult(int result) {
  switch (result) {
    case 1:
      return 0;
    case 2:
    case 3:
    case 4:
      return 3;
    case 5:
      return 1;
    case 6:
      return 2;
    default:
      return 3;
  }
}

}  // namespace gcs_adventurefactory

namespace gcs {

AdventureFactoryClientIntf_t::~AdventureFactoryClientIntf_t() = default;

// Reads both URLs from the registry once, at construction; a later change there does not reach
// this object.
AdventureFactory_t::AdventureFactory_t()
    : AdventureFactory_t(Registry().AdventuresURL(), Registry().AdventuresSearchURL()) {}

AdventureFactory_t::AdventureFactory_t(std::wstring const& adventuresUrl, std::wstring const& searchUrl)
    : mAdventuresUrl(adventuresUrl),
      mSearchUrl(searchUrl),
      mSession(adventuresUrl),
      mProgress(new thr::DummyProgressReporter_t()) {
  // From here on the session can call back into this object, so it is registered after the members
  // are constructed.
  mSession.SetClient(*this);
}

AdventureFactory_t::~AdventureFactory_t() {
  // The downloader holds this object as its listener, so it is shut down while the members its
  // callbacks use still exist. It is null if no outline was ever requested.
  if (mDownloader.get()) mDownloader->Shutdown();
}

// May be called over a running session, which is ended first. The state is Ready on return,
// without waiting for SessionStarted. With credentials the session goes to the adventures URL
// under the token name and password; without them it goes to the search URL anonymously, and
// Username() is then unknown, which makes the Send steps that need a user refuse.
void AdventureFactory_t::StartSession(AdventureFactoryClientIntf_t* client,
                                      glo::Optional_t<Credentials_t> const& credentials) {
  mSession.EndSession();
  mClient = client;
  mState = Ready;
  // A cancel still open from the previous session would otherwise make Start refuse every request
  // of the new one.
  mCancelPending = false;
  mCredentials = credentials;
  if (credentials.IsKnown()) {
    mSession.SetServerUrl(mAdventuresUrl);
    mSession.StartSession(credentials.Value().mTokenUserName, credentials.Value().mTokenPassword);
  } else {
    mSession.SetServerUrl(mSearchUrl);
    mSession.StartSession();
  }
}

void AdventureFactory_t::EndSession() {
  // With the state at NoSession and no client, an answer that still arrives is dropped by
  // ResponseReceived and nobody is called. Outline downloads are not stopped here: one that
  // finishes later still updates its summary, but without a callback.
  mState = NoSession;
  mClient = nullptr;
  mSession.EndSession();
}

// The account name that adventures are compared with, not the token name the session logs in with;
// unknown in an anonymous session.
glo::Optional_t<std::wstring> AdventureFactory_t::Username() const {
  glo::Optional_t<std::wstring> name;
  if (mCredentials.IsKnown()) name = mCredentials.Value().mUserName;
  return name;
}

// Also false when nobody is signed in or no adventure is set, so callers need no separate check
// for a user.
bool AdventureFactory_t::UserIsAuthor() const {
  const glo::Optional_t<std::wstring> user = Username();
  return user.IsKnown() && mAdventure.Get() && user.Value() == mAdventure->AuthorId();
}

// ---- Starting and cancelling ----------------------------------------------------------

bool AdventureFactory_t::Start(State_t state, bool (AdventureFactory_t::*send)()) {
  // One request at a time. A cancelled request still counts as running until the session reports
  // back, because its late answer could otherwise be taken for the answer to the next request.
  if (mState != Ready || mCancelPending) return false;
  // The state is set before sending so that it already names the request when the session reports
  // on it. If the Send step refuses, nothing has gone out and no callback will follow; the caller
  // learns of it from the false return alone.
  mState = state;
  if (!(this->*send)()) {
    mState = Ready;
    return false;
  }
  return true;
}

// The constant true lets a Send step end in `return Post(...)`: false from such a step means that
// a precondition failed, not that the network did.
bool AdventureFactory_t::Post(CSM::Proto::TransactionRequest request) {
  mSession.StartRequest(request);
  return true;
}

bool AdventureFactory_t::StartRequestMetadataCreate(glo::SmartPtr_t<adv::Adventure_t> const& adventure) {
  // Start makes the same check, but it has to come before the assignment too: a refused call must
  // not replace mAdventure while a running request will still write its answer into it. The other
  // StartRequest methods that store arguments repeat it for the same reason.
  if (mState != Ready || mCancelPending) return false;
  mAdventure = adventure;
  return Start(MetadataCreatePending, &AdventureFactory_t::SendMetadataCreate);
}

bool AdventureFactory_t::StartRequestMetadataUpdate(glo::SmartPtr_t<adv::Adventure_t> const& adventure) {
  if (mState != Ready || mCancelPending) return false;
  mAdventure = adventure;
  return Start(MetadataUpdatePending, &AdventureFactory_t::SendMetadataUpdate);
}

bool AdventureFactory_t::StartRequestMetadataRetrieve(glo::SmartPtr_t<adv::Adventure_t> const& adventure) {
  if (mState != Ready || mCancelPending) return false;
  mAdventure = adventure;
  return Start(MetadataRetrievePending, &AdventureFactory_t::SendMetadataRetrieve);
}

bool AdventureFactory_t::StartRequestSearch(SearchRequest_t const& search) {
  if (mState != Ready || mCancelPending) return false;
  // The transaction is built now and parked in mPrepared, so the caller's search object need not
  // outlive this call.
  mPrepared = std::make_unique<CSM::Proto::TransactionRequest>(search.TransactionRequest());
  return Start(SearchPending, &AdventureFactory_t::SendPrepared);
}

bool AdventureFactory_t::StartRequestFeatured(MetadataRetrieveRequest_t const& featured) {
  if (mState != Ready || mCancelPending) return false;
  mPrepared = std::make_unique<CSM::Proto::TransactionRequest>(featured.TransactionRequest());
  return Start(FeaturedPending, &AdventureFactory_t::SendPrepared);
}

bool AdventureFactory_t::StartRequestCommunityDataRetrieve(glo::SmartPtr_t<adv::Adventure_t> const& adventure) {
  if (mState != Ready || mCancelPending) return false;
  mAdventure = adventure;
  return Start(CommunityDataPending, &AdventureFactory_t::SendCommunityDataRetrieve);
}

bool AdventureFactory_t::StartRequestReviewCreate(glo::SmartPtr_t<adv::Adventure_t> const& adventure,
                                                  glo::Optional_t<adv::Comment_t> const& comment,
                                                  glo::Optional_t<float> const& rating) {
  if (mState != Ready || mCancelPending) return false;
  mAdventure = adventure;
  mComment = comment;
  mRating = rating;
  return Start(ReviewCreatePending, &AdventureFactory_t::SendReviewCreate);
}

bool AdventureFactory_t::StartRequestServerStateUpdate(glo::SmartPtr_t<adv::Adventure_t> const& adventure,
                                                       adv::ServerState_t const& state) {
  if (mState != Ready || mCancelPending) return false;
  mAdventure = adventure;
  mRequestedServerState = state;
  return Start(ServerStateUpdatePending, &AdventureFactory_t::SendServerStateUpdate);
}

bool AdventureFactory_t::StartRequestIncDownloadCount(glo::SmartPtr_t<adv::Adventure_t> const& adventure) {
  if (mState != Ready || mCancelPending) return false;
  mAdventure = adventure;
  return Start(IncDownloadCountPending, &AdventureFactory_t::SendIncDownloadCount);
}

bool AdventureFactory_t::StartRequestUserRatingRetrieve(glo::SmartPtr_t<adv::Adventure_t> const& adventure) {
  // A null adventure throws here, whatever the state, instead of being refused with false;
  // SendUserRatingRetrieve relies on this and uses mAdventure without a null check.
  if (!adventure.Get()) BASE_THROW(base::except::Assert_t);
  if (mState != Ready || mCancelPending) return false;
  mAdventure = adventure;
  return Start(UserRatingPending, &AdventureFactory_t::SendUserRatingRetrieve);
}

bool AdventureFactory_t::StartRequestDisplayNameCreate(std::wstring const& displayName) {
  if (mState != Ready || mCancelPending) return false;
  mDisplayName = displayName;
  return Start(DisplayNameCreatePending, &AdventureFactory_t::SendDisplayNameCreate);
}

bool AdventureFactory_t::StartRequestDisplayNameRetrieve() {
  // Stores no arguments, so the check inside Start is enough.
  return Start(DisplayNameRetrievePending, &AdventureFactory_t::SendDisplayNameRetrieve);
}

// Cancels only if the pending request is of the given kind and has not been cancelled already.
// True means the cancel was asked for, not finished: the state stays until the session reports an
// answer or a failure, and then RequestCancelled tells the client.
bool AdventureFactory_t::Cancel(State_t state) {
  if (mState != state || mCancelPending) return false;
  mCancelPending = true;
  mSession.CancelRequest();
  return true;
}

bool AdventureFactory_t::CancelRequestMetadataCreate() { return Cancel(MetadataCreatePending); }
bool AdventureFactory_t::CancelRequestMetadataUpdate() { return Cancel(MetadataUpdatePending); }
bool AdventureFactory_t::CancelRequestMetadataRetrieve() { return Cancel(MetadataRetrievePending); }
bool AdventureFactory_t::CancelRequestSearch() { return Cancel(SearchPending); }
bool AdventureFactory_t::CancelRequestFeatured() { return Cancel(FeaturedPending); }
bool AdventureFactory_t::CancelRequestCommunityDataRetrieve() { return Cancel(CommunityDataPending); }
bool AdventureFactory_t::CancelRequestReviewCreate() { return Cancel(ReviewCreatePending); }
bool AdventureFactory_t::CancelRequestServerStateUpdate() { return Cancel(ServerStateUpdatePending); }
bool AdventureFactory_t::CancelRequestIncDownloadCount() { return Cancel(IncDownloadCountPending); }
bool AdventureFactory_t::CancelRequestUserRatingRetrieve() { return Cancel(UserRatingPending); }
bool AdventureFactory_t::CancelRequestDisplayNameCreate() { return Cancel(DisplayNameCreatePending); }
bool AdventureFactory_t::CancelRequestDisplayNameRetrieve() { return Cancel(DisplayNameRetrievePending); }

// ---- Send steps -------------------------------------------------------------------------

bool AdventureFactory_t::SendMetadataCreate() {
  // Creating needs a signed-in user. UpdateProcessing also calls this step directly for its retry,
  // having set the state itself.
  if (!mAdventure.Get() || !Username().IsKnown()) return false;
  return Post(MetadataCreateRequest_t(*mAdventure).TransactionRequest());
}

bool AdventureFactory_t::SendMetadataUpdate() {
  // Only the author may update. PublishProcessing calls this step directly as well, so a create
  // that turns out to be a duplicate is retried only if the adventure's author id matches the
  // user.
  if (!mAdventure.Get() || !UserIsAuthor()) return false;
  return Post(MetadataUpdateRequest_t(*mAdventure).TransactionRequest());
}

bool AdventureFactory_t::SendMetadataRetrieve() {
  if (!mAdventure.Get() || !mAdventure->IsPublished()) return false;
  return Post(MetadataRetrieveRequest_t(mAdventure->ServerId(), 0).TransactionRequest());
}

bool AdventureFactory_t::SendPrepared() {
  // Moving the request out empties mPrepared, so a prepared transaction can be sent once and a
  // second call returns false.
  std::unique_ptr<CSM::Proto::TransactionRequest> request = std::move(mPrepared);
  if (!request) return false;
  return Post(*request);
}

bool AdventureFactory_t::SendCommunityDataRetrieve() {
  if (!mAdventure.Get() || !mAdventure->IsPublished()) return false;
  // The same request type as in SendMetadataRetrieve with a different second argument. The pending
  // state tells the answers apart: this one goes to CommunityDataProcessing, the other to
  // SyncAdventureWithMetadata.
  return Post(MetadataRetrieveRequest_t(mAdventure->ServerId(), 100).TransactionRequest());
}

bool AdventureFactory_t::SendReviewCreate() {
  if (!mAdventure.Get() || !mAdventure->IsPublished()) return false;
  // A review may hold a comment, a rating or both, but not neither.
  if (!mComment.IsKnown() && !mRating.IsKnown()) return false;
  const glo::Optional_t<std::wstring> user = Username();
  if (!user.IsKnown() || mAdventure->AuthorId().empty()) return false;
  if (mRating.IsKnown()) {
    // Authors may comment on their own adventure but not rate it, so a comment sent together with
    // a rating is refused as well.
    if (user.Value() == mAdventure->AuthorId()) return false;
    // The range is tested in the positive and then negated so that NaN is refused too: each
    // comparison with NaN is false, which makes the whole condition true. 1.0 and 5.0 themselves
    // are accepted.
    if (!(mRating.Value() >= 1.0f && mRating.Value() <= 5.0f)) return false;
  }
  glo::Optional_t<adv::Comment_t> comment = mComment;
  if (comment.IsKnown()) {
    // The limit counts UTF-8 bytes, not characters, so text with many non-ASCII letters is cut
    // after fewer characters. The cut is made on a copy and mComment keeps the full text.
    adv::Comment_t cut = comment.Value();
    cut.Text(glo::TrimToByteLength(cut.Text(), win::Utf8Encoding(), adv::gcMaxCommentByteLength));
    comment = cut;
  }
  return Post(ReviewCreateRequest_t(user.Value(), mAdventure->ServerId(), comment, mRating).TransactionRequest());
}

bool AdventureFactory_t::SendServerStateUpdate() {
  if (!mAdventure.Get() || !UserIsAuthor()) return false;
  return Post(MetadataUpdateRequest_t(mAdventure->ServerId(), mRequestedServerState).TransactionRequest());
}

bool AdventureFactory_t::SendIncDownloadCount() {
  if (!mAdventure.Get()) return false;
  const std::string id = mAdventure->ServerId();
  return Post(gcs_adventurefactory::AdventureRequest(
      [&](gcs_adventurefactory::pa::AdventureRequest& r) { r.mutable_download_count_request()->set_unique_id(id); }));
}

bool AdventureFactory_t::SendUserRatingRetrieve() {
  const glo::Optional_t<std::wstring> user = Username();
  if (!user.IsKnown() || !mAdventure->IsPublished()) return false;
  const std::string id = mAdventure->ServerId();
  return Post(gcs_adventurefactory::AdventureRequest([&](gcs_adventurefactory::pa::AdventureRequest& r) {
    auto* rating = r.mutable_retrieve_user_rating_request();
    rating->set_owner(base::string::ToUtf8(user.Value()));
    rating->set_unique_id(id);
  }));
}

bool AdventureFactory_t::SendDisplayNameCreate() {
  const std::string name = base::string::ToUtf8(mDisplayName);
  return Post(gcs_adventurefactory::AdventureRequest([&](gcs_adventurefactory::pa::AdventureRequest& r) {
    r.mutable_set_display_name_request()->set_displayname(name);
  }));
}

bool AdventureFactory_t::SendDisplayNameRetrieve() {
  // Calling the mutable accessor is what marks the sub-message as present; the request has no
  // fields to fill, so without this call the server would see no request kind at all.
  return Post(gcs_adventurefactory::AdventureRequest(
      [](gcs_adventurefactory::pa::AdventureRequest& r) { r.mutable_get_display_name_request(); }));
}

// ---- Preview-track downloads --------------------------------------------------------------

bool AdventureFactory_t::StartAdventureOutlineDownload(glo::SmartPtr_t<adv::AdventureSummary_t> const& summary) {
  // The downloader is made on first use and then kept, so it takes the certificates the session's
  // connection has at that moment. Neither the state nor the client is checked: outlines can be
  // fetched while a request is pending. `summary` must not be null.
  if (!mDownloader.get()) {
    mDownloader.reset(new net::ThreadedBinaryDownloader_t(1));
    mDownloader->SetTrustedCertificates(mSession.Connection().TrustedCertificates());
    mDownloader->AddListener(*this);
  }
  const net::Download_t download(10, summary->PreviewTrackUrl(), glo::Optional_t<std::wstring>(summary->PreviewTrackFilePath()),
                                 {}, 3, {}, {}, {}, {}, {});
  mDownloader->QueueDownloads({download}, glo::SmartPtr_t<thr::ProgressReporterIntf_t>(mProgress.Get()));
  // The download itself is the key by which FinishedDownload finds the summary again.
  mOutlineDownloads[download] = summary;
  return true;
}

void AdventureFactory_t::FinishedDownload(net::Download_t const& download) {
  auto found = mOutlineDownloads.find(download);
  if (found == mOutlineDownloads.end()) return;
  // The pointer is copied before the erase, which destroys the map entry and could otherwise drop
  // the last reference to the summary used below.
  glo::SmartPtr_t<adv::AdventureSummary_t> summary = found->second;
  mOutlineDownloads.erase(found);
  summary->SetPreviewTrackFromFile();
  if (mClient) mClient->AdventureOutlineDownloaded(summary->ServerId());
}

void AdventureFactory_t::FinishedDownloadWithError(net::Download_t const& download, unsigned int) {
  // The summary stays as it was and the client gets no call for a failed download.
  mOutlineDownloads.erase(download);
}

void AdventureFactory_t::StartedDownload(net::Download_t const&) {}

void AdventureFactory_t::CancelledDownloads(std::vector<net::Download_t> const&) {}

// ---- Answers ----------------------------------------------------------------------------

std::wstring AdventureFactory_t::LocalizedErrorMessage(int code) {
  switch (code) {
    case 1:
      return gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_DUPLICATE_ADVENTURE");
    case 2:
      return gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_VALIDATION");
    case 3:
      return gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_INVALID_ADVENTURE_ID");
    case 4:
      return gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_MISSING_PARAMETER");
    case 5:
      return gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_INVALID_OWNER");
    case 6:
      return gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_REVIEW_ID");
    default:
      return gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_UNKNOWN_EXCEPTION");
  }
}

// Nothing waits for this call, because StartSession has already set the state to Ready.
void AdventureFactory_t::SessionStarted(bool, TransactionStatus_t, ActivityStatus_t) {}

void AdventureFactory_t::ResponseReceived(bool ok, CSM::Proto::TransactionResponse const& response,
                                          TransactionStatus_t, ActivityStatus_t) {
  // An answer that arrives after Cancel is thrown away even if the server carried the request out,
  // so mAdventure is not updated and the client hears only RequestCancelled.
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  if (response.service_response_size() == 0) {
    FailRequest(gcServiceStatusNoResponse);
    return;
  }
  const auto& service = response.service_response(0);
  const ServiceStatus_t status = static_cast<ServiceStatus_t>(service.service_status());
  // The status can be OK although the adventures part is absent; FailRequest then replaces it so
  // that the client does not see a success.
  if (!service.has_adventures_response()) {
    FailRequest(status);
    return;
  }
  const State_t state = mState;
  if (state == Ready || state == NoSession || state == 6) return;
  mLastStatus = status;
  // Ready is set before the answer is handled so that the client can start its next request from
  // inside the callback, and so that the create and update steps can set a retry state that is not
  // overwritten afterwards.
  mState = Ready;
  HandleAnswer(state, ok, response);
}

// `state` is the request being answered; mState is already Ready here and may change during the
// callbacks. With `ok` false most cases skip the processing and just report mLastStatus.
void AdventureFactory_t::HandleAnswer(State_t state, bool ok, CSM::Proto::TransactionResponse const& response) {
  const auto& answer = response.service_response(0).adventures_response();
  AdventureFactoryClientIntf_t* client = mClient;
  switch (state) {
    case MetadataCreatePending:
      if (ok) {
        PublishProcessing(response);
      } else if (client) {
        client->MetadataCreateRequestComplete(mLastStatus);
      }
      break;
    case MetadataUpdatePending:
      if (ok) {
        UpdateProcessing(response);
      } else if (client) {
        client->MetadataUpdateRequestComplete(mLastStatus);
      }
      break;
    case MetadataRetrievePending:
      if (ok && mAdventure.Get() && answer.metadata_retrieve_response().metadata_size() > 0) {
        SyncAdventureWithMetadata(answer.metadata_retrieve_response().metadata(0), *mAdventure);
      }
      if (client) client->MetadataRetrieveRequestComplete(mLastStatus);
      break;
    case SearchPending:
      // mClient is read again after the delivery instead of using the copy above, because
      // SearchResultFound may have ended the session and cleared it.
      if (ok) DeliverResults(answer.search_response().metadata());
      if (mClient) mClient->SearchRequestComplete(mLastStatus);
      break;
    case FeaturedPending:
      if (ok) DeliverResults(answer.metadata_retrieve_response().metadata());
      if (mClient) mClient->SearchRequestComplete(mLastStatus);
      break;
    case CommunityDataPending:
      if (ok) CommunityDataProcessing(response);
      if (client) client->CommunityDataRetrieveRequestComplete(mLastStatus);
      break;
    case ReviewCreatePending:
      // An error code in the answer is reported as text through RequestErrorReceived in place of
      // the completion call, so the client gets one of the two.
      if (answer.metadata_review_response().has_error_code()) {
        if (client) client->RequestErrorReceived(LocalizedErrorMessage(answer.metadata_review_response().error_code()));
      } else if (client) {
        client->ReviewCreateRequestComplete(mLastStatus);
      }
      break;
    case ServerStateUpdatePending:
      if (mAdventure.Get()) {
        mAdventure->ServerState(glo::Optional_t<adv::ServerState_t>(mRequestedServerState));
      } else {
        mLastStatus = gcServiceStatusNoAdventureAnswer;
      }
      if (client) client->ServerStateUpdateRequestComplete(mLastStatus);
      break;
    case IncDownloadCountPending:
      if (ok && mAdventure.Get() && answer.has_download_count_response()) {
        mAdventure->DownloadCount(glo::Optional_t<unsigned int>(answer.download_count_response().download_count()));
      }
      if (client) client->IncDownloadCountRequestComplete(mLastStatus);
      break;
    case UserRatingPending:
      if (ok && mAdventure.Get() && answer.has_retrieve_user_rating_response()) {
        // An answer without a rating passes on an unknown value and so clears a rating the
        // adventure held before. If the answer itself is missing, the old rating stays.
        glo::Optional_t<float> rating;
        if (answer.retrieve_user_rating_response().has_rating()) rating = answer.retrieve_user_rating_response().rating();
        mAdventure->UserRating(rating);
      }
      if (client) client->UserRatingRetrieveRequestComplete(mLastStatus);
      break;
    case DisplayNameCreatePending:
      if (client) {
        client->DisplayNameCreateRequestComplete(
            ok && answer.has_set_display_name_response()
                ? gcs_adventurefactory::MapDisplayNameResult(answer.set_display_name_response().result())
                : 3);
      }
      break;
    case DisplayNameRetrievePending:
      if (client) {
        std::wstring name;
        // A failed or missing answer is reported as an empty name; the callback carries no status.
        if (ok && answer.has_get_display_name_response()) {
          name = base::string::FromUtf8(answer.get_display_name_response().displayname());
        }
        client->DisplayNameRetrieveRequestComplete(name);
      }
      break;
    case CreateRetryPending:
      if (ok) {
        CreateRetryProcessing(response);
      } else if (client) {
        client->MetadataCreateRequestComplete(mLastStatus);
      }
      break;
    case UpdateRetryPending:
      if (ok) {
        UpdateRetryProcessing(response);
      } else if (client) {
        client->MetadataUpdateRequestComplete(mLastStatus);
      }
      break;
    default:
      break;
  }
}

// The try block covers the client's callback as well as the parsing, so a standard exception
// thrown by SearchResultFound ends that result only. mClient is tested for each result because the
// callback may end the session midway.
template <class Metadatas_t>
void AdventureFactory_t::DeliverResults(Metadatas_t const& results) {
  for (auto const& metadata : results) {
    try {
      const SearchResponse_t result(metadata);
      if (mClient) mClient->SearchResultFound(result);
    } catch (std::exception const&) {
      // A result with missing data is skipped; the others are still delivered.
    }
  }
}

void AdventureFactory_t::WriteAdventureFile() {
  try {
    mAdventure->WriteAdvFile();
  } catch (std::exception const&) {
    // The adventure reports its own write failure; the request's outcome stands.
  }
}

// Handles the answer to a create. Success stores the server's id and the draft state and saves. An
// error other than a duplicate clears the server id, saves and reports the text. A duplicate, or
// an answer without a create part, falls through to a retry as an update, and the client hears
// nothing until that retry is answered.
void AdventureFactory_t::PublishProcessing(CSM::Proto::TransactionResponse const& response) {
  const auto& answer = response.service_response(0).adventures_response();
  if (!mAdventure.Get()) return;
  if (answer.has_metadata_create_response() && !answer.metadata_create_response().has_error_code()) {
    mAdventure->ServerId(answer.metadata_create_response().unique_id());
    mAdventure->ServerState(glo::Optional_t<adv::ServerState_t>(adv::gcServerStateDraft));
    WriteAdventureFile();
    if (mClient) mClient->MetadataCreateRequestComplete(mLastStatus);
    return;
  }
  if (answer.has_metadata_create_response() &&
      answer.metadata_create_response().error_code() != gcs_adventurefactory::pa::DUPLICATE_ADVENTURE_EXCEPTION) {
    mAdventure->ServerId("");
    WriteAdventureFile();
    if (mClient) mClient->RequestErrorReceived(LocalizedErrorMessage(answer.metadata_create_response().error_code()));
    return;
  }
  // The update request is built from *mAdventure, so the server id has to be in place first. It is
  // provisional: it is not saved here, and CreateRetryProcessing and FailRequest clear it again if
  // the retry fails.
  mAdventure->ServerId(mAdventure->Id());
  mState = CreateRetryPending;
  // If the update was refused before sending, no answer will come to leave the retry state, and
  // every later Start would be refused.
  if (!SendMetadataUpdate()) mState = Ready;
}

void AdventureFactory_t::CreateRetryProcessing(CSM::Proto::TransactionResponse const& response) {
  const auto& answer = response.service_response(0).adventures_response();
  if (!mAdventure.Get()) return;
  // The provisional id is taken back first and restored only in the success branch, so every
  // failure below leaves the adventure without a server id. The write at the end saves either
  // outcome.
  mAdventure->ServerId("");
  const auto& update = answer.metadata_update_response();
  if (answer.has_metadata_update_response() && update.has_error_code()) {
    if (mClient) {
      // The create said the adventure exists already and the update says its id is invalid. The
      // user asked for a create, so the first complaint is shown: duplicate, then invalid id,
      // gives the duplicate text.
      mClient->RequestErrorReceived(update.error_code() == gcs_adventurefactory::pa::INVALID_ADVENTURE_ID_EXCEPTION
                                        ? gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_DUPLICATE_ADVENTURE")
                                        : LocalizedErrorMessage(update.error_code()));
    }
  } else if (answer.has_metadata_update_response() && update.result()) {
    mAdventure->ServerId(mAdventure->Id());
    mAdventure->ServerState(glo::Optional_t<adv::ServerState_t>(adv::gcServerStateDraft));
    // Reported as a completed create, since the client never learns that an update was sent in its
    // place.
    if (mClient) mClient->MetadataCreateRequestComplete(mLastStatus);
  } else if (mClient) {
    mClient->RequestErrorReceived(gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_UNKNOWN_EXCEPTION"));
  }
  WriteAdventureFile();
}

// Handles the answer to an update, mirroring PublishProcessing. No error code and a true result
// marks the adventure as a draft and saves. An invalid id, or an answer without an update part,
// leads to a retry as a create; other error codes clear the server id, save and report.
void AdventureFactory_t::UpdateProcessing(CSM::Proto::TransactionResponse const& response) {
  const auto& answer = response.service_response(0).adventures_response();
  if (!mAdventure.Get()) return;
  const auto& update = answer.metadata_update_response();
  if (answer.has_metadata_update_response() && !update.has_error_code()) {
    if (update.result()) {
      mAdventure->ServerId(mAdventure->Id());
      mAdventure->ServerState(glo::Optional_t<adv::ServerState_t>(adv::gcServerStateDraft));
      WriteAdventureFile();
      if (mClient) mClient->MetadataUpdateRequestComplete(mLastStatus);
    } else if (mClient) {
      // A false result without an error code leaves the server id and the file as they were,
      // unlike the error branch below.
      mClient->RequestErrorReceived(gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_UNKNOWN_EXCEPTION"));
    }
    return;
  }
  if (answer.has_metadata_update_response() &&
      update.error_code() != gcs_adventurefactory::pa::INVALID_ADVENTURE_ID_EXCEPTION) {
    mAdventure->ServerId("");
    WriteAdventureFile();
    if (mClient) mClient->RequestErrorReceived(LocalizedErrorMessage(update.error_code()));
    return;
  }
  // The id the server did not accept is dropped before the create is built. If the create
  // succeeds, UpdateRetryProcessing stores the id that the server returns.
  mAdventure->ServerId("");
  mState = UpdateRetryPending;
  if (!SendMetadataCreate()) mState = Ready;
}

void AdventureFactory_t::UpdateRetryProcessing(CSM::Proto::TransactionResponse const& response) {
  const auto& answer = response.service_response(0).adventures_response();
  if (!mAdventure.Get()) return;
  // The server id stays empty unless the create succeeded, and the write at the end saves that
  // too.
  mAdventure->ServerId("");
  const auto& create = answer.metadata_create_response();
  if (!answer.has_metadata_create_response()) {
    if (mClient) mClient->RequestErrorReceived(gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_UNKNOWN_EXCEPTION"));
  } else if (create.has_error_code()) {
    if (mClient) {
      // The reverse of the swap in CreateRetryProcessing: an update that met an invalid id and
      // then a duplicate is shown as an invalid id, the error of the request the client made.
      mClient->RequestErrorReceived(create.error_code() == gcs_adventurefactory::pa::DUPLICATE_ADVENTURE_EXCEPTION
                                        ? gcs_adventurefactory::Text(L"IDS_GCS_ADVENTURE_ERROR_INVALID_ADVENTURE_ID")
                                        : LocalizedErrorMessage(create.error_code()));
    }
  } else {
    mAdventure->ServerId(create.unique_id());
    mAdventure->ServerState(glo::Optional_t<adv::ServerState_t>(adv::gcServerStateDraft));
    if (mClient) mClient->MetadataUpdateRequestComplete(mLastStatus);
  }
  WriteAdventureFile();
}

// Copies the first metadata entry into mAdventure. Most absent fields leave the old value alone,
// but the comments are replaced as a whole, even by an empty list, and the server state is
// overwritten whenever mod_metadata is present.
void AdventureFactory_t::CommunityDataProcessing(CSM::Proto::TransactionResponse const& response) {
  const auto& answer = response.service_response(0).adventures_response();
  if (!mAdventure.Get() || answer.metadata_retrieve_response().metadata_size() == 0) return;
  const auto& metadata = answer.metadata_retrieve_response().metadata(0);
  adv::Adventure_t& adventure = *mAdventure;
  if (metadata.has_mod_metadata()) {
    const auto& mod = metadata.mod_metadata();
    // Stays unknown for a state not listed below, and the setter after the switch then replaces
    // the state known before. The listed ones map to 1 for ACTIVE, 2 for ARCHIVED and 0 for DRAFT.
    glo::Optional_t<adv::ServerState_t> state;
    switch (mod.state()) {
      case gcs_adventurefactory::pa::ACTIVE:
        state = 1;
        break;
      case gcs_adventurefactory::pa::ARCHIVED:
        state = 2;
        break;
      case gcs_adventurefactory::pa::DRAFT:
        state = 0;
        break;
      default:
        break;
    }
    adventure.ServerState(state);
    if (mod.has_owner()) adventure.AuthorId(base::string::FromUtf8(mod.owner()));
  }
  if (metadata.has_web_preview_url()) adventure.WebPreviewUrl(base::string::FromUtf8(metadata.web_preview_url()));
  if (metadata.has_rating()) adventure.OverallRating(glo::Optional_t<float>(metadata.rating()));
  if (metadata.has_rating_count()) adventure.RatingsCount(metadata.rating_count());
  if (metadata.has_display_name()) adventure.AuthorDisplayName(base::string::FromUtf8(metadata.display_name()));
  std::vector<adv::Comment_t> comments;
  for (const auto& review : metadata.reviews()) {
    // A review with neither a short nor a long text gives no comment.
    if (review.text_short().empty() && review.text_long().empty()) continue;
    glo::Optional_t<glo::Time_t> stamp;
    if (review.has_timestamp_ms_epoch()) {
      // Milliseconds become whole seconds by integer division before the conversion to double:
      // 1631065600999 gives 1631065600. A review without a timestamp keeps an unknown time.
      stamp = glo::Time_t(static_cast<double>(review.timestamp_ms_epoch() / 1000));
    }
    comments.emplace_back(base::string::FromUtf8(review.reviewer()), stamp, base::string::FromUtf8(review.text_short()),
                          base::string::FromUtf8(review.text_long()), base::string::FromUtf8(review.url()));
  }
  adventure.Comments(comments);
  if (metadata.has_attribution()) {
    if (metadata.attribution().has_icon_url()) {
      adventure.BrandedIconUrl(base::string::FromUtf8(metadata.attribution().icon_url()));
    }
    if (metadata.attribution().has_url()) adventure.BrandedLinkUrl(base::string::FromUtf8(metadata.attribution().url()));
  }
  // No file is written here, unlike in the create and update steps; the adventure is only marked
  // as changed.
  adventure.Dirty(true);
}

// ---- Failures ---------------------------------------------------------------------------

void AdventureFactory_t::FailRequest(ServiceStatus_t status) {
  // Callers pass on the service status even if the answer lacked its adventures part, so an OK is
  // replaced here and a failed request is not reported as a success.
  mLastStatus = status == gcServiceStatusOk ? gcServiceStatusNoAdventureAnswer : status;
  const State_t state = mState;
  // Set before the callbacks, so the client may start another request from inside them.
  mState = Ready;
  if (!mClient) {
    // A retry that failed must give up its server id even if no client is left to tell.
    if ((state == CreateRetryPending || state == UpdateRetryPending) && mAdventure.Get()) mAdventure->ServerId("");
    return;
  }
  switch (state) {
    case MetadataCreatePending:
      mClient->MetadataCreateRequestComplete(mLastStatus);
      break;
    case MetadataUpdatePending:
      mClient->MetadataUpdateRequestComplete(mLastStatus);
      break;
    case MetadataRetrievePending:
      mClient->MetadataRetrieveRequestComplete(mLastStatus);
      break;
    case SearchPending:
    case FeaturedPending:
      mClient->SearchRequestComplete(mLastStatus);
      break;
    case CommunityDataPending:
      mClient->CommunityDataRetrieveRequestComplete(mLastStatus);
      break;
    case ReviewCreatePending:
      mClient->ReviewCreateRequestComplete(mLastStatus);
      break;
    case ServerStateUpdatePending:
      mClient->ServerStateUpdateRequestComplete(mLastStatus);
      break;
    case IncDownloadCountPending:
      mClient->IncDownloadCountRequestComplete(mLastStatus);
      break;
    case UserRatingPending:
      mClient->UserRatingRetrieveRequestComplete(mLastStatus);
      break;
    case DisplayNameCreatePending:
      mClient->DisplayNameCreateRequestComplete(3);
      break;
    case DisplayNameRetrievePending:
      mClient->DisplayNameRetrieveRequestComplete(std::wstring());
      break;
    // A failed retry is reported as the request the client started: a create for
    // CreateRetryPending and an update for UpdateRetryPending.
    case CreateRetryPending:
      if (mAdventure.Get()) mAdventure->ServerId("");
      mClient->MetadataCreateRequestComplete(mLastStatus);
      break;
    case UpdateRetryPending:
      if (mAdventure.Get()) mAdventure->ServerId("");
      mClient->MetadataUpdateRequestComplete(mLastStatus);
      break;
    default:
      break;
  }
}

void AdventureFactory_t::AuthenticationFailed() {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  // The client gets two calls if a request was pending: this one about the session, then the
  // completion of that request from FailRequest. ConnectionFailed works the same way.
  if (mClient) mClient->AuthenticationFailed();
  FailRequest(gcServiceStatusAuthenticationFailed);
}

void AdventureFactory_t::ConnectionFailed() {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  if (mClient) mClient->ConnectionFailed();
  FailRequest(gcServiceStatusConnectionFailed);
}

void AdventureFactory_t::ConnectionTimedOut() {
  // With a cancel pending, a timeout counts as the end of the cancelled request: the state does go
  // back to Ready and the client hears RequestCancelled, not ConnectionTimedOut.
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  // The state stays: the client starts a new session (or ends this one) before it sends again.
  if (mClient) mClient->ConnectionTimedOut();
}

// The end of every cancel, reached when the session next reports an answer or a failure. State and
// flag are reset before the callback so that the client can start a new request from inside it;
// the cancelled request's own completion call is not made.
void AdventureFactory_t::RequestCancelled() {
  mState = Ready;
  mCancelPending = false;
  if (mClient) mClient->RequestCancelled();
}

}  // namespace gcs
