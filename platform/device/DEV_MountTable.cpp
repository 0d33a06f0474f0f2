#include "DEV_MountTable.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace dev_mount_table {

// The table of a machine with thousands of mounts stays far below this.
constexpr std::size_t kMaxTableBytes = 16u << 20;

// The fields of one line, split at spaces.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t space = line.find(' ', start);
    const std::size_t end = space == std::string_view::npos ? line.size() : space;
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// A path field with its octal escapes ("\040", "\011", "\012", "\134") decoded; false for
// an escape that is none of the kernel's.
bool Unescaped(std::string_view field, std::string& path) {
  path.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      path += field[i];
      continue;
    }
    int value = 0;
    for (std::size_t k = 1; k <= 3; ++k) {
      if (i + k >= field.size()) return false;
      const char digit = field[i + k];
      if (digit < '0' || digit > '7') return false;
      value = value * 8 + (digit - '0');
    }
    if (value == 0 || value > 0xff) return false;
    path += static_cast<char>(value);
    i += 3;
  }
  return true;
}

bool HasOption(std::string_view options, std::string_view option) {
  std::size_t start = 0;
  while (start <= options.size()) {
    const std::size_t comma = options.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? options.size() : comma;
    if (options.substr(start, end - start) == option) return true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

}  // namespace dev_mount_table

namespace dev {

std::vector<MountEntry_t> ParseMountTable(std::string_view text) {
  std::vector<MountEntry_t> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    const std::vector<std::string_view> fields = dev_mount_table::Fields(text.substr(start, end - start));
    start = end + 1;
    // id, parent id, device, root, mount point, options, optional fields, "-", type,
    // source, super-block options.
    if (fields.size() < 9) continue;
    const auto separator = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
    if (separator == fields.end() || fields.end() - separator < 3) continue;
    MountEntry_t entry;
    if (!dev_mount_table::Unescaped(fields[4], entry.mountPoint) || entry.mountPoint.empty() ||
        entry.mountPoint[0] != '/') {
      continue;
    }
    entry.device = std::string(fields[2]);
    entry.fileSystemType = std::string(separator[1]);
    if (!dev_mount_table::Unescaped(separator[2], entry.source)) continue;
    entry.readOnly = dev_mount_table::HasOption(fields[5], "ro");
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool ReadMountTable(const std::string& path, std::vector<MountEntry_t>& entries) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > dev_mount_table::kMaxTableBytes) return false;
  }
  entries = ParseMountTable(text);
  return true;
}

bool IsVolumeFileSystemType(std::string_view type) {
  static constexpr std::string_view kLocal[] = {
      "ext2", "ext3",  "ext4",  "xfs",  "btrfs", "f2fs", "jfs",     "reiserfs", "nilfs2", "zfs",
      "vfat", "msdos", "exfat", "ntfs", "ntfs3", "hfs",  "hfsplus", "iso9660",  "udf",    "fuseblk",
  };
  return std::find(std::begin(kLocal), std::end(kLocal), type) != std::end(kLocal);
}

std::vector<std::string> VolumePaths(const std::vector<MountEntry_t>& entries) {
  std::vector<std::string> paths;
  for (const MountEntry_t& entry : entries) {
    if (!IsVolumeFileSystemType(entry.fileSystemType)) continue;
    if (std::find(paths.begin(), paths.end(), entry.mountPoint) != paths.end()) continue;
    paths.push_back(entry.mountPoint);
  }
  return paths;
}

std::vector<std::string> MountedVolumePaths(const std::string& mountTablePath) {
  std::vector<MountEntry_t> entries;
  if (!ReadMountTable(mountTablePath, entries)) return {};
  return VolumePaths(entries);
}

}  // namespace dev
