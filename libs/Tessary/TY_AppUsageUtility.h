// Helpers of the usage data: the computer's hardware address, random identifiers and the
// digest text used for identifiers.
#pragma once

#include <optional>
#include <string>

class TYAppUsageUtility {
 public:
  // The hardware address of the primary Ethernet interface (the default route's) as six
  // upper-case hexadecimal pairs joined by ":"; none when there is none. The files are
  // parameters for tests.
  static std::optional<std::wstring> getMacAddress(const std::string& routePath = "/proc/net/route",
                                                   const std::string& netClassFolder = "/sys/class/net");
  // A new random UUID: 36 characters, upper-case hexadecimal in groups of 8, 4, 4, 4 and
  // 12 joined by "-".
  static std::wstring GetUUID();
  // The MD5 digest of the text's UTF-8 bytes as 32 hexadecimal digits, upper or lower case
  // as asked; none for no text.
  static std::optional<std::wstring> uuidForString(const std::optional<std::wstring>& text, bool uppercase);
};
