// Reading a GPX 1.1 document into the geodata database: the pass over its waypoints,
// routes and tracks, the waypoints and tracks themselves and the starting lines of a
// sail-race file. Routes are read in GPXEX_Document11ImportRoutes.cpp.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_DeviceTrackStats.h"
#include "GDB_Registry.h"
#include "GDB_Track.h"
#include "GDB_TrackMovieOffset.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GLO_Uri.h"
#include "THR_Cancel.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"
#include "GPXEX_Symbol.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_DisplayColors.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_GeocacheRead.h"
#include "impl/GPXEX_NewLineUtils.h"
#include "impl/GPXEX_StreamedTrackPoints.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

namespace gpxex_document11import {

using WaypointPair_t = std::pair<gdb::WaypointId_t, gdb::Waypoint_t>;

// Waypoint times before the start of the device epoch are taken as no time at all.
const glo::Time_t& EarliestWaypointTime() {
  static const glo::Time_t scEarliest(1989, 12, 31, 0, 0, 0);
  return scEarliest;
}

gdb::WaypointType_t WaypointType(int type) { return gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)); }

constexpr int kUserType = 0;
constexpr int kPhotoType = 14;
constexpr int kAnnotationType = 15;
constexpr int kVideoType = 16;
constexpr int kGeocacheType = 17;
constexpr gdb::DisplayMode_t kPhotoDisplayMode = gdb::DisplayMode_t(3);

int WaypointTypeOf(const std::wstring& text) {
  if (text == gcUserWptType) return kUserType;
  if (text == gcPhotoWptType) return kPhotoType;
  if (text == gcAnnotationWptType) return kAnnotationType;
  if (text == gcVideoWptType) return kVideoType;
  if (text == gcGeocacheWptType) return kGeocacheType;
  return kUserType;
}

const ElementSequence_t* Extensions(const gpx11::wptType& wpt) {
  return wpt.extensions() ? &wpt.extensions()->any() : nullptr;
}

// The fields the three waypoint extension elements share.
template <class T>
void ReadCommonDetails(const T& ext, gdb::Waypoint_t& waypoint) {
  if (ext.Proximity()) waypoint.Proximity(static_cast<double>(*ext.Proximity()));
  if (ext.Temperature()) waypoint.Temperature(static_cast<double>(*ext.Temperature()));
  if (ext.Depth()) waypoint.Depth(static_cast<double>(*ext.Depth()));
  waypoint.DisplayMode(gdb::gcSymbolAndName);
  if (ext.DisplayMode()) {
    const std::wstring& mode = *ext.DisplayMode();
    if (mode == L"SymbolOnly") waypoint.DisplayMode(gdb::gcSymbolOnly);
    if (mode == L"SymbolAndDescription") waypoint.DisplayMode(gdb::gcSymbolAndDescription);
  }
}

// The address and phone numbers of the v1 and GpxExtensions v3 elements.
template <class T>
void ReadAddress(const T& ext, gdb::Waypoint_t& waypoint) {
  if (ext.Address()) {
    const auto& address = *ext.Address();
    std::wstring street;
    for (const auto& line : address.StreetAddress()) {
      if (!street.empty()) street += L'\n';
      street += line;
    }
    waypoint.StreetAddress(street);
    if (address.City()) waypoint.City(*address.City());
    if (address.State()) waypoint.State(*address.State());
    if (address.Country()) waypoint.Country(*address.Country());
    if (address.PostalCode()) waypoint.PostalCode(*address.PostalCode());
  }
  gdb::Waypoint_t::ContactInfos_t contacts;
  for (const auto& phone : ext.PhoneNumber()) {
    glo::Optional_t<std::wstring> category;
    if (phone.Category()) category.Value(*phone.Category());
    contacts.emplace_back(phone, category);
  }
  waypoint.ContactInfos(contacts);
}

template <class T>
void ReadCategories(const T& ext, gdb::Waypoint_t& waypoint) {
  gdb::Waypoint_t::UserCategories_t categories;
  if (ext.Categories()) {
    for (const auto& category : ext.Categories()->Category()) categories.push_back(category);
  }
  waypoint.UserCategories(categories);
}

// The decoded "href" of every link.
gdb::Links_t::List_t LinkList(const gpx11::wptType::link_sequence& links) {
  gdb::Links_t::List_t list;
  for (const gpx11::linkType& link : links) list.push_back(glo::DecodeUri(link.href()));
  return list;
}

// Sail-race mode: the metadata keywords are exactly "sail_race".
bool IsSailRace(const gpx11::gpxType& gpx) {
  return gpx.metadata() && gpx.metadata()->keywords() && std::wstring(*gpx.metadata()->keywords()) == gcSailRace;
}

// The key under which a track element's (first) track is stored: its name, or the
// default track name, made unique in the database.
gdb::TrackId_t NewTrackKey(const gdb::Database_t& database, const gpx11::trkType& trk) {
  const std::wstring name = trk.name() ? std::wstring(*trk.name()) : win::ResourceString(L"gdb", L"IDS_GDB_477");
  gdb::TrackId_t key(gdb::Name_t(name), gdb::TrackType_t::Type_t(0));
  database.trk_unique_key(key);
  return key;
}

// The tracks this read stored, by the name they have in the file (keys order by name
// alone): a track already in the database under the same name is not one of them.
using ReadTracks_t = std::map<gdb::TrackId_t, gdb::TrackId_t>;

const wchar_t* const kLineStartPrefix = L"SL1_";
const wchar_t* const kLineEndPrefix = L"SL2_";

// The ends of the starting lines the file's waypoints give, by race key, and the keys of
// the line waypoints this read added to the database (the only ones it removes again).
struct StartingLines_t {
  std::map<std::wstring, std::pair<glo::Optional_t<geo::Position_t>, glo::Optional_t<geo::Position_t>>> ends;
  std::vector<gdb::WaypointId_t> added;
};

// Notes a top-level waypoint of the file named "SL1_<key>" or "SL2_<key>", now stored
// under `stored` at `position`. `existed` tells whether the database held its name before
// it was read: then the entry under that name is the database's own (kept, or merged with
// the file's waypoint at the same place) and stays; a numbered variant or a new name is
// the file's.
void NoteLineWaypoint(StartingLines_t& lines, const std::wstring& name, bool existed, const gdb::WaypointId_t& stored,
                      const geo::Position_t& position) {
  const std::wstring start = kLineStartPrefix;
  const std::wstring end = kLineEndPrefix;
  if (name.compare(0, start.size(), start) == 0) {
    lines.ends[name.substr(start.size())].first.Value(position);
  } else if (name.compare(0, end.size(), end) == 0) {
    lines.ends[name.substr(end.size())].second.Value(position);
  } else {
    return;
  }
  if (!existed || !stored.Name().Equals(gdb::Name_t(name))) lines.added.push_back(stored);
}

// Turns the file's waypoints "SL1_<key>" and "SL2_<key>" into the starting line of the
// file's track "SR_<key>", which is renamed to the bare key; the waypoints are removed.
void ApplyStartingLines(gdb::Database_t& database, const StartingLines_t& lines, const ReadTracks_t& readTracks) {
  for (const gdb::WaypointId_t& key : lines.added) database.wpt_erase(key);
  for (const auto& line : lines.ends) {
    if (!line.second.first.IsKnown() || !line.second.second.IsKnown()) continue;
    const ReadTracks_t::const_iterator read =
        readTracks.find(gdb::TrackId_t(gdb::Name_t(L"SR_" + line.first), gdb::TrackType_t::Type_t(0)));
    if (read == readTracks.end()) continue;
    const gdb::trk_iterator found = database.trk_find(read->second);
    if (found == database.trk_end()) continue;
    const gdb::TrackId_t storedKey = (*found).first;
    gdb::Track_t track = (*found).second;
    track.StartingLine(gdb::Track_t::StartingLine_t(line.second.first.Value(), line.second.second.Value()));
    database.trk_update(storedKey, track);
    // A track already under the bare name keeps it; the race then takes a numbered one.
    gdb::TrackId_t bare(gdb::Name_t(line.first), storedKey.Type().Type());
    database.trk_unique_key(bare);
    database.trk_change_key(storedKey, bare);
  }
}

}  // namespace gpxex_document11import

void Document11_t::SendToDatabaseImpl(gdb::Database_t& database, const thr::CancelRequested_t& cancel) const {
  namespace im = gpxex_document11import;
  if (!mGpx.get()) return;
  const gpx11::gpxType& gpx = *mGpx;
  const bool sailRace = im::IsSailRace(gpx);
  im::StartingLines_t lines;
  for (const gpx11::wptType& wpt : gpx.wpt()) {
    if (cancel()) return;
    if (!sailRace || !wpt.name()) {
      ReadUserWaypoint(database, wpt);
      continue;
    }
    const std::wstring name = gdb::Name_t(std::wstring(*wpt.name())).Str();
    const bool existed = database.wpt_find(gdb::WaypointId_t(gdb::Name_t(name))) != database.wpt_end();
    const gdb::wpt_iterator stored = ReadUserWaypoint(database, wpt);
    im::NoteLineWaypoint(lines, name, existed, (*stored).first, (*stored).second.Position());
  }
  for (const gpx11::rteType& rte : gpx.rte()) {
    if (cancel()) return;
    ReadRoute(database, rte);
  }
  im::ReadTracks_t readTracks;
  for (const gpx11::trkType& trk : gpx.trk()) {
    if (cancel()) return;
    // The key ReadTrack is about to give the track, while the database is as it will see it.
    if (sailRace && trk.name()) {
      readTracks.emplace(gdb::TrackId_t(gdb::Name_t(std::wstring(*trk.name())), gdb::TrackType_t::Type_t(0)),
                         im::NewTrackKey(database, trk));
    }
    ReadTrack(database, trk);
  }
  if (sailRace) im::ApplyStartingLines(database, lines, readTracks);
}

gdb::wpt_iterator Document11_t::ReadUserWaypoint(gdb::Database_t& database, const gpx11::wptType& wpt) const {
  namespace im = gpxex_document11import;
  std::pair<gdb::WaypointId_t, gdb::Waypoint_t> waypoint = GdbWaypoint(wpt);
  GdbWaypointExtensions(waypoint, wpt);
  const int type = waypoint.first.Type().Type();
  if (type == im::kPhotoType || type == im::kVideoType) {
    waypoint.second.DisplayMode(im::kPhotoDisplayMode);
    waypoint.second.UpdateTimeStamp();
    waypoint.second.RefreshThumbnail();
  } else if (type == im::kGeocacheType && !waypoint.second.GeocacheData().IsKnown()) {
    waypoint.first.Type(im::WaypointType(im::kUserType));
  }
  ReadWaypointCategories(waypoint.second, wpt);
  return SaveWaypointToDB(database, waypoint);
}

std::pair<gdb::WaypointId_t, gdb::Waypoint_t> Document11_t::GdbWaypoint(const gpx11::wptType& wpt) const {
  namespace im = gpxex_document11import;
  gdb::WaypointId_t key;
  gdb::Waypoint_t waypoint;
  if (wpt.name()) key = gdb::WaypointId_t(gdb::Name_t(*wpt.name()));
  const int type = wpt.type() ? im::WaypointTypeOf(*wpt.type()) : im::kUserType;
  key.Type(im::WaypointType(type));

  geo::Position_t position;
  position.LatDegrees(static_cast<double>(wpt.lat()));
  position.LonDegrees(static_cast<double>(wpt.lon()));
  waypoint.Position(position);
  if (wpt.ele()) waypoint.Elevation(static_cast<double>(*wpt.ele()));
  if (wpt.cmt()) {
    waypoint.Description(ToHostNewLineFormat(*wpt.cmt()));
  } else if (wpt.desc()) {
    waypoint.Description(ToHostNewLineFormat(*wpt.desc()));
  }
  if (wpt.sym()) waypoint.Symbol(SymbolFromName(std::wstring(*wpt.sym())));
  // Setting the position stamps the waypoint: without a time of its own it was made now.
  waypoint.UpdateTimeStamp();
  if (wpt.time()) {
    glo::Optional_t<glo::Time_t> time = ImportedTime(*wpt.time());
    if (time.IsKnown() && time.Value() < im::EarliestWaypointTime()) time = glo::Optional_t<glo::Time_t>();
    waypoint.CreationTime(time);
  }

  if (type == im::kPhotoType || type == im::kVideoType) {
    if (!wpt.link().empty()) {
      const std::wstring path = glo::DecodeUri(wpt.link().front().href());
      if (!path.empty()) {
        if (type == im::kPhotoType) {
          waypoint.PhotoPath(path);
        } else {
          waypoint.VideoPath(path);
        }
      }
    }
  } else if (!wpt.link().empty()) {
    waypoint.AddLinks(gdb::Links_t(im::LinkList(wpt.link())));
  }
  return {key, waypoint};
}

void Document11_t::GdbWaypointExtensions(std::pair<gdb::WaypointId_t, gdb::Waypoint_t>& waypoint,
                                         const gpx11::wptType& wpt) const {
  namespace im = gpxex_document11import;
  const ElementSequence_t* extensions = im::Extensions(wpt);
  if (extensions == nullptr) return;
  gdb::Waypoint_t& data = waypoint.second;

  if (auto cache = FindCacheExtension(*extensions); cache.get()) {
    AddCacheExtToWpt(data, *cache);
    if (!data.GeocacheData().IsKnown()) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", 3041);
    waypoint.first.Type(im::WaypointType(im::kGeocacheType));
    if (auto oc = FindExtension<ocx1::opencaching>(*extensions, gcOcx1Namespace, gcOpenCachingExtName); oc.get()) {
      AddOpenCachingExtToWpt(data, *oc);
    }
  }

  if (auto v1 = FindExtension<wptx1::WaypointExtension_t>(*extensions, gcGpxWptx1Namespace, gcGpxxWptExtName); v1.get()) {
    im::ReadCommonDetails(*v1, data);
    im::ReadAddress(*v1, data);
    if (v1->Samples()) data.Samples(static_cast<int>(*v1->Samples()));
    if (v1->Expiration()) data.ExpirationTime(ImportedTime(*v1->Expiration()));
    data.UpdateTimeStamp();
  } else if (auto v3 = FindExtension<gpxx3::WaypointExtension_t>(*extensions, gcGpxx3Namespace, gcGpxxWptExtName); v3.get()) {
    im::ReadCommonDetails(*v3, data);
    im::ReadAddress(*v3, data);
    data.UpdateTimeStamp();
  } else if (auto v2 = FindExtension<gpxx2::WaypointExtension_t>(*extensions, gcGpxx2Namespace, gcGpxxWptExtName); v2.get()) {
    im::ReadCommonDetails(*v2, data);
    data.UpdateTimeStamp();
  }
  ReadWaypointCategories(data, wpt);
}

void Document11_t::ReadWaypointCategories(gdb::Waypoint_t& waypoint, const gpx11::wptType& wpt) const {
  namespace im = gpxex_document11import;
  const ElementSequence_t* extensions = im::Extensions(wpt);
  if (extensions == nullptr) return;
  if (auto v1 = FindExtension<wptx1::WaypointExtension_t>(*extensions, gcGpxWptx1Namespace, gcGpxxWptExtName); v1.get()) {
    im::ReadCategories(*v1, waypoint);
  } else if (auto v3 = FindExtension<gpxx3::WaypointExtension_t>(*extensions, gcGpxx3Namespace, gcGpxxWptExtName); v3.get()) {
    im::ReadCategories(*v3, waypoint);
  } else if (auto v2 = FindExtension<gpxx2::WaypointExtension_t>(*extensions, gcGpxx2Namespace, gcGpxxWptExtName); v2.get()) {
    im::ReadCategories(*v2, waypoint);
  }
}

void Document11_t::ReadTrack(gdb::Database_t& database, const gpx11::trkType& trk) const {
  const uint32_t handling = static_cast<uint32_t>(gdb::Registry().SegmentHandling().TryGet(gdb::SegmentHandling_t(0)));
  gdb::Track_t track;
  for (const gpx11::trksegType& segment : trk.trkseg()) {
    bool first = true;
    const auto append = [&](gdb::Trackpoint_t& point) {
      if (handling == 2 && first) point.NewSegment = true;
      first = false;
      track.push_back(point, true);
    };
    if (mStreamedPoints) {
      // The points were converted while the file was parsed; each goes once it is stored.
      StreamedTrackPoints_t& streamed = *mStreamedPoints;
      if (streamed.next >= streamed.segments.size()) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", __LINE__);
      std::deque<gdb::Trackpoint_t>& points = streamed.segments[streamed.next++];
      for (; !points.empty(); points.pop_front()) append(points.front());
    } else {
      for (const gpx11::wptType& trkpt : segment.trkpt()) {
        gdb::Trackpoint_t point;
        try {
          point = GdbTrackPt(trkpt);
        } catch (const base::except::OutOfRange_t&) {
          // A point beyond a pole is left out, as when a segment is appended whole.
          win::Log(L"GPX track point left out: its latitude lies beyond a pole");
          continue;
        }
        append(point);
      }
    }
    if (handling == 1) {
      ProcessTrack(database, trk, track);
      track = gdb::Track_t();
    }
  }
  if (handling != 1) ProcessTrack(database, trk, track);
}

void Document11_t::ProcessTrack(gdb::Database_t& database, const gpx11::trkType& trk, gdb::Track_t& track) const {
  if (track.empty()) return;
  if (trk.desc()) track.Description(ToHostNewLineFormat(*trk.desc()));
  if (!trk.link().empty()) track.AddLinks(gdb::Links_t(gpxex_document11import::LinkList(trk.link())));

  const gdb::TrackId_t key = gpxex_document11import::NewTrackKey(database, trk);

  if (trk.extensions()) {
    const ElementSequence_t& extensions = trk.extensions()->any();
    if (auto v3 = FindExtension<gpxx3::TrackExtension_t>(extensions, gcGpxx3Namespace, gcGpxxTrkExtName); v3.get()) {
      if (v3->DisplayColor()) {
        const auto found = DisplayColorTable().FindBySecond(*v3->DisplayColor());
        track.Color(found != DisplayColorTable().end() ? found->first : gdb::Color_t(16));
      }
    }
    if (auto stats = FindExtension<gpxtrkx::TrackStatsExtension_t>(extensions, gcTrkStatsxNamespace, gcTrkStatsxExtName); stats.get()) {
      GdbTrackStatsExtensions(track, *stats);
    }
    if (auto video = FindExtension<vidx1::VideoExtension_t>(extensions, gcVidx1Namespace, gcVideoExtName); video.get()) {
      if (!video->TimeIndexTable().empty() && !video->TimeIndexTable().front().TimeIndex().empty()) {
        const vidx1::TimeIndexTable_t& table = video->TimeIndexTable().front();
        track.MoviePath(table.MoviePath());
        for (const vidx1::TimeIndex_t& index : table.TimeIndex()) {
          glo::Optional_t<uint32_t> trackTime;
          if (index.TrackTime()) trackTime.Value(*index.TrackTime());
          track.AddMovieTimeIndex(index.MovieTime(), trackTime, index.TrackSegmentIndex());
        }
      }
    }
    if (auto offset =
            FindExtension<tmox1::TrackMovieOffsetExtension_t>(extensions, gcTmox1Namespace, gcTrkMovieOffsetExtName); offset.get()) {
      if (offset->StartOffsetSecs()) {
        track.Extensions().AddOrReplaceExtension(std::make_shared<gdb::TrackMovieOffset_t>(*offset->StartOffsetSecs()),
                                                 0);
      }
    }
  }
  database.trk_insert(key, std::move(track));
}

void Document11_t::GdbTrackStatsExtensions(gdb::Track_t& track, const gpxtrkx::TrackStatsExtension_t& stats) const {
  gdb::DeviceTrackStats_t device;
#define GPXEX_READ_STAT(field) \
  if (stats.field()) device.field.Value(*stats.field())
  GPXEX_READ_STAT(Distance);
  GPXEX_READ_STAT(TimerTime);
  GPXEX_READ_STAT(TotalElapsedTime);
  GPXEX_READ_STAT(MovingTime);
  GPXEX_READ_STAT(StoppedTime);
  GPXEX_READ_STAT(MovingSpeed);
  GPXEX_READ_STAT(MaxSpeed);
  GPXEX_READ_STAT(MaxElevation);
  GPXEX_READ_STAT(MinElevation);
  GPXEX_READ_STAT(Ascent);
  GPXEX_READ_STAT(Descent);
  GPXEX_READ_STAT(AvgAscentRate);
  GPXEX_READ_STAT(MaxAscentRate);
  GPXEX_READ_STAT(AvgDescentRate);
  GPXEX_READ_STAT(MaxDescentRate);
  GPXEX_READ_STAT(Calories);
  GPXEX_READ_STAT(AvgHeartRate);
  GPXEX_READ_STAT(AvgCadence);
#undef GPXEX_READ_STAT
  track.DeviceStats(device);
}

}  // namespace gpxex
