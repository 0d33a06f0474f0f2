/*
 * Keeps laps as clones of its own, both when one is added and when the whole list is copied,
 * preserving their order.
 */
#include "TELEMETRY_Laps.h"

namespace telemetry {

LapsData_t::LapsData_t(LapsData_t const& other) : base::containers::Extension_t(other), mLapType(other.mLapType) {
  mLaps.reserve(other.mLaps.size());
  for (auto const& lap : other.mLaps) mLaps.push_back(lap->Clone());
}

std::shared_ptr<base::containers::Extension_t> LapsData_t::Clone() const { return std::make_shared<LapsData_t>(*this); }

void LapsData_t::AddLap(LapIntf_t const& lap) { mLaps.push_back(lap.Clone()); }

}  // namespace telemetry
