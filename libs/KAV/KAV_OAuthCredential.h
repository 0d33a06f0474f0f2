// The video sites' OAuth 2 client settings: each site's client id and secret, its sign-in
// endpoints, its redirect address and Vimeo's "state" value, for the upload services.
//
// Every value is a setting under "VideoSites" in the program's settings, with a placeholder
// default: no client registration is built into the program. The YouTube, Facebook and Vimeo
// client ids and secrets are kept as Base64 texts, decoded on first use; the hosts of the
// endpoints are settings, their schemes and paths are fixed here.
#pragma once

#include <cstddef>
#include <string>

namespace kav {

std::wstring GetYoutubeClientId();
std::wstring GetYoutubeClientSecret();
std::wstring GetYoutubeTokenUrl();     // https, "/o/oauth2/token"
std::wstring GetYoutubeAuthUrl();      // https, "/o/oauth2/auth"
std::wstring GetYoutubeUserInfoUrl();  // https, "/feeds/api/users/default"
std::wstring GetYoutubeRedirectUrl();  // "urn:ietf:wg:oauth:2.0:oob"

std::wstring GetYoukuClientId();      // 16 lower-case hexadecimal digits
std::wstring GetYoukuClientSecret();  // 32 lower-case hexadecimal digits
std::wstring GetYoukuTokenUrl();      // https, "/v2/oauth2/token"
std::wstring GetYoukuAuthUrl();       // https, "/v2/oauth2/authorize"
// https, "/v2/users/myinfo.json?client_id=": the caller appends the client id.
std::wstring GetYoukuUserInfoUrl();
std::wstring GetYoukuRedirectUrl();  // http, the result page on the developer web site
// https, the hosted upload page on the developer web site,
// "/apps/Kavo/video_upload/youku/v1/uploadTalvex.html".
std::wstring GetYoukuUploadPageUrl();

std::wstring GetFacebookClientId();
std::wstring GetFacebookClientSecret();
std::wstring GetFacebookTokenUrl();     // https, graph host, "/oauth/access_token"
std::wstring GetFacebookAuthUrl();      // https, web host, "/dialog/oauth"
std::wstring GetFacebookRedirectUrl();  // https, web host, "/connect/login_success.html"

std::wstring GetVimeoClientId();
std::wstring GetVimeoClientSecret();
std::wstring GetVimeoAuthUrl();      // https, "/oauth/authorize"
std::wstring GetVimeoTokenUrl();     // https, "/oauth/access_token"
std::wstring GetVimeoRedirectUrl();  // http, the result page on the developer web site
// A GUID of upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
std::wstring GetVimeoStateParam();

// The decoding of the kept Base64 texts, open to the tests.
namespace kav_oauth_credential {
// Decodes standard Base64 and widens each byte to the character of that code (0 to 255).
std::wstring DecodeString(std::string const& encoded);
// How often DecodeString has run in this process.
std::size_t DecodeCount();
}  // namespace kav_oauth_credential

}  // namespace kav
