#include "TELEMETRY_Telemetry.h"

namespace telemetry {

Telemetry_t::~Telemetry_t() = default;

Telemetry_t::Channel_t const* Telemetry_t::Channel(std::string const& id) const {
  auto it = mChannels.find(id);
  return it == mChannels.end() ? nullptr : &it->second;
}

void Telemetry_t::AddDataAtTime(std::string const& id, double time,
                                std::unique_ptr<base::containers::Extension_t> sample) {
  if (!sample) return;
  mChannels[id][time] = std::move(sample);
}

}  // namespace telemetry
