// How a graph component draws its line and the area under it.
#pragma once

#include <list>
#include <memory>

#include "BASE_Geometry.h"
#include "GRAPHICS_RenderIntf.h"

namespace hud {

// The polylines of a graph line, in frame coordinates; shared between the graph cache
// and its drawer.
using LinePaths_t = std::list<graphics::PointList_t>;

class LineDrawStrategyIntf_t {
 public:
  virtual ~LineDrawStrategyIntf_t() = default;
  virtual void UpdateLine(std::shared_ptr<const LinePaths_t> lines, const base::graphics::Rect_t& frame,
                          const base::graphics::Color_t& color, double width) = 0;
  virtual void UpdateBottomFill(std::shared_ptr<const LinePaths_t> lines, const base::graphics::Rect_t& frame,
                                const base::graphics::Color_t& color) = 0;
  virtual void Draw(graphics::RenderIntf_t& renderer) = 0;
  // Frees what the drawing keeps between frames until the next Draw.
  virtual void UnloadDrawCache() = 0;
};

}  // namespace hud
