// Bitmaps of the drawing layer and their locks. A bitmap holds an immutable image; a lock
// works on a copy of it and, when something was changed through it, that copy becomes
// the bitmap's image as the lock ends. Readers that draw the bitmap meanwhile see the
// image as it was.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CG_Context.h"
#include "GRAPHICS_RenderIntf.h"

namespace cg {
class Image_t;
class Context_t;
}  // namespace cg

namespace graphics {

class BitmapLock_t;
class Renderer_t;

class Bitmap_t : public BitmapIntf_t {
 public:
  // Loads a PNG file; std::invalid_argument "Image file could not be read in" when the
  // file cannot be read, "Image data could not be interpreted as a png" when its data is
  // no PNG.
  explicit Bitmap_t(const std::wstring& path);
  // An empty bitmap, every pixel transparent; the sizes are truncated to whole pixels.
  Bitmap_t(float width, float height);
  // Takes the pixels as they are, without a copy; the image may borrow memory the caller
  // owns (a window's image, a video frame), and changes made through a lock are then
  // written back into that memory when the lock ends.
  explicit Bitmap_t(cg::Image_t&& image);
  ~Bitmap_t() override;

  base::graphics::Size_t Size() const override;
  std::unique_ptr<BitmapPixelLockIntf_t> PixelLock() override;
  std::unique_ptr<BitmapRenderLockIntf_t> RenderLock() override;
  // Empty when a lock exists already or another thread is busy with the bitmap.
  virtual std::unique_ptr<BitmapLock_t> Lock();
  // Ends the lock in force; with commit, its pixels become the bitmap's image.
  virtual void Unlock(bool commit);

  // The current image, for drawing and writing.
  std::shared_ptr<const cg::Image_t> Image() const;
  // The current image scaled as the context would draw it into the destination at that
  // placement. The copy is kept for later draws at the same placement (a gauge drawn at
  // the view's scale at every tick) until the image changes; the latest two placements
  // are kept, so that a picture drawn twice in a frame, or a view and an export at
  // another size, do not push each other out. Empty for a bitmap that borrows its
  // pixels, whose owner may change them unseen, and for a picture on the move: a placement
  // neither kept nor among the latest two asked for (a marker that goes on a pixel at every
  // frame) is drawn directly, as its copy would serve one draw only; asked for again, the
  // copy is made and kept.
  std::shared_ptr<const cg::Image_t> PlacedImage(const cg::Context_t& context, const cg::Rect_t& destination,
                                                 const cg::ImagePlacement_t& placement) const;

 private:
  friend class BitmapLock_t;

  struct Placed_t {
    cg::ImagePlacement_t placement;
    std::shared_ptr<const cg::Image_t> image;
  };

  mutable std::mutex mMutex;
  std::shared_ptr<cg::Image_t> mImage;
  bool mLocked = false;
  std::unique_ptr<cg::Image_t> mBuffer;
  // Scaled copies of mImage, the latest used first.
  mutable std::vector<Placed_t> mPlaced;
  // The latest two placements asked for, kept or not, the latest first.
  mutable std::vector<cg::ImagePlacement_t> mAsked;
};

class BitmapLock_t : public BitmapPixelLockIntf_t, public BitmapRenderLockIntf_t {
 public:
  // Made only by Bitmap_t::Lock, over the bitmap's lock buffer.
  BitmapLock_t(Bitmap_t& bitmap, cg::Image_t& buffer);
  ~BitmapLock_t() override;

  base::graphics::Size_t PixelBounds() const override;
  // std::invalid_argument "X or Y is out of bounds of the bitmap" outside the bitmap.
  base::graphics::Color_t ColorAt(int x, int y) const override;
  void SetColorAt(int x, int y, const base::graphics::Color_t& color) override;
  // Rows in the bitmap's own layout (red, green, blue, alpha bytes, premultiplied);
  // std::invalid_argument "Line size or count is out of bounds of bitmap" when larger
  // than the bitmap.
  void CopyRawBytes(unsigned char* bytes, int lineSize, int lineCount) override;
  // Asking for the renderer counts as a change.
  RenderIntf_t& Renderer() override;

 private:
  void CheckBounds(int x, int y) const;

  Bitmap_t& mBitmap;
  cg::Image_t& mBuffer;
  std::unique_ptr<cg::Context_t> mContext;
  std::unique_ptr<Renderer_t> mRenderer;
  bool mChanged = false;
};

}  // namespace graphics
