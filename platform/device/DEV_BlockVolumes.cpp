#include "DEV_BlockVolumes.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace dev_block_volumes {

namespace fs = std::filesystem;

// The first line of a small attribute file; empty when it cannot be read.
std::string Attribute(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string line;
  std::getline(in, line);
  if (line.size() > 64) line.clear();
  return line;
}

bool IsUsbDeviceName(std::string_view name) {
  // <bus>-<port>[.<port>...]: digits, one "-", then digits separated by single dots.
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return false;
  for (std::size_t i = 0; i < dash; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  bool digitBefore = false;
  for (std::size_t i = dash + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digitBefore = true;
    } else if (c == '.' && digitBefore) {
      digitBefore = false;
    } else {
      return false;
    }
  }
  return digitBefore;
}

// The label whose link points at the block device of that name.
std::string LabelOf(const std::string& labelFolder, const std::string& blockName) {
  std::error_code error;
  fs::directory_iterator it(labelFolder, error);
  if (error) return {};
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    std::error_code linkError;
    const fs::path target = fs::read_symlink(it->path(), linkError);
    if (linkError) continue;
    if (target.filename().string() == blockName) return dev::DecodedLabel(it->path().filename().string());
  }
  return {};
}

}  // namespace dev_block_volumes

namespace dev {

std::string UsbDeviceOfDevicePath(std::string_view devicePath) {
  std::string found;
  std::size_t start = 0;
  while (start <= devicePath.size()) {
    const std::size_t slash = devicePath.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? devicePath.size() : slash;
    const std::string_view component = devicePath.substr(start, end - start);
    if (dev_block_volumes::IsUsbDeviceName(component)) found = std::string(component);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return found;
}

std::string DecodedLabel(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      const int value = std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16);
      if (value != 0) {
        out += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

std::vector<BlockVolume_t> BlockVolumesOfMounts(const std::vector<MountEntry_t>& mounts,
                                                const VolumeSourcePaths_t& paths) {
  namespace fs = std::filesystem;
  namespace bv = dev_block_volumes;
  std::vector<BlockVolume_t> volumes;
  std::error_code error;
  const fs::path sysRoot = fs::weakly_canonical(paths.sysRoot, error);
  for (const MountEntry_t& mount : mounts) {
    BlockVolume_t volume;
    volume.mountPoint = mount.mountPoint;
    if (!mount.device.empty() &&
        mount.device.find('/') == std::string::npos && mount.device.find("..") == std::string::npos) {
      std::error_code resolveError;
      const fs::path block = fs::canonical(fs::path(paths.sysRoot) / "dev" / "block" / mount.device, resolveError);
      const std::string blockText = block.string();
      const std::string rootText = sysRoot.string();
      // Only a device inside the sysfs tree counts.
      if (!resolveError && blockText.size() > rootText.size() && blockText.rfind(rootText + "/", 0) == 0) {
        volume.hasDisk = true;
        volume.devicePath = blockText.substr(rootText.size());
        // A partition's removable flag is its disk's.
        const fs::path disk = fs::exists(block / "partition", resolveError) ? block.parent_path() : block;
        const bool onUsb = !UsbDeviceOfDevicePath(volume.devicePath).empty();
        volume.removable = bv::Attribute(disk / "removable") == "1" || onUsb;
        volume.label = bv::LabelOf(paths.labelFolder, block.filename().string());
      }
    }
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

std::vector<BlockVolume_t> ScanBlockVolumes(const VolumeSourcePaths_t& paths) {
  std::vector<MountEntry_t> mounts;
  if (!ReadMountTable(paths.mountTable, mounts)) return {};
  return BlockVolumesOfMounts(mounts, paths);
}

}  // namespace dev
