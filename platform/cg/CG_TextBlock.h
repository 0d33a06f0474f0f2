// A paragraph of text wrapped to a width, its lines aligned left, centred or right, in one
// face and size (see CG_Text.h for faces and units). A block is laid out and drawn on the
// thread that made it.
#pragma once

#include <memory>
#include <string>

#include "CG_Context.h"
#include "CG_Geometry.h"

namespace cg {

class Image_t;

enum class TextAlignment_t { left, center, right };

class TextBlock_t {
 public:
  // Text in UTF-8 (line breaks start new lines), a face description, the size in points,
  // the width the lines wrap at (between words, inside a word only when it alone is too
  // wide) and the alignment of the lines within that width.
  TextBlock_t(const std::string& utf8Text, const std::string& face, double pointSize, double width,
              TextAlignment_t alignment);
  ~TextBlock_t();
  TextBlock_t(const TextBlock_t&) = delete;
  TextBlock_t& operator=(const TextBlock_t&) = delete;

  // The height of all lines together.
  double Height() const;
  // The number of lines the text wraps into.
  int LineCount() const;

  // Draws the block with its top-left corner at the rectangle's (y down), the lines
  // aligned within the block's width, everything outside the rectangle clipped.
  void Draw(Image_t& target, const Rect_t& rect, const Rgba_t& color) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace cg
