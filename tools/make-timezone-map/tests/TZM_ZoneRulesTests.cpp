// The conversion of zones into zone records: the rule forms the records use, and the list
// of zones of the shipped map whose conversion went beyond one plain window a year (offsets
// changed, two windows a year, a window longer than the standard time it interrupts).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "TZM_ZoneRules.h"

namespace {

TEST(TzmZoneRules, EuropeanRuleIsLastSundayAndOpenAfter2037) {
  tzm::ZoneRules_t const r = tzm::ConvertZone(tzm::ReadTzifFile("/usr/share/zoneinfo/Europe/Berlin"));
  ASSERT_EQ(r.records.size(), 1u);
  auto const& z = r.records[0];
  EXPECT_EQ(z.hours, 1);
  EXPECT_FALSE(z.west);
  EXPECT_FALSE(z.validFrom);
  ASSERT_EQ(z.rules.size(), 1u);  // every year the same rule
  EXPECT_EQ(z.rules[0].startKind, 1);
  EXPECT_EQ(z.rules[0].startRule, tlx::mapbuild::WeekdayOfWeek(3, 0, tlx::mapbuild::kLastWeek));
  EXPECT_EQ(z.rules[0].endRule, tlx::mapbuild::WeekdayOfWeek(10, 0, tlx::mapbuild::kLastWeek));
  EXPECT_EQ(z.rules[0].startHour, 2);  // 01:00 UTC in standard time
  EXPECT_EQ(z.rules[0].endHour, 3);    // in daylight time
  EXPECT_FALSE(z.rules[0].validUntil);
}

TEST(TzmZoneRules, SecondSundayIsOnOrAfterTheEighth) {
  tzm::ZoneRules_t const r = tzm::ConvertZone(tzm::ReadTzifFile("/usr/share/zoneinfo/America/New_York"));
  ASSERT_FALSE(r.records.empty());
  auto const& rules = r.records.back().rules;
  ASSERT_FALSE(rules.empty());
  EXPECT_EQ(rules.back().startKind, 2);
  EXPECT_EQ(rules.back().startRule, tlx::mapbuild::WeekdayRelative(3, 0, 1, 8));
  EXPECT_EQ(rules.back().endRule, tlx::mapbuild::WeekdayOfWeek(11, 0, 0));
}

// The zones of the shipped map that needed more than yearly windows, listed.
TEST(TzmZoneRules, ZonesThatNeededSplittingOrReexpressingAreListed) {
  std::set<std::string> zones;
  for (char const* file : {"/tests/data/tmaptz/interior.txt", "/tests/data/tmaptz/border.txt"}) {
    std::ifstream in(std::string(std::getenv("TLX_SOURCE_DIR") ? std::getenv("TLX_SOURCE_DIR") : ".") + file);
    std::string lat, lon, zone;
    while (in >> lat >> lon >> zone) zones.insert(zone);
  }
  ASSERT_GT(zones.size(), 100u);
  std::map<std::string, std::set<std::string>> byNote;
  for (std::string const& z : zones) {
    for (std::string const& n : tzm::ConvertZone(tzm::ReadTzifFile("/usr/share/zoneinfo/" + z)).notes) byNote[n].insert(z);
  }
  for (auto const& [note, list] : byNote) {
    std::string text;
    for (std::string const& z : list) text += " " + z;
    std::printf("%s (%zu):%s\n", note.c_str(), list.size(), text.c_str());
  }
  EXPECT_EQ(byNote.count("window not expressible"), 0u);
  EXPECT_TRUE(byNote["two windows in a year"].count("Africa/Casablanca"));
  EXPECT_TRUE(byNote["offset below standard"].count("Africa/Casablanca"));
  EXPECT_TRUE(byNote["standard offset changes"].count("Europe/Moscow"));
}

// The zone file calls Irish winter time daylight time (negative daylight saving): written
// as Greenwich standard time with a summer window of an hour.
TEST(TzmZoneRules, NegativeDaylightSavingIsWrittenTheOtherWayRound) {
  tzm::ZoneRules_t const r = tzm::ConvertZone(tzm::ReadTzifFile("/usr/share/zoneinfo/Europe/Dublin"));
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].hours, 0);
  ASSERT_EQ(r.records[0].rules.size(), 1u);
  EXPECT_EQ(r.records[0].rules[0].amountCode, 0);  // 60 minutes
  EXPECT_EQ(r.records[0].rules[0].startRule, tlx::mapbuild::WeekdayOfWeek(3, 0, tlx::mapbuild::kLastWeek));
  EXPECT_NE(std::find(r.notes.begin(), r.notes.end(), "negative daylight saving"), r.notes.end());
}

}  // namespace
