// Single-line text laid out with Pango over fontconfig. One unit is one point (resolution
// 72, absolute sizes) and hinting is off, so a text measures the same whatever it is
// later drawn into or scaled by. Every thread lays out text with a font map of its own,
// so labels can be made and drawn on several threads at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CG_Geometry.h"

namespace cg {

// Starts fontconfig once per process; every text function calls it, and a program may
// call it early to keep the start-up cost off its first frame.
void InitializeFonts();

// The installed face a font name stands for, as a face description for TextLayout_t:
// the name is compared with the family, full and PostScript names of the installed
// fonts (never fontconfig's "closest match", which always finds something). Arial,
// Helvetica, Times, Times New Roman, Courier, Courier New and Menlo are also found as
// their metric-compatible free stand-ins. Nothing when no installed font has that name.
std::optional<std::string> FindFontFace(const std::string& utf8Name);
// The face used when no named font is installed.
std::string SystemFontFace();

// Adds a font file (TrueType or OpenType) to the fonts of the process, for text laid
// out on every thread from then on. The family names the file holds; none when it is no
// font file that can be read.
std::vector<std::string> AddApplicationFontFile(const std::string& utf8Path);

// The family and PostScript name of the font a face description resolves to; empty
// texts when no font answers it.
struct ResolvedFont_t {
  std::string family;
  std::string postScriptName;
};
ResolvedFont_t ResolveFontFace(const std::string& face);

// A laid-out line of text in one face and size.
class TextLayout_t {
 public:
  // Text in UTF-8 (invalid bytes are replaced), a face description from FindFontFace or
  // SystemFontFace, and the size in points (a size that is not positive gives the
  // platform's default size, 12 points).
  TextLayout_t(const std::string& utf8Text, const std::string& face, double pointSize);
  ~TextLayout_t();
  TextLayout_t(const TextLayout_t&) = delete;
  TextLayout_t& operator=(const TextLayout_t&) = delete;

  const std::string& Text() const;
  // The face description and the size in points the text was laid out with (the size as
  // used: 12 for one that was not positive).
  const std::string& Face() const;
  double PointSize() const;
  // The line box: the text's drawn size, with the top-left of the line at (0, 0).
  Rect_t LogicalRect() const;
  // The rectangle the glyphs' ink covers, relative to the top-left of the line box, y down.
  Rect_t InkRect() const;
  // Distance from the top of the line box to the baseline.
  double Baseline() const;

  struct Impl;
  Impl& Implementation() const { return *mImpl; }

 private:
  std::unique_ptr<Impl> mImpl;
};

}  // namespace cg
