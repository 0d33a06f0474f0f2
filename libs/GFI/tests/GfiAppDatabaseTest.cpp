// The application data store on temporary workspaces. The workspace, the side-file
// folders and the program version are fixed at their first use in a process, so every
// case runs in a child process of its own: the test program starts itself with the case
// named in the environment, a private settings folder and a bundle whose Info.plist gives
// the program version. Children that must be killed in the middle of a save record the
// state of each save beforehand, and the next child finds one of them whole on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_DocInfo.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_SideFileFolders.h"
#include "GFI_AppDatabase.h"
#include "GFI_CollectionFile.h"
#include "GFI_Question.h"
#include "GdbDatabaseTestSupport.h"
#include "GfiTestSupport.h"
#include "JNX_File.h"
#include "JnxTestFiles.h"
#include "TLX_CommaLocale.h"
#include "TLX_TestFolder.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "BASE_System.h"
#include "WIN_ResourceString.h"
#include "WIN_Workspace.h"

// Tests the data store across a process boundary. The fixture builds a workspace, starts this same
// program with an environment naming one entry of Cases(), and the child leaves its findings as
// small files in a shared output folder for the parent to compare. Workspace and settings last for
// the whole test, so the order of the runs matters: each one loads what the previous one left, and
// each report overwrites the last. The kill tests add recorded states, against which a later
// child's report is matched.
extern char** environ;

namespace gfi::appdatabasetest {

namespace fs = std::filesystem;
using namespace gfitest;
using Bytes = std::vector<unsigned char>;

// An unset variable reads as empty, so the code treats "not given" and "given as empty" alike.
std::string Env(char const* name) {
  char const* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A file that cannot be opened gives an empty result and no error, so a comparison of two missing
// files succeeds. Tests that need the file to be there check that separately.
Bytes ReadBytes(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the parent folders, replaces any former content and forces the bytes to disk, so that a
// recorded state is complete before the save it describes begins.
void WriteBytes(fs::path const& path, Bytes const& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  out.close();
  // The stream offers no descriptor, so the file is opened again just for the sync. If that fails,
  // the sync is skipped silently.
  int const fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void WriteText(fs::path const& path, std::string const& text) { WriteBytes(path, Bytes(text.begin(), text.end())); }

std::string ReadText(fs::path const& path) {
  Bytes const bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gfi", key); }

// ---- The child's side ----------------------------------------------------------------------

class ScriptedQuestions_t : public QuestionIntf_t {
 public:
  std::vector<std::wstring> asked;
  // Records the text and gives the default answer for the flags, so a child never waits for a
  // person. The recorded texts end up in the "told" file.
  int Ask(std::wstring const& text, unsigned int flags) override {
    asked.push_back(text);
    return DefaultAnswer(flags);
  }
};

// These three read the environment given by the parent and make sense only inside a child.
fs::path Out() { return fs::path(Env("GFI_STORE_OUT")); }
fs::path Workspace() { return fs::path(Env("GFI_STORE_WS")); }
fs::path Version() { return Workspace() / "Database" / Env("GFI_STORE_VERSION"); }

// Adds a waypoint named after the run and the step, in a list of its own.
void Edit(AppDatabase_t& store, std::string const& tag, int step) {
  // The tag "two" with step 0 gives the waypoint "two-0" in the list "L two-0". The parent
  // searches the dump for such names to learn whose data was loaded.
  std::wstring const name = base::string::FromUtf8(tag + "-" + std::to_string(step));
  InsertWpt(store.GeoDatabase(), name, step);
  int const list = store.AddUniqueNewList(L"L " + name);
  store.AddWaypointToList(WptKey(name), list);
  store.TransactionComplete();
}

// Builds the collection file in memory, header first and then the list tables. ExpectOneWholeSave
// compares the result byte for byte with the file on disk, so it has to be written just as a save
// writes it.
Bytes CollectionBytes(Database_t const& db) {
  bin::stringstream s;
  s << ListInfo();
  doc::Output_t out(s, ListInfo(), L"");
  db.WriteListTablesToStream(out);
  return s.Buffer();
}

fs::path Sys(std::wstring const& path) { return fs::path(base::string::ToUtf8(path)); }

// Writes the state of the loaded store as one file per fact, which the parent reads with
// Out(name). Nothing is saved to the store itself.
void Report(AppDatabase_t& store) {
  auto const error = store.GetErrorString();
  // The dash stands for no error, which keeps that case apart from an error with an empty text.
  WriteText(Out() / "error", error.IsKnown() ? base::string::ToUtf8(error.Value()) : "-");
  WriteText(Out() / "valid", store.IsValid() ? "1" : "0");
  WriteText(Out() / "dirty", store.IsDirty() ? "1" : "0");
  std::string lists;
  for (auto it = store.ListBegin(); it != store.ListEnd(); ++it) lists += Narrow(it->second->Name().Str()) + "\n";
  WriteText(Out() / "lists", lists);
  WriteText(Out() / "dump", gdbtest::Dump(store.GeoDatabase()));
  // Copies the collection file as it lies on disk, not as the store holds it. If there is none,
  // the copy is empty.
  WriteBytes(Out() / "gfi", ReadBytes(Version() / "FolderData.gfi"));
  // Each track with whether its points' side file is there and how many points it gives.
  std::string tracks;
  for (auto it = store.GeoDatabase().trk_begin(); it != store.GeoDatabase().trk_end(); ++it) {
    gdb::Track_t const& track = (*it).second;
    bool const file = !track.SegmentsPath().empty() && fs::exists(Sys(track.SegmentsPath()));
    // The points are counted by walking the track, so the number shows what was really loaded. A
    // line reads, for example, "T1 file 5".
    tracks += Narrow((*it).first.Name().Str()) + (file ? " file " : " no file ") +
              std::to_string(std::distance(track.begin(), track.end())) + "\n";
  }
  WriteText(Out() / "tracks", tracks);
}


// Ends the process at the stage named by GFI_STORE_KILL_AT ("stage" or "stage:n", the
// n-th time it is reached).
void InstallKill() {
  std::string const at = Env("GFI_STORE_KILL_AT");
  if (at.empty()) return;
  std::size_t const colon = at.find(':');
  // For "between:2" this gives the stage "between" and the count 2. Without a colon, find returns
  // npos, substr takes the whole text and the count is 1.
  std::string const stage = at.substr(0, colon);
  int const nth = colon == std::string::npos ? 1 : std::stoi(at.substr(colon + 1));
  // The hook captures by value and may be copied, so the count lives behind a shared pointer;
  // every copy then advances the same number.
  auto count = std::make_shared<int>(0);
  store_detail::SetStageHook([stage, nth, count](char const* reached) {
    // Because of the short circuit, only visits to the named stage are counted. SIGKILL cannot be
    // caught, so no destructor or buffer flush runs after it, as in a real crash.
    if (stage == reached && ++*count == nth) ::raise(SIGKILL);
  });
}

// Saves `GFI_STORE_SAVES` times, each after recording the state it saves.
void Saver() {
  // The store is loaded before any size limit is set, so the limit cannot affect the loading.
  AppDatabase_t& store = AppDatabase();
  int const saves = std::stoi(Env("GFI_STORE_SAVES"));
  std::string const tag = Env("GFI_STORE_TAG");
  // The limit holds for the saves alone: the child's own output (the test log, which
  // outgrows a small data file) is written once it is lifted again.
  struct FileSizeLimit_t {
    rlimit old{};
    bool set = false;
    // A destructor lifts the limit, so this also happens on the early return after a failed save.
    ~FileSizeLimit_t() {
      if (set) ::setrlimit(RLIMIT_FSIZE, &old);
    }
  } sizeLimit;
  if (!Env("GFI_STORE_FSIZE").empty()) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &sizeLimit.old);
    rlimit limit = sizeLimit.old;
    // Only the soft limit is lowered. The hard limit stays, which is what allows the old value to
    // be set again later. With SIGXFSZ ignored, an oversized write returns an error and does not
    // end the process.
    limit.rlim_cur = std::stoul(Env("GFI_STORE_FSIZE"));
    sizeLimit.set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  for (int i = 0; i < saves; ++i) {
    Edit(store, tag, i);
    std::string const state = tag + "-" + std::to_string(i);
    // Recorded before the save starts. If the child dies in the middle, disk may already hold this
    // new state, and the parent must be able to recognize it.
    WriteBytes(Out() / "states" / (state + ".gfi"), CollectionBytes(store));
    WriteText(Out() / "states" / (state + ".dump"), gdbtest::Dump(store.GeoDatabase()));
    try {
      store.SaveData();
    } catch (...) {
      // A failed save does not fail the case. The parent looks for this file where it expects a
      // failure.
      WriteText(Out() / "failed", state);
      return;
    }
  }
}

// The names are those the parent passes to Run and Start. Checks inside a lambda count for the
// child's test, and a failed ASSERT leaves only the lambda.
std::map<std::string, std::function<void()>> Cases() {
  return {
      {"report", [] { Report(AppDatabase()); }},
      {"save",
       [] {
         AppDatabase_t& store = AppDatabase();
         Edit(store, Env("GFI_STORE_TAG"), 0);
         store.SaveData();
       }},
      {"saver", Saver},
      {"fresh",
       [] {
         AppDatabase_t& store = AppDatabase();
         EXPECT_TRUE(store.IsValid());
         EXPECT_FALSE(store.GetErrorString().IsKnown());
         EXPECT_TRUE(store.IsDirty());
         // Loading an empty workspace must not create the version folder; only a save does that.
         EXPECT_FALSE(fs::exists(Version()));
         EXPECT_EQ(store.FolderCount(), 1u);
         // Unlisted Data and the recovered JNX file's list.
         ASSERT_EQ(store.ListCount(), 2u);
         int const unlisted = store.GetUnlistedDataList();
         EXPECT_EQ(store.GetList(unlisted).Name().Str(), L"Unlisted Data");
         // Stays -1 if no other list turns up; the count of two checked above means there is
         // exactly one other.
         int recovered = -1;
         for (auto it = store.ListBegin(); it != store.ListEnd(); ++it) {
           if (it->first != unlisted) recovered = it->first;
         }
         EXPECT_EQ(store.GetList(recovered).Name().Str(), Text(L"IDS_GFI_RECOVERED_JNXS"));
         auto const overlays = store.ListJnxOverlays(recovered);
         ASSERT_EQ(overlays.size(), 1u);
         // Keyed by the overlay name made unique; the file is read where it lies.
         EXPECT_EQ(overlays[0].Name().Str().rfind(win::ResourceString(L"gdb", L"IDS_GDB_OVERLAY"), 0), 0u);
       }},
      {"autosave-fails",
       [] {
         AppDatabase_t& store = AppDatabase();
         // A file where the version folder must be.
         WriteText(Version(), "in the way");
         // Must not throw, as an exception would fail the case. The failure shows in the log, and
         // the store stays dirty so the edit is not taken for saved.
         store.AutoSaveData();
         EXPECT_TRUE(store.IsDirty());
       }},
      {"two-saves",
       [] {
         AppDatabase_t& store = AppDatabase();
         // Taken after loading and before the first edit: these are the bytes that should become
         // the backup.
         Bytes const loadedGdb = ReadBytes(Version() / "AllData.gdb");
         Bytes const loadedGfi = ReadBytes(Version() / "FolderData.gfi");
         Edit(store, "second", 0);
         store.SaveData();
         EXPECT_EQ(ReadBytes(Version() / "AllData.gdb.bak"), loadedGdb);
         EXPECT_EQ(ReadBytes(Version() / "FolderData.gfi.bak"), loadedGfi);
         Bytes const firstGfi = ReadBytes(Version() / "FolderData.gfi");
         EXPECT_NE(firstGfi, loadedGfi);
         Edit(store, "second", 1);
         store.SaveData();
         // The second save of a session leaves the backup alone. It still holds the files as
         // loaded, not those of the first save.
         EXPECT_EQ(ReadBytes(Version() / "AllData.gdb.bak"), loadedGdb);
         EXPECT_EQ(ReadBytes(Version() / "FolderData.gfi.bak"), loadedGfi);
         EXPECT_NE(ReadBytes(Version() / "FolderData.gfi"), firstGfi);
         EXPECT_FALSE(store.IsDirty());
       }},
      {"tracks",
       [] {
         AppDatabase_t& store = AppDatabase();
         InsertTrk(store.GeoDatabase(), L"T1", 5);
         InsertTrk(store.GeoDatabase(), L"T2", 3);
         store.TransactionComplete();
         store.SaveData();
       }},
      {"drop-track",
       [] {
         // The first save turns the loaded file into the backup; the second drops T1 and
         // replaces T2's points. The backup still names both old side files.
         AppDatabase_t& store = AppDatabase();
         Edit(store, "drop", 0);
         store.SaveData();
         store.GeoDatabase().trk_erase(TrkKey(L"T1"));
         store.GeoDatabase().trk_update(TrkKey(L"T2"), SomeTrack(4, 7));
         store.TransactionComplete();
         store.SaveData();
         // The undo history ends: the erase and the update are discarded.
         store.ClearUndoJournal();
         store.ClearRedoJournal();
         // With the history gone, undo no longer needs the old side files. The save that follows
         // must still keep them, because the backup names them.
         Edit(store, "drop", 1);
         store.SaveData();
       }},
      {"read-version",
       [] {
         // The version that last saved the store, as the settings hold it: "-" none, "%"
         // stands for the running program's formatted version.
         std::wstring const running = base::system::AppMetaData().FormattedVersion();
         // The setting must be written before the first call of AppDatabase() below, since the
         // store reads it while loading.
         win::RegValue_t<std::wstring> stored(win::SettingsKey(), L"LastDbReadVersion");
         std::wstring value = base::string::FromUtf8(Env("GFI_STORE_READ_VERSION"));
         if (value == L"-") {
           stored.SetToDefault();
         } else {
           for (std::size_t at = value.find(L'%'); at != std::wstring::npos; at = value.find(L'%'))
             value.replace(at, 1, running);
           stored.Set(value);
         }
         AppDatabase_t& store = AppDatabase();
         std::string valid;
         // One digit per track in table order, so two tracks with valid values give "11".
         for (auto it = store.GeoDatabase().trk_begin(); it != store.GeoDatabase().trk_end(); ++it)
           valid += (*it).second.MetaDataValid() ? "1" : "0";
         WriteText(Out() / "metadata", valid);
         WriteText(Out() / "running", Narrow(running));
       }},
      {"save-after-backup",
       [] {
         AppDatabase_t& store = AppDatabase();
         // Reported before the save, so the parent sees the error and validity as they were after
         // loading.
         Report(store);
         store.AutoSaveData();
         EXPECT_FALSE(store.IsDirty());
       }},
      {"load-backup",
       [] {
         AppDatabase_t& store = AppDatabase();
         // The first call of AppDatabase() has already tried the main files; this then turns to
         // the backup, and the report shows the outcome.
         store.LoadBackup();
         Report(store);
       }},
      {"legacy-version",
       [] {
         auto const& version = LegacyDataVersion();
         WriteText(Out() / "legacy", version.IsKnown() ? std::to_string(version.Value().Major()) + "." +
                                                             std::to_string(version.Value().Minor())
                                                       : "-");
       }},
      {"legacy-version-comma",
       [] {
         // Under a user's locale whose thousands separator is the full stop.
         const tlx::test::CommaLocale_t comma;
         if (!comma.Available()) {
           // The reason is passed on as text, and the parent does the skipping. A skip here would
           // not count as a passed test, and Run insists on one.
           WriteText(Out() / "legacy", "skipped: " + comma.Why());
           return;
         }
         auto const& version = LegacyDataVersion();
         WriteText(Out() / "legacy", version.IsKnown() ? std::to_string(version.Value().Major()) + "." +
                                                             std::to_string(version.Value().Minor())
                                                       : "-");
       }},
      {"backup-cleanup", [] { PerformBackupCleanup(); }},
      {"itinerary",
       [] {
         AppDatabase_t& store = AppDatabase();
         InsertWpt(store.GeoDatabase(), L"A", 1);
         InsertWpt(store.GeoDatabase(), L"B", 2);
         InsertRte(store.GeoDatabase(), L"Day route", {L"A", L"B"});
         TripDayList_t day(gdb::Name_t(L"Day"), gdb::Name_t(L"Trip"), 1, {}, 1);
         // The day is built on its own and not added to a list of the store, so the route key is
         // what leads it to the route.
         day.ItineraryRoute(RteKey(L"Day route"));
         auto const itinerary = day.Itinerary();
         EXPECT_EQ(itinerary.first.Name().Str(), L"Day route");
         EXPECT_EQ(itinerary.second, (std::vector<unsigned long long>{0, 1}));
       }},
  };
}

TEST(GfiStoreChild, Run) {
  std::string const name = Env("GFI_STORE_CASE");
  // In an ordinary run of the test program no case is named, and this test has nothing to do.
  if (name.empty()) GTEST_SKIP() << "runs in the children of the data-store tests";
  // Has to come before anything touches the store, because the workspace is fixed at first use.
  // The path is given with a trailing slash.
  win::SetAppWorkspace(base::string::FromUtf8(Workspace().string()) + L"/");
  // Static, because the installed pointer may still be used after this function has returned.
  static ScriptedQuestions_t questions;
  InstallQuestions(&questions);
  InstallKill();
  auto cases = Cases();
  // Catches a misspelled case name; operator[] would otherwise insert an empty function and
  // calling it would throw.
  ASSERT_EQ(cases.count(name), 1u) << name;
  cases[name]();
  std::string told;
  for (auto const& text : questions.asked) told += Narrow(text) + "\n";
  // Written only when the case has run to its end, so a killed child leaves no such file.
  WriteText(Out() / "told", told);
}

// ---- The parent's side -------------------------------------------------------------------

class GfiStore : public ::testing::Test {
 protected:
  // Must stay the first member: the two paths below are built from it, and members are initialized
  // in order of declaration.
  tlx::test::TempFolder_t mRoot{"gfi_store_"};
  // The non-ASCII letter sends every path of these tests through the conversion between UTF-8 and
  // wide text.
  fs::path mWorkspace = mRoot.Path() / "Wörkspace";
  fs::path mOut = mRoot.Path() / "out";

  fs::path Db() const { return mWorkspace / "Database"; }
  fs::path V(std::string const& version = "4.3") const { return Db() / version; }

  // A bundle whose Info.plist gives the version, with the string tables of the program.
  std::string Bundle(std::string const& version) {
    fs::path const bundle = mRoot.Path() / ("bundle-" + version);
    if (!fs::exists(bundle)) {
      fs::create_directories(bundle);
      // The string tables are linked, not copied, so the parent itself must run with
      // TLX_BUNDLE_PATH set.
      fs::create_directory_symlink(fs::path(Env("TLX_BUNDLE_PATH")) / "en.lproj", bundle / "en.lproj");
      WriteText(bundle / "Info.plist",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                "<key>CFBundleName</key><string>Clipwright</string>\n"
                "<key>CFBundleExecutable</key><string>Clipwright</string>\n"
                "<key>CFBundleShortVersionString</key><string>" +
                    version + ".0.0 Internal</string>\n</dict>\n</plist>\n");
    }
    return bundle.string();
  }

  // Starts the case in a child; gives its process id. Output goes to out/log.
  pid_t Start(std::string const& name, std::string const& version, std::vector<std::string> extra = {}) {
    fs::create_directories(mOut);
    // A child that is killed writes no "told" file, and the one from an earlier run would be
    // mistaken for its own.
    fs::remove(mOut / "told");
    std::vector<std::string> env;
    env.push_back("GFI_STORE_CASE=" + name);
    env.push_back("GFI_STORE_WS=" + mWorkspace.string());
    env.push_back("GFI_STORE_OUT=" + mOut.string());
    env.push_back("GFI_STORE_VERSION=" + version);
    env.push_back("TLX_BUNDLE_PATH=" + Bundle(version));
    // Private settings and data folders keep the children away from the user's own and let one
    // test's runs share their settings.
    env.push_back("XDG_CONFIG_HOME=" + (mRoot.Path() / "config").string());
    env.push_back("XDG_DATA_HOME=" + (mRoot.Path() / "data").string());
    for (auto const& e : extra) env.push_back(e);
    // The environment of this process, but for what the child is given above.
    std::size_t const given = env.size();
    for (char** e = environ; *e != nullptr; ++e) {
      std::string const entry(*e);
      // The equals sign is part of the key, so a variable whose name merely begins like another
      // one is not dropped.
      std::string const key = entry.substr(0, entry.find('=') + 1);
      bool overridden = false;
      for (std::size_t i = 0; i < given; ++i) overridden = overridden || env[i].rfind(key, 0) == 0;
      if (!overridden) env.push_back(entry);
    }
    std::vector<char*> envp;
    // These pointers refer into the strings of env, so env must not change from here until the
    // spawn.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string const self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=GfiStoreChild.Run";
    std::vector<char*> argv{const_cast<char*>(self.c_str()), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string const log = (mOut / "log").string();
    // The log is truncated at each start and so belongs to the latest child alone.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the action above: standard error is duplicated from output, which has to point
    // to the log by then.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int const result = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(result, 0);
    return pid;
  }

  // The wait status of the child.
  int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  // Runs the case to its end and expects it to pass.
  std::string Run(std::string const& name, std::string const& version = "4.3", std::vector<std::string> extra = {}) {
    int const status = Wait(Start(name, version, std::move(extra)));
    std::string const log = ReadText(mOut / "log");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << "\n" << log;
    // Exit status 0 is not enough, because a child that skipped its test also exits with 0. The
    // summary line proves that one test really ran and passed.
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << name << "\n" << log;
    return log;
  }

  // Inside the fixture this name hides the free function Out(), which would look at the child's
  // environment.
  std::string Out(char const* name) { return ReadText(mOut / name); }

  // A geodata file of the data version holding an empty database (a header alone for a
  // version this program does not read).
  void GdbOfVersion(fs::path const& path, unsigned short version) {
    doc::Info_t const& current = gdb::DatabaseInfo();
    // Copies the current header except for the data version, so the version is the one thing a
    // reader can find different.
    doc::Info_t const info(current.DocumentType(), doc::ApplicationDataVersion_t(version), current.BuildInfo(),
                           current.AppName(), current.HeaderVersion());
    bin::stringstream s;
    s << info;
    // A body is written only for versions up to the current one; beyond that the file ends after
    // its header.
    if (version <= gdb::gcCurrentDataVersion) {
      gdb::Database_t empty(gdb::Name_t(L"W"), 10);
      doc::Output_t out(s, info, L"");
      empty.write(out);
    }
    WriteBytes(path, s.Buffer());
  }
};

TEST_F(GfiStore, FirstRunStartsFreshAndRecoversJnxFiles) {
  // A JNX file whose first overlay text names it where it lies.
  jnx::File_t jnx(0, 4, jnx_test_files::Overlay(L"map", jnx_test_files::Box(jnx_test_files::kDegree, jnx_test_files::kDegree, 0, 0)));
  fs::create_directories(mWorkspace / "JnxFiles");
  jnx.WriteSkeleton(base::string::FromUtf8((mWorkspace / "JnxFiles" / "map.jnx").string()));
  // Not a JNX file. Recovery must log it and carry on, so the good file beside it still gets its
  // list entry.
  WriteText(mWorkspace / "JnxFiles" / "notes.bin", "other");
  std::string const log = Run("fresh");
  EXPECT_FALSE(fs::exists(V()));
  EXPECT_NE(log.find("Failed to recover file in JNX list: "), std::string::npos);
  EXPECT_NE(log.find("notes.bin"), std::string::npos);
}

TEST_F(GfiStore, MigratesTheNewestOlderDataSet) {
  // 4.2 first, so that 4.1 (to which 4.2 is newer) starts fresh.
  Run("save", "4.2", {"GFI_STORE_TAG=two"});
  Run("save", "4.1", {"GFI_STORE_TAG=one"});
  // Folders that are no older data of 4.3.
  fs::create_directories(Db() / "5.0");
  // None of these names is a major and minor number, so none may be taken for a data set; 5.0
  // above is one, but newer than 4.3.
  for (char const* name : {"4", "backup", "x.1", "Rejected"}) fs::create_directories(Db() / name);
  Bytes const fortyTwo = ReadBytes(V("4.2") / "FolderData.gfi");
  Run("report");
  EXPECT_TRUE(fs::exists(V("4.1") / "AllData.gdb"));
  // The older set is copied, not moved: the source keeps its bytes and the new folder gets the
  // same ones.
  EXPECT_EQ(ReadBytes(V("4.2") / "FolderData.gfi"), fortyTwo);
  EXPECT_EQ(ReadBytes(V() / "FolderData.gfi"), fortyTwo);
  EXPECT_EQ(Out("error"), "-");
  // Migrated data counts as not yet saved by this version.
  EXPECT_EQ(Out("dirty"), "1");
  EXPECT_NE(Out("dump").find("two-0"), std::string::npos);
  EXPECT_EQ(Out("dump").find("one-0"), std::string::npos);
}

TEST_F(GfiStore, OlderVersionsByFolderName) {
  for (char const* name : {"4.1", "4.2.old", "5.0", "4", "backup", "x.1"}) fs::create_directories(Db() / name);
  Run("legacy-version");
  // The folder "4.2.old" counts as 4.2 and beats 4.1, while 5.0 is newer than the running 4.3 and
  // is passed over.
  EXPECT_EQ(Out("legacy"), "4.2");
  fs::remove_all(Db());
  WriteText(mWorkspace / "FolderData.gfi", "old");
  Run("legacy-version");
  // With no version folders left, a data file lying directly in the workspace is reported as 2.0.
  EXPECT_EQ(Out("legacy"), "2.0");
}

TEST_F(GfiStore, OlderVersionsByFolderNameUnderCommaLocale) {
  for (char const* name : {"4.1", "4.2.old"}) fs::create_directories(Db() / name);
  Run("legacy-version-comma");
  if (Out("legacy").rfind("skipped: ", 0) == 0) GTEST_SKIP() << Out("legacy");
  EXPECT_EQ(Out("legacy"), "4.2");
}

TEST_F(GfiStore, UnversionedCollectionFileAloneIsCopiedNotRead) {
  WriteText(mWorkspace / "FolderData.gfi", "not a collection file");
  Run("report");
  // The text could not be parsed as a collection, yet it arrives unchanged and no error is
  // reported. Without a geodata file beside it, it is not read.
  EXPECT_EQ(ReadText(V() / "FolderData.gfi"), "not a collection file");
  EXPECT_FALSE(fs::exists(V() / "AllData.gdb"));
  EXPECT_EQ(Out("error"), "-");
  EXPECT_EQ(Out("valid"), "1");
}

TEST_F(GfiStore, NewerMainFileWithReadableBackup) {
  Run("save", "4.3", {"GFI_STORE_TAG=base"});
  // The good file becomes the backup, and a file with a higher data version takes its place.
  fs::rename(V() / "AllData.gdb", V() / "AllData.gdb.bak");
  GdbOfVersion(V() / "AllData.gdb", 189);
  Bytes const newer = ReadBytes(V() / "AllData.gdb");
  Bytes const backup = ReadBytes(V() / "AllData.gdb.bak");
  Run("save-after-backup");
  std::wstring const expected = Text(L"IDS_GFI_GDB_PT1_BAD_VER") +
                                win::ResourceString(L"gfi", L"IDS_GFI_PT2_LOADING", "", 0, L"Clipwright") + L"\n\n";
  EXPECT_EQ(Out("error"), Narrow(expected));
  EXPECT_EQ(Out("valid"), "0");
  // The same text plus one line break means the question was put exactly once.
  EXPECT_EQ(Out("told"), Narrow(expected) + "\n");
  EXPECT_NE(Out("dump").find("base-0"), std::string::npos);
  // The save kept the newer program's file aside and left the backup alone.
  EXPECT_EQ(ReadBytes(V() / "AllData.gdb.bak"), backup);
  bool kept = false;
  // The search is recursive because the file may lie in a subfolder of Rejected.
  for (auto const& entry : fs::recursive_directory_iterator(Db() / "Rejected")) {
    if (entry.path().filename() == "AllData.gdb") kept = ReadBytes(entry.path()) == newer;
  }
  EXPECT_TRUE(kept);
  EXPECT_NE(ReadBytes(V() / "AllData.gdb"), newer);
}

TEST_F(GfiStore, DataVersionOfTheMainGeodataFile) {
  struct Case_t {
    unsigned short version;
    bool cleaned;
    bool dirty;
  };
  // The values sit on both sides of two borders: stray files are cleaned up for 178 but not for
  // 179, and the store loads dirty for 187 but not for 188.
  for (Case_t c : {Case_t{178, true, true}, Case_t{179, false, true}, Case_t{187, false, true},
                   Case_t{188, false, false}}) {
    SCOPED_TRACE(c.version);
    // Each round starts without data or settings, so nothing carries over from the previous
    // version.
    fs::remove_all(mWorkspace);
    fs::remove_all(mRoot.Path() / "config");
    GdbOfVersion(V() / "AllData.gdb", c.version);
    Run("save", "4.3", {"GFI_STORE_TAG=x"});
    // The save replaced the main file with one of the current version, so the version under test
    // has to be written again.
    GdbOfVersion(V() / "AllData.gdb", c.version);
    // Put in place after the save, so only the loading in the report can remove them.
    WriteText(V() / "TrackSegments" / "stray.seg", "x");
    WriteText(V() / "TrackSegments" / "sub" / "kept.seg", "x");
    WriteText(mWorkspace / "GeotaggedPhotos" / "stray.jpg", "x");
    Run("report");
    EXPECT_EQ(fs::exists(V() / "TrackSegments" / "stray.seg"), !c.cleaned);
    EXPECT_EQ(fs::exists(mWorkspace / "GeotaggedPhotos" / "stray.jpg"), !c.cleaned);
    // Files in subfolders survive in every round, including the one that cleans up.
    EXPECT_TRUE(fs::exists(V() / "TrackSegments" / "sub" / "kept.seg"));
    EXPECT_EQ(Out("dirty"), c.dirty ? "1" : "0");
  }
}

TEST_F(GfiStore, CollectionFileProblems) {
  Run("save", "4.3", {"GFI_STORE_TAG=base"});
  WriteText(V() / "FolderData.gfi", "DifG damaged");
  Run("report");
  EXPECT_EQ(Out("error"), Narrow(Text(L"IDS_GFI_GFI_PT1_CORRUPT") + Text(L"IDS_GFI_PT2_NOT_FOUND")));
  EXPECT_EQ(Out("lists"), "Unlisted Data\n");
  EXPECT_EQ(Out("valid"), "0");
  fs::remove(V() / "FolderData.gfi");
  Run("report");
  EXPECT_EQ(Out("error"), "-");
  // A missing collection file gives no error text, unlike a damaged one, but the store is still
  // not valid.
  EXPECT_EQ(Out("valid"), "0");
}

TEST_F(GfiStore, TwoSavesRotateTheBackupOnce) {
  // Gives the next child something to load; without loaded files there would be nothing to compare
  // the backup with.
  Run("save", "4.3", {"GFI_STORE_TAG=base"});
  Run("two-saves");
}

TEST_F(GfiStore, AutoSaveIntoAFolderThatCannotBeWritten) {
  std::string const log = Run("autosave-fails");
  EXPECT_NE(log.find("Autosaving of data failed."), std::string::npos) << log;
}

TEST_F(GfiStore, TripDaysFindTheirRouteInTheStore) { Run("itinerary"); }

TEST_F(GfiStore, BackupCleanupKeepsTheNewestOlderDataSet) {
  for (char const* name : {"4.0", "4.1", "4.2"}) WriteText(Db() / name / "AllData.gdb", "x");
  WriteText(mWorkspace / "AllData.gdb", "x");
  WriteText(mWorkspace / "FolderData.gfi", "x");
  Run("backup-cleanup");
  EXPECT_FALSE(fs::exists(mWorkspace / "AllData.gdb"));
  EXPECT_FALSE(fs::exists(mWorkspace / "FolderData.gfi"));
  EXPECT_FALSE(fs::exists(Db() / "4.0"));
  EXPECT_FALSE(fs::exists(Db() / "4.1"));
  EXPECT_TRUE(fs::exists(Db() / "4.2" / "AllData.gdb"));
  // The second run finds only the newest older set and must keep it, so repeated cleanups do not
  // eat up the last one.
  Run("backup-cleanup");
  EXPECT_TRUE(fs::exists(Db() / "4.2" / "AllData.gdb"));
}

TEST_F(GfiStore, LoadBackupMovesTheUnreadableCollectionAside) {
  Run("save", "4.3", {"GFI_STORE_TAG=base"});
  WriteText(V() / "FolderData.gfi", "DifG damaged");
  Run("load-backup");
  EXPECT_FALSE(fs::exists(V() / "FolderData.gfi"));
  bool kept = false;
  for (auto const& entry : fs::recursive_directory_iterator(Db() / "Rejected")) {
    // The damaged bytes have to survive under Rejected; the file may not simply be deleted.
    if (entry.path().filename() == "FolderData.gfi") kept = ReadText(entry.path()) == "DifG damaged";
  }
  EXPECT_TRUE(kept);
}

TEST_F(GfiStore, SavesKeepTheSideFilesTheBackupNames) {
  Run("tracks");
  Run("report");
  EXPECT_EQ(Out("tracks"), "T1 file 5\nT2 file 3\n");
  Run("drop-track");
  Run("report");
  // T1 was erased and T2 now has the 4 points of the update, as the main file says.
  EXPECT_EQ(Out("tracks"), "T2 file 4\n");
  // The main file cannot be read: the backup is read in its place and accepted.
  WriteText(V() / "AllData.gdb", "damaged");
  Run("load-backup");
  EXPECT_EQ(Out("valid"), "1");
  // The backup dates from before the erase and the update, so T1 is back and T2 has 3 points
  // again. This works only if their old side files were kept.
  EXPECT_EQ(Out("tracks"), "T1 file 5\nT2 file 3\n");
}

TEST_F(GfiStore, LastReadVersionDecidesWhetherStoredValuesAreKept) {
  Run("tracks");
  struct Case_t {
    char const* stored;
    char const* kept;
  };
  // The same text exactly keeps the tracks' stored has-any flags; a missing value,
  // another version, another build type or a longer text makes them stale.
  for (Case_t const& c : {Case_t{"%", "11"}, Case_t{"-", "00"}, Case_t{"4.2.0.0", "00"}, Case_t{"% Debug", "00"},
                          Case_t{"%", "11"}}) {
    SCOPED_TRACE(c.stored);
    Run("read-version", "4.3", {std::string("GFI_STORE_READ_VERSION=") + c.stored});
    EXPECT_EQ(Out("metadata"), c.kept);
  }
  // An empty running version would make the "%" case compare one empty text with another.
  EXPECT_FALSE(Out("running").empty());
}

// ---- Killed in the middle ---------------------------------------------------------------------

class GfiStoreKilled : public GfiStore {
 protected:
  int mRun = 0;

  // Loads the store in a child and checks that the collection file on disk and the
  // geodata database are those of one recorded save.
  void ExpectOneWholeSave(std::string const& what) {
    Run("report");
    EXPECT_EQ(Out("error"), "-") << what;
    Bytes const gfi = ReadBytes(mOut / "gfi");
    std::string const dump = Out("dump");
    std::string matched;
    for (auto const& entry : fs::directory_iterator(mOut / "states")) {
      // Each state has two files; the dump is reached through its collection file.
      if (entry.path().extension() != ".gfi") continue;
      if (ReadBytes(entry.path()) != gfi) continue;
      fs::path dumpPath = entry.path();
      dumpPath.replace_extension(".dump");
      EXPECT_EQ(ReadText(dumpPath), dump) << what << ": the collection of " << entry.path().stem()
                                          << " with another geodata database";
      matched = entry.path().stem().string();
    }
    EXPECT_FALSE(matched.empty()) << what << ": the collection file is none of the saves";
  }

  // A new tag for each child, such as "run1" and then "run2", keeps its state files from
  // overwriting those of earlier children in the shared folder.
  std::string Tag() { return "run" + std::to_string(++mRun); }
};

TEST_F(GfiStoreKilled, AtEveryStageOfTheSave) {
  // One whole save comes first, so a child killed before it replaces anything still leaves a
  // recorded state on disk.
  Run("saver", "4.3", {"GFI_STORE_TAG=" + Tag(), "GFI_STORE_SAVES=1"});
  ExpectOneWholeSave("first");
  for (std::string stage : {"written", "marked", "between", "replaced", "between:2"}) {
    pid_t const pid = Start("saver", "4.3", {"GFI_STORE_TAG=" + Tag(), "GFI_STORE_SAVES=3", "GFI_STORE_KILL_AT=" + stage});
    int const status = Wait(pid);
    // Shows that the stage was really reached. A child that finished normally would make the check
    // below meaningless.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << stage << "\n" << Out("log");
    ExpectOneWholeSave(stage);
  }
}

TEST_F(GfiStoreKilled, AtRandomMomentsAndOnAFullDisk) {
  Run("saver", "4.3", {"GFI_STORE_TAG=" + Tag(), "GFI_STORE_SAVES=1"});
  // The fixed seed repeats the same delays in every run, though where in a save the kill lands
  // still depends on timing.
  std::mt19937 random(20261218);
  for (int round = 0; round < 6; ++round) {
    pid_t const pid = Start("saver", "4.3", {"GFI_STORE_TAG=" + Tag(), "GFI_STORE_SAVES=40"});
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 900)(random)));
    ::kill(pid, SIGKILL);
    // Waits until the child is gone before the files are read. Its status is not checked, as it
    // may have finished its 40 saves before the signal.
    Wait(pid);
    ExpectOneWholeSave("random round " + std::to_string(round));
  }
  // A write that exceeds the file-size limit fails the save; the previous pair stays.
  std::uintmax_t const size = fs::file_size(V() / "AllData.gdb");
  // Allows 8 bytes more than the present file, and every edit adds a waypoint and a list. A file
  // of 5000 bytes could grow to 5008, so one of the five saves must fail.
  Run("saver", "4.3", {"GFI_STORE_TAG=" + Tag(), "GFI_STORE_SAVES=5", "GFI_STORE_FSIZE=" + std::to_string(size + 8)});
  EXPECT_TRUE(fs::exists(mOut / "failed"));
  ExpectOneWholeSave("file-size limit");
}

TEST_F(GfiStoreKilled, MigrationKilledHalfWay) {
  Run("save", "4.2", {"GFI_STORE_TAG=old"});
  Bytes const old = ReadBytes(V("4.2") / "AllData.gdb");
  int const status = Wait(Start("report", "4.3", {"GFI_STORE_KILL_AT=migrating"}));
  EXPECT_TRUE(WIFSIGNALED(status)) << Out("log");
  // The version folder must not exist half filled, since the next start would take it for real
  // data.
  EXPECT_FALSE(fs::exists(V()));
  Run("report");
  EXPECT_EQ(ReadBytes(V() / "AllData.gdb"), old);
  EXPECT_EQ(ReadBytes(V("4.2") / "AllData.gdb"), old);
  // The second run completes the migration from the untouched 4.2 set and leaves no working folder
  // behind.
  EXPECT_FALSE(fs::exists(Db() / "Migrating"));
  EXPECT_NE(Out("dump").find("old-0"), std::string::npos);
}

TEST_F(GfiStoreKilled, LoadBackupKilledWhileMovingDataAside) {
  Run("save", "4.3", {"GFI_STORE_TAG=base"});
  Bytes const gfi = ReadBytes(V() / "FolderData.gfi");
  Bytes const gdb = ReadBytes(V() / "AllData.gdb");
  // The good data now exists only as the backup, so losing that file would lose everything.
  fs::rename(V() / "AllData.gdb", V() / "AllData.gdb.bak");
  WriteText(V() / "AllData.gdb", "damaged");
  int const status = Wait(Start("load-backup", "4.3", {"GFI_STORE_KILL_AT=rejecting"}));
  EXPECT_TRUE(WIFSIGNALED(status)) << Out("log");
  // Killed at this stage, nothing has moved: the damaged file, the backup and the collection file
  // are all as before, so the attempt can be repeated.
  EXPECT_EQ(ReadText(V() / "AllData.gdb"), "damaged");
  EXPECT_EQ(ReadBytes(V() / "AllData.gdb.bak"), gdb);
  EXPECT_EQ(ReadBytes(V() / "FolderData.gfi"), gfi);
  // Accepting the backup then keeps the damaged file aside and the backup's data.
  Run("load-backup");
  // Once accepted, the backup's bytes stand in the main file's place.
  EXPECT_EQ(ReadBytes(V() / "AllData.gdb"), gdb);
  EXPECT_NE(Out("dump").find("base-0"), std::string::npos);
}

}  // namespace gfi::appdatabasetest
