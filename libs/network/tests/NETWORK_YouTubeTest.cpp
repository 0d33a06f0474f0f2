#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "FND_RunLoop.h"
#include "NETWORK_YouTubeAnswerCases.h"
#include "TLX_HttpServer.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_UploadSink.h"
#include "youtube/NETWORK_YouTubeAnswers.h"
#include "youtube/NETWORK_YouTubeService.h"

namespace network_youtube_test {

// A figure of this process's memory from /proc/self/status, in KiB; -1 when absent.
long StatusKiB(const char* field) {
  // The field name has to include its colon, since it is matched as a line prefix and cut off
  // before the number is read. For "VmRSS:" the line "VmRSS:   1234 kB" leaves "   1234 kB";
  // std::stol skips the blanks and stops at the unit, giving 1234.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

}  // namespace network_youtube_test

namespace {

namespace yt = network::youtube;
using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

TEST(YouTubeAnswers, ReadersTakeWhatTheyCanAndRefuseTheRest) {
  const auto page = yt::ParseCategoryList(
      R"({"nextPageToken":"p2","items":[{"id":"1","snippet":{"title":"Film"}},{"id":7},)"
      R"({"id":"x","snippet":{"title":"Caf\u00e9"}},{"id":"2"}]})");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->nextPageToken, "p2");
  ASSERT_EQ(page->items.size(), 3u);  // the numeric id is skipped
  EXPECT_EQ(page->items[1].id, "x");
  EXPECT_EQ(page->items[1].title, L"Caf\u00e9");
  // An item without a snippet is kept with an empty title, while an item whose id is not a string
  // is dropped.
  EXPECT_EQ(page->items[2].title, L"");
  // An object without "items" is a readable page, unlike the texts below, which are no object,
  // have "items" of the wrong type or are cut off.
  EXPECT_TRUE(yt::ParseCategoryList("{}"));
  for (const char* bad : {"", "[]", "{\"items\":{}}", "{\"items\":", "nonsense"}) {
    EXPECT_FALSE(yt::ParseCategoryList(bad)) << bad;
  }

  EXPECT_EQ(yt::ParseVideoId(R"({"kind":"youtube#video","id":"dQw4"})"), "dQw4");
  EXPECT_EQ(yt::ParseVideoId(R"({"id":12})"), "");
  EXPECT_EQ(yt::ParseVideoId("12 34"), "");

  for (const auto& c : network_youtube_cases::RangeCases()) {
    // The header names the last byte held, counted from 0, so the count is one more: "bytes=0-999"
    // means 1000 bytes. For 2000 bytes the last valid index is 1999, hence "bytes=0-2000" is
    // refused. An empty header means that nothing is held, which differs from a refused one.
    EXPECT_EQ(yt::ParseReceivedBytes(c.header, 2000), c.held) << c.header;
  }

  // The error may be an object with a message or a plain string; when neither yields a text the
  // result is empty rather than a failure.
  EXPECT_EQ(yt::ParseErrorText(R"({"error":{"code":401,"message":"Unauthorized"}})"), "Unauthorized");
  EXPECT_EQ(yt::ParseErrorText(R"({"error":"unauthorized"})"), "unauthorized");
  EXPECT_EQ(yt::ParseErrorText(R"({"error":{"code":500}})"), "");
  EXPECT_EQ(yt::ParseErrorText("<html>"), "");
}

TEST(YouTubeAnswers, TheVideoBodyCarriesOnlyWhatIsSet) {
  yt::Video_t video;
  video.privacyStatus = "private";
  video.title = L"Ride \u00e9 \"1\"";
  EXPECT_EQ(yt::VideoBody(video), "{\"snippet\":{\"title\":\"Ride \xC3\xA9 \\\"1\\\"\"},\"status\":{\"privacyStatus\":"
                                  "\"private\"}}");
  video.description = L"d";
  video.tags = std::vector<std::wstring>{L"a", L" b"};
  video.categoryId = "17";
  // The keys come out in ascending order whatever order the fields were set in, and the blank in
  // front of the tag " b" survives.
  EXPECT_EQ(yt::VideoBody(video),
            "{\"snippet\":{\"categoryId\":\"17\",\"description\":\"d\",\"tags\":[\"a\",\" b\"],\"title\":\"Ride "
            "\xC3\xA9 \\\"1\\\"\"},\"status\":{\"privacyStatus\":\"private\"}}");
  yt::SetBaseUrl("http://127.0.0.1:9");
  // Query values are percent-encoded: the comma becomes %2C and the blank in "p 2" becomes %20.
  EXPECT_EQ(yt::CategoryListUrl("snippet,id", "de-DE", "AT", "p 2"),
            "http://127.0.0.1:9/youtube/v3/videoCategories?part=snippet%2Cid&hl=de-DE&regionCode=AT&pageToken=p%202");
  // An empty region and a page token that is not passed leave their parameters out of the address
  // altogether.
  EXPECT_EQ(yt::CategoryListUrl("snippet,id", "en-US", ""),
            "http://127.0.0.1:9/youtube/v3/videoCategories?part=snippet%2Cid&hl=en-US");
  EXPECT_EQ(yt::VideoInsertUrl("snippet,status"),
            "http://127.0.0.1:9/upload/youtube/v3/videos?uploadType=resumable&part=snippet%2Cstatus");
  // Restores the default for the tests that follow in this process, and checks that an empty text
  // does so.
  yt::SetBaseUrl("");
  EXPECT_EQ(yt::BaseUrl(), yt::cDefaultBaseUrl);
}

// A stand-in of the data API on 127.0.0.1: the category list in two pages, and the
// resumable insert that keeps the bytes it received, as the real upload does.
class DataApiStandIn_t {
 public:
  // The port is known once the server has been constructed, so the base address is set in the body
  // and not earlier.
  DataApiStandIn_t() : server([this](const HttpRequest_t& request) { return Answer(request); }) {
    yt::SetBaseUrl("http://127.0.0.1:" + std::to_string(server.Port()));
  }
  ~DataApiStandIn_t() { yt::SetBaseUrl(""); }

  // Plays both halves of the API by method: GET lists categories, POST opens an upload, PUT either
  // asks how much arrived or delivers bytes. The lock makes reading the settings and changing the
  // held bytes one step per request.
  HttpReply_t Answer(const HttpRequest_t& request) {
    std::lock_guard<std::mutex> lock(mutex);
    if (request.method == "GET") {
      // The initial value, status 200 with an empty body, stands for the two built-in pages. A
      // test replaces them by setting a body or another status; an empty answer with status 200
      // therefore cannot be served this way.
      if (!categoryAnswer.body.empty() || categoryAnswer.status != 200) return categoryAnswer;
      if (request.target.find("pageToken=next") != std::string::npos)
        return HttpReply_t(200, R"({"items":[{"id":"17","snippet":{"title":"Sports"}}]})");
      return HttpReply_t(200, R"({"nextPageToken":"next","items":[{"id":"2","snippet":{"title":"Autos"}}]})");
    }
    if (request.method == "POST") {
      // A new upload starts from nothing, so bytes of an earlier one are dropped even when the
      // metadata is refused next.
      held.clear();
      if (metadataStatus != 200) return HttpReply_t(metadataStatus, R"({"error":{"message":"Unauthorized"}})");
      return HttpReply_t(200, "", {{"Location", location.empty() ? server.Url("/upload/session?upload_id=u1") : location}});
    }
    if (request.method == "PUT") {
      const auto range = request.headers.find("content-range");
      if (range != request.headers.end() && range->second.rfind("bytes */", 0) == 0) {
        if (forgetUpload) {
          // The flag works once, so the upload the client starts afterwards is known again.
          forgetUpload = false;
          return HttpReply_t(404, "");
        }
        // Without a Range header the 308 says that no byte is held. This case has to come first:
        // size() - 1 on an empty text would wrap around to a huge number.
        if (held.empty()) return HttpReply_t(308, "");
        // The range end is inclusive: 100000 held bytes are reported as "bytes=0-99999".
        return HttpReply_t(308, "", {{"Range", "bytes=0-" + std::to_string(held.size() - 1)}});
      }
      if (failPuts > 0) {
        // Breaks off after taking part of the body, as an interrupted upload does.
        --failPuts;
        // Half of this request's body is kept, so a resumed transfer makes progress and continues
        // from a different offset after each failure.
        if (failTakesPart) held += request.body.substr(0, request.body.size() / 2);
        return HttpReply_t(503, "");
      }
      // The bytes are appended without a look at the offset the client claims. A client that
      // resumes at the wrong place thus leaves content that differs from the file, which the tests
      // detect by comparing.
      held += request.body;
      return HttpReply_t(201, R"({"id":"vid42","snippet":{}})");
    }
    return HttpReply_t(405, "");
  }

  std::mutex mutex;
  HttpReply_t categoryAnswer{200, ""};
  int metadataStatus = 200;
  std::string location;
  int failPuts = 0;
  bool failTakesPart = true;
  bool forgetUpload = false;
  std::string held;  // the bytes of the upload the server holds
  // Declared last on purpose: members are constructed in this order and destroyed in reverse, so
  // the mutex and the settings the handler uses exist before the server starts and outlive it.
  HttpServer_t server;
};

// What one insert reported through its callbacks, with addresses and progress in the order they
// came. While done is false, the remaining fields do not describe a finished upload.
struct InsertOutcome_t {
  bool done = false;
  std::string videoId;
  std::string answer;
  std::optional<yt::ApiError_t> error;
  std::vector<std::string> locations;
  std::vector<std::pair<uint64_t, uint64_t>> progress;
};

// Runs one insert to its end by pumping the current run loop until the completion arrives or the
// limit passes. An empty location asks for a new upload, a filled one resumes at that address.
// After a time-out done is false and error is empty, so a missing error alone does not prove
// success.
InsertOutcome_t RunInsert(yt::Service_t& service, const std::string& path, const std::string& location,
                          std::chrono::seconds limit = std::chrono::seconds(20)) {
  InsertOutcome_t outcome;
  yt::Video_t video;
  video.privacyStatus = "unlisted";
  video.title = L"Ride";
  yt::UploadParameters_t upload;
  upload.file = yt::UploadFile_t::Open(path);
  upload.uploadLocation = location;
  yt::InsertCallbacks_t callbacks;
  callbacks.progress = [&outcome](uint64_t sent, uint64_t total) { outcome.progress.emplace_back(sent, total); };
  callbacks.locationChanged = [&outcome](const std::string& url) { outcome.locations.push_back(url); };
  callbacks.completion = [&outcome](const std::string& id, const std::string& answer,
                                    const std::optional<yt::ApiError_t>& error) {
    outcome.done = true;
    outcome.videoId = id;
    outcome.answer = answer;
    outcome.error = error;
  };
  const auto ticket = service.InsertVideo("snippet,status", video, std::move(upload), std::move(callbacks));
  fnd::RunLoop_t::Current().RunUntil([&outcome] { return outcome.done; }, fnd::RunLoopClock_t::now() + limit);
  return outcome;
}

// Builds repeatable content in which lost, doubled or shifted bytes show. The factor alone would
// repeat after 256 bytes; the i / 7 term breaks that period. For i = 7 the sum is 917 + 1 = 918,
// and its low byte is 150.
std::string Pattern(size_t size) {
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  return content;
}

class YouTubeServiceTest : public ::testing::Test {
 protected:
  // The temporary stream is closed at the end of its statement, so the content is on file before
  // the path is returned. The name is fixed: a second call in the same test overwrites the first
  // file. Its non-ASCII letter also puts such a path through the upload code.
  std::string MakeFile(const std::string& content) {
    const std::string path = (folder.Path() / "f\u00fchrt.mp4").string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  DataApiStandIn_t api;
  tlx::test::TempFolder_t folder;
  yt::Service_t service;
};

TEST_F(YouTubeServiceTest, CategoriesFollowTheNextPagesWithTheSignIn) {
  service.SetAuthorization("Bearer tok");
  std::vector<yt::Category_t> items;
  std::optional<yt::ApiError_t> error;
  bool done = false;
  const auto ticket = service.ListCategories("snippet,id", "fr-FR", "CA",
                                             [&](const std::vector<yt::Category_t>& list, const auto& failure) {
                                               items = list;
                                               error = failure;
                                               done = true;
                                             });
  fnd::RunLoop_t::Current().RunUntil([&] { return done; }, fnd::RunLoopClock_t::now() + std::chrono::seconds(10));
  ASSERT_TRUE(done);
  EXPECT_FALSE(error);
  // The first page names the token "next", the second names none. One callback therefore delivers
  // the items of both pages, in page order.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "2");
  EXPECT_EQ(items[1].title, L"Sports");
  const auto requests = api.server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/youtube/v3/videoCategories?part=snippet%2Cid&hl=fr-FR&regionCode=CA");
  EXPECT_EQ(requests[1].target, "/youtube/v3/videoCategories?part=snippet%2Cid&hl=fr-FR&regionCode=CA&pageToken=next");
  EXPECT_EQ(requests[1].headers.at("authorization"), "Bearer tok");

  // A refusal carries the status and the answer's error text; an unreadable list is refused.
  for (const HttpReply_t& reply : {HttpReply_t(401, R"({"error":{"message":"Invalid Credentials"}})"),
                                   HttpReply_t(200, "<html></html>")}) {
    api.categoryAnswer = reply;
    done = false;
    const auto again = service.ListCategories("snippet,id", "en-US", "", [&](const auto& list, const auto& failure) {
      items = list;
      error = failure;
      done = true;
    });
    fnd::RunLoop_t::Current().RunUntil([&] { return done; }, fnd::RunLoopClock_t::now() + std::chrono::seconds(10));
    ASSERT_TRUE(error);
    // The list still held two items from the successful call, so this also shows that a failure
    // hands over an empty list.
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(error->status, reply.status);
    // A 401 fails by its status, whereas the HTML page arrives with status 200 and fails because
    // its content cannot be read.
    EXPECT_EQ(error->kind, reply.status == 401 ? yt::ApiError_t::kStatus : yt::ApiError_t::kAnswer);
    if (reply.status == 401) {
      EXPECT_EQ(error->errorText, "Invalid Credentials");
    }
  }
}

TEST_F(YouTubeServiceTest, AnInsertSendsTheMetadataThenTheFileToTheUploadAddress) {
  const std::string content = Pattern(700000);
  service.SetAuthorization("Bearer tok");
  const InsertOutcome_t outcome = RunInsert(service, MakeFile(content), "");
  ASSERT_TRUE(outcome.done);
  ASSERT_FALSE(outcome.error) << outcome.error->description;
  EXPECT_EQ(outcome.videoId, "vid42");
  EXPECT_EQ(outcome.locations, std::vector<std::string>{api.server.Url("/upload/session?upload_id=u1")});
  const auto requests = api.server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/upload/youtube/v3/videos?uploadType=resumable&part=snippet%2Cstatus");
  EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer tok");
  EXPECT_EQ(requests[0].headers.at("x-upload-content-length"), "700000");
  EXPECT_EQ(requests[0].headers.at("x-upload-content-type"), "video/mp4");
  EXPECT_EQ(requests[0].body, R"({"snippet":{"title":"Ride"},"status":{"privacyStatus":"unlisted"}})");
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].target, "/upload/session?upload_id=u1");
  EXPECT_EQ(requests[1].headers.at("content-type"), "video/mp4");
  // A first transfer sends the file whole and needs no range; a Content-Range appears when an
  // upload is resumed.
  EXPECT_EQ(requests[1].headers.count("content-range"), 0u);
  EXPECT_TRUE(api.held == content);
  ASSERT_FALSE(outcome.progress.empty());
  EXPECT_EQ(outcome.progress.back(), std::make_pair(uint64_t{700000}, uint64_t{700000}));
}

TEST_F(YouTubeServiceTest, AStoredAddressResumesWithTheStatusQueryAndSendsOnlyTheRest) {
  const std::string content = Pattern(300001);
  const std::string path = MakeFile(content);
  // Set directly, because resuming must not send a POST, which would clear these bytes.
  api.held = content.substr(0, 123457);  // what an earlier, cancelled upload delivered
  const std::string location = api.server.Url("/upload/session?upload_id=old");
  const InsertOutcome_t outcome = RunInsert(service, path, location);
  ASSERT_TRUE(outcome.done);
  ASSERT_FALSE(outcome.error) << outcome.error->description;
  EXPECT_EQ(outcome.videoId, "vid42");
  const auto requests = api.server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/upload/session?upload_id=old");
  EXPECT_EQ(requests[0].headers.at("content-range"), "bytes */300001");
  EXPECT_EQ(requests[0].headers.at("content-length"), "0");
  // Bytes 0 to 123456 are held, so sending goes on at index 123457. The last index is 300000, one
  // less than the total, which leaves 176544 bytes.
  EXPECT_EQ(requests[1].headers.at("content-range"), "bytes 123457-300000/300001");
  EXPECT_EQ(requests[1].body.size(), 300001u - 123457u);
  EXPECT_TRUE(api.held == content);
  // Progress counts the bytes the server already held, so it starts at the resume offset and not
  // at 0.
  EXPECT_EQ(outcome.progress.front(), std::make_pair(uint64_t{123457}, uint64_t{300001}));
}

TEST_F(YouTubeServiceTest, ABrokenTransferIsResumedAndAForgottenUploadStartsAgain) {
  const std::string content = Pattern(200000);
  const std::string path = MakeFile(content);
  service.SetRetries(3, 10);
  // Two failures stay within the three retries set above.
  api.failPuts = 2;
  InsertOutcome_t outcome = RunInsert(service, path, "");
  ASSERT_TRUE(outcome.done);
  ASSERT_FALSE(outcome.error) << outcome.error->description;
  EXPECT_TRUE(api.held == content);
  std::vector<std::string> methods;
  for (const auto& r : api.server.Requests()) methods.push_back(r.method);
  // After the POST, the first data PUT leaves 100000 bytes and a status query follows. The second
  // data PUT leaves half of the remaining 100000, so the next query reports 150000. The last PUT
  // sends the final 50000 bytes: three data requests and two queries.
  EXPECT_EQ(methods, (std::vector<std::string>{"POST", "PUT", "PUT", "PUT", "PUT", "PUT"}));

  // More failures without progress than retries allowed end with the server's status.
  api.failPuts = 10;
  // With nothing kept, each status query finds no progress, so the failures add up until the
  // retries are used up.
  api.failTakesPart = false;
  outcome = RunInsert(service, path, "");
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->status, 503);

  // A stored address the server no longer knows: a new upload from the metadata on.
  api.forgetUpload = true;
  api.failPuts = 0;
  api.failTakesPart = true;
  outcome = RunInsert(service, path, api.server.Url("/upload/session?upload_id=gone"));
  ASSERT_FALSE(outcome.error);
  // The empty address comes first and tells the caller that the stored one is void; the address of
  // the new upload follows.
  EXPECT_EQ(outcome.locations, (std::vector<std::string>{"", api.server.Url("/upload/session?upload_id=u1")}));
  EXPECT_TRUE(api.held == content);

  // A refused insert reports the status and the error text.
  api.metadataStatus = 401;
  outcome = RunInsert(service, path, "");
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->status, 401);
  EXPECT_EQ(outcome.error->errorText, "Unauthorized");
}

TEST_F(YouTubeServiceTest, TheSignInGoesOnlyToTheApiHostAndACancelReportsNothing) {
  HttpServer_t elsewhere([](const HttpRequest_t&) { return HttpReply_t(200, R"({"id":"far"})"); });
  api.location = elsewhere.Url("/up");
  service.SetAuthorization("Bearer tok");
  const InsertOutcome_t outcome = RunInsert(service, MakeFile("abc"), "");
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(outcome.videoId, "far");
  ASSERT_EQ(elsewhere.Requests().size(), 1u);
  EXPECT_EQ(elsewhere.Requests()[0].headers.count("authorization"), 0u);
  EXPECT_EQ(elsewhere.Requests()[0].body, "abc");

  bool reported = false;
  yt::UploadParameters_t upload;
  upload.file = yt::UploadFile_t::Open(MakeFile(Pattern(100000)));
  yt::InsertCallbacks_t callbacks;
  callbacks.completion = [&](const auto&, const auto&, const auto&) { reported = true; };
  const auto ticket = service.InsertVideo("snippet,status", yt::Video_t(), std::move(upload), std::move(callbacks));
  // Cancelled before the run loop is pumped again. The wait that follows gives a late completion
  // time to show up, since checking at once would prove nothing.
  ticket->Cancel();
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(500));
  EXPECT_FALSE(reported);

  // A missing file and a folder both have to give no usable upload file.
  EXPECT_FALSE(yt::UploadFile_t::Open((folder.Path() / "missing.mp4").string()));
  EXPECT_FALSE(yt::UploadFile_t::Open(folder.Path().string()));
}

// 512 MiB of a sparse file through the resumable upload to a sink in another process, which
// hashes what arrives, while this process's peak memory grows by far less. (The test
// program runs with a small ASan quarantine, so freed buffers do not count.)
TEST_F(YouTubeServiceTest, StreamsALargeFileWithBoundedMemory) {
  const std::string path = (folder.Path() / "large.mp4").string();
  constexpr uint64_t kSize = uint64_t{512} << 20;
  {
    std::ofstream file(path, std::ios::binary);
    // Seeking leaves holes between the marks, so the file takes little disk space. The marks at
    // distant offsets make the hash depend on data arriving in the right place. The last one has
    // five characters from kSize - 6 on and ends one byte short of kSize.
    for (uint64_t at : {uint64_t{0}, uint64_t{3} << 20, uint64_t{400} << 20, kSize - 6}) {
      file.seekp(static_cast<std::streamoff>(at));
      file << "mark" << at % 10;
    }
  }
  // Extends the file by the missing byte to exactly 512 MiB. The stream above is closed by its
  // block first, so nothing is written after the resize.
  std::filesystem::resize_file(path, kSize);
  // md5sum prints the 32 hex digits first and the file name after them; the length check below
  // catches a run without output.
  std::string md5sum = tlx::test::SpawnOutput({"md5sum", path}).substr(0, 32);
  ASSERT_EQ(md5sum.size(), 32u);

  tlx::test::UploadSink_t sink;
  ASSERT_GT(sink.Port(), 0);
  api.location = sink.Url("/upload?upload_id=big");
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  // Writing 5 to clear_refs resets the kernel's peak figure, VmHWM, to the present size. Otherwise
  // the peak read after the upload could stem from an earlier test.
  const long rssBefore = network_youtube_test::StatusKiB("VmRSS:");
  const InsertOutcome_t outcome = RunInsert(service, path, "", std::chrono::seconds(180));
  const long peak = network_youtube_test::StatusKiB("VmHWM:");
  RecordProperty("peak_growth_kib", std::to_string(peak - rssBefore));
  ASSERT_TRUE(outcome.done);
  ASSERT_FALSE(outcome.error) << outcome.error->description;
  // The sink answers with the byte count, a blank and the hash, so this one comparison covers
  // length and content.
  EXPECT_EQ(outcome.answer, std::to_string(kSize) + " " + md5sum);
  EXPECT_EQ(outcome.videoId, "");  // the sink names no video
  EXPECT_EQ(outcome.progress.back().first, kSize);
  // 64 * 1024 KiB is 64 MiB, an eighth of the file; holding the whole file in memory would add
  // 524288 KiB.
  EXPECT_LT(peak - rssBefore, 64 * 1024) << "peak " << peak << " KiB, before " << rssBefore << " KiB";
}

}  // namespace
