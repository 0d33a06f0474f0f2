/*
 * Exercises fil::File_t on real files in a temporary folder: opening and its errors, reading,
 * writing, seeking, copying and the GetBuffer window. The tests share a fixture but no file
 * objects; expected bytes come from Pattern, and written data is checked by reading the file back
 * from disk once the File_t has been closed or destroyed. That order matters because stdio may
 * hold written bytes in its buffer until then. Positions are checked alongside the data, since
 * reads, writes and seeks share one file position that GetBuffer must leave alone.
 */
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "BASE_FsPath.h"
#include "FIL_CachedReadFile.h"
#include "FIL_Exception.h"
#include "FIL_File.h"
#include "FIL_TestFiles.h"
#include "TLX_NamedPipe.h"

namespace fil_filetest {

using fil::File_t;
using fil::FileIntf_t;
using fil_test::Bytes;
using fil_test::Pattern;

class FilFile : public fil_test::TempFolder {};

TEST_F(FilFile, MissingFileForReadingIsNotFoundAndCarriesThePath) {
  std::wstring path = PathOf("missing.bin");
  // Both modes need an existing file, so neither may create the missing one.
  for (auto mode : {FileIntf_t::eOpenForRead, FileIntf_t::eOpenForReadWrite}) {
    File_t f;
    try {
      f.Open(path, mode);
      FAIL() << "no error for mode " << mode;
    } catch (fil::FileNotFound_t const& e) {
      EXPECT_EQ(e.Path(), path);
    }
    // A failed Open leaves the object closed with an empty name, not half open under the path it
    // was given.
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(f.Name().empty());
  }
  EXPECT_THROW(File_t(path, FileIntf_t::eOpenForRead), fil::FileNotFound_t);
}

// A file opened to be read must be a regular file: a named pipe no one writes to, a
// device or a folder is refused at once as no file, by both readers.
TEST_F(FilFile, PipesDevicesAndFoldersAreNoFileToRead) {
  const std::string fifo = (mFolder / "pipe.bin").string();
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  for (const std::wstring& path : {PathOf("pipe.bin"), std::wstring(L"/dev/zero"), PathOf("")}) {
    SCOPED_TRACE(base::string::ToUtf8(path));
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that opened
    // first and checked the file type later could hang here instead of failing. That is why the
    // attempts run through this helper.
    tlx::test::WithinTimeOnPipe(fifo, [&] {
      for (auto mode : {FileIntf_t::eOpenForRead, FileIntf_t::eOpenForReadWrite}) {
        File_t f;
        EXPECT_THROW(f.Open(path, mode), fil::FileNotFound_t) << mode;
        EXPECT_FALSE(f.IsOpen());
      }
      EXPECT_THROW(fil::CachedReadFile_t cached(path, fil::CachedReadFile_t::kDefaultPageCount), fil::FileNotFound_t);
    });
  }
  // A regular file still opens in both modes.
  const std::wstring file = MakeFile("plain.bin", Pattern(4));
  for (auto mode : {FileIntf_t::eOpenForRead, FileIntf_t::eOpenForReadWrite}) {
    File_t f(file, mode);
    EXPECT_EQ(f.Size(), 4u);
  }
}

TEST_F(FilFile, OpenModesSetSizeAndPosition) {
  struct Case {
    FileIntf_t::OpenFor_t mode;
    bool existing;
    unsigned long size, position;
  };
  // Each row gives the mode, whether a 10-byte file is made beforehand, and the expected size and
  // position. Truncating modes turn 10 bytes into 0, and both append modes start at position 10,
  // although eOpenForReadAppend can read anywhere.
  Case const cases[] = {
      {FileIntf_t::eOpenForRead, true, 10, 0},
      {FileIntf_t::eOpenForWrite, true, 0, 0},
      {FileIntf_t::eOpenForAppend, true, 10, 10},
      {FileIntf_t::eOpenForAppend, false, 0, 0},
      {FileIntf_t::eOpenForReadWrite, true, 10, 0},
      {FileIntf_t::eOpenForReadWriteCreate, true, 0, 0},
      {FileIntf_t::eOpenForReadWriteCreate, false, 0, 0},
      {FileIntf_t::eOpenForReadAppend, true, 10, 10},
      {FileIntf_t::eOpenForReadAppend, false, 0, 0},
  };
  int n = 0;
  for (Case const& c : cases) {
    // A new name for each row keeps a file created by one row from being found by a later row that
    // expects none.
    std::string name = std::string("f").append(std::to_string(n++));
    if (c.existing) MakeFile(name, Pattern(10));
    File_t f(PathOf(name), c.mode);
    SCOPED_TRACE(name);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.Name(), PathOf(name));
    EXPECT_EQ(f.Size(), c.size);
    EXPECT_EQ(f.CurrentPosition(), c.position);
  }
}

TEST_F(FilFile, ReadNearTheEndReturnsWhatIsThere) {
  Bytes content = Pattern(100);
  File_t f(MakeFile("a", content), FileIntf_t::eOpenForRead);
  unsigned char buf[10] = {};
  // Only bytes 97, 98 and 99 are left, so a request for 10 yields 3 and the position stops at 100,
  // not 107.
  EXPECT_EQ(f.ReadAt(97, buf, 10), 3u);
  EXPECT_EQ(Bytes(buf, buf + 3), Bytes(content.begin() + 97, content.end()));
  EXPECT_EQ(f.CurrentPosition(), 100u);
  EXPECT_EQ(f.Read(buf, 10), 0u);
  // Reading again after the end was hit still sees the data.
  EXPECT_EQ(f.ReadAt(0, buf, 10), 10u);
  EXPECT_EQ(Bytes(buf, buf + 10), Bytes(content.begin(), content.begin() + 10));
  EXPECT_EQ(f.CurrentPosition(), 10u);
}

TEST_F(FilFile, WritesRaiseTheSizeAndReadBack) {
  std::wstring path = PathOf("w");
  File_t f(path, FileIntf_t::eOpenForReadWriteCreate);
  Bytes a = Pattern(300);
  f.Write(a.data(), a.size());
  EXPECT_EQ(f.Size(), 300u);
  EXPECT_EQ(f.CurrentPosition(), 300u);
  f.AbsoluteSeek(100);
  unsigned char four[4] = {1, 2, 3, 4};
  f.Write(four, 4);  // overwrite inside: the size stays
  EXPECT_EQ(f.Size(), 300u);
  unsigned char back[8] = {};
  // Standard C streams need a flush or a reposition between a write and a following read. The
  // caller does neither here, so File_t has to take care of it. The write at 100 ended at 104,
  // which is where the read starts.
  EXPECT_EQ(f.Read(back, 8), 8u);  // a read straight after a write
  EXPECT_EQ(Bytes(back, back + 8), Bytes(a.begin() + 104, a.begin() + 112));
  f.AbsoluteSeek(400);  // past the end is allowed; a write there fills the gap
  f.Write(four, 4);
  EXPECT_EQ(f.Size(), 404u);
  // The write at 400 ended at 404, and 404 - 304 = 100, the start of the four bytes patched
  // earlier.
  EXPECT_EQ(f.RelativeSeek(-304), 100u);
  EXPECT_EQ(f.Read(back, 4), 4u);
  EXPECT_EQ(Bytes(back, back + 4), Bytes(four, four + 4));
  // Closing hands the buffered bytes to the system; reading the disk before that could miss some
  // of them.
  f.Close();
  Bytes disk = ReadFile("w");
  ASSERT_EQ(disk.size(), 404u);
  // Offset 300 is the first byte of the gap between the old end and the write at 400, and it reads
  // as zero.
  EXPECT_EQ(disk[300], 0);
  EXPECT_EQ(Bytes(disk.begin() + 400, disk.end()), Bytes(four, four + 4));
}

TEST_F(FilFile, WritebackStartedFromAnotherThreadLeavesTheBytesAndPositionAsWritten) {
  // The disk write of what has been written is started from another thread while this
  // one goes on writing (and seeking back to patch a byte); the file holds exactly what
  // was written. Without an open file, and for an empty range, nothing happens.
  File_t f;
  f.StartWriteback(0, 4096);
  std::wstring path = PathOf("wb");
  f.Open(path, FileIntf_t::eOpenForReadWriteCreate);
  Bytes const a = Pattern(1 << 20);
  std::thread other;
  for (int i = 0; i < 8; ++i) {
    f.Write(a.data(), a.size());
    // The join comes after the write so that the previous round's writeback can overlap it. It
    // must still come before the assignment below, because assigning to a std::thread that is
    // still joinable ends the program.
    if (other.joinable()) other.join();
    unsigned long const end = f.CurrentPosition();
    // The end is captured by value: asking for the position inside the thread would race with the
    // writes going on here.
    other = std::thread([&f, end] {
      f.StartWriteback(0, end);
      f.StartWriteback(end, end);
    });
  }
  // StartWriteback may not run while the file is being closed, so the last thread has to finish
  // before Close.
  other.join();
  EXPECT_EQ(f.CurrentPosition(), 8ul << 20);
  unsigned char const patch = 0xA5;
  f.AbsoluteSeek(5);
  f.Write(&patch, 1);
  f.Close();
  f.StartWriteback(0, 4096);
  Bytes disk = ReadFile("wb");
  ASSERT_EQ(disk.size(), std::size_t{8} << 20);
  Bytes expected;
  for (int i = 0; i < 8; ++i) expected.insert(expected.end(), a.begin(), a.end());
  // Seeking back to 5 replaced one byte in place, so the length stays at 8 MiB and only this byte
  // differs.
  expected[5] = patch;
  EXPECT_TRUE(disk == expected);
}

TEST_F(FilFile, AppendModesWriteAtTheEnd) {
  MakeFile("app", Pattern(10));
  {
    File_t f(PathOf("app"), FileIntf_t::eOpenForReadAppend);
    unsigned char b[2] = {};
    EXPECT_EQ(f.ReadAt(2, b, 2), 2u);  // reads anywhere
    unsigned char x[3] = {7, 8, 9};
    // The read left the position at 4, yet the bytes go to 10 to 12, giving size and position 13.
    f.Write(x, 3);  // lands at the end whatever the read position
    EXPECT_EQ(f.Size(), 13u);
    EXPECT_EQ(f.CurrentPosition(), 13u);
  }
  Bytes disk = ReadFile("app");
  Bytes expected = Pattern(10);
  expected.insert(expected.end(), {7, 8, 9});
  EXPECT_EQ(disk, expected);
}

TEST_F(FilFile, SeekErrors) {
  File_t f(MakeFile("s", Pattern(10)), FileIntf_t::eOpenForRead);
  // From position 0 this would lead to -11, before the start of the file.
  EXPECT_THROW(f.RelativeSeek(-11), base::file::Exception_t);
  try {
    // Seeking past the end is allowed, so the error needs an offset that does not fit the signed
    // offsets of the system: ~0UL is the largest unsigned 64-bit value.
    f.AbsoluteSeek(~0UL);
    FAIL();
  } catch (fil::BadFilePosition_t const& e) {
    EXPECT_EQ(e.Offset(), ~0UL);
    EXPECT_EQ(e.Path(), PathOf("s"));
  }
  // Neither failed seek moved the position.
  EXPECT_EQ(f.CurrentPosition(), 0u);
}

TEST_F(FilFile, ClosedFileOperationsThrow) {
  File_t f;
  EXPECT_FALSE(f.IsOpen());
  unsigned char b[4];
  unsigned char const* p = nullptr;
  // A closed File_t throws when asked for its size, unlike CachedReadFile_t, which answers 0.
  EXPECT_THROW(f.Size(), base::file::Exception_t);
  EXPECT_THROW(f.CurrentPosition(), base::file::Exception_t);
  EXPECT_THROW(f.Read(b, 4), fil::FileNotOpen_t);
  EXPECT_THROW(f.Write(b, 4), fil::FileNotOpen_t);
  EXPECT_THROW(f.AbsoluteSeek(1), fil::FileNotOpen_t);
  EXPECT_THROW(f.GetBuffer(&p, nullptr), fil::FileNotOpen_t);
  f.Open(MakeFile("c", Pattern(4)), FileIntf_t::eOpenForRead);
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(f.Name().empty());
  EXPECT_THROW(f.Size(), base::file::Exception_t);
}

TEST_F(FilFile, CloseReportsDataThatCouldNotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Writes to this device fail for lack of space. It opens although it is no regular file, because
  // that rule applies to files opened to be read.
  File_t f(L"/dev/full", FileIntf_t::eOpenForWrite);
  unsigned char b[16] = {};
  f.Write(b, sizeof b);  // buffered by stdio, fails only when flushed
  EXPECT_THROW(f.Close(), base::file::Exception_t);
  // The object ends up closed even though Close threw.
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(FilFile, PermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::wstring path = MakeFile("locked", Pattern(4));
  std::filesystem::permissions(mFolder / "locked", std::filesystem::perms::none);
  EXPECT_THROW(File_t(path, FileIntf_t::eOpenForRead), fil::FilePermissionError_t);
}

TEST_F(FilFile, NameAndFolderAreJoinedWithOneSeparator) {
  MakeFile("n.bin", Pattern(3));
  std::wstring folder = base::file::WidePath(mFolder);
  for (std::wstring const& f : {folder, folder + L"/"}) {
    File_t file(L"n.bin", f, FileIntf_t::eOpenForRead);
    EXPECT_EQ(file.Name(), folder + L"/n.bin");
  }
  EXPECT_EQ(fil::detail::JoinFolderAndName(L"", L"x"), L"x");
  // A trailing backslash counts as a separator too, so no slash is added after it.
  EXPECT_EQ(fil::detail::JoinFolderAndName(L"a\\", L"x"), L"a\\x");
  EXPECT_EQ(fil::detail::JoinFolderAndName(L"a", L"x"), L"a/x");
}

TEST_F(FilFile, PathWithEmbeddedNulNamesNoFile) {
  MakeFile("real", Pattern(3));
  // A file named by the part before the NUL does exist, so a path silently cut there would open it
  // and no error would be thrown.
  std::wstring path = PathOf("real") + std::wstring(1, L'\0') + L"more";
  EXPECT_THROW(File_t(path, FileIntf_t::eOpenForRead), fil::FileNotFound_t);
}

TEST_F(FilFile, CopiesAndClonesAreIndependentReaders) {
  std::wstring path = MakeFile("c", Pattern(50));
  File_t f(path, FileIntf_t::eOpenForReadWrite);
  f.AbsoluteSeek(20);
  File_t copy(f);
  std::unique_ptr<File_t> clone(f.CloneForRead());
  for (File_t* other : {&copy, clone.get()}) {
    EXPECT_EQ(other->Name(), path);
    EXPECT_EQ(other->CurrentPosition(), 0u);
    unsigned char b[5];
    EXPECT_EQ(other->Read(b, 5), 5u);
    // The original is open for reading and writing, but copies and clones are opened for reading
    // whatever its mode.
    EXPECT_THROW(other->Write(b, 5), base::file::Exception_t);  // opened for reading
  }
  EXPECT_EQ(f.CurrentPosition(), 20u);
  File_t closed;
  File_t closedCopy(closed);
  EXPECT_FALSE(closedCopy.IsOpen());
}

// The window is 512 bytes aligned to 512; *backCount counts from its start up to and
// including the current byte.
TEST_F(FilFile, GetBufferWindows) {
  Bytes content = Pattern(5000);
  File_t f(MakeFile("g", content), FileIntf_t::eOpenForRead);
  struct Case {
    unsigned long pos;
    unsigned int count, back;
  };
  // For position 700 the window is 512 to 1023, so 1024 - 700 = 324 bytes lie ahead and 700 - 512
  // + 1 = 189 count back. The last window starts at 4608 and is cut by the end of the file: 5000 -
  // 4608 = 392.
  Case const cases[] = {{700, 324, 189}, {0, 512, 1}, {511, 1, 512}, {512, 512, 1},
                        {4608, 392, 1},  {4999, 1, 392}, {600, 424, 89}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.pos);
    f.AbsoluteSeek(c.pos);
    unsigned char const* p = nullptr;
    unsigned int back = 0;
    EXPECT_EQ(f.GetBuffer(&p, &back), c.count);
    EXPECT_EQ(back, c.back);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, p + c.count), Bytes(content.begin() + c.pos, content.begin() + c.pos + c.count));
    // Since the back count includes the current byte, the window starts at p - (back - 1).
    EXPECT_EQ(Bytes(p - (back - 1), p + 1), Bytes(content.begin() + c.pos - (back - 1), content.begin() + c.pos + 1));
    EXPECT_EQ(f.CurrentPosition(), c.pos);
    // The file position is unchanged: a read continues there.
    unsigned char one = 0;
    EXPECT_EQ(f.Read(&one, 1), 1u);
    EXPECT_EQ(one, content[c.pos]);
  }
}

TEST_F(FilFile, GetBufferAtOrPastTheEndOffersNothing) {
  File_t f(MakeFile("e", Pattern(1024)), FileIntf_t::eOpenForRead);
  for (unsigned long pos : {1024UL, 1500UL, 5000UL}) {
    f.AbsoluteSeek(pos);
    // The pointer and the count start with other values, so the null and the 0 checked below must
    // have been set by the call.
    unsigned char const* p = reinterpret_cast<unsigned char const*>(&f);
    unsigned int back = 99;
    EXPECT_EQ(f.GetBuffer(&p, &back), 0u);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(back, 0u);
  }
}

TEST_F(FilFile, GetBufferSeesWhatWasWritten) {
  File_t f(MakeFile("w", Pattern(600)), FileIntf_t::eOpenForReadWrite);
  unsigned char const* p = nullptr;
  f.AbsoluteSeek(10);
  // This first call loads the window 0 to 511 (512 - 10 = 502), so the write below has earlier
  // window contents that must not be served again.
  ASSERT_EQ(f.GetBuffer(&p, nullptr), 502u);
  unsigned char x[2] = {0xAB, 0xCD};
  f.Write(x, 2);  // inside the window
  f.AbsoluteSeek(10);
  ASSERT_EQ(f.GetBuffer(&p, nullptr), 502u);
  EXPECT_EQ(p[0], 0xAB);
  EXPECT_EQ(p[1], 0xCD);
  // A write that grows the file into the window's range lengthens it.
  f.AbsoluteSeek(600);
  Bytes more = Pattern(100, 9);
  f.Write(more.data(), more.size());
  f.AbsoluteSeek(520);
  EXPECT_EQ(f.GetBuffer(&p, nullptr), 180u);  // 700 - 520
  // The new bytes begin at the old end, 600, which is 80 past position 520.
  EXPECT_EQ(p[80], more[0]);
}

}  // namespace fil_filetest
