// The Facebook upload streams its body: 512 MiB of a sparse movie go through the multipart
// POST to a sink in another process, which hashes what arrives, while this process's peak
// memory grows by far less than the movie. (This program runs with a small ASan quarantine,
// so freed buffers do not count.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "BASE_String.h"
#include "CW_FacebookUploadService.h"
#include "FND_RunLoop.h"
#include "KC_Keychain.h"
#include "OAUTH_Authentication.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_UploadSink.h"
#include "facebook/NETWORK_FacebookHttpRequestUtils.h"

namespace facebook_streaming_test {

class Delegate_t : public NativeUploadServiceDelegate {
 public:
  void authenticationSuccess() override {}
  void authenticationFailedWithError(UploadError_t) override {}
  void uploadCompleteWithVideoId(const std::optional<std::string>& id) override {
    videoId = id;
    done = true;
  }
  void uploadFailedWithError(UploadError_t error) override {
    failure = error;
    done = true;
  }
  void uploadCanceled() override { done = true; }
  void progressUpdateBytesRead(uint64_t read, uint64_t total) override {
    lastRead = read;
    lastTotal = total;
    ++reports;
  }
  void setProgressIndeterminate(bool) override {}
  std::wstring fileTitle() override { return L"Long ride"; }
  std::wstring fileDescription() override { return L"#KAVOAdventures"; }
  PrivacyTag_t filePrivacyTag() override { return cPrivacyTagFriends; }

  bool done = false;
  std::optional<std::string> videoId;
  UploadError_t failure;
  uint64_t lastRead = 0;
  uint64_t lastTotal = 0;
  int reports = 0;
};

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

}  // namespace facebook_streaming_test

namespace fst = facebook_streaming_test;

TEST(FacebookStreaming, A512MiBMovieStreamsWithBoundedMemory) {
  tlx::test::TempFolder_t folder;
  const std::string path = (folder.Path() / "large.mp4").string();
  constexpr uint64_t kSize = uint64_t{512} << 20;
  {
    std::ofstream file(path, std::ios::binary);
    // Marks at a few places, so that bytes sent out of order change the hash.
    for (uint64_t at : {uint64_t{0}, uint64_t{3} << 20, uint64_t{400} << 20, kSize - 6}) {
      file.seekp(static_cast<std::streamoff>(at));
      file << "mark" << at % 7;
    }
  }
  std::filesystem::resize_file(path, kSize);
  // The body the site must receive: prefix, movie, suffix.
  const std::string prefixPath = (folder.Path() / "prefix").string();
  const std::string suffixPath = (folder.Path() / "suffix").string();
  const std::string prefix = base::string::StringWithWString(network::facebook::VideoUploadHttpRequestBodyPrefix(
      L"Long ride", L"#KAVOAdventures", L"large.mp4", L"ALL_FRIENDS", L"video/mp4"));
  const std::string suffix = base::string::StringWithWString(network::facebook::VideoUploadHttpRequestBodySuffix());
  std::ofstream(prefixPath, std::ios::binary) << prefix;
  std::ofstream(suffixPath, std::ios::binary) << suffix;
  const std::string md5 = tlx::test::SpawnOutput(
      {"sh", "-c", "cat \"$1\" \"$2\" \"$3\" | md5sum", "sh", prefixPath, path, suffixPath}).substr(0, 32);
  ASSERT_EQ(md5.size(), 32u);
  const uint64_t total = prefix.size() + kSize + suffix.size();

  tlx::test::UploadSink_t sink({"--json-id"});
  ASSERT_GT(sink.Port(), 0);
  const std::string base = sink.Url("");
  network::facebook::SetBaseUrls(std::wstring(base.begin(), base.end()), std::wstring(base.begin(), base.end()));
  kc::MemoryKeychain_t keychain;
  fst::Delegate_t delegate;
  FacebookUploadService service(&delegate, &keychain);
  oauth::Tokens_t tokens;
  tokens.accessToken = "tok";
  service.auth().SetTokens(tokens);

  // Peak memory from here on: the kernel's high-water mark starts again at the present use.
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long rssBefore = fst::StatusKiB("VmRSS:");
  service.uploadFileAtUrl("file://" + path);
  fnd::RunLoop_t::Current().RunUntil([&delegate] { return delegate.done; },
                                     fnd::RunLoopClock_t::now() + std::chrono::minutes(4));
  const long peak = fst::StatusKiB("VmHWM:");
  RecordProperty("peak_growth_kib", std::to_string(peak - rssBefore));
  network::facebook::SetBaseUrls(L"", L"");

  ASSERT_TRUE(delegate.done);
  EXPECT_FALSE(delegate.failure);
  EXPECT_EQ(delegate.videoId, std::optional<std::string>(std::to_string(total) + "-" + md5));
  EXPECT_EQ(delegate.lastRead, total);
  EXPECT_EQ(delegate.lastTotal, total);
  EXPECT_GT(delegate.reports, 2);
  EXPECT_LT(peak - rssBefore, 64 * 1024) << "peak " << peak << " KiB, before " << rssBefore << " KiB";
}
