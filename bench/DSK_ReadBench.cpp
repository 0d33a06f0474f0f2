// Reading every file of a generated 64 MiB map disk image (tools/dsk/make_dsk_fixtures.py
// --bench: one partition of 4 KiB blocks, files of 64 KiB to 1 MiB) through dsk::File_t over
// the plain-file medium (mpl::FileMedia_t, as the time-zone lookup opens its image), in reads
// of 4 KiB and of 64 KiB. The reference in the same run: a plain pread of the same byte
// ranges of the image file, in reads of the same size (runs of adjacent blocks joined).
// Goal: at most 1.5 times the reference.
//
// BM_OpenAndList: opening an image and listing its root directory, for sparse images of
// 1 MiB to 1 GiB (a partition as large as the image, three small files): flat in the size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BENCH_Sandbox.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "DSK_FileBuffer.h"
#include "DSK_PrivPartition.h"
#include "MPL_FileMedia.h"
#include "THR_Cancel.h"

namespace dsk_readbench {

namespace fs = std::filesystem;

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("dsk");
  return sandbox;
}

void Generate(const std::vector<std::string>& arguments) {
  std::string command = "/usr/bin/python3 '" + std::string(TLX_SOURCE_DIR) + "/tools/dsk/make_dsk_fixtures.py'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

const fs::path& BenchImage() {
  static const fs::path path = [] {
    Generate({"--bench", Sandbox().root.string(), "64"});
    return Sandbox().root / "bench.img";
  }();
  return path;
}

dsk::DiskPtr_t OpenImage(const fs::path& path) {
  static const thr::CancelRequestedFunctor_t cancel;
  glo::SmartPtr_t<dsk::Media_t> media(
      new mpl::FileMedia_t(base::string::FromUtf8(path.string()), true, std::wstring(), cancel));
  return dsk::DiskPtr_t(new dsk::Disk_t(media, 64));
}

// The byte ranges of every file on the medium, joined where blocks are adjacent.
std::vector<std::pair<uint64_t, uint64_t>> Ranges(dsk::Disk_t& disk) {
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  dsk::PrivPartition_t& partition = disk.Impl().Partition(0);
  const dsk::Directory_t root = partition.RootDirectory();
  const uint64_t base = partition.Cache().Base();
  const uint64_t blockSize = partition.BlockSize();
  for (dsk::DirIterator_t it = root.begin(); it != root.end(); ++it) {
    if (it.Key().empty()) continue;
    const dsk::FileBuffer_t& file = *it->Buffer();
    uint64_t left = file.Size();
    for (uint16_t block : file.Blocks()) {
      const uint64_t n = std::min(left, blockSize);
      const uint64_t at = base + uint64_t{block} * blockSize;
      if (!ranges.empty() && ranges.back().first + ranges.back().second == at && ranges.back().second % blockSize == 0) {
        ranges.back().second += n;
      } else {
        ranges.emplace_back(at, n);
      }
      left -= n;
    }
  }
  return ranges;
}

void BM_ReadFiles(benchmark::State& state) {
  const unsigned long piece = static_cast<unsigned long>(state.range(0));
  dsk::DiskPtr_t disk = OpenImage(BenchImage());
  const dsk::Directory_t root = disk->GetPartition(0)->RootDirectory();
  std::vector<unsigned char> buffer(piece);
  uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (dsk::DirIterator_t it = root.begin(); it != root.end(); ++it) {
      if (it.Key().empty()) continue;
      dsk::File_t file(it.Key(), root, dsk::File_t::eRead);
      for (uint64_t left = file.Size(); left > 0;) {
        const unsigned long n = static_cast<unsigned long>(std::min<uint64_t>(left, piece));
        file.Read(buffer.data(), n);
        left -= n;
        bytes += n;
      }
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_ReadFiles)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_PlainPread(benchmark::State& state) {
  const uint64_t piece = static_cast<uint64_t>(state.range(0));
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  {
    dsk::DiskPtr_t disk = OpenImage(BenchImage());
    ranges = Ranges(*disk);
  }
  const int fd = open(BenchImage().c_str(), O_RDONLY);
  std::vector<unsigned char> buffer(piece);
  uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& [at, length] : ranges) {
      for (uint64_t done = 0; done < length;) {
        const uint64_t n = std::min(piece, length - done);
        if (pread(fd, buffer.data(), n, static_cast<off_t>(at + done)) != static_cast<ssize_t>(n)) std::abort();
        done += n;
        bytes += n;
      }
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_PlainPread)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_OpenAndList(benchmark::State& state) {
  const int mib = static_cast<int>(state.range(0));
  const fs::path path = Sandbox().root / ("sparse" + std::to_string(mib) + ".img");
  if (!fs::exists(path)) Generate({"--sparse", path.string(), std::to_string(mib)});
  std::size_t entries = 0;
  for (auto _ : state) {
    dsk::DiskPtr_t disk = OpenImage(path);
    const dsk::Directory_t root = disk->GetPartition(0)->RootDirectory();
    entries = 0;
    for (dsk::DirIterator_t it = root.begin(); it != root.end(); ++it) ++entries;
  }
  if (entries != 4) state.SkipWithError("the sparse image lists other entries");
}
BENCHMARK(BM_OpenAndList)->Arg(1)->Arg(16)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace dsk_readbench

BENCHMARK_MAIN();
