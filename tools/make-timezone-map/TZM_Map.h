// The world time-zone map "TIMEZONE" in "tmaptz.img": zone borders from the leaves the
// border export step wrote (whole-zone leaves, leaves of clipped zone features, open sea
// by longitude band), simplified and cut into grid cells so that each subdivision holds few
// short polygons; each zone's records from its compiled zone file, one copy of the zone's
// areas per record. Same inputs, same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tzm {

struct MapOptions_t {
  std::string leaves;                            // leaves.bin of the export step
  std::string zoneinfo = "/usr/share/zoneinfo";  // compiled zone files
  std::string image;                             // the image written
  double tolerance = 0.003;                      // simplification, degrees
  uint32_t cellVertices = 200;                   // a cell holding more is split in four
};

struct MapReport_t {
  uint64_t imageBytes = 0;
  uint32_t zones = 0, records = 0, areas = 0, subdivisions = 0, vertices = 0, inputVertices = 0;
  uint32_t maxAreaVertices = 0, maxSubdivisionAreas = 0;
  std::map<std::string, std::vector<std::string>> notes;  // zone: what its conversion needed
};

// Throws std::runtime_error when an input is missing or a reader limit cannot be kept.
MapReport_t MakeTimeZoneMap(MapOptions_t const& options);

}  // namespace tzm
