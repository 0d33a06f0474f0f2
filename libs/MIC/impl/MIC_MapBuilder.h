// The map image writer: fills a new, empty disk image with one partition sized for its
// content, the files of every selected map, the map-set description file "PLOTVANE.PVN"
// and the search-index, sort, companion, traffic and type files prepared beforehand. The
// constructor does all the work; the object holds nothing afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dsk {
class Disk_t;
}
namespace gdb {
class Database_t;
}
namespace thr {
class CancelRequested_t;
class Progress_t;
}  // namespace thr
namespace tui {
class MessageBoxIntf_t;
}

namespace mic {

class MapBuilder_t {
 public:
  MapBuilder_t(dsk::Disk_t& disk, thr::CancelRequested_t const& cancel, tui::MessageBoxIntf_t& messageBox,
               gdb::Database_t const& selection, std::vector<std::wstring> const& indexFiles,
               std::vector<std::wstring> const& trafficFiles, std::vector<std::wstring> const& typeFiles,
               thr::Progress_t& progress, bool demSupported, bool useEntireDisk, bool omitNodFiles);
};

// Appends the size of each path that exists (base::except::OutOfRange_t at 4 GiB or more).
void GetFileSizes(std::vector<uint64_t>& sizes, std::vector<std::wstring> const& paths);
// Appends the sizes of the selected maps' files (as their regions list them), of a trial
// description file written to the path, and of the families' type files.
void GetMapSizes(std::vector<uint64_t>& sizes, gdb::Database_t const& selection, std::wstring const& trialPath,
                 bool demSupported, bool omitNodFiles);

}  // namespace mic
