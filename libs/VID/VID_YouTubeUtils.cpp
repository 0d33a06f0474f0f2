/*
 * Takes the video id out of a site address, builds embed and thumbnail addresses from it, and
 * downloads the thumbnail to a local file. Each step passes an empty string on when the address is
 * not a recognised video, so the download ends up doing nothing. Hosts and domains come from the
 * settings with built-in defaults, which lets the same code talk to another server. A separate
 * lookup turns the application's language into the language tag used for video categories.
 */
#include "VID_YouTubeUtils.h"

#include <map>
#include <utility>
#include <vector>

#include "BASE_System.h"
#include "NET_ServerSession.h"
#include "NET_Url.h"
#include "WIN_FileOps.h"
#include "WIN_Language.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace vid::vid_youtube_utils {

// The setting of that name under "VideoSites", or fallback when it is missing or empty.
std::wstring SiteSetting(const wchar_t* name, const wchar_t* fallback) {
  // Built on the first call and shared by all later ones, whichever name they ask for.
  static const win::RegKey_t key(win::SettingsKey(), L"VideoSites");
  return win::TextSetting(key, name, fallback);
}

std::wstring WebHost() { return SiteSetting(L"YouTubeWebHost", L"www.youtube.com"); }
std::wstring ImageHost() { return SiteSetting(L"YouTubeImageHost", L"i.ytimg.com"); }
std::wstring MainDomain() { return SiteSetting(L"YouTubeDomain", L"youtube.com"); }
std::wstring ShortDomain() { return SiteSetting(L"YouTubeShortDomain", L"youtu.be"); }

// The port of an absolute address ("scheme://host:port/..."), or 80 when it names none;
// the URL splitting returns the host without it.
int PortOf(std::wstring const& address) {
  const size_t start = address.find(L"://");
  if (start == std::wstring::npos) return 80;
  const size_t hostStart = start + 3;
  const size_t hostEnd = address.find_first_of(L"/?#", hostStart);
  const std::wstring authority =
      address.substr(hostStart, hostEnd == std::wstring::npos ? hostEnd : hostEnd - hostStart);
  const size_t colon = authority.rfind(L':');
  if (colon == std::wstring::npos || authority.find(L']', colon) != std::wstring::npos) return 80;
  int port = 0;
  for (size_t i = colon + 1; i < authority.size(); ++i) {
    // The range is tested before each further digit, so the number never exceeds 65535 * 10 + 9
    // and a long run of digits cannot overflow.
    if (authority[i] < L'0' || authority[i] > L'9' || port > 65535) return 80;
    port = port * 10 + (authority[i] - L'0');
  }
  return port > 0 && port <= 65535 ? port : 80;
}

using LangPair_t = std::pair<const wchar_t*, const wchar_t*>;

// The languages the site names its categories in, with the region it expects for each.
const std::vector<LangPair_t>& LangsArray() {
  static const std::vector<LangPair_t> scLangsArray = {
      {L"en", L"en-US"}, {L"cs", L"cs-CZ"}, {L"da", L"da-DK"}, {L"de", L"de-DE"}, {L"el", L"el-GR"},
      {L"es", L"es-ES"}, {L"fi", L"fi-FI"}, {L"fr", L"fr-FR"}, {L"hr", L"hr-HR"}, {L"hu", L"hu-HU"},
      {L"id", L"id-ID"}, {L"it", L"it-IT"}, {L"ja", L"ja-JP"}, {L"ms", L"ms-MY"}, {L"nb", L"nb-NO"},
      {L"nl", L"nl-NL"}, {L"pl", L"pl-PL"}, {L"ru", L"ru-RU"}, {L"sk", L"sk-SK"}, {L"sl", L"sl-SI"},
      {L"sv", L"sv-SE"}, {L"zh", L"zh-TW"}, {L"ko", L"ko-KR"}, {L"th", L"th-TH"}, {L"pt", L"pt-BR"},
  };
  return scLangsArray;
}

std::wstring CategoryLangIdOf(std::wstring const& languageCode) {
  static const std::map<std::wstring, std::wstring> scLangsToCountryCodes = [] {
    std::map<std::wstring, std::wstring> map;
    for (const auto& [code, tag] : LangsArray()) map.emplace(code, tag);
    return map;
  }();
  // A listed code gives its regional tag, such as "pt" to "pt-BR"; any other code gives "en-US",
  // so callers always get a usable tag.
  const auto found = scLangsToCountryCodes.find(languageCode);
  return found == scLangsToCountryCodes.end() ? std::wstring(L"en-US") : found->second;
}

}  // namespace vid::vid_youtube_utils

namespace vid {

// The id is the "v" parameter when the address has a query, as in "/watch?v=abc", and otherwise
// the last part of the path, as in "youtu.be/abc". An empty result means that no id was found.
std::wstring YouTubeVideoId(std::wstring const& url) {
  namespace utils = vid_youtube_utils;
  if (url.empty()) return std::wstring();
  std::wstring host, folder, file, query;
  net::CrackUrl(url, host, folder, file, query);
  if (host.find(utils::ShortDomain()) == std::wstring::npos && host.find(utils::MainDomain()) == std::wstring::npos)
    return std::wstring();
  if (!query.empty()) {
    const std::map<std::wstring, std::wstring> pairs = net::ParseQuery(query);
    const auto found = pairs.find(L"v");
    return found == pairs.end() ? std::wstring() : found->second;
  }
  return file;
}

std::wstring YouTubeEmbedUrl(std::wstring const& videoId) {
  return L"http://" + vid_youtube_utils::WebHost() + L"/embed/" + videoId;
}

std::wstring YouTubeThumbnailUrl(std::wstring const& url) {
  const std::wstring id = YouTubeVideoId(url);
  if (id.empty()) return std::wstring();
  return L"http://" + vid_youtube_utils::ImageHost() + L"/vi/" + id + L"/default.jpg";
}

void DownloadYouTubeVideoThumbnail(std::wstring const& localFile, std::wstring const& url) {
  const std::wstring address = YouTubeThumbnailUrl(url);
  // Leaves early without touching the local file, so one from an earlier call stays in place.
  if (address.empty()) return;
  std::wstring host, folder, file;
  net::CrackUrl(address, host, folder, file);
  // The session takes the host by itself, so the rest of the address is joined again into one
  // path.
  const std::wstring path = folder + file;
  // No failure in here reaches the caller as an exception. The handler deletes the local file, so
  // a partial download is not mistaken for an image; a file that was there before is lost too.
  try {
    const base::system::AppMetaData_t& app = base::system::AppMetaData();
    // The session goes over https whatever the address says; only a loopback host is
    // reached over plain http.
    net::ServerSession_t session(app.ProductName(), app.FormattedVersion(), host, vid_youtube_utils::PortOf(address));
    session.DownloadBinaryFile(path, localFile);
  } catch (...) {
    // The caller learns of the failure from the missing file.
    win::RemoveFile(localFile);
  }
}

std::wstring YouTubeVideoCategoryLangId() { return vid_youtube_utils::CategoryLangIdOf(win::AppISOLangID()); }

}  // namespace vid
