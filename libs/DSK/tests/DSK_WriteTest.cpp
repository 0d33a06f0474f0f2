// Creating images, partitions and formats, and writing files and directories into them;
// every result is read back through a freshly opened disk, and random trees also through
// the generator's own reader.
#include <gtest/gtest.h>

#include <random>

#include "BIN_Stream.h"
#include "DSK_DirectoryImpl.h"
#include "DSK_Exception.h"
#include "DSK_FileBuffer.h"
#include "DSK_FirstImageSector.h"
#include "DSK_PartitionParams.h"
#include "DSK_PrivPartition.h"
#include "DSK_TestSupport.h"
#include "FIL_Exception.h"

namespace dsk_write_test {

using dsk_test::Bytes;
using dsk_test::Image;
using dsk_test::MemoryMedia_t;
using dsk_test::Pattern;

TEST(DskCreateTest, PartitionParamsAndUsedBlocks) {
  const struct {
    uint32_t sectors;
    uint16_t count;
    uint8_t shift;
  } cases[] = {{65535, 65535, 0}, {65536, 32768, 1}, {131073, 32768, 2}, {100, 100, 0}};
  for (const auto& c : cases) {
    const dsk::PartitionParams_t p(c.sectors);
    EXPECT_EQ(p.BlockCount(), c.count) << c.sectors;
    EXPECT_EQ(p.BlockShift(), c.shift) << c.sectors;
  }
  const dsk::UsedBlocks_t one({1000}, uint8_t{0});
  EXPECT_EQ(one.TotalBlocks(), 12);
  EXPECT_EQ(one.RootDirectoryBlocks(), 10);
  EXPECT_EQ(dsk::UsedBlocks_t({1000}, uint64_t{2048}).BlockShift(), 2);
  EXPECT_EQ(dsk::UsedBlocks_t({1000}, uint64_t{1024}).BlockShift(), 1);
  EXPECT_EQ(dsk::UsedBlocks_t({}, uint8_t{0}).TotalBlocks(), 9);  // the root's own record and 8 sectors
  // 241 blocks take two records; a file of 0 bytes one record and no block.
  const dsk::UsedBlocks_t two({241 * 512, 0}, uint8_t{0});
  EXPECT_EQ(two.RootDirectoryBlocks(), 12);
  EXPECT_EQ(two.TotalBlocks(), 241 + 12);
  EXPECT_THROW(dsk::UsedBlocks_t({65536ul * 512}, uint8_t{0}), dsk::DiskFull_t);
  // The best shift: small files stay at 512-byte blocks; one huge file needs larger ones.
  EXPECT_EQ(dsk::UsedBlocks_t(std::vector<unsigned long>{1000, 3000}).BlockShift(), 0);
  // 100 MiB need shift 2 to fit 65,535 blocks, but their 214 records make shift 4 (12,804
  // blocks of 16 sectors) use fewer sectors; shifts 5 and 6 only tie.
  const dsk::UsedBlocks_t huge(std::vector<unsigned long>{100ul << 20});
  EXPECT_EQ(huge.BlockShift(), 4);
  EXPECT_EQ(huge.TotalBlocks(), 12804);
  EXPECT_THROW(dsk::UsedBlocks_t(std::vector<unsigned long>{4000ul << 20, 400ul << 20}), dsk::ExceededMaxDiskSize_t);
}

TEST(DskCreateTest, FormatForUserDataRootSizes) {
  for (const auto& [blocks, root] : {std::pair{2048u, 204u}, {1000u, 100u}, {10000u, 240u}}) {
    Image image(blocks * 512 + 4096);
    dsk::Partition_t* p = image.Partition(L"USERDATA", blocks);
    EXPECT_EQ(image.Priv().RootFile()->Blocks().size(), root) << blocks;
    EXPECT_EQ(p->AvailableSpace(), uint64_t{blocks - root} * 512);
    const dsk::Directory_t dir = p->RootDirectory();
    EXPECT_EQ(dir.NumFiles(), 1u);
    EXPECT_FALSE(dir.begin().IsReadOnly());
    image.Write(L"FIRST.BIN", Bytes(10, 1), dir);
    EXPECT_EQ(dir.Impl()->GetFileBuffer(L"FIRST.BIN")->Blocks(), std::vector<uint16_t>{static_cast<uint16_t>(root)});
  }
  Image tiny(9 * 512 + 4096);
  dsk::Partition_t* p = tiny.disk->CreatePartition(L"TINY", dsk::PartitionParams_t(9u), true);
  // Too small for one root block: refused as a full disk (the writer of a small card tells
  // the user), not an abort of the program.
  EXPECT_THROW(p->FormatForUserData(), dsk::DiskFull_t);
}

TEST(DskCreateTest, FormatWithRootBlocks) {
  Image image(1 << 20);
  dsk::Partition_t* p = image.disk->CreatePartition(L"MAP", dsk::PartitionParams_t(2048u, 0), true);
  p->Format(uint16_t{20});
  const dsk::Directory_t root = p->RootDirectory();
  EXPECT_EQ(root.begin().Key(), L"");
  EXPECT_TRUE(root.begin().IsReadOnly());
  EXPECT_EQ(p->AvailableSpace(), (2048u - 20) * 512);
  EXPECT_EQ(p->UsedSpace(), 20u * 512);
  // Sized for a list of files: one file of 1,000 bytes needs a root of 10 blocks.
  p->Format(std::vector<unsigned long>{1000});
  EXPECT_EQ(p->AvailableSpace(), (2048u - 10) * 512);
  p->Format(uint16_t{20});
  // A root too small for its own records is refused.
  EXPECT_THROW(p->Format(uint16_t{8}), dsk::RootDirFull_t);
  EXPECT_DEATH(p->Format(uint16_t{0}), "");
  image.Reopen();
  const dsk::Directory_t again = image.Root();
  EXPECT_EQ(again.NumFiles(), 1u);
  EXPECT_TRUE(again.begin().IsReadOnly());
  EXPECT_EQ(again.begin().Size(), 20u * 512);
  // New entries in a read-only root are still allowed.
  image.Write(L"A.TXT", Bytes(3, 7), again);
  image.Reopen();
  EXPECT_EQ(image.Read(L"A.TXT", image.Root()), Bytes(3, 7));
}

TEST(DskCreateTest, PartitionsAndUnpartitionedSectors) {
  Image image(1 << 20);
  EXPECT_EQ(image.disk->Size(), 2048u);
  EXPECT_EQ(image.disk->PartitionCount(), 0u);
  EXPECT_TRUE(image.media->Data().empty());  // nothing written before a partition exists
  image.Partition(L"MAPS", 1000);
  image.Partition(L"USERDATA", 500);
  EXPECT_EQ(image.disk->UnpartitionedSectors(), 548u);
  EXPECT_THROW(image.disk->CreatePartition(L"BIG", dsk::PartitionParams_t(600u), true), dsk::DiskFull_t);
  EXPECT_EQ(image.disk->PartitionCount(), 2u);
  image.Write(L"M.BIN", Pattern(3000, 1), image.Root(0));
  image.Write(L"U.BIN", Pattern(3000, 2), image.Root(1));
  image.disk->Version(412);
  image.disk->PartNumber(L"010-99999-01");
  image.Reopen();
  EXPECT_EQ(image.disk->PartitionCount(), 2u);
  EXPECT_EQ(image.disk->Version(), L"4.12");
  EXPECT_EQ(image.disk->PartNumber(), L"010-99999-01");
  EXPECT_EQ(image.disk->Label(), L"MAPS");
  EXPECT_EQ(image.disk->GetPartition(1)->Label(), L"USERDATA");
  EXPECT_FALSE(image.disk->IsPreprogrammed());
  EXPECT_EQ(image.Read(L"M.BIN", image.Root(0)), Pattern(3000, 1));
  EXPECT_EQ(image.Read(L"U.BIN", image.Root(1)), Pattern(3000, 2));
}

TEST(DskCreateTest, OnlyOpenedImageStaysUnchanged) {
  Image image(1 << 20);
  image.Partition(L"MAPS", 1000);
  image.Write(L"M.BIN", Pattern(100, 1), image.Root());
  image.Reopen();
  const Bytes before = image.media->Data();
  image.media->ClearLog();
  image.disk->Version(999);
  image.Root();
  image.Reopen();
  EXPECT_EQ(image.media->Data(), before);
  EXPECT_TRUE(image.media->writes.empty());
}

// The last rule of the preprogrammed test: a root directory holding a map family's ".MDR"
// file with as many entries as the family's factory images have (placeholder pairs of the
// table: family 65000 with 1,000 or 1,001 entries).
TEST(DskCreateTest, PreprogrammedByFamilyAndEntryCount) {
  Image image(8 << 20);
  image.disk->CreatePartition(L"MAP", dsk::PartitionParams_t(8000u, 0), true)->Format(uint16_t{1100});
  dsk::Directory_t root = image.Root();
  EXPECT_FALSE(image.disk->IsPreprogrammed());
  {
    dsk::SuspendedFlush_t guard(root);
    image.Write(L"65000.MDR", Pattern(10, 1), root);
    for (int i = 0; i < 997; ++i) image.Write(L"F" + std::to_wstring(i), Pattern(10, i), root);
  }
  EXPECT_EQ(root.NumFiles(), 999u);
  EXPECT_FALSE(image.disk->IsPreprogrammed());
  image.Write(L"LAST", Pattern(10, 2), root);
  EXPECT_TRUE(image.disk->IsPreprogrammed());
  image.Write(L"MORE", Pattern(10, 3), root);
  EXPECT_TRUE(image.disk->IsPreprogrammed());  // 1,001 entries: the family's second pair
  image.Write(L"EVEN.MOR", Pattern(10, 4), root);
  EXPECT_FALSE(image.disk->IsPreprogrammed());
  image.Reopen();
  EXPECT_EQ(image.Root().NumFiles(), 1002u);
}

// The file streams the directory code reads and writes through.
TEST(DskWriteTest, FileBufferStreams) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  const std::string text("ab\0cd\0ef", 8);
  image.Write(L"S.BIN", Bytes(text.begin(), text.end()), image.Root());
  dsk::FileBuffer_t& file = *image.Root().Impl()->GetFileBuffer(L"S.BIN");
  {
    dsk::IFileBufStream_t closed(file, 0);
    EXPECT_FALSE(closed.isopen());
    EXPECT_EQ(closed.peek(), -1);
  }
  file.Open(dsk::FileBuffer_t::eRead);
  dsk::IFileBufStream_t in(file, 0);
  std::string word;
  in.StringInput(word);
  EXPECT_EQ(word, "ab");
  EXPECT_EQ(in.tellg(), 3u);
  EXPECT_EQ(in.peek(), 'c');
  in.ignore_string();
  EXPECT_EQ(in.RemainingSize(), 2u);
  in.ignore(10);  // up to the end, not beyond
  EXPECT_TRUE(in.eof());
  EXPECT_TRUE(in.good());
  EXPECT_EQ(in.peek(), -1);
  in.ignore(1);  // at the end: the stream fails
  EXPECT_FALSE(in.good());
  EXPECT_EQ(in.tellg(), static_cast<unsigned long>(-1));
  dsk::IFileBufStream_t last(file, 6);
  word.clear();
  last.StringInput(word);  // no NUL before the end
  EXPECT_FALSE(last.good());
  dsk::IFileBufStream_t seek(file, 0);
  seek.seekg(9);
  EXPECT_FALSE(seek.good());
  file.Close();

  file.Open(dsk::FileBuffer_t::eWrite);
  dsk::OFileBufStream_t out(file, 8);
  out.BinOutput("gh", 2);  // writing at the end grows the file
  EXPECT_EQ(out.tellp(), 10u);
  EXPECT_EQ(file.Size(), 10u);
  out.seekp(11);
  EXPECT_EQ(out.tellp(), static_cast<unsigned long>(-1));
  file.Close();
  image.Reopen();
  const Bytes back = image.Read(L"S.BIN", image.Root());
  EXPECT_EQ(std::string(back.begin(), back.end()), text + "gh");
}

// --- writing files

TEST(DskWriteTest, OneByteFile) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  const uint64_t free = image.disk->GetPartition(0)->AvailableSpace();
  dsk::File_t file(L"ONE.BIN", image.Root(), dsk::File_t::eWrite);
  const unsigned char byte = 0x42;
  file.Write(&byte, 1);
  EXPECT_EQ(file.Size(), 1u);
  EXPECT_EQ(file.Buffer()->Blocks().size(), 1u);
  EXPECT_EQ(image.disk->GetPartition(0)->AvailableSpace(), free - 512);
  file.Close();
  image.Reopen();
  EXPECT_EQ(image.Read(L"ONE.BIN", image.Root()), Bytes(1, 0x42));
  // Appending inside the same block: the larger size is recorded as well.
  {
    dsk::File_t more(L"ONE.BIN", image.Root(), dsk::File_t::eAppend);
    more.Write(&byte, 1);
  }
  image.Reopen();
  EXPECT_EQ(image.Read(L"ONE.BIN", image.Root()), Bytes(2, 0x42));
}

TEST(DskWriteTest, WriteAcrossBlocksReadsOnlyTheEdges) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  image.Write(L"F.BIN", Pattern(4 * 512, 3), image.Root());
  image.Reopen(16);
  dsk::File_t file(L"F.BIN", image.Root(), dsk::File_t::eWrite);
  const std::vector<uint16_t> blocks = file.Buffer()->Blocks();
  const uint64_t base = image.disk->Impl().Partition(0).Cache().Base();
  image.media->ClearLog();
  const Bytes data = Pattern(1500, 4);
  file.AbsoluteSeek(300);
  file.Write(data.data(), data.size());  // bytes 300-1799: blocks 0 and 3 in part, 1 and 2 whole
  for (std::size_t i = 0; i < 4; ++i) {
    const uint64_t at = base + uint64_t{blocks[i]} * 512;
    EXPECT_EQ(MemoryMedia_t::Touches(image.media->reads, at, at + 512), i == 0 || i == 3) << i;
  }
  file.Close();
  image.Reopen();
  Bytes expected = Pattern(4 * 512, 3);
  std::copy(data.begin(), data.end(), expected.begin() + 300);
  EXPECT_EQ(image.Read(L"F.BIN", image.Root()), expected);
}

TEST(DskWriteTest, TruncateFillsAndReleases) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  const Bytes data = Pattern(1000, 5);
  image.Write(L"T.BIN", data, image.Root());
  dsk::File_t file(L"T.BIN", image.Root(), dsk::File_t::eWrite);
  const std::vector<uint16_t> blocks = file.Buffer()->Blocks();
  ASSERT_EQ(blocks.size(), 2u);
  dsk::PrivPartition_t& partition = image.Priv();
  file.AbsoluteSeek(600);
  file.Truncate();
  EXPECT_EQ(file.Size(), 600u);
  EXPECT_EQ(file.Buffer()->Blocks(), blocks);
  unsigned char block[512];
  partition.ReadBlock(blocks[1], block);
  EXPECT_EQ(block[600 - 512 - 1], data[599]);
  EXPECT_TRUE(std::all_of(block + 88, block + 512, [](unsigned char b) { return b == 0xFF; }));
  file.AbsoluteSeek(512);
  file.Truncate();
  EXPECT_EQ(file.Buffer()->Blocks().size(), 1u);
  EXPECT_FALSE(partition.BlockIsAllocated(blocks[1]));
  file.Close();
  // Writing again takes the released block first.
  image.Write(L"N.BIN", Bytes(10, 1), image.Root());
  EXPECT_EQ(image.Root().Impl()->GetFileBuffer(L"N.BIN")->Blocks()[0], blocks[1]);
  image.Reopen();
  EXPECT_EQ(image.Read(L"T.BIN", image.Root()), Bytes(data.begin(), data.begin() + 512));
}

TEST(DskWriteTest, RemovedFilesAndEmptyEntriesAreGone) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  dsk::Directory_t root = image.Root();
  image.Write(L"KEEP.BIN", Pattern(700, 6), root);
  image.Write(L"GONE.BIN", Pattern(700, 7), root);
  image.Write(L"EMPTY.BIN", Bytes(), root);
  root.CreateDirectory(L"HOLLOW");
  dsk::Directory_t full = root.CreateDirectory(L"FULL");
  image.Write(L"IN.TXT", Pattern(10, 8), full);
  const std::vector<uint16_t> gone = root.Impl()->GetFileBuffer(L"GONE.BIN")->Blocks();
  root.RemoveFile(L"GONE.BIN");
  root.RemoveFile(L"NOTHERE.BIN");
  EXPECT_FALSE(root.FileExists(L"GONE.BIN"));
  for (uint16_t b : gone) {
    unsigned char block[512];
    image.Priv().Cache().ReadBlock(b, block);
    EXPECT_TRUE(std::all_of(block, block + 512, [](unsigned char x) { return x == 0xFF; }));
  }
  EXPECT_TRUE(root.FileExists(L"EMPTY.BIN"));
  EXPECT_TRUE(root.SubDirectoryExists(L"HOLLOW"));
  EXPECT_THROW(root.RemoveFile(L"FULL"), fil::BadFile_t);
  EXPECT_THROW(root.RemoveDirectory(L"FULL"), fil::BadFile_t);
  EXPECT_THROW(root.CreateDirectory(L"KEEP.BIN"), fil::BadFile_t);
  image.Reopen();
  root = image.Root();
  EXPECT_TRUE(root.FileExists(L"KEEP.BIN"));
  EXPECT_FALSE(root.FileExists(L"GONE.BIN"));
  EXPECT_FALSE(root.FileExists(L"EMPTY.BIN"));
  EXPECT_FALSE(root.SubDirectoryExists(L"HOLLOW"));
  EXPECT_EQ(image.Read(L"IN.TXT", root.SubDirectory(L"FULL")), Pattern(10, 8));
  // Emptied, a sub-directory may go, and is gone after reopening.
  root.SubDirectory(L"FULL").RemoveFile(L"IN.TXT");
  EXPECT_TRUE(root.SubDirectory(L"FULL").empty());
  root.RemoveDirectory(L"FULL");
  image.Reopen();
  EXPECT_EQ(image.Root().NumFiles(), 2u);
}

TEST(DskWriteTest, OpeningRulesAndAttributes) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  dsk::Directory_t root = image.Root();
  image.Write(L"A.TXT", Pattern(100, 9), root);
  // A trailing dot names the same entry.
  image.Write(L"B.", Pattern(5, 1), root);
  EXPECT_TRUE(root.FileExists(L"B"));
  {
    dsk::File_t reader(L"A.TXT", root, dsk::File_t::eRead);
    dsk::File_t second(L"A.TXT", root, dsk::File_t::eRead);
    EXPECT_THROW(dsk::File_t(L"A.TXT", root, dsk::File_t::eWrite), fil::FileIsOpen_t);
    EXPECT_THROW(root.SetReadOnly(L"A.TXT"), fil::FileIsOpen_t);
    unsigned char byte = 0;
    EXPECT_THROW(reader.Write(&byte, 1), fil::BadFile_t);
    const unsigned char* p = nullptr;
    EXPECT_EQ(reader.GetBuffer(&p, nullptr), 100u);
  }
  {
    dsk::File_t writer(L"A.TXT", root, dsk::File_t::eAppend);
    EXPECT_EQ(writer.CurrentPosition(), 100u);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(1);
    EXPECT_EQ(writer.GetBuffer(&p, nullptr), 0u);
    EXPECT_EQ(p, nullptr);
    EXPECT_THROW(dsk::File_t(L"A.TXT", root, dsk::File_t::eRead), fil::FileIsOpen_t);
  }
  root.SetReadOnly(L"A.TXT");
  EXPECT_THROW(dsk::File_t(L"A.TXT", root, dsk::File_t::eWrite), fil::BadFile_t);
  {
    // Removing a file that is being read is refused and leaves it read-only.
    dsk::File_t reader(L"A.TXT", root, dsk::File_t::eRead);
    EXPECT_THROW(root.RemoveFile(L"A.TXT"), fil::FileIsOpen_t);
  }
  EXPECT_TRUE(root.FindFile(L"A.TXT").IsReadOnly());
  EXPECT_THROW(root.SetReadOnly(L"MISSING"), fil::FileNotFound_t);
  EXPECT_THROW(root.CreateDirectory(L"BAD NAME"), fil::BadFileName_t);
  image.Reopen();
  root = image.Root();
  EXPECT_TRUE(root.FindFile(L"A.TXT").IsReadOnly());
  root.ClearReadOnly(L"A.TXT");
  image.Reopen();
  EXPECT_FALSE(image.Root().FindFile(L"A.TXT").IsReadOnly());
}

TEST(DskWriteTest, FullPartitionAndReadOnlyMedium) {
  Image image(1 << 20);
  image.Partition(L"U", 200);  // a root of 20 blocks, 180 for files
  const Bytes big = Pattern(181 * 512, 10);
  {
    // (The file keeps its disk alive: it goes before the disk is reopened.)
    dsk::File_t file(L"BIG.BIN", image.Root(), dsk::File_t::eWrite, image.disk);
    EXPECT_THROW(file.Write(big.data(), big.size()), dsk::DiskFull_t);
    EXPECT_EQ(file.Buffer()->Blocks().size(), 180u);  // keeps what it got
    EXPECT_EQ(image.disk->GetPartition(0)->AvailableSpace(), 0u);
  }
  image.Reopen();
  // The medium made read-only: writing fails before anything changes.
  dsk::DiskPtr_t frozen(new dsk::Disk_t(
      glo::SmartPtr_t<dsk::Media_t>(new MemoryMedia_t(image.media->Data(), true)), 8));
  dsk::Directory_t root = frozen->GetPartition(0)->RootDirectory();
  EXPECT_THROW(root.RemoveFile(L"BIG.BIN"), fil::BadFile_t);
  EXPECT_TRUE(root.FileExists(L"BIG.BIN"));
  EXPECT_EQ(frozen->GetPartition(0)->AvailableSpace(), 0u);
}

// Flush writes now what closing the disk would (the last cached blocks and the first
// sector), and reports a failed write that the destructor would swallow.
TEST(DskWriteTest, FlushWritesWhatClosingWouldAndReportsErrors) {
  for (bool const failing : {false, true}) {
    SCOPED_TRACE(failing);
    Image image(1 << 20, 1);
    image.Partition(L"U", 1000);
    image.Write(L"A.BIN", Pattern(5000, 11), image.Root());
    image.Write(L"B.BIN", Pattern(700, 12), image.Root());
    // A header change is written with the first sector.
    image.disk->PartNumber(L"006-D0000-00");
    if (failing) {
      image.media->failWrites = true;
      EXPECT_THROW(image.disk->Flush(), std::runtime_error);
      image.disk = dsk::DiskPtr_t();
      continue;
    }
    image.disk->Flush();
    const Bytes flushed = image.media->Data();
    image.disk = dsk::DiskPtr_t();
    EXPECT_EQ(image.media->Data(), flushed);
    image.Reopen();
    EXPECT_EQ(image.Read(L"B.BIN", image.Root()), Pattern(700, 12));
    EXPECT_EQ(image.disk->PartNumber(), L"006-D0000-00");
  }
}

TEST(DskWriteTest, SizesBeyondThirtyTwoBitsAreRefused) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  dsk::File_t file(L"HUGE.BIN", image.Root(), dsk::File_t::eWrite);
  uint64_t position = 0xFFFFFFF0u;
  const Bytes data(100, 1);
  EXPECT_THROW(file.Buffer()->Write(data.data(), data.size(), position), base::except::OutOfRange_t);
  EXPECT_TRUE(file.Buffer()->Blocks().empty());
}

TEST(DskWriteTest, CopiesInAndBetweenImages) {
  tlx::test::TempFolder_t folder("dsk_copy_in_");
  const Bytes host = Pattern(5000, 11);
  const std::wstring path = folder.MakeFile("host.bin", host);
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  dsk::Directory_t root = image.Root();
  {
    dsk::File_t file(L"HOST.BIN", root, dsk::File_t::eWrite);
    dsk::CopyDskFile(path, file);
    EXPECT_EQ(file.Size(), 5000u);
    EXPECT_THROW(dsk::CopyDskFile(folder.PathOf("missing"), file), base::file::Exception_t);
  }
  {
    dsk::File_t reader(L"HOST.BIN", root, dsk::File_t::eRead);
    EXPECT_THROW(dsk::CopyDskFile(path, reader), fil::BadFile_t);
  }
  dsk::Directory_t sub = root.CreateDirectory(L"SUB");
  image.Write(L"X.TXT", Pattern(700, 12), sub);
  image.Write(L"LONG.BIN", Pattern(3000, 13), root);
  {
    // A longer file keeps its bytes beyond what is copied over it.
    dsk::File_t target(L"LONG.BIN", root, dsk::File_t::eWrite);
    dsk::File_t source(L"X.TXT", sub, dsk::File_t::eRead);
    target.CopyFrom(source);
  }
  Image other(1 << 20);
  other.Partition(L"U", 1000);
  dsk::Directory_t otherRoot = other.Root();
  otherRoot.CopyFrom(root);
  other.Reopen();
  image.Reopen();
  EXPECT_EQ(other.Read(L"HOST.BIN", other.Root()), host);
  EXPECT_EQ(other.Read(L"X.TXT", other.Root().SubDirectory(L"SUB")), Pattern(700, 12));
  Bytes longer = Pattern(3000, 13);
  const Bytes x = Pattern(700, 12);
  std::copy(x.begin(), x.end(), longer.begin());
  EXPECT_EQ(other.Read(L"LONG.BIN", other.Root()), longer);
  EXPECT_EQ(image.Read(L"LONG.BIN", image.Root()), longer);
}

// Under a suspended flush the root directory is written once, when the guard ends.
TEST(DskWriteTest, SuspendedFlushWritesOnce) {
  Image image(4 << 20);
  image.Partition(L"U", 8000);
  dsk::Directory_t root = image.Root();
  dsk::PrivPartition_t& partition = image.Priv();
  const uint64_t rootBytes = partition.RootFile()->Size();
  {
    dsk::SuspendedFlush_t guard(root);
    for (int i = 0; i < 100; ++i) image.Write(L"F" + std::to_wstring(i) + L".BIN", Pattern(600, i), root);
    // Nothing of the 100 entries has reached the root's records yet.
    unsigned char block[512];
    partition.Cache().ReadBlock(8, block);
    EXPECT_EQ(block[0], 1);  // the root's own record
    partition.Cache().ReadBlock(9, block);
    EXPECT_EQ(block[0], 0);
  }
  unsigned char block[512];
  partition.Cache().ReadBlock(9, block);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(partition.RootFile()->Size(), rootBytes);
  image.Reopen();
  EXPECT_EQ(image.Root().NumFiles(), 101u);
  EXPECT_EQ(image.Read(L"F99.BIN", image.Root()), Pattern(600, 99));
}

}  // namespace dsk_write_test
