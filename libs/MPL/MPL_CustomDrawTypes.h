// The custom draw types of a map product family: the family's own type file, which tells
// how its map objects are drawn. The map products open their families' type files; while
// none are installed no family has one, and every family answers with empty draw types.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace mpl {

class CustomDrawTypes_t {
 public:
  explicit CustomDrawTypes_t(uint16_t familyNumber, bool hasTypeFile = false)
      : mFamilyNumber(familyNumber), mHasTypeFile(hasTypeFile) {}
  uint16_t FamilyNumber() const { return mFamilyNumber; }
  // Whether the family's draw types come from an open type file.
  bool HasTypeFile() const { return mHasTypeFile; }

 private:
  uint16_t mFamilyNumber;
  bool mHasTypeFile;
};

// The shared draw types of the family, from the process-wide cache (made on first use by
// the installed opener, or without a type file when none is installed).
const CustomDrawTypes_t& CustomDrawTypes(uint16_t familyNumber);

// Installs the opener of the families' type files (the map products' own, or a fake in a
// test) and empties the cache; an empty function puts the stand-in back.
void SetCustomDrawTypesOpener(std::function<bool(uint16_t familyNumber)> hasTypeFile);

}  // namespace mpl
