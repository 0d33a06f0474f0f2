#include "GFI_AppDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <locale>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "DOC_Info.h"
#include "FND_RunLoop.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_GeocacheData.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_KeptSegmentFiles.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RecordFile.h"
#include "GDB_SideFileFolders.h"
#include "GDB_Track.h"
#include "GDB_TrackSegmentsFile.h"
#include "GDB_Waypoint.h"
#include "GFI_CollectionFile.h"
#include "GFI_Identifiers.h"
#include "GFI_Question.h"
#include "JNL_Superjournal.h"
#include "JNX_Import.h"
#include "WIN_DebugServer.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Lock.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"
#include "WIN_Workspace.h"

namespace gfi {

namespace gfi_app_database {

namespace fs = std::filesystem;
using base::system::Version_t;

std::wstring const scAllDataBakName = L"AllData.gdb.bak";
std::wstring const scListDataBakName = L"FolderData.gfi.bak";
std::wstring const cDbReadVersionKey = L"LastDbReadVersion";
// A save in progress: the temporaries and the marker naming the pending replacements.
std::wstring const scGdbSavingName = L"AllData.gdb.saving";
std::wstring const scGfiSavingName = L"FolderData.gfi.saving";
std::wstring const scPendingName = L"SavePending";
// Folders directly under "Database/" without a "." in their names, so they are never
// taken for version folders: a migration being copied, and data moved aside.
std::wstring const scMigratingName = L"Migrating";
std::wstring const scRejectedName = L"Rejected";

std::mutex gHookLock;
std::function<void(char const*)> gStageHook;
std::chrono::milliseconds gAutoSaveDelay{5000};

fs::path Sys(std::wstring const& path) { return fs::path(base::string::ToUtf8(path)); }
std::string Narrow(std::wstring const& path) { return base::string::ToUtf8(path); }

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gfi", key, __FILE__, __LINE__); }
std::wstring AppName() { return base::system::AppMetaData().ProductName(); }

Version_t RunningVersion() { return base::system::AppMetaData().Version(); }

// The workspace, ending in "/": taken on first need and kept (taken again while empty).
std::wstring AppDataPath() {
  static std::mutex lock;
  static std::wstring kept;
  std::lock_guard<std::mutex> guard(lock);
  if (kept.empty()) {
    kept = win::AppWorkspace();
    if (!kept.empty() && kept.back() != L'/') kept += L'/';
  }
  return kept;
}

std::wstring VersionRelativePath(Version_t const& v) {
  return L"Database/" + std::to_wstring(v.Major()) + L"." + std::to_wstring(v.Minor()) + L"/";
}
std::wstring VersionPath(Version_t const& v) { return AppDataPath() + VersionRelativePath(v); }
std::wstring DatabaseFolder() { return AppDataPath() + L"Database/"; }
std::wstring BackupGdbFilePath() { return CurrentVersionPath() + scAllDataBakName; }
std::wstring BackupGfiFilePath() { return CurrentVersionPath() + scListDataBakName; }
std::wstring const& PreVersioningGdbPath() {
  static std::wstring const path = AppDataPath() + gcAllDataName;
  return path;
}
std::wstring const& PreVersioningGfiPath() {
  static std::wstring const path = AppDataPath() + gcFolderDataName;
  return path;
}
bool Exists(std::wstring const& path) {
  std::error_code ignored;
  return fs::exists(Sys(path), ignored);
}
bool PreVersioningDataExists() { return Exists(PreVersioningGdbPath()) || Exists(PreVersioningGfiPath()); }

// Wide stream extraction into an unsigned 16-bit number: leading white space skipped,
// digits up to the first character that cannot continue the number. The classic locale,
// so that a user's thousands separator (a full stop in German) does not fail "4.2.old".
bool ExtractNumber(std::wstring const& text, std::uint16_t& value) {
  std::wistringstream in(text);
  in.imbue(std::locale::classic());
  unsigned long number = 0;
  in >> number;
  if (in.fail() || number > 0xFFFF) return false;
  value = static_cast<std::uint16_t>(number);
  return true;
}

std::set<Version_t> GetLegacyDataVersions() {
  std::set<Version_t> versions;
  Version_t const running = RunningVersion();
  Version_t const limit(running.Major(), running.Minor(), 0, 0);
  std::error_code error;
  for (auto const& entry : fs::directory_iterator(Sys(DatabaseFolder()), error)) {
    std::error_code ignored;
    if (!entry.is_directory(ignored)) continue;
    std::wstring const name = base::string::FromUtf8(entry.path().filename().string());
    std::size_t const dot = name.find(L'.');
    if (dot == std::wstring::npos) continue;
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    if (!ExtractNumber(name.substr(0, dot), major) || !ExtractNumber(name.substr(dot + 1), minor)) continue;
    Version_t const version(major, minor, 0, 0);
    if (version < limit) versions.insert(version);
  }
  return versions;
}

glo::Optional_t<Version_t> GetLastDataVersion() {
  std::set<Version_t> const versions = GetLegacyDataVersions();
  if (versions.empty()) return {};
  return *versions.rbegin();
}

// ---- Files that are replaced in one step -------------------------------------------------

void SyncFolder(std::wstring const& folder) {
  int const fd = ::open(Narrow(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes the bytes to the path (replacing it) and flushes them to disk.
void WriteSynced(std::wstring const& path, std::vector<unsigned char> const& bytes) {
  std::string const narrow = Narrow(path);
  int const fd = ::open(narrow.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) throw base::file::Exception_t(__FILE__, __LINE__, L"cannot create the file", path);
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t const n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(narrow.c_str());
    throw base::file::Exception_t(__FILE__, __LINE__, L"cannot write the file", path);
  }
}

void Rename(std::wstring const& from, std::wstring const& to) {
  if (::rename(Narrow(from).c_str(), Narrow(to).c_str()) != 0) {
    throw base::file::Exception_t(__FILE__, __LINE__, L"cannot rename the file to " + to, from);
  }
}

// Makes `target` a copy of `source` in one step: a link (or, where links cannot be made,
// a flushed copy) beside the target, renamed over it.
void ReplaceWithCopy(std::wstring const& source, std::wstring const& target) {
  std::wstring const temporary = target + L".saving";
  std::string const narrowTemporary = Narrow(temporary);
  ::unlink(narrowTemporary.c_str());
  if (::link(Narrow(source).c_str(), narrowTemporary.c_str()) != 0) {
    std::ifstream in(Sys(source), std::ios::binary);
    if (!in) throw base::file::Exception_t(__FILE__, __LINE__, L"cannot read the file", source);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteSynced(temporary, bytes);
  }
  Rename(temporary, target);
}

// A thread joined when it goes out of scope, also when an error leaves the scope.
struct JoinedThread_t {
  explicit JoinedThread_t(std::thread started) : thread(std::move(started)) {}
  JoinedThread_t(JoinedThread_t const&) = delete;
  JoinedThread_t& operator=(JoinedThread_t const&) = delete;
  ~JoinedThread_t() {
    if (thread.joinable()) thread.join();
  }
  std::thread thread;
};

// The marker of a save: one line per file, "<temporary> <main> <backup> <rotate>", names
// relative to the version folder.
struct Pending_t {
  std::wstring temporary;
  std::wstring main;
  std::wstring backup;
  bool rotate = false;
};

bool KnownPending(Pending_t const& p) {
  return (p.temporary == scGdbSavingName && p.main == gcAllDataName && p.backup == scAllDataBakName) ||
         (p.temporary == scGfiSavingName && p.main == gcFolderDataName && p.backup == scListDataBakName);
}

// The marker is written in two steps: its text to a temporary of its own, flushed (which
// may happen while the files it names are still being written: under that name it is not
// a marker), then, once the files it names are on disk, renamed to the marker's name and
// made durable by a folder flush before any replacement is made.
void WriteMarkerTemporary(std::wstring const& folder, std::vector<Pending_t> const& pending) {
  std::string text;
  for (auto const& p : pending) {
    text += Narrow(p.temporary) + " " + Narrow(p.main) + " " + Narrow(p.backup) + " " + (p.rotate ? "1" : "0") + "\n";
  }
  WriteSynced(folder + scPendingName + L".saving", std::vector<unsigned char>(text.begin(), text.end()));
}

void CommitMarker(std::wstring const& folder) {
  Rename(folder + scPendingName + L".saving", folder + scPendingName);
  SyncFolder(folder);
}

// Finishes one replacement: the loaded main file becomes the backup, the temporary the
// main file. Done again after a crash, it does nothing twice: a temporary that is gone
// was renamed already.
void Replace(std::wstring const& folder, Pending_t const& p) {
  if (!Exists(folder + p.temporary)) return;
  if (p.rotate && Exists(folder + p.main)) ReplaceWithCopy(folder + p.main, folder + p.backup);
  Rename(folder + p.temporary, folder + p.main);
}

// At load: a marker finishes the save it names; temporaries without one are dropped.
void FinishPendingSave(std::wstring const& folder) {
  std::wstring const marker = folder + scPendingName;
  if (Exists(marker)) {
    std::ifstream in(Sys(marker));
    std::vector<Pending_t> pending;
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string temporary, main, backup;
      int rotate = 0;
      if (!(fields >> temporary >> main >> backup >> rotate)) continue;
      Pending_t p{base::string::FromUtf8(temporary), base::string::FromUtf8(main), base::string::FromUtf8(backup),
                  rotate != 0};
      if (KnownPending(p)) pending.push_back(p);
    }
    for (auto const& p : pending) Replace(folder, p);
    SyncFolder(folder);
    win::Log(L"Finished a save that was interrupted.\n");
  }
  for (auto const& name : {scGdbSavingName, scGfiSavingName, scPendingName + L".saving", scAllDataBakName + L".saving",
                           scListDataBakName + L".saving"}) {
    ::unlink(Narrow(folder + name).c_str());
  }
  ::unlink(Narrow(marker).c_str());
  SyncFolder(folder);
}

// A new folder "Database/Rejected/<major>.<minor>-<UTC time>/" for data moved aside.
std::wstring NewRejectedFolder() {
  std::time_t const now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  Version_t const v = RunningVersion();
  std::wstring const base = DatabaseFolder() + scRejectedName + L"/" + std::to_wstring(v.Major()) + L"." +
                            std::to_wstring(v.Minor()) + L"-" + base::string::FromUtf8(stamp);
  std::wstring folder = base;
  for (int n = 2; Exists(folder); ++n) folder = base + L"-" + std::to_wstring(n);
  std::error_code error;
  fs::create_directories(Sys(folder), error);
  if (error) throw base::file::Exception_t(__FILE__, __LINE__, L"cannot make the folder", folder);
  return folder + L"/";
}

// Moves the file into the folder by one rename.
void MoveAside(std::wstring const& path, std::wstring const& folder) {
  std::size_t const slash = path.rfind(L'/');
  std::wstring const name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  Rename(path, folder + name);
  win::DebugServer().PrintStr((L"Moved aside: " + path + L" to " + folder + L"\n").c_str());
}

// ---- Reading the two files ------------------------------------------------------------------

std::vector<unsigned char> ReadAll(std::wstring const& path) {
  bin::ifstream file(path);
  if (!file.good()) throw base::file::Exception_t(__FILE__, __LINE__, L"cannot open the file", path);
  std::vector<unsigned char> bytes(file.size());
  if (!bytes.empty()) file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  if (!file.good()) throw base::file::Exception_t(__FILE__, __LINE__, L"cannot read the file", path);
  return bytes;
}

doc::Info_t EmptyInfo() {
  return doc::Info_t(0, doc::ApplicationDataVersion_t(), doc::AppBuildInfo_t(), glo::Optional_t<doc::AppName_t>(),
                     doc::Version_t(doc::Info_t::mcHeaderVersion));
}

// Reads a geodata record file; gives its data version.
unsigned short ReadGeodata(gdb::Database_t& database, std::wstring const& path, bool stale) {
  bin::stringstream stream(ReadAll(path));
  doc::Info_t info = EmptyInfo();
  stream >> info;
  if (!stream.good() || info.DocumentType() != gdb::DatabaseInfo().DocumentType()) {
    throw glo::Exception_t(__FILE__, __LINE__, std::wstring(L"Invalid magic cookie for GDB file."));
  }
  unsigned short const version = info.DataVersion().Version().Value();
  unsigned short const supported = gdb::DatabaseInfo().DataVersion().Version().Value();
  if (version > supported) {
    throw doc::InvalidVersionException_t(__FILE__, __LINE__, version, supported, L"Unsupported GDB file version");
  }
  std::size_t const slash = path.rfind(L'/');
  doc::Input_t in(stream, info, stale, path.substr(0, slash + 1));
  database.read(in);
  return version;
}

void ReadCollectionFile(Database_t& database, std::wstring const& path, bool stale) {
  bin::stringstream stream(ReadAll(path));
  doc::Info_t info = EmptyInfo();
  stream >> info;
  if (!stream.good() || info.DocumentType() != gcGfiDocumentType) {
    throw glo::Exception_t(__FILE__, __LINE__, std::wstring(L"Invalid magic cookie for GFI file."));
  }
  unsigned short const version = info.DataVersion().Version().Value();
  unsigned short const supported = ListInfo().DataVersion().Version().Value();
  if (version > supported) {
    throw doc::InvalidVersionException_t(__FILE__, __LINE__, version, supported, L"Unsupported GFI file version");
  }
  std::size_t const slash = path.rfind(L'/');
  doc::Input_t in(stream, info, stale, path.substr(0, slash + 1));
  database.ReadListTablesFromStream(in);
}

std::wstring FileName(std::wstring const& path) {
  std::size_t const slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void SetLastSaveVersionNumber() {
  win::RegValue_t<std::wstring>(win::SettingsKey(), cDbReadVersionKey)
      .Set(base::system::AppMetaData().FormattedVersion());
}

}  // namespace gfi_app_database

// ---- Paths ------------------------------------------------------------------------------------

std::wstring CurrentVersionPath() {
  using namespace gfi_app_database;
  return VersionPath(RunningVersion());
}
std::wstring GdbFilePath() { return CurrentVersionPath() + gcAllDataName; }
std::wstring GfiFilePath() { return CurrentVersionPath() + gcFolderDataName; }
std::wstring GdbFileRelativePath() {
  return gfi_app_database::VersionRelativePath(gfi_app_database::RunningVersion()) + gcAllDataName;
}
std::wstring GfiFileRelativePath() {
  return gfi_app_database::VersionRelativePath(gfi_app_database::RunningVersion()) + gcFolderDataName;
}

glo::Optional_t<base::system::Version_t> const& LegacyDataVersion() {
  static glo::Optional_t<base::system::Version_t> const version = [] {
    using namespace gfi_app_database;
    glo::Optional_t<Version_t> last = GetLastDataVersion();
    if (!last.IsKnown() && PreVersioningDataExists()) last = Version_t(2, 0, 0, 0);
    return last;
  }();
  return version;
}

win::Mutex_t& DatabaseFileMutex() {
  static win::Mutex_t mutex;
  return mutex;
}

namespace gfi_app_database {
std::atomic<bool> gLoaded{false};
}  // namespace gfi_app_database

AppDatabase_t& AppDatabase() {
  static AppDatabase_t store;
  gfi_app_database::gLoaded.store(true);
  return store;
}

bool AppDatabaseLoaded() { return gfi_app_database::gLoaded.load(); }

namespace store_detail {
void SetStageHook(std::function<void(char const* stage)> hook) {
  std::lock_guard<std::mutex> guard(gfi_app_database::gHookLock);
  gfi_app_database::gStageHook = std::move(hook);
}
void Stage(char const* stage) {
  std::function<void(char const*)> hook;
  {
    std::lock_guard<std::mutex> guard(gfi_app_database::gHookLock);
    hook = gfi_app_database::gStageHook;
  }
  if (hook) hook(stage);
}
}  // namespace store_detail

// ---- Construction -------------------------------------------------------------------------------

AppDatabase_t::AppDatabase_t() {
  LoadData();
  if (mNoDataFound) RecoverJnxData();
  GetUnlistedDataList();
  journal::Superjournal().AddDb(this);
  RegisteredInSuperjournal(true);
  // The load's problems are told once; the first save then keeps what was read.
  if (mErrorString.IsKnown()) Tell(mErrorString.Value());
}

AppDatabase_t::AppDatabase_t(AppDatabase_t const& other)
    : Database_t(other),
      mGdbLoaded(other.mGdbLoaded),
      mGfiLoaded(other.mGfiLoaded),
      mGdbBackupLoaded(other.mGdbBackupLoaded),
      mGfiBackupLoaded(other.mGfiBackupLoaded),
      mNoDataFound(other.mNoDataFound),
      mErrorString(other.mErrorString) {}

AppDatabase_t::~AppDatabase_t() {
  if (mAutoSaveTimer) mAutoSaveTimer->Invalidate();
}

void AppDatabase_t::Clear() {
  mGdbLoaded = mGfiLoaded = mGdbBackupLoaded = mGfiBackupLoaded = mNoDataFound = false;
  mGdbRejected = mGfiRejected = false;
  mErrorString.MakeUnknown();
  Database_t::Clear();
}

// ---- Loading ------------------------------------------------------------------------------------

void AppDatabase_t::LoadData() {
  using namespace gfi_app_database;
  win::SmartMutex_t lock(DatabaseFileMutex());
  Clear();
  std::wstring const version = CurrentVersionPath();
  std::wstring const workspace = AppDataPath();
  bool stale = true;
  // A migration cut off by a crash leaves its temporary folder, never a version folder.
  std::wstring const migrating = DatabaseFolder() + scMigratingName;
  if (Exists(migrating)) {
    std::error_code ignored;
    fs::remove_all(Sys(migrating), ignored);
  }
  if (Exists(version)) {
    win::ConstRegValue_t<std::wstring> const stored(win::SettingsKey(), cDbReadVersionKey, win::gcRegQuietRead);
    stale = !(stored.IsSet() && stored.Get() == base::system::AppMetaData().FormattedVersion());
    FinishPendingSave(version);
  } else {
    std::error_code ignored;
    fs::create_directories(Sys(version), ignored);
    fs::remove(Sys(version), ignored);
    glo::Optional_t<Version_t> const last = GetLastDataVersion();
    try {
      bool migrated = false;
      // The copy is made complete under a temporary name and renamed to the version
      // folder in one step, so a copy cut off is never taken for the user's data.
      if (last.IsKnown()) {
        std::wstring from = VersionPath(last.Value());
        from.pop_back();
        migrated = win::CopyDir(from, migrating);
        store_detail::Stage("migrating");
      } else if (PreVersioningDataExists()) {
        fs::create_directories(Sys(migrating), ignored);
        bool copied = true;
        if (Exists(PreVersioningGdbPath())) {
          copied = win::CopyFile(PreVersioningGdbPath(), migrating + L"/" + gcAllDataName);
          migrated = copied;
        }
        store_detail::Stage("migrating");
        if (Exists(PreVersioningGfiPath())) {
          bool const second = win::CopyFile(PreVersioningGfiPath(), migrating + L"/" + gcFolderDataName);
          migrated = second;
          copied = copied && second;
        }
        migrated = migrated && copied;
      }
      if (migrated) {
        ::sync();
        std::wstring target = version;
        target.pop_back();
        Rename(migrating, target);
        SyncFolder(DatabaseFolder());
        pro::FixProfileSettingsOnUpgrade(last);
      } else if (Exists(migrating)) {
        win::Log(L"Exception occurred while migrating legacy data. The copy was not complete.\n");
      }
    } catch (glo::Exception_t const& e) {
      win::Log(L"Exception occurred while migrating legacy data. " + e.Message() + L"\n");
    } catch (base::file::Exception_t const& e) {
      win::Log(L"Exception occurred while migrating legacy data. " + e.Message() + L"\n");
    }
    if (Exists(migrating)) fs::remove_all(Sys(migrating), ignored);
    IsDirty(true);
    stale = true;
  }

  gdb::Database_t& geodata = GeoDatabase();
  std::wstring const loading =
      win::ResourceString(L"gfi", L"IDS_GFI_PT2_LOADING", __FILE__, __LINE__, AppName());
  std::wstring partA;
  std::wstring partB = loading;
  std::wstring text;
  std::wstring const main = GdbFilePath();
  std::wstring const backup = BackupGdbFilePath();
  bool const mainExists = Exists(main);
  bool const backupExists = Exists(backup);
  if (mainExists) {
    try {
      unsigned short const read = ReadGeodata(geodata, main, stale);
      if (read <= 178) {
        CleanupTrackSegmentFiles();
        CleanupGeocacheLogFiles();
        CleanupGeotaggedPhotos();
      }
      mGdbLoaded = true;
      if (read != gdb::gcCurrentDataVersion) IsDirty(true);
    } catch (doc::InvalidVersionException_t const&) {
      partA = Text(L"IDS_GFI_GDB_PT1_BAD_VER");
    } catch (glo::Exception_t const&) {
      partA = Text(L"IDS_GFI_GDB_PT1_CORRUPT");
    } catch (base::except::Exception_t const&) {
      partA = Text(L"IDS_GFI_GDB_PT1_CORRUPT");
    }
  } else {
    partA = Text(L"IDS_GFI_GDB_PT1_NOT_FOUND");
  }
  if (!mGdbLoaded) {
    mGdbRejected = mainExists;
    geodata.fast_clear();
    if (backupExists) {
      try {
        ReadGeodata(geodata, backup, stale);
        mGdbBackupLoaded = true;
      } catch (doc::InvalidVersionException_t const&) {
        geodata.fast_clear();
        partB = Text(L"IDS_GFI_PT2_BAD_VER");
      } catch (glo::Exception_t const&) {
        geodata.fast_clear();
        partB = Text(L"IDS_GFI_PT2_CORRUPT");
      } catch (base::except::Exception_t const&) {
        geodata.fast_clear();
        partB = Text(L"IDS_GFI_PT2_CORRUPT");
      }
    } else {
      partB = Text(L"IDS_GFI_PT2_NOT_FOUND");
    }
    if (mainExists || backupExists) text = partA + partB + L"\n\n";
  }

  // The side files that the file just read names stay while a copy of it is kept: it is
  // the main file until the first save turns it into the backup, or the backup itself.
  // Neither a later save nor a discarded undo record deletes them, so accepting the
  // backup never brings back tracks whose points are gone.
  geodata.KeptSegmentFiles()->Protect(gdb::NamedSideFiles(geodata));

  AttachToGeoDatabase();

  if (mGdbLoaded || mGdbBackupLoaded) {
    std::wstring partA2;
    std::wstring partB2 = loading;
    std::wstring const collection = GfiFilePath();
    std::wstring const collectionBackup = BackupGfiFilePath();
    bool const collectionExists = Exists(collection);
    bool const collectionBackupExists = Exists(collectionBackup);
    if (collectionExists) {
      try {
        ResetListData();
        ReadCollectionFile(*this, collection, stale);
        mGfiLoaded = true;
      } catch (doc::InvalidVersionException_t const&) {
        partA2 = Text(L"IDS_GFI_GFI_PT1_BAD_VER");
      } catch (glo::Exception_t const&) {
        partA2 = Text(L"IDS_GFI_GFI_PT1_CORRUPT");
      } catch (base::except::Exception_t const&) {
        partA2 = Text(L"IDS_GFI_GFI_PT1_CORRUPT");
      }
    } else {
      partA2 = Text(L"IDS_GFI_GFI_PT1_NOT_FOUND");
    }
    if (!mGfiLoaded) {
      mGfiRejected = collectionExists;
      ResetListData();
      if (collectionBackupExists) {
        try {
          ReadCollectionFile(*this, collectionBackup, stale);
          mGfiBackupLoaded = true;
        } catch (doc::InvalidVersionException_t const&) {
          ResetListData();
          partB2 = Text(L"IDS_GFI_PT2_BAD_VER");
        } catch (glo::Exception_t const&) {
          ResetListData();
          partB2 = Text(L"IDS_GFI_PT2_CORRUPT");
        } catch (base::except::Exception_t const&) {
          ResetListData();
          partB2 = Text(L"IDS_GFI_PT2_CORRUPT");
        }
      } else {
        partB2 = Text(L"IDS_GFI_PT2_NOT_FOUND");
      }
      if (collectionExists || collectionBackupExists) text += partA2 + partB2;
    }
  }
  if (!text.empty()) mErrorString = text;
  mNoDataFound = !mainExists && !backupExists;
  if (!FolderExists(gcAllData)) ResetListData();
  // A collection file that was read has its key-list tables rebuilt by the reader already.
  if (!mGfiLoaded && !mGfiBackupLoaded) RebuildKeyListTables();
}

// ---- Side files -------------------------------------------------------------------------------

void AppDatabase_t::CleanUpUnusedDataFiles(std::set<std::wstring> const& names, std::wstring const& folder) {
  using namespace gfi_app_database;
  std::error_code error;
  std::vector<fs::path> doomed;
  for (auto const& entry : fs::directory_iterator(Sys(folder), error)) {
    std::error_code ignored;
    // Sub-folders are not entered; a link is judged as the link itself.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) continue;
    std::wstring const name = base::string::FromUtf8(entry.path().filename().string());
    if (names.count(name) == 0) doomed.push_back(entry.path());
  }
  for (auto const& path : doomed) {
    std::wstring const wide = base::string::FromUtf8(path.string());
    try {
      std::error_code ignored;
      if (!fs::is_symlink(path, ignored)) win::MakeFileWritable(wide);
      if (!fs::remove(path, ignored) || ignored) {
        throw base::file::Exception_t(__FILE__, __LINE__, L"cannot delete the file", wide);
      }
    } catch (base::file::Exception_t const& e) {
      win::Log(e.Message());
    }
  }
}

void AppDatabase_t::CleanupTrackSegmentFiles() {
  std::set<std::wstring> names;
  gdb::Database_t const& geodata = GeoDatabase();
  for (auto it = geodata.trk_begin(); it != geodata.trk_end(); ++it) {
    names.insert(gfi_app_database::FileName((*it).second.SegmentsPath()));
  }
  CleanUpUnusedDataFiles(names, gdb::SegmentsFolder(CurrentVersionPath()));
}

void AppDatabase_t::CleanupGeocacheLogFiles() {
  std::set<std::wstring> names;
  gdb::Database_t const& geodata = GeoDatabase();
  for (auto it = geodata.wpt_begin(); it != geodata.wpt_end(); ++it) {
    auto const& data = (*it).second.GeocacheData();
    if (data.IsKnown()) names.insert(gfi_app_database::FileName(data.Value().LogsPath()));
  }
  CleanUpUnusedDataFiles(names, gdb::LogsFolder(CurrentVersionPath()));
}

void AppDatabase_t::CleanupGeotaggedPhotos() {
  // Any waypoint may show a photo of this folder, not only those of the photo type.
  std::set<std::wstring> names;
  gdb::Database_t const& geodata = GeoDatabase();
  for (auto it = geodata.wpt_begin(); it != geodata.wpt_end(); ++it) {
    if ((*it).second.HasPhoto()) names.insert(gfi_app_database::FileName((*it).second.PhotoPath()));
  }
  CleanUpUnusedDataFiles(names, gdb::GeoTaggedPhotosFilePath());
}

// ---- JNX recovery --------------------------------------------------------------------------------

void AppDatabase_t::RecoverJnxData() {
  using namespace gfi_app_database;
  gdb::Database_t& geodata = GeoDatabase();
  std::set<std::wstring> known;
  for (auto it = geodata.jovl_begin(); it != geodata.jovl_end(); ++it) {
    auto const& path = (*it).second.JnxFilePath();
    if (path.IsKnown()) known.insert(path.Value());
  }
  std::wstring const folder = gdb::JnxFilesPath();
  std::wstring const overlayName = win::ResourceString(L"gdb", L"IDS_GDB_OVERLAY", __FILE__, __LINE__);
  std::set<std::wstring> files;
  std::error_code error;
  for (auto const& entry : fs::directory_iterator(Sys(folder), error)) {
    std::error_code ignored;
    if (entry.is_directory(ignored)) continue;
    files.insert(folder + base::string::FromUtf8(entry.path().filename().string()));
  }
  std::set<gdb::JnxOverlayDataId_t> recovered;
  for (auto const& full : files) {
    if (known.count(full) != 0) continue;
    std::wstring const target = jnx::ImportJnxFilePath(full, folder);
    glo::Optional_t<gdb::JnxOverlayDataId_t> const key = jnx::ImportJnxFile(full, geodata, target, overlayName);
    if (key.IsKnown()) {
      recovered.insert(key.Value());
    } else {
      win::Log(L"Failed to recover file in JNX list: " + full + L"\n");
    }
  }
  if (recovered.empty()) return;
  std::wstring name = Text(L"IDS_GFI_RECOVERED_JNXS");
  UniqueListName(name);
  int const id = AddList(List_t(gdb::Name_t(name), List_t::PlainList));
  AddJovlsToList(recovered, id);
}

// ---- Saving -------------------------------------------------------------------------------------

void AppDatabase_t::SetAsideRejectedFiles() {
  using namespace gfi_app_database;
  std::wstring folder;
  auto setAside = [&folder](bool& rejected, std::wstring const& path) {
    if (!rejected) return;
    if (Exists(path)) {
      if (folder.empty()) folder = NewRejectedFolder();
      store_detail::Stage("rejecting");
      MoveAside(path, folder);
    }
    rejected = false;
  };
  setAside(mGdbRejected, GdbFilePath());
  setAside(mGfiRejected, GfiFilePath());
}

void AppDatabase_t::SaveFiles(bool geodata, bool collection) {
  using namespace gfi_app_database;
  std::wstring const folder = CurrentVersionPath();
  std::error_code error;
  fs::create_directories(Sys(folder), error);
  if (error) throw base::file::Exception_t(__FILE__, __LINE__, L"cannot make the folder", folder);
  // A save that died before its marker left temporaries only: they are not data.
  FinishPendingSave(folder);
  SetAsideRejectedFiles();
  std::vector<Pending_t> pending;
  if (geodata) pending.push_back({scGdbSavingName, gcAllDataName, scAllDataBakName, mGdbLoaded});
  if (collection) pending.push_back({scGfiSavingName, gcFolderDataName, scListDataBakName, mGfiLoaded});
  // The collection file is encoded from the collection's own tables alone (bringing its
  // stale list-key tables up to date on the way) and written to its temporary; the record
  // file's writer reads the geodata database alone and touches nothing of the collection.
  // When both are saved, the collection file and the marker's temporary are written on a
  // thread of their own while this thread writes the record file, so their encoding and
  // flushes overlap the record file's. The thread is joined, and both temporaries are on
  // disk, before the marker takes its name.
  std::wstring const gdbPath = GdbFilePath();
  std::wstring const gfiPath = GfiFilePath();
  doc::Info_t const& gfiInfo = ListInfo();
  auto writeCollection = [this, &folder, &gfiPath, &gfiInfo] {
    bin::stringstream stream;
    stream << gfiInfo;
    {
      doc::Output_t out(stream, gfiInfo, folder);
      WriteListTablesToStream(out);
    }
    if (!stream.good()) throw base::file::Exception_t(__FILE__, __LINE__, L"cannot write the file", gfiPath);
    WriteSynced(folder + scGfiSavingName, stream.Buffer());
  };
  // The marker's temporary is written after the collection file, on the same thread.
  auto writeCollectionAndMarker = [&writeCollection, &folder, &pending] {
    writeCollection();
    WriteMarkerTemporary(folder, pending);
  };
  // Once the record file is written, the side files its records name are gathered (a walk
  // of every track and waypoint) on a thread of their own while the marker and the
  // replacements are made: those steps touch files alone, not the geodata database, which
  // nothing changes before the walk is joined.
  std::vector<std::wstring> named;
  std::exception_ptr namingError;
  JoinedThread_t namer{std::thread()};
  auto startNaming = [this, &named, &namingError, &namer] {
    auto task = [this, &named, &namingError] {
      try {
        named = gdb::NamedSideFiles(GeoDatabase());
      } catch (...) {
        namingError = std::current_exception();
      }
    };
    try {
      namer.thread = std::thread(task);
    } catch (std::system_error const&) {
      // No thread to be had: they are gathered after the replacements, here.
    }
  };
  try {
    if (geodata && collection) {
      std::exception_ptr collectionError;
      auto task = [&writeCollectionAndMarker, &collectionError] {
        try {
          writeCollectionAndMarker();
        } catch (...) {
          collectionError = std::current_exception();
        }
      };
      {
        std::thread started;
        try {
          started = std::thread(task);
        } catch (std::system_error const&) {
          // No thread to be had: the collection file is written here, first.
          task();
        }
        JoinedThread_t writer(std::move(started));
        gdb::WriteRecordFileTemporary(GeoDatabase(), gdbPath, folder + scGdbSavingName, gdb::DatabaseInfo());
        startNaming();
      }
      if (collectionError) std::rethrow_exception(collectionError);
    } else if (geodata) {
      gdb::WriteRecordFileTemporary(GeoDatabase(), gdbPath, folder + scGdbSavingName, gdb::DatabaseInfo());
      startNaming();
      WriteMarkerTemporary(folder, pending);
    } else if (collection) {
      writeCollectionAndMarker();
    }
    store_detail::Stage("written");
    CommitMarker(folder);
  } catch (...) {
    for (auto const& name : {scGdbSavingName, scGfiSavingName, scPendingName + L".saving"}) {
      ::unlink(Narrow(folder + name).c_str());
    }
    throw;
  }
  store_detail::Stage("marked");
  // From here the save completes, now or at the next load.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (i != 0) store_detail::Stage("between");
    Replace(folder, pending[i]);
  }
  SyncFolder(folder);
  store_detail::Stage("replaced");
  ::unlink(Narrow(folder + scPendingName).c_str());
  SyncFolder(folder);
  // The first save after a load turns the loaded main files into the backups; later
  // saves of the run replace the main files only.
  if (geodata) mGdbLoaded = false;
  if (collection) mGfiLoaded = false;
  if (geodata) {
    bool const gathered = namer.thread.joinable();
    if (gathered) namer.thread.join();
    if (namingError) std::rethrow_exception(namingError);
    if (!gathered) named = gdb::NamedSideFiles(GeoDatabase());
    gdb::ReleaseReplacedSideFiles(GeoDatabase(), gdbPath, named);
  }
}

void AppDatabase_t::SaveDatabase() { SaveFiles(true, false); }

void AppDatabase_t::SaveListData() { SaveFiles(false, true); }

void AppDatabase_t::SaveData() {
  win::SmartMutex_t lock(DatabaseFileMutex());
  if (!IsDirty()) return;
  SaveFiles(true, true);
  gfi_app_database::SetLastSaveVersionNumber();
  IsDirty(false);
}

void AppDatabase_t::AutoSaveData() {
  win::SmartMutex_t lock(DatabaseFileMutex());
  try {
    SaveFiles(true, true);
    gfi_app_database::SetLastSaveVersionNumber();
    IsDirty(false);
  } catch (...) {
    IsDirty(true);
    win::Log(L"Autosaving of data failed.\n");
  }
}

void AppDatabase_t::AutoSaveDelay(std::chrono::milliseconds delay) { gfi_app_database::gAutoSaveDelay = delay; }

void AppDatabase_t::transaction_complete(gdb::TableChanges_t const& changes) {
  Database_t::transaction_complete(changes);
  if (IsDirty()) ScheduleAutoSave();
}

void AppDatabase_t::ScheduleAutoSave() {
  if (mAutoSaveTimer) mAutoSaveTimer->Invalidate();
  mAutoSaveTimer = fnd::RunLoop_t::Main().AddTimer(gfi_app_database::gAutoSaveDelay, false, [this] {
    mAutoSaveTimer.reset();
    AutoSaveData();
  });
}

// ---- Accepting the backups ----------------------------------------------------------------------

void AppDatabase_t::LoadBackup() {
  using namespace gfi_app_database;
  win::SmartMutex_t lock(DatabaseFileMutex());
  if (IsValid()) return;
  IsDirty(true);
  try {
    // The unreadable main files are kept aside before the backups take their place.
    SetAsideRejectedFiles();
    if (mGdbBackupLoaded && !mGdbLoaded) {
      ReplaceWithCopy(BackupGdbFilePath(), GdbFilePath());
      mGdbLoaded = true;
    }
    if ((mGdbLoaded || mGdbBackupLoaded) && mGfiBackupLoaded) {
      ReplaceWithCopy(BackupGfiFilePath(), GfiFilePath());
      mGfiLoaded = true;
    }
  } catch (...) {
    mGdbLoaded = false;
    mGfiLoaded = false;
  }
  if (!mGdbLoaded) {
    std::wstring version = CurrentVersionPath();
    try {
      Clear();
      if (Exists(version)) {
        std::wstring const folder = NewRejectedFolder();
        store_detail::Stage("rejecting");
        std::wstring from = version;
        from.pop_back();
        Rename(from, folder + FileName(from));
        SyncFolder(DatabaseFolder());
        win::DebugServer().PrintStr((L"Moved aside: " + version + L" to " + folder + L"\n").c_str());
      }
      LoadData();
    } catch (base::file::Exception_t const& e) {
      Tell(win::ResourceString(L"gfi", L"IDS_GFI_DELETE_FOLDER_ERROR", __FILE__, __LINE__, AppName(), version));
      throw base::file::Exception_t(e);
    }
  } else if (!mGfiLoaded) {
    ResetListData();
    std::wstring const main = GfiFilePath();
    std::wstring const backup = BackupGfiFilePath();
    try {
      std::wstring folder;
      for (auto const& path : {main, backup}) {
        if (!Exists(path)) continue;
        if (folder.empty()) folder = NewRejectedFolder();
        store_detail::Stage("rejecting");
        MoveAside(path, folder);
      }
      mGfiRejected = false;
    } catch (base::file::Exception_t const& e) {
      Tell(win::ResourceString(L"gfi", L"IDS_GFI_DELETE_FILE_ERROR", __FILE__, __LINE__, AppName(),
                               L"\"" + main + L"\",\n\"" + backup + L"\""));
      throw base::file::Exception_t(e);
    }
  }
  RecoverJnxData();
}

// ---- Older data sets -----------------------------------------------------------------------------

void PerformBackupCleanup() {
  using namespace gfi_app_database;
  std::set<Version_t> const versions = GetLegacyDataVersions();
  bool const unversioned = PreVersioningDataExists();
  std::size_t n = versions.size() + (unversioned ? 1 : 0);
  if (n < 2) return;
  if (unversioned) {
    for (auto const& path : {PreVersioningGdbPath(), PreVersioningGfiPath()}) {
      std::error_code error;
      if (!Exists(path)) continue;
      if (!fs::remove(Sys(path), error) || error) break;
    }
    --n;
  }
  for (auto const& version : versions) {
    if (n < 2) break;
    try {
      std::wstring path = VersionPath(version);
      path.pop_back();
      win::RemoveFolderAndContents(path);
    } catch (...) {
      // A data set that cannot be deleted stays; the others are still tried.
    }
    --n;
  }
}

}  // namespace gfi
