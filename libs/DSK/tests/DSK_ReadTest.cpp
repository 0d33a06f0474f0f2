// Reading the generator's images: partitions, directories, files, positions and the read
// window, the damaged images, and the preprogrammed test.
#include <gtest/gtest.h>

#include "DSK_Exception.h"
#include "DSK_TestSupport.h"
#include "FIL_Exception.h"

namespace dsk_read_test {

using dsk_test::Bytes;
using dsk_test::Fixtures;
using dsk_test::LoadBytes;
using dsk_test::MediaOf;

// Builds disks over in-memory copies of generated images and checks what the library reads from
// them or how it refuses them. Open loads a fixture into a read-only medium and constructs the
// disk, so damage that the constructor detects is thrown from Open itself, while damage inside a
// partition shows up at GetPartition. From there the tests walk from partition to root directory,
// subdirectory and File_t, and compare the bytes with the expected files beside the image. Each
// Open call gets its own medium, so the tests share only the fixture folder.
dsk::DiskPtr_t Open(const std::string& fixture, uint8_t mask = 0, uint64_t cache = 64) {
  return dsk::DiskPtr_t(new dsk::Disk_t(MediaOf(fixture), cache, mask));
}

TEST(DskReadTest, GeneratedImagesReadAsTheGeneratorWroteThem) {
  for (const char* name : {"one", "two", "truncated", "preprogrammed"}) {
    SCOPED_TRACE(name);
    // The contents must not depend on how much the cache can hold, so each image is read with a
    // minimal and a roomy cache.
    for (uint64_t cache : {1u, 64u}) {
      dsk::DiskPtr_t disk = Open(std::string(name) + ".img", 0, cache);
      dsk_test::ExpectImageMatches(*disk, Fixtures() / (std::string(name) + ".expect"));
    }
  }
}

TEST(DskReadTest, HeaderQueries) {
  dsk::DiskPtr_t disk = Open("two.img");
  EXPECT_EQ(disk->Version(), L"3.05");
  EXPECT_EQ(disk->Date(), L"3/7/13");
  EXPECT_EQ(disk->Time(), L"9:5:7");
  EXPECT_EQ(disk->PartNumber(), L"010-12345-00");
  EXPECT_EQ(disk->Label(), L"MAPS");
  EXPECT_EQ(disk->GetPartition(1)->Label(), L"USERDATA");
  // MediaOf names the medium after the fixture, and Pathname passes that name on.
  EXPECT_EQ(disk->Pathname(), L"two.img");
  EXPECT_EQ(disk->PartitionCount(), 2u);
  // Size counts sectors, not bytes: 36352 / 512 = 71 sectors are taken, and the rest is
  // unpartitioned.
  EXPECT_EQ(disk->UnpartitionedSectors(), disk->Size() - (36352u / 512));
  EXPECT_FALSE(disk->Media()->IsBandwidthLimited());
}

// A second disk object over another medium (one per thread) reads the same image, and lives
// on after the first one is gone.
TEST(DskReadTest, SecondDiskOverAnotherMedium) {
  dsk::DiskPtr_t first = Open("two.img");
  // Opens a partition before the copy is made, so the second disk is built from one that is
  // already in use.
  first->GetPartition(0);
  dsk::DiskPtr_t second(new dsk::Disk_t(*first, glo::SmartPtr_t<dsk::Media_t>(MediaOf("two.img"))));
  first = dsk::DiskPtr_t();
  EXPECT_EQ(second->PartNumber(), L"010-12345-00");
  dsk_test::ExpectImageMatches(*second, Fixtures() / "two.expect");
}

TEST(DskReadTest, MaskedImageNeedsItsMask) {
  dsk::DiskPtr_t masked = Open("masked.img", 0x5A);
  dsk_test::ExpectImageMatches(*masked, Fixtures() / "masked.expect");
  // Both mismatches are refused while the disk is constructed: a masked image opened without its
  // mask, and a plain image opened with one.
  EXPECT_THROW(Open("masked.img"), dsk::BadStream_t);
  EXPECT_THROW(Open("one.img", 0x5A), dsk::BadStream_t);
}

TEST(DskReadTest, EmptyPartitionTable) {
  dsk::DiskPtr_t disk = Open("empty-table.img");
  EXPECT_EQ(disk->PartitionCount(), 0u);
  EXPECT_FALSE(disk->IsPreprogrammed());
  // An index outside the table ends the process instead of throwing, so a caller has to check
  // PartitionCount first.
  EXPECT_DEATH(disk->GetPartition(0), "");
}

TEST(DskReadTest, RootListsItself) {
  dsk::DiskPtr_t disk = Open("one.img");
  const dsk::Directory_t root = disk->GetPartition(0)->RootDirectory();
  ASSERT_NE(root.begin(), root.end());
  // Iteration over the root starts with the root's own entry under an empty key, which a recursive
  // walk must skip or it would descend into the root again.
  EXPECT_EQ(root.begin().Key(), L"");
  EXPECT_TRUE(root.begin().IsDirectory());
  EXPECT_EQ(root.NumFiles(), 6u);  // five files and the root itself
  // FindFile matches files only, so it passes over the root's own entry, which SubDirectoryExists
  // does find.
  EXPECT_EQ(root.FindFile(L""), root.end());
  EXPECT_TRUE(root.SubDirectoryExists(L""));
  EXPECT_TRUE(root.ParentDirectory().IsNull());
  EXPECT_EQ(root.Name(), L"");
  EXPECT_TRUE(root.FileExists(L"README.TXT"));
  EXPECT_FALSE(root.FileExists(L"readme.txt"));  // names compare exactly
  EXPECT_TRUE(root.FileExists(L"NOEXT."));       // a trailing dot goes
  EXPECT_TRUE(root.FileExists(L"a.b"));
  // Nine characters before the dot, or four after it as in the next check, break the 8.3 form.
  // Even an existence query then throws rather than answering false.
  EXPECT_THROW(root.FileExists(L"NINECHARS.TXT"), fil::BadFileName_t);
  EXPECT_THROW(root.FileExists(L"A.TEXT"), fil::BadFileName_t);
  // The name exists but belongs to a file, which counts as not found when a directory is asked
  // for.
  EXPECT_THROW(root.SubDirectory(L"README.TXT"), fil::FileNotFound_t);
  EXPECT_THROW(dsk::File_t(L"MISSING.TXT", root, dsk::File_t::eRead), fil::FileNotFound_t);
  EXPECT_GT(disk->GetPartition(0)->UsedSpace(), 130000u);
  EXPECT_EQ(disk->GetPartition(0)->AvailableSpace(), 8u * 512);
}

TEST(DskReadTest, NestedDirectories) {
  dsk::DiskPtr_t disk = Open("two.img");
  const dsk::Directory_t root = disk->GetPartition(0)->RootDirectory();
  const dsk::Directory_t sub = root.SubDirectory(L"SUB");
  const dsk::Directory_t inner = sub.SubDirectory(L"INNER");
  EXPECT_EQ(sub.Name(), L"SUB");
  // Compares the underlying objects, not the names: going down and back up must lead to the same
  // directory.
  EXPECT_EQ(inner.ParentDirectory().Impl(), sub.Impl());
  // A.B and INNER make two. Unlike the root, a subdirectory has no entry for itself in its count.
  EXPECT_EQ(sub.NumFiles(), 2u);
  EXPECT_FALSE(sub.empty());
  EXPECT_NE(root.FindSubDirectory(L"SUB"), root.end());
  EXPECT_EQ(root.FindFile(L"SUB"), root.end());
  dsk::File_t deep(L"DEEP.TXT", inner, dsk::File_t::eRead, disk);
  EXPECT_EQ(dsk_test::ReadWhole(deep), LoadBytes(Fixtures() / "two.expect/p0/SUB/INNER/DEEP.TXT"));
}

// Reads across block boundaries (1024-byte blocks here) and records, with seeks.
TEST(DskReadTest, ReadsAndSeeks) {
  dsk::DiskPtr_t disk = Open("one.img", 0, 2);
  const Bytes big = LoadBytes(Fixtures() / "one.expect/p0/BIG.DAT");
  dsk::File_t file(L"BIG.DAT", disk->GetPartition(0)->RootDirectory(), dsk::File_t::eRead, disk);
  ASSERT_EQ(file.Size(), big.size());
  struct Piece {
    unsigned long at, n;
  };
  // Inside a block, across one boundary, across many, across the 240-block record edge,
  // up to the very end.
  for (const Piece p : {Piece{3, 10}, Piece{500, 30}, Piece{1000, 5000}, Piece{122000, 2000},
                        Piece{big.size() - 700, 700}}) {
    // A fresh buffer for each piece keeps bytes of an earlier read from passing as this one's. The
    // fourth piece runs from 122000 to 124000 and so crosses 240 * 512 = 122880.
    Bytes got(p.n);
    file.AbsoluteSeek(p.at);
    EXPECT_EQ(file.Read(got.data(), p.n), p.n);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), big.begin() + static_cast<long>(p.at))) << p.at;
    EXPECT_EQ(file.CurrentPosition(), p.at + p.n);
  }
  // Depends on the last piece ending exactly at the file's size; no read past the end is needed to
  // set this state.
  EXPECT_TRUE(file.EndOfFile());
  unsigned char byte = 0;
  try {
    file.AbsoluteSeek(big.size() - 2);
    file.Read(&byte, 3);
    ADD_FAILURE() << "read past the end";
  } catch (const fil::BadFilePosition_t& e) {
    // Three bytes from size - 2 would end at size + 1. The read is refused as a whole rather than
    // cut to two bytes, and the position is left at that impossible end, so a seek must come
    // before further use.
    EXPECT_EQ(e.Offset(), big.size() + 1);
    EXPECT_EQ(file.CurrentPosition(), big.size() + 1);
  }
  // The end itself is a valid position; only the byte after it is refused.
  file.AbsoluteSeek(big.size());
  try {
    file.AbsoluteSeek(big.size() + 1);
    ADD_FAILURE();
  } catch (const fil::BadFilePosition_t& e) {
    EXPECT_EQ(e.Offset(), big.size() + 1);
  }
  file.AbsoluteSeek(0);
  EXPECT_THROW(file.RelativeSeek(-1), fil::BadFilePosition_t);
  // The result is the new absolute position. Getting 10 also shows that the refused step back left
  // the position at 0.
  EXPECT_EQ(file.RelativeSeek(10), 10u);
  Bytes got(4);
  file.ReadAt(124000, got.data(), 4);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), big.begin() + 124000));
  EXPECT_THROW(file.ReadAt(big.size() + 1, got.data(), 1), fil::BadFilePosition_t);
  EXPECT_EQ(file.Read(got.data(), 0), 0u);
  // The clone has its own position and starts at byte 0, wherever the original stands.
  std::unique_ptr<fil::FileIntf_t> clone(file.CloneForRead());
  Bytes first(8);
  clone->Read(first.data(), 8);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), big.begin()));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_THROW(file.Read(got.data(), 1), fil::FileNotOpen_t);
  EXPECT_THROW(file.Size(), fil::FileNotOpen_t);
  // Closing is final for a File_t: reading the file again takes a new object.
  EXPECT_THROW(file.Open(dsk::File_t::eRead), fil::BadFile_t);
}

TEST(DskReadTest, ReadWindow) {
  dsk::DiskPtr_t disk = Open("one.img");
  const dsk::Directory_t root = disk->GetPartition(0)->RootDirectory();
  const Bytes data = LoadBytes(Fixtures() / "one.expect/p0/DATA.BIN");
  dsk::File_t file(L"DATA.BIN", root, dsk::File_t::eRead);
  const unsigned char* p = nullptr;
  unsigned int back = 0;
  file.AbsoluteSeek(700);
  // The window covers bytes 512 to 1023, so 1024 - 700 = 324 bytes are left from the position on.
  // The count backwards includes the current byte: 700 - 512 + 1 = 189.
  EXPECT_EQ(file.GetBuffer(&p, &back), 324u);
  EXPECT_EQ(back, 189u);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], data[700]);
  EXPECT_EQ(p[323], data[1023]);
  // Handing out the window does not advance the file; a caller that consumes bytes has to seek
  // itself.
  EXPECT_EQ(file.CurrentPosition(), 700u);
  file.AbsoluteSeek(4990);  // the last window holds 5000 - 4608 = 392 bytes
  EXPECT_EQ(file.GetBuffer(&p, nullptr), 10u);
  EXPECT_EQ(p[9], data[4999]);
  file.AbsoluteSeek(5000);
  // At the end of the file the window is empty, and nothing is thrown.
  EXPECT_EQ(file.GetBuffer(&p, nullptr), 0u);

  // A window at the start of a short file; none on a closed file.
  dsk::File_t readme(L"README.TXT", root, dsk::File_t::eRead);
  EXPECT_EQ(readme.GetBuffer(&p, &back), 100u);
  EXPECT_EQ(back, 1u);
  readme.Close();
  // A closed file gives an empty window and a null pointer here, where Read would throw
  // FileNotOpen_t.
  EXPECT_EQ(readme.GetBuffer(&p, &back), 0u);
  EXPECT_EQ(p, nullptr);
}

struct CountingPredicate : dsk::DirectoryFindPredicateIntf_t {
  explicit CountingPredicate(std::wstring wanted) : name(std::move(wanted)) {}
  // A directory never matches, even under the wanted name.
  bool operator()(const std::wstring& entry, bool isFile) const override { return isFile && entry == name; }
  std::wstring name;
};

TEST(DskReadTest, FindIfEndsAtEnd) {
  dsk::DiskPtr_t disk = Open("one.img");
  const dsk::Directory_t root = disk->GetPartition(0)->RootDirectory();
  // Serves below as the exclusive end of a search range, which works because BIG.DAT comes before
  // README.TXT in the directory's order.
  const dsk::DirIterator_t big = root.FindFile(L"BIG.DAT");
  EXPECT_EQ(root.FindIf(root.begin(), root.end(), CountingPredicate(L"README.TXT")), root.FindFile(L"README.TXT"));
  // Nothing found before the last iterator: the directory's end, not the last iterator.
  EXPECT_EQ(root.FindIf(root.begin(), big, CountingPredicate(L"README.TXT")), root.end());
  EXPECT_EQ(root.FindIf(root.begin(), root.end(), CountingPredicate(L"SUB")), root.end());
}

struct DamagedCase {
  const char* image;
  // True when the constructor must already refuse the image, false when the damage lies where only
  // opening the partition meets it.
  bool atOpen;
  const char* error;
};

TEST(DskReadTest, DamagedImages) {
  const DamagedCase cases[] = {
      {"bad-zeros.img", true, "BadStream"},     {"bad-short.img", true, "BadStream"},
      {"bad-signature.img", true, "BadStream"}, {"bad-tag.img", true, "BadStream"},
      {"bad-gap.img", true, "BadStream"},       {"bad-root-sequence.img", false, "BadStream"},
      {"bad-block.img", false, "BadImageHeader"}, {"bad-loop.img", false, "BadStream"},
      {"bad-first-dir-sector.img", false, "BadStream"}};
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.image);
    try {
      dsk::DiskPtr_t disk = Open(c.image);
      // Reached only if the constructor accepted the image, which is wrong for the cases marked
      // atOpen.
      EXPECT_FALSE(c.atOpen);
      disk->GetPartition(0);
      ADD_FAILURE() << "opened";
    } catch (const dsk::BadStream_t&) {
      EXPECT_STREQ(c.error, "BadStream");
    } catch (const dsk::BadImageHeader_t&) {
      EXPECT_STREQ(c.error, "BadImageHeader");
    }
  }
  // A failed partition opening leaves nothing behind: the next use tries again.
  dsk::DiskPtr_t disk = Open("bad-block.img");
  EXPECT_THROW(disk->GetPartition(0), dsk::BadImageHeader_t);
  EXPECT_THROW(disk->GetPartition(0), dsk::BadImageHeader_t);
}

TEST(DskReadTest, Preprogrammed) {
  EXPECT_TRUE(Open("preprogrammed.img")->IsPreprogrammed());
  EXPECT_FALSE(Open("one.img")->IsPreprogrammed());
  // The bytes are those of one.img, which has just answered false, so only the medium's name can
  // turn the answer to true.
  dsk::DiskPtr_t named(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(new dsk_test::MemoryMedia_t(
                                           LoadBytes(Fixtures() / "one.img"), true, L"/cards/Talvex/tmapprom.img")),
                                       8));
  EXPECT_TRUE(named->IsPreprogrammed());
}

TEST(DskReadTest, CopyOut) {
  tlx::test::TempFolder_t folder("dsk_copy_");
  dsk::DiskPtr_t disk = Open("two.img");
  const dsk::Directory_t sub = disk->GetPartition(0)->RootDirectory().SubDirectory(L"SUB");
  dsk::File_t file(L"A.B", sub, dsk::File_t::eRead);
  dsk::CopyDskFile(file, folder.PathOf("a.b"));
  EXPECT_EQ(LoadBytes(folder.Path() / "a.b"), LoadBytes(Fixtures() / "two.expect/p0/SUB/A.B"));
  dsk::File_t top(L"TOP.IMG", disk->GetPartition(0)->RootDirectory(), dsk::File_t::eRead);
  dsk::CopyDskFile(top, folder.PathOf("top.img"));
  EXPECT_EQ(LoadBytes(folder.Path() / "top.img"), LoadBytes(Fixtures() / "two.expect/p0/TOP.IMG"));
  // Missing host folders are not created; the failure arrives as the file layer's exception, not
  // as one of the disk library's.
  EXPECT_THROW(dsk::CopyDskFile(top, folder.PathOf("no/such/folder/x")), base::file::Exception_t);
}

}  // namespace dsk_read_test
