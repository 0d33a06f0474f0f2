// Whether a folder may be written: the access test on a plain folder; a read-only mount is
// tested where mounts can be made (the device library's finder tests).
#include <gtest/gtest.h>

#include <filesystem>

#include "DEV_Writable.h"
#include "TLX_TestFolder.h"

namespace dev_writable_test {

TEST(DevWritable, PlainFoldersAndMissingPaths) {
  tlx::test::TempFolder_t folder;
  EXPECT_TRUE(dev::IsWritablePath(folder.Path().string()));
  EXPECT_FALSE(dev::IsWritablePath((folder.Path() / "missing").string()));
  EXPECT_FALSE(dev::IsWritablePath(""));
  EXPECT_FALSE(dev::IsWritablePath("/proc/self/status/x"));
}

}  // namespace dev_writable_test
