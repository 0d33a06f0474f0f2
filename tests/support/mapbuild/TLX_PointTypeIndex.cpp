/*
 * Packs point-type records into fixed-size bit strings, supplies a sample tile with matching
 * records, and appends packed bytes to a built tile. A caller passes the sample's records, widths
 * and record size to PointTypeIndex, then its result to AppendPointTypeIndex once the tile is
 * built.
 */
#include "TLX_PointTypeIndex.h"

#include <stdexcept>

namespace tlx::mapbuild {

std::vector<uint8_t> PointTypeIndex(std::vector<PointTypeRecord_t> const& records, uint16_t widths,
                                    uint16_t recordSize) {
  // Each width is stored less one, in 5, 4 and 4 bits: 0x1773 gives 20, 12 and 12.
  unsigned const wo = (widths & 0x1Fu) + 1, ws = ((widths >> 5) & 0xFu) + 1, wc = ((widths >> 9) & 0xFu) + 1;
  // The 14 fixed bits are type, extended flag and subtype. This check also keeps put inside the
  // record.
  if (14 + wo + ws + wc > 8u * recordSize) throw std::invalid_argument("point-type record too small");
  std::vector<uint8_t> out;
  for (PointTypeRecord_t const& r : records) {
    std::vector<uint8_t> rec(recordSize, 0);
    unsigned pos = 0;
    // Writes the highest bit first and carries pos on between fields. Bits of a value above its
    // width are dropped.
    auto put = [&](uint64_t value, unsigned bits) {
      for (unsigned i = bits; i-- > 0; ++pos) {
        if ((value >> i) & 1u) rec[pos >> 3] |= static_cast<uint8_t>(0x80u >> (pos & 7));
      }
    };
    put(r.type & 0xFFu, 8);
    put((r.type >> 8) & 1u, 1);
    put(r.subtype & 0x1Fu, 5);
    put(r.offset, wo);
    put(r.start, ws);
    put(r.count, wc);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

PointTypeSample_t SamplePointTypeIndex() {
  PointTypeSample_t sample;
  Tile_t& t = sample.tile;
  t = FullTile("PTINDEX", {{0, false, 24, 2}});
  t.year = 2005;
  t.extOffsetFlags = 0x20000;
  Subdivision_t a;
  a.halfWidth = a.halfHeight = 0x100;
  a.points = {{0x02, 0, 1, 1, 0}};
  Subdivision_t b = a;
  b.lon = 0x4000;
  t.subdivisions = {a, b};
  // Record numbers count from 1, and the third entry is one past the end: records 1 to 9, then 10
  // to 19.
  t.pointTypeFirst = {1, 10, 20};
  // Ordered by type byte within each region, as the index keeps them; 0x105 is filed under
  // type byte 5 with the flag set.
  sample.records = {
      {0x02, 0, 100, 0, 3}, {0x05, 1, 200, 3, 2}, {0x105, 1, 300, 5, 1}, {0x07, 0, 400, 6, 4},
      {0x0A, 2, 500, 10, 1}, {0x0B, 0, 600, 11, 1}, {0x0C, 0, 700, 12, 1}, {0x0D, 0, 800, 13, 1},
      {0x0E, 0, 900, 14, 1},
      {0x02, 0, 10, 0, 1}, {0x03, 0, 20, 1, 1}, {0x05, 0, 30, 2, 1}, {0x05, 3, 40, 3, 1},
      {0x105, 3, 50, 4, 2}, {0x07, 0, 60, 6, 1}, {0x08, 0, 70, 7, 1}, {0x09, 0, 80, 8, 1},
      {0x0A, 0, 90, 9, 1}, {0x0B, 0, 4090, 4090, 10}};
  sample.widths = PointTypeWidths(20, 12, 12);
  sample.recordSize = 8;
  return sample;
}

uint32_t AppendPointTypeIndex(Built_t& built, std::vector<uint8_t> const& index) {
  // Taken before the patch, which makes the sub-file longer; an empty index still returns this
  // position.
  auto const start = static_cast<uint32_t>(built.SubFile(".RGN").size());
  if (!index.empty()) built.Patch(".RGN", start, index);
  return start;
}

}  // namespace tlx::mapbuild
