// The connected camera: its description, its files, the log of each movie and the software
// check, on camera volumes the tests build.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AK_Alert.h"
#include "CW_CameraVolumes.h"
#include "CW_Device.h"
#include "FND_RunLoop.h"
#include "GLO_Exception.h"
#include "NETWORK_Exception.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TY_WebFetcherLauncher.h"
#include "UPD_FirmwareUpdates.h"
#include "UPD_UnitSoftwareUpdate.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"

namespace cw_devicetest {

namespace fs = std::filesystem;
using cw_camera_volumes::DataType_t;
using cw_camera_volumes::Description;
using cw_camera_volumes::Gpx;
using cw_camera_volumes::Track_t;

// A cancel test that counts its calls and answers yes from the given call on.
class CountingCancel_t : public thr::CancelRequestedFunctor_t {
 public:
  // Calls are numbered from 1, so a cancelFrom of 3 answers no, no, yes. With the default LONG_MAX
  // the object only counts.
  explicit CountingCancel_t(long cancelFrom = LONG_MAX) : mCancelFrom(cancelFrom) {}
  // The increment comes before the comparison, so the count includes the call being answered.
  bool operator()() const override { return ++mCalls >= mCancelFrom; }
  long Calls() const { return mCalls.load(); }

 private:
  const long mCancelFrom;
  // Mutable because the cancel test is a const call; atomic so that a test can read the count
  // whichever thread asked.
  mutable std::atomic<long> mCalls{0};
};

// Each test gets a temporary folder of its own that stands for the mounted camera. A Device reads
// Talvex/TalvexDevice.xml while it is constructed, so a test calls Describe first and builds a new
// Device after each change to the description.
class CameraVolume : public ::testing::Test {
 protected:
  std::string Root() const { return mVolume.Path().string(); }
  // Joins by plain text and normalises nothing, because the expected paths are compared with the
  // device's answers character by character.
  std::string At(const std::string& relative) const { return Root() + "/" + relative; }
  void Write(const std::string& relative, const std::string& text) const { mVolume.MakeTextFile(relative, text); }
  void Describe(const std::vector<DataType_t>& types) const { Write("Talvex/TalvexDevice.xml", Description(types)); }

  tlx::test::TempFolder_t mVolume{"cw_camera_"};
};

// The usual camera's description is a valid description file of schema version 2, checked
// by xmllint against the program's schema.
TEST_F(CameraVolume, TheUsualDescriptionIsAValidDescriptionFile) {
  Describe(cw_camera_volumes::UsualDataTypes());
  // The paths stand in single quotes for the shell. --nonet keeps xmllint from fetching anything,
  // so the schema has to resolve from local files.
  const std::string command = "xmllint --noout --nonet --schema '" + tlx::test::SourceDir() +
                              "/resources/schemas/MSTOR2/TalvexDevicev2.xsd' '" + At("Talvex/TalvexDevice.xml") +
                              "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // WEXITSTATUS has a meaning only after a normal exit, hence the order. A machine without xmllint
  // fails here too, since the shell then exits with 127.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(CameraVolume, DescriptionValuesAndDataTypeWalks) {
  // An empty optional means that the getter has to answer nothing for this description.
  struct Case_t {
    std::vector<DataType_t> types;
    std::optional<std::wstring> gpx, movies, movieExt, fit;
  };
  // A GPSData entry gives the log folder only when its direction lets files come out of the unit:
  // InputOutput and OutputFromUnit count, InputToUnit does not. A repeated type overwrites the
  // earlier one, so four Videos entries leave V4 with MOV, and they use up the walk before FIT is
  // reached.
  const Case_t cases[] = {
      // The sync folder wins over the GPS data folder; the walk stops once the three folders
      // are known (the later Videos entry is not read).
      {{{"GPSData", "GPS", "gpx", "InputOutput"},
        {"Videos", "DCIM", "MP4", ""},
        {"UserDataSync", "Sync", "gpx", ""},
        {"FIT_TYPE_4", "FIT", "fit", ""},
        {"Videos", "Late", "MOV", ""}},
       L"Sync", L"DCIM", L"MP4", L"FIT"},
      {{{"GPSData", "GPS", "gpx", "InputToUnit"}}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {{{"GPSData", "GPS", "gpx", "OutputFromUnit"}}, L"GPS", std::nullopt, std::nullopt, std::nullopt},
      // Four counted entries end the walk before the FIT entry.
      {{{"Videos", "V1", "MP4", ""},
        {"Videos", "V2", "MP4", ""},
        {"Videos", "V3", "MP4", ""},
        {"Videos", "V4", "MOV", ""},
        {"FIT_TYPE_4", "FIT", "fit", ""}},
       std::nullopt, L"V4", L"MOV", std::nullopt},
      // Names compare exactly.
      {{{"videos", "DCIM", "MP4", ""}, {"GPSData", "GPS", "gpx", "outputfromunit"}},
       std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case_t& c : cases) {
    Describe(c.types);
    const Device device(Root());
    EXPECT_EQ(device.gpxFilesPath(), c.gpx);
    EXPECT_EQ(device.movieFilesPath(), c.movies);
    EXPECT_EQ(device.movieFileExt(), c.movieExt);
    EXPECT_EQ(device.fitFilesPath(), c.fit);
    // The extension is known exactly when the folder is; each FIT entry in the table that is
    // reached uses "fit".
    EXPECT_EQ(device.fitFileExt(), c.fit ? std::optional<std::wstring>(L"fit") : std::nullopt);
  }
  // The description of the last case is still on the volume. It yields no folder at all, yet the
  // name, id, version and part number are read, so they do not depend on the data types.
  const Device device(Root());
  EXPECT_EQ(device.devicePath(), Root());
  EXPECT_EQ(device.deviceName(), L"Kavo Veltra");
  EXPECT_EQ(device.deviceId(), L"12345");
  EXPECT_EQ(device.deviceSoftwareVersion(), L"360");
  EXPECT_EQ(device.devicePartNumber(), L"006-B1234-00");
  EXPECT_FALSE(device.hasCheckedForFirmwareUpdate());
}

TEST_F(CameraVolume, WithoutADescriptionOnlyThePathAndTheVolumeName) {
  Write("DCIM/a.MP4", "movie");
  // The trailing slash matters: the last component of such a path is empty, so a name taken from
  // it directly would be empty instead of the folder's name.
  const Device device(Root() + "/");
  EXPECT_EQ(device.deviceName(), mVolume.Path().filename().wstring());
  // Each optional counts as true when it holds a value, so a single known value fails the line.
  EXPECT_FALSE(device.deviceId() || device.movieFilesPath() || device.gpxFilesPath() || device.deviceSoftwareVersion());
  EXPECT_TRUE(device.movieFiles().empty());
  EXPECT_TRUE(device.fitFiles().empty());
  // The movie exists, but without a description there is no movie folder to match it against.
  EXPECT_EQ(Device(Root()).gpxFileForMovieFile(At("DCIM/a.MP4"), nullptr), std::nullopt);
}

TEST_F(CameraVolume, ListsVisibleFilesOfTheExtensionIgnoringCase) {
  Describe(cw_camera_volumes::UsualDataTypes());
  // Only a.MP4, b.mp4 and ride.FIT qualify. The others fail for one reason each: a hidden file, a
  // hidden parent folder, another extension, a name that is "MP4" without a dot, or a place
  // outside the described folders.
  for (const char* name : {"DCIM/a.MP4", "DCIM/100KAVO/b.mp4", "DCIM/.c.MP4", "DCIM/.hidden/d.MP4", "DCIM/e.mov",
                           "DCIM/MP4", "FIT/2024/ride.FIT", "FIT/.ride.fit", "elsewhere.MP4"}) {
    Write(name, "x");
  }
  // A folder whose name ends like a movie must not be taken for one.
  fs::create_directories(At("DCIM/folder.MP4"));
  const Device device(Root());
  std::vector<std::string> movies = device.movieFiles();
  // The order of a directory walk is unspecified, so the list is sorted before it is compared.
  std::sort(movies.begin(), movies.end());
  EXPECT_EQ(movies, (std::vector<std::string>{At("DCIM/100KAVO/b.mp4"), At("DCIM/a.MP4")}));
  EXPECT_EQ(device.fitFiles(), std::vector<std::string>{At("FIT/2024/ride.FIT")});
  // The lists are not kept: a new file shows at once.
  Write("FIT/new.fit", "x");
  EXPECT_EQ(device.fitFiles().size(), 2u);
}

TEST_F(CameraVolume, FoldersAndFilesOutsideTheVolumeAreRefused) {
  tlx::test::TempFolder_t outside("cw_outside_");
  outside.MakeTextFile("private.MP4", "the user's own movie");
  outside.MakeTextFile("logs/mine.gpx", Gpx({{"Mine", "DCIM\\a.MP4", "2024-05-01T10:00:00Z"}}));
  // The links folder itself is real and lies inside the volume; only the entry within it leads
  // away. That lets the same folder serve both a refused path and an accepted one.
  fs::create_directories(At("links"));
  fs::create_symlink(outside.Path(), At("links/away"));
  fs::create_symlink(outside.Path() / "logs", At("GPXLINK"));
  // Three ways out of the volume: climbing with "..", an absolute path, and a symbolic link. The
  // ".." forms rely on both temporary folders having the same parent. "DCIM/../../name/logs" goes
  // into DCIM, back to the root, then one level above it, and DCIM does not exist yet at this
  // point.
  const struct {
    std::string movies;
    std::string logs;
  } cases[] = {
      {"../" + outside.Path().filename().string(), "DCIM/../../" + outside.Path().filename().string() + "/logs"},
      {outside.Path().string(), (outside.Path() / "logs").string()},
      {"links/away", "GPXLINK"},
  };
  for (const auto& c : cases) {
    // The FIT entry asks for MP4 files so that private.MP4, reachable through links/away, would be
    // listed if the walk followed the link.
    Describe({{"Videos", c.movies, "MP4", ""}, {"UserDataSync", c.logs, "gpx", ""}, {"FIT_TYPE_4", "links", "MP4", ""}});
    // Only the construction is captured, which shows that the folders are judged there and not at
    // the first listing.
    testing::internal::CaptureStderr();
    Device device(Root());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(device.movieFilesPath(), std::nullopt) << c.movies;
    EXPECT_EQ(device.gpxFilesPath(), std::nullopt) << c.logs;
    EXPECT_NE(log.find("WARNING: Camera folder refused"), std::string::npos) << log;
    EXPECT_TRUE(device.movieFiles().empty());
    // The log outside links to exactly this movie, so an accepted pair of folders could produce an
    // answer here.
    EXPECT_EQ(device.gpxFileForMovieFile(At("DCIM/a.MP4"), nullptr), std::nullopt);
    // A folder inside the volume that holds a link to outside: the link is not followed.
    EXPECT_EQ(device.fitFilesPath(), L"links");
    EXPECT_TRUE(device.fitFiles().empty());
  }
  // A file link inside a camera folder that leads outside is not listed; one inside is.
  Describe(cw_camera_volumes::UsualDataTypes());
  Write("DCIM/own.MP4", "movie");
  fs::create_symlink(outside.Path() / "private.MP4", At("DCIM/away.MP4"));
  // The target is inside the volume, so this link counts as a movie of its own and is listed under
  // the link's name, not the target's.
  fs::create_symlink(At("DCIM/own.MP4"), At("DCIM/again.MP4"));
  testing::internal::CaptureStderr();
  // Here the listing has to run inside the capture, because single files are judged during the
  // walk.
  std::vector<std::string> movies = Device(Root()).movieFiles();
  const std::string log = testing::internal::GetCapturedStderr();
  std::sort(movies.begin(), movies.end());
  EXPECT_EQ(movies, (std::vector<std::string>{At("DCIM/again.MP4"), At("DCIM/own.MP4")}));
  EXPECT_NE(log.find("WARNING: Camera file skipped"), std::string::npos) << log;
}

// Names with characters outside ASCII (UTF-8 on the volume, percent-escaped UTF-8 in a log's
// link) are listed and matched whole.
TEST_F(CameraVolume, NamesOutsideAsciiAreListedAndMatched) {
  Describe({{"Videos", "Vid\u00e9os", "MP4", ""}, {"UserDataSync", "L\u00e4ufe", "gpx", ""}});
  Write("Vid\u00e9os/Fahrt \u00fcber.MP4", "movie");
  // The link as a URI writes the name's UTF-8 bytes as percent escapes.
  Write("L\u00e4ufe/M\u00e4rz.gpx", Gpx({{"Fahrt", "Vid%C3%A9os\\Fahrt%20%C3%BCber.MP4", "2024-05-01T10:00:00Z"}}));
  Device device(Root());
  EXPECT_EQ(device.movieFiles(), std::vector<std::string>{At("Vid\u00e9os/Fahrt \u00fcber.MP4")});
  // The link passes through two steps before it matches: %C3%A9 becomes the two bytes of "é" and
  // %20 a space, and the backslash is taken as a folder separator. The answer is the log's path as
  // it is on the volume.
  EXPECT_EQ(device.gpxFileForMovieFile(At("Vid\u00e9os/Fahrt \u00fcber.MP4"), nullptr), At("L\u00e4ufe/M\u00e4rz.gpx"));
}

// Names whose bytes are no UTF-8 (a card written on a system that uses Latin-1) keep their
// bytes from the walk to the read: every log is read, two names that read alike stay two,
// and the log that cannot be read is reported under a readable name.
TEST_F(CameraVolume, LogsNamedInOtherEncodingsAreReadUnderTheirOwnBytes) {
  Describe(cw_camera_volumes::UsualDataTypes());
  // Each log links a movie of its own, so two logs merged into one or swapped would show as a
  // wrong answer. The literal "\xdf" "e.gpx" is split because a hex escape takes in every hex
  // digit that follows, and "e" is one.
  const struct {
    std::string log;
    std::string movie;
  } logs[] = {
      {"GPX/Fahrt-\u00fc.gpx", "DCIM/A.MP4"},  // UTF-8
      {"GPX/Fahrt-\xfc.gpx", "DCIM/B.MP4"},    // Latin-1 "ü"
      {"GPX/Fahrt-\xfd.gpx", "DCIM/C.MP4"},    // Latin-1 "ý": reads alike when each bad byte is U+FFFD
      {"GPX/\xc4rger/Stra\xdf" "e.gpx", "DCIM/D.MP4"},  // in a folder named in Latin-1 too
  };
  for (const auto& entry : logs) {
    Write(entry.movie, "movie");
    Write(entry.log, Gpx({{"T", entry.movie, "2024-05-01T10:00:00Z"}}));
  }
  Write("DCIM/Fahrt-\xfc.MP4", "movie");
  // A FIFO has a log's name but is not a regular file. An ordinary blocking open for reading would
  // wait for a writer that does not come, so the read has to report it and go on to the other
  // logs.
  ASSERT_EQ(::mkfifo(At("GPX/Stau-\xe4.gpx").c_str(), 0644), 0);
  Device device(Root());
  testing::internal::CaptureStderr();
  // Reading up front puts the warnings inside the capture; the lookups below then use what was
  // read.
  device.receiveDatabaseIfNeeded(nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  for (const auto& entry : logs) {
    EXPECT_EQ(device.gpxFileForMovieFile(At(entry.movie), nullptr), At(entry.log)) << entry.log;
  }
  // The stray byte \xe4 appears as U+FFFD in the message only. The paths handed back to the
  // program keep the raw byte.
  EXPECT_NE(log.find("WARNING: Camera GPS log cannot be read: " + At("GPX/Stau-\ufffd.gpx")), std::string::npos)
      << log;
  std::vector<std::string> movies = device.movieFiles();
  EXPECT_NE(std::find(movies.begin(), movies.end(), At("DCIM/Fahrt-\xfc.MP4")), movies.end());
}

TEST_F(CameraVolume, TheLatestStartingTrackThatLinksTheMovieGivesItsLog) {
  Describe(cw_camera_volumes::UsualDataTypes());
  // The name on the volume is in lower case while the links say CLIP1.MP4, so the match has to
  // ignore case.
  Write("DCIM/100KAVO/clip1.mp4", "movie");
  Write("DCIM/100KAVO/CLIP2.MP4", "movie");
  const std::string clip1 = "DCIM\\100KAVO\\CLIP1.MP4";
  Write("GPX/early.gpx", Gpx({{"A", clip1, "2024-05-01T10:00:00Z"}, {"Other", "DCIM\\100KAVO\\CLIP2.MP4", "2024-05-01T11:00:00Z"}}));
  Write("GPX/late.gpx", Gpx({{"B", clip1, "2024-05-01T10:05:00Z"}}));
  // This link and the next name the same movie as the backslash form in early.gpx. Forward
  // slashes, a leading slash, a doubled slash and a "." component must not make a difference.
  Write("GPX/sub/b.gpx", Gpx({{"C", "DCIM/100KAVO/CLIP2.MP4", "2024-05-01T11:00:00Z"}}));
  Write("GPX/a.gpx", Gpx({{"D", "/DCIM//100KAVO/./CLIP2.MP4", "2024-05-01T11:00:00Z"}}));
  // The track without a link and the hidden log start later than the others, so either would win
  // if it were wrongly considered.
  Write("GPX/nolink.gpx", Gpx({{"E", "", "2024-05-01T12:00:00Z"}}));
  Write("GPX/.hidden.gpx", Gpx({{"F", clip1, "2024-05-01T13:00:00Z"}}));
  Device device(Root());
  thr::CancelRequestedFunctor_t never;
  // The candidates for this movie start at 10:00 in early.gpx and at 10:05 in late.gpx; the 13:00
  // track is in the hidden file and does not count. No read was requested before, so this first
  // lookup also reads the logs.
  EXPECT_EQ(device.gpxFileForMovieFile(At("DCIM/100KAVO/clip1.mp4"), &never), At("GPX/late.gpx"));
  // Equal starts: the path that sorts first ("GPX/a.gpx" < "GPX/early.gpx" < "GPX/sub/b.gpx").
  EXPECT_EQ(device.gpxFileForMovieFile(At("DCIM/100KAVO/CLIP2.MP4"), &never), At("GPX/a.gpx"));
  EXPECT_EQ(device.gpxFileForMovieFile(At("DCIM/100KAVO/CLIP3.MP4"), nullptr), std::nullopt);
  // A cancel standing before the walk over the tracks answers nothing.
  thr::CancelRequestedFunctor_t cancelled;
  cancelled.Set();
  // The logs are already in memory by now, so the empty answer comes from the cancel and not from
  // missing data.
  EXPECT_EQ(device.gpxFileForMovieFile(At("DCIM/100KAVO/clip1.mp4"), &cancelled), std::nullopt);
  // Without a movie folder no movie has a log.
  Describe({{"GPSData", "GPX", "gpx", "OutputFromUnit"}});
  EXPECT_EQ(Device(Root()).gpxFileForMovieFile(At("DCIM/100KAVO/clip1.mp4"), nullptr), std::nullopt);
}

TEST_F(CameraVolume, ACancelledReadKeepsWhatItReadAndIsNotRepeated) {
  Describe(cw_camera_volumes::UsualDataTypes());
  for (int i = 1; i <= 3; ++i) {
    const std::string movie = "DCIM/CLIP" + std::to_string(i) + ".MP4";
    Write(movie, "movie");
    Write("GPX/log" + std::to_string(i) + ".gpx", Gpx({{"T", movie, "2024-05-01T10:00:00Z"}}));
  }
  // Counts the movies that have a log. It is meant for a device whose read has already been
  // started: on a device not yet read, the first lookup would do the whole read itself, without a
  // cancel test.
  auto logsFound = [&](Device& device) {
    int found = 0;
    for (int i = 1; i <= 3; ++i) found += device.gpxFileForMovieFile(At("DCIM/CLIP" + std::to_string(i) + ".MP4"), nullptr) ? 1 : 0;
    return found;
  };
  // The calls of a whole read; the last is the test after the last file was read.
  CountingCancel_t counter;
  Device whole(Root());
  whole.receiveDatabaseIfNeeded(&counter);
  EXPECT_EQ(logsFound(whole), 3);
  // More calls than files shows that the read asks more than once per log, so a cancel can arrive
  // after a file was read and not only before it.
  ASSERT_GT(counter.Calls(), 3);

  Device device(Root());
  // Only the last call answers yes. If a whole read asks 7 times, calls 1 to 6 say no and the 7th
  // cancels. This relies on both reads asking equally often over the same files, which the next
  // check confirms.
  CountingCancel_t cancelAtTheEnd(counter.Calls());
  device.receiveDatabaseIfNeeded(&cancelAtTheEnd);
  EXPECT_EQ(cancelAtTheEnd.Calls(), counter.Calls());
  // The last log read is dropped, and a later call reads nothing more.
  CountingCancel_t later;
  device.receiveDatabaseIfNeeded(&later);
  // No call at all means that the second request returned before looking at any file: a read that
  // got past its first file counts as done, even when cancelled.
  EXPECT_EQ(later.Calls(), 0);
  // Two of three logs remain. Which one is missing depends on the order of the walk, so only the
  // number is checked.
  EXPECT_EQ(logsFound(device), 2);
}

// ---- The software check ----

// An offer of the service for the camera: region 14 at major.minor, or no update.
upd::UnitFirmwareUpdate_t Offer(std::optional<std::pair<uint16_t, uint16_t>> version = std::nullopt) {
  // Without a version the list stays empty, and the result is still a complete response, which
  // differs from an answer with no entries.
  xml::Vector_t<updunit3::Update_t> updates;
  if (version) {
    // Region 14 is the region the device reports for its own software, so the two versions can be
    // compared.
    updates.push_back(updunit3::Update_t(
        updunit3::NonEmptyString_t(L"Camera software"), int8_t{14}, {},
        updunit3::Version_t(version->first, version->second, updunit3::BuildType_t(L"Release")), {}, {},
        updunit3::DownloadFile_t(L"https://example.invalid/camera.rgn", 100u)));
  }
  const updunit3::Response_t response(updunit3::PartNumber_t(L"006-B1234-00"), L"https://example.invalid/licence",
                                      {}, updates);
  return upd::UnitFirmwareUpdate_t(response, {upd::UnitProduct_t(L"Cam", L"Cam", L"006-B1234-00", L"USB")});
}

// Stands in for the update service. It keeps the products it was asked about, then either throws
// what failure selects or returns answer. Both settings stay in force until the test changes them.
struct FakeUpdateService_t : upd::FirmwareUpdateServiceIntf_t {
  std::vector<upd::UnitFirmwareUpdate_t> GetFirmwareUpdates(upd::ServerSession_t&, const std::vector<upd::UnitProduct_t>& products,
                                                            const thr::CancelRequested_t& cancel) override {
    // Recorded before the switch, so the request is known even when the call ends in an exception.
    asked = products;
    cancelled = cancel();
    // Value 4 throws a standard exception rather than one of the program's own, to reach the
    // check's most general handler.
    switch (failure) {
      case 1: BASE_THROW(net::InvalidRequest_t, "req=x");
      case 2: BASE_THROW(net::InvalidResponse_t, "req=x", "<html/>");
      case 3: BASE_THROW(glo::Exception_t, L"service down");
      case 4: throw std::runtime_error("something else");
      default: return answer;
    }
  }
  std::vector<upd::UnitProduct_t> asked;
  std::vector<upd::UnitFirmwareUpdate_t> answer;
  // Starts as true so that a later false proves two things: the service was called, and the cancel
  // test it received answered no.
  bool cancelled = true;
  int failure = 0;
};

struct FakeLauncher_t : TYWebFetcherLauncher {
  void launch(uint64_t unitId) override { launched.push_back(static_cast<unsigned int>(unitId)); }
  std::vector<unsigned int> launched;
};

// Adds the surroundings of the software check to the camera volume: a fake service, a fake
// launcher, and a presenter that keeps each alert with its handler instead of showing it. A test
// runs Check, looks at mSheets, and presses a button by calling the matching entry of mHandlers
// with the button's code.
class SoftwareCheck : public CameraVolume {
 protected:
  void SetUp() override {
    upd::SetFirmwareUpdateService(&mService);
    TYWebFetcherLauncher::setSharedLauncher(&mLauncher);
    // Alerts and handlers are appended together, so the same index in both lists belongs to one
    // sheet.
    Device::setSheetPresenter([this](const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> handler) {
      mSheets.push_back(alert);
      mHandlers.push_back(std::move(handler));
    });
  }
  // The hooks are global and refer to members of this fixture, so they must be cleared before it
  // is destroyed; otherwise a later test would call into a dead object.
  void TearDown() override {
    upd::SetFirmwareUpdateService(nullptr);
    TYWebFetcherLauncher::setSharedLauncher(nullptr);
    Device::setSheetPresenter(nullptr);
  }
  // The check on a thread of its own, as the application runs it; then the main loop
  // handles what it queued.
  void Check(Device& device) {
    std::thread background([&device] { device.checkForFirmwareUpdates(); });
    // Joining before the main loop runs means that the check may queue work for the main thread
    // but must not wait for it, or this would deadlock.
    background.join();
    // The loop runs for a fixed time rather than until a sheet appears, because several tests
    // expect that none does.
    fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(20));
  }
  static std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }

  FakeUpdateService_t mService;
  FakeLauncher_t mLauncher;
  std::vector<std::shared_ptr<ak::Alert_t>> mSheets;
  std::vector<std::function<void(long)>> mHandlers;
};

TEST_F(SoftwareCheck, DescribesTheCameraAndOffersANewerVersion) {
  Describe(cw_camera_volumes::UsualDataTypes());
  Device device(Root());
  // The description says software version 360, which is read as 3.60, so 3.70 is newer.
  mService.answer = {Offer({{3, 70}})};
  Check(device);
  ASSERT_EQ(mService.asked.size(), 1u);
  const upd::UnitProduct_t& unit = mService.asked[0];
  EXPECT_EQ(unit.UnitAlias(), L"Kavo Veltra");
  EXPECT_EQ(unit.ProductName(), L"Kavo Veltra");
  EXPECT_EQ(unit.PartNumber(), L"006-B1234-00");
  EXPECT_EQ(unit.TransferType(), L"USB");
  ASSERT_EQ(unit.Regions().size(), 1u);
  EXPECT_EQ(unit.Regions()[0].Id(), 14);
  // The last two digits are the minor version: 360 gives major 3 and minor 60.
  EXPECT_EQ(unit.Regions()[0].Version(), base::system::Version_t(3, 60));
  EXPECT_EQ(unit.Regions()[0].BuildType(), L"Release");
  EXPECT_FALSE(mService.cancelled);
  EXPECT_TRUE(device.hasCheckedForFirmwareUpdate());

  ASSERT_EQ(mSheets.size(), 1u);
  EXPECT_EQ(mSheets[0]->messageText(),
            win::ResourceString(L"Clipwright", L"your_param_has_a_software_update_available", "", 0, L"Kavo Veltra"));
  // Both sides of the comparison above come from the same lookup, so this separately confirms that
  // the name was put into the text.
  EXPECT_NE(mSheets[0]->messageText().find(L"Kavo Veltra"), std::wstring::npos);
  EXPECT_EQ(mSheets[0]->buttonTitles(), (std::vector<std::wstring>{Text(L"update_device"), Text(L"cancel")}));
  EXPECT_NE(Text(L"update_device"), L"update_device");  // the table has the texts
  // The button codes follow the order of the titles: the second is cancel and launches nothing,
  // the first is update. The handler can be called twice here because nothing closes the sheet.
  mHandlers[0](ak::kAlertSecondButtonReturn);
  EXPECT_TRUE(mLauncher.launched.empty());
  mHandlers[0](ak::kAlertFirstButtonReturn);
  // The unit id is text in the description and reaches the launcher as a number.
  EXPECT_EQ(mLauncher.launched, std::vector<unsigned int>{12345u});
}

TEST_F(SoftwareCheck, NoOfferForTheSameOrAnOlderVersionOrNoUpdate) {
  Describe(cw_camera_volumes::UsualDataTypes());
  // In order: the same version; an older one, where major 2 loses to 3 although 99 is greater than
  // 60; a response without updates; and no response at all.
  const std::vector<std::vector<upd::UnitFirmwareUpdate_t>> answers = {
      {Offer({{3, 60}})},
      {Offer({{2, 99}})},
      {Offer()},
      {},
  };
  for (const auto& answer : answers) {
    // A new device for each answer, so that the flag checked below starts as false every time.
    Device device(Root());
    mService.answer = answer;
    Check(device);
    // Finding nothing to offer is still a completed check; only a failure leaves the flag unset.
    EXPECT_TRUE(device.hasCheckedForFirmwareUpdate());
  }
  EXPECT_TRUE(mSheets.empty());
}

TEST_F(SoftwareCheck, WithoutASoftwareVersionTheVersionSentIsZero) {
  // The two empty arguments leave out the software version and the part number; the unit id is 7.
  Write("Talvex/TalvexDevice.xml", Description(cw_camera_volumes::UsualDataTypes(), "Kavo", "7", "", ""));
  Device device(Root());
  // Even 0.1 is newer than the 0.0 sent for an unknown version, so the offer is made.
  mService.answer = {Offer({{0, 1}})};
  Check(device);
  ASSERT_EQ(mService.asked.size(), 1u);
  EXPECT_EQ(mService.asked[0].Regions()[0].Version(), base::system::Version_t(0, 0));
  EXPECT_FALSE(mService.asked[0].HasPartNumber());
  ASSERT_EQ(mSheets.size(), 1u);
  mHandlers[0](ak::kAlertFirstButtonReturn);
  EXPECT_EQ(mLauncher.launched, std::vector<unsigned int>{7u});
}

TEST_F(SoftwareCheck, EachFailureLogsItsLineAndTheNextOccasionChecksAgain) {
  Describe(cw_camera_volumes::UsualDataTypes());
  // Each line must appear for its own failure and for no other, which the inner loop checks. A
  // handler that caught too much, or a failure logged twice under different texts, would show
  // there.
  const struct {
    int failure;
    const char* line;
  } cases[] = {
      {1, "Invalid request when checking for firmware updates."},
      {2, "Invalid response when checking for firmware updates."},
      {3, "Checking for firmware updates for device failed."},
      {4, "WARNING: Device::checkForFirmwareUpdates failed: something else"},
  };
  for (const auto& c : cases) {
    Device device(Root());
    mService.failure = c.failure;
    testing::internal::CaptureStderr();
    Check(device);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    for (const auto& other : cases) {
      if (other.failure != c.failure) {
        EXPECT_EQ(log.find(other.line), std::string::npos) << log;
      }
    }
    // The flag stays unset after a failure, and that is what lets a later occasion check again.
    EXPECT_FALSE(device.hasCheckedForFirmwareUpdate());
  }
  EXPECT_TRUE(mSheets.empty());
  // The program's own client, with the update server on a closed port of this machine:
  // the check fails with its line.
  upd::SetFirmwareUpdateService(nullptr);
  // These values go into the program's settings, which outlive this test, so they are deleted at
  // the end. The checks in between are EXPECT and not ASSERT, so a failed one does not skip the
  // deletion.
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
  win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort", 1u);
  // mService.failure is still 4 from the last case, but the fake is no longer installed, so the
  // expected line comes from the real client's failed connection.
  Device device(Root());
  testing::internal::CaptureStderr();
  Check(device);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Checking for firmware updates for device failed."), std::string::npos);
  EXPECT_FALSE(device.hasCheckedForFirmwareUpdate());
  win::SettingsKey().Delete(L"UpdateWebServer");
  win::SettingsKey().Delete(L"UpdateServerPort");
}

}  // namespace cw_devicetest
