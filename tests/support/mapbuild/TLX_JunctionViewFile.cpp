#include "TLX_JunctionViewFile.h"

namespace tlx::mapbuild {

Bytes BuildJunctionViewFile(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 4096) & 0xFF);
  return bytes;
}

Bytes SampleJunctionViewFile() { return BuildJunctionViewFile(13 * 4096 + 100); }

}  // namespace tlx::mapbuild
