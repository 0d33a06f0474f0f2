#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "FND_PropertyList.h"
#include "TLX_Spawn.h"
#include "TLX_CommaLocale.h"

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

// The key of the i-th case in a dictionary of cases: "a", "b", ..., in the order Python
// sorts them.
std::string Key(size_t i) { return std::string(1, static_cast<char>('a' + i)); }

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

// Dates are written from the year 1000 to the year 9999: a date outside that range is
// written as the nearest one inside it (and converted without undefined behaviour, which
// the sanitized build checks), a date that is not a number as the reference date. Python
// reads the written files as the independent check.
TEST(PropertyList, DatesKeepFractionsAndClampToTheStoredRange) {
  constexpr double kEpoch2001 = 978307200.0;
  constexpr double kLatest = 253402300799.0;    // 9999-12-31T23:59:59Z
  constexpr double kEarliest = -30610224000.0;  // 1000-01-01T00:00:00Z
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
      // Beyond what 32-bit seconds from 2001 hold.
      {-2208988800.0, -2208988800.0},  // 1900-01-01
      {4102444800.5, 4102444800.5},    // 2100-01-01, and half a second
  };
  // One dictionary "a", "b", ... holds every case.
  fnd::PlistDictionary_t dates;
  for (size_t i = 0; i < std::size(cases); ++i)
    dates.emplace(Key(i), PlistValue_t::Date({cases[i].in}));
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
      EXPECT_DOUBLE_EQ(back->GetDictionary()->at(Key(i)).GetDate()->secondsSince1970, expected)
          << where;
      EXPECT_DOUBLE_EQ(python[i], expected) << where;
    }
  }
}

// A date written to a binary list and read again keeps every bit, however often that is
// repeated: dates with microseconds, before 2001 and before 1970, and dates outside 32-bit
// seconds from 2001. Some are made here, some by Python, so the start is also a date as
// another writer stores it.
TEST(PropertyList, BinaryDatesSurviveRepeatedReadWriteCycles) {
  const std::vector<std::string> expressions = {
      "1700000000.123457", "1700000000.9999995", "978307200 - 0.3", "-5.000001", "12345.6789012",
      "-2208988800.25", "4102444800.000001", "0.1"};
  std::string dictionary = "{";
  for (size_t i = 0; i < expressions.size(); ++i)
    dictionary += "'" + Key(i) + "': T.datetime(1970, 1, 1) + T.timedelta(seconds=" + expressions[i] + "),";
  dictionary += "}";
  const std::vector<std::string> python = PythonBinaryPlists({"(lambda T: " + dictionary + ")(__import__('datetime'))"});
  ASSERT_FALSE(python[0].empty());
  std::optional<fnd::PlistValue_t> start = fnd::ParsePropertyList(python[0]);
  ASSERT_TRUE(start && start->GetDictionary());

  // The dates Python wrote are the ones read, to Python's microsecond.
  const std::vector<double> written = PythonDates(python[0]);
  ASSERT_EQ(written.size(), expressions.size());
  for (size_t i = 0; i < expressions.size(); ++i)
    EXPECT_NEAR(start->GetDictionary()->at(Key(i)).GetDate()->secondsSince1970, written[i], 6e-7) << expressions[i];

  const double made[] = {978307200.0 + 12345.123456, 978307200.0 + 12345.123457, 1700000000.123456,
                         1700000000.000001, 978307199.7};
  for (size_t i = 0; i < std::size(made); ++i)
    start->GetDictionary()->emplace("made" + std::to_string(i), PlistValue_t::Date({made[i]}));

  std::optional<fnd::PlistValue_t> value = start;
  for (int cycle = 1; cycle <= 20; ++cycle) {
    value = fnd::ParsePropertyList(fnd::SerializePropertyList(*value, fnd::PlistFormat_t::kBinary));
    ASSERT_TRUE(value && value->GetDictionary());
    for (const auto& [key, date] : *start->GetDictionary())
      ASSERT_EQ(value->GetDictionary()->at(key).GetDate()->secondsSince1970, date.GetDate()->secondsSince1970)
          << key << " after " << cycle << " cycles";
  }
}

// An XML date outside 32-bit seconds from 2001 reads as written and is written back so.
TEST(PropertyList, XmlDatesOutsideThirtyTwoBitSecondsReadAsWritten) {
  const auto value = fnd::ParsePropertyList(
      XmlPlist("<dict><key>a</key><date>1900-01-01T00:00:00Z</date><key>b</key><date>2100-06-30T12:00:01Z</date></dict>"));
  ASSERT_TRUE(value && value->GetDictionary());
  EXPECT_EQ(value->GetDictionary()->at("a").GetDate()->secondsSince1970, -2208988800.0);
  EXPECT_EQ(value->GetDictionary()->at("b").GetDate()->secondsSince1970, 4118040001.0);
  const std::string xml = fnd::SerializePropertyList(*value, fnd::PlistFormat_t::kXml);
  EXPECT_NE(xml.find("<date>1900-01-01T00:00:00Z</date>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<date>2100-06-30T12:00:01Z</date>"), std::string::npos) << xml;
}


// A binary list whose date float lies beyond 1000..9999 (or is not a number) reads as the
// date a save would write, so that a record read and saved again describes the same thing.
TEST(PropertyList, BinaryDatesBeyondTheRangeReadAsTheyWouldBeWritten) {
  // A binary list holding one date: header, the marker 0x33 with the big-endian float of
  // seconds since 2001, a one-entry offset table and the trailer.
  const auto lone = [](double secondsSince2001) {
    std::string bytes = "bplist00";
    bytes += '\x33';
    uint64_t bits = 0;
    std::memcpy(&bits, &secondsSince2001, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>(bits >> (56 - 8 * i));
    bytes += '\x08';
    std::string trailer(32, '\0');
    trailer[6] = 1, trailer[7] = 1, trailer[15] = 1, trailer[31] = 17;
    return bytes + trailer;
  };
  const double epoch2001 = 978307200.0;
  const struct {
    double stored;
    double read;
  } cases[] = {
      {1e300, 253402300799.0},
      {-1e300, -30610224000.0},
      {std::numeric_limits<double>::infinity(), 253402300799.0},
      {std::numeric_limits<double>::quiet_NaN(), epoch2001},
      {12345.5, epoch2001 + 12345.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const auto value = fnd::ParsePropertyList(lone(c.stored));
    ASSERT_TRUE(value && value->GetDate());
    EXPECT_EQ(value->GetDate()->secondsSince1970, c.read);
    const auto again = fnd::ParsePropertyList(fnd::SerializePropertyList(*value, fnd::PlistFormat_t::kBinary));
    ASSERT_TRUE(again && again->GetDate());
    EXPECT_EQ(again->GetDate()->secondsSince1970, c.read);
  }
}

// Reals under a locale with a decimal comma: the same bytes and values as under the C locale.
TEST(PropertyList, NumbersUnderACommaLocaleAreThoseOfTheCLocale) {
  const auto make = [] {
    return fnd::PlistValue_t::Dictionary({{"rate", fnd::PlistValue_t::Real(29.97)},
                                          {"step", fnd::PlistValue_t::Real(0.125)},
                                          {"big", fnd::PlistValue_t::Real(1614.2)}});
  };
  const std::string xml = fnd::SerializePropertyList(make(), fnd::PlistFormat_t::kXml);
  const std::string binary = fnd::SerializePropertyList(make(), fnd::PlistFormat_t::kBinary);
  ASSERT_NE(xml.find("<real>29.9"), std::string::npos) << xml;
  const tlx::test::CommaLocale_t comma;
  if (!comma.Available()) GTEST_SKIP() << comma.Why();
  EXPECT_EQ(fnd::SerializePropertyList(make(), fnd::PlistFormat_t::kXml), xml);
  EXPECT_EQ(fnd::SerializePropertyList(make(), fnd::PlistFormat_t::kBinary), binary);
  for (const std::string& bytes : {xml, binary}) {
    const std::optional<fnd::PlistValue_t> read = fnd::ParsePropertyList(bytes);
    ASSERT_TRUE(read.has_value());
    const fnd::PlistDictionary_t& values = *read->GetDictionary();
    EXPECT_EQ(*values.at("rate").GetReal(), 29.97);
    EXPECT_EQ(*values.at("step").GetReal(), 0.125);
    EXPECT_EQ(*values.at("big").GetReal(), 1614.2);
  }
}

}  // namespace fnd_property_list_test
