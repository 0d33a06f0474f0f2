// Pixel-level helpers of gauge pictures: loading a picture, a one-colour copy that keeps
// its transparency, a colour laid over a picture, the visible part of a picture and the
// two-tone selection outline.
#pragma once

#include <memory>
#include <string>

#include "BASE_Geometry.h"

namespace graphics {
class BitmapIntf_t;
class BitmapPixelLockIntf_t;
class RenderIntf_t;
}  // namespace graphics

namespace hud {

// The picture at the path through the installed graphics factory; empty, with one log
// line, when there is no file there or it cannot be read as a picture.
std::shared_ptr<graphics::BitmapIntf_t> ImageAtPath(const std::wstring& path);
// A new bitmap of the source's size, the colour wherever the source is not transparent,
// with the source's alpha folded into the colour's.
std::unique_ptr<graphics::BitmapIntf_t> ColoredImage(const graphics::BitmapPixelLockIntf_t& source,
                                                     const base::graphics::Color_t& color);
// Lays the colour over every pixel of the target that is not transparent.
void ColorOverlay(const base::graphics::Color_t& color, graphics::BitmapPixelLockIntf_t& target);
// The smallest rectangle holding every pixel that is not transparent; (0, 0, 0, 0) when
// there is none; the whole picture when it is less than 2 pixels wide or high.
base::graphics::Rect_t TrimmedImageFrame(const graphics::BitmapPixelLockIntf_t& lock);
// A white line with a black border just outside the rectangle, kept inside the bounds;
// line widths are divided by the scale so that the outline keeps its width at any zoom.
void DrawSelectionRect(base::graphics::Rect_t rect, graphics::RenderIntf_t& renderer, base::graphics::Rect_t bounds,
                       double scale);

}  // namespace hud
