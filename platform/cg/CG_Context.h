// A drawing context over an image: paths, fills, strokes, clips, images and text, with
// a stack of drawing states. The space is y-down with the origin at the image's top-left
// corner, one unit a pixel; angles are in radians, positive clockwise on the screen.
//
// A context keeps separate stroke and fill colours and a line width as part of its
// state. A transformation that cannot be inverted (a scale by 0, a value that is not a
// number) does not break the context: until the state is restored nothing is drawn, and
// the drawing after the restore is as before.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "CG_AffineTransform.h"
#include "CG_Geometry.h"

namespace cg {

class DrawnTiles_t;
class Image_t;
class Pattern_t;
class TextLayout_t;
class TextLines_t;

// Where an image lands on the target when it lands scaled but neither turned nor
// mirrored: its scale in target pixels, the whole pixel its corner lies in (x, y) and the
// fraction of a pixel past it, the size in whole pixels of the area it covers, and the
// upright clip rectangle in target pixels when one cuts into that area.
struct ImagePlacement_t {
  double scaleX = 1, scaleY = 1;
  double fractionX = 0, fractionY = 0;
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool clipped = false;
  double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;

  bool operator==(const ImagePlacement_t&) const = default;
};

enum class LineCap_t { butt, round, square };
// How drawing lands on the pixels: normal blending over them, or copy, which replaces
// them (alpha included) wherever the drawing covers.
enum class BlendMode_t { normal, copy };
// Which points a path with crossing or nested contours encloses.
enum class FillRule_t { nonZero, evenOdd };
enum class LineJoin_t { miter, round, bevel };

// A colour with channels from 0 to 1, not premultiplied.
struct Rgba_t {
  double r = 0, g = 0, b = 0, a = 1;
};

class Context_t {
 public:
  // Draws into the image's pixels; the image must outlive the context.
  explicit Context_t(Image_t& target);
  ~Context_t();
  Context_t(const Context_t&) = delete;
  Context_t& operator=(const Context_t&) = delete;

  int Width() const;
  int Height() const;

  // From now on each drawing operation marks in `tiles` (cleared for this target) the tiles
  // its bounding box on the target touches, clip and antialiasing included: every pixel it
  // changes lies in a marked tile. Null stops it.
  void TrackDrawnTiles(DrawnTiles_t* tiles);

  // Pushes and pops the whole state: transformation, clip, colours, line width.
  // A restore without a save throws std::logic_error.
  void Save();
  void Restore();
  int SaveDepth() const;

  void Translate(double dx, double dy);
  void Scale(double sx, double sy);
  void Rotate(double radians);
  // Applies the transformation before the current one (points map through it first).
  void ConcatTransform(const AffineTransform_t& transform);
  // Where a point of the current space lands on the target.
  Point_t UserToDevice(const Point_t& p) const;

  void SetStrokeColor(const Rgba_t& c);
  void SetFillColor(const Rgba_t& c);
  // Negative widths count as 0; a new context strokes 1 unit wide.
  void SetLineWidth(double width);
  // Dashes for the strokes that follow: the lengths of dash and gap in turn, starting
  // `phase` into the pattern; no lengths draw solid lines again. Kept by Save/Restore.
  void SetLineDash(double phase, const std::vector<double>& lengths);
  // The dash lengths in force (none for solid lines) and their phase.
  std::vector<double> LineDash(double* phase = nullptr) const;
  double LineWidth() const;
  // Line ends and corners of the strokes that follow; kept by Save/Restore.
  void SetLineCap(LineCap_t cap);
  void SetLineJoin(LineJoin_t join);
  LineCap_t LineCap() const;
  LineJoin_t LineJoin() const;
  // Smooth edges (antialiasing) or hard pixel edges for what follows; kept by Save/Restore.
  void SetAntialias(bool antialias);
  bool Antialias() const;
  // A shadow under the fills that follow: the fill's shape in the colour, blurred over
  // about `blur` pixels and moved by the offset in target pixels (y down). A blur of 0
  // gives a sharp shadow; a colour with alpha 0 turns shadows off. Kept by Save/Restore.
  void SetShadow(const Size_t& offset, double blur, const Rgba_t& color);
  bool HasShadow() const;
  // Kept by Save/Restore.
  void SetBlendMode(BlendMode_t mode);
  BlendMode_t BlendMode() const;
  // Strokes or fills with the paint instead of the colour until the paint is reset to
  // none; kept by Save/Restore.
  void SetStrokePattern(std::shared_ptr<const Pattern_t> pattern);
  void SetFillPattern(std::shared_ptr<const Pattern_t> pattern);
  // Paints the whole clip with the paint.
  void PaintPattern(const Pattern_t& pattern);

  // The current path; stroking, filling and clipping consume it.
  void NewPath();
  void MoveTo(const Point_t& p);
  void LineTo(const Point_t& p);
  void ClosePath();
  void AddRect(const Rect_t& r);
  // A circular arc around the centre from the start to the end angle (radians, measured
  // from the x axis towards the y axis of the current space), through increasing angles
  // or, with `decreasing`, through decreasing ones; a line joins it to the current point.
  void AddArc(const Point_t& center, double radius, double startAngle, double endAngle, bool decreasing);
  // The glyph outlines of one line of the text with the start of its baseline at the
  // point, y down in the current space; blanks add nothing.
  void AddTextLinePath(const TextLines_t& text, size_t line, const Point_t& baselineStart);
  void StrokePath();
  // Non-zero winding rule unless told otherwise, for filling and clipping alike.
  void FillPath(FillRule_t rule = FillRule_t::nonZero);
  void ClipToPath(FillRule_t rule = FillRule_t::nonZero);

  // The image scaled into the rectangle, upright, covering exactly the rectangle.
  void DrawImage(const Image_t& image, const Rect_t& destination);
  // The placement of DrawImage(image, destination) when the image lands scaled without
  // turning, so that a pre-scaled copy can stand in for it (DrawPlaced); none when it
  // lands turned, mirrored, unscaled at whole pixels (nothing to save), would draw
  // nothing, would need a copy larger than the target, or when the target's edge or a
  // clip other than an upright rectangle cuts it.
  std::optional<ImagePlacement_t> Placement(const Image_t& image, const Rect_t& destination) const;
  // The image scaled and clipped as DrawImage(image, destination) would sample it at the
  // placement, in an image of the placement's size, before compositing: the same pixels,
  // so that compositing it there (DrawPlaced) gives what DrawImage gives.
  std::shared_ptr<const Image_t> RenderPlaced(const Image_t& image, const Rect_t& destination,
                                              const ImagePlacement_t& placement) const;
  // Composites an image made by RenderPlaced at the placement's whole-pixel position; the
  // placement's clip is in the image already.
  void DrawPlaced(const Image_t& placed, const ImagePlacement_t& placement);
  // Makes the rectangle transparent (within the clip).
  void ClearRect(const Rect_t& r);
  // The text with the top-left corner of its line box at the point.
  void DrawText(const TextLayout_t& text, const Point_t& topLeft, const Rgba_t& color);

  struct Impl;

 private:
  std::unique_ptr<Impl> mImpl;
};

}  // namespace cg
