// A zip archive from outside: its size summary, then extraction into an empty folder.
// Whatever the entries' names say, nothing may appear outside that folder. Every file the
// process writes is capped at 16 MiB and the free space the size check sees at 256 MiB, so
// that a decompression bomb ends in an error instead of filling the disk.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "ZIP_UnzipFile.h"
#include "ZIP_Utilities.h"
#include "TLX_FuzzSupport.h"

namespace zip_unzip {

uint64_t FixedFreeSpace(std::wstring const&) { return uint64_t(256) << 20; }

// The names directly in the scratch folder: only "archive.zip" and "out" may be there.
bool OnlyExpectedNames(std::filesystem::path const& folder) {
  std::error_code ignored;
  for (auto const& entry : std::filesystem::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name != "archive.zip" && name != "out") return false;
  }
  return true;
}

}  // namespace zip_unzip

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tlx::fuzz::LimitFileSize(16 << 20);
  zip::detail::SetFreeSpaceQuery(&zip_unzip::FixedFreeSpace);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const auto archive = scratch / "archive.zip";
  const auto out = scratch / "out";
  tlx::fuzz::WriteFile(archive, data, size);
  std::filesystem::create_directory(out);
  try {
    zip::UnzipFile_t unzip(base::string::FromUtf8(archive.string()));
    unsigned int files = 0;
    unsigned long long bytes = 0;
    unzip.GetSizeInfo(files, bytes);
    unzip.Unzip(base::string::FromUtf8(out.string()));
  } catch (base::except::Exception_t const&) {
  }
  tlx::fuzz::Check(zip_unzip::OnlyExpectedNames(scratch.Path()), "no entry lands outside the output folder");
  scratch.Clear();
  return 0;
}
