// The kernel's mount table in the form of /proc/self/mountinfo, and the volumes it holds:
// the mount points of local and removable file systems, in table order. Pseudo and network
// file systems are left out (probing them can hang the calling thread). Paths are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dev {

// The running process's mount table.
inline constexpr char kMountTablePath[] = "/proc/self/mountinfo";

// One line of the table.
struct MountEntry_t {
  std::string device;      // "major:minor" of the mounted device
  std::string mountPoint;  // escapes ("\040" for a space) decoded
  std::string fileSystemType;
  std::string source;
  bool readOnly = false;  // mounted read-only
};

// The entries of a table's text in order; a line that is not in the table's form is
// skipped.
std::vector<MountEntry_t> ParseMountTable(std::string_view text);

// The table read from a file (at most a few megabytes); false when it cannot be read.
bool ReadMountTable(const std::string& path, std::vector<MountEntry_t>& entries);

// True for the type of a local disk or removable medium's file system.
bool IsVolumeFileSystemType(std::string_view fileSystemType);

// The volumes of a table, in table order, each mount point once.
std::vector<std::string> VolumePaths(const std::vector<MountEntry_t>& entries);

// The volumes mounted now; empty when the table cannot be read.
std::vector<std::string> MountedVolumePaths(const std::string& mountTablePath = kMountTablePath);

}  // namespace dev
