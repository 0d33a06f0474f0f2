/*
 * Writes the header and then the records field by field through one little-endian helper, so the
 * bytes depend on neither the host's byte order nor struct padding.
 */
#include "TLX_MapIndexFile.h"

namespace tlx_map_index_file {

void PutU32(tlx::mapbuild::Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace tlx_map_index_file

namespace tlx::mapbuild {

Bytes BuildMapIndexFile(MapIndexFile_t const& file) {
  using tlx_map_index_file::PutU32;
  Bytes out;
  PutU32(out, file.magic);
  out.push_back(static_cast<uint8_t>(file.version));
  out.push_back(static_cast<uint8_t>(file.version >> 8));
  PutU32(out, file.recordSize);
  // A negative count stands for the true number; a given one goes out as it is, while the loop
  // below still writes each record.
  PutU32(out, file.recordCount < 0 ? static_cast<uint32_t>(file.records.size()) : static_cast<uint32_t>(file.recordCount));
  for (MapIndexRecord_t const& record : file.records) {
    PutU32(out, record.familyMapId);
    PutU32(out, record.productId);
    PutU32(out, record.mapId);
  }
  out.insert(out.end(), file.trailingBytes, 0x5A);
  return out;
}

}  // namespace tlx::mapbuild
