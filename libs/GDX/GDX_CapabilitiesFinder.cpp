/*
 * Translates what a unit's link protocols support into a set of device capabilities.
 * FindCapabilities empties the set and hands it to each finder in the list, so the finders'
 * contributions add up in one set. The finder defined here only inserts, and the shared list is
 * given one such finder when it is empty.
 */
#include "GDX_CapabilitiesFinder.h"

#include <mutex>

#include "IOA_Protocols.h"

namespace gdx {

namespace gdx_capabilitiesfinder {

using C = Capability_t;

// Adds the whole group or nothing. A false condition does not remove what is already in the set,
// so the order of the calls below does not matter.
void AddIf(Capabilities_t& capabilities, bool condition, std::initializer_list<Capability_t> added) {
  if (condition) capabilities.insert(added.begin(), added.end());
}

}  // namespace gdx_capabilitiesfinder

using gdx_capabilitiesfinder::AddIf;
using gdx_capabilitiesfinder::C;

CapabilitiesFinderIntf_t::~CapabilitiesFinderIntf_t() = default;

void CapabilitiesFinder_t::AddCapabilities(Capabilities_t& capabilities, const ioa::Protocols_t& protocols) const {
  const bool maps = protocols.SupportsMapInstallation();
  AddIf(capabilities, maps, {C::SendMaps, C::ReceiveMaps, C::MapInstallation});
  // Compressed maps need both answers: a unit that reports them without map installation does not
  // get this capability.
  AddIf(capabilities, maps && protocols.SupportsCompressedMaps(), {C::SendCompressedMaps});
  // Either waypoint protocol is enough, and proximity waypoints get no capability of their own.
  AddIf(capabilities, protocols.SupportsWaypointTransfer() || protocols.SupportsProxWaypointTransfer(),
        {C::SendWaypoints, C::ReceiveWaypoints});
  AddIf(capabilities, protocols.SupportsRouteTransfer(), {C::SendRoutes, C::ReceiveRoutes});
  AddIf(capabilities, protocols.SupportsTrackTransfer(), {C::SendTracks, C::ReceiveTracks});
  AddIf(capabilities, protocols.SupportsIDReporting(), {C::UnitId});
  AddIf(capabilities, protocols.SupportsTimeTransfer(), {C::TimeTransfer});
  AddIf(capabilities, protocols.SupportsNaming(), {C::RenameUnit});
  AddIf(capabilities, protocols.SupportsAVDInfo(), {C::AvdInformation});
  AddIf(capabilities, protocols.SupportsTawsInfo(), {C::TawsInformation});
  AddIf(capabilities, protocols.SupportsFlightTransfer(), {C::FlightTransfer});
  AddIf(capabilities, protocols.SupportsImageTransfer(), {C::ImageTransfer});
  AddIf(capabilities, protocols.SupportsCustomPoiTransfer(), {C::SendCustomPoi});
  AddIf(capabilities, protocols.SupportsProductInventory(), {C::ProductInventory});
  AddIf(capabilities, protocols.SupportsInitFix(), {C::InitialFixData});
  AddIf(capabilities, protocols.SupportsBaseStationMode(), {C::BaseStationMode});
}

CapabilitiesFinderList_t& GetAllCapabilitiesFinders() {
  static CapabilitiesFinderList_t finders;
  static std::mutex lock;
  // The lock covers the test and the insertion, so two simultaneous first callers add one finder
  // between them. It is released on return and does not cover later use of the list.
  std::lock_guard<std::mutex> guard(lock);
  // A list that already holds some other finder is returned as it is, without the plain one.
  if (finders.empty()) finders.push_back(std::make_unique<CapabilitiesFinder_t>());
  return finders;
}

void FindCapabilities(const CapabilitiesFinderList_t& finders, const ioa::Protocols_t& protocols,
                      Capabilities_t& capabilities) {
  capabilities.clear();
  for (const auto& finder : finders) finder->AddCapabilities(capabilities, protocols);
}

}  // namespace gdx
