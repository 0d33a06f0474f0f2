// Writing a geodata database as a GPX 1.1 document: the metadata, every user waypoint with
// its extension elements by the write mode, every route with its route points, and every
// track with its segments, statistics and movie links. A database with sail-race starting
// lines is written from a private copy that carries the lines as waypoints.
#include <memory>
#include <set>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include "BASE_Exception.h"
#include "BASE_Extensions.h"
#include "BASE_System.h"
#include "GDB_Database.h"
#include "GDB_DeviceTrackStats.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GDB_Registry.h"
#include "GDB_Track.h"
#include "GDB_TrackMovieOffset.h"
#include "GDB_Waypoint.h"
#include "GEO_Box.h"
#include "GPXEX_Symbol.h"
#include "THR_Cancel.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_DisplayColors.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Exception.h"
#include "impl/GPXEX_ExportExclusion.h"
#include "impl/GPXEX_ExtensionDocuments.h"
#include "impl/GPXEX_GeocacheWaypoint.h"
#include "impl/GPXEX_NewLineUtils.h"
#include "impl/GPXEX_RouteWaypoint.h"
#include "impl/GPXEX_Utilities.h"
#include "impl/GPXEX_WordTables.h"

namespace gpxex {

namespace gpxex_document11export {

// A track "Bay" with a starting line is written as the waypoints "SL1_Bay" and "SL2_Bay" and the
// track "SR_Bay". The import code matches the same three literals to rebuild the line, so a change
// here needs the same change there.
const wchar_t* const scStartingLineStartPrefix = L"SL1_";
const wchar_t* const scStartingLineStopPrefix = L"SL2_";
const wchar_t* const scRaceStartPrefix = L"SR_";
// "Dot, White": the two ends of a starting line.
constexpr gdb::Symbol_t scStartingLineSymbol = gdb::Symbol_t(35);
const wchar_t* const scMakerLinkText = L"Talvex International";
// The setting that holds the maker's web address written as the metadata link.
const wchar_t* const scMakerAddressSetting = L"GPX Maker Address";
const wchar_t* const scDefaultMakerAddress = L"https://www.talvex.com";
// Used when a route's color has no entry in the display color table, because the route extension
// is written with a color in every case. Tracks have no such fallback: they leave the element out.
const wchar_t* const scRouteFallbackColor = L"Magenta";

const wchar_t* const scGpxxPrefix = L"gpxx";
const wchar_t* const scWptx1Prefix = L"wptx1";
const wchar_t* const scCtxPrefix = L"ctx";
const wchar_t* const scTrpPrefix = L"trp";
const wchar_t* const scTrkStatsPrefix = L"gpxtrkx";
const wchar_t* const scVidx1Prefix = L"vidx1";
const wchar_t* const scTmox1Prefix = L"tmox1";

// The caller shares ownership of the new document. A DOM document is freed through release(), not
// delete, hence the custom deleter.
std::shared_ptr<xercesc::DOMDocument> NewDocument() {
  xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(u"");
  return std::shared_ptr<xercesc::DOMDocument>(implementation->createDocument(),
                                               [](xercesc::DOMDocument* d) { d->release(); });
}

std::wstring MakerAddress() {
  const win::ConstRegValue_t<std::wstring> setting(win::SettingsKey(), scMakerAddressSetting, win::gcRegQuietRead);
  return setting.TryGet(scDefaultMakerAddress);
}

// Modes other than 0 and 2 are written as "SymbolAndName". That includes mode 3, which the import
// gives to photo and video waypoints; it sets that mode again from the waypoint type, so nothing
// is lost by not naming it here.
const wchar_t* DisplayModeName(gdb::DisplayMode_t mode) {
  switch (static_cast<int32_t>(mode)) {
    case 0:
      return L"SymbolOnly";
    case 2:
      return L"SymbolAndDescription";
    default:
      return L"SymbolAndName";
  }
}

// Empty when the color is not in the table. The callers differ on that case: a route falls back to
// a fixed color, a track writes no color at all.
glo::Optional_t<std::wstring> ColorName(gdb::Color_t color) {
  const DisplayColorTable_t& table = DisplayColorTable();
  const auto found = table.FindByFirst(color);
  if (found == table.end()) return {};
  return found->second;
}

// The waypoint details shared by the GpxExtensions v3 and the WaypointExtension v1
// elements, whose children have the same names and types.
template <class Extension>
void FillWaypointDetails(const gdb::Waypoint_t& waypoint, Extension& extension) {
  using Address = typename Extension::Address_type;
  using Categories = typename Extension::Categories_type;
  using Phone = typename Extension::PhoneNumber_type;
  // Optional values are written only when known, so a missing element stays distinct from a value
  // of zero. The display mode just below has no such test and is written for every waypoint.
  if (waypoint.Proximity().IsKnown()) extension.Proximity(waypoint.Proximity().Value());
  if (waypoint.Temperature().IsKnown()) extension.Temperature(waypoint.Temperature().Value());
  if (waypoint.Depth().IsKnown()) extension.Depth(waypoint.Depth().Value());
  extension.DisplayMode(typename Extension::DisplayMode_type(DisplayModeName(waypoint.DisplayMode())));
  if (!waypoint.UserCategories().empty()) {
    Categories categories;
    for (const std::wstring& category : waypoint.UserCategories()) categories.Category().push_back(category);
    extension.Categories(categories);
  }
  const std::wstring& street = waypoint.StreetAddress();
  // One non-empty part is enough to write the address; with all five empty the element is left
  // out, rather than written without content.
  if (!street.empty() || !waypoint.City().empty() || !waypoint.State().empty() || !waypoint.Country().empty() ||
      !waypoint.PostalCode().empty()) {
    Address address;
    // The street address's first line and the rest of it, each when not empty.
    const std::size_t feed = street.find(L'\n');
    // Only the first line feed splits the text: "12 Main St\nUnit 4\nRear" gives the two elements
    // "12 Main St" and "Unit 4\nRear". The import joins the elements with a line feed again, which
    // restores the original text.
    if (feed == std::wstring::npos) {
      if (!street.empty()) address.StreetAddress().push_back(street);
    } else {
      if (feed > 0) address.StreetAddress().push_back(street.substr(0, feed));
      // The size test keeps a trailing feed from adding an empty element: for "Main St\n" the feed
      // is at 7 and the size is 8, so 8 < 8 fails and one line is written.
      if (feed + 1 < street.size()) address.StreetAddress().push_back(street.substr(feed + 1));
    }
    if (!waypoint.City().empty()) address.City(waypoint.City());
    if (!waypoint.State().empty()) address.State(waypoint.State());
    if (!waypoint.Country().empty()) address.Country(waypoint.Country());
    if (!waypoint.PostalCode().empty()) address.PostalCode(waypoint.PostalCode());
    extension.Address(address);
  }
  for (const gdb::ContactInfo_t& contact : waypoint.ContactInfos()) {
    Phone phone(contact.Number());
    if (contact.Category().IsKnown()) phone.Category(contact.Category().Value());
    extension.PhoneNumber().push_back(phone);
  }
}

// Moves a DOM document made by hand to the end of the list.
void AppendDocument(ExtensionDocuments_t& documents, glo::AutoPtr<xercesc::DOMDocument> document) {
  // A null document adds nothing, so callers can pass the result of an element maker straight in
  // without testing it.
  if (document.get() != nullptr) documents.push_back(document);
}

// Sets the item's extensions from the list; an empty list sets none.
template <class Item>
void SetExtensions(ExtensionDocuments_t& documents, Item& item) {
  // Returning here keeps an empty "extensions" element out of the file.
  if (documents.empty()) return;
  std::unique_ptr<gpx11::extensionsType> extensions(new gpx11::extensionsType());
  BuildExtensionsSequence(documents, *extensions);
  // Moving the pointer hands the finished element to the item without copying its content.
  item.extensions(std::move(extensions));
}

template <class Item>
void AppendLinks(const Document11_t& document, const std::vector<std::wstring>& links, Item& item) {
  for (const std::wstring& link : links) {
    // A link that GetLinkAsUrl gives no value for is left out without an error; the links after it
    // are still written.
    const glo::Optional_t<xml::String_t> href = document.GetLinkAsUrl(link);
    if (href.IsKnown()) item.link().push_back(gpx11::linkType(href.Value().Value()));
  }
}

gpx11::wptType Trkpt(const gdb::Trackpoint_t& point) {
  gpx11::wptType trkpt(gpx11::latitudeType(LatitudeDegrees(point.Position)),
                       gpx11::longitudeType(LongitudeDegrees(point.Position)));
  if (point.Altitude.IsKnown()) trkpt.ele(point.Altitude.Value());
  if (point.Time.IsKnown()) trkpt.time(DateTimeConvert(point.Time.Value()));
  return trkpt;
}

// The private copy of a database whose tracks carry starting lines: each line's two ends
// become waypoints and each such track's name gets the race prefix. Null when no track has
// a starting line.
std::unique_ptr<gdb::Database_t> SailRaceCopy(const gdb::Database_t& database) {
  bool any = false;
  // The test of the flag in the loop condition also protects the result: without it, a later track
  // with no starting line would set the flag back to false.
  for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end() && !any; ++it) {
    any = it->second.StartingLine().IsKnown();
  }
  if (!any) return nullptr;

  // The whole database is copied because waypoints are added and track keys changed below, while
  // the source is const and must stay as it is. Databases without starting lines have already
  // returned and do not pay for the copy.
  auto copy = std::make_unique<gdb::Database_t>(database);
  // Keys are collected first and changed in a second loop, so that no track key changes while the
  // tracks are being walked.
  std::set<gdb::TrackId_t> races;
  for (gdb::trk_iterator it = copy->trk_begin(); it != copy->trk_end(); ++it) {
    if (!it->second.StartingLine().IsKnown()) continue;
    const gdb::Track_t::StartingLine_t line = it->second.StartingLine().Value();
    const std::wstring name = it->first.Name().Str();
    const std::pair<const wchar_t*, geo::Position_t> ends[] = {{scStartingLineStartPrefix, line.first},
                                                                {scStartingLineStopPrefix, line.second}};
    for (const auto& [prefix, position] : ends) {
      gdb::WaypointId_t key(gdb::Name_t(prefix + name), gdb::WaypointType_t(), false);
      // A free name stays whole: making it unique would also cut it to the waypoint name
      // length, and a cut name no longer leads the reader back to its track.
      if (copy->wpt_find(key) != copy->wpt_end()) copy->wpt_unique_key(key);
      gdb::Waypoint_t waypoint;
      waypoint.Position(position);
      waypoint.UpdateTimeStamp();
      waypoint.Symbol(scStartingLineSymbol);
      copy->wpt_insert(key, waypoint);
    }
    races.insert(it->first);
  }
  for (const gdb::TrackId_t& key : races) {
    gdb::TrackId_t renamed = key;
    renamed = gdb::TrackId_t(gdb::Name_t(scRaceStartPrefix + key.Name().Str()), key.Type().Type());
    // The new key is built from name and type alone, so the flag has to be carried over
    // separately.
    renamed.Flag(key.Flag());
    copy->trk_change_key(key, renamed);
  }
  return copy;
}

}  // namespace gpxex_document11export

void Document11_t::GetFromDatabase(const gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  try {
    // Only the parser library's out-of-memory error is translated; other exceptions pass through
    // unchanged. In either case mGpx may already hold a partly filled document.
    GetFromDatabaseImpl(database, cancel);
  } catch (const xercesc::OutOfMemoryException&) {
    // The parser library's memory manager refuses to grow past its limit: an error of
    // this write, not of the program.
    BASE_THROW(Exception_t, L"Out of memory while building the GPX document");
  }
}

// Fills mGpx in the order metadata, waypoints, routes, tracks. Cancelling makes a plain return
// that leaves the items made so far in mGpx and reports nothing, so a caller that must tell a
// partial document from a full one has to look at the cancel state itself.
void Document11_t::GetFromDatabaseImpl(const gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  namespace ex = gpxex_document11export;
  const base::system::AppMetaData_t& app = base::system::AppMetaData();
  mGpx.reset(new gpx11::gpxType(app.ProductName() + L" " + app.FormattedVersion()));

  // Every "extensions" element of the fill makes its content in one shared document: a
  // document of their own would cost each track point several kilobytes.
  const gpx11::extensionsType::SharedDocument_t shared(ex::NewDocument());

  // The streamed entries point at tracks, and after a race those tracks belong to the copy held in
  // mRaceCopy. The entries are therefore dropped before the copy that they point into.
  mStreamedSegments.clear();
  mRaceCopy.reset();
  std::shared_ptr<const gdb::Database_t> race = ex::SailRaceCopy(database);
  // Everything below must read from this reference and not from the parameter, or a race file
  // would lack its line waypoints and the prefixed track names.
  const gdb::Database_t& working = race ? *race : database;
  // Streamed points are read from the copy when the document is written.
  if (mStreamTrackPoints) mRaceCopy = race;

  gpx11::metadataType metadata;
  gpx11::linkType link(ex::MakerAddress());
  link.text(ex::scMakerLinkText);
  metadata.link().push_back(link);
  metadata.time(DateTimeConvert(glo::Time_t()));
  // The import treats a file as a race only when its keywords equal this text. Without it the
  // "SL1_" and "SL2_" waypoints would be read as ordinary waypoints and the track would keep its
  // "SR_" name.
  if (race) metadata.keywords(gcSailRace);
  try {
    const geo::Box_t box = working.Extents();
    // The corners go in as minimum latitude, minimum longitude, maximum latitude, maximum
    // longitude, so south-west comes before north-east.
    metadata.bounds(gpx11::boundsType(
        gpx11::latitudeType(LatitudeDegrees(box.SW())), gpx11::longitudeType(LongitudeDegrees(box.SW())),
        gpx11::latitudeType(LatitudeDegrees(box.NE())), gpx11::longitudeType(LongitudeDegrees(box.NE()))));
  } catch (const base::except::OutOfRange_t&) {
    // An empty database has no bounds.
  }
  // The setter stores a copy, so the local object has to be complete at this point; later changes
  // to it would not reach the document.
  mGpx->metadata(metadata);

  for (gdb::wpt_iterator it = working.wpt_begin(); it != working.wpt_end(); ++it) {
    if (cancel()) return;
    // The filter applies to the top-level waypoint list alone. GpxRoute makes a route point for
    // every via point and does not consult this test.
    if (!it->first.Type().IsUser() || IsExcludedFromExport(it->second)) continue;
    gpx11::wptType wpt = GpxWaypoint(*it);
    GpxWaypointExtensions(*it, wpt);
    mGpx->wpt().push_back(wpt);
  }
  for (gdb::rte_iterator it = working.rte_begin(); it != working.rte_end(); ++it) {
    if (cancel()) return;
    // The empty route goes into the list first and is filled in place, which avoids copying a
    // finished route with all its points. The reference stays good because nothing else is added
    // to the list until the next pass. Tracks are handled the same way below.
    mGpx->rte().push_back(gpx11::rteType());
    gpx11::rteType& rte = mGpx->rte().back();
    GpxRoute(*it, working, rte);
    GpxRouteExtensions(*it, rte);
  }
  for (gdb::trk_iterator it = working.trk_begin(); it != working.trk_end(); ++it) {
    if (cancel()) return;
    mGpx->trk().push_back(gpx11::trkType());
    gpx11::trkType& trk = mGpx->trk().back();
    // Both branches make the same segments. The streamed one leaves them empty and records where
    // their points come from, so that the points need not all exist in memory as elements.
    if (mStreamTrackPoints) {
      GpxStreamedTrack(*it, trk);
    } else {
      GpxTrack(*it, trk);
    }
    GpxTrackExtensions(*it, trk);
  }
}

gpx11::wptType Document11_t::GpxWaypoint(const gdb::reference_pair<gdb::WaypointId_t, gdb::Waypoint_t>& pair) const {
  const gdb::Waypoint_t& waypoint = pair.second;
  gpx11::wptType wpt = GpxPointElements(pair.first, waypoint);

  const int32_t type = pair.first.Type().Type();
  std::vector<std::wstring> links;
  // For types 14 and 16 the link carries the path of the photo or video, which the import reads
  // back from the first link. Other links of such a waypoint are not written.
  if (type == 14) {
    links.push_back(waypoint.PhotoPath());
  } else if (type == 16) {
    links.push_back(waypoint.VideoPath());
  } else {
    links = waypoint.Links().Links();
  }
  gpxex_document11export::AppendLinks(*this, links, wpt);

  if (pair.first.Type().IsUser()) {
    switch (type) {
      case 14:
        wpt.type(gcPhotoWptType);
        break;
      case 15:
        wpt.type(gcAnnotationWptType);
        break;
      case 16:
        wpt.type(gcVideoWptType);
        break;
      case 17:
        wpt.type(gcGeocacheWptType);
        break;
      // Any other user type is written as a plain user waypoint, which matches the import, where
      // an unknown type text also becomes the user type.
      default:
        wpt.type(gcUserWptType);
        break;
    }
  }
  return wpt;
}

void Document11_t::GpxWaypointExtensions(const gdb::reference_pair<gdb::WaypointId_t, gdb::Waypoint_t>& pair,
                                         gpx11::wptType& wpt) {
  namespace ex = gpxex_document11export;
  // The mode is checked before use because the tests below work by exclusion: a value that is
  // neither of the two "only" modes would write both extensions.
  if (mMode > eWriteV1ExtensionsOnly) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", 4245);
  const gdb::Waypoint_t& waypoint = pair.second;
  ExtensionDocuments_t documents;

  // In the mode for both, a waypoint gets the v3 element first and then the v1 element with the
  // same shared details; each "only" mode skips the other one.
  if (mMode != eWriteV1ExtensionsOnly) {
    gpxx3::WaypointExtension_t v3;
    ex::FillWaypointDetails(waypoint, v3);
    // The lambda selects one overload of the generated serialization function, since an overloaded
    // name cannot be passed as a template argument by itself. The other AppendExtension calls do
    // the same.
    AppendExtension(documents, v3, ex::scGpxxPrefix, gcGpxx3Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return gpxx3::WaypointExtension(x, m, f); });
  }
  if (mMode != eWriteV3ExtensionsOnly) {
    wptx1::WaypointExtension_t v1;
    ex::FillWaypointDetails(waypoint, v1);
    // Samples and expiration time go into the v1 element alone, and the import reads them from
    // there, so a file written with v3 extensions only does not carry them.
    if (waypoint.Samples().IsKnown()) v1.Samples(waypoint.Samples().Value());
    if (waypoint.ExpirationTime().IsKnown()) v1.Expiration(DateTimeConvert(waypoint.ExpirationTime().Value()));
    AppendExtension(documents, v1, ex::scWptx1Prefix, gcGpxWptx1Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return wptx1::WaypointExtension(x, m, f); });
  }
  // A waypoint of type 17 without cache data gets no cache element, although its type text still
  // says geocache. On reading, the missing data turns it into a plain user waypoint.
  if (pair.first.Type().Type() == 17 && waypoint.GeocacheData().IsKnown()) {
    ex::AppendDocument(documents, GeocacheWaypoint(pair));
    if (waypoint.GeocacheData().Value().IsOpenCaching())
      ex::AppendDocument(documents, OpenCachingElement(waypoint.GeocacheData().Value()));
  }
  // This element does not depend on the write mode.
  if (waypoint.CreationTime().IsKnown()) {
    ctx::CreationTimeExtension_t creation;
    creation.CreationTime(DateTimeConvert(waypoint.CreationTime().Value()));
    AppendExtension(documents, creation, ex::scCtxPrefix, gcCTX1Namespace, [](const auto& x, const auto& m, xml_schema::flags f) {
      return ctx::CreationTimeExtension(x, m, f);
    });
  }
  // Documents supplied for this key follow the elements made here. They have to be in the list
  // before SetExtensions builds the element from it; the route and track versions keep the same
  // order.
  TakeSuppliedDocuments(pair.first, documents);
  ex::SetExtensions(documents, wpt);
}

void Document11_t::GpxRoute(const gdb::reference_pair<gdb::RouteId_t, gdb::Route_t>& pair,
                            const gdb::Database_t& database, gpx11::rteType& rte) const {
  const gdb::Route_t& route = pair.second;
  rte.name(pair.first.Name().Str());
  if (!route.Description().empty()) rte.desc(ToStandardNewLineFormat(route.Description()));
  gpxex_document11export::AppendLinks(*this, route.Links().Links(), rte);
  for (gdb::Route_t::const_via_iterator via = route.via_begin(); via != route.via_end(); ++via) {
    rte.rtept().push_back(GpxRouteWaypoint(pair.first, route, via, database));
  }
}

void Document11_t::GpxRouteExtensions(const gdb::reference_pair<gdb::RouteId_t, gdb::Route_t>& pair,
                                      gpx11::rteType& rte) {
  namespace ex = gpxex_document11export;
  const gdb::Route_t& route = pair.second;
  ExtensionDocuments_t documents;

  // The auto-named flag is a constructor argument, so this extension is written for every route,
  // even one that has nothing else to say.
  gpxx3::RouteExtension_t extension(pair.first.AutoNamed());
  const glo::Optional_t<std::wstring> color = ex::ColorName(route.Color());
  extension.DisplayColor(gpxx3::DisplayColor_t(color.IsKnown() ? color.Value() : ex::scRouteFallbackColor));
  AppendExtension(documents, extension, ex::scGpxxPrefix, gcGpxx3Namespace,
                  [](const auto& x, const auto& m, xml_schema::flags f) { return gpxx3::RouteExtension(x, m, f); });

  pro::ProfileManagerIntf_t& profiles = pro::ProfileManager();
  // The profile is fetched only after its existence is confirmed. A route with an unknown profile,
  // or one whose transportation method has no word in the format, gets no trip extension.
  if (profiles.ProfileExists(route.ProfileId())) {
    const glo::Optional_t<std::wstring> word = GpxProfileName(profiles.Profile(route.ProfileId()).TransportationMethod());
    if (word.IsKnown()) {
      trpx1::TripExtension_t trip;
      trip.TransportationMode(word.Value());
      AppendExtension(documents, trip, ex::scTrpPrefix, gcTrpx1Namespace,
                      [](const auto& x, const auto& m, xml_schema::flags f) { return trpx1::Trip(x, m, f); });
    }
  }
  TakeSuppliedDocuments(pair.first, documents);
  ex::SetExtensions(documents, rte);
}

// Shared by GpxTrack and GpxStreamedTrack, so that a track has the same name, description and
// links whichever way its points are written.
void Document11_t::GpxTrackTexts(const gdb::reference_pair<gdb::TrackId_t, gdb::Track_t>& pair,
                                 gpx11::trkType& trk) const {
  const gdb::Track_t& track = pair.second;
  trk.name(pair.first.Name().Str());
  if (!track.Description().empty()) trk.desc(ToStandardNewLineFormat(track.Description()));
  gpxex_document11export::AppendLinks(*this, track.Links().Links(), trk);
}

// Adds empty segments to the track and, for each, one entry in mStreamedSegments with the track's
// address and the point count. Entries and segments must stay in step, one for one and in the same
// order. The address is not an owning reference: the track has to stay alive and unchanged until
// its points are written.
void Document11_t::GpxStreamedTrack(const gdb::reference_pair<gdb::TrackId_t, gdb::Track_t>& pair,
                                    gpx11::trkType& trk) {
  const gdb::Track_t& track = pair.second;
  GpxTrackTexts(pair, trk);
  if (track.SegmentsNotLoaded()) track.LazyLoadSegments();
  // The segments GpxTrack would make, by the same rule, with their sizes.
  const gdb::SegmentHandling_t handling = gdb::Registry().SegmentHandling().TryGet(gdb::SegmentHandling_t(0));
  // The list runs across all tracks, so a size still equal to this value means the current track
  // has no entry yet. With 5 entries from earlier tracks, the first point adds entry 5 with the
  // last member true; the next marked point finds size 6 and adds entry 6 with false.
  const std::size_t first = mStreamedSegments.size();
  if (handling == gdb::SegmentHandling_t(2)) {
    for (gdb::Track_t::const_iterator it = track.begin(); it != track.end(); ++it) {
      // Four points of which only the third is marked give two entries with counts 2 and 2. A
      // track without points gets no segment in this branch.
      if (mStreamedSegments.size() == first || it->NewSegment) {
        trk.trkseg().push_back(gpx11::trksegType());
        mStreamedSegments.push_back({&track, 0, mStreamedSegments.size() == first});
      }
      ++mStreamedSegments.back().points;
    }
  } else {
    // Without splitting, exactly one segment is made, even for a track without points, whose entry
    // then has the count 0.
    trk.trkseg().push_back(gpx11::trksegType());
    mStreamedSegments.push_back({&track, gdb::Track_t::distance(track.begin(), track.end()), true});
  }
  // An invalid mode fails at the first point, as when the points are made here.
  if (track.begin() != track.end() && mMode != eWriteBothExtensions && mMode != eWriteV3ExtensionsOnly &&
      mMode != eWriteV1ExtensionsOnly)
    ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", __LINE__);
}

// Builds the points in memory. The rule for splitting into segments is repeated in
// GpxStreamedTrack, so a change to one has to be made in the other, or the two ways of writing
// would give different files.
void Document11_t::GpxTrack(const gdb::reference_pair<gdb::TrackId_t, gdb::Track_t>& pair, gpx11::trkType& trk) const {
  const gdb::Track_t& track = pair.second;
  GpxTrackTexts(pair, trk);

  if (track.SegmentsNotLoaded()) track.LazyLoadSegments();
  // Only the value 2 splits the track here. The import reads the same setting, where 1 makes a
  // separate track of each segment; on writing, 1 acts like 0 and gives a single segment.
  const gdb::SegmentHandling_t handling = gdb::Registry().SegmentHandling().TryGet(gdb::SegmentHandling_t(0));
  if (handling == gdb::SegmentHandling_t(2)) {
    // A segment per marked segment start; the first point opens one whatever its mark.
    for (gdb::Track_t::const_iterator it = track.begin(); it != track.end(); ++it) {
      if (trk.trkseg().empty() || it->NewSegment) trk.trkseg().push_back(gpx11::trksegType());
      // The point is stored first and its extensions are then added to the stored element, since
      // the list keeps its own copy of what is pushed.
      trk.trkseg().back().trkpt().push_back(gpxex_document11export::Trkpt(*it));
      GpxTrackPointExtensions(*it, trk.trkseg().back().trkpt().back());
    }
    return;
  }
  trk.trkseg().push_back(gpx11::trksegType());
  // The reference stays good through the loop because no further segment is added to this track.
  gpx11::trksegType& segment = trk.trkseg().back();
  for (gdb::Track_t::const_iterator it = track.begin(); it != track.end(); ++it) {
    segment.trkpt().push_back(gpxex_document11export::Trkpt(*it));
    GpxTrackPointExtensions(*it, segment.trkpt().back());
  }
}

void Document11_t::GpxTrackExtensions(const gdb::reference_pair<gdb::TrackId_t, gdb::Track_t>& pair,
                                      gpx11::trkType& trk) {
  namespace ex = gpxex_document11export;
  const gdb::Track_t& track = pair.second;
  ExtensionDocuments_t documents;

  const glo::Optional_t<std::wstring> color = ex::ColorName(track.Color());
  // A color outside the table leaves the whole element out, and a track read back from such a file
  // gets no color from it.
  if (color.IsKnown()) {
    gpxx3::TrackExtension_t extension;
    extension.DisplayColor(gpxx3::DisplayColor_t(color.Value()));
    AppendExtension(documents, extension, ex::scGpxxPrefix, gcGpxx3Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return gpxx3::TrackExtension(x, m, f); });
  }

  // The element is written whenever the statistics object is present, even if none of its values
  // is known. The import sets the statistics again from such an empty element, so their presence
  // survives the round trip.
  if (track.DeviceStats().IsKnown()) {
    const gdb::DeviceTrackStats_t& s = track.DeviceStats().Value();
    gpxtrkx::TrackStatsExtension_t stats;
    if (s.Distance.IsKnown()) stats.Distance(s.Distance.Value());
    if (s.TimerTime.IsKnown()) stats.TimerTime(s.TimerTime.Value());
    if (s.TotalElapsedTime.IsKnown()) stats.TotalElapsedTime(s.TotalElapsedTime.Value());
    if (s.MovingTime.IsKnown()) stats.MovingTime(s.MovingTime.Value());
    if (s.StoppedTime.IsKnown()) stats.StoppedTime(s.StoppedTime.Value());
    if (s.MovingSpeed.IsKnown()) stats.MovingSpeed(s.MovingSpeed.Value());
    if (s.MaxSpeed.IsKnown()) stats.MaxSpeed(s.MaxSpeed.Value());
    if (s.MaxElevation.IsKnown()) stats.MaxElevation(s.MaxElevation.Value());
    if (s.MinElevation.IsKnown()) stats.MinElevation(s.MinElevation.Value());
    if (s.Ascent.IsKnown()) stats.Ascent(s.Ascent.Value());
    if (s.Descent.IsKnown()) stats.Descent(s.Descent.Value());
    if (s.AvgAscentRate.IsKnown()) stats.AvgAscentRate(s.AvgAscentRate.Value());
    if (s.MaxAscentRate.IsKnown()) stats.MaxAscentRate(s.MaxAscentRate.Value());
    if (s.AvgDescentRate.IsKnown()) stats.AvgDescentRate(s.AvgDescentRate.Value());
    if (s.MaxDescentRate.IsKnown()) stats.MaxDescentRate(s.MaxDescentRate.Value());
    if (s.Calories.IsKnown()) stats.Calories(s.Calories.Value());
    if (s.AvgHeartRate.IsKnown()) stats.AvgHeartRate(s.AvgHeartRate.Value());
    if (s.AvgCadence.IsKnown()) stats.AvgCadence(s.AvgCadence.Value());
    AppendExtension(documents, stats, ex::scTrkStatsPrefix, gcTrkStatsxNamespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return gpxtrkx::TrackStatsExtension(x, m, f); });
  }

  // Both the path and at least one time index are needed; the import likewise ignores a table
  // without indexes. A movie path on its own is therefore not written.
  if (!track.MoviePath().empty() && !track.MovieTimeIndex().empty()) {
    vidx1::TimeIndexTable_t table(track.MoviePath());
    for (const gdb::Track_t::MovieTimeIndex_t& entry : track.MovieTimeIndex()) {
      vidx1::TimeIndex_t index(entry.MovieTime, entry.TrackSegmentIndex);
      // Movie time and segment index are constructor arguments and so present in every entry,
      // while the track time is added only when known.
      if (entry.TrackTime.IsKnown()) index.TrackTime(entry.TrackTime.Value());
      table.TimeIndex().push_back(index);
    }
    vidx1::VideoExtension_t video;
    // One table holds all indexes of the track, and the import reads just the first table, so a
    // second one added here would be lost on reading.
    video.TimeIndexTable().push_back(table);
    AppendExtension(documents, video, ex::scVidx1Prefix, gcVidx1Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return vidx1::VideoExtension(x, m, f); });
  }

  // Slot 0 is also where the import stores the offset, so the two must agree. The pointer is
  // tested as well, because the extension could be listed and still come back null.
  if (track.Extensions().ContainsExtension<gdb::TrackMovieOffset_t>(0)) {
    const std::shared_ptr<gdb::TrackMovieOffset_t> offset = track.Extensions().GetExtension<gdb::TrackMovieOffset_t>(0);
    if (offset) {
      tmox1::TrackMovieOffsetExtension_t extension;
      extension.StartOffsetSecs(offset->StartOffsetSeconds());
      AppendExtension(documents, extension, ex::scTmox1Prefix, gcTmox1Namespace,
                      [](const auto& x, const auto& m, xml_schema::flags f) {
                        return tmox1::TrackMovieOffsetExtension(x, m, f);
                      });
    }
  }
  TakeSuppliedDocuments(pair.first, documents);
  ex::SetExtensions(documents, trk);
}

// Stops at the first waypoint of type 17 and looks at the type alone. It does not test for cache
// data or for exclusion from export, so a true result does not promise that a cache element will
// be written.
bool HoldsGeocacheWaypoint(const gdb::Database_t& database) {
  for (gdb::wpt_iterator it = database.wpt_begin(); it != database.wpt_end(); ++it) {
    if (it->first.Type().Type() == 17) return true;
  }
  return false;
}

}  // namespace gpxex
