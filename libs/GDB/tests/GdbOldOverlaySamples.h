// Byte builders of the old overlay records (data versions 126 to 143) from their field
// tables: the ground-overlay record "G" and the overlay-file record "O", each key and value,
// for the old record-file tests and the fuzz seeds.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GEO_Box.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_Position.h"
#include "GdbTestStreams.h"

namespace gdb_old_overlay_samples {

using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::F64;
using gdbtest::I32;
using gdbtest::Text;
using gdbtest::U32;
using gdbtest::Written;

inline Bytes U16(uint16_t v) { return Bytes{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }
inline Bytes U64(uint64_t v) { return Cat({U32(static_cast<uint32_t>(v)), U32(static_cast<uint32_t>(v >> 32))}); }
inline Bytes F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return U32(bits);
}

inline geo::Position_t Degrees(double lat, double lon) {
  return geo::Position_t(static_cast<geo::Semicircle_t>(std::llround(lat * 2147483648.0 / 180.0)),
                         static_cast<geo::Semicircle_t>(std::llround(lon * 2147483648.0 / 180.0)));
}

inline geo::Box_t Box(double north, double east, double south, double west) {
  return geo::Box_t(Degrees(north, east), Degrees(south, west));
}

// A box with altitudes (none set) in its stream form.
inline Bytes BoxBytes(geo::Box_t const& box, unsigned short v, unsigned short header = 102) {
  return Written(geo::BoxWithAlt_t(box), v, header);
}

// An old ground-overlay record: a KML ground overlay, or a raster tile when `tile`. Samples
// name their key and leave the rest to these defaults.
struct Ground_t {
  std::string key;
  std::string image = "img.png";
  std::optional<int32_t> drawOrder{};
  std::optional<std::array<double, 5>> latLon{};  // north, south, east, west, rotation
  bool tile = false;
  int32_t state = 0;
  uint64_t fileSize = 0;
  std::optional<uint32_t> altitudeMode{};
};

inline Bytes GroundPayload(Ground_t const& g, unsigned short v) {
  Bytes const absent{0};
  Bytes latLon = absent;
  if (g.latLon) {
    latLon = {1};
    for (double d : *g.latLon) latLon = Cat({latLon, {1}, F64(d)});
  }
  Bytes metadata = absent;
  if (g.tile) metadata = Cat({{1}, F64(2.5), U32(3), U16(256), U16(128), Text("src"), BoxBytes(Box(10, 20, 0, 0), v)});
  return Cat({Text(g.key), Text("/kml/" + g.key + ".kml"), Text(g.image), absent /* name */, {1} /* visible */,
              absent /* open */, absent, absent, absent, absent /* address to description */, absent /* look-at */,
              absent /* style */, absent /* colour */, g.drawOrder ? Cat({{1}, I32(*g.drawOrder)}) : absent,
              absent /* icon */, absent /* altitude */,
              g.altitudeMode ? Cat({{1}, U32(*g.altitudeMode)}) : absent, latLon, metadata, I32(g.state),
              {1} /* relative */, {0} /* downloadable */, F32(64), F32(32), U64(g.fileSize),
              BoxBytes(Box(10, 20, 0, 0), v) /* tile image box */, {1} /* clip box: empty */});
}

// An old overlay-file record: a KML overlay, or a raster-tile overlay when it has a folder.
struct File_t {
  std::string key;
  std::vector<std::string> grounds{};
  std::optional<std::string> folder{};  // the raster metadata's first text
  bool finished = true;
  std::vector<std::pair<uint32_t, std::string>> layers{};
  bool opaqueEntry = false;
  geo::Box_t box = Box(1, 1, 0, 0);
};

inline Bytes Metadata(File_t const& f, unsigned short v, unsigned short header) {
  Bytes layers = U32(static_cast<uint32_t>(f.layers.size()));
  for (auto const& [id, name] : f.layers) layers = Cat({layers, Text(name), Text("c"), Text("d"), U32(id)});
  Bytes table = U32(f.opaqueEntry ? 1 : 0);
  if (f.opaqueEntry) {
    table = Cat({table, U32(1), U32(9), BoxBytes(Box(2, 2, 1, 1), v, header), U32(2), I32(-3), U32(4), U32(5), U32(6),
                 U32(3), {7, 8, 9}});
  }
  return Cat({Text(f.folder.value_or("")), Text("two"), Text("three"), U16(12), BoxBytes(Box(3, 3, 2, 2), v, header),
              v >= 127 ? Text("fourth") : Bytes{}, layers, table});
}

inline Bytes FilePayload(File_t const& f, unsigned short v, unsigned short header = 102) {
  Bytes metadata{0};
  if (f.folder) {
    metadata = Cat({{1}, Metadata(f, v, header)});
  } else if (header <= 101) {
    metadata = Cat({{0}, Metadata(File_t{}, v, header)});
  }
  Bytes keys = U32(static_cast<uint32_t>(f.grounds.size()));
  for (std::string const& key : f.grounds) keys = Cat({keys, Text(key)});
  Bytes const time = header <= 101 ? Cat({{0}, I32(0)}) : Bytes{0};
  return Cat({Text(f.key), BoxBytes(f.box, v, header), Text("/kml/" + f.key), metadata, U32(2),
              {static_cast<unsigned char>(f.finished)}, time, keys});
}

// One record of a record-file body: its length, its tag and its payload.
inline Bytes Framed(char type, Bytes const& payload) {
  return Cat({U32(static_cast<uint32_t>(payload.size())), Bytes{static_cast<unsigned char>(type)}, payload});
}

}  // namespace gdb_old_overlay_samples
