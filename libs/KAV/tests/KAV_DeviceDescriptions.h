// Camera description files ("Talvex/TalvexDevice.xml") for the volume tests and the fuzz
// seeds. Header-only.
#pragma once

#include <string>

namespace kav_device_descriptions {

inline std::string Description(const std::string& dataTypes) {
  return "<?xml version='1.0' encoding='UTF-8'?>\n<Device><Model><Description>Kavo</Description></Model>"
         "<MassStorageMode>" + dataTypes + "</MassStorageMode></Device>\n";
}

inline std::string DataType(const std::string& name, const std::string& folder = "DCIM") {
  return "<DataType><Name>" + name + "</Name><File><Location><Path>" + folder +
         "</Path></Location></File></DataType>";
}

// A camera whose third data type is its movies.
inline std::string CameraDescription() {
  return Description(DataType("GPSData", "GPS") + DataType("FIT_TYPE_4", "FIT") + DataType("Videos"));
}

}  // namespace kav_device_descriptions
