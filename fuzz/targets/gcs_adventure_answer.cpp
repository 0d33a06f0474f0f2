// An answer of the adventure service, handed to the adventure client in the state of one of
// its request kinds with an adventure held (first byte: the kind, bits 0-3, 0 to 11 in the
// order publish, update, refresh, search, featured, community data, review, server state,
// download count, user rating, display-name create, display-name read; bit 4 marks the
// transfer failed). The requests are posted to a loopback address on which nothing is ever
// run; the answer is parsed partially as the session parses it. Nothing escapes, and the
// request ends in exactly one report to the client (a publish or update retried by the
// answer ends with the retry, which gets an empty answer).
#include <cstddef>
#include <cstdint>
#include <string>

#include "ADV_Adventure.h"
#include "ADV_Utilities.h"
#include "GCS_AdventureFactory.h"
#include "GCS_AdventureRequests.h"
#include "GCS_ServerSession.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "TLX_FuzzSupport.h"
#include "transaction.pb.h"

namespace gcs_adventure_answer {

constexpr unsigned cKinds = 12;

class Client_t : public gcs::AdventureFactoryClientIntf_t {
 public:
  void MetadataCreateRequestComplete(gcs::ServiceStatus_t) override { ++reports; }
  void MetadataUpdateRequestComplete(gcs::ServiceStatus_t) override { ++reports; }
  void MetadataRetrieveRequestComplete(gcs::ServiceStatus_t) override { ++reports; }
  void SearchRequestComplete(gcs::ServiceStatus_t) override { ++reports; }
  void CommunityDataRetrieveRequestComplete(gcs::ServiceStatus_t) override { ++reports; }
  void ReviewCreateRequestComplete(gcs::ServiceStatus_t) override { ++reports; }
  void ServerStateUpdateRequestComplete(gcs::ServiceStatus_t) override { ++reports; }
  void IncDownloadCountRequestComplete(gcs::ServiceStatus_t) override { ++reports; }
  void UserRatingRetrieveRequestComplete(gcs::ServiceStatus_t) override { ++reports; }
  void DisplayNameCreateRequestComplete(gcs::DisplayNameStatus_t status) override {
    ++reports;
    tlx::fuzz::Check(status <= 3, "a display-name status from 0 to 3");
  }
  void DisplayNameRetrieveRequestComplete(std::wstring const&) override { ++reports; }
  void RequestErrorReceived(std::wstring const& text) override {
    ++reports;
    tlx::fuzz::Check(!text.empty(), "an error has a text");
  }
  int reports = 0;
};

glo::SmartPtr_t<adv::Adventure_t> MakeAdventure() {
  static bool installed = [] {
    adv::InstallCurrentVersionPathProvider([] { return std::wstring(L"/nonexistent-gcs-adventure-fuzz"); });
    return true;
  }();
  (void)installed;
  gdb::Track_t track;
  for (int i = 0; i < 3; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(1000 * i, 2000 * i);
    track.push_back(point);
  }
  glo::SmartPtr_t<adv::Adventure_t> adventure(
      new adv::Adventure_t(gdb::TrackId_t(gdb::Name_t(L"Main"), gdb::TrackType_t::Type_t(0)), track, L"", "FUZZ"));
  adventure->AuthorId(L"ALICE");
  adventure->ServerId("SRV-1");
  return adventure;
}

bool Start(gcs::AdventureFactory_t& factory, unsigned kind, glo::SmartPtr_t<adv::Adventure_t> const& adventure) {
  switch (kind) {
    case 0:
      return factory.StartRequestMetadataCreate(adventure);
    case 1:
      return factory.StartRequestMetadataUpdate(adventure);
    case 2:
      return factory.StartRequestMetadataRetrieve(adventure);
    case 3:
      return factory.StartRequestSearch(gcs::SearchRequest_t(L"lake", L"", geo::Box_t(), {}, {}, {}, {}, {}, {},
                                                             gcs::OrderByMetadata_t::Rating, 15, 15));
    case 4:
      return factory.StartRequestFeatured(gcs::MetadataRetrieveRequest_t());
    case 5:
      return factory.StartRequestCommunityDataRetrieve(adventure);
    case 6:
      adventure->AuthorId(L"BOB");
      return factory.StartRequestReviewCreate(
          adventure, glo::Optional_t<adv::Comment_t>(adv::Comment_t(L"", {}, L"T", L"Nice", L"")),
          glo::Optional_t<float>(4.0f));
    case 7:
      return factory.StartRequestServerStateUpdate(adventure, 1);
    case 8:
      return factory.StartRequestIncDownloadCount(adventure);
    case 9:
      return factory.StartRequestUserRatingRetrieve(adventure);
    case 10:
      return factory.StartRequestDisplayNameCreate(L"Ally");
    default:
      return factory.StartRequestDisplayNameRetrieve();
  }
}

}  // namespace gcs_adventure_answer

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  const unsigned kind = (input.options & 15u) % gcs_adventure_answer::cKinds;
  const bool ok = (input.options & 16u) == 0;
  gcs_adventure_answer::Client_t client;
  gcs::AdventureFactory_t factory(L"https://127.0.0.1:9/adventures", L"https://127.0.0.1:9/search");
  factory.StartSession(&client,
                       glo::Optional_t<gcs::Credentials_t>(gcs::Credentials_t{L"ALICE", L"pw", L"TOK", L"TP", L"Ally"}));
  const glo::SmartPtr_t<adv::Adventure_t> adventure = gcs_adventure_answer::MakeAdventure();
  tlx::fuzz::Check(gcs_adventure_answer::Start(factory, kind, adventure), "the request starts");

  CSM::Proto::TransactionResponse response;
  gcs::ParseTransactionResponse(std::string(reinterpret_cast<char const*>(input.data), input.size), response);
  factory.ResponseReceived(ok, response, 0, 0);
  if (factory.State() == gcs::AdventureFactory_t::CreateRetryPending ||
      factory.State() == gcs::AdventureFactory_t::UpdateRetryPending) {
    tlx::fuzz::Check(client.reports == 0, "a retry reports nothing yet");
    factory.ResponseReceived(false, CSM::Proto::TransactionResponse(), 3, 2);
  }
  tlx::fuzz::Check(client.reports == 1, "exactly one report");
  tlx::fuzz::Check(factory.State() == gcs::AdventureFactory_t::Ready, "ready for the next request");
  return 0;
}
