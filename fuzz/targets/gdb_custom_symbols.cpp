// The user's custom waypoint symbol files: one file, named and typed by the first byte,
// in a custom-symbol folder that the waypoint image list scans.
//
// First byte: bits 0-4 the file's number (0 to 31), bits 5-7 its extension (".png",
// ".jpg", ".bmp", ".gif", ".tif", ".tga", ".tiff", ".jpeg"; ".gif" is not a symbol file).
// The rest is the file's content.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "GDB_WaypointImages.h"
#include "TLX_FuzzSupport.h"

namespace gdb_custom_symbols_fuzz {

constexpr const char* kExtensions[] = {".png", ".jpg", ".bmp", ".gif", ".tif", ".tga", ".tiff", ".jpeg"};
constexpr unsigned kIgnoredExtension = 3;

unsigned NumberOf(uint8_t options) { return options & 31u; }
unsigned ExtensionOf(uint8_t options) { return options >> 5; }

void Scan(std::filesystem::path const& folder, uint8_t options) {
  const unsigned number = NumberOf(options);
  const unsigned kind = ExtensionOf(options);
  // A file that cannot be read costs only its own image: the list is always built.
  gdb::WaypointImages_t list(base::string::FromUtf8(folder.string()) + L"/");
  const bool accepted = kind != kIgnoredExtension;
  const gdb::Symbol_t symbol = gdb::Symbol_t(500 + static_cast<int>(number));
  tlx::fuzz::Check(list.Count() == 266u + (accepted ? 1u : 0u), "one accepted file adds one index");
  tlx::fuzz::Check(list.CustomSymbolExists(symbol) == accepted, "the file's number is its symbol");
  if (!accepted) return;
  tlx::fuzz::Check(list.SymbolToImageIndex(symbol) == 266u, "the first custom index");
  tlx::fuzz::Check(list.ImageIndexToSymbol(266) == symbol, "the index maps back");
  auto item = list.ImageItem(symbol);
  if (!item) return;
  const cg::Image_t& image = item->Image().Image();
  tlx::fuzz::Check(image.Width() <= 16, "custom images are at most 16 pixels wide");
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.Width() < 16) tlx::fuzz::Check(image.Row(y)[x] != 0xFFFF00FFu, "opaque magenta is keyed out");
    }
  }
}

}  // namespace gdb_custom_symbols_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::filesystem::path folder = scratch / "symbols";
  std::filesystem::create_directories(folder);
  using namespace gdb_custom_symbols_fuzz;
  const std::string name = std::to_string(NumberOf(input.options)) + kExtensions[ExtensionOf(input.options)];
  tlx::fuzz::WriteFile(folder / name, input.data, input.size);
  try {
    gdb_custom_symbols_fuzz::Scan(folder, input.options);
  } catch (base::except::Exception_t const&) {
    tlx::fuzz::Check(false, "building the list never fails");
  }
  scratch.Clear();
  return 0;
}
