// One connected Kavo camera volume: its description (model, unit id, software version and the
// folders of its movies, FIT files and GPS logs), the movie and FIT files on it now, the GPS
// log that belongs to a movie, and the check for newer camera software.
//
// The description is read once, when the object is made; its values never change after.
// The GPS logs are read once per object, on first need, and kept. Folders named by the
// camera's description must lie inside the volume: a folder given as an absolute path, with
// a ".." component or through a link that leads outside the volume is refused (logged, the
// folder stays absent), and no listed file lies outside the volume.
//
// Paths are UTF-8; texts read from the description are wide.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ak {
class Alert_t;
}
namespace gdb {
class Database_t;
class Track_t;
}  // namespace gdb
namespace thr {
class CancelRequested_t;
}

class Device {
 public:
  // Reads the description "Talvex/TalvexDevice.xml" of the volume at the path. Without one,
  // the object has only its path and the volume's name.
  explicit Device(std::string volumePath);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  const std::string& devicePath() const { return mDevicePath; }
  // The model description, else the volume's name.
  const std::wstring& deviceName() const { return mDeviceName; }
  // The folders relative to the volume root, and the extensions without the dot.
  const std::optional<std::wstring>& gpxFilesPath() const { return mGpxFilesPath; }
  const std::optional<std::wstring>& movieFilesPath() const { return mMovieFilesPath; }
  const std::optional<std::wstring>& movieFileExt() const { return mMovieFileExt; }
  const std::optional<std::wstring>& fitFilesPath() const { return mFitFilesPath; }
  const std::optional<std::wstring>& fitFileExt() const { return mFitFileExt; }
  // The unit identifier, a decimal number in text.
  const std::optional<std::wstring>& deviceId() const { return mDeviceId; }
  const std::optional<std::wstring>& devicePartNumber() const { return mDevicePartNumber; }
  // The installed software version in hundredths (360 is version 3.60).
  const std::optional<std::wstring>& deviceSoftwareVersion() const { return mDeviceSoftwareVersion; }
  // Set once a software check has had an answer from the update service.
  bool hasCheckedForFirmwareUpdate() const { return mHasCheckedForFirmwareUpdate.load(); }

  // The movie files and the FIT files on the volume now, in the folder walk's order
  // (subfolders included, hidden files and folders skipped; extension compared ignoring
  // case).
  std::vector<std::string> movieFiles() const;
  std::vector<std::string> fitFiles() const;

  // Reads every GPX log of the volume's log folder, unless logs were read before. Holds the
  // object's lock throughout, so two threads asking at once read the logs once. The cancel
  // test (none: never cancel) is asked before each entry of the folder and between tracks;
  // a cancel keeps the logs read so far, and a later call then reads nothing more.
  void receiveDatabaseIfNeeded(const thr::CancelRequested_t* cancel);

  // The GPX log whose track links the movie (the latest-starting such track wins; equal
  // starts keep the file whose path sorts first); none when no track links it, when the
  // camera has no movie folder, or when the cancel test answers yes.
  std::optional<std::string> gpxFileForMovieFile(const std::string& moviePath, const thr::CancelRequested_t* cancel);

  // Asks the update service whether newer camera software exists and, when it does, offers
  // it to the user in a sheet on the main thread. Runs on a background thread and blocks it
  // for the network call. Errors are logged; the check is then tried again next time.
  void checkForFirmwareUpdates();

  // Shows the offer sheet: the alert and the handler that gets the button's code. The
  // built-in one begins the alert as a sheet on the main window; tests put theirs in place
  // (nullptr puts the built-in one back). Called on the main thread.
  using SheetPresenter_t = std::function<void(const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> handler)>;
  static void setSheetPresenter(SheetPresenter_t presenter);

 private:
  struct Candidate_t;

  void ReadDescription();
  // The absolute path of a folder of the description, or none when it is absent or leads
  // outside the volume (then logged).
  std::optional<std::string> FolderOnVolume(const std::optional<std::wstring>& folder) const;
  std::vector<std::string> FilesWithExtension(const std::optional<std::wstring>& folder,
                                              const std::optional<std::wstring>& extension) const;
  void RebuildCandidates();
  void ShowOffer();

  const std::string mDevicePath;
  std::wstring mDeviceName;
  std::optional<std::wstring> mGpxFilesPath;
  std::optional<std::wstring> mMovieFilesPath;
  std::optional<std::wstring> mMovieFileExt;
  std::optional<std::wstring> mFitFilesPath;
  std::optional<std::wstring> mFitFileExt;
  std::optional<std::wstring> mDeviceId;
  std::optional<std::wstring> mDevicePartNumber;
  std::optional<std::wstring> mDeviceSoftwareVersion;
  std::atomic<bool> mHasCheckedForFirmwareUpdate{false};

  // The object's lock: reading the logs, and every look at them.
  mutable std::recursive_mutex mLock;
  // GPX file path on the volume -> the tracks read from it. Guarded by mLock.
  std::map<std::wstring, std::unique_ptr<gdb::Database_t>> mDatabases;
  // Every track of mDatabases in map and track order, with the path it links, prepared once
  // after a read so that finding a movie's log walks plain texts. Guarded by mLock.
  std::vector<Candidate_t> mCandidates;
};
