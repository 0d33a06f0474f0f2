// The requests between the overlay-sharing client and its service: the addresses of the
// search, bundle-address and upload requests, and the readers of their answers.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>

#include "HUD_ShareMetadata.h"
#include "NETWORK_RequestConstants.h"

namespace network {
class HttpResponseIntf_t;
}  // namespace network

namespace hud::share {

// The service roots, each ending with "KavoServlet/". Each comes from its setting when
// that holds text, else from the built-in default.
inline constexpr char scReleaseRootUrlKey[] = "OverlaySharingReleaseRootUrl";
inline constexpr char scNonReleaseRootUrlKey[] = "OverlaySharingNonReleaseRootUrl";
inline constexpr wchar_t scReleaseRootUrl[] = L"https://overlays.talvex.app/KavoServlet/";
inline constexpr wchar_t scNonReleaseRootUrl[] = L"https://overlays-test.talvex.app/KavoServlet/";

inline constexpr wchar_t scSearchRelativeUrl[] = L"Search";
inline constexpr wchar_t scDownloadRelativeUrl[] = L"Download";
inline constexpr wchar_t scUploadRelativeUrl[] = L"Upload";
inline constexpr wchar_t scSearchTypeToken[] = L"type";
inline constexpr wchar_t scSearchMinRendererVersionToken[] = L"minRendererVersion";
inline constexpr wchar_t scSearchMaxRendererVersionToken[] = L"maxRendererVersion";
inline constexpr wchar_t scSearchHasGraphToken[] = L"hasGraph";
inline constexpr wchar_t scSearchNameToken[] = L"name";
inline constexpr wchar_t scDownloadGuidToken[] = L"guid";
inline constexpr char cPayloadKey[] = "payload";

enum class SearchType : int {
  GaugeSearch = 0,
  GraphSearch = 1,
  TemplateSearch = 2,
};

// The outcome of a search.
enum class ServerResult_t : int32_t {
  Ok = 0,
  NoResponse = 1,
  BadStatus = 4,
};

// The root for a release build or another build; the requests below use the one of the
// running build.
std::wstring RootUrl(bool release);

std::wstring SearchUrl(SearchType type, std::optional<std::wstring> const& name);
std::wstring DownloadUrl(std::wstring const& guid);
std::wstring UploadUrl();
// The pieces of an upload request's header; nothing sends it.
std::wstring UploadDataPostHeader(std::wstring const& guid, unsigned long length);

// Reads a search answer (no response at all is null). Raises the JSON library's error
// when an item of a status-200 array cannot be read as bundle metadata.
ServerResult_t ReadGaugeSearchAnswer(network::HttpResponseIntf_t const* response,
                                     std::list<GaugeBundleMetadata_t>& gauges);
ServerResult_t ReadTemplateSearchAnswer(network::HttpResponseIntf_t const* response,
                                        std::list<TemplateBundleMetadata_t>& templates);
// The same readers over a status and body.
ServerResult_t ReadGaugeSearchAnswer(unsigned status, std::string const& body, std::list<GaugeBundleMetadata_t>& gauges);
ServerResult_t ReadTemplateSearchAnswer(unsigned status, std::string const& body,
                                        std::list<TemplateBundleMetadata_t>& templates);

// The archive address of a bundle-address answer: the string "payload" of a status-200
// JSON object, empty in every other case. Never raises.
std::string ReadPayloadAnswer(network::HttpResponseIntf_t const* response);
std::string ReadPayloadAnswer(unsigned status, std::string const& body);

}  // namespace hud::share
