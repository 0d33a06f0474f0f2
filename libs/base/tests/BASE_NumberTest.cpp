// Numbers converted to and from text under a locale with a decimal comma give what they give
// under the C locale: the C-locale conversions, and the wide stream of the string table's
// placeholders.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "BASE_Number.h"
#include "TLX_CommaLocale.h"

namespace base_numbertest {

TEST(BaseNumber, ConversionsUnderACommaLocaleAreThoseOfTheCLocale) {
  const tlx::test::CommaLocale_t comma;
  if (!comma.Available()) GTEST_SKIP() << comma.Why();
  // The locale is in force: the C library itself writes a comma now.
  char plain[16];
  std::snprintf(plain, sizeof plain, "%.1f", 1.5);
  ASSERT_EQ(std::string(plain), "1,5");

  const struct {
    const char* text;
    double value;
    std::size_t used;
  } reads[] = {{"29.97", 29.97, 5}, {"12.5", 12.5, 4}, {" -0.125x", -0.125, 7}, {"1e3", 1000, 3},
               {"1,5", 1, 1}, {"inf", HUGE_VAL, 3}};
  for (const auto& r : reads) {
    char* end = nullptr;
    EXPECT_EQ(base::number::StrToDouble(r.text, &end), r.value) << r.text;
    EXPECT_EQ(static_cast<std::size_t>(end - r.text), r.used) << r.text;
    const std::string narrow(r.text);
    const std::wstring wide(narrow.begin(), narrow.end());
    wchar_t* wend = nullptr;
    EXPECT_EQ(base::number::WcsToDouble(wide.c_str(), &wend), r.value) << r.text;
    EXPECT_EQ(static_cast<std::size_t>(wend - wide.c_str()), r.used) << r.text;
  }
  EXPECT_EQ(base::number::StringToDouble("12.5"), 12.5);
  EXPECT_THROW(base::number::StringToDouble("percent"), std::invalid_argument);
  EXPECT_THROW(base::number::StringToDouble("1e999"), std::out_of_range);

  const struct {
    const char* format;
    double value;
    const char* text;
  } writes[] = {{"%.2f", 1.5, "1.50"}, {"%1.1f", 12.5, "12.5"}, {"%.15g", 30000.0 / 1001, "29.97002997003"},
                {"%lf", 1614.2, "1614.200000"}, {"%1.0f%%", 50, "50%"}, {"%.9f", -0.5, "-0.500000000"}};
  for (const auto& w : writes) {
    EXPECT_EQ(base::number::FormatC(w.format, w.value), w.text) << w.format;
    const std::string format(w.format);
    const std::string text(w.text);
    EXPECT_EQ(base::number::WFormatC(std::wstring(format.begin(), format.end()).c_str(), w.value),
              std::wstring(text.begin(), text.end()))
        << w.format;
  }
  // A text longer than the first room.
  EXPECT_EQ(base::number::FormatC("%0300.1f", 2.5).size(), 300u);
  // The thread's own locale is back afterwards.
  std::snprintf(plain, sizeof plain, "%.1f", 1.5);
  EXPECT_EQ(std::string(plain), "1,5");
}

}  // namespace base_numbertest
