#include "KAV_OAuthCredential.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "GLO_Base64.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace kav::kav_oauth_credential {

std::atomic<std::size_t> gDecodeCount{0};

// The key of the video sites' settings.
const win::RegKey_t& SettingsKey() {
  static const win::RegKey_t key(win::SettingsKey(), L"VideoSites");
  return key;
}

// The setting of that name, or fallback when it is missing or empty.
std::wstring Setting(const wchar_t* name, const wchar_t* fallback) {
  return win::TextSetting(SettingsKey(), name, fallback);
}

// A Base64 text kept in the settings; Base64 is ASCII, so narrowing keeps it whole.
std::string EncodedSetting(const wchar_t* name, const wchar_t* fallback) {
  const std::wstring wide = Setting(name, fallback);
  std::string narrow;
  narrow.reserve(wide.size());
  for (wchar_t c : wide) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

std::wstring Address(const wchar_t* scheme, const wchar_t* hostSetting, const wchar_t* defaultHost,
                     const wchar_t* path) {
  return std::wstring(scheme) + Setting(hostSetting, defaultHost) + path;
}

// Fills a decoded value on first use; a value that decodes to nothing is decoded again.
std::wstring Decoded(std::wstring& kept, std::string const& encoded) {
  if (kept.empty()) kept = DecodeString(encoded);
  return kept;
}

std::wstring DecodeString(std::string const& encoded) {
  ++gDecodeCount;
  // The decoder reads the one-file block form and removes its framing again.
  const std::string block = "begin-base64 644 data.xml.gz\n" + encoded + "\n====";
  std::vector<uint8_t> bytes;
  glo::Base64Decode(block, bytes);
  std::wstring wide;
  wide.reserve(bytes.size());
  for (uint8_t byte : bytes) wide += static_cast<wchar_t>(byte);
  return wide;
}

std::size_t DecodeCount() { return gDecodeCount.load(); }

// Placeholders of the forms the sites issue; the real registrations are settings.
constexpr wchar_t kYoutubeClientId[] = L"cGxhY2Vob2xkZXIteW91dHViZS1jbGllbnQtaWQtMDAwMDAwMDAw";
constexpr wchar_t kYoutubeClientSecret[] = L"cGxhY2Vob2xkZXIteXQtc2VjcmV0LTAw";
constexpr wchar_t kFacebookClientId[] = L"MDAwMDAwMDAwMDAwMDAw";
constexpr wchar_t kFacebookClientSecret[] = L"cGxhY2Vob2xkZXItZmFjZWJvb2stc2VjcmV0LTAwMDA=";
constexpr wchar_t kVimeoClientId[] = L"cGxhY2Vob2xkZXItdmltZW8tY2xpZW50LWlkLTAwMDAwMDAwMDAwMA==";
constexpr wchar_t kVimeoClientSecret[] = L"cGxhY2Vob2xkZXItdmltZW8tY2xpZW50LXNlY3JldC0wMDAwMDAwMA==";
constexpr wchar_t kYoukuClientId[] = L"0000000000000000";
constexpr wchar_t kYoukuClientSecret[] = L"00000000000000000000000000000000";
constexpr wchar_t kVimeoState[] = L"00000000-0000-0000-0000-000000000000";

// Placeholder hosts (the reserved ".invalid" domain): each is a setting.
constexpr wchar_t kYoutubeAuthHost[] = L"accounts.youtube.invalid";
constexpr wchar_t kYoutubeDataHost[] = L"gdata.youtube.invalid";
constexpr wchar_t kYoukuHost[] = L"openapi.youku.invalid";
constexpr wchar_t kFacebookGraphHost[] = L"graph.facebook.invalid";
constexpr wchar_t kFacebookWebHost[] = L"www.facebook.invalid";
constexpr wchar_t kVimeoHost[] = L"api.vimeo.invalid";
constexpr wchar_t kDeveloperHost[] = L"developer.talvex.invalid";

// The scheme of each address is fixed; only the host comes from the settings.
constexpr wchar_t kHttps[] = L"https://";
constexpr wchar_t kHttp[] = L"http://";

}  // namespace kav::kav_oauth_credential

namespace kav {

namespace kav_oauth_cred = kav_oauth_credential;

std::wstring GetYoutubeClientId() {
  static const std::string encoded =
      kav_oauth_cred::EncodedSetting(L"YoutubeClientId", kav_oauth_cred::kYoutubeClientId);
  static std::wstring theClientId;
  return kav_oauth_cred::Decoded(theClientId, encoded);
}

std::wstring GetYoutubeClientSecret() {
  static const std::string encoded =
      kav_oauth_cred::EncodedSetting(L"YoutubeClientSecret", kav_oauth_cred::kYoutubeClientSecret);
  static std::wstring theClientSec;
  return kav_oauth_cred::Decoded(theClientSec, encoded);
}

std::wstring GetYoutubeTokenUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"YoutubeAuthHost", kav_oauth_cred::kYoutubeAuthHost,
                                 L"/o/oauth2/token");
}
std::wstring GetYoutubeAuthUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"YoutubeAuthHost", kav_oauth_cred::kYoutubeAuthHost,
                                 L"/o/oauth2/auth");
}
std::wstring GetYoutubeUserInfoUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"YoutubeDataHost", kav_oauth_cred::kYoutubeDataHost,
                                 L"/feeds/api/users/default");
}
std::wstring GetYoutubeRedirectUrl() { return L"urn:ietf:wg:oauth:2.0:oob"; }

std::wstring GetYoukuClientId() { return kav_oauth_cred::Setting(L"YoukuClientId", kav_oauth_cred::kYoukuClientId); }
std::wstring GetYoukuClientSecret() {
  return kav_oauth_cred::Setting(L"YoukuClientSecret", kav_oauth_cred::kYoukuClientSecret);
}
std::wstring GetYoukuTokenUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"YoukuHost", kav_oauth_cred::kYoukuHost, L"/v2/oauth2/token");
}
std::wstring GetYoukuAuthUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"YoukuHost", kav_oauth_cred::kYoukuHost,
                                 L"/v2/oauth2/authorize");
}
std::wstring GetYoukuUserInfoUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"YoukuHost", kav_oauth_cred::kYoukuHost,
                                 L"/v2/users/myinfo.json?client_id=");
}
// The sites compare the redirect address with the registered one, scheme included.
std::wstring GetYoukuRedirectUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttp, L"DeveloperHost", kav_oauth_cred::kDeveloperHost,
                                 L"/apps/Kavo/video_upload/youku/oauth_result.html");
}
std::wstring GetYoukuUploadPageUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"DeveloperHost", kav_oauth_cred::kDeveloperHost,
                                 L"/apps/Kavo/video_upload/youku/v1/uploadTalvex.html");
}

std::wstring GetFacebookClientId() {
  static const std::string encoded =
      kav_oauth_cred::EncodedSetting(L"FacebookClientId", kav_oauth_cred::kFacebookClientId);
  static std::wstring theClientId;
  return kav_oauth_cred::Decoded(theClientId, encoded);
}

std::wstring GetFacebookClientSecret() {
  static const std::string encoded =
      kav_oauth_cred::EncodedSetting(L"FacebookClientSecret", kav_oauth_cred::kFacebookClientSecret);
  static std::wstring theClientSec;
  return kav_oauth_cred::Decoded(theClientSec, encoded);
}

std::wstring GetFacebookTokenUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"FacebookGraphHost", kav_oauth_cred::kFacebookGraphHost,
                                 L"/oauth/access_token");
}
std::wstring GetFacebookAuthUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"FacebookWebHost", kav_oauth_cred::kFacebookWebHost,
                                 L"/dialog/oauth");
}
std::wstring GetFacebookRedirectUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"FacebookWebHost", kav_oauth_cred::kFacebookWebHost,
                                 L"/connect/login_success.html");
}

std::wstring GetVimeoClientId() {
  static const std::string encoded = kav_oauth_cred::EncodedSetting(L"VimeoClientId", kav_oauth_cred::kVimeoClientId);
  static std::wstring theClientId;
  return kav_oauth_cred::Decoded(theClientId, encoded);
}

std::wstring GetVimeoClientSecret() {
  static const std::string encoded =
      kav_oauth_cred::EncodedSetting(L"VimeoClientSecret", kav_oauth_cred::kVimeoClientSecret);
  static std::wstring theClientSec;
  return kav_oauth_cred::Decoded(theClientSec, encoded);
}

std::wstring GetVimeoAuthUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"VimeoHost", kav_oauth_cred::kVimeoHost, L"/oauth/authorize");
}
std::wstring GetVimeoTokenUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttps, L"VimeoHost", kav_oauth_cred::kVimeoHost,
                                 L"/oauth/access_token");
}
std::wstring GetVimeoRedirectUrl() {
  return kav_oauth_cred::Address(kav_oauth_cred::kHttp, L"DeveloperHost", kav_oauth_cred::kDeveloperHost,
                                 L"/apps/Kavo/video_upload/vimeo/oauth_result.html");
}
std::wstring GetVimeoStateParam() { return kav_oauth_cred::Setting(L"VimeoStateParam", kav_oauth_cred::kVimeoState); }

}  // namespace kav
