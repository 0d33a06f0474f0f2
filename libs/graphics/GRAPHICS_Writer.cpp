#include "GRAPHICS_Writer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CG_ImageCodec.h"
#include "FND_AtomicFile.h"
#include "GRAPHICS_Bitmap.h"

namespace graphics {

namespace graphics_writer {

// The picture encoded and already written to a temporary file beside its path and flushed
// to disk, so that all the slow work is done ahead; Write() renames it to its name. Dropped
// unwritten, it removes the temporary file. None of it when the bitmap is not ours (no log
// line then) or the picture cannot be encoded or the temporary file made.
class EncodedPNG_t : public PreparedPNGIntf_t {
 public:
  EncodedPNG_t(const Bitmap_t* bitmap, std::wstring path) : mPath(std::move(path)), mOurs(bitmap != nullptr) {
    if (bitmap == nullptr) return;
    std::vector<uint8_t> png;
    try {
      png = cg::EncodePNG(*bitmap->Image());
    } catch (const cg::ImageError_t&) {
      return;
    }
    const std::string utf8Path = base::string::ToUtf8(mPath);
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(utf8Path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    auto file = std::make_unique<fnd::AtomicFileWriter_t>(utf8Path);
    if (!file->Open() || !file->Write(std::string_view(reinterpret_cast<const char*>(png.data()), png.size())) ||
        ::fsync(file->Fd()) != 0) {
      return;
    }
    mFile = std::move(file);
  }

  bool Write() override {
    if (!mOurs) return false;
    if (mFile && mFile->Commit()) return true;
    base::system::Log(0, L"Failed to write image to path: " + mPath);
    return false;
  }

 private:
  std::wstring mPath;
  bool mOurs;
  std::unique_ptr<fnd::AtomicFileWriter_t> mFile;
};

}  // namespace graphics_writer

std::unique_ptr<PreparedPNGIntf_t> Writer_t::PreparePNG(const BitmapIntf_t& bitmap, const std::wstring& path) const {
  return std::make_unique<graphics_writer::EncodedPNG_t>(dynamic_cast<const Bitmap_t*>(&bitmap), path);
}

bool Writer_t::WritePNG(const BitmapIntf_t& bitmap, const std::wstring& path) const {
  return PreparePNG(bitmap, path)->Write();
}

}  // namespace graphics
