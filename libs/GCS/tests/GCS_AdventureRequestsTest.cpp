// The adventure service's requests and search results: what an adventure and a search
// become on the wire, and what a server's metadata becomes as a search result.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_AdventureSummary.h"
#include "ADV_Utilities.h"
#include "BASE_Utf.h"
#include "GCS_AdventureRequests.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GLO_Time.h"
#include "TLX_TestFolder.h"
#include "adventure.pb.h"
#include "transaction.pb.h"

namespace gcs::requeststest {

namespace pa = CSM::Proto::Adventures;

// Gives each test a fresh adventure with a short generated track inside its own temporary folder.
// Only tests that turn an adventure into a request need it; the filter, search and response tests
// below build their input directly and use plain TEST.
class GcsAdventureRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring data = mFolder.PathOf("data");
    // The provider stays installed after SetUp returns, so the lambda holds its own copy of the
    // path, not a reference to the local.
    adv::InstallCurrentVersionPathProvider([data] { return data; });
    gdb::Track_t track;
    // Twenty points, one minute apart, each moved by the same step, so the track has a length
    // above zero and spans 19 * 60 = 1140 seconds. Altitude climbs from 100 to 140 and drops back
    // every five points, which gives the track both rises and falls.
    for (int i = 0; i < 20; ++i) {
      gdb::Trackpoint_t point;
      point.Position = geo::Position_t(536870912 + i * 1000, 134217728 + i * 500);
      point.Time = glo::Time_t(1.0e9 + 60.0 * i);
      point.Altitude = 100.0 + (i % 5) * 10.0;
      track.push_back(point);
    }
    mAdventure = new adv::Adventure_t(gdb::TrackId_t(gdb::Name_t(L"Main"), gdb::TrackType_t::Type_t(0)), track,
                                      L"", "");
  }
  void TearDown() override {
    // Dropped by hand because gtest destroys the fixture's members only after TearDown. Left to
    // the destructor, the fixture would still hold the adventure once the path provider is gone.
    mAdventure = nullptr;
    // The provider is not part of the fixture and would outlive it, still returning a path inside
    // this test's temporary folder.
    adv::InstallCurrentVersionPathProvider(nullptr);
  }

  // Builds a create request and hands back the metadata inside it by value, since the request is a
  // local. The checks are EXPECT and not ASSERT because gtest's fatal assertions work only in
  // functions returning void. Each call builds the request anew, so a test can change the
  // adventure and call again to see the effect.
  static pa::MMetadata PublishedMetadata(adv::Adventure_t const& adventure) {
    const CSM::Proto::TransactionRequest request = MetadataCreateRequest_t(adventure).TransactionRequest();
    EXPECT_EQ(request.service_request_size(), 1);
    EXPECT_FALSE(request.has_client_type_id());  // the envelope is the session's
    return request.service_request(0).adventures_request().metadata_create_request().metadata();
  }

  // Declared before mAdventure so that it is destroyed after it: members go in reverse order of
  // declaration.
  tlx::test::TempFolder_t mFolder{"gcs_requests_"};
  glo::SmartPtr_t<adv::Adventure_t> mAdventure;
};

TEST_F(GcsAdventureRequests, AnAdventureBecomesItsServerMetadata) {
  mAdventure->Title(L"Gr\u00fcnten");
  mAdventure->Description(L"Up & over");
  // Given in lower case on purpose: the owner is expected in upper case on the wire, while the
  // other texts keep their case.
  mAdventure->AuthorId(L"owner7");
  mAdventure->Type(L"Hiking");
  mAdventure->Tags({L"alpine", L"hut"});
  mAdventure->Difficulty(3);
  mAdventure->DeviceName(L"Cam 9");

  const pa::MMetadata m = PublishedMetadata(*mAdventure);
  EXPECT_EQ(m.name(), "Gr\xC3\xBCnten");
  EXPECT_EQ(m.description(), "Up & over");
  EXPECT_EQ(m.owner(), "OWNER7");
  EXPECT_EQ(m.activity_type(), "Hiking");
  ASSERT_EQ(m.tags_size(), 2);
  EXPECT_EQ(m.tags(1), "hut");
  EXPECT_EQ(m.difficulty(), 3u);
  // No server state was set on the adventure, and the metadata still carries one: draft is what an
  // adventure without a state is published as.
  ASSERT_TRUE(m.has_state());
  EXPECT_EQ(m.state(), pa::DRAFT);
  // Presence and value are checked apart: the guid field is sent even though it is empty, unlike
  // the fields at the end of this test, which must be absent.
  ASSERT_TRUE(m.has_guid());
  EXPECT_EQ(m.guid(), "");
  EXPECT_EQ(m.device_name(), "Cam 9");
  EXPECT_EQ(m.length(), mAdventure->Distance());
  EXPECT_GT(m.length(), 0u);
  EXPECT_TRUE(m.has_score());
  // Duration is optional on both sides: an unknown one must leave the field unset and not send 0.
  // When known, it goes out as whole seconds, the fraction cut off by the cast.
  EXPECT_EQ(m.has_duration(), mAdventure->Duration().IsKnown());
  if (mAdventure->Duration().IsKnown()) {
    EXPECT_EQ(m.duration(), static_cast<std::uint32_t>(mAdventure->Duration().Value().Seconds()));
  }
  EXPECT_EQ(m.has_ascent(), mAdventure->Ascent().IsKnown());
  EXPECT_EQ(m.bounding_box().nec().lat(), mAdventure->Extents().North());
  EXPECT_EQ(m.bounding_box().nec().lon(), mAdventure->Extents().East());
  EXPECT_EQ(m.bounding_box().swc().lat(), mAdventure->Extents().South());
  EXPECT_EQ(m.bounding_box().swc().lon(), mAdventure->Extents().West());
  EXPECT_EQ(m.start_position().lat(), 536870912);
  EXPECT_FALSE(m.has_cover_art());
  EXPECT_FALSE(m.has_group());
  EXPECT_FALSE(m.has_locale());
}

// Covers the values that decide whether a field is sent at all, then the two forms of update
// request: one from a whole adventure, one from just an id and a state.
TEST_F(GcsAdventureRequests, ServerStateAndDeviceName) {
  EXPECT_FALSE(PublishedMetadata(*mAdventure).has_device_name());
  const std::pair<int, int> states[] = {{0, pa::DRAFT}, {1, pa::ACTIVE}, {2, pa::ARCHIVED}};
  for (const auto& [state, wire] : states) {
    mAdventure->ServerState(glo::Optional_t<adv::ServerState_t>(state));
    EXPECT_EQ(static_cast<int>(PublishedMetadata(*mAdventure).state()), wire) << state;
  }
  // A state outside the three known values is left out of the message and does not fall back to
  // draft, as a missing state does.
  mAdventure->ServerState(glo::Optional_t<adv::ServerState_t>(9));
  EXPECT_FALSE(PublishedMetadata(*mAdventure).has_state());

  mAdventure->ServerId("SRV-1");
  const auto update = MetadataUpdateRequest_t(*mAdventure).TransactionRequest();
  EXPECT_EQ(update.service_request(0).adventures_request().metadata_update_request().unique_id(), "SRV-1");
  const auto stateOnly = MetadataUpdateRequest_t("SRV-2", adv::gcServerStateArchived).TransactionRequest();
  const auto& onlyState = stateOnly.service_request(0).adventures_request().metadata_update_request();
  EXPECT_EQ(onlyState.unique_id(), "SRV-2");
  EXPECT_EQ(onlyState.metadata().state(), pa::ARCHIVED);
  // Two bytes are one for the field's tag and one for its small enum value, so any further field
  // would make the message longer.
  EXPECT_EQ(onlyState.metadata().ByteSizeLong(), 2u);  // the state field alone
  const auto unknownState = MetadataUpdateRequest_t("SRV-3", 7).TransactionRequest();
  // An unknown state still yields a metadata message, only an empty one: present, with zero bytes
  // of content.
  EXPECT_TRUE(unknownState.service_request(0).adventures_request().metadata_update_request().has_metadata());
  EXPECT_EQ(unknownState.service_request(0).adventures_request().metadata_update_request().metadata().ByteSizeLong(),
            0u);
}

TEST_F(GcsAdventureRequests, CoverArtIsTheNameTheFolderLists) {
  const std::wstring source = mFolder.MakeTextFile("src/Cover Shot.JPG", "jpeg bytes");
  const gdb::WaypointId_t key = mAdventure->AddPhoto(L"Cover", geo::Position_t(536870912, 134217728), source, L"");
  mAdventure->CoverPhotoId(glo::Optional_t<gdb::WaypointId_t>(key));
  const pa::MMetadata withPhoto = PublishedMetadata(*mAdventure);
  ASSERT_TRUE(withPhoto.has_cover_art());
  // The expected name is read back from the stored waypoint and not taken from the source file, so
  // the test does not depend on how AddPhoto names what it stores.
  const auto stored = mAdventure->Database().wpt_find(key);
  ASSERT_NE(stored, mAdventure->Database().wpt_end());
  EXPECT_EQ(withPhoto.cover_art(),
            base::string::ToUtf8(std::filesystem::path(base::string::ToUtf8(stored->second.PhotoPath()))
                                     .filename()
                                     .wstring()));

  // Only the file goes; the adventure still names the waypoint as its cover and the waypoint keeps
  // its path. The cover name must then be left out, so the file's existence is looked up when the
  // request is built.
  std::filesystem::remove(base::string::ToUtf8(stored->second.PhotoPath()));
  EXPECT_FALSE(PublishedMetadata(*mAdventure).has_cover_art());
}

TEST(GcsSearchFilters, TextsAndMessages) {
  EXPECT_EQ((LengthSearch_t{5000, Operator_t::LessThanEqual}).GetLengthStringWithOperator(), L"<=5000");
  // The text counts whole hours: 7300 / 3600 is 2 with 100 seconds over, which are dropped. The
  // message further down keeps all 7300 seconds.
  EXPECT_EQ((DurationSearch_t{7300, Operator_t::GreaterThanEqual}).GetDurationStringWithOperator(), L">=2");
  EXPECT_EQ((DateSearch_t{0, Operator_t::Equal}).GetDateStringWithOperator(), L"='1970-01-01T00:00:00Z'");
  // A time this large has no date text, so the quotes stay with nothing between them.
  EXPECT_EQ((DateSearch_t{0x7FFFFFFFFFFFFFFFull, Operator_t::LessThan}).GetDateStringWithOperator(), L"<''");
  EXPECT_EQ((RatingSearch_t{4, Operator_t::GreaterThan}).GetRatingStringWithOperator(), L">4");
  EXPECT_EQ((DifficultySearch_t{2, Operator_t::LessThan}).GetDifficultyStringWithOperator(), L"<2");

  pa::DurationSearch duration;
  DurationSearch_t{7300, Operator_t::GreaterThanEqual}.CopyTo(duration);
  EXPECT_EQ(duration.second(), 7300u);
  EXPECT_EQ(duration.operator_(), pa::GREATER_THAN_EQUAL);
  pa::LengthSearch length;
  LengthSearch_t{5000, Operator_t::LessThanEqual}.CopyTo(length);
  EXPECT_TRUE(length.has_operator_());  // both fields always set, even at the default
  pa::PointRadius radius;
  PointRadius_t{geo::Position_t(100, -200), 750}.CopyTo(radius);
  EXPECT_EQ(radius.position().lon(), -200);
  EXPECT_EQ(radius.radius(), 750u);
}

// Fixes the arguments the tests do not vary: no point radius, no duration filters, order by
// rating, 25 results and 3 reviews. Filters left at their defaults are empty, so a test names just
// the ones it is about.
SearchRequest_t Search(std::wstring const& term, std::wstring const& owner, geo::Box_t const& box,
                       std::vector<LengthSearch_t> const& lengths = {}, std::vector<DateSearch_t> const& dates = {},
                       std::vector<DifficultySearch_t> const& difficulties = {},
                       glo::Optional_t<RatingSearch_t> const& rating = {}) {
  return SearchRequest_t(term, owner, box, glo::Optional_t<PointRadius_t>(), lengths, {}, dates, rating,
                         difficulties, OrderByMetadata_t::Rating, 25, 3);
}

TEST(GcsSearchRequest, OwnerOnlyAndNoCriteria) {
  const SearchRequest_t owner = Search(L"", L"Owner\u00e9", geo::Box_t());
  EXPECT_TRUE(owner.HasCriteria());
  // Eleven fields parted by bars, the owner last. Without a difficulty filter the seventh and
  // eighth hold the range 1 to 5; the other fields stay empty when their filter is missing.
  EXPECT_EQ(owner.UsageText(), L"||||||1|5|||Owner\u00e9");
  const auto ownerMessage = owner.TransactionRequest();
  const auto& ownerSearch = ownerMessage.service_request(0).adventures_request().search_request();
  EXPECT_EQ(ownerSearch.owner(), "Owner\xC3\xA9");
  EXPECT_FALSE(ownerSearch.has_search_term());

  const SearchRequest_t none = Search(L"", L"", geo::Box_t());
  EXPECT_FALSE(none.HasCriteria());
  EXPECT_EQ(none.UsageText(), L"");
  // Sort order and the two limits are sent even without criteria. Comparing the serialized bytes
  // also proves that nothing else is set, such as an empty term, owner or bounding box.
  pa::SearchRequest expected;
  expected.set_sort_by(pa::RATING);
  expected.set_max_result(25);
  expected.set_max_review(3);
  const auto noneMessage = none.TransactionRequest();
  const auto& bare = noneMessage.service_request(0).adventures_request().search_request();
  EXPECT_EQ(bare.SerializeAsString(), expected.SerializeAsString());

  const geo::Box_t box(geo::Position_t(2000, 3000), geo::Position_t(-1000, -4000));
  const auto boxedMessage = Search(L"", L"", box).TransactionRequest();
  const auto& boxed = boxedMessage.service_request(0).adventures_request().search_request();
  ASSERT_TRUE(boxed.has_bounding_box());
  EXPECT_EQ(boxed.bounding_box().nec().lat(), 2000);
  EXPECT_EQ(boxed.bounding_box().nec().lon(), 3000);
  EXPECT_EQ(boxed.bounding_box().swc().lat(), -1000);
  EXPECT_EQ(boxed.bounding_box().swc().lon(), -4000);
  // The box adds its own content plus two bytes, the field's tag and a one-byte length, so no
  // other field came along with it.
  EXPECT_EQ(boxed.ByteSizeLong(), expected.ByteSizeLong() + boxed.bounding_box().ByteSizeLong() + 2);
}

TEST(GcsSearchRequest, FiltersBeyondTheSecondAreSentButNotNamed) {
  const std::vector<LengthSearch_t> lengths = {
      {1000, Operator_t::GreaterThan}, {5000, Operator_t::LessThanEqual}, {9000, Operator_t::Equal}};
  const std::vector<DifficultySearch_t> difficulties = {{2, Operator_t::GreaterThanEqual}};
  const SearchRequest_t search =
      Search(L"lake", L"", geo::Box_t(), lengths, {{0, Operator_t::Equal}, {86400, Operator_t::LessThan}},
             difficulties, glo::Optional_t<RatingSearch_t>(RatingSearch_t{3, Operator_t::GreaterThanEqual}));
  // The third length filter, 9000, is missing here but present in the message below. With a single
  // difficulty filter the eighth field is empty, where no filter at all gives 5.
  EXPECT_EQ(search.UsageText(),
            L"lake|>=3|>1000|<=5000|||>=2||='1970-01-01T00:00:00Z'|<'1970-01-02T00:00:00Z'|");
  const auto message = search.TransactionRequest();
  const auto& sent = message.service_request(0).adventures_request().search_request();
  ASSERT_EQ(sent.length_search_size(), 3);
  EXPECT_EQ(sent.length_search(2).length(), 9000u);
  EXPECT_EQ(sent.length_search(2).operator_(), pa::EQUAL);
  EXPECT_EQ(sent.date_search_size(), 2);
  EXPECT_EQ(sent.rating_search().rating(), 3);
  EXPECT_EQ(sent.difficulty_search_size(), 1);

  // One date filter: the second date field is now, at most.
  const SearchRequest_t oneDate = Search(L"", L"", geo::Box_t(), {}, {{0, Operator_t::GreaterThan}});
  const std::wstring text = oneDate.UsageText();
  // Starts at the first date field, so the checks below need not count the bars before it.
  const std::wstring datePart = text.substr(text.find(L">'1970"));
  EXPECT_EQ(datePart.substr(0, datePart.find(L'|')), L">'1970-01-01T00:00:00Z'");
  const std::wstring second = datePart.substr(datePart.find(L'|') + 1);
  EXPECT_EQ(second.substr(0, 3), L"<='");
  // Skips the three characters <=' and compares the year alone, because the clock moves on between
  // building the text and this check.
  EXPECT_EQ(second.substr(3, 4), glo::Time_t().StrUtc().substr(0, 4));
  // The closing bar is followed by the owner field, which is empty in this search.
  EXPECT_EQ(second.back(), L'|');
}

// A message with every value the response requires, which the tests below read as it is or break
// in one place. Description, difficulty and rating are left unset so that their defaults show in
// the summary.
pa::Metadata FullMetadata() {
  pa::Metadata metadata;
  metadata.set_unique_id("SRV-7");
  metadata.set_web_preview_url("https://p.test/7");
  metadata.set_baseurl("https://b.test/7/");
  metadata.set_display_name("Ann");
  metadata.set_rating_count(4);
  metadata.set_create_timestamp(1600000000);
  auto* mod = metadata.mutable_mod_metadata();
  mod->set_owner("ANN1");
  mod->set_name("Lakes");
  mod->set_activity_type("Cycling");
  mod->set_length(12000);
  mod->set_duration(3600);
  mod->set_cover_art("C.JPG");
  mod->mutable_bounding_box()->mutable_nec()->set_lat(-1000);  // south of swc
  mod->mutable_bounding_box()->mutable_nec()->set_lon(5000);
  mod->mutable_bounding_box()->mutable_swc()->set_lat(2000);
  mod->mutable_bounding_box()->mutable_swc()->set_lon(-5000);
  mod->mutable_start_position()->set_lat(10);
  mod->mutable_start_position()->set_lon(20);
  return metadata;
}

TEST(GcsSearchResponse, SummaryFromMetadata) {
  const SearchResponse_t response(FullMetadata());
  const adv::AdventureSummary_t& s = *response.AdventureSummary();
  EXPECT_EQ(s.ServerId(), "SRV-7");
  EXPECT_EQ(s.Title(), L"Lakes");
  EXPECT_EQ(s.Description(), L"");
  EXPECT_EQ(s.Type(), L"Cycling");
  // The metadata has no difficulty, and the summary then reports 1, not 0.
  EXPECT_EQ(s.Difficulty(), 1u);
  EXPECT_EQ(s.Length(), 12000u);
  EXPECT_DOUBLE_EQ(s.Duration().Value().Seconds(), 3600.0);
  // The corners came with their latitudes swapped, -1000 in the north-east and 2000 in the
  // south-west; the summary's box puts the larger one north.
  EXPECT_EQ(s.BoundingBox().North(), 2000);
  EXPECT_EQ(s.BoundingBox().South(), -1000);
  EXPECT_EQ(s.BoundingBox().East(), 5000);
  EXPECT_EQ(s.BoundingBox().West(), -5000);
  EXPECT_EQ(s.StartPosition().Lon(), 20);
  EXPECT_EQ(s.Owner(), L"ANN1");
  EXPECT_EQ(s.AuthorDisplayName(), L"Ann");
  // A missing rating stays unknown even though the message counts 4 ratings.
  EXPECT_FALSE(s.Rating().IsKnown());
  EXPECT_EQ(s.RatingCount(), 4u);
  EXPECT_EQ(s.PublishDate().Value().Seconds(), 1600000000L);
  EXPECT_EQ(s.WebPreviewUrl(), L"https://p.test/7");
  EXPECT_EQ(s.BaseUrl(), L"https://b.test/7/");
  EXPECT_EQ(s.CoverArt(), L"C.JPG");
}

// Each case takes away or spoils one value of a message that the previous test shows to be
// accepted, so the exception can come only from that change. The name beside each function says in
// a failure which case it was.
TEST(GcsSearchResponse, MissingRequiredValuesAreCorruptMetadata) {
  const std::vector<std::pair<const char*, void (*)(pa::Metadata&)>> breaks = {
      {"unique_id", [](pa::Metadata& m) { m.clear_unique_id(); }},
      {"web_preview_url", [](pa::Metadata& m) { m.clear_web_preview_url(); }},
      {"baseurl", [](pa::Metadata& m) { m.clear_baseurl(); }},
      {"mod_metadata", [](pa::Metadata& m) { m.clear_mod_metadata(); }},
      {"owner", [](pa::Metadata& m) { m.mutable_mod_metadata()->clear_owner(); }},
      {"bounding_box", [](pa::Metadata& m) { m.mutable_mod_metadata()->clear_bounding_box(); }},
      {"start_position", [](pa::Metadata& m) { m.mutable_mod_metadata()->clear_start_position(); }},
      {"latitude beyond a pole",
       [](pa::Metadata& m) { m.mutable_mod_metadata()->mutable_start_position()->set_lat(0x40000001); }},
  };
  for (const auto& [name, breakIt] : breaks) {
    // Built anew for each case; otherwise the breaks would pile up and a later case could throw
    // because of an earlier one.
    pa::Metadata metadata = FullMetadata();
    breakIt(metadata);
    try {
      SearchResponse_t response(metadata);
      // Reached only when the constructor did not throw. It records the failure without leaving
      // the loop, so the remaining cases still run.
      ADD_FAILURE() << name;
    } catch (BadMetaData_t const& e) {
      EXPECT_NE(std::string(e.what()).find("This adventure is corrupted."), std::string::npos) << name;
    }
  }
}

}  // namespace gcs::requeststest
