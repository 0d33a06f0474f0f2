#include "TZM_Map.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "TLX_MapImage.h"
#include "TLX_ZoneRecords.h"
#include "TZM_Tzif.h"
#include "TZM_ZoneRules.h"

namespace tzm {


namespace tzm_map {

using namespace tlx::mapbuild;

// 32-bit semicircles: latitude, longitude.
struct Pt_t {
  int64_t lat, lon;
  bool operator==(Pt_t const&) const = default;
};
using Ring_t = std::vector<Pt_t>;

struct Box_t {
  int64_t south, west, north, east;
};

// One polygon of a zone, its rings joined into one even-odd outline.
struct Piece_t {
  uint16_t zone;
  Ring_t outline;
};

struct Input_t {
  std::vector<std::string> names;
  std::vector<Piece_t> pieces;
  uint32_t vertices = 0;
};

struct Cursor_t {
  std::vector<uint8_t> const& bytes;
  std::size_t at = 0;
  void Need(std::size_t n) const {
    if (bytes.size() - at < n) throw std::runtime_error("leaves file ends early");
  }
  uint32_t U(int n) {
    Need(static_cast<std::size_t>(n));
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t{bytes[at + static_cast<std::size_t>(i)]} << (8 * i);
    at += static_cast<std::size_t>(n);
    return v;
  }
  int64_t I32() { return static_cast<int32_t>(U(4)); }
};

constexpr int64_t kDegree = 11930465;  // 2^31 / 180, rounded

// Douglas-Peucker on a closed ring (the first point is kept).
void Simplify(Ring_t const& ring, std::size_t a, std::size_t b, double tolerance, std::vector<bool>& keep) {
  if (b <= a + 1) return;
  double const ax = static_cast<double>(ring[a].lon), ay = static_cast<double>(ring[a].lat);
  double const dx = static_cast<double>(ring[b].lon) - ax, dy = static_cast<double>(ring[b].lat) - ay;
  double const length = std::hypot(dx, dy);
  double worst = -1;
  std::size_t at = a;
  for (std::size_t i = a + 1; i < b; ++i) {
    double const px = static_cast<double>(ring[i].lon) - ax, py = static_cast<double>(ring[i].lat) - ay;
    double const d = length == 0 ? std::hypot(px, py) : std::fabs(px * dy - py * dx) / length;
    if (d > worst) worst = d, at = i;
  }
  if (worst <= tolerance) return;
  keep[at] = true;
  Simplify(ring, a, at, tolerance, keep);
  Simplify(ring, at, b, tolerance, keep);
}

Ring_t Simplified(Ring_t ring, double tolerance) {
  if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
  if (ring.size() < 4) return ring;
  // Split at the point farthest from the first so that both halves are open chains.
  std::size_t far = 0;
  double best = -1;
  for (std::size_t i = 1; i < ring.size(); ++i) {
    double const d = std::hypot(static_cast<double>(ring[i].lon - ring[0].lon), static_cast<double>(ring[i].lat - ring[0].lat));
    if (d > best) best = d, far = i;
  }
  ring.push_back(ring[0]);
  std::vector<bool> keep(ring.size(), false);
  keep[0] = keep[far] = keep.back() = true;
  Simplify(ring, 0, far, tolerance, keep);
  Simplify(ring, far, ring.size() - 1, tolerance, keep);
  Ring_t out;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    if (keep[i]) out.push_back(ring[i]);
  }
  return out;
}

// Rings joined through the first point of the first ring: the bridges are walked there and
// back, so the even-odd test sees exactly the rings.
Ring_t Joined(std::vector<Ring_t> const& rings) {
  Ring_t out;
  for (Ring_t const& r : rings) {
    if (r.size() < 3) continue;
    if (out.empty()) {
      out = r;
      continue;
    }
    Pt_t const anchor = out.front();
    out.push_back(anchor);
    out.insert(out.end(), r.begin(), r.end());
    out.push_back(r.front());
  }
  return out;
}

Ring_t Rectangle(Box_t const& b) {
  return {{b.south, b.west}, {b.south, b.east}, {b.north, b.east}, {b.north, b.west}};
}

// Sutherland-Hodgman against the box: inside the box the even-odd count of every point is
// that of the outline.
Ring_t Clipped(Ring_t const& ring, Box_t const& box) {
  Ring_t current = ring;
  for (int edge = 0; edge < 4 && !current.empty(); ++edge) {
    auto inside = [&](Pt_t const& p) {
      switch (edge) {
        case 0: return p.lon >= box.west;
        case 1: return p.lon <= box.east;
        case 2: return p.lat >= box.south;
        default: return p.lat <= box.north;
      }
    };
    auto cross = [&](Pt_t const& p, Pt_t const& q) {
      bool const vertical = edge < 2;
      int64_t const c = edge == 0 ? box.west : edge == 1 ? box.east : edge == 2 ? box.south : box.north;
      double const pv = static_cast<double>(vertical ? p.lon : p.lat), qv = static_cast<double>(vertical ? q.lon : q.lat);
      double const f = (static_cast<double>(c) - pv) / (qv - pv);
      double const other = static_cast<double>(vertical ? p.lat : p.lon) +
                           f * static_cast<double>((vertical ? q.lat : q.lon) - (vertical ? p.lat : p.lon));
      auto const o = static_cast<int64_t>(std::llround(other));
      return vertical ? Pt_t{o, c} : Pt_t{c, o};
    };
    Ring_t next;
    for (std::size_t i = 0; i < current.size(); ++i) {
      Pt_t const& p = current[(i + current.size() - 1) % current.size()];
      Pt_t const& q = current[i];
      bool const pin = inside(p), qin = inside(q);
      if (qin) {
        if (!pin) next.push_back(cross(p, q));
        next.push_back(q);
      } else if (pin) {
        next.push_back(cross(p, q));
      }
    }
    current = std::move(next);
  }
  Ring_t out;
  for (Pt_t const& p : current) {
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  }
  while (out.size() > 1 && out.front() == out.back()) out.pop_back();
  return out.size() >= 3 ? out : Ring_t{};
}

double Area(Ring_t const& r) {
  double a = 0;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
    a += (static_cast<double>(r[j].lon) + static_cast<double>(r[i].lon)) * (static_cast<double>(r[i].lat) - static_cast<double>(r[j].lat));
  return a / 2;
}

// Open sea takes the zone of its 15-degree longitude band, as the border source does.
void AddSea(Input_t& input, Box_t const& box, Ring_t const& outline) {
  for (int h = -12; h <= 12; ++h) {
    // Band h is centred on h * 15 degrees east; Etc/GMT-h.
    double const centre = h * 15.0;
    Box_t band = box;
    band.west = std::max(box.west, static_cast<int64_t>(std::llround((centre - 7.5) * 2147483648.0 / 180)));
    band.east = std::min(box.east, static_cast<int64_t>(std::llround((centre + 7.5) * 2147483648.0 / 180)));
    if (band.west >= band.east) continue;
    std::string const name = h == 0 ? "Etc/GMT" : "Etc/GMT" + std::string(h > 0 ? "-" : "+") + std::to_string(std::abs(h));
    auto const it = std::find(input.names.begin(), input.names.end(), name);
    if (it == input.names.end()) throw std::runtime_error("leaves file without the sea zone " + name);
    Ring_t clipped = Clipped(outline, band);
    if (!clipped.empty()) input.pieces.push_back({static_cast<uint16_t>(it - input.names.begin()), std::move(clipped)});
  }
}

Input_t ReadLeaves(std::string const& path, double tolerance) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the leaves file " + path + " (run the border export step)");
  std::vector<uint8_t> const bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Cursor_t c{bytes};
  if (c.U(4) != 0x314C5A54u) throw std::runtime_error("not a leaves file: " + path);  // "TZL1"
  Input_t input;
  for (uint32_t n = c.U(4); n > 0; --n) {
    uint32_t const length = c.U(1);
    c.Need(length);
    input.names.emplace_back(reinterpret_cast<char const*>(bytes.data() + c.at), length);
    c.at += length;
  }
  double const t = tolerance * static_cast<double>(kDegree);
  while (c.at < bytes.size()) {
    uint32_t const kind = c.U(1);
    Box_t box;
    box.south = c.I32(), box.west = c.I32(), box.north = c.I32(), box.east = c.I32();
    if (kind == 0) {
      uint32_t const zone = c.U(2);
      if (zone >= input.names.size()) throw std::runtime_error("leaf of an unknown zone");
      input.pieces.push_back({static_cast<uint16_t>(zone), Rectangle(box)});
    } else if (kind == 2) {
      AddSea(input, box, Rectangle(box));
    } else if (kind == 1) {
      std::vector<Ring_t> all;
      double land = 0;
      for (uint32_t f = c.U(4); f > 0; --f) {
        uint32_t const zone = c.U(2);
        if (zone >= input.names.size()) throw std::runtime_error("feature of an unknown zone");
        std::vector<Ring_t> rings;
        for (uint32_t r = c.U(4); r > 0; --r) {
          Ring_t ring;
          for (uint32_t p = c.U(4); p > 0; --p) {
            int64_t const lat = c.I32();
            ring.push_back({lat, c.I32()});
          }
          input.vertices += static_cast<uint32_t>(ring.size());
          Ring_t s = Simplified(ring, t);
          if (s.size() >= 3) {
            land += rings.empty() ? std::fabs(Area(s)) : -std::fabs(Area(s));
            rings.push_back(std::move(s));
          }
        }
        Ring_t outline = Joined(rings);
        if (!outline.empty()) input.pieces.push_back({static_cast<uint16_t>(zone), outline});
        all.insert(all.end(), rings.begin(), rings.end());
      }
      // What the features leave of the leaf is sea: the leaf's outline with every ring.
      double const leafArea = static_cast<double>(box.north - box.south) * static_cast<double>(box.east - box.west);
      if (land < leafArea * (1 - 1e-9)) {
        all.insert(all.begin(), Rectangle(box));
        AddSea(input, box, Joined(all));
      }
    } else {
      throw std::runtime_error("unknown leaf kind");
    }
  }
  return input;
}

// Cells of the detailed level: 5.625 x 2.8125 degrees at most (the largest half-width of a
// subdivision at 22 bits), split in four while they hold too many vertices.
constexpr int kBits = 22;                    // the detailed level
constexpr int64_t kUnit = int64_t{1} << 10;  // its unit in 32-bit semicircles
constexpr int64_t kCellWidth = int64_t{1} << 26, kCellHeight = int64_t{1} << 25;

struct Cell_t {
  Box_t box;
  std::vector<std::pair<uint16_t, Ring_t>> pieces;  // zone, outline clipped to the cell
  uint32_t Vertices() const {
    uint32_t n = 0;
    for (auto const& p : pieces) n += static_cast<uint32_t>(p.second.size());
    return n;
  }
};

void Split(Cell_t&& cell, uint32_t maxVertices, std::vector<uint32_t> const& copies, std::vector<Cell_t>& out) {
  uint64_t bytes = 0, areas = 0;
  for (auto const& p : cell.pieces) {
    bytes += uint64_t{copies[p.first]} * (16 + p.second.size() * 4);
    areas += copies[p.first];
  }
  bool const small = cell.box.north - cell.box.south <= (kUnit << 6);
  if (small || (cell.Vertices() <= maxVertices && bytes < 40000 && areas < 1000)) {
    if (bytes >= 65535 || areas > 4095) throw std::runtime_error("a cell beyond the reader's limits");
    out.push_back(std::move(cell));
    return;
  }
  int64_t const midLat = (cell.box.south + cell.box.north) / 2, midLon = (cell.box.west + cell.box.east) / 2;
  for (Box_t const& b : {Box_t{cell.box.south, cell.box.west, midLat, midLon}, Box_t{cell.box.south, midLon, midLat, cell.box.east},
                         Box_t{midLat, cell.box.west, cell.box.north, midLon}, Box_t{midLat, midLon, cell.box.north, cell.box.east}}) {
    Cell_t quarter{b, {}};
    for (auto const& [zone, outline] : cell.pieces) {
      Ring_t clipped = Clipped(outline, b);
      if (!clipped.empty()) quarter.pieces.emplace_back(zone, std::move(clipped));
    }
    Split(std::move(quarter), maxVertices, copies, out);
  }
}

int32_t ToLevel(int64_t semicircles32) {
  // Rounded to the detailed level's unit, in 24-bit units.
  return static_cast<int32_t>(static_cast<int64_t>(std::floor(static_cast<double>(semicircles32) / kUnit + 0.5)) * 4);
}

// The disk-image writer stamps the image header with the time of writing; the map gets a
// fixed one instead (2026-01-01 00:00:00 UTC), so that the same inputs give the same bytes.
// The header's month and year since 1900 at bytes 10 and 11; year (16 bits), month, day,
// hour, minute and second at bytes 57 to 63.
void FixCreationTime(std::string const& image) {
  std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
  char const short_date[2] = {1, 126};
  char const long_date[7] = {static_cast<char>(2026 & 0xFF), static_cast<char>(2026 >> 8), 1, 1, 0, 0, 0};
  file.seekp(10);
  file.write(short_date, 2);
  file.seekp(57);
  file.write(long_date, 7);
  if (!file) throw std::runtime_error("cannot set the creation time of " + image);
}

}  // namespace tzm_map

MapReport_t MakeTimeZoneMap(MapOptions_t const& options) {
  using namespace tzm_map;
  MapReport_t report;
  Input_t input = ReadLeaves(options.leaves, options.tolerance);
  report.inputVertices = input.vertices;

  // Zone records, one table for all zones; equal records are written once.
  std::vector<ZoneRecord_t> records;
  std::vector<Bytes> recordBytes;
  std::vector<std::vector<uint32_t>> recordsOf(input.names.size());
  std::vector<bool> used(input.names.size(), false);
  for (Piece_t const& p : input.pieces) used[p.zone] = true;
  for (std::size_t z = 0; z < input.names.size(); ++z) {
    if (!used[z]) continue;
    ++report.zones;
    ZoneRules_t const rules = ConvertZone(ReadTzifFile(options.zoneinfo + "/" + input.names[z]));
    if (!rules.notes.empty()) report.notes[input.names[z]] = rules.notes;
    for (ZoneRecord_t const& r : rules.records) {
      Bytes const b = ZoneRecordBytes(r);
      auto const it = std::find(recordBytes.begin(), recordBytes.end(), b);
      if (it == recordBytes.end()) {
        recordsOf[z].push_back(static_cast<uint32_t>(records.size()));
        records.push_back(r), recordBytes.push_back(b);
      } else {
        recordsOf[z].push_back(static_cast<uint32_t>(it - recordBytes.begin()));
      }
    }
  }
  ZoneTable_t const table = BuildZoneTable(records);
  if (table.bytes.size() > 0xFFFF) throw std::runtime_error("zone table beyond two-byte references");
  report.records = static_cast<uint32_t>(records.size());
  std::vector<uint32_t> copies(input.names.size());
  for (std::size_t z = 0; z < copies.size(); ++z) copies[z] = static_cast<uint32_t>(recordsOf[z].size());

  // Cells, in the order of the top-level grid.
  int64_t const world = int64_t{1} << 31;
  int const columns = static_cast<int>(2 * world / kCellWidth), rows = static_cast<int>(world / kCellHeight);
  std::vector<std::vector<Cell_t>> cells(static_cast<std::size_t>(columns * rows));
  for (auto& v : cells) v.emplace_back();
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      Box_t const b{-world / 2 + y * kCellHeight, -world + x * kCellWidth, -world / 2 + (y + 1) * kCellHeight, -world + (x + 1) * kCellWidth};
      cells[static_cast<std::size_t>(y * columns + x)][0].box = b;
    }
  }
  for (Piece_t& p : input.pieces) {
    int64_t s = INT64_MAX, n = INT64_MIN, w = INT64_MAX, e = INT64_MIN;
    for (Pt_t const& q : p.outline) s = std::min(s, q.lat), n = std::max(n, q.lat), w = std::min(w, q.lon), e = std::max(e, q.lon);
    int const x0 = static_cast<int>(std::clamp<int64_t>((w + world) / kCellWidth, 0, columns - 1));
    int const x1 = static_cast<int>(std::clamp<int64_t>((e + world) / kCellWidth, 0, columns - 1));
    int const y0 = static_cast<int>(std::clamp<int64_t>((s + world / 2) / kCellHeight, 0, rows - 1));
    int const y1 = static_cast<int>(std::clamp<int64_t>((n + world / 2) / kCellHeight, 0, rows - 1));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        Cell_t& cell = cells[static_cast<std::size_t>(y * columns + x)][0];
        Ring_t clipped = (x0 == x1 && y0 == y1) ? p.outline : Clipped(p.outline, cell.box);
        if (!clipped.empty()) cell.pieces.emplace_back(p.zone, std::move(clipped));
      }
    }
  }
  input.pieces.clear();
  for (auto& v : cells) {
    Cell_t whole = std::move(v[0]);
    v.clear();
    Split(std::move(whole), options.cellVertices, copies, v);
  }

  // The tile: four levels, so that a lookup reads few subdivision records on its way down
  // (each level's subdivisions are walked in full below the parent that holds the point):
  // 4 x 4 subdivisions of 90 x 45 degrees (16 bits), each over 4 x 4 (18 bits), each over
  // 4 x 4 cells (20 bits), each over the pieces it was split into (22 bits), which alone
  // hold areas.
  Tile_t tile = FullTile("TIMEZONE", {{0, false, kBits, 0}, {1, false, 20, 0}, {2, false, 18, 0}, {3, false, 16, 0}});
  tile.year = 2005;
  tile.mapNumber = 1;
  tile.north = 0x400000, tile.east = 0x7FFFFF, tile.south = -0x400000, tile.west = -0x800000;
  tile.rgnFlags = 1u << 8;  // zone references of two bytes
  tile.lblTables[29] = {0, 0, 0, table.bytes};
  // The grids from the top: columns (and rows) of each, and the unit of its level.
  int const grids[3] = {4, 16, 64};
  int const unitShifts[3] = {16, 14, 12};
  // Index of each grid cell's subdivision, level by level; cells of a level in the order of
  // their parents, the parents' children together.
  std::vector<std::vector<int>> indexOf(3);
  std::vector<std::pair<int, int>> order{{0, 0}};  // cells of the current grid, in writing order
  for (int g = 0; g < 3; ++g) {
    int const n = grids[g];
    int const factor = g == 0 ? n : n / grids[g - 1];
    indexOf[static_cast<std::size_t>(g)].assign(static_cast<std::size_t>(n * n), -1);
    int64_t const width = 2 * world / n, height = world / n;
    std::vector<std::pair<int, int>> next;
    for (auto const& [px, py] : order) {
      for (int y = py * factor; y < (py + 1) * factor && y < n; ++y) {
        for (int x = px * factor; x < (px + 1) * factor && x < n; ++x) {
          if (g == 0 && (px != 0 || py != 0)) continue;
          Subdivision_t sub;
          sub.lat = static_cast<int32_t>((-world / 2 + y * height + height / 2) >> 8);
          sub.lon = static_cast<int32_t>((-world + x * width + width / 2) >> 8);
          sub.halfWidth = static_cast<uint16_t>((width / 2) >> unitShifts[g]);
          sub.halfHeight = static_cast<uint16_t>((height / 2) >> unitShifts[g]);
          if (g > 0) sub.parent = indexOf[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(py * grids[g - 1] + px)];
          indexOf[static_cast<std::size_t>(g)][static_cast<std::size_t>(y * n + x)] = static_cast<int>(tile.subdivisions.size());
          tile.subdivisions.push_back(sub);
          next.emplace_back(x, y);
        }
      }
    }
    order = std::move(next);
  }
  if (grids[2] != columns || columns != rows) throw std::logic_error("cell grid and level grids differ");
  {
    {
      for (auto const& [x, y] : order) {
        {
          int const parent = indexOf[2][static_cast<std::size_t>(y * columns + x)];
          for (Cell_t const& cell : cells[static_cast<std::size_t>(y * columns + x)]) {
            Subdivision_t sub;
            sub.parent = parent;
            int64_t const cLat = (cell.box.south + cell.box.north) / 2, cLon = (cell.box.west + cell.box.east) / 2;
            sub.lat = static_cast<int32_t>(cLat >> 8), sub.lon = static_cast<int32_t>(cLon >> 8);
            int64_t const hw = (cell.box.east - cell.box.west) / 2 / kUnit, hh = (cell.box.north - cell.box.south) / 2 / kUnit;
            sub.halfWidth = static_cast<uint16_t>(hw >= 0x8000 ? 0 : hw);
            sub.halfHeight = static_cast<uint16_t>(hh >= 0x8000 ? 0 : hh);
            for (auto const& [zone, outline] : cell.pieces) {
              Feature_t area;
              area.type = 0x0D;
              for (Pt_t const& q : outline) {
                Delta_t const d{(ToLevel(q.lon) - sub.lon) / 4, (ToLevel(q.lat) - sub.lat) / 4};
                if (area.points.empty() || area.points.back().lon != d.lon || area.points.back().lat != d.lat) area.points.push_back(d);
              }
              while (area.points.size() > 1 && area.points.front().lon == area.points.back().lon &&
                     area.points.front().lat == area.points.back().lat)
                area.points.pop_back();
              if (area.points.size() < 3) continue;
              // The first vertex is stored as a 16-bit offset from the centre, which the
              // cell's north and east edges (+0x8000) exceed: start at the south-west-most one.
              auto const first = std::min_element(area.points.begin(), area.points.end(), [](Delta_t const& a, Delta_t const& b) {
                return std::pair(a.lon + a.lat, a.lon) < std::pair(b.lon + b.lat, b.lon);
              });
              std::rotate(area.points.begin(), first, area.points.end());
              if (area.points.size() > 0xFFFF) throw std::runtime_error("a polygon beyond 65,535 vertices");
              report.maxAreaVertices = std::max(report.maxAreaVertices, static_cast<uint32_t>(area.points.size()));
              for (uint32_t r : recordsOf[zone]) {
                area.zone = static_cast<uint16_t>(table.offsets[r]);
                sub.extAreas.push_back(area);
                report.vertices += static_cast<uint32_t>(area.points.size());
              }
            }
            report.areas += static_cast<uint32_t>(sub.extAreas.size());
            report.maxSubdivisionAreas = std::max(report.maxSubdivisionAreas, static_cast<uint32_t>(sub.extAreas.size()));
            tile.subdivisions.push_back(std::move(sub));
          }
        }
      }
    }
  }
  report.subdivisions = static_cast<uint32_t>(tile.subdivisions.size());
  if (tile.subdivisions.size() >= 0xFFFF) throw std::runtime_error("more subdivisions than the reader numbers");
  Built_t const built = Build(tile);
  std::filesystem::remove(options.image);
  // Blocks of 32 KB: the lookup's disk keeps 64 blocks, so each thread's copy of the map
  // caches 2 MB of it and a miss reads one large block instead of several small ones (about
  // a fifth of the time of a lookup away from the cached zones).
  constexpr uint8_t kBlockShift = 6;
  WritePackedMapImage(options.image, ImageFilesOf(built), kBlockShift);
  FixCreationTime(options.image);
  report.imageBytes = std::filesystem::file_size(options.image);
  return report;
}

}  // namespace tzm
