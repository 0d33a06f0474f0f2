/*
 * Holds a picture as a shared image and lets one lock at a time edit a private copy. Lock copies
 * the pixels into mBuffer, BitmapLock_t works on that buffer, and its destructor tells Unlock
 * whether to commit. A commit swaps in the new image, so a drawing that still holds the old one is
 * undisturbed; a borrowed image is overwritten in place instead. PlacedImage keeps up to two
 * scaled copies, which a commit throws away.
 */
#include "GRAPHICS_Bitmap.h"

#include <algorithm>
#include <cmath>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_ImageCodec.h"
#include "GRAPHICS_Renderer.h"

namespace graphics {

namespace graphics_bitmap {

// Reading and decoding are tried apart so that each failure gets its own message.
cg::Image_t LoadPng(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = cg::ReadFileBytes(base::string::ToUtf8(path));
  } catch (const cg::ImageError_t&) {
    throw std::invalid_argument("Image file could not be read in");
  }
  try {
    return cg::DecodePNG(bytes.data(), bytes.size());
  } catch (const cg::ImageError_t&) {
    throw std::invalid_argument("Image data could not be interpreted as a png");
  }
}

int WholePixels(float size) {
  if (!(size >= 1.0f)) return 0;  // also not-a-number
  // Checked before the cast, because converting a float beyond the int range is undefined.
  // Fractions are cut: 0.9 gives 0 and 2.7 gives 2.
  if (size > static_cast<float>(cg::Image_t::MaxDimension)) {
    throw std::invalid_argument("Bitmap size is larger than the drawing layer supports");
  }
  return static_cast<int>(size);
}

}  // namespace graphics_bitmap

Bitmap_t::Bitmap_t(const std::wstring& path)
    : mImage(std::make_shared<cg::Image_t>(graphics_bitmap::LoadPng(path))) {}

Bitmap_t::Bitmap_t(float width, float height)
    : mImage(std::make_shared<cg::Image_t>(graphics_bitmap::WholePixels(width), graphics_bitmap::WholePixels(height))) {}

Bitmap_t::Bitmap_t(cg::Image_t&& image) : mImage(std::make_shared<cg::Image_t>(std::move(image))) {}

Bitmap_t::~Bitmap_t() = default;

base::graphics::Size_t Bitmap_t::Size() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return base::graphics::Size_t(mImage->Width(), mImage->Height());
}

std::shared_ptr<const cg::Image_t> Bitmap_t::Image() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mImage;
}

// Returns a copy scaled for this placement, or null when there is none to offer. For a new
// placement the first call only notes it, the second renders and stores the copy, and the third
// finds it stored. mAsked and mPlaced run from most to least recently used and keep two entries
// each.
std::shared_ptr<const cg::Image_t> Bitmap_t::PlacedImage(const cg::Context_t& context, const cg::Rect_t& destination,
                                                   const cg::ImagePlacement_t& placement) const {
  std::shared_ptr<const cg::Image_t> image;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Unlock writes into a borrowed image in place, so the pointer comparison further down could
    // not tell that a copy had gone stale.
    if (mImage->Borrowed()) return nullptr;
    const auto asked = std::find(mAsked.begin(), mAsked.end(), placement);
    const bool again = asked != mAsked.end();
    // Taken out and put back in front, so a placement is not listed twice.
    if (again) mAsked.erase(asked);
    mAsked.insert(mAsked.begin(), placement);
    if (mAsked.size() > 2) mAsked.pop_back();
    for (size_t i = 0; i < mPlaced.size(); ++i) {
      if (mPlaced[i].placement == placement) {
        std::rotate(mPlaced.begin(), mPlaced.begin() + static_cast<std::ptrdiff_t>(i),
                    mPlaced.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return mPlaced.front().image;
      }
    }
    // A new place: the copy waits until the picture comes back to it.
    if (!again) return nullptr;
    image = mImage;
  }
  // Scaled outside the mutex: other threads may draw or lock the bitmap meanwhile.
  std::shared_ptr<const cg::Image_t> placed = context.RenderPlaced(*image, destination, placement);
  // A commit may have come in between. The caller still gets its copy, but storing it would show
  // old pixels later.
  std::lock_guard<std::mutex> lock(mMutex);
  // Kept only while it still shows the bitmap's image.
  if (mImage == image) {
    mPlaced.insert(mPlaced.begin(), Placed_t{placement, placed});
    if (mPlaced.size() > 2) mPlaced.pop_back();
  }
  return placed;
}

std::unique_ptr<BitmapPixelLockIntf_t> Bitmap_t::PixelLock() { return Lock(); }
std::unique_ptr<BitmapRenderLockIntf_t> Bitmap_t::RenderLock() { return Lock(); }

std::unique_ptr<BitmapLock_t> Bitmap_t::Lock() {
  // Does not wait: null comes back while another lock is out, and also when a thread happens to
  // hold the mutex at this moment.
  std::unique_lock<std::mutex> lock(mMutex, std::try_to_lock);
  if (!lock.owns_lock() || mLocked) return nullptr;
  // Set before the mutex is released, so no second lock can start during the copy.
  mLocked = true;
  std::shared_ptr<const cg::Image_t> image = mImage;
  lock.unlock();
  // The copy is made outside the mutex: the image is immutable and other threads may
  // draw it meanwhile.
  auto buffer = std::make_unique<cg::Image_t>(image->Copy());
  cg::Image_t& pixels = *buffer;
  {
    std::lock_guard<std::mutex> relock(mMutex);
    mBuffer = std::move(buffer);
  }
  return std::make_unique<BitmapLock_t>(*this, pixels);
}

void Bitmap_t::Unlock(bool commit) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mLocked) return;
  if (commit && mBuffer) {
    // The scaled copies show the old pixels. mAsked stays, so a placement still listed there is
    // rendered again on its next call.
    mPlaced.clear();
    if (mImage->Borrowed()) {
      mImage->CopyPixelsFrom(*mBuffer);
    } else {
      mImage = std::shared_ptr<cg::Image_t>(std::move(mBuffer));
    }
  }
  mBuffer.reset();
  mLocked = false;
}

// Both are kept as references, so the bitmap must outlive the lock.
BitmapLock_t::BitmapLock_t(Bitmap_t& bitmap, cg::Image_t& buffer) : mBitmap(bitmap), mBuffer(buffer) {}

BitmapLock_t::~BitmapLock_t() {
  // The renderer and its context go first: they draw into the buffer.
  mRenderer.reset();
  mContext.reset();
  mBitmap.Unlock(mChanged);
}

base::graphics::Size_t BitmapLock_t::PixelBounds() const {
  return base::graphics::Size_t(mBuffer.Width(), mBuffer.Height());
}

void BitmapLock_t::CheckBounds(int x, int y) const {
  if (x < 0 || y < 0 || x >= mBuffer.Width() || y >= mBuffer.Height()) {
    throw std::invalid_argument("X or Y is out of bounds of the bitmap");
  }
}

base::graphics::Color_t BitmapLock_t::ColorAt(int x, int y) const {
  CheckBounds(x, y);
  const cg::Pixel_t p = cg::UnpackPixel(mBuffer.Row(y)[x]);
  return base::graphics::Color_t(p.r, p.g, p.b, p.a);
}

void BitmapLock_t::SetColorAt(int x, int y, const base::graphics::Color_t& color) {
  CheckBounds(x, y);
  // Cuts instead of rounding: 0.5 gives 127.
  const auto channel = [](float value) { return static_cast<uint8_t>(value * 255.0f); };
  mBuffer.Row(y)[x] = cg::PackPixel(
      cg::Pixel_t{channel(color.Red()), channel(color.Green()), channel(color.Blue()), channel(color.Alpha())});
  mChanged = true;
}

// Lines follow each other regardless of the bitmap's width: at width 10, two lines of 12 bytes
// fill the first six pixels of the top row. Null is accepted when there is nothing to copy.
void BitmapLock_t::CopyRawBytes(unsigned char* bytes, int lineSize, int lineCount) {
  if (lineCount > mBuffer.Height() || lineSize > 4 * mBuffer.Width() || lineSize < 0 || lineCount < 0 ||
      (bytes == nullptr && lineSize > 0 && lineCount > 0)) {
    throw std::invalid_argument("Line size or count is out of bounds of bitmap");
  }
  // One block from the start of the pixels; the bytes are red, green, blue, alpha and
  // land in the drawing layer's native words channel by channel.
  const size_t count = static_cast<size_t>(lineSize) * static_cast<size_t>(lineCount);
  const int width = mBuffer.Width();
  for (size_t i = 0; i < count; ++i) {
    const size_t pixel = i / 4;
    // At width 10, byte 41 belongs to pixel 10, which is row 1, column 0, and is its green. The
    // word is unpacked each time because one byte replaces one channel and the others must
    // survive.
    uint32_t& word = mBuffer.Row(static_cast<int>(pixel / width))[pixel % width];
    cg::Pixel_t p = cg::UnpackPixel(word);
    switch (i % 4) {
      case 0: p.r = bytes[i]; break;
      case 1: p.g = bytes[i]; break;
      case 2: p.b = bytes[i]; break;
      default: p.a = bytes[i]; break;
    }
    word = cg::PackPixel(p);
  }
  mChanged = true;
}

RenderIntf_t& BitmapLock_t::Renderer() {
  // Drawing is not tracked, so handing out the renderer already counts as a change and the
  // destructor will commit.
  mChanged = true;
  if (!mRenderer) {
    // The renderer gets a bare pointer to the context, so the context is made first and destroyed
    // last.
    mContext = std::make_unique<cg::Context_t>(mBuffer);
    mRenderer = std::make_unique<Renderer_t>(mContext.get(),
                                             base::graphics::Size_t(mBuffer.Width(), mBuffer.Height()));
  }
  return *mRenderer;
}

}  // namespace graphics
