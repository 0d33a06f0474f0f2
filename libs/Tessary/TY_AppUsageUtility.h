// Helpers of the usage data.
#pragma once

#include <optional>
#include <string>

class TYAppUsageUtility {
 public:
  // The MD5 digest of the text's UTF-8 bytes as 32 hexadecimal digits, upper or lower case
  // as asked; none for no text.
  static std::optional<std::wstring> uuidForString(const std::optional<std::wstring>& text, bool uppercase);
};
