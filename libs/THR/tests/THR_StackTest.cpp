#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GLO_Exception.h"
#include "THR_Exception.h"
#include "THR_Stack.h"
#include "THR_VersionStack.h"

namespace thr_stacktest {

using Bytes_t = std::vector<unsigned char>;

Bytes_t BytesOf(const thr::Stack_t& stack) { return Bytes_t(stack.begin(), stack.end()); }

struct GoldenCase_t {
  const char* name;
  void (*push)(thr::Stack_t&);
  Bytes_t bytes;
};

TEST(ThrStack, PushesTheByteForms) {
  const GoldenCase_t cases[] = {
      {"narrow abc", [](thr::Stack_t& s) { s << std::string("abc"); },
       {0x61, 0x62, 0x63, 0x03, 0, 0, 0, 0, 0, 0, 0}},
      {"wide ab", [](thr::Stack_t& s) { s << std::wstring(L"ab"); },
       {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0}},
      {"literal abc", [](thr::Stack_t& s) { s << "abc"; }, {0x61, 0x62, 0x63, 0x03, 0, 0, 0, 0, 0, 0, 0}},
      {"empty text", [](thr::Stack_t& s) { s << std::string(); }, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"bool", [](thr::Stack_t& s) { s << true << false; }, {1, 0}},
      {"char", [](thr::Stack_t& s) { s << 'x' << static_cast<unsigned char>(0xFE); }, {0x78, 0xFE}},
      {"unsigned short", [](thr::Stack_t& s) { s << static_cast<unsigned short>(0x1234); }, {0x34, 0x12}},
      {"int", [](thr::Stack_t& s) { s << -2; }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"unsigned int", [](thr::Stack_t& s) { s << 0x01020304u; }, {4, 3, 2, 1}},
      {"unsigned long", [](thr::Stack_t& s) { s << 0x0102030405060708ul; }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"vector of ints, last first", [](thr::Stack_t& s) { s << std::vector<int>{1, 2}; },
       {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"version, fourth number first",
       [](thr::Stack_t& s) { s << base::system::Version_t(2, 9, 1, 7); }, {7, 0, 1, 0, 9, 0, 2, 0}},
  };
  for (const auto& c : cases) {
    thr::Stack_t stack;
    c.push(stack);
    EXPECT_EQ(BytesOf(stack), c.bytes) << c.name;
  }
}

TEST(ThrStack, PopsMirrorThePushes) {
  thr::Stack_t stack;
  const void* address = &stack;
  stack << std::string("abc") << std::wstring(L"\u00e9\U0001F600") << std::string() << true
        << static_cast<unsigned short>(65535) << -7 << 42u << 0xFFFFFFFFFFul << address
        << std::vector<std::string>{"a", "", "ccc"} << base::system::Version_t(1, 2, 3, 4);

  base::system::Version_t version;
  std::vector<std::string> texts{"stale"};
  void* poppedAddress = nullptr;
  unsigned long ul = 0;
  unsigned int ui = 0;
  int i = 0;
  unsigned short us = 0;
  bool b = false;
  std::string empty("x"), narrow;
  std::wstring wide;
  stack >> version >> texts >> poppedAddress >> ul >> ui >> i >> us >> b >> empty >> wide >> narrow;

  EXPECT_EQ(version, base::system::Version_t(1, 2, 3, 4));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "", "ccc"}));
  EXPECT_EQ(poppedAddress, address);
  EXPECT_EQ(ul, 0xFFFFFFFFFFul);
  EXPECT_EQ(ui, 42u);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(us, 65535);
  EXPECT_TRUE(b);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(wide, L"\u00e9\U0001F600");
  EXPECT_EQ(narrow, "abc");
  EXPECT_TRUE(stack.empty());
}

TEST(ThrStack, UnderflowReportsSizesAndDump) {
  thr::Stack_t stack;
  const unsigned char three[] = {0x61, 0x62, 0x63};
  stack.Push(three, 3);
  unsigned int value = 0;
  try {
    stack >> value;
    FAIL() << "no underflow reported";
  } catch (const thr::BadStackException_t& e) {
    const std::wstring expected = L"Requested Data Size: 4\nStack Size: 3\nStack Contents:\n0000: 61 62 63 " +
                                  std::wstring(13 * 3, L' ') + L"  \n";
    EXPECT_EQ(e.Message(), expected);
    EXPECT_NE(e.File().find("THR_Stack.cpp"), std::string::npos);
  }
  // The failed pop took nothing.
  EXPECT_EQ(stack.size(), 3u);
}

TEST(ThrStack, TextCountBeyondTheStackIsAnUnderflow) {
  thr::Stack_t stack;
  stack << 1000000000000ul;  // a count no stack of this size can hold
  std::wstring text;
  EXPECT_THROW(stack >> text, thr::BadStackException_t);
}

TEST(ThrStack, EmptyStackCannotBeSent) {
  thr::Stack_t stack;
  EXPECT_THROW(stack.BytesToSend(), thr::Exception_t);
  stack << 'a';
  EXPECT_EQ(stack.BytesToSend().size(), 1u);
}

TEST(ThrStack, ErrorTravelsAsMessageFileLineAndSubId) {
  const glo::Exception_t original("some/file.cpp", 321, std::wstring(L"went wrong"), "sub-7");
  thr::Stack_t stack;
  stack << original;
  // Message, file, line (2 bytes), sub-identifier: the sub-identifier is on top.
  std::string subId;
  thr::Stack_t copy = stack;
  copy >> subId;
  EXPECT_EQ(subId, "sub-7");

  glo::Exception_t popped("other.cpp", 1, std::wstring(L"placeholder"));
  stack >> popped;
  EXPECT_EQ(popped.Message(), L"went wrong");
  EXPECT_EQ(popped.File(), "some/file.cpp");
  EXPECT_EQ(popped.Line(), 321);
  EXPECT_EQ(popped.SubId(), "sub-7");
  EXPECT_TRUE(stack.empty());
}

}  // namespace thr_stacktest
