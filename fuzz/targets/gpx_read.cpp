// A GPX file from outside through both readers: ReadDocument (style-sheet upgrades, the
// clean-up of characters XML does not allow, validation) and ReadDocument11 (validation
// only). Every extension element of a document that reads is typed by its binding, as
// the readers of waypoints, routes and tracks do; every track's elements are sought as the
// track reader seeks them, its points become trackpoints (points beyond a pole left out)
// and every trackpoint is written back in one of the three write modes. The schemas and
// style sheets are the program's resources below $TLX_SOURCE_DIR.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "WIN_TempFile.h"
#include "XML_Lib.h"
#include "XML_String.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_Utilities.h"

namespace gpx_read {

// Types every extension element of the list by the binding of its namespace.
void TypeExtensions(const gpx11::extensionsType::any_sequence& elements) {
  for (const xercesc::DOMElement& element : elements) {
    try {
      const std::wstring ns = xml::XercesToWide(element.getNamespaceURI());
      const std::wstring name = xml::XercesToWide(element.getLocalName());
      if (name == L"TrackPointExtension" && ns.find(L"TrackPointExtension/v1") != std::wstring::npos) {
        (void)trkx1::TrackPointExtension_t(element).hr();
      } else if (name == L"WaypointExtension" && ns.find(L"GpxExtensions/v3") != std::wstring::npos) {
        (void)gpxx3::WaypointExtension_t(element).Address();
      } else if (name == L"TrackStatsExtension") {
        (void)gpxtrkx::TrackStatsExtension_t(element).Distance();
      } else if (name == L"VideoExtension") {
        (void)vidx1::VideoExtension_t(element).TimeIndexTable().size();
      } else if (name == L"AccelerationExtension") {
        (void)accx1::AccelerationExtension_t(element).accel().size();
      } else if (name == L"ViaPoint") {
        (void)trpx1::ViaPointExtension_t(element).StopDuration();
      }
    } catch (const xml_schema::exception&) {
    }
  }
}

// The track's own elements, its points as trackpoints, and those written back.
void MapTrack(const gpxex::Document11_t& document, const gpx11::trkType& trk, unsigned mode) {
  if (trk.extensions()) {
    const auto& any = trk.extensions()->any();
    (void)gpxex::FindExtension<gpxx3::TrackExtension_t>(any, gpxex::gcGpxx3Namespace, gpxex::gcGpxxTrkExtName);
    (void)gpxex::FindExtension<gpxtrkx::TrackStatsExtension_t>(any, gpxex::gcTrkStatsxNamespace,
                                                               gpxex::gcTrkStatsxExtName);
    (void)gpxex::FindExtension<vidx1::VideoExtension_t>(any, gpxex::gcVidx1Namespace, gpxex::gcVideoExtName);
    (void)gpxex::FindExtension<tmox1::TrackMovieOffsetExtension_t>(any, gpxex::gcTmox1Namespace,
                                                                   gpxex::gcTrkMovieOffsetExtName);
  }
  gdb::Track_t track;
  for (const gpx11::trksegType& segment : trk.trkseg()) (void)document.AppendTrackSegment(segment, track);
  const gpxex::Document11_t writer(static_cast<gpxex::WriteExtensionMode_t>(mode % 3));
  for (const gdb::Trackpoint_t& point : track) {
    gpx11::wptType trkpt(gpx11::latitudeType(0.0), gpx11::longitudeType(0.0));
    writer.GpxTrackPointExtensions(point, trkpt);
    if (trkpt.extensions()) (void)document.GdbTrackPt(trkpt);
  }
}

void Walk(const gpxex::Document11_t& document) {
  const gpx11::gpxType& gpx = *document.Tree();
  unsigned mode = 0;
  for (const gpx11::wptType& wpt : gpx.wpt()) {
    if (wpt.extensions()) TypeExtensions(wpt.extensions()->any());
  }
  for (const gpx11::rteType& rte : gpx.rte()) {
    if (rte.extensions()) TypeExtensions(rte.extensions()->any());
    for (const gpx11::wptType& point : rte.rtept()) {
      if (point.extensions()) TypeExtensions(point.extensions()->any());
    }
  }
  for (const gpx11::trkType& trk : gpx.trk()) {
    if (trk.extensions()) TypeExtensions(trk.extensions()->any());
    MapTrack(document, trk, mode++);
    for (const gpx11::trksegType& segment : trk.trkseg()) {
      for (const gpx11::wptType& point : segment.trkpt()) {
        if (point.extensions()) TypeExtensions(point.extensions()->any());
      }
    }
  }
}

}  // namespace gpx_read

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  if (char const* source = std::getenv("TLX_SOURCE_DIR"); source != nullptr && *source != '\0') {
    fnd::Bundle_t::ResetMainForTesting(std::string(source) + "/resources");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  win::SmartTempFile_t file(L"fuzzgpx", L".gpx", 0);
  {
    std::ofstream out(base::string::ToUtf8(file.Path()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
  }
  try {
    const glo::AutoPtr<gpxex::DocumentIntf_t> document = gpxex::ReadDocument(file.Path());
    if (const auto* gpx = dynamic_cast<const gpxex::Document11_t*>(document.get())) gpx_read::Walk(*gpx);
  } catch (const base::except::Exception_t&) {
  }
  try {
    const glo::AutoPtr<gpxex::Document11_t> document = gpxex::ReadDocument11(file.Path());
    gpx_read::Walk(*document);
  } catch (const base::except::Exception_t&) {
  }
  return 0;
}
