#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "FND_PropertyList.h"
#include "FND_RegularFile.h"
#include "TLX_NamedPipe.h"
#include "TLX_TestFolder.h"

namespace fnd_regular_file_test {

struct RegularFile : ::testing::Test {
  tlx::test::TempFolder_t folder{"fnd_regular_"};
  std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }
};

// Where a file is expected, a named pipe (no one writing), a folder and a device are
// refused at once, for reading and for writing, and the property-list reader says so.
TEST_F(RegularFile, PipesFoldersAndDevicesAreRefusedWithoutBlocking) {
  const std::string fifo = Path("pipe.plist");
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  const struct {
    std::string path;
    int error;
  } cases[] = {{fifo, EINVAL}, {folder.Path().string(), EISDIR}, {"/dev/zero", EINVAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    tlx::test::WithinTimeOnPipe(fifo, [&] {
      std::string bytes = "kept";
      errno = 0;
      EXPECT_FALSE(fnd::ReadRegularFile(c.path, bytes));
      EXPECT_EQ(errno, c.error);
      EXPECT_EQ(bytes, "kept");
      EXPECT_EQ(fnd::OpenRegularFile(c.path, O_RDONLY), -1);
      EXPECT_EQ(fnd::OpenRegularFile(c.path, O_RDWR), -1);
      std::string error;
      EXPECT_FALSE(fnd::ReadPropertyListFile(c.path, &error));
      EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    });
  }
  // A writer is refused too (with no reader on the pipe, the system refuses first).
  tlx::test::WithinTimeOnPipe(fifo, [&] { EXPECT_EQ(fnd::OpenRegularFile(fifo, O_WRONLY | O_TRUNC), -1); });
}

TEST_F(RegularFile, RegularFilesAreReadWholeWithinTheLimit) {
  const std::string path = Path("file");
  folder.MakeTextFile("file", "0123456789");
  std::string bytes;
  ASSERT_TRUE(fnd::ReadRegularFile(path, bytes));
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_TRUE(fnd::ReadRegularFile(path, bytes, 10));
  bytes = "kept";
  errno = 0;
  EXPECT_FALSE(fnd::ReadRegularFile(path, bytes, 9));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(bytes, "kept");
  errno = 0;
  EXPECT_FALSE(fnd::ReadRegularFile(Path("missing"), bytes));
  EXPECT_EQ(errno, ENOENT);

  // A descriptor handed out blocks as usual; a file created by the call is regular.
  const int fd = fnd::OpenRegularFile(Path("new"), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(::write(fd, "x", 1), 1);
  ::close(fd);
  EXPECT_TRUE(fnd::ReadRegularFile(Path("new"), bytes));
  EXPECT_EQ(bytes, "x");
}

// A link to a regular file is followed unless O_NOFOLLOW is asked for.
TEST_F(RegularFile, ALinkIsRefusedWithNoFollow) {
  folder.MakeTextFile("file", "content");
  ASSERT_EQ(::symlink(Path("file").c_str(), Path("link").c_str()), 0);
  std::string bytes;
  EXPECT_TRUE(fnd::ReadRegularFile(Path("link"), bytes));
  EXPECT_EQ(bytes, "content");
  bytes = "kept";
  errno = 0;
  EXPECT_FALSE(fnd::ReadRegularFile(Path("link"), bytes, SIZE_MAX, O_NOFOLLOW));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(bytes, "kept");
  EXPECT_EQ(fnd::OpenRegularFile(Path("link"), O_RDONLY | O_NOFOLLOW), -1);
  EXPECT_EQ(errno, ELOOP);
}

}  // namespace fnd_regular_file_test
