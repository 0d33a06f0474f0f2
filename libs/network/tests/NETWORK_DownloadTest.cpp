// Downloader jobs: the two forms, their defaults, and how jobs are told apart and ordered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NETWORK_Download.h"

namespace network_downloadtest {

using Text_t = glo::Optional_t<std::wstring>;
using Ms_t = glo::Optional_t<unsigned int>;

// The address and the local file are the caller's choice; the size of 10, the three attempts and
// the unset optionals stay fixed, so two jobs made here can differ in nothing else.
net::Download_t Get(std::wstring const& url, Text_t const& path) {
  return net::Download_t(10, url, path, Text_t(), 3, Text_t(), Text_t(), Text_t(), Ms_t(), Ms_t());
}

TEST(NetDownload, FormsKeepTheirValuesAndDefaults) {
  const net::Download_t get = Get(L"https://a/x", Text_t());
  EXPECT_FALSE(get.IsPost());
  EXPECT_EQ(get.ExpectedSize(), 10u);
  EXPECT_EQ(get.Attempts(), 3u);
  // An unset timeout reads back as a default: 120000 ms is two minutes to connect, 3600000 ms one
  // hour for the transfer.
  EXPECT_EQ(get.ConnectionTimeoutMs(), 120000u);
  EXPECT_EQ(get.TransferTimeoutMs(), 3600000u);
  EXPECT_FALSE(get.HasAuthentication());

  net::MultipartFormPost_t post;
  post.Add(net::MultipartFormPost_t::Field_t(L"output", L"html"));
  post.Add(net::MultipartFormPost_t::Field_t(L"file1", L"/l/f", L"f", L"application/octet-stream", L"binary"));
  // Here the connection timeout is given and the transfer timeout is not, which shows that each
  // one falls back on its own.
  const net::Download_t upload(L"https://u", L"/l/f", post, 1, std::wstring(L"user"), Text_t(), Ms_t(30000u), Ms_t());
  EXPECT_TRUE(upload.IsPost());
  EXPECT_EQ(upload.LocalPath().Value(), L"/l/f");
  EXPECT_FALSE(upload.HasAuthentication());  // a user without a password is not used
  EXPECT_EQ(upload.ConnectionTimeoutMs(), 30000u);
  EXPECT_EQ(upload.TransferTimeoutMs(), 3600000u);
  ASSERT_EQ(upload.Post().Fields().size(), 2u);
  EXPECT_FALSE(upload.Post().Fields()[0].IsFile());
  EXPECT_TRUE(upload.Post().Fields()[1].IsFile());
}

TEST(NetDownload, EqualsAndLessThanByAddressThenLocalFile) {
  const net::Download_t a = Get(L"https://a", Text_t());
  const net::Download_t aFile = Get(L"https://a", std::wstring(L"/f"));
  const net::Download_t aOther = Get(L"https://a", std::wstring(L"/g"));
  const net::Download_t ab = Get(L"https://ab", Text_t());
  // Two separately built jobs with the same values must be equal, so the comparison goes by
  // content and not by object.
  EXPECT_TRUE(a.Equals(Get(L"https://a", Text_t())));
  EXPECT_TRUE(aFile.Equals(Get(L"https://a", std::wstring(L"/f"))));
  EXPECT_FALSE(a.Equals(aFile));
  EXPECT_FALSE(aFile.Equals(aOther));
  EXPECT_FALSE(a.Equals(ab));

  // In order: a prefix first, then unset before set, then character by character.
  const std::vector<const net::Download_t*> ordered = {&a, &aFile, &aOther, &ab};
  // Runs over both directions of a pair and over i == j, so the order must be strict: (0,1) is
  // true, (1,0) is false, and (0,0) is false because no job comes before itself.
  for (size_t i = 0; i < ordered.size(); ++i) {
    for (size_t j = 0; j < ordered.size(); ++j) {
      EXPECT_EQ(ordered[i]->LessThan(*ordered[j]), i < j) << i << " " << j;
    }
  }
}

}  // namespace network_downloadtest
