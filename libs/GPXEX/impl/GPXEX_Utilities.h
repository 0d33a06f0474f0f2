// The vocabulary of the GPX layer: the namespaces of GPX 1.0 and 1.1 and of every
// extension schema the layer reads or writes, the extension element names, the words
// of a waypoint's type, the schema entries handed to the validating reader, and the
// conversions between GPX time values and the system's time types.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "GLO_Optional.h"
#include "GLO_Time.h"
#include "XML_IStream.h"
#include "XML_String.h"

// The XML Schema date-time and duration types of the generated bindings, declared here
// so that this header stays free of the binding headers.
namespace xsd::cxx::tree {
class _type;
template <typename C, typename B>
class simple_type;
template <typename C, typename B>
class date_time;
template <typename C, typename B>
class duration;
}  // namespace xsd::cxx::tree

namespace gpxex {

using XsdSimpleType_t = xsd::cxx::tree::simple_type<wchar_t, xsd::cxx::tree::_type>;
using XsdDateTime_t = xsd::cxx::tree::date_time<wchar_t, XsdSimpleType_t>;
using XsdDuration_t = xsd::cxx::tree::duration<wchar_t, XsdSimpleType_t>;

// ---- Namespaces ----
// The maker's extension namespaces are this base address followed by their path.
extern const xml::XercesString_t gcSchemaHost;

extern const xml::XercesString_t gcGpx10Namespace;
extern const xml::XercesString_t gcGpx11Namespace;
// Where the GPX 1.1 schema is published; written as the default namespace's location.
extern const xml::XercesString_t gcGpx11Schema;
extern const xml::XercesString_t gcGpxx2Namespace;
extern const xml::XercesString_t gcGpxx3Namespace;
extern const xml::XercesString_t gcGpxWptx1Namespace;
extern const xml::XercesString_t gcGpxTrkx1Namespace;
extern const xml::XercesString_t gcTrpx1Namespace;
extern const xml::XercesString_t gcVptmx1Namespace;
extern const xml::XercesString_t gcTrkStatsxNamespace;
extern const xml::XercesString_t gcVidx1Namespace;
extern const xml::XercesString_t gcTmox1Namespace;
extern const xml::XercesString_t gcCTX1Namespace;
extern const xml::XercesString_t gcPrsx1Namespace;
extern const xml::XercesString_t gcAccx1Namespace;
extern const xml::XercesString_t gcPwrx1Namespace;
extern const xml::XercesString_t gcTmdx1Namespace;
// The adventures extension: named, but neither read nor written by the GPX layer.
extern const xml::XercesString_t gcAdvx1Namespace;
extern const xml::XercesString_t gcGpxGc10Namespace;
extern const xml::XercesString_t gcOcx1Namespace;

// The namespace of ours that an extension namespace is read as. Watches and sports apps
// write the track-point schemas under their own schema host: a namespace whose path is
// "/xmlschemas/TrackPointExtension/v1", "/xmlschemas/TrackPointExtension/v2" or
// "/xmlschemas/GpxExtensions/v3" after "http://" or "https://" and any host is read as the
// namespace of that path under our host (version 2 of the track-point schema as version 1,
// whose children it begins with: "atemp", "wtemp", "depth", "hr", "cad"). Any other
// namespace is read as itself: the result is null unless it is one of ours.
const xml::XercesString_t* ReadAsNamespace(std::u16string_view ns);
const xml::XercesString_t* ReadAsNamespace(std::string_view ns);
// Whether the namespace `ns` is read as our namespace `own`.
bool ReadsAs(std::u16string_view ns, const xml::XercesString_t& own);

// ---- Extension element names (local names) ----
extern const xml::XercesString_t gcGpxxWptExtName;
extern const xml::XercesString_t gcGpxxRteExtName;
extern const xml::XercesString_t gcGpxxRtePtExtName;
extern const xml::XercesString_t gcGpxxTrkExtName;
extern const xml::XercesString_t gcGpxxTrkPtExtName;
extern const xml::XercesString_t gcCacheExtName;
extern const xml::XercesString_t gcOpenCachingExtName;
extern const xml::XercesString_t gcTrpTripExtName;
extern const xml::XercesString_t gcTrpViaPointExtName;
extern const xml::XercesString_t gcTrpShapingPointExtName;
extern const xml::XercesString_t gcVptmViaPointTransportationModeExtName;
extern const xml::XercesString_t gcTrkStatsxExtName;
extern const xml::XercesString_t gcVideoExtName;
extern const xml::XercesString_t gcTrkMovieOffsetExtName;
extern const xml::XercesString_t gcCTXExtName;
extern const xml::XercesString_t gcPressureExtName;
extern const xml::XercesString_t gcAccelerationExtName;
extern const xml::XercesString_t gcPowerExtName;
extern const xml::XercesString_t gcTmdTripMetaDataExtName;
extern const xml::XercesString_t gcAdventuresExtName;

// ---- Words of the GPX "type" element and of the metadata keywords ----
extern const std::wstring gcUserWptType;
extern const std::wstring gcPhotoWptType;
extern const std::wstring gcAnnotationWptType;
extern const std::wstring gcVideoWptType;
extern const std::wstring gcGeocacheWptType;
extern const std::wstring gcSailRace;

// ---- Schema entries ----
// One entry of the namespace list handed to the validating reader: the namespace and the
// schema resource (owning library, resource path) that validates it.
using NamespaceEntry_t = std::pair<xml::XercesString_t, xml::SchemaResource_t>;

NamespaceEntry_t accx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t ctx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t gpx10Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t gpx11Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t gpxx2Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t gpxx3Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t ocx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t prsx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t pwrx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t tmdx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t tmox1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t trkx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t trpx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t vidx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t vptmx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t wptx1Namespaces(const xml::SchemaResource_t& schema);
NamespaceEntry_t gpxtrkxNamespace(const xml::SchemaResource_t& schema);

// True when the namespace is set and equals the GPX 1.0 (1.1) namespace unit by unit.
bool VerifyGpx10(const xml::OptXercesString_t& namespaceUri);
bool VerifyGpx11(const xml::OptXercesString_t& namespaceUri);

// ---- Time values ----
// An XML Schema dateTime as UTC: the seconds cut to whole seconds, a time zone
// subtracted. A time before 1970 throws base::except::OutOfRange_t.
glo::Time_t DateTimeConvert(const XsdDateTime_t& value);
// A time of the document as it enters the imported geodata: the converted time, or no time
// when the conversion rejects it (before 1970) or when it lies beyond what the geodata
// records store (signed 32-bit seconds, up to 2038-01-19 03:14:07 UTC), so that an
// imported document can always be saved.
glo::Optional_t<glo::Time_t> ImportedTime(const XsdDateTime_t& value);
// The UTC date and whole-second time with a zero time zone (written with "Z").
XsdDateTime_t DateTimeConvert(const glo::Time_t& value);
// An XML Schema duration in seconds, the fraction kept: a year counts 365.242 days and a
// month 30 (twelve months a year); the sign is not applied.
glo::TimeSpan_t TimeSpanConvert(const XsdDuration_t& value);
// The span's days, hours, minutes and seconds as a duration that is never negative.
XsdDuration_t TimeSpanConvert(const glo::TimeSpan_t& value);

}  // namespace gpxex
