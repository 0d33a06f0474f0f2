#include "BASE_Utf.h"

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
