// Junction-view files of a map product family for tests. The family only names the file and
// opens it for reading; its bytes pass to the reader as they are. The writer makes bytes that
// differ from page to page of the product file cache (4096 bytes), so a read from the wrong
// place shows.
#pragma once

#include <cstddef>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

// Bytes of a junction-view file of the given size: byte i is (i * 7 + i / 4096) & 0xFF.
Bytes BuildJunctionViewFile(std::size_t size);
// The sample: thirteen pages and a part, more than the product file cache holds.
Bytes SampleJunctionViewFile();

}  // namespace tlx::mapbuild
