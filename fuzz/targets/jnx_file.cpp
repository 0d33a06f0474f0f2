// Bytes taken as a JNX raster-map file through jnx::File_t: the header alone, the whole
// file and each layer on its own; every layer and tile table walked, tile image ranges
// read but not decoded. Only the library's errors may come out, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "JNX_File.h"
#include "TLX_FuzzSupport.h"

namespace jnx_file_fuzz {

void Walk(const jnx::File_t& file) {
  std::vector<uint8_t> bytes;
  for (const auto& [number, tiles] : file.Tiles()) {
    tlx::fuzz::Check(file.Layers().count(number) == 1, "tiles only for layers the file has");
    for (const auto& [id, tile] : tiles) {
      tlx::fuzz::Check(file.GetTile(id).Get() != nullptr, "every tile is found by its id");
      try {
        file.ReadImageData(*tile, bytes);
      } catch (const jnx::InvalidFileException_t&) {
      }
    }
  }
}

}  // namespace jnx_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::filesystem::path path = tlx::fuzz::Scratch_t::Get() / "fuzz.jnx";
  tlx::fuzz::WriteFile(path, data, size);
  const std::wstring wide = base::string::FromUtf8(path.string());
  try {
    jnx::File_t header;
    header.ReadHeader(wide, false);
  } catch (const base::except::Exception_t&) {
  }
  try {
    jnx::File_t file;
    file.Read(wide);
    jnx_file_fuzz::Walk(file);
    for (const auto& [number, layer] : file.Layers()) {
      jnx::File_t one;
      one.ReadLayer(wide, number);
      jnx_file_fuzz::Walk(one);
    }
  } catch (const base::except::Exception_t&) {
  }
  return 0;
}
