// Seeds of the Youku bridge: the calls the stand-in hosted page of the Youku tests makes on
// "console", each as the operation's name, a line break and its arguments as the page's
// bridge writes them, a few refused ones, and user-information answers after "myinfo".
#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

Seeds_t YoukuBridgeSeeds() {
  const std::pair<const char*, const char*> calls[] = {
      {"log", "log\n[\"page ready\"]"},
      {"export", "StartExportVideo\n[]"},
      {"complete", "UploadComplete\n[\"XMTIzNDU2\"]"},
      {"complete-number", "UploadComplete\n[123]"},
      {"complete-null", "UploadComplete\n[null]"},
      {"cancel", "CancelUpload\n[]"},
      {"invalid", "ValidationFailed\n[\"\xe6\xa0\x87\xe9\xa2\x98\xe5\xa4\xaa\xe9\x95\xbf\"]"},
      {"failed", "UploadFailed\n[\"quota\"]"},
      {"failed-object", "UploadFailed\n[{\"a\":[1,2]}]"},
      {"unknown", "startUpload\n[]"},
      {"not-json", "UploadFailed\nnot json"},
      {"myinfo", "myinfo\n{\"id\":7,\"name\":\"\xe5\xbc\xa0\xe4\xb8\x89\"}"},
      {"myinfo-no-name", "myinfo\n{\"id\":7}"},
      {"myinfo-number", "myinfo\n{\"name\":12}"},
      {"myinfo-comment", "myinfo\n// note\n{\"name\":\"C\"}"},
  };
  Seeds_t seeds;
  for (const auto& [seed, call] : calls) seeds.emplace_back(seed, BytesOf(std::string(call)));
  return seeds;
}

}  // namespace tlx::fuzz
