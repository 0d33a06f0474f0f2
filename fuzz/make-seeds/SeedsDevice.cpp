// Seeds of the camera description target and the mount table target: the volume tests'
// descriptions and the device tests' tables.
#include "DEV_MountTables.h"
#include "FUZZ_Seeds.h"
#include "KAV_DeviceDescriptions.h"

namespace tlx::fuzz {

Seeds_t KavDeviceDescriptionSeeds() {
  using namespace kav_device_descriptions;
  Seeds_t seeds;
  seeds.emplace_back("camera.xml", BytesOf(CameraDescription()));
  seeds.emplace_back("spaced.xml", BytesOf(Description(DataType("  Videos\n"))));
  seeds.emplace_back("no-videos.xml", BytesOf(Description(DataType("videos") + DataType("GPSData", "GPS"))));
  seeds.emplace_back("doctype.xml", BytesOf("<!DOCTYPE Device [<!ENTITY a 'Videos'>]>" + Description(DataType("&a;"))));
  return seeds;
}

Seeds_t DevMountTableSeeds() {
  using namespace dev_mount_tables;
  Seeds_t seeds;
  seeds.emplace_back("base", BytesOf(kBase));
  seeds.emplace_back("cameras", BytesOf(std::string(kBase) + Line(60, "/media/u/CAM\\040ONE", "vfat", "ro") +
                                        Line(61, "/media/u/DISK", "exfat") + Line(62, "/media/u/DISK", "exfat")));
  return seeds;
}

}  // namespace tlx::fuzz
