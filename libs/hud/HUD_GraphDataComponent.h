// How graph data reaches the components that draw it: the programs hand each track's
// graph points factory down through the template, the gauge and its groups to every
// component that implements this interface.
#pragma once

#include <list>
#include <memory>

#include "HUD_GraphPoints.h"

namespace measurement {
class UnitsIntf_t;
}

namespace hud {

class GraphDataComponentIntf_t {
 public:
  using GraphPointsFactories_t = std::list<std::shared_ptr<GraphPointsFactoryIntf_t>>;

  virtual ~GraphDataComponentIntf_t() = default;
  // Computes the renderings of every track's factory at once, replacing those held.
  virtual void CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                        const measurement::UnitsIntf_t& units) = 0;
  // Makes the factory the one shown (computing its rendering when it has none yet).
  virtual void GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory, const measurement::UnitsIntf_t& units) = 0;
  // The kind of data graphed by a component whose own kind is generic: its gauge's kind.
  virtual void DefaultGraphValueDataType(ValueDataType_t type) = 0;
};

}  // namespace hud
