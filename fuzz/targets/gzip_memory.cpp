// A gzip block from outside expanded in memory; when it expands, compressing the result
// and expanding that again gives the same bytes. Files are capped at 16 MiB (the
// in-memory form goes through temporary files).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "ZIP_Gzip.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tlx::fuzz::LimitFileSize(16 << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  std::string expanded;
  try {
    zip::UncompressString(std::vector<unsigned char>(data, data + size), expanded);
  } catch (base::except::Exception_t const&) {
    return 0;
  }
  std::vector<unsigned char> again;
  zip::CompressedString(expanded, again);
  std::string back;
  zip::UncompressString(again, back);
  tlx::fuzz::Check(back == expanded, "compressing and expanding gives the bytes back");
  return 0;
}
