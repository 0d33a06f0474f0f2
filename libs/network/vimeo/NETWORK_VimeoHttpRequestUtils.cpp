/*
 * Builds the addresses, headers and metadata body of Vimeo requests and reads the JSON and header
 * values of the answers. Addresses are put together on each call from a pair of base addresses
 * that the whole process shares, so a change of the bases affects addresses built later and not
 * those already handed out. The JSON readers return false at the first required part that is
 * missing or has the wrong type, and outputs written up to that point keep their new values. A
 * caller should therefore use the outputs after a true result.
 */
#include "vimeo/NETWORK_VimeoHttpRequestUtils.h"

#include <json/json.h>

#include <algorithm>
#include <cwctype>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "BASE_String.h"
#include "NETWORK_JsonReply.h"
#include "NETWORK_ServiceBaseUrls.h"

namespace network::vimeo {

namespace network_vimeo_http_request_utils {

// The JSON keys of the answers and of the metadata body.
constexpr char kName[] = "name";
constexpr char kPictures[] = "pictures";
constexpr char kLink[] = "link";
constexpr char kWidth[] = "width";
constexpr char kHeight[] = "height";
constexpr char kUploadQuota[] = "upload_quota";
constexpr char kQuota[] = "quota";
constexpr char kSpace[] = "space";
constexpr char kFree[] = "free";
constexpr char kSd[] = "sd";
constexpr char kHd[] = "hd";
constexpr char kCompleteUri[] = "complete_uri";
constexpr char kUploadLinkSecure[] = "upload_link_secure";
constexpr char kDescription[] = "description";
constexpr char kPrivacy[] = "privacy";
constexpr char kView[] = "view";
constexpr char kReviewLink[] = "review_link";
constexpr char kTrue[] = "true";

constexpr wchar_t kVideosUri[] = L"/videos";
constexpr wchar_t kVideoTicketRequestQuery[] = L"type=streaming";

// The API's and the site's base addresses.
network::ServiceBaseUrls_t& BaseUrls() {
  // Created on the first call with the default addresses; the language guarantees that this
  // happens once even when several threads arrive together.
  static network::ServiceBaseUrls_t urls(cDefaultApiBaseUrl, cDefaultSiteBaseUrl);
  return urls;
}

std::wstring ApiBaseUrl() { return BaseUrls().First(); }

std::wstring SiteBaseUrl() { return BaseUrls().Second(); }

}  // namespace network_vimeo_http_request_utils

namespace nvhru = network_vimeo_http_request_utils;

void SetBaseUrls(const std::wstring& apiBaseUrl, const std::wstring& siteBaseUrl) {
  nvhru::BaseUrls().Set(apiBaseUrl, siteBaseUrl);
}

// These are functions despite their constant-like names, because the API base may change while the
// program runs.
std::wstring cUserInfoUrl() { return nvhru::ApiBaseUrl() + L"/me"; }
std::wstring cVideosHttpRequestUrl() { return nvhru::ApiBaseUrl() + nvhru::kVideosUri; }
std::wstring cUserVideosHttpRequestUrl() { return cUserInfoUrl() + nvhru::kVideosUri; }

// The name is required, the picture is optional. An empty name gives false and leaves the caller's
// name empty, whereas missing pictures or a "pictures" that is no array still give true and leave
// pictureLink as it was.
bool ParseUserInformation(const std::wstring& reply, std::wstring& name, std::wstring& pictureLink) {
  Json::Value root;
  if (!network::ReadJsonReply(reply, root)) return false;
  const Json::Value* nameValue = network::JsonMember(root, nvhru::kName);
  if (!nameValue || !nameValue->isString()) return false;
  name = network::JsonWideText(*nameValue);
  if (name.empty()) return false;

  const Json::Value* pictures = network::JsonMember(root, nvhru::kPictures);
  if (pictures && pictures->isArray()) {
    // Areas in 64 bits: two 32-bit sides cannot overflow them.
    int64_t bestArea = 0;
    for (const Json::Value& picture : *pictures) {
      const Json::Value* link = network::JsonMember(picture, nvhru::kLink);
      const Json::Value* width = network::JsonMember(picture, nvhru::kWidth);
      const Json::Value* height = network::JsonMember(picture, nvhru::kHeight);
      // A picture without a link or without whole-number sides is passed over; it does not fail
      // the whole reply.
      if (!link || !width || !height || !width->isInt() || !height->isInt()) continue;
      const int64_t area = int64_t{width->asInt()} * int64_t{height->asInt()};
      // The area has to be strictly larger, so the first of two equal pictures wins and an area of
      // 0 is never taken. With 30x30, 100x100 and 75x75 the areas are 900, 10000 and 5625, and the
      // second link stays.
      if (area <= bestArea || !link->isString()) continue;
      const std::wstring text = network::JsonWideText(*link);
      if (!text.empty()) pictureLink = text;
      bestArea = area;
    }
  }
  return true;
}

bool ParseUserQuotaInformation(const std::wstring& reply, uint64_t& freeBytes, bool& sdAllowed, bool& hdAllowed) {
  Json::Value root;
  if (!network::ReadJsonReply(reply, root)) return false;
  const Json::Value* uploadQuota = network::JsonMember(root, nvhru::kUploadQuota);
  if (!uploadQuota || !uploadQuota->isObject()) return false;
  const Json::Value* space = network::JsonMember(*uploadQuota, nvhru::kSpace);
  const Json::Value* quota = network::JsonMember(*uploadQuota, nvhru::kQuota);
  // Both objects have to be present before the first output is written.
  if (!space || !quota) return false;

  const Json::Value* freeValue = network::JsonMember(*space, nvhru::kFree);
  if (!freeValue || !freeValue->isInt()) return false;
  // A negative free space is no space at all, not an unsigned figure near 2^64.
  freeBytes = static_cast<uint64_t>(std::max(0, freeValue->asInt()));

  const Json::Value* sd = network::JsonMember(*quota, nvhru::kSd);
  // The flags must be JSON booleans; a number or a text is refused. If "hd" fails further down,
  // freeBytes and sdAllowed have already been replaced although the result is false.
  if (!sd || !sd->isBool()) return false;
  sdAllowed = sd->asBool();
  const Json::Value* hd = network::JsonMember(*quota, nvhru::kHd);
  if (!hd || !hd->isBool()) return false;
  hdAllowed = hd->asBool();
  return true;
}

void HttpRequestAuthorizationHeader(const std::wstring& accessToken, std::wstring& name, std::wstring& value) {
  name = network::scAuthorizationHeaderKey;
  value = network::scBearerTokenTypeName + L" " + accessToken;
}

void HttpRequestContentRangeHeader(std::wstring& name, std::wstring& value) {
  name = network::scContentRangeLabel;
  value = network::scContentRangeGeneric;
}

std::wstring VideoTicketHttpRequestUri() {
  return cUserVideosHttpRequestUrl() + network::scQueryStart + nvhru::kVideoTicketRequestQuery;
}

// Both texts are needed to go on: one address receives the file, the other ends the upload.
// completeUri is written first, so it may hold a new value even when the link is missing and the
// result is false.
bool VideoUploadTicketParseHttpRequestResponse(const std::wstring& reply, std::wstring& completeUri,
                                               std::wstring& uploadLink) {
  Json::Value root;
  if (!network::ReadJsonReply(reply, root)) return false;
  const Json::Value* complete = network::JsonMember(root, nvhru::kCompleteUri);
  if (!complete || !complete->isString()) return false;
  completeUri = network::JsonWideText(*complete);
  if (completeUri.empty()) return false;
  const Json::Value* link = network::JsonMember(root, nvhru::kUploadLinkSecure);
  if (!link || !link->isString()) return false;
  uploadLink = network::JsonWideText(*link);
  return !uploadLink.empty();
}

// Reads the number behind the last "-": "bytes=0-1000" splits into "bytes=0" and "1000". Reading
// stops at the first character that is no digit, so "1000/2000" as the last piece gives 1000.
uint64_t VideoUploadVerifyParseHttpRangeHeaderValue(const std::wstring& value) {
  const std::vector<std::wstring> pieces = base::string::Split(value, L"-");
  if (pieces.empty()) return 0;
  const std::wstring& last = pieces.back();
  size_t at = 0;
  while (at < last.size() && std::iswspace(static_cast<wint_t>(last[at]))) ++at;
  // No digits, or more than 64 bits hold: nothing can be read, which counts as no byte
  // received (the upload then reports an incomplete transfer).
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t number = 0;
  for (; at < last.size() && last[at] >= L'0' && last[at] <= L'9'; ++at) {
    const uint64_t digit = static_cast<uint64_t>(last[at] - L'0');
    // Tests before multiplying, since an unsigned overflow would wrap around silently. The maximum
    // is 18446744073709551615: with 1844674407370955161 read so far, a next digit 5 just fits,
    // while for 6 the bound drops to 1844674407370955160 and the result is 0.
    if (number > (kMax - digit) / 10) return 0;
    number = number * 10 + digit;
  }
  return number;
}

// Takes the last piece between slashes: "/videos/12345" gives "12345".
std::wstring VideoUploadDeleteTicketParseHttpLocationHeaderValue(const std::wstring& value) {
  const std::vector<std::wstring> pieces = base::string::Split(value, L"/");
  return pieces.empty() ? std::wstring() : pieces.back();
}

std::wstring VideoUploadTicketDeleteHttpRequestUri(const std::wstring& completeUri) {
  // Nothing is put between the two parts, and the base has no trailing slash, so completeUri has
  // to begin with one.
  return nvhru::ApiBaseUrl() + completeUri;
}

// Uses the site's base, because this address is for viewing; the edit request below goes to the
// API's base.
std::wstring VideoUploadVideoUri(const std::wstring& videoId) { return nvhru::SiteBaseUrl() + L"/" + videoId; }

std::wstring VideoUploadEditVideoHttpRequestUri(const std::wstring& videoId) {
  return cVideosHttpRequestUrl() + L"/" + videoId;
}

// Order and additional scopes do not matter: "edit upload public private" is sufficient, while
// "public upload" fails for want of "edit". Whole words are compared, so a longer scope that
// merely contains a required one does not count.
bool IsAuthorizationScopeSufficient(const std::wstring& grantedScopes) {
  const std::vector<std::wstring> granted = base::string::Split(grantedScopes, L" ");
  if (granted.empty()) return false;
  for (const std::wstring& requested : base::string::Split(cPermissionScope, L" ")) {
    if (std::find(granted.begin(), granted.end(), requested) == granted.end()) return false;
  }
  return true;
}

std::wstring VideoEditVideoHttpRequestBody(const std::wstring& title, const std::wstring& description,
                                           const std::wstring& privacyView) {
  Json::Value root(Json::objectValue);
  root[nvhru::kName] = base::string::StringWithWString(title);
  root[nvhru::kDescription] = base::string::StringWithWString(description);
  // Indexing a member that does not exist yet creates it, so "privacy" becomes an object through
  // this assignment.
  root[nvhru::kPrivacy][nvhru::kView] = base::string::StringWithWString(privacyView);
  // Sent as the text "true", not as a JSON boolean.
  root[nvhru::kReviewLink] = nvhru::kTrue;
  // Compact: no blanks, members in key order (the object keeps them sorted), text outside
  // ASCII as its UTF-8 bytes rather than \u escapes, and a line feed at the end.
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["commentStyle"] = "None";
  builder["emitUTF8"] = true;
  std::ostringstream out;
  std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
  writer->write(root, &out);
  // The writer adds no line end of its own with these settings, so the line feed is appended here.
  out << '\n';
  // The view refers to the temporary text of out.str(), which lives until the end of this
  // statement; that is long enough for the conversion, but the view must not be kept in a
  // variable.
  return base::string::WStringWithNSString(std::string_view(out.str()));
}

}  // namespace network::vimeo
