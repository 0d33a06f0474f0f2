/*
 * Keeps the channel map's lookups and insertion outside the header's templates, which pass an
 * identifier and cast the untyped channel they get back.
 */
#include "TELEMETRY_Telemetry.h"

namespace telemetry {

Telemetry_t::~Telemetry_t() = default;

Channel_t const* Telemetry_t::Channel(std::string const& id) const { return Find(id); }

Channel_t* Telemetry_t::Find(std::string_view id) const {
  auto it = mChannels.find(id);
  return it == mChannels.end() ? nullptr : it->second.get();
}

Channel_t& Telemetry_t::Insert(std::string_view id, std::unique_ptr<Channel_t> channel) {
  return *mChannels.emplace(std::string(id), std::move(channel)).first->second;
}

}  // namespace telemetry
