// The service utilities: answer decoding (gzip made by the gzip tool), server metadata
// applied to an adventure, the upload job and the airline cache.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_Utilities.h"
#include "BASE_Utf.h"
#include "GCS_Utilities.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "NETWORK_Download.h"
#include "TLX_GzipBomb.h"
#include "TLX_TestFolder.h"
#include "adventure.pb.h"

namespace gcs::utilitiestest {

std::vector<unsigned char> Bytes(std::string const& text) { return std::vector<unsigned char>(text.begin(), text.end()); }

// The gzip tool's form of the text.
std::string GzipOf(tlx::test::TempFolder_t const& folder, std::string const& text) {
  const std::string path = base::string::ToUtf8(folder.MakeTextFile("plain.txt", text));
  std::string out;
  if (FILE* pipe = popen(("gzip -c '" + path + "'").c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST(GcsUnencodeResponse, GunzipsOnlyAnExactGzipCoding) {
  tlx::test::TempFolder_t folder;
  const std::string text = "an answer \xC3\xBC of the service";
  const std::string packed = GzipOf(folder, text);
  ASSERT_FALSE(packed.empty());
  struct Case_t {
    const char* name;
    std::map<std::wstring, std::wstring> headers;
    std::string body;
    std::string expected;
  };
  const Case_t cases[] = {
      {"no coding", {}, text, text},
      {"gzip", {{L"CONTENT-ENCODING", L"gzip"}}, packed, text},
      {"upper-case GZIP passes through", {{L"CONTENT-ENCODING", L"GZIP"}}, packed, packed},
      {"other coding passes through", {{L"CONTENT-ENCODING", L"br"}}, packed, packed},
      {"empty body", {}, "", ""},
  };
  for (const Case_t& c : cases) {
    std::string out = "old";
    EXPECT_TRUE(UnencodeResponse(c.headers, Bytes(c.body), out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(GcsUnencodeResponse, BrokenOrOversizedGzipFailsAndLeavesTheOutput) {
  tlx::test::TempFolder_t folder;
  const std::map<std::wstring, std::wstring> gzip = {{L"CONTENT-ENCODING", L"gzip"}};
  std::string out = "untouched";
  EXPECT_FALSE(UnencodeResponse(gzip, Bytes("not gzip at all"), out));
  EXPECT_EQ(out, "untouched");
  const std::string packed = GzipOf(folder, std::string(5000, 'a'));
  EXPECT_FALSE(UnencodeResponse(gzip, Bytes(packed.substr(0, packed.size() / 2)), out));
  EXPECT_EQ(out, "untouched");

  // Exactly the bound expands; one byte more is refused before it fills memory.
  EXPECT_TRUE(UnencodeResponse(gzip, Bytes(tlx::test::GzipOfZeros(gcMaxDecodedAnswerBytes)), out));
  EXPECT_EQ(out.size(), gcMaxDecodedAnswerBytes);
  out = "untouched";
  EXPECT_FALSE(UnencodeResponse(gzip, Bytes(tlx::test::GzipOfZeros(gcMaxDecodedAnswerBytes + 1)), out));
  EXPECT_EQ(out, "untouched");
}

class GcsSync : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring data = mFolder.PathOf("data");
    adv::InstallCurrentVersionPathProvider([data] { return data; });
    gdb::Track_t track;
    for (int i = 0; i < 5; ++i) {
      gdb::Trackpoint_t point;
      point.Position = geo::Position_t(536870912 + i * 1000, 134217728);
      point.Time = glo::Time_t(1.0e9 + 60.0 * i);
      track.push_back(point);
    }
    mAdventure = new adv::Adventure_t(gdb::TrackId_t(gdb::Name_t(L"Main"), gdb::TrackType_t::Type_t(0)), track,
                                      L"Cam", "LOCAL-1");
    mAdventure->Tags({L"old"});
    mAdventure->DatePosted(glo::Time_t(500L));
    mAdventure->ClearUndoJournal();
    mAdventure->Dirty(false);
  }
  void TearDown() override {
    mAdventure = nullptr;
    adv::InstallCurrentVersionPathProvider(nullptr);
  }

  tlx::test::TempFolder_t mFolder{"gcs_sync_"};
  glo::SmartPtr_t<adv::Adventure_t> mAdventure;
};

TEST_F(GcsSync, CopiesEveryPresentFieldWithoutAnUndoStep) {
  CSM::Proto::Adventures::Metadata metadata;
  metadata.set_unique_id("SRV-9");
  metadata.set_web_preview_url("https://preview.test/p");
  metadata.set_baseurl("https://files.test/base");
  metadata.set_create_timestamp(1700000000);
  metadata.set_rating(4.5f);
  metadata.set_rating_count(7);
  metadata.set_download_count(12);
  metadata.set_display_name("Ren\xC3\xA9");
  auto* mod = metadata.mutable_mod_metadata();
  mod->set_name("Ridge");
  mod->set_description("Up and over");
  mod->set_owner("owner7");
  mod->set_activity_type("Hiking");
  mod->add_tags("alpine");
  mod->add_tags("hut");
  mod->set_difficulty(4);
  mod->set_state(CSM::Proto::Adventures::ARCHIVED);
  mod->set_device_name("Cam 9");
  mod->set_cover_art("COVER.JPG");

  SyncAdventureWithMetadata(metadata, *mAdventure);
  adv::Adventure_t const& a = *mAdventure;
  EXPECT_EQ(a.ServerId(), "SRV-9");
  EXPECT_EQ(a.WebPreviewUrl(), L"https://preview.test/p");
  EXPECT_EQ(a.BaseUrl(), L"https://files.test/base");
  ASSERT_TRUE(a.DatePosted().IsKnown());
  EXPECT_EQ(a.DatePosted().Value().Seconds(), 1700000000L);
  EXPECT_FLOAT_EQ(a.OverallRating().Value(), 4.5f);
  EXPECT_EQ(a.RatingsCount(), 7u);
  EXPECT_EQ(a.DownloadCount().Value(), 12u);
  EXPECT_EQ(a.AuthorDisplayName(), L"Ren\u00e9");
  EXPECT_EQ(a.Title(), L"Ridge");
  EXPECT_EQ(a.Metadata().Description(), L"Up and over");
  EXPECT_EQ(a.AuthorId(), L"OWNER7");
  EXPECT_EQ(a.Metadata().Type(), L"Hiking");
  EXPECT_EQ(a.Metadata().Tags(), (std::vector<std::wstring>{L"alpine", L"hut"}));
  EXPECT_EQ(a.Metadata().Difficulty(), 4u);
  EXPECT_EQ(a.ServerState().Value(), adv::gcServerStateArchived);
  EXPECT_EQ(a.DeviceName(), L"Cam 9");
  EXPECT_EQ(a.CoverArt(), L"COVER.JPG");
  EXPECT_TRUE(a.Dirty());
  EXPECT_TRUE(a.JournalingEnabled());
  EXPECT_TRUE(a.IsUndoEmpty());
}

TEST_F(GcsSync, AbsentOrOutOfRangeValuesLeaveTheAdventure) {
  CSM::Proto::Adventures::Metadata metadata;
  metadata.set_create_timestamp(9223372036854775807ull);
  metadata.mutable_mod_metadata();  // present, with an empty tags list
  SyncAdventureWithMetadata(metadata, *mAdventure);
  EXPECT_EQ(mAdventure->Metadata().Tags(), (std::vector<std::wstring>{L"old"}));
  EXPECT_EQ(mAdventure->DatePosted().Value().Seconds(), 500L);
  EXPECT_EQ(mAdventure->ServerId(), "");
  EXPECT_FALSE(mAdventure->ServerState().IsKnown());
  EXPECT_TRUE(mAdventure->Dirty());

  // Every state but archived (2) and draft (3) reads as active.
  const std::pair<int, adv::ServerState_t> states[] = {
      {1, adv::gcServerStateActive}, {2, adv::gcServerStateArchived}, {3, adv::gcServerStateDraft}};
  for (const auto& [wire, expected] : states) {
    metadata.mutable_mod_metadata()->set_state(static_cast<CSM::Proto::Adventures::State>(wire));
    SyncAdventureWithMetadata(metadata, *mAdventure);
    EXPECT_EQ(mAdventure->ServerState().Value(), expected) << wire;
  }
}

TEST(GcsAddUpload, BuildsTheFourFieldsInOrder) {
  std::vector<net::Download_t> jobs;
  AddUpload(L"/tmp/a b/track.gdb", L"/adv/ID1/previewTrack.gdb", L"https://up.test/upload", jobs,
            std::wstring(L"user"), std::wstring(L"pw"));
  ASSERT_EQ(jobs.size(), 1u);
  net::Download_t const& job = jobs[0];
  EXPECT_TRUE(job.IsPost());
  EXPECT_EQ(job.Url(), L"https://up.test/upload");
  EXPECT_EQ(job.LocalPath().Value(), L"/tmp/a b/track.gdb");
  EXPECT_EQ(job.Attempts(), 1u);
  EXPECT_TRUE(job.HasAuthentication());
  EXPECT_EQ(job.ConnectionTimeoutMs(), 30000u);
  EXPECT_EQ(job.TransferTimeoutMs(), 300000u);
  const auto& fields = job.Post().Fields();
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].Name(), L"output");
  EXPECT_EQ(fields[0].Value(), L"html");
  EXPECT_TRUE(fields[1].IsFile());
  EXPECT_EQ(fields[1].Name(), L"file1");
  EXPECT_EQ(fields[1].LocalPath(), L"/tmp/a b/track.gdb");
  EXPECT_EQ(fields[1].FileName(), L"previewTrack.gdb");
  EXPECT_EQ(fields[1].ContentType(), L"application/octet-stream");
  EXPECT_EQ(fields[1].TransferEncoding(), L"binary");
  EXPECT_EQ(fields[2].Name(), L"path_to_filename1");
  EXPECT_EQ(fields[2].Value(), L"/adv/ID1");
  EXPECT_EQ(fields[3].Name(), L"SUBMIT");
  EXPECT_EQ(fields[3].Value(), L"UploadFiles");
}

TEST(GcsAddUpload, FolderOfTheServerPathAndDuplicates) {
  const struct {
    const wchar_t* serverPath;
    const wchar_t* folder;
    const wchar_t* fileName;
  } cases[] = {
      {L"a.adv", L"", L"a.adv"},
      {L"/a.adv", L"/", L"a.adv"},
      {L"x/y/z.kmz", L"x/y", L"z.kmz"},
  };
  for (const auto& c : cases) {
    std::vector<net::Download_t> jobs;
    AddUpload(L"/l", c.serverPath, L"https://u", jobs, glo::Optional_t<std::wstring>(),
              glo::Optional_t<std::wstring>());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Post().Fields()[1].FileName(), c.fileName) << base::string::ToUtf8(c.serverPath);
    EXPECT_EQ(jobs[0].Post().Fields()[2].Value(), c.folder) << base::string::ToUtf8(c.serverPath);
    EXPECT_FALSE(jobs[0].HasAuthentication());
  }
  std::vector<net::Download_t> jobs;
  AddUpload(L"/l/one", L"/s/one", L"https://u", jobs, {}, {});
  AddUpload(L"/l/one", L"/other/path", L"https://u", jobs, {}, {});
  AddUpload(L"/l/two", L"/s/one", L"https://u", jobs, {}, {});
  AddUpload(L"/l/one", L"/s/one", L"https://v", jobs, {}, {});
  EXPECT_EQ(jobs.size(), 3u);
}

TEST(GcsAirlineList, WritesLinesAndReadsThemBackByName) {
  tlx::test::TempFolder_t folder;
  std::vector<flt::AirlineInfo_t> airlines(4);
  airlines[0].mCode = std::wstring(L"LH");
  airlines[0].mName = std::wstring(L"Lufthansa");
  airlines[1].mCode = std::wstring(L"XX");  // no name: skipped
  airlines[2].mName = std::wstring(L"Nameless");  // no code: skipped
  airlines[3].mCode = std::wstring(L"\u00d6A");
  airlines[3].mName = std::wstring(L"\u00d6sterreich");
  WriteAirlineListToFile(airlines);
  std::ifstream in(base::string::ToUtf8(AirlineListFilePath()), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "LH=Lufthansa\n\xC3\x96" "A=\xC3\x96sterreich\n");

  std::map<std::wstring, std::wstring> map = {{L"Kept", L"K1"}};
  EXPECT_EQ(LoadAirlineList(map), 2u);
  EXPECT_EQ(map, (std::map<std::wstring, std::wstring>{
                     {L"Kept", L"K1"}, {L"Lufthansa", L"LH"}, {L"\u00d6sterreich", L"\u00d6A"}}));
}

TEST(GcsAirlineList, SplitsAtTheFirstEqualsAndTakesAnUnendedLastLine) {
  tlx::test::TempFolder_t folder;
  const std::wstring file = folder.MakeTextFile("list.txt", "AA=a=b\nno separator\nBB=Same\nCC=Same");
  std::map<std::wstring, std::wstring> map;
  EXPECT_EQ(LoadAirlineList(map, file), 3u);
  EXPECT_EQ(map, (std::map<std::wstring, std::wstring>{{L"a=b", L"AA"}, {L"Same", L"CC"}}));
  EXPECT_EQ(LoadAirlineList(map, folder.PathOf("missing.txt")), 0u);
}

}  // namespace gcs::utilitiestest
