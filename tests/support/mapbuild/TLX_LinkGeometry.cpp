#include "TLX_LinkGeometry.h"

#include <algorithm>
#include <stdexcept>

#include "TLX_MapLabels.h"

namespace tlx::mapbuild::linkgeo {
namespace link_geometry {

// Bits in reading order, most significant first; the record's bytes in file order are
// these bytes reversed.
class RevWriter_t {
 public:
  void Put(uint32_t value, uint32_t n) {
    for (uint32_t i = n; i-- > 0;) Bit((value >> i) & 1);
  }
  void Bit(uint32_t b) {
    if (mBits % 8 == 0) mBytes.push_back(0);
    if (b) mBytes.back() = static_cast<uint8_t>(mBytes.back() | 0x80u >> (mBits % 8));
    ++mBits;
  }
  void Align() { mBits = (mBits + 7) / 8 * 8; }
  void Bytes_(Bytes const& b) {
    Align();
    mBytes.insert(mBytes.end(), b.begin(), b.end());
    mBits += 8 * b.size();
  }
  uint64_t bits() const { return mBits; }
  Bytes const& bytes() const { return mBytes; }

 private:
  Bytes mBytes;
  uint64_t mBits = 0;
};

// A small variable-size length with 10 spare bits: the first 10 data bits, then the rest
// in whole bytes (reading order).
Bytes ShapeRecord(RevWriter_t const& data) {
  std::vector<uint32_t> bits;
  for (uint64_t i = 0; i < data.bits(); ++i) bits.push_back((data.bytes()[i / 8] >> (7 - i % 8)) & 1);
  while (bits.size() < 10) bits.push_back(0);
  uint32_t spare = 0;
  for (uint32_t i = 0; i < 10; ++i) spare = spare << 1 | bits[i];
  uint32_t const size = static_cast<uint32_t>((bits.size() - 10 + 7) / 8);
  if (size >= 4096) throw std::invalid_argument("shape record too long");
  RevWriter_t out;
  out.Put((spare & 0x3F) << 2 | 3, 8);
  uint32_t const v = size << 4 | spare >> 6;
  out.Put(v & 0xFF, 8);
  out.Put(v >> 8, 8);
  for (size_t i = 10; i < bits.size(); ++i) out.Bit(bits[i]);
  out.Align();
  return out.bytes();
}

void PutCode(RevWriter_t& w, Huffman_t const& t, uint32_t symbol) {
  if (symbol > 128) throw std::invalid_argument("delta too large for the delta table");
  w.Put(t.Code(symbol), t.CodeLength(symbol));
}

// Sign mode of a coordinate's deltas: 0 sign bits, 1 positive, 2 negative.
uint32_t Mode(std::vector<int64_t> const& d, bool signBits) {
  if (signBits) return 0;
  bool const pos = std::all_of(d.begin(), d.end(), [](int64_t v) { return v >= 0; });
  bool const neg = std::all_of(d.begin(), d.end(), [](int64_t v) { return v <= 0; });
  return pos ? 1 : neg ? 2 : 0;
}

void PutMode(RevWriter_t& w, uint32_t mode) {
  if (mode == 0) w.Put(0, 1);
  else w.Put(mode == 1 ? 2 : 3, 2);
}

void PutDelta(RevWriter_t& w, Huffman_t const& t, int64_t d, uint32_t mode, uint32_t shift) {
  uint64_t const mag = static_cast<uint64_t>(d < 0 ? -d : d);
  if (mag % (uint64_t{1} << shift) != 0) throw std::invalid_argument("delta not a multiple of the delta unit");
  uint32_t const m = static_cast<uint32_t>(mag >> shift);
  PutCode(w, t, m);
  if (m != 0 && mode == 0) w.Put(d < 0 ? 1 : 0, 1);
}

Point_t NodePoint(road::Node_t const& n) { return Point_t{n.lat, n.lon, false}; }

// The line's first node and one past its last node index (within link.nodes).
void Span(Link_t const& link, uint32_t line, uint32_t* first, uint32_t* last) {
  uint32_t s = 0;
  for (uint32_t k = 0; k < line; ++k) s += link.lines[k].steps;
  *first = s;
  *last = line + 1 == link.lines.size() ? static_cast<uint32_t>(link.nodes.size() - 1) : s + link.lines[line].steps;
}

bool NextLeadIn(Link_t const& link, uint32_t line) {
  return line + 1 < link.lines.size() && link.lines[line + 1].leadIn;
}

}  // namespace link_geometry

Huffman_t DeltaTable() {
  std::map<uint32_t, uint8_t> lengths;
  lengths[0] = 1;
  for (uint32_t i = 1; i <= 128; ++i) lengths[i] = 8;
  return Huffman_t::FromLengths(lengths, {});
}

std::vector<Point_t> ExpectedLine(Link_t const& link, std::vector<road::Node_t> const& nodes, uint32_t line) {
  using namespace link_geometry;
  uint32_t first = 0, last = 0;
  Span(link, line, &first, &last);
  // A line with shape points whose successor has a lead-in stops before the successor's
  // first node, on which that lead-in ends; a line of node positions only does not.
  bool const lastLine = line + 1 == link.lines.size();
  bool shaped = link.lines[line].leadIn || (lastLine && !link.between.back().empty());
  for (uint32_t j = first + 1; j <= last; ++j)
    if (!link.between[j].empty() && !(j == last && NextLeadIn(link, line))) shaped = true;
  bool const stop = shaped && NextLeadIn(link, line);
  std::vector<Point_t> out;
  if (link.lines[line].leadIn) out = link.between[first];
  for (uint32_t j = first; j <= last; ++j) {
    if (j > first && !(j == last && NextLeadIn(link, line)))
      out.insert(out.end(), link.between[j].begin(), link.between[j].end());
    if (j == last && stop) break;
    out.push_back(NodePoint(nodes[link.nodes[j]]));
  }
  if (line + 1 == link.lines.size()) out.insert(out.end(), link.between.back().begin(), link.between.back().end());
  return out;
}

Bytes EncodeLinkGeometry(Link_t const& link, std::vector<road::Node_t> const& nodes, Huffman_t const& table,
                         uint32_t shift, std::vector<bool>* shapeAfter, bool* firstShaped) {
  using namespace link_geometry;
  size_t const n = link.nodes.size();
  if (n < 2 || link.between.size() != n + 1 || link.lines.empty()) throw std::invalid_argument("bad link");
  if (link.singleLine && link.lines.size() != 1) throw std::invalid_argument("a single-line link has one line");
  if (!link.between[0].empty() && !link.lines[0].leadIn) throw std::invalid_argument("points before the first node need a lead-in");
  shapeAfter->assign(n - 1, false);
  std::vector<Bytes> records;
  std::vector<bool> shaped;
  for (uint32_t k = 0; k < link.lines.size(); ++k) {
    Line_t const& L = link.lines[k];
    uint32_t first = 0, last = 0;
    Span(link, k, &first, &last);
    if (last >= n || last < first) throw std::invalid_argument("line steps beyond the link");
    // The line's segments: the lead-in, then the stretches with points, then the trailing
    // points after the link's last node.
    struct Seg_t {
      std::vector<Point_t> pts;
      Point_t from;
    };
    std::vector<Seg_t> segs;
    if (L.leadIn) {
      if (link.between[first].empty()) throw std::invalid_argument("a lead-in needs points");
      segs.push_back({link.between[first], NodePoint(nodes[link.nodes[first]])});
    }
    for (uint32_t j = first; j < last; ++j) {
      bool const toLead = j + 1 == last && NextLeadIn(link, k);
      if (!link.between[j + 1].empty() && !toLead) {
        segs.push_back({link.between[j + 1], NodePoint(nodes[link.nodes[j]])});
        (*shapeAfter)[j] = true;
      }
    }
    bool const lastLine = k + 1 == link.lines.size();
    if (lastLine && !link.between[n].empty()) segs.push_back({link.between[n], NodePoint(nodes[link.nodes[n - 1]])});
    shaped.push_back(!segs.empty());
    if (segs.empty()) continue;
    // Deltas: from the previous point, or for the lead-in the steps between its points and
    // on to the node.
    std::vector<std::vector<std::pair<int64_t, int64_t>>> deltas;
    std::vector<int64_t> dlat, dlon;
    for (size_t si = 0; si < segs.size(); ++si) {
      Seg_t const& sg = segs[si];
      std::vector<std::pair<int64_t, int64_t>> d;
      bool const lead = L.leadIn && si == 0;
      for (size_t i = 0; i < sg.pts.size(); ++i) {
        Point_t const& p = sg.pts[i];
        Point_t const q = lead ? (i + 1 < sg.pts.size() ? sg.pts[i + 1] : sg.from) : (i == 0 ? sg.from : sg.pts[i - 1]);
        int64_t const a = lead ? int64_t{q.lat} - p.lat : int64_t{p.lat} - q.lat;
        int64_t const o = lead ? int64_t{q.lon} - p.lon : int64_t{p.lon} - q.lon;
        if (!lead && a == 0 && o == 0 && !(L.marker && p.mark)) throw std::invalid_argument("a repeated point ends the record");
        d.emplace_back(o, a);
        dlon.push_back(o);
        dlat.push_back(a);
      }
      deltas.push_back(d);
    }
    uint32_t const lonMode = Mode(dlon, L.signBits), latMode = Mode(dlat, L.signBits);
    RevWriter_t w;
    w.Put(L.marker ? 1 : 0, 1);
    w.Put(L.leadIn ? 1 : 0, 1);
    w.Put(L.endBits ? 1 : 0, 1);
    PutMode(w, lonMode);
    PutMode(w, latMode);
    for (size_t si = 0; si < segs.size(); ++si) {
      if (!L.endBits) PutCode(w, table, static_cast<uint32_t>(segs[si].pts.size()));
      for (size_t i = 0; i < segs[si].pts.size(); ++i) {
        PutDelta(w, table, deltas[si][i].first, lonMode, shift);
        PutDelta(w, table, deltas[si][i].second, latMode, shift);
        if (L.marker) w.Put(segs[si].pts[i].mark ? 1 : 0, 1);
        if (L.endBits) w.Put(i + 1 == segs[si].pts.size() ? 1 : 0, 1);
      }
    }
    // The end of the record: a count of 0, or a pair (0, 0) without marker.
    if (!L.endBits) {
      PutCode(w, table, 0);
    } else {
      PutCode(w, table, 0);
      PutCode(w, table, 0);
      if (L.marker) w.Put(0, 1);
    }
    records.push_back(ShapeRecord(w));
  }
  *firstShaped = shaped[0];
  RevWriter_t body;
  if (!link.singleLine) {
    uint32_t const lines = static_cast<uint32_t>(link.lines.size());
    uint32_t maxSteps = 0;
    for (uint32_t k = 0; k + 1 < lines; ++k) maxSteps = std::max<uint32_t>(maxSteps, link.lines[k].steps);
    uint32_t code = 0;
    while (code < 3 && maxSteps >= (1u << (2 * code + 3))) ++code;
    if (maxSteps >= (1u << (2 * code + 3))) throw std::invalid_argument("too many node steps in a line");
    uint32_t const width = 2 * code + 4;
    bool const byte = lines < 2 || lines > 4;
    body.Put((byte ? 3u : lines - 2) << 2 | code, 4);
    if (byte) body.Put(lines, 8);
    for (uint32_t k = 0; k + 1 < lines; ++k) body.Put(link.lines[k].steps | (shaped[k + 1] ? 1u << (width - 1) : 0u), width);
    body.Align();
  }
  for (Bytes const& r : records) body.Bytes_(r);
  RevWriter_t all;
  if (!link.singleLine) all.Bytes_(EncodeVarSize(static_cast<uint32_t>(body.bytes().size())));
  all.Bytes_(body.bytes());
  Bytes file(all.bytes().rbegin(), all.bytes().rend());
  return file;
}

Bytes EncodeAuxGeometry(std::vector<Point_t> const& pts, Huffman_t const& table, uint32_t shift, bool header) {
  using namespace link_geometry;
  if (pts.empty()) throw std::invalid_argument("a stream needs its start point");
  std::vector<int64_t> dlat, dlon;
  for (size_t i = 1; i < pts.size(); ++i) {
    dlon.push_back(int64_t{pts[i].lon} - pts[i - 1].lon);
    dlat.push_back(int64_t{pts[i].lat} - pts[i - 1].lat);
    if (dlon.back() == 0 && dlat.back() == 0 && (i > 1 || header)) throw std::invalid_argument("a repeated point ends the stream");
  }
  uint32_t const lonMode = header ? Mode(dlon, false) : 0, latMode = header ? Mode(dlat, false) : 0;
  // Reading order is the stream's own order here: most significant bit first, forwards.
  RevWriter_t w;
  if (header) {
    PutMode(w, lonMode);
    PutMode(w, latMode);
    w.Put(0, 1);  // no extra values
  }
  for (size_t i = 0; i < dlon.size(); ++i) {
    PutDelta(w, table, dlon[i], lonMode, shift);
    PutDelta(w, table, dlat[i], latMode, shift);
  }
  PutCode(w, table, 0);
  PutCode(w, table, 0);
  return w.bytes();
}

RoadTile_t BuildRoadTile(std::vector<road::Node_t> const& nodes, std::vector<Link_t> const& links,
                         uint32_t nodesPerBlock, std::vector<std::pair<uint32_t, uint8_t>> const& streetList) {
  RoadTile_t out;
  Huffman_t const table = DeltaTable();
  uint32_t const shift = 8;  // 24-bit nodes
  // Links in the order of the blocks of their first nodes.
  std::vector<uint32_t> order(links.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return links[a].nodes.front() / nodesPerBlock < links[b].nodes.front() / nodesPerBlock;
  });
  net::Net_t model;
  std::vector<std::vector<bool>> after(links.size());
  std::vector<bool> firstShaped(links.size());
  for (uint32_t i : order) {
    net::F2Link_t f;
    f.names = links[i].names;
    f.guidanceKind = links[i].guidanceKind;
    f.guidance = links[i].guidance;
    f.address = links[i].address;
    f.signRecords = links[i].signRecords;
    f.signTexts = links[i].signTexts;
    bool shaped = false;
    if (links[i].handRecord.empty()) {
      f.geometry = EncodeLinkGeometry(links[i], nodes, table, shift, &after[i], &shaped);
    } else {
      f.geometry.assign(links[i].handRecord.rbegin(), links[i].handRecord.rend());
      after[i].assign(links[i].nodes.size() - 1, false);
      shaped = links[i].handShaped;
    }
    firstShaped[i] = shaped;
    model.f2.push_back(f);
  }
  uint32_t const blocks = static_cast<uint32_t>((nodes.size() + nodesPerBlock - 1) / nodesPerBlock);
  // Node-block index: the first link offset of each block plus one (a block without links
  // repeats the key before it). The offsets are known once the section is laid out.
  net::NetFile_t file = net::BuildNetFile(model);
  out.netIds.assign(links.size(), 0);
  for (uint32_t k = 0; k < order.size(); ++k) out.netIds[order[k]] = file.f2Offsets[k];
  for (auto const& [link, slot] : streetList) model.f2Locations.push_back({slot, out.netIds.at(link), 0, 0});
  uint32_t key = 0;
  for (uint32_t b = 0, k = 0; b < blocks; ++b) {
    while (k < order.size() && links[order[k]].nodes.front() / nodesPerBlock < b) ++k;
    if (k < order.size() && links[order[k]].nodes.front() / nodesPerBlock == b) key = file.f2Offsets[k] + 1;
    model.blockKeys.push_back(key);
  }
  model.blockKeyBytes = 3;
  model.blockRecordSize = 3;
  out.net = net::BuildNetFile(model).bytes;

  road::Graph_t g;
  g.nodes = nodes;
  g.nodesPerBlock = nodesPerBlock;
  g.relativeIds = true;
  for (uint32_t i = 0; i < links.size(); ++i) {
    Link_t const& L = links[i];
    for (size_t j = 0; j + 1 < L.nodes.size(); ++j) {
      road::Link_t k;
      k.from = L.nodes[j];
      k.to = L.nodes[j + 1];
      k.netId = out.netIds[i];
      k.type = L.type;
      k.oneWay = L.oneWay;
      k.access = L.access;
      k.fromHeading = road::ModelHeading(nodes[k.from], nodes[k.to]);
      k.toHeading = road::ModelHeading(nodes[k.to], nodes[k.from]);
      k.length = (road::ModelLength(nodes[k.from], nodes[k.to]) + 255) / 256 * 256;
      k.shapeAfter = after[i][j];
      k.geoFlags = static_cast<uint8_t>((L.singleLine ? 1 : 0) | (firstShaped[i] ? 2 : 0) | (L.handLevels ? 4 : 0));
      k.splitInfo = L.splitInfo;
      g.links.push_back(k);
    }
  }
  // Road references: a block holds a record of every link with a node in it, in link order;
  // each link is named in the block of its first node by its record's place there.
  for (uint32_t b = 0; b < blocks; ++b) {
    std::vector<uint8_t> one;
    std::vector<uint16_t> two;
    uint32_t place = 0;
    for (uint32_t k : order) {
      Link_t const& L = links[k];
      if (std::none_of(L.nodes.begin(), L.nodes.end(), [&](uint32_t n) { return n / nodesPerBlock == b; })) continue;
      if (L.nodes.front() / nodesPerBlock == b) {
        if (place > 0xFF) throw std::invalid_argument("too many links in a block for road references");
        uint32_t const lines = L.singleLine ? 1 : static_cast<uint32_t>(L.lines.size());
        one.push_back(static_cast<uint8_t>(place));
        for (uint32_t line = 1; line < lines; ++line) two.push_back(static_cast<uint16_t>(place | line << 8));
      }
      ++place;
    }
    if (one.empty()) continue;
    Bytes const group = EncodeRoadRefGroup(b, RoadRefBaseBytes(blocks), one, two, {});
    out.roadRefs.insert(out.roadRefs.end(), group.begin(), group.end());
  }
  out.tile = FullTile("ROADS", {{0, false, 24, 1}});
  out.tile.roadGraph = g;
  out.tile.huffmanTables = table.Record();
  return out;
}

void SampleRoad(std::vector<road::Node_t>* nodes, std::vector<Link_t>* links) {
  constexpr int32_t kLat = 0x10000000, kLon = 0x08000000, kStep = 0x4000, kU = 256;
  nodes->clear();
  for (int32_t i = 0; i < 20; ++i) {
    road::Node_t n;
    n.lat = kLat + (i / 10) * kStep * 2;
    n.lon = kLon + (i % 10) * kStep + (i % 3) * 4 * kU;
    nodes->push_back(n);
  }
  auto at = [&](uint32_t a, int32_t dlat, int32_t dlon, bool mark = false) {
    return Point_t{(*nodes)[a].lat + dlat * kU, (*nodes)[a].lon + dlon * kU, mark};
  };
  auto link = [](std::vector<uint32_t> ns) {
    Link_t l;
    l.nodes = ns;
    l.between.assign(ns.size() + 1, {});
    return l;
  };
  links->clear();
  // Straight, one line without a table.
  Link_t a = link({0, 1});
  a.singleLine = true;
  links->push_back(a);
  // Curved, one line: two points between its nodes, north then south of the line.
  Link_t b = link({1, 2});
  b.singleLine = true;
  b.between[1] = {at(1, 5, 20), at(1, -7, 40)};
  links->push_back(b);
  // Three lines of node positions only.
  Link_t c = link({2, 3, 4, 5});
  c.lines = {{1}, {1}, {1}};
  links->push_back(c);
  // Three lines with shape points: markers and counted segments on the first, a lead-in
  // on the second that takes the points before its first node, a plain last line that
  // crosses into the next block.
  Link_t d = link({5, 6, 7, 8, 9});
  d.lines = {{1}, {2}, {1}};
  d.lines[0].marker = true;
  d.lines[0].endBits = false;
  d.between[1] = {at(5, 3, 10, true), at(5, 4, 30), at(5, 2, 50, true)};
  d.between[2] = {at(6, 6, 16), at(6, 4, 40)};
  d.lines[2].leadIn = true;
  d.between[3] = {at(7, 1, 20), at(7, 3, 44)};
  d.between[4] = {at(8, -3, 12), at(8, -2, 33)};
  links->push_back(d);
  // A line of node positions before a line with a lead-in keeps its last node.
  Link_t h = link({16, 17, 18});
  h.lines = {{1}, {1}};
  h.lines[1].leadIn = true;
  h.between[1] = {at(16, 2, 20)};
  links->push_back(h);
  // A lead-in before the link's first node and points after its last node; one line of
  // several stretches.
  Link_t e = link({10, 11, 12});
  e.lines = {{2}};
  e.lines[0].leadIn = true;
  e.between[0] = {at(10, -20, -30), at(10, -10, -12)};
  e.between[2] = {at(11, 9, 9), at(11, 11, 30)};
  e.between[3] = {at(12, 8, 8)};
  links->push_back(e);
  // Westwards and southwards: both deltas of one sign; then the same with sign bits.
  Link_t f = link({14, 13});
  f.singleLine = true;
  f.between[1] = {at(14, -2, -20), at(14, -6, -40)};
  links->push_back(f);
  Link_t g = link({15, 14});
  g.lines = {{1}};
  g.lines[0].signBits = true;
  g.between[1] = {at(15, -2, -20), at(15, 6, -40)};
  links->push_back(g);
}

}  // namespace tlx::mapbuild::linkgeo
