// The record file body of the geodata database: one typed record per item, in an order
// that puts every item after the items it refers to, ending with an end record.
//
// Reading is done in two passes so that a damaged file never leaves a half-loaded
// database. The first pass decodes every record and checks every conflict that can
// refuse the file (a payload that does not read, a key already present where keys are not
// renumbered, a KML overlay naming a ground overlay not read before it, a second or
// dangling route-0 record, a missing end record, a stream error, a body without content)
// against what the database holds and what the file held before. Only a file that passes
// is applied, record by record in file order; applying cannot be refused.
#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_Record.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_Boat.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseTables.h"
#include "GDB_DocInfo.h"
#include "GDB_Export100to143.h"
#include "GDB_Import100to143.h"
#include "GDB_RecordPieces.h"
#include "GDB_RecordWriter.h"
#include "GDB_GeocacheData.h"
#include "GDB_Thumbnail.h"
#include "GDB_TrackSegmentsFile.h"
#include "GLO_Blackbox.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"

namespace gdb {

namespace gdb_database_record_file {

constexpr char gcEndText[] = "EndOfFile";
// The oldest data version whose body is a sequence of typed records.
constexpr unsigned short gcFirstRecordVersion = 144;
// The oldest data version of the older layout that this system writes.
constexpr unsigned short gcFirstOldVersion = 100;
constexpr unsigned short gcFirstExtensionsVersion = 188;
constexpr unsigned short gcLastOldFixupVersion = 159;
constexpr unsigned short gcLastGroundDrawOrderVersion = 146;
constexpr int gcGeocacheType = 17;
constexpr int gcPhotoType = 14;
constexpr unsigned short gcPlainWaypointSymbol = 18;

unsigned short DataVersion(doc::Info_t const& info) { return info.DataVersion().Version().Value(); }

// Waypoints' and routes' records are encoded in pieces of this many items, each on one of
// the record pieces' threads.
constexpr std::size_t gcItemsPerPiece = 256;
// The records written by the saving thread itself go to the file in writes of about this
// size.
constexpr std::size_t gcBufferedBytes = std::size_t{1} << 20;

// Tracks' records are encoded in pieces of this many tracks (a track's record holds its
// display line, which can be long).
constexpr std::size_t gcTracksPerPiece = 8;

// Whether writing the track to a document of the folder loads its points from a side file
// first (they lie in another folder's file, or the document carries them inline). Such a
// load may report a loss to the installed reporter, on the thread that loads.
bool WriteLoadsPoints(Track_t const& track, std::wstring const& folder) {
  if (!track.SegmentsNotLoaded()) return false;
  if (folder.empty()) return true;
  std::wstring const target = SegmentsFilePath(folder, track.SegmentsGuid());
  return target.empty() || target != track.SegmentsPath();
}

// Adds the table's items to the record pieces in pieces of gcItemsPerPiece, each written
// as records of the type, while the saving thread walks the table (node by node: the walk
// itself is a good part of the cost), so that the workers encode the first pieces while it
// walks on.
template <class Table>
void AddPieces(RecordPieces_t& pieces, Table const& table, char type) {
  auto it = table.begin();
  auto const end = table.end();
  while (it != end) {
    auto const first = it;
    for (std::size_t n = 0; n < gcItemsPerPiece && it != end; ++n) ++it;
    pieces.Add([first, last = it, type](RecordBuffer_t& buffer) {
      for (auto item = first; item != last; ++item) {
        auto const& entry = *item;
        buffer.Append(type, [&entry](doc::Output_t& body) {
          entry.first.Write(body);
          entry.second.Write(body);
        });
      }
    });
  }
}

struct WptRecord_t {
  WaypointId_t key;
  Waypoint_t item;
};
struct RteRecord_t {
  RouteId_t key;
  Route_t item;
};
struct TrkRecord_t {
  TrackId_t key;
  Track_t item;
};
struct JovlRecord_t {
  JnxOverlayDataId_t key;
  JnxOverlayData_t item;
};
struct GovlRecord_t {
  KmlGroundOverlayId_t key;
  KmlGroundOverlay_t item;
};
struct KovlRecord_t {
  KmlOverlayDataId_t key;
  KmlOverlayData_t item;
};
struct VisitRecord_t {
  std::int64_t key = 0;
  GeocacheVisit_t item;
};
struct VehicleRecord_t {
  std::int64_t key = 0;
  glo::SmartPtr_t<VehicleIntf_t> item;
};
struct VolumeRecord_t {
  Volume_t item;
};

using Record_t = std::variant<WptRecord_t, RteRecord_t, TrkRecord_t, JovlRecord_t, GovlRecord_t, KovlRecord_t,
                              VisitRecord_t, VehicleRecord_t, Route0_t, Map_t, VolumeRecord_t, Extensions_t>;

[[noreturn]] void Bad(std::uint16_t line) { throw BadStream_t(gcDatabaseSource, line); }

// Reads a key and an item from the payload; a failed payload throws with the line.
template <class Key, class Item>
void ReadPair(doc::Input_t& body, Key& key, Item& item, std::uint16_t line) {
  key.Read(body);
  item.Read(body);
  if (!body.Stream().good()) Bad(line);
}

void ReadKey(doc::Input_t& body, std::int64_t& key) {
  long long value = 0;
  body.Stream() >> value;
  key = value;
}

// The fix-ups of waypoints written by older versions, then the rule every version obeys:
// a geocache waypoint has geocache data.
void FixWaypoint(WaypointId_t& key, Waypoint_t& waypoint, unsigned short version) {
  auto const retype = [&key](int type) {
    key = WaypointId_t(key.Name(), WaypointType_t(WaypointType_t::Type_t(type)), key.Flag());
  };
  if (version <= gcLastOldFixupVersion) {
    if (waypoint.GeocacheData().IsKnown() && key.Type().Type() != gcGeocacheType) {
      retype(gcGeocacheType);
    } else {
      if (!waypoint.GeocacheData().IsKnown() && key.Type().Type() == gcPhotoType) retype(0);
      waypoint.RefreshThumbnail();
      if (waypoint.DisplayMode() == DisplayMode_t(3)) {
        waypoint.DisplayMode(DisplayMode_t(0));
        waypoint.UpdateTimeStamp();
      } else if (waypoint.DisplayMode() == DisplayMode_t(4)) {
        waypoint.DisplayMode(DisplayMode_t(1));
        waypoint.UpdateTimeStamp();
      }
    }
  }
  if (key.Type().Type() == gcGeocacheType && !waypoint.GeocacheData().IsKnown()) retype(0);
}

// The keys the database holds before reading, and the keys the file has added so far:
// what the first pass checks conflicts against.
struct KnownKeys_t {
  std::set<KmlGroundOverlayId_t> groundOverlays;
  std::set<std::int64_t> visits;
  std::set<std::int64_t> vehicles;
  std::set<Map_t> maps;
  std::set<RouteId_t> routes;
  bool route0 = false;
};

}  // namespace gdb_database_record_file

void Database_t::write(doc::Output_t& out) const {
  using namespace gdb_database_record_file;
  DatabaseTables_t const& t = *mTables;
  unsigned short const version = DataVersion(out.Info());
  if (version < gcFirstOldVersion) {
    throw doc::InvalidVersionException_t(gcDatabaseSource, 400, version, gcCurrentDataVersion, L"");
  }
  if (version < gcFirstRecordVersion) {
    // The older layout, for programs and devices that read only that.
    Export100to143_t::WriteDatabase(*this, out);
    return;
  }
  if (!out.Folder().empty()) {
    win::EnsureValidPath(ThumbnailFolder(out.Folder()));
    win::EnsureValidPath(LogsFolder(out.Folder()));
    win::EnsureValidPath(SegmentsFolder(out.Folder()));
  }
  bin::ostream& file = out.Stream();
  // The tracks in file order. Writing a track settles its own side file and summary and
  // changes nothing else, so tracks are encoded on the workers too, unless one would load
  // its points first (a save into another folder, or a document without one): such a load
  // reports on the thread that loads, so then every track is written by the saving
  // thread.
  using TrackIt_t = decltype(t.tracks.begin());
  std::vector<TrackIt_t> tracks;
  tracks.reserve(t.tracks.size());
  bool tracksOnWorkers = true;
  for (auto it = t.tracks.begin(); it != t.tracks.end(); ++it) {
    tracks.push_back(it);
    if (tracksOnWorkers && WriteLoadsPoints(it->second, out.Folder())) tracksOnWorkers = false;
  }
  // The side-file name each track had before its record was written (set by whichever
  // thread writes it), for the database's table of side-file names, which the saving
  // thread brings up to date once no track is being written.
  std::vector<std::string> before(tracks.size());
  std::vector<char> written(tracks.size(), 0);
  auto const writeTrack = [&](std::size_t n, RecordBuffer_t& buffer) {
    Track_t const& track = tracks[n]->second;
    before[n] = track.SegmentsGuid();
    // Changed points go to a file under a new name, also when the write fails later.
    written[n] = 1;
    buffer.Append('T', [&](doc::Output_t& body) {
      tracks[n]->first.Write(body);
      track.Write(body);
    });
  };
  auto const renameSideFiles = [&] {
    for (std::size_t n = 0; n < tracks.size(); ++n) {
      if (written[n]) t.sideFileNames.SegmentsRenamed(before[n], tracks[n]->second.SegmentsGuid());
    }
  };

  // The waypoints' and routes' records (and the tracks') are encoded in pieces on worker
  // threads, while the saving thread walks the tables for the pieces and then writes the
  // finished pieces in file order.
  RecordPieces_t pieces(out.Info(), out.Folder());
  RecordBuffer_t buffer(out.Info(), out.Folder());
  try {
    AddPieces(pieces, t.waypoints, 'W');
    AddPieces(pieces, t.routes, 'R');
    if (tracksOnWorkers) {
      for (std::size_t first = 0; first < tracks.size(); first += gcTracksPerPiece) {
        pieces.Add([&writeTrack, first, end = std::min(tracks.size(), first + gcTracksPerPiece)](
                       RecordBuffer_t& into) {
          for (std::size_t n = first; n < end; ++n) writeTrack(n, into);
        });
      }
    }
    pieces.WriteAll(file);
    if (!tracksOnWorkers) {
      for (std::size_t n = 0; n < tracks.size(); ++n) {
        writeTrack(n, buffer);
        if (buffer.Size() >= gcBufferedBytes) buffer.WriteTo(file);
      }
    }
  } catch (...) {
    // Tracks that the workers wrote ahead of the failed record have their new side files
    // too: every track written so far is accounted for once the workers are done.
    pieces.Stop();
    renameSideFiles();
    throw;
  }
  pieces.Stop();
  renameSideFiles();

  // The rest on the saving thread, framed into one buffer that goes to the file whenever
  // it holds enough.
  auto const flush = [&buffer, &file] {
    if (buffer.Size() >= gcBufferedBytes) buffer.WriteTo(file);
  };
  for (auto const& entry : t.jnxOverlays) {
    buffer.Append('J', [&](doc::Output_t& body) {
      entry.first.Write(body);
      entry.second.Write(body);
    });
    flush();
  }
  for (auto const& entry : t.groundOverlays) {
    buffer.Append('k', [&](doc::Output_t& body) {
      entry.first.Write(body);
      entry.second.Write(body);
    });
    flush();
  }
  for (auto const& entry : t.kmlOverlays) {
    buffer.Append('K', [&](doc::Output_t& body) {
      entry.first.Write(body);
      entry.second.Write(body);
    });
    flush();
  }
  for (auto const& entry : t.visits) {
    buffer.Append('C', [&](doc::Output_t& body) {
      body.Stream() << static_cast<long long>(entry.first);
      entry.second.Write(body);
    });
    flush();
  }
  for (auto const& entry : t.vehicles) {
    buffer.Append(static_cast<char>(entry.second->RecordType()), [&](doc::Output_t& body) {
      body.Stream() << static_cast<long long>(entry.first);
      entry.second->Write(body);
    });
    flush();
  }
  if (!t.route0.empty()) buffer.Append('0', [&](doc::Output_t& body) { t.route0.front().Write(body); });
  for (Map_t const& map : t.maps) {
    buffer.Append('L', [&](doc::Output_t& body) { map.Write(body); });
    flush();
  }
  for (Volume_t const& volume : t.volumes) buffer.Append('V', [&](doc::Output_t& body) { volume.Write(body); });
  if (version >= gcFirstExtensionsVersion)
    buffer.Append('E', [&](doc::Output_t& body) { t.extensions.Write(body); });
  buffer.Append('X', [](doc::Output_t& body) { body.Stream() << std::string(gcEndText); });
  buffer.WriteTo(file);
}

void Database_t::ReadOldLayout(doc::Input_t& in) {
  DatabaseTables_t& t = *mTables;
  // The import fills a scratch database; this one takes the result over only when the
  // whole file, its conflicts and its repairs have gone through.
  Database_t scratch(t.databaseName, t.waypointNameLength);
  Import100to143_t(scratch).read(in);
  DatabaseTables_t& s = *scratch.mTables;
  for (auto const& entry : s.waypoints) {
    auto inserted = t.waypoints.insert({entry.first, entry.second});
    if (inserted.second) t.sideFileNames.Add(inserted.first->second);
  }
  for (auto const& entry : s.routes) t.routes.insert({entry.first, entry.second});
  // The scratch database is dropped right after: its tracks hand over their storage
  // segments instead of being copied point by point.
  for (auto const& entry : s.tracks) {
    if (t.tracks.count(entry.first) != 0) continue;
    auto const inserted = t.tracks.emplace(entry.first, std::move(const_cast<Track_t&>(entry.second)));
    t.sideFileNames.Add(inserted.first->second);
  }
  for (auto const& entry : s.kmlOverlays) t.kmlOverlays.insert({entry.first, entry.second});
  for (auto const& entry : s.jnxOverlays) t.jnxOverlays.insert({entry.first, entry.second});
  t.groundOverlays.insert(s.groundOverlays.begin(), s.groundOverlays.end());
  t.jnxTiles.insert(s.jnxTiles.begin(), s.jnxTiles.end());
  if (t.route0.empty()) t.route0 = s.route0;
  t.maps.insert(s.maps.begin(), s.maps.end());
  t.volumes.front() = s.volumes.front();
  t.waypointToRoute.insert(s.waypointToRoute.begin(), s.waypointToRoute.end());
  t.groundOverlayToOverlay.insert(s.groundOverlayToOverlay.begin(), s.groundOverlayToOverlay.end());
  t.tileToOverlay.insert(s.tileToOverlay.begin(), s.tileToOverlay.end());
  t.changedTables |= s.changedTables;
  t.volumes.front().AutoLabel(t.maps);
}

void Database_t::read(doc::Input_t& in) {
  using namespace gdb_database_record_file;
  DatabaseTables_t& t = *mTables;
  unsigned short const version = DataVersion(in.Info());
  if (version < gcFirstOldVersion) {
    throw doc::InvalidVersionException_t(gcDatabaseSource, 500, version, gcCurrentDataVersion, L"");
  }
  if (version < gcFirstRecordVersion) {
    ReadOldLayout(in);
    return;
  }

  // ---- First pass: decode and check, change nothing ----
  KnownKeys_t known;
  for (auto const& entry : t.groundOverlays) known.groundOverlays.insert(entry.first);
  for (auto const& entry : t.visits) known.visits.insert(entry.first);
  for (auto const& entry : t.vehicles) known.vehicles.insert(entry.first);
  known.maps = t.maps;
  for (auto const& entry : t.routes) known.routes.insert(entry.first);
  known.route0 = !t.route0.empty();

  // A deque: growing it never copies the records decoded so far.
  std::deque<Record_t> records;
  bool endSeen = false;
  bool accepted = false;
  // The extension data the latest extension record left; growing the deque keeps it in
  // place.
  Extensions_t const* pendingExtensions = nullptr;
  bin::istream& stream = in.Stream();
  for (;;) {
    bin::record_t record(0);
    stream >> record;
    if (!stream.good()) {
      if (!endSeen) Bad(509);
      break;
    }
    doc::Input_t body(record, in.Info(), in.Flag(), in.Folder());
    switch (record.type()) {
      case 'W': {
        WptRecord_t entry;
        ReadPair(body, entry.key, entry.item, 525);
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case 'R': {
        RteRecord_t entry;
        ReadPair(body, entry.key, entry.item, 599);
        known.routes.insert(entry.key);
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case 'T': {
        TrkRecord_t entry;
        ReadPair(body, entry.key, entry.item, 689);
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case 'J': {
        JovlRecord_t entry;
        ReadPair(body, entry.key, entry.item, 768);
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case 'k': {
        GovlRecord_t entry;
        ReadPair(body, entry.key, entry.item, 801);
        if (!known.groundOverlays.insert(entry.key).second) Bad(810);
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case 'K': {
        KovlRecord_t entry;
        ReadPair(body, entry.key, entry.item, 722);
        for (KmlGroundOverlayId_t const& ground : entry.item.GroundOverlays()) {
          if (known.groundOverlays.count(ground) == 0) Bad(751);
        }
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case 'C': {
        VisitRecord_t entry;
        ReadKey(body, entry.key);
        entry.item.Read(body);
        if (!body.Stream().good()) Bad(824);
        if (!known.visits.insert(entry.key).second) Bad(835);
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case Boat_t::gcRecordType: {
        VehicleRecord_t entry;
        entry.item = glo::SmartPtr_t<VehicleIntf_t>(new Boat_t);
        ReadKey(body, entry.key);
        entry.item->Read(body);
        if (!body.Stream().good()) Bad(848);
        if (!known.vehicles.insert(entry.key).second) Bad(859);
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case '0': {
        Route0_t entry;
        entry.Read(body);
        if (!body.Stream().good()) Bad(871);
        if (known.route0 || known.routes.count(entry.RouteId()) == 0) Bad(879);
        known.route0 = true;
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case 'L': {
        Map_t entry;
        entry.Read(body);
        if (!body.Stream().good()) Bad(893);
        if (!known.maps.insert(entry).second) Bad(904);
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case 'V': {
        VolumeRecord_t entry;
        entry.item.SetAutoLabel(true);
        entry.item.Read(body);
        if (!body.Stream().good()) Bad(916);
        records.emplace_back(std::move(entry));
        accepted = true;
        break;
      }
      case 'E': {
        // Read over a copy of the extension data as the records before it leave it (the
        // database's, or that of an earlier extension record of the file), which it
        // replaces when the file is applied.
        Extensions_t extensions = pendingExtensions != nullptr ? *pendingExtensions : t.extensions;
        extensions.Read(body);
        pendingExtensions = &std::get<Extensions_t>(records.emplace_back(std::move(extensions)));
        break;
      }
      case 'X': {
        std::string text;
        body.Stream() >> text;
        endSeen = text == gcEndText;
        break;
      }
      default:
        // Records of types this version does not know are skipped.
        break;
    }
  }
  if ((stream.rdstate() & bin::ios::errorbit) != 0 || !accepted) Bad(971);

  // ---- Second pass: apply in file order ----
  for (Record_t& record : records) {
    if (auto* entry = std::get_if<WptRecord_t>(&record)) {
      TableChanges(tables::waypoints);
      if (t.waypoints.count(entry->key) != 0) wpt_unique_key(entry->key);
      FixWaypoint(entry->key, entry->item, version);
      // Two records naming one side file (or a record naming the file of an item held
      // already): this one takes a copy of its own.
      if (t.sideFileNames.Shares(entry->item, nullptr)) entry->item.Duplicate();
      auto inserted = t.waypoints.insert({entry->key, entry->item});
      if (inserted.second) t.sideFileNames.Add(inserted.first->second);
      if (!inserted.second) {
        auto const& stored = t.waypoints.find(entry->key)->second;
        std::wstring const text =
            L"Waypoint: " + entry->key.Name().Str() + L", Type: " + entry->key.Type().String() +
            L", already exists in database\nNew Waypoint Position: " +
            std::to_wstring(entry->item.Position().Lat()) + L", " +
            std::to_wstring(entry->item.Position().Lon()) + L"\nOld Waypoint Position: " +
            std::to_wstring(stored.Position().Lat()) + L", " + std::to_wstring(stored.Position().Lon()) +
            L"\n";
        glo::Blackbox().Update(base::string::ToUtf8(text));
        win::Log(text);
        base::except::Assert_t(gcDatabaseSource, 585);
      }
    } else if (auto* entry = std::get_if<RteRecord_t>(&record)) {
      TableChanges(tables::routes);
      if (t.routes.count(entry->key) != 0) rte_unique_key(entry->key);
      geo::Position_t remembered(0, 0);
      for (auto via = entry->item.via_begin(); via != entry->item.via_end(); ++via) {
        WaypointId_t const& viaKey = via->via.WaypointId();
        auto found = t.waypoints.find(viaKey);
        if (found != t.waypoints.end()) {
          remembered = found->second.Position();
        } else {
          win::Log(L"missing route via waypoint " + viaKey.Name().Str() + L", attempting recovery...");
          if (!via->via.Path().Polyline().empty()) remembered = via->via.Path().Polyline().front();
          Waypoint_t recovered(remembered, L"", glo::Optional_t<double>(), DisplayMode_t(0),
                               Symbol_t(gcPlainWaypointSymbol));
          wpt_insert(viaKey, recovered);
          found = t.waypoints.find(viaKey);
        }
        if (found != t.waypoints.end()) via->via.WaypointId(found->first);
      }
      auto inserted = t.routes.insert({entry->key, entry->item});
      if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 668);
      for (auto via = entry->item.via_begin(); via != entry->item.via_end(); ++via)
        InsertIntoWptToRouteTable(via->via.WaypointId(), entry->key);
    } else if (auto* entry = std::get_if<TrkRecord_t>(&record)) {
      TableChanges(tables::tracks);
      if (t.tracks.count(entry->key) != 0) trk_unique_key(entry->key);
      if (t.sideFileNames.Shares(entry->item, nullptr)) entry->item.Duplicate();
      if (!t.tracks.insert({entry->key, entry->item}).second) base::except::Assert_t(gcDatabaseSource, 708);
      t.sideFileNames.Add(entry->item);
    } else if (auto* entry = std::get_if<JovlRecord_t>(&record)) {
      TableChanges(tables::jnx_overlays);
      if (t.jnxOverlays.count(entry->key) != 0) jovl_unique_key(entry->key);
      if (!t.jnxOverlays.insert({entry->key, entry->item}).second) base::except::Assert_t(gcDatabaseSource, 787);
    } else if (auto* entry = std::get_if<GovlRecord_t>(&record)) {
      TableChanges(tables::kml_ground_overlays);
      t.groundOverlays.insert({entry->key, entry->item});
    } else if (auto* entry = std::get_if<KovlRecord_t>(&record)) {
      TableChanges(tables::kml_overlays);
      if (t.kmlOverlays.count(entry->key) != 0) kovl_unique_key(entry->key);
      if (!t.kmlOverlays.insert({entry->key, entry->item}).second) base::except::Assert_t(gcDatabaseSource, 741);
      for (KmlGroundOverlayId_t const& ground : entry->item.GroundOverlays())
        t.groundOverlayToOverlay.insert({ground, entry->key});
    } else if (auto* entry = std::get_if<VisitRecord_t>(&record)) {
      TableChanges(tables::geocache_visits);
      t.visits.insert({entry->key, entry->item});
    } else if (auto* entry = std::get_if<VehicleRecord_t>(&record)) {
      TableChanges(tables::vehicles);
      t.vehicles.insert({entry->key, entry->item});
    } else if (auto* entry = std::get_if<Route0_t>(&record)) {
      TableChanges(tables::route0);
      t.route0.push_back(*entry);
    } else if (auto* entry = std::get_if<Map_t>(&record)) {
      TableChanges(tables::maps);
      t.maps.insert(*entry);
    } else if (auto* entry = std::get_if<VolumeRecord_t>(&record)) {
      t.volumes.front() = entry->item;
    } else if (auto* entry = std::get_if<Extensions_t>(&record)) {
      t.extensions = std::move(*entry);
    }
    // The decoded item is in the table now; free it before the next one.
    record = Record_t(Map_t());
  }

  // ---- Finishing ----
  if (version <= gcLastGroundDrawOrderVersion) {
    for (auto const& entry : t.kmlOverlays) {
      for (KmlGroundOverlayId_t const& ground : entry.second.GroundOverlays()) {
        auto found = t.groundOverlays.find(ground);
        if (found == t.groundOverlays.end() || !found->second.DrawOrder().IsKnown()) continue;
        // The draw order takes no part in the index box.
        const_cast<KmlOverlayData_t&>(entry.second).DrawOrder(found->second.DrawOrder().Value());
        break;
      }
    }
  }
  t.volumes.front().AutoLabel(t.maps);
}

}  // namespace gdb
