// An answer body of the connected-services back end, read as the server session and the
// adventure client read it (first byte: bit 0 names the body "gzip", bit 1 "GZIP", which is
// not unpacked; bit 2 marks an HTTP status other than 200; bit 3 puts the session in its
// authorise state). The body is decoded (at most 64 MiB expanded), parsed partially, put
// through the authorise test, and every adventure of the first service response becomes a
// search result and is applied to an adventure. Nothing escapes but gcs::BadMetaData_t.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_AdventureSummary.h"
#include "ADV_Utilities.h"
#include "GCS_AdventureRequests.h"
#include "GCS_ServerSession.h"
#include "GCS_Utilities.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "TLX_FuzzSupport.h"
#include "adventure.pb.h"
#include "transaction.pb.h"

namespace gcs_transaction_answer {

// The most results of one answer that are read (a real answer holds a page of them).
constexpr int cMostResults = 64;

adv::Adventure_t& Adventure() {
  static adv::Adventure_t* adventure = [] {
    const std::wstring folder = L"/nonexistent-gcs-fuzz";  // nothing is written
    adv::InstallCurrentVersionPathProvider([folder] { return folder; });
    gdb::Track_t track;
    for (int i = 0; i < 3; ++i) {
      gdb::Trackpoint_t point;
      point.Position = geo::Position_t(1000 * i, 2000 * i);
      track.push_back(point);
    }
    auto* made =
        new adv::Adventure_t(gdb::TrackId_t(gdb::Name_t(L"Main"), gdb::TrackType_t::Type_t(0)), track, L"", "FUZZ");
    made->AddRef();
    return made;
  }();
  return *adventure;
}

void ReadResults(google::protobuf::RepeatedPtrField<CSM::Proto::Adventures::Metadata> const& results) {
  int count = 0;
  for (CSM::Proto::Adventures::Metadata const& metadata : results) {
    if (++count > cMostResults) break;
    try {
      const gcs::SearchResponse_t result(metadata);
      adv::AdventureSummary_t const& summary = *result.AdventureSummary();
      tlx::fuzz::Check(summary.ServerId() == metadata.unique_id(), "the result keeps the server id");
      tlx::fuzz::Check(summary.BoundingBox().North() >= summary.BoundingBox().South(), "north above south");
    } catch (gcs::BadMetaData_t const&) {
    }
    gcs::SyncAdventureWithMetadata(metadata, Adventure());
    tlx::fuzz::Check(Adventure().JournalingEnabled() && Adventure().IsUndoEmpty(), "no undo step recorded");
  }
}

}  // namespace gcs_transaction_answer

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  std::map<std::wstring, std::wstring> headers;
  if (input.options & 1) headers[L"CONTENT-ENCODING"] = L"gzip";
  if (input.options & 2) headers[L"CONTENT-ENCODING"] = L"GZIP";
  const std::vector<unsigned char> received(input.data, input.data + input.size);
  bool ok = (input.options & 4) == 0;
  std::string body;
  if (ok) ok = gcs::UnencodeResponse(headers, received, body);
  tlx::fuzz::Check(body.size() <= gcs::gcMaxDecodedAnswerBytes, "decoded answers are bounded");
  if (!(input.options & 1) && ok) tlx::fuzz::Check(body.size() == received.size(), "unpacked only for gzip");

  CSM::Proto::TransactionResponse response;
  const bool parsed = gcs::ParseTransactionResponse(body, response);
  if (body.empty()) tlx::fuzz::Check(parsed, "an empty answer parses");

  if (input.options & 8) {
    const glo::Optional_t<std::string> key = gcs::AuthorizedSessionKey(ok, response);
    tlx::fuzz::Check(!key.IsKnown() || (ok && response.service_response_size() > 0), "a key only from an answer");
    return 0;
  }
  gcs_transaction_answer::Adventure().ClearUndoJournal();
  if (response.service_response_size() == 0) return 0;
  const auto& service = response.service_response(0);
  if (!service.has_adventures_response()) return 0;
  const auto& adventures = service.adventures_response();
  gcs_transaction_answer::ReadResults(adventures.search_response().metadata());
  gcs_transaction_answer::ReadResults(adventures.metadata_retrieve_response().metadata());
  return 0;
}
