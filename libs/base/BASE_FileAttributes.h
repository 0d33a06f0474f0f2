// Extended file attributes holding short UTF-8 texts. The attribute names are those of
// the user namespace: a name without the "user." prefix gets it, because Linux keeps
// unprefixed names for nobody.
#pragma once

#include <optional>
#include <string>

struct NSFileManager_Talvex {
  // Sets the attribute to the UTF-8 bytes of value (no terminating zero); failures are
  // ignored.
  static void writeFileAttribute(const std::string& attribute, const std::string& value,
                                 const std::string& filePath);
  // The value when it is 1 to 255 bytes long; nothing otherwise, also for a missing
  // attribute.
  static std::optional<std::string> valueForFileAttribute(const std::string& attribute,
                                                          const std::string& filePath);
};
