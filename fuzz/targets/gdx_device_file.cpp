// A unit's description file ("Talvex/TalvexDevice.xml") on a volume folder, opened through
// the factory: a description, or InvalidTalvexDeviceFile_t. A reader answers every query
// in both directions with the tests' map of known identifiers (a unit without
// MassStorageMode, which the capability ProductInventory tells, finds no location and no
// identifier), and a rename writes a file that reads again with the new name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDX_Exception.h"
#include "GDX_KnownIdentifiers.h"
#include "GLO_SmartPtr.h"
#include "TLX_FuzzSupport.h"
#include "XML_Lib.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"

// libFuzzer calls this once, before the first input. The static object is built on that call and
// lives until the process exits, so one xml::Lib_t spans the whole run instead of being made anew
// for each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  std::filesystem::create_directories(scratch / "Talvex");
  // The input has no option byte: all of it becomes the file, and an empty input gives an empty
  // file.
  tlx::fuzz::WriteFile(scratch / "Talvex" / "TalvexDevice.xml", data, size);
  const std::wstring path = base::string::FromUtf8((scratch / "Talvex" / "TalvexDevice.xml").string());
  gdx::TalvexDeviceFileFactory_t factory;
  glo::SmartPtr_t<gdx::TalvexDeviceFileIntf_t> reader;
  try {
    // release() hands ownership over to reader, which is declared outside the try so that the
    // queries below can use it. Only InvalidTalvexDeviceFile_t counts as a normal refusal; another
    // exception type leaves the function.
    reader = factory.GetDeviceFile(path).release();
  } catch (const gdx::InvalidTalvexDeviceFile_t&) {
    // This return skips the Clear at the end, so the folder is emptied here before the next input.
    scratch.Clear();
    return 0;
  }
  tlx::fuzz::Check(reader.Get() != nullptr, "a description gives a reader");
  const gdx::Capabilities_t capabilities = reader->Capabilities(gdx_known_identifiers::FullMap());
  // The order matters: the full map goes first, and the second call, given an empty map, must
  // still return that first answer.
  tlx::fuzz::Check(reader->Capabilities({}) == capabilities, "the first capability set stays");
  const bool mass = capabilities.count(gdx::Capability_t::ProductInventory) != 0;
  (void)reader->ModelDescription();
  (void)reader->PartNumber();
  (void)reader->ModelVersion();
  (void)reader->UnitId();
  (void)reader->DisplayName();
  (void)reader->CurrentVersion(reader->PartNumber());
  (void)reader->CustomMapsExtension();
  (void)reader->DeviceLimitsExtension();
  (void)reader->DeviceExtension();
  const std::vector<std::wstring> partNumbers = reader->UpdateFilePartNumbers();
  for (const std::wstring& partNumber : partNumbers) {
    (void)reader->LocationForUpdate(partNumber, L"D", L"F");
    (void)reader->LocationForPartNumber(partNumber);
    (void)reader->CurrentVersion(partNumber);
  }
  (void)reader->PathForUpdateFilename(L"gupdate.rgn");
  (void)reader->PartNumberForUpdateFilename(L"gupdate.rgn");
  (void)reader->PartNumberForLocation(L"Talvex", L"gupdate.rgn");
  const auto map = gdx_known_identifiers::FullMap();
  for (const auto& [keyword, identifiers] : map) {
    (void)reader->PathForDataType(keyword, L"_Logs");
    for (const gdx::XferDirection_t direction : {gdx::Send, gdx::Receive}) {
      for (const std::wstring& identifier : reader->XferIdentifiers(keyword, direction)) {
        (void)reader->LocationForXfer(keyword, identifier, L"D", L"N", direction);
        (void)reader->AllFilesForIdentifier(identifier, L"D");
      }
      // The loop above asks with identifiers the reader itself reports; this one asks with those
      // of the map, which the description need not contain.
      for (const std::wstring& identifier : identifiers) {
        (void)reader->LocationForXfer(keyword, identifier, L"D", direction);
        (void)reader->SupportsFileFormat(keyword, direction, identifier);
        (void)reader->ExternalLocationForXfer(keyword, identifier, direction);
      }
      // One hit is enough: with no location and no external place, a single reported identifier
      // still makes found true, and the check then fails if mass is false.
      const bool found = !reader->LocationForXfer(keyword, identifiers, L"D", L"N", direction).empty() ||
                         reader->ExternalLocationForXfer(keyword, {}, direction).IsKnown() ||
                         !reader->XferIdentifiers(keyword, direction).empty();
      // This binds one way only: a unit with ProductInventory may find nothing and still pass.
      tlx::fuzz::Check(mass || !found, "a unit without data types has no location");
    }
  }
  tlx::fuzz::Check(mass || reader->AllLocationsForReceiving().empty(), "a unit without data types has no place");
  if (mass) {
    tlx::fuzz::Check(reader->ProductInventory().Regions().size() == partNumbers.size(), "one region per update file");
  }
  // A rename writes a description that reads again, with the new name.
  reader->Rename(L"Trail");
  glo::SmartPtr_t<gdx::TalvexDeviceFileIntf_t> again;
  try {
    // The same path is opened again, so this reader sees what Rename left on disk, while the first
    // one stays alive for the unit id comparison.
    again = factory.GetDeviceFile(path).release();
  } catch (const gdx::InvalidTalvexDeviceFile_t&) {
    // The exception accepted at the first opening is a failure here.
    tlx::fuzz::Check(false, "a renamed description reads again");
  }
  tlx::fuzz::Check(again->DisplayName().IsKnown() && again->DisplayName().Value() == L"Trail", "the new name is read");
  tlx::fuzz::Check(again->UnitId() == reader->UnitId(), "the unit id stays");
  scratch.Clear();
  return 0;
}
