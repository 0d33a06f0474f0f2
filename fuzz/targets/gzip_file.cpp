// A gzip file from outside expanded beside itself ("input.gz" to "input"). Files are
// capped at 16 MiB so that a bomb ends in an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BASE_Exception.h"
#include "ZIP_Gzip.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tlx::fuzz::LimitFileSize(16 << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::string path = (scratch / "input.gz").string();
  tlx::fuzz::WriteFile(path, data, size);
  try {
    zip::UncompressFile(path);
  } catch (base::except::Exception_t const&) {
  }
  scratch.Clear();
  return 0;
}
