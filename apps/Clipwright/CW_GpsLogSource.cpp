/*
 * Builds Source objects from either a source type or a connected device and works out which of a
 * source's tracks fits a clip. A device decides its source's type, name and identity at
 * construction; the tracks arrive later through setDatabase, and only then can
 * determineBestFitTrackForRawMovie find anything. Source and GpsLog each guard their name with
 * their own mutex.
 */
#include "CW_GpsLogSource.h"

#include "CW_SelectGpsLogViewController.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDX_Gps.h"
#include "GDX_RemovableMedia.h"
#include "GDX_TalvexXmlDevice.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_ResourceString.h"

std::shared_ptr<Source> Source::sourceWithType(kav::SourceType_t type) { return std::make_shared<Source>(type); }

std::shared_ptr<Source> Source::sourceWithDevice(const gdx::Device_t& device) {
  return std::make_shared<Source>(device);
}

Source::Source(kav::SourceType_t type) : mType(type) {
  if (type == kav::kSourceTypeClipLibrary) {
    mName = win::ResourceString(L"Clipwright", L"clip_library", __FILE__, __LINE__);
  } else if (type == kav::kSourceTypeNoDevices) {
    mName = win::ResourceString(L"Clipwright", L"devices", __FILE__, __LINE__);
  }
}

Source::Source(const gdx::Device_t& device)
    : mType(typeForDevice(device)), mName(device.DisplayName()), mUniqueDeviceId(device.UniqueDeviceId()) {}

Source::~Source() = default;

// Tests for removable media first, so such a volume gets that type whatever its description would
// give.
kav::SourceType_t Source::typeForDevice(const gdx::Device_t& device) {
  if (dynamic_cast<const gdx::RemovableMedia_t*>(&device) != nullptr) return kav::kSourceTypeRemovableMedia;
  return kav::SourceTypeForDeviceDescription(descriptionForDevice(&device));
}

// A null device fails both casts and so ends at the empty text.
std::wstring Source::descriptionForDevice(const gdx::Device_t* device) {
  if (const auto* described = dynamic_cast<const gdx::TalvexXmlDevice_t*>(device)) return described->ModelDescription();
  if (const auto* unit = dynamic_cast<const gdx::Gps_t*>(device)) return unit->ModelDescription();
  return std::wstring();
}

// The copy for the caller is made before the lock is released, so a concurrent setName cannot
// change it halfway.
std::wstring Source::name() const {
  std::lock_guard<std::mutex> lock(mNameLock);
  return mName;
}

void Source::setName(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(mNameLock);
  mName = name;
}

// Leaves mBestFitTrackIndex as it was; determineBestFitTrackForRawMovie has to run again for the
// index to match the new tracks.
void Source::setDatabase(std::unique_ptr<gdb::Database_t> database) { mDatabase = std::move(database); }

void Source::setTrackIdToFilePath(std::unique_ptr<TrackIdToFilePath_t> map) { mTrackIdToFilePath = std::move(map); }

void Source::determineBestFitTrackForRawMovie(RawMovieInfo* clip) {
  if (!mDatabase) return;
  // Counted among the eligible tracks, the rows of the logs list, so that the index names
  // the row to preselect.
  int64_t index = 0;
  for (const gdb::trk_iterator& track : SelectGpsLogViewController::eligibleTracksFromDatabase(*mDatabase)) {
    // Only the presence of an offset counts, so an offset of zero is a fit too. With three
    // eligible tracks of which just the last fits, the index becomes 2; a null clip fits none.
    if (clip != nullptr && clip->autoTrackOffset(&track->second).has_value()) {
      mBestFitTrackIndex = index;
      return;
    }
    ++index;
  }
  mBestFitTrackIndex = kNoBestFitTrack;
}

std::wstring Source::imageName() const { return kav::ImageNameForSourceType(mType, false); }

std::wstring Source::selectedImageName() const { return kav::ImageNameForSourceType(mType, true); }

std::wstring GpsLog::name() const {
  std::lock_guard<std::mutex> lock(mNameLock);
  return mName;
}

void GpsLog::setName(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(mNameLock);
  mName = name;
}
