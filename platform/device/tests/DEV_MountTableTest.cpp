// The mount table's lines, the volumes among them, and their mount and unmount events.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DEV_MountTable.h"
#include "DEV_MountTables.h"
#include "DEV_VolumeMonitor.h"
#include "FND_RunLoop.h"
#include "TLX_TestFolder.h"

namespace dev_mount_table_test {

using dev_mount_tables::kBase;
using dev_mount_tables::Line;

TEST(DevMountTable, LinesVolumesAndEscapes) {
  const std::string text = std::string(kBase) + Line(50, "/media/u/CAM\\040ONE", "vfat", "ro") +
                           "not a table line\n"
                           "51 29 8:18 / /media/u/bad\\9 rw - vfat /dev/sdc1 rw\n"  // no escape of the kernel's
                           "52 29 8:19 / /media/u/short rw\n"                       // no separator
                           + Line(53, "/media/u/DISK", "exfat") + Line(54, "/media/u/DISK", "exfat");
  const std::vector<dev::MountEntry_t> entries = dev::ParseMountTable(text);
  ASSERT_EQ(entries.size(), 9u);
  EXPECT_EQ(entries[1].mountPoint, "/");
  EXPECT_EQ(entries[1].fileSystemType, "ext4");
  EXPECT_EQ(entries[1].source, "/dev/sda2");
  EXPECT_FALSE(entries[1].readOnly);
  EXPECT_EQ(entries[6].mountPoint, "/media/u/CAM ONE");
  EXPECT_TRUE(entries[6].readOnly);
  // Pseudo and network file systems are no volumes; a volume mounted twice is listed once.
  EXPECT_EQ(dev::VolumePaths(entries), (std::vector<std::string>{"/", "/media/u/CAM ONE", "/media/u/DISK"}));
  EXPECT_TRUE(dev::ParseMountTable("").empty());
  EXPECT_TRUE(dev::MountedVolumePaths("/nonexistent/mountinfo").empty());
}

// A mount table file that the test rewrites, and a monitor of it on this thread's loop.
struct Events_t {
  std::vector<std::vector<std::string>> mounted;
  std::vector<std::vector<std::string>> unmounted;
};

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void Replace(const std::string& path, const std::string& text) {
  Write(path + ".new", text);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

TEST(DevVolumeMonitor, MountsAndUnmountsAfterABurstOfChanges) {
  tlx::test::TempFolder_t folder("dev_mounts_");
  const std::string path = folder.Path().string() + "/mountinfo";
  Write(path, kBase);
  Events_t events;
  dev::VolumeMonitor_t monitor(
      [&](const std::vector<std::string>& mounted, const std::vector<std::string>& unmounted) {
        events.mounted.push_back(mounted);
        events.unmounted.push_back(unmounted);
      },
      path, std::chrono::milliseconds(50));
  EXPECT_EQ(monitor.Volumes(), (std::vector<std::string>{"/"}));
  fnd::RunLoop_t& loop = fnd::RunLoop_t::Current();
  const auto within = [] { return fnd::RunLoopClock_t::now() + std::chrono::seconds(5); };

  // Two cameras appear in one burst of rewrites: one event, in table order.
  Write(path, std::string(kBase) + Line(60, "/media/u/B", "vfat"));
  Write(path, std::string(kBase) + Line(60, "/media/u/B", "vfat") + Line(61, "/media/u/A", "vfat"));
  ASSERT_TRUE(loop.RunUntil([&] { return !events.mounted.empty(); }, within()));
  loop.RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(200));
  ASSERT_EQ(events.mounted.size(), 1u);
  EXPECT_EQ(events.mounted[0], (std::vector<std::string>{"/media/u/B", "/media/u/A"}));
  EXPECT_TRUE(events.unmounted[0].empty());

  // A change that touches no volume posts nothing.
  Replace(path, std::string(kBase) + Line(60, "/media/u/B", "vfat") + Line(61, "/media/u/A", "vfat") +
                    "70 29 0:40 / /tmp/x rw - tmpfs tmpfs rw\n");
  loop.RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(300));
  EXPECT_EQ(events.mounted.size(), 1u);

  // Replaced by rename: one unmounted.
  Replace(path, std::string(kBase) + Line(61, "/media/u/A", "vfat"));
  ASSERT_TRUE(loop.RunUntil([&] { return events.mounted.size() == 2; }, within()));
  EXPECT_TRUE(events.mounted[1].empty());
  EXPECT_EQ(events.unmounted[1], (std::vector<std::string>{"/media/u/B"}));
  EXPECT_EQ(monitor.Volumes(), (std::vector<std::string>{"/", "/media/u/A"}));
}

TEST(DevVolumeMonitor, WatchesTheKernelTable) {
  // The process's own table can be watched; nothing is mounted by the test.
  dev::VolumeMonitor_t monitor([](const std::vector<std::string>&, const std::vector<std::string>&) {});
  EXPECT_EQ(monitor.Volumes(), dev::MountedVolumePaths());
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(20));
}

}  // namespace dev_mount_table_test
