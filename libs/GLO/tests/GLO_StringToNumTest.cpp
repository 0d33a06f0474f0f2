// Whole numbers from wide text: decimal and hexadecimal forms, leading blanks, trailing
// characters, and the texts that must be refused with the text in the error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "GLO_Exception.h"
#include "GLO_StringToNum.h"

namespace {

// Every call passes the one source position given here, so an error tells which text failed, not
// which test asked for it.
template <typename T>
T Num(std::wstring const& text) {
  return glo::StringToNum<T>(text, __FILE__, __LINE__);
}

TEST(GloStringToNum, ReadsDecimalAndHexadecimalForms) {
  // Reading stops at the first character that does not fit: "12x" gives 12, and "0xg", with no
  // hexadecimal digit after the prefix, gives 0 and not an error.
  struct Case_t {
    const wchar_t* text;
    uint16_t value;
  } const cases[] = {
      {L"2013", 2013}, {L"05", 5},      {L"  09", 9},     {L"\t7 rest", 7}, {L"0x1F", 31},
      {L"0X1f", 31},   {L"0", 0},       {L"65535", 65535}, {L"12x", 12},    {L"0xg", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Num<uint16_t>(c.text), c.value) << std::string(c.text, c.text + 5);
  EXPECT_EQ(Num<int32_t>(L"-42"), -42);
  EXPECT_EQ(Num<int8_t>(L"-128"), -128);
  EXPECT_EQ(Num<uint64_t>(L"18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(Num<int64_t>(L"-9223372036854775808"), INT64_MIN);
}

TEST(GloStringToNum, RefusesTextsWithoutANumberOrOutOfRange) {
  // A value past the type's range is refused, not wrapped: cut to 16 bits, 65536 and 0x10000 would
  // become 0 and -1 would become 65535.
  for (const wchar_t* text : {L"", L"   ", L"x12", L"65536", L"-1", L"0x10000", L"99999999999999999999999"}) {
    try {
      Num<uint16_t>(text);
      ADD_FAILURE() << "accepted";
    } catch (const glo::BadNumberFormat_t& error) {
      EXPECT_EQ(error.Message(), std::wstring(text));
    }
  }
  EXPECT_THROW(Num<int8_t>(L"128"), glo::BadNumberFormat_t);
  EXPECT_THROW(Num<uint64_t>(L"18446744073709551616"), glo::BadNumberFormat_t);
}

}  // namespace
