// The kernel's mount table read from a file: entries with absolute mount points, volumes
// only of local file systems, each once and in table order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DEV_MountTable.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::string path = (scratch / "mountinfo").string();
  tlx::fuzz::WriteFile(path, data, size);
  std::vector<dev::MountEntry_t> entries;
  tlx::fuzz::Check(dev::ReadMountTable(path, entries), "a table file is read");
  for (const dev::MountEntry_t& entry : entries) {
    tlx::fuzz::Check(!entry.mountPoint.empty() && entry.mountPoint[0] == '/', "mount points are absolute");
  }
  const std::vector<std::string> volumes = dev::VolumePaths(entries);
  tlx::fuzz::Check(volumes == dev::MountedVolumePaths(path), "the file gives the volumes of its entries");
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    tlx::fuzz::Check(
        std::find(volumes.begin() + static_cast<std::ptrdiff_t>(i) + 1, volumes.end(), volumes[i]) == volumes.end(),
        "each volume once");
  }
  scratch.Clear();
  return 0;
}
