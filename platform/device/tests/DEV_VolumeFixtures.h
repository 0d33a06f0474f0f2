// A machine's volume state built in a folder for the volume-scan tests and the fuzz seeds:
// a mount table in the kernel's form, a sysfs tree with the block devices behind the
// mounts (USB units with several logical units, card readers, internal disks) and label
// links. Header-only.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "DEV_BlockVolumes.h"

namespace dev_volume_fixtures {

namespace fs = std::filesystem;

struct Disk_t {
  std::string mountPoint;         // as it appears in the table, escapes included
  std::string usbDevice;          // "1-2": on a USB bus; empty: an internal (SATA) disk
  int lun = 0;                    // the logical unit under the USB device
  bool removableAttribute = true; // the disk's "removable" file
  std::string label;              // empty: no label link
  std::string type = "vfat";
};

class Machine_t {
 public:
  explicit Machine_t(fs::path folder) : mFolder(std::move(folder)) {
    fs::create_directories(mFolder / "sys" / "dev" / "block");
    fs::create_directories(mFolder / "by-label");
    mTable =
        "22 1 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
        "29 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
        "40 29 0:34 / /run rw,nosuid,nodev shared:5 - tmpfs tmpfs rw,size=1612k,mode=755\n";
  }

  // Adds the disk's sysfs entries and its table line; gives its "major:minor".
  std::string Add(const Disk_t& disk) {
    const int minor = 16 * mDisks++ + 1;
    const std::string name = std::string("sd") + static_cast<char>('b' + mDisks - 1);
    fs::path device = mFolder / "sys" / "devices" / "pci0000:00";
    if (disk.usbDevice.empty()) {
      device /= "0000:00:17.0/ata1/host0/target0:0:0/0:0:0:" + std::to_string(mDisks);
    } else {
      const std::string host = "host" + std::to_string(6 + mDisks);
      device /= "0000:00:14.0/usb1/" + disk.usbDevice + "/" + disk.usbDevice + ":1.0/" + host + "/target" +
                host.substr(4) + ":0:0/" + host.substr(4) + ":0:0:" + std::to_string(disk.lun);
    }
    const fs::path block = device / "block" / name;
    fs::create_directories(block / (name + "1"));
    Write(block / "removable", disk.removableAttribute ? "1\n" : "0\n");
    Write(block / (name + "1") / "partition", "1\n");
    const std::string number = "8:" + std::to_string(minor);
    fs::create_symlink(fs::relative(block / (name + "1"), mFolder / "sys" / "dev" / "block"),
                       mFolder / "sys" / "dev" / "block" / number);
    if (!disk.label.empty()) fs::create_symlink("../../" + name + "1", mFolder / "by-label" / disk.label);
    Line(number, disk.mountPoint, disk.type, "/dev/" + name + "1");
    return number;
  }

  // A path as the mount table writes it: space, tab, newline and backslash as octal escapes.
  static std::string Escaped(const std::string& path) {
    std::string out;
    for (const char c : path) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
        const auto v = static_cast<unsigned char>(c);
        out += '\\';
        out += static_cast<char>('0' + (v >> 6));
        out += static_cast<char>('0' + ((v >> 3) & 7));
        out += static_cast<char>('0' + (v & 7));
      } else {
        out += c;
      }
    }
    return out;
  }

  // A table line of its own (a mount whose device sysfs does not know, a pseudo file system).
  void Line(const std::string& number, const std::string& mountPoint, const std::string& type,
            const std::string& source) {
    mTable += std::to_string(100 + mLines++) + " 29 " + number + " / " + mountPoint + " rw,nosuid shared:300 - " +
              type + " " + source + " rw\n";
  }

  // Makes "major:minor" stand for a removable USB disk (for a real mount's device number).
  void MapDevice(const std::string& number, const std::string& usbDevice) {
    const fs::path block = mFolder / "sys" / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / usbDevice /
                           (usbDevice + ":1.0") / "host9" / "target9:0:0" / "9:0:0:0" / "block" / "sdz";
    fs::create_directories(block);
    Write(block / "removable", "1\n");
    fs::create_symlink(fs::relative(block, mFolder / "sys" / "dev" / "block"), mFolder / "sys" / "dev" / "block" / number);
  }

  const std::string& Table() const { return mTable; }

  // Writes the table; the paths of the state for the scan.
  dev::VolumeSourcePaths_t Paths(const std::string& table) const {
    Write(mFolder / "mountinfo", table);
    dev::VolumeSourcePaths_t paths;
    paths.mountTable = (mFolder / "mountinfo").string();
    paths.sysRoot = (mFolder / "sys").string();
    paths.labelFolder = (mFolder / "by-label").string();
    return paths;
  }
  dev::VolumeSourcePaths_t Paths() const { return Paths(mTable); }

  static void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  fs::path mFolder;
  std::string mTable;
  int mDisks = 0;
  int mLines = 0;
};

}  // namespace dev_volume_fixtures
