// Test helpers of the disk-image library: a medium over bytes in memory that records every
// read and write, the generator's images (tools/dsk/make_dsk_fixtures.py, made once per
// process), and comparisons of an opened image with the generator's expected files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "DSK_Media.h"
#include "DSK_PartitionParams.h"
#include "DSK_PrivPartition.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace dsk_test {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A medium over a byte vector. Every read and write is recorded as (position, count).
class MemoryMedia_t : public dsk::Media_t {
 public:
  explicit MemoryMedia_t(Bytes bytes = {}, bool readOnly = false, std::wstring name = L"memory.img")
      : mBytes(std::move(bytes)), mReadOnly(readOnly), mName(std::move(name)) {}

  uint64_t Size() const override { return mBytes.size(); }
  void Write(const void* data, unsigned long n) override {
    if (mReadOnly) throw std::runtime_error("write on a read-only medium");
    if (failWrites) throw std::runtime_error("write failed");
    writes.emplace_back(mPosition, n);
    if (mPosition + n > mBytes.size()) mBytes.resize(mPosition + n);
    std::memcpy(mBytes.data() + mPosition, data, n);
    mPosition += n;
  }
  uint64_t Read(void* data, unsigned long n) override {
    reads.emplace_back(mPosition, n);
    const uint64_t count = mPosition >= mBytes.size() ? 0 : std::min<uint64_t>(n, mBytes.size() - mPosition);
    if (count) std::memcpy(data, mBytes.data() + mPosition, count);
    mPosition += count;
    return count;
  }
  void Seek(unsigned long position) override { mPosition = position; }
  const std::wstring& Name() const override { return mName; }
  bool IsReadOnly() const override { return mReadOnly; }
  bool IsBandwidthLimited() const override { return false; }

  Bytes& Data() { return mBytes; }
  // Every write from now on fails, as on a medium that has run out of room.
  bool failWrites = false;
  void ClearLog() {
    reads.clear();
    writes.clear();
  }
  // Whether a recorded access touched the byte range [from, to).
  static bool Touches(const std::vector<std::pair<uint64_t, uint64_t>>& log, uint64_t from, uint64_t to) {
    return std::any_of(log.begin(), log.end(), [&](const auto& e) { return e.first < to && e.first + e.second > from; });
  }

  std::vector<std::pair<uint64_t, uint64_t>> reads;
  std::vector<std::pair<uint64_t, uint64_t>> writes;

 private:
  Bytes mBytes;
  uint64_t mPosition = 0;
  bool mReadOnly;
  std::wstring mName;
};

inline Bytes LoadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Narrow(const std::wstring& text) { return base::string::ToUtf8(text); }
inline std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }

inline std::string Generator() { return tlx::test::SourceDir() + "/tools/dsk/make_dsk_fixtures.py"; }

// The generator's images, made once per process.
inline const fs::path& Fixtures() {
  static tlx::test::TempFolder_t folder("dsk_fixtures_");
  static const bool made = tlx::test::Spawn({"/usr/bin/python3", Generator(), folder.Path().string()}) == 0;
  EXPECT_TRUE(made);
  return folder.Path();
}

inline glo::SmartPtr_t<MemoryMedia_t> MediaOf(const std::string& fixture, bool readOnly = true) {
  return glo::SmartPtr_t<MemoryMedia_t>(new MemoryMedia_t(LoadBytes(Fixtures() / fixture), readOnly, Wide(fixture)));
}

inline Bytes ReadWhole(dsk::File_t& file) {
  Bytes bytes(file.Size());
  file.AbsoluteSeek(0);
  if (!bytes.empty()) file.Read(bytes.data(), bytes.size());
  return bytes;
}

inline Bytes Pattern(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

// A new image in memory of about the byte size, reopened at will.
struct Image {
  explicit Image(uint32_t bytes, uint64_t cache = 32)
      : media(new MemoryMedia_t()),
        disk(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(media), cache, dsk::LargestGeometryFittingIn(bytes))) {}

  // A partition of that many sectors, formatted for user data unless asked not to.
  dsk::Partition_t* Partition(const std::wstring& label, uint32_t sectors, bool forUser = true) {
    dsk::Partition_t* p = disk->CreatePartition(label, dsk::PartitionParams_t(sectors), true);
    if (forUser) p->FormatForUserData();
    return p;
  }
  dsk::Directory_t Root(unsigned long i = 0) { return disk->GetPartition(i)->RootDirectory(); }
  // Closes the disk (everything is written) and opens the medium again.
  void Reopen(uint64_t cache = 64) {
    disk = dsk::DiskPtr_t();
    disk = dsk::DiskPtr_t(new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(media), cache));
  }
  void Write(const std::wstring& name, const Bytes& bytes, dsk::Directory_t directory) {
    dsk::File_t file(name, directory, dsk::File_t::eWrite, disk);
    if (!bytes.empty()) file.Write(bytes.data(), bytes.size());
    file.Close();
  }
  Bytes Read(const std::wstring& name, dsk::Directory_t directory) {
    dsk::File_t file(name, directory, dsk::File_t::eRead, disk);
    return ReadWhole(file);
  }
  dsk::PrivPartition_t& Priv(unsigned long i = 0) { return disk->Impl().Partition(i); }
  // The first 512 bytes of block 0 of partition 0 as its cache holds them, against the
  // first image sector the disk would write now.
  void ExpectFirstSectorInStep(const char* when) {
    unsigned char expected[512];
    disk->Impl().FirstSector().Write(expected);
    const dsk::Block_t& block = disk->Impl().Partition(0).Cache().GetBlock(0);
    EXPECT_EQ(0, std::memcmp(block.Bytes(), expected, 512)) << when;
  }

  glo::SmartPtr_t<MemoryMedia_t> media;
  dsk::DiskPtr_t disk;
};

// Every entry of the directory (recursively, the root's own entry left out) against the
// expected folder: the same names, and files with the same bytes.
inline void ExpectTreeMatches(const dsk::Directory_t& directory, const fs::path& expected, const std::string& where) {
  std::map<std::string, bool> seen;
  for (dsk::DirIterator_t it = directory.begin(); it != directory.end(); ++it) {
    if (it.Key().empty()) continue;
    const std::string name = Narrow(it.Name());
    seen[name] = it.IsDirectory();
    const fs::path path = expected / name;
    if (it.IsDirectory()) {
      EXPECT_TRUE(fs::is_directory(path)) << where << name;
      ExpectTreeMatches(directory.SubDirectory(it.Key()), path, where + name + "/");
    } else {
      dsk::File_t file(it.Key(), directory, dsk::File_t::eRead);
      EXPECT_EQ(ReadWhole(file), LoadBytes(path)) << where << name;
    }
  }
  for (const auto& entry : fs::directory_iterator(expected)) {
    EXPECT_TRUE(seen.count(entry.path().filename().string())) << where << entry.path().filename() << " missing";
  }
}

inline void ExpectImageMatches(dsk::Disk_t& disk, const fs::path& expected) {
  std::size_t partitions = 0;
  while (fs::exists(expected / std::string("p").append(std::to_string(partitions)))) ++partitions;
  ASSERT_EQ(disk.PartitionCount(), partitions);
  for (std::size_t i = 0; i < partitions; ++i) {
    ExpectTreeMatches(disk.GetPartition(i)->RootDirectory(), expected / std::string("p").append(std::to_string(i)),
                      std::string("p").append(std::to_string(i)).append("/"));
  }
}

}  // namespace dsk_test
