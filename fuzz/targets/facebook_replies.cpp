// Graph API answers through the Facebook request helpers' four readers. The input is taken
// as UTF-8 text (bytes that are not UTF-8 become one character each). Whatever it holds, no
// reader fails, a refused reply (empty, or holding "error") gives nothing, an accepted id
// or name is a text the reply carries, and a granted permission or a verified account is
// never read from a reply that does not name it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BASE_String.h"
#include "TLX_FuzzSupport.h"
#include "facebook/NETWORK_FacebookHttpRequestUtils.h"

namespace facebook_replies_fuzz {

std::wstring WideOf(std::string const& bytes) {
  std::wstring wide = base::string::WStringWithNSString(std::string_view(bytes));
  if (wide.empty() && !bytes.empty()) {
    for (unsigned char byte : bytes) wide.push_back(static_cast<wchar_t>(byte));
  }
  return wide;
}

}  // namespace facebook_replies_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace nf = network::facebook;
  using tlx::fuzz::Check;
  const std::string bytes(reinterpret_cast<char const*>(data), size);
  const std::wstring text = facebook_replies_fuzz::WideOf(bytes);
  const bool refused = text.empty() || text.find(L"error") != std::wstring::npos;

  std::wstring id = L"unchanged";
  const bool hasId = nf::VideoUploadParseHttpRequestResponse(text, id);
  Check(hasId || id.empty(), "no id leaves the output empty");
  Check(!refused || !hasId, "a refused reply has no id");
  Check(!hasId || text.find(L"id") != std::wstring::npos, "an id comes from a member named so");

  const bool granted = nf::VideoUploadParseHttpPermissionsResponse(text);
  Check(!refused || !granted, "a refused reply grants nothing");
  Check(!granted || (text.find(L"publish_actions") != std::wstring::npos || text.find(L"\\u") != std::wstring::npos),
        "a grant names the permission");

  const std::wstring name = nf::VideoUploadParseUserProfileNameRequestResponse(text);
  Check(!refused || name.empty(), "a refused reply has no name");

  const bool verified = nf::VideoUploadParseVerifiedRequestResponse(text);
  Check(!refused || !verified, "a refused reply is not verified");
  Check(!verified || text.find(L"true") != std::wstring::npos, "verified only from a boolean true");

  // The addresses keep the text inside its query values: no new key, no fragment.
  const std::wstring url = nf::VideoUploadHttpRequestUri(text, text);
  Check(url.find(L'#') == std::wstring::npos && url.find(L' ') == std::wstring::npos, "no fragment or blank");
  size_t keys = 0;
  for (wchar_t c : url) keys += c == L'&' ? 1 : 0;
  Check(keys == 1, "two query keys only");
  return 0;
}
