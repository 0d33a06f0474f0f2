#include "BASE_Utf.h"

#include "BASE_FileNameText.h"

#include <gtest/gtest.h>

using namespace base::string;

TEST(Utf, RoundTripsAboveBmp) {
  const std::wstring text = L"a\u00e9\u20ac\U0001F600\U0010FFFF";
  EXPECT_EQ(ToUtf8(text), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  const std::u16string u16 = ToUtf16(text);
  EXPECT_EQ(u16.size(), 7u);  // two surrogate pairs
  EXPECT_EQ(FromUtf16(u16), text);
}

TEST(Utf, MalformedInput) {
  struct Case {
    std::string bytes;
    std::wstring lenient;
  } cases[] = {
      {"\xff", L"\ufffd"},
      {"a\xc3", L"a\ufffd"},                  // truncated
      {"\xc0\xaf", L"\ufffd\ufffd"},          // overlong
      {"\xed\xa0\x80", L"\ufffd\ufffd\ufffd"},  // encoded surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FromUtf8(c.bytes), c.lenient);
    std::wstring out = L"keep";
    EXPECT_FALSE(TryFromUtf8(c.bytes, out));
    EXPECT_EQ(out, L"keep");
  }
  EXPECT_EQ(FromUtf16(std::u16string(1, char16_t(0xD800))), L"\ufffd");
  EXPECT_EQ(ToUtf8(std::wstring(1, wchar_t(0x110000))), "\xef\xbf\xbd");
}

// Names from the file system keep their bytes through wide text, whatever the bytes.
TEST(Utf, LosslessFormKeepsEveryByteAndReadsWithReplacements) {
  struct Case {
    std::string bytes;
    std::wstring wide;
    std::wstring readable;
  } cases[] = {
      {"Fahrt-\xfc.gpx", L"Fahrt-\xdcfc.gpx", L"Fahrt-\ufffd.gpx"},                         // Latin-1
      {"Fahrt-\xc3\xbc.gpx", L"Fahrt-\u00fc.gpx", L"Fahrt-\u00fc.gpx"},                     // UTF-8
      {"a\xc3", L"a\xdcc3", L"a\ufffd"},                                                    // truncated
      {"\xc0\xaf", L"\xdcc0\xdcaf", L"\ufffd\ufffd"},                                      // overlong
      {"\xed\xb3\xbc", L"\xdced\xdcb3\xdcbc", L"\ufffd\ufffd\ufffd"},                     // an encoded stand-in
      {"\xf4\x90\x80\x80", L"\xdcf4\xdc90\xdc80\xdc80", L"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FromUtf8Lossless(c.bytes), c.wide);
    EXPECT_EQ(ToUtf8(FromUtf8Lossless(c.bytes)), c.bytes);
    EXPECT_EQ(Readable(FromUtf8Lossless(c.bytes)), c.readable);
    EXPECT_EQ(FromUtf8(c.bytes), c.readable);
  }
  // Two names that read alike stay two.
  EXPECT_NE(FromUtf8Lossless("\xfc"), FromUtf8Lossless("\xfd"));
  // Every byte string of one and two bytes comes back whole.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(ToUtf8(FromUtf8Lossless(bytes)), bytes) << a << " " << b;
    }
  }
  // Other lone surrogates are still no text.
  EXPECT_EQ(ToUtf8(std::wstring(1, wchar_t(0xDC7F))), "\xef\xbf\xbd");
  EXPECT_EQ(ToUtf8(std::wstring(1, wchar_t(0xD800))), "\xef\xbf\xbd");
}
