/*
 * Checks the helpers of the Vimeo upload on plain strings, with no server involved: reply readers,
 * header values, granted scopes, the metadata body and the addresses. The readers fill outputs
 * passed by reference, so the tests give these known start values, and the tables of
 * NETWORK_VimeoReplyCases.h state what must be left in them even after a failure. The base
 * addresses are shared by the whole process; the test that changes them sets them back at its end.
 */
#include "vimeo/NETWORK_VimeoHttpRequestUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "BASE_String.h"
#include "NETWORK_VimeoReplyCases.h"

namespace {

namespace nv = network::vimeo;
namespace cases = network_vimeo_cases;

TEST(VimeoHttpRequestUtils, ReadsUserInformation) {
  for (const auto& c : cases::UserInfoCases()) {
    std::wstring name;
    // The table counts on this start value: a reply without a usable picture must leave it alone,
    // while the name starts empty.
    std::wstring picture = L"old";
    EXPECT_EQ(nv::ParseUserInformation(c.reply, name, picture), c.ok) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
    EXPECT_EQ(picture, c.picture) << c.what;
  }
}

TEST(VimeoHttpRequestUtils, ReadsQuota) {
  for (const auto& c : cases::QuotaCases()) {
    // The start values differ from what most replies would give, so an output that was not written
    // can be told from one set to 0 or false.
    uint64_t freeBytes = 77;
    bool sd = true;
    bool hd = true;
    EXPECT_EQ(nv::ParseUserQuotaInformation(c.reply, freeBytes, sd, hd), c.ok) << c.what;
    EXPECT_EQ(freeBytes, c.freeBytes) << c.what;
    EXPECT_EQ(sd, c.sd) << c.what;
    EXPECT_EQ(hd, c.hd) << c.what;
  }
}

TEST(VimeoHttpRequestUtils, ReadsTickets) {
  for (const auto& c : cases::TicketCases()) {
    std::wstring complete;
    std::wstring link;
    // Both texts are checked even when the call fails, because a ticket can be read halfway.
    EXPECT_EQ(nv::VideoUploadTicketParseHttpRequestResponse(c.reply, complete, link), c.ok) << c.what;
    EXPECT_EQ(complete, c.completeUri) << c.what;
    EXPECT_EQ(link, c.uploadLink) << c.what;
  }
}

TEST(VimeoHttpRequestUtils, ReadsHeaderValues) {
  // The value is printed in narrow form on failure, since these pairs have no label of their own.
  for (const auto& [value, bytes] : cases::RangeCases()) {
    EXPECT_EQ(nv::VideoUploadVerifyParseHttpRangeHeaderValue(value), bytes) << base::string::StringWithWString(value);
  }
  for (const auto& [value, id] : cases::LocationCases()) {
    EXPECT_EQ(nv::VideoUploadDeleteTicketParseHttpLocationHeaderValue(value), id)
        << base::string::StringWithWString(value);
  }
}

TEST(VimeoHttpRequestUtils, ChecksGrantedScopes) {
  for (const auto& [granted, sufficient] : cases::ScopeCases()) {
    EXPECT_EQ(nv::IsAuthorizationScopeSufficient(granted), sufficient) << base::string::StringWithWString(granted);
  }
}

TEST(VimeoHttpRequestUtils, WritesTheMetadataBodyByteForByte) {
  // The arguments are name, description and view, but the members are written in alphabetical
  // order. An empty description is kept, review_link is the text "true" and not a boolean, and a
  // line break ends the body.
  EXPECT_EQ(base::string::StringWithWString(nv::VideoEditVideoHttpRequestBody(L"abc", L"", L"nobody")),
            "{\"description\":\"\",\"name\":\"abc\",\"privacy\":{\"view\":\"nobody\"},\"review_link\":\"true\"}\n");
  // Non-ASCII letters travel as their UTF-8 bytes; quotes, backslashes and controls are escaped.
  EXPECT_EQ(base::string::StringWithWString(
                nv::VideoEditVideoHttpRequestBody(L"caf\u00e9 \u6771", L"a\"b\\c\nd", nv::cVideoUploadPrivacyValueAnyone)),
            "{\"description\":\"a\\\"b\\\\c\\nd\",\"name\":\"caf\xc3\xa9 \xe6\x9d\xb1\",\"privacy\":{\"view\":\"anybody\"},"
            "\"review_link\":\"true\"}\n");
}

TEST(VimeoHttpRequestUtils, BuildsAddressesAndHeaders) {
  // Empty strings select the built-in hosts, so the checks below do not depend on what ran before.
  nv::SetBaseUrls(L"", L"");
  EXPECT_EQ(nv::VideoTicketHttpRequestUri(), L"https://api.vimeo.com/me/videos?type=streaming");
  EXPECT_EQ(nv::cUserInfoUrl(), L"https://api.vimeo.com/me");
  // The path is appended as it is, so it has to bring its own leading slash.
  EXPECT_EQ(nv::VideoUploadTicketDeleteHttpRequestUri(L"/users/1/uploads/9"), L"https://api.vimeo.com/users/1/uploads/9");
  EXPECT_EQ(nv::VideoUploadEditVideoHttpRequestUri(L"42"), L"https://api.vimeo.com/videos/42");
  EXPECT_EQ(nv::VideoUploadVideoUri(L"42"), L"https://vimeo.com/42");

  nv::SetBaseUrls(L"http://127.0.0.1:8080", L"http://127.0.0.1:8081");
  EXPECT_EQ(nv::VideoTicketHttpRequestUri(), L"http://127.0.0.1:8080/me/videos?type=streaming");
  // The second base serves the page of a video; the API addresses use the first.
  EXPECT_EQ(nv::VideoUploadVideoUri(L"7"), L"http://127.0.0.1:8081/7");
  nv::SetBaseUrls(L"", L"");

  std::wstring name;
  std::wstring value;
  nv::HttpRequestAuthorizationHeader(L"tok", name, value);
  EXPECT_EQ(name, L"Authorization");
  EXPECT_EQ(value, L"bearer tok");
  // The same two variables are used again, so this also shows that earlier contents are replaced
  // and not appended to.
  nv::HttpRequestContentRangeHeader(name, value);
  EXPECT_EQ(name, L"Content-Range");
  // Both stars leave a value open: the header names neither a byte range nor a total size.
  EXPECT_EQ(value, L"bytes */*");
  EXPECT_EQ(network::scRequestContentType, L"multipart/form-data; boundary=------------------------");
  EXPECT_EQ(network::cKavoAdventuresHashtag, L"#KAVOAdventures");
}

}  // namespace
