#include "GRAPHICS_Writer.h"

#include <filesystem>
#include <system_error>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CG_ImageCodec.h"
#include "FND_AtomicFile.h"
#include "GRAPHICS_Bitmap.h"

namespace graphics {

bool Writer_t::WritePNG(const BitmapIntf_t& bitmap, const std::wstring& path) const {
  const auto* ours = dynamic_cast<const Bitmap_t*>(&bitmap);
  if (ours == nullptr) return false;
  const std::string utf8Path = base::string::ToUtf8(path);
  std::error_code ignored;
  const std::filesystem::path parent = std::filesystem::path(utf8Path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  bool written = false;
  try {
    const std::vector<uint8_t> png = cg::EncodePNG(*ours->Image());
    written = fnd::WriteFileAtomically(
        utf8Path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  } catch (const cg::ImageError_t&) {
    written = false;
  }
  if (!written) base::system::Log(0, L"Failed to write image to path: " + path);
  return written;
}

}  // namespace graphics
