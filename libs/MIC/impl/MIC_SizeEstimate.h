// How many bytes the map image of a selection will take, counted as the image writer lays
// it out: every file rounded up to whole blocks, plus the root directory. GetSizeEstimate
// counts the trimmed search-index and traffic files as well; GetMapsSize only the map
// files, the description file and the type files. Both hold the process lock.
#pragma once

#include <cstdint>
#include <vector>

namespace gdb {
class Database_t;
}

namespace mic {

uint64_t GetSizeEstimate(gdb::Database_t const& selection, bool demSupported, bool omitNodFiles);
uint64_t GetMapsSize(gdb::Database_t const& selection, bool demSupported, bool omitNodFiles);

// The bytes an image of files of these sizes takes: the blocks of their layout, the root
// directory included, times the block size, in 64 bits (a layout of the largest size,
// 0x800000 sectors, is 0x100000000 bytes). dsk::ExceededMaxDiskSize_t beyond that.
uint64_t LaidOutBytes(std::vector<uint64_t> const& sizes);

}  // namespace mic
