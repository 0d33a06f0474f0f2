// The video site's link forms, the thumbnail download against a loopback server, and the
// language of the category names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "NETWORK_Exception.h"
#include "TLX_HttpServer.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "VID_YouTubeLinkCases.h"
#include "VID_YouTubeUtils.h"
#include "WIN_Language.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace vid_youtube_utils_test {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// The length is given because the fifth byte is zero: built from the pointer alone, the string
// would stop after four bytes.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF thumbnail bytes", 25);

// Reads in binary so the bytes compare unchanged. A file that cannot be opened gives an empty
// string, the same as an empty file, so the tests check for absence with Exists instead.
std::string ReadFile(std::wstring const& path) {
  std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

bool Exists(std::wstring const& path) { return std::filesystem::exists(base::string::ToUtf8(path)); }

// A video-site setting for the length of a test.
class SiteSetting_t {
 public:
  // Writes the value at once, and it stays in force until this object goes out of scope. The
  // setting is built from mName because the parameter has already been moved from.
  SiteSetting_t(std::wstring name, std::wstring const& value) : mName(std::move(name)) {
    win::RegValue_t<std::wstring> setting(Key(), mName, std::nullopt, win::gcRegQuietRead);
    setting.Set(value);
  }
  // Removes the entry instead of putting an earlier value back, so code that runs afterwards finds
  // the setting absent.
  ~SiteSetting_t() { Key().Delete(mName); }
  // A copy would delete the same entry a second time, possibly while the other object still relies
  // on it.
  SiteSetting_t(const SiteSetting_t&) = delete;
  SiteSetting_t& operator=(const SiteSetting_t&) = delete;

 private:
  static win::RegKey_t Key() { return win::RegKey_t(win::SettingsKey(), L"VideoSites"); }
  std::wstring mName;
};

TEST(VidYouTubeUtils, VideoIds) {
  for (auto const& c : vid_youtube_link_cases::kLinkCases) {
    // The link is printed on a mismatch, since the loop would otherwise not show which row failed.
    EXPECT_EQ(vid::YouTubeVideoId(c.url), c.id) << base::string::ToUtf8(c.url);
  }
  EXPECT_THROW(vid::YouTubeVideoId(vid_youtube_link_cases::kNamelessPairLink), net::Exception_t);
  // The exception has to pass through the address builder too; it must not be turned into the
  // empty result that stands for a link without an id.
  EXPECT_THROW(vid::YouTubeThumbnailUrl(vid_youtube_link_cases::kNamelessPairLink), net::Exception_t);
}

TEST(VidYouTubeUtils, EmbedAndThumbnailAddresses) {
  EXPECT_EQ(vid::YouTubeEmbedUrl(L"abc123"), L"http://www.youtube.com/embed/abc123");
  EXPECT_EQ(vid::YouTubeEmbedUrl(L""), L"http://www.youtube.com/embed/");
  EXPECT_EQ(vid::YouTubeThumbnailUrl(L"https://youtu.be/abc123"), L"http://i.ytimg.com/vi/abc123/default.jpg");
  EXPECT_EQ(vid::YouTubeThumbnailUrl(L"https://www.youtube.com/watch?v=xyz&t=1"),
            L"http://i.ytimg.com/vi/xyz/default.jpg");
  EXPECT_EQ(vid::YouTubeThumbnailUrl(L"https://example.com/watch?v=xyz"), L"");
  EXPECT_EQ(vid::YouTubeThumbnailUrl(L"https://www.youtube.com/watch?t=1"), L"");

  // Set only after the checks on the default host, as it holds to the end of the test. The embed
  // address was already built twice in this process, so the next check also fails if the host were
  // remembered from the first call.
  const SiteSetting_t web(L"YouTubeWebHost", L"video.test.example");
  EXPECT_EQ(vid::YouTubeEmbedUrl(L"abc"), L"http://video.test.example/embed/abc");
}

TEST(VidYouTubeUtils, ThumbnailDownload) {
  HttpServer_t server([](const HttpRequest_t& request) {
    if (request.target == "/vi/good/default.jpg") return HttpReply_t(200, kJpeg, {{"Content-Type", "image/jpeg"}});
    if (request.target == "/vi/html/default.jpg")
      return HttpReply_t(200, "<html><body>Not a picture</body></html>", {{"Content-Type", "text/html"}});
    // The 404 carries the same picture bytes and content type as the good answer, which leaves the
    // status as the only reason to refuse it.
    return HttpReply_t(404, kJpeg, {{"Content-Type", "image/jpeg"}});
  });
  // The server must already be running, because its port becomes part of the host setting.
  // Destruction runs in reverse, so the setting is deleted before the server goes away.
  const SiteSetting_t imageHost(L"YouTubeImageHost", L"127.0.0.1:" + std::to_wstring(server.Port()));
  tlx::test::TempFolder_t folder;

  // A link without an id fetches nothing and leaves the target as it was.
  const std::wstring kept = folder.PathOf("kept.jpg");
  { std::ofstream(base::string::ToUtf8(kept)) << "earlier"; }
  // The id "good" is one the server would answer with a picture, so only the foreign host in the
  // link can prevent the download.
  vid::DownloadYouTubeVideoThumbnail(kept, L"https://example.com/watch?v=good");
  vid::DownloadYouTubeVideoThumbnail(kept, L"");
  EXPECT_EQ(ReadFile(kept), "earlier");
  // Connections are checked, not just requests, so a connection opened without sending a request
  // would also fail here.
  EXPECT_EQ(server.Connections(), 0);

  const std::wstring good = folder.PathOf("good.jpg");
  vid::DownloadYouTubeVideoThumbnail(good, L"https://youtu.be/good");
  EXPECT_EQ(ReadFile(good), kJpeg);
  // Stops the test when the count is wrong, because the next lines index the first request.
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/vi/good/default.jpg");
  EXPECT_EQ(server.Requests()[0].method, "GET");

  // A 404 (even with picture bytes) and an HTML answer leave no file.
  testing::internal::CaptureStderr();
  const std::wstring missing = folder.PathOf("missing.jpg");
  vid::DownloadYouTubeVideoThumbnail(missing, L"https://www.youtube.com/watch?v=missing");
  const std::wstring html = folder.PathOf("html.jpg");
  vid::DownloadYouTubeVideoThumbnail(html, L"https://www.youtube.com/watch?v=html");
  // A failed download over a file already there leaves no file either.
  const std::wstring earlier = folder.PathOf("earlier.jpg");
  { std::ofstream(base::string::ToUtf8(earlier)) << "earlier"; }
  vid::DownloadYouTubeVideoThumbnail(earlier, L"https://youtu.be/html");
  // Ends the capture and drops the text; what the failing downloads write to stderr is not part of
  // the check.
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Exists(missing));
  EXPECT_FALSE(Exists(html));
  EXPECT_FALSE(Exists(earlier));
  // Four requests: good, missing, html, and html again for earlier.jpg. The two links without an
  // id add none.
  EXPECT_EQ(server.RequestCount(), 4u);
  // Nothing else was left in the folder (no temporary files).
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(folder.Path())) names.push_back(entry.path().filename());
  // The two names are kept.jpg and good.jpg.
  EXPECT_EQ(names.size(), 2u);
}

TEST(VidYouTubeUtils, CategoryLanguageTable) {
  using vid::vid_youtube_utils::CategoryLangIdOf;
  // The lookup is exact: "ZH" in capitals and the full tag "nb-NO" miss the table just as "tr" and
  // the empty code do, and all four give "en-US".
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"nb", L"nb-NO"}, {L"zh", L"zh-TW"}, {L"pt", L"pt-BR"}, {L"en", L"en-US"},    {L"sl", L"sl-SI"},
      {L"tr", L"en-US"}, {L"ZH", L"en-US"}, {L"", L"en-US"},   {L"nb-NO", L"en-US"},
  };
  for (auto const& [code, tag] : cases) EXPECT_EQ(CategoryLangIdOf(code), tag) << base::string::ToUtf8(code);
  // Compared with the lookup of the current application language, not with a fixed tag, so the
  // check holds in whatever language the tests run.
  EXPECT_EQ(vid::YouTubeVideoCategoryLangId(), CategoryLangIdOf(win::AppISOLangID()));
}

// Run only by CategoryLanguageOfTheLocalisation, in a process of its own: prints the tag.
TEST(VidYouTubeUtils, DISABLED_PrintCategoryLanguage) {
  // The prefix sets the tag apart from the test framework's own output, and the line feed lets the
  // parent test match the tag to its end.
  std::printf("category-language=%s\n", base::string::ToUtf8(vid::YouTubeVideoCategoryLangId()).c_str());
}

// The application's localisation decides, in a fresh process with a bundle of its own.
TEST(VidYouTubeUtils, CategoryLanguageOfTheLocalisation) {
  char exe[4096] = {};
  // readlink adds no terminating zero. The zero-filled array and the size reduced by one keep the
  // path terminated; a failure returns -1 and ends the test here.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  // One run of the child: the name of the .lproj folder, the value of LANGUAGE, and the tag the
  // child has to print.
  struct Case_t {
    const char* localisation;
    const char* language;
    const char* tag;
  };
  const Case_t cases[] = {
      {"nb", "nb_NO", "nb-NO"},
      {"zh-Hans", "zh-Hans", "zh-TW"},
      {"zh-Hant", "zh-Hant", "zh-TW"},
      {"tr", "tr_TR", "en-US"},
  };
  for (Case_t const& c : cases) {
    // A new folder for each case, so the child is never offered a localisation from an earlier
    // row.
    tlx::test::TempFolder_t bundle;
    // English is present beside the tested localisation, so "nb-NO" in the first case shows that
    // LANGUAGE chose between the two.
    std::filesystem::create_directories(bundle.Path() / "en.lproj");
    std::filesystem::create_directories(bundle.Path() / (std::string(c.localisation) + ".lproj"));
    // The variables are set through env and so reach only the child. The child needs both flags:
    // without the first the disabled test is skipped, and without the filter it would run this
    // test as well and start children of its own.
    const std::vector<std::string> command = {"env",
                                              "TLX_BUNDLE_PATH=" + bundle.Path().string(),
                                              std::string("LANGUAGE=") + c.language,
                                              exe,
                                              "--gtest_also_run_disabled_tests",
                                              "--gtest_filter=VidYouTubeUtils.DISABLED_PrintCategoryLanguage"};
    // Starts at -1 so that a status that was never filled in fails the check for zero.
    int status = -1;
    const std::string output = tlx::test::SpawnOutput(command, &status);
    EXPECT_EQ(status, 0) << c.localisation;
    EXPECT_NE(output.find(std::string("category-language=") + c.tag + "\n"), std::string::npos)
        << c.localisation << ": " << output;
  }
}

}  // namespace vid_youtube_utils_test
