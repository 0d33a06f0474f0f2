// The device controller, driven by a mount table the test writes and rewrites, without a
// window: the current camera, its background log read, its usage row, the announcements and
// the quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Utf.h"
#include "CW_CameraVolumes.h"
#include "CW_Device.h"
#include "CW_DeviceController.h"
#include "CW_GpsLogFakes.h"
#include "DEV_MountTables.h"
#include "FND_RunLoop.h"
#include "NOTIFICATION_Center.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "TY_AppUsageDBManager.h"
#include "USG_DevicesInfoData.h"

namespace cw_devicecontrollertest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using cw_gps_log_fakes::FakeAppDelegate_t;

struct UsageRows_t : TYAppUsageDBManager {
  int saveDeviceInfoData(usg::DevicesInfoData_t* row) override {
    rows.push_back(*row);
    return 1;
  }
  std::vector<usg::DevicesInfoData_t> rows;
};

// The digest as md5sum computes it.
std::wstring Md5sum(const std::string& text) {
  const std::string command = "printf %s '" + text + "' | md5sum";
  FILE* pipe = popen(command.c_str(), "r");
  char digits[33] = {};
  const std::size_t read = pipe != nullptr ? fread(digits, 1, 32, pipe) : 0;
  if (pipe != nullptr) pclose(pipe);
  return read == 32 ? base::string::FromUtf8(digits) : L"";
}

class DeviceControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TYAppUsageDBManager::setSharedInstance(&mUsage);
    notification::DefaultCenter().AddObserver(kDeviceConnectionChangedNotification, this,
                                              [this](const notification::Center_t::InfoPtr_t& info) {
                                                EXPECT_EQ(info->Sender(), nullptr);
                                                ++mPosts;
                                              });
    WriteTable({});
  }
  void TearDown() override {
    notification::DefaultCenter().RemoveObserver(this);
    TYAppUsageDBManager::setSharedInstance(nullptr);
  }

  // A camera volume under the test folder, with two movies and their logs.
  std::string Camera(const std::string& name, const std::string& id = "12345") const {
    const fs::path root = mFolder.Path() / "media" / name;
    cw_camera_volumes::MakeCamera(root, 2, 3);
    cw_camera_volumes::WriteText(root / "Talvex" / "TalvexDevice.xml",
                                 cw_camera_volumes::Description(cw_camera_volumes::UsualDataTypes(), "Kavo " + name, id));
    return root.string();
  }
  std::string Stick(const std::string& name) const {
    const fs::path root = mFolder.Path() / "media" / name;
    cw_camera_volumes::WriteText(root / "DCIM" / "photo.jpg", "jpeg");
    return root.string();
  }

  // The mount table: the machine's own lines, then the volumes as removable media, replaced
  // whole as the kernel's table changes.
  void WriteTable(const std::vector<std::string>& volumes) const {
    std::string text = dev_mount_tables::kBase;
    int id = 100;
    for (const std::string& volume : volumes) text += dev_mount_tables::Line(id++, volume, "vfat");
    const std::string temporary = mTable + ".new";
    std::ofstream(temporary, std::ios::binary) << text;
    ASSERT_EQ(std::rename(temporary.c_str(), mTable.c_str()), 0);
  }

  DeviceController::Settings_t Settings() const {
    DeviceController::Settings_t settings;
    settings.mountTablePath = mTable;
    settings.debounce = 20ms;
    return settings;
  }

  static bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    return fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + bound);
  }
  // Lets the monitor see a change that it should not announce.
  static void RunFor(std::chrono::milliseconds time) { fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + time); }

  tlx::test::TempFolder_t mFolder{"cw_controller_"};
  const std::string mTable = (mFolder.Path() / "mountinfo").string();
  FakeAppDelegate_t mAppDelegate;
  UsageRows_t mUsage;
  int mPosts = 0;
};

TEST_F(DeviceControllerTest, NoCameraGivesNoDeviceAndOneAnnouncement) {
  WriteTable({Stick("STICK")});
  DeviceController controller(mAppDelegate, Settings());
  EXPECT_EQ(mAppDelegate.delegates, std::vector<ApplicationTerminationDelegate*>{&controller});
  EXPECT_EQ(mPosts, 0);  // made, not yet scanning
  controller.lookForDevices();
  EXPECT_EQ(controller.device(), nullptr);
  EXPECT_FALSE(controller.hasDeviceNotAccessible());
  EXPECT_FALSE(controller.isReadingDevice());
  EXPECT_EQ(mPosts, 1);
  EXPECT_TRUE(mUsage.rows.empty());
}

TEST_F(DeviceControllerTest, MountsAndUnmountsChangeTheCurrentCamera) {
  const std::string first = Camera("CAM1");
  const std::string second = Camera("CAM2", "67890");
  const std::string stick = Stick("STICK");
  WriteTable({first});
  DeviceController controller(mAppDelegate, Settings());
  controller.lookForDevices();
  ASSERT_NE(controller.device(), nullptr);
  const std::shared_ptr<Device> current = controller.device();
  EXPECT_EQ(current->devicePath(), first);
  EXPECT_EQ(mPosts, 1);
  EXPECT_TRUE(RunUntil([&] { return !controller.isReadingDevice(); }));

  // An unrelated volume, then a second camera behind the current one: nothing changes.
  WriteTable({first, stick});
  RunFor(300ms);
  WriteTable({first, stick, second});
  RunFor(300ms);
  EXPECT_EQ(mPosts, 1);
  EXPECT_EQ(controller.device(), current);
  EXPECT_EQ(mUsage.rows.size(), 1u);

  // The current camera goes: the second becomes current, its logs are read in the
  // background, it is recorded and announced once.
  WriteTable({stick, second});
  ASSERT_TRUE(RunUntil([&] { return mPosts == 2; }));
  ASSERT_NE(controller.device(), nullptr);
  EXPECT_EQ(controller.device()->devicePath(), second);
  EXPECT_TRUE(RunUntil([&] { return !controller.isReadingDevice(); }));
  // Read before: finding a movie's log now asks the cancel test once per track only (no walk).
  struct Counting_t : thr::CancelRequestedFunctor_t {
    bool operator()() const override { return ++calls, false; }
    mutable int calls = 0;
  } counting;
  EXPECT_EQ(controller.device()->gpxFileForMovieFile(second + "/DCIM/100KAVO/CLIP0001.MP4", &counting),
            second + "/GPX/TRACK0001.gpx");
  EXPECT_EQ(counting.calls, 2);
  RunFor(100ms);
  EXPECT_EQ(mPosts, 2);

  // The rows hold the digest of the unit id, never the id.
  ASSERT_EQ(mUsage.rows.size(), 2u);
  EXPECT_EQ(mUsage.rows[0].device_id, Md5sum("12345"));
  EXPECT_EQ(mUsage.rows[0].device_id, L"827ccb0eea8a706c4c34a16891f84e7b");
  EXPECT_EQ(mUsage.rows[1].device_id, Md5sum("67890"));
  EXPECT_EQ(mUsage.rows[1].device_model.Value(), L"Kavo CAM2");
  EXPECT_EQ(mUsage.rows[1].software_version.Value(), L"360");
  EXPECT_EQ(mUsage.rows[1].device_info.Value(), L"006-B1234-00");
  const auto text = [](const glo::Optional_t<std::wstring>& value) {
    return value.IsKnown() ? value.Value() : std::wstring();
  };
  for (const usg::DevicesInfoData_t& row : mUsage.rows) {
    for (const std::wstring& field :
         {row.device_id, text(row.device_model), text(row.software_version), text(row.device_info)}) {
      EXPECT_EQ(field.find(L"12345"), std::wstring::npos);
      EXPECT_EQ(field.find(L"67890"), std::wstring::npos);
    }
  }

  // The last camera goes.
  WriteTable({stick});
  ASSERT_TRUE(RunUntil([&] { return mPosts == 3; }));
  EXPECT_EQ(controller.device(), nullptr);
}

TEST_F(DeviceControllerTest, TwoCamerasAtOnceGiveTheFirstInTableOrder) {
  const std::string a = Camera("A");
  const std::string b = Camera("B");
  WriteTable({Stick("STICK"), b, a});
  DeviceController controller(mAppDelegate, Settings());
  controller.lookForDevices();
  ASSERT_NE(controller.device(), nullptr);
  EXPECT_EQ(controller.device()->devicePath(), b);
  EXPECT_EQ(mPosts, 1);
  EXPECT_EQ(mUsage.rows.size(), 1u);
  EXPECT_TRUE(RunUntil([&] { return !controller.isReadingDevice(); }));
}

TEST_F(DeviceControllerTest, ACameraTheSandboxKeepsClosedIsNoticed) {
  const std::string camera = Camera("CAM");
  cw_camera_volumes::WriteText(fs::path(camera) / "Talvex" / "kavo_copyrights.txt", "(c)");
  WriteTable({camera});
  setenv("APP_SANDBOX_CONTAINER_ID", "test", 1);
  DeviceController::Settings_t settings = Settings();
  settings.isReadable = [](const std::string&) { return false; };
  DeviceController controller(mAppDelegate, settings);
  controller.lookForDevices();
  unsetenv("APP_SANDBOX_CONTAINER_ID");
  EXPECT_EQ(controller.device(), nullptr);
  EXPECT_TRUE(controller.hasDeviceNotAccessible());
  EXPECT_EQ(mPosts, 1);
  // Outside the sandbox the next scan finds the camera and clears the flag.
  controller.lookForDevices();
  EXPECT_NE(controller.device(), nullptr);
  EXPECT_FALSE(controller.hasDeviceNotAccessible());
  EXPECT_TRUE(RunUntil([&] { return !controller.isReadingDevice(); }));
}

// A cancel test that holds the reading thread at its first call until released, then cancels.
class Gate_t : public thr::CancelRequestedFunctor_t {
 public:
  bool operator()() const override {
    std::unique_lock<std::mutex> lock(mMutex);
    mEntered = true;
    mChanged.notify_all();
    mChanged.wait(lock, [this] { return mReleased; });
    return true;
  }
  void WaitUntilEntered() const {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mEntered; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mMutex);
    mReleased = true;
    mChanged.notify_all();
  }

 private:
  mutable std::mutex mMutex;
  mutable std::condition_variable mChanged;
  mutable bool mEntered = false;
  bool mReleased = false;
};

TEST_F(DeviceControllerTest, AQuitDuringALogReadWaitsForTheReadToStop) {
  WriteTable({Camera("CAM")});
  std::vector<std::function<void()>> queued;
  DeviceController::Settings_t settings = Settings();
  settings.backgroundQueue = [&](std::function<void()> block) { queued.push_back(std::move(block)); };
  DeviceController controller(mAppDelegate, settings);
  controller.lookForDevices();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_TRUE(controller.isReadingDevice());
  const std::shared_ptr<Device> camera = controller.device();

  // Another reader holds the camera's lock, so the controller's read waits inside its run.
  Gate_t gate;
  std::thread holder([&] { camera->receiveDatabaseIfNeeded(&gate); });
  gate.WaitUntilEntered();
  std::thread reader(queued[0]);

  EXPECT_TRUE(controller.applicationCanTerminate());
  EXPECT_FALSE(controller.readyForApplicationTerminate());
  RunFor(50ms);
  EXPECT_TRUE(mAppDelegate.ready.empty());
  // The holder stops; the controller's read then meets the quit's cancel at its first test.
  gate.Release();
  holder.join();
  reader.join();
  ASSERT_TRUE(RunUntil([&] { return !mAppDelegate.ready.empty(); }));
  RunFor(50ms);
  EXPECT_EQ(mAppDelegate.ready, std::vector<ApplicationTerminationDelegate*>{&controller});
  EXPECT_FALSE(controller.isReadingDevice());
  // Both runs stopped before their first file: the logs are still to be read, and the
  // next lookup reads them.
  EXPECT_EQ(camera->gpxFileForMovieFile(camera->devicePath() + "/DCIM/100KAVO/CLIP0000.MP4", nullptr),
            camera->devicePath() + "/GPX/TRACK0000.gpx");
  EXPECT_TRUE(controller.readyForApplicationTerminate());
}

TEST_F(DeviceControllerTest, AQuitWithNoReadRunningIsReadyAtOnce) {
  WriteTable({});
  DeviceController controller(mAppDelegate, Settings());
  controller.lookForDevices();
  EXPECT_TRUE(controller.applicationCanTerminate());
  EXPECT_TRUE(controller.readyForApplicationTerminate());
  RunFor(50ms);
  EXPECT_TRUE(mAppDelegate.ready.empty());
}

TEST_F(DeviceControllerTest, PossibleCameraVolumeByItsMarker) {
  const std::string stick = Stick("STICK");
  const std::string marked = Stick("MARKED");
  cw_camera_volumes::WriteText(fs::path(marked) / "Talvex" / "kavo_copyrights.txt", "(c)");
  const std::string gone = (mFolder.Path() / "media" / "GONE").string();
  WriteTable({"/net", gone, stick, marked});
  testing::internal::CaptureStderr();
  EXPECT_EQ(DeviceController::possibleKavoDeviceUrl(mTable), marked);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Error detecting possible KAVO device: "), std::string::npos) << log;
  WriteTable({stick});
  EXPECT_EQ(DeviceController::possibleKavoDeviceUrl(mTable), std::nullopt);
}

}  // namespace cw_devicecontrollertest
