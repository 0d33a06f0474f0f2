// Identifiers of this computer for the usage reports, read from the kernel's and the
// system's files (the folders are parameters so that tests hand in their own).
#pragma once

#include <optional>
#include <string>

namespace dev {

// An identifier of this computer for this program only: the machine id (32 hexadecimal
// digits of /etc/machine-id) run through a keyed hash (HMAC-SHA-256) with the program's
// fixed key, its first 16 bytes as 32 upper-case hexadecimal digits. The machine id itself
// never leaves the computer, and other programs cannot match this identifier with theirs.
// None when the file is missing or holds no machine id.
std::optional<std::string> AppSpecificMachineId(const std::string& machineIdPath = "/etc/machine-id");

// The hardware address of the primary Ethernet interface, the one of the default route in
// the kernel's route table (/proc/net/route), read from "<interface>/address" of the
// network class folder, as six upper-case hexadecimal pairs joined by ":". None when no
// default route is found or its interface has no six-byte address.
std::optional<std::string> PrimaryEthernetAddress(const std::string& routePath = "/proc/net/route",
                                                  const std::string& netClassFolder = "/sys/class/net");

}  // namespace dev
