// The two model classes behind the GPS log selection panel's lists: Source, one place logs
// come from (the clip library, a connected device, the no-devices placeholder, files chosen
// by hand) with the tracks read for it, and GpsLog, one row of the logs list.
//
// Sources are used on the main thread only, except the name, which any thread may read.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "GDB_TrackId.h"
#include "GLO_Optional.h"
#include "KAV_SourceType.h"
#include "WIN_UniqueDeviceId.h"

class RawMovieInfo;
namespace gdb {
class Database_t;
}
namespace gdx {
class Device_t;
}

// The best-fit index of a source whose tracks none fits the clip.
inline constexpr int64_t kNoBestFitTrack = std::numeric_limits<int64_t>::max();

class Source {
 public:
  // Track key to the file the track was read from (no entry for a track received from a
  // link-protocol unit).
  using TrackIdToFilePath_t = std::map<gdb::TrackId_t, std::wstring>;

  // Name: "clip_library" for the clip library, "devices" for the no-devices placeholder,
  // the empty text for the others.
  static std::shared_ptr<Source> sourceWithType(kav::SourceType_t type);
  // Type, identity and name of the device.
  static std::shared_ptr<Source> sourceWithDevice(const gdx::Device_t& device);
  explicit Source(kav::SourceType_t type);
  explicit Source(const gdx::Device_t& device);
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  // Removable media for a removable volume, else the kind of the device's description.
  static kav::SourceType_t typeForDevice(const gdx::Device_t& device);
  // The model description of a described device or a link-protocol unit; the empty text
  // for any other device or none.
  static std::wstring descriptionForDevice(const gdx::Device_t* device);

  kav::SourceType_t type() const { return mType; }
  void setType(kav::SourceType_t type) { mType = type; }
  std::wstring name() const;
  void setName(const std::wstring& name);

  // The tracks read for the source (null while none were); setDatabase destroys the one
  // held before.
  gdb::Database_t* database() const { return mDatabase.get(); }
  void setDatabase(std::unique_ptr<gdb::Database_t> database);
  TrackIdToFilePath_t* trackIdToFilePath() const { return mTrackIdToFilePath.get(); }
  void setTrackIdToFilePath(std::unique_ptr<TrackIdToFilePath_t> map);

  bool isReading() const { return mIsReading; }
  void setIsReading(bool reading) { mIsReading = reading; }

  glo::Optional_t<win::UniqueDeviceId_t> uniqueDeviceId() const { return mUniqueDeviceId; }
  // True exactly when the source stands for a device (its identity is set).
  bool isDevice() const { return mUniqueDeviceId.IsKnown(); }

  // The index, among the source's eligible tracks, of the track that lines up with the
  // clip; kNoBestFitTrack when none does.
  int64_t bestFitTrackIndex() const { return mBestFitTrackIndex; }
  void setBestFitTrackIndex(int64_t index) { mBestFitTrackIndex = index; }
  // Walks the eligible tracks in database order; the first for which the clip's automatic
  // offset gives a value is the best fit. Without a database nothing changes.
  void determineBestFitTrackForRawMovie(RawMovieInfo* clip);

  // The pictures of the source's kind: grey (normal) and blue (selected).
  std::wstring imageName() const;
  std::wstring selectedImageName() const;

 private:
  kav::SourceType_t mType;
  mutable std::mutex mNameLock;
  std::wstring mName;  // guarded by mNameLock
  std::unique_ptr<gdb::Database_t> mDatabase;
  std::unique_ptr<TrackIdToFilePath_t> mTrackIdToFilePath;
  bool mIsReading = false;
  glo::Optional_t<win::UniqueDeviceId_t> mUniqueDeviceId;
  int64_t mBestFitTrackIndex = kNoBestFitTrack;
};

// One row of the logs list: the track's name and its key in the source's database.
class GpsLog {
 public:
  std::wstring name() const;
  void setName(const std::wstring& name);
  gdb::TrackId_t trackId() const { return mTrackId; }
  void setTrackId(const gdb::TrackId_t& trackId) { mTrackId = trackId; }

 private:
  mutable std::mutex mNameLock;
  std::wstring mName;  // guarded by mNameLock
  gdb::TrackId_t mTrackId;
};
