/*
 * Supplies the shared defaults of the drawing interfaces: a PNG preparation that leaves all work
 * to Write(), and a guard pairing each SaveState with a RestoreState.
 */
#include "GRAPHICS_RenderIntf.h"

namespace graphics {

namespace graphics_renderintf {

// Writes the whole picture when asked to, through the writer's WritePNG.
class DeferredPNG_t : public PreparedPNGIntf_t {
 public:
  DeferredPNG_t(const WriterIntf_t& writer, const BitmapIntf_t& bitmap, std::wstring path)
      : mWriter(writer), mBitmap(bitmap), mPath(std::move(path)) {}
  bool Write() override { return mWriter.WritePNG(mBitmap, mPath); }

 private:
  const WriterIntf_t& mWriter;
  const BitmapIntf_t& mBitmap;
  // An own copy, so unlike the writer and the bitmap the caller's string may go away before
  // Write().
  std::wstring mPath;
};

}  // namespace graphics_renderintf

std::unique_ptr<PreparedPNGIntf_t> WriterIntf_t::PreparePNG(const BitmapIntf_t& bitmap,
                                                           const std::wstring& path) const {
  return std::make_unique<graphics_renderintf::DeferredPNG_t>(*this, bitmap, path);
}

RenderIntf_t::SmartState_t::~SmartState_t() {
  // An exception leaving a destructor would end the program.
  try {
    mRenderer.RestoreState();
  } catch (...) {
  }
}

std::unique_ptr<RenderIntf_t::SmartState_t> RenderIntf_t::CreateSmartState() {
  // Saving comes first, so if it throws, no guard exists to restore a state that was never saved.
  SaveState();
  return std::make_unique<SmartState_t>(*this);
}

}  // namespace graphics
