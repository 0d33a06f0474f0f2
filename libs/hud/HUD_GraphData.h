// What takes a track's graph data: gauges and templates hand the graph points factories of
// every track, and the one shown, down to the components that draw graphs.
#pragma once

#include <list>
#include <memory>

#include "HUD_GraphPoints.h"

namespace measurement {
class UnitsIntf_t;
}

namespace hud {

class GraphDataIntf_t {
 public:
  using GraphPointsFactories_t = std::list<std::shared_ptr<GraphPointsFactoryIntf_t>>;

  virtual ~GraphDataIntf_t() = default;
  virtual void CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                        const measurement::UnitsIntf_t& units) = 0;
  virtual void GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory, const measurement::UnitsIntf_t& units) = 0;
};

}  // namespace hud
