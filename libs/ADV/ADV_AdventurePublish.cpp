// Publishing an adventure: the files of its published form in the publish folder (GPX
// file of a cleaned database copy, preview record file, KMZ archives of the overlays,
// resampled photos with web previews, metadata file), and the way back: a received
// adventure's GPX and KMZ files merged into its database, positions written into its
// photos and the main track's altitudes taken from a map product's elevation model.
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_ImageDimensions.h"
#include "FND_AtomicFile.h"
#include "GDB_Database.h"
#include "GDB_DatabaseMerge.h"
#include "GDB_DocInfo.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Name.h"
#include "GDB_Path.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RecordFile.h"
#include "GDB_Registry.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_SideFileFolders.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointType.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "GDI_Rect.h"
#include "GEO_Position.h"
#include "GLO_Exception.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "KML_Import.h"
#include "KML_Kmz.h"
#include "MAP_DemElevation.h"
#include "MAP_HeightsProvider.h"
#include "NET_Url.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "VID_YouTubeUtils.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_FoundFile.h"
#include "WIN_Guid.h"
#include "WIN_ResourceString.h"
#include "WIN_Thread.h"
#include "XIF_Exception.h"
#include "XIF_Geotag.h"
#include "XIF_Image.h"

namespace adv {

namespace advpublish {

// Tracks of the published GPX file and the preview keep at most this many points.
constexpr unsigned int gcMaxGpxTrackPoints = 40000;
constexpr unsigned int gcMaxPreviewTrackPoints = 1000;
constexpr double gcThinningTolerance = 10.0;
// Trackpoints made from route legs lie at least this far apart (accumulated metres).
constexpr double gcRouteTrackSpacing = 3.0;
// The limits of the overlays a device can show.
constexpr std::size_t gcMaxGroundOverlays = 100;
constexpr std::uint64_t gcMaxOverlayPixels = 1048576;
constexpr std::uint64_t gcMaxOverlayImageBytes = 3145728;
// Published photos and their web previews.
constexpr unsigned int gcMaxPhotoSide = 1200;
constexpr unsigned int gcWebPreviewScaledSide = 266;
constexpr int gcWebPreviewSide = 200;
constexpr wchar_t const* gcWebPreviewFolder = L"/WebPreview/";
// The routing profile that draws straight lines.
constexpr int gcDirectProfile = 6;
constexpr int gcPhotoType = 14;
constexpr int gcVideoType = 16;
constexpr int gcGeocacheType = 17;

void CheckCancel(thr::CancelRequested_t const& cancel) {
  if (cancel()) BASE_THROW(glo::Terminate_t);
}

std::wstring AsciiLower(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

std::wstring FileNameOf(std::wstring const& path) { return base::file::Path_t(path).BaseExtension(); }

std::size_t PointCount(gdb::Track_t const& track) { return gdb::Track_t::distance(track.begin(), track.end()); }

// A track copy thinned from its first to its last point to at most `maxPoints`.
void Thin(gdb::Track_t& track, unsigned int maxPoints, thr::CancelRequested_t const& cancel) {
  thr::Progress_t progress;
  progress.Total(static_cast<unsigned int>(PointCount(track)));
  track.DouglasFilter(track.begin(), track.end() - 1, maxPoints, progress, cancel, gcThinningTolerance);
}

// An overlay name as one plain file name: no separator, no leading ".", so the archive
// lands in the publish folder whatever the name of the imported file was.
std::wstring PlainArchiveName(std::wstring const& name) {
  std::wstring plain = gdb::PlainFileName(name);
  if (!plain.empty() && plain.front() == L'.') plain.front() = L'_';
  return plain;
}

void WriteBytes(std::wstring const& path, std::string_view bytes) {
  std::string error;
  if (!fnd::WriteFileAtomically(base::string::ToUtf8(path), bytes, &error)) {
    BASE_THROW(base::file::Exception_t, base::string::FromUtf8(error));
  }
}

// Writes the image as JPEG and copies the photo's Exif data into it (the orientation tag
// aside: the pixels are upright already). Exif failures are ignored.
void WriteJpeg(gdi::CoreGraphicsImage_t const& image, std::wstring const& path, xif::Image_t const* exif) {
  bin::stringstream stream;
  image.ImageToJpgStream(stream, false);
  std::vector<unsigned char> const& bytes = stream.Buffer();
  WriteBytes(path, std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
  if (exif == nullptr) return;
  try {
    exif->ExportExifData(path);
  } catch (xif::ExivError_t const&) {
  } catch (xif::UnknownImage_t const&) {
  }
}

// A database made from the waypoint settings, for files read from outside.
std::unique_ptr<gdb::Database_t> NewDatabase() {
  return std::make_unique<gdb::Database_t>(gdb::Registry().DatabaseName(),
                                           gdb::Registry().DatabaseWaypointNameLength());
}

class NeverCancel_t : public thr::CancelRequestedFunctor_t {};

// The photo's longer side as stored, read from its header alone: the pixels are decoded
// only at the two scaled sizes. 0 for a photo that the decoder would refuse whole (neither
// PNG nor JPEG, a damaged header, beyond the decoder's size limits), which is skipped as
// one that cannot be read.
unsigned int StoredLongerSide(std::wstring const& photo) {
  try {
    cg::ImageDimensions_t const size = cg::ImageDimensions(base::string::ToUtf8(photo));
    if (size.width > cg::Image_t::MaxDimension || size.height > cg::Image_t::MaxDimension ||
        size.width * size.height > static_cast<double>(cg::MaxDecodedPixels)) {
      return 0;
    }
    return static_cast<unsigned int>(size.width > size.height ? size.width : size.height);
  } catch (cg::ImageError_t const&) {
    return 0;
  }
}

}  // namespace advpublish

// ---- The publish folder ----

void Adventure_t::CreatePublishFolder() const {
  if (win::IsDirectory(mPublishFolderPath)) win::RemoveFolderAndContents(mPublishFolderPath);
  win::CreateDirectoryEx(mPublishFolderPath);
  win::CreateDirectoryEx(win::NormalizePath(mPublishFolderPath + advpublish::gcWebPreviewFolder));
}

void Adventure_t::RemovePublishFolder() const { win::RemoveFolderAndContents(mPublishFolderPath); }

// ---- The GPX file ----

WaypointOrder_t Adventure_t::CreateGpxFile(location::ThreadSafeHeightsProviderIntf_t& heights,
                                           thr::CancelRequested_t const& cancel) const {
  using advpublish::CheckCancel;
  gdb::Database_t copy(*mDatabase);
  std::uint32_t const thread = win::GetThreadId();

  // Routes become tracks along their legs; the routes themselves lose their nodes and
  // draw straight lines.
  std::vector<gdb::RouteId_t> routes;
  for (auto route = copy.rte_begin(); route != copy.rte_end(); ++route) routes.push_back(route->first);
  for (gdb::RouteId_t const& routeKey : routes) {
    CheckCancel(cancel);
    gdb::Route_t const route = copy.rte_find(routeKey)->second;
    gdb::Track_t track;
    gdb::TrackId_t trackKey(gdb::Name_t(routeKey.Name().Str()), gdb::TrackType_t::Type_t(0));
    copy.trk_unique_key(trackKey);
    if (route.total_size() == 1) {
      auto const waypoint = copy.wpt_find(route.via_begin()->via.WaypointId());
      if (waypoint != copy.wpt_end()) {
        gdb::Trackpoint_t point;
        point.Position = waypoint->second.Position();
        point.Time = glo::Time_t();
        track.push_back(point);
      }
    } else {
      gdb::DistanceFilter_t filter(advpublish::gcRouteTrackSpacing);
      bool first = true;
      for (auto point = route.begin(); point != route.end(); ++point) {
        CheckCancel(cancel);
        for (geo::Position_t const& position : point->Path().Polyline()) {
          CheckCancel(cancel);
          glo::Optional_t<double> const height = heights.QueryHeight(thread, position);
          gdb::Trackpoint_t trackpoint;
          trackpoint.Position = position;
          if (height.IsKnown()) trackpoint.Altitude = height;
          if (first) trackpoint.Time = glo::Time_t();
          first = false;
          filter.Filter(track, trackpoint, true);
        }
      }
    }
    track.Description(route.Description());
    copy.trk_insert(trackKey, track);

    gdb::Route_t direct = route;
    for (auto via = direct.via_begin(); via != direct.via_end(); ++via) direct.erase_nodes(via);
    direct.Preferences(pro::ProfileManager().Preferences(advpublish::gcDirectProfile));
    direct.ProfileId(advpublish::gcDirectProfile);
    direct.ProfileAssigned(true);
    copy.rte_update_noAutoname(routeKey, direct);
  }

  // Tracks lose their links and are thinned for the service.
  WaypointOrder_t order = *mWaypointOrder;
  std::vector<gdb::TrackId_t> tracks;
  for (auto track = copy.trk_begin(); track != copy.trk_end(); ++track) tracks.push_back(track->first);
  for (gdb::TrackId_t const& trackKey : tracks) {
    CheckCancel(cancel);
    auto const found = copy.trk_find(trackKey);
    BASE_ASSERT(found != copy.trk_end());
    gdb::Track_t track = found->second;
    bool const hadLinks = !track.Links().Links().empty();
    track.RemoveLinks(found->second.Links());
    if (advpublish::PointCount(track) > advpublish::gcMaxGpxTrackPoints) {
      advpublish::Thin(track, advpublish::gcMaxGpxTrackPoints, cancel);
      copy.trk_update(trackKey, track);
      order = CalculateWaypointOrder(track);
    } else if (hadLinks) {
      copy.trk_update(trackKey, track);
    }
  }

  // Waypoints lose the links the service must not show: photo paths become file names,
  // geocaches keep only a link to the commercial listing site.
  std::wstring const listingHost = GeocacheListingHost();
  std::vector<gdb::WaypointId_t> waypoints;
  for (auto waypoint = copy.wpt_begin(); waypoint != copy.wpt_end(); ++waypoint) waypoints.push_back(waypoint->first);
  for (gdb::WaypointId_t const& key : waypoints) {
    CheckCancel(cancel);
    auto const found = copy.wpt_find(key);
    if (found == copy.wpt_end()) continue;
    int const type = key.Type().Type();
    gdb::Waypoint_t waypoint = found->second;
    if (type == advpublish::gcPhotoType) {
      if (waypoint.PhotoPath().empty()) continue;
      waypoint.PhotoPath(advpublish::FileNameOf(waypoint.PhotoPath()));
      copy.wpt_update(key, waypoint, false);
    } else if (type == advpublish::gcGeocacheType && waypoint.GeocacheData().IsKnown() &&
               !waypoint.Links().Links().empty()) {
      std::wstring const first = waypoint.Links().Links().front();
      std::wstring host;
      std::wstring folder;
      std::wstring file;
      bool const cracked = net::CrackUrl(first, host, folder, file);
      gdb::Links_t kept;
      if (cracked && !waypoint.GeocacheData().Value().IsOpenCaching() && host == listingHost) {
        kept = gdb::Links_t(gdb::Links_t::List_t{first});
      }
      waypoint.Links(kept);
      copy.wpt_update(key, waypoint, false);
    } else if (type != advpublish::gcPhotoType && type != advpublish::gcVideoType &&
               !waypoint.Links().Links().empty()) {
      waypoint.Links(gdb::Links_t());
      copy.wpt_update(key, waypoint, false);
    }
  }

  // Geocaches of the commercial listing site become plain waypoints that tell the user's
  // latest visit.
  std::vector<gdb::WaypointId_t> geocaches;
  for (auto waypoint = copy.wpt_begin(); waypoint != copy.wpt_end(); ++waypoint) {
    if (waypoint->second.GeocacheData().IsKnown() && !waypoint->second.GeocacheData().Value().IsOpenCaching()) {
      geocaches.push_back(waypoint->first);
    }
  }
  gdb::Database_t const* const store = AppGeodataDatabase();
  for (gdb::WaypointId_t const& key : geocaches) {
    gdb::Waypoint_t const geocache = copy.wpt_find(key)->second;
    gdb::WaypointId_t const plainKey(key.Name(), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(0)), false);
    std::wstring text;
    if (store != nullptr) {
      auto const visit = store->visit_find_latest_for_geocache(key);
      if (visit != store->Visits().end()) {
        if (visit->second.VisitType() == gdb::GeocacheVisit_t::Found) {
          text = win::ResourceString(L"gdb", L"IDS_GDB_GEOCACHE_FOUND") + L"\n";
        } else if (visit->second.VisitType() == gdb::GeocacheVisit_t::DidNotFind) {
          text = win::ResourceString(L"gdb", L"IDS_GDB_GEOCACHE_NOT_FOUND") + L"\n";
        }
        text += visit->second.Text();
      }
    }
    gdb::Waypoint_t plain(geocache.Position(), text, glo::Optional_t<double>(), gdb::DisplayMode_t(1),
                          geocache.Symbol());
    plain.Links(geocache.Links());
    copy.wpt_erase(key);
    copy.wpt_insert(plainKey, plain);
  }

  copy.transaction_complete();
  heights.FinishQueries();

  // Exactly the writer's bytes, nothing after the document.
  std::ostringstream text;
  gpxex::WriteDocument(text, copy, cancel, gpxex::WriteExtensionMode_t(0));
  CheckCancel(cancel);
  advpublish::WriteBytes(mPublishFolderPath + L"/" + gcAdventureGpxFilename, text.str());
  return order;
}

// ---- The preview track ----

void Adventure_t::CreatePreviewTrack(thr::CancelRequested_t const& cancel) const {
  gdb::Database_t copy(*mDatabase);
  copy.clear();
  auto const main = mDatabase->trk_find(mMetadata.MainTrackId());
  if (main == mDatabase->trk_end()) return;
  gdb::Track_t track = main->second;
  track.RemoveLinks(main->second.Links());
  if (advpublish::PointCount(track) > advpublish::gcMaxPreviewTrackPoints) {
    advpublish::Thin(track, advpublish::gcMaxPreviewTrackPoints, cancel);
  }
  copy.trk_insert(main->first, track);
  copy.transaction_complete();
  std::wstring const path = win::NormalizePath(mPublishFolderPath + gcAdventurePreviewTrackGdbFilename);
  advpublish::CheckCancel(cancel);
  try {
    win::EnsureValidPath(path);
    // The record file is written beside the path and renamed over what is there.
    gdb::SaveRecordFile(copy, path, gdb::DocInfo());
  } catch (glo::Exception_t const& e) {
    BASE_THROW(FailedWrite_t, mId, path, e.Message());
  } catch (base::except::Exception_t const& e) {
    BASE_THROW(FailedWrite_t, mId, path, e.Message());
  } catch (...) {
    BASE_THROW(FailedWrite_t, mId, path, std::wstring());
  }
}

// ---- The overlay archives ----

void Adventure_t::CreatePublishKmls(thr::CancelRequested_t const& cancel) const {
  using advpublish::CheckCancel;
  for (auto overlay = mDatabase->kovl_begin(); overlay != mDatabase->kovl_end(); ++overlay) {
    CheckCancel(cancel);
    std::wstring const name = overlay->first.Name().Str();
    std::wstring const path =
        win::NormalizePath(mPublishFolderPath + advpublish::PlainArchiveName(name) + L".kmz");
    gdb::GroundOverlays_t grounds;
    mDatabase->GovlsFromKovl(overlay->second, grounds);
    bool publishable = grounds.size() <= advpublish::gcMaxGroundOverlays;
    for (auto const& ground : grounds) {
      CheckCancel(cancel);
      try {
        std::wstring const image = ground.second.ImagePath();
        gdi::CoreGraphicsImage_t const picture(image, 0);
        std::uint64_t const pixels =
            static_cast<std::uint64_t>(picture.Width()) * static_cast<std::uint64_t>(picture.Height());
        std::wstring const extension = advpublish::AsciiLower(base::file::Path_t(image).Extension());
        if (pixels > advpublish::gcMaxOverlayPixels || (extension != L".jpg" && extension != L".jpeg") ||
            win::FileSize(image) > advpublish::gcMaxOverlayImageBytes) {
          publishable = false;
        }
      } catch (gdi::InvalidImage_t const&) {
        publishable = false;
      } catch (glo::Exception_t const&) {
        // An image that cannot be located or measured is no image a device can show.
        publishable = false;
      }
    }
    CheckCancel(cancel);
    if (!publishable) continue;
    try {
      kml::WriteKmzFile(name, grounds, path);
    } catch (...) {
      // A failing archive leaves this overlay unpublished; the next one follows.
    }
  }
}

// ---- The photos ----

void Adventure_t::ResamplePhotos(thr::CancelRequested_t const& cancel) const {
  using advpublish::CheckCancel;
  for (auto entry = mDatabase->wpt_begin(); entry != mDatabase->wpt_end(); ++entry) {
    CheckCancel(cancel);
    gdb::Waypoint_t const& waypoint = entry->second;
    if (entry->first.Type().Type() != advpublish::gcPhotoType || !waypoint.HasPhoto()) continue;
    std::wstring const photo = waypoint.PhotoPath();
    if (!win::FoundFile_t(photo).IsValid()) continue;
    std::wstring const name = entry->first.Name().Str();

    std::unique_ptr<xif::Image_t> exif;
    try {
      exif = std::make_unique<xif::Image_t>(photo);
    } catch (...) {
      // A photo without readable Exif data is published without it.
    }

    unsigned int const longer = advpublish::StoredLongerSide(photo);
    if (longer == 0) continue;
    std::wstring const fileName = advpublish::FileNameOf(photo);

    CheckCancel(cancel);
    try {
      gdi::CoreGraphicsImage_t const copy(photo, std::min(longer, advpublish::gcMaxPhotoSide));
      advpublish::WriteJpeg(copy, win::NormalizePath(mPublishFolderPath + fileName), exif.get());
    } catch (gdi::InvalidImage_t const&) {
    } catch (gdi::RenderFailed_t const&) {
      BASE_THROW(ResampleException_t, name);
    }

    CheckCancel(cancel);
    try {
      unsigned int const side = longer > static_cast<unsigned int>(advpublish::gcWebPreviewSide)
                                    ? advpublish::gcWebPreviewScaledSide
                                    : longer;
      gdi::CoreGraphicsImage_t preview(photo, side);
      if (longer > static_cast<unsigned int>(advpublish::gcWebPreviewSide)) {
        int const w = preview.Width();
        int const h = preview.Height();
        int x = 0;
        int y = 0;
        if (w > h) x = (w - advpublish::gcWebPreviewSide) / 2;
        if (h > w) y = (h - advpublish::gcWebPreviewSide) / 2;
        preview.Crop(gdi::Rect_t(x, y, advpublish::gcWebPreviewSide, advpublish::gcWebPreviewSide));
      }
      advpublish::WriteJpeg(preview,
                            win::NormalizePath(mPublishFolderPath + advpublish::gcWebPreviewFolder + fileName),
                            exif.get());
    } catch (gdi::InvalidImage_t const&) {
    } catch (gdi::RenderFailed_t const&) {
      BASE_THROW(ResampleException_t, name);
    }
  }
}

// ---- The metadata file ----

void Adventure_t::CreatePublishMetadata(WaypointOrder_t const& order, thr::CancelRequested_t const& cancel) {
  // The adventure's own list comes back afterwards: only the published file lists the
  // publish folder's files.
  std::vector<std::pair<std::wstring, std::wstring>> const kept = mDeviceUserDataFiles;
  struct Restore_t {
    Adventure_t& adventure;
    std::vector<std::pair<std::wstring, std::wstring>> const& files;
    ~Restore_t() { adventure.mDeviceUserDataFiles = files; }
  } const restore{*this, kept};
  mDeviceUserDataFiles.clear();
  for (win::FoundFile_t entry(mPublishFolderPath + L"/*"); entry.IsValid(); ++entry) {
    advpublish::CheckCancel(cancel);
    if (entry.IsDirectory()) continue;
    std::wstring const fileName = entry.Name();
    std::wstring const extension = advpublish::AsciiLower(base::file::Path_t(fileName).Extension());
    wchar_t const* type = gcDeviceDataTypeGeotaggedPhotos;
    if (extension == L".gpx") type = gcDeviceDataTypeGpsData;
    if (extension == L".kmz") type = gcDeviceDataTypeCustomMaps;
    AddUserDataFilePath({type, fileName});
  }
  WriteAdvFile(win::NormalizePath(mPublishFolderPath + gcAdventureAdvFilename), order);
}

// ---- The way back ----

void Adventure_t::UpdateDatabaseFromGpxFile() {
  std::wstring const gpx = mRootFolderPath + gcAdventureGpxFilename;
  std::wstring const thumbs = win::NormalizePath(mRootFolderPath + L"/VideoThumbnails/");
  try {
    std::unique_ptr<gdb::Database_t> const read = advpublish::NewDatabase();
    advpublish::NeverCancel_t const never;
    gpxex::ReadDatabaseFromDocument11(gpx, never, *read);
    std::vector<gdb::WaypointId_t> keys;
    for (auto waypoint = read->wpt_begin(); waypoint != read->wpt_end(); ++waypoint) keys.push_back(waypoint->first);
    for (gdb::WaypointId_t const& key : keys) {
      gdb::Waypoint_t waypoint = read->wpt_find(key)->second;
      int const type = key.Type().Type();
      if (type == advpublish::gcPhotoType) {
        std::wstring const photo = mPhotosFolderPath + advpublish::FileNameOf(waypoint.PhotoPath());
        waypoint.ResetPhotoImage(photo);
        waypoint.CreationTime(xif::GetPhotoCreationTime(photo));
        read->wpt_update(key, waypoint, false);
      } else if (type == advpublish::gcVideoType) {
        if (waypoint.VideoPath().empty() && !waypoint.Links().Links().empty()) {
          waypoint.VideoPath(waypoint.Links().Links().front());
          waypoint.Links(gdb::Links_t());
          read->wpt_update(key, waypoint, false);
        }
        if (!waypoint.VideoPath().empty() && !waypoint.Thumbnail().HasImage()) {
          win::CreateDirectoryEx(thumbs);
          std::wstring const file = thumbs + base::string::FromUtf8(win::CreateGUID()) + L".jpg";
          vid::DownloadYouTubeVideoThumbnail(file, waypoint.VideoPath());
          if (win::FileExists(file)) {
            waypoint.DisplayMode(gdb::DisplayMode_t(3));
            waypoint.UpdateTimeStamp();
            waypoint.ResetPhotoImage(file);
            read->wpt_update(key, waypoint, false);
          }
        }
      }
    }
    read->rte_clear();
    gdb::MergeDatabase(*read, *mDatabase, true);
    CalculateTrackProperties();
    mBroadcaster.DatabaseUpdated(*this);
  } catch (...) {
    // A received file that cannot be read leaves the adventure with what was merged.
  }
}

void Adventure_t::UpdateDatabaseFromKmzFiles() {
  std::vector<std::wstring> names;
  for (win::FoundFile_t entry(win::NormalizePath(mRootFolderPath + L"/*")); entry.IsValid(); ++entry) {
    if (entry.IsDirectory()) continue;
    if (advpublish::AsciiLower(base::file::Path_t(entry.Name()).Extension()) == L".kmz") names.push_back(entry.Name());
  }
  for (std::wstring const& name : names) {
    std::wstring const path = win::NormalizePath(mRootFolderPath + name);
    std::unique_ptr<gdb::Database_t> const imported = advpublish::NewDatabase();
    std::wstring const folder =
        mRootFolderPath + L"KmlOverlays/" + gdb::PlainFileName(base::file::Path_t(name).BaseName()) + L"/";
    kml::ImportImageryAndUserData(path, gdb::gcKmlOverlaysFolder, *imported, folder);
    if (imported->empty()) continue;
    gdb::MergeDatabase(*imported, *mDatabase, true);
    mBroadcaster.DatabaseUpdated(*this);
  }
}

void Adventure_t::GeotagPhotos() const {
  for (auto entry = mDatabase->wpt_begin(); entry != mDatabase->wpt_end(); ++entry) {
    if (entry->first.Type().Type() != advpublish::gcPhotoType || !entry->second.HasPhoto()) continue;
    std::wstring const& photo = entry->second.PhotoPath();
    if (!win::FileExists(photo)) continue;
    xif::UpdatePhotoExifData(entry->second, photo);
  }
}

bool Adventure_t::AddElevationToMainTrack(tdb::Product_t const& product, map::MapCache_t& cache) {
  auto const main = mDatabase->trk_find(mMetadata.MainTrackId());
  BASE_ASSERT(main != mDatabase->trk_end());
  gdb::TrackId_t const key = main->first;
  gdb::Track_t track = main->second;
  bool every = true;
  for (auto point = track.begin(); point != track.end(); ++point) {
    glo::Optional_t<double> const height = map::GetDemElevation(point->Position, product, cache);
    if (height.IsKnown()) {
      gdb::Trackpoint_t changed = *point;
      changed.Altitude = height;
      track.update(point, changed);
    } else {
      every = false;
    }
  }
  mDatabase->trk_update(key, track);
  return every;
}

}  // namespace adv
