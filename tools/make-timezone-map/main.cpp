// make-timezone-map: writes the world time-zone map image from the leaves of the border
// export step and the system's compiled zone files, and reports what it wrote.
//   make-timezone-map --leaves FILE --out IMAGE [--zoneinfo DIR] [--tolerance DEGREES]
//                     [--cell-vertices N]
#include <charconv>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>

#include "TZM_Map.h"

// Reads options as key and value pairs, runs the conversion and prints its report. Returns 0 on
// success, 1 when the conversion throws and 2 for bad arguments. A repeated option overwrites the
// earlier value.
int main(int argc, char** argv) {
  tzm::MapOptions_t options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string const key = argv[i], value = argv[i + 1];
    if (key == "--leaves") {
      options.leaves = value;
    } else if (key == "--out") {
      options.image = value;
    } else if (key == "--zoneinfo") {
      options.zoneinfo = value;
    } else if (key == "--tolerance") {
      // from_chars ignores the locale, so the decimal separator is a point everywhere.
      auto const r = std::from_chars(value.data(), value.data() + value.size(), options.tolerance);
      // The comma operator prints the message first and then yields 2 as the return value.
      if (r.ec != std::errc()) return std::cerr << "bad --tolerance\n", 2;
    } else if (key == "--cell-vertices") {
      // The target is unsigned 32-bit, so a minus sign or a value above 4294967295 is an error
      // here.
      auto const r = std::from_chars(value.data(), value.data() + value.size(), options.cellVertices);
      if (r.ec != std::errc()) return std::cerr << "bad --cell-vertices\n", 2;
    } else {
      return std::cerr << "unknown option " << key << "\n", 2;
    }
  }
  // These two have no default, while the other options keep theirs from MapOptions_t.
  if (options.leaves.empty() || options.image.empty()) {
    std::cerr << "usage: make-timezone-map --leaves FILE --out IMAGE [--zoneinfo DIR] [--tolerance DEGREES] "
                 "[--cell-vertices N]\n";
    return 2;
  }
  try {
    // The report is printed only after this call returns, so a failed conversion leaves standard
    // output empty.
    tzm::MapReport_t const r = tzm::MakeTimeZoneMap(options);
    std::cout << "image bytes " << r.imageBytes << "\nzones " << r.zones << "\nzone records " << r.records
              << "\nareas " << r.areas << "\nsubdivisions " << r.subdivisions << "\nvertices " << r.vertices
              << " (input " << r.inputVertices << ")\nlargest polygon " << r.maxAreaVertices
              << " vertices\nmost areas in a subdivision " << r.maxSubdivisionAreas << "\n";
    // The map is ordered by key, so zones are listed in the same order on each run.
    for (auto const& [zone, notes] : r.notes) {
      std::cout << "zone " << zone << ":";
      for (std::string const& n : notes) std::cout << " [" << n << "]";
      std::cout << "\n";
    }
  } catch (std::exception const& e) {
    std::cerr << "make-timezone-map: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
