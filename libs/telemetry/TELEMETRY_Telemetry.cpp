#include "TELEMETRY_Telemetry.h"

namespace telemetry {

Telemetry_t::~Telemetry_t() = default;

Telemetry_t::Channel_t const* Telemetry_t::Channel(std::string const& id) const {
  auto it = mChannels.find(id);
  return it == mChannels.end() ? nullptr : &it->second;
}

void Telemetry_t::AddDataAtTime(std::string_view id, double time,
                                std::unique_ptr<base::containers::Extension_t> sample) {
  if (!sample) return;
  auto channel = mChannels.find(id);
  if (channel == mChannels.end()) channel = mChannels.emplace(std::string(id), Channel_t()).first;
  Channel_t& samples = channel->second;
  // Samples mostly come in time order: appending after the last one needs no search.
  if (samples.empty() || samples.rbegin()->first < time) {
    samples.emplace_hint(samples.end(), time, std::move(sample));
  } else {
    samples[time] = std::move(sample);
  }
}

}  // namespace telemetry
