#include "GRAPHICS_Writer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CG_ImageCodec.h"
#include "FND_AtomicFile.h"
#include "GRAPHICS_Bitmap.h"

namespace graphics {

namespace graphics_writer {

// The encoded picture, or none when the bitmap is not ours or cannot be encoded; writing
// it creates the missing folders and replaces the file as a whole.
class EncodedPNG_t : public PreparedPNGIntf_t {
 public:
  EncodedPNG_t(std::optional<std::vector<uint8_t>> png, std::wstring path)
      : mPng(std::move(png)), mPath(std::move(path)) {}

  bool Write() override {
    if (!mPng) return mOurs ? Failed() : false;
    const std::string utf8Path = base::string::ToUtf8(mPath);
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(utf8Path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    if (fnd::WriteFileAtomically(utf8Path, std::string_view(reinterpret_cast<const char*>(mPng->data()), mPng->size()))) {
      return true;
    }
    return Failed();
  }

  // A bitmap of another drawing layer fails without a log line.
  bool mOurs = true;

 private:
  bool Failed() const {
    base::system::Log(0, L"Failed to write image to path: " + mPath);
    return false;
  }

  std::optional<std::vector<uint8_t>> mPng;
  std::wstring mPath;
};

}  // namespace graphics_writer

std::unique_ptr<PreparedPNGIntf_t> Writer_t::PreparePNG(const BitmapIntf_t& bitmap, const std::wstring& path) const {
  const auto* ours = dynamic_cast<const Bitmap_t*>(&bitmap);
  std::optional<std::vector<uint8_t>> png;
  if (ours != nullptr) {
    try {
      png = cg::EncodePNG(*ours->Image());
    } catch (const cg::ImageError_t&) {
    }
  }
  auto prepared = std::make_unique<graphics_writer::EncodedPNG_t>(std::move(png), path);
  prepared->mOurs = ours != nullptr;
  return prepared;
}

bool Writer_t::WritePNG(const BitmapIntf_t& bitmap, const std::wstring& path) const {
  return PreparePNG(bitmap, path)->Write();
}

}  // namespace graphics
