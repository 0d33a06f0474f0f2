// A device described by its description file ("Talvex/TalvexDevice.xml" on a mass-storage
// unit): its model description and the files the description locates for a data type.
#pragma once

#include <string>
#include <vector>

#include "GDX_Device.h"

namespace gdx {

class TalvexXmlDevice_t : public Device_t {
 public:
  ~TalvexXmlDevice_t() override;

  // The unit's model description from the description file.
  virtual std::wstring ModelDescription() const = 0;
  // The absolute paths of the device's files that the description file locates for the
  // data type in the format, among the files of the transfer direction (1: files the unit
  // outputs), found by a recursive search of each location; the default folder stands for
  // a location without a folder. When nothing is found, one path from the first location
  // with the default name as file name. An undeclared data type gives no path.
  virtual std::vector<std::wstring> LocationsForXfer(const std::wstring& dataType, const std::wstring& format,
                                                     const std::wstring& defaultFolder, const std::wstring& defaultName,
                                                     int direction) const = 0;
};

}  // namespace gdx
