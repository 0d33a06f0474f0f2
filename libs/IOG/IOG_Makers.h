// The record class of a data type the unit announces: the only place where data-type
// numbers become record classes. A tag other than 'D' is a broken precondition; a number
// the maker does not list throws ioa::DataTypeNotFound_t.
#pragma once

#include <memory>

#include "IOA_Protocols.h"
#include "IOG_D105Wpt.h"
#include "IOG_D150Wpt.h"
#include "IOG_RouteHeader.h"
#include "IOG_RouteLink.h"
#include "IOG_TrackHeader.h"
#include "IOG_TrackPoint.h"
#include "IOG_MapWaypoint.h"
#include "IOG_Waypoint.h"

namespace iog {

// D100 to D110, D150 to D152, D154, D155, D400, D403, with the packet id of the transfer
// protocol (A100, A200, A201 or A400). D109 of a unit whose capability list holds A904 (it routes
// automatically) is its D109B form.
std::unique_ptr<Waypoint_t> MakeWaypoint(const ioa::Protocol_t& transfer, const ioa::Protocol_t& dataType,
                                         const ioa::Protocols_t& capabilities);
// D200, D201, D202.
std::unique_ptr<RouteHeader_t> MakeRouteHeader(const ioa::Protocol_t& dataType);
// D210.
std::unique_ptr<RteLink_t> MakeRouteLink(const ioa::Protocol_t& dataType);
// D300 to D304.
std::unique_ptr<TrackPoint_t> MakeTrackPoint(const ioa::Protocol_t& dataType);
// D310, D311, D312.
std::unique_ptr<TrackHeader_t> MakeTrackHeader(const ioa::Protocol_t& dataType);

}  // namespace iog
