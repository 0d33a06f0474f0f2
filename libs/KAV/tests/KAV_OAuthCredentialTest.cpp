// The video sites' client settings: endpoint forms, the forms of the kept values, and the
// Base64 decoding of the kept client registrations.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "KAV_OAuthCredential.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace kav_oauth_credential_test {

std::string Narrow(std::wstring const& text) {
  std::string narrow;
  for (wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

TEST(KavOAuthCredential, EndpointsHaveTheirSchemeAndPath) {
  EXPECT_EQ(kav::GetYoutubeRedirectUrl(), L"urn:ietf:wg:oauth:2.0:oob");
  struct Case_t {
    std::function<std::wstring()> getter;
    std::string scheme;
    std::string path;
  };
  const std::vector<Case_t> cases = {
      {kav::GetYoutubeTokenUrl, "https", "/o/oauth2/token"},
      {kav::GetYoutubeAuthUrl, "https", "/o/oauth2/auth"},
      {kav::GetYoutubeUserInfoUrl, "https", "/feeds/api/users/default"},
      {kav::GetYoukuTokenUrl, "https", "/v2/oauth2/token"},
      {kav::GetYoukuAuthUrl, "https", "/v2/oauth2/authorize"},
      {kav::GetYoukuUserInfoUrl, "https", "/v2/users/myinfo.json?client_id="},
      {kav::GetYoukuRedirectUrl, "http", "/apps/Kavo/video_upload/youku/oauth_result.html"},
      {kav::GetFacebookTokenUrl, "https", "/oauth/access_token"},
      {kav::GetFacebookAuthUrl, "https", "/dialog/oauth"},
      {kav::GetFacebookRedirectUrl, "https", "/connect/login_success.html"},
      {kav::GetVimeoAuthUrl, "https", "/oauth/authorize"},
      {kav::GetVimeoTokenUrl, "https", "/oauth/access_token"},
      {kav::GetVimeoRedirectUrl, "http", "/apps/Kavo/video_upload/vimeo/oauth_result.html"},
  };
  for (Case_t const& c : cases) {
    const std::string url = Narrow(c.getter());
    // The scheme, a host of its own (no path, no user part), then the fixed path and query.
    const std::string prefix = c.scheme + "://";
    ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
    ASSERT_GT(url.size(), prefix.size() + c.path.size()) << url;
    EXPECT_EQ(url.substr(url.size() - c.path.size()), c.path) << url;
    const std::string host = url.substr(prefix.size(), url.size() - prefix.size() - c.path.size());
    EXPECT_TRUE(std::regex_match(host, std::regex("[a-z0-9.-]+(:[0-9]+)?"))) << url;
  }
  // The user-information address takes the client id directly.
  EXPECT_EQ(Narrow(kav::GetYoukuUserInfoUrl() + kav::GetYoukuClientId()).substr(0, 8), "https://");
}

TEST(KavOAuthCredential, HostsComeFromTheSettings) {
  const win::RegKey_t key(win::SettingsKey(), L"VideoSites");
  win::RegValue_t<std::wstring> host(key, L"VimeoHost", std::nullopt, win::gcRegQuietRead);
  host.Set(L"vimeo.test.example:8443");
  EXPECT_EQ(kav::GetVimeoTokenUrl(), L"https://vimeo.test.example:8443/oauth/access_token");
  EXPECT_EQ(kav::GetVimeoAuthUrl(), L"https://vimeo.test.example:8443/oauth/authorize");
  key.Delete(L"VimeoHost");
  EXPECT_NE(kav::GetVimeoTokenUrl(), L"https://vimeo.test.example:8443/oauth/access_token");
}

TEST(KavOAuthCredential, KeptValuesHaveTheSitesForms) {
  EXPECT_TRUE(std::regex_match(Narrow(kav::GetVimeoStateParam()),
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
  EXPECT_TRUE(std::regex_match(Narrow(kav::GetYoukuClientId()), std::regex("[0-9a-f]{16}")));
  EXPECT_TRUE(std::regex_match(Narrow(kav::GetYoukuClientSecret()), std::regex("[0-9a-f]{32}")));
  // The Base64 forms decode to 39 and 24, 15 and 32, 40 and 40 bytes.
  const std::vector<std::pair<std::wstring, size_t>> decoded = {
      {kav::GetYoutubeClientId(), 39u},      {kav::GetYoutubeClientSecret(), 24u}, {kav::GetFacebookClientId(), 15u},
      {kav::GetFacebookClientSecret(), 32u}, {kav::GetVimeoClientId(), 40u},       {kav::GetVimeoClientSecret(), 40u},
  };
  for (auto const& [value, size] : decoded) EXPECT_EQ(value.size(), size) << Narrow(value);
}

TEST(KavOAuthCredential, DecodedGetterDecodesOnce) {
  const std::wstring first = kav::GetVimeoClientId();
  const size_t decodes = kav::kav_oauth_credential::DecodeCount();
  const std::wstring second = kav::GetVimeoClientId();
  EXPECT_EQ(first, second);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(kav::kav_oauth_credential::DecodeCount(), decodes);
  // The secret is a value of its own, decoded on its own first use.
  kav::GetVimeoClientSecret();
  EXPECT_EQ(kav::GetVimeoClientSecret(), kav::GetVimeoClientSecret());
}

TEST(KavOAuthCredential, DecodedBytesBecomeCharactersOfTheirCode) {
  using kav::kav_oauth_credential::DecodeString;
  // 0x41 0xE9 0xFF 0x80: bytes above 127 are characters of that code, not UTF-8 sequences.
  EXPECT_EQ(DecodeString("Qen/gA=="), (std::wstring{L'A', wchar_t(0xE9), wchar_t(0xFF), wchar_t(0x80)}));
  EXPECT_EQ(DecodeString("aGVsbG8="), L"hello");
  EXPECT_EQ(DecodeString(""), L"");
}

}  // namespace kav_oauth_credential_test
