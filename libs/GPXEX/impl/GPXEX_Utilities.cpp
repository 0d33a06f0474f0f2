#include "impl/GPXEX_Utilities.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "BASE_Chrono.h"
#include "BASE_Exception.h"
#include "xml-schema.hxx"

namespace gpxex {
namespace gpxex_utilities {

xml::XercesString_t Maker(const char16_t* path) { return xml::XercesString_t(u"http://www.talvex.com") + path; }

}  // namespace gpxex_utilities

const xml::XercesString_t gcSchemaHost = u"http://www.talvex.com";

const xml::XercesString_t gcGpx10Namespace = u"http://www.topografix.com/GPX/1/0";
const xml::XercesString_t gcGpx11Namespace = u"http://www.topografix.com/GPX/1/1";
const xml::XercesString_t gcGpx11Schema = u"http://www.topografix.com/GPX/1/1/gpx.xsd";
const xml::XercesString_t gcGpxx2Namespace = gpxex_utilities::Maker(u"/xmlschemas/GpxExtensions/v2");
const xml::XercesString_t gcGpxx3Namespace = gpxex_utilities::Maker(u"/xmlschemas/GpxExtensions/v3");
const xml::XercesString_t gcGpxWptx1Namespace = gpxex_utilities::Maker(u"/xmlschemas/WaypointExtension/v1");
const xml::XercesString_t gcGpxTrkx1Namespace = gpxex_utilities::Maker(u"/xmlschemas/TrackPointExtension/v1");
const xml::XercesString_t gcTrpx1Namespace = gpxex_utilities::Maker(u"/xmlschemas/TripExtensions/v1");
const xml::XercesString_t gcVptmx1Namespace =
    gpxex_utilities::Maker(u"/xmlschemas/ViaPointTransportationModeExtensions/v1");
const xml::XercesString_t gcTrkStatsxNamespace = gpxex_utilities::Maker(u"/xmlschemas/TrackStatsExtension/v1");
const xml::XercesString_t gcVidx1Namespace = gpxex_utilities::Maker(u"/xmlschemas/VideoExtension/v1");
const xml::XercesString_t gcTmox1Namespace = gpxex_utilities::Maker(u"/xmlschemas/TrackMovieOffsetExtension/v1");
const xml::XercesString_t gcCTX1Namespace = gpxex_utilities::Maker(u"/xmlschemas/CreationTimeExtension/v1");
const xml::XercesString_t gcPrsx1Namespace = gpxex_utilities::Maker(u"/xmlschemas/PressureExtension/v1");
const xml::XercesString_t gcAccx1Namespace = gpxex_utilities::Maker(u"/xmlschemas/AccelerationExtension/v1");
const xml::XercesString_t gcPwrx1Namespace = gpxex_utilities::Maker(u"/xmlschemas/PowerExtension/v1");
const xml::XercesString_t gcTmdx1Namespace = gpxex_utilities::Maker(u"/xmlschemas/TripMetaDataExtensions/v1");
const xml::XercesString_t gcAdvx1Namespace = gpxex_utilities::Maker(u"/xmlschemas/AdventuresExtensions/v1");
const xml::XercesString_t gcGpxGc10Namespace = u"http://www.groundspeak.com/cache/1/0";
const xml::XercesString_t gcOcx1Namespace = u"http://www.opencaching.com/xmlschemas/opencaching/1/0";

namespace gpxex_utilities {

// The paths read under any host, and our namespace each is read as.
struct AnyHostPath_t {
  std::u16string_view path;
  const xml::XercesString_t* own;
};
const AnyHostPath_t scAnyHostPaths[] = {
    {u"/xmlschemas/TrackPointExtension/v1", &gcGpxTrkx1Namespace},
    {u"/xmlschemas/TrackPointExtension/v2", &gcGpxTrkx1Namespace},
    {u"/xmlschemas/GpxExtensions/v3", &gcGpxx3Namespace},
};
const xml::XercesString_t* const scOwn[] = {
    &gcGpx10Namespace,    &gcGpx11Namespace, &gcGpxx2Namespace,  &gcGpxx3Namespace,     &gcGpxWptx1Namespace,
    &gcGpxTrkx1Namespace, &gcTrpx1Namespace, &gcVptmx1Namespace, &gcTrkStatsxNamespace, &gcVidx1Namespace,
    &gcTmox1Namespace,    &gcCTX1Namespace,  &gcPrsx1Namespace,  &gcAccx1Namespace,     &gcPwrx1Namespace,
    &gcTmdx1Namespace,    &gcGpxGc10Namespace, &gcOcx1Namespace,
};

// Compares a namespace of either width with one of ours, unit by unit (ours are ASCII).
template <class Char>
bool Same(std::basic_string_view<Char> a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(a[i])) != b[i]) return false;
  }
  return true;
}

template <class Char>
const xml::XercesString_t* ReadAs(std::basic_string_view<Char> ns) {
  for (const xml::XercesString_t* own : scOwn) {
    if (Same(ns, std::u16string_view(*own))) return own;
  }
  // "http://" or "https://", a host without a slash, then the path.
  std::size_t at = 0;
  if (Same(ns.substr(0, 7), u"http://")) {
    at = 7;
  } else if (Same(ns.substr(0, 8), u"https://")) {
    at = 8;
  } else {
    return nullptr;
  }
  const std::size_t slash = ns.find(static_cast<Char>('/'), at);
  if (slash == std::basic_string_view<Char>::npos || slash == at) return nullptr;
  for (const AnyHostPath_t& known : scAnyHostPaths) {
    if (Same(ns.substr(slash), known.path)) return known.own;
  }
  return nullptr;
}

}  // namespace gpxex_utilities

const xml::XercesString_t* ReadAsNamespace(std::u16string_view ns) { return gpxex_utilities::ReadAs(ns); }
const xml::XercesString_t* ReadAsNamespace(std::string_view ns) { return gpxex_utilities::ReadAs(ns); }
bool ReadsAs(std::u16string_view ns, const xml::XercesString_t& own) { return ReadAsNamespace(ns) == &own; }

const xml::XercesString_t gcGpxxWptExtName = u"WaypointExtension";
const xml::XercesString_t gcGpxxRteExtName = u"RouteExtension";
const xml::XercesString_t gcGpxxRtePtExtName = u"RoutePointExtension";
const xml::XercesString_t gcGpxxTrkExtName = u"TrackExtension";
const xml::XercesString_t gcGpxxTrkPtExtName = u"TrackPointExtension";
const xml::XercesString_t gcCacheExtName = u"cache";
const xml::XercesString_t gcOpenCachingExtName = u"opencaching";
const xml::XercesString_t gcTrpTripExtName = u"Trip";
const xml::XercesString_t gcTrpViaPointExtName = u"ViaPoint";
const xml::XercesString_t gcTrpShapingPointExtName = u"ShapingPoint";
const xml::XercesString_t gcVptmViaPointTransportationModeExtName = u"ViaPointTransportationMode";
const xml::XercesString_t gcTrkStatsxExtName = u"TrackStatsExtension";
const xml::XercesString_t gcVideoExtName = u"VideoExtension";
const xml::XercesString_t gcTrkMovieOffsetExtName = u"TrackMovieOffsetExtension";
const xml::XercesString_t gcCTXExtName = u"CreationTimeExtension";
const xml::XercesString_t gcPressureExtName = u"PressureExtension";
const xml::XercesString_t gcAccelerationExtName = u"AccelerationExtension";
const xml::XercesString_t gcPowerExtName = u"PowerInWatts";
const xml::XercesString_t gcTmdTripMetaDataExtName = u"TripMetaData";
const xml::XercesString_t gcAdventuresExtName = u"AdventuresExtension";

const std::wstring gcUserWptType = L"user";
const std::wstring gcPhotoWptType = L"photo";
const std::wstring gcAnnotationWptType = L"annotation";
const std::wstring gcVideoWptType = L"video";
const std::wstring gcGeocacheWptType = L"geocache";
const std::wstring gcSailRace = L"sail_race";

NamespaceEntry_t accx1Namespaces(const xml::SchemaResource_t& s) { return {gcAccx1Namespace, s}; }
NamespaceEntry_t ctx1Namespaces(const xml::SchemaResource_t& s) { return {gcCTX1Namespace, s}; }
NamespaceEntry_t gpx10Namespaces(const xml::SchemaResource_t& s) { return {gcGpx10Namespace, s}; }
NamespaceEntry_t gpx11Namespaces(const xml::SchemaResource_t& s) { return {gcGpx11Namespace, s}; }
NamespaceEntry_t gpxx2Namespaces(const xml::SchemaResource_t& s) { return {gcGpxx2Namespace, s}; }
NamespaceEntry_t gpxx3Namespaces(const xml::SchemaResource_t& s) { return {gcGpxx3Namespace, s}; }
NamespaceEntry_t ocx1Namespaces(const xml::SchemaResource_t& s) { return {gcOcx1Namespace, s}; }
NamespaceEntry_t prsx1Namespaces(const xml::SchemaResource_t& s) { return {gcPrsx1Namespace, s}; }
NamespaceEntry_t pwrx1Namespaces(const xml::SchemaResource_t& s) { return {gcPwrx1Namespace, s}; }
NamespaceEntry_t tmdx1Namespaces(const xml::SchemaResource_t& s) { return {gcTmdx1Namespace, s}; }
NamespaceEntry_t tmox1Namespaces(const xml::SchemaResource_t& s) { return {gcTmox1Namespace, s}; }
NamespaceEntry_t trkx1Namespaces(const xml::SchemaResource_t& s) { return {gcGpxTrkx1Namespace, s}; }
NamespaceEntry_t trpx1Namespaces(const xml::SchemaResource_t& s) { return {gcTrpx1Namespace, s}; }
NamespaceEntry_t vidx1Namespaces(const xml::SchemaResource_t& s) { return {gcVidx1Namespace, s}; }
NamespaceEntry_t vptmx1Namespaces(const xml::SchemaResource_t& s) { return {gcVptmx1Namespace, s}; }
NamespaceEntry_t wptx1Namespaces(const xml::SchemaResource_t& s) { return {gcGpxWptx1Namespace, s}; }
NamespaceEntry_t gpxtrkxNamespace(const xml::SchemaResource_t& s) { return {gcTrkStatsxNamespace, s}; }

bool VerifyGpx10(const xml::OptXercesString_t& namespaceUri) {
  return namespaceUri.IsKnown() && namespaceUri.Value() == gcGpx10Namespace;
}

bool VerifyGpx11(const xml::OptXercesString_t& namespaceUri) {
  return namespaceUri.IsKnown() && namespaceUri.Value() == gcGpx11Namespace;
}

glo::Time_t DateTimeConvert(const XsdDateTime_t& value) {
  // Days from the civil date (proleptic Gregorian), so that no time zone of the process
  // and no range of the C library's time functions comes into play.
  const long long year = value.year();
  const long long month = value.month();
  const long long day = value.day();
  const long long y = year - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long long days = era * 146097 + dayOfEra - 719468;
  long long seconds = ((days * 24 + value.hours()) * 60 + value.minutes()) * 60 +
                      static_cast<long long>(std::floor(value.seconds()));
  if (value.zone_present()) {
    seconds -= (static_cast<long long>(value.zone_hours()) * 60 + value.zone_minutes()) * 60;
  }
  // The time scale starts in 1970: an earlier time has no value in it.
  if (seconds < 0) throw base::except::OutOfRange_t("libs/GPXEX/impl/GPXEX_Utilities", __LINE__, std::wstring());
  return glo::Time_t(static_cast<long>(seconds));
}

glo::Optional_t<glo::Time_t> ImportedTime(const XsdDateTime_t& value) {
  glo::Optional_t<glo::Time_t> time;
  try {
    const glo::Time_t converted = DateTimeConvert(value);
    if (converted.Seconds() <= INT32_MAX) time.Value(converted);
  } catch (const base::except::OutOfRange_t&) {
  }
  return time;
}

XsdDateTime_t DateTimeConvert(const glo::Time_t& value) {
  const tm utc = value.Utc();
  return XsdDateTime_t(utc.tm_year + 1900, static_cast<unsigned short>(utc.tm_mon + 1),
                       static_cast<unsigned short>(utc.tm_mday), static_cast<unsigned short>(utc.tm_hour),
                       static_cast<unsigned short>(utc.tm_min), static_cast<double>(utc.tm_sec), 0, 0);
}

glo::TimeSpan_t TimeSpanConvert(const XsdDuration_t& value) {
  constexpr double kDaysPerYear = 365.242;
  constexpr unsigned kDaysPerMonth = 30;
  double days = 0;
  if (value.years() != 0) days += std::floor(value.years() * kDaysPerYear);
  if (value.months() != 0) {
    days += (value.months() % 12) * kDaysPerMonth + std::floor((value.months() / 12) * kDaysPerYear);
  }
  days += value.days();
  return glo::TimeSpan_t(((days * 24 + value.hours()) * 60 + value.minutes()) * 60 + value.seconds());
}

XsdDuration_t TimeSpanConvert(const glo::TimeSpan_t& value) {
  const base::chrono::TimeSpan_t::Units_t units =
      base::chrono::TimeSpan_t(std::fabs(value.Seconds())).Units();
  return XsdDuration_t(false, 0, 0, static_cast<unsigned>(units.days), static_cast<unsigned>(units.hours),
                       static_cast<unsigned>(units.minutes), units.seconds);
}

}  // namespace gpxex
