/*
 * Stores and reads short texts as extended attributes of a file, adding the "user." prefix on both
 * the write and read paths so they agree on the name.
 */
#include "BASE_FileAttributes.h"

#include <sys/xattr.h>

namespace {

std::string AttributeName(const std::string& attribute) {
  static const std::string kPrefix = "user.";
  if (attribute.compare(0, kPrefix.size(), kPrefix) == 0) return attribute;
  return kPrefix + attribute;
}

}  // namespace

void NSFileManager_Talvex::writeFileAttribute(const std::string& attribute, const std::string& value,
                                              const std::string& filePath) {
  ::setxattr(filePath.c_str(), AttributeName(attribute).c_str(), value.data(), value.size(), 0);
}

std::optional<std::string> NSFileManager_Talvex::valueForFileAttribute(const std::string& attribute,
                                                                       const std::string& filePath) {
  const std::string name = AttributeName(attribute);
  const ssize_t size = ::getxattr(filePath.c_str(), name.c_str(), nullptr, 0);
  // The first call only asks for the length: 255 bytes pass, 256 give nothing.
  if (size <= 0 || size > 255) return std::nullopt;
  char buffer[255];
  const ssize_t got = ::getxattr(filePath.c_str(), name.c_str(), buffer, sizeof buffer);
  // The value may change between the two calls, so the second result is checked too.
  if (got <= 0 || got > 255) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(got));
}
