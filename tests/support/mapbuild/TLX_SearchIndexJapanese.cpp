/*
 * Builds an index file from a product's ordinary tables plus two Japanese ones: address levels at
 * descriptor 600 and lists of POI ids at 764. The POI lists are packed first, because address
 * records store their byte offsets. Each level's records are then packed to bits, and a directory
 * describing their field widths goes in front. As that directory holds absolute file offsets, the
 * whole file is laid out twice.
 */
#include "TLX_SearchIndexJapanese.h"


namespace tlx_search_index_japanese {

using tlx::mapbuild::mdr::Bytes;

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Get32(Bytes const& b, std::size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

constexpr uint32_t kDirRecord = 20;

// Must stay equal to the widths of the fields BuildJapanese pushes for a record; padBits has no
// field there and only widens the record. The coordinate width counts twice, for x and y.
unsigned RecordBits(tlx::mapbuild::mdr::JapanLevel_t const& l) {
  return l.mapBits + (l.sort ? l.lblBits : 0) + (l.name ? l.lblBits : 0) + l.parentBits + l.linkBits + l.typeBits +
         2 * l.coordBits + l.ha1Bits + l.ha2Bits + l.poiBits + l.padBits;
}

}  // namespace tlx_search_index_japanese

namespace tlx::mapbuild::mdr {

Bytes BuildJapanese(Product_t const& product, JapanIndex_t const& japan) {
  using namespace tlx_search_index_japanese;
  // The POI table: each list a count field (count - 1) and the ids, from a byte boundary.
  Bytes poi;
  // Byte offset of each list within the POI table, indexed by list number.
  std::vector<uint32_t> poiAt;
  for (std::vector<uint32_t> const& list : japan.poiLists) {
    poiAt.push_back(static_cast<uint32_t>(poi.size()));
    std::vector<BitFields_t> one(1);
    one[0].push_back({list.empty() ? 0 : list.size() - 1, japan.countBits});
    for (uint32_t id : list) one[0].push_back({id, japan.idBits});
    // Rounded up to whole bytes so the next list starts on a byte boundary: 4 count bits and three
    // 10-bit ids make 34 bits, stored as 40.
    unsigned const bits = japan.countBits + japan.idBits * static_cast<unsigned>(list.size());
    Bytes const b = BitRecords(one, (bits + 7) / 8 * 8);
    poi.insert(poi.end(), b.begin(), b.end());
  }
  // The levels' records, each level from a byte boundary after the directory.
  std::vector<Bytes> levels;
  for (JapanLevel_t const& l : japan.levels) {
    unsigned const recBits = RecordBits(l);
    std::vector<BitFields_t> records;
    for (JapanAddress_t const& a : l.records) {
      BitFields_t f;
      // An absent label becomes all ones in the field's width, so 1023 for 10 bits.
      auto label = [&](uint32_t v) { return v == 0xFFFFFFFFu ? (uint64_t{1} << l.lblBits) - 1 : uint64_t{v}; };
      f.push_back({a.map, l.mapBits});
      if (l.sort) f.push_back({label(a.sortLabel), l.lblBits});
      if (l.name) f.push_back({label(a.nameLabel), l.lblBits});
      f.push_back({a.parent, l.parentBits});
      f.push_back({a.link, l.linkBits});
      f.push_back({a.type, l.typeBits});
      f.push_back({a.x, l.coordBits});
      f.push_back({a.y, l.coordBits});
      f.push_back({a.ha1, l.ha1Bits});
      f.push_back({a.ha2, l.ha2Bits});
      if (l.poiBits != 0) {
        // All ones marks a record without a POI list, so no real offset may reach that value.
        uint64_t const none = (uint64_t{1} << l.poiBits) - 1;
        f.push_back({a.poiList < 0 ? none : poiAt.at(static_cast<std::size_t>(a.poiList)), l.poiBits});
      }
      records.push_back(f);
    }
    levels.push_back(BitRecords(records, recBits));
  }
  auto layout = [&](uint32_t tableAt) {
    File_t f = Layout(product);
    f.sortId1 = japan.sortId, f.sortId2 = japan.sortVersion;
    Bytes data;
    uint32_t at = tableAt + kDirRecord * static_cast<uint32_t>(japan.levels.size());
    for (std::size_t i = 0; i < japan.levels.size(); ++i) {
      JapanLevel_t const& l = japan.levels[i];
      unsigned const recBits = RecordBits(l);
      // Widths sit in 6-bit slots, so one above 63 would spill into its neighbour.
      uint32_t const a = l.mapBits | (l.lblBits << 6) | (l.coordBits << 12) | (l.parentBits << 18) |
                         (l.typeBits << 24) | (l.name ? 1u << 30 : 0) | (l.sort ? 1u << 31 : 0);
      uint32_t const b = l.linkBits | (l.ha1Bits << 11) | (l.ha2Bits << 17) | (l.poiBits << 23);
      Put32(data, at), Put32(data, static_cast<uint32_t>(levels[i].size())), Put32(data, recBits);
      Put32(data, a), Put32(data, b);
      at += static_cast<uint32_t>(levels[i].size());
    }
    for (Bytes const& l : levels) data.insert(data.end(), l.begin(), l.end());
    Table_t t;
    t.data = data;
    t.recSize = kDirRecord;
    // Counts the directory only, though data also carries the records: three levels give 60, and
    // the first level's records start at tableAt + 60.
    t.size = kDirRecord * static_cast<uint32_t>(japan.levels.size());
    t.flags = (japan.comparison & 7) | ((japan.countBits & 0x3F) << 3) | ((japan.idBits & 0x3F) << 9);
    if (!japan.levels.empty()) f.tables[600] = t;
    if (!poi.empty()) f.tables[764] = Table_t{poi, 0, 0, 0, {0, 0}};
    return Build(f);
  };
  // The directory names absolute offsets: a first pass finds where the table lands.
  Bytes const first = layout(0);
  if (japan.levels.empty()) return first;
  // The second pass changes offset values but no sizes, so the table lands where the first pass
  // put it.
  return layout(Get32(first, 600));
}

}  // namespace tlx::mapbuild::mdr
