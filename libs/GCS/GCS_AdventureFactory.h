// The client of the adventure service: for one client object at a time it opens a session
// (anonymous for searching, signed in with the account's token credentials for anything
// that changes data), runs one request at a time, applies each answer to the adventure
// concerned and reports through the client interface. A publish rejected as a duplicate
// is retried as an update, and an update of an adventure the server does not know as a
// publish. Main thread only: the session reports on the main run loop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ADV_AdventureMetadata.h"
#include "GCS_Credentials.h"
#include "GCS_ServerSession.h"
#include "GLO_Optional.h"
#include "GLO_AutoPtr.h"
#include "GLO_SmartPtr.h"
#include "NETWORK_ThreadedBinaryDownloader.h"

namespace adv {
class Adventure_t;
class AdventureSummary_t;
}
namespace thr {
class DummyProgressReporter_t;
}

namespace gcs {

class SearchRequest_t;
class SearchResponse_t;
class MetadataRetrieveRequest_t;

// The protocol's service status numbers (0 OK to 11), and the client's own: 1 after a
// connection failure, 7 for an OK answer without an adventure answer, 8 after a failed
// authentication, 20 for an answer without any service response (also every HTTP failure).
using ServiceStatus_t = std::uint32_t;
inline constexpr ServiceStatus_t gcServiceStatusOk = 0;
inline constexpr ServiceStatus_t gcServiceStatusConnectionFailed = 1;
inline constexpr ServiceStatus_t gcServiceStatusNoAdventureAnswer = 7;
inline constexpr ServiceStatus_t gcServiceStatusAuthenticationFailed = 8;
inline constexpr ServiceStatus_t gcServiceStatusNoResponse = 20;

// 0 created, 1 the name is invalid, 2 the name is taken, 3 any other outcome.
using DisplayNameStatus_t = std::uint32_t;

class AdventureFactoryClientIntf_t {
 public:
  virtual ~AdventureFactoryClientIntf_t();
  virtual void MetadataCreateRequestComplete(ServiceStatus_t) {}
  virtual void MetadataUpdateRequestComplete(ServiceStatus_t) {}
  virtual void MetadataRetrieveRequestComplete(ServiceStatus_t) {}
  virtual void SearchRequestComplete(ServiceStatus_t) {}
  // Once per usable result, before SearchRequestComplete.
  virtual void SearchResultFound(SearchResponse_t const&) {}
  // A preview track arrived for the summary of this server id.
  virtual void AdventureOutlineDownloaded(std::string const&) {}
  virtual void CommunityDataRetrieveRequestComplete(ServiceStatus_t) {}
  virtual void ReviewCreateRequestComplete(ServiceStatus_t) {}
  virtual void ServerStateUpdateRequestComplete(ServiceStatus_t) {}
  virtual void IncDownloadCountRequestComplete(ServiceStatus_t) {}
  virtual void UserRatingRetrieveRequestComplete(ServiceStatus_t) {}
  virtual void DisplayNameCreateRequestComplete(DisplayNameStatus_t) {}
  // Empty text when there is no display name or the read failed.
  virtual void DisplayNameRetrieveRequestComplete(std::wstring const&) {}
  // The service answered with an error; the text is localised.
  virtual void RequestErrorReceived(std::wstring const&) {}
  virtual void AuthenticationFailed() {}
  virtual void ConnectionFailed() {}
  virtual void ConnectionTimedOut() {}
  virtual void RequestCancelled() {}
};

class AdventureFactory_t : public ServerSessionClientIntf_t, public net::DownloadObserver_t {
 public:
  enum State_t : std::uint32_t {
    NoSession = 0,
    Ready = 2,
    MetadataCreatePending = 3,
    MetadataUpdatePending = 4,
    MetadataRetrievePending = 5,
    SearchPending = 7,
    FeaturedPending = 8,
    CommunityDataPending = 9,
    ReviewCreatePending = 10,
    ServerStateUpdatePending = 11,
    IncDownloadCountPending = 12,
    UserRatingPending = 13,
    DisplayNameCreatePending = 14,
    DisplayNameRetrievePending = 15,
    CreateRetryPending = 16,
    UpdateRetryPending = 17,
  };

  // On the service addresses of the settings (AdventuresURL, AdventuresSearchURL).
  AdventureFactory_t();
  // On the given signed-in and search addresses.
  AdventureFactory_t(std::wstring const& adventuresUrl, std::wstring const& searchUrl);
  ~AdventureFactory_t() override;
  AdventureFactory_t(AdventureFactory_t const&) = delete;
  AdventureFactory_t& operator=(AdventureFactory_t const&) = delete;

  // Ends the session, then opens one for the client: signed in with the credentials'
  // token user name and password on the adventure address, or anonymous on the search
  // address. Nothing is sent.
  void StartSession(AdventureFactoryClientIntf_t* client, glo::Optional_t<Credentials_t> const& credentials);
  void EndSession();
  // The account user name of a signed-in session.
  glo::Optional_t<std::wstring> Username() const;

  // Each start returns true when the request was sent; each cancel true when it
  // cancelled that kind's request (the client hears RequestCancelled before it returns).
  bool StartRequestMetadataCreate(glo::SmartPtr_t<adv::Adventure_t> const& adventure);
  bool StartRequestMetadataUpdate(glo::SmartPtr_t<adv::Adventure_t> const& adventure);
  bool StartRequestMetadataRetrieve(glo::SmartPtr_t<adv::Adventure_t> const& adventure);
  bool StartRequestSearch(SearchRequest_t const& search);
  bool StartRequestFeatured(MetadataRetrieveRequest_t const& featured);
  bool StartRequestCommunityDataRetrieve(glo::SmartPtr_t<adv::Adventure_t> const& adventure);
  bool StartRequestReviewCreate(glo::SmartPtr_t<adv::Adventure_t> const& adventure,
                                glo::Optional_t<adv::Comment_t> const& comment, glo::Optional_t<float> const& rating);
  bool StartRequestServerStateUpdate(glo::SmartPtr_t<adv::Adventure_t> const& adventure,
                                     adv::ServerState_t const& state);
  bool StartRequestIncDownloadCount(glo::SmartPtr_t<adv::Adventure_t> const& adventure);
  bool StartRequestUserRatingRetrieve(glo::SmartPtr_t<adv::Adventure_t> const& adventure);
  bool StartRequestDisplayNameCreate(std::wstring const& displayName);
  bool StartRequestDisplayNameRetrieve();

  bool CancelRequestMetadataCreate();
  bool CancelRequestMetadataUpdate();
  bool CancelRequestMetadataRetrieve();
  bool CancelRequestSearch();
  bool CancelRequestFeatured();
  bool CancelRequestCommunityDataRetrieve();
  bool CancelRequestReviewCreate();
  bool CancelRequestServerStateUpdate();
  bool CancelRequestIncDownloadCount();
  bool CancelRequestUserRatingRetrieve();
  bool CancelRequestDisplayNameCreate();
  bool CancelRequestDisplayNameRetrieve();

  // Queues the download of a search result's preview track into its cache file, in the
  // background; the client hears AdventureOutlineDownloaded with the server id when it
  // arrived. Works in any state; true.
  bool StartAdventureOutlineDownload(glo::SmartPtr_t<adv::AdventureSummary_t> const& summary);

  // The localised text of an adventure service error code.
  static std::wstring LocalizedErrorMessage(int code);

  State_t State() const { return mState; }
  ServiceStatus_t LastStatus() const { return mLastStatus; }
  // The session's connection (its trusted certificates, for a private service's own authority).
  net::HttpConnection_t& Connection() { return mSession.Connection(); }

  // ---- ServerSessionClientIntf_t ----
  void SessionStarted(bool started, TransactionStatus_t transactionStatus, ActivityStatus_t activityStatus) override;
  void ResponseReceived(bool ok, CSM::Proto::TransactionResponse const& response,
                        TransactionStatus_t transactionStatus, ActivityStatus_t activityStatus) override;
  void AuthenticationFailed() override;
  void ConnectionFailed() override;
  void ConnectionTimedOut() override;
  void RequestCancelled() override;

  // ---- net::DownloadObserver_t (on this object's thread) ----
  void FinishedDownload(net::Download_t const& download) override;
  void FinishedDownloadWithError(net::Download_t const& download, unsigned int status) override;
  void StartedDownload(net::Download_t const& download) override;
  void CancelledDownloads(std::vector<net::Download_t> const& downloads) override;

 private:
  struct DownloadLess_t {
    bool operator()(net::Download_t const& a, net::Download_t const& b) const { return a.LessThan(b); }
  };

  // The common start: false unless Ready with no cancel pending; then the state and the
  // send step of the kind.
  bool Start(State_t state, bool (AdventureFactory_t::*send)());
  bool Cancel(State_t state);
  bool Post(CSM::Proto::TransactionRequest request);
  bool SendMetadataCreate();
  bool SendMetadataUpdate();
  bool SendMetadataRetrieve();
  bool SendCommunityDataRetrieve();
  bool SendReviewCreate();
  bool SendServerStateUpdate();
  bool SendIncDownloadCount();
  bool SendUserRatingRetrieve();
  bool SendDisplayNameCreate();
  bool SendDisplayNameRetrieve();
  bool SendPrepared();
  bool UserIsAuthor() const;

  void FailRequest(ServiceStatus_t status);
  void HandleAnswer(State_t state, bool ok, CSM::Proto::TransactionResponse const& response);
  void PublishProcessing(CSM::Proto::TransactionResponse const& response);
  void CreateRetryProcessing(CSM::Proto::TransactionResponse const& response);
  void UpdateProcessing(CSM::Proto::TransactionResponse const& response);
  void UpdateRetryProcessing(CSM::Proto::TransactionResponse const& response);
  void CommunityDataProcessing(CSM::Proto::TransactionResponse const& response);
  template <class Metadatas_t>
  void DeliverResults(Metadatas_t const& results);
  void WriteAdventureFile();

  AdventureFactoryClientIntf_t* mClient = nullptr;
  std::wstring mAdventuresUrl;
  std::wstring mSearchUrl;
  ServerSession_t mSession;
  State_t mState = NoSession;
  bool mCancelPending = false;
  ServiceStatus_t mLastStatus = gcServiceStatusNoResponse;
  glo::SmartPtr_t<adv::Adventure_t> mAdventure;
  adv::ServerState_t mRequestedServerState = adv::gcServerStateDraft;
  glo::Optional_t<Credentials_t> mCredentials;
  // The message a search or a featured list start hands to its send step.
  std::unique_ptr<CSM::Proto::TransactionRequest> mPrepared;
  // A review's arguments for its send step.
  glo::Optional_t<adv::Comment_t> mComment;
  glo::Optional_t<float> mRating;
  std::wstring mDisplayName;
  glo::AutoPtr<net::ThreadedBinaryDownloader_t> mDownloader;
  std::map<net::Download_t, glo::SmartPtr_t<adv::AdventureSummary_t>, DownloadLess_t> mOutlineDownloads;
  glo::SmartPtr_t<thr::DummyProgressReporter_t> mProgress;
};

}  // namespace gcs
