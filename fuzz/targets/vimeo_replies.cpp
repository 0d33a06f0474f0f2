// Vimeo answers and header values through the request helpers' five readers and the scope
// check. The input is taken as UTF-8 text (bytes that are not UTF-8 become one character
// each). Whatever it holds, no reader fails, a refused reply writes nothing, an accepted
// one writes what its result promises, and the metadata body made from the text reads
// back as the same text.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BASE_String.h"
#include "TLX_FuzzSupport.h"
#include "vimeo/NETWORK_VimeoHttpRequestUtils.h"

namespace vimeo_replies_fuzz {

std::wstring WideOf(std::string const& bytes) {
  std::wstring wide = base::string::WStringWithNSString(std::string_view(bytes));
  if (wide.empty() && !bytes.empty()) {
    for (unsigned char byte : bytes) wide.push_back(static_cast<wchar_t>(byte));
  }
  return wide;
}

}  // namespace vimeo_replies_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace nv = network::vimeo;
  using tlx::fuzz::Check;
  const std::string bytes(reinterpret_cast<char const*>(data), size);
  const std::wstring text = vimeo_replies_fuzz::WideOf(bytes);
  const bool refused = text.empty() || text.find(L"error") != std::wstring::npos;

  std::wstring name;
  std::wstring picture = L"unchanged";
  const bool user = nv::ParseUserInformation(text, name, picture);
  Check(!user || !name.empty(), "an accepted user information has a name");
  Check(!picture.empty(), "the picture link is never emptied");
  Check(!refused || (!user && name.empty() && picture == L"unchanged"), "a refused reply writes nothing");

  uint64_t freeBytes = 7;
  bool sd = false;
  bool hd = false;
  const bool quota = nv::ParseUserQuotaInformation(text, freeBytes, sd, hd);
  Check(!quota || freeBytes <= 2147483647u, "the free space read fits 31 bits");
  Check(!refused || (!quota && freeBytes == 7 && !sd && !hd), "a refused quota writes nothing");

  std::wstring complete;
  std::wstring link;
  const bool ticket = nv::VideoUploadTicketParseHttpRequestResponse(text, complete, link);
  Check(!ticket || (!complete.empty() && !link.empty()), "an accepted ticket has both fields");
  Check(!refused || (complete.empty() && link.empty()), "a refused ticket writes nothing");

  const uint64_t received = nv::VideoUploadVerifyParseHttpRangeHeaderValue(text);
  if (text.find(L'-') == std::wstring::npos && !text.empty() && text.size() < 19 &&
      text.find_first_not_of(L"0123456789") == std::wstring::npos) {
    Check(received == std::stoull(bytes), "a plain number reads as itself");
  }

  const std::wstring id = nv::VideoUploadDeleteTicketParseHttpLocationHeaderValue(text);
  Check(id.find(L'/') == std::wstring::npos, "an identifier is one path segment");
  Check(id.empty() == (text.find_first_not_of(L'/') == std::wstring::npos), "an identifier unless all slashes");

  if (nv::IsAuthorizationScopeSufficient(text)) {
    for (wchar_t const* scope : {L"public", L"upload", L"edit"}) {
      Check(text.find(scope) != std::wstring::npos, "a sufficient grant names every scope");
    }
  }

  // The body reads back as the text it was made from (its UTF-8 form, invalid characters
  // replaced the same way on both sides).
  const std::wstring body = nv::VideoEditVideoHttpRequestBody(text, text, nv::cVideoUploadPrivacyValueOnlyMe);
  const std::string utf8 = base::string::StringWithWString(body);
  Check(!utf8.empty() && utf8.back() == '\n', "the body ends with a line feed");
  Json::Value root;
  Check(Json::Reader().parse(utf8, root, false), "the body parses");
  const std::string expected = base::string::StringWithWString(text);
  if (expected.find('\0') == std::string::npos) {
    Check(root["name"].asString() == expected && root["description"].asString() == expected,
          "title and description read back");
  }
  Check(root["privacy"]["view"].asString() == "nobody" && root["review_link"].asString() == "true",
        "privacy and review link");
  return 0;
}
