// One of each drawing primitive in a fixed 320x240 picture: filled and stroked rectangles,
// open and closed paths, a path clip, a rotated and a scaled state, a bitmap, a layer and
// labels. The render-selftest program writes it as a PNG to look at; a test compares it with
// the stored golden picture.
#pragma once

namespace cg {
class Image_t;
}

namespace graphics {

constexpr int kSelftestWidth = 320;
constexpr int kSelftestHeight = 240;

// Draws the picture into `image` (kSelftestWidth x kSelftestHeight), replacing what was there.
void DrawSelftest(cg::Image_t& image);

}  // namespace graphics
