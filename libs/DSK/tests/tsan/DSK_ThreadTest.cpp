// Four threads each open the same image on a medium of their own, as the time-zone lookup
// does (64 blocks of cache a partition), and read every file at once; all must read the
// same bytes. Run under ThreadSanitizer by the threading build.
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "../DSK_TestSupport.h"

namespace dsk_thread_test {

using dsk_test::Bytes;

// Every file of the directory tree by path.
void ReadTree(const dsk::Directory_t& directory, const std::string& prefix, std::map<std::string, Bytes>& out) {
  for (dsk::DirIterator_t it = directory.begin(); it != directory.end(); ++it) {
    if (it.Key().empty()) continue;
    const std::string path = prefix + dsk_test::Narrow(it.Key());
    if (it.IsDirectory()) {
      ReadTree(directory.SubDirectory(it.Key()), path + "/", out);
    } else {
      dsk::File_t file(it.Key(), directory, dsk::File_t::eRead);
      out[path] = dsk_test::ReadWhole(file);
    }
  }
}

std::map<std::string, Bytes> ReadImage(const Bytes& image) {
  dsk::DiskPtr_t disk(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(new dsk_test::MemoryMedia_t(image, true)), 64));
  std::map<std::string, Bytes> files;
  for (unsigned long p = 0; p < disk->PartitionCount(); ++p) {
    ReadTree(disk->GetPartition(p)->RootDirectory(), std::string("p").append(std::to_string(p)).append("/"), files);
  }
  return files;
}

TEST(DskThreadTest, FourThreadsReadOneImage) {
  // An image written by the library itself, so that this test needs no generator.
  dsk_test::Image image(4 << 20);
  image.Partition(L"MAPS", 4000);
  dsk::Directory_t sub = image.Root().CreateDirectory(L"SUB");
  for (int i = 0; i < 20; ++i) {
    image.Write(L"F" + std::to_wstring(i) + L".BIN", dsk_test::Pattern(1000 + 3001 * i, i), i % 3 ? image.Root() : sub);
  }
  image.disk = dsk::DiskPtr_t();
  const Bytes bytes = image.media->Data();
  const std::map<std::string, Bytes> expected = ReadImage(bytes);
  ASSERT_EQ(expected.size(), 20u);

  std::vector<std::map<std::string, Bytes>> results(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) results[t] = ReadImage(bytes);
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

}  // namespace dsk_thread_test
