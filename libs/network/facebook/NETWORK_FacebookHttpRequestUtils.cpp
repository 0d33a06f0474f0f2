/*
 * Builds the addresses and the multipart text of a Facebook video upload and reads the JSON
 * answers. An address starts from one of two settable bases, looked up at each call, and ends in
 * the encoded credentials. The prefix and the suffix enclose the movie's bytes and use the same
 * boundary constant, so they belong together in one body. The readers share one pattern: parse the
 * reply, fetch a member that may be absent, check its type, and only then convert it; a reply of
 * another shape gives false or an empty text.
 */
#include "facebook/NETWORK_FacebookHttpRequestUtils.h"

#include <json/json.h>

#include "BASE_Hex.h"
#include "BASE_String.h"
#include "NETWORK_JsonReply.h"
#include "NETWORK_ServiceBaseUrls.h"

namespace network::facebook {

namespace network_facebook_http_request_utils {

// The JSON keys and values the readers look for.
constexpr char scDataKey[] = "data";
constexpr char scPermissionKey[] = "permission";
constexpr char scStatusKey[] = "status";
constexpr char scPublishActionsString[] = "publish_actions";
constexpr char scGrantedString[] = "granted";
constexpr char theNameKey[] = "name";
constexpr char theVerifiedKey[] = "verified";
constexpr char theIdKey[] = "id";

// The graph's and the video upload's base addresses.
network::ServiceBaseUrls_t& BaseUrls() {
  // Made on first use, and only once even when several threads get here together, so no order of
  // start-up between globals matters.
  static network::ServiceBaseUrls_t urls(cDefaultGraphBaseUrl, cDefaultVideoUploadBaseUrl);
  return urls;
}

std::wstring GraphBaseUrl() { return BaseUrls().First(); }

std::wstring VideoBaseUrl() { return BaseUrls().Second(); }

// These are functions and not constants, so that a change made through SetBaseUrls shows in the
// next address built.
std::wstring scUserInfoUrl() { return GraphBaseUrl() + L"/me"; }
std::wstring scUploadUrl() { return VideoBaseUrl() + L"/me/videos"; }
std::wstring scPermissionsUrl() { return scUserInfoUrl() + L"/permissions"; }
std::wstring scUserProfileNameUrl() { return scUserInfoUrl() + L"?fields=name"; }
std::wstring scVerifiedUrl() { return scUserInfoUrl() + L"?fields=verified"; }
std::wstring scUserPictureUrl() { return scUserInfoUrl() + L"/picture"; }

// The unreserved characters of RFC 3986. The ranges are spelled out because isalnum depends on the
// locale and could let other bytes through.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A query value: its UTF-8 bytes, each reserved one percent-encoded.
std::wstring QueryValue(const std::wstring& value) {
  const std::string encoded = base::string::PercentEncode(base::string::StringWithWString(value), &IsUnreserved);
  // What is left after encoding is plain ASCII, so widening it byte by byte loses nothing; "a b"
  // arrives here as "a%20b".
  return std::wstring(encoded.begin(), encoded.end());
}

// "access_token=<token>&client_id=<client id>" after `separator`.
std::wstring WithCredentials(const std::wstring& base, const std::wstring& separator, const std::wstring& token,
                             const std::wstring& clientId) {
  return base + separator + L"access_token=" + QueryValue(token) + network::scExtraQuery + L"client_id=" +
         QueryValue(clientId);
}

std::wstring BoundaryLine() { return network::scBoundaryCap + network::scBoundary + network::scNewLine; }

// Opens the quote of the name but leaves closing it to `rest`, so that a caller can add further
// parameters: title" just ends the name, while source"; filename="a.mp4" ends it and adds a file
// name.
std::wstring DispositionLine(const std::wstring& rest) {
  return network::scContentDispositionLabel + L": form-data; name=\"" + rest + network::scNewLine;
}

}  // namespace network_facebook_http_request_utils

namespace nfhru = network_facebook_http_request_utils;

void SetBaseUrls(const std::wstring& graphBaseUrl, const std::wstring& videoUploadBaseUrl) {
  nfhru::BaseUrls().Set(graphBaseUrl, videoUploadBaseUrl);
}

std::wstring VideoUploadUserInfoUri(const std::wstring& token, const std::wstring& clientId) {
  return nfhru::WithCredentials(nfhru::scUserInfoUrl(), network::scQueryStart, token, clientId);
}

std::wstring VideoUploadUserPictureUri(const std::wstring& token, const std::wstring& clientId) {
  return nfhru::WithCredentials(nfhru::scUserPictureUrl(), network::scQueryStart, token, clientId);
}

std::wstring VideoUploadHttpRequestUri(const std::wstring& token, const std::wstring& clientId) {
  return nfhru::WithCredentials(nfhru::scUploadUrl(), network::scQueryStart, token, clientId);
}

std::wstring VideoUploadPermissionsUrl(const std::wstring& token, const std::wstring& clientId) {
  return nfhru::WithCredentials(nfhru::scPermissionsUrl(), network::scQueryStart, token, clientId);
}

// The base already carries "?fields=name", so the credentials are joined with scExtraQuery;
// scQueryStart is for the addresses that have no query yet.
std::wstring VideoUploadUserProfileNameUrl(const std::wstring& token, const std::wstring& clientId) {
  return nfhru::WithCredentials(nfhru::scUserProfileNameUrl(), network::scExtraQuery, token, clientId);
}

std::wstring VideoUploadVerifiedUrl(const std::wstring& token, const std::wstring& clientId) {
  return nfhru::WithCredentials(nfhru::scVerifiedUrl(), network::scExtraQuery, token, clientId);
}

std::wstring VideoUploadHttpRequestBodyPrefix(const std::wstring& title, const std::wstring& description,
                                              const std::wstring& fileName, const std::wstring& privacy,
                                              const std::wstring& fileContentType) {
  const std::wstring& crlf = network::scNewLine;
  std::wstring body;
  body += nfhru::BoundaryLine();
  body += nfhru::DispositionLine(L"title\"");
  // The empty line ends the part's headers; without it the title would be read as another header.
  body += crlf;
  body += title + crlf;
  body += nfhru::BoundaryLine();
  body += nfhru::DispositionLine(L"description\"");
  body += crlf;
  body += description + crlf;
  body += nfhru::BoundaryLine();
  body += nfhru::DispositionLine(L"privacy\"");
  body += crlf;
  body += L"{'value':'" + privacy + L"'}" + crlf;
  body += nfhru::BoundaryLine();
  // The file part has two more headers than the text fields, so its empty line comes only after
  // them.
  body += nfhru::DispositionLine(L"source\"; filename=\"" + fileName + L"\"");
  body += network::scContentTypeLabel + L": " + fileContentType + crlf;
  body += L"Content-Transfer-Encoding: binary" + crlf;
  // The movie's bytes must follow directly: anything written between this empty line and them
  // would become part of the file.
  body += crlf;
  return body;
}

// The leading line break belongs to the boundary and not to the movie, so the file keeps its exact
// length. The cap after the boundary marks the end of the whole body, where BoundaryLine would
// open another part.
std::wstring VideoUploadHttpRequestBodySuffix() {
  return network::scNewLine + network::scBoundaryCap + network::scBoundary + network::scBoundaryCap +
         network::scNewLine;
}

bool VideoUploadParseHttpRequestResponse(const std::wstring& reply, std::wstring& videoId) {
  // Cleared before parsing, so that a failed reading does not leave an earlier id with the caller.
  videoId.clear();
  Json::Value root;
  if (!network::ReadJsonReply(reply, root)) return false;
  const Json::Value* id = network::JsonMember(root, nfhru::theIdKey);
  // A numeric id is refused: {"id":12} fails, {"id":"12"} gives "12". An empty text still counts
  // as success.
  if (!id || !id->isString()) return false;
  videoId = network::JsonWideText(*id);
  return true;
}

bool VideoUploadParseHttpPermissionsResponse(const std::wstring& reply) {
  Json::Value root;
  if (!network::ReadJsonReply(reply, root)) return false;
  const Json::Value* data = network::JsonMember(root, nfhru::scDataKey);
  if (!data || !data->isArray()) return false;
  for (const Json::Value& entry : *data) {
    const Json::Value* permission = network::JsonMember(entry, nfhru::scPermissionKey);
    const Json::Value* status = network::JsonMember(entry, nfhru::scStatusKey);
    // An unusable entry is passed over and does not fail the reply. With "email" granted first and
    // "publish_actions" declined second, the loop skips the first entry and the second one gives
    // false.
    if (!permission || !status || !permission->isString() || !status->isString()) continue;
    if (permission->asString() != nfhru::scPublishActionsString) continue;
    return status->asString() == nfhru::scGrantedString;
  }
  return false;
}

// An empty result stands for a failed reply as well as for an empty name; the caller cannot tell
// them apart.
std::wstring VideoUploadParseUserProfileNameRequestResponse(const std::wstring& reply) {
  Json::Value root;
  if (!network::ReadJsonReply(reply, root)) return std::wstring();
  const Json::Value* name = network::JsonMember(root, nfhru::theNameKey);
  if (!name || !name->isString()) return std::wstring();
  return network::JsonWideText(*name);
}

bool VideoUploadParseVerifiedRequestResponse(const std::wstring& reply) {
  Json::Value root;
  if (!network::ReadJsonReply(reply, root)) return false;
  const Json::Value* verified = network::JsonMember(root, nfhru::theVerifiedKey);
  // The type is checked before asBool, which would convert a number too: {"verified":1} is false
  // here.
  return verified && verified->isBool() && verified->asBool();
}

}  // namespace network::facebook
