// Whether a volume is a camera with video support, or a camera the sandbox keeps closed.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "KAV_DeviceDescriptions.h"
#include "KAV_DeviceUtilities.h"
#include "TLX_TestFolder.h"

namespace kav_device_utilities_test {

using kav_device_descriptions::DataType;
using kav_device_descriptions::Description;

bool Unreadable(const std::string&) { return false; }
bool Readable(const std::string&) { return true; }

// The sandbox variable set for the scope.
struct Sandboxed_t {
  Sandboxed_t() { setenv("APP_SANDBOX_CONTAINER_ID", "test", 1); }
  ~Sandboxed_t() { unsetenv("APP_SANDBOX_CONTAINER_ID"); }
};

TEST(KavDeviceUtilities, DescriptionNamesVideos) {
  const struct {
    std::string description;
    bool camera;
  } cases[] = {
      {kav_device_descriptions::CameraDescription(), true},
      {Description(DataType("  Videos\n")), true},
      {Description(DataType("videos")), false},
      {Description(DataType("Video")), false},
      {Description(DataType("GPSData")), false},
      {"<Device><MassStorageMode>" + DataType("Videos") + "</MassStorageMode><broken", true},  // read before the break
      {"not XML", false},
  };
  for (const auto& c : cases) {
    tlx::test::TempFolder_t volume("kav_volume_");
    volume.MakeTextFile("Talvex/TalvexDevice.xml", c.description);
    EXPECT_EQ(app::IsTalvexDeviceWithVideoSupport(volume.Path().string()), c.camera) << c.description;
    EXPECT_EQ(app::IsTalvexDeviceWithVideoSupport(volume.Path().string() + "/"), c.camera) << c.description;
    EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupportNotAccessible(volume.Path().string())) << c.description;
  }
  tlx::test::TempFolder_t empty("kav_volume_");
  EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupport(empty.Path().string()));
}

TEST(KavDeviceUtilities, SandboxAndTheNetFolder) {
  tlx::test::TempFolder_t volume("kav_volume_");
  volume.MakeTextFile("Talvex/kavo_copyrights.txt", "(c)");
  const std::string path = volume.Path().string();
  tlx::test::TempFolder_t camera("kav_volume_");
  camera.MakeTextFile("Talvex/TalvexDevice.xml", Description(DataType("Videos")));
  camera.MakeTextFile("Talvex/kavo_copyrights.txt", "(c)");
  // Not in the sandbox: the inaccessible test is false whatever the readability.
  EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupportNotAccessible(path, &Unreadable));
  EXPECT_TRUE(app::IsTalvexDeviceWithVideoSupport(camera.Path().string(), &Unreadable));
  {
    Sandboxed_t sandbox;
    EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupport(path, &Unreadable));
    EXPECT_TRUE(app::IsTalvexDeviceWithVideoSupportNotAccessible(path, &Unreadable));
    EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupportNotAccessible(path, &Readable));
    EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupport(camera.Path().string(), &Unreadable));
    EXPECT_TRUE(app::IsTalvexDeviceWithVideoSupportNotAccessible(camera.Path().string(), &Unreadable));
    EXPECT_TRUE(app::IsTalvexDeviceWithVideoSupport(camera.Path().string(), &Readable));
    tlx::test::TempFolder_t other("kav_volume_");  // no marker
    EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupportNotAccessible(other.Path().string(), &Unreadable));
    // "/net" is neither, whatever it holds.
    EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupport("/net", &Readable));
    EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupportNotAccessible("/net", &Unreadable));
  }
  EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupport("/net"));
  EXPECT_FALSE(app::IsTalvexDeviceWithVideoSupportNotAccessible("/net"));
}

// In a root of the test's own (a chroot, in a user namespace where the test is not root)
// "/net" holds a whole camera: neither test answers for it, while the same camera under
// another name answers both. The verdicts come back as the child's exit code.
int NetFolderInOwnRoot(const std::string& root) {
  {
    // Reads one description before the change of root, so the parser library is set up.
    tlx::test::TempFolder_t warm("kav_volume_");
    warm.MakeTextFile("Talvex/TalvexDevice.xml", kav_device_descriptions::CameraDescription());
    if (!app::IsTalvexDeviceWithVideoSupport(warm.Path().string())) return 10;
  }
  if (::geteuid() != 0 && ::unshare(CLONE_NEWUSER) != 0) return 20;
  if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0) return 20;
  setenv("APP_SANDBOX_CONTAINER_ID", "test", 1);
  if (!app::IsTalvexDeviceWithVideoSupport("/cam", &Readable)) return 11;
  if (!app::IsTalvexDeviceWithVideoSupportNotAccessible("/cam", &Unreadable)) return 12;
  if (app::IsTalvexDeviceWithVideoSupport("/net", &Readable)) return 13;
  if (app::IsTalvexDeviceWithVideoSupportNotAccessible("/net", &Unreadable)) return 14;
  unsetenv("APP_SANDBOX_CONTAINER_ID");
  if (app::IsTalvexDeviceWithVideoSupport("/net")) return 15;
  return 0;
}

TEST(KavDeviceUtilitiesDeathTest, NetHoldingACameraIsNeither) {
  tlx::test::TempFolder_t root("kav_root_");
  for (const std::string volume : {"net", "cam"}) {
    root.MakeTextFile(volume + "/Talvex/TalvexDevice.xml", kav_device_descriptions::CameraDescription());
    root.MakeTextFile(volume + "/Talvex/kavo_copyrights.txt", "(c)");
  }
  GTEST_FLAG_SET(death_test_style, "fast");
  // _Exit: the leak check at a normal exit needs /proc, which the own root lacks.
  EXPECT_EXIT(std::_Exit(NetFolderInOwnRoot(root.Path().string())), testing::ExitedWithCode(0), "");
}

}  // namespace kav_device_utilities_test
