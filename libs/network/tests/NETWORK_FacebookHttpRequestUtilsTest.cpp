/*
 * Checks the helpers of the Facebook video upload on plain strings, with no server involved: the
 * request addresses, the multipart text around the movie bytes and the readers of four replies.
 * The base addresses are state shared by the whole process, so the test that replaces them has to
 * put the built-in ones back before it ends. The reply tests walk through the tables of
 * NETWORK_FacebookReplyCases.h and print the label of a case that fails.
 */
#include "facebook/NETWORK_FacebookHttpRequestUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "BASE_String.h"
#include "NETWORK_FacebookReplyCases.h"

namespace {

namespace nf = network::facebook;
namespace fbcases = network_facebook_cases;

TEST(FacebookHttpRequestUtils, AddressesCarryTheTokenAndAppIdInTheirQuery) {
  // Two different hosts make visible which base a helper uses: the upload address is built on the
  // second, the others on the first.
  nf::SetBaseUrls(L"https://graph.test", L"https://video.test");
  EXPECT_EQ(nf::VideoUploadUserProfileNameUrl(L"t", L"c"),
            L"https://graph.test/me?fields=name&access_token=t&client_id=c");
  EXPECT_EQ(nf::VideoUploadVerifiedUrl(L"t", L"c"), L"https://graph.test/me?fields=verified&access_token=t&client_id=c");
  EXPECT_EQ(nf::VideoUploadHttpRequestUri(L"t", L"c"), L"https://video.test/me/videos?access_token=t&client_id=c");
  EXPECT_EQ(nf::VideoUploadPermissionsUrl(L"t", L"c"),
            L"https://graph.test/me/permissions?access_token=t&client_id=c");
  EXPECT_EQ(nf::VideoUploadUserInfoUri(L"t", L"c"), L"https://graph.test/me?access_token=t&client_id=c");
  EXPECT_EQ(nf::VideoUploadUserPictureUri(L"t", L"c"), L"https://graph.test/me/picture?access_token=t&client_id=c");
  // Empty values keep their keys in the query instead of dropping them.
  EXPECT_EQ(nf::VideoUploadHttpRequestUri(L"", L""), L"https://video.test/me/videos?access_token=&client_id=");
  // Plain tokens pass unchanged; reserved characters cannot add query keys or a fragment.
  EXPECT_EQ(nf::VideoUploadPermissionsUrl(L"EAAB-x.y_z~9", L"123"),
            L"https://graph.test/me/permissions?access_token=EAAB-x.y_z~9&client_id=123");
  EXPECT_EQ(nf::VideoUploadHttpRequestUri(L"a&client_id=evil#f", L"1 2\u00e9"),
            L"https://video.test/me/videos?access_token=a%26client_id%3Devil%23f&client_id=1%202%C3%A9");
  // Empty strings bring the built-in hosts back, which the next check relies on, as does any later
  // test in this process.
  nf::SetBaseUrls(L"", L"");
  EXPECT_EQ(nf::VideoUploadHttpRequestUri(L"t", L"c"),
            L"https://graph-video.facebook.com/me/videos?access_token=t&client_id=c");
}

TEST(FacebookHttpRequestUtils, TheBodyPrefixAndSuffixAreByteExact) {
  // The boundary itself is 24 dashes. A delimiter line puts two more in front, so it shows 26
  // dashes in a row.
  const std::wstring b(24, L'-');
  const std::wstring expected = L"--" + b + L"\r\n" + L"Content-Disposition: form-data; name=\"title\"\r\n" + L"\r\n" +
                                L"Ride\r\n" + L"--" + b + L"\r\n" +
                                L"Content-Disposition: form-data; name=\"description\"\r\n" + L"\r\n" +
                                L"Two lines\nhere\r\n" + L"--" + b + L"\r\n" +
                                L"Content-Disposition: form-data; name=\"privacy\"\r\n" + L"\r\n" +
                                L"{'value':'SELF'}\r\n" + L"--" + b + L"\r\n" +
                                L"Content-Disposition: form-data; name=\"source\"; filename=\"movie.mp4\"\r\n" +
                                L"Content-Type: video/mp4\r\n" + L"Content-Transfer-Encoding: binary\r\n" + L"\r\n";
  EXPECT_EQ(nf::VideoUploadHttpRequestBodyPrefix(L"Ride", L"Two lines\nhere", L"movie.mp4", nf::cVideoUploadPrivacySelf,
                                                 nf::cMp4VideoContentType),
            expected);
  // The leading line break ends the movie bytes, which carry none of their own; the two dashes
  // after the boundary mark the end of the whole body.
  EXPECT_EQ(nf::VideoUploadHttpRequestBodySuffix(), L"\r\n--" + b + L"--\r\n");
  // Counted in bytes after narrowing: 4 for the line break and dashes, 24 for the boundary, 4 for
  // the closing dashes and line break, 32 in all.
  EXPECT_EQ(base::string::StringWithWString(nf::VideoUploadHttpRequestBodySuffix()).size(), 32u);
  // An empty title keeps its empty lines 3 and 4.
  const std::wstring empty = nf::VideoUploadHttpRequestBodyPrefix(L"", L"d", L"f", L"EVERYONE", L"video/mp4");
  // The length adds up the pieces: 28 for the delimiter line, 46 for the title's header line with
  // its line break, and 4 for the two empty lines, 78 in all.
  EXPECT_EQ(empty.substr(0, 2 + 24 + 2 + 46 + 4), L"--" + b + L"\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n\r\n");
  // The helper writes what it is given, boundary and line breaks included (the service
  // keeps them out).
  const std::wstring injected = L"x\r\n--" + b;
  EXPECT_NE(nf::VideoUploadHttpRequestBodyPrefix(injected, L"", L"f", L"SELF", L"video/mp4").find(injected + L"\r\n"),
            std::wstring::npos);
  EXPECT_EQ(nf::cVideoUploadHttpRequestContentType, L"multipart/form-data; boundary=" + b);
}

TEST(FacebookHttpRequestUtils, ReadsTheFourReplies) {
  for (const auto& c : fbcases::IdCases()) {
    // The old value shows that a failed read clears the output: the failing cases expect an empty
    // id, not this text.
    std::wstring id = L"old";
    EXPECT_EQ(nf::VideoUploadParseHttpRequestResponse(c.reply, id), c.ok) << c.what;
    EXPECT_EQ(id, c.id) << c.what;
  }
  for (const auto& c : fbcases::PermissionCases()) {
    EXPECT_EQ(nf::VideoUploadParseHttpPermissionsResponse(c.reply), c.granted) << c.what;
  }
  for (const auto& c : fbcases::NameCases()) {
    EXPECT_EQ(nf::VideoUploadParseUserProfileNameRequestResponse(c.reply), c.name) << c.what;
  }
  for (const auto& c : fbcases::VerifiedCases()) {
    EXPECT_EQ(nf::VideoUploadParseVerifiedRequestResponse(c.reply), c.verified) << c.what;
  }
}

}  // namespace
