#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "FND_PropertyList.h"
#include "TLX_Spawn.h"

namespace fnd_property_list_test {

using fnd::PlistValue_t;
using namespace std::string_literals;

// Binary property lists written by Python's plistlib, one from each Python expression.
std::vector<std::string> PythonBinaryPlists(const std::vector<std::string>& expressions) {
  std::string script = "import plistlib, sys\n";
  for (const std::string& e : expressions) script += "print(plistlib.dumps(" + e + ", fmt=plistlib.FMT_BINARY).hex())\n";
  int status = -1;
  std::istringstream lines(tlx::test::SpawnOutput({"python3", "-c", script}, &status));
  EXPECT_EQ(status, 0);
  std::vector<std::string> plists;
  for (std::string hex; std::getline(lines, hex);) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    plists.push_back(std::move(bytes));
  }
  EXPECT_EQ(plists.size(), expressions.size());
  plists.resize(expressions.size());
  return plists;
}

std::string XmlPlist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// The dates of the dictionary the bytes hold, read by Python's plistlib, as seconds since
// 1970 (UTC), in key order.
std::vector<double> PythonDates(const std::string& plist) {
  std::string out;
  tlx::test::SpawnOptions_t options;
  options.input = &plist;
  options.output = &out;
  const int status = tlx::test::Spawn(
      {"python3", "-c",
       "import plistlib, sys, datetime\n"
       "d = plistlib.loads(sys.stdin.buffer.read())\n"
       "for k in sorted(d): print(repr((d[k] - datetime.datetime(1970, 1, 1)).total_seconds()))"},
      options);
  EXPECT_EQ(status, 0) << out;
  std::vector<double> dates;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) dates.push_back(std::strtod(line.c_str(), nullptr));
  return dates;
}

// libplist stops the process on a NUL inside a string or a key, so every case runs in a
// child process: the child ends with 0 only when the list was refused with a reason.
TEST(PropertyListDeathTest, NulInAStringOrAKeyIsRefusedNotACrash) {
  const std::vector<std::string> binary = PythonBinaryPlists({
      R"({'k': '\u00e9\x00b'})",
      R"({'\u00e9\x00b': 'v'})",
      R"({'outer': [{'\u00e9\x00b': 1}]})",
      R"({'\u00e9b': '\u00e9b'})",
  });
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"binary string", binary[0]},
      {"binary key", binary[1]},
      {"binary nested key", binary[2]},
      {"xml string", XmlPlist("<dict><key>k</key><string>a\0b</string></dict>"s)},
      {"xml key", XmlPlist("<dict><key>a\0b</key><string>v</string></dict>"s)},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    EXPECT_EXIT(
        {
          std::string error;
          const auto value = fnd::ParsePropertyList(c.bytes, &error);
          std::exit(!value && error.find("NUL") != std::string::npos ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.name;
  }
  // The same lists without the NUL read normally.
  const auto plain = fnd::ParsePropertyList(binary[3]);
  ASSERT_TRUE(plain && plain->GetDictionary());
  EXPECT_EQ(*plain->GetDictionary()->at("\xC3\xA9" "b").GetString(), "\xC3\xA9" "b");
}

// Every string value is UTF-8: a list whose string or key is not (here an ASCII string
// object holding the byte 0xFF, or the same byte in XML) is refused with its reason.
TEST(PropertyList, RefusalsSayWhy) {
  std::vector<std::string> binary = PythonBinaryPlists({"{'k': 'a~b'}", "{'a~b': 1}", "'a~b'"});
  for (std::string& bytes : binary) bytes.replace(bytes.find("a~b"), 3, "a\xFF" "b");
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"", "it is empty"},
      {"not a plist", "it is not a property list"},
      {binary[0], "a string is not UTF-8"},
      {binary[1], "a key is not UTF-8"},
      {binary[2], "a string is not UTF-8"},
      {XmlPlist("<dict><key>k</key><string>a\xFF" "b</string></dict>"), "a string is not UTF-8"},
      {XmlPlist("<dict><key>a\xFF" "b</key><string>v</string></dict>"), "a key is not UTF-8"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(fnd::ParsePropertyList(c.bytes, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// Dates are kept as 32-bit seconds from 2001 in the file: a date outside that range is
// written as the nearest one inside it (and converted without undefined behaviour, which
// the sanitized build checks), a date that is not a number as the reference date. Python
// reads the written files as the independent check.
TEST(PropertyList, DatesKeepFractionsAndClampToTheStoredRange) {
  constexpr double kEpoch2001 = 978307200.0;
  constexpr double kLatest = kEpoch2001 + 2147483647.0;   // 2069-01-19T03:14:07Z
  constexpr double kEarliest = kEpoch2001 - 2147483648.0;  // 1932-12-13T20:45:52Z
  const struct {
    double in;
    double stored;
  } cases[] = {
      {1e12, kLatest},
      {kLatest + 0.9999999, kLatest},
      {std::numeric_limits<double>::infinity(), kLatest},
      {-1e12, kEarliest},
      {-std::numeric_limits<double>::infinity(), kEarliest},
      {std::nan(""), kEpoch2001},
      {kLatest - 0.5, kLatest - 0.5},
      {1700000000.0, 1700000000.0},
      // Fractions before 2001 (and before 1970) count backwards.
      {kEpoch2001 - 1.75, kEpoch2001 - 1.75},
      {-5.25, -5.25},
  };
  // One dictionary "d0", "d1", ... holds every case.
  fnd::PlistDictionary_t dates;
  for (size_t i = 0; i < std::size(cases); ++i)
    dates.emplace("d" + std::to_string(i), PlistValue_t::Date({cases[i].in}));
  for (auto format : {fnd::PlistFormat_t::kBinary, fnd::PlistFormat_t::kXml}) {
    const std::string bytes = fnd::SerializePropertyList(PlistValue_t::Dictionary(dates), format);
    const auto back = fnd::ParsePropertyList(bytes);
    ASSERT_TRUE(back && back->GetDictionary());
    const std::vector<double> python = PythonDates(bytes);
    ASSERT_EQ(python.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      // The XML form keeps whole seconds, cut towards 2001.
      const double expected = format == fnd::PlistFormat_t::kXml
                                  ? kEpoch2001 + std::trunc(cases[i].stored - kEpoch2001)
                                  : cases[i].stored;
      const std::string where = "case " + std::to_string(i) + " format " + std::to_string(static_cast<int>(format));
      EXPECT_DOUBLE_EQ(back->GetDictionary()->at("d" + std::to_string(i)).GetDate()->secondsSince1970, expected)
          << where;
      EXPECT_DOUBLE_EQ(python[i], expected) << where;
    }
  }
}

}  // namespace fnd_property_list_test
