// The mounted volumes with the block devices behind them, as the volume scan of the device
// library needs them: for each mount of the mount table, the disk found for it in sysfs
// (through "dev/block/<major>:<minor>"), whether its medium is removable, its label and the
// USB device it hangs under. Where the machine's state is read from is a parameter, so that
// tests give a mount table and a sysfs tree they build. Paths are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DEV_MountTable.h"

namespace dev {

// Where the machine's state is read.
struct VolumeSourcePaths_t {
  std::string mountTable = kMountTablePath;
  std::string sysRoot = "/sys";
  // Links named after the volume labels (escaped as udev does, "\x20" for a blank), each
  // pointing at its block device.
  std::string labelFolder = "/dev/disk/by-label";
};

struct BlockVolume_t {
  std::string mountPoint;
  // False when no block device could be found for the mount (pseudo and network file
  // systems, a device missing from sysfs); the other fields are then empty.
  bool hasDisk = false;
  // The medium can be taken out: the disk's "removable" attribute is 1, or the disk hangs
  // under a USB device (USB sticks and units often report 0).
  bool removable = false;
  // The label of the file system; empty when it has none.
  std::string label;
  // The block device's place in the device tree below sysfs, for example
  // "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1".
  std::string devicePath;
};

// The mounts of the table in table order (a table that cannot be read gives none).
std::vector<BlockVolume_t> ScanBlockVolumes(const VolumeSourcePaths_t& paths);

// The same over a table already parsed.
std::vector<BlockVolume_t> BlockVolumesOfMounts(const std::vector<MountEntry_t>& mounts,
                                                const VolumeSourcePaths_t& paths);

// The name of the USB device under which the device path lies (for example "1-2", or
// "1-2.3" behind a hub): the last component of the form "<bus>-<port>[.<port>...]";
// empty for a device that is not on a USB bus. Volumes of one USB unit (its internal
// storage and its memory card) share it.
std::string UsbDeviceOfDevicePath(std::string_view devicePath);

// A label link's name with udev's "\xHH" escapes decoded.
std::string DecodedLabel(std::string_view linkName);

}  // namespace dev
