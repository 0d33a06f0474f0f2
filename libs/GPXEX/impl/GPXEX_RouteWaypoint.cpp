// The "rtept" elements of a GPX route: the standard elements of the waypoint a route point
// names, how the route is calculated from it (trip extension), the mode of transport of
// its activity profile, and the map feature it is bound to with the automatically routed
// road geometry up to the next route point.
#include "impl/GPXEX_RouteWaypoint.h"

#include <memory>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "GDB_Database.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GDB_RouteTrail.h"
#include "GPXEX_Symbol.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_ExtensionDocuments.h"
#include "impl/GPXEX_NewLineUtils.h"
#include "impl/GPXEX_Utilities.h"
#include "impl/GPXEX_WordTables.h"

namespace gpxex {

namespace gpxex_routewaypoint {

const wchar_t* const scTrpPrefix = L"trp";
const wchar_t* const scVptmPrefix = L"vptm";
const wchar_t* const scGpxxPrefix = L"gpxx";
// The symbol of a route point whose waypoint is not stored: the plain waypoint.
constexpr gdb::Symbol_t scMissingWaypointSymbol = gdb::Symbol_t(18);

// The map ids that a route point is referenced by: a shaping point's own ids when they
// are valid, else the destination ids when valid, else the shaping ids as they are.
const gdb::MapIds_t& ChosenMapIds(const gdb::RouteWaypoint_t& point, const gdb::Waypoint_t& waypoint) {
  if (point.Type() == gdb::RouteWaypoint_t::Shaping && waypoint.ShapingMapIds().IsValid())
    return waypoint.ShapingMapIds();
  if (waypoint.DestinationMapIds().IsValid()) return waypoint.DestinationMapIds();
  return waypoint.ShapingMapIds();
}

gpxx3::AutoroutePoint_t Rpt(const geo::Position_t& position) {
  return gpxx3::AutoroutePoint_t(gpxx3::Latitude_t(LatitudeDegrees(position)),
                                 gpxx3::Longitude_t(LongitudeDegrees(position)));
}

// The route preferences in force at a via point: the route's own, else those of its
// profile (0: the general ones); a route point whose profile exists takes that profile's.
const gdb::RoutePreferencesIntf_t& ChosenPreferences(const gdb::Route_t& route, const gdb::RouteWaypoint_t& point) {
  pro::ProfileManagerIntf_t& profiles = pro::ProfileManager();
  const gdb::RoutePreferencesIntf_t* preferences = nullptr;
  if (route.Preferences().IsKnown()) {
    preferences = &route.Preferences().Value();
  } else {
    preferences = &profiles.Preferences(route.ProfileId());
  }
  if (point.ProfileId().IsKnown() && profiles.ProfileExists(point.ProfileId().Value()))
    preferences = &profiles.Preferences(point.ProfileId().Value());
  return *preferences;
}

trpx1::ViaPointExtension_t ViaPoint(const gdb::Route_t& route, const gdb::RouteWaypoint_t& point) {
  trpx1::ViaPointExtension_t via;
  if (point.DepartureTime().IsKnown()) via.DepartureTime(DateTimeConvert(point.DepartureTime().Value()));
  if (point.StopDuration().IsKnown()) via.StopDuration(TimeSpanConvert(point.StopDuration().Value()));
  if (point.ArrivalTime().IsKnown()) via.ArrivalTime(DateTimeConvert(point.ArrivalTime().Value()));
  const gdb::RoutePreferencesIntf_t& preferences = ChosenPreferences(route, point);
  if (!preferences.UseAutoroute()) {
    via.CalculationMode(gcDirectCalculationMode);
    return via;
  }
  const auto calc = CalcTypeConversionTable().FindByFirst(preferences.CalcType());
  if (calc == CalcTypeConversionTable().end()) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", __LINE__);
  const auto elev = ElevTypeConversionTable().FindByFirst(preferences.ElevationType());
  if (elev == ElevTypeConversionTable().end()) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", __LINE__);
  via.CalculationMode(calc->second);
  via.ElevationMode(elev->second);
  if (route.Extensions().ContainsExtension<gdb::RouteTrail_t>(0)) {
    const std::shared_ptr<gdb::RouteTrail_t> trail = route.Extensions().GetExtension<gdb::RouteTrail_t>(0);
    if (trail) {
      // The numbers' 32 bits as signed values: 4294967295 is written as -1.
      via.NamedRoad(trpx1::NamedRoad_t(trail->Name(), static_cast<int32_t>(trail->RoadId()),
                                       static_cast<int32_t>(trail->ProductId())));
    }
  }
  return via;
}

}  // namespace gpxex_routewaypoint

gpx11::wptType GpxPointElements(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  gpx11::wptType wpt(gpx11::latitudeType(LatitudeDegrees(waypoint.Position())),
                     gpx11::longitudeType(LongitudeDegrees(waypoint.Position())));
  if (waypoint.Elevation().IsKnown()) wpt.ele(waypoint.Elevation().Value());
  if (waypoint.CreationTime().IsKnown()) wpt.time(DateTimeConvert(waypoint.CreationTime().Value()));
  wpt.name(key.Name().Str());
  if (!waypoint.Description().empty()) {
    const std::wstring comment = ToStandardNewLineFormat(waypoint.Description());
    wpt.cmt(comment);
    wpt.desc(comment);
  }
  wpt.sym(SymbolName(waypoint.Symbol()));
  return wpt;
}

xsd::cxx::tree::optional<gpxx3::Subclass_t> GpxxSubclass(unsigned short word, unsigned int first,
                                                         unsigned int second, const gdb::ExtFeatureId_t& feature) {
  bin::stringstream stream;
  stream << word << first << second;
  feature.Write(stream);
  std::vector<unsigned char> bytes = stream.Buffer();
  // A second extended-id byte of 0x1C or 0x5C is not passed on.
  if (bytes.size() >= 12 && (bytes[11] | 0x40) == 0x5C) bytes[11] = 0x00;
  const xml_schema::hex_binary binary(bytes.data(), bytes.size());
  return xsd::cxx::tree::optional<gpxx3::Subclass_t>(gpxx3::Subclass_t(binary));
}

gpx11::wptType Document11_t::GpxRouteWaypoint(const gdb::RouteId_t& key, const gdb::Route_t& route,
                                              const gdb::Route_t::const_via_iterator& via,
                                              const gdb::Database_t& database) const {
  namespace rw = gpxex_routewaypoint;
  const gdb::RouteWaypoint_t& point = via->via;

  gdb::WaypointId_t waypointKey = point.WaypointId();
  gdb::Waypoint_t waypoint;
  const gdb::wpt_iterator stored = database.wpt_find(point.WaypointId());
  if (stored != database.wpt_end()) {
    waypointKey = stored->first;
    waypoint = stored->second;
  } else {
    const geo::Polyline_t& leg = point.Path().Polyline();
    waypoint = gdb::Waypoint_t(leg.empty() ? geo::Position_t() : leg.front(), std::wstring(), {},
                               gdb::gcSymbolOnly, rw::scMissingWaypointSymbol);
  }

  gpx11::wptType rtept = GpxPointElements(waypointKey, waypoint);
  for (const std::wstring& link : waypoint.Links().Links()) {
    const glo::Optional_t<xml::String_t> href = GetLinkAsUrl(link);
    if (href.IsKnown()) rtept.link().push_back(gpx11::linkType(href.Value().Value()));
  }

  ExtensionDocuments_t documents;
  if (point.Type() == gdb::RouteWaypoint_t::Shaping) {
    AppendExtension(documents, trpx1::ShapingPointExtension_t(), rw::scTrpPrefix, gcTrpx1Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return trpx1::ShapingPoint(x, m, f); });
  } else {
    AppendExtension(documents, rw::ViaPoint(route, point), rw::scTrpPrefix, gcTrpx1Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return trpx1::ViaPoint(x, m, f); });
  }

  if (point.ProfileId().IsKnown() && pro::ProfileManager().ProfileExists(point.ProfileId().Value())) {
    const glo::Optional_t<std::wstring> word =
        GpxProfileName(pro::ProfileManager().Profile(point.ProfileId().Value()).TransportationMethod());
    if (word.IsKnown()) {
      AppendExtension(documents, vptmx1::ViaPointTransportationModeExtension_t(word.Value()), rw::scVptmPrefix,
                      gcVptmx1Namespace, [](const auto& x, const auto& m, xml_schema::flags f) {
                        return vptmx1::ViaPointTransportationMode(x, m, f);
                      });
    }
  }

  if (database.rte_find(key) == database.rte_end())
    ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", __LINE__);
  gpxx3::RoutePointExtension_t extension;
  const gdb::MapIds_t& ids = rw::ChosenMapIds(point, waypoint);
  const auto word = static_cast<unsigned short>((ids.FeatureSubClass() << 11) | ids.FeatureClass());
  const uint32_t third = ids.LinkId() == gdb::MapIds_t::gcNoId ? ids.FeatureId() : ids.LinkId();
  extension.Subclass(GpxxSubclass(word, ids.MapId(), third, ids.ExtFeatureId()));
  // The route nodes up to the next route point, each followed by the inner positions of
  // its leg.
  for (const gdb::RouteNode_t& node : via->nodes) {
    gpxx3::AutoroutePoint_t rpt = rw::Rpt(node.Position());
    rpt.Subclass(GpxxSubclass(node.LinkType(), node.MapId(), node.LinkId(), node.FeatureId()));
    extension.rpt().push_back(rpt);
    const geo::Polyline_t& leg = node.Path().Polyline();
    for (std::size_t i = 1; i + 1 < leg.size(); ++i) extension.rpt().push_back(rw::Rpt(leg[i]));
  }
  AppendExtension(documents, extension, rw::scGpxxPrefix, gcGpxx3Namespace,
                  [](const auto& x, const auto& m, xml_schema::flags f) { return gpxx3::RoutePointExtension(x, m, f); });

  std::unique_ptr<gpx11::extensionsType> extensions(new gpx11::extensionsType());
  BuildExtensionsSequence(documents, *extensions);
  rtept.extensions(std::move(extensions));
  return rtept;
}

}  // namespace gpxex
