// A text in one face and size broken into lines at a width (between words; inside a word
// only when it alone is too wide), with each line's metrics, so that the lines can be
// placed one by one and their glyph outlines added to a context's path (for outlined,
// haloed text). Faces and units as in CG_Text.h. Measured on the thread that made it;
// its outlines may be added on any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CG_Geometry.h"

namespace cg {

class TextLayout_t;

struct TextLineMetrics_t {
  // The advance of the line, blanks included.
  double width = 0;
  // Above and below the baseline, and the gap to the next line's box.
  double ascent = 0;
  double descent = 0;
  double leading = 0;
  // The glyphs' ink relative to the start of the baseline, y down.
  Rect_t ink;
};

class TextLines_t {
 public:
  // A width that is not positive never breaks; line feeds always do.
  TextLines_t(const std::string& utf8Text, const std::string& face, double pointSize, double width);
  ~TextLines_t();
  TextLines_t(const TextLines_t&) = delete;
  TextLines_t& operator=(const TextLines_t&) = delete;

  // None for an empty text.
  const std::vector<TextLineMetrics_t>& Lines() const;

  struct Impl;
  Impl& Implementation() const { return *mImpl; }

 private:
  std::unique_ptr<Impl> mImpl;
};

}  // namespace cg
