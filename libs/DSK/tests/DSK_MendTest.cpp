// What would corrupt an image if left as it falls out: shrinking a partition that has a free
// block below a used one, a root directory that outgrows its first blocks, and the first
// sector written while block 0 of the first partition is cached.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "DSK_DirectoryImpl.h"
#include "DSK_Exception.h"
#include "DSK_FileBuffer.h"
#include "DSK_FirstImageSector.h"
#include "DSK_PartitionParams.h"
#include "DSK_PrivPartition.h"
#include "DSK_TestSupport.h"
#include "FIL_Exception.h"

namespace dsk_mend_test {

using dsk_test::Bytes;
using dsk_test::Image;
using dsk_test::MemoryMedia_t;
using dsk_test::Pattern;

TEST(DskMendTest, PartitionMagicKeepsEveryUsedBlock) {
  Image image(1 << 20);
  dsk::Partition_t* p = image.disk->CreatePartition(L"MAP", dsk::PartitionParams_t(1000u, 0), true);
  p->Format(uint16_t{20});
  dsk::Directory_t root = p->RootDirectory();
  image.Write(L"A.BIN", Pattern(3000, 1), root);
  image.Write(L"B.BIN", Pattern(3000, 2), root);
  image.Write(L"C.BIN", Pattern(3000, 3), root);
  root.RemoveFile(L"B.BIN");  // six free blocks below the used ones of C.BIN
  const uint32_t before = image.disk->UnpartitionedSectors();
  image.disk->PartitionMagic();
  const uint16_t count = image.disk->Impl().Partition(0).Boot().BlockCount();
  EXPECT_EQ(count, 20 + 18);
  EXPECT_EQ(image.disk->UnpartitionedSectors(), before + 1000 - count);
  EXPECT_THROW(image.disk->PartitionMagic(), dsk::DiskFull_t);  // nothing left to give up
  image.Reopen();
  EXPECT_EQ(image.disk->Impl().FirstSector().Boot().BlockCount(), count);
  EXPECT_EQ(image.Read(L"A.BIN", image.Root()), Pattern(3000, 1));
  EXPECT_EQ(image.Read(L"C.BIN", image.Root()), Pattern(3000, 3));
  EXPECT_FALSE(image.Root().FileExists(L"B.BIN"));
}

// The last of two partitions, with 2048-byte blocks (4 sectors): ten free blocks give 40
// sectors back, and its boot record is rewritten with the smaller count.
TEST(DskMendTest, PartitionMagicOnTheLastPartition) {
  Image image(2 << 20);
  image.disk->CreatePartition(L"MAPS", dsk::PartitionParams_t(400u, 0), true)->Format(uint16_t{12});
  image.Write(L"M.BIN", Pattern(1000, 4), image.Root(0));
  dsk::Partition_t* last = image.disk->CreatePartition(L"USERDATA", dsk::PartitionParams_t(40u, 2), true);
  last->Format(uint16_t{3});
  image.Write(L"U.BIN", Pattern(2048 * 27, 5), image.Root(1));
  EXPECT_EQ(last->AvailableSpace(), 10u * 2048);
  const uint32_t before = image.disk->UnpartitionedSectors();
  image.disk->PartitionMagic();
  EXPECT_EQ(image.disk->UnpartitionedSectors(), before + 40);
  image.ExpectFirstSectorInStep("after PartitionMagic");
  image.Reopen();
  ASSERT_EQ(image.disk->PartitionCount(), 2u);
  EXPECT_EQ(image.disk->Impl().FirstSector().Partitions().Descriptors()[1].Count(), 30u * 4);
  EXPECT_EQ(dsk::FirstPartitionSector_t(*image.media, 400, 0).Boot().BlockCount(), 30);
  EXPECT_EQ(image.Read(L"U.BIN", image.Root(1)), Pattern(2048 * 27, 5));
  EXPECT_EQ(image.Read(L"M.BIN", image.Root(0)), Pattern(1000, 4));
  // The freed sectors take a further partition.
  image.disk->CreatePartition(L"MORE", dsk::PartitionParams_t(1000u, 0), true)->FormatForUserData();
}

// A root of 10 blocks (two record slots) grows into the blocks behind it when entries are
// added before any file takes those blocks; its own records then list every block.
TEST(DskMendTest, GrownRootIsFoundCompleteAfterReopening) {
  Image image(1 << 20);
  dsk::Partition_t* p = image.disk->CreatePartition(L"MAP", dsk::PartitionParams_t(1000u, 0), true);
  p->Format(uint16_t{10});
  dsk::Directory_t root = p->RootDirectory();
  for (int i = 0; i < 5; ++i) root.Impl()->CreateFileBuffer(L"E" + std::to_wstring(i) + L".BIN", false);
  const std::size_t rootBlocks = image.disk->Impl().Partition(0).RootFile()->Blocks().size();
  EXPECT_GT(rootBlocks, 10u);
  for (int i = 0; i < 5; ++i) image.Write(L"E" + std::to_wstring(i) + L".BIN", Pattern(900, 10 + i), root);
  EXPECT_EQ(root.begin().Size(), rootBlocks * 512);
  image.Reopen();
  root = image.Root();
  EXPECT_EQ(root.NumFiles(), 6u);
  EXPECT_EQ(root.begin().Size(), rootBlocks * 512);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(image.Read(L"E" + std::to_wstring(i) + L".BIN", root), Pattern(900, 10 + i)) << i;
  // No adjacent block left: the root cannot grow further.
  for (int i = 5; i < 64; ++i) {
    try {
      root.Impl()->CreateFileBuffer(L"G" + std::to_wstring(i) + L".BIN", false);
    } catch (const dsk::RootDirFull_t&) {
      SUCCEED();
      return;
    }
  }
  ADD_FAILURE() << "the root grew over the files' blocks";
}

// The last file removed (its blocks written with filler in the cache), the partition shrunk
// and a further partition made behind it: the filler of the cut-off blocks must not land
// on the new partition when the disk is closed.
TEST(DskMendTest, BlocksCutOffByShrinkingAreNotWrittenBack) {
  Image image(1 << 20);
  dsk::Partition_t* p = image.disk->CreatePartition(L"MAP", dsk::PartitionParams_t(1000u, 0), true);
  p->Format(uint16_t{20});
  image.Write(L"A.BIN", Pattern(3000, 1), image.Root());
  image.Write(L"B.BIN", Pattern(3000, 2), image.Root());
  image.Root().RemoveFile(L"B.BIN");
  image.disk->PartitionMagic();
  image.disk->CreatePartition(L"USERDATA", dsk::PartitionParams_t(image.disk->UnpartitionedSectors()), true)
      ->FormatForUserData();
  image.Write(L"U.BIN", Pattern(5000, 3), image.Root(1));
  image.Reopen();
  ASSERT_EQ(image.disk->PartitionCount(), 2u);
  EXPECT_EQ(image.disk->GetPartition(1)->Label(), L"USERDATA");
  EXPECT_EQ(image.Read(L"U.BIN", image.Root(1)), Pattern(5000, 3));
  EXPECT_EQ(image.Read(L"A.BIN", image.Root(0)), Pattern(3000, 1));
}

// A damaged boot record whose directory records would start inside the first sector (first
// directory sector 0): such a root would take block 0 for its records when written, over
// the first sector, and nothing written there would be found again. The partition is
// refused as a malformed image and the medium stays as it was.
TEST(DskMendTest, DirectoryInsideTheFirstSectorIsRefused) {
  for (const unsigned partition : {0u, 1u}) {
    SCOPED_TRACE(partition);
    Image image(1 << 20);
    image.Partition(L"MAP", 1000);
    image.Partition(L"USERDATA", 500);
    image.disk = dsk::DiskPtr_t();
    Bytes& bytes = image.media->Data();
    bytes[partition == 0 ? 64 : 1000 * 512 + 64] = 0;
    const Bytes before = bytes;
    image.Reopen(32);
    EXPECT_THROW(image.disk->GetPartition(partition), dsk::BadStream_t);
    image.Write(L"A.BIN", Pattern(3000, 1), image.Root(1 - partition));
    EXPECT_EQ(image.Read(L"A.BIN", image.Root(1 - partition)), Pattern(3000, 1));
    EXPECT_THROW(image.disk->GetPartition(partition), dsk::BadStream_t);
    if (partition == 1) {
      image.disk = dsk::DiskPtr_t();
      EXPECT_EQ(Bytes(bytes.begin() + 1000 * 512, bytes.end()), Bytes(before.begin() + 1000 * 512, before.end()));
    }
  }
}

TEST(DskMendTest, FirstSectorAndBlockZeroStayInStep) {
  Image image(2 << 20);
  dsk::Partition_t* first = image.disk->CreatePartition(L"MAPS", dsk::PartitionParams_t(1000u, 0), true);
  image.ExpectFirstSectorInStep("after creating the first partition");
  first->FormatForUserData();
  image.ExpectFirstSectorInStep("after formatting");
  image.Write(L"A.BIN", Pattern(5000, 20), image.Root());
  image.disk->CreatePartition(L"USER", dsk::PartitionParams_t(500u, 0), true)->FormatForUserData();
  image.disk->Version(207);
  image.disk->Impl().Write1stSectorOfPartition(0);
  image.ExpectFirstSectorInStep("after writing the first sector");
  image.Write(L"B.BIN", Pattern(5000, 21), image.Root(1));
  image.disk->PartitionMagic();
  image.ExpectFirstSectorInStep("after shrinking the second partition");
  image.Reopen();
  EXPECT_EQ(image.disk->Version(), L"2.07");
  EXPECT_EQ(image.disk->PartitionCount(), 2u);
  image.ExpectFirstSectorInStep("after reopening");
  EXPECT_EQ(0, std::memcmp(image.media->Data().data(), image.disk->Impl().Partition(0).Cache().GetBlock(0).Bytes(), 512));
  EXPECT_EQ(image.Read(L"A.BIN", image.Root(0)), Pattern(5000, 20));
  EXPECT_EQ(image.Read(L"B.BIN", image.Root(1)), Pattern(5000, 21));
}

// A file whose size reaches beyond its listed blocks (a damaged directory record): a look
// ahead into the missing blocks is refused like a read, it never reads past the block list.
TEST(DskMendTest, PeekBeyondTheListedBlocksIsRefused) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  image.Write(L"S.BIN", Pattern(600, 3), image.Root());
  const std::vector<uint16_t> blocks = image.Root().Impl()->GetFileBuffer(L"S.BIN")->Blocks();
  ASSERT_EQ(blocks.size(), 2u);
  // The same first block, but a size of four blocks.
  dsk::FileBuffer_t damaged(L"D.BIN", false, true, 2048, {blocks[0]}, image.Priv(), nullptr);
  damaged.Open(dsk::FileBuffer_t::eRead);
  dsk::IFileBufStream_t start(damaged, 0);
  EXPECT_EQ(start.peek(), Pattern(600, 3)[0]);
  for (const unsigned long at : {512ul, 1024ul, 2047ul}) {
    dsk::IFileBufStream_t in(damaged, at);
    EXPECT_THROW(in.peek(), fil::BadFilePosition_t) << at;
  }
  damaged.Close();
}

// The directory record of a file in the medium's bytes (the root of the first partition).
std::size_t RecordOf(Bytes& bytes, const char* field) {
  for (std::size_t at = 8 * 512; at + 512 <= bytes.size(); at += 512) {
    if (bytes[at] == 1 && std::memcmp(&bytes[at + 1], field, 11) == 0) return at;
  }
  ADD_FAILURE() << field << " not found";
  return 0;
}

void SetBlock(Bytes& bytes, std::size_t record, unsigned slot, uint16_t block) {
  bytes[record + 32 + 2 * slot] = static_cast<unsigned char>(block);
  bytes[record + 33 + 2 * slot] = static_cast<unsigned char>(block >> 8);
}

// A damaged image may list one block in two files, or twice in one file: removing such a
// file and writing on keeps the image usable, and the block stays with the file that
// still lists it.
TEST(DskMendTest, BlocksListedMoreThanOnceAreFreedByTheirLastListing) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  image.Write(L"A.BIN", Pattern(1000, 1), image.Root());
  image.Write(L"B.BIN", Pattern(1000, 2), image.Root());
  image.Write(L"C.BIN", Pattern(1000, 3), image.Root());
  const uint64_t emptySpace = image.disk->GetPartition(0)->AvailableSpace() + 6 * 512;
  const std::vector<uint16_t> a = image.Root().Impl()->GetFileBuffer(L"A.BIN")->Blocks();
  const std::vector<uint16_t> c = image.Root().Impl()->GetFileBuffer(L"C.BIN")->Blocks();
  image.disk = dsk::DiskPtr_t();
  Bytes& bytes = image.media->Data();
  SetBlock(bytes, RecordOf(bytes, "B       BIN"), 0, a[0]);  // B's first block is A's
  SetBlock(bytes, RecordOf(bytes, "C       BIN"), 1, c[0]);  // C lists its first block twice
  image.Reopen();
  dsk::Directory_t root = image.Root();
  Bytes b = Pattern(1000, 1);
  const Bytes b2 = Pattern(1000, 2);
  std::copy(b2.begin() + 512, b2.end(), b.begin() + 512);
  EXPECT_EQ(image.Read(L"B.BIN", root), b);

  root.RemoveFile(L"A.BIN");
  EXPECT_EQ(image.Read(L"B.BIN", root), b);  // the shared block keeps its bytes
  root.RemoveFile(L"C.BIN");
  image.Write(L"D.BIN", Pattern(3000, 4), root);  // takes freed blocks, not B's
  EXPECT_EQ(image.Read(L"B.BIN", root), b);
  root.RemoveFile(L"B.BIN");
  root.RemoveFile(L"D.BIN");
  image.Reopen();
  EXPECT_EQ(image.Root().NumFiles(), 1u);
  EXPECT_EQ(image.disk->GetPartition(0)->AvailableSpace(), emptySpace);
}

// A damaged image whose partition descriptor the reader takes but that has no
// cylinder/head/sector form (its last sector lies beyond 0x7FFFFF, the fields wrap onto
// it): writing files into it works, the first sector is not written again (that is
// refused as a malformed image), and closing the disk does not end the program.
TEST(DskMendTest, FirstSectorThatCannotBeWrittenAgainIsRefused) {
  glo::SmartPtr_t<MemoryMedia_t> media(new MemoryMedia_t());
  {
    dsk::DiskPtr_t disk(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(media), 8, dsk::Geometry_t(32, 256, 1024)));
    disk->CreatePartition(L"U", dsk::PartitionParams_t(uint16_t{2048}, 0), true)->FormatForUserData();
  }
  Bytes& bytes = media->Data();
  // Sector count 0x800001; the end triplet head 255, sector 33, cylinder 1023 reads as
  // sector (1023 x 8192) + (255 x 32) + 32 = 0x800000.
  const unsigned char end[3] = {0xFF, 0xE1, 0xFF};
  std::memcpy(&bytes[446 + 5], end, 3);
  const unsigned char count[4] = {0x01, 0x00, 0x80, 0x00};
  std::memcpy(&bytes[446 + 12], count, 4);
  const Bytes firstSector(bytes.begin(), bytes.begin() + 512);
  {
    dsk::DiskPtr_t disk(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(media), 8));
    dsk::Directory_t root = disk->GetPartition(0)->RootDirectory();
    {
      dsk::File_t file(L"A.BIN", root, dsk::File_t::eWrite, disk);
      const Bytes data = Pattern(3000, 5);
      file.Write(data.data(), data.size());
    }
    EXPECT_THROW(disk->Impl().Write1stSectorOfPartition(0), dsk::BadStream_t);
    disk->Version(512);
  }
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 512), firstSector);
  dsk::DiskPtr_t disk(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(media), 8));
  dsk::File_t file(L"A.BIN", disk->GetPartition(0)->RootDirectory(), dsk::File_t::eRead, disk);
  EXPECT_EQ(dsk_test::ReadWhole(file), Pattern(3000, 5));
}

// Cutting a file whose size reaches beyond its listed blocks at a position inside the
// missing ones: nothing past the block list is touched, the size becomes the position.
TEST(DskMendTest, CuttingBeyondTheListedBlocks) {
  Image image(1 << 20);
  image.Partition(L"U", 1000);
  image.Write(L"S.BIN", Pattern(600, 3), image.Root());
  image.disk = dsk::DiskPtr_t();
  Bytes& bytes = image.media->Data();
  const std::size_t record = RecordOf(bytes, "S       BIN");
  const unsigned char size[4] = {0x00, 0x08, 0x00, 0x00};  // 2048 bytes in two blocks
  std::memcpy(&bytes[record + 12], size, 4);
  image.Reopen();
  dsk::Directory_t root = image.Root();
  {
    dsk::File_t file(L"S.BIN", root, dsk::File_t::eAppend, image.disk);
    EXPECT_EQ(file.Size(), 2048u);
    file.AbsoluteSeek(1500);
    file.Truncate();
    EXPECT_EQ(file.Size(), 1500u);
  }
  image.Reopen();
  dsk::File_t file(L"S.BIN", image.Root(), dsk::File_t::eRead, image.disk);
  EXPECT_EQ(file.Size(), 1500u);
  Bytes head(600);
  file.Read(head.data(), head.size());
  EXPECT_EQ(head, Pattern(600, 3));
}

}  // namespace dsk_mend_test
