/*
 * Turns File_t descriptions into junction-view bytes and supplies sample descriptions for tests.
 * BuildJcv works from the inside out: resources come first because path records store their unit
 * indices, path lists next because link records store their offsets, then map records, and the
 * header once the section sizes are known. PathRecord relies on the Layout_t that BuildJcv fills
 * before the first path. LevelField repeats the level layout, so the levels must be in the File_t
 * before an image asks for its level value.
 */
#include "TLX_JunctionViewFile.h"

#include <cstring>

#include "TLX_BitWriter.h"

namespace tlx::mapbuild {

Bytes BuildJunctionViewFile(std::size_t size) {
  Bytes bytes(size);
  // Without the i / 4096 term the pattern would repeat in 256-byte steps and look the same in each
  // page; with it byte 0 is 0 and byte 4096 is 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 4096) & 0xFF);
  return bytes;
}

Bytes SampleJunctionViewFile() { return BuildJunctionViewFile(13 * 4096 + 100); }

namespace jcv {
namespace tlx_junction_view_file {

// Gives 0 for 0 and 3 for 5, so a caller that needs at least one bit has to replace the zero
// itself, as BuildJcv does for the path-list offsets.
uint32_t BitLength(uint32_t v) {
  uint32_t n = 0;
  while (v != 0) ++n, v >>= 1;
  return n;
}

uint32_t OffsetWidth(uint64_t v) { return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFF ? 3 : 4; }

// Little-endian. The buffer grows when needed and gaps are zero-filled, so the same call patches a
// header field or appends at size().
void Put(Bytes& b, std::size_t at, uint64_t v, uint32_t n) {
  if (b.size() < at + n) b.resize(at + n);
  for (uint32_t i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutBytes(BitWriter_t& w, Bytes const& b) {
  for (uint8_t c : b) w.Put(c, 8);
}

// A block: its variable-size byte length, then its bits padded to whole bytes.
void PutBlock(BitWriter_t& w, BitWriter_t const& block) {
  PutBytes(w, VarSize(static_cast<uint32_t>(block.bytes.size())));
  uint64_t const n = block.bytes.size() * 8;
  // Copied bit by bit, lowest bit first, because w can stand in the middle of a byte, as it does
  // in PathRecord after the single direction bit.
  for (uint64_t i = 0; i < n; ++i) w.Put((block.bytes[i / 8] >> (i % 8)) & 1, 1);
}

// What path records need from the resource and dimension tables; it must be complete before
// PathRecord runs.
struct Layout_t {
  uint32_t resBits = 1;
  uint32_t dimBits = 0;
  std::vector<uint32_t> resIndex;
};

BitWriter_t PathRecord(Path_t const& p, uint8_t hdrBytes, bool last, Layout_t const& lay) {
  BitWriter_t body;
  // Two steps in a last record with level width 4 give 0x08 | 0x80 | 0x400 = 0x488. Bits 8 to 14
  // have room only when the header has at least two bytes, and stepCnt and lvlWid keep just their
  // low five bits.
  uint32_t d = (p.position ? 1u : 0u) | (p.lastByLink ? 2u : 0u) | uint32_t{p.stepCnt & 0x1Fu} << 2 |
               (last ? 0x80u : 0u) | uint32_t{p.lvlWid & 0x1Fu} << 8 | (p.attributes ? 1u << 13 : 0u) |
               (p.headerBit14 ? 1u << 14 : 0u);
  body.Put(d, 8 * hdrBytes);
  body.Put(p.startNode, 24);
  body.Put(p.dir, 1);
  if (p.position) {
    body.Put(p.position->first, 28);
    body.Put(p.position->second, 28);
  }
  // stepCnt, not the size of steps, decides whether the block is written, so the two have to be
  // set together.
  if (p.stepCnt > 0) {
    BitWriter_t steps;
    for (Bits_t const& s : p.steps) steps.Put(s.value, s.bits);
    PutBlock(body, steps);
  }
  BitWriter_t images;
  for (Image_t const& im : p.images) {
    // A resource number becomes the unit index where that resource starts; a number beyond the
    // table is written unchanged instead of reading past resIndex.
    images.Put(im.res < lay.resIndex.size() ? lay.resIndex[im.res] : im.res, lay.resBits);
    // Mode 0 sets bit 0 and other modes leave it clear. Language 2 in mode 1 on a last image gives
    // 2 << 1 | 0x80 = 0x84.
    images.Put((im.mode == 0 ? 1u : 0u) | uint32_t{im.lang & 0x3Fu} << 1 | (im.last ? 0x80u : 0u), 8);
    images.Put(im.level, p.lvlWid);
  }
  PutBlock(body, images);
  if (p.attributes) {
    BitWriter_t attrs;
    attrs.Put(uint32_t{p.attrBits} | (p.attrHasDim ? 1u << 8 : 0u) | uint32_t{p.variantBits & 3u} << 9, 16);
    for (Image_t const& im : p.images) {
      if (p.attrHasDim) attrs.Put(im.dim, lay.dimBits);
      attrs.Put(im.variant, p.variantBits);
      // attrBits covers the variant and its padding, with the dimension index on top: path q of
      // SampleFile gets 1 dimension bit, 1 variant bit and 2 zero bits per image.
      if (p.attrBits > p.variantBits) attrs.Put(0, p.attrBits - p.variantBits);
    }
    PutBlock(body, attrs);
  }
  BitWriter_t rec;
  // The outer block puts the length in front and fills whole bytes, so BuildJcv can append the
  // record directly to the path section.
  PutBlock(rec, body);
  return rec;
}

// Offsets are in bytes from the start of the level section. Pass null when only the offsets are
// wanted.
std::vector<uint32_t> LevelOffsets(File_t const& f, Bytes* section) {
  std::vector<uint32_t> offsets;
  Bytes out;
  for (Level_t const& lv : f.levels) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    BitWriter_t h;
    h.Put(lv.header, f.lvlL);
    // The field holds the count minus one, so 5 bits reach 32 entries; the test for empty keeps
    // size() - 1 from wrapping.
    h.Put(lv.entries.empty() ? 0 : static_cast<uint32_t>(lv.entries.size() - 1), f.lvlCntBits);
    Bytes hdr = h.bytes;
    hdr.resize(f.lvlHdrBytes);
    out.insert(out.end(), hdr.begin(), hdr.end());
    for (auto const& e : lv.entries) {
      BitWriter_t w;
      w.Put(e[0], f.lvlA);
      w.Put(e[1], f.lvlB);
      w.Put(e[2], 1);
      Bytes b = w.bytes;
      // Entries have a fixed size: 8 + 8 + 1 bits fill 3 bytes with the default format. A smaller
      // lvlEntryBytes would cut bits off.
      b.resize(f.lvlEntryBytes);
      out.insert(out.end(), b.begin(), b.end());
    }
  }
  if (section != nullptr) *section = out;
  return offsets;
}

}  // namespace tlx_junction_view_file

// The width follows from the largest index: 5 adjacencies take 3 bits, 2 take 1, and a node with a
// single adjacency takes none because there is nothing to choose.
Bits_t StepIndex(uint32_t ndx, uint32_t count) {
  return {ndx, count > 1 ? tlx_junction_view_file::BitLength(count - 1) : 0};
}

Bits_t StepLink(uint32_t ndx, bool forward) { return {(ndx & 0xFF) | (forward ? 0x100u : 0u), 9}; }

// The lowest set bit of the first byte tells the length: bit 0 for one byte, bit 1 for two, bit 2
// for three, none of them for four. 300 becomes B2 04. Four bytes carry 29 bits, so larger values
// lose their top bits.
Bytes VarSize(uint32_t v) {
  if (v < 0x80) return {static_cast<uint8_t>(v << 1 | 1)};
  if (v < 0x4000) return {static_cast<uint8_t>((v & 0x3F) << 2 | 2), static_cast<uint8_t>(v >> 6)};
  if (v < 0x200000) {
    return {static_cast<uint8_t>((v & 0x1F) << 3 | 4), static_cast<uint8_t>(v >> 5), static_cast<uint8_t>(v >> 13)};
  }
  return {static_cast<uint8_t>((v & 0x1F) << 3), static_cast<uint8_t>(v >> 5), static_cast<uint8_t>(v >> 13),
          static_cast<uint8_t>(v >> 21)};
}

// The added 1 means that 0 never points at a record. Changing an earlier level or the level format
// moves the result; appending levels does not. An index past the end throws.
uint32_t LevelField(File_t const& file, std::size_t i) {
  return tlx_junction_view_file::LevelOffsets(file, nullptr).at(i) + 1;
}

Bytes BuildJcv(File_t const& f) {
  namespace tj = tlx_junction_view_file;
  tj::Layout_t lay;
  // Resources: each at a multiple of 2^shift from the base, its length field, its masked bytes.
  Bytes res;
  // With resShift 2 the unit is 4 bytes, so a resource that follows 5 bytes starts at byte 8 and
  // has index 2.
  uint32_t const unit = 1u << f.resShift;
  for (Bytes const& r : f.resources) {
    while (res.size() % unit) res.push_back(0);
    lay.resIndex.push_back(static_cast<uint32_t>(res.size() / unit));
    Bytes const len = VarSize(static_cast<uint32_t>(r.size()));
    res.insert(res.end(), len.begin(), len.end());
    for (uint8_t c : r) res.push_back(static_cast<uint8_t>(c ^ f.resMask));
  }
  while (res.size() % unit) res.push_back(0);
  // Counts units, not resources, so resBits is wide enough for the highest start index.
  uint32_t const resCnt = static_cast<uint32_t>(res.size() / unit);
  lay.resBits = resCnt != 0 ? tj::BitLength(resCnt) : 1;
  lay.dimBits = f.dims.empty() ? 0 : tj::BitLength(static_cast<uint32_t>(f.dims.size() - 1));
  // Path lists, map by map.
  Bytes paths;
  std::vector<uint32_t> pathStart;
  std::vector<std::vector<uint32_t>> listOfs(f.maps.size());
  for (std::size_t m = 0; m < f.maps.size(); ++m) {
    pathStart.push_back(static_cast<uint32_t>(paths.size()));
    for (Link_t const& l : f.maps[m].links) {
      listOfs[m].push_back(static_cast<uint32_t>(paths.size() - pathStart[m]));
      // Bit 0 says kind1 is present, bits 1-2 hold the path header bytes minus one, bit 3 says
      // kind2 is present. Both kinds with 2-byte headers give 0x0B.
      uint8_t const h = (l.kind1.empty() ? 0 : 1) | (f.pathHdrBytes - 1) << 1 | (l.kind2.empty() ? 0 : 8);
      paths.push_back(h);
      for (auto const* kind : {&l.kind1, &l.kind2}) {
        for (std::size_t i = 0; i < kind->size(); ++i) {
          // The last flag is set per kind, so a link with both kinds has two closing records.
          BitWriter_t const rec = tj::PathRecord((*kind)[i], f.pathHdrBytes, i + 1 == kind->size(), lay);
          paths.insert(paths.end(), rec.bytes.begin(), rec.bytes.end());
        }
      }
    }
  }
  // A map's path-list offsets take the bit length of its part of the path section.
  auto const ofsBitsOf = [&](std::size_t m) {
    // Needs pathStart and paths to be complete, since the part of the last map ends at the end of
    // the section.
    uint32_t const end = m + 1 < f.maps.size() ? pathStart[m + 1] : static_cast<uint32_t>(paths.size());
    uint32_t const bits = tj::BitLength(end - pathStart[m]);
    return bits != 0 ? bits : 1u;
  };
  // Link records.
  BitWriter_t links;
  std::vector<uint32_t> lnkStart;
  for (std::size_t m = 0; m < f.maps.size(); ++m) {
    // Link records are packed without alignment, so a map's start is a bit offset, and lnkW below
    // is sized for bits too.
    lnkStart.push_back(static_cast<uint32_t>(links.bits));
    uint32_t const ofsBits = ofsBitsOf(m);
    for (std::size_t i = 0; i < f.maps[m].links.size(); ++i) {
      links.Put(f.maps[m].links[i].link - f.maps[m].lnkBase, f.maps[m].lnkBits);
      links.Put(listOfs[m][i], ofsBits);
    }
  }
  Bytes levels;
  tj::LevelOffsets(f, &levels);
  // Map records.
  uint32_t const lnkW = tj::OffsetWidth(uint64_t{links.bytes.size()} * 8);
  uint32_t const pathW = tj::OffsetWidth(paths.size());
  // Has to match the Put calls below: 4 + 3 + 1 + 2 + 1 + 1 = 12 bytes when the variable fields
  // take one byte each.
  uint32_t const recSize = 4 + 3 + f.lnkWidBytes + 2 + lnkW + pathW;
  Bytes maps;
  for (std::size_t m = 0; m < f.maps.size(); ++m) {
    Map_t const& mp = f.maps[m];
    uint32_t const ofsBits = ofsBitsOf(m);
    std::size_t const at = maps.size();
    tj::Put(maps, at, mp.mapId, 4);
    tj::Put(maps, at + 4, mp.lnkBase, 3);
    // Stored less 9, so 16 is written as 7; lnkBits below 9 would wrap.
    tj::Put(maps, at + 7, mp.lnkBits - 9u, f.lnkWidBytes);
    tj::Put(maps, at + 7 + f.lnkWidBytes, mp.lnkBits + ofsBits, 2);
    tj::Put(maps, at + 9 + f.lnkWidBytes, lnkStart[m], lnkW);
    tj::Put(maps, at + 9 + f.lnkWidBytes + lnkW, pathStart[m], pathW);
  }
  Bytes dims;
  for (auto const& d : f.dims) {
    tj::Put(dims, dims.size(), d.first, 4);
    tj::Put(dims, dims.size(), d.second, 4);
  }
  // Layout: header, maps, links, paths, levels, dimensions, resources.
  uint32_t const mapOfs = 108;
  uint32_t const lnkOfs = mapOfs + static_cast<uint32_t>(maps.size());
  uint32_t const pathOfs = lnkOfs + static_cast<uint32_t>(links.bytes.size());
  uint32_t const lvlOfs = pathOfs + static_cast<uint32_t>(paths.size());
  uint32_t const dimOfs = lvlOfs + static_cast<uint32_t>(levels.size());
  uint32_t const resOfs = dimOfs + static_cast<uint32_t>(dims.size());
  // Header bytes that no call below writes stay zero. The sections start at 108 whatever
  // headerLength says.
  Bytes b(108, 0);
  tj::Put(b, 0, f.headerLength, 2);
  std::memcpy(b.data() + 2, "TALVEX JCV", 10);
  tj::Put(b, 12, f.version, 2);
  std::memcpy(b.data() + 21, f.fileId.data(), 12);
  tj::Put(b, 33, mapOfs, 4);
  tj::Put(b, 37, recSize, 2);
  // This is the byte length of the map records, not their number.
  tj::Put(b, 39, maps.size(), 4);
  tj::Put(b, 43, f.lnkWidBytes - 1u, 4);
  tj::Put(b, 47, resOfs, 4);
  b[51] = f.resShift;
  tj::Put(b, 55, resCnt, 4);
  b[59] = f.resMask;
  tj::Put(b, 60, lnkOfs, 4);
  tj::Put(b, 64, links.bytes.size(), 4);
  tj::Put(b, 68, pathOfs, 4);
  tj::Put(b, 72, paths.size(), 4);
  tj::Put(b, 76, uint32_t{f.lvlWidth & 0x1Fu} << 2, 4);
  tj::Put(b, 82, lvlOfs, 4);
  tj::Put(b, 86, levels.size(), 4);
  // The fields are not masked, so one that is too large spills into its neighbour: lvlCntBits,
  // lvlA and lvlB must stay below 16.
  uint32_t const g = uint32_t{f.lvlHdrBytes} | uint32_t{f.lvlEntryBytes} << 5 | uint32_t{f.lvlL} << 10 |
                     uint32_t{f.lvlCntBits} << 15 | uint32_t{f.lvlA} << 19 | uint32_t{f.lvlB} << 23 | 1u << 27;
  tj::Put(b, 90, g, 4);
  tj::Put(b, 94, dimOfs, 4);
  tj::Put(b, 98, f.dims.empty() ? 0 : 8, 2);
  tj::Put(b, 100, dims.size(), 4);
  // The order must be that of the offsets computed above.
  for (Bytes const* part : {&maps, &links.bytes, &paths, &levels, &dims, &res}) b.insert(b.end(), part->begin(), part->end());
  return b;
}

std::string SampleSvg(std::string const& label) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" "
         "height=\"30\"><rect width=\"40\" height=\"30\" fill=\"#336\"/><text x=\"2\" y=\"20\">" +
         label + "</text></svg>\n";
}

File_t SampleFile() {
  File_t f;
  f.fileId = {'S', 'A', 'M', 'P', 'L', 'E', '-', 'J', 'C', 'V', '0', '1'};
  f.lvlWidth = 4;
  for (char const* label : {"day-en", "night-en", "day-de", "fork"}) {
    std::string const svg = SampleSvg(label);
    f.resources.emplace_back(svg.begin(), svg.end());
  }
  f.dims = {{400, 300}, {800, 480}};
  f.levels.push_back({5, {{1, 2, 1}, {3, 4, 0}}});
  Map_t a;
  a.mapId = 100;
  a.lnkBase = 0x1000;
  Link_t l1;
  l1.link = 0x1010;
  Path_t p;
  p.startNode = 7;
  p.dir = 1;
  p.lvlWid = 4;
  // LevelField gives 1 here, as the only level starts at offset 0; the level was pushed earlier
  // for that reason.
  p.images = {{0, 1, 1, false, 0}, {1, 0, 1, false, 0}, {2, 1, 2, true, LevelField(f, 0)}};
  l1.kind1.push_back(p);
  Path_t q = p;
  q.startNode = 8;
  q.position = std::pair<uint32_t, uint32_t>{0x123456, 0x654321};
  q.attributes = true;
  q.attrHasDim = true;
  q.variantBits = 1;
  q.attrBits = 3;
  q.images[0].dim = 1;
  q.images[1].variant = 1;
  l1.kind1.push_back(q);
  Path_t k2 = p;
  k2.startNode = 9;
  k2.images = {{3, 1, 0, true, 0}};
  l1.kind2.push_back(k2);
  Link_t l2;
  l2.link = 0x1020;
  l2.kind2.push_back(k2);
  a.links = {l1, l2};
  Map_t b;
  b.mapId = 200;
  b.lnkBits = 9;
  Link_t l3;
  l3.link = 5;
  l3.kind1.push_back(p);
  b.links = {l3};
  f.maps = {a, b};
  return f;
}

road::Graph_t StarGraph() {
  road::Graph_t g;
  for (int32_t i = 0; i < 7; ++i) g.nodes.push_back({i * 0x1000, (i * 7 % 5) * 0x1000, std::nullopt});
  for (uint32_t i = 1; i <= 5; ++i) {
    road::Link_t l;
    l.from = 0, l.to = i, l.netId = 0x100 + 0x10 * (i - 1), l.length = 0x1000;
    g.links.push_back(l);
  }
  // Gives node 3 a second adjacency, which the two-step path of StarPathsFile selects with
  // StepIndex(1, 2).
  road::Link_t l;
  l.from = 3, l.to = 6, l.netId = 0x150, l.length = 0x1000;
  g.links.push_back(l);
  return g;
}

File_t PathsFile(std::vector<Path_t> const& paths) {
  File_t file;
  file.resources.push_back({'x'});
  Map_t m;
  m.mapId = 100;
  Link_t l;
  l.link = 0x100;
  l.kind1 = paths;
  m.links.push_back(l);
  file.maps.push_back(m);
  return file;
}

Path_t StepsPath(uint32_t node, std::vector<Bits_t> steps, uint8_t lang) {
  Path_t p;
  p.startNode = node;
  p.dir = 0;
  // Read the size before the move on the next line empties the vector.
  p.stepCnt = static_cast<uint8_t>(steps.size());
  p.steps = std::move(steps);
  p.images = {{0, 1, lang, true, 0}};
  return p;
}

File_t StarPathsFile(std::vector<uint32_t> const& ids) {
  // at() throws on an empty list, which covers the unchecked ids[0] uses below. The languages 1 to
  // 5 tell the five paths apart.
  Path_t reverse = StepsPath(ids.at(0), {StepIndex(2, 5)}, 5);
  reverse.dir = 1;
  return PathsFile({StepsPath(ids[0], {}, 1), StepsPath(ids[0], {StepIndex(1, 5)}, 2),
                    StepsPath(ids[0], {StepIndex(2, 5)}, 3),
                    StepsPath(ids[0], {StepIndex(2, 5), StepIndex(1, 2)}, 4), reverse});
}

}  // namespace jcv
}  // namespace tlx::mapbuild
