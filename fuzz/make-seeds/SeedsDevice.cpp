// Seeds of the camera description target and the mount table target: the volume tests' and
// the camera tests' descriptions, and the device tests' tables.
#include "CW_CameraVolumes.h"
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
  // The connected camera's data-type walks and refused folders.
  namespace cw = cw_camera_volumes;
  seeds.emplace_back("usual.xml", BytesOf(cw::Description(cw::UsualDataTypes())));
  seeds.emplace_back("walk-sync.xml", BytesOf(cw::Description({{"GPSData", "GPS", "gpx", "InputOutput"},
                                                               {"Videos", "DCIM", "MP4", ""},
                                                               {"UserDataSync", "Sync", "gpx", ""},
                                                               {"FIT_TYPE_4", "FIT", "fit", ""},
                                                               {"Videos", "Late", "MOV", ""}})));
  seeds.emplace_back("walk-four-videos.xml", BytesOf(cw::Description({{"Videos", "V1", "MP4", ""},
                                                                      {"Videos", "V2", "MP4", ""},
                                                                      {"Videos", "V3", "MP4", ""},
                                                                      {"Videos", "V4", "MOV", ""},
                                                                      {"FIT_TYPE_4", "FIT", "fit", ""}})));
  seeds.emplace_back("outside.xml", BytesOf(cw::Description({{"Videos", "../..", "MP4", ""},
                                                             {"UserDataSync", "/home", "gpx", ""},
                                                             {"FIT_TYPE_4", "DCIM/../..", "fit", ""}})));
  seeds.emplace_back("no-model.xml", BytesOf(cw::Description({{"GPSData", "DCIM", "MP4", "OutputFromUnit"}}, "", "", "", "")));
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
