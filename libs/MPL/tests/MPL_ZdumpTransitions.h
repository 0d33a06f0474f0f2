// zdump as the oracle of the time-zone tests: the instants a second before and at every
// change of a zone between two years, each with the offset zdump gives, and UTC times built
// from calendar fields.
#pragma once

#include <time.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TLX_Spawn.h"

namespace mpl_zdump {

inline long Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  struct tm t {};
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
  t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second;
  return static_cast<long>(timegm(&t));
}

inline std::vector<std::pair<long, int>> Transitions(std::string const& zone, int from, int to) {
  std::string const out =
      tlx::test::SpawnOutput({"zdump", "-v", "-c", std::to_string(from) + "," + std::to_string(to), zone});
  std::vector<std::pair<long, int>> result;
  std::istringstream lines(out);
  static char const* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (std::string line; std::getline(lines, line);) {
    char month[4] = {};
    int day, hour, minute, second, year;
    if (std::sscanf(line.c_str(), "%*s %*s %3s %d %d:%d:%d %d UT", month, &day, &hour, &minute, &second, &year) != 6)
      continue;
    std::size_t const at = line.find("gmtoff=");
    if (at == std::string::npos) continue;
    int m = 0;
    while (m < 12 && std::string(kMonths[m]) != month) ++m;
    result.emplace_back(Utc(year, m + 1, day, hour, minute, second), std::stoi(line.substr(at + 7)));
  }
  return result;
}

}  // namespace mpl_zdump
