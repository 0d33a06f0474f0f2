// The bytes of one property-list file lying in a records folder, found and read by the
// record walk: a clip for the exact "Type" "RawMovie", a project for "Project", else
// nothing; at most one record, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BASE_String.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppRecords.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const auto& scratch = tlx::fuzz::Scratch_t::Get();
  // Projects read their clips' records from the data folder, kept inside the scratch folder.
  static const bool moved = ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1) == 0;
  (void)moved;
  const std::filesystem::path records = scratch / "records";
  std::error_code ignored;
  std::filesystem::remove_all(records, ignored);
  std::filesystem::create_directories(records / "ABC.localized", ignored);
  {
    std::ofstream file(records / "ABC.localized" / "record.plist", std::ios::binary);
    file.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
  }
  const auto found = app::MovieInfosAtPath(base::string::WStringWithNSString(records.string()));
  tlx::fuzz::Check(found.size() <= 1, "one file gives at most one record");
  if (found.empty()) return 0;
  tlx::fuzz::Check(!found[0].clip != !found[0].project, "a record is a clip or a project");
  const auto value = fnd::ParsePropertyList(std::string(reinterpret_cast<char const*>(data), size));
  const fnd::PlistDictionary_t* dictionary = value ? value->GetDictionary() : nullptr;
  tlx::fuzz::Check(dictionary != nullptr, "a record is a dictionary");
  const auto type = dictionary->find("Type");
  tlx::fuzz::Check(type != dictionary->end() && type->second.GetString(), "a record has a type");
  tlx::fuzz::Check(*type->second.GetString() == (found[0].clip ? "RawMovie" : "Project"), "the type names the record");
  return 0;
}
