// The application data store: the program's one collection database with the geodata
// database it owns, kept in the version folder "Database/<major>.<minor>/" of the
// workspace as "AllData.gdb" and "FolderData.gfi" with their ".bak" copies.
//
// Loading picks the data of the running version, else migrates the newest older data set
// (or the unversioned files of early releases), and reads a backup in place of a main file
// that cannot be read. Saving never leaves half a file: both files are written complete
// as temporaries, a marker in the version folder names the pending replacements, and the
// replacements (the loaded main files becoming the backups, each temporary renamed over
// its main file) finish at the next load when a process dies in the middle. A main file
// that could not be read is moved aside into "Database/Rejected/" before anything
// replaces it, and accepting the backups moves data aside instead of deleting it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "BASE_System.h"
#include "GFI_Database.h"
#include "GLO_Optional.h"

namespace fnd {
class RunLoopTimer_t;
}

namespace win {
class Mutex_t;
}

namespace gfi {

class AppDatabase_t : public Database_t {
 public:
  // Loads the user's data (a fresh start recovers the JNX files), makes sure Unlisted Data
  // exists and joins the application-wide undo history with empty journals.
  AppDatabase_t();
  AppDatabase_t(AppDatabase_t const& other);
  ~AppDatabase_t() override;

  void LoadData();
  // Re-imports the JNX files of the workspace's JNX folder that no overlay records, into a
  // new list.
  void RecoverJnxData();
  // Each writes and replaces its one file as one step.
  void SaveDatabase();
  void SaveListData();
  // Both files, replaced together, when the collection changed; throws on failure with the
  // changed flag still set.
  void SaveData();
  // Both files whatever the changed flag says; a failure is logged and keeps the flag set.
  void AutoSaveData();
  glo::Optional_t<std::wstring> GetErrorString() const { return mErrorString; }
  bool IsValid() const { return mNoDataFound || (mGfiLoaded && mGdbLoaded); }
  // Accepts what the last load read in place of unreadable main files.
  void LoadBackup();
  void Clear() override;
  void CleanupTrackSegmentFiles();
  void CleanupGeocacheLogFiles();
  void CleanupGeotaggedPhotos();
  // Deletes every file directly in the folder whose name is not among the names; links are
  // removed themselves, never followed, and sub-folders are not entered.
  static void CleanUpUnusedDataFiles(std::set<std::wstring> const& names, std::wstring const& folder);

  // Schedules the autosave when the completed transaction changed the collection.
  void transaction_complete(gdb::TableChanges_t const& changes) override;

  // How long after the last completed change the autosave runs (a few seconds).
  static void AutoSaveDelay(std::chrono::milliseconds delay);

 private:
  // Both files replaced as one step; `rotate` is consulted per file.
  void SaveFiles(bool geodata, bool collection);
  // Moves a main file that the last load could not read into the Rejected folder.
  void SetAsideRejectedFiles();
  void ScheduleAutoSave();

  bool mGdbLoaded = false;
  bool mGfiLoaded = false;
  bool mGdbBackupLoaded = false;
  bool mGfiBackupLoaded = false;
  bool mNoDataFound = false;
  glo::Optional_t<std::wstring> mErrorString;
  // A main file existed at the last load but could not be read; it is kept aside before
  // the first save replaces it.
  bool mGdbRejected = false;
  bool mGfiRejected = false;
  std::shared_ptr<fnd::RunLoopTimer_t> mAutoSaveTimer;
};

// The process-wide store, constructed (and so loaded) on the first call.
AppDatabase_t& AppDatabase();
// Whether the store has been constructed, for the quit, which saves only a loaded store.
bool AppDatabaseLoaded();
// The recursive mutex that loading, saving and the handling of backups hold.
win::Mutex_t& DatabaseFileMutex();

std::wstring GdbFilePath();
std::wstring GfiFilePath();
std::wstring GdbFileRelativePath();
std::wstring GfiFileRelativePath();
// The version folder of the running program, ending in "/".
std::wstring CurrentVersionPath();
// The version of the data set migrated from: the newest older version folder, else 2.0
// when unversioned files exist; worked out once.
glo::Optional_t<base::system::Version_t> const& LegacyDataVersion();
// Deletes the older data sets but the newest one.
void PerformBackupCleanup();

namespace store_detail {
// A function called at the named stages of a save ("written": both temporaries complete;
// "marked": the marker written; "between": one file replaced, the other not yet;
// "replaced": both replaced, marker not yet removed) and of other long steps
// ("migrating": half the files copied; "rejecting": data being moved aside). Tests end
// the process there.
void SetStageHook(std::function<void(char const* stage)> hook);
void Stage(char const* stage);
}  // namespace store_detail

}  // namespace gfi
