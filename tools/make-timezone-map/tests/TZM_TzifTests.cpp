// The reader of compiled zone files against zdump, which reads the same files with the C
// library's own code: the offset after every transition zdump lists from 2000 to 2037 for a
// set of zones with daylight saving north and south, changes of standard offset, and none.
// And the reader's refusals of damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>

#include "TZM_Tzif.h"

namespace {

struct Line_t {
  int64_t utc;
  int32_t offset;
};

// zdump -v prints, for each transition, the second before and the second of it:
// "Zone  Sun Mar 26 00:59:59 2000 UT = Sun Mar 26 01:59:59 2000 CET isdst=0 gmtoff=3600".
std::vector<Line_t> Zdump(std::string const& zone) {
  std::vector<Line_t> lines;
  std::string const command = "zdump -v -c 2000,2038 " + zone;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) {
    std::string const line = buffer;
    auto const ut = line.find(" UT = ");
    auto const off = line.find("gmtoff=");
    if (ut == std::string::npos || off == std::string::npos) continue;
    std::istringstream in(line.substr(zone.size(), ut - zone.size()));
    in.imbue(std::locale::classic());
    std::tm tm{};
    in >> std::get_time(&tm, "%a %b %d %H:%M:%S %Y");
    if (in.fail()) continue;
    lines.push_back({static_cast<int64_t>(timegm(&tm)), std::stoi(line.substr(off + 7))});
  }
  pclose(pipe);
  return lines;
}

TEST(TzmTzif, OffsetsAgreeWithZdumpAroundEveryTransition) {
  for (char const* zone : {"Europe/Berlin", "America/Sao_Paulo", "Australia/Sydney", "Europe/Moscow", "Africa/Casablanca",
                           "Asia/Kolkata", "America/Caracas", "Pacific/Apia", "Europe/Dublin", "Australia/Lord_Howe"}) {
    SCOPED_TRACE(zone);
    tzm::Tzif_t const tzif = tzm::ReadTzifFile(std::string("/usr/share/zoneinfo/") + zone);
    std::vector<Line_t> const lines = Zdump(zone);
    EXPECT_GE(tzif.version, 2);
    EXPECT_FALSE(tzif.footer.empty());
    for (Line_t const& l : lines) EXPECT_EQ(tzif.OffsetAt(l.utc), l.offset) << l.utc;
    if (std::string(zone) != "Asia/Kolkata") { EXPECT_GT(lines.size(), 2u); }
  }
}

TEST(TzmTzif, WrittenFileReadsBackAndDamageIsRefused) {
  tzm::Tzif_t t;
  t.types = {{3600, false, 0}, {7200, true, 4}};
  t.abbreviations = std::string("CET\0CEST\0", 9);
  t.transitions = {954032400, 972781200};
  t.typeOf = {1, 0};
  t.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
  std::vector<uint8_t> const bytes = tzm::WriteTzif(t);
  tzm::Tzif_t const back = tzm::ReadTzif(bytes.data(), bytes.size());
  EXPECT_EQ(back.transitions, t.transitions);
  EXPECT_EQ(back.typeOf, t.typeOf);
  EXPECT_EQ(back.footer, t.footer);
  EXPECT_EQ(back.OffsetAt(954032399), 3600);
  EXPECT_EQ(back.OffsetAt(954032400), 7200);
  EXPECT_EQ(back.OffsetAt(972781200), 3600);
  // Cut anywhere: refused, never read past the end.
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_THROW(tzm::ReadTzif(bytes.data(), n), tzm::BadTzif_t) << n;
  std::vector<uint8_t> bad = bytes;
  bad[bad.size() - 2 - t.footer.size() - 9 - 12 - 2] = 5;  // a transition to type 5 of 2
  EXPECT_THROW(tzm::ReadTzif(bad.data(), bad.size()), tzm::BadTzif_t);
  bad = bytes;
  bad[0] = 'X';
  EXPECT_THROW(tzm::ReadTzif(bad.data(), bad.size()), tzm::BadTzif_t);
}

}  // namespace
