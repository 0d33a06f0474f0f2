#include "TLX_MapBuilder.h"

#include "TLX_MapFeatures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace tlx::mapbuild {
namespace {

// Writes little-endian fields into one sub-file and notes each in the listing. Header
// fields are written only where the header length holds them whole.
class Writer_t {
 public:
  Writer_t(std::string subFile, uint32_t base, uint32_t headerLength, std::vector<Field_t>& fields)
      : mSubFile(std::move(subFile)), mBase(base), mHeaderLength(headerLength), mFields(fields) {
    mBytes.resize(headerLength, 0);
  }

  // A field that reaches past the header length keeps only its bytes inside the header.
  void Header(uint32_t offset, uint32_t width, uint64_t value, char const* name) {
    if (offset >= mHeaderLength) return;
    Put(offset, offset + width > mHeaderLength ? mHeaderLength - offset : width, value, name);
  }
  void Tag(char const* tag) {
    for (uint32_t i = 0; i < 10 && 2 + i < mHeaderLength; ++i) mBytes[2 + i] = static_cast<uint8_t>(tag[i]);
    mFields.push_back({mSubFile, 2, std::string("tag ") + tag, 0});
  }
  void Put(uint32_t offset, uint32_t width, uint64_t value, char const* name) {
    if (mBytes.size() < offset + width) mBytes.resize(offset + width, 0);
    for (uint32_t i = 0; i < width; ++i) mBytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    mFields.push_back({mSubFile, offset, name, value});
  }
  // Appends bytes after what is written; returns their offset from the sub-file's start.
  uint32_t Append(Bytes const& bytes, char const* name) {
    auto const at = static_cast<uint32_t>(mBytes.size());
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    mFields.push_back({mSubFile, at, std::string(name) + " (" + std::to_string(bytes.size()) + " bytes)", 0});
    return at;
  }
  uint32_t End() const { return static_cast<uint32_t>(mBytes.size()); }
  // A position in the file that holds the sub-file.
  uint32_t Abs(uint32_t local) const { return mBase + local; }
  Bytes Take() { return std::move(mBytes); }

 private:
  std::string mSubFile;
  uint32_t mBase;
  uint32_t mHeaderLength;
  std::vector<Field_t>& mFields;
  Bytes mBytes;
};

void Common(Writer_t& w, uint16_t length, char const* tag, uint16_t format) {
  w.Header(0, 2, length, "header length");
  w.Tag(tag);
  w.Header(12, 2, format, "format");
}

Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

// The subdivision table: the least detailed level first, 16-byte records with first-child
// links for every level but the most detailed, 14-byte records there, then four bytes for
// the end of the last subdivision's (empty) data.
Bytes Subdivisions(Tile_t const& tile) {
  std::vector<Level_t> levels = tile.levels;
  std::sort(levels.begin(), levels.end(), [](Level_t const& a, Level_t const& b) { return a.number > b.number; });
  Bytes out;
  auto put = [&out](uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  int32_t const lat = (tile.north + tile.south) / 2;
  int32_t const lon = (tile.east + tile.west) / 2;
  uint32_t first = 1;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    Level_t const& level = levels[i];
    bool const detailed = i + 1 == levels.size();
    uint32_t const childFirst = first + level.subdivisions;
    uint32_t const children = detailed ? 0 : levels[i + 1].subdivisions;
    uint32_t const chunk = level.subdivisions ? (children + level.subdivisions - 1) / level.subdivisions : 0;
    uint32_t const perChunk = i == 0 ? level.subdivisions
                                     : (levels[i].subdivisions + levels[i - 1].subdivisions - 1) / levels[i - 1].subdivisions;
    int const shift = 24 - (level.bits > 24 ? 24 : level.bits);
    auto half = [shift](int32_t extent) {
      int32_t const v = (extent / 2) >> shift;
      return static_cast<uint32_t>(std::clamp(v, 1, 0x7FFF));
    };
    for (uint32_t k = 0; k < level.subdivisions; ++k) {
      bool const last = perChunk == 0 || (k + 1) % perChunk == 0 || k + 1 == level.subdivisions;
      put(0, 4);
      put(static_cast<uint32_t>(lon) & 0xFFFFFF, 3);
      put(static_cast<uint32_t>(lat) & 0xFFFFFF, 3);
      put(half(tile.east - tile.west) | (last ? 0x8000u : 0u), 2);
      put(half(tile.north - tile.south), 2);
      if (!detailed) put(k * chunk < children ? childFirst + k * chunk : 0, 2);
    }
    first = childFirst;
  }
  put(0, 4);
  return out;
}

Bytes BuildTre(Tile_t const& tile, Layout_t const* lay, uint32_t base, std::vector<Field_t>& fields) {
  Writer_t w(".TRE", base, tile.treHeaderLength, fields);
  Common(w, tile.treHeaderLength, "TALVEX TRE", tile.treFormat);
  w.Header(14, 2, tile.year, "year");
  w.Header(16, 1, tile.month, "month");
  w.Header(17, 1, tile.day, "day");
  w.Header(18, 1, tile.hour, "hour");
  w.Header(19, 1, tile.minute, "minute");
  w.Header(21, 3, static_cast<uint32_t>(tile.north) & 0xFFFFFF, "north");
  w.Header(24, 3, static_cast<uint32_t>(tile.east) & 0xFFFFFF, "east");
  w.Header(27, 3, static_cast<uint32_t>(tile.south) & 0xFFFFFF, "south");
  w.Header(30, 3, static_cast<uint32_t>(tile.west) & 0xFFFFFF, "west");

  Bytes levels;
  for (Level_t const& level : tile.levels) {
    levels.push_back(static_cast<uint8_t>((level.number & 0x7F) | (level.inherited ? 0x80 : 0)));
    levels.push_back(level.bits);
    uint16_t count = level.subdivisions;
    if (lay) {
      auto it = lay->levelCounts.find(level.number);
      count = it == lay->levelCounts.end() ? 0 : it->second;
    }
    levels.push_back(static_cast<uint8_t>(count));
    levels.push_back(static_cast<uint8_t>(count >> 8));
  }
  uint32_t const levelAt = w.Append(levels, "level table");
  w.Header(33, 4, w.Abs(levelAt), "level table offset");
  w.Header(37, 4, levels.size(), "level table size");
  uint32_t const subdivAt = w.Append(lay ? lay->subdivisions : Subdivisions(tile), "subdivision table");
  w.Header(41, 4, w.Abs(subdivAt), "subdivision offset");

  auto table = [&w](uint32_t at, Bytes const& records, uint32_t recordSize, char const* name, int sizeWidth = 4) {
    if (records.empty()) return;
    uint32_t const local = w.Append(records, name);
    w.Header(at, 4, w.Abs(local), name);
    w.Header(at + 4, sizeWidth, records.size(), name);
    w.Header(at + 8, 2, recordSize, name);
  };
  Bytes copyrights;
  for (uint32_t id : tile.copyrights) {
    for (int i = 0; i < 3; ++i) copyrights.push_back(static_cast<uint8_t>(id >> (8 * i)));
  }
  table(49, copyrights, 3, "copyright table");
  w.Header(63, 4, tile.displayWord, "display word");
  w.Header(67, 4, tile.mapFlags, "map flags");
  if (lay) {
    table(74, lay->lineListBytes, lay->lineRecordSize, "line types");
    table(88, lay->areaListBytes, lay->areaRecordSize, "area types");
  } else {
    table(74, Zeros(size_t{tile.lineTypes} * tile.typeRecordSize), tile.typeRecordSize, "line types");
    table(88, Zeros(size_t{tile.areaTypes} * tile.typeRecordSize), tile.typeRecordSize, "area types");
  }
  if (lay && tile.pointTypes == 0 && !lay->pointListBytes.empty()) {
    table(102, lay->pointListBytes, lay->pointRecordSize, "point types");
  } else {
    table(102, Zeros(size_t{tile.pointTypes} * tile.typeRecordSize), tile.typeRecordSize, "point types");
  }
  w.Header(116, 4, tile.mapNumber, "map number");
  w.Header(120, 4, tile.scale, "scale");
  if (lay && !lay->extOffsets.empty()) {
    uint32_t const local = w.Append(lay->extOffsets, "extended-type offsets");
    w.Header(124, 4, w.Abs(local), "extended-type offsets offset");
    w.Header(128, 4, lay->extOffsets.size(), "extended-type offsets size");
    w.Header(132, 2, lay->extOffsetRecordSize, "extended-type offsets record size");
  } else if (tile.extOffsetRecords > 0) {
    Bytes const records = Zeros(size_t{tile.extOffsetRecords} * tile.extOffsetRecordSize);
    uint32_t const local = w.Append(records, "extended-type offsets");
    w.Header(124, 4, w.Abs(local), "extended-type offsets offset");
    w.Header(128, 4, records.size(), "extended-type offsets size");
    w.Header(132, 2, tile.extOffsetRecordSize, "extended-type offsets record size");
  }
  w.Header(134, 4, lay ? lay->extOffsetFlags : tile.extOffsetFlags, "extended-type offsets flags");
  if (lay) {
    if (!lay->extListBytes.empty()) {
      uint32_t const local = w.Append(lay->extListBytes, "extended type lists");
      w.Header(138, 4, w.Abs(local), "extended type lists offset");
    }
    w.Header(146, 2, lay->extRecordSize, "extended type record size");
    w.Header(148, 2, lay->extLineList.size(), "extended line types");
    w.Header(150, 2, lay->extAreaList.size(), "extended area types");
    w.Header(152, 2, lay->extPointList.size(), "extended point types");
  } else {
    uint32_t const extTypes = uint32_t{tile.extLineTypes} + tile.extAreaTypes + tile.extPointTypes;
    if (extTypes > 0) {
      uint32_t const local = w.Append(Zeros(size_t{extTypes} * tile.extTypeRecordSize), "extended type lists");
      w.Header(138, 4, w.Abs(local), "extended type lists offset");
    }
    w.Header(146, 2, tile.extTypeRecordSize, "extended type record size");
    w.Header(148, 2, tile.extLineTypes, "extended line types");
    w.Header(150, 2, tile.extAreaTypes, "extended area types");
    w.Header(152, 2, tile.extPointTypes, "extended point types");
  }
  if (tile.family) table(174, Bytes{static_cast<uint8_t>(*tile.family), static_cast<uint8_t>(*tile.family >> 8)}, 2, "family table");
  table(188, tile.resolutions, 1, "resolution table");
  w.Header(207, 4, tile.mapRevision, "map revision");
  return w.Take();
}

Bytes BuildRgn(Tile_t const& tile, Layout_t const* lay, uint32_t base, std::vector<Field_t>& fields) {
  Writer_t w(".RGN", base, tile.rgnHeaderLength, fields);
  Common(w, tile.rgnHeaderLength, "TALVEX RGN", 1);
  w.Header(121, 4, tile.rgnFlags, "flags");
  uint32_t const extLength = (tile.rgnFlags & 1) ? tile.rgnExtHeaderLength : 0;
  uint32_t const dataAt = w.End() + extLength;
  uint32_t const extAreasAt = dataAt + (lay ? static_cast<uint32_t>(lay->rgnData.size()) : 0);
  uint32_t const extLinesAt = extAreasAt + (lay ? static_cast<uint32_t>(lay->extAreas.size()) : 0);
  uint32_t const extPointsAt = extLinesAt + (lay ? static_cast<uint32_t>(lay->extLines.size()) : 0);
  uint32_t const refinementAt = extPointsAt + (lay ? static_cast<uint32_t>(lay->extPoints.size()) : 0);
  if (tile.rgnFlags & 1) {
    Bytes ext(tile.rgnExtHeaderLength, 0);
    auto put = [&ext](uint32_t at, uint32_t value) {
      for (uint32_t i = 0; i < 4 && at + i < ext.size(); ++i) ext[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    if (ext.size() >= 2) ext[0] = static_cast<uint8_t>(tile.rgnExtHeaderLength), ext[1] = static_cast<uint8_t>(tile.rgnExtHeaderLength >> 8);
    if (lay && !lay->refinement.empty()) {
      put(2, w.Abs(refinementAt));
      put(6, static_cast<uint32_t>(lay->refinement.size()));
    }
    put(10, tile.refinementCoding);
    put(48, tile.rgnExtValue48);
    w.Append(ext, "extended header");
  }
  w.Header(21, 4, w.Abs(dataAt), "feature data offset");
  w.Header(25, 4, lay ? lay->rgnData.size() : 0, "feature data size");
  // The Huffman table list goes last, after everything the layout placed.
  auto const putHuffman = [&tile, &w] {
    if (tile.huffmanTables.empty()) return;
    uint32_t const at = w.Append(tile.huffmanTables, "Huffman tables");
    w.Header(113, 4, w.Abs(at), "Huffman tables offset");
    w.Header(117, 4, tile.huffmanTables.size(), "Huffman tables size");
  };
  if (lay) {
    w.Append(lay->rgnData, "feature data");
    w.Append(lay->extAreas, "extended areas");
    w.Append(lay->extLines, "extended lines");
    w.Append(lay->extPoints, "extended points");
    w.Append(lay->refinement, "refinement data");
    uint32_t areaTable[4], lineTable[4];
    std::copy(tile.extAreaTable, tile.extAreaTable + 4, areaTable);
    std::copy(tile.extLineTable, tile.extLineTable + 4, lineTable);
    // The default area table's one field (the zone reference) is as wide as the flags say.
    if (areaTable[1] == kZoneFieldMask && areaTable[2] == 0) areaTable[2] = (tile.rgnFlags >> 8) & 3;
    w.Header(29, 4, lay->extAreas.empty() ? 0 : w.Abs(extAreasAt), "extended areas offset");
    w.Header(33, 4, lay->extAreas.size(), "extended areas size");
    for (int i = 0; i < 4; ++i) w.Header(41 + 4 * i, 4, areaTable[i], "extended area field table");
    w.Header(57, 4, lay->extLines.empty() ? 0 : w.Abs(extLinesAt), "extended lines offset");
    w.Header(61, 4, lay->extLines.size(), "extended lines size");
    for (int i = 0; i < 4; ++i) w.Header(69 + 4 * i, 4, lineTable[i], "extended line field table");
    if (!lay->extPoints.empty()) {
      w.Header(85, 4, w.Abs(extPointsAt), "extended points offset");
      w.Header(89, 4, lay->extPoints.size(), "extended points size");
      for (int i = 0; i < 4; ++i) w.Header(97 + 4 * i, 4, tile.extPointTable[i], "extended point field table");
    }
  }
  putHuffman();
  return w.Take();
}

// The LBL header records 1 to 37 in header order from offset 31: kind and size.
enum Kind_t { kTable, kShort, kLong, kPoi, kLanguage, kWord, kThree, kText, kMetrics };
struct Record_t {
  Kind_t kind;
  uint32_t bytes;
};
constexpr Record_t kRecords[37] = {
    {kTable, 14}, {kTable, 14}, {kTable, 14}, {kTable, 14}, {kPoi, 13},   {kTable, 14}, {kTable, 14},  {kTable, 14},
    {kTable, 14}, {kTable, 14}, {kLanguage, 22}, {kWord, 4}, {kThree, 12}, {kTable, 14}, {kText, 14},  {kTable, 14},
    {kTable, 14}, {kTable, 14}, {kTable, 14}, {kTable, 14}, {kTable, 14}, {kTable, 14}, {kThree, 12},  {kTable, 14},
    {kTable, 14}, {kTable, 14}, {kLong, 22},  {kShort, 12}, {kShort, 12}, {kShort, 12}, {kShort, 12},  {kTable, 14},
    {kTable, 14}, {kShort, 12}, {kTable, 14}, {kMetrics, 16}, {kTable, 14}};

Bytes BuildLbl(Tile_t const& tile, uint32_t base, std::vector<Field_t>& fields) {
  Writer_t w(".LBL", base, tile.lblHeaderLength, fields);
  Common(w, tile.lblHeaderLength, "TALVEX LBL", 1);
  uint32_t const dataAt = w.Append(tile.labelData, "label data");
  w.Header(21, 4, w.Abs(dataAt), "label data offset");
  w.Header(25, 4, tile.labelData.size(), "label data size");
  w.Header(29, 1, tile.lblOffsetShift, "label offset multiplier");
  w.Header(30, 1, tile.lblCoding, "label coding");
  uint32_t at = 31;
  for (int number = 1; number <= 37; ++number) {
    Record_t const& record = kRecords[number - 1];
    LblTable_t spec;
    if (auto it = tile.lblTables.find(number); it != tile.lblTables.end()) spec = it->second;
    uint32_t local = w.End();
    if (!spec.data.empty()) {
      if (spec.size == 0) spec.size = static_cast<uint32_t>(spec.data.size());
      local = w.Append(spec.data, "label table");
    } else if (spec.size > 0) {
      local = w.Append(Zeros(spec.size), "label table");
    }
    std::string const name = "record " + std::to_string(number);
    char const* n = name.c_str();
    switch (record.kind) {
      case kTable:
      case kLong:
        w.Header(at, 4, w.Abs(local), n), w.Header(at + 4, 4, spec.size, n);
        w.Header(at + 8, 2, spec.recordSize, n), w.Header(at + 10, 4, spec.flags, n);
        if (record.kind == kLong && !spec.extraData.empty()) {
          uint32_t const extra = w.Append(spec.extraData, "label table data");
          w.Header(at + 14, 4, w.Abs(extra), n), w.Header(at + 18, 4, spec.extraData.size(), n);
        }
        break;
      case kShort:
      case kThree:
        w.Header(at, 4, w.Abs(local), n), w.Header(at + 4, 4, spec.size, n), w.Header(at + 8, 4, spec.flags, n);
        break;
      case kPoi:
        w.Header(at, 4, w.Abs(local), n), w.Header(at + 4, 4, spec.size, n), w.Header(at + 9, 4, spec.flags, n);
        break;
      case kLanguage: w.Header(at, 2, tile.codePage, "code page"); break;
      case kWord: w.Header(at, 4, spec.flags, n); break;
      case kText:
        // The text table keeps the shift of text offsets and the default Huffman table in
        // bytes 12 and 13, given as the low two bytes of flags.
        w.Header(at, 4, w.Abs(local), n), w.Header(at + 4, 4, spec.size, n);
        w.Header(at + 12, 1, spec.flags & 0xFF, n), w.Header(at + 13, 1, (spec.flags >> 8) & 0xFF, n);
        break;
      case kMetrics:
        w.Header(at, 4, w.Abs(local), n), w.Header(at + 4, 4, spec.size, n);
        w.Header(at + 8, 4, spec.recordSize, n), w.Header(at + 12, 4, spec.flags, n);
        break;
    }
    at += record.bytes;
  }
  return w.Take();
}

Bytes BuildPlain(char const* ext, char const* tag, uint16_t length, uint32_t base, std::vector<Field_t>& fields,
                 uint32_t flags21 = 0) {
  Writer_t w(ext, base, length, fields);
  Common(w, length, tag, 1);
  if (flags21) w.Header(21, 4, flags21, "flags");
  return w.Take();
}

std::map<std::string, Bytes> BuildAll(Tile_t const& tile, Layout_t const* lay, std::map<std::string, uint32_t> const& bases,
                                      std::vector<Field_t>& fields) {
  auto base = [&bases](char const* ext) {
    auto it = bases.find(ext);
    return it == bases.end() ? 0u : it->second;
  };
  std::map<std::string, Bytes> out;
  out[".TRE"] = BuildTre(tile, lay, base(".TRE"), fields);
  out[".RGN"] = BuildRgn(tile, lay, base(".RGN"), fields);
  out[".LBL"] = BuildLbl(tile, base(".LBL"), fields);
  if (tile.netFile) {
    out[".NET"] = *tile.netFile;
  } else if (tile.netHeaderLength) {
    out[".NET"] = BuildPlain(".NET", "TALVEX NET", tile.netHeaderLength, base(".NET"), fields);
  }
  if (tile.roadGraph) {
    out[".NOD"] = road::BuildNod(*tile.roadGraph, base(".NOD")).nod;
  } else if (tile.nodHeaderLength) {
    out[".NOD"] = BuildPlain(".NOD", "TALVEX NOD", tile.nodHeaderLength, base(".NOD"), fields);
    Bytes& nod = out[".NOD"];
    auto put = [&nod](uint32_t at, uint32_t value, uint32_t width) {
      for (uint32_t i = 0; i < width && at + i < nod.size(); ++i) nod[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(117, tile.nodLinkTableSize, 4);
    put(121, tile.nodLinkRecordSize, 2);
  }
  if (tile.dem)
    out[".DEM"] = dem::BuildDem(*tile.dem, base(".DEM"));
  else if (tile.demHeaderLength)
    out[".DEM"] = BuildPlain(".DEM", "TALVEX DEM", tile.demHeaderLength, base(".DEM"), fields, tile.demFlags);
  return out;
}

constexpr char const* kOrder[] = {".TRE", ".RGN", ".LBL", ".NET", ".NOD", ".DEM", ".MAR"};
constexpr uint32_t kFields[] = {25, 29, 33, 37, 41, 45, 49};

void WriteFile(std::string const& path, Bytes const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

Built_t Build(Tile_t const& tile, std::optional<Container_t> const& container) {
  Built_t built;
  built.mName = tile.name.substr(0, 10);
  built.mContainer = container;
  std::optional<Layout_t> layout;
  if (!tile.subdivisions.empty()) layout = LayOut(tile);
  Layout_t const* lay = layout ? &*layout : nullptr;
  if (!container) {
    built.mSubFiles = BuildAll(tile, lay, {}, built.mFields);
    return built;
  }
  // Sizes do not depend on where the sub-files lie: measure, then place.
  std::vector<Field_t> scratch;
  std::map<std::string, Bytes> const measured = BuildAll(tile, lay, {}, scratch);
  std::map<std::string, uint32_t> bases;
  uint32_t at = container->headerLength;
  for (char const* ext : kOrder) {
    auto it = measured.find(ext);
    if (it == measured.end()) continue;
    bases[ext] = at;
    at += static_cast<uint32_t>(it->second.size());
  }
  built.mPositions = bases;
  built.mSubFiles = BuildAll(tile, lay, bases, built.mFields);
  return built;
}

void Built_t::Patch(std::string const& extension, uint32_t offset, Bytes const& bytes) {
  Bytes& file = mSubFiles.at(extension);
  if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), file.begin() + offset);
  mFields.push_back({extension, offset, "patch (" + std::to_string(bytes.size()) + " bytes)", 0});
}

void Built_t::Truncate(std::string const& extension, uint32_t size) {
  Bytes& file = mSubFiles.at(extension);
  if (file.size() > size) file.resize(size);
}

void Built_t::Remove(std::string const& extension) {
  mSubFiles.erase(extension);
  mPositions.erase(extension);
}

uint32_t Built_t::NextPosition() const {
  return mContainer ? static_cast<uint32_t>(ContainerBytes().size()) : 0;
}

void Built_t::Append(std::string const& extension, Bytes const& bytes) {
  if (mContainer) mPositions[extension] = NextPosition();
  mSubFiles[extension] = bytes;
}

Bytes Built_t::ContainerBytes() const {
  if (!mContainer) throw std::logic_error("not a container build");
  Container_t const& c = *mContainer;
  Bytes out(c.headerLength, 0);
  auto put = [&out, &c](uint32_t offset, uint32_t width, uint64_t value) {
    if (offset + width > c.headerLength) return;
    for (uint32_t i = 0; i < width; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(0, 2, c.headerLength);
  put(12, 2, c.format);
  put(21, 4, c.flags);
  for (std::size_t i = 0; i < std::size(kOrder); ++i) {
    auto it = mPositions.find(kOrder[i]);
    if (it != mPositions.end()) put(kFields[i], 4, it->second);
  }
  for (char const* ext : kOrder) {
    auto it = mSubFiles.find(ext);
    if (it == mSubFiles.end()) continue;
    uint32_t const at = mPositions.at(ext);
    if (out.size() < at) out.resize(at, 0);
    // A sub-file cut short or grown by a patch keeps its position; what follows is
    // written over or after it.
    if (out.size() < at + it->second.size()) out.resize(at + it->second.size(), 0);
    std::copy(it->second.begin(), it->second.end(), out.begin() + at);
  }
  return out;
}

void Built_t::Write(std::string const& folder) const {
  if (mContainer) {
    WriteFile(folder + "/" + mName + ".TMP", ContainerBytes());
    return;
  }
  for (auto const& [ext, bytes] : mSubFiles) WriteFile(folder + "/" + mName + ext, bytes);
}

std::string Built_t::Listing() const {
  std::string out;
  char line[160];
  for (Field_t const& f : mFields) {
    std::snprintf(line, sizeof line, "%s 0x%04X %s = %llu\n", f.subFile.c_str(), f.offset, f.name.c_str(),
                  static_cast<unsigned long long>(f.value));
    out += line;
  }
  return out;
}

Tile_t FullTile(std::string const& name, std::vector<Level_t> const& levels) {
  Tile_t tile;
  tile.name = name;
  tile.levels = levels;
  tile.treHeaderLength = 188;
  tile.rgnHeaderLength = 125;
  tile.netHeaderLength = 100;
  tile.nodHeaderLength = 127;
  tile.demHeaderLength = 41;
  return tile;
}

std::vector<Tile_t> SampleTiles() {
  std::vector<Tile_t> tiles;
  Tile_t full = FullTile("SAMPLE", {{0, false, 24, 16}, {1, true, 22, 4}, {2, false, 20, 1}});
  full.year = 2005;
  full.treHeaderLength = 293;
  full.family = 0x0102;
  full.resolutions = {23, 0, 19};
  full.copyrights = {1, 2};
  full.displayWord = 0x1F3F;
  full.mapFlags = 0x00120101;
  full.scale = 5000;
  full.extOffsetRecords = 21, full.extOffsetRecordSize = 13;
  full.extLineTypes = 2, full.extAreaTypes = 3, full.extPointTypes = 1, full.extTypeRecordSize = 4;
  full.lineTypes = 2, full.areaTypes = 2, full.pointTypes = 2;
  full.rgnFlags = 1;
  full.rgnExtValue48 = 9;
  full.lblHeaderLength = 660;
  full.lblTables[3] = {10, 5, 0, {}};
  full.lblTables[4] = {6, 3, 0, {}};
  full.lblTables[29] = {0, 0, 1, {}};
  tiles.push_back(full);
  Tile_t plain;
  plain.name = "SAMPLE";
  tiles.push_back(plain);
  Tile_t old = FullTile("SAMPLE", {{0, false, 24, 4}, {1, false, 18, 1}});
  old.treHeaderLength = 116;
  old.nodHeaderLength = 0;
  old.netHeaderLength = 29;
  tiles.push_back(old);
  return tiles;
}

}  // namespace tlx::mapbuild
