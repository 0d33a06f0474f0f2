// The record of one imported camera movie: a clip folder "<UUID>.localized" in the clip-record
// folder holding the record file "movie.plist", the thumbnail "thumb.png" and the GPS log
// linked to the clip. The record knows where the movie is, its name, creation date,
// duration, frame rates and rotation, the logs that belong to it and the offset that lines
// the log up with the movie; it reads the log into a track on demand and maps movie time to
// trackpoints and back.
//
// Names read from a record file never leave their folders: the log names must be plain
// names in the clip folder, the FIT file must lie inside the FIT folder, and logs and
// thumbnails that are symbolic links are not read.
//
// Records live on the main thread; the import makes and saves them on a background queue
// and then hands them over. The thumbnail is made under a lock on the record, the other
// object properties are read and written whole under a lock of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "AV_Time.h"
#include "FND_PropertyList.h"
#include "PROJECT_MovieInfo.h"

namespace av {
class Asset_t;
}

class RawMovieInfo : public MovieInfo, public std::enable_shared_from_this<RawMovieInfo> {
 public:
  // The format version that saving writes.
  static constexpr int64_t cRawMovieAppVersion = 2400;

  // An empty record, both rotation flags off.
  RawMovieInfo();
  ~RawMovieInfo() override;
  RawMovieInfo(const RawMovieInfo&) = delete;
  RawMovieInfo& operator=(const RawMovieInfo&) = delete;

  // A new record for the movie file with a new clip folder name; nothing is written. Null
  // for an empty path. Opens the movie once to read its frame rate.
  static std::shared_ptr<RawMovieInfo> initWithMovieFile(const std::wstring& moviePath);
  // The record stored in the file; null when it is no property list with a dictionary at
  // the top, or has no non-empty "Name".
  static std::shared_ptr<RawMovieInfo> initWithInfoFile(const std::wstring& infoPath);
  // The same from bytes (the record file's path given for the clip folder).
  static std::shared_ptr<RawMovieInfo> initWithInfoBytes(const std::string& bytes, const std::wstring& infoPath);
  // The same from the record file's dictionary, already read.
  static std::shared_ptr<RawMovieInfo> initWithInfoDictionary(const fnd::PlistDictionary_t& dictionary,
                                                              const std::wstring& infoPath);

  // Writes the record file (atomically) and the folder's shown name. Failures are logged.
  // True when the record file was written.
  bool serialize();
  // The record file's dictionary as saving builds it.
  fnd::PlistDictionary_t serializableDictionary();
  // The clip described for the diagnostic logs.
  fnd::PlistDictionary_t rawMovieAsDictionary();

  // ---- Background work with the result on the main run loop ----
  // initWithMovieFile on the task pool (it opens the movie).
  static void initWithMovieFileAsync(const std::wstring& moviePath,
                                     std::function<void(std::shared_ptr<RawMovieInfo>)> done);
  // thumbnail on the task pool (it may decode a frame and write "thumb.png").
  void thumbnailAsync(std::function<void(std::shared_ptr<const cg::Image_t>)> done);

  // ---- Identity ----
  // The fingerprint: MD5 of "<movie size> <creation date as YYYY-MM-DD HH:MM:SS +0000>";
  // nothing while there is no creation date.
  std::optional<std::wstring> hash();
  // Name, record file, movie folder and clip folder name all equal.
  bool isEqual(const RawMovieInfo* other) const;

  // ---- MovieInfo ----
  std::wstring name() const override;
  void setName(const std::wstring& name) override;
  // A newly opened movie, or null.
  virtual std::shared_ptr<av::Asset_t> movie();
  const gdb::Track_t* track() override;
  const gdb::Track_t* backgroundTrack() override { return track(); }
  std::wstring infoPath() const override;
  std::shared_ptr<const cg::Image_t> thumbnail() override;
  std::optional<double> movieCreationDate() override;
  av::Time_t movieTimeFromTrackpointIndex(uint64_t index) override;
  av::Time_t movieTimeFromTrackpointIndex(uint64_t index, uint64_t nextIndex, float percentage) override;
  void trackpointsFromMovieTime(av::Time_t time, gdb::Track_t::const_iterator& previous,
                                gdb::Track_t::const_iterator& next, float& percentage) override;
  av::Time_t scaledTimeForOriginalMovieTime(av::Time_t time) override { return time; }

  // ---- The movie ----
  std::wstring moviePath() const;
  bool isInLibrary() const;
  av::Time_t movieDuration();
  // Playback frame rate over recorded frame rate (1 when the latter is 0): movie seconds
  // times this are track seconds.
  double recordedRate() const;
  double playbackFrameRate() const { return mPlaybackFrameRate; }
  double recordedFrameRate() const { return mRecordedFrameRate; }
  // Draws the frame at a tenth of the movie 200 high into the file and caches it.
  void createThumbnail(const std::wstring& path);

  // ---- Logs ----
  std::wstring gpsFileUrl() const;
  // Links a log (or none): drops the track and the offset, unlinks the FIT file and asks
  // the FIT match sheet for a matching one.
  void setGpsFileUrl(const std::wstring& path);
  std::wstring defaultGpxFileUrl() const;
  std::wstring defaultFitFileUrl() const;
  std::wstring defaultKavoGpxFileUrl() const;
  const gdb::Track_t* fitTrack();
  // The track time at movie time zero, derived from the track and the movie's date.
  std::optional<double> autoTrackOffset(const gdb::Track_t* track);

  // ---- Plain properties ----
  std::wstring uniqueId() const;
  void setUniqueId(const std::wstring& id);
  void setInfoPath(const std::wstring& path);
  std::wstring movieBasePath() const;
  void setMovieBasePath(const std::wstring& path);
  std::wstring movieFileName() const;
  void setMovieFileName(const std::wstring& name);
  std::wstring originalMovieFileName() const;
  void setOriginalMovieFileName(const std::wstring& name);
  std::wstring kavoGpxFileUrl() const;
  void setKavoGpxFileUrl(const std::wstring& path);
  std::wstring kavoFitFileUrl() const;
  void setKavoFitFileUrl(const std::wstring& path);
  std::optional<double> trackTimeOffset() const;
  void setTrackTimeOffset(std::optional<double> offset);
  av::Time_t badFramesDuration() const;
  void setBadFramesDuration(const av::Time_t& duration);
  bool isNew() const { return mIsNew; }
  void setIsNew(bool isNew) { mIsNew = isNew; }
  bool checkForBadFrame() const { return mCheckForBadFrame; }
  void setCheckForBadFrame(bool check) { mCheckForBadFrame = check; }
  bool movieExists() const { return mMovieExists; }
  void setMovieExists(bool exists) { mMovieExists = exists; }
  int64_t rawMovieAppVersion() const { return mRawMovieAppVersion; }
  void setRawMovieAppVersion(int64_t version) { mRawMovieAppVersion = version; }

  // ---- Rotation: each setter call drops what depends on it and records an undo step ----
  bool movieRotated() const { return mMovieRotated; }
  // Drops the thumbnail and its file.
  void setMovieRotated(bool rotated);
  bool trackRotated() const { return mTrackRotated; }
  // Tells the observers of the track's turning.
  void setTrackRotated(bool rotated);
  // Observers of setTrackRotated (the clips of the record); the id removes one.
  uint64_t addTrackRotatedObserver(std::function<void()> observer);
  void removeTrackRotatedObserver(uint64_t id);

 private:
  bool readDictionary(const fnd::PlistDictionary_t& dictionary);
  std::wstring clipFolder() const;
  std::unique_ptr<gdb::Track_t> readLog(const std::wstring& path, bool asFit) const;
  void reportRotation(const char* undoKey, const char* redoKey);
  double movieDurationSeconds();
  // The record's time offset or 0; nothing when the track's first point carries no time.
  bool trackZero(glo::Time_t& t0);

  mutable std::mutex mPropertyLock;
  std::wstring mName;
  std::wstring mUniqueId;
  std::wstring mInfoPath;
  std::wstring mGpsFileUrl;
  std::wstring mKavoGpxFileUrl;
  std::wstring mKavoFitFileUrl;
  std::wstring mMovieBasePath;
  std::wstring mMovieFileName;
  std::wstring mOriginalMovieFileName;
  std::optional<double> mTrackTimeOffset;
  // The offset is the integer 0 given when none could be derived (saved as an integer).
  bool mTrackTimeOffsetIsInteger = false;
  std::optional<double> mMovieCreationDate;
  std::optional<std::wstring> mHash;
  av::Time_t mMovieDuration = av::gcTimeZero;
  av::Time_t mBadFramesDuration = av::gcTimeZero;

  std::unique_ptr<gdb::Track_t> mTrack;
  std::unique_ptr<gdb::Track_t> mFitTrack;

  std::recursive_mutex mThumbnailLock;
  std::shared_ptr<const cg::Image_t> mThumbnail;

  bool mIsNew = false;
  bool mCheckForBadFrame = false;
  double mRecordedFrameRate = 0;
  double mPlaybackFrameRate = 0;
  bool mMovieExists = false;
  int64_t mRawMovieAppVersion = 0;
  bool mMovieRotated = false;
  bool mTrackRotated = false;
  bool mToldUntimedTrack = false;

  std::map<uint64_t, std::function<void()>> mTrackRotatedObservers;
  uint64_t mNextObserverId = 1;
};

// The standard text of a date: "YYYY-MM-DD HH:MM:SS +0000" in UTC, seconds cut.
std::wstring DateDescription(double secondsSince1970);
