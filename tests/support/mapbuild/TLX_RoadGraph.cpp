/*
 * Writes a routing graph's bytes from a model of nodes and links, and generates seeded graphs to
 * feed it. BuildNod assigns consecutive nodes to blocks, collects their link tables and encodes
 * the restriction records, whose sizes do not depend on the layout. It then writes node data and
 * block headers in rounds, because node ids, block ids and reference widths depend on one another,
 * and stops when a round changes none of them. The file headers, block table, access records and
 * file-level restrictions are added around the settled data, so their offsets can be taken from
 * the final sizes.
 */
#include "TLX_RoadGraph.h"

#include "TLX_RestrictionRecords.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>

namespace tlx::mapbuild::road {
namespace road_graph {

// Bits least significant first, as the engine's bit reader takes them.
class BitWriter_t {
 public:
  // Bits above the given count are ignored, and a byte is opened only when a bit falls into it.
  // Putting 5 in 3 bits and then 1 in 2 bits leaves the byte 13.
  void Put(uint64_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (mBit % 8 == 0) mBytes.push_back(0);
      if ((value >> i) & 1) mBytes.back() |= static_cast<uint8_t>(1u << (mBit % 8));
      ++mBit;
    }
  }
  // Moves the position only: the skipped bits are already zero, and the next Put opens a new byte.
  void Align() { mBit = (mBit + 7) / 8 * 8; }
  Bytes const& bytes() const { return mBytes; }

 private:
  Bytes mBytes;
  uint64_t mBit = 0;
};

void Le(Bytes& out, uint64_t value, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Overwrites bytes that are already there; at() throws if the field would pass the end, so the
// headers must be sized first.
void PutAt(Bytes& out, uint32_t at, uint64_t value, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

constexpr uint32_t kDistShift = 8;  // nod_flags bits 5-7 and 13 clear
// The two tables are read with the same index: a node format fixes one width for each axis.
constexpr uint8_t kLonBits[7] = {12, 8, 16, 16, 12, 20, 20};
constexpr uint8_t kLatBits[7] = {12, 16, 8, 16, 20, 12, 20};

// Tells whether a signed value fits in two's complement: 12 bits hold -2048 to 2047.
bool Fits(int64_t v, uint32_t bits) { return v >= -(int64_t{1} << (bits - 1)) && v < (int64_t{1} << (bits - 1)); }

// A length value of 7, 10, 13, 16 or 20 bits behind its 4-bit prefix.
void PutLength(BitWriter_t& w, uint32_t value) {
  // The class j is the number of leading ones in the prefix. In the short classes the prefix also
  // takes the value's low bits: 1001 needs 10 bits, so j is 1, the prefix 1 | 1 << 2 = 5, and the
  // remaining 250 follows in 8 bits.
  static constexpr uint32_t kBits[5] = {7, 10, 13, 16, 20};
  uint32_t j = 0;
  while (j < 4 && value >= (1u << kBits[j])) ++j;
  // The loop stops at class 4 without testing its width, so the 20-bit limit is checked here.
  if (value >= (1u << 20)) throw std::invalid_argument("link length too long for the graph");
  uint32_t const low = j >= 3 ? 0 : 3 - j;
  uint32_t p = (1u << j) - 1;
  if (j < 4) p |= (value & ((1u << low) - 1)) << (j + 1);
  w.Put(p, 4);
  w.Put(value >> low, 4 * j + 4);
}

// One adjacency entry as seen from a node. The entries are built from brace lists, so the field
// order matters.
struct Entry_t {
  uint32_t link;  // model link
  bool forward;
  uint32_t far;   // model node
  bool continues = false;  // a secondary entry: goes on along the previous entry's link
  uint32_t length = 0;     // a secondary entry's stored length (0: the link's)
  std::optional<uint8_t> level = std::nullopt;  // a secondary entry's level (default: the link's)
};

// What one block collects before and during the layout. The external node list is rebuilt in each
// round; the other fields are fixed before the first round starts.
struct Block_t {
  std::vector<uint32_t> nodes;     // model nodes
  std::vector<uint32_t> links;     // model links by link index
  std::map<uint32_t, uint8_t> ndx;  // model link -> link index
  std::vector<uint32_t> ext;       // model nodes named by external id
  std::vector<uint32_t> restrictions;  // model restrictions whose records the block holds
  int32_t lat = 0, lon = 0;
  bool elevation = false;
  int16_t elevBase = 0;
};

// Per adjacency entry: the width code k of a relative reference (grows only, so that the
// layout settles), or 8 for an external reference.
using Widths_t = std::vector<std::vector<uint8_t>>;

}  // namespace road_graph

// Gives the direction from the first node to the second in 256ths of a turn, clockwise from north:
// due east is 64. East-west differences are scaled by the cosine of the mean latitude, since
// meridians converge.
uint8_t ModelHeading(Node_t const& a, Node_t const& b) {
  double const mean = (static_cast<double>(a.lat) + b.lat) / 2 * M_PI / 2147483648.0;
  // Unsigned subtraction wraps, so two nodes on either side of the 180 degree meridian get their
  // short distance and not nearly a full circle.
  double const dx = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(b.lon) - static_cast<uint32_t>(a.lon))) * std::cos(mean);
  double const dy = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(b.lat) - static_cast<uint32_t>(a.lat)));
  double turn = std::atan2(dx, dy) / (2 * M_PI);
  if (turn < 0) turn += 1;
  // Rounding can reach 256, a full turn; the mask brings that back to 0.
  return static_cast<uint8_t>(static_cast<int>(std::lround(turn * 256)) & 0xFF);
}

// Straight-line distance by the same flat approximation as the heading, in the units of latitude.
// It is good for neighbouring nodes, not for long distances.
uint32_t ModelLength(Node_t const& a, Node_t const& b) {
  double const mean = (static_cast<double>(a.lat) + b.lat) / 2 * M_PI / 2147483648.0;
  double const dx = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(b.lon) - static_cast<uint32_t>(a.lon))) * std::cos(mean);
  double const dy = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(b.lat) - static_cast<uint32_t>(a.lat)));
  return static_cast<uint32_t>(std::lround(std::sqrt(dx * dx + dy * dy)));
}

// Throws std::invalid_argument on a model the format cannot hold, before or during the layout. The
// base is the position at which the result will stand; it is added to the section offsets, while
// node and block ids stay relative to the node data.
Written_t BuildNod(Graph_t const& g, uint32_t base) {
  using namespace road_graph;
  uint32_t const n = static_cast<uint32_t>(g.nodes.size());
  if (n == 0 || g.nodesPerBlock == 0) throw std::invalid_argument("a graph needs nodes");
  bool const f2 = g.format == 2;
  // Blocks of consecutive model nodes; each holds a record for every link that touches one
  // of its nodes, grouped by link type.
  std::vector<Block_t> blocks((n + g.nodesPerBlock - 1) / g.nodesPerBlock);
  std::vector<uint32_t> blockOf(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Blocks follow the model's node order, so that order decides which nodes can share a
    // restriction and which links need external references.
    blockOf[i] = i / g.nodesPerBlock;
    blocks[blockOf[i]].nodes.push_back(i);
  }
  std::vector<std::vector<Entry_t>> entries(n);
  for (uint32_t l = 0; l < g.links.size(); ++l) {
    Link_t const& k = g.links[l];
    if (k.from >= n || k.to >= n || k.from == k.to) throw std::invalid_argument("bad link ends");
    if (k.length % (1u << kDistShift) != 0) throw std::invalid_argument("link length not a multiple of 256");
    // A link is listed at both ends even when it is one-way; the direction flag tells the entries
    // apart. List order is link order, and the first entry of a list is encoded differently.
    entries[k.from].push_back({l, true, k.to});
    entries[k.to].push_back({l, false, k.from});
  }
  for (Continuation_t const& c : g.continuations) {
    if (c.at >= n || c.far >= n || c.link >= g.links.size()) throw std::invalid_argument("bad continuation");
    std::vector<Entry_t>& list = entries[c.at];
    if (c.length % (1u << kDistShift) != 0) throw std::invalid_argument("continuation length not a multiple of 256");
    // A continuation is written without a link index and takes over the link of the entry before
    // it. It must therefore stand right behind its node's entry for that link, after any
    // continuations already there.
    auto it = std::find_if(list.begin(), list.end(), [&](Entry_t const& e) { return e.link == c.link; });
    if (it == list.end()) throw std::invalid_argument("a continuation needs its node's entry over the link");
    bool const forward = it->forward;
    while (it + 1 != list.end() && (it + 1)->continues && (it + 1)->link == c.link) ++it;
    list.insert(it + 1, Entry_t{c.link, forward, c.far, true, c.length, c.level});
  }
  // The first model link of each network link stands for it in the records.
  std::map<uint32_t, uint32_t> firstOfNet;
  // emplace keeps the first link of each net id and ignores later ones, so the record's attributes
  // come from the lowest model index.
  for (uint32_t l = 0; l < g.links.size(); ++l) firstOfNet.emplace(g.links[l].netId, l);
  for (Block_t& b : blocks) {
    std::vector<uint32_t> links;
    for (uint32_t node : b.nodes)
      for (Entry_t const& e : entries[node]) links.push_back(firstOfNet.at(g.links[e.link].netId));
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    // The type table stores just where each type starts, so links of one type must be adjacent.
    // The stable sort keeps model order within a type.
    std::stable_sort(links.begin(), links.end(), [&g](uint32_t x, uint32_t y) { return g.links[x].type < g.links[y].type; });
    // Link indices are stored in one byte.
    if (links.size() > 254) throw std::invalid_argument("too many links in a block");
    b.links = links;
    for (uint32_t i = 0; i < links.size(); ++i) b.ndx[links[i]] = static_cast<uint8_t>(i);
    // Further model links of the same net id get their representative's index, so that their
    // entries find it too.
    for (uint32_t node : b.nodes)
      for (Entry_t const& e : entries[node]) b.ndx[e.link] = b.ndx.at(firstOfNet.at(g.links[e.link].netId));
    // The block's origin is the smallest latitude and longitude of its nodes.
    b.lat = b.lon = INT32_MAX;
    for (uint32_t node : b.nodes) {
      b.lat = std::min(b.lat, g.nodes[node].lat);
      b.lon = std::min(b.lon, g.nodes[node].lon);
      if (g.nodes[node].elevation) {
        // The smallest elevation is the base, so the offsets written later are not negative.
        b.elevBase = b.elevation ? std::min(b.elevBase, *g.nodes[node].elevation) : *g.nodes[node].elevation;
        b.elevation = true;
      }
    }
    // Node deltas are in units of 256, so the origin is rounded down to that unit; clearing the
    // low byte rounds down for negative coordinates as well.
    b.lat = static_cast<int32_t>(static_cast<uint32_t>(b.lat) & ~0xFFu);
    b.lon = static_cast<int32_t>(static_cast<uint32_t>(b.lon) & ~0xFFu);
    if (!f2 && b.elevation) throw std::invalid_argument("elevations need the second format");
  }
  // Restrictions go into the block of their first node; each node names its own.
  std::vector<std::vector<uint32_t>> nodeRestr(n);
  for (uint32_t r = 0; r < g.restrictions.size(); ++r) {
    Restriction_t const& x = g.restrictions[r];
    if (x.nodes.size() < 2 || x.nodes.size() > 32 || x.links.size() + 1 != x.nodes.size())
      throw std::invalid_argument("a restriction needs 2 to 32 nodes and the links between them");
    // A record names its nodes by their distance before its own block's header, and its links by
    // that block's indices, so both must belong to one block.
    for (uint32_t node : x.nodes)
      if (node >= n || blockOf[node] != blockOf[x.nodes[0]]) throw std::invalid_argument("restriction nodes of one block");
    for (uint32_t l : x.links)
      if (!blocks[blockOf[x.nodes[0]]].ndx.count(l)) throw std::invalid_argument("restriction link outside its block");
    if (!f2) throw std::invalid_argument("restrictions need the second format");
    blocks[blockOf[x.nodes[0]]].restrictions.push_back(r);
    nodeRestr[x.nodes[0]].push_back(r);
    // Further nodes list the same record by offset; the record itself is stored once.
    for (uint32_t node : x.alsoListedAt) {
      if (node >= n || blockOf[node] != blockOf[x.nodes[0]]) throw std::invalid_argument("restriction listed in another block");
      nodeRestr[node].push_back(r);
    }
  }
  // Record sizes do not depend on the layout: header (with the access byte), node
  // references, link indices, then modifiers, payload and trailing flags.
  std::vector<uint32_t> restrSize(g.restrictions.size());
  std::vector<Bytes> restrHead(g.restrictions.size()), restrTail(g.restrictions.size());
  for (uint32_t r = 0; r < g.restrictions.size(); ++r) {
    Restriction_t const& x = g.restrictions[r];
    restrHead[r] = EncodeLinkRestrictionHead(x);
    restrTail[r] = EncodeLinkRestrictionTail(x, g.trailingFlags);
    // Two bytes for each node and one for each link: a 3-byte head, two nodes, one link and an
    // empty tail make 8 bytes.
    restrSize[r] = static_cast<uint32_t>(restrHead[r].size() + 2 * x.nodes.size() + x.links.size() + restrTail[r].size());
  }
  // Block-level records, whole, by block number.
  std::vector<Bytes> blockRestr(blocks.size());
  for (auto const& [bn, list] : g.blockRestrictions) {
    if (bn >= blocks.size() || !f2) throw std::invalid_argument("block-level restrictions of a second-format block");
    for (HighRestriction_t const& x : list) {
      Bytes const rec = EncodeHighRestriction(x);
      blockRestr[bn].insert(blockRestr[bn].end(), rec.begin(), rec.end());
    }
    if (blockRestr[bn].size() >= (1u << 24)) throw std::invalid_argument("block-level restrictions too long");
  }
  std::vector<uint32_t> sectLen(blocks.size(), 0), restrOfs(g.restrictions.size(), 0);
  // Running sums give each record its offset in the block's section. The records must later be
  // written in this same order.
  for (uint32_t bi = 0; bi < blocks.size(); ++bi)
    for (uint32_t r : blocks[bi].restrictions) {
      restrOfs[r] = sectLen[bi];
      sectLen[bi] += restrSize[r];
    }
  bool const anyElevation = std::any_of(blocks.begin(), blocks.end(), [](Block_t const& b) { return b.elevation; });
  uint32_t const hdrLen = 127, extLen = 38;
  uint32_t const dataStart = base + hdrLen + extLen;
  uint32_t const nodeUnit = 1u << g.nodeShift, blkUnit = 1u << g.blkShift;

  Widths_t widths(n);
  // Relative references start at the narrowest width, code 0. A far node in another block is
  // external from the start.
  for (uint32_t i = 0; i < n; ++i) widths[i].assign(entries[i].size(), 0);
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t e = 0; e < entries[i].size(); ++e)
      if (blockOf[entries[i][e].far] != blockOf[i]) widths[i][e] = 8;
  // All ids are 0 in the first round, so its references are placeholders that just get the layout
  // going.
  std::vector<uint32_t> ids(n, 0), blkIds(blocks.size(), 0);
  Bytes data;
  // References use the ids of the round before while this round assigns new ones. Widths only
  // grow, which keeps the layout from swinging between two sizes.
  for (int round = 0;; ++round) {
    if (round > 50) throw std::logic_error("graph layout does not settle");
    data.clear();
    std::vector<uint32_t> newIds(n, 0), newBlk(blocks.size(), 0);
    bool grew = false;
    for (uint32_t bi = 0; bi < blocks.size(); ++bi) {
      Block_t& b = blocks[bi];
      b.ext.clear();
      for (uint32_t node : b.nodes) {
        while (data.size() % nodeUnit) data.push_back(0);
        // The id is the node's offset divided by its unit, so the padding above is needed to lose
        // no bits.
        newIds[node] = static_cast<uint32_t>(data.size() >> g.nodeShift);
        Node_t const& p = g.nodes[node];
        // A position is stored as 24 bits and an optional 4 more; the lowest 4 have no place in
        // the record.
        if (((p.lat | p.lon) & 0xF) != 0) throw std::invalid_argument("node positions must be multiples of 16");
        // The low byte is dropped before the difference is taken and its upper half is stored
        // apart: 0x1230 above the block's origin gives a delta of 0x12 and a fine value of 3.
        int64_t const dlon = (int64_t{static_cast<int32_t>(static_cast<uint32_t>(p.lon) & ~0xFFu)} - b.lon) >> 8;
        int64_t const dlat = (int64_t{static_cast<int32_t>(static_cast<uint32_t>(p.lat) & ~0xFFu)} - b.lat) >> 8;
        if (!f2) {
          // First format: block distance, flags (two 16-bit deltas), deltas.
          if (!Fits(dlon, 16) || !Fits(dlat, 16)) throw std::invalid_argument("node too far from its block");
          if (((p.lat | p.lon) & 0xFF) != 0) throw std::invalid_argument("first-format positions are multiples of 256");
          data.push_back(0);  // block distance, patched below
          data.push_back(0x20);
          Le(data, static_cast<uint64_t>(dlon), 2);
          Le(data, static_cast<uint64_t>(dlat), 2);
          continue;
        }
        // Takes the first format in which both deltas fit. Deltas of 100 in longitude and 5000 in
        // latitude skip format 0 and take format 1, with 8 and 16 bits.
        uint32_t fmt = 0;
        while (fmt < 7 && !(Fits(dlon, kLonBits[fmt]) && Fits(dlat, kLatBits[fmt]))) ++fmt;
        if (fmt == 7) throw std::invalid_argument("node too far from its block");
        bool const fine = ((p.lat | p.lon) & 0xF0) != 0;
        auto const acc = g.nodeAccesses.find(node);
        std::vector<uint32_t> const none;
        std::vector<uint32_t> const& accesses = acc != g.nodeAccesses.end() ? acc->second : none;
        bool const extension = p.elevation || !accesses.empty() || p.xbyte2 != 0;
        // The low 3 bits hold the format, bit 3 the fine bits, bit 4 a restriction list and bit 7
        // an extension. The parts that follow must match these flags, as their presence is told by
        // nothing else.
        uint32_t const flags = fmt | (fine ? 8u : 0u) | 0x60u | (extension ? 0x80u : 0u) |
                               (nodeRestr[node].empty() ? 0u : 0x10u);
        BitWriter_t w;
        w.Put(flags, 8);
        w.Put(static_cast<uint64_t>(dlon), kLonBits[fmt]);
        w.Put(static_cast<uint64_t>(dlat), kLatBits[fmt]);
        if (fine) {
          w.Put((static_cast<uint32_t>(p.lon) >> 4) & 0xF, 4);
          w.Put((static_cast<uint32_t>(p.lat) >> 4) & 0xF, 4);
        }
        std::vector<Entry_t> const& list = entries[node];
        // A list has at least one entry: a node without links gets one stub (heading 0).
        if (list.empty()) w.Put(0x90, 8), w.Put(0, 8);
        for (uint32_t e = 0; e < list.size(); ++e) {
          Entry_t const& en = list[e];
          Link_t const& k = g.links[en.link];
          // Self-contained entry: last, kind, link index follows (forced on the first entry,
          // where the stored bit would halve the heading width), level.
          // A secondary entry keeps the previous entry's link and heading.
          uint8_t const level = en.continues ? en.level.value_or(k.level) : k.entryLevel.value_or(k.level);
          // A node's only entry, forward and with level 2, starts with 0x80 | 0x40 | 2 = 0xC2.
          uint32_t b0 = (e + 1 == list.size() ? 0x80u : 0u) | (en.forward ? 0x40u : 0u) |
                        (e == 0 || en.continues ? 0u : 0x20u) | (level & 7u);
          w.Put(b0, 8);
          if (!en.continues) {
            w.Put(b.ndx.at(en.link), 8);
            w.Put(en.forward ? k.fromHeading : k.toHeading, 8);
            if (en.forward) w.Put(k.shapeAfter ? 1 : 0, 1);  // first forward entry of its link group
          }
          PutLength(w, (en.continues && en.length != 0 ? en.length : k.length) >> kDistShift);
          uint32_t r;
          if (widths[node][e] == 8) {
            // A far node that several entries refer to is listed once in the block and shared.
            auto it = std::find(b.ext.begin(), b.ext.end(), en.far);
            if (it == b.ext.end()) {
              if (b.ext.size() == 255) throw std::invalid_argument("too many external nodes in a block");
              b.ext.push_back(en.far);
              it = b.ext.end() - 1;
            }
            // The lowest bit set marks an external reference, with the list index above it: index
            // 3 is written as 7.
            r = static_cast<uint32_t>(it - b.ext.begin()) << 1 | 1;
            w.Put(r, 9);
          } else {
            // Relative references count in node units from this node, using the ids of the round
            // before.
            int64_t const delta = int64_t{ids[en.far]} - ids[node];
            uint32_t k0 = widths[node][e];
            while (k0 < 8 && !Fits(delta, k0 + 7)) ++k0;
            // A wider reference can move the nodes behind it, so another round must follow even if
            // the ids happen to match.
            if (k0 != widths[node][e]) {
              widths[node][e] = static_cast<uint8_t>(k0);
              grew = true;
            }
            if (k0 == 8) {
              w.Put(1, 9);  // resolved in the next round
              continue;
            }
            // The 9-bit word holds a clear lowest bit, the width code in 3 bits and the delta's
            // low 5 bits; the rest follows. A delta of 100 needs 8 bits: code 1, word 2 | 4 << 4 =
            // 66, then 3 in 3 bits.
            uint32_t const raw = static_cast<uint32_t>(delta) & ((1u << (k0 + 7)) - 1);
            r = (k0 << 1) | ((raw & 0x1F) << 4);
            w.Put(r, 9);
            w.Put(raw >> 5, k0 + 2);
          }
        }
        if (!nodeRestr[node].empty()) {
          // The node's offsets into the block's restriction section, the last one flagged.
          w.Align();
          uint32_t const len = sectLen[bi];
          // The top bit of an offset marks the last one, so a single byte serves sections below
          // 128 bytes only. A last offset of 8 is written as 0x88.
          uint32_t const width = len < 128 ? 1 : len > 32766 ? 3 : 2;
          for (uint32_t i = 0; i < nodeRestr[node].size(); ++i) {
            uint32_t v = restrOfs[nodeRestr[node][i]];
            if (i + 1 == nodeRestr[node].size()) v |= 1u << (8 * width - 1);
            w.Put(v, 8 * width);
          }
        }
        if (!accesses.empty() && !p.elevation) {
          // The extension: the access count (31 and more: 31 and the rest in a byte), then the
          // indices in the width the number of records calls for, then the second flag byte.
          w.Align();
          std::size_t const count = accesses.size();
          // 40 accesses are written as 31 and then 9, while 31 itself still needs the second byte,
          // with 0.
          w.Put((count < 31 ? count : 31) | (p.xbyte2 != 0 ? 0x80u : 0u), 8);
          if (count >= 31) w.Put(count - 31, 8);
          std::size_t const records = g.accessRecords.size();
          unsigned const width = records > 0xFFFFFF ? 4 : records > 0xFFFF ? 3 : records < 0x100 ? 1 : 2;
          for (uint32_t index : accesses) w.Put(index, 8 * width);
          if (p.xbyte2 != 0) w.Put(p.xbyte2, 8);
        }
        if (accesses.empty() && !p.elevation && p.xbyte2 != 0) {
          w.Align();
          w.Put(0x80, 8);  // xflags: the second flag byte follows
          w.Put(p.xbyte2, 8);
        }
        if (p.elevation) {
          // The node extension is written in one of three forms, and none of them holds both
          // accesses and an elevation.
          if (!accesses.empty()) throw std::invalid_argument("accesses and an elevation on one node");
          if (p.xbyte2 & 1) throw std::invalid_argument("an elevation of kind 2 is not written");
          w.Align();
          // xflags: an offset of kind 0 follows (and the second flag byte), no access indices.
          w.Put(0x20u | (p.xbyte2 != 0 ? 0x80u : 0u), 8);
          if (p.xbyte2 != 0) w.Put(p.xbyte2, 8);
          // Widened to 32 bits first, since the difference of two 16-bit elevations can pass 16
          // bits.
          int32_t const off = int32_t{*p.elevation} - b.elevBase;
          uint32_t const mag = static_cast<uint32_t>(off < 0 ? -off : off);
          uint32_t a = 0;
          // The code a stands for 4a - 1 magnitude bits: 3, 7 or 11. An offset of 100 gets code 2,
          // a sign bit and 7 bits; an offset of 0 is the code alone.
          if (mag != 0) a = mag < 8 ? 1 : mag < 128 ? 2 : 3;
          if (mag > 2047) throw std::invalid_argument("elevation too far from its block base");
          w.Put(a, 2);
          if (a != 0) {
            w.Put(off < 0 ? 1 : 0, 1);
            w.Put(mag, 4 * a - 1);
          }
        }
        data.insert(data.end(), w.bytes().begin(), w.bytes().end());
      }
      // The block header follows its nodes, aligned to the block unit.
      do data.push_back(0);
      while (data.size() % blkUnit);
      // At least one zero byte lies before the header, even when the nodes ended on a block unit.
      uint32_t const hdrAt = static_cast<uint32_t>(data.size());
      newBlk[bi] = hdrAt >> g.blkShift;
      if (!f2) {
        data.push_back(0);
        Le(data, static_cast<uint32_t>(b.lon) >> 8, 3);
        Le(data, (static_cast<uint32_t>(b.lat) >> 8) & 0x7FFFFF, 3);
        data.push_back(static_cast<uint8_t>(b.links.size()));
        data.push_back(0);
        for (uint32_t l : b.links) {
          uint32_t const id = g.links[l].netId;
          if (id >= (1u << 22)) throw std::invalid_argument("first-format link ids have 22 bits");
          Link_t const& k = g.links[l];
          Le(data, id & 0x3FFFFF, 3);
          data.push_back(static_cast<uint8_t>((k.speedCat & 7) | (k.oneWay ? 8 : 0) | (k.level & 7) << 4 | (k.toll ? 0x80 : 0)));
          data.push_back(0);
        }
        for (uint32_t node : b.nodes) {
          uint32_t const off = newIds[node] << g.nodeShift;
          // Counted in block units less one: with 64-byte units, a node at offset 10 and a header
          // at 192 give 3 - 0 - 1 = 2. It is patched in here because the header's place is known
          // only once the block's nodes are written.
          uint32_t const delta = (hdrAt >> g.blkShift) - (off >> g.blkShift) - 1;
          if (delta > 255) throw std::invalid_argument("block too long for the first format");
          data[off] = static_cast<uint8_t>(delta);
        }
        continue;
      }
      // The number of bytes in the section's length field; 0 says that the block has no section.
      uint32_t const sectWidth = sectLen[bi] == 0 ? 0 : sectLen[bi] < 256 ? 1 : sectLen[bi] < 65536 ? 2 : 3;
      // The block's tables of vehicle modifiers and activity markers: one entry for each
      // of its links that has values.
      auto table = [&](std::map<uint32_t, std::vector<uint32_t>> const& values, uint16_t kinds, uint8_t bits,
                       std::map<uint32_t, uint32_t>* number, Bytes* out) {
        // Values are looked up by net id and packed in link order without padding between entries.
        // Entries are numbered from 1, so that 0 in a link record can mean none.
        BitWriter_t tw;
        for (uint32_t l : b.links) {
          auto const it = values.find(g.links[l].netId);
          if (it == values.end()) continue;
          if (it->second.size() != static_cast<size_t>(__builtin_popcount(kinds))) throw std::invalid_argument("one value per kind");
          (*number)[l] = static_cast<uint32_t>(number->size() + 1);
          for (uint32_t v : it->second) tw.Put(v, bits);
        }
        *out = tw.bytes();
        if (number->size() > 255) throw std::invalid_argument("too many modifier entries in a block");
      };
      std::map<uint32_t, uint32_t> modNo, actNo;
      Bytes modTable, actTable;
      table(g.vehMods, g.vehModKinds, g.vehModBits, &modNo, &modTable);
      table(g.actMarks, g.actKinds, g.actBits, &actNo, &actTable);
      // The number of bits needed for a value: 5 gives 3 and 0 gives 0. An empty table thus takes
      // no bits in the link records.
      auto sig = [](size_t v) { uint32_t n = 0; while (v >> n) ++n; return n; };
      uint32_t const modBits = sig(modNo.size()), actNdxBits = sig(actNo.size());
      Bytes const& blkRecs = blockRestr[bi];
      uint32_t const blkRecWidth = blkRecs.empty() ? 0 : blkRecs.size() < 256 ? 1 : blkRecs.size() < 65536 ? 2 : 3;
      bool const extByte = !actNo.empty() || g.trailingFlags;
      bool const prioBits = std::any_of(b.links.begin(), b.links.end(), [&](uint32_t l) { return g.links[l].priority; });
      bool const extended = b.elevation || !modNo.empty() || extByte || blkRecWidth != 0 || prioBits;
      // The width of the back distance in a relative link record; what is left of the 32 id bits
      // holds the net id.
      uint32_t const backBits = g.relativeIds ? 15 : 0;
      // The block's access masks, numbered from 1 in the order of its links.
      std::vector<uint16_t> masks;
      for (uint32_t l : b.links)
        if (g.links[l].access != 0 && std::find(masks.begin(), masks.end(), g.links[l].access) == masks.end())
          masks.push_back(g.links[l].access);
      if (masks.size() > 255) throw std::invalid_argument("more than 255 access masks in a block");
      // Sized for the mask count itself, as the numbers run from 0 for no mask up to that count.
      uint32_t const accessBits = masks.empty() ? 0 : sig(masks.size());
      bool const splitBits = std::any_of(b.links.begin(), b.links.end(), [&](uint32_t l) { return g.links[l].splitInfo; });
      uint16_t const hdrFlags = static_cast<uint16_t>((24u << 2) | backBits << 7 | sectWidth | (extended ? 0x8000u : 0u) |
                                                      (masks.empty() ? 0u : 0x800u) | (splitBits ? 0x1000u : 0u));
      Le(data, hdrFlags, 2);
      Le(data, static_cast<uint32_t>(b.lon), 4);
      Le(data, static_cast<uint32_t>(b.lat), 4);
      Le(data, 0, 4);   // base link id
      // Six bits are two 3-bit categories. They appear in the link records of all blocks as soon
      // as the graph has any rush-hour entry.
      uint32_t const rushBits = g.rushHour.empty() ? 0 : 6;
      // Link record bits: head, 32-bit link id, access number, rush hour, entry numbers.
      Le(data, 44 + accessBits + rushBits + (splitBits ? 1 : 0) + (prioBits ? 1 : 0) + modBits + actNdxBits, 2);
      data.push_back(static_cast<uint8_t>(b.links.size()));
      data.push_back(static_cast<uint8_t>(b.ext.size()));
      std::vector<std::pair<uint8_t, uint8_t>> types;  // type, first index
      // The links are sorted by type, so each change of type starts a new run, and its first index
      // is what the table keeps.
      for (uint32_t i = 0; i < b.links.size(); ++i)
        if (types.empty() || types.back().first != g.links[b.links[i]].type)
          types.emplace_back(g.links[b.links[i]].type, static_cast<uint8_t>(i));
      data.push_back(static_cast<uint8_t>(types.size()));
      if (!masks.empty()) data.push_back(static_cast<uint8_t>(masks.size()));
      // The fields of a link record must come in a fixed order and add up to the bit count
      // announced above: 2 access bits and 6 rush-hour bits on top of the basic 44 make 52.
      BitWriter_t lw;
      for (uint32_t l : b.links) {
        Link_t const& k = g.links[l];
        uint32_t const head = (k.speedCat & 7u) | (k.oneWay ? 8u : 0u) | (k.level & 7u) << 4 | (k.toll ? 0x80u : 0u) |
                              (k.geoFlags & 7u) << 9;
        // The back distance reaches from this header to a node of the same block, so a link that
        // starts elsewhere gets the plain record.
        bool const starts = blockOf[k.from] == bi;
        if (g.relativeIds && starts) {
          // Block-relative id and the start node's distance back from this header.
          uint64_t const back = hdrAt - (uint64_t{newIds[k.from]} << g.nodeShift);
          if (k.netId >= (1u << 17) || back >= (1u << backBits)) throw std::invalid_argument("link too far for a relative record");
          // Bit 8 of the head marks the relative form. Its 12 + 17 + 15 bits equal the 12 + 32 of
          // the plain form, so all records keep one length.
          lw.Put(head | 0x100u, 12);
          lw.Put(k.netId, 32 - backBits);
          lw.Put(back, backBits);
        } else {
          lw.Put(head, 12);
          lw.Put(k.netId, 32);
        }
        if (accessBits) {
          auto const at = std::find(masks.begin(), masks.end(), k.access);
          lw.Put(k.access == 0 ? 0u : static_cast<uint32_t>(at - masks.begin()) + 1u, accessBits);
        }
        if (rushBits) {
          auto const it = g.rushHour.find(k.netId);
          uint32_t const cats = it == g.rushHour.end() ? 0u : (it->second.first & 7u) | (it->second.second & 7u) << 3;
          lw.Put(cats, rushBits);
        }
        if (splitBits) lw.Put(k.splitInfo ? 1u : 0u, 1);
        if (prioBits) lw.Put(k.priority ? 1u : 0u, 1);
        if (modBits) lw.Put(modNo.count(l) ? modNo.at(l) : 0, modBits);
        if (actNdxBits) lw.Put(actNo.count(l) ? actNo.at(l) : 0, actNdxBits);
      }
      data.insert(data.end(), lw.bytes().begin(), lw.bytes().end());
      // These ids are from the round before, which is correct in the last round because the ids no
      // longer change there.
      for (uint32_t far : b.ext) Le(data, ids[far], 3);
      // Type in the low 6 bits, first link index in the high byte.
      for (auto const& t : types) Le(data, (t.first & 0x3Fu) | uint32_t{t.second} << 8, 2);
      for (uint16_t m : masks) Le(data, m, 2);
      if (sectWidth != 0) {
        Le(data, sectLen[bi], sectWidth);
        // Records: header, node references (this block: back distance from the header with
        // bit 15), link indices, modifiers.
        uint64_t const blkAt = uint64_t{blkIds[bi]} << g.blkShift;
        // Same order and same bytes as in the size sums above, so the offsets already written into
        // the nodes hit their records.
        for (uint32_t r : b.restrictions) {
          Restriction_t const& x = g.restrictions[r];
          data.insert(data.end(), restrHead[r].begin(), restrHead[r].end());
          for (uint32_t node : x.nodes) {
            uint64_t const off = uint64_t{ids[node]} << g.nodeShift;
            // In early rounds the block id can still lie before its nodes; 0 stands in until the
            // ids settle.
            uint64_t const back = blkAt >= off ? blkAt - off : 0;
            if (back > 0x7FFF) throw std::invalid_argument("restriction node too far before its block header");
            Le(data, 0x8000u | back, 2);
          }
          for (uint32_t l : x.links) data.push_back(b.ndx.at(l));
          data.insert(data.end(), restrTail[r].begin(), restrTail[r].end());
        }
      }
      if (splitBits) data.push_back(0x80);  // optional-bit mask: the split-list bit only
      if (extended) {
        // Preferred section: the section chain, and the second optional-bit mask when the
        // block's links carry priority bits (its bit 2 alone).
        data.push_back(prioBits ? 0xC0 : 0x80);
        if (prioBits) data.push_back(0x04);
        // Section flags: vehicle modifiers, an elevation base of kind 0, the extension
        // bytes that announce activity markers.
        data.push_back(static_cast<uint8_t>((modNo.empty() ? 0 : 0x20) | (b.elevation ? 0x04 : 0) | (extByte ? 0x80 : 0) |
                                            blkRecWidth));
        // The optional parts follow one another without gaps, in the order block-level records,
        // modifiers, elevation base, extension bytes and activity markers. A part's flag bit must
        // be set exactly when its bytes are written.
        if (blkRecWidth != 0) {
          Le(data, blkRecs.size(), blkRecWidth);
          data.insert(data.end(), blkRecs.begin(), blkRecs.end());
        }
        if (!modNo.empty()) {
          data.push_back(static_cast<uint8_t>(modNo.size()));
          data.push_back(g.vehModBits);
          Le(data, g.vehModKinds, 2);
          data.insert(data.end(), modTable.begin(), modTable.end());
        }
        if (b.elevation) Le(data, static_cast<uint16_t>(b.elevBase), 2);
        if (extByte) {
          data.push_back(0x01);  // one extension byte: activity markers follow, trailing flags
          data.push_back(static_cast<uint8_t>((actNo.empty() ? 0 : 1) | (g.trailingFlags ? 2 : 0)));
        }
        if (!actNo.empty()) {
          data.push_back(static_cast<uint8_t>(actNo.size()));
          data.push_back(g.actBits);
          Le(data, g.actKinds, 2);
          data.insert(data.end(), actTable.begin(), actTable.end());
        }
      }
    }
    // This round's references were written with the old ids, so the data is valid only if the new
    // ids equal them and no width grew.
    bool const same = newIds == ids && newBlk == blkIds;
    ids = newIds;
    blkIds = newBlk;
    if (same && !grew) break;
  }
  // Header, extended header, node data, block location table.
  Bytes out;
  Le(out, hdrLen, 2);
  for (char c : std::string("TALVEX NOD")) out.push_back(static_cast<uint8_t>(c));
  Le(out, 1, 2);
  // Both headers are zeroed to full size here, so the fields below can be set in any order and
  // unset ones read as 0.
  out.resize(hdrLen + extLen, 0);
  // Restrictions over three or more nodes are path restrictions: the header says so (flags
  // bit 1), which is what makes the route search check them where its two fronts meet.
  bool const pathRestrictions = std::any_of(g.restrictions.begin(), g.restrictions.end(),
                                            [](Restriction_t const& r) { return r.nodes.size() >= 3; });
  // The model's own flags are added to the derived ones and cannot clear them.
  uint32_t const nodFlags = (anyElevation ? (1u << 25) : 0u) | (g.rushHour.empty() ? 0u : (1u << 14)) |
                            (pathRestrictions ? (1u << 1) : 0u) | g.nodFlags;
  PutAt(out, 29, nodFlags, 4);
  out[33] = g.blkShift;
  out[34] = g.nodeShift;
  PutAt(out, 47, extLen, 2);
  uint32_t const dataLen = static_cast<uint32_t>(data.size());
  uint32_t const width = g.blkTblWidth;
  if (f2) {
    PutAt(out, 103, dataStart, 4);
    PutAt(out, 107, dataLen, 4);
    PutAt(out, 111, 2, 2);
    // The block table stands directly behind the node data, so nothing may be appended between the
    // two.
    PutAt(out, 113, dataStart + dataLen, 4);
    PutAt(out, 117, width * blocks.size(), 4);
    PutAt(out, 121, width, 2);
    PutAt(out, 123, width - 1, 4);
  } else {
    PutAt(out, 21, dataStart, 4);
    PutAt(out, 25, dataLen, 4);
    PutAt(out, 35, 5, 2);
  }
  PutAt(out, hdrLen + 26, g.accessMask, 2);
  if (!g.actMarks.empty() || !g.vehMods.empty()) PutAt(out, hdrLen + 34, 2, 4);  // activity data present
  out.insert(out.end(), data.begin(), data.end());
  if (f2) {
    for (uint32_t id : blkIds) {
      // The check leaves out width 4, for which the shift by 32 would be undefined.
      if (width < 4 && id >= (1u << (8 * width))) throw std::invalid_argument("block id too wide for the table");
      Le(out, id, width);
    }
  }
  // The transit access section.
  if (!g.accessRecords.empty()) {
    uint32_t const at = base + static_cast<uint32_t>(out.size());
    // The layout word gives the two variable widths: 0 to 3 bytes for the first, 1 to 4 for the
    // second. Layout 5 means 1 and 2 bytes, so a record has 5 + 1 + 2 + 6 = 14 bytes.
    unsigned const offW = g.accessLayout & 3u, alongW = ((g.accessLayout >> 2) & 3u) + 1;
    uint32_t const own = 1 + 3 + 1 + offW + alongW + 6;
    // A record size set in the model overrides the computed one; records are padded with zeros, or
    // cut, to that size.
    uint32_t const size = g.accessRecordSize != 0 ? g.accessRecordSize : own;
    for (AccessRecord_t const& r : g.accessRecords) {
      Bytes rec;
      rec.push_back(r.flags);
      Le(rec, ids[r.node], 3);
      rec.push_back(r.link);
      Le(rec, r.offRoad, offW);
      Le(rec, r.along, alongW);
      Le(rec, static_cast<uint32_t>(r.lat) >> 8, 3);
      Le(rec, static_cast<uint32_t>(r.lon) >> 8, 3);
      rec.resize(size, 0);
      out.insert(out.end(), rec.begin(), rec.end());
    }
    PutAt(out, hdrLen + 0, at, 4);
    PutAt(out, hdrLen + 4, size * g.accessRecords.size(), 4);
    PutAt(out, hdrLen + 8, size, 2);
    PutAt(out, hdrLen + 10, g.accessLayout, 4);
  }
  // Graph-file-level records behind everything else.
  if (!g.fileRestrictions.empty()) {
    // Taken from the current size, so the offset is right with or without an access section before
    // it.
    uint32_t const at = base + static_cast<uint32_t>(out.size());
    for (HighRestriction_t const& x : g.fileRestrictions) {
      Bytes const rec = EncodeHighRestriction(x);
      out.insert(out.end(), rec.begin(), rec.end());
    }
    PutAt(out, hdrLen + 14, at, 4);
    PutAt(out, hdrLen + 18, base + out.size() - at, 4);
  }
  Written_t written;
  written.nod = std::move(out);
  written.nodeIds = ids;
  written.blockOf = blockOf;
  // Repeats the block header's id for each node, so a caller can look it up by model node.
  for (uint32_t i = 0; i < n; ++i) written.blockIds.push_back(blkIds[blockOf[i]]);
  return written;
}

namespace road_graph {

// Adds one link with random attributes. Net ids 7, 10, 13 and so on follow the link count and stay
// unique. The generator is drawn in a fixed order, so moving a draw changes the graph of every
// seed.
void AddLink(Graph_t& g, uint32_t a, uint32_t b, std::mt19937& rng) {
  Link_t k;
  k.from = a;
  k.to = b;
  k.netId = static_cast<uint32_t>(g.links.size()) * 3 + 7;
  k.type = static_cast<uint8_t>(1 + rng() % 12);
  k.level = static_cast<uint8_t>(rng() % 5);
  k.speedCat = static_cast<uint8_t>(rng() % 8);
  k.oneWay = rng() % 4 == 0;
  k.fromHeading = ModelHeading(g.nodes[a], g.nodes[b]);
  k.toHeading = ModelHeading(g.nodes[b], g.nodes[a]);
  // The road is a little longer than the straight line, rounded up to the length unit.
  uint32_t const straight = ModelLength(g.nodes[a], g.nodes[b]);
  // Adds nothing, one eighth or two eighths: a straight 1000 can become 1250, which the next line
  // rounds up to 1280.
  uint32_t const length = straight + straight / 8 * (rng() % 3);
  k.length = (length + 255) / 256 * 256;
  g.links.push_back(k);
}

}  // namespace road_graph

// Nodes are stored row by row, and the same size and seed give the same graph. The offsets stay
// below the cell spacing and are multiples of 16, as BuildNod requires.
Graph_t GridGraph(uint32_t w, uint32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  Graph_t g;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      Node_t p;
      p.lat = static_cast<int32_t>(0x10000000 + y * 0x4000 + (rng() % 64) * 16);
      p.lon = static_cast<int32_t>(0x08000000 + x * 0x4000 + (rng() % 64) * 16);
      if (rng() % 3 != 0) p.elevation = static_cast<int16_t>(200 + rng() % 400);
      g.nodes.push_back(p);
    }
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t const i = y * w + x;
      if (x + 1 < w) road_graph::AddLink(g, i, i + 1, rng);
      if (y + 1 < h) road_graph::AddLink(g, i, i + w, rng);
    }
  // A restriction at every fifth node along its row's link to the east: one-way rules,
  // some with a morning window, and extended-type records.
  for (uint32_t l = 0; l < g.links.size(); ++l) {
    Link_t const& k = g.links[l];
    // In a grid wider than one node, ends numbered one apart are neighbours in a row, which leaves
    // out the links between rows.
    if (k.to != k.from + 1 || k.from % 5 != 0) continue;
    Restriction_t r;
    r.type = k.from % 2 ? 28 : 3;
    r.subtype = r.type == 3 ? 1 : 0;
    r.nodes = {k.from, k.to};
    r.links = {l};
    if (k.from % 3 == 0) {
      DateTimeMod_t m;
      m.window = DateTimeMod_t::kTimes;
      // Counted in minutes, the window runs from 7:00 to 9:00.
      m.startMin = 420;
      m.endMin = 540;
      r.mods.push_back(m);
    }
    g.restrictions.push_back(r);
  }
  // One row per block puts both nodes of each row link into the same block, which the restrictions
  // above need.
  g.nodesPerBlock = w;
  return g;
}

Graph_t RandomPlanarGraph(uint32_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  Graph_t g;
  // Jittered cells keep nodes apart; links join each node to its right and lower
  // neighbours and, alternately, one diagonal, which never cross one another.
  uint32_t const side = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  std::vector<int32_t> cell(side * side, -1);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t const x = i % side, y = i / side;
    Node_t p;
    // The offset stays below 0x6000 in a cell of 0x8000, which leaves a gap of more than 0x2000
    // between neighbouring cells. The sum is unsigned and wraps; the cast restores the negative
    // latitude.
    p.lat = static_cast<int32_t>(-0x02000000 + y * 0x8000 + (rng() % 0x600) * 16);
    p.lon = static_cast<int32_t>(0x20000000 + x * 0x8000 + (rng() % 0x600) * 16);
    if (rng() % 2) p.elevation = static_cast<int16_t>(-100 + static_cast<int>(rng() % 1500));
    cell[y * side + x] = static_cast<int32_t>(i);
    g.nodes.push_back(p);
  }
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      int32_t const a = cell[y * side + x];
      if (a < 0) continue;
      auto at = [&](uint32_t cx, uint32_t cy) { return cx < side && cy < side ? cell[cy * side + cx] : -1; };
      int32_t const right = at(x + 1, y), down = at(x, y + 1), diag = at(x + 1, y + 1);
      // Right and lower links are left out one time in five, so a node can end up with no links at
      // all; BuildNod then writes a stub entry. The generator is drawn only where a neighbour
      // exists.
      if (right >= 0 && rng() % 5 != 0) road_graph::AddLink(g, static_cast<uint32_t>(a), static_cast<uint32_t>(right), rng);
      if (down >= 0 && rng() % 5 != 0) road_graph::AddLink(g, static_cast<uint32_t>(down), static_cast<uint32_t>(a), rng);
      if (diag >= 0 && (x + y) % 2 == 0 && rng() % 2) road_graph::AddLink(g, static_cast<uint32_t>(a), static_cast<uint32_t>(diag), rng);
    }
  g.nodesPerBlock = 24;
  return g;
}

// A plain grid without elevations or restrictions, whose lengths vary at random. On average one
// link in one_way_in is one-way; 0 makes all links two-way and 1 makes all one-way.
Graph_t WeightedGridGraph(uint32_t w, uint32_t h, uint32_t seed, uint32_t one_way_in, uint32_t nodes_per_block) {
  std::mt19937 rng(seed);
  Graph_t g;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      Node_t p;
      p.lat = static_cast<int32_t>(0x10000000 + y * 0x4000 + (rng() % 32) * 16);
      p.lon = static_cast<int32_t>(0x08000000 + x * 0x4000 + (rng() % 32) * 16);
      g.nodes.push_back(p);
    }
  auto link = [&](uint32_t from, uint32_t to, uint8_t heading) {
    Link_t k;
    k.from = from;
    k.to = to;
    k.netId = 10 + 3 * static_cast<uint32_t>(g.links.size());
    k.speedCat = 4;
    k.oneWay = one_way_in != 0 && rng() % one_way_in == 0;
    k.fromHeading = heading;
    // The opposite direction is half a turn away: east 64 gives west 192.
    k.toHeading = static_cast<uint8_t>(heading + 128);
    // Rounding down and adding 1 to 8 units makes the length a multiple of 256 that exceeds the
    // straight line: 1000 gives 1024 to 2816.
    k.length = ModelLength(g.nodes[from], g.nodes[to]) / 256 * 256 + 256 * (1 + rng() % 8);
    g.links.push_back(k);
  };
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t const i = y * w + x;
      if (x + 1 < w) link(i, i + 1, 64);
      if (y + 1 < h) link(i, i + w, 0);
    }
  g.nodesPerBlock = nodes_per_block;
  return g;
}

// A grid whose rows consist of two-link roads sharing one net id, with a continuation that reaches
// the second link's end from the road's start. Nodes are not jittered; the seed affects the link
// lengths alone.
Graph_t ExpressGridGraph(uint32_t w, uint32_t h, uint32_t seed, uint32_t nodes_per_block) {
  std::mt19937 rng(seed);
  Graph_t g;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      g.nodes.push_back({static_cast<int32_t>(0x10000000 + y * 0x4000), static_cast<int32_t>(0x08000000 + x * 0x4000), {}});
  auto join = [&](uint32_t from, uint32_t to, uint32_t net, uint8_t level) {
    Link_t k;
    k.from = from;
    k.to = to;
    k.netId = net;
    k.speedCat = 4;
    k.level = level;
    k.fromHeading = ModelHeading(g.nodes[from], g.nodes[to]);
    k.toHeading = ModelHeading(g.nodes[to], g.nodes[from]);
    k.length = (ModelLength(g.nodes[from], g.nodes[to]) / 256 + 1 + rng() % 4) * 256;
    g.links.push_back(k);
    return static_cast<uint32_t>(g.links.size() - 1);
  };
  uint32_t net = 10;
  // Steps by two because each pass covers two links. With 4 columns the last road in a row has
  // just one link and no continuation.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x + 1 < w; x += 2) {
      uint32_t const i = y * w + x;
      uint32_t const first = join(i, i + 1, net, 1);
      // The entries at the nodes carry level 0 while the link record keeps level 1.
      g.links[first].entryLevel = 0;
      if (x + 2 < w) {
        uint32_t const second = join(i + 1, i + 2, net, 1);
        g.links[second].entryLevel = 0;
        // Listed at the road's first node, over its first link, with the far end two nodes on. The
        // stored length is that of the second link alone, and level 1 sets the entry apart from
        // the ordinary ones.
        g.continuations.push_back({i, first, i + 2, g.links[second].length, 1});
      }
      net += 3;
    }
  for (uint32_t y = 0; y + 1 < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // Column links get a net id of their own each; even columns, where the row roads begin and
      // end, have level 1 and odd ones level 0.
      join(y * w + x, (y + 1) * w + x, net, x % 2 == 0 ? 1 : 0);
      net += 3;
    }
  g.nodesPerBlock = nodes_per_block;
  return g;
}

}  // namespace tlx::mapbuild::road
