// Helpers of the conversion service's tests: tracks, gzip bodies, and a fake service that
// answers each request with converted values made from the positions it names.
#pragma once

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GDB_Track.h"
#include "GEO_Position.h"

namespace kav_baidu_test {

inline gdb::Trackpoint_t PointAt(geo::Semicircle_t lat, geo::Semicircle_t lon, bool newSegment = false) {
  gdb::Trackpoint_t point;
  point.Position = geo::Position_t(lat, lon);
  point.NewSegment = newSegment;
  return point;
}

inline gdb::Track_t TrackOf(std::vector<gdb::Trackpoint_t> const& points) {
  gdb::Track_t track;
  for (auto const& point : points) track.push_back(point);
  return track;
}

// A gzip stream of the text, made with zlib directly.
inline std::string Gzip(std::string const& text) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// What the fake service makes of a position: 0.25 degrees north and 0.5 east.
inline double FakeLat(double lat) { return std::strtod(Printf("%.10f", lat + 0.25).c_str(), nullptr); }
inline double FakeLon(double lon) { return std::strtod(Printf("%.10f", lon + 0.5).c_str(), nullptr); }

// The "lon,lat" pairs after "coords=" in a request target.
inline std::vector<std::pair<double, double>> Coordinates(std::string const& target) {
  std::vector<std::pair<double, double>> pairs;
  const auto at = target.find("coords=");
  if (at == std::string::npos) return pairs;
  const std::string list = target.substr(at + 7);
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string pair = list.substr(start, end - start);
    const auto comma = pair.find(',');
    pairs.emplace_back(std::strtod(pair.substr(0, comma).c_str(), nullptr),
                       std::strtod(pair.substr(comma + 1).c_str(), nullptr));
    start = end + 1;
  }
  return pairs;
}

// The service's reply to a request target: status 0 and one converted pair per position.
inline std::string FakeReply(std::string const& target) {
  std::string body = "{\"status\":0,\"result\":[";
  bool first = true;
  for (const auto& [lon, lat] : Coordinates(target)) {
    if (!first) body += ",";
    first = false;
    body += "{\"x\":" + Printf("%.10f", lon + 0.5) + ",\"y\":" + Printf("%.10f", lat + 0.25) + "}";
  }
  return body + "]}";
}

// A converted value as the converter writes it: at most 14 significant digits.
inline std::wstring Text14(double value) {
  const std::string text = Printf("%.14g", value);
  return std::wstring(text.begin(), text.end());
}

}  // namespace kav_baidu_test
