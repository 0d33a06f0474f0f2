// Reading the routes of a GPX 1.1 document into the geodata database: route points become
// waypoints, their extensions give via-point times, the calculation and transportation
// modes, shaping points and the route nodes of a calculated route.
#include <cstdint>
#include <string>
#include <utility>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_MapIds.h"
#include "GDB_Path.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteTrail.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GLO_Uri.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_DisplayColors.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_NewLineUtils.h"
#include "impl/GPXEX_Utilities.h"
#include "impl/GPXEX_WordTables.h"

namespace gpxex {

namespace gpxex_document11importroutes {

constexpr int kRoutePointType = 8;

// The map feature reference of a "Subclass": little-endian 16-bit word, two 32-bit
// numbers, then the eight bytes of the extended feature id. Missing number bytes read as
// zero; a feature id without all eight bytes has every bit set.
struct Subclass_t {
  uint16_t word = 0;
  uint32_t first = 0;
  uint32_t second = 0;
  gdb::ExtFeatureId_t featureId;
};

Subclass_t Decode(const gpxx3::Subclass_t& hex) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(hex.data());
  const std::size_t size = hex.size();
  auto byte = [&](std::size_t i) -> uint32_t { return i < size ? bytes[i] : 0; };
  Subclass_t subclass;
  subclass.word = static_cast<uint16_t>(byte(0) | byte(1) << 8);
  subclass.first = byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24;
  subclass.second = byte(6) | byte(7) << 8 | byte(8) << 16 | byte(9) << 24;
  if (size >= 18) {
    gdb::ExtFeatureId_t::Bytes_t id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = bytes[10 + i];
    subclass.featureId = gdb::ExtFeatureId_t(id);
  }
  return subclass;
}

gdb::MapIds_t MapIds(const Subclass_t& subclass) {
  return gdb::MapIds_t(static_cast<uint16_t>(subclass.word & 0x7FF), static_cast<uint8_t>(subclass.word >> 11),
                       subclass.first, subclass.second, gdb::MapIds_t::gcNoId, subclass.featureId);
}

geo::Position_t Position(double lat, double lon) {
  geo::Position_t position;
  position.LatDegrees(lat);
  position.LonDegrees(lon);
  return position;
}

// Where the route ends so far: its last route node, else its last via point's waypoint.
geo::Position_t LastPosition(const gdb::Route_t& route, const gdb::DatabaseWaypointPosition_t& positions) {
  const gdb::Route_t::Segment_t& last = route.Segments().back();
  if (!last.nodes.empty()) return last.nodes.back().Position();
  return positions.Position(last.via.WaypointId());
}

// Whether some profile's preferences already calculate the mode.
bool UsesCalcType(pro::ProfileManagerIntf_t& manager, int id, gdb::RoutePreferencesIntf_t::CalcType_t mode) {
  return manager.Preferences(id).CalcType() == mode;
}

}  // namespace gpxex_document11importroutes

void Document11_t::ReadRoute(gdb::Database_t& database, const gpx11::rteType& rte) const {
  namespace ir = gpxex_document11importroutes;
  gdb::Route_t route;
  bool direct = true;
  glo::Optional_t<gdb::RoutePreferencesIntf_t::CalcType_t> calcType;
  bool transportationMode = false;
  const gdb::DatabaseWaypointPosition_t positions(database);

  const std::size_t count = rte.rtept().size();
  std::size_t index = 0;
  for (const gpx11::wptType& rtept : rte.rtept()) {
    const bool inner = index != 0 && index + 1 != count;
    ++index;
    const gdb::wpt_iterator stored = ReadRouteWaypoint(database, rtept);
    const gdb::WaypointId_t key = (*stored).first;
    const gdb::Waypoint_t waypoint = (*stored).second;

    gdb::Path_t leg;
    if (!route.empty()) leg = gdb::Path_t(ir::LastPosition(route, positions), waypoint.Position());

    gdb::RouteWaypoint_t via(key, gdb::Path_t());
    if (inner && waypoint.BestMapIds().IsValid()) via.Type(gdb::RouteWaypoint_t::Shaping);

    if (rtept.extensions()) {
      const ElementSequence_t& extensions = rtept.extensions()->any();
      if (auto vp = FindExtension<trpx1::ViaPointExtension_t>(extensions, gcTrpx1Namespace, gcTrpViaPointExtName); vp.get()) {
        if (vp->DepartureTime()) via.DepartureTime(ImportedTime(*vp->DepartureTime()));
        if (vp->ArrivalTime()) via.ArrivalTime(ImportedTime(*vp->ArrivalTime()));
        if (vp->StopDuration()) via.StopDuration(glo::Optional_t<glo::TimeSpan_t>(TimeSpanConvert(*vp->StopDuration())));
        if (vp->CalculationMode()) {
          const std::wstring mode = *vp->CalculationMode();
          if (!glo::WNoCaseEqualTo_t()(mode, gcDirectCalculationMode)) {
            const auto found = CalcTypeConversionTable().FindBySecond(mode);
            if (found != CalcTypeConversionTable().end()) calcType.Value(found->first);
            direct = false;
          }
        } else {
          direct = false;
        }
        // The elevation mode has no place in the route; it is looked up and dropped.
        if (vp->ElevationMode()) (void)ElevTypeConversionTable().FindBySecond(*vp->ElevationMode());
        if (vp->NamedRoad()) {
          const trpx1::NamedRoad_t& road = *vp->NamedRoad();
          route.Extensions().AddOrReplaceExtension(
              std::make_shared<gdb::RouteTrail_t>(road.Name(), static_cast<uint32_t>(road.Id()),
                                                  static_cast<uint32_t>(road.ProductId())),
              0);
        }
        via.Type(gdb::RouteWaypoint_t::Via);
      } else {
        if (inner && FindExtension<trpx1::ShapingPointExtension_t>(extensions, gcTrpx1Namespace,
                                                                   gcTrpShapingPointExtName)
                         .get() != nullptr) {
          via.Type(gdb::RouteWaypoint_t::Shaping);
        }
        direct = false;
      }
      if (auto vptm = FindExtension<vptmx1::ViaPointTransportationModeExtension_t>(
              extensions, gcVptmx1Namespace, gcVptmViaPointTransportationModeExtName); vptm.get()) {
        const auto found = ProfileConversionTable().FindBySecond(vptm->TransportationMode());
        if (found != ProfileConversionTable().end()) {
          via.ProfileId(glo::Optional_t<int>(static_cast<int>(found->first)));
          transportationMode = true;
        }
      } else {
        direct = false;
      }
    }
    route.push_back(via, leg, false);

    if (rtept.extensions()) {
      if (auto rpe = FindExtension<gpxx3::RoutePointExtension_t>(rtept.extensions()->any(), gcGpxx3Namespace,
                                                                 gcGpxxRtePtExtName); rpe.get()) {
        geo::Polyline_t shape;
        for (const gpxx3::AutoroutePoint_t& rpt : rpe->rpt()) {
          const geo::Position_t position = ir::Position(rpt.lat(), rpt.lon());
          if (!rpt.Subclass()) {
            shape.push_back(position);
            continue;
          }
          const ir::Subclass_t subclass = ir::Decode(*rpt.Subclass());
          const gdb::RouteNode_t node(position, glo::Optional_t<double>(),
                                      gdb::WaypointType_t::Type_t(ir::kRoutePointType), subclass.first,
                                      subclass.second, gdb::RouteNode_t::gcNoId, subclass.featureId,
                                      static_cast<uint16_t>(subclass.word & 0x7FF), glo::TimeSpan_t(), std::wstring(),
                                      gdb::Maneuver_t());
          route.push_back(node, gdb::Path_t(ir::LastPosition(route, positions), position, shape));
          shape.clear();
        }
      }
    }
  }
  if (route.empty()) return;
  route.UpdateRouteStats();

  if (rte.desc()) route.Description(ToHostNewLineFormat(*rte.desc()));
  if (!rte.link().empty()) {
    gdb::Links_t::List_t links;
    for (const gpx11::linkType& link : rte.link()) links.push_back(glo::DecodeUri(link.href()));
    route.Links(gdb::Links_t(links));
  }
  gdb::RouteId_t key = GdbRouteId(rte);
  database.rte_unique_key(key);

  bool tripProfile = false;
  if (rte.extensions()) {
    const ElementSequence_t& extensions = rte.extensions()->any();
    if (auto v3 = FindExtension<gpxx3::RouteExtension_t>(extensions, gcGpxx3Namespace, gcGpxxRteExtName); v3.get()) {
      if (v3->DisplayColor()) {
        const auto found = DisplayColorTable().FindBySecond(*v3->DisplayColor());
        route.Color(found != DisplayColorTable().end() ? found->first : gdb::Color_t(14));
      }
    }
    if (auto trip = FindExtension<trpx1::TripExtension_t>(extensions, gcTrpx1Namespace, gcTrpTripExtName); trip.get()) {
      if (trip->TransportationMode()) {
        const auto found = ProfileConversionTable().FindBySecond(*trip->TransportationMode());
        if (found != ProfileConversionTable().end()) {
          route.ProfileId(static_cast<int>(found->first));
          tripProfile = true;
        }
      }
    }
  }

  if (tripProfile && !transportationMode && calcType.IsKnown()) {
    pro::ProfileManagerIntf_t& manager = pro::ProfileManager();
    if (!manager.ProfileExists(route.ProfileId())) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", 3590);
    if (!ir::UsesCalcType(manager, route.ProfileId(), calcType.Value())) {
      const pro::ProfileVehicleType_t vehicle = manager.Profile(route.ProfileId()).TransportationMethod();
      bool found = false;
      for (int id : manager.ProfileIds()) {
        if (manager.Profile(id).TransportationMethod() == vehicle && ir::UsesCalcType(manager, id, calcType.Value())) {
          route.ProfileId(id);
          found = true;
          break;
        }
      }
      if (!found) route.DesiredCalcType(calcType);
    }
  }
  if (direct) {
    route.ProfileId(pro::gcDirectProfile);
  } else if (route.ProfileId() == 0) {
    route.ProfileId(pro::ProfileManager().CurrentProfile());
  }
  database.rte_insert(key, route);
}

gdb::wpt_iterator Document11_t::ReadRouteWaypoint(gdb::Database_t& database, const gpx11::wptType& rtept) const {
  namespace ir = gpxex_document11importroutes;
  std::pair<gdb::WaypointId_t, gdb::Waypoint_t> waypoint = GdbWaypoint(rtept);
  bool found = false;
  const gdb::wpt_iterator stored = database.wpt_find(waypoint.first);
  if (stored != database.wpt_end() && (*stored).second.Position() == waypoint.second.Position()) {
    waypoint = {(*stored).first, (*stored).second};
    found = true;
  }
  if (rtept.extensions()) {
    if (auto rpe = FindExtension<gpxx3::RoutePointExtension_t>(rtept.extensions()->any(), gcGpxx3Namespace,
                                                               gcGpxxRtePtExtName); rpe.get()) {
      if (rpe->Subclass()) {
        const gdb::MapIds_t ids = ir::MapIds(ir::Decode(*rpe->Subclass()));
        if (ids.IsValid() && ids.IsShapingPoint()) {
          waypoint.second.ShapingMapIds(ids);
        } else {
          waypoint.second.DestinationMapIds(ids);
        }
      }
    }
  }
  if (found) return database.wpt_update(waypoint.first, waypoint.second, true);

  waypoint.first.Type(gdb::WaypointType_t(gdb::WaypointType_t::Type_t(ir::kRoutePointType)));
  gdb::wpt_iterator saved = SaveWaypointToDB(database, waypoint);
  if ((*saved).first.Type().Type() == ir::kRoutePointType) {
    gdb::Waypoint_t updated = (*saved).second;
    updated.DisplayMode(gdb::gcSymbolOnly);
    updated.UpdateTimeStamp();
    saved = database.wpt_update((*saved).first, updated, true);
  }
  return saved;
}

gdb::RouteId_t Document11_t::GdbRouteId(const gpx11::rteType& rte) const {
  bool autoNamed = false;
  if (rte.extensions()) {
    const ElementSequence_t& extensions = rte.extensions()->any();
    if (auto v2 = FindExtension<gpxx2::RouteExtension_t>(extensions, gcGpxx2Namespace, gcGpxxRteExtName); v2.get()) {
      autoNamed = v2->IsAutoNamed();
    } else if (auto v3 = FindExtension<gpxx3::RouteExtension_t>(extensions, gcGpxx3Namespace, gcGpxxRteExtName); v3.get()) {
      autoNamed = v3->IsAutoNamed();
    }
  }
  if (!rte.name() || autoNamed) return gdb::RouteId_t();
  return gdb::RouteId_t(gdb::Name_t(*rte.name()), false);
}

}  // namespace gpxex
