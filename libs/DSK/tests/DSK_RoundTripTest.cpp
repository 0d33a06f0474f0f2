// Random trees of files written by the library's writer, read back by its reader and by the
// generator's independent reader (tools/dsk/make_dsk_fixtures.py --extract).
#include <gtest/gtest.h>

#include <random>

#include "DSK_PartitionParams.h"
#include "DSK_TestSupport.h"

namespace dsk_round_trip_test {

using dsk_test::Bytes;
using dsk_test::MemoryMedia_t;
namespace fs = std::filesystem;

// A tree as files under a host folder: what the image must hold.
void WriteTree(std::mt19937& random, dsk::DiskPtr_t& disk, dsk::Directory_t directory, const fs::path& host,
               int depth, int& counter) {
  fs::create_directories(host);
  // One to six entries, so no directory in the tree stays empty.
  const int entries = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < entries; ++i) {
    // The counter is shared by reference through the whole recursion and across partitions, so no
    // name occurs twice.
    const std::string name = std::string("N").append(std::to_string(counter++)).append(random() % 2 ? ".DAT" : "");
    // Directories at depths 0 to 2 may get children, which limits the tree to three levels below
    // the root.
    if (depth < 3 && random() % 4 == 0) {
      dsk::Directory_t sub = directory.CreateDirectory(dsk_test::Wide(name));
      WriteTree(random, disk, sub, host / name, depth + 1, counter);
      continue;
    }
    // Sizes around block and record edges, and up to a few hundred blocks.
    static const std::size_t sizes[] = {1, 511, 512, 513, 1024, 4000, 240 * 512, 240 * 512 + 1, 200000};
    // Two draws in three take an edge size, the others 1 to 20000 bytes. A size of zero never
    // occurs.
    const std::size_t size = random() % 3 ? sizes[random() % 9] : 1 + random() % 20000;
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    dsk::File_t file(dsk_test::Wide(name), directory, dsk::File_t::eWrite, disk);
    // Written in uneven pieces.
    for (std::size_t at = 0; at < size;) {
      // At least one byte and at most 3000 or what is left, so the loop always advances and writes
      // start at odd places within blocks.
      const std::size_t n = std::min<std::size_t>(size - at, 1 + random() % 3000);
      file.Write(bytes.data() + at, n);
      at += n;
    }
    file.Close();
    // The host copy comes from the same buffer, not from the image, so the expected tree does not
    // depend on the library.
    std::ofstream(host / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
  }
}

TEST(DskRoundTripTest, RandomTreesReadBackByBothReaders) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    tlx::test::TempFolder_t folder("dsk_round_");
    // Held outside the writing disk's scope: the disk is closed at the end of that scope, and the
    // bytes must outlive it for both readers.
    glo::SmartPtr_t<MemoryMedia_t> media(new MemoryMedia_t());
    {
      dsk::DiskPtr_t disk(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(media), seed == 1 ? 1 : 32,
                                          dsk::LargestGeometryFittingIn(12 << 20)));
      int counter = 0;
      const unsigned partitions = seed % 2 + 1;
      for (unsigned p = 0; p < partitions; ++p) {
        // Seeds 1 to 4 give shifts 1, 2, 0 and 1, hence counts of 4000, 2000, 8000 and 4000. The
        // count times 2^shift stays 8000.
        const uint8_t shift = static_cast<uint8_t>(seed % 3);
        disk->CreatePartition(L"P" + std::to_wstring(p), dsk::PartitionParams_t(static_cast<uint16_t>(8000 >> shift), shift),
                              true)
            ->FormatForUserData();
        dsk::Directory_t root = disk->GetPartition(p)->RootDirectory();
        const fs::path expected = folder.Path() / "expected" / std::string("p").append(std::to_string(p));
        if (seed == 3) {
          // Only seed 3 writes its trees under this guard, which ends before the disk closes.
          dsk::SuspendedFlush_t guard(root);
          WriteTree(random, disk, root, expected, 0, counter);
        } else {
          WriteTree(random, disk, root, expected, 0, counter);
        }
      }
    }
    // A new disk with another cache size knows only what reached the medium.
    dsk::DiskPtr_t disk(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(media), 16));
    dsk_test::ExpectImageMatches(*disk, folder.Path() / "expected");

    folder.MakeFile("image.img", media->Data());
    // Stops here on failure, since a comparison with a missing or partial extraction would say
    // nothing.
    ASSERT_EQ(tlx::test::Spawn({"/usr/bin/python3", dsk_test::Generator(), "--extract",
                                (folder.Path() / "image.img").string(), (folder.Path() / "extracted").string()}),
              0);
    int status = -1;
    // Exit status 0 means that neither tree has a file the other lacks and that all contents
    // agree; the output names the differences.
    const std::string diff = tlx::test::SpawnOutput(
        {"diff", "-r", (folder.Path() / "expected").string(), (folder.Path() / "extracted").string()}, &status);
    EXPECT_EQ(status, 0) << diff;
  }
}

}  // namespace dsk_round_trip_test
