// Bytes taken as the kernel's mount table, scanned against a fixed sysfs tree of removable
// USB disks, a unit's two volumes among them: the volume map holds only paths ending in
// "/" with names, described units are removable volumes, and a medium's units share its
// USB device. "$VOLUMES" in the input stands for the folder of the tree's volumes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "DEV_VolumeFixtures.h"
#include "IOM_Volumes.h"
#include "TLX_FuzzSupport.h"

namespace iom_mountinfo_fuzz {

// The sysfs tree: 8:1 and 8:17 one USB unit, 8:33 a card reader, 8:49 an internal disk.
const dev::VolumeSourcePaths_t& Machine() {
  static const dev::VolumeSourcePaths_t paths = [] {
    const std::filesystem::path folder = tlx::fuzz::Scratch_t::Get() / "machine";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    dev_volume_fixtures::Machine_t machine(folder);
    const std::filesystem::path unit = folder / "volumes" / "UNIT";
    dev_volume_fixtures::Machine_t::Write(unit / "Talvex" / "TalvexDevice.xml", "<Device/>");
    std::filesystem::create_directories(folder / "volumes" / "CARD");
    machine.Add({unit.string(), "1-2", 0, true, "UNIT"});
    machine.Add({(folder / "volumes" / "CARD").string(), "1-2", 1, false, ""});
    machine.Add({(folder / "volumes" / "READER").string(), "1-3", 0, true, "R\\x20A"});
    machine.Add({(folder / "volumes" / "DISK").string(), "", 0, false, ""});
    return machine.Paths();
  }();
  return paths;
}

}  // namespace iom_mountinfo_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  dev::VolumeSourcePaths_t paths = iom_mountinfo_fuzz::Machine();
  paths.mountTable = (tlx::fuzz::Scratch_t::Get() / "mountinfo").string();
  std::string table(reinterpret_cast<const char*>(data), size);
  const std::string volumes = (tlx::fuzz::Scratch_t::Get() / "machine" / "volumes").string();
  for (std::size_t at = table.find("$VOLUMES"); at != std::string::npos; at = table.find("$VOLUMES", at + 1)) {
    table.replace(at, 8, volumes);
  }
  tlx::fuzz::WriteFile(paths.mountTable, reinterpret_cast<const uint8_t*>(table.data()), table.size());
  iom::SetVolumeSource(paths);
  for (const auto& [path, name] : iom::FindAllRemovableVolumes()) {
    tlx::fuzz::Check(path.size() > 1 && path.back() == L'/' && !name.empty(), "volume paths end in / and have names");
  }
  std::set<std::wstring> devices;
  for (const iom::Disk_t& unit : iom::FindAllTalvexDevices()) {
    tlx::fuzz::Check(unit.removable && iom::IsTalvexMassStorage(unit), "described units are removable volumes");
    tlx::fuzz::Check(devices.insert(unit.devicePath).second, "a unit's volume is listed once");
  }
  for (const iom::Disk_t& medium : iom::FindAllRemovableMedia()) {
    for (const iom::Disk_t& unit : iom::FindAllMStorsForMediaAtVolume(medium.volumePath + L"/")) {
      tlx::fuzz::Check(!iom::GetUSBLocationId(unit).empty() &&
                           iom::GetUSBLocationId(unit) == iom::GetUSBLocationId(medium),
                       "a medium's units share its USB device");
    }
  }
  iom::SetVolumeSource(dev::VolumeSourcePaths_t());
  return 0;
}
