// The adventure service client against a loopback HTTPS adventure service: requests read
// back with `protoc --decode_raw`, answers built with `protoc --encode`.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_AdventureSummary.h"
#include "ADV_Constants.h"
#include "ADV_Utilities.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "GCS_AdventureFactory.h"
#include "GCS_AdventureRequests.h"
#include "GCS_AnswerTexts.h"
#include "GCS_ProtocTools.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_RecordFile.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "NET_ServerSession.h"
#include "TLX_HttpsServer.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace gcs::factorytest {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;

// An answer of the adventure service: one service response around `adventure` (the text of
// an AdventureResponse); `status` is the service status.
std::string Answer(std::string const& adventure, std::string const& status = "OK") {
  return protoc::Encode("service_response { service_status: " + status + " adventures_response { " + adventure + " } }");
}

class Client_t : public AdventureFactoryClientIntf_t {
 public:
  void MetadataCreateRequestComplete(ServiceStatus_t s) override { Add("create " + std::to_string(s)); }
  void MetadataUpdateRequestComplete(ServiceStatus_t s) override { Add("update " + std::to_string(s)); }
  void MetadataRetrieveRequestComplete(ServiceStatus_t s) override { Add("retrieve " + std::to_string(s)); }
  void SearchRequestComplete(ServiceStatus_t s) override { Add("search " + std::to_string(s)); }
  void SearchResultFound(SearchResponse_t const&) override { Add("result"); }
  void CommunityDataRetrieveRequestComplete(ServiceStatus_t s) override { Add("community " + std::to_string(s)); }
  void ReviewCreateRequestComplete(ServiceStatus_t s) override { Add("review " + std::to_string(s)); }
  void ServerStateUpdateRequestComplete(ServiceStatus_t s) override { Add("state " + std::to_string(s)); }
  void UserRatingRetrieveRequestComplete(ServiceStatus_t s) override { Add("rating " + std::to_string(s)); }
  void DisplayNameCreateRequestComplete(DisplayNameStatus_t s) override { Add("name created " + std::to_string(s)); }
  void DisplayNameRetrieveRequestComplete(std::wstring const& name) override {
    Add("name \"" + base::string::ToUtf8(name) + "\"");
  }
  void RequestErrorReceived(std::wstring const& text) override { Add("error " + base::string::ToUtf8(text)); }
  void AuthenticationFailed() override { Add("authentication"); }
  void ConnectionFailed() override { Add("failed"); }
  void ConnectionTimedOut() override { Add("timed out"); }
  void RequestCancelled() override { Add("cancelled"); }
  void AdventureOutlineDownloaded(std::string const& id) override { Add("outline " + id); }

  void Add(std::string const& event) { events.push_back(event); }
  bool WaitFor(size_t count) {
    return fnd::RunLoop_t::Current().RunUntil([&] { return events.size() >= count; },
                                               fnd::RunLoopClock_t::now() + std::chrono::seconds(20));
  }
  std::vector<std::string> events;
};

class GcsAdventureFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring data = mFolder.PathOf("data");
    adv::InstallCurrentVersionPathProvider([data] { return data; });
    gdb::Track_t track;
    for (int i = 0; i < 5; ++i) {
      gdb::Trackpoint_t point;
      point.Position = geo::Position_t(536870912 + i * 1000, 134217728 + i * 500);
      track.push_back(point);
    }
    mAdventure = new adv::Adventure_t(gdb::TrackId_t(gdb::Name_t(L"Main"), gdb::TrackType_t::Type_t(0)), track, L"", "");
    mAdventure->AuthorId(L"ALICE");
    mServer = std::make_unique<tlx::test::HttpsServer_t>(mFolder.Path().string(), [this](HttpRequest_t const&) {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mAnswers.empty()) return HttpReply_t(200, "");
      HttpReply_t reply = mAnswers.front();
      mAnswers.pop_front();
      return reply;
    });
    mFactory = std::make_unique<AdventureFactory_t>(base::string::FromUtf8(mServer->Url("/adventures")),
                                                    base::string::FromUtf8(mServer->Url("/search")));
    mFactory->Connection().SetTrustedCertificates(mServer->CertificateFile());
    SignIn();
  }
  void TearDown() override {
    mFactory.reset();
    mAdventure = nullptr;
    adv::InstallCurrentVersionPathProvider(nullptr);
  }

  void SignIn() {
    Credentials_t alice{L"ALICE", L"pa55word", L"TOKUSER", L"tokpass1", L"Ally"};
    mFactory->StartSession(&mClient, glo::Optional_t<Credentials_t>(alice));
  }
  void Queue(HttpReply_t const& reply) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers.push_back(reply);
  }
  std::string Body(size_t index) const {
    const auto requests = mServer->Requests();
    return index < requests.size() ? protoc::DecodeRaw(requests[index].body) : std::string();
  }
  size_t RequestCount() const { return mServer->Requests().size(); }
  static std::string Text(wchar_t const* key) { return base::string::ToUtf8(win::ResourceString(L"gcs", key)); }

  tlx::test::TempFolder_t mFolder{"gcs_factory_"};
  glo::SmartPtr_t<adv::Adventure_t> mAdventure;
  std::mutex mMutex;
  std::deque<HttpReply_t> mAnswers;
  std::unique_ptr<tlx::test::HttpsServer_t> mServer;
  Client_t mClient;
  std::unique_ptr<AdventureFactory_t> mFactory;
};

SearchRequest_t Search() {
  return SearchRequest_t(L"lake", L"", geo::Box_t(), glo::Optional_t<PointRadius_t>(), {}, {}, {},
                         glo::Optional_t<RatingSearch_t>(), {}, OrderByMetadata_t::Rating, 15, 15);
}

TEST_F(GcsAdventureFactory, OneRequestAtATimeOnASignedInSession) {
  Queue(HttpReply_t(200, Answer("metadata_create_response { unique_id: \"SRV-1\" }")));
  ASSERT_TRUE(mFactory->StartRequestMetadataCreate(mAdventure));
  EXPECT_FALSE(mFactory->StartRequestSearch(Search()));
  ASSERT_TRUE(mClient.WaitFor(1));
  EXPECT_EQ(mClient.events, std::vector<std::string>{"create 0"});
  EXPECT_EQ(mAdventure->ServerId(), "SRV-1");
  EXPECT_TRUE(std::filesystem::exists(mAdventure->AdvFilePath()));
  EXPECT_EQ(mServer->Requests().at(0).headers.at("authorization"), "Basic VE9LVVNFUjp0b2twYXNzMQ==");
  EXPECT_EQ(mServer->Requests().at(0).target, "/adventures");

  // One complete result and one without its id: the second is skipped.
  Queue(HttpReply_t(200, protoc::Encode(answers::kSearchWithIncompleteEntry)));
  EXPECT_TRUE(mFactory->StartRequestSearch(Search()));
  ASSERT_TRUE(mClient.WaitFor(3)) << ::testing::PrintToString(mClient.events);
  EXPECT_EQ(mClient.events, (std::vector<std::string>{"create 0", "result", "search 0"}));

  // An anonymous session goes to the search address, without credentials.
  mFactory->StartSession(&mClient, glo::Optional_t<Credentials_t>());
  EXPECT_TRUE(mFactory->StartRequestDisplayNameRetrieve());
  ASSERT_TRUE(mClient.WaitFor(4));
  EXPECT_EQ(mServer->Requests().at(2).target, "/search");
  EXPECT_EQ(mServer->Requests().at(2).headers.count("authorization"), 0u);
  // Publishing needs a user name.
  EXPECT_FALSE(mFactory->StartRequestMetadataCreate(mAdventure));
  EXPECT_EQ(mFactory->State(), AdventureFactory_t::Ready);
}

TEST_F(GcsAdventureFactory, ADuplicatePublishIsRetriedAsAnUpdate) {
  Queue(HttpReply_t(200, Answer("metadata_create_response { error_code: DUPLICATE_ADVENTURE_EXCEPTION }")));
  Queue(HttpReply_t(200, Answer("metadata_update_response { result: false error_code: INVALID_ADVENTURE_ID_EXCEPTION }")));
  ASSERT_TRUE(mFactory->StartRequestMetadataCreate(mAdventure));
  ASSERT_TRUE(mClient.WaitFor(1));
  EXPECT_EQ(mClient.events, std::vector<std::string>{"error " + Text(L"IDS_GCS_ADVENTURE_ERROR_DUPLICATE_ADVENTURE")});
  ASSERT_EQ(RequestCount(), 2u);
  const std::string update = Body(1);
  EXPECT_TRUE(protoc::HasLine(update, "    2 {")) << update;  // metadata_update_request
  EXPECT_TRUE(protoc::HasLine(update, "      2: \"" + mAdventure->Id() + "\"")) << update;
  EXPECT_EQ(mAdventure->ServerId(), "");
  EXPECT_TRUE(std::filesystem::exists(mAdventure->AdvFilePath()));
  EXPECT_EQ(mFactory->State(), AdventureFactory_t::Ready);
}

TEST_F(GcsAdventureFactory, AnUnknownUpdateIsRetriedAsAPublish) {
  Queue(HttpReply_t(200, Answer("metadata_update_response { result: false error_code: INVALID_ADVENTURE_ID_EXCEPTION }")));
  Queue(HttpReply_t(200, Answer("metadata_create_response { unique_id: \"SRV-9\" }")));
  ASSERT_TRUE(mFactory->StartRequestMetadataUpdate(mAdventure));
  ASSERT_TRUE(mClient.WaitFor(1));
  EXPECT_EQ(mClient.events, std::vector<std::string>{"update 0"});
  ASSERT_EQ(RequestCount(), 2u);
  EXPECT_TRUE(protoc::HasLine(Body(1), "    1 {")) << Body(1);  // metadata_create_request
  EXPECT_EQ(mAdventure->ServerId(), "SRV-9");
  EXPECT_EQ(mAdventure->ServerState().Value(), adv::gcServerStateDraft);

  // An update by somebody who is not the author is not sent.
  mAdventure->AuthorId(L"BOB");
  EXPECT_FALSE(mFactory->StartRequestMetadataUpdate(mAdventure));
  EXPECT_EQ(RequestCount(), 2u);
}

TEST_F(GcsAdventureFactory, ReviewsThatAreNotSentAndTheCommentLimit) {
  mAdventure->ServerId("SRV-1");
  const adv::Comment_t comment(L"", glo::Optional_t<glo::Time_t>(), L"Nice", std::wstring(1200, L'c'), L"");
  EXPECT_FALSE(mFactory->StartRequestReviewCreate(mAdventure, {}, glo::Optional_t<float>(5.5f)));
  EXPECT_FALSE(mFactory->StartRequestReviewCreate(mAdventure, {}, glo::Optional_t<float>(4.0f)));  // own adventure
  EXPECT_FALSE(mFactory->StartRequestReviewCreate(mAdventure, {}, {}));
  EXPECT_EQ(mFactory->State(), AdventureFactory_t::Ready);
  Queue(HttpReply_t(200, Answer("metadata_review_response { result: true }")));
  ASSERT_TRUE(mFactory->StartRequestReviewCreate(mAdventure, glo::Optional_t<adv::Comment_t>(comment), {}));
  ASSERT_TRUE(mClient.WaitFor(1));
  EXPECT_EQ(mClient.events, std::vector<std::string>{"review 0"});
  ASSERT_EQ(RequestCount(), 1u);
  const std::string review = Body(0);
  EXPECT_TRUE(protoc::HasLine(review, "        5: \"" + std::string(1000, 'c') + "\"")) << review;
  EXPECT_TRUE(protoc::HasLine(review, "        2: \"ALICE\"")) << review;

  // Somebody else's adventure may be rated; an error code becomes its text.
  mAdventure->AuthorId(L"BOB");
  Queue(HttpReply_t(200, Answer("metadata_review_response { result: false error_code: INVALID_REVIEW_ID }")));
  ASSERT_TRUE(mFactory->StartRequestReviewCreate(mAdventure, {}, glo::Optional_t<float>(5.0f)));
  ASSERT_TRUE(mClient.WaitFor(2));
  EXPECT_EQ(mClient.events.back(), "error " + Text(L"IDS_GCS_ADVENTURE_ERROR_REVIEW_ID"));
}

TEST_F(GcsAdventureFactory, StatusesOfFailedAnswers) {
  Queue(HttpReply_t(500, ""));
  ASSERT_TRUE(mFactory->StartRequestDisplayNameRetrieve());
  ASSERT_TRUE(mClient.WaitFor(1));
  EXPECT_EQ(mClient.events.back(), "name \"\"");
  EXPECT_EQ(mFactory->LastStatus(), 20u);

  Queue(HttpReply_t(503, ""));
  ASSERT_TRUE(mFactory->StartRequestMetadataCreate(mAdventure));
  ASSERT_TRUE(mClient.WaitFor(2));
  EXPECT_EQ(mClient.events.back(), "create 20");

  Queue(HttpReply_t(200, protoc::Encode("service_response { service_status: OK }")));
  ASSERT_TRUE(mFactory->StartRequestMetadataCreate(mAdventure));
  ASSERT_TRUE(mClient.WaitFor(3));
  EXPECT_EQ(mClient.events.back(), "create 7");

  Queue(HttpReply_t(200, protoc::Encode("service_response { service_status: DATA_UNAVAILABLE }")));
  ASSERT_TRUE(mFactory->StartRequestSearch(Search()));
  ASSERT_TRUE(mClient.WaitFor(4));
  EXPECT_EQ(mClient.events.back(), "search 6");

  struct Case_t {
    const char* result;
    const char* event;
  };
  for (const Case_t& c : {Case_t{"SUCCESS", "name created 0"}, Case_t{"INVALID_DISPLAYNAME", "name created 1"},
                          Case_t{"DISPLAYNAME_ALREADY_TAKEN", "name created 2"},
                          Case_t{"OTHER_EXCEPTION", "name created 3"}}) {
    Queue(HttpReply_t(200, Answer(std::string("set_display_name_response { result: ") + c.result + " }")));
    const size_t before = mClient.events.size();
    ASSERT_TRUE(mFactory->StartRequestDisplayNameCreate(L"Al\u00e9"));
    ASSERT_TRUE(mClient.WaitFor(before + 1));
    EXPECT_EQ(mClient.events.back(), c.event);
  }
  EXPECT_TRUE(protoc::HasLine(Body(RequestCount() - 1), "      1: \"Al\\303\\251\"")) << Body(RequestCount() - 1);

  Queue(HttpReply_t(200, Answer("get_display_name_response { displayName: \"Ally\" }")));
  ASSERT_TRUE(mFactory->StartRequestDisplayNameRetrieve());
  ASSERT_TRUE(mClient.WaitFor(9));
  EXPECT_EQ(mClient.events.back(), "name \"Ally\"");
}

TEST_F(GcsAdventureFactory, ATimeOutKeepsTheStateUntilANewSessionAndACancelEndsTheRequest) {
  EXPECT_FALSE(mFactory->CancelRequestSearch());
  Queue(HttpReply_t(200, Answer("get_display_name_response { }"), {}, 5000));
  ASSERT_TRUE(mFactory->StartRequestDisplayNameRetrieve());
  mFactory->ConnectionTimedOut();
  EXPECT_EQ(mClient.events, std::vector<std::string>{"timed out"});
  EXPECT_FALSE(mFactory->StartRequestDisplayNameRetrieve());
  SignIn();
  Queue(HttpReply_t(200, Answer("get_display_name_response { }"), {}, 5000));
  ASSERT_TRUE(mFactory->StartRequestDisplayNameRetrieve());
  EXPECT_FALSE(mFactory->CancelRequestDisplayNameCreate());
  EXPECT_TRUE(mFactory->CancelRequestDisplayNameRetrieve());
  EXPECT_EQ(mClient.events, (std::vector<std::string>{"timed out", "cancelled"}));
  EXPECT_EQ(mFactory->State(), AdventureFactory_t::Ready);

  mFactory->ConnectionFailed();
  EXPECT_EQ(mClient.events.back(), "failed");
}

TEST_F(GcsAdventureFactory, CommunityDataFillsTheAdventure) {
  mAdventure->ServerId("SRV-1");
  mAdventure->Dirty(false);
  Queue(HttpReply_t(200, Answer(
      "metadata_retrieve_response { metadata { unique_id: \"SRV-1\" rating: 4.5 rating_count: 3 "
      "display_name: \"Ann\" web_preview_url: \"https://p/1\" "
      "attribution { url: \"https://brand\" icon_url: \"https://brand/icon\" } "
      "mod_metadata { owner: \"ANN\" state: ARCHIVED } "
      "reviews { reviewer: \"BOB\" timestamp_ms_epoch: 1600000000999 text_short: \"Great\" text_long: \"Go\" } "
      "reviews { reviewer: \"EVE\" rating: 1 } "
      "reviews { reviewer: \"MAX\" text_long: \"Long only\" url: \"https://r\" } } }")));
  ASSERT_TRUE(mFactory->StartRequestCommunityDataRetrieve(mAdventure));
  ASSERT_TRUE(mClient.WaitFor(1));
  EXPECT_EQ(mClient.events.back(), "community 0");
  EXPECT_EQ(mAdventure->ServerState().Value(), 2);
  EXPECT_EQ(mAdventure->AuthorId(), L"ANN");
  EXPECT_EQ(mAdventure->AuthorDisplayName(), L"Ann");
  EXPECT_FLOAT_EQ(mAdventure->OverallRating().Value(), 4.5f);
  EXPECT_EQ(mAdventure->RatingsCount(), 3u);
  EXPECT_EQ(mAdventure->WebPreviewUrl(), L"https://p/1");
  EXPECT_EQ(mAdventure->BrandedLinkUrl(), L"https://brand");
  EXPECT_EQ(mAdventure->BrandedIconUrl(), L"https://brand/icon");
  ASSERT_EQ(mAdventure->Comments().size(), 2u);
  EXPECT_EQ(mAdventure->Comments()[0].Reviewer(), L"BOB");
  EXPECT_EQ(mAdventure->Comments()[0].TimeStamp().Value(), glo::Time_t(1600000000.0));
  EXPECT_EQ(mAdventure->Comments()[1].Text(), L"Long only");
  EXPECT_TRUE(mAdventure->Dirty());
}

TEST_F(GcsAdventureFactory, APreviewTrackDownloadLandsInTheSummarysCacheFile) {
  // The record file the server keeps beside the adventure: a track of four points.
  gdb::Database_t database(gdb::Name_t(), 32);
  gdb::Track_t track;
  for (int i = 0; i < 4; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(1000 * i, 500 * i);
    track.push_back(point);
  }
  database.trk_insert(gdb::TrackId_t(gdb::Name_t(L"Preview"), gdb::TrackType_t::Type_t(0)), track);
  const std::wstring made = mFolder.PathOf("made.gdb");
  gdb::SaveRecordFile(database, made, gdb::DatabaseInfo());
  std::ifstream in(base::string::ToUtf8(made), std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::filesystem::create_directories(mFolder.Path() / "files");
  tlx::test::HttpsServer_t files((mFolder.Path() / "files").string(), [&](HttpRequest_t const& r) {
    if (r.target == "/b/a/" + base::string::ToUtf8(adv::gcAdventurePreviewTrackGdbFilename)) return HttpReply_t(200, file);
    return HttpReply_t(404, "");
  });
  mFactory.reset();
  mFactory = std::make_unique<AdventureFactory_t>(L"", L"");
  mFactory->Connection().SetTrustedCertificates(files.CertificateFile());
  mFactory->StartSession(&mClient, glo::Optional_t<Credentials_t>());
  const auto summary = [&](std::string const& id, std::string const& base) {
    return glo::SmartPtr_t<adv::AdventureSummary_t>(new adv::AdventureSummary_t(
        id, L"T", L"", L"", 0, 0, {}, geo::Box_t(), geo::Position_t(), L"", L"", {}, 0, {}, L"",
        base::string::FromUtf8(files.Url(base)), L""));
  };
  const auto found = summary("SRV-7", "/b/a");
  const auto missing = summary("SRV-8", "/gone");
  EXPECT_TRUE(mFactory->StartAdventureOutlineDownload(missing));
  EXPECT_TRUE(mFactory->StartAdventureOutlineDownload(found));
  ASSERT_TRUE(mClient.WaitFor(1));
  EXPECT_EQ(mClient.events, std::vector<std::string>{"outline SRV-7"});
  EXPECT_EQ(found->PreviewTrack().PointCount(), 4u);
  EXPECT_TRUE(std::filesystem::exists(base::string::ToUtf8(found->PreviewTrackFilePath())));
  EXPECT_FALSE(std::filesystem::exists(base::string::ToUtf8(missing->PreviewTrackFilePath())));
  // The failed one reports nothing.
  fnd::RunLoop_t::Current().RunUntil([] { return false; }, fnd::RunLoopClock_t::now() + std::chrono::milliseconds(300));
  EXPECT_EQ(mClient.events.size(), 1u);
}

}  // namespace gcs::factorytest
