// Mount tables in the kernel's form for the device tests and the fuzz seeds. Header-only.
#pragma once

#include <string>

namespace dev_mount_tables {

// A machine's table without removable media: proc, the root disk, sysfs, tmpfs and two
// network shares.
inline const char kBase[] =
    "22 1 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "29 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "25 22 0:23 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
    "40 29 0:34 / /run rw,nosuid,nodev shared:5 - tmpfs tmpfs rw,size=1612k,mode=755\n"
    "41 29 0:35 / /net rw,relatime shared:20 - nfs4 server:/export rw,vers=4.2\n"
    "42 29 0:36 / /mnt/share rw,relatime - cifs //nas/share rw\n";

// One mounted medium's line.
inline std::string Line(int id, const std::string& mountPoint, const std::string& type,
                        const std::string& options = "rw") {
  return std::to_string(id) + " 29 8:17 / " + mountPoint + " " + options + ",nosuid shared:300 - " + type +
         " /dev/sdb1 rw,fmask=0022\n";
}

}  // namespace dev_mount_tables
