/*
 * Checks URL splitting and query parsing against literal inputs and expected results. The
 * splitting test runs a table of accepted and rejected URLs through net::CrackUrl, then requires
 * the overload without a query output to give the same host, folder and file for the accepted
 * ones. The query test compares whole maps, so that an extra, missing or altered pair fails it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "NETWORK_Exception.h"
#include "NET_Url.h"

namespace net_urltest {

// One table row. Where ok is false the four expected parts are not read, because the loop moves on
// before comparing them.
struct Crack_t {
  const wchar_t* url;
  bool ok;
  const wchar_t* host;
  const wchar_t* folder;
  const wchar_t* file;
  const wchar_t* query;
};

TEST(NetCrackUrl, SplitsHostPathAndQuery) {
  const Crack_t cases[] = {
      {L"https://www.example.com/watch?v=abc123", true, L"www.example.com", L"/", L"watch", L"v=abc123"},
      {L"http://img.example.com/vi/abc/default.jpg", true, L"img.example.com", L"/vi/abc/", L"default.jpg", L""},
      {L"http://h.example:8080/a/b?x=1&y=2", true, L"h.example", L"/a/", L"b", L"x=1&y=2"},
      // The path is decoded, the file part escaped again, "?", "=", "&" and "+" included.
      {L"http://h/a%20b/c%3Fd%3De%26f%2Bg", true, L"h", L"/a b/", L"c%3Fd%3De%26f%2Bg", L""},
      {L"http://h/dir/", true, L"h", L"/dir/", L"", L""},
      {L"http://[::1]:99/x", true, L"::1", L"/", L"x", L""},
      {L"file:///home/u/clip.mp4", true, L"", L"/home/u/", L"clip.mp4", L""},
      {L"youtu.be/abc", false, L"", L"", L"", L""},  // no scheme: no absolute URL
      {L"mailto:someone", false, L"", L"", L"", L""},  // no host, not a file URL
      {L"", false, L"", L"", L"", L""},
      {L"http://h/a b", false, L"", L"", L"", L""},  // a blank is no URL character
  };
  for (const Crack_t& c : cases) {
    // A different letter marks each output, so a rejected call that clears or overwrites one of
    // them changes the joined text.
    std::wstring host = L"H", folder = L"F", file = L"N", query = L"Q";
    ASSERT_EQ(net::CrackUrl(c.url, host, folder, file, query), c.ok) << c.url;
    if (!c.ok) {
      EXPECT_EQ(host + folder + file + query, L"HFNQ") << c.url;  // untouched
      continue;
    }
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(folder, c.folder) << c.url;
    EXPECT_EQ(file, c.file) << c.url;
    EXPECT_EQ(query, c.query) << c.url;
    std::wstring host4, folder4, file4;
    ASSERT_TRUE(net::CrackUrl(c.url, host4, folder4, file4));
    // The separators expose a character that slips from one part into its neighbour.
    EXPECT_EQ(host4 + L"|" + folder4 + L"|" + file4, host + L"|" + folder + L"|" + file);
  }
}

TEST(NetParseQuery, CutsPairsKeepsTheFirstAndDecodesNothing) {
  using Map = std::map<std::wstring, std::wstring>;
  EXPECT_EQ(net::ParseQuery(L"v=abc123"), (Map{{L"v", L"abc123"}}));
  EXPECT_EQ(net::ParseQuery(L"list=x&v=abc123"), (Map{{L"list", L"x"}, {L"v", L"abc123"}}));
  EXPECT_EQ(net::ParseQuery(L"v=first&v=second"), (Map{{L"v", L"first"}}));
  // Only the first "=" of a pair cuts it, and a pair without "=" gets an empty value.
  EXPECT_EQ(net::ParseQuery(L"flag&a=b=c"), (Map{{L"flag", L""}, {L"a", L"b=c"}}));
  EXPECT_EQ(net::ParseQuery(L"a=%20+x\n"), (Map{{L"a", L"%20+x"}}));
  EXPECT_THROW(net::ParseQuery(L"a=1&=2"), net::Exception_t);
  EXPECT_THROW(net::ParseQuery(L"=x"), net::Exception_t);
}

}  // namespace net_urltest
