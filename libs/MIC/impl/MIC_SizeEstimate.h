// How many bytes the map image of a selection will take, counted as the image writer lays
// it out: every file rounded up to whole blocks, plus the root directory. GetSizeEstimate
// counts the trimmed search-index and traffic files as well; GetMapsSize only the map
// files, the description file and the type files. Both hold the process lock.
#pragma once

#include <cstdint>

namespace gdb {
class Database_t;
}

namespace mic {

uint64_t GetSizeEstimate(gdb::Database_t const& selection, bool demSupported, bool omitNodFiles);
uint64_t GetMapsSize(gdb::Database_t const& selection, bool demSupported, bool omitNodFiles);

}  // namespace mic
