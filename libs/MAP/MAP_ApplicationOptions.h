// What the map layer needs to know of the program it runs in: whether it is one of the map
// programs (its internal name holds "MAPSTEAD" or "QUAYMARK", in any case). The editor is
// not one.
#pragma once

#include <string>

namespace map {

class ApplicationOptions_t {
 public:
  explicit ApplicationOptions_t(std::wstring const& internalName);
  bool IsMapApplication() const { return mMapApplication; }

 private:
  bool mMapApplication;
};

// From the program's internal (executable) name, made on first use.
ApplicationOptions_t const& ApplicationOptions();

}  // namespace map
