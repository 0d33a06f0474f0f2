// Shared helpers of the ADM tests: files on disk as bytes, the checksum put right after a
// test changed a file, a database dump in the generator's manifest form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FIL_File.h"
#include "GDB_Database.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GLO_Time.h"
#include "THR_Progress.h"
#include "TLX_TestFolder.h"

namespace adm_test {

using Bytes = tlx::test::Bytes;

// Counts the calls the reader and writer make.
class CountingProgress_t : public thr::Progress_t {
 public:
  // Tallies calls, not units, and then hands n on so that the base class still does its own
  // accounting.
  void Total(unsigned int n) override {
    ++totals;
    thr::Progress_t::Total(n);
  }
  void Increment(unsigned int n) override {
    ++increments;
    thr::Progress_t::Increment(n);
  }
  // Read directly by tests; two calls of Increment(50) make this family of counters go up by 2,
  // not by 100.
  int totals = 0;
  int increments = 0;
};

// Least significant byte first: the loop starts at the highest of the four, so 78 56 34 12 reads
// as 0x12345678. All four bytes from at must exist.
inline uint32_t Get32(Bytes const& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// The inverse of Get32. It overwrites four existing bytes and never grows the buffer.
inline void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Puts the footer's checksum right again for the bytes before the footer offset.
inline void Refresh(Bytes& b) {
  const uint32_t footer = Get32(b, 2);
  uint32_t sum = 0;
  // Plain byte sum that wraps at 32 bits. The footer offset's own bytes, 2 to 5, are summed too
  // when they lie before the footer, so change the offset first and refresh afterwards.
  for (uint32_t i = 0; i < footer && i < b.size(); ++i) sum += b[i];
  // The sum sits six bytes into the footer and takes four: with the footer at 100, bytes 106 to
  // 109 are written and the buffer must hold 110.
  if (footer + 10 <= b.size()) Put32(b, footer + 6, sum);
}

inline std::unique_ptr<gdb::Database_t> NewDatabase() {
  return std::make_unique<gdb::Database_t>(gdb::Name_t(L"Test"), 20);
}

// Converts character by character without any encoding, so only ASCII names come out unchanged.
inline std::string Narrow(std::wstring const& text) { return std::string(text.begin(), text.end()); }

// The generator's manifest lines for the database's waypoints, routes and tracks.
inline std::vector<std::string> Dump(gdb::Database_t const& db) {
  std::vector<std::string> lines;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) {
    gdb::Waypoint_t const& w = it->second;
    lines.push_back("wpt " + Narrow(it->first.NameRef().Str()) + " " + std::to_string(it->first.Type().Type()) + " " +
                    std::to_string(w.Position().Lat()) + " " + std::to_string(w.Position().Lon()) + " " +
                    std::to_string(w.Symbol()) + " " + std::to_string(w.DisplayMode()) + " " +
                    Narrow(w.Description()));
  }
  for (auto it = db.rte_begin(); it != db.rte_end(); ++it) {
    // Via names are joined by commas in route order, such as "A,B,C"; a route without vias leaves
    // the line ending in a space.
    std::string vias;
    for (auto via = it->second.via_begin(); via != it->second.via_end(); ++via) {
      if (!vias.empty()) vias += ',';
      vias += Narrow(via->via.WaypointId().NameRef().Str());
    }
    lines.push_back("rte " + Narrow(it->first.NameRef().Str()) + " " + vias);
  }
  for (auto it = db.trk_begin(); it != db.trk_end(); ++it) {
    gdb::Track_t const& t = it->second;
    std::vector<gdb::Trackpoint_t> points(t.begin(), t.end());
    // 0 stands for both an empty track and a first point without a time.
    const auto time = points.empty() || !points.front().Time.IsKnown()
                          ? 0u
                          : glo::GpsTime_t(points.front().Time.Value()).Value();
    // Latitudes are those of the first and last point; an empty track gives, for instance, "trk
    // Loop 0 5 1 - - 0".
    lines.push_back("trk " + Narrow(it->first.NameRef().Str()) + " " + std::to_string(points.size()) + " " +
                    std::to_string(t.Color()) + " " + std::to_string(t.Display() ? 1 : 0) + " " +
                    (points.empty() ? "-" : std::to_string(points.front().Position.Lat())) + " " +
                    (points.empty() ? "-" : std::to_string(points.back().Position.Lat())) + " " +
                    std::to_string(time));
  }
  // Text order makes the result independent of container order; expected lines must be sorted the
  // same way.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace adm_test
