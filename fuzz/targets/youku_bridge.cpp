// What the hosted Youku upload page sends: a call on its object "console" (the operation's
// name, a line break, and its arguments as the page's bridge writes them, a JSON array text
// of any values), or, after the name "myinfo", a user-information answer. A call of one of
// the six names reaches the upload page at most once (log reaches it never); any other name
// reaches nothing; the answer gives a name or none. Never a crash.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CW_YoukuService.h"
#include "KC_Keychain.h"
#include "TLX_FuzzSupport.h"

namespace fuzz_youku_bridge {

// An upload page that counts what reaches it; it has no web view, so nothing is loaded.
class Delegate_t : public WebUploadServiceDelegate {
 public:
  int reports = 0;
  void authenticationSuccess() override { ++reports; }
  void authenticationFailedWithError(UploadError_t) override { ++reports; }
  void uploadCompleteWithVideoId(const std::optional<std::string>& id) override {
    ++reports;
    tlx::fuzz::Check(!id || !id->empty(), "an id is never empty");
  }
  void uploadFailedWithError(UploadError_t error) override { Failure(error); }
  void uploadCanceled() override { ++reports; }
  void readyForExport() override { ++reports; }
  void uploadFailedValidationWithError(UploadError_t error) override { Failure(error); }
  UploadWebViewIntf_t* webView() override { return nullptr; }

 private:
  void Failure(const UploadError_t& error) {
    ++reports;
    tlx::fuzz::Check(error != nullptr, "a failure carries its error");
  }
};

}  // namespace fuzz_youku_bridge

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<char const*>(data), size);
  const size_t cut = bytes.find('\n');
  const std::string name(bytes.substr(0, cut));
  const std::string rest(cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1));
  if (name == "myinfo") {
    const std::optional<std::wstring> user = YoukuUserNameFromAnswer(rest);
    (void)user;
    return 0;
  }
  static kc::MemoryKeychain_t keychain;
  fuzz_youku_bridge::Delegate_t delegate;
  YoukuEndpoints_t endpoints;
  endpoints.uploadPageUrl = "https://developer.example/uploadTalvex.html";
  YoukuService service(&delegate, &keychain, endpoints);
  service.handleBridgeCall(name, rest);
  bool known = false;
  for (const std::string& operation : YoukuBridgeOperationNames()) known = known || operation == name;
  tlx::fuzz::Check(delegate.reports == (known && name != "log" ? 1 : 0),
                   "a call of the six names reaches the page once (log never), any other never");
  return 0;
}
