// The phases of building a map image, as the device layers hear of them: the image builder
// tells its caller when it begins the search-index, the traffic and the image phase.
#pragma once

namespace mic {

// Told by the map image builder when it enters a building phase.
class MapImagePhaseChangeIntf_t {
 public:
  virtual ~MapImagePhaseChangeIntf_t();
  virtual void BuildingMdr() = 0;
  virtual void BuildingTrf() = 0;
  virtual void BuildingImg() = 0;
};

}  // namespace mic
