/*
 * Builds the request addresses of the overlay-sharing service and turns its answers into sorted
 * metadata lists or an archive address. The search, download and upload addresses start from
 * RootUrl, which prefers a stored setting over the built-in root. The answer readers come in
 * pairs: the one taking a response handles null and passes status and body on to the other. Both
 * search readers share one template, while the payload reader also demands a body that parsed
 * whole. Nothing is sent here, and no state is kept between calls.
 */
#include "HUD_ShareRequests.h"

#include <json/json.h>

#include <algorithm>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_UserDefaults.h"
#include "NETWORK_Http.h"
#include "NET_UriParam.h"

namespace hud::share {

namespace hud_sharerequests {

// A graph search is also sent as "gauge"; SearchUrl tells the two apart with the hasGraph
// parameter.
const char* TypeValue(SearchType type) { return type == SearchType::TemplateSearch ? "template" : "gauge"; }

// The parsed body; a body that does not parse whole may leave what was read before the
// fault in the root, so the caller learns whether parsing succeeded.
Json::Value Parse(std::string const& body, bool* parsed = nullptr) {
  Json::Value root;
  Json::Reader reader;
  bool ok = false;
  try {
    ok = reader.parse(body, root, true);  // an unreadable body leaves a null root
  } catch (const Json::RuntimeError&) {
    // The parser throws for an answer nested deeper than its stack limit: unreadable too.
    root = Json::Value();
  }
  if (parsed != nullptr) *parsed = ok;
  return root;
}

// The result depends on the status alone: a 200 whose root is not an array gives Ok with an empty
// list. An error raised by make passes through to the caller, and the items appended before it
// stay in the list, unsorted.
template <class Metadata_t>
ServerResult_t ReadSearch(unsigned status, std::string const& body, std::list<Metadata_t>& list,
                          Metadata_t (*make)(Json::Value const&)) {
  // Cleared before the status test, so a failed search leaves no earlier results behind.
  list.clear();
  if (status != 200) return ServerResult_t::BadStatus;
  const Json::Value root = Parse(body);
  if (root.isArray()) {
    for (Json::Value const& item : root) list.push_back(make(item));
  }
  // Highest server id first; equal ids keep the answer's order.
  list.sort([](Metadata_t const& a, Metadata_t const& b) { return a.ServerId() > b.ServerId(); });
  return ServerResult_t::Ok;
}

}  // namespace hud_sharerequests

std::wstring RootUrl(bool release) {
  const auto stored = fnd::UserDefaults_t::Standard().StringForKey(release ? scReleaseRootUrlKey : scNonReleaseRootUrlKey);
  std::wstring root = stored && !stored->empty() ? base::string::FromUtf8(*stored)
                                                 : std::wstring(release ? scReleaseRootUrl : scNonReleaseRootUrl);
  // The relative names are appended directly, so the root has to end with a slash even when the
  // setting was stored without one.
  if (root.back() != L'/') root += L'/';
  return root;
}

std::wstring SearchUrl(SearchType type, std::optional<std::wstring> const& name) {
  std::wstring url = RootUrl(base::system::AppMetaData().IsRelease()) + scSearchRelativeUrl + network::scQueryStart;
  // One operand must be a wstring, as two character arrays cannot be joined with +.
  url += std::wstring(scSearchTypeToken) + L"=" + base::string::FromUtf8(hud_sharerequests::TypeValue(type));
  url += network::scExtraQuery + std::wstring(scSearchMinRendererVersionToken) + L"=" +
         std::to_wstring(gcGaugeRendererVersionMinSupported);
  url += network::scExtraQuery + std::wstring(scSearchMaxRendererVersionToken) + L"=" +
         std::to_wstring(gcGaugeRendererVersion);
  // Gauge and graph searches carry hasGraph, "false" and "true" in that order; a template search
  // leaves it out.
  if (type != SearchType::TemplateSearch) {
    url += network::scExtraQuery + std::wstring(scSearchHasGraphToken) + L"=" +
           (type == SearchType::GraphSearch ? L"true" : L"false");
  }
  // No name leaves the parameter out, while a present but empty name still sends it without a
  // value.
  if (name) url += network::scExtraQuery + std::wstring(scSearchNameToken) + L"=" + net::UriEncodeParam(*name);
  return url;
}

std::wstring DownloadUrl(std::wstring const& guid) {
  return RootUrl(base::system::AppMetaData().IsRelease()) + scDownloadRelativeUrl + network::scQueryStart +
         scDownloadGuidToken + L"=" + net::UriEncodeParam(guid);
}

std::wstring UploadUrl() { return RootUrl(base::system::AppMetaData().IsRelease()) + scUploadRelativeUrl; }

// The blank line ends the headers, and the first boundary line, with its two leading dashes,
// already belongs to the body. The length is written as given, so the caller's number has to count
// that line too.
std::wstring UploadDataPostHeader(std::wstring const& guid, unsigned long length) {
  static const std::wstring boundary = L"TalvexOverlayUploadBoundary";
  return L"Content-Type: multipart/form-data; boundary=" + boundary + L"\r\nguid: " + guid +
         L"\r\nContent-Length: " + std::to_wstring(length) + L"\r\n\r\n--" + boundary + L"\r\n";
}

ServerResult_t ReadGaugeSearchAnswer(unsigned status, std::string const& body, std::list<GaugeBundleMetadata_t>& gauges) {
  return hud_sharerequests::ReadSearch<GaugeBundleMetadata_t>(status, body, gauges, &MakeGaugeBundleMetadata);
}

ServerResult_t ReadTemplateSearchAnswer(unsigned status, std::string const& body,
                                        std::list<TemplateBundleMetadata_t>& templates) {
  return hud_sharerequests::ReadSearch<TemplateBundleMetadata_t>(status, body, templates, &MakeTemplateBundleMetadata);
}

ServerResult_t ReadGaugeSearchAnswer(network::HttpResponseIntf_t const* response,
                                     std::list<GaugeBundleMetadata_t>& gauges) {
  // Needed here as well, because the return for a missing response never reaches the shared reader
  // that clears the list.
  gauges.clear();
  if (!response) return ServerResult_t::NoResponse;
  return ReadGaugeSearchAnswer(response->StatusCode(), response->Data(), gauges);
}

ServerResult_t ReadTemplateSearchAnswer(network::HttpResponseIntf_t const* response,
                                        std::list<TemplateBundleMetadata_t>& templates) {
  templates.clear();
  if (!response) return ServerResult_t::NoResponse;
  return ReadTemplateSearchAnswer(response->StatusCode(), response->Data(), templates);
}

std::string ReadPayloadAnswer(unsigned status, std::string const& body) {
  if (status != 200) return std::string();
  try {
    // A cut-off or broken answer gives no address, even when a whole address was read
    // before the fault.
    bool parsed = false;
    const Json::Value root = hud_sharerequests::Parse(body, &parsed);
    // The object test comes before the lookup, since JsonCpp raises an error for a string key on
    // an array or a plain value.
    if (!parsed || !root.isObject()) return std::string();
    // On a const value the lookup of a missing key yields a null value and adds nothing, so the
    // string test below covers that case too.
    Json::Value const& payload = root[cPayloadKey];
    return payload.isString() ? payload.asString() : std::string();
  } catch (...) {
    return std::string();
  }
}

std::string ReadPayloadAnswer(network::HttpResponseIntf_t const* response) {
  if (!response) return std::string();
  return ReadPayloadAnswer(response->StatusCode(), response->Data());
}

}  // namespace hud::share
