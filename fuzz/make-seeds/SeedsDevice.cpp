// Seeds of the camera description target and the mount table target: the volume tests' and
// the camera tests' descriptions, and the device tests' tables.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CW_CameraVolumes.h"
#include "DEV_MountTables.h"
#include "DEV_VolumeFixtures.h"
#include "GDX_DescriptionFixtures.h"
#include "FUZZ_Seeds.h"
#include "KAV_DeviceDescriptions.h"

namespace tlx::fuzz {

// Builds the text inputs for everything that is read from or about a device: descriptions, mount
// tables, damaged descriptions and card identifiers. Most are literals or fixture output turned
// straight into bytes. The mount info seeds are the exception, as they need a temporary folder
// tree that must exist while the tables are made and is removed afterwards.
Seeds_t KavDeviceDescriptionSeeds() {
  using namespace kav_device_descriptions;
  Seeds_t seeds;
  seeds.emplace_back("camera.xml", BytesOf(CameraDescription()));
  seeds.emplace_back("spaced.xml", BytesOf(Description(DataType("  Videos\n"))));
  seeds.emplace_back("no-videos.xml", BytesOf(Description(DataType("videos") + DataType("GPSData", "GPS"))));
  // The type name is an entity declared in the document's own DTD, so it reads as Videos only
  // after a parser has expanded it.
  seeds.emplace_back("doctype.xml", BytesOf("<!DOCTYPE Device [<!ENTITY a 'Videos'>]>" + Description(DataType("&a;"))));
  // The connected camera's data-type walks and refused folders.
  namespace cw = cw_camera_volumes;
  seeds.emplace_back("usual.xml", BytesOf(cw::Description(cw::UsualDataTypes())));
  // Videos appears twice with other types in between, so the order of the entries matters to a
  // walk that stops early or keeps one match.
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
  // Three ways to leave the volume: a relative path that climbs at once, an absolute path, and one
  // that enters DCIM before climbing above its start.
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

Seeds_t IomMountinfoSeeds() {
  // The volume tests' machine in the order of the target's tree (8:1, 8:17, 8:33, 8:49).
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("iom_seeds_" + std::to_string(::getpid()));
  Seeds_t seeds;
  {
    // The block ends this machine's life before the next one is built below the same folder.
    dev_volume_fixtures::Machine_t machine(folder);
    machine.Add({"$VOLUMES/UNIT", "1-2", 0, true, "UNIT"});
    machine.Add({"$VOLUMES/CARD", "1-2", 1, false, ""});
    machine.Add({"$VOLUMES/READER\\040CARD", "1-3", 0, true, ""});
    machine.Add({"$VOLUMES/DISK", "", 0, false, ""});
    // This adds a table row alone, for a volume that was never added to the machine.
    machine.Line("8:250", "$VOLUMES/gone", "vfat", "/dev/sdx1");
    seeds.emplace_back("machine", BytesOf(machine.Table()));
  }
  {
    // The unit's volume mounted a second time over the first mount: one volume.
    dev_volume_fixtures::Machine_t machine(folder / "twice");
    // Add returns the device number, which is kept because the second row must carry the same one
    // to count as the same volume.
    const std::string unit = machine.Add({"$VOLUMES/UNIT", "1-2", 0, true, "UNIT"});
    machine.Add({"$VOLUMES/CARD", "1-2", 1, false, ""});
    machine.Line(unit, "$VOLUMES/UNIT", "vfat", "/dev/sdb1");
    seeds.emplace_back("mounted-twice", BytesOf(machine.Table()));
  }
  std::error_code ignored;
  // The second machine's folder lies inside this one, so one call removes both. With the error
  // code argument a failed removal does not throw, and the seeds are still returned.
  std::filesystem::remove_all(folder, ignored);
  seeds.emplace_back("base", BytesOf(dev_mount_tables::kBase));
  return seeds;
}

Seeds_t GdxInvalidDescriptionSeeds() {
  // The placeholder tests' broken files, and a whole description cut short.
  const std::string pad(20, ' ');
  Seeds_t seeds;
  seeds.emplace_back("trimmed", BytesOf("<Device><Model><PartNumber> 006-B1234-00 \n</PartNumber></Model>" + pad + "<broken"));
  // The first part number stands before any model element and the second inside one, so the seed
  // tells apart a reader that searches the whole text from one that looks within the model.
  seeds.emplace_back("outside", BytesOf("<PartNumber>outside</PartNumber><Model><PartNumber>inner</PartNumber></Model>" + pad));
  // The spaces push the model to offset 2100, beyond the reach of a reader that looks only at the
  // first 2048 bytes.
  seeds.emplace_back("late", BytesOf(std::string(2100, ' ') + "<Model><PartNumber>late</PartNumber></Model>"));
  // The length is given because the text holds a zero byte: 7 characters before it, the zero, and
  // 34 after it make 42. Without the length the string would end after the opening tag. Editing
  // the literal means counting again.
  seeds.emplace_back("zero", BytesOf(std::string("<Model>\0<PartNumber>x</PartNumber></Model>", 42) + pad));
  const std::string whole = gdx_fixtures::FullUnit(2).Xml();
  seeds.emplace_back("cut", BytesOf(whole.substr(0, whole.size() / 2)));
  return seeds;
}

Seeds_t GdxCardIdSeeds() {
  Seeds_t seeds;
  // Six ASCII characters, two bytes for the accented letter and the zero byte make 9; the explicit
  // length keeps the zero in the seed.
  seeds.emplace_back("id", BytesOf(std::string("Karte-\xc3\xa4\0", 9)));
  seeds.emplace_back("trailing", BytesOf(std::string("AB\0junk", 7)));
  seeds.emplace_back("no-end", BytesOf("ABC"));
  // The bytes 0xFF and 0xFE never occur in valid UTF-8.
  seeds.emplace_back("not-utf8", BytesOf(std::string("\xff\xfe\0", 3)));
  return seeds;
}

}  // namespace tlx::fuzz
