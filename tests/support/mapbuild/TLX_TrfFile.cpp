#include "TLX_TrfFile.h"

#include <algorithm>
#include <cstring>

namespace tlx::mapbuild::trf {

namespace tlx_trf_file {

void PutAt(Bytes& b, std::size_t at, uint64_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Le(Bytes& b, uint64_t v, unsigned width) {
  b.resize(b.size() + width);
  PutAt(b, b.size() - width, v, width);
}
unsigned Width(uint32_t measure) { return measure < 0x100 ? 1 : measure <= 0xFFFF ? 2 : measure <= 0xFFFFFF ? 3 : 4; }

Bytes CountryRecord(File_t const& f, Country_t const& c) {
  // Three bytes of codes, then the extents packed least significant bit first.
  std::size_t const start = 3;
  Bytes r(start + (4u * f.coordinateBits + 7) / 8, 0);
  PutAt(r, 0,
        c.extended | uint32_t{c.table & 0x3Fu} << 8 | uint32_t{c.country & 0xFu} << 14 |
            uint32_t{(c.infoBits - 1u) & 0x1Fu} << 18,
        3);
  unsigned bit = 0;
  for (uint32_t e : c.extent) {
    for (unsigned i = 0; i < f.coordinateBits; ++i, ++bit) {
      if ((e >> i) & 1) r[start + bit / 8] = static_cast<uint8_t>(r[start + bit / 8] | 1u << (bit % 8));
    }
  }
  unsigned const w = Width(f.locationDataSize);
  Le(r, c.pointOffset, w), Le(r, c.pointSize, 2);
  Le(r, c.roadOffset, w), Le(r, c.roadSize, 2);
  Le(r, c.areaOffset, w), Le(r, c.areaSize, 2);
  r.push_back(c.offsetWidths);
  unsigned const wi = Width(f.infoDataSize);
  Le(r, c.pointInfo, wi), Le(r, c.roadInfo, wi), Le(r, c.areaInfo, wi);
  return r;
}

}  // namespace tlx_trf_file

namespace ttr = tlx_trf_file;

Bytes Build(File_t const& f) {
  Bytes header(std::max<std::size_t>(f.headerLength, 73), 0);
  ttr::PutAt(header, 0, f.headerLength, 2);
  std::memcpy(header.data() + 2, "TALVEX TRF", 10);
  ttr::PutAt(header, 12, f.version, 2);
  header[21] = f.coordinateBits;
  header[22] = f.recordBits;
  std::size_t const body = std::max<std::size_t>(f.headerLength, 2);
  Bytes out(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(body));
  std::vector<Bytes> records;
  uint16_t recordSize = 0;
  for (auto const& c : f.countries) {
    records.push_back(ttr::CountryRecord(f, c));
    recordSize = std::max<uint16_t>(recordSize, static_cast<uint16_t>(records.back().size()));
  }
  uint32_t const countries = static_cast<uint32_t>(out.size());
  for (auto& r : records) {
    r.resize(recordSize, 0);
    out.insert(out.end(), r.begin(), r.end());
  }
  uint32_t const maps = static_cast<uint32_t>(out.size());
  for (auto const& m : f.maps) {
    Bytes r = m;
    r.resize(f.mapRecordSize, 0);
    out.insert(out.end(), r.begin(), r.end());
  }
  uint32_t const info = static_cast<uint32_t>(out.size());
  out.resize(out.size() + f.infoDataSize, 0);
  uint32_t const location = static_cast<uint32_t>(out.size());
  out.resize(out.size() + f.locationDataSize, 0);
  ttr::PutAt(header, 23, location, 4), ttr::PutAt(header, 27, f.locationDataSize, 4);
  ttr::PutAt(header, 31, location, 4), ttr::PutAt(header, 35, 0, 4);
  ttr::PutAt(header, 41, info, 4), ttr::PutAt(header, 45, f.infoDataSize, 4);
  ttr::PutAt(header, 49, countries, 4), ttr::PutAt(header, 53, recordSize, 2);
  ttr::PutAt(header, 55, uint32_t{recordSize} * records.size(), 4);
  ttr::PutAt(header, 59, maps, 4), ttr::PutAt(header, 63, f.mapRecordSize, 2);
  ttr::PutAt(header, 65, uint32_t{f.mapRecordSize} * f.maps.size(), 4);
  ttr::PutAt(header, 69, f.flags, 4);
  std::copy(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(body, 73)), out.begin());
  return out;
}

std::vector<Bytes> SampleFiles() {
  File_t f;
  f.locationDataSize = 300;
  Country_t a;
  a.extended = 0xE1, a.table = 1, a.country = 0xD;
  a.extent[0] = 1, a.extent[1] = 0xFFFFFF, a.extent[2] = 0x800000, a.extent[3] = 0x123456;
  a.pointOffset = 0, a.pointSize = 10, a.roadOffset = 40, a.roadSize = 12, a.areaOffset = 100, a.areaSize = 8;
  a.offsetWidths = 0x15, a.pointInfo = 1, a.roadInfo = 2, a.areaInfo = 3;
  Country_t b = a;
  b.extended = 0xE0, b.country = 2, b.pointOffset = 164, b.roadOffset = 200, b.areaOffset = 260;
  f.countries = {a, b};
  f.mapRecordSize = 4;
  f.maps = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  std::vector<Bytes> files{Build(f)};
  f.version = 2, f.coordinateBits = 13, f.headerLength = 100;
  files.push_back(Build(f));
  return files;
}

}  // namespace tlx::mapbuild::trf
